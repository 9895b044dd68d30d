/*
 * Drives the generic work on stored records from per-class field tables: access by property name,
 * server JSON, text rows and descriptions. schema() gives a class's own table and baseSchema() the
 * shared fields; name lookups try the first, then the second. Values travel as a FieldValue
 * variant between a table entry's get and set and the converters here. JSON treats the shared
 * fields by hand, before the class's own fields and its hooks. Custom fields have no table entry:
 * each access decodes the customs text again. The time stamping of changed records is defined here
 * too.
 */
#include "model/om_api/base_om.h"

#include "base/services/session_service.h"

#include <charconv>
#include <cmath>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <variant>
#include <vector>

#include "base/tools/json_depth.h"
#include "base/tools/numeric_tools.h"
#include "base/tools/string_tools.h"
#include "model/om_api/record_json.h"

namespace neska {

// --- Field kinds and values ---

const char* fieldKindName(FieldKind kind) {
    // There is no default label, so a compiler can warn when a new kind lacks its case; the "?"
    // below is for a value outside the enumerators.
    switch (kind) {
        case FieldKind::Text: return "text";
        case FieldKind::OptText: return "text or null";
        case FieldKind::Int: return "integer";
        case FieldKind::OptInt: return "integer or null";
        case FieldKind::Double: return "decimal";
        case FieldKind::OptDouble: return "decimal or null";
        case FieldKind::Bool: return "boolean";
        case FieldKind::DateTime: return "date-time or null";
        case FieldKind::ListText: return "list of texts";
        case FieldKind::ListInt: return "list of integers";
        case FieldKind::ListDouble: return "list of decimals";
        case FieldKind::ListBool: return "list of booleans";
    }
    return "?";
}

// Null (monostate) fits just the optional kinds and DateTime. Nothing is converted: an int64_t 3
// does not fit a Double field, which needs 3.0.
bool fieldValueFits(FieldKind kind, const FieldValue& v) {
    bool none = std::holds_alternative<std::monostate>(v);
    switch (kind) {
        case FieldKind::Text: return std::holds_alternative<std::string>(v);
        case FieldKind::OptText: return none || std::holds_alternative<std::string>(v);
        case FieldKind::Int: return std::holds_alternative<int64_t>(v);
        case FieldKind::OptInt: return none || std::holds_alternative<int64_t>(v);
        case FieldKind::Double: return std::holds_alternative<double>(v);
        case FieldKind::OptDouble: return none || std::holds_alternative<double>(v);
        case FieldKind::Bool: return std::holds_alternative<bool>(v);
        case FieldKind::DateTime: return none || std::holds_alternative<DateTime>(v);
        case FieldKind::ListText: return std::holds_alternative<std::vector<std::string>>(v);
        case FieldKind::ListInt: return std::holds_alternative<std::vector<int64_t>>(v);
        case FieldKind::ListDouble: return std::holds_alternative<std::vector<double>>(v);
        case FieldKind::ListBool: return std::holds_alternative<std::vector<bool>>(v);
    }
    return false;
}

RecordSchema::RecordSchema(std::string className_, std::string serverTable_, std::vector<FieldInfo> fields_,
                           bool hasBaseFields_)
    : className(std::move(className_)),
      serverTable(std::move(serverTable_)),
      fields(std::move(fields_)),
      hasBaseFields(hasBaseFields_) {
    // The index holds positions, not pointers, so they stay right when the schema is copied or
    // moved; reordering fields afterwards would break find(). With a duplicate property name,
    // emplace keeps the first.
    for (size_t i = 0; i < fields.size(); ++i) index_.emplace(fields[i].property, i);
}

const FieldInfo* RecordSchema::find(std::string_view property) const {
    auto it = index_.find(property);
    return it == index_.end() ? nullptr : &fields[it->second];
}

namespace {

std::string shortestDouble(double d) {
    // These come first because to_chars would write "nan" and "inf", to which the last step would
    // add ".0".
    if (std::isnan(d)) return "NaN";
    if (std::isinf(d)) return d > 0 ? "Infinity" : "-Infinity";
    char buf[64];
    // Without a precision, to_chars gives the shortest text that reads back as the same double.
    // That is at most 24 characters, so the buffer cannot run out.
    auto res = std::to_chars(buf, buf + sizeof buf, d);
    std::string s(buf, res.ptr);
    // Marks whole numbers as decimals: 3.0 comes out as "3" and becomes "3.0", while 100000.0
    // comes out as "1e+05" and is left alone.
    if (s.find_first_of(".e") == std::string::npos) s += ".0";
    return s;
}

// The caller passes the element formatter, so the integers 1 and 2 give "[1, 2]" and an empty list
// gives "[]". Texts are neither quoted nor escaped.
template <typename T, typename F>
std::string describeList(const std::vector<T>& list, F each) {
    std::string s = "[";
    for (size_t i = 0; i < list.size(); ++i) {
        if (i) s += ", ";
        s += each(list[i]);
    }
    return s + "]";
}

}  // namespace

std::string describeValue(const FieldValue& v) {
    return std::visit(
        [](const auto& x) -> std::string {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, std::monostate>) return "null";
            else if constexpr (std::is_same_v<T, std::string>) return x;
            else if constexpr (std::is_same_v<T, int64_t>) return std::to_string(x);
            else if constexpr (std::is_same_v<T, double>) return shortestDouble(x);
            else if constexpr (std::is_same_v<T, bool>) return x ? "true" : "false";
            else if constexpr (std::is_same_v<T, DateTime>) {
                std::string iso = x.toIso8601();
                // Position 10 is the "T" after the ten characters of the date, as in
                // "2024-01-31T10:20:30.000".
                iso[10] = ' ';
                return iso;
            } else if constexpr (std::is_same_v<T, std::vector<std::string>>)
                return describeList(x, [](const std::string& e) { return e; });
            else if constexpr (std::is_same_v<T, std::vector<int64_t>>)
                return describeList(x, [](int64_t e) { return std::to_string(e); });
            else if constexpr (std::is_same_v<T, std::vector<double>>)
                return describeList(x, [](double e) { return shortestDouble(e); });
            else
                return describeList(x, [](bool e) { return std::string(e ? "true" : "false"); });
        },
        v);
}

