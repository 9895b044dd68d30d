// The row form: which document the row belongs to and the checks of the ids, the row read or
// made, the back-office controls and their validators, which keep the row carried by the "row"
// control and its amounts up to date while the user types. Nothing is stored before the save.

#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/services/log_service.h"
#include "base/services/translation_service.h"
#include "base/tools/numeric_tools.h"
#include "logic/services/count.h"
#include "logic/services/use.h"
#include "model/om_api/batch_serial.h"
#include "model/om_api/doc.h"
#include "model/om_api/journal.h"
#include "model/om_api/size_grid.h"
#include "model/om_api/third_party.h"
#include "screens/ui_gen/doc/ui_gen_doc_row.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/field/field_row.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/item_price_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/size_grid_ldao.h"

namespace neska {

namespace {

// Starts the messages composed by idMismatch and by most checks of formGetControls; errors that
// come from the store are passed on without it.
constexpr const char* kRowFormHead = "ERROR genFormGetControls: ";
// Field name of the control that opens the detail popup; detailSummary writes its text into that
// control.
constexpr const char* kPopupDetail = "popupDetailBegin";

// The answers of handlers that have nothing to wait for.
Task<std::string> rowFormReady(std::string text) { co_return text; }

// The item's local id that the caller preselects, 0 for none.
std::int64_t rowFormPreselected(const std::optional<GenArgs>& args) {
    if (!args) return 0;
    auto it = args->find("item_id");
    if (it == args->end()) return 0;
    // The argument may come as an integer, a double or a text. Text that is not a number gives 0,
    // which means that no item is preselected.
    const DynValue& v = it->second;
    if (v.isInt()) return v.asInt();
    if (v.isDouble()) return NumericTools::toInt(v.asDouble());
    if (v.isString()) return NumericTools::parseInt(v.asString()).value_or(0);
    return 0;
}

// Reads an id from a control value of whatever type it has. An empty or unreadable value gives 0,
// so for validateItem_id a blank control and a 0 are the same choice.
std::int64_t rowFormIdOf(const GenValue& v) {
    if (v.is<std::int64_t>()) return v.get<std::int64_t>();
    if (v.is<double>()) return static_cast<std::int64_t>(v.get<double>());
    if (v.is<std::string>()) return NumericTools::parseInt(v.get<std::string>()).value_or(0);
    return 0;
}

// Null stands both for a document without a journal and for a failed read, which is logged;
// callers have to check before using it.
std::shared_ptr<const Journal> rowFormJournal(const Doc& doc) {
    try {
        return doc.journal();
    } catch (const std::exception& e) {
        LogService::error("UiGenDocRowForm: journal of doc id " + std::to_string(doc.id) + ": " + e.what());
    }
    return nullptr;
}

// None can mean an empty code, an unknown code or a failed read, and only the last is logged. An
// empty code is answered without asking the store.
std::optional<Item> rowFormItemOf(const std::string& itemId) {
    if (itemId.empty()) return std::nullopt;
    Result<std::optional<Item>> item = ItemLDAO::getByItemIdSync(itemId);
    if (!item.ok()) {
        LogService::error("UiGenDocRowForm: item " + itemId + ": " + item.error());
        return std::nullopt;
    }
    return std::move(item.value());
}

// The number of size slots of the form: the folder's count, and never fewer than the item has.
int rowFormSlots(const Item* item) {
    // With sizes switched off there are no slots, even for an item that has sizes.
    if (!Use::get("SIZE")) return 0;
    std::int64_t n = Count::get("SIZE");
    if (item) {
        Result<std::optional<std::vector<std::string>>> sizes = ItemLDAO::getSizesSync(*item);
        // With a folder count of 5, an item of 8 sizes gets 8 slots and an item of 3 sizes still
        // gets 5. If the sizes cannot be read, the folder's count stands.
        if (sizes.ok() && sizes.value()) n = std::max<std::int64_t>(n, static_cast<std::int64_t>(sizes.value()->size()));
    }
    // The bound keeps a negative count from reaching the loop and caps the form at 100 slots,
    // which also makes the narrowing to int harmless.
    return static_cast<int>(std::clamp<std::int64_t>(n, 0, 100));
}

// The lists of a row may be shorter than the slots of the form; a slot beyond the end reads as 0.
double rowFormAt(const std::vector<double>& values, int i) {
    return i >= 0 && static_cast<std::size_t>(i) < values.size() ? values[static_cast<std::size_t>(i)] : 0.0;
}

// Writing a slot beyond the lists grows them.
void rowFormPut(std::vector<double>& values, int i, double value) {
    // For example, putting 5 at index 3 of a list holding just 2 gives 2, 0, 0, 5. A negative
    // index is ignored.
    if (i < 0) return;
    if (static_cast<std::size_t>(i) >= values.size()) values.resize(static_cast<std::size_t>(i) + 1, 0.0);
    values[static_cast<std::size_t>(i)] = value;
}

// Follows the journal's VAT setting as the row's card does, so that form and list show the same
// figure. Without a journal it is the amount without VAT.
double rowFormShownAmount(const Doc& doc, const DocRow& row) {
    const std::shared_ptr<const Journal> journal = rowFormJournal(doc);
    return journal && journal->isVatIncluded ? row.amountVatIncluded : row.amount;
}

// What the chosen item requires of the form. The defaults, all off, describe a row without an
// item.
struct RowFormItemFlags {
    bool colors = false;
    bool batch = false;
    bool serial = false;
    bool sizes = false;
    bool pricePerSize = false;
    std::vector<std::string> sizeNames;
    Maps::CodeLabels colorMap;
};

RowFormItemFlags rowFormFlagsOf(const Item* item) {
    RowFormItemFlags f;
    if (!item) return f;
    f.colors = ItemLDAO::isColor(*item);
    if (f.colors) f.colorMap = ItemLDAO::getColorsMap(*item);
    f.batch = ItemLDAO::isBatch(*item);
    f.serial = ItemLDAO::isSerial(*item);
    Result<std::optional<std::vector<std::string>>> names = ItemLDAO::getSizesSync(*item);
    if (names.ok() && names.value()) f.sizeNames = *names.value();
    // An item marked as sized but without readable size names is treated as unsized; otherwise the
    // form would lock the quantity and show no slot to type in.
    f.sizes = ItemLDAO::isSize(*item) && !f.sizeNames.empty();
    if (f.sizes) {
        Result<std::optional<SizeGrid>> grid = SizeGridLDAO::getBySizeGridId(item->sizeGridId);
        // One of the two flags is enough. A grid that is missing or cannot be read leaves a single
        // price for all sizes.
        f.pricePerSize = grid.ok() && grid.value() &&
                         (grid.value()->isPurchasePricePerSize || grid.value()->isSalePricePerSize);
    }
    return f;
}

// Adapts the existing controls to the item without adding or removing one. Each lookup is checked
// for null because the color, batch and size controls are created only when their option is
// switched on.
void rowFormVisibilities(const GenControls& controls, const RowFormItemFlags& f) {
    if (GenControlPtr color = Field::getControl(controls, FieldRow::kColorId)) {
        color->isVisible = f.colors;
        // The list is rebuilt for each item; without colors it holds one blank entry, so the codes
        // of the previous item do not linger.
        std::map<std::string, std::string> items;
        if (f.colors)
            for (const auto& [code, name] : f.colorMap) items.emplace(code, name);
        else
            items.emplace("", "");
        color->dropdownItems = std::move(items);
    }
    if (GenControlPtr batch = Field::getControl(controls, FieldRow::kBatchSerialNumber)) {
        batch->isVisible = f.batch || f.serial;
        // When an item has both flags, the batch label wins.
        if (batch->isVisible) batch->label = f.batch ? TS::l("136^Batch Nr") : TS::l("137^Serial Nr");
    }
    for (int i = 0;; ++i) {
        GenControlPtr qty = Field::getControl(controls, FieldRow::getFieldName(FieldRow::kQty, i));
        GenControlPtr price = Field::getControl(controls, FieldRow::getFieldName(FieldRow::kUnitPrice, i));
        // The slots are numbered from 0 without gaps, and the first missing quantity or price ends
        // the walk.
        if (!qty || !price) break;
        // With three size names and five slots, slots 0 to 2 are shown and 3 and 4 are hidden. A
        // size beyond the last slot has no control to show.
        const bool shown = f.sizes && static_cast<std::size_t>(i) < f.sizeNames.size();
        qty->isVisible = shown;
        price->isVisible = shown;
        if (shown) {
            qty->label = f.sizeNames[static_cast<std::size_t>(i)];
            qty->widthPercentage = 60;
            price->widthPercentage = 40;
            // Without prices per size the slot price is for reading only, and the row's single
            // unit price remains the one to type.
            price->isReadOnly = !f.pricePerSize;
        }
    }
    if (GenControlPtr qty = Field::getControl(controls, FieldRow::kQty)) {
        // For a sized item the quantities are entered in the slots, so the total is locked and
        // loses its buttons.
        qty->isReadOnly = f.sizes;
        qty->isButtons = !f.sizes;
    }
    if (GenControlPtr price = Field::getControl(controls, FieldRow::kUnitPrice)) {
        // The single price is locked only when the sizes carry their own prices; a sized item with
        // one price keeps it editable.
        price->isReadOnly = f.sizes && f.pricePerSize;
        price->isButtons = !price->isReadOnly;
    }
}

}  // namespace

// Puts the message in lastError, in the log and on the screen in one step. The message may be
// lastError itself, as in formGetControls; assigning a string to itself leaves it as it was.
GenControls UiGenDocRow::failForm(const std::string& message) {
    lastError = message;
    LogService::error(tableName + ".genFormGetControls: " + message);
    return getErrorControls(message);
}

// Checks from the cheapest to the dearest: the held document, the ids given, then the store. It
// uses isPos to name the parent form in the message, so isPos has to be set before the call.
bool UiGenDocRow::idMismatch(const Doc* doc, std::int64_t objectId, std::int64_t parentId) {
    if (!doc) {
        lastError = std::string(kRowFormHead) + "doc of parentForm (" + (isPos ? "UiGenPos.newDoc" : "UiGenDoc.doc") +
                    ") is null";
        return true;
    }
    if (parentId == 0 && objectId == 0) {
        lastError = std::string(kRowFormHead) + "the parentId or the objectId must be provided (not 0)";
        return true;
    }
    // Only a missing parentId is looked up through the row. When both ids are given, the row is
    // not read here; formGetControls later checks that it belongs to the document.
    if (parentId == 0) {
        Result<std::optional<DocRow>> row = DocRowLDAO::getSync(objectId);
        if (!row.ok()) {
            lastError = row.error();
            return true;
        }
        if (!row.value()) {
            lastError = std::string(kRowFormHead) + "Row id " + std::to_string(objectId) + " not found";
            return true;
        }
        parentId = row.value()->doc_id;
    }
    // The document also has to be found in the store; holding it in the parent form is not enough.
    Result<std::optional<Doc>> read = DocLDAO::getSync(parentId);
    if (!read.ok()) {
        lastError = read.error();
        return true;
    }
    if (!read.value()) {
        lastError = std::string(kRowFormHead) + "Doc id " + std::to_string(parentId) + " not found";
        return true;
    }
    // For example, if the parent form holds document 12 and the row belongs to document 15, the
    // editor is refused, since its edits would be computed against the wrong document.
    if (read.value()->id != doc->id) {
        lastError = std::string(kRowFormHead) + "doc.id " + std::to_string(doc->id) +
                    " in parent form does not match newDoc.id " + std::to_string(read.value()->id) +
                    " from objectId/parentId";
        return true;
    }
    return false;
}

std::optional<DocRow> UiGenDocRow::rowOf(const GenControls& controls) {
    DocRow* row = heldOf(controls);
    if (!row) return std::nullopt;
    // A copy, so the caller may keep it after the edited row has been let go; changes to it do not
    // reach the editor.
    return *row;
}

// Goes from the control to its key and from the key to the kept row. Null when the control is
// missing, does not hold text, or names a row no longer kept. The pointer is good only until
// another row is kept.
DocRow* UiGenDocRow::heldOf(const GenControls& controls) {
    const GenControlPtr control = Field::getControl(controls, kRow);
    if (!control || !control->value.is<std::string>()) return nullptr;
    return editedRow(control->value.get<std::string>());
}

// Opens the editor in a fixed order: check the held document against the ids, make or read the
// row, keep it under a key, then build the controls around that key.
GenControls UiGenDocRow::formGetControls(bool isPosForm, std::int64_t objectId, std::int64_t parentId,
                                         std::optional<GenArgs> args, bool isBtnSaveDelete) {
    lastError.clear();
    isPos = isPosForm;
    std::shared_ptr<Doc> form = DocRowParent::get(isPos ? DocRowParent::Role::pos : DocRowParent::Role::backOffice);
    if (idMismatch(form.get(), objectId, parentId)) return failForm(lastError);
    // Set only after the checks have passed, so a refused opening leaves the previous document in
    // place. The validators work on this member and not on a document of their own.
    parentDoc = form;
    const Doc& doc = *parentDoc;

    DocRow row;
    std::optional<Item> item;
    // Arguments describe a new row only; even an empty set of them is refused together with an
    // existing row.
    if (objectId != 0 && args) return failForm(std::string(kRowFormHead) + "if objectId is not 0, args must be null");
    if (objectId == 0) {
        const std::int64_t itemLocalId = rowFormPreselected(args);
        std::optional<Item> chosen;
        if (itemLocalId != 0) {
            Result<std::optional<Item>> found = ItemLDAO::get(itemLocalId);
            if (!found.ok()) return failForm(found.error());
            chosen = std::move(found.value());
        }
        // An item id that is not found is no failure: the form opens on a blank row of the
        // document, as if nothing had been preselected.
        if (chosen) {
            Result<DocRow> made = DocRowLDAO::createWithItemSizeColorBatchSerial(doc, *chosen, "", "", "");
            if (!made.ok()) return failForm(made.error());
            row = std::move(made.value());
            if (std::string e = DocRowLDAO::rowComputePriceDiscountVatAmounts(doc, &*chosen, row); !e.empty())
                return failForm(e);
            row.qty = 1;
            item = std::move(chosen);
        } else {
            Result<DocRow> made = DocRowLDAO::newWithDoc(doc);
            if (!made.ok()) return failForm(made.error());
            row = std::move(made.value());
        }
    } else {
        Result<std::optional<DocRow>> found = DocRowLDAO::get(objectId);
        if (!found.ok()) return failForm(found.error());
        // A row marked as deleted gets the same answer as one that does not exist.
        if (!found.value() || found.value()->deleted)
            return failForm(std::string(kRowFormHead) + "om.Row id " + std::to_string(objectId) + " not found");
        // A row of another document never opens over this one.
        if (found.value()->doc_id != doc.id)
            return failForm("ERROR: row id " + std::to_string(objectId) + " is not a row of doc id " +
                            std::to_string(doc.id));
        row = std::move(*found.value());
        // The item may be none when its code no longer resolves; the form opens all the same.
        item = rowFormItemOf(row.itemId);
    }
    // The editor keeps its own copy of the row. The local one only fills the controls below, while
    // the validators change the kept one, found again through the key.
    const std::string key = keepEditedRow(row);
    if (isPos) return getControlsPos(doc, row, item ? &*item : nullptr, key);
    return getControlsBackOffice(doc, row, key, isBtnSaveDelete);
}

Task<GenControls> UiGenDocRow::genFormGetControls(GenRequest r) {
    GenControls controls;
    try {
        // The screen's name decides which of the two forms is built; the Save and Delete buttons
        // stay at their default, shown.
        controls = formGetControls(tableName == GenListForms::docRowPos, r.objectId, r.parentId, r.args);
    } catch (const std::exception& e) {
        // Reading the store or building the controls may throw; the caller then gets the error
        // form and lastError is set.
        controls = failForm(e.what());
    }
    co_return controls;
}

// Builds the short ticket form. Unlike the back-office form it attaches no validators of this
// class, so typing here does not run the ones below.
GenControls UiGenDocRow::getControlsPos(const Doc& doc, const DocRow& row, const Item* item, const std::string& key) {
    GenControls controls;
    // An invisible separator carries the key of the edited row; without it heldOf finds nothing
    // and rowOf answers none.
    GenControlPtr held = Field::separator(kRow);
    held->isVisible = false;
    held->value = held->initialValue = held->previousValue = GenValue(key);
    controls.push_back(held);
    controls.push_back(FieldRow::item_idControl(true, item ? item->id : 0));
    controls.push_back(FieldRow::nameControl(true, row.name));
    controls.push_back(FieldRow::commentControl(row.comment.value_or("")));
    controls.push_back(FieldRow::unitPriceControl(true, row.unitPrice));
    controls.push_back(FieldRow::discountControl(row.discountPc));
    controls.push_back(FieldRow::vatCodeControl(doc));
    FieldRow::vatCodeSet(controls, row.vatCode);
    // The size choice is there only when sizes are switched on and the item has them. If the sizes
    // cannot be read the whole form fails, rather than letting the user go on without a size.
    if (item && Use::get("SIZE") && ItemLDAO::isSize(*item)) {
        Result<Maps::CodeLabels> sizes = ItemLDAO::getSizesMap(*item);
        if (!sizes.ok()) return failForm(sizes.error());
        Field::Items items(sizes->begin(), sizes->end());
        controls.push_back(Field::dropdownCodeControl(row.size, kSizeId, std::move(items), TS::l("470^Size")));
    }
    controls.push_back(FieldRow::qtyControl(true, row.qty, 100));
    if (item && ItemLDAO::isColor(*item)) controls.push_back(FieldRow::colorIdControl(row.colorId));
    if (item && ItemLDAO::isBatchSerial(*item))
        controls.push_back(FieldRow::batchSerialNumberControl(row.batchSerialNumber, {}, {}));
    return controls;
}

GenControls UiGenDocRow::getControlsBackOffice(const Doc& doc, const DocRow& row, const std::string& key,
                                               bool isBtnSaveDelete) {
    const std::optional<Item> item = rowFormItemOf(row.itemId);
    // The handlers live in the controls, so they hold the screen weakly and do not keep it alive.
    // Once it is gone they answer an empty text, meaning no change. shared_from_this needs a
    // screen owned by a shared_ptr and throws otherwise.
    std::weak_ptr<UiGenDocRow> weak = std::static_pointer_cast<UiGenDocRow>(shared_from_this());
    // Wraps a validator that takes nothing but the controls. The item validator has a second
    // parameter and the size validators need their index, so their types do not fit here and they
    // get lambdas of their own.
    const auto validator = [weak](std::string (UiGenDocRow::*handler)(const GenControls&)) -> GenValidate {
        return [weak, handler](GenControls list, PageRef) {
            std::shared_ptr<UiGenDocRow> screen = weak.lock();
            return rowFormReady(screen ? ((*screen).*handler)(list) : std::string());
        };
    };

    GenControls controls;
    GenControlPtr held = Field::separator(kRow);
    held->isVisible = false;
    held->value = held->initialValue = held->previousValue = GenValue(key);
    controls.push_back(held);
    controls.push_back(Field::stick());

    GenControlPtr itemControl = FieldRow::item_idControl(true, item ? item->id : 0);
    itemControl->validate = [weak](GenControls list, PageRef) {
        std::shared_ptr<UiGenDocRow> screen = weak.lock();
        return rowFormReady(screen ? screen->validateItem_id(list) : std::string());
    };
    controls.push_back(itemControl);
    if (Use::get("COLOR")) {
        GenControlPtr color = FieldRow::colorIdControl(row.colorId);
        // Starts hidden, like the batch and size controls; the forced validateItem_id near the end
        // shows what the item needs.
        color->isVisible = false;
        color->willShow = true;
        controls.push_back(std::move(color));
    }
    if (Use::get("LOTSER")) {
        GenControlPtr batch = FieldRow::batchSerialChooserControl(row.batchSerialNumber);
        batch->isVisible = false;
        controls.push_back(std::move(batch));
    }
    controls.push_back(FieldRow::nameControl(true, row.name));
    GenControlPtr price = FieldRow::unitPriceControl(true, row.unitPrice);
    price->validate = validator(&UiGenDocRow::validateUnitPrice);
    controls.push_back(std::move(price));
    GenControlPtr qty = FieldRow::qtyControl(true, row.qty, 100);
    qty->validate = validator(&UiGenDocRow::validateQty);
    controls.push_back(std::move(qty));
    // The number of slots is settled here. Choosing another item later only shows, hides and
    // relabels these controls.
    const int slotCount = rowFormSlots(item ? &*item : nullptr);
    for (int i = 0; i < slotCount; ++i) {
        Field::beginRow(controls);
        GenControlPtr sizeQty = FieldRow::qtyControl(true, rowFormAt(row.qtys, i), 55, i);
        // A provisional label, replaced by the size's name when rowFormVisibilities shows the
        // slot.
        sizeQty->label = TS::l("286^qty") + " " + std::to_string(i);
        sizeQty->isVisible = false;
        // The index is captured by value, so each slot's handler keeps its own number after the
        // loop has moved on.
        sizeQty->validate = [weak, i](GenControls list, PageRef) {
            std::shared_ptr<UiGenDocRow> screen = weak.lock();
            return rowFormReady(screen ? screen->validateSizeQty(list, i) : std::string());
        };
        controls.push_back(std::move(sizeQty));
        GenControlPtr sizePrice = FieldRow::unitPriceControl(false, rowFormAt(row.unitPrices, i), i);
        sizePrice->label = TS::l("288^€");
        sizePrice->labelWidth = 40;
        sizePrice->widthPercentage = 45;
        sizePrice->isVisible = false;
        sizePrice->validate = [weak, i](GenControls list, PageRef) {
            std::shared_ptr<UiGenDocRow> screen = weak.lock();
            return rowFormReady(screen ? screen->validateSizePrice(list, i) : std::string());
        };
        controls.push_back(std::move(sizePrice));
        Field::finishRow(controls, {.resizeWidthPc = false});
    }
    GenControlPtr discount = FieldRow::discountControl(row.discountPc);
    discount->validate = validator(&UiGenDocRow::validateDiscount);
    controls.push_back(std::move(discount));
    controls.push_back(FieldRow::amountControl());
    // The controls pushed from here to popupFormEnd make up the detail popup, so VAT and comment
    // have to stay between the two.
    controls.push_back(GenControl::popupFormBegin(
        kPopupDetail, "",
        {.initialValue = GenValue(std::string()),
         .labelWidth = 100,
         .validate = [](GenControls list, PageRef) -> Task<std::string> {
             // Called for its effect on the control list; the text it returns is not needed. It is
             // static, so this handler does without the screen.
             detailSummary(list);
             co_return std::string("{CMD:UPDATE_CONTROLS}");
         }}));
    GenControlPtr vat = FieldRow::vatCodeControl(doc);
    // Set before the move, which leaves the local pointer null. The VAT code is filled in
    // afterwards, once the control is in the list that vatCodeSet works on.
    vat->labelWidth = 0;
    controls.push_back(std::move(vat));
    FieldRow::vatCodeSet(controls, row.vatCode);
    GenControlPtr comment = FieldRow::commentControl(row.comment.value_or(""));
    comment->labelWidth = 0;
    controls.push_back(std::move(comment));
    GenControlPtr end = GenControl::popupFormEnd();
    end->fieldName = "popupDetailEnd";
    controls.push_back(std::move(end));

    // The item has not changed, so the call is forced: it shows the controls the item needs,
    // computes the amounts and writes the row into the form. It has to come after the row, item,
    // size and amount controls are in the list, since it reaches them through that list. Its
    // answer is not needed while the form is still being built.
    validateItem_id(controls, true);
    detailSummary(controls);
    controls.push_back(Field::stick());
    // A form embedded in the document editor leaves these out, as that editor has buttons of its
    // own.
    if (isBtnSaveDelete) {
        Field::beginRow(controls);
        GenControlPtr save = GenControl::buttonSave();
        save->isSmall = true;
        controls.push_back(std::move(save));
        GenControlPtr remove = GenControl::buttonDelete();
        remove->isSmall = true;
        controls.push_back(std::move(remove));
        Field::finishRow(controls);
    }
    return controls;
}

// Gathers what the popup hides into one line. With untranslated labels, code A and the comment
// gift, it reads "vat: A - comment: gift". It takes the values from the controls and not from the
// row, so it has to run after they are set.
std::string UiGenDocRow::detailSummary(const GenControls& controls) {
    const std::string summary = TS::l("134^vat") + ": " + FieldRow::vatCodeGet(controls) + " - " +
                                TS::l("135^comment") + ": " + FieldRow::commentGet(controls);
    Field::stringSet(controls, summary, kPopupDetail);
    return summary;
}

// Brings the kept row and then the controls in line with the chosen item. A real change resets
// what depended on the old item; a forced call without a change only refreshes the form around the
// row as it is.
std::string UiGenDocRow::validateItem_id(const GenControls& controls, bool force) {
    DocRow* row = heldOf(controls);
    if (!row) return "ERROR _validateItem_id: control 'row' holds no row";
    if (!parentDoc) return "ERROR _validateItem_id: parentDoc is null";
    const Doc& doc = *parentDoc;
    bool changed = false;
    std::int64_t chosen = 0;
    if (GenControlPtr c = Field::getControl(controls, FieldRow::kItem_id)) {
        const std::int64_t previous = rowFormIdOf(c->previousValue);
        chosen = rowFormIdOf(c->value);
        LogService::info("UiGenDocRowForm._itemChanged(controls): item_id previous value " + std::to_string(previous) +
                         ", value = " + std::to_string(chosen));
        // The new value becomes the previous one at once, so a second call with the same choice
        // finds no change and does not reset the row again.
        c->previousValue = c->value;
        changed = previous != chosen;
    } else {
        LogService::error("ERROR _validateItem_id: control 'rowItem_id' is null");
    }
    if (!changed && !force) return "";

    const std::shared_ptr<const Journal> journal = rowFormJournal(doc);
    std::optional<Item> item;
    if (changed) {
        if (chosen != 0) {
            // A choice that cannot be read or found leaves the item none, and the row's item code
            // is then emptied as if the choice had been cleared.
            Result<std::optional<Item>> found = ItemLDAO::getSync(chosen);
            if (found.ok()) item = std::move(found.value());
        }
        row->itemId = item ? item->itemId : std::string();
        // Batch, color and size belong to the item just replaced and would make no sense for the
        // new one.
        row->batchSerialNumber.clear();
        row->colorId.clear();
        row->size.clear();
        row->indexOfSize = 0;
        row->warehouseCode = item && journal ? journal->warehouseCode : std::string();
        // These two journal types also move goods to the third party, so the row takes that
        // party's warehouse as destination. For other types warehouseCodeTo is not touched.
        if (journal && (JournalLDAO::isTypeConsignment(journal->type) || JournalLDAO::isTypeStockTransfer(journal->type))) {
            std::shared_ptr<const ThirdParty> thirdParty;
            try {
                thirdParty = doc.thirdParty();
            } catch (const std::exception& e) {
                // A third party that cannot be read leaves the destination empty and the item
                // change goes on.
                LogService::error("UiGenDocRowForm._validateItem_id: " + std::string(e.what()));
            }
            row->warehouseCodeTo = item && thirdParty ? thirdParty->warehouseCode : std::string();
        }
    } else {
        item = rowFormItemOf(row->itemId);
    }
    // A stored row whose item code no longer resolves keeps its code: the user may still fix it.
    const std::string keptItemId = !changed && !item ? row->itemId : std::string();
    if (!keptItemId.empty())
        LogService::warning("_validateItem_id: item id " + keptItemId + " not found; the row keeps it");
    // A new item brings its first name. Without a change only an empty name is filled, so a name
    // the user edited survives reopening the row.
    if (item && (changed || row->name.empty()) && !item->names.empty()) {
        row->name = item->names.front();
        FieldRow::nameSet(controls, row->name);
    }
    const RowFormItemFlags flags = rowFormFlagsOf(item ? &*item : nullptr);
    rowFormVisibilities(controls, flags);
    // The quantity goes back to 1 only for an item without a color grid; for others the row keeps
    // the quantity it had.
    if (changed && item && item->colorGridId.empty()) row->qty = 1;
    // Discount, price and VAT are asked to start afresh only for a newly chosen item. Reopening a
    // stored row passes false, so the terms agreed on it are not replaced by the item's.
    const bool init = changed;
    // A failure is logged and the controls are still filled below from the row as it stands.
    if (std::string e = DocRowLDAO::rowComputePriceDiscountVatAmounts(
            doc, item ? &*item : nullptr, *row,
            DocRowLDAO::InitOptions{.initDiscount = init, .initPrice = init, .initVat = init});
        !e.empty())
        LogService::error("_validateItem_id: " + e);
    // The computation was given no item, so the code saved beforehand is put back after it.
    if (!keptItemId.empty()) row->itemId = keptItemId;
    // From here on data flows from the row to the controls, so the form shows what the computation
    // settled on and not what was typed before.
    FieldRow::colorIdSet(controls, row->colorId);
    FieldRow::batchSerialNumberSet(controls, row->batchSerialNumber);
    FieldRow::vatCodeSet(controls, row->vatCode);
    FieldRow::unitPriceSet(controls, row->unitPrice);
    FieldRow::qtySet(controls, row->qty);
    FieldRow::discountSet(controls, row->discountPc);
    // Needs all of these: a new item, a comment on it, and a journal that asks for copying. A
    // comment already on the row is then replaced.
    if (changed && item && item->comment && !item->comment->empty() && journal && journal->isItemCommentCopied) {
        row->comment = item->comment;
        FieldRow::commentSet(controls, *item->comment);
    }
    for (int i = 0;; ++i) {
        const bool hasQty = Field::getControl(controls, FieldRow::getFieldName(FieldRow::kQty, i)) != nullptr;
        const bool hasPrice = Field::getControl(controls, FieldRow::getFieldName(FieldRow::kUnitPrice, i)) != nullptr;
        // Stops only when both controls of a slot are missing, and each is set on its own; slots
        // the row has no value for show 0.
        if (!hasQty && !hasPrice) break;
        if (hasQty) FieldRow::qtysSet(controls, i, rowFormAt(row->qtys, i));
        if (hasPrice) FieldRow::unitPricesSet(controls, i, rowFormAt(row->unitPrices, i));
    }
    FieldRow::amountSet(controls, rowFormShownAmount(doc, *row));
    detailSummary(controls);
    return "{CMD:UPDATE_CONTROLS}";
}

// The last step shared by the quantity, price, discount and size validators, which change the row
// first. On an error it returns the message before any control is refreshed, while the row keeps
// the change already made.
std::string UiGenDocRow::updateAmount(const GenControls& controls, DocRow& row) {
    if (!parentDoc) return "ERROR updateAmount: parentDoc is null";
    const std::optional<Item> item = rowFormItemOf(row.itemId);
    if (std::string e = DocRowLDAO::updateAmount(*parentDoc, row, item ? &*item : nullptr); !e.empty()) return e;
    // The total is written back as well as the amount; for a sized item it is read-only, and this
    // is how it is refreshed after a slot changes.
    FieldRow::qtySet(controls, row.qty);
    FieldRow::amountSet(controls, rowFormShownAmount(*parentDoc, row));
    detailSummary(controls);
    return "{CMD:UPDATE_CONTROLS}";
}

std::string UiGenDocRow::validateQty(const GenControls& controls) {
    DocRow* row = heldOf(controls);
    if (!row) return "";
    const double qty = FieldRow::qtyGet(controls);
    // An unchanged quantity stops here, without a lookup of the item or a new computation.
    // Comparing the doubles exactly is enough to tell an untouched value.
    if (qty == row->qty) return "";
    row->qty = qty;
    return updateAmount(controls, *row);
}

std::string UiGenDocRow::validateUnitPrice(const GenControls& controls) {
    DocRow* row = heldOf(controls);
    if (!row) return "";
    // No comparison with the old price, as validateQty does for quantities: each call recomputes
    // the amounts and answers with an update.
    row->unitPrice = FieldRow::unitPriceGet(controls);
    return updateAmount(controls, *row);
}

std::string UiGenDocRow::validateDiscount(const GenControls& controls) {
    DocRow* row = heldOf(controls);
    if (!row) return "";
    // The percentage is stored as the control gives it; like the price, it is recomputed on each
    // call even if it is the same.
    row->discountPc = FieldRow::discountGet(controls);
    return updateAmount(controls, *row);
}

std::string UiGenDocRow::validateSizeQty(const GenControls& controls, int index) {
    DocRow* row = heldOf(controls);
    if (!row || index < 0) return "";
    const double qty = FieldRow::qtysGet(controls, index);
    // A slot missing from the row's list counts as 0, so leaving an empty slot at 0 is no change
    // and does not grow the list.
    if (qty == rowFormAt(row->qtys, index)) return "";
    rowFormPut(row->qtys, index, qty);
    const std::optional<Item> item = rowFormItemOf(row->itemId);
    // A price under 0.0001 in size counts as not filled in. Typing a quantity of 3 beside a price
    // of 0 therefore fetches the item's price for that size, while a price of 12.5 already there
    // is kept.
    if (std::abs(FieldRow::unitPricesGet(controls, index)) < 0.0001 && item && parentDoc) {
        const std::shared_ptr<const Journal> journal = rowFormJournal(*parentDoc);
        // The journal may be null here, when the document has none or it cannot be read.
        Result<double> price = ItemPriceLDAO::getPrice(*item, journal.get(), index);
        if (price.ok()) {
            rowFormPut(row->unitPrices, index, price.value());
            FieldRow::unitPricesSet(controls, index, price.value());
        } else {
            // Without a price the slot stays as it was, and the amount is still computed with the
            // new quantity.
            LogService::error("_validateSizeQty: " + price.error());
        }
    }
    return updateAmount(controls, *row);
}

std::string UiGenDocRow::validateSizePrice(const GenControls& controls, int index) {
    DocRow* row = heldOf(controls);
    if (!row || index < 0) return "";
    // The list grows when the slot lies beyond its end, with zeros for the sizes in between. An
    // entered price is taken as it is, and clearing it to 0 lets validateSizeQty fetch one at the
    // next change of quantity.
    rowFormPut(row->unitPrices, index, FieldRow::unitPricesGet(controls, index));
    return updateAmount(controls, *row);
}

}  // namespace neska
