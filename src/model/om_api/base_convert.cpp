#include "model/om_api/base_convert.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "base/tools/string_tools.h"
#include "model/om_api/record_schema.h"

namespace neska {

namespace {

bool absent(const Json* v) { return v == nullptr || v->is_null(); }

int64_t numberToInt(const Json& v) {
    if (v.is_number_integer()) return v.is_number_unsigned() ? static_cast<int64_t>(v.get<uint64_t>()) : v.get<int64_t>();
    double d = v.get<double>();
    if (std::isnan(d)) return 0;
    if (d >= 9.2233720368547758e18) return std::numeric_limits<int64_t>::max();
    if (d <= -9.2233720368547758e18) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(std::trunc(d));
}

}  // namespace

const RecordSchema& BaseConvert::schema() const {
    static const RecordSchema s("BaseConvert", "", {}, false);
    return s;
}

void BaseConvert::typeError(std::string_view key, std::string_view expected, const Json& got) {
    std::string k = key.empty() ? std::string("value") : "key '" + std::string(key) + "'";
    throw TypeError("type error: " + k + " expects " + std::string(expected) + ", got " + got.type_name());
}

const Json* BaseConvert::member(const Json& object, std::string_view key) {
    if (!object.is_object()) return nullptr;
    auto it = object.find(std::string(key));
    return it == object.end() ? nullptr : &*it;
}

void BaseConvert::requireObject(const Json& value, std::string_view what) {
    if (!value.is_object()) typeError(what, "an object", value);
}

std::string BaseConvert::trimRight(std::string_view text) {
    // ASCII white space is the common case; other white space goes through the Unicode trim.
    size_t n = text.size();
    while (n > 0 && (text[n - 1] == ' ' || text[n - 1] == '\t' || text[n - 1] == '\n' || text[n - 1] == '\r' ||
                     text[n - 1] == '\f' || text[n - 1] == '\v'))
        --n;
    if (n > 0 && static_cast<unsigned char>(text[n - 1]) >= 0x80) return StringTools::trimRight(text.substr(0, n));
    return std::string(text.substr(0, n));
}

int64_t BaseConvert::toInt(const Json* v, std::string_view key) {
    if (absent(v)) return 0;
    if (!v->is_number()) typeError(key, "a number", *v);
    return numberToInt(*v);
}

double BaseConvert::toDouble(const Json* v, std::string_view key) {
    if (absent(v)) return 0.0;
    if (!v->is_number()) typeError(key, "a number", *v);
    return v->get<double>();
}

bool BaseConvert::toBool(const Json* v, std::string_view key) {
    if (absent(v)) return false;
    if (!v->is_boolean()) typeError(key, "a boolean", *v);
    return v->get<bool>();
}

std::optional<DateTime> BaseConvert::toDateTime(const Json* v, std::string_view key) {
    if (absent(v)) return std::nullopt;
    if (!v->is_string()) typeError(key, "a string", *v);
    return DateTime::parseIso8601(v->get_ref<const std::string&>());
}

std::optional<DateTime> BaseConvert::toDateTime(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    return DateTime::parseIso8601(*text);
}

std::string BaseConvert::toChars(const Json* v, std::string_view key) {
    if (absent(v)) return {};
    if (!v->is_string()) typeError(key, "a string", *v);
    return trimRight(v->get_ref<const std::string&>());
}

std::string BaseConvert::toChars(const std::optional<std::string>& text) { return text ? trimRight(*text) : std::string(); }

std::vector<std::string> BaseConvert::toListString(const Json* v, std::string_view key) {
    std::vector<std::string> out;
    if (absent(v)) return out;
    if (!v->is_array()) typeError(key, "an array", *v);
    out.reserve(v->size());
    for (const Json& e : *v) {
        if (e.is_null()) out.emplace_back();
        else if (e.is_string()) out.push_back(trimRight(e.get_ref<const std::string&>()));
        else typeError(key, "strings in its array", e);
    }
    return out;
}

std::vector<int64_t> BaseConvert::toListInt(const Json* v, std::string_view key) {
    std::vector<int64_t> out;
    if (absent(v)) return out;
    if (!v->is_array()) typeError(key, "an array", *v);
    out.reserve(v->size());
    for (const Json& e : *v) {
        if (!e.is_number()) typeError(key, "numbers in its array", e);
        out.push_back(numberToInt(e));
    }
    return out;
}

std::vector<double> BaseConvert::toListDouble(const Json* v, std::string_view key) {
    std::vector<double> out;
    if (absent(v)) return out;
    if (!v->is_array()) typeError(key, "an array", *v);
    out.reserve(v->size());
    for (const Json& e : *v) {
        if (!e.is_number()) typeError(key, "numbers in its array", e);
        out.push_back(e.get<double>());
    }
    return out;
}

std::vector<bool> BaseConvert::toListBool(const Json* v, std::string_view key) {
    std::vector<bool> out;
    if (absent(v)) return out;
    if (!v->is_array()) typeError(key, "an array", *v);
    out.reserve(v->size());
    for (const Json& e : *v) {
        if (!e.is_boolean()) typeError(key, "booleans in its array", e);
        out.push_back(e.get<bool>());
    }
    return out;
}

Json BaseConvert::dateToJson(const std::optional<DateTime>& value) {
    return value ? Json(value->toIso8601()) : Json(nullptr);
}

}  // namespace neska
