#pragma once

#include <string>

#include "screens/ui_gen/doc/ui_gen_doc_row.h"

namespace neska {

struct DocRow;
struct Item;

// The row form of the point of sale ("DocRowPos"): one line of the current ticket, its item fixed,
// sizes and colours as buttons, preset discounts and -/+ on the quantity. The row screen resolves
// the ticket and the row and saves them; this form only lays the controls out. Its validators
// write only into the controls: nothing of the row or the ticket changes before Save.
class UiGenPosRow : public UiGenDocRow {
public:
    UiGenPosRow();

    Task<GenControls> genFormGetControls(GenRequest r) override;

    // The form's controls for the row (held under the "row" control given) and its item, or none.
    static GenControls getControlsPos(GenControlPtr held, const Doc& ticket, const DocRow& row, const Item* item);
    // Quantity x unit price less the discount, into "rowAmount"; "{CMD:UPDATE_CONTROLS}".
    static std::string updateAmountPos(const GenControls& controls);
    // The discount buttons: the percentage into "rowDiscount", then the amount.
    static std::string setDiscount(const GenControls& controls, double percentage);
    // The -/+ buttons: the quantity one down or up (no lower bound: a return), then the amount.
    static std::string stepQty(const GenControls& controls, double step);

    static constexpr const char* kSizesText = "Sizes";
    static constexpr const char* kColorsText = "Colors";
};

}  // namespace neska
