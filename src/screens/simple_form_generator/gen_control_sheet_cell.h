#pragma once

#include "model/sheet/sheet_cell.h"
#include "screens/simple_form_generator/gen_control.h"

namespace neska {

// A control shown in a sheet cell: the sheet reads its label and fieldName, the viewer gets the
// control back to draw it.
class GenControlSheetCell final : public SheetControl {
public:
    explicit GenControlSheetCell(GenControlPtr control) : control_(std::move(control)) {}
    std::string label() const override { return control_ ? control_->label : std::string(); }
    std::string fieldName() const override { return control_ ? control_->fieldName : std::string(); }
    const GenControlPtr& control() const { return control_; }

private:
    GenControlPtr control_;
};

// The cell of a control; an empty cell for none.
SheetCell sheetCellOf(GenControlPtr control);
// The control of a cell made by sheetCellOf; null for any other cell.
GenControlPtr genControlOf(const SheetCell& cell);

}  // namespace neska
