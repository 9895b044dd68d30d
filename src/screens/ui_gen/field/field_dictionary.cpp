/*
 * Builds form controls from the fields of a dictionary table and a record, reads their values back
 * and writes them to the record. The field's type letter picks the control, the reader and the
 * setter, and the control's name carries the field name and index by which it is matched to its
 * field again. Lookup controls hold an id while the record holds a code, so both directions go
 * through caches kept in this object. Building reports a problem as an error control, the strict
 * readers return it, and saveControlsToObj reads every control before it writes the first field.
 */
#include "screens/ui_gen/field/field_dictionary.h"

#include <exception>
#include <set>
#include <unordered_map>
#include <utility>

#include "base/services/log_service.h"
#include "base/services/translation_service.h"
#include "base/tools/numeric_tools.h"
#include "base/tools/string_tools.h"
#include "logic/services/settings_service.h"
#include "logic/services/use.h"
#include "model/dictionary/dic_table.h"
#include "model/om_api/base_om.h"
#include "screens/ui_gen/field/field_setting.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/dao_client/lookup_table_ldao.h"

namespace neska {

namespace {

constexpr const char* kAnalytics = "Analytics";

// Integers and decimals have a mark of their own and all other types share "@". getControl tries
// the three marks, so its callers need not know a field's type.
std::string typeCharacter(const std::string& type) {
    if (type == "I") return "!";
    if (type == "F") return "€";
    return "@";
}

// Index 3 gives "[3", with no closing bracket, so that the text after "[" can be parsed as the
// number when saving. No index gives no suffix.
std::string indexSuffix(std::optional<std::int64_t> index) {
    return index ? "[" + std::to_string(*index) : std::string();
}

// As FieldSetting decides: a name wholly in upper case, with at least one letter.
bool isLookupTableName(const std::string& name) {
    // The last test rules out names such as "12", which look the same in upper and in lower case.
    return !name.empty() && StringTools::toUpper(name) == name && StringTools::toLower(name) != name;
}

std::string kindError(const std::string& what, const GenValue& value, const char* expected) {
    return what + " : control.value " + value.toText() + " is not " + expected;
}

// The record's value in the kind a builder shows; another kind is logged and gives the empty value.
std::string textOf(const FieldValue& v, const std::string& what) {
    // An empty record value passes silently as the normal case, and only a value of another kind
    // is logged. The four helpers below follow the same rule.
    if (const auto* s = std::get_if<std::string>(&v)) return *s;
    if (!std::holds_alternative<std::monostate>(v))
        LogService::error(what + " : the record gives a " + fieldValueKindName(v) + " value, not a text");
    return {};
}

std::int64_t integerOf(const FieldValue& v, const std::string& what) {
    if (const auto* i = std::get_if<std::int64_t>(&v)) return *i;
    // A decimal is accepted for an integer and converted by toInt, so it is not logged as a wrong
    // kind.
    if (const auto* d = std::get_if<double>(&v)) return NumericTools::toInt(*d);
    if (!std::holds_alternative<std::monostate>(v))
        LogService::error(what + " : the record gives a " + fieldValueKindName(v) + " value, not a number");
    return 0;
}

double decimalOf(const FieldValue& v, const std::string& what) {
    if (const auto* d = std::get_if<double>(&v)) return *d;
    if (const auto* i = std::get_if<std::int64_t>(&v)) return static_cast<double>(*i);
    if (!std::holds_alternative<std::monostate>(v))
        LogService::error(what + " : the record gives a " + fieldValueKindName(v) + " value, not a number");
    return 0;
}

std::optional<DateTime> dateOf(const FieldValue& v, const std::string& what) {
    if (const auto* d = std::get_if<DateTime>(&v)) return *d;
    if (!std::holds_alternative<std::monostate>(v))
        LogService::error(what + " : the record gives a " + fieldValueKindName(v) + " value, not a date");
    return std::nullopt;
}

bool booleanOf(const FieldValue& v, const std::string& what) {
    if (const auto* b = std::get_if<bool>(&v)) return *b;
    if (!std::holds_alternative<std::monostate>(v))
        LogService::error(what + " : the record gives a " + fieldValueKindName(v) + " value, not a boolean");
    return false;
}

// The empty value of what a type letter reads as.
FieldValue emptyValueOf(const std::string& type) {
    // Used by getValueControlDicField after a failed read, so that its caller still gets a value
    // of the kind the type normally gives. Dates have no such value and fall through to the empty
    // variant.
    if (type == "C" || type == "M") return std::string();
    if (type == "I") return std::int64_t{0};
    if (type == "F" || type == "N") return 0.0;
    if (type == "L") return false;
    return std::monostate{};
}

}  // namespace

// The codes of one lookup table that this object has read, with their local ids.
struct FieldDictionary::LookupCodes {
    std::int64_t tableId = 0;  // 0: no such table
    // Tells a code that was looked for and not found from one never asked about. idFromCode can
    // answer 0 for the first but has to read the second.
    std::set<std::string> asked;  // the codes looked for, found or not
    std::unordered_map<std::string, std::int64_t> idByCode;
    std::unordered_map<std::int64_t, std::string> codeById;
};

// record may be null: controls are then built without stored values, and saveControlsToObj
// refuses. It is kept as a plain pointer, so it has to outlive this object's use of it.
FieldDictionary::FieldDictionary(const DicTable& dictionary, BaseOM* record) : dic_(dictionary), record_(record) {}

// The running number gives each error control its own name, so several can stand in one form.
GenControlPtr FieldDictionary::errorControl(const std::string& text) {
    return Field::textControl(text, {.fieldName = "error" + std::to_string(errorCounter_++)});
}

// --- Code <-> id conversions ---

const FieldDictionary::LookupCodes* FieldDictionary::lookupCodes(const std::string& table) {
    // The pointer returned belongs to the cached entry. The entry is stored at the end of the
    // method, so a failed read gives nullptr and is tried again on the next call.
    if (auto at = lookupTables_.find(table); at != lookupTables_.end()) return at->second.get();
    auto codes = std::make_shared<LookupCodes>();
    Result<std::int64_t> tableId = LookupTableLDAO::getTableIdSync(table, false);
    if (!tableId.ok()) return nullptr;  // the conversion itself reports it
    // An id of 0 is cached too, and idFromCode then answers for any code of this table without
    // another read.
    codes->tableId = tableId.value();
    if (codes->tableId != 0 && record_) {
        // Every code that the record holds for this table, in one read: the form asks for them one by one.
        std::vector<std::string> wanted;
        const auto want = [&](const std::string& code) {
            // The insert into asked also removes duplicates: a code held by three rows is
            // requested once. Empty codes are left out because idFromCode answers them itself.
            if (!code.empty() && codes->asked.insert(code).second) wanted.push_back(code);
        };
        try {
            for (const DicField& f : dic_.fields()) {
                if (f.type != "C" || f.lookup != table || !f.get) continue;
                if (!f.isList()) {
                    const FieldValue v = f.get(*record_, std::nullopt);
                    if (const auto* s = std::get_if<std::string>(&v)) want(*s);
                    continue;
                }
                // A list field without a count function is taken as empty, so its codes are read
                // one by one when asked for.
                const std::int64_t n = f.count ? f.count(*record_) : 0;
                for (std::int64_t i = 0; i < n; ++i) {
                    const FieldValue v = f.get(*record_, i);
                    if (const auto* s = std::get_if<std::string>(&v)) want(*s);
                }
            }
            // Custom fields take part only if they have been loaded already; this method does not
            // load them.
            if (customFields_ && customFields_->ok()) {
                for (const CustomField& cf : customFields_->value())
                    if (cf.apiFieldType == "C" && cf.lookupTable == table)
                        want(record_->getCustomFieldString(StringTools::toLower(cf.apiFieldName)));
            }
        } catch (const std::exception& e) {
            // A record of another table or a damaged customs: the builders report it themselves.
            LogService::warning("FieldDictionary.lookupCodes(" + table + ") : " + e.what());
        }
        if (!wanted.empty()) {
            // Deleted codes are left out here, so a record that still holds one gets id 0 with a
            // warning. The opposite direction, in readCodesOfControls, does accept deleted codes.
            Result<std::vector<LookupCode>> found = LookupCodeLDAO::getListFilter(
                {{"lookupTableId", codes->tableId}, {"code", wanted}, {"deleted", false}});
            if (!found.ok()) return nullptr;
            for (const LookupCode& c : found.value()) {
                // Of two codes alike (which the store should not hold), the older one.
                auto [at, added] = codes->idByCode.emplace(c.code, c.id);
                // Ids 7 and 4 for the same code leave 4, whichever is read first. codeById keeps
                // both, so either id still leads back to the code.
                if (!added && c.id < at->second) at->second = c.id;
                codes->codeById.emplace(c.id, c.code);
            }
        }
    }
    return lookupTables_.emplace(table, std::move(codes)).first->second.get();
}

// There are three outcomes to tell apart. An error means the read failed, an empty optional means
// there is no conversion, as for an empty table name, and 0 stands for the empty code or a lookup
// code that was not found. Callers must test ok() and then the optional before using the number.
Result<std::optional<std::int64_t>> FieldDictionary::idFromCode(const std::string& table, const std::string& code) {
    if (code.empty()) return std::optional<std::int64_t>(0);
    if (table.empty()) return std::optional<std::int64_t>();
    const auto key = std::make_pair(table, code);
    if (auto at = idsByCode_.find(key); at != idsByCode_.end()) return at->second;
    if (isLookupTableName(table)) {
        // The codes read in advance answer only for what was asked then. A code that came later,
        // for instance through setValueControlDicField, is not in asked and goes on to the single
        // read below.
        if (const LookupCodes* codes = lookupCodes(table); codes && (codes->tableId == 0 || codes->asked.count(code))) {
            std::optional<std::int64_t> id = 0;
            if (auto at = codes->idByCode.find(code); at != codes->idByCode.end()) id = at->second;
            else LogService::warning("get_idFromCode('" + table + "', '" + code + "') : lookupCode not found");
            // A code not found is kept as 0 as well, so its warning is logged once and not at each
            // use.
            idsByCode_.emplace(key, id);
            return id;
        }
    }
    Result<std::optional<std::int64_t>> id = FieldSetting::get_idFromCode(table, code);
    // Only successful answers are kept, so a failed read can succeed on a later call.
    if (id.ok()) idsByCode_.emplace(key, id.value());
    return id;
}

Result<std::string> FieldDictionary::codeFromId(const std::string& table, std::int64_t id) {
    // Id 0 stands for no code, matching what idFromCode gives for an empty one.
    if (id == 0 || table.empty()) return std::string();
    const auto key = std::make_pair(table, id);
    if (auto at = codesById_.find(key); at != codesById_.end()) return at->second;
    // Uses the codes lookupCodes has gathered if they are there, but does not start that read.
    // What is still unknown is read singly below.
    if (auto t = lookupTables_.find(table); t != lookupTables_.end() && t->second) {
        if (auto at = t->second->codeById.find(id); at != t->second->codeById.end()) return at->second;
    }
    Result<std::string> code = FieldSetting::getCodeFrom_idSync(table, id);
    if (code.ok()) codesById_.emplace(key, code.value());
    return code;
}

// Fills codesById_ with one read per lookup table, so that codeFromId does not read once per
// control during a save. It reports no failure: a table that cannot be read here is passed over,
// and codeFromId then tries each id and returns the error.
void FieldDictionary::readCodesOfControls(const GenControls& controls, bool onlyVisible) {
    std::map<std::string, std::vector<DynValue>> wanted;
    for (const GenControlPtr& c : controls) {
        // The visibility test is the same as in saveControlsToObj, so ids of controls that will
        // not be saved are not read. A control holding text already has its code and needs no
        // conversion.
        if (!c || c->fieldName.empty() || (onlyVisible && !c->isVisible) || !c->value.is<std::int64_t>()) continue;
        const std::int64_t id = c->value.get<std::int64_t>();
        if (id == 0) continue;
        const std::string just = getJustFieldNameOfControl(c->fieldName);
        std::string table;
        if (StringTools::startsWith(just, "customs.")) {
            const Result<std::vector<CustomField>>& fields = getCustomFields();
            if (!fields.ok()) continue;
            for (const CustomField& f : fields.value())
                if (f.apiFieldType == "C" && "customs." + StringTools::toLower(f.apiFieldName) == just) table = f.lookupTable;
        } else if (const DicField* f = dic_.field(just); f && f->type == "C") {
            table = f->lookup;
        }
        // Tables not named in upper case are left to codeFromId, since the read below covers
        // lookup codes only. Ids already known are skipped, and a table with nothing left gets no
        // entry and so no read.
        if (isLookupTableName(table) && !codesById_.count({table, id})) wanted[table].emplace_back(id);
    }
    for (auto& [table, ids] : wanted) {
        Result<std::int64_t> tableId = LookupTableLDAO::getTableIdSync(table, false);
        if (!tableId.ok() || tableId.value() == 0) continue;
        // Deleted codes too, as a read by id finds them; what is not found here is read on its own.
        Result<std::vector<LookupCode>> found =
            LookupCodeLDAO::getListFilter({{"id", std::move(ids)}, {"lookupTableId", tableId.value()}});
        if (!found.ok()) continue;
        for (const LookupCode& code : found.value()) codesById_.emplace(std::make_pair(table, code.id), code.code);
    }
}

// --- Strict readers ---

Result<std::string> FieldDictionary::readText(const GenControl& control, const std::string& what) {
    // Null reads as empty, but a value of another kind is an error and is not converted. The
    // readers below keep to this too, so a save is refused and no default is written in place of
    // what the control holds.
    if (control.value.is<std::string>()) return control.value.get<std::string>();
    if (control.value.isNull()) return std::string();
    return failure(kindError(what, control.value, "a String"));
}

Result<std::int64_t> FieldDictionary::readInteger(const GenControl& control, const std::string& what) {
    const GenValue& v = control.value;
    if (v.is<std::int64_t>()) return v.get<std::int64_t>();
    if (v.is<double>()) return NumericTools::toInt(v.get<double>());
    if (v.isNull()) return std::int64_t{0};
    if (!v.is<std::string>()) return failure(kindError(what, v, "a String"));
    const std::string text = StringTools::trim(v.get<std::string>());
    if (text.empty() || text == "null") return std::int64_t{0};
    // Whatever follows the first dot is dropped: "12.90" is parsed as "12". Without a dot, find
    // gives npos and substr takes the whole text.
    if (std::optional<std::int64_t> n = NumericTools::parseInt(text.substr(0, text.find('.')))) return *n;
    return failure(what + " : control.value " + text + " cannot be parsed to int");
}

// Takes the control as changeable because a text that parses is put back in its normalised form.
// roundUnchanged decides whether a number the user did not edit comes back rounded or exactly as
// it was given.
Result<double> FieldDictionary::readDecimal(GenControl& control, int decimals, bool roundUnchanged,
                                            const std::string& what) {
    const GenValue& v = control.value;
    if (decimals <= 0 && !control.decimals) {
        // A decimal shown as a whole number (an integer field): unchanged, it is the number it was given.
        if (control.shownNumber && v.is<std::string>() &&
            v.get<std::string>() == Field::integerText(NumericTools::toInt(*control.shownNumber)))
            return roundUnchanged ? NumericTools::toDouble(*control.shownNumber, 0) : *control.shownNumber;
        Result<std::int64_t> n = readInteger(control, what);
        if (!n.ok()) return failure(n.error());
        return static_cast<double>(n.value());
    }
    if (v.is<double>()) return NumericTools::toDouble(v.get<double>(), decimals);
    if (v.is<std::int64_t>()) return static_cast<double>(v.get<std::int64_t>());
    if (v.isNull()) return 0.0;
    if (!v.is<std::string>()) return failure(kindError(what, v, "a String"));
    const std::string& text = v.get<std::string>();
    if (text.empty() || text == "null") return 0.0;
    // Has to come before the parsing, because the text holds only the digits shown. A stored
    // 12.345 shown with two decimals would otherwise lose its third decimal in a save without
    // edits.
    if (Field::isNumberUnchanged(control))
        return roundUnchanged ? NumericTools::toDouble(*control.shownNumber, decimals) : *control.shownNumber;
    std::string normalised = NumericTools::formatToDouble(text);
    std::optional<double> d = NumericTools::parseDouble(normalised);
    if (!d) return failure(what + " : control.value " + normalised + " cannot be parsed to double");
    // Done only after the parse succeeded, so a refused text stays as it was typed. text refers
    // into control.value and must not be used after this line.
    control.value = std::move(normalised);
    return NumericTools::toDouble(*d, decimals);
}

// No date is a valid result, the empty optional, and differs from a failure.
Result<std::optional<DateTime>> FieldDictionary::readDate(const GenControl& control, const std::string& what) {
    if (control.value.is<DateTime>()) return std::optional<DateTime>(control.value.get<DateTime>());
    if (control.value.isNull()) return std::optional<DateTime>();
    return failure(kindError(what, control.value, "a DateTime?"));
}

Result<bool> FieldDictionary::readBoolean(const GenControl& control, const std::string& what) {
    if (control.value.is<bool>()) return control.value.get<bool>();
    if (control.value.isNull()) return false;
    return failure(kindError(what, control.value, "a boolean"));
}

// An integer is an id and is turned into its code. Text is accepted only when childTableName is
// empty, because the control then holds codes; with a child table a text is refused as the wrong
// kind.
Result<std::string> FieldDictionary::readLookupCode(const GenControl& control, const std::string& table,
                                                    const std::string& what) {
    const GenValue& v = control.value;
    if (v.is<std::int64_t>()) {
        Result<std::string> code = codeFromId(table, v.get<std::int64_t>());
        if (!code.ok()) return failure(what + " : " + code.error());
        return code;
    }
    // A drop-down over the lookup table's codes holds the code itself.
    if (v.is<std::string>() && control.childTableName.empty()) return StringTools::trim(v.get<std::string>());
    if (v.isNull()) return std::string();
    return failure(kindError(what, v, "an int"));
}

// --- Building ---

GenControlPtr FieldDictionary::control(const std::string& fieldName, const ControlArgs& args) {
    const DicField* field = dic_.field(fieldName);
    if (!field) return errorControl("ERROR: field " + dic_.name + "." + fieldName + " not found");
    // A list field has one value per index, so without an index there is no value to show.
    if (field->isList() && !args.index)
        return errorControl("ERROR: field " + dic_.name + "." + fieldName + " needs an index");
    // Exceptions from the record's getters become an error control, so one bad field does not stop
    // the rest of the form from being built.
    try {
        return buildControl(*field, args);
    } catch (const std::exception& e) {
        // A record of another table than the dictionary's.
        LogService::error("control(" + fieldName + ") : " + e.what());
        return errorControl("ERROR: field " + dic_.name + "." + fieldName + " : " + e.what());
    }
}

GenControlPtr FieldDictionary::buildControl(const DicField& field, const ControlArgs& args) {
    const std::string& type = field.type;
    // A decimal field named price with index 2 and no prefix becomes "€price[2".
    // getJustFieldNameOfControl takes this name apart again, so a change here has to be made there
    // as well.
    const std::string name = args.prefix + typeCharacter(type) + field.name + indexSuffix(args.index);
    const std::string label = args.label ? *args.label : field.label;
    const double width = args.widthPc;
    const std::string what = "control(" + name + ")";
    // Kept optional to tell a missing record from a record with an empty value: the date and
    // lookup branches below treat the two differently.
    std::optional<FieldValue> stored;
    if (record_ && field.get) stored = field.get(*record_, args.index);
    // A named object, because value is a reference and needs something to refer to until the
    // method returns.
    const FieldValue none;
    const FieldValue& value = stored ? *stored : none;

    // The caller's map goes before the field's own. With neither, the result is empty and the
    // field gets a plain input instead of a drop-down.
    const auto valueMap = [&]() -> std::optional<Field::Items> {
        if (args.map) return args.map;
        if (!field.map) return std::nullopt;
        Field::Items items;
        for (const auto& [code, caption] : *field.map) items.emplace(code, caption);
        return items;
    };

    if (type == "C") {
        if (!field.lookup.empty()) {
            const std::string code = textOf(value, what);
            std::int64_t id = 0;
            // Without a stored value the id stays 0 and nothing is read from the store.
            if (stored) {
                Result<std::optional<std::int64_t>> found = idFromCode(field.lookup, code);
                // A failed read and a missing conversion both end in a visible text in place of
                // the lookup. Showing id 0 instead would let a later save replace the record's
                // code with an empty one.
                if (!found.ok()) return errorControl(found.error());
                if (!found.value())
                    return Field::textControl(field.name + ": get_idFromCode(" + field.lookup + ", " + code +
                                              ") returned null");
                id = *found.value();
            }
            return Field::lookupControl(name, id, label, field.lookup, width);
        }
        if (std::optional<Field::Items> items = valueMap())
            return Field::dropdownControl(textOf(value, what), GenDropdownDisplay::name, name, std::move(*items),
                                          label, width);
        return Field::stringControl(name, label, field.length, textOf(value, what), width);
    }
    if (type == "M") {
        GenControlPtr c = Field::stringControl(name, label, 0, textOf(value, what), width);
        c->isMultiline = true;
        c->maxLines = args.maxLines;
        // Starts from the style the control already has, so that only the font size changes.
        TextStyle style = c->textStyle.value_or(TextStyle{});
        style.fontSize = 13;
        c->textStyle = style;
        return c;
    }
    if (type == "I") {
        const std::int64_t n = integerOf(value, what);
        // A drop-down works with text codes, so the number 3 selects the item "3". readInteger
        // parses that text back into a number when the control is read.
        if (std::optional<Field::Items> items = valueMap())
            return Field::dropdownControl(std::to_string(n), GenDropdownDisplay::name, name, std::move(*items), label,
                                          width);
        return Field::integerControl(name, label, n, width);
    }
    if (type == "F") {
        const double d = decimalOf(value, what);
        if (field.decimals > 0)
            // The stored number as it is: the field shows it rounded, and reads it back unrounded while unchanged.
            return Field::floatControl(name, label, d,
                                       {.decimals = field.decimals, .labelWidth = 0, .widthPercentage = width});
        GenControlPtr c = Field::integerControl(name, label, NumericTools::toInt(d), width);
        // Remembers the full number behind the whole one on screen, which lets readDecimal return
        // it while the text is unchanged. Without a record there is nothing to preserve.
        if (stored) c->shownNumber = d;
        return c;
    }
    // Without a record the date starts at the current time, while a record whose date is empty
    // shows an empty field.
    if (type == "D" || type == "T")
        return Field::dateControl(stored ? dateOf(value, what) : std::optional<DateTime>(DateTime::now()), name, label,
                                  width);
    if (type == "L") return Field::booleanControl(booleanOf(value, what), name, label, width);
    // Any other letter ends here, N included: that one is handled only for custom fields, in
    // saveControlsToObj.
    return errorControl("ERROR: field " + dic_.name + "." + field.name + " type " + type + " not supported");
}

// Gives a list of no or one control, so a caller can append the result without testing it. An
// unknown field name is not hidden: it goes on to control(), which returns the error control.
GenControls FieldDictionary::controlIf(const std::string& fieldName, ControlIfArgs args) {
    if (const DicField* field = dic_.field(fieldName); field && !field->useKey.empty()) {
        // If the setting cannot be read, the field stays shown and the failure is logged.
        bool on = true;
        try {
            on = Use::get(field->useKey);
        } catch (const std::exception& e) {
            LogService::error("controlIf(" + fieldName + ") : " + e.what());
        }
        if (!on) return {};
    }
    GenControlPtr c = control(fieldName, {.index = args.index,
                                          .label = std::move(args.label),
                                          .map = std::move(args.map),
                                          .maxLines = args.maxLines,
                                          .prefix = std::move(args.prefix),
                                          .widthPc = args.widthPc});
    c->validate = std::move(args.validate);
    c->getArgs = std::move(args.getArgs);
    c->isNotEmpty = args.isNotEmpty;
    return {c};
}

namespace {

// The settings are numbered from 1, so i = 0 reads languageKey + "1". A setting that is not text
// counts as no language.
std::string languageSetting(const std::string& languageKey, int i) {
    const DynValue v = SettingsService::getSettingIsolateSync(languageKey + std::to_string(i + 1), DynValue(""));
    return v.isString() ? v.asString() : std::string();
}

}  // namespace

GenControls FieldDictionary::controlsLanguage(int count, const std::string& languageKey) {
    GenControls out;
    for (int i = 0; i < count; ++i) {
        const std::string language = languageSetting(languageKey, i);
        // The first name is built even without a language. After that the first gap ends the list:
        // with languages 1 and 3 set and 2 empty, only one control is made.
        if (language.empty() && i > 0) break;
        out.push_back(control("names", {.index = i, .label = TS::l("140^Name") + " " + language, .widthPc = 100}));
    }
    return out;
}

void FieldDictionary::setControlsLanguage(const GenControls& controls, int count, const std::string& languageKey,
                                          const std::string& text) {
    // Fills at most one name per call, the first empty one. It proposes the nearest filled name
    // before it, or text in its toProper form if there is none: with "Lamp" in the first and
    // nothing in the second, the second becomes "Lamp".
    std::string proposal = StringTools::toProper(text);
    for (int i = 0; i < count; ++i) {
        // The same stop as in controlsLanguage, so no control is looked for that was not built
        // there.
        if (i > 0 && languageSetting(languageKey, i).empty()) return;
        GenControlPtr c = getControl(controls, "names", i);
        if (!c || c->controlType != GenControlType::textField) continue;
        if (c->value.is<std::string>() && !c->value.get<std::string>().empty()) {
            proposal = c->value.get<std::string>();
            continue;
        }
        c->value = proposal;
        return;
    }
}

GenControlPtr FieldDictionary::family(std::string text, std::string fieldName) {
    return Field::separator(std::move(fieldName), std::move(text));
}

GenControlPtr FieldDictionary::subFamily(std::string text, std::string fieldName) {
    return Field::textTitle(std::move(text), {.fieldName = std::move(fieldName)});
}

// --- Finding and reading ---

GenControlPtr FieldDictionary::getControl(const GenControls& controls, const std::string& fieldName,
                                          std::optional<std::int64_t> index, const std::string& prefix) {
    // The index must be given exactly as it was when building, since whole names are compared. The
    // first control in list order that matches any of the three marks is returned; finding none is
    // logged and gives nullptr.
    const std::string suffix = indexSuffix(index);
    const std::string names[] = {prefix + "!" + fieldName + suffix, prefix + "€" + fieldName + suffix,
                                 prefix + "@" + fieldName + suffix};
    for (const GenControlPtr& c : controls) {
        if (!c) continue;
        for (const std::string& n : names)
            if (c->fieldName == n) return c;
    }
    LogService::warning("getControl(" + fieldName + ", controls, index: " +
                        (index ? std::to_string(*index) : std::string("null")) + ", prefix: " + prefix +
                        ") : control not found");
    return nullptr;
}

std::string FieldDictionary::getJustFieldNameOfControl(const std::string& fieldName) {
    // Drops everything up to and including the mark, then everything from "[" on: "row€price[2"
    // gives "price". A name without a mark keeps its start, so a plain header name comes back
    // unchanged.
    std::string name = fieldName;
    for (const char* mark : {"!", "€", "@"}) {
        if (const auto at = fieldName.find(mark); at != std::string::npos) {
            // The mark's length is measured because "€" takes three bytes in UTF-8 while the other
            // two marks take one.
            name = fieldName.substr(at + std::char_traits<char>::length(mark));
            break;
        }
    }
    return name.substr(0, name.find('['));
}

// A null result is normal for controls that are not fields. saveControlsToObj therefore passes
// false for logWarning, while callers that expect a field leave the warning on.
const DicField* FieldDictionary::getDicFieldOfControl(const GenControl& control, bool logWarning) const {
    const std::string name = getJustFieldNameOfControl(control.fieldName);
    const DicField* field = dic_.field(name);
    if (!field && logWarning)
        LogService::warning("getDicFieldOfControl('" + control.fieldName + "') : dicField '" + name + "' not found");
    return field;
}

// The one strict reading of a dictionary control, shared by getValueControlDicField and
// saveControlsToObj. The control is not const because readDecimal may rewrite its text.
Result<FieldValue> FieldDictionary::readDicValue(GenControl& control, const DicField& field) {
    const std::string what = "getValueControlDicField('" + control.fieldName + "', '" + field.name + "')";
    const std::string& type = field.type;
    if (type == "C") {
        // An analytic code is held by its drop-down as text, as FieldAnalytics builds it, so it is
        // read directly even though the field names a lookup. The other lookups may hold an id and
        // need the conversion.
        Result<std::string> text = !field.lookup.empty() && field.lookup != kAnalytics
                                       ? readLookupCode(control, field.lookup, what)
                                       : readText(control, what);
        if (!text.ok()) return failure(text.error());
        if (!field.lookup.empty() && field.lookup != kAnalytics) return FieldValue(std::move(text).value());
        // Outer spaces are removed from a plain text or an analytic code; the multiline type M
        // below keeps them.
        return FieldValue(StringTools::trim(text.value()));
    }
    if (type == "M") {
        Result<std::string> text = readText(control, what);
        if (!text.ok()) return failure(text.error());
        return FieldValue(std::move(text).value());
    }
    if (type == "I") {
        Result<std::int64_t> n = readInteger(control, what);
        if (!n.ok()) return failure(n.error());
        return FieldValue(n.value());
    }
    if (type == "F") {
        // Passes false so that an unedited number returns with all its stored decimals and is not
        // rounded to the field's.
        Result<double> d = readDecimal(control, field.decimals, false, what);
        if (!d.ok()) return failure(d.error());
        return FieldValue(d.value());
    }
    return readDateOrBoolean(control, type, what);
}

Result<FieldValue> FieldDictionary::readDateOrBoolean(const GenControl& control, const std::string& type,
                                                      const std::string& what) {
    if (type == "D" || type == "T") {
        Result<std::optional<DateTime>> d = readDate(control, what);
        if (!d.ok()) return failure(d.error());
        // No date becomes the empty variant, which setValueControlDicField also takes as "clear
        // the date".
        return d.value() ? FieldValue(*d.value()) : FieldValue();
    }
    if (type == "L") {
        Result<bool> b = readBoolean(control, what);
        if (!b.ok()) return failure(b.error());
        return FieldValue(b.value());
    }
    return failure("ERROR: " + what + " type '" + type + "' not supported");
}

// The lenient form of readDicValue: a failure is logged and the type's empty value is returned, so
// the caller cannot tell it from a field that is really empty. A save must use readDicValue
// itself, or a text that cannot be parsed would be stored as 0.
FieldValue FieldDictionary::getValueControlDicField(GenControl& control, const DicField& field) {
    Result<FieldValue> v = readDicValue(control, field);
    if (v.ok()) return std::move(v).value();
    LogService::error(v.error());
    return emptyValueOf(field.type);
}

std::optional<FieldValue> FieldDictionary::getValueControl(const GenControls& controls, const std::string& fieldName,
                                                           const std::string& prefix) {
    // Searches without an index, so the entries of a list field are not found this way. An empty
    // optional means no control or no field, while an empty date is a present optional holding the
    // empty variant.
    GenControlPtr c = getControl(controls, fieldName, std::nullopt, prefix);
    if (!c) return std::nullopt;
    const DicField* field = getDicFieldOfControl(*c);
    if (!field) return std::nullopt;
    return getValueControlDicField(*c, *field);
}

bool FieldDictionary::isValueChanged(const GenControls& controls, const std::string& fieldName) {
    GenControlPtr c = getControl(controls, fieldName);
    if (!c) return false;
    // Asking also resets the answer: the current value becomes the previous one, so a second call
    // gives false until the value changes again. Two callers watching the same control would take
    // the change from each other.
    const bool changed = !(c->value == c->previousValue);
    c->previousValue = c->value;
    return changed;
}

void FieldDictionary::setControlVisible(const GenControls& controls, const std::string& fieldName, bool visible) {
    // A hidden control keeps its value and stays in the list; saveControlsToObj leaves it out only
    // when called with onlyVisible.
    if (GenControlPtr c = getControl(controls, fieldName)) c->isVisible = visible;
}

// --- Setting ---

std::string FieldDictionary::setValueControl(const GenControls& controls, const std::string& fieldName,
                                             const FieldValue& value, std::optional<std::int64_t> index,
                                             const std::string& prefix) {
    GenControlPtr c = getControl(controls, fieldName, index, prefix);
    // A control or field that is not found gives "" as well, with a warning in the log. The text
    // returned reports refused values only.
    if (!c) return {};
    const DicField* field = getDicFieldOfControl(*c);
    if (!field) return {};
    return setValueControlDicField(*c, *field, value);
}

// An empty value clears the control to its type's empty state. Each check comes before the
// assignment, so a refused value leaves the control as it was, and the reason is both logged and
// returned.
std::string FieldDictionary::setValueControlDicField(GenControl& control, const DicField& field,
                                                     const FieldValue& value) {
    const std::string what =
        "setValueControlDicField('" + control.fieldName + "', '" + field.name + "', " + describeValue(value) + ")";
    const auto refuse = [&](std::string text) {
        LogService::error(text);
        return text;
    };
    const auto wrongKind = [&](const char* expected) {
        return refuse(what + " : a " + std::string(fieldValueKindName(value)) + " value is not " + expected);
    };
    const std::string& type = field.type;
    const bool isNone = std::holds_alternative<std::monostate>(value);
    if (type == "C" || type == "M") {
        const auto* text = std::get_if<std::string>(&value);
        if (!text && !isNone) return wrongKind("a text");
        const std::string code = text ? *text : std::string();
        // A non-empty childTableName marks a control that holds ids, the same test readLookupCode
        // makes. Otherwise the code itself is stored below, and setting an id there would later be
        // read as the wrong value.
        if (type == "C" && !field.lookup.empty() && field.lookup != kAnalytics && !control.childTableName.empty()) {
            Result<std::optional<std::int64_t>> id = idFromCode(field.lookup, code);
            if (!id.ok()) return refuse(what + " : " + id.error());
            if (!id.value())
                return refuse(what + " : get_idFromCode(" + field.lookup + ", " + code + ") returned null");
            control.value = *id.value();
            return {};
        }
        control.value = code;
        return {};
    }
    if (type == "I") {
        if (!isNone && !std::holds_alternative<std::int64_t>(value) && !std::holds_alternative<double>(value))
            return wrongKind("a number");
        const std::int64_t n = integerOf(value, what);
        // A drop-down needs the plain number text that buildControl used for its items, while a
        // typed field gets the text integerText makes for display.
        control.value = control.dropdownItems ? std::to_string(n) : Field::integerText(n);
        return {};
    }
    if (type == "F") {
        if (!isNone && !std::holds_alternative<std::int64_t>(value) && !std::holds_alternative<double>(value))
            return wrongKind("a number");
        const double d = decimalOf(value, what);
        if (field.decimals > 0) {
            control.value = Field::numberText(d, field.decimals);
            control.decimals = field.decimals;
        } else {
            control.value = Field::integerText(NumericTools::toInt(d));
        }
        // Set together with the text, in both branches: readDecimal compares the two to see
        // whether the user has edited the number. Leaving the old one here would make the new
        // value look edited.
        control.shownNumber = d;
        return {};
    }
    if (type == "D" || type == "T") {
        const auto* d = std::get_if<DateTime>(&value);
        if (!d && !isNone) return wrongKind("a date");
        control.value = d ? GenValue(*d) : GenValue();
        return {};
    }
    if (type == "L") {
        const auto* b = std::get_if<bool>(&value);
        if (!b && !isNone) return wrongKind("a boolean");
        // A switch has no empty state, so no value is shown as false.
        control.value = b ? *b : false;
        return {};
    }
    return refuse("ERROR: " + what + " type '" + type + "' not supported");
}

// --- Saving ---

namespace {

// One value to write through a dictionary field, and what the field held before.
struct DicWrite {
    const DicField* field = nullptr;
    std::optional<std::int64_t> index;
    FieldValue value;
    FieldValue before;
    std::string fieldName;
};

}  // namespace

std::string FieldDictionary::saveControlsToObj(const GenControls& controls, bool onlyVisible) {
    // The save runs in three stages: read and check every control, write the dictionary fields,
    // then replace the customs. A refusal in the first stage leaves the record untouched. The
    // result is "" on success and the logged reason otherwise.
    if (!record_) return "ERROR: saveControlsToObj() : _obj is null";
    const auto refuse = [](std::string text) {
        LogService::error(text);
        return text;
    };
    // Has to run before the loop, whose readDicValue calls then find most lookup codes in the
    // cache.
    readCodesOfControls(controls, onlyVisible);
    std::vector<DicWrite> writes;
    // The custom-field values are written into a copy of customs first: a text that does not
    // decode refuses the save and stays as it is.
    BaseOM customs;
    customs.customs = record_->customs;
    bool customsWritten = false;

    for (const GenControlPtr& c : controls) {
        if (!c || c->fieldName.empty() || (onlyVisible && !c->isVisible)) continue;
        if (StringTools::startsWith(getJustFieldNameOfControl(c->fieldName), "customs.")) {
            Result<const CustomField*> custom = customFieldOfControl(*c);
            if (!custom.ok()) return refuse("ERROR: saveControlsToObj() : " + custom.error());
            const CustomField* cf = custom.value();
            if (!cf) continue;  // a custom field that no longer exists (logged)
            const std::string& type = cf->apiFieldType;
            static const std::set<std::string> kCustomTypes = {"C", "M", "N", "F", "D", "T", "L"};
            // Checked before the value is read, so that the chain of setters below meets no other
            // letter and its final else can only be L.
            if (!kCustomTypes.count(type))
                return refuse("ERROR: saveControlsToObj() : customField '" + cf->apiFieldName + "' type '" + type +
                              "' not supported");
            Result<FieldValue> value = readCustomValue(*c, *cf);
            if (!value.ok()) return refuse("ERROR: saveControlsToObj() : " + value.error());
            const std::string key = StringTools::toLower(cf->apiFieldName);
            try {
                const FieldValue& v = value.value();
                if (type == "C" || type == "M") customs.setCustomFieldString(key, std::get<std::string>(v));
                else if (type == "N" && cf->apiFieldDecimals <= 0) customs.setCustomFieldInt(key, std::get<std::int64_t>(v));
                else if (type == "N" || type == "F")
                    customs.setCustomFieldDouble(key, std::get<double>(v), static_cast<int>(cf->apiFieldDecimals));
                else if (type == "D" || type == "T")
                    customs.setCustomFieldDateTime(
                        key, std::holds_alternative<DateTime>(v) ? std::optional<DateTime>(std::get<DateTime>(v))
                                                                 : std::nullopt);
                else customs.setCustomFieldBool(key, std::get<bool>(v));
            } catch (const std::exception& e) {
                return refuse("ERROR: saveControlsToObj() : customField '" + cf->apiFieldName + "' : " + e.what());
            }
            customsWritten = true;
            continue;
        }
        const DicField* field = getDicFieldOfControl(*c, false);
        if (!field) continue;  // headers, buttons and markers
        DicWrite w{.field = field, .fieldName = c->fieldName};
        if (field->isList()) {
            const auto bracket = c->fieldName.find('[');
            std::optional<std::int64_t> index;
            // Parses what follows the bracket: "@names[2" gives 2. This relies on indexSuffix and
            // fieldNameOf leaving the bracket open.
            if (bracket != std::string::npos) index = NumericTools::parseInt(c->fieldName.substr(bracket + 1));
            if (!index)
                return refuse("saveControlsToObj() : control " + c->fieldName + " has no index while field needs one");
            w.index = index;
        }
        Result<FieldValue> value = readDicValue(*c, *field);
        if (!value.ok()) return refuse("ERROR: saveControlsToObj() : " + value.error());
        // The getter is required as well as the setter, because the old value must be read before
        // writing so that it can be put back.
        if (!field->set || !field->get)
            return refuse("ERROR: saveControlsToObj() : field " + dic_.name + "." + field->name + " cannot be written");
        w.value = std::move(value).value();
        writes.push_back(std::move(w));
    }

    // Every value read: write them, and put back what was there when one is refused.
    std::size_t done = 0;
    std::string error;
    try {
        for (; done < writes.size(); ++done) {
            DicWrite& w = writes[done];
            // Read just before this write and not in advance. If two controls write the same
            // field, the second one remembers the first one's value, and undoing in reverse order
            // ends at the original.
            w.before = w.field->get(*record_, w.index);
            if (std::string e = w.field->set(*record_, w.index, w.value); !e.empty()) {
                error = "ERROR: saveControlsToObj() : " + w.fieldName + " : " + e;
                break;
            }
        }
    } catch (const std::exception& e) {
        error = "ERROR: saveControlsToObj() : " + std::string(e.what());
    }
    if (!error.empty()) {
        // Goes backwards over the completed writes: with done = 2 it restores entry 1, then entry
        // 0. The test decrements after comparing, so the unsigned counter ends at 0 without
        // wrapping inside the loop.
        for (std::size_t i = done; i-- > 0;) {
            const DicWrite& w = writes[i];
            // A value that cannot be put back is logged and the others are still restored; the
            // caller receives the first error, not this one.
            if (std::string e = w.field->set(*record_, w.index, w.before); !e.empty())
                LogService::error("saveControlsToObj() : " + w.fieldName + " not put back : " + e);
        }
        return refuse(error);
    }
    // Replaced last, once all field writes have succeeded, so the customs need no undo of their
    // own. Without a custom control in the list they are not touched.
    if (customsWritten) record_->customs = std::move(customs.customs);
    return {};
}

}  // namespace neska
