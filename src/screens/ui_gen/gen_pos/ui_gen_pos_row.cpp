/*
 * Turns one row of the current ticket into the controls of its edit form. The inherited row screen
 * resolves the ticket and the row first; then the row's item is read, and row and item together
 * decide which controls are laid out. The buttons and validators keep no state of their own: they
 * receive the current control list, write into it and finish by recomputing the amount from it. A
 * failed item or size read, or an exception, gives a list of error controls in place of the form.
 */
#include "screens/ui_gen/gen_pos/ui_gen_pos_row.h"

#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "base/services/log_service.h"
#include "base/services/translation_service.h"
#include "logic/services/use.h"
#include "model/om_api/batch_serial.h"
#include "model/om_api/doc.h"
#include "model/om_api/doc_row.h"
#include "model/om_api/item.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/field/field_row.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/item_ldao.h"

namespace neska {

namespace {

// Percent of a form row: the discount field at 30 plus four buttons at 15 make 90, and the
// quantity field at 30 plus two buttons make 60, so both rows stay under 100.
constexpr double kPosRowButtonWidth = 15;

// Wraps a ready string as the Task that button and validator callbacks must return. The string is
// taken by value so that the coroutine owns it, however late the task is run.
Task<std::string> posRowAnswer(std::string answer) { co_return answer; }

// The action is given the control list as it is when the button is pressed, not as it was when the
// form was built, so it works on unsaved edits.
GenControlPtr posRowSmallButton(const std::string& label, std::function<std::string(const GenControls&)> action) {
    GenControlPtr button = GenControl::buttonFunction(
        label, [action = std::move(action)](GenControls list, PageRef) { return posRowAnswer(action(list)); },
        {.isSmall = true, .widthPercentage = kPosRowButtonWidth});
    return button;
}

// The batch or serial chosen in its list goes into the field.
GenControlPtr posRowChoice(const std::string& fieldName, const std::string& value, const Maps::CodeLabels& choices) {
    // The label is left empty because the caller puts a heading text control just before the
    // choices.
    GenControlPtr choice = GenControl::dropdown(fieldName, "",
                                                {.dropdownDisplayControl = GenDropdownDisplay::name,
                                                 .dropdownDisplayList = GenDropdownDisplay::name,
                                                 .dropdownItems = Field::Items(choices.begin(), choices.end()),
                                                 .initialValue = value,
                                                 .isButtons = true,
                                                 .labelWidth = 0,
                                                 .willShow = true});
    return choice;
}

}  // namespace

UiGenPosRow::UiGenPosRow() : UiGenDocRow(GenListForms::docRowPos) {}

// The three inputs are read from the controls and not from the row, so the amount follows what is
// typed before anything is saved. The list passed in must hold the quantity, price, discount and
// amount controls.
std::string UiGenPosRow::updateAmountPos(const GenControls& controls) {
    const double amount = DocRowLDAO::rowComputeAmount(FieldRow::qtyGet(controls), FieldRow::unitPriceGet(controls),
                                                       FieldRow::discountGet(controls));
    FieldRow::amountSet(controls, amount);
    return "{CMD:UPDATE_CONTROLS}";
}

// The discount has to be written first, since updateAmountPos reads it back from the same
// controls.
std::string UiGenPosRow::setDiscount(const GenControls& controls, double percentage) {
    FieldRow::discountSet(controls, percentage);
    return updateAmountPos(controls);
}

// The step is added to whatever the field holds now: starting from 1, two presses of "-" give 0
// and then -1.
std::string UiGenPosRow::stepQty(const GenControls& controls, double step) {
    FieldRow::qtySet(controls, FieldRow::qtyGet(controls) + step);
    return updateAmountPos(controls);
}

GenControls UiGenPosRow::getControlsPos(GenControlPtr held, const Doc&, const DocRow& row, const Item* item) {
    // Price, discount and quantity share this validator, so an edit of one of them recomputes the
    // amount from all three.
    const GenValidate amount = [](GenControls list, PageRef) { return posRowAnswer(updateAmountPos(list)); };
    GenControls controls;
    controls.push_back(std::move(held));

    GenControlPtr itemControl = FieldRow::item_idControl(false, item ? item->id : 0);
    itemControl->label = TS::l("285^Item");
    itemControl->isReadOnly = true;
    controls.push_back(std::move(itemControl));

    if (item && ItemLDAO::isSize(*item)) {
        Result<Maps::CodeLabels> sizes = ItemLDAO::getSizesMap(*item);
        // A failed read of the sizes discards the controls gathered so far and returns the error
        // in their place.
        if (!sizes.ok()) return getErrorControls(sizes.error());
        controls.push_back(Field::textControl(kSizesText));
        GenControlPtr size = posRowChoice(UiGenDocRow::kSizeId, row.size, sizes.value());
        // The buttons follow the grid (S, M, L), not the names' order.
        for (const auto& choice : sizes.value()) size->dropdownOrder.push_back(choice.first);
        controls.push_back(std::move(size));
    }
    if (item && ItemLDAO::isColor(*item)) {
        controls.push_back(Field::textControl(kColorsText));
        controls.push_back(posRowChoice(FieldRow::kColorId, row.colorId, ItemLDAO::getColorsMap(*item)));
    }
    if (item && ItemLDAO::isBatchSerial(*item) && Use::get("LOTSER")) {
        GenControlPtr batch = FieldRow::batchSerialChooserControl(row.batchSerialNumber);
        batch->isVisible = true;
        controls.push_back(std::move(batch));
    }

    GenControlPtr name = FieldRow::nameControl(false, row.name);
    name->label = TS::l("140^Name");
    controls.push_back(std::move(name));
    GenControlPtr price = FieldRow::unitPriceControl(false, row.unitPrice);
    price->label = TS::l("287^Unit price");
    price->validate = amount;
    controls.push_back(std::move(price));

    Field::beginRow(controls);
    GenControlPtr discount = FieldRow::discountControl(row.discountPc, {.isLabelWidth = false, .widthPercentage = 30});
    discount->label = TS::l("284^Discount");
    discount->validate = amount;
    controls.push_back(std::move(discount));
    // The cast gives "10%" where to_string on the double would give "10.000000%". Each button
    // captures its own percentage by value, and the 0 button removes a discount.
    for (const double pc : {0.0, 10.0, 20.0, 30.0})
        controls.push_back(posRowSmallButton(std::to_string(static_cast<int>(pc)) + "%",
                                             [pc](const GenControls& list) { return setDiscount(list, pc); }));
    Field::finishRow(controls, {.resizeWidthPc = false});

    Field::beginRow(controls);
    GenControlPtr qty = FieldRow::qtyControl(false, row.qty, 30);
    qty->label = TS::l("286^qty");
    qty->isButtons = false;
    qty->validate = amount;
    controls.push_back(std::move(qty));
    controls.push_back(posRowSmallButton("-", [](const GenControls& list) { return stepQty(list, -1); }));
    controls.push_back(posRowSmallButton("+", [](const GenControls& list) { return stepQty(list, 1); }));
    Field::finishRow(controls, {.resizeWidthPc = false});

    GenControlPtr amountControl = FieldRow::amountControl();
    amountControl->label = TS::l("281^Amount");
    amountControl->labelWidth = 0;
    controls.push_back(std::move(amountControl));

    // The save reads the VAT code and the comment back from the form: carried unseen, so that a
    // line keeps them.
    GenControlPtr vat = GenControl::dropdown(FieldRow::kVatCode, "",
                                             {.dropdownItems = std::map<std::string, std::string>{{row.vatCode, row.vatCode}},
                                              .initialValue = row.vatCode});
    vat->isVisible = false;
    controls.push_back(std::move(vat));
    GenControlPtr comment = FieldRow::commentControl(row.comment.value_or(""));
    comment->isVisible = false;
    controls.push_back(std::move(comment));

    Field::beginRow(controls);
    GenControlPtr save = GenControl::buttonSave();
    save->isSmall = true;
    controls.push_back(std::move(save));
    GenControlPtr remove = GenControl::buttonDelete();
    remove->isSmall = true;
    controls.push_back(std::move(remove));
    Field::finishRow(controls, {.resizeWidthPc = false});

    // The amount control was created without a value, so it is filled here, once the fields it is
    // computed from are in the list. The returned command is dropped because the form is only now
    // being built.
    updateAmountPos(controls);
    return controls;
}

Task<GenControls> UiGenPosRow::genFormGetControls(GenRequest r) {
    GenControls controls;
    try {
        // The row screen resolves the ticket, checks the ids and reads or makes the row.
        GenControls resolved = formGetControls(true, r.objectId, r.parentId, r.args);
        // The row is looked up only when the inherited screen left no error. Without a row or a
        // parent ticket, the controls that screen produced are returned unchanged.
        const std::optional<DocRow> row = lastError.empty() ? rowOf(resolved) : std::nullopt;
        if (!row || !parentDoc) co_return resolved;
        std::optional<Item> item;
        // A row without an item id is accepted, and so is an id that finds no item: both reach
        // getControlsPos as a null item, which leaves out sizes, colours and batch.
        if (!row->itemId.empty()) {
            Result<std::optional<Item>> found = ItemLDAO::getByItemIdSync(row->itemId);
            if (!found.ok()) co_return getErrorControls(found.error());
            item = std::move(found.value());
        }
        // Only the "row" control is kept from the resolved list. The item pointer refers to a
        // local variable, so getControlsPos may use it during the call but must not store it in a
        // callback.
        controls = getControlsPos(Field::getControl(resolved, kRow), *parentDoc, *row, item ? &*item : nullptr);
    } catch (const std::exception& e) {
        lastError = e.what();
        LogService::error(tableName + ".genFormGetControls: " + e.what());
        controls = getErrorControls(e.what());
    }
    co_return controls;
}

}  // namespace neska
