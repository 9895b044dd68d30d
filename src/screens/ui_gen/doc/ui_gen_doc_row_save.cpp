#include <algorithm>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "base/services/log_service.h"
#include "base/services/translation_service.h"
#include "base/tools/string_tools.h"
#include "logic/services/use.h"
#include "model/om_api/doc.h"
#include "model/om_api/journal.h"
#include "screens/ui_gen/doc/ui_gen_doc_row.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/field/field_row.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/lookup_codes/vat_ldao.h"

namespace neska {

namespace {

// The point-of-sale row books its quantity on the chosen size; a size that the item's grid does
// not hold is refused rather than booked on another size.
std::string posSizeQuantity(const GenControls& controls, const Item& item, DocRow& row) {
    const std::string size = Field::dropdownGet(controls, UiGenDocRow::kSizeId);
    if (size.empty()) return "ERROR: Item '" + item.itemId + "' requires a size";
    Result<std::optional<std::vector<std::string>>> sizes = ItemLDAO::getSizesSync(item);
    if (!sizes.ok()) return sizes.error();
    const std::vector<std::string> none;
    const std::vector<std::string>& names = sizes.value() ? *sizes.value() : none;
    const auto at = std::find(names.begin(), names.end(), size);
    if (at == names.end()) return TS::lArgs("1197^ERROR: Item '{0}' does not have the size '{1}'", {item.itemId, size});
    const std::size_t index = static_cast<std::size_t>(at - names.begin());
    row.size = size;
    row.qty = FieldRow::qtyGet(controls);
    row.indexOfSize = static_cast<std::int64_t>(index) + 1;
    if (row.qtys.size() < names.size()) row.qtys.resize(names.size(), 0.0);
    std::fill(row.qtys.begin(), row.qtys.end(), 0.0);
    row.qtys[index] = row.qty;
    return "";
}

// The back-office row of a sized item takes one quantity per size, every slot of the grid
// included, and qty is their sum. A slot whose control the form does not show keeps its value.
std::string sizedQuantities(const GenControls& controls, const Item& item, DocRow& row) {
    Result<std::int64_t> count = ItemLDAO::countSize(&item);
    if (!count.ok()) return count.error();
    if (count.value() > 0 && row.qtys.size() < static_cast<std::size_t>(count.value()))
        row.qtys.resize(static_cast<std::size_t>(count.value()), 0.0);
    row.qty = 0;
    for (std::size_t i = 0; i < row.qtys.size(); ++i) {
        const std::string fieldName = FieldRow::getFieldName(FieldRow::kQty, static_cast<int>(i));
        if (Field::getControl(controls, fieldName)) row.qtys[i] = FieldRow::qtysGet(controls, static_cast<int>(i));
        row.qty += row.qtys[i];
    }
    return "";
}

// The journal's warehouse for an item kept in stock, none otherwise, as a row made for an item is.
void takeWarehouse(const Doc& doc, const Item& item, DocRow& row) {
    const std::shared_ptr<const Journal> journal = doc.journal();
    row.warehouseCode = item.stockMethod != 2 && journal ? journal->warehouseCode : "";
}

}  // namespace

// Controls to row: "" or why the row cannot take them (nothing is written then).
std::string UiGenDocRow::readControls(const GenControls& controls, DocRow& row, bool isFromPos,
                                      std::optional<Item>& item) {
    const std::int64_t itemLocalId = FieldRow::item_idGet(controls);
    if (itemLocalId != 0) {
        Result<std::optional<Item>> found = ItemLDAO::getSync(itemLocalId);
        if (!found.ok()) return found.error();
        if (!found.value()) return "Item id " + std::to_string(itemLocalId) + " not found";
        item = std::move(found.value());
        const bool changed = row.itemId != item->itemId;
        row.itemId = item->itemId;
        row.colorId = FieldRow::colorIdGet(controls);
        row.batchSerialNumber = StringTools::trim(FieldRow::batchSerialNumberGet(controls));
        if (changed || isNewRecordId(row.id)) takeWarehouse(*parentDoc, *item, row);
    } else if (!row.itemId.empty()) {
        // An editor without an item choice keeps the row's item: computed without it, a sized
        // row would lose its quantities per size.
        Result<std::optional<Item>> found = ItemLDAO::getByItemIdSync(row.itemId);
        if (!found.ok()) return found.error();
        item = std::move(found.value());
    }
    if (item && Use::get("SIZE")) {
        if (!ItemLDAO::isSize(*item)) {
            row.qty = FieldRow::qtyGet(controls);
        } else if (isFromPos) {
            if (std::string e = posSizeQuantity(controls, *item, row); !e.empty()) return e;
        } else if (std::string e = sizedQuantities(controls, *item, row); !e.empty()) {
            return e;
        }
    } else {
        row.qty = FieldRow::qtyGet(controls);
    }
    row.name = StringTools::trim(FieldRow::nameGet(controls));
    row.comment = StringTools::trim(FieldRow::commentGet(controls));
    row.unitPrice = FieldRow::unitPriceGet(controls);
    row.discountPc = FieldRow::discountGet(controls);
    row.vatCode = FieldRow::vatCodeGet(controls);
    Result<double> vatPc = VatLDAO::getVatPercentage(row.vatCode);
    if (!vatPc.ok()) return vatPc.error();
    row.vatPc = vatPc.value();
    return "";
}

std::int64_t UiGenDocRow::save(const GenControls& controls, std::int64_t objectId, std::int64_t parentId,
                               bool isFromPos) {
    lastError.clear();
    const GenControlPtr control = Field::getControl(controls, kRow);
    if (!control) return refuse("ERROR: controlRow with fieldName == 'row' not found", true);
    const std::string key = control->value.is<std::string>() ? control->value.get<std::string>() : std::string();
    DocRow* held = editedRow(key);
    if (!held) return refuse("ERROR: controlRow.value is not of type DocRow", true);

    if (std::shared_ptr<Doc> provided = DocRowParent::get(isFromPos ? DocRowParent::Role::pos
                                                                    : DocRowParent::Role::backOffice))
        parentDoc = std::move(provided);
    if (!parentDoc) return refuse("ERROR: UiGenRowSave.genFormSave - no parent document", true);
    if (parentId != 0 && parentId != parentDoc->id)
        return refuse("ERROR: UiGenRowSave.genFormSave - parentId " + std::to_string(parentId) +
                          " does not match doc.id " + std::to_string(parentDoc->id),
                      true);
    if (objectId != 0 && objectId != held->id)
        return refuse("ERROR: UiGenRowSave.genFormSave - objectId " + std::to_string(objectId) +
                          " does not match row.id " + std::to_string(held->id),
                      true);
    // A row of another document never reaches that document's save.
    if (!isNewRecordId(held->doc_id) && held->doc_id != parentDoc->id)
        return refuse(TS::l("1427^Row is already linked to another document"), true);

    // The controls are read into a copy: a refused or failed save leaves the edited row as it was.
    DocRow row = *held;
    std::optional<Item> item;
    if (std::string e = readControls(controls, row, isFromPos, item); !e.empty()) return refuse(e, false);
    if (std::string e = DocRowLDAO::saveDocAndRow(*parentDoc, row, item ? &*item : nullptr); !e.empty()) {
        LogService::error(tableName + ".genFormSave(row id " + std::to_string(row.id) + ", doc id " +
                          std::to_string(parentDoc->id) + "): " + e);
        return refuse(e, false);
    }
    *held = row;
    return row.id;
}

std::int64_t UiGenDocRow::genFormSaveContextOptional(const GenControls& controls, std::int64_t objectId,
                                                     std::int64_t parentId, bool isFromPos) {
    try {
        return save(controls, objectId, parentId, isFromPos);
    } catch (const std::exception& e) {
        LogService::error(tableName + ".genFormSave(row id " + std::to_string(objectId) + "): " + e.what());
        return refuse(e.what(), false);
    }
}

Task<std::int64_t> UiGenDocRow::genFormSave(GenRequest r) {
    co_return genFormSaveContextOptional(r.controls, r.objectId, r.parentId, tableName == GenListForms::docRowPos);
}

std::int64_t UiGenDocRow::deleteRow(std::int64_t objectId) {
    lastError.clear();
    const auto fail = [this](const std::string& message) {
        lastError = message;
        LogService::error("ERROR: UiGenRowDelete _genFormDelete " + message);
        return std::int64_t{0};
    };
    if (objectId == 0) return fail("requires objectId != 0");
    Result<std::optional<DocRow>> found = DocRowLDAO::getSync(objectId);
    if (!found.ok()) return fail(found.error());
    // A deleted row has no place of its own any more: deleting "its" place would delete another row.
    if (!found.value() || found.value()->deleted) return fail("Row id " + std::to_string(objectId) + " not found");
    DocRow row = std::move(*found.value());

    // The held document when it is this row's, so that its holder sees the new totals.
    std::shared_ptr<Doc> doc;
    for (DocRowParent::Role role : {DocRowParent::Role::backOffice, DocRowParent::Role::pos}) {
        std::shared_ptr<Doc> held = DocRowParent::get(role);
        if (held && held->id == row.doc_id) {
            doc = std::move(held);
            break;
        }
    }
    if (!doc) {
        Result<std::optional<Doc>> read = DocLDAO::get(row.doc_id);
        if (!read.ok()) return fail(read.error());
        if (!read.value())
            return fail("Row id " + std::to_string(objectId) + ", Doc id " + std::to_string(row.doc_id) + " not found");
        doc = std::make_shared<Doc>(std::move(*read.value()));
    }

    // The delete goes by place: make sure the place is this row's, renumbering first if two rows
    // share it.
    Result<DocRow> atPlace = DocRowLDAO::getByIndex(*doc, row.rowOrder);
    if (!atPlace.ok() || atPlace->id != row.id) {
        Result<std::vector<DocRow>> rows = DocRowLDAO::getListOfDocSync(*doc);
        if (!rows.ok()) return fail(rows.error());
        const auto it = std::find_if(rows->begin(), rows->end(), [&](const DocRow& r) { return r.id == row.id; });
        if (it == rows->end()) return fail("Row id " + std::to_string(objectId) + " not found");
        row.rowOrder = it->rowOrder;
    }
    if (std::string e = DocRowLDAO::rowDelete(*doc, row.rowOrder); !e.empty()) return fail(e);
    for (auto it = edited_.begin(); it != edited_.end();) {
        if (it->second.id == row.id)
            it = edited_.erase(it);
        else
            ++it;
    }
    return row.id;
}

Task<std::int64_t> UiGenDocRow::genFormDelete(GenRequest r) {
    std::int64_t id = 0;
    try {
        id = deleteRow(r.objectId);
    } catch (const std::exception& e) {
        lastError = e.what();
        LogService::error("ERROR: UiGenRowDelete _genFormDelete row id " + std::to_string(r.objectId) + ": " + e.what());
    }
    co_return id;
}

}  // namespace neska
