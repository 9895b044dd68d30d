/*
 * Serves a form with a fixed title and a single explanations field, and loads no data: both
 * coroutines ignore their request and finish without waiting for anything.
 */
#include "screens/ui_gen/dashboard/ui_gen_stock_view_zoom.h"

#include <string>

#include "screens/ui_gen/field/field.h"

namespace neska {

UiGenStockViewZoom::UiGenStockViewZoom() : GenListForm(kTableName) {
    listSearch = true;
    listPreview = false;
    listAdd = true;
    listForm = true;
    listMaxWidth = 1000;
    formMaxWidth = 1000;
    formDelete = false;
    formSave = false;
}

Task<std::string> UiGenStockViewZoom::genFormGetTitle(GenRequest) { co_return std::string("Back orders by size"); }

Task<GenControls> UiGenStockViewZoom::genFormGetControls(GenRequest) {
    co_return GenControls{Field::explanations("Stock view zoom - TODO", "explanations")};
}

}  // namespace neska
