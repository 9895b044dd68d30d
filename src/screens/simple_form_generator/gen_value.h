#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <variant>

#include "base/tools/date_time.h"
#include "base/tools/dyn_value.h"
#include "screens/simple_form_generator/gen_style.h"

namespace neska {

// The value of a button field. Two values are equal when their flags are.
struct ButtonValue {
    bool isSelected = false;

    bool operator==(const ButtonValue&) const = default;
    std::size_t hash() const;
    // "selected" when selected, "" otherwise.
    std::string toString() const;
};

// The value of the tiny choice button of a row of choices: never selected, all values equal.
struct TinyButtonValue {
    bool isSelected() const { return false; }
    bool operator==(const TinyButtonValue&) const { return true; }
    std::string toString() const { return ""; }
};

// The map form of a chart's data (key "type": "pie" or "line"); defined in chart_map.h, so that
// the JSON header stays out of the control's.
struct ChartMap;
using ChartMapPtr = std::shared_ptr<const ChartMap>;

// What a control's value, initial value and previous value hold: the kinds of DynValue, a button
// value, an icon, or a chart's data map.
class GenValue {
public:
    using Variant = std::variant<std::monostate, bool, std::int64_t, double, std::string, DateTime, ButtonValue, GenIcon,
                                 ChartMapPtr>;

    GenValue() = default;
    GenValue(const DynValue& v);
    GenValue(std::nullopt_t) {}
    GenValue(bool b) : v_(b) {}
    GenValue(int i) : v_(static_cast<std::int64_t>(i)) {}
    GenValue(long i) : v_(static_cast<std::int64_t>(i)) {}
    GenValue(long long i) : v_(static_cast<std::int64_t>(i)) {}
    GenValue(double d) : v_(d) {}
    GenValue(const char* s) : v_(std::string(s)) {}
    GenValue(std::string s) : v_(std::move(s)) {}
    GenValue(const DateTime& d) : v_(d) {}
    GenValue(ButtonValue b) : v_(b) {}
    GenValue(GenIcon icon) : v_(std::move(icon)) {}
    GenValue(ChartMapPtr chart) : v_(std::move(chart)) {}

    bool isNull() const { return std::holds_alternative<std::monostate>(v_); }
    template <typename T>
    bool is() const {
        return std::holds_alternative<T>(v_);
    }
    template <typename T>
    const T& get() const {
        return std::get<T>(v_);
    }
    // The value as a DynValue; a button value, an icon or a chart map gives null.
    DynValue toDyn() const;
    // The text form: "null" for no value, true/false, the number (a whole double with ".0"), the
    // text, the date-time's text, the button value's text, the icon's name, the chart map's JSON.
    std::string toText() const;

    const Variant& variant() const { return v_; }
    // Chart maps compare by content.
    bool operator==(const GenValue& o) const;

private:
    Variant v_;
};

}  // namespace neska
