/*
 * Converts control values to and from DynValue, renders them as text and compares them. Each
 * conversion visits the held variant alternative, so the kind of a value decides its result.
 * Button values, icons and chart maps exist only on this side, and going through DynValue drops
 * them.
 */
#include "screens/simple_form_generator/gen_value.h"

#include <functional>

#include "base/tools/numeric_tools.h"
#include "screens/simple_form_generator/chart_map.h"

namespace neska {

// Hashes the one field that equality compares, so equal values hash alike.
std::size_t ButtonValue::hash() const { return std::hash<bool>{}(isSelected); }

std::string ButtonValue::toString() const { return isSelected ? "selected" : ""; }

GenValue::GenValue(const DynValue& v) {
    // Assigns whichever alternative is held, so each kind of DynValue must also be assignable to
    // Variant.
    std::visit([this](const auto& x) { v_ = x; }, v.variant());
}

DynValue GenValue::toDyn() const {
    return std::visit(
        [](const auto& x) -> DynValue {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, std::monostate> || std::is_same_v<T, ButtonValue> ||
                          std::is_same_v<T, GenIcon> || std::is_same_v<T, ChartMapPtr>)
                return DynValue();
            else
                return DynValue(x);
        },
        v_);
}

std::string GenValue::toText() const {
    return std::visit(
        [](const auto& x) -> std::string {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, std::monostate>) return "null";
            else if constexpr (std::is_same_v<T, bool>) return x ? "true" : "false";
            else if constexpr (std::is_same_v<T, std::int64_t>) return std::to_string(x);
            else if constexpr (std::is_same_v<T, double>) {
                // Texts with a point, an exponent or the n of "nan" and "inf" stay as they are; a
                // plain "5" becomes "5.0".
                std::string s = NumericTools::formatShortest(x);
                // A whole double keeps its ".0", as the screens' texts always showed it.
                if (s.find_first_of(".eEnN") == std::string::npos) s += ".0";
                return s;
            } else if constexpr (std::is_same_v<T, std::string>) return x;
            else if constexpr (std::is_same_v<T, DateTime>) return x.toIso8601();
            else if constexpr (std::is_same_v<T, ButtonValue>) return x.toString();
            else if constexpr (std::is_same_v<T, GenIcon>) return x.name;
            else return x ? x->map.dump() : "null";
        },
        v_);
}

bool GenValue::operator==(const GenValue& o) const {
    if (is<ChartMapPtr>() && o.is<ChartMapPtr>()) {
        const ChartMapPtr& a = get<ChartMapPtr>();
        const ChartMapPtr& b = o.get<ChartMapPtr>();
        // A null pointer equals only another null pointer; neither may be dereferenced below.
        if (!a || !b) return a == b;
        return a->map == b->map;
    }
    // Values of different kinds are unequal, so the integer 1 does not equal the double 1.0.
    return v_ == o.v_;
}

}  // namespace neska
