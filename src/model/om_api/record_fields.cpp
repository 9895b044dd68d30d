/*
 * Reads, writes, prints and converts records through the schema that each record supplies. A
 * property name leads to a FieldInfo, whose accessors move the value in or out as a FieldValue.
 * JSON reading passes through valueFromJson, which chooses for each field between the common
 * converters and the strict checks.
 */
#include "model/om_api/record_fields.h"

#include <cmath>

#include "base/tools/json_depth.h"
#include "model/om_api/record_json.h"

namespace neska {

std::optional<FieldValue> RecordFields::get(const BaseConvert& r, std::string_view property) {
    const FieldInfo* f = r.schema().find(property);
    // An unknown name gives nullopt, while a known field without a value gives an optional that
    // holds monostate, so callers can tell the two apart.
    if (!f) return std::nullopt;
    return f->get(r);
}

std::string RecordFields::set(BaseConvert& r, std::string_view property, FieldValue value) {
    const RecordSchema& s = r.schema();
    const FieldInfo* f = s.find(property);
    if (!f) return "Field '" + std::string(property) + "' not found in " + s.className;
    // The setter takes the value out with std::get, which throws on another alternative, so a
    // misfit is refused first and the record stays unchanged.
    if (!fieldValueFits(f->kind, value))
        return "Field '" + std::string(property) + "' of " + s.className + " takes a " + fieldKindName(f->kind);
    f->set(r, std::move(value));
    return "";
}

std::string RecordFields::describe(const BaseConvert& r, const std::vector<std::string>& labels) {
    std::string out;
    // Labels that name no field are skipped silently, and each pair leaves a trailing space.
    for (const std::string& label : labels)
        if (auto v = get(r, label)) out += label + " = " + describeValue(*v) + " ";
    return out;
}

Json RecordFields::toJson(const BaseConvert& r) {
    Json j = Json::object();
    for (const FieldInfo& f : r.schema().fields)
        if (f.writesJson()) j[f.jsonKey] = fieldValueToJson(f.kind, f.get(r));
    return j;
}

void RecordFields::fromJson(BaseConvert& r, const Json& object) {
    const RecordSchema& s = r.schema();
    BaseConvert::requireObject(object, s.className);
    // Fields are stored one by one, so a throw at the third leaves the first two already changed.
    for (const FieldInfo& f : s.fields)
        if (f.readsJson()) f.set(r, valueFromJson(f.kind, f.flags, BaseConvert::member(object, f.jsonKey), f.jsonKey));
}

FieldValue RecordFields::valueFromJson(FieldKind kind, unsigned flags, const Json* value, std::string_view key) {
    if (!(flags & FieldFlag::Required)) return fieldValueFromJson(kind, value, key);
    if (!value || value->is_null()) BaseConvert::typeError(key, "a value", value ? *value : Json());
    switch (kind) {
        case FieldKind::Text:
        case FieldKind::OptText:
            if (!value->is_string()) BaseConvert::typeError(key, "a string", *value);
            return value->get<std::string>();
        case FieldKind::Int:
        case FieldKind::OptInt: {
            // A float counts as whole when truncation leaves it equal: 3.0 passes, 3.5 is refused.
            bool whole = value->is_number_integer() ||
                         (value->is_number_float() && std::trunc(value->get<double>()) == value->get<double>());
            if (!whole) BaseConvert::typeError(key, "an integer", *value);
            return BaseConvert::toInt(value, key);
        }
        default: return fieldValueFromJson(kind, value, key);
    }
}

Json RecordFields::parse(std::string_view text, std::string_view what) {
    if (std::string refused = jsonDepthError(text, what); !refused.empty()) throw TypeError(refused);
    try {
        return Json::parse(text);
    } catch (const Json::parse_error& e) {
        // The parser's own message can quote the input, so only the byte position is passed on.
        throw TypeError(std::string(what) + ": invalid JSON at byte " + std::to_string(e.byte));
    }
}

}  // namespace neska
