// Records to rows and back, for every table, driven by its dictionary: SqliteService::saveObj
// and SqliteService::getObj.

#include "store/dao_sqlite/sqlite_record_map.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <cstddef>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <variant>
#include <vector>

#include "store/dao_sqlite/sqlite_schema.h"
#include "store/dao_sqlite/text_index_batch.h"
#include "model/dictionary/dic_table.h"
#include "model/om_api/base_om.h"
#include "model/om_api/lookup_code.h"
#include "base/services/folder_hooks.h"
#include "base/services/log_service.h"
#include "base/services/translation_service.h"
#include "store/services/change_feed.h"
#include "store/services/save_conflict.h"
#include "store/services/store_faults.h"
#include "store/services/sqlite_service.h"
#include "store/services/sqlite_cursor_value.h"
#include "base/tools/numeric_tools.h"
#include "base/tools/string_tools.h"
#include "base/tools/record_id.h"

namespace neska {

namespace {

constexpr const char* kBar = "|";
constexpr const char* kBarEscape = "&#124;";

// The texts that a save makes (a list joined, a value its accessors handed out), kept until its
// statement has run, which binds views of them. Each has a place of its own that the later ones
// never move; the next save of a batch reuses the places and their room.
class MadeTexts {
public:
    void clear() { used_ = 0; }
    std::string& next() {
        if (used_ == texts_.size()) texts_.emplace_back();
        std::string& text = texts_[used_++];
        text.clear();
        return text;
    }

private:
    std::deque<std::string> texts_;
    size_t used_ = 0;
};

// One column as written: its bound value (a text as a view of the record's member or of a text
// made for the save) and whether it is the column's default.
enum class ColumnKind { text, number, boolean };
struct Column {
    std::string_view name;  // the dictionary's name of the column, or a common column's own
    SqlValueView value;
    bool empty = false;
    ColumnKind kind = ColumnKind::number;
    const std::string* quoted = nullptr;  // the name quoted and checked already, when known
};

int64_t millis(const std::optional<DateTime>& d) { return d ? d->millisecondsSinceEpoch() : 0; }

std::optional<DateTime> fromMillis(int64_t ms) {
    if (ms == 0) return std::nullopt;
    return DateTime::fromEpochMicros(ms * 1000);
}

Column textColumn(std::string_view name, std::string_view value) {
    return {name, SqlValueView::ofText(value), value.empty(), ColumnKind::text};
}
// A text made for the save: kept in made while the statement runs.
Column madeTextColumn(std::string_view name, std::string value, MadeTexts& made) {
    std::string& kept = made.next();
    kept = std::move(value);
    return textColumn(name, kept);
}
// NULL, written on an insert too: the column's default is the empty text.
Column nullTextColumn(std::string_view name) { return {name, SqlValueView{}, false, ColumnKind::text}; }
Column intColumn(std::string_view name, int64_t value) {
    return {name, SqlValueView::ofInteger(value), value == 0, ColumnKind::number};
}
Column decimalColumn(std::string_view name, double value) {
    return {name, SqlValueView::ofReal(value), value == 0.0, ColumnKind::number};
}
Column boolColumn(std::string_view name, bool value) {
    return {name, SqlValueView::ofInteger(value ? 1 : 0), !value, ColumnKind::boolean};
}

template <typename T>
T valueOr(const FieldValue& v, T fallback) {
    if (const T* p = std::get_if<T>(&v)) return *p;
    return fallback;
}

[[noreturn]] void unsupported(const DicField& f) { throw std::invalid_argument("Unsupported field type " + f.type); }


// The column's name quoted, appended to the statement text (refused as SqliteSchema::quote
// refuses a name that is no identifier).
void appendQuoted(std::string& sql, std::string_view name) {
    if (!SqliteSchema::isIdentifier(name)) throw std::invalid_argument("Invalid SQL name '" + std::string(name) + "'");
    sql += '[';
    sql += name;
    sql += ']';
}

// The column of a single value, from the field's value; optionalText tells a memo that may hold
// no value (none is stored as NULL, the empty text as itself, so that each reads back as it was,
// as on the object database).
Column scalarColumn(const DicField& f, FieldValue v, bool optionalText, MadeTexts& made) {
    const std::string& t = f.type;
    if (t == "C" || t == "M") {
        if (std::holds_alternative<std::monostate>(v)) return nullTextColumn(f.name);
        std::string* text = std::get_if<std::string>(&v);
        Column c = text ? madeTextColumn(f.name, std::move(*text), made) : textColumn(f.name, {});
        if (c.empty && optionalText) c.empty = false;
        return c;
    }
    if (t == "I") return intColumn(f.name, valueOr<int64_t>(v, 0));
    if (t == "F") return decimalColumn(f.name, NumericTools::toDouble(valueOr<double>(v, 0.0), f.decimals));
    if (t == "D" || t == "T") {
        const DateTime* d = std::get_if<DateTime>(&v);
        return intColumn(f.name, d ? d->millisecondsSinceEpoch() : 0);
    }
    if (t == "L") return boolColumn(f.name, valueOr<bool>(v, false));
    unsupported(f);
}

std::string elementText(const DicField& f, const FieldValue& v) {
    const std::string& t = f.type;
    if (t == "C" || t == "M") {
        const std::string* text = std::get_if<std::string>(&v);
        if (!text) return "";
        // Most elements hold no bar: copied as they are.
        if (text->find(kBar[0]) == std::string::npos) return *text;
        return StringTools::replaceAll(*text, kBar, kBarEscape);
    }
    if (t == "I") return std::to_string(valueOr<int64_t>(v, 0));
    if (t == "F") return NumericTools::removeZeroDecimals(valueOr<double>(v, 0.0), f.decimals);
    if (t == "D" || t == "T") {
        const DateTime* d = std::get_if<DateTime>(&v);
        return std::to_string(d ? d->millisecondsSinceEpoch() : 0);
    }
    if (t == "L") return valueOr<bool>(v, false) ? "1" : "0";
    unsupported(f);
}

// The elements joined with "|", trailing empty elements left out; element(i) gives each.
template <typename Element>
Column listColumn(const DicField& f, int64_t n, Element&& element, MadeTexts& made) {
    std::vector<std::string> parts;
    bool started = false;
    for (int64_t i = n - 1; i >= 0; --i) {
        const FieldValue e = element(i);
        if (!started && DicField::isEmptyValue(e)) continue;
        started = true;
        parts.push_back(elementText(f, e));
    }
    std::reverse(parts.begin(), parts.end());
    return madeTextColumn(f.name, StringTools::join(parts, kBar), made);
}

// --- Columns read straight from the record's members ---

// How a field's member is read or written when the dictionary's standard accessors would do it:
// the member's kind (a list's element kind). none: through the accessors.
enum class Direct : uint8_t {
    none, text, optText, integer, optInteger, decimal, optDecimal, date, boolean,
    listText, listInteger, listDecimal, listBoolean,
};

// Each type is one letter; this runs for each column of each row read.
char typeLetter(std::string_view t) { return t.size() == 1 ? t[0] : '\0'; }

// The pairs of dictionary type and member kind that the standard accessors read and write as they are.
Direct directScalar(const DicField& f, const FieldInfo& info) {
    switch (typeLetter(f.type)) {
        case 'C':
        case 'M':
            if (info.kind == FieldKind::Text) return Direct::text;
            if (info.kind == FieldKind::OptText) return Direct::optText;
            return Direct::none;
        case 'I':
            if (info.kind == FieldKind::Int) return Direct::integer;
            if (info.kind == FieldKind::OptInt) return Direct::optInteger;
            return Direct::none;
        case 'F':
            if (info.kind == FieldKind::Double) return Direct::decimal;
            if (info.kind == FieldKind::OptDouble) return Direct::optDecimal;
            return Direct::none;
        case 'D':
        case 'T': return info.kind == FieldKind::DateTime ? Direct::date : Direct::none;
        case 'L': return info.kind == FieldKind::Bool ? Direct::boolean : Direct::none;
        default: return Direct::none;
    }
}

Direct directList(const DicField& f, const FieldInfo& info) {
    switch (typeLetter(f.type)) {
        case 'C':
        case 'M': return info.kind == FieldKind::ListText ? Direct::listText : Direct::none;
        case 'I': return info.kind == FieldKind::ListInt ? Direct::listInteger : Direct::none;
        case 'F': return info.kind == FieldKind::ListDouble ? Direct::listDecimal : Direct::none;
        case 'L': return info.kind == FieldKind::ListBool ? Direct::listBoolean : Direct::none;
        default: return Direct::none;
    }
}

template <typename T>
const T& memberRef(const FieldInfo& info, const BaseConvert& record) {
    return *static_cast<const T*>(info.ref(record));
}

// The elements of a list member joined with "|" into text, the trailing empty ones ("", 0, 0.0,
// false) left out, each written as elementText writes it: as listColumn makes it.
template <typename T, typename Empty, typename Append>
void joinList(const std::vector<T>& list, std::string& text, Empty&& isEmpty, Append&& append) {
    size_t n = list.size();
    while (n > 0 && isEmpty(list[n - 1])) --n;
    for (size_t i = 0; i < n; ++i) {
        if (i) text += kBar[0];
        append(list[i]);
    }
}

// The column of a field whose member the plan reads straight (the pairs of dictionary type and
// member kind that the standard accessors hand over as they are): the value listColumn or
// scalarColumn makes of what the accessors would give, a text as a view of the member where that
// is the value.
Column directColumn(const DicField& f, Direct direct, bool optionalText, const FieldInfo& info,
                    const BaseConvert& record, MadeTexts& made) {
    auto text = [&](std::string_view value) {
        Column c = textColumn(f.name, value);
        if (c.empty && optionalText) c.empty = false;
        return c;
    };
    auto list = [&](auto&& fill) {
        std::string& joined = made.next();
        fill(joined);
        return textColumn(f.name, joined);
    };
    switch (direct) {
        case Direct::text: return text(memberRef<std::string>(info, record));
        case Direct::optText: {
            const auto& m = memberRef<std::optional<std::string>>(info, record);
            return m ? text(*m) : nullTextColumn(f.name);
        }
        case Direct::integer: return intColumn(f.name, memberRef<int64_t>(info, record));
        case Direct::optInteger: return intColumn(f.name, memberRef<std::optional<int64_t>>(info, record).value_or(0));
        case Direct::decimal:
            return decimalColumn(f.name, NumericTools::toDouble(memberRef<double>(info, record), f.decimals));
        case Direct::optDecimal:
            return decimalColumn(f.name, NumericTools::toDouble(
                                             memberRef<std::optional<double>>(info, record).value_or(0.0), f.decimals));
        case Direct::date: return intColumn(f.name, millis(memberRef<std::optional<DateTime>>(info, record)));
        case Direct::boolean: return boolColumn(f.name, memberRef<bool>(info, record));
        case Direct::listText:
            return list([&](std::string& out) {
                joinList(
                    memberRef<std::vector<std::string>>(info, record), out,
                    [](const std::string& e) { return e.empty(); },
                    [&out](const std::string& e) {
                        // Most elements hold no bar: copied as they are.
                        if (e.find(kBar[0]) == std::string::npos) out += e;
                        else out += StringTools::replaceAll(e, kBar, kBarEscape);
                    });
            });
        case Direct::listInteger:
            return list([&](std::string& out) {
                joinList(
                    memberRef<std::vector<int64_t>>(info, record), out, [](int64_t e) { return e == 0; },
                    [&out](int64_t e) {
                        char digits[24];
                        const auto end = std::to_chars(digits, digits + sizeof digits, e).ptr;
                        out.append(digits, end);
                    });
            });
        case Direct::listDecimal:
            return list([&](std::string& out) {
                joinList(
                    memberRef<std::vector<double>>(info, record), out,
                    [](double e) { return e == 0.0; },  // NaN is not empty
                    [&](double e) { out += NumericTools::removeZeroDecimals(e, f.decimals); });
            });
        case Direct::listBoolean:
            return list([&](std::string& out) {
                joinList(
                    memberRef<std::vector<bool>>(info, record), out, [](bool e) { return !e; },
                    [&out](bool e) { out += e ? '1' : '0'; });
            });
        case Direct::none: break;
    }
    throw std::logic_error("no member to read " + f.name + " from");
}

// Whether the stored value already is the value (texts as texts, numbers as numbers, booleans
// against "stored is 1").
bool sameAsStored(const Column& c, const DynValue* stored) {
    if (!stored) return false;
    const SqlValueView& v = c.value;
    switch (c.kind) {
        case ColumnKind::text:
            if (v.isNull()) return stored->isNull();
            if (stored->isNull()) return c.empty;
            return stored->isString() && stored->asString() == v.text;
        case ColumnKind::boolean: {
            const bool storedTrue = (stored->isInt() && stored->asInt() == 1) ||
                                    (stored->isDouble() && stored->asDouble() == 1.0);
            return storedTrue == (v.integer == 1);
        }
        case ColumnKind::number: {
            const bool isInt = v.type == SqlValueView::Type::integer;
            const double value = isInt ? static_cast<double>(v.integer) : v.real;
            if (stored->isNull()) return value == 0.0;
            if (stored->isInt()) {
                if (isInt) return stored->asInt() == v.integer;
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
    if (const auto* om = record.asStored()) return om->id;
    if (auto v = property(record, "id")) return valueOr<int64_t>(*v, 0);
    return 0;
}

void setRecordId(BaseConvert& record, int64_t id) {
    if (auto* om = record.asStored()) om->id = id;
    else setProperty(record, "id", FieldValue(id));
}

std::string describe(const BaseConvert& record) {
    if (const auto* om = record.asStored()) return om->toString();
    return record.schema().className + " id=" + std::to_string(recordId(record));
}

// The common columns in the order they are read, with their types.
struct CommonColumn {
    std::string_view name;
    const std::string& type;
};
const std::string kTypeText = "C";
const std::string kTypeInteger = "I";
const std::string kTypeBoolean = "L";
const std::string kTypeTime = "T";
const CommonColumn kServerCommon[] = {
    {"externalIntId", kTypeInteger},        {"deleted", kTypeBoolean},
    {"options", kTypeText},                 {"customs", kTypeText},
    {"isToSynchronize", kTypeBoolean},      {"synchronizeError", kTypeText},
    {"sysCreationDateTime", kTypeTime},     {"sysModificationDateTime", kTypeTime},
    {"sysCreationUserId", kTypeText},       {"sysModificationUserId", kTypeText},
    {"sysUId", kTypeText},
};
const CommonColumn kAdminCommon[] = {
    {"externalIntId", kTypeInteger}, {"isToSynchronize", kTypeBoolean}, {"deleted", kTypeBoolean},
    {"synchronizeError", kTypeText}, {"createdBy", kTypeText},          {"modifiedBy", kTypeText},
    {"created", kTypeTime},          {"modified", kTypeTime},
};

// The server tables' common columns' names quoted, in the order above.
const std::vector<std::string>& quotedServerCommon() {
    static const std::vector<std::string> quoted = [] {
        std::vector<std::string> q(std::size(kServerCommon));
        for (size_t i = 0; i < q.size(); ++i) appendQuoted(q[i], kServerCommon[i].name);
        return q;
    }();
    return quoted;
}

// Each common column of the record, handed to take as it is made (a server table's with its name
// quoted).
template <typename Take>
void commonColumns(const BaseConvert& record, SqliteSchema::CommonSet set, MadeTexts& made, Take&& take) {
    // The columns follow the table's schema: a local table has none.
    if (set == SqliteSchema::CommonSet::none) return;
    if (set == SqliteSchema::CommonSet::admin) {
        auto text = [&](const char* n) {
            if (auto v = property(record, n)) take(madeTextColumn(n, valueOr<std::string>(*v, ""), made));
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
    const auto* om = record.asStored();
    if (!om) return;
    const std::vector<std::string>& quoted = quotedServerCommon();
    size_t at = 0;
    auto put = [&](Column c) {
        if (at >= quoted.size() || c.name != kServerCommon[at].name)
            throw std::logic_error("The common column " + std::string(c.name) + " is out of its order");
        c.quoted = &quoted[at++];
        take(std::move(c));
    };
    put(intColumn("externalIntId", om->externalIntId));
    put(boolColumn("deleted", om->deleted));
    put(textColumn("options", om->options));
    put(textColumn("customs", om->customs));
    put(boolColumn("isToSynchronize", om->isToSynchronize));
    put(textColumn("synchronizeError", om->synchronizeError));
    // A present date is written even at the epoch itself.
    Column created = intColumn("sysCreationDateTime", millis(om->sysCreationDateTime));
    created.empty = !om->sysCreationDateTime;
    put(std::move(created));
    Column modified = intColumn("sysModificationDateTime", millis(om->sysModificationDateTime));
    modified.empty = !om->sysModificationDateTime;
    put(std::move(modified));
    put(textColumn("sysCreationUserId", om->sysCreationUserId));
    put(textColumn("sysModificationUserId", om->sysModificationUserId));
    put(textColumn("sysUId", om->sysUId));
}

// --- Reading ---

// One stored value as read, from a result row or in place from the statement being stepped.
struct Cell {
    enum class Kind : uint8_t { null, integer, real, text, other };
    Kind kind = Kind::null;
    int64_t i = 0;
    double d = 0.0;
    std::string_view s;

    bool isNull() const { return kind == Kind::null; }
    bool isInt() const { return kind == Kind::integer; }
    bool isDouble() const { return kind == Kind::real; }
    bool isString() const { return kind == Kind::text; }
};

Cell cellOf(const DynValue& v) {
    Cell c;
    if (v.isNull()) c.kind = Cell::Kind::null;
    else if (v.isInt()) c = {Cell::Kind::integer, v.asInt(), 0.0, {}};
    else if (v.isDouble()) c = {Cell::Kind::real, 0, v.asDouble(), {}};
    else if (v.isString()) c = {Cell::Kind::text, 0, 0.0, v.asString()};
    else c.kind = Cell::Kind::other;
    return c;
}

// A blob reads as a text of its bytes, as in a result row.
Cell cellOf(const SqlCursor& cursor, int column) {
    const SqlCursor::Value v = sqliteColumnValue(static_cast<sqlite3_stmt*>(cursor.statement()), column);
    switch (v.type) {
        case SqlCursor::Type::Null: return {};
        case SqlCursor::Type::Integer: return {Cell::Kind::integer, v.integer, 0.0, {}};
        case SqlCursor::Type::Real: return {Cell::Kind::real, 0, v.real, {}};
        default: return {Cell::Kind::text, 0, 0.0, v.text};
    }
}

[[noreturn]] void unexpected(std::string_view type, const Cell& v) {
    const char* kind = v.isString() ? "text" : v.isDouble() ? "decimal" : v.isInt() ? "integer" : "other";
    throw std::invalid_argument(std::string("a ") + kind + " value in a column of type " + std::string(type));
}

// The readers below take the type by reference for their error alone: a row's read never touches
// it otherwise.

// The stored value of a column of type D or T (milliseconds since 1970), absent at 0.
std::optional<DateTime> dateOf(const std::string& t, const Cell& v) {
    if (v.isNull()) return std::nullopt;
    if (v.isInt()) return fromMillis(v.i);
    unexpected(t, v);
}

int64_t integerOf(const std::string& t, const Cell& v) {
    if (v.isNull()) return 0;
    if (v.isInt()) return v.i;
    if (v.isDouble() && v.d == static_cast<double>(static_cast<int64_t>(v.d))) return static_cast<int64_t>(v.d);
    unexpected(t, v);
}

double decimalOf(const std::string& t, const Cell& v) {
    if (v.isNull()) return 0.0;
    if (v.isDouble()) return v.d;
    if (v.isInt()) return static_cast<double>(v.i);
    unexpected(t, v);
}

bool booleanOf(const std::string& t, const Cell& v) {
    if (v.isNull()) return false;
    if (v.isInt()) return v.i == 1;
    if (v.isDouble()) return v.d == 1.0;
    unexpected(t, v);
}

std::string_view textOf(const std::string& t, const Cell& v) {
    if (v.isNull()) return {};
    if (v.isString()) return v.s;
    unexpected(t, v);
}

// A stored value read as a value of the dictionary type; a value of another kind (a text where
// a number belongs) throws, so that no record is ever read half.
FieldValue readValue(const std::string& t, const Cell& v) {
    switch (typeLetter(t)) {
        case 'C':
        case 'M': return std::string(textOf(t, v));
        case 'I': return integerOf(t, v);
        case 'F': return decimalOf(t, v);
        case 'D':
        case 'T':
            if (auto d = dateOf(t, v)) return *d;
            return std::monostate{};
        case 'L': return booleanOf(t, v);
        default: throw std::invalid_argument("Unsupported field type " + t);
    }
}

// Whether the stored text holds an escaped bar: most texts hold no "&" at all, which one pass
// over their bytes tells.
bool holdsBarEscape(std::string_view text) {
    return text.find('&') != std::string_view::npos && text.find(std::string_view(kBarEscape)) != std::string_view::npos;
}

// A bar inside a single text is kept escaped like in a list.
void unescapeBars(std::string& text) {
    if (holdsBarEscape(text)) text = StringTools::replaceAll(text, kBarEscape, kBar);
}

FieldValue scalarValue(const DicField& f, const Cell& v) {
    FieldValue value = readValue(f.type, v);
    if (auto* text = std::get_if<std::string>(&value); text && (f.type == "C" || f.type == "M")) unescapeBars(*text);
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

int64_t parseInt(const DicField& f, std::string_view part) {
    const std::string_view t = trimBlanks(part);
    if (t.empty()) return 0;
    if (auto v = NumericTools::parseInt(t)) return *v;
    badElement(f.type, "a whole number");
}

// A number of at most 15 digits in all, with an optional "-" and an optional "." followed by at
// least one digit ("12", "-0.5", "3.25"): the value from_chars reads, worked out without it; none
// for any other text. The digits make a whole number below 2^53 and their decimal places a power
// of ten below 10^16, both exact as doubles, so their one division rounds as from_chars rounds the
// text (to the nearest double); "-0" and "-0.0" are -0.0.
std::optional<double> shortNumber(std::string_view t) {
    static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const bool negative = !t.empty() && t.front() == '-';
    const std::string_view text = negative ? t.substr(1) : t;
    if (text.empty() || text.size() > 16) return std::nullopt;
    int64_t n = 0;
    size_t digits = 0;
    size_t point = std::string_view::npos;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '.' && point == std::string_view::npos && i > 0) {
            point = i;
            continue;
        }
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + (c - '0');
        ++digits;
    }
    if (digits > 15 || point == text.size() - 1) return std::nullopt;
    const size_t places = point == std::string_view::npos ? 0 : text.size() - 1 - point;
    const double d = places == 0 ? static_cast<double>(n) : static_cast<double>(n) / kPowers[places];
    return negative ? -d : d;
}

double parseDouble(const DicField& f, std::string_view part) {
    const std::string_view t = trimBlanks(part);
    if (t.empty()) return 0.0;
    // Most stored amounts are short: read without the general parser.
    if (const std::optional<double> shortValue = shortNumber(t)) return *shortValue;
    if (auto v = NumericTools::parseDouble(t)) return *v;
    badElement(f.type, "a number");
}

bool parseBool(const DicField& f, std::string_view part) {
    const std::string_view b = trimBlanks(part);
    if (b.empty() || b == "0") return false;
    if (b == "1") return true;
    badElement(f.type, "0 or 1");
}

std::string elementText(std::string_view part) {
    if (!holdsBarEscape(part)) return std::string(part);
    return StringTools::replaceAll(std::string(part), kBarEscape, kBar);
}

FieldValue elementValue(const DicField& f, std::string_view part) {
    const std::string& t = f.type;
    if (t == "C" || t == "M") return elementText(part);
    if (t == "I") return parseInt(f, part);
    if (t == "F") return parseDouble(f, part);
    if (t == "D" || t == "T") {
        if (auto d = fromMillis(parseInt(f, part))) return *d;
        return std::monostate{};
    }
    if (t == "L") return parseBool(f, part);
    unsupported(f);
}

void check(const std::string& error) {
    if (!error.empty()) throw std::invalid_argument(error);
}

thread_local RecordReadBatch* currentBatch = nullptr;

// A list's configured length: each count asks the folder's settings, so a batch keeps it. slot:
// the key's place among the counts (FolderHooks::countSlot), found once per plan; -1 asks by the key.
int64_t listCount(const std::string& key, int slot = -1) {
    if (RecordReadBatch* batch = RecordReadBatch::current()) return batch->count(key);
    return slot >= 0 ? FolderHooks::countAt(slot) : FolderHooks::count(key);
}

// --- The plan of a read: which column goes where ---

// One column to read: a dictionary field (its position in the table's fields), the local id, or
// a common field (its position in its list above).
struct PlanStep {
    enum class What : uint8_t { field, id, common };
    What what;
    int column;
    size_t index;
    // For a field: the record's member that its standard accessors reach (null when none), and
    // whether it is a memo that may hold no value.
    const FieldInfo* member = nullptr;
    bool optionalText = false;
    Direct direct = Direct::none;
    // For a list sized by a count: its key's place in the plan's countKeys; -1 for one sized by
    // its data.
    int countSlot = -1;
    // What a row's read asks of the field, kept here so that a row touches its step alone (a
    // dictionary field is large, and a record has a hundred of them): the field's name (the
    // plan's table holds it), whether it is a list and one sized by its data, and, when the value
    // is written straight into the member, where the member's reader finds it from the record's
    // own address: the same in every record of the plan's class (no record class has a virtual
    // base), so that a row reaches each member without a call.
    std::string_view name{};
    bool list = false;
    bool sizedByData = false;
    std::ptrdiff_t offset = 0;
    // A column that the save never writes (its setter does): left out of the row's stamp.
    bool unstamped = false;
};

struct ReadPlan {
    // What the plan was made for. A plan kept with a statement holds its table, and so its
    // fields: no other map of fields can be made where these stand while the plan is kept.
    std::shared_ptr<const DicTable> table;
    const DicFieldMap* fields = nullptr;
    size_t fieldCount = 0;
    const RecordSchema* schema = nullptr;
    SqliteSchema::CommonSet set = SqliteSchema::CommonSet::none;
    std::vector<PlanStep> steps;
    // The column of the local id, -1 when none (the row's name in an error).
    int idColumn = -1;
    // The count keys of the lists, each once: a row asks each of them once. With each, its place
    // among the folder's counts, found when the plan is made rather than at every row.
    std::vector<const std::string*> countKeys;
    std::vector<int> countSlots;
    // Whether the plan reads every stored column of the record (the fields, the id, the common
    // columns): only such a read gives the record the stamp of its row.
    bool whole = false;
};

// --- The stamp of a row ---

// A fingerprint of the stored values of a whole row, in the order of its read plan's steps,
// marked as the SQLite engine's (the object database marks its own otherwise): two rows of other
// values have two stamps but by a chance of one in 2^62.
constexpr uint64_t kSqliteStampMark = uint64_t{1} << 63;
constexpr uint64_t kStampMarks = uint64_t{3} << 62;
bool isSqliteStamp(uint64_t stamp) { return (stamp & kStampMarks) == kSqliteStampMark; }

constexpr uint64_t kStampK1 = 0x9E3779B97F4A7C15ULL;
constexpr uint64_t kStampK2 = 0xC2B2AE3D27D4EB4FULL;

inline uint64_t stampMix(uint64_t h, uint64_t v) {
    h ^= v * kStampK1;
    h = (h << 31) | (h >> 33);
    return h * kStampK2;
}

uint64_t stampCell(uint64_t h, const Cell& v);

uint64_t stampFinish(uint64_t h) {
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDULL;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ULL;
    h ^= h >> 33;
    return (h & ~kStampMarks) | kSqliteStampMark;
}

// The types of the accessors bindStandardAccessors gives: a field whose accessors are those may
// be written straight into its member, as they would write it; a field with its own goes through them.
struct StandardAccessors {
    const std::type_info* scalarSet;
    const std::type_info* listSet;
    const std::type_info* listResize;
    // And those a save reads through: the member's value, a list's length and its elements.
    const std::type_info* scalarGet;
    const std::type_info* listGet;
    const std::type_info* listCount;
};

const StandardAccessors& standardAccessors();

// The plan of a row whose columns find(name, next) finds (the first column of that name, or
// none), read into a record of the schema of sample (the record about to be read): the fields in
// the dictionary's order, the id, then the common fields.
template <typename Find>
void makePlan(ReadPlan& plan, const DicTable& table, const BaseConvert& sample, Find&& find) {
    const RecordSchema& schema = sample.schema();
    const DicFieldMap& fields = table.fields();
    plan.fields = &fields;
    plan.fieldCount = fields.size();
    plan.schema = &schema;
    plan.set = SqliteSchema::commonSet(table);
    // The record is of the class whose members the standard accessors reach.
    const bool direct = &schema == &fields.schema() && schema.className == fields.tableName();
    const StandardAccessors& standard = standardAccessors();
    size_t next = 0;  // the columns of a whole row follow the dictionary's order
    bool whole = true;
    for (size_t i = 0; i < fields.size(); ++i) {
        const DicField& f = fields[i];
        if (f.isComputed()) continue;
        const std::optional<size_t> column = find(f.name, next);
        if (!column) {
            whole = false;
            continue;
        }
        PlanStep step{PlanStep::What::field, static_cast<int>(*column), i};
        step.name = f.name;
        step.unstamped = SqliteSchema::isWrittenByItsSetterOnly(table.name, f.name);
        step.list = f.isList();
        step.sizedByData = f.repeatCountKey == "0";
        const FieldInfo* info = schema.find(f.name);
        step.optionalText = info != nullptr && info->kind == FieldKind::OptText;
        if (!info && schema.hasBaseFields) info = BaseOM::baseSchema().find(f.name);
        if (info && info->ref) step.member = info;
        if (direct && step.member) {
            if (!f.isList()) {
                if (f.set.target_type() == *standard.scalarSet) step.direct = directScalar(f, *info);
            } else if (f.set.target_type() == *standard.listSet && f.resize.target_type() == *standard.listResize) {
                step.direct = directList(f, *info);
            }
            if (step.direct != Direct::none) {
                step.offset = static_cast<const char*>(info->ref(sample)) - reinterpret_cast<const char*>(&sample);
            }
        }
        if (f.isList() && f.repeatCountKey != "0") {
            auto known = std::find_if(plan.countKeys.begin(), plan.countKeys.end(),
                                      [&f](const std::string* key) { return *key == f.repeatCountKey; });
            step.countSlot = static_cast<int>(known - plan.countKeys.begin());
            if (known == plan.countKeys.end()) {
                plan.countKeys.push_back(&f.repeatCountKey);
                plan.countSlots.push_back(FolderHooks::countSlot(f.repeatCountKey));
            }
        }
        plan.steps.push_back(step);
    }
    if (const std::optional<size_t> id = find("id", next)) {
        plan.steps.push_back({PlanStep::What::id, static_cast<int>(*id), 0});
        plan.idColumn = static_cast<int>(*id);
    } else {
        whole = false;
    }
    // A store that selected part of the row leaves the common fields it did not select.
    auto common = [&](const auto& columns) {
        for (size_t i = 0; i < std::size(columns); ++i) {
            if (const std::optional<size_t> c = find(columns[i].name, next))
                plan.steps.push_back({PlanStep::What::common, static_cast<int>(*c), i});
            else
                whole = false;
        }
    };
    if (plan.set == SqliteSchema::CommonSet::admin) common(kAdminCommon);
    else if (plan.set == SqliteSchema::CommonSet::server) common(kServerCommon);
    plan.whole = whole;
}

uint64_t stampCell(uint64_t h, const Cell& v) {
    switch (v.kind) {
        case Cell::Kind::null: return stampMix(h, 1);
        case Cell::Kind::integer: return stampMix(stampMix(h, 2), static_cast<uint64_t>(v.i));
        case Cell::Kind::real: {
            // A number counts by its value: a whole real is the integer (a REAL column's value
            // answered by a statement's RETURNING is not made real again), -0.0 is 0.
            if (v.d >= -9.2e18 && v.d <= 9.2e18) {
                const auto whole = static_cast<int64_t>(v.d);
                if (static_cast<double>(whole) == v.d) return stampMix(stampMix(h, 2), static_cast<uint64_t>(whole));
            }
            uint64_t bits = 0;
            std::memcpy(&bits, &v.d, sizeof bits);
            return stampMix(stampMix(h, 3), bits);
        }
        default: break;
    }
    // A text (or the bytes of a blob): its length, then its bytes eight at a time.
    const std::string_view t = v.s;
    h = stampMix(h, (uint64_t{4} << 56) ^ t.size());
    size_t i = 0;
    for (; i + 8 <= t.size(); i += 8) {
        uint64_t w = 0;
        std::memcpy(&w, t.data() + i, 8);
        h = stampMix(h, w);
    }
    if (i < t.size()) {
        uint64_t w = 0;
        std::memcpy(&w, t.data() + i, t.size() - i);
        h = stampMix(h, w);
    }
    return h;
}

// The stamp of a row read through a whole plan, cell(column) giving each value.
template <typename CellAt>
uint64_t rowStamp(const ReadPlan& plan, CellAt&& cell) {
    uint64_t h = 0;
    for (const PlanStep& step : plan.steps)
        if (!step.unstamped) h = stampCell(h, cell(step.column));
    return stampFinish(h);
}

const StandardAccessors& standardAccessors() {
    static const StandardAccessors standard = [] {
        DicField scalar;
        scalar.name = "sysUId";
        scalar.type = "C";
        bindStandardAccessors(scalar, "LookupCode", LookupCode::recordSchema());
        DicField list;
        list.name = "valueAlphas";
        list.type = "C";
        list.repeatCountKey = "COUNT_CODE_ALPHA";
        bindStandardAccessors(list, "LookupCode", LookupCode::recordSchema());
        return StandardAccessors{&scalar.set.target_type(), &list.set.target_type(),  &list.resize.target_type(),
                                 &scalar.get.target_type(), &list.get.target_type(),  &list.count.target_type()};
    }();
    return standard;
}

// The member that the field's reader hands out (as const), reached at its offset: the plan's
// direct steps are used only on a record of the class the plan was made for (readWithPlan).
template <typename T>
T& memberOf(const PlanStep& step, BaseConvert& record) {
    return *reinterpret_cast<T*>(reinterpret_cast<char*>(&record) + step.offset);
}

// Writes the value straight into the member, as the standard setter would (the plan chose the
// pair of type and kind).
void writeScalar(const DicField& f, const PlanStep& step, BaseConvert& record, const Cell& v) {
    const std::string& t = f.type;
    switch (step.direct) {
        case Direct::text: {
            std::string& m = memberOf<std::string>(step, record);
            const std::string_view text = textOf(t, v);
            if (holdsBarEscape(text)) m = elementText(text);
            else m.assign(text);
            return;
        }
        case Direct::optText: {
            auto& m = memberOf<std::optional<std::string>>(step, record);
            if (v.isNull() && step.optionalText) {
                m.reset();
                return;
            }
            m = elementText(textOf(t, v));
            return;
        }
        case Direct::integer: memberOf<int64_t>(step, record) = integerOf(t, v); return;
        case Direct::optInteger: memberOf<std::optional<int64_t>>(step, record) = integerOf(t, v); return;
        case Direct::decimal: memberOf<double>(step, record) = decimalOf(t, v); return;
        case Direct::optDecimal: memberOf<std::optional<double>>(step, record) = decimalOf(t, v); return;
        case Direct::date: memberOf<std::optional<DateTime>>(step, record) = dateOf(t, v); return;
        case Direct::boolean: memberOf<bool>(step, record) = booleanOf(t, v); return;
        default: throw std::logic_error("no member to write " + f.name + " into");
    }
}

// The elements of a stored list, split at each "|" as StringTools::split splits.
template <typename Each>
void forEachPart(std::string_view text, Each&& each) {
    size_t pos = 0;
    int64_t i = 0;
    while (true) {
        const size_t hit = text.find(kBar[0], pos);
        if (hit == std::string_view::npos) break;
        each(i++, text.substr(pos, hit - pos));
        pos = hit + 1;
    }
    each(i, text.substr(pos));
}

int64_t partCount(std::string_view text) {
    return 1 + static_cast<int64_t>(std::count(text.begin(), text.end(), kBar[0]));
}

// The list resized as the standard resize does to the larger of its count and the stored parts,
// then its first elements set from the parts as the standard setter does. A list sized by a count
// is split once: it grows past the count only where more parts are stored. One sized by its data
// (count 0) is counted first, to be sized once.
template <typename T, typename Set>
void fillList(std::vector<T>& list, int64_t count, std::string_view text, int64_t& index, Set&& set) {
    const size_t n = static_cast<size_t>(count > 0 ? count : partCount(text));
    // A record's list is mostly empty before its read: made at its length at once (a list of
    // flags is then set in whole words, not flag by flag).
    if (list.empty()) list = std::vector<T>(n);
    else list.resize(n);
    forEachPart(text, [&](int64_t i, std::string_view part) {
        index = i;
        const auto at = static_cast<size_t>(i);
        if (at >= list.size()) list.resize(at + 1);
        set(list[at], part);
    });
}

// count: the list's configured length, 0 for one sized by its data.
void writeList(const DicField& f, const PlanStep& step, BaseConvert& record, int64_t count, std::string_view text,
               int64_t& index) {
    switch (step.direct) {
        case Direct::listText: {
            // An escaped bar lies within one part: a text that holds none has no part to unescape.
            const bool escaped = holdsBarEscape(text);
            fillList(memberOf<std::vector<std::string>>(step, record), count, text, index,
                     [escaped](std::string& slot, std::string_view part) {
                         if (escaped) slot = elementText(part);
                         else slot.assign(part.data(), part.size());
                     });
            return;
        }
        case Direct::listInteger:
            fillList(memberOf<std::vector<int64_t>>(step, record), count, text, index,
                     [&f](int64_t& slot, std::string_view part) { slot = parseInt(f, part); });
            return;
        case Direct::listDecimal:
            fillList(memberOf<std::vector<double>>(step, record), count, text, index,
                     [&f](double& slot, std::string_view part) { slot = parseDouble(f, part); });
            return;
        case Direct::listBoolean:
            fillList(memberOf<std::vector<bool>>(step, record), count, text, index,
                     [&f](std::vector<bool>::reference slot, std::string_view part) { slot = parseBool(f, part); });
            return;
        default: throw std::logic_error("no member to write " + f.name + " into");
    }
}

// The common field of the server set at that position.
void readServerCommon(BaseOM& om, size_t index, const Cell& v) {
    const std::string& type = kServerCommon[index].type;
    auto text = [&]() { return std::string(textOf(type, v)); };
    switch (index) {
        case 0: om.externalIntId = integerOf(type, v); break;
        case 1: om.deleted = booleanOf(type, v); break;
        case 2: om.options = text(); break;
        case 3: om.customs = text(); break;
        case 4: om.isToSynchronize = booleanOf(type, v); break;
        case 5: om.synchronizeError = text(); break;
        case 6: om.sysCreationDateTime = dateOf(type, v); break;
        case 7: om.sysModificationDateTime = dateOf(type, v); break;
        case 8: om.sysCreationUserId = text(); break;
        case 9: om.sysModificationUserId = text(); break;
        default: om.sysUId = text(); break;
    }
}

// Reads the row through the plan, cell(column) giving each value; the column being read is kept
// in fieldName (a name that lives as long as the plan's table) and the list element in index, for
// the error.
// kept: what holds the plan with its statement, whose counts a batch keeps by slot for the
// following rows; null for a plan made for this row alone.
template <typename CellAt>
void readWithPlan(BaseConvert& record, const ReadPlan& plan, const std::shared_ptr<const void>* kept,
                  CellAt&& cell, std::string_view& fieldName, int64_t& index) {
    const DicFieldMap& fields = *plan.fields;
    // The plan's members are those of the record class it was made for.
    const bool direct = &record.schema() == plan.schema;
    RecordReadBatch* const batch = kept ? RecordReadBatch::current() : nullptr;
    // Each count key is asked once a row, when its first list is read (once a batch in one).
    std::array<int64_t, 8> counts{};
    std::array<bool, 8> counted{};
    auto countOf = [&](const DicField& f, int slot) {
        const auto at = static_cast<size_t>(slot);
        if (batch) return batch->planCount(*kept, at, f.repeatCountKey);
        if (at >= counts.size()) return listCount(f.repeatCountKey, plan.countSlots[at]);
        if (!counted[at]) {
            counts[at] = listCount(f.repeatCountKey, plan.countSlots[at]);
            counted[at] = true;
        }
        return counts[at];
    };
    auto* om = record.asStored();
    // The stored records of the server tables are stamped; the local records of runs and the log
    // are written by their own rules.
    const bool stamped = plan.whole && om != nullptr;
    uint64_t stamp = 0;
    for (const PlanStep& step : plan.steps) {
        const Cell v = cell(step.column);
        if (stamped && !step.unstamped) stamp = stampCell(stamp, v);
        index = -1;
        if (step.what == PlanStep::What::id) {
            fieldName = "id";
            setRecordId(record, integerOf(kTypeInteger, v));
            continue;
        }
        if (step.what == PlanStep::What::common) {
            if (plan.set == SqliteSchema::CommonSet::admin) {
                const CommonColumn& c = kAdminCommon[step.index];
                fieldName = c.name;
                setProperty(record, c.name, readValue(c.type, v));
            } else if (om) {
                fieldName = kServerCommon[step.index].name;
                readServerCommon(*om, step.index, v);
            }
            continue;
        }
        // The field itself is reached only where the step does not say what to do.
        const DicField& f = fields[step.index];
        fieldName = step.name;
        if (!step.list) {
            if (direct && step.direct != Direct::none) {
                writeScalar(f, step, record, v);
                continue;
            }
            if (v.isNull() && (f.type == "C" || f.type == "M") && step.optionalText)
                check(f.set(record, std::nullopt, FieldValue{}));
            else
                check(f.set(record, std::nullopt, scalarValue(f, v)));
            continue;
        }
        if (!v.isNull() && !v.isString()) unexpected("list of " + f.type, v);
        const std::string_view text = v.isNull() ? std::string_view() : v.s;
        const bool sizedByData = step.sizedByData;
        int64_t n = sizedByData ? 0 : countOf(f, step.countSlot);
        if (text.empty() && n == 0) continue;
        // A list written straight into its member has the standard resize (the plan saw it).
        if (direct && step.direct != Direct::none) {
            writeList(f, step, record, n, text, index);
            continue;
        }
        const int64_t stored = partCount(text);
        n = sizedByData ? stored : std::max(n, stored);
        if (!f.resize) throw std::logic_error("the list field has no resize");
        check(f.resize(record, CountMap{{f.repeatCountKey, n}}));
        forEachPart(text, [&](int64_t i, std::string_view part) {
            index = i;
            check(f.set(record, i, elementValue(f, part)));
        });
    }
    index = -1;
    record.readStamp = stamped ? stampFinish(stamp) : 0;
    record.readStampId = stamped ? recordId(record) : 0;
    if (om && om->schema().afterRead) {
        fieldName = {};
        om->schema().afterRead(*om);
    }
}

// The plan kept with the statement, or a new one kept for its next runs: made again when the
// statement was prepared again (SqlCursor::memo), or when the table's fields or the record class
// are not those it was made for. The fields only grow by computed ones once made. holder is set
// to what holds the plan: the statement's memo, looked at in place (a row's read counts no
// holder of it), or made for a new plan.
const ReadPlan* planOf(const SqlCursor& row, const std::shared_ptr<const DicTable>& table, const BaseConvert& record,
                       std::shared_ptr<const void>& made, const std::shared_ptr<const void>*& holder) {
    const RecordSchema& schema = record.schema();
    const DicFieldMap& fields = table->fields();
    if (const std::shared_ptr<const void>* memo = row.keptMemo()) {
        const auto* kept = static_cast<const ReadPlan*>(memo->get());
        if (kept->fields == &fields && kept->fieldCount == fields.size() && kept->schema == &schema &&
            kept->set == SqliteSchema::commonSet(*table)) {
            holder = memo;
            return kept;
        }
    }
    auto plan = std::make_shared<ReadPlan>();
    plan->table = table;
    const int n = row.columnCount();
    std::vector<std::string> names;
    names.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) names.emplace_back(row.columnName(i));
    std::map<std::string_view, size_t, std::less<>> first;
    for (size_t i = 0; i < names.size(); ++i) first.emplace(names[i], i);  // the first of a name wins
    makePlan(*plan, *table, record, [&first](std::string_view name, size_t&) -> std::optional<size_t> {
        auto it = first.find(name);
        if (it == first.end()) return std::nullopt;
        return it->second;
    });
    const ReadPlan* answer = plan.get();
    made = std::move(plan);
    row.keepMemo(made);
    holder = &made;
    return answer;
}

std::string rowName(const Cell& id) {
    if (id.isInt()) return "id " + std::to_string(id.i);
    return "without id";
}

// The error of a read that failed, logged.
std::string readError(const BaseConvert& record, const DicTable& table, std::string_view column, int64_t index,
                      const std::string& row, const std::exception& e) {
    const std::string fieldName(column);
    const std::string where = "table '" + table.name + "', column '" + fieldName + "'" +
                              (index >= 0 ? " element " + std::to_string(index) : std::string()) + ", row " + row;
    LogService::error("Error SqliteService.getObj(" + describe(record) + ") table: '" + table.name + "' field: '" +
                      fieldName + "' index: " + (index >= 0 ? std::to_string(index) : std::string("null")) +
                      " row: " + row + "\n" + e.what() + "\nat SqliteService::getObj");
    return "The stored record cannot be read (" + where + "): " + e.what();
}

// --- The plan of a save: what each field writes ---

// One field a save writes: its column quoted, whether it is a memo that may hold no value, and
// the property its standard accessors read (null when the field has accessors of its own, or
// the record is not of the class the dictionary bound them to: the accessors then answer), with
// how its member is read straight where the member's kind allows it.
struct WriteStep {
    size_t index;  // in the table's fields
    std::string quoted;
    bool optionalText = false;
    const FieldInfo* member = nullptr;
    Direct direct = Direct::none;
};

struct WritePlan {
    const DicFieldMap* fields = nullptr;
    size_t fieldCount = 0;
    const RecordSchema* schema = nullptr;
    std::vector<WriteStep> steps;
    // The table the quoted name is of.
    std::string tableName;
    std::string quotedTable;
    // The columns of the last insert (their quoted names, which the plan or the common columns
    // hold) and its statement: the rows of a batch mostly write the same columns.
    std::vector<const std::string*> insertColumns;
    std::string insertSql;
    // A save's working room, reused by the next save of the plan: the columns written, their
    // values, the texts made for them.
    std::vector<const std::string*> written;
    SqlValueViews values;
    MadeTexts made;
};

// The stamps that this thread's saves inside a transaction gave their copies, with the stamp of
// the row each replaced (the last ones): a copy saved in a transaction that was then rolled back
// or run again holds the stamp of a row that was never stored, over the row it did read.
struct OwnStamp {
    std::string table;
    int64_t id = 0;
    uint64_t before = 0;
    uint64_t after = 0;
};
thread_local std::deque<OwnStamp> ownStamps;
constexpr size_t kOwnStamps = 4096;

void noteOwnStamp(const std::string& table, int64_t id, uint64_t before, uint64_t after) {
    ownStamps.push_back({table, id, before, after});
    if (ownStamps.size() > kOwnStamps) ownStamps.pop_front();
}

// Whether the copy's stamp is one that a save of this thread gave it over the row stored now.
bool stampOfOwnSave(const std::string& table, int64_t id, uint64_t copy, uint64_t stored) {
    for (auto it = ownStamps.rbegin(); it != ownStamps.rend(); ++it)
        if (it->id == id && it->after == copy && it->table == table) return it->before == stored;
    return false;
}

// How the stamps of the whole rows of a table are read, per table and record class, kept by the
// thread for its next saves (a single save makes no batch plan): a table's rows of "SELECT *" come
// in one layout while its columns stay (a column added makes another count).
struct StampPlans {
    struct Kept {
        const DicFieldMap* fields = nullptr;
        size_t fieldCount = 0;
        const RecordSchema* schema = nullptr;
        size_t columns = 0;
        std::vector<std::string> names;  // the row's column names, checked before the plan is used
        ReadPlan plan;
    };
    std::deque<Kept> kept;
};
thread_local StampPlans stampPlans;
constexpr size_t kStampPlans = 64;

// The plan of rows of those column names (count, name(i)).
template <typename Name>
const ReadPlan& stampPlanOf(const DicTable& table, const BaseConvert& record, size_t count, Name&& name) {
    const DicFieldMap& fields = table.fields();
    const RecordSchema& schema = record.schema();
    for (const StampPlans::Kept& k : stampPlans.kept) {
        if (k.fields != &fields || k.fieldCount != fields.size() || k.schema != &schema || k.columns != count)
            continue;
        bool same = true;
        for (size_t i = 0; same && i < count; ++i) same = name(i) == k.names[i];
        if (same) return k.plan;
    }
    if (stampPlans.kept.size() >= kStampPlans) stampPlans.kept.pop_front();
    StampPlans::Kept& k = stampPlans.kept.emplace_back();
    k.fields = &fields;
    k.fieldCount = fields.size();
    k.schema = &schema;
    k.columns = count;
    for (size_t i = 0; i < count; ++i) k.names.emplace_back(name(i));
    // The first column of a name, the next one looked at first (a whole row follows the
    // dictionary's order).
    const std::vector<std::string>& names = k.names;
    makePlan(k.plan, table, record, [&names](std::string_view wanted, size_t& next) -> std::optional<size_t> {
        if (next < names.size() && names[next] == wanted) return next++;
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i] == wanted) {
                next = i + 1;
                return i;
            }
        return std::nullopt;
    });
    return k.plan;
}

// The stamp of a row of "SELECT *" of the table, or 0 when such a row is not whole.
uint64_t storedRowStamp(const DicTable& table, const BaseConvert& record, const SqlRow& row) {
    const std::vector<std::string>& names = row.columnNames();
    const ReadPlan& plan =
        stampPlanOf(table, record, names.size(), [&names](size_t i) -> std::string_view { return names[i]; });
    if (!plan.whole) return 0;
    return rowStamp(plan, [&row](int column) { return cellOf(row.at(static_cast<size_t>(column))); });
}

// The same for the row a statement answers (RETURNING *).
uint64_t returnedRowStamp(const DicTable& table, const BaseConvert& record, const SqlCursor& row) {
    const ReadPlan& plan = stampPlanOf(table, record, static_cast<size_t>(row.columnCount()),
                                       [&row](size_t i) { return row.columnName(static_cast<int>(i)); });
    if (!plan.whole) return 0;
    return rowStamp(plan, [&row](int column) { return cellOf(row, column); });
}

void makeWritePlan(WritePlan& plan, const DicTable& table, const RecordSchema& schema) {
    const DicFieldMap& fields = table.fields();
    plan.fields = &fields;
    plan.fieldCount = fields.size();
    plan.schema = &schema;
    plan.steps.clear();
    plan.insertColumns.clear();
    plan.insertSql.clear();
    // The record is of the class whose members the standard accessors reach (they check it on
    // every call otherwise).
    const bool direct = &schema == &fields.schema() && schema.className == fields.tableName();
    const StandardAccessors& standard = standardAccessors();
    for (size_t i = 0; i < fields.size(); ++i) {
        const DicField& f = fields[i];
        if (f.isComputed() || SqliteSchema::isWrittenByItsSetterOnly(table.name, f.name)) continue;
        WriteStep step{i, {}};
        appendQuoted(step.quoted, f.name);
        const FieldInfo* own = schema.find(f.name);
        step.optionalText = own != nullptr && own->kind == FieldKind::OptText;
        const FieldInfo* info = own;
        if (!info && schema.hasBaseFields) info = BaseOM::baseSchema().find(f.name);
        const bool standardGet = f.isList() ? f.get && f.count && f.get.target_type() == *standard.listGet &&
                                                  f.count.target_type() == *standard.listCount
                                            : f.get && f.get.target_type() == *standard.scalarGet;
        if (direct && standardGet && info && info->get) {
            step.member = info;
            if (info->ref) step.direct = f.isList() ? directList(f, *info) : directScalar(f, *info);
        }
        plan.steps.push_back(std::move(step));
    }
}

// The common columns' names quoted, made once.
const std::string& quotedCommon(std::string_view name) {
    static const std::map<std::string, std::string, std::less<>> quoted = [] {
        std::map<std::string, std::string, std::less<>> m;
        auto add = [&m](const auto& columns) {
            for (const CommonColumn& c : columns) {
                std::string q;
                appendQuoted(q, c.name);
                m.emplace(c.name, std::move(q));
            }
        };
        add(kServerCommon);
        add(kAdminCommon);
        return m;
    }();
    auto it = quoted.find(name);
    if (it == quoted.end()) throw std::logic_error("No common column " + std::string(name));
    return it->second;
}

thread_local RecordWriteBatch* currentWriteBatch = nullptr;

}  // namespace

// A batch's plan, made at its first save of a table and record class (a save of another one
// makes it again).
struct RecordWriteBatch::Plan {
    WritePlan plan;
};

RecordWriteBatch::RecordWriteBatch() : outer_(currentWriteBatch) {
    if (!outer_) currentWriteBatch = this;
}

RecordWriteBatch::~RecordWriteBatch() {
    if (currentWriteBatch == this) currentWriteBatch = outer_;
}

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
    const int64_t id = recordId(record);
    if (std::string fault = StoreFaults::putFault(name, record, isNewRecordId(id)); !fault.empty()) return fault;
    const bool isLocal = isLocalTable(table);
    try {
        // The plan of a batch's saves is made once; a single save makes its own.
        const RecordSchema& schema = record.schema();
        std::optional<WritePlan> single;
        WritePlan* plan = nullptr;
        if (RecordWriteBatch* batch = currentWriteBatch) {
            if (!batch->plan_) batch->plan_ = std::make_unique<RecordWriteBatch::Plan>();
            plan = &batch->plan_->plan;
        } else {
            plan = &single.emplace();
        }
        if (plan->tableName != name || plan->quotedTable.empty()) {
            plan->quotedTable = SqliteSchema::quote(name);
            plan->tableName = name;
        }
        const std::string& quotedTable = plan->quotedTable;
        std::optional<SqlRow> stored;
        if (!isNewRecordId(id)) {
            auto rows = trySelectSqlSync("SELECT * FROM " + quotedTable + " WHERE [id] = ?", {id}, isLocal);
            if (!rows.ok()) throw std::runtime_error(rows.error());
            if (!rows->empty()) stored = rows->front();
        }
        const bool insert = !stored;
        const DicFieldMap& fields = table.fields();
        if (plan->fields != &fields || plan->fieldCount != fields.size() || plan->schema != &schema)
            makeWritePlan(*plan, table, schema);
        // A copy read before another save changed the row would undo that save: what it would
        // write is refused (a copy that writes nothing changes nothing).
        const bool stamped =
            isSqliteStamp(record.readStamp) && record.readStampId == id && record.asStored() != nullptr;
        bool stale = false;
        uint64_t before = 0;  // the stamp of the row as stored now
        if (stored && stamped) {
            before = storedRowStamp(table, record, *stored);
            // A row that this transaction wrote already is this work's own (a head whose rows
            // set its totals): its copy read before the work began goes on.
            stale = before != 0 && before != record.readStamp &&
                    !stampOfOwnSave(name, id, record.readStamp, before) &&
                    !ChangeNotes::writtenInTransaction(name, id, isLocal);
        }
        // The stamp of the row as this save leaves it (the row its statement answers), for the
        // copy's next save.
        uint64_t after = 0;
        auto returned = [&](const SqlCursor& row) { after = returnedRowStamp(table, record, row); };
        auto restamp = [&](int64_t rowId) {
            record.readStamp = after;
            record.readStampId = after != 0 ? rowId : 0;
            if (after != 0 && before != 0 && inTransaction()) noteOwnStamp(name, rowId, before, after);
        };

        // The statement's columns as they come (those an insert writes, those an update
        // changes), with their values in the same order, bound in place.
        std::vector<const std::string*>& written = plan->written;
        SqlValueViews& values = plan->values;
        MadeTexts& made = plan->made;
        written.clear();
        values.clear();
        made.clear();
        std::vector<std::string_view> changed;
        // The columns come in the order the table stores them: each is found at once.
        size_t storedNext = 0;
        auto consider = [&](Column&& c) {
            if (insert ? c.empty : sameAsStored(c, stored->find(c.name, storedNext))) return;
            written.push_back(c.quoted ? c.quoted : &quotedCommon(c.name));
            if (!insert) changed.push_back(c.name);
            values.push_back(c.value);
        };
        for (const WriteStep& step : plan->steps) {
            const DicField& f = fields[step.index];
            Column c = [&]() {
                if (step.direct != Direct::none)
                    return directColumn(f, step.direct, step.optionalText, *step.member, record, made);
                if (!f.isList())
                    return scalarColumn(f, step.member ? step.member->get(record) : f.get(record, std::nullopt),
                                        step.optionalText, made);
                if (step.member) {
                    // The list read once, rather than once for its length and once per element.
                    const FieldValue list = step.member->get(record);
                    return listColumn(
                        f, DicField::listSize(list), [&](int64_t i) { return DicField::fromList(list, i); }, made);
                }
                return listColumn(
                    f, f.count(record), [&](int64_t i) { return f.get(record, i); }, made);
            }();
            c.quoted = &step.quoted;
            consider(std::move(c));
        }
        commonColumns(record, SqliteSchema::commonSet(table), made, consider);

        if (insert) {
            if (written.empty()) {
                LogService::error("SqliteService.save(" + describe(record) + ") - No fields to insert in " + name +
                                  "\nat SqliteService::saveObj");
                return TS::lArgs("3097^Cannot add an empty '{0}'", {name});
            }
            if (plan->insertSql.empty() || written != plan->insertColumns) {
                std::string sql;
                sql += "INSERT INTO ";
                sql += quotedTable;
                sql += " (";
                for (size_t i = 0; i < written.size(); ++i) {
                    if (i) sql += ", ";
                    sql += *written[i];
                }
                sql += ") VALUES (";
                for (size_t i = 0; i < written.size(); ++i) sql += i ? ", ?" : "?";
                sql += ')';
                plan->insertSql = std::move(sql);
                plan->insertColumns = written;
            }
            // A record saved alone and kept (a form's) is checked at its next save as one read.
            const bool stampNew = updateObjectId && !currentWriteBatch && record.asStored();
            if (std::string e = stampNew ? tryExecuteViewsSync(plan->insertSql + " RETURNING *", values, isLocal, returned)
                                         : tryExecuteViewsSync(plan->insertSql, values, isLocal);
                !e.empty())
                return e;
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
                if (stampNew) restamp(newId);
                else record.readStamp = 0;
            } else {
                record.readStamp = 0;
            }
            return "";
        }

