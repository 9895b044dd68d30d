#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "base/tools/date_time.h"

namespace neska {

// A value of one of the few kinds that texts, rows and sheets are built from:
// nothing, a boolean, an integer, a decimal, a text or a date-time.
// Constructors keep a C string from turning into a boolean.
class DynValue {
public:
    using Variant = std::variant<std::monostate, bool, int64_t, double, std::string, DateTime>;

    DynValue() = default;
    DynValue(std::nullopt_t) {}
    DynValue(bool b) : v_(b) {}
    DynValue(int i) : v_(static_cast<int64_t>(i)) {}
    DynValue(long i) : v_(static_cast<int64_t>(i)) {}
    DynValue(long long i) : v_(static_cast<int64_t>(i)) {}
    DynValue(unsigned i) : v_(static_cast<int64_t>(i)) {}
    DynValue(double d) : v_(d) {}
    DynValue(const char* s) : v_(std::string(s)) {}
    DynValue(std::string s) : v_(std::move(s)) {}
    DynValue(std::string_view s) : v_(std::string(s)) {}
    DynValue(const DateTime& d) : v_(d) {}
    template <typename T>
    DynValue(const std::optional<T>& o) {
        if (o) *this = DynValue(*o);
    }

    bool isNull() const { return std::holds_alternative<std::monostate>(v_); }
    bool isBool() const { return std::holds_alternative<bool>(v_); }
    bool isInt() const { return std::holds_alternative<int64_t>(v_); }
    bool isDouble() const { return std::holds_alternative<double>(v_); }
    bool isString() const { return std::holds_alternative<std::string>(v_); }
    bool isDateTime() const { return std::holds_alternative<DateTime>(v_); }

    bool asBool() const { return std::get<bool>(v_); }
    int64_t asInt() const { return std::get<int64_t>(v_); }
    double asDouble() const { return std::get<double>(v_); }
    const std::string& asString() const { return std::get<std::string>(v_); }
    const DateTime& asDateTime() const { return std::get<DateTime>(v_); }

    const Variant& variant() const { return v_; }
    bool operator==(const DynValue& o) const { return v_ == o.v_; }

private:
    Variant v_;
};

}  // namespace neska