// Single values keep their type, so the row formatter can treat numbers, booleans and dates as
// such. Lists go in as their description text, such as "[1, 2]".
DynValue toDynValue(const FieldValue& v) {
    return std::visit(
        [&v](const auto& x) -> DynValue {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, std::monostate>) return DynValue();
            else if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, int64_t> ||
                               std::is_same_v<T, double> || std::is_same_v<T, bool> || std::is_same_v<T, DateTime>)
                return DynValue(x);
            else
                return DynValue(describeValue(v));
        },
        v);
}

// --- The base fields ---

const RecordSchema& BaseOM::baseSchema() {
    // An empty second name marks a field that stays local. The other names must agree with the
    // keys in baseToJson and baseFromJson, which do not read this table: a new shared field has to
    // be added in all three places.
    static const RecordSchema s("BaseOM", "",
                                {
                                    field<&BaseOM::id>("id", ""),
                                    field<&BaseOM::externalIntId>("externalIntId", "sqlid"),
                                    field<&BaseOM::deleted>("deleted", "deleted"),
                                    field<&BaseOM::options>("options", "options"),
                                    field<&BaseOM::customs>("customs", "customs"),
                                    field<&BaseOM::isToSynchronize>("isToSynchronize", ""),
                                    field<&BaseOM::synchronizeError>("synchronizeError", ""),
                                    field<&BaseOM::sysCreationDateTime>("sysCreationDateTime", "s_credate"),
                                    field<&BaseOM::sysModificationDateTime>("sysModificationDateTime", "s_moddate"),
                                    field<&BaseOM::sysCreationUserId>("sysCreationUserId", "s_creuid"),
                                    field<&BaseOM::sysModificationUserId>("sysModificationUserId", "s_moduid"),
                                    field<&BaseOM::sysUId>("sysUId", "uuid"),
                                });
    return s;
}

const RecordSchema& BaseOM::schema() const {
    // The table is empty because fieldInfo finds the shared fields in baseSchema().
    static const RecordSchema s("BaseOM", "", {});
    return s;
}

const FieldInfo* BaseOM::fieldInfo(std::string_view property) const {
    // The class's own table goes first, so an own field hides a shared one of the same name.
    if (const FieldInfo* f = schema().find(property)) return f;
    return baseSchema().find(property);
}

