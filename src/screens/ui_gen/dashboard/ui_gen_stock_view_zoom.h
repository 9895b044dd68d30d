#pragma once

#include <string>

#include "screens/simple_form_generator/gen_list_form.h"

namespace neska {

// Holds the place of a future view of back orders by size; reached only by its name.
class UiGenStockViewZoom : public GenListForm {
public:
    static inline const std::string kTableName = "StockViewZoom";

    UiGenStockViewZoom();

    Task<std::string> genFormGetTitle(GenRequest r) override;
    Task<GenControls> genFormGetControls(GenRequest r) override;
};

}  // namespace neska
