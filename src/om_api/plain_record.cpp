#include "om_api/plain_record.h"

#include <cmath>

#include "om_api/plain_record_json.h"

namespace neska {

std::string plainSetRefusal(std::string_view className, std::string_view property, const FieldKind* kind) {
    if (!kind) return "Field '" + std::string(property) + "' not found in " + std::string(className);
    return "Field '" + std::string(property) + "' of " + std::string(className) + " takes a " + fieldKindName(*kind);
}

FieldValue readPlainValue(FieldKind kind, unsigned flags, const Json* value, std::string_view key) {
    if (!(flags & PlainFlag::Required)) return fieldValueFromJson(kind, value, key);
    if (!value || value->is_null()) BaseConvert::typeError(key, "a value", value ? *value : Json());
    switch (kind) {
        case FieldKind::Text:
        case FieldKind::OptText:
            if (!value->is_string()) BaseConvert::typeError(key, "a string", *value);
            return value->get<std::string>();
        case FieldKind::Int:
        case FieldKind::OptInt: {
            bool whole = value->is_number_integer() ||
                         (value->is_number_float() && std::trunc(value->get<double>()) == value->get<double>());
            if (!whole) BaseConvert::typeError(key, "an integer", *value);
            return BaseConvert::toInt(value, key);
        }
        default: return fieldValueFromJson(kind, value, key);
    }
}

Json parsePlainJson(std::string_view text, std::string_view className) {
    try {
        return Json::parse(text);
    } catch (const Json::parse_error& e) {
        throw TypeError(std::string(className) + ": invalid JSON at byte " + std::to_string(e.byte));
    }
}

}  // namespace neska
