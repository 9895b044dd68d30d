#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "model/dictionary/tables/dic_item.h"
#include "model/om_api/item.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/ui_gen/field/field_dictionary.h"

namespace neska {

// The record a form was built over, with its dictionary: the validations of the form's controls
// share it (the size grid they choose changes it), and it goes with the controls.
struct ItemFormState {
    explicit ItemFormState(Item record) : item(std::move(record)) {}
    ItemFormState(const ItemFormState&) = delete;
    ItemFormState& operator=(const ItemFormState&) = delete;

    DicItem dic;
    Item item;
    FieldDictionary fields{dic, &item};
};
using ItemFormStatePtr = std::shared_ptr<ItemFormState>;

// The item form: its controls, in order, and the validations that answer command texts
// ("{CMD:UPDATE_CONTROLS}", "" for nothing, any other text is shown as the field's error).
// Controls of one price per item start with "-", those of prices per size with "+".
class UiGenItemForm {
public:
    static constexpr const char* kUpdate = "{CMD:UPDATE_CONTROLS}";

    // --- The form (item_form.cpp) ---

    // The "id" control: the local id (empty for a new item), read-only.
    static GenControlPtr controlId(const Item& item, bool isVisible);
    // The form of a local-only or DBF-bridged folder.
    static GenControls mainFormShort(const ItemFormStatePtr& state);
    // The full form, its forced validations run.
    static GenControls mainFormFull(const ItemFormStatePtr& state);

    static std::string validateItemId(const GenControls& controls);
    static std::string validateSupplierThirdPartyId(const GenControls& controls, const ItemFormStatePtr& state);
    static std::string validateSizeGridId(const GenControls& controls, const ItemFormStatePtr& state, bool isForced);
    static std::string validateColorGridId(const GenControls& controls);

    // --- Grids and colours (item_save.cpp) ---

    static void controlsSizeAndColor(GenControls& controls, const ItemFormStatePtr& state);
    static void addButtonEditColors(GenControls& controls, const ItemFormStatePtr& state);
    // "552^Edit colors", or the codes of the chosen colours joined by ", ".
    static std::string labelButtonColors(const Item& item);
    static GenControls colorsFormControls(const Item& item);
    // The field name of the switch of a colour: "color[" + its code.
    static std::string colorSwitchName(const std::string& colorId);

    // --- Prices (item_form_prices.cpp) ---

    static void controlsPrices(GenControls& controls, const ItemFormStatePtr& state);
    static void priceNoSize(GenControls& controls, const ItemFormStatePtr& state, bool showSale, bool showFinal);
    static void pricePerSize(GenControls& controls, const ItemFormStatePtr& state, bool showSale, bool showFinal);
    static void controlsSpecificPrice(GenControls& controls);
    // The currency of the purchase price: the supplier's, else the folder's. "" or why the
    // supplier could not be read.
    static std::string getPurchaseCurrency(const GenControls& controls, const ItemFormStatePtr& state,
                                           std::string& currency);
    static std::string setCurrencyPurchasePrice(const GenControls& controls, const ItemFormStatePtr& state);
    // fieldName "": always recomputed; else only when that control's value changed.
    static std::string validatePurchasePrice(const GenControls& controls, const ItemFormStatePtr& state,
                                             const std::string& fieldName);
    // Which price kinds the form shows: the options, else the sale journals. "" or why not.
    static std::string priceKinds(bool& showSale, bool& showFinal);
};

// A validate callback answering a text computed at once.
GenValidate itemFormValidate(std::function<std::string(const GenControls&)> run);

}  // namespace neska