std::optional<FieldValue> BaseOM::getField(std::string_view property) const {
    const FieldInfo* f = fieldInfo(property);
    // An unknown name gives nullopt, whereas a known field without a value gives a FieldValue
    // holding monostate; callers can tell the two apart.
    if (!f) return std::nullopt;
    return f->get(*this);
}

std::string BaseOM::setField(std::string_view property, FieldValue value) {
    const FieldInfo* f = fieldInfo(property);
    if (!f) return "Field '" + std::string(property) + "' not found in " + schema().className;
    // The kind is checked before set runs, so a refused value leaves the record unchanged.
    if (!fieldValueFits(f->kind, value))
        return "Field '" + std::string(property) + "' of " + schema().className + " takes a " +
               fieldKindName(f->kind);
    f->set(*this, std::move(value));
    return "";
}

// --- JSON ---

Json fieldValueToJson(FieldKind kind, const FieldValue& v) {
    (void)kind;
    // The alternative held by the variant decides the JSON form; absent values are written as an
    // explicit null rather than left out.
    return std::visit(
        [](const auto& x) -> Json {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, std::monostate>) return Json(nullptr);
            else if constexpr (std::is_same_v<T, DateTime>) return Json(x.toIso8601());
            else if constexpr (std::is_same_v<T, std::vector<bool>>) {
                // Elements of vector<bool> are packed bits reached through proxies; copying each
                // into a real bool makes it a JSON boolean.
                Json a = Json::array();
                for (bool b : x) a.push_back(b);
                return a;
            } else
                return Json(x);
        },
        v);
}

// The value pointer may be null: recordFromJson passes on what member() returned, even for a
// missing key. The key is handed to the converters along with the value.
FieldValue fieldValueFromJson(FieldKind kind, const Json* value, std::string_view key) {
    switch (kind) {
        case FieldKind::Text:
        case FieldKind::OptText: return BaseConvert::toChars(value, key);
        case FieldKind::Int:
        case FieldKind::OptInt: return BaseConvert::toInt(value, key);
        case FieldKind::Double:
        case FieldKind::OptDouble: return BaseConvert::toDouble(value, key);
        case FieldKind::Bool: return BaseConvert::toBool(value, key);
        case FieldKind::DateTime: {
            auto d = BaseConvert::toDateTime(value, key);
            // A missing date becomes monostate, the form that fieldValueFits accepts as null for
            // this kind.
            if (!d) return std::monostate{};
            return *d;
        }
        case FieldKind::ListText: return BaseConvert::toListString(value, key);
        case FieldKind::ListInt: return BaseConvert::toListInt(value, key);
        case FieldKind::ListDouble: return BaseConvert::toListDouble(value, key);
        case FieldKind::ListBool: return BaseConvert::toListBool(value, key);
    }
    return std::monostate{};
}

// Leaves out id, isToSynchronize and synchronizeError, which are local. The remaining shared
// fields are written even when empty or zero.
Json baseToJson(const BaseOM& r) {
    Json j = Json::object();
    j["sqlid"] = r.externalIntId;
    j["deleted"] = r.deleted;
    j["options"] = r.options;
    j["customs"] = r.customs;
    j["s_credate"] = BaseConvert::dateToJson(r.sysCreationDateTime);
    j["s_moddate"] = BaseConvert::dateToJson(r.sysModificationDateTime);
    j["s_creuid"] = r.sysCreationUserId;
    j["s_moduid"] = r.sysModificationUserId;
    j["uuid"] = r.sysUId;
    return j;
}

namespace {

// Base strings are taken as they stand, and must be strings (null is refused).
void readBaseString(const Json& object, const char* key, std::string& target) {
    const Json* v = BaseConvert::member(object, key);
    // A missing key keeps the target as it is, which is empty because baseFromJson has cleared it.
    if (!v) return;
    if (!v->is_string()) BaseConvert::typeError(key, "a string", *v);
    target = v->get<std::string>();
}

}  // namespace

