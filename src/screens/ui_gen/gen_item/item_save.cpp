// Saving the item form and its colour sub-form, with the plug-in hooks of the table; the grid
// controls of the main form, the edit-colours button and the colour sub-form itself.

#include <optional>
#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>


#include "base/services/log_service.h"
#include "base/services/translation_service.h"
#include "base/tools/dyn_value.h"
#include "screens/ui_gen/plugin/hooks/plugin_hooks.h"
#include "logic/services/use.h"
#include "model/om_api/color.h"
#include "model/om_api/item.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/gen_item/item.h"
#include "screens/ui_gen/gen_item/item_form.h"
#include "screens/ui_gen/ui_tools.h"
#include "store/dao_client/color_ldao.h"
#include "store/dao_client/item_ldao.h"

namespace neska {

namespace {

// The codes of the colours the item has chosen, exactly as its colour list holds them.
std::set<std::string> itemSaveChosenCodes(const Item& item) {
    std::set<std::string> codes;
    // No result from getColors gives the same empty set as an item without chosen colours, so both
    // callers treat the two cases alike.
    if (std::optional<std::vector<ItemColor>> colors = ItemLDAO::getColors(item))
        for (const ItemColor& c : *colors) codes.insert(c.colorId);
    return codes;
}

std::string itemSaveColorName(const Color& color) { return color.names.empty() ? std::string() : color.names.front(); }

// The colour list from the switches, in the grid's order. A colour without a switch among the
// controls (added to the grid while the sub-form was open) keeps its stored choice.
std::string itemSaveColors(const GenControls& controls, Item& item) {
    // An empty return means success. Without a colour grid, or with a grid that has no colours,
    // item.colorList keeps its stored value.
    if (item.colorGridId.empty()) return {};
    Result<std::vector<Color>> colors = ColorLDAO::getList(item.colorGridId);
    if (!colors.ok()) return colors.error();
    if (colors->empty()) return {};
    // Has to be read before item.colorList is replaced at the end, because it supplies the stored
    // choice for colours without a switch.
    const std::set<std::string> chosen = itemSaveChosenCodes(item);
    std::string list;
    // Only the grid's colours are walked, so a stored code that is no longer in the grid drops out
    // of the list on saving.
    for (const Color& color : colors.value()) {
        GenControlPtr c = UiTools::getControl(controls, UiGenItemForm::colorSwitchName(color.colorId));
        // A switch that exists decides alone, and a value that is not a bool counts as off. The
        // stored choice matters only when there is no switch.
        const bool on = c ? (c->value.is<bool>() && c->value.get<bool>()) : chosen.count(color.colorId) > 0;
        if (!on) continue;
        // Entries are separated by a line break with none at the end. Code "R", name "Red" and rgb
        // 255 give "R-Red-255". With every switch off the list becomes an empty string.
        if (!list.empty()) list += "\r\n";
        list += color.colorId + "-" + itemSaveColorName(color) + "-" + std::to_string(color.rgb);
    }
    item.colorList = list;
    return {};
}

}  // namespace

// The sub-form builder and itemSaveColors both take the name from here, so a switch is found again
// on saving: code "RED" gives "color[RED".
std::string UiGenItemForm::colorSwitchName(const std::string& colorId) { return "color[" + colorId; }

// Returns the item's id, or 0 with the reason in lastError. The order is: ask the plug-ins, load
// or create the item, lay the form over it, ask the plug-ins again with the finished item, then
// store it.
Task<std::int64_t> UiGenItem::genFormSave(GenRequest r) {
    LogService::debugPrint(">>>>>>>>> genFormSave: objectId=" + std::to_string(r.objectId) + ", subForm=" + r.subForm);
    if (std::string refused = co_await PluginHooks::callCanSave(tableName, r.controls, r.objectId); !refused.empty()) {
        lastError = std::move(refused);
        co_return 0;
    }
    // From here an empty lastError means no error so far; the shared check after the sub-form
    // branches relies on it.
    lastError.clear();
    GenControlPtr idControl = UiTools::getControl(r.controls, "id");
    if (!idControl) {
        lastError = "ERROR genFormSave: the control 'id' does not exist";
        co_return 0;
    }
    const std::int64_t id = Field::integerGetControl(*idControl, "id");

    DicItem dic;
    Item item;
    // An existing item is loaded in full first, so that saving the colour sub-form changes its
    // colour list and keeps the rest. A failed read and a missing record are separate errors.
    if (id != 0) {
        Result<std::optional<Item>> found = ItemLDAO::get(id);
        if (!found.ok()) {
            lastError = found.error();
            co_return 0;
        }
        if (!found.value()) {
            lastError = "ERROR genFormSave: the item id " + std::to_string(id) + " does not exist";
            co_return 0;
        }
        item = std::move(*found.value());
    } else {
        Result<Item> made = ItemLDAO::create();
        if (!made.ok()) {
            lastError = made.error();
            co_return 0;
        }
        item = std::move(made).value();
        // The code is read ahead of the other fields because the check for a duplicate needs it
        // before anything is stored. A missing control or a value that is not text gives an empty
        // code, which is looked up like any other.
        FieldDictionary codeReader(dic, &item);
        std::optional<FieldValue> code = codeReader.getValueControl(r.controls, "itemId");
        item.itemId = code && std::holds_alternative<std::string>(*code) ? std::get<std::string>(*code) : std::string();
        Result<std::optional<Item>> taken = ItemLDAO::getByItemId(item.itemId);
        if (!taken.ok()) {
            lastError = taken.error();
            co_return 0;
        }
        if (taken.value()) {
            lastError = TS::lArgs("526^ERROR: the item code '{0}' already exists", {DynValue(item.itemId)});
            co_return 0;
        }
    }

    // The sub-form's controls hold colour switches rather than the item's fields, so the two kinds
    // of form are saved by different routes. An unknown sub-form name is an error.
    if (r.subForm == kSubFormColors) {
        lastError = itemSaveColors(r.controls, item);
        LogService::debugPrint("colors: " + item.colorList.value_or(""));
    } else if (!r.subForm.empty()) {
        lastError = "ERROR genSave: unknown subForm " + r.subForm;
    } else {
        FieldDictionary fields(dic, &item);
        lastError = fields.saveControlsToObj(r.controls);
    }
    if (!lastError.empty()) co_return 0;

    // Unlike the first hook, this one receives the item as JSON with the form's values already in
    // it. A refusal here leaves the store unchanged.
    if (std::string refused = co_await PluginHooks::callBeforeSave(tableName, r.controls, item.toJsonText());
        !refused.empty()) {
        lastError = std::move(refused);
        co_return 0;
    }
    lastError = ItemLDAO::save(item);
    if (!lastError.empty()) co_return 0;
    // Writes the id back into the form's own control, so a second save from the same controls
    // finds a nonzero id and updates the item instead of creating another.
    idControl->value = std::to_string(item.id);
    co_return item.id;
}

void UiGenItemForm::controlsSizeAndColor(GenControls& controls, const ItemFormStatePtr& state) {
    FieldDictionary& f = state->fields;
    // Opens a group that finishStick closes below, so the two calls must stay paired around the
    // size and colour grid controls. The edit-colours button comes after the close and stays
    // outside the group.
    Field::beginStick(controls);
    if (Use::get("SIZE")) {
        FieldDictionary::ControlIfArgs args;
        // The lambda holds its own shared pointer to the state, which keeps the state alive for as
        // long as the control can be validated.
        args.validate = itemFormValidate(
            [state](const GenControls& c) { return UiGenItemForm::validateSizeGridId(c, state, false); });
        for (GenControlPtr& c : f.controlIf("sizeGridId", std::move(args))) controls.push_back(std::move(c));
    }
    if (Use::get("COLOR")) {
        FieldDictionary::ControlIfArgs args;
        args.validate = itemFormValidate([](const GenControls& c) { return UiGenItemForm::validateColorGridId(c); });
        for (GenControlPtr& c : f.controlIf("colorGridId", std::move(args))) controls.push_back(std::move(c));
    }
    Field::finishStick(controls);
    if (Use::get("COLOR")) {
        // The button goes in first, so the validation that follows runs over a list that already
        // holds it. That call's result is dropped on purpose.
        addButtonEditColors(controls, state);
        (void)validateColorGridId(controls);
    }
}

std::string UiGenItemForm::labelButtonColors(const Item& item) {
    std::optional<std::vector<ItemColor>> colors = ItemLDAO::getColors(item);
    // No result and an empty list both fall back to the general text; otherwise the label is the
    // chosen codes, such as "RED, BLUE".
    if (!colors || colors->empty()) return TS::l("552^Edit colors");
    std::string label;
    for (const ItemColor& c : *colors) {
        if (!label.empty()) label += ", ";
        label += c.colorId;
    }
    return label;
}

namespace {

Task<std::optional<std::string>> itemSaveRefreshColors(std::weak_ptr<GenControl> button, Item item,
                                                       std::int64_t id) {
    // Reads the item again because the sub-form may have changed its colours. If the read fails or
    // the record is gone, the label is built from the copy taken when the button was made.
    Result<std::optional<Item>> found = ItemLDAO::get(id);
    if (found.ok() && found.value()) item = std::move(*found.value());
    if (std::shared_ptr<GenControl> c = button.lock()) c->label = UiGenItemForm::labelButtonColors(item);
    co_return std::string();
}

}  // namespace

void UiGenItemForm::addButtonEditColors(GenControls& controls, const ItemFormStatePtr& state) {
    GenControlPtr button = GenControl::buttonSubForm(labelButtonColors(state->item), UiGenItem::kSubFormColors, {});
    button->fieldName = "editColors";
    button->isVisible = !state->item.colorGridId.empty();
    // The refresh function is stored in the button itself, so a shared pointer captured there
    // would keep the button alive for ever.
    std::weak_ptr<GenControl> weak = button;
    const Item item = state->item;
    button->refresh = [weak, item](std::int64_t id) { return itemSaveRefreshColors(weak, item, id); };
    controls.push_back(std::move(button));
}

GenControls UiGenItemForm::colorsFormControls(const Item& item) {
    GenControls controls;
    // The id control comes first on every path, including the early returns, since genFormSave
    // refuses a form without a control named "id".
    controls.push_back(controlId(item, true));
    if (item.colorGridId.empty()) {
        controls.push_back(Field::textControl(TS::l("3764^This item does not have colors")));
        return controls;
    }
    const std::string firstName = item.names.empty() ? std::string() : item.names.front();
    controls.push_back(Field::textControl("Select the colors for the item\n  " + item.itemId + "\n  " + firstName));
    Result<std::vector<Color>> colors = ColorLDAO::getList(item.colorGridId);
    if (!colors.ok()) {
        controls.push_back(GenListForm::getErrorControls(colors.error()).front());
        return controls;
    }
    if (colors->empty()) {
        controls.push_back(Field::textControl(TS::lArgs("3765^No colors defined for the color grid {0}", {DynValue(item.colorGridId)})));
        return controls;
    }
    // One switch per colour of the grid, in the grid's order, switched on when the item's stored
    // list holds its code.
    const std::set<std::string> chosen = itemSaveChosenCodes(item);
    for (const Color& color : colors.value()) {
        const bool on = chosen.count(color.colorId) > 0;
        controls.push_back(Field::booleanControl(on, colorSwitchName(color.colorId),
                                                 color.colorId + " - " + itemSaveColorName(color)));
    }
    return controls;
}

}  // namespace neska
