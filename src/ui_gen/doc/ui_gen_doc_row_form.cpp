/*
 * Prepares the editor of one document row: it loads or creates the row, then turns it into a list
 * of form controls. genFormGetControls is the outer layer that catches exceptions, and
 * editorControls does the work through existingRow or newRow. Both hand back an Edited, whose
 * error text decides between the editor and error controls. The parent document has to be
 * available from DocRowParent for the right role before the form is asked for.
 */
#include <exception>
#include <optional>
#include <string>
#include <utility>

#include "dao_client/doc_row_ldao.h"
#include "dao_client/item_ldao.h"
#include "om_api/doc.h"
#include "services/base/log_service.h"
#include "services/base/translation_service.h"
#include "services/use.h"
#include "tools/numeric_tools.h"
#include "ui_gen/doc/ui_gen_doc_row.h"
#include "ui_gen/field/field.h"
#include "ui_gen/field/field_row.h"
#include "ui_gen/gen_list_forms.h"

namespace neska {

namespace {

// The item's local id that the caller preselects, 0 for none.
std::int64_t preselectedItem(const GenRequest& r) {
    // The argument may arrive as a whole number, a double or text. Text that parseInt cannot read
    // counts as 0, the same as no argument, so the form opens without an item.
    if (!r.args) return 0;
    auto it = r.args->find("item_id");
    if (it == r.args->end()) return 0;
    const DynValue& v = it->second;
    if (v.isInt()) return v.asInt();
    if (v.isDouble()) return NumericTools::toInt(v.asDouble());
    if (v.isString()) return NumericTools::parseInt(v.asString()).value_or(0);
    return 0;
}

// The row may be used only when error is empty. The item stays empty for a row without an item and
// for one whose item was not found.
struct Edited {
    DocRow row;
    std::optional<Item> item;
    std::string error;
};

Edited existingRow(std::int64_t objectId, const Doc& doc) {
    Edited e;
    Result<std::optional<DocRow>> row = DocRowLDAO::getSync(objectId);
    if (!row.ok()) return {.error = row.error()};
    // A row marked as deleted gets the same answer as one that does not exist.
    if (!row.value() || row.value()->deleted) return {.error = "Row id " + std::to_string(objectId) + " not found"};
    // The id comes from the request, so it could name a row of another document; showing that row
    // under this parent would mix the two.
    if (row.value()->doc_id != doc.id)
        return {.error = "ERROR: row id " + std::to_string(objectId) + " is not a row of doc id " +
                         std::to_string(doc.id)};
    e.row = std::move(*row.value());
    // An item that is not found is no error here: the row still opens, but without the size,
    // colour and batch controls that depend on the item.
    if (!e.row.itemId.empty()) {
        Result<std::optional<Item>> item = ItemLDAO::getByItemIdSync(e.row.itemId);
        if (!item.ok()) return {.error = item.error()};
        e.item = std::move(item.value());
    }
    return e;
}

// With an item the row is made from it and its amounts are computed; with id 0 a row is made from
// the document alone and no computation is done here.
Edited newRow(std::int64_t itemLocalId, const Doc& doc) {
    Edited e;
    if (itemLocalId != 0) {
        Result<std::optional<Item>> item = ItemLDAO::getSync(itemLocalId);
        if (!item.ok()) return {.error = item.error()};
        if (!item.value()) return {.error = "Item id " + std::to_string(itemLocalId) + " not found"};
        e.item = std::move(item.value());
        Result<DocRow> made = DocRowLDAO::createWithItemSizeColorBatchSerial(doc, *e.item, "", "", "");
        if (!made.ok()) return {.error = made.error()};
        e.row = std::move(made.value());
        // Works on e.row after it has been filled, and reports failure as text. A non-empty text
        // discards the row, so a row without valid amounts does not reach the form.
        if (std::string why = DocRowLDAO::rowComputePriceDiscountVatAmounts(doc, &*e.item, e.row); !why.empty())
            return {.error = why};
        return e;
    }
    Result<DocRow> made = DocRowLDAO::newWithDoc(doc);
    if (!made.ok()) return {.error = made.error()};
    e.row = std::move(made.value());
    return e;
}

}  // namespace

GenControls UiGenDocRow::editorControls(const GenRequest& r) {
    // Cleared first, so a message from an earlier use of this screen does not survive into this
    // one.
    lastError.clear();
    isPos = tableName == GenListForms::docRowPos;
    // The role depends on isPos, which must therefore be set first. The parent is kept in the
    // member, and doc below refers to it.
    parentDoc = DocRowParent::get(isPos ? DocRowParent::Role::pos : DocRowParent::Role::backOffice);
    if (!parentDoc) return getErrorControls("ERROR: " + tableName + ".genFormGetControls - no parent document");
    const Doc& doc = *parentDoc;

    // Object id 0 stands for a new row; a preselected item is looked at only in that case.
    Edited e = r.objectId != 0 ? existingRow(r.objectId, doc) : newRow(preselectedItem(r), doc);
    if (!e.error.empty()) {
        LogService::error(tableName + ".genFormGetControls(row id " + std::to_string(r.objectId) + ", doc id " +
                          std::to_string(doc.id) + "): " + e.error);
        return getErrorControls(e.error);
    }
    const DocRow& row = e.row;
    // Points into e, which lives until this method returns; the pointer must not be kept longer.
    const Item* item = e.item ? &*e.item : nullptr;

    GenControls controls;
    // An invisible control carries the edited row along with the form. Its value, initial value
    // and previous value are set alike, so it starts out as unchanged.
    GenControlPtr held = GenControl::text("", {.fieldName = kRow});
    held->isVisible = false;
    held->value = held->initialValue = held->previousValue = GenValue(keepEditedRow(row));
    controls.push_back(held);
    controls.push_back(FieldRow::item_idControl(true, item ? item->id : 0));
    controls.push_back(FieldRow::nameControl(true, row.name));
    controls.push_back(FieldRow::commentControl(row.comment.value_or("")));
    controls.push_back(FieldRow::unitPriceControl(true, row.unitPrice));
    controls.push_back(FieldRow::discountControl(row.discountPc));
    controls.push_back(FieldRow::vatCodeControl(doc));
    // Takes the whole list to set the code, so it comes after the VAT control has been added.
    FieldRow::vatCodeSet(controls, row.vatCode);

    // The null test stands first because isSize dereferences the item. All three conditions are
    // needed for size input.
    const bool sized = item && Use::get("SIZE") && ItemLDAO::isSize(*item);
    // At the point of sale a sized row has one size, chosen from a list, and one quantity. In the
    // back office it has a quantity field for each entry of qtys instead.
    if (sized && isPos) {
        Result<Maps::CodeLabels> sizes = ItemLDAO::getSizesMap(*item);
        if (!sizes.ok()) return getErrorControls(sizes.error());
        Field::Items items(sizes->begin(), sizes->end());
        controls.push_back(Field::dropdownCodeControl(row.size, kSizeId, std::move(items), TS::l("470^Size")));
        controls.push_back(FieldRow::qtyControl(true, row.qty, 100));
    } else if (sized) {
        Result<std::optional<std::vector<std::string>>> names = ItemLDAO::getSizesSync(*item);
        if (!names.ok()) return getErrorControls(names.error());
        // The row's quantities set the number of fields, not the size names. With 12 quantities
        // and 3 names, fields 0 to 2 get a name and 3 to 11 keep the label from qtyControl.
        for (std::size_t i = 0; i < row.qtys.size(); ++i) {
            GenControlPtr qty = FieldRow::qtyControl(true, row.qtys[i], 100, static_cast<int>(i));
            if (names.value() && i < names.value()->size()) qty->label = names.value()->at(i);
            controls.push_back(std::move(qty));
        }
    } else {
        controls.push_back(FieldRow::qtyControl(true, row.qty, 100));
    }
    if (item && ItemLDAO::isColor(*item)) controls.push_back(FieldRow::colorIdControl(row.colorId));
    if (item && ItemLDAO::isBatchSerial(*item))
        controls.push_back(FieldRow::batchSerialNumberControl(row.batchSerialNumber, {}, {}));
    return controls;
}

// Takes the request by value, so it lives in the coroutine's own frame. A standard exception from
// building the controls is logged and shown as error controls instead of reaching the awaiting
// caller.
Task<GenControls> UiGenDocRow::genFormGetControls(GenRequest r) {
    GenControls controls;
    try {
        controls = editorControls(r);
    } catch (const std::exception& e) {
        LogService::error(tableName + ".genFormGetControls(row id " + std::to_string(r.objectId) + "): " + e.what());
        controls = getErrorControls(e.what());
    }
    co_return controls;
}

}  // namespace neska