void baseFromJson(BaseOM& r, const Json& object) {
    BaseConvert::requireObject(object, r.schema().className);
    // The shared fields read below are reset first, so a key missing from the object ends as a
    // default and not as the value of an earlier read. The local fields id, isToSynchronize and
    // synchronizeError are not touched.
    r.externalIntId = 0;
    r.deleted = false;
    r.options.clear();
    r.customs.clear();
    r.sysCreationDateTime.reset();
    r.sysModificationDateTime.reset();
    r.sysCreationUserId.clear();
    r.sysModificationUserId.clear();
    r.sysUId.clear();
    if (const Json* v = BaseConvert::member(object, "sqlid")) {
        // A number written with a decimal point is accepted when it has no fraction: 5.0 passes,
        // 5.5 is refused. Null, strings and booleans fail both tests and are refused as well.
        bool whole = v->is_number_integer() || (v->is_number_float() && std::trunc(v->get<double>()) == v->get<double>());
        if (!whole) BaseConvert::typeError("sqlid", "an integer", *v);
        r.externalIntId = BaseConvert::toInt(v, "sqlid");
    }
    if (const Json* v = BaseConvert::member(object, "deleted")) r.deleted = BaseConvert::toBool(v, "deleted");
    readBaseString(object, "options", r.options);
    readBaseString(object, "customs", r.customs);
    if (const Json* v = BaseConvert::member(object, "s_credate"))
        r.sysCreationDateTime = BaseConvert::toDateTime(v, "s_credate");
    if (const Json* v = BaseConvert::member(object, "s_moddate"))
        r.sysModificationDateTime = BaseConvert::toDateTime(v, "s_moddate");
    readBaseString(object, "s_creuid", r.sysCreationUserId);
    readBaseString(object, "s_moduid", r.sysModificationUserId);
    readBaseString(object, "uuid", r.sysUId);
}

Json recordToJson(const BaseOM& r) {
    Json j = baseToJson(r);
    const RecordSchema& s = r.schema();
    // Own fields are written after the shared ones, so an own field with the same key replaces the
    // shared value. The hook runs last and sees the whole object.
    for (const FieldInfo& f : s.fields)
        if (f.writesJson()) j[f.jsonKey] = fieldValueToJson(f.kind, f.get(r));
    if (s.afterToJson) s.afterToJson(r, j);
    return j;
}

void recordFromJson(BaseOM& r, const Json& object) {
    // The shared fields are read first, then the own fields, then the hooks, which can therefore
    // rely on both. An own field is set even when its key is missing, from whatever the converter
    // returns for a null pointer.
    baseFromJson(r, object);
    const RecordSchema& s = r.schema();
    for (const FieldInfo& f : s.fields)
        if (f.readsJson()) f.set(r, fieldValueFromJson(f.kind, BaseConvert::member(object, f.jsonKey), f.jsonKey));
    // afterFromJson still gets the source object, for data the table does not describe; afterRead
    // follows and works on the finished record alone.
    if (s.afterFromJson) s.afterFromJson(r, object);
    if (s.afterRead) s.afterRead(r);
}

std::string BaseOM::toJsonText() const { return recordToJson(*this).dump(); }

void BaseOM::readJsonText(std::string_view text) {
    // The nesting depth is checked on the raw text, before the parser runs on it.
    if (std::string refused = jsonDepthError(text, schema().className); !refused.empty()) throw TypeError(refused);
    Json j;
    try {
        j = Json::parse(text);
    } catch (const Json::parse_error& e) {
        // The position only: the text may hold secrets.
        throw TypeError(schema().className + ": invalid JSON at byte " + std::to_string(e.byte));
    }
    recordFromJson(*this, j);
}

// --- Rows and descriptions ---

namespace {

// A negative width means the text is written without a column width, which suits the last column
// of a row. The added space separates the columns.
std::string fit(const DynValue& v, int width) {
    if (width < 0) return StringTools::dynamicToString(v) + " ";
    return StringTools::dynamicToString(v, width, true) + " ";
}

DynValue columnValue(const BaseOM& r, const RowColumn& c) {
    // A column's own function wins over its property name. A property that the class does not have
    // shows as an empty value rather than failing.
    if (c.value) return c.value(r);
    auto v = r.getField(c.property);
    return v ? toDynValue(*v) : DynValue();
}

}  // namespace

std::string BaseOM::rowTitle() const {
    std::string line;
    for (const RowColumn& c : schema().rowColumns) line += fit(DynValue(c.title), c.width);
    // These shared columns and their widths (1, 8, 8, 36 and -1) must stay in step with rowString,
    // or the titles no longer stand above their values.
    line += fit(DynValue("d"), 1) + fit(DynValue("id"), 8) + fit(DynValue("sqlid"), 8) + fit(DynValue("uuid"), 36) +
            fit(DynValue("s_moduid"), -1);
    return line;
}

