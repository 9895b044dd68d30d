/*
 * Expressions become text by finding a record under its alias in context_ and letting the alias's
 * table write out the named field. Control goes from replaceExpression to eval, which tells index
 * from format, and on to evalAliasField, which reads a setting, a word or a field. Beforehand
 * updateObjsFromRow fills context_ with the records behind a document row: the item before its
 * supplier and the document before its customer and journal, since the second id is read from the
 * first record. The loaders are shared by the whole process and must be installed before a solver
 * is built from a row; context_ and the kept records belong to one solver.
 */
#include "model/dictionary/expression_solver.h"

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/services/folder_hooks.h"
#include "base/services/secure_storage.h"
#include "base/services/translation_service.h"
#include "base/tools/ignore_error.h"
#include "base/tools/string_tools.h"
#include "model/dictionary/language_table.h"
#include "model/om_api/language_context.h"

namespace neska {

namespace {

// Written once at start-up, then only read.
ExpressionRecordLoaders& loaders() {
    // Built on the first call, so it exists whoever asks first. The language guards that
    // construction against several threads, but not a later assignment.
    static ExpressionRecordLoaders l;
    return l;
}

// Empty parts are kept, so places stay fixed: "D.number##x" gives "D.number", "" and "x". An empty
// text gives one empty part, which is why callers may read parts[0] unchecked.
std::vector<std::string> splitAt(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t from = 0;
    for (;;) {
        const size_t at = text.find(separator, from);
        if (at == std::string::npos) {
            parts.push_back(text.substr(from));
            return parts;
        }
        parts.push_back(text.substr(from, at - from));
        from = at + 1;
    }
}

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

std::string notInContext(const std::string& alias) { return "Table " + alias + " not found in the context"; }

// Called for text that _isNumeric has accepted, so the outcome of the parse is not looked at.
// from_chars knows no leading plus, hence the skip: "+3" gives 3.
int64_t toIndex(std::string_view text) {
    const std::string trimmed = StringTools::trim(text);
    const char* first = trimmed.data();
    const char* last = first + trimmed.size();
    if (first != last && *first == '+') ++first;
    int64_t value = 0;
    std::from_chars(first, last, value);
    return value;
}

// Null for a null entry, an entry without a record and a record of another class alike. The
// pointer is borrowed from the entry and may dangle once updateObj replaces the record.
template <typename T>
const T* recordOf(const ExpressionContextEntry* entry) {
    return entry ? dynamic_cast<const T*>(entry->obj.get()) : nullptr;
}

}  // namespace

// Replaces the whole set. A reader left out is an empty function, which throws when called, so
// each use tests it first.
void ExpressionSolver::installLoaders(ExpressionRecordLoaders l) { loaders() = std::move(l); }

namespace {

// The record of that key: the kept one when remembering (atMost above 0), else (and then kept)
// read by load, null when there is none.
template <typename T, typename Key, typename Map, typename Load>
Result<std::shared_ptr<BaseOM>> rememberedRecord(Map& kept, size_t atMost, const Key& key, const Load& load) {
    // A kept null is a hit too: an id found to have no record is not read again.
    if (atMost > 0)
        if (auto it = kept.find(key); it != kept.end()) return it->second;
    Result<std::optional<T>> found = load(key);
    // A failed read is not kept, so a later row with the same id tries again.
    if (!found.ok()) return failure(found.error());
    std::shared_ptr<BaseOM> record;
    if (found.value()) record = std::make_shared<T>(std::move(*found.value()));
    if (atMost > 0) {
        // At the limit all are dropped, not the oldest: with atMost 2 and two kept, a third read
        // empties the map and then stands alone in it. A record still in context_ survives, as the
        // entry shares its ownership.
        if (kept.size() >= atMost) kept.clear();
        kept.emplace(key, record);
    }
    return record;
}

}  // namespace

// Only the limits are set here. rememberedRecord and keepAll look at them on each call, and 0
// turns both looking up and keeping off for that kind.
void ExpressionSolver::rememberRecords(size_t atMost, size_t docsAtMost) {
    rememberAtMost_ = atMost;
    rememberDocsAtMost_ = docsAtMost;
}

namespace {

// Moves the records out of the vector, so the caller must own it and not read it afterwards.
template <typename Map, typename T, typename KeyOf>
void keepAll(Map& kept, size_t atMost, std::vector<T>& records, const KeyOf& keyOf) {
    if (atMost == 0) return;
    // Makes room before adding: with atMost 100, 80 kept and 30 new, 110 is too many, so the 80 go
    // and the 30 stay. Duplicates count in that sum as well.
    if (kept.size() + records.size() > atMost) kept.clear();
    for (T& record : records) {
        // Reached when more than atMost distinct records are handed over: the first ones are kept
        // and the rest ignored.
        if (kept.size() >= atMost) break;
        // The key is copied out before the record is moved from; taken afterwards, it could be an
        // emptied string.
        auto key = keyOf(record);
        if (!kept.contains(key)) kept.emplace(std::move(key), std::make_shared<T>(std::move(record)));
    }
}

}  // namespace

void ExpressionSolver::rememberItems(std::vector<Item> items) {
    // updateObjsFromRow looks up no empty item id, so such items would only take up places under
    // the limit.
    std::erase_if(items, [](const Item& item) { return item.itemId.empty(); });
    keepAll(items_, rememberAtMost_, items, [](const Item& item) { return item.itemId; });
}

void ExpressionSolver::rememberDocs(std::vector<Doc> docs) {
    keepAll(docs_, rememberDocsAtMost_, docs, [](const Doc& doc) { return doc.id; });
}

ExpressionSolver::ExpressionSolver(bool initializeFromRow) {
    if (!initializeFromRow) return;
    for (const char* alias : {"R", "D", "T", "J", "I", "S"}) {
        std::shared_ptr<const DicTable> table = loaders().table ? loaders().table(alias) : nullptr;
        // Without its table an alias stays out, and its expressions say so in the output.
        // A table and no record: nothing for addTable to refuse.
        if (table) ignoreError(addTable(alias, std::move(table)));
    }
    // "L" needs no loader, as setLanguage builds its table itself; it is there even when none of
    // the other aliases got one.
    setLanguage(languageOfCompany());
}

// " +12 " and "-3" are numbers. "1.5" is not, because parsing stops at the dot, nor is a number
// too large for 64 bits.
bool ExpressionSolver::_isNumeric(std::string_view text) {
    if (text.empty()) return false;
    const std::string trimmed = StringTools::trim(text);
    const char* first = trimmed.data();
    const char* last = first + trimmed.size();
    if (first != last && *first == '+') ++first;
    // With the plus skipped, from_chars would take the rest of "+-3" as -3, so a second sign is
    // refused here.
    if (first == last || *first == '+' || (first != trimmed.data() && *first == '-')) return false;
    int64_t value = 0;
    const auto [end, error] = std::from_chars(first, last, value);
    // Both tests are needed: "12a" parses without error but ends early, while an overflowing
    // number is read to its end and reports an error.
    return error == std::errc() && end == last;
}

// The mail account's password and sign-in tokens must not reach a printout, a label or an
// e-mail text through an expression.
bool ExpressionSolver::isSecretSetting(std::string_view key) { return SecureStorage::isSecretKey(StringTools::trim(key)); }

std::string ExpressionSolver::eval(const std::string& expression) {
    if (expression.empty()) return "";
    const std::vector<std::string> parts = splitAt(expression, '#');
    if (parts.size() > 3) {
        return "Invalid expression " + quoted(expression) + ", should be " + quoted("alias.field") + " or " +
               quoted("alias.field#format") + " or " + quoted("alias.field#index") + " or " +
               quoted("alias.field#index#format");
    }
    const std::string aliasField = StringTools::trim(parts[0]);
    const std::string p1 = parts.size() > 1 ? StringTools::trim(parts[1]) : "";
    const std::string p2 = parts.size() > 2 ? StringTools::trim(parts[2]) : "";
    // The index may stand in either place: "R.x#2#f" and "R.x#f#2" both give index 2 and format
    // "f". When both are numbers the first is the index, so "R.x#1#2" has the format "2".
    if (_isNumeric(p1)) return evalAliasField(aliasField, toIndex(p1), p2);
    if (_isNumeric(p2)) return evalAliasField(aliasField, toIndex(p2), p1);
    // With no number in either place, a first part holding "=" is the format; otherwise the second
    // part is passed on.
    return evalAliasField(aliasField, std::nullopt, StringTools::contains(p1, "=") ? p1 : p2);
}

std::string ExpressionSolver::evalAliasField(const std::string& aliasField, std::optional<int64_t> index,
                                             const std::string& format) {
    if (aliasField.empty()) return "";
    const std::vector<std::string> parts = splitAt(aliasField, '.');
    if (parts.size() < 2) return "Invalid expression " + quoted(aliasField) + ", should be " + quoted("alias.field");
    const std::string& alias = parts[0];
    // A text in the output, never a failure: a record of the wrong kind or a broken reader
    // shows its message where the value would stand.
    try {
        // "SET" and "L" come before the context lookup: a setting needs no entry, and "L" is
        // created on first use.
        if (alias == "SET") return settingText(parts[1]);
        if (alias == "L") {
            if (!context_.count("L")) setLanguage(languageOfCompany());
            const auto* words = recordOf<LanguageContext>(&context_.at("L"));
            const std::string language = words ? words->language : "E";
            // This one word is not in the language table: it comes from the record under "J", in
            // the language of "L".
            if (parts[1] == "journalName") return journalNameIn(language);
            return LanguageTable::word(language, parts[1]);
        }
        const auto entry = context_.find(alias);
        if (entry == context_.end()) return notInContext(alias);
        // A third part belongs to the field name: "D.a.b" asks the table of "D" for the field
        // "a.b".
        const std::string fieldName = parts.size() >= 3 ? parts[1] + "." + parts[2] : parts[1];
        const DicField* field = entry->second.table->field(fieldName);
        if (!field || !field->toText)
            return "Field " + fieldName + " not found in table " + entry->second.table->name + " " + alias;
        // obj can be dereferenced because updateObj, addTable and setLanguage, the places that
        // fill an entry, each put a record in it, an empty one if need be.
        return field->toText(*entry->second.obj, index, format);
    } catch (const std::exception& e) {
        return e.what();
    }
}

// One pass, with inside telling whether characters go to the output or to the expression being
// collected. Values are appended and not scanned again, so braces inside a record's text are
// printed as they are.
std::string ExpressionSolver::replaceExpression(const std::string& text) {
    std::string out;
    std::string collected;
    bool inside = false;
    const size_t n = text.size();
    for (size_t i = 0; i < n;) {
        if (!inside) {
            // Only a pair of braces opens an expression; a single one is copied like any other
            // character.
            if (text[i] == '{' && i + 1 < n && text[i + 1] == '{') {
                inside = true;
                collected.clear();
                i += 2;
            } else {
                out += text[i++];
            }
            continue;
        }
        if (text[i] == '}' && i + 1 < n && text[i + 1] == '}') {
            const size_t caret = collected.find('^');
            if (caret == std::string::npos) {
                out += eval(collected);
            } else {
                // "D.number^x": the value, then "^" and the text up to a second "^".
                out += eval(collected.substr(0, caret));
                const size_t next = collected.find('^', caret + 1);
                // In "D.number^x^y" the carets are at 8 and 10, so one character from 9 is taken,
                // "x", and "y" is dropped. Without a second caret npos as the length means up to
                // the end.
                const std::string after = collected.substr(caret + 1, next == std::string::npos ? next : next - caret - 1);
                if (!after.empty()) out += "^" + after;
            }
            inside = false;
            i += 2;
        } else {
            collected += text[i++];
        }
    }
    return out;
}

bool ExpressionSolver::isAliasUsed(const std::string& alias, const std::vector<std::string>& usedExpressions) {
    if (usedExpressions.empty()) return true;
    for (const std::string& expression : usedExpressions)
        if (StringTools::startsWith(expression, alias)) return true;
    return false;
}

// Stops at the first error and undoes nothing: when the customer cannot be read, "R" and "D"
// already hold the new row and its document.
std::string ExpressionSolver::updateObjsFromRow(const DocRow& row, const std::vector<std::string>& usedExpressions) {
    const bool needD = isAliasUsed("D", usedExpressions);
    bool needT = isAliasUsed("T", usedExpressions);
    const bool needJ = isAliasUsed("J", usedExpressions);
    const bool needI = isAliasUsed("I", usedExpressions);
    const bool needS = isAliasUsed("S", usedExpressions);
    const bool needL = isAliasUsed("L", usedExpressions);
    // The words follow the customer: a layout that prints words but no customer field must
    // still find the customer of this row's document, where the context has one.
    if (needL && context_.count("T") && context_.count("D")) needT = true;

    // Stores a copy, so the caller's row need not outlive the call. "R" must be in the context
    // even when no expression uses it.
    if (std::string e = updateObj("R", std::make_shared<DocRow>(row)); !e.empty()) return e;

    // The supplier's id stands in the item, so "S" alone also needs the item of this row.
    if (needI || needS) {
        if (!context_.count("I")) return notInContext("I");
        const Item* current = recordOf<Item>(&context_.at("I"));
        // Successive rows of the same item skip the read, even when no records are remembered.
        if (!current || current->itemId != row.itemId) {
            std::shared_ptr<BaseOM> item;
            if (!row.itemId.empty()) {
                if (!loaders().item) return "ExpressionSolver: no item reader is installed";
                Result<std::shared_ptr<BaseOM>> found =
                    rememberedRecord<Item>(items_, rememberAtMost_, row.itemId, loaders().item);
                if (!found.ok()) return found.error();
                item = std::move(found).value();
            }
            // For a row without an item the pointer is still null here, and updateObj then sets an
            // empty item, so the previous row's item does not show.
            if (std::string e = updateObj("I", item); !e.empty()) return e;
        }
        if (needS) {
            if (!context_.count("S")) return notInContext("S");
            // Fetched again because updateObj may have released the record that current points to.
            const Item* item = recordOf<Item>(&context_.at("I"));
            if (item && !item->itemId.empty() && !item->supplierThirdPartyId.empty()) {
                const ThirdParty* held = recordOf<ThirdParty>(&context_.at("S"));
                if (!held || held->thirdPartyId != item->supplierThirdPartyId) {
                    if (!loaders().thirdParty) return "ExpressionSolver: no third-party reader is installed";
                    Result<std::shared_ptr<BaseOM>> found = rememberedRecord<ThirdParty>(
                        thirdParties_, rememberAtMost_, item->supplierThirdPartyId, loaders().thirdParty);
                    if (!found.ok()) return found.error();
                    if (std::string e = updateObj("S", std::move(found).value()); !e.empty()) return e;
                }
            } else if (std::string e = updateObj("S", nullptr); !e.empty()) {
                return e;
            }
        }
    }

    if (needD || needT || needJ) {
        if (!context_.count("D")) return notInContext("D");
        const Doc* current = recordOf<Doc>(&context_.at("D"));
        // A row whose doc_id is not above 0 leaves the record of "D" in place, and the customer
        // and journal below follow that one.
        if ((!current || current->id != row.doc_id) && row.doc_id > 0) {
            if (!loaders().doc) return "ExpressionSolver: no document reader is installed";
            Result<std::shared_ptr<BaseOM>> found = rememberedRecord<Doc>(docs_, rememberDocsAtMost_, row.doc_id, loaders().doc);
            if (!found.ok()) return found.error();
            if (std::string e = updateObj("D", std::move(found).value()); !e.empty()) return e;
        }
        const Doc* doc = recordOf<Doc>(&context_.at("D"));
        if (needT) {
            if (!context_.count("T")) return notInContext("T");
            if (doc && !doc->thirdPartyId.empty()) {
                const ThirdParty* held = recordOf<ThirdParty>(&context_.at("T"));
                if (!held || held->thirdPartyId != doc->thirdPartyId) {
                    if (!loaders().thirdParty) return "ExpressionSolver: no third-party reader is installed";
                    Result<std::shared_ptr<BaseOM>> found = rememberedRecord<ThirdParty>(
                        thirdParties_, rememberAtMost_, doc->thirdPartyId, loaders().thirdParty);
                    if (!found.ok()) return found.error();
                    if (std::string e = updateObj("T", std::move(found).value()); !e.empty()) return e;
                }
            } else if (std::string e = updateObj("T", nullptr); !e.empty()) {
                return e;
            }
        }
        if (needJ) {
            if (!context_.count("J")) return notInContext("J");
            if (doc && !doc->journalId.empty()) {
                const Journal* held = recordOf<Journal>(&context_.at("J"));
                if (!held || held->journalId != doc->journalId) {
                    if (!loaders().journal) return "ExpressionSolver: no journal reader is installed";
                    Result<std::shared_ptr<BaseOM>> found =
                        rememberedRecord<Journal>(journals_, rememberAtMost_, doc->journalId, loaders().journal);
                    if (!found.ok()) return found.error();
                    if (std::string e = updateObj("J", std::move(found).value()); !e.empty()) return e;
                }
            } else if (std::string e = updateObj("J", nullptr); !e.empty()) {
                return e;
            }
        }
    }

    // Comes last because the language is read from "T", which must already hold this row's
    // customer. A customer without a language code gives "E"; the company's language is used only
    // when the context has no "T".
    if (needL) {
        std::string language;
        if (const auto t = context_.find("T"); t != context_.end()) {
            const auto* customer = recordOf<ThirdParty>(&t->second);
            language = customer ? StringTools::trim(customer->languageCode) : "";
            if (language.empty()) language = "E";
        } else {
            language = languageOfCompany();
        }
        setLanguage(language);
    }
    return "";
}

// Schemas are compared by address, so all records of a class must return the same schema object. A
// refusal leaves the old record in place; success ends the use of pointers that obj gave out for
// this alias.
std::string ExpressionSolver::updateObj(const std::string& alias, std::shared_ptr<BaseOM> record) {
    const auto entry = context_.find(alias);
    if (entry == context_.end()) return notInContext(alias);
    if (!record) {
        record = getNewBaseOM(alias);
    } else if (&record->schema() != &entry->second.table->recordSchema()) {
        return "The alias " + alias + " holds records of " + entry->second.table->name + ", not of " +
               record->schema().className;
    }
    entry->second.obj = std::move(record);
    return "";
}

std::string ExpressionSolver::addTable(const std::string& alias, std::shared_ptr<const DicTable> table,
                                       std::shared_ptr<BaseOM> obj) {
    if (!table) return "The alias " + alias + " needs a table";
    if (!obj) {
        obj = getNewBaseOM(alias);
    } else if (&obj->schema() != &table->recordSchema()) {
        return "The alias " + alias + " holds records of " + table->name + ", not of " + obj->schema().className;
    }
    // Table and record are replaced together, after the checks, so a refused call leaves an
    // existing entry as it was.
    context_[alias] = ExpressionContextEntry{std::move(table), std::move(obj)};
    return "";
}

std::shared_ptr<BaseOM> ExpressionSolver::getNewBaseOM(const std::string& alias) const {
    if (alias == "B") return std::make_shared<Barcode>();
    if (alias == "R") return std::make_shared<DocRow>();
    if (alias == "D") return std::make_shared<Doc>();
    if (alias == "T" || alias == "S") return std::make_shared<ThirdParty>();
    if (alias == "J") return std::make_shared<Journal>();
    if (alias == "I") return std::make_shared<Item>();
    // The words need a language: an emptied "L" speaks the company's.
    if (alias == "L") return std::make_shared<LanguageContext>(languageOfCompany());
    // An alias not listed above gets a record without fields of its own, never null.
    return std::make_shared<BaseOM>();
}

Barcode ExpressionSolver::getBarcode() const {
    const auto b = context_.find("B");
    if (b != context_.end())
        if (const auto* barcode = recordOf<Barcode>(&b->second)) return *barcode;
    return Barcode();
}

const BaseOM* ExpressionSolver::obj(const std::string& alias) const {
    const auto entry = context_.find(alias);
    return entry == context_.end() ? nullptr : entry->second.obj.get();
}

std::string ExpressionSolver::settingText(const std::string& name) const {
    // No name reads no setting.
    if (name.empty() || isSecretSetting(name)) return "";
    const DynValue value = FolderHooks::setting(name, true);
    return value.isString() ? value.asString() : StringTools::dynamicToString(value);
}

std::string ExpressionSolver::journalNameIn(const std::string& language) const {
    const auto held = context_.find("J");
    const Journal* journal = held == context_.end() ? nullptr : recordOf<Journal>(&held->second);
    if (!journal || journal->names.empty()) return "";
    // Name i is in the language that the setting JNL_LANG<i + 1> names.
    for (size_t i = 0; i < journal->names.size(); ++i) {
        // A blank name is passed over, yet its number is still used up: with names "", "Sales",
        // the second is still matched against JNL_LANG2.
        if (StringTools::trim(journal->names[i]).empty()) continue;
        const std::string code = StringTools::trim(settingText("JNL_LANG" + std::to_string(i + 1)));
        if (!code.empty() && code == language) return journal->names[i];
    }
    return journal->names[0];
}

// Exceptions end here because the constructor and getNewBaseOM call this outside the try block of
// evalAliasField.
std::string ExpressionSolver::languageOfCompany() const {
    std::string language;
    try {
        language = StringTools::trim(settingText("COMPANY_LANG1"));
    } catch (const std::exception&) {
        // No readable folder setting: the words stay in English.
    }
    return language.empty() ? "E" : language;
}

void ExpressionSolver::setLanguage(const std::string& language) {
    // The words already in that language stay: a run over many rows of one customer keeps them.
    if (const auto held = context_.find("L"); held != context_.end() && held->second.table) {
        const auto* words = recordOf<LanguageContext>(&held->second);
        // The table is checked too, since addTable can put another kind of table under "L"; that
        // one is replaced.
        if (words && words->language == language && dynamic_cast<const LanguageTable*>(held->second.table.get())) return;
    }
    context_["L"] = ExpressionContextEntry{std::make_shared<LanguageTable>(), std::make_shared<LanguageContext>(language)};
}

}  // namespace neska