        if (written.empty()) return "";
        if (stale) {
            LogService::info("SqliteService.save(" + describe(record) + ") in " + name +
                             ": the row was changed by another save since it was read");
            return TS::l(kChangedElsewhere);
        }
        // A change of a searched text is indexed again at the batch's end.
        if (TextIndexBatch::isOpen(name)) {
            const std::optional<SqliteSchema::TextIndex> index = SqliteSchema::textIndex(name);
            const bool searched = index && std::any_of(changed.begin(), changed.end(), [&](std::string_view c) {
                                      return std::find(index->columns.begin(), index->columns.end(), c) !=
                                             index->columns.end();
                                  });
            if (searched) TextIndexBatch::noteRow(name, id);
        }
        std::string sql = "UPDATE " + quotedTable + " SET ";
        for (size_t i = 0; i < written.size(); ++i) {
            if (i) sql += ", ";
            sql += *written[i];
            sql += "=?";
        }
        sql += stamped ? " WHERE [id]=? RETURNING *;" : " WHERE [id]=?;";
        values.push_back(SqlValueView::ofInteger(id));
        std::string e = stamped ? tryExecuteViewsSync(sql, values, isLocal, returned)
                                : tryExecuteViewsSync(sql, values, isLocal);
        if (e.empty()) {
            ChangeNotes::row(name, id, isLocal);
            if (stamped) restamp(id);
        }
        return e;
    } catch (const std::exception& e) {
        std::string text = "Error SqliteService.save(" + describe(record) + ") table: '" + name + "'\n" + e.what() +
                           "\nat SqliteService::saveObj";
        LogService::error(text);
        return text;
    }
}