std::string BaseOM::rowString() const {
    std::string line;
    for (const RowColumn& c : schema().rowColumns) line += fit(columnValue(*this, c), c.width);
    line += fit(DynValue(deleted), 1) + fit(DynValue(id), 8) + fit(DynValue(externalIntId), 8) +
            fit(DynValue(sysUId), 36) + fit(DynValue(sysModificationUserId), -1);
    return line;
}

std::string BaseOM::toString(bool withSqlidUuid) const {
    const RecordSchema& s = schema();
    // A class with its own describe function takes over completely: the labels are not used, and
    // it decides itself what withSqlidUuid means.
    if (s.describe) return s.describe(*this, withSqlidUuid);
    // The labels' fields, looked up by name once per class on this thread: the data access logs
    // the description of every record it finds. A label whose field the class lacks is none.
    struct Label {
        const std::string* label;
        const FieldInfo* field;
        bool first;  // "list[0]": the first element of the list
    };
    // Each thread has its own cache, so no lock is needed. It is keyed by the schema's address and
    // keeps pointers into the schema's labels and fields, so a schema must outlive its use here,
    // as the function-local statics do.
    thread_local std::unordered_map<const RecordSchema*, std::vector<Label>> resolved;
    std::vector<Label>& labels = resolved[&s];
    // Resolves the labels on the first call, and again if their number or the address of the first
    // one has changed. A label edited in place is not noticed.
    if (labels.size() != s.toStringLabels.size() || (!labels.empty() && labels.front().label != &s.toStringLabels.front())) {
        labels.clear();
        for (const std::string& label : s.toStringLabels) {
            // For "names[0]" the last three characters are cut and the field "names" is looked up.
            const bool first = StringTools::endsWith(label, "[0]");
            const std::string_view property =
                first ? std::string_view(label).substr(0, label.size() - 3) : std::string_view(label);
            // An unknown label is stored with a null field instead of being dropped: otherwise the
            // counts would differ and the list would be built again on each call.
            labels.push_back({&label, fieldInfo(property), first});
        }
    }
    std::string out;
    for (const Label& l : labels) {
        if (!l.field) continue;
        const FieldValue v = l.field->get(*this);
        std::string text;
        // Points either at text or at the string inside v, which saves copying a text field; both
        // live until the end of this pass.
        const std::string* shown = nullptr;
        if (l.first) {
            // False for an empty list and for a field that is not a list; the label is then left
            // out of the description altogether.
            bool found = std::visit(
                [&text](const auto& x) -> bool {
                    using T = std::decay_t<decltype(x)>;
                    if constexpr (std::is_same_v<T, std::vector<std::string>> || std::is_same_v<T, std::vector<int64_t>> ||
                                  std::is_same_v<T, std::vector<double>> || std::is_same_v<T, std::vector<bool>>) {
                        if (x.empty()) return false;
                        using E = typename T::value_type;
                        // Wrapping the element in a FieldValue formats it like a single field: the
                        // list 2.0, 3.5 shows "2.0".
                        text = describeValue(FieldValue(E(x.front())));
                        return true;
                    } else {
                        return false;
                    }
                },
                v);
            if (!found) continue;
            shown = &text;
        } else if (const std::string* t = std::get_if<std::string>(&v)) {
            shown = t;  // a text is described as it is
        } else {
            text = describeValue(v);
            shown = &text;
        }
        // Gives "colorId = 12 " for a label colorId with the value 12; the closing space separates
        // it from the next label.
        out.append(*l.label).append(" = ").append(*shown).append(" ");
    }
    // Both the caller and the class must agree before the server identifiers are added.
    if (withSqlidUuid && s.toStringWithSqlidUuid)
        out.append("externalIntId = ").append(std::to_string(externalIntId)).append(" sysUId = ").append(sysUId).append(" ");
    return out;
}

// --- Custom fields ---

