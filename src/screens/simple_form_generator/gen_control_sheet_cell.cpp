#include "screens/simple_form_generator/gen_control_sheet_cell.h"

namespace neska {

SheetCell sheetCellOf(GenControlPtr control) {
    if (!control) return SheetCell();
    return SheetCell(SheetCell::Control(std::make_shared<const GenControlSheetCell>(std::move(control))));
}

GenControlPtr genControlOf(const SheetCell& cell) {
    if (!cell.isControl()) return nullptr;
    const auto* wrapped = dynamic_cast<const GenControlSheetCell*>(&cell.asControl());
    return wrapped ? wrapped->control() : nullptr;
}

}  // namespace neska