std::string SqliteService::getObj(BaseConvert& record, const SqlRow& row, const DicTable& table) {
    std::string_view fieldName;
    int64_t index = -1;  // the list element being read; -1 for a single value
    try {
        ReadPlan plan;
        makePlan(plan, table, record,
                 [&row](std::string_view name, size_t& next) { return row.position(name, next); });
        readWithPlan(
            record, plan, nullptr, [&row](int column) { return cellOf(row.at(static_cast<size_t>(column))); },
            fieldName, index);
        return "";
    } catch (const std::exception& e) {
        const DynValue* id = row.find("id");
        return readError(record, table, fieldName, index, rowName(id ? cellOf(*id) : Cell{}), e);
    }
}

std::string SqliteService::getObj(BaseConvert& record, const SqlCursor& row,
                                  const std::shared_ptr<const DicTable>& table) {
    std::string_view fieldName;
    int64_t index = -1;  // the list element being read; -1 for a single value
    std::shared_ptr<const void> made;
    const std::shared_ptr<const void>* holder = nullptr;
    const ReadPlan* plan = nullptr;
    try {
        plan = planOf(row, table, record, made, holder);
        readWithPlan(record, *plan, holder, [&row](int column) { return cellOf(row, column); }, fieldName, index);
        return "";
    } catch (const std::exception& e) {
        const Cell id = plan && plan->idColumn >= 0 ? cellOf(row, plan->idColumn) : Cell{};
        return readError(record, *table, fieldName, index, rowName(id), e);
    }
}

}  // namespace neska