namespace {

Json decodeCustoms(const std::string& customs) {
    // A record without custom fields counts as an empty object, so getters find nothing and the
    // first setter starts a new object.
    if (customs.empty()) return Json::object();
    if (std::string refused = jsonDepthError(customs, "customs"); !refused.empty()) throw TypeError(refused);
    Json j;
    try {
        j = Json::parse(customs);
    } catch (const Json::parse_error& e) {
        // Reports just the position, which keeps the stored content out of the message.
        throw TypeError("customs: invalid JSON at byte " + std::to_string(e.byte));
    }
    if (!j.is_object()) BaseConvert::typeError("customs", "an object", j);
    return j;
}

// A missing name and an explicit null are treated alike. The pointer leads into j, so callers keep
// the decoded object in a local variable while they use it.
const Json* customValue(const Json& j, const std::string& name) {
    const Json* v = BaseConvert::member(j, name);
    return (v && !v->is_null()) ? v : nullptr;
}

void setCustom(std::string& customs, const std::string& name, Json value) {
    // Decoding first: a damaged text is refused rather than replaced, so no value is lost.
    Json j = decodeCustoms(customs);
    // Replaces or adds this one name; the others survive the rewrite. With a:1 stored, setting b
    // to 2 gives an object with a:1 and b:2. The text in customs is replaced only once dump() has
    // succeeded.
    j[name] = std::move(value);
    customs = j.dump();
}

}  // namespace

std::string BaseOM::getCustomFieldString(const std::string& name) const {
    Json j = decodeCustoms(customs);
    const Json* v = customValue(j, name);
    if (!v) return "";
    // A missing or null value gives an empty string, but a value of another type, such as a
    // number, is refused.
    if (!v->is_string()) BaseConvert::typeError(name, "a string", *v);
    return v->get<std::string>();
}

bool BaseOM::getCustomFieldBool(const std::string& name) const {
    Json j = decodeCustoms(customs);
    const Json* v = customValue(j, name);
    // Only the string "true" counts, the form that setCustomFieldBool writes. A JSON boolean true
    // reads as false, as do a missing name and a null.
    return v && v->is_string() && v->get<std::string>() == "true";
}

int64_t BaseOM::getCustomFieldInt(const std::string& name) const {
    Json j = decodeCustoms(customs);
    // A missing or null value reaches the converter as a null pointer, and its result is returned
    // as it is; the double and date getters work the same way.
    return BaseConvert::toInt(customValue(j, name), name);
}

double BaseOM::getCustomFieldDouble(const std::string& name) const {
    Json j = decodeCustoms(customs);
    return BaseConvert::toDouble(customValue(j, name), name);
}

std::optional<DateTime> BaseOM::getCustomFieldDateTime(const std::string& name) const {
    Json j = decodeCustoms(customs);
    return BaseConvert::toDateTime(customValue(j, name), name);
}

void BaseOM::setCustomFieldString(const std::string& name, const std::string& value) { setCustom(customs, name, value); }
void BaseOM::setCustomFieldBool(const std::string& name, bool value) {
    // Stored as a JSON string, not a JSON boolean, because getCustomFieldBool compares with the
    // text "true".
    setCustom(customs, name, value ? "true" : "false");
}
void BaseOM::setCustomFieldInt(const std::string& name, int64_t value) { setCustom(customs, name, value); }
void BaseOM::setCustomFieldDouble(const std::string& name, double value, int decimals) {
    setCustom(customs, name, NumericTools::toDouble(value, decimals));
}
void BaseOM::setCustomFieldDateTime(const std::string& name, const std::optional<DateTime>& value) {
    setCustom(customs, name, BaseConvert::dateToJson(value));
}


void SessionService::updateTimeStamp(BaseOM& record, bool isToSynchronize) {
    // The clock is read once, so a new record gets exactly the same creation and modification
    // time.
    DateTime now = DateTime::now();
    record.sysModificationDateTime = now;
    // The creation date and user are filled in only while empty; later changes move the
    // modification stamp alone.
    if (!record.sysCreationDateTime) record.sysCreationDateTime = now;
    std::string stamp = apiParam().userLogistics();
    record.sysModificationUserId = stamp;
    if (record.sysCreationUserId.empty()) record.sysCreationUserId = stamp;
    // With isToSynchronize false, the record's flag keeps its value. With true, it is set anew: on
    // for a live record when isDbCloud() holds, and switched off for a deleted one.
    if (isToSynchronize) record.isToSynchronize = !record.deleted && isDbCloud();
}

}  // namespace neska
