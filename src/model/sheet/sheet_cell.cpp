/*
 * Converts sheet cells to and from DynValue and prints them with their kind. Both conversions and
 * the printer work on the variant v_, picking the kind by type or by index. The trip through
 * DynValue does not keep controls: such a cell comes back as text, its label.
 */
#include "model/sheet/sheet_cell.h"

#include <ostream>

#include "base/tools/numeric_tools.h"

namespace neska {

SheetCell::SheetCell(const DynValue& value) {
    std::visit(
        [this](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            // An empty value assigns nothing, so v_ keeps its first alternative, monostate.
            if constexpr (!std::is_same_v<T, std::monostate>) v_ = v;
        },
        value.variant());
}

DynValue SheetCell::toDynValue() const {
    return std::visit(
        [](const auto& v) -> DynValue {
            using T = std::decay_t<decltype(v)>;
            // The pointer is followed unchecked because the constructor turns a null control into
            // an empty cell.
            if constexpr (std::is_same_v<T, std::monostate>) return DynValue();
            else if constexpr (std::is_same_v<T, Control>) return DynValue(v->label());
            else return DynValue(v);
        },
        v_);
}

const char* SheetCell::typeName() const {
    // The numbers are positions in SheetCell::Variant, so a kind added or moved there must be
    // matched here.
    switch (v_.index()) {
        case 1: return "bool";
        case 2: return "int";
        case 3: return "double";
        case 4: return "String";
        case 5: return "DateTime";
        case 6: return "GenControl";
        default: return "Null";
    }
}

void PrintTo(const SheetCell& cell, std::ostream* os) {
    *os << cell.typeName();
    if (cell.isString()) *os << " \"" << cell.asString() << '"';
    else if (cell.isInt()) *os << ' ' << cell.asInt();
    else if (cell.isDouble()) *os << ' ' << NumericTools::formatShortest(cell.asDouble());
    else if (cell.isBool()) *os << (cell.asBool() ? " true" : " false");
    else if (cell.isDateTime()) *os << ' ' << cell.asDateTime().toIso8601();
    else if (cell.isControl()) *os << ' ' << cell.asControl().fieldName() << '-' << cell.asControl().label();
}

}  // namespace neska
