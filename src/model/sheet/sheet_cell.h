#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/tools/date_time.h"
#include "base/tools/dyn_value.h"

namespace neska {

// A control shown in a sheet cell. The sheet only reads its label and fieldName; the screens
// wrap their own control in it (screens/simple_form_generator/gen_control_sheet_cell.h). It lives in
// memory only: a stored sheet keeps the label as text.
class SheetControl {
public:
    virtual ~SheetControl() = default;
    virtual std::string label() const = 0;
    virtual std::string fieldName() const = 0;
};

// One cell of a sheet: nothing, a boolean, an integer, a decimal, a text, a date-time or a
// control. Made from anything a DynValue is made from, so rows read as they did before controls.
class SheetCell {
public:
    using Control = std::shared_ptr<const SheetControl>;
    using Variant = std::variant<std::monostate, bool, int64_t, double, std::string, DateTime, Control>;

    SheetCell() = default;
    SheetCell(std::nullopt_t) {}
    SheetCell(bool b) : v_(b) {}
    SheetCell(int i) : v_(static_cast<int64_t>(i)) {}
    SheetCell(long i) : v_(static_cast<int64_t>(i)) {}
    SheetCell(long long i) : v_(static_cast<int64_t>(i)) {}
    SheetCell(unsigned i) : v_(static_cast<int64_t>(i)) {}
    SheetCell(double d) : v_(d) {}
    SheetCell(const char* s) : v_(std::string(s)) {}
    SheetCell(std::string s) : v_(std::move(s)) {}
    SheetCell(std::string_view s) : v_(std::string(s)) {}
    SheetCell(const DateTime& d) : v_(d) {}
    SheetCell(const DynValue& value);
    // A null pointer is an empty cell.
    SheetCell(Control control) {
        if (control) v_ = std::move(control);
    }
    template <typename T>
    SheetCell(const std::optional<T>& o) {
        if (o) *this = SheetCell(*o);
    }

    bool isNull() const { return std::holds_alternative<std::monostate>(v_); }
    bool isBool() const { return std::holds_alternative<bool>(v_); }
    bool isInt() const { return std::holds_alternative<int64_t>(v_); }
    bool isDouble() const { return std::holds_alternative<double>(v_); }
    bool isNumber() const { return isInt() || isDouble(); }
    bool isString() const { return std::holds_alternative<std::string>(v_); }
    bool isDateTime() const { return std::holds_alternative<DateTime>(v_); }
    bool isControl() const { return std::holds_alternative<Control>(v_); }

    bool asBool() const { return std::get<bool>(v_); }
    int64_t asInt() const { return std::get<int64_t>(v_); }
    double asDouble() const { return std::get<double>(v_); }
    const std::string& asString() const { return std::get<std::string>(v_); }
    const DateTime& asDateTime() const { return std::get<DateTime>(v_); }
    const SheetControl& asControl() const { return *std::get<Control>(v_); }
    const Control& control() const { return std::get<Control>(v_); }

    // The value for what knows no control (stores, exports): a control becomes its label.
    DynValue toDynValue() const;

    const Variant& variant() const { return v_; }
    // Controls are equal when they are the same control.
    bool operator==(const SheetCell& o) const { return v_ == o.v_; }

    // The kind's name in the messages: "Null", "bool", "int", "double", "String", "DateTime",
    // "GenControl".
    const char* typeName() const;

    friend void PrintTo(const SheetCell& cell, std::ostream* os);

private:
    Variant v_;
};

using SheetRow = std::vector<SheetCell>;

}  // namespace neska
