// Records to rows and back, for every table, driven by its dictionary: SqliteService::saveObj
// and SqliteService::getObj.

#include "store/dao_sqlite/sqlite_record_map.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "store/dao_sqlite/sqlite_schema.h"
#include "store/dao_sqlite/text_index_batch.h"
#include "model/dictionary/dic_table.h"
#include "model/om_api/base_om.h"
#include "base/services/folder_hooks.h"
#include "base/services/log_service.h"
#include "base/services/translation_service.h"
#include "store/services/change_feed.h"
#include "store/services/store_faults.h"
#include "store/services/sqlite_service.h"
#include "base/tools/numeric_tools.h"
#include "base/tools/string_tools.h"
#include "base/tools/record_id.h"

namespace neska {

namespace {

constexpr const char* kBar = "|";
constexpr const char* kBarEscape = "&#124;";

// One column as written: its bound value and whether it is the column's default.
enum class ColumnKind { text, number, boolean };
struct Column {
    std::string_view name;  // the dictionary's name of the column, or a common column's own
    DynValue value;
    bool empty = false;
    ColumnKind kind = ColumnKind::number;
};

int64_t millis(const std::optional<DateTime>& d) { return d ? d->millisecondsSinceEpoch() : 0; }

std::optional<DateTime> fromMillis(int64_t ms) {
    if (ms == 0) return std::nullopt;
    return DateTime::fromEpochMicros(ms * 1000);
}

Column textColumn(std::string_view name, std::string value) {
    bool empty = value.empty();
    return {name, DynValue(std::move(value)), empty, ColumnKind::text};
}
Column intColumn(std::string_view name, int64_t value) { return {name, DynValue(value), value == 0, ColumnKind::number}; }
Column boolColumn(std::string_view name, bool value) {
    return {name, DynValue(int64_t{value ? 1 : 0}), !value, ColumnKind::boolean};
}

template <typename T>
T valueOr(const FieldValue& v, T fallback) {
    if (const T* p = std::get_if<T>(&v)) return *p;
    return fallback;
}

[[noreturn]] void unsupported(const DicField& f) { throw std::invalid_argument("Unsupported field type " + f.type); }

// Whether the record's field is a memo that may hold no value (none is stored as NULL, the empty
// text as itself, so that each reads back as it was, as on the object database).
bool isOptionalText(const BaseConvert& record, std::string_view name) {
    const FieldInfo* info = record.schema().find(name);
    return info != nullptr && info->kind == FieldKind::OptText;
}

// The names of the record class's memos that may hold no value, gathered once per record saved
// rather than looked up for each of its empty texts.
std::vector<std::string_view> optionalTextNames(const BaseConvert& record) {
    std::vector<std::string_view> out;
    for (const FieldInfo& f : record.schema().fields)
        if (f.kind == FieldKind::OptText) out.emplace_back(f.property);
    return out;
}

// The column's name quoted, appended to the statement text (refused as SqliteSchema::quote
// refuses a name that is no identifier).
void appendQuoted(std::string& sql, std::string_view name) {
    if (!SqliteSchema::isIdentifier(name)) throw std::invalid_argument("Invalid SQL name '" + std::string(name) + "'");
    sql += '[';
    sql += name;
    sql += ']';
}

Column scalarColumn(const DicField& f, const BaseConvert& record, const std::vector<std::string_view>& optionalTexts) {
    const FieldValue v = f.get(record, std::nullopt);
    const std::string& t = f.type;
    if (t == "C" || t == "M") {
        // Written as NULL on an insert too: the column's default is the empty text.
        if (std::holds_alternative<std::monostate>(v)) return {f.name, DynValue(), false, ColumnKind::text};
        Column c = textColumn(f.name, valueOr<std::string>(v, ""));
        if (c.empty && std::find(optionalTexts.begin(), optionalTexts.end(), f.name) != optionalTexts.end())
            c.empty = false;
        return c;
    }
    if (t == "I") return intColumn(f.name, valueOr<int64_t>(v, 0));
    if (t == "F") {
        const double d = NumericTools::toDouble(valueOr<double>(v, 0.0), f.decimals);
        return {f.name, DynValue(d), d == 0.0, ColumnKind::number};
    }
    if (t == "D" || t == "T") {
        const DateTime* d = std::get_if<DateTime>(&v);
        return intColumn(f.name, d ? d->millisecondsSinceEpoch() : 0);
    }
    if (t == "L") return boolColumn(f.name, valueOr<bool>(v, false));
    unsupported(f);
}

std::string elementText(const DicField& f, const FieldValue& v) {
    const std::string& t = f.type;
    if (t == "C" || t == "M") return StringTools::replaceAll(valueOr<std::string>(v, ""), kBar, kBarEscape);
    if (t == "I") return std::to_string(valueOr<int64_t>(v, 0));
    if (t == "F") return NumericTools::removeZeroDecimals(valueOr<double>(v, 0.0), f.decimals);
    if (t == "D" || t == "T") {
        const DateTime* d = std::get_if<DateTime>(&v);
        return std::to_string(d ? d->millisecondsSinceEpoch() : 0);
    }
    if (t == "L") return valueOr<bool>(v, false) ? "1" : "0";
    unsupported(f);
}

// The elements joined with "|", trailing empty elements left out.
Column listColumn(const DicField& f, const BaseConvert& record) {
    const int64_t n = f.count(record);
    std::vector<std::string> parts;
    bool started = false;
    for (int64_t i = n - 1; i >= 0; --i) {
        const FieldValue e = f.get(record, i);
        if (!started && DicField::isEmptyValue(e)) continue;
        started = true;
        parts.push_back(elementText(f, e));
    }
    std::reverse(parts.begin(), parts.end());
    return textColumn(f.name, StringTools::join(parts, kBar));
}

// Whether the stored value already is the value (texts as texts, numbers as numbers, booleans
// against "stored is 1").
bool sameAsStored(const Column& c, const DynValue* stored) {
    if (!stored) return false;
    switch (c.kind) {
        case ColumnKind::text:
            if (c.value.isNull()) return stored->isNull();
            if (stored->isNull()) return c.empty;
            return stored->isString() && stored->asString() == c.value.asString();
        case ColumnKind::boolean: {
            const bool storedTrue = (stored->isInt() && stored->asInt() == 1) ||
                                    (stored->isDouble() && stored->asDouble() == 1.0);
            return storedTrue == (c.value.asInt() == 1);
        }
        case ColumnKind::number: {
            const double value = c.value.isInt() ? static_cast<double>(c.value.asInt()) : c.value.asDouble();
            if (stored->isNull()) return value == 0.0;
            if (stored->isInt()) {
                if (c.value.isInt()) return stored->asInt() == c.value.asInt();
                return static_cast<double>(stored->asInt()) == value;
            }
            if (stored->isDouble()) return stored->asDouble() == value;
            return false;
        }
    }
    return false;
}

// --- Record access beyond the dictionary ---

std::optional<FieldValue> property(const BaseConvert& record, std::string_view name) {
    const FieldInfo* f = record.schema().find(name);
    if (!f) return std::nullopt;
    return f->get(record);
}

void setProperty(BaseConvert& record, std::string_view name, FieldValue value) {
    const FieldInfo* f = record.schema().find(name);
    if (!f) return;  // a class without that common field keeps nothing of it
    if (!fieldValueFits(f->kind, value))
        throw std::invalid_argument("unexpected value for " + std::string(name) + " of " + record.schema().className);
    f->set(record, std::move(value));
}

int64_t recordId(const BaseConvert& record) {
    if (const auto* om = dynamic_cast<const BaseOM*>(&record)) return om->id;
    if (auto v = property(record, "id")) return valueOr<int64_t>(*v, 0);
    return 0;
}

void setRecordId(BaseConvert& record, int64_t id) {
    if (auto* om = dynamic_cast<BaseOM*>(&record)) om->id = id;
    else setProperty(record, "id", FieldValue(id));
}

std::string describe(const BaseConvert& record) {
    if (const auto* om = dynamic_cast<const BaseOM*>(&record)) return om->toString();
    return record.schema().className + " id=" + std::to_string(recordId(record));
}

// Each common column of the record, handed to take as it is made.
template <typename Take>
void commonColumns(const BaseConvert& record, SqliteSchema::CommonSet set, Take&& take) {
    // The columns follow the table's schema: a local table has none.
    if (set == SqliteSchema::CommonSet::none) return;
    if (set == SqliteSchema::CommonSet::admin) {
        auto text = [&](const char* n) {
            if (auto v = property(record, n)) take(textColumn(n, valueOr<std::string>(*v, "")));
        };
        auto date = [&](const char* n) {
            if (auto v = property(record, n)) {
                const DateTime* d = std::get_if<DateTime>(&*v);
                take(intColumn(n, d ? d->millisecondsSinceEpoch() : 0));
            }
        };
        if (auto v = property(record, "externalIntId")) take(intColumn("externalIntId", valueOr<int64_t>(*v, 0)));
        if (auto v = property(record, "isToSynchronize"))
            take(boolColumn("isToSynchronize", valueOr<bool>(*v, false)));
        text("synchronizeError");
        date("created");
        date("modified");
        text("createdBy");
        text("modifiedBy");
        return;
    }
    const auto* om = dynamic_cast<const BaseOM*>(&record);
    if (!om) return;
    take(intColumn("externalIntId", om->externalIntId));
    take(boolColumn("deleted", om->deleted));
    take(textColumn("options", om->options));
    take(textColumn("customs", om->customs));
    take(boolColumn("isToSynchronize", om->isToSynchronize));
    take(textColumn("synchronizeError", om->synchronizeError));
    // A present date is written even at the epoch itself.
    Column created = intColumn("sysCreationDateTime", millis(om->sysCreationDateTime));
    created.empty = !om->sysCreationDateTime;
    take(std::move(created));
    Column modified = intColumn("sysModificationDateTime", millis(om->sysModificationDateTime));
    modified.empty = !om->sysModificationDateTime;
    take(std::move(modified));
    take(textColumn("sysCreationUserId", om->sysCreationUserId));
    take(textColumn("sysModificationUserId", om->sysModificationUserId));
    take(textColumn("sysUId", om->sysUId));
}

// --- Reading ---

[[noreturn]] void unexpected(const std::string& type, const DynValue& v) {
    const char* kind = v.isString() ? "text" : v.isDouble() ? "decimal" : v.isInt() ? "integer" : "other";
    throw std::invalid_argument(std::string("a ") + kind + " value in a column of type " + type);
}

// A stored value read as a value of the dictionary type; a value of another kind (a text where
// a number belongs) throws, so that no record is ever read half.
FieldValue readValue(const std::string& t, const DynValue& v) {
    // Every type is one letter; this runs for each column of each row read.
    const char k = t.size() == 1 ? t[0] : '\0';
    if (k == 'C' || k == 'M') {
        if (v.isNull()) return std::string();
        if (v.isString()) return v.asString();
        unexpected(t, v);
    }
    if (k == 'I') {
        if (v.isNull()) return int64_t{0};
        if (v.isInt()) return v.asInt();
        if (v.isDouble() && v.asDouble() == static_cast<double>(static_cast<int64_t>(v.asDouble())))
            return static_cast<int64_t>(v.asDouble());
        unexpected(t, v);
    }
    if (k == 'F') {
        if (v.isNull()) return 0.0;
        if (v.isDouble()) return v.asDouble();
        if (v.isInt()) return static_cast<double>(v.asInt());
        unexpected(t, v);
    }
    if (k == 'D' || k == 'T') {
        if (v.isNull()) return std::monostate{};
        if (v.isInt()) {
            if (auto d = fromMillis(v.asInt())) return *d;
            return std::monostate{};
        }
        unexpected(t, v);
    }
    if (k == 'L') {
        if (v.isNull()) return false;
        if (v.isInt()) return v.asInt() == 1;
        if (v.isDouble()) return v.asDouble() == 1.0;
        unexpected(t, v);
    }
    throw std::invalid_argument("Unsupported field type " + t);
}

FieldValue scalarValue(const DicField& f, const DynValue& v) {
    FieldValue value = readValue(f.type, v);
    // A bar inside a single text is kept escaped like in a list.
    if (auto* text = std::get_if<std::string>(&value);
        text && text->find(kBarEscape) != std::string::npos && (f.type == "C" || f.type == "M"))
        *text = StringTools::replaceAll(*text, kBarEscape, kBar);
    return value;
}

// List elements are written with "." as decimal mark; they are read the same way whatever the
// process locale says. An empty or blank element is the type's empty value and blanks around a
// value are allowed; anything else that is no value of the list's type fails the read, as an
// unreadable column does, so that a damaged list never reads as zeros.
std::string_view trimBlanks(std::string_view s) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

[[noreturn]] void badElement(const std::string& type, const char* expected) {
    throw std::invalid_argument("a list element of type " + type + " that is not " + expected);
}

int64_t parseInt(const DicField& f, const std::string& part) {
    const std::string_view t = trimBlanks(part);
    if (t.empty()) return 0;
    if (auto v = NumericTools::parseInt(t)) return *v;
    badElement(f.type, "a whole number");
}

double parseDouble(const DicField& f, const std::string& part) {
    const std::string_view t = trimBlanks(part);
    if (t.empty()) return 0.0;
    if (auto v = NumericTools::parseDouble(t)) return *v;
    badElement(f.type, "a number");
}

FieldValue elementValue(const DicField& f, const std::string& part) {
    const std::string& t = f.type;
    if (t == "C" || t == "M") return StringTools::replaceAll(part, kBarEscape, kBar);
    if (t == "I") return parseInt(f, part);
    if (t == "F") return parseDouble(f, part);
    if (t == "D" || t == "T") {
        if (auto d = fromMillis(parseInt(f, part))) return *d;
        return std::monostate{};
    }
    if (t == "L") {
        const std::string_view b = trimBlanks(part);
        if (b.empty() || b == "0") return false;
        if (b == "1") return true;
        badElement(t, "0 or 1");
    }
    unsupported(f);
}

void check(const std::string& error) {
    if (!error.empty()) throw std::invalid_argument(error);
}

// The common columns the row has; the one being read is kept in column for the error.
void readCommon(BaseConvert& record, const SqlRow& row, SqliteSchema::CommonSet set, std::string& column,
                size_t next) {
    if (set == SqliteSchema::CommonSet::none) return;
    // A store that selected part of the row leaves the common fields it did not select.
    auto read = [&](const char* name, const char* type) -> std::optional<FieldValue> {
        const DynValue* v = row.find(name, next);
        if (!v) return std::nullopt;
        column = name;
        return readValue(type, *v);
    };
    if (set == SqliteSchema::CommonSet::admin) {
        const std::pair<const char*, const char*> columns[] = {
            {"externalIntId", "I"}, {"isToSynchronize", "L"}, {"deleted", "L"},    {"synchronizeError", "C"},
            {"createdBy", "C"},     {"modifiedBy", "C"},      {"created", "T"},    {"modified", "T"},
        };
        for (const auto& [name, type] : columns)
            if (auto v = read(name, type)) setProperty(record, name, std::move(*v));
        return;
    }
    auto* om = dynamic_cast<BaseOM*>(&record);
    if (!om) return;
    auto text = [](FieldValue v) { return std::get<std::string>(std::move(v)); };
    auto date = [](const FieldValue& v) -> std::optional<DateTime> {
        if (const DateTime* d = std::get_if<DateTime>(&v)) return *d;
        return std::nullopt;
    };
    if (auto v = read("externalIntId", "I")) om->externalIntId = std::get<int64_t>(*v);
    if (auto v = read("deleted", "L")) om->deleted = std::get<bool>(*v);
    if (auto v = read("options", "C")) om->options = text(std::move(*v));
    if (auto v = read("customs", "C")) om->customs = text(std::move(*v));
    if (auto v = read("isToSynchronize", "L")) om->isToSynchronize = std::get<bool>(*v);
    if (auto v = read("synchronizeError", "C")) om->synchronizeError = text(std::move(*v));
    if (auto v = read("sysCreationDateTime", "T")) om->sysCreationDateTime = date(*v);
    if (auto v = read("sysModificationDateTime", "T")) om->sysModificationDateTime = date(*v);
    if (auto v = read("sysCreationUserId", "C")) om->sysCreationUserId = text(std::move(*v));
    if (auto v = read("sysModificationUserId", "C")) om->sysModificationUserId = text(std::move(*v));
    if (auto v = read("sysUId", "C")) om->sysUId = text(std::move(*v));
}

thread_local RecordReadBatch* currentBatch = nullptr;

// A list's configured length: each count asks the folder's settings, so a batch keeps it.
int64_t listCount(const std::string& key) {
    if (RecordReadBatch* batch = RecordReadBatch::current()) return batch->count(key);
    return FolderHooks::count(key);
}

std::string rowName(const SqlRow& row) {
    const DynValue* id = row.find("id");
    if (id && id->isInt()) return "id " + std::to_string(id->asInt());
    return "without id";
}

}  // namespace

// An inner batch leaves the outer one in charge, so that the whole outer read sees one count.
RecordReadBatch::RecordReadBatch() : outer_(currentBatch) {
    if (!outer_) currentBatch = this;
}

RecordReadBatch::~RecordReadBatch() {
    if (currentBatch == this) currentBatch = outer_;
}

RecordReadBatch* RecordReadBatch::current() { return currentBatch; }

int64_t RecordReadBatch::count(const std::string& key) {
    for (size_t i = 0; i < firstUsed_; ++i)
        if (first_[i].first == key) return first_[i].second;
    if (auto it = counts_.find(key); it != counts_.end()) return it->second;
    const int64_t n = FolderHooks::count(key);
    if (firstUsed_ < first_.size()) first_[firstUsed_++] = {key, n};
    else counts_.emplace(key, n);
    return n;
}

std::string SqliteService::saveObj(BaseConvert& record, const DicTable& table, bool updateObjectId) {
    const std::string& name = table.name;
    if (record.isPartial) return "A record of " + name + " read for a list only cannot be saved";
    if (std::string fault = StoreFaults::putFault(name, record, isNewRecordId(recordId(record))); !fault.empty()) return fault;
    const bool isLocal = isLocalTable(table);
    try {
        const std::string quotedTable = SqliteSchema::quote(name);
        const int64_t id = recordId(record);
        std::optional<SqlRow> stored;
        if (!isNewRecordId(id)) {
            auto rows = trySelectSqlSync("SELECT * FROM " + quotedTable + " WHERE [id] = ?", {id}, isLocal);
            if (!rows.ok()) throw std::runtime_error(rows.error());
            if (!rows->empty()) stored = rows->front();
        }
        const bool insert = !stored;

        // The statement's columns, written as they come: "[a], [b]" for an insert, "[a]=?, [b]=?"
        // for an update, with their values in the same order.
        std::string columns;
        size_t count = 0;
        std::vector<std::string_view> changed;
        SqlValues values;
        values.reserve(64);
        const std::vector<std::string_view> optionalTexts = optionalTextNames(record);
        auto consider = [&](Column&& c) {
            if (insert ? c.empty : sameAsStored(c, stored->find(c.name))) return;
            if (count++) columns += ", ";
            appendQuoted(columns, c.name);
            if (!insert) {
                columns += "=?";
                changed.push_back(c.name);
            }
            values.push_back(std::move(c.value));
        };
        for (const DicField& f : table.fields()) {
            if (f.isComputed() || SqliteSchema::isWrittenByItsSetterOnly(name, f.name)) continue;
            consider(f.isList() ? listColumn(f, record) : scalarColumn(f, record, optionalTexts));
        }
        commonColumns(record, SqliteSchema::commonSet(table), consider);

        if (insert) {
            if (count == 0) {
                LogService::error("SqliteService.save(" + describe(record) + ") - No fields to insert in " + name +
                                  "\nat SqliteService::saveObj");
                return TS::lArgs("3097^Cannot add an empty '{0}'", {name});
            }
            std::string sql;
            sql.reserve(quotedTable.size() + columns.size() + 3 * count + 32);
            sql += "INSERT INTO ";
            sql += quotedTable;
            sql += " (";
            sql += columns;
            sql += ") VALUES (";
            for (size_t i = 0; i < count; ++i) sql += i ? ", ?" : "?";
            sql += ')';
            if (std::string e = tryExecuteSqlSync(sql, values, isLocal); !e.empty()) return e;
            ChangeNotes::inserted(name, isLocal);
            const bool batched = TextIndexBatch::isOpen(name);
            if (updateObjectId || batched) {
                // The row just inserted by this connection's statement (the triggers' own inserts
                // do not count).
                const int64_t newId = lastInsertRowId(isLocal);
                if (newId == 0) {
                    std::string text = "SqliteService.save(" + describe(record) + ") - Error inserting in " + name +
                                       ":\nno new id";
                    LogService::error(text + "\nat SqliteService::saveObj");
                    return text;
                }
                if (batched) TextIndexBatch::noteRow(name, newId);
                if (updateObjectId) setRecordId(record, newId);
            }
            return "";
        }

        if (count == 0) return "";
        // A change of a searched text is indexed again at the batch's end.
        if (TextIndexBatch::isOpen(name)) {
            const std::optional<SqliteSchema::TextIndex> index = SqliteSchema::textIndex(name);
            const bool searched = index && std::any_of(changed.begin(), changed.end(), [&](std::string_view c) {
                                      return std::find(index->columns.begin(), index->columns.end(), c) !=
                                             index->columns.end();
                                  });
            if (searched) TextIndexBatch::noteRow(name, id);
        }
        values.emplace_back(id);
        std::string e = tryExecuteSqlSync("UPDATE " + quotedTable + " SET " + columns + " WHERE [id]=?;", values, isLocal);
        if (e.empty()) ChangeNotes::row(name, id, isLocal);
        return e;
    } catch (const std::exception& e) {
        std::string text = "Error SqliteService.save(" + describe(record) + ") table: '" + name + "'\n" + e.what() +
                           "\nat SqliteService::saveObj";
        LogService::error(text);
        return text;
    }
}

std::string SqliteService::getObj(BaseConvert& record, const SqlRow& row, const DicTable& table) {
    std::string fieldName;
    int64_t index = -1;  // the list element being read; -1 for a single value
    size_t next = 0;  // the columns of a whole row follow the dictionary's order
    try {
        for (const DicField& f : table.fields()) {
            if (f.isComputed()) continue;
            const DynValue* v = row.find(f.name, next);
            if (!v) continue;
            fieldName = f.name;
            index = -1;
            if (!f.isList()) {
                if (v->isNull() && (f.type == "C" || f.type == "M") && isOptionalText(record, f.name))
                    check(f.set(record, std::nullopt, FieldValue{}));
                else
                    check(f.set(record, std::nullopt, scalarValue(f, *v)));
                continue;
            }
            if (!v->isNull() && !v->isString()) unexpected("list of " + f.type, *v);
            const std::string text = v->isNull() ? std::string() : v->asString();
            const bool sizedByData = f.repeatCountKey == "0";
            int64_t n = sizedByData ? 0 : listCount(f.repeatCountKey);
            if (text.empty() && n == 0) continue;
            const std::vector<std::string> parts = StringTools::split(text, kBar);
            const auto stored = static_cast<int64_t>(parts.size());
            n = sizedByData ? stored : std::max(n, stored);
            if (!f.resize) throw std::logic_error("the list field has no resize");
            check(f.resize(record, CountMap{{f.repeatCountKey, n}}));
            for (int64_t i = 0; i < stored; ++i) {
                index = i;
                check(f.set(record, i, elementValue(f, parts[static_cast<size_t>(i)])));
            }
        }
        index = -1;
        if (const DynValue* id = row.find("id", next)) {
            fieldName = "id";
            setRecordId(record, std::get<int64_t>(readValue("I", *id)));
        }
        readCommon(record, row, SqliteSchema::commonSet(table), fieldName, next);
        if (auto* om = dynamic_cast<BaseOM*>(&record); om && om->schema().afterRead) {
            fieldName.clear();
            om->schema().afterRead(*om);
        }
        return "";
    } catch (const std::exception& e) {
        const std::string where = "table '" + table.name + "', column '" + fieldName + "'" +
                                  (index >= 0 ? " element " + std::to_string(index) : std::string()) + ", row " +
                                  rowName(row);
        LogService::error("Error SqliteService.getObj(" + describe(record) + ") table: '" + table.name + "' field: '" +
                          fieldName + "' index: " + (index >= 0 ? std::to_string(index) : std::string("null")) +
                          " row: " + rowName(row) + "\n" + e.what() + "\nat SqliteService::getObj");
        return "The stored record cannot be read (" + where + "): " + e.what();
    }
}

}  // namespace neska
