/*
 * Creates, reads, saves and imports document rows, with DocRowOps doing the storage work. Most of
 * it turns on resizeSync, which fits the arrays per size to the size grid of the row's item and
 * brings the row's quantities and unit price in line with them; new rows and rows read by id or
 * docRowId pass through it. getListOfDocSync keeps the positions of a document's rows without gaps
 * and may therefore write while it reads. importBeforeSave links a row from the server to its
 * local document and carries warehouse codes between linked rows.
 */
#include "store/dao_client/doc_row_ldao.h"

#include "store/dao_client/table_ldao.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/size_grid_ldao.h"
#include "store/dao_sqlite/doc_row_sdao.h"
#include "store/objectdb_dao/doc_row_idao.h"
#include "model/om_api/journal.h"
#include "model/om_api/third_party.h"
#include "base/services/session_service.h"
#include "base/services/translation_service.h"
#include "model/dictionary/tables/dic_doc_row.h"
#include "base/services/folder_hooks.h"
#include "base/services/log_service.h"
#include "base/tools/numeric_tools.h"
#include "model/om_api/doc.h"
#include "store/services/sqlite_service.h"
#include "base/tools/record_id.h"

namespace neska {

namespace {

struct DocRowOps : TableLDAO<DocRowOps, DocRow, DocRowSDAO, DocRowIDAO> {
    static constexpr const char* kClassName = "DocRowLDAO";
    static constexpr const char* kCollection = "docRows";

    // Matches a server row to a stored one by docRowId. No match is a valid empty answer; a
    // look-up that fails is passed on as an error, so the two are not confused.
    static Result<std::optional<DocRow>> getLocalByKey(const DocRow& imported) {
        Result<std::optional<DocRow>> found = DocRowLDAO::getByDocRowIdSync(imported.docRowId);
        if (found.ok())
            LogService::info("DocRowLDAO.getLocalObject: docRowId " + imported.docRowId + " -> " +
                             (found.value() ? found.value()->toString(true) : std::string("null")));
        return found;
    }
};

}  // namespace

// --- New rows ---

Result<DocRow> DocRowLDAO::createSync() {
    Result<DocRow> row = DocRowOps::createBase();
    if (!row.ok()) return row;
    Result<std::string> id = DocRowOps::drawId();
    if (!id.ok()) return failure(id.error());
    row->docRowId = std::move(id).value();
    if (std::string e = resizeSync(row.value()); !e.empty()) return failure(e);
    LogService::info("DocRowLDAO.createSync() : created " + row->toString(true));
    return row;
}

// A null item gives a row without an item code. Only the code is set here: the arrays are not
// fitted to the item's size grid, which newWithDoc does afterwards.
Result<DocRow> DocRowLDAO::createWithItem(const Item* item) {
    Result<DocRow> row = create();
    if (row.ok() && item) row->itemId = item->itemId;
    return row;
}

// Adds the document's keys and the next position to a new row: with 3 stored rows it gets 4. For a
// document never stored countSync gives 0, so each row made for it gets position 1.
Result<DocRow> DocRowLDAO::newWithDoc(const Doc& doc, const Item* item) {
    Result<int64_t> n = countSync(doc);
    if (!n.ok()) return failure(n.error());
    Result<DocRow> row = createWithItem(item);
    if (!row.ok()) return row;
    row->doc_id = doc.id;
    row->journalId = doc.journalId;
    row->number = doc.number;
    // The id drawn by createSync is kept: it was tested for duplicates, and a second draw
    // would wait for the next millisecond of the id clock for every row.
    row->rowOrder = n.value() + 1;
    // Second resize of the row: the first ran before the item code was known.
    if (std::string e = resizeSync(row.value()); !e.empty()) return failure(e);
    return row;
}

Result<DocRow> DocRowLDAO::createWithItemSizeColorBatchSerial(const Doc& doc, const Item& item,
                                                              const std::string& colorId, const std::string& size,
                                                              const std::string& batchSerialNumber) {
    const bool sizes = FolderHooks::use("SIZE");
    // Stays -1 when sizes are not in use or no size is given, and the later steps then leave the
    // size cells alone.
    const int64_t sizeIndex = sizes && !size.empty() ? ItemLDAO::getSizeIndex(item, size) : -1;
    Result<DocRow> made = newWithDoc(doc, &item);
    if (!made.ok()) return made;
    DocRow& row = made.value();
    // An item with stockMethod 2 gets no warehouse, neither the journal's nor, on a transfer, the
    // destination's.
    const bool stocked = item.stockMethod != 2;
    const std::shared_ptr<const Journal> journal = doc.journal();
    row.itemId = item.itemId;
    row.warehouseCode = stocked && journal ? journal->warehouseCode : "";
    row.name = item.names.empty() ? item.itemId : item.names.front();
    row.colorId = colorId;
    row.size = size;
    row.batchSerialNumber = batchSerialNumber;
    // Counts from 1, with 0 for no size: a size found at index 2 is stored as 3.
    row.indexOfSize = sizeIndex >= 0 ? sizeIndex + 1 : 0;
    row.qty = 1.0;
    if (std::string e = resizeSync(row); !e.empty()) return failure(e);
    // Must follow the resize, which gives qtys its length. The bound is checked because resizeSync
    // also succeeds, with the arrays left as they were, when the item or its grid is not found.
    if (sizes && sizeIndex >= 0 && static_cast<size_t>(sizeIndex) < row.qtys.size()) row.qtys[sizeIndex] = 1.0;
    // On a transfer the document's third party stands for the destination and supplies the
    // warehouse to deliver to. Without a third party the field is left as it is.
    if (journal && journal->type == "KT" && stocked) {
        if (const std::shared_ptr<const ThirdParty> destination = doc.thirdParty())
            row.warehouseCodeTo = destination->warehouseCode;
    }
    return made;
}

// --- Reads ---

Result<std::optional<DocRow>> DocRowLDAO::getSync(int64_t id) {
    Result<std::optional<DocRow>> row = DocRowOps::getSync(id);
    if (!row.ok() || !row.value()) return row;
    if (std::string e = resizeSync(*row.value()); !e.empty()) return failure(e);
    LogService::info("DocRowLDAO.getSync(" + std::to_string(id) + ") -> " + row.value()->toString(true));
    return row;
}

// Same course as getSync, but by the row's own key. The import uses it both to find the local copy
// of a row and to follow docRowId2 to a linked one.
Result<std::optional<DocRow>> DocRowLDAO::getByDocRowIdSync(const std::string& docRowId) {
    Result<std::optional<DocRow>> row =
        DocRowOps::read("getByDocRowIdSync", [&](const auto& s) { return s.getByKeySync(docRowId); });
    if (!row.ok() || !row.value()) return row;
    if (std::string e = resizeSync(*row.value()); !e.empty()) return failure(e);
    LogService::info("DocRowLDAO.getByDocRowIdSync(" + docRowId + ") -> " + row.value()->toString(true));
    return row;
}

// Unlike the reads by id and docRowId, this one does not call resizeSync itself.
Result<std::optional<DocRow>> DocRowLDAO::getByExternalIdSync(int64_t externalIntId) {
    Result<std::optional<DocRow>> row = DocRowOps::getByExternalIdSync(externalIntId);
    if (row.ok())
        LogService::info("DocRowLDAO.getByExternalIdSync(" + std::to_string(externalIntId) + ") -> " +
                         (row.value() ? row.value()->toString(true) : std::string("null")));
    return row;
}

// Gives a list because several rows may point to the same one. An empty list is a normal answer.
Result<std::vector<DocRow>> DocRowLDAO::getByDocRowId2Sync(const std::string& docRowId) {
    Result<std::vector<DocRow>> rows =
        DocRowOps::list("getByDocRowId2Sync", [&](const auto& s) { return s.getByDocRowId2Sync(docRowId); });
    if (rows.ok())
        LogService::info("DocRowLDAO.getByDocRowId2Sync(" + docRowId + ") -> " + std::to_string(rows->size()) +
                         " rows");
    return rows;
}

// A read that may write: rows whose rowOrder differs from their place in the list are renumbered
// and saved. Stored orders 1, 3, 4 become 1, 2, 3 with two saves. The edits by position depend on
// this, and a failed save fails the whole read, so no caller gets a list with gaps.
Result<std::vector<DocRow>> DocRowLDAO::getListOfDocSync(const Doc& doc) {
    if (isNewRecordId(doc.id)) return std::vector<DocRow>{};
    Result<std::vector<DocRow>> rows =
        DocRowOps::list("getListOfDocSync", [&](const auto& s) { return s.getListOfDocSync(doc.id); });
    if (!rows.ok()) return rows;
    int64_t position = 0;
    for (DocRow& row : rows.value()) {
        if (row.rowOrder == ++position) continue;
        const int64_t was = row.rowOrder;
        row.rowOrder = position;
        if (std::string e = justSaveSync(row); !e.empty()) return failure(e);
        LogService::warning("RowLDAO.getList(" + doc.toString() + ") : rowOrder " + std::to_string(position) +
                            " renumbered (was " + std::to_string(was) + ")");
    }
    return rows;
}

// Counts without renumbering, so it never writes. A document never stored has 0 rows, without a
// read.
Result<int64_t> DocRowLDAO::countSync(const Doc& doc) {
    if (isNewRecordId(doc.id)) return int64_t{0};
    return DocRowOps::number("countSync", [&](const auto& s) { return s.countSync(doc.id); });
}

Result<bool> DocRowLDAO::isEmptySync(const Doc& doc) {
    if (isNewRecordId(doc.id)) return true;
    return DocRowOps::guarded<bool>("isEmptySync", [&](const auto& s) { return s.isEmptySync(doc.id); });
}

Result<int64_t> DocRowLDAO::countAll() { return DocRowOps::countAll(); }
Result<int64_t> DocRowLDAO::getLastExternalIntId() { return DocRowOps::getLastExternalIntId(); }
Result<std::vector<int64_t>> DocRowLDAO::getExternalIds() { return DocRowOps::getExternalIds(); }
Result<int64_t> DocRowLDAO::getCountFilter(const SqlFilterMap& filters) { return DocRowOps::getCountFilter(filters); }
void DocRowLDAO::deleteAllSync() { DocRowOps::deleteAllSync(); }
// Only asks the store to delete. It neither renumbers the other rows nor saves the document, as
// rowDelete does, and gives the caller no result to check.
void DocRowLDAO::deleteSync(int64_t id) {
    DocRowOps::onEngine([&](const auto& s) { s.deleteSync(id); });
}

// --- Writes ---

void DocRowLDAO::updateTimeStamp(DocRow& row) {
    SessionService::updateTimeStamp(row, false);
    // Filled only while empty, so a row keeps the id it already has.
    if (row.sysUId.empty()) row.sysUId = SessionService::sysUId();
}

// Saves the row as it stands; canSave is not asked here and the document's totals are left to the
// caller. The stamp is written into the caller's object, and timeStamp false keeps the one the row
// came with.
std::string DocRowLDAO::justSaveSync(DocRow& row, bool timeStamp) {
    if (timeStamp) updateTimeStamp(row);
    std::string error = DocRowOps::justSaveSync(row);
    if (error.empty())
        LogService::info("DocRowLDAO.justSaveSync(" + row.toString(true) + ") (deleted: " +
                         (row.deleted ? "true" : "false") + ")");
    return error;
}

// Does not call updateTimeStamp for the rows, as justSaveSync can; a caller that wants new stamps
// sets them first.
std::string DocRowLDAO::justSaveAllSync(std::vector<DocRow>& rows) {
    std::string error = DocRowOps::justSaveAllSync(rows);
    if (error.empty()) LogService::info("DocRowLDAO.justSaveAllSync(" + std::to_string(rows.size()) + " rows)");
    return error;
}

// An empty text means the row may be saved. A row without an item code is a text row and passes.
// Color is checked before batch/serial, so a row that lacks both is told about the color only.
std::string DocRowLDAO::canSave(const DocRow& row) {
    if (row.itemId.empty()) return "";
    Result<std::optional<Item>> item = ItemLDAO::getByItemIdSync(row.itemId);
    if (!item.ok()) return item.error();
    if (!item.value()) return "RowLDAO.canSave(): item '" + row.itemId + "' not found";
    if (ItemLDAO::isColor(*item.value()) && row.colorId.empty())
        return TS::lArgs("1423^A color is required for the item {0}", {row.itemId});
    if (ItemLDAO::isBatchSerial(*item.value()) && row.batchSerialNumber.empty())
        return TS::lArgs("1424^A batch/serial number is required for the item {0}", {row.itemId});
    return "";
}

// --- Server import ---

Result<std::optional<DocRow>> DocRowLDAO::getLocalObject(const DocRow& imported) {
    Result<std::optional<DocRow>> local = DocRowOps::getLocalObject(imported);
    if (local.ok() && imported.deleted)
        LogService::info("DocRowLDAO.getLocalObject: externalIntId " + std::to_string(imported.externalIntId) +
                         " (importedObject is deleted) -> " +
                         (local.value() ? local.value()->toString(true) : std::string("null")));
    return local;
}

// Prepares a server row for storing. A returned text fails the import of the row; problems that
// should not stop it, such as a missing header or a linked row that cannot be saved, are only
// logged.
std::string DocRowLDAO::importBeforeSave(DocRow& imported, const std::optional<DocRow>& local) {
    // The server's stock table comes with the same import: the row is already counted there.
    imported.isStockApplied = !imported.deleted;
    // Leaves before the look-ups, so a deleted row changes neither its document link nor the rows
    // linked to it.
    if (imported.deleted) {
        LogService::warning(TS::lArgs("1428^Document row {0} is deleted", {imported.toString(true)}));
        return "";
    }
    // A look-up that cannot run must fail the import, not store the row unlinked.
    Result<std::optional<Doc>> doc = DocLDAO::getByJournalIdNumberSync(imported.journalId, imported.number);
    if (!doc.ok()) return doc.error();
    const std::string prefix = "RowLDAO.importBeforeSave(apiObj: " + imported.toString(true) + ", localObj: " +
                               (local ? local->toString(true) : std::string("null")) + ") : ";
    if (!doc.value()) {
        // The server does not know local document ids. A local match that still names the same
        // document keeps its link (its document may be deleted or not stored under that number
        // any more) instead of being cut loose; one that names another document is unlinked.
        if (imported.doc_id <= 0 && local && local->doc_id > 0 && local->journalId == imported.journalId &&
            local->number == imported.number) {
            imported.doc_id = local->doc_id;
            imported.date = local->date;
            imported.journalType = local->journalType;
            LogService::warning("[STORE] docRow " + imported.toString(true) +
                                ": its document is not found by journal and number; the row keeps its link to "
                                "the local document id " + std::to_string(local->doc_id));
            // Its transfer links are left alone, as for any row whose document is missing.
            return "";
        }
        LogService::error(prefix + "doc " + imported.journalId + "-" + std::to_string(imported.number) +
                          " not found.\nThe row was saved without header.");
    } else {
        const Doc& d = *doc.value();
        // A mismatch is only logged: the link is then set from the document found by the server's
        // journal and number.
        if (local && (local->doc_id != d.id || local->journalId != imported.journalId || local->number != imported.number))
            LogService::error(prefix + "doc_id or journalId or number mismatch.\nThe data of apiObj were saved.");
        imported.doc_id = d.id;
        imported.date = d.date;
        imported.journalType = d.journalType;
        imported.updateType = 0;
    }
    // An adjustment row (KM) tells its transfer row (KT) where the goods went. Together with the
    // KT branch below this works in either order of arrival: whichever of the two comes second
    // finds the other one stored.
    if (imported.journalType == "KM" && !imported.docRowId2.empty()) {
        Result<std::optional<DocRow>> transfer = getByDocRowIdSync(imported.docRowId2);
        if (transfer.ok() && !transfer.value()) {
            LogService::error(prefix + "linked KT.rowId='" + imported.docRowId2 +
                              "' not found.\nThe warehouseCodeTo of the linked transfer was not updated.");
        } else if (transfer.ok() && transfer.value()->warehouseCodeTo != imported.warehouseCode) {
            // Reached only with a transfer present, since the branch above took the empty case.
            // The comparison spares a save, and with it a new state of the transfer row, when the
            // code is already right.
            transfer.value()->warehouseCodeTo = imported.warehouseCode;
            if (std::string e = justSaveSync(*transfer.value()); !e.empty()) LogService::error(prefix + e);
        }
    }
    if (imported.journalType == "KT") {
        Result<std::vector<DocRow>> adjustments = getByDocRowId2Sync(imported.docRowId);
        if (adjustments.ok() && adjustments->empty()) {
            LogService::info(prefix + "linked KM.rowId2='" + imported.docRowId +
                             "' not found\nThe apiObj.warehouseCodeTo of the linked adjustment was not updated.");
        } else if (adjustments.ok()) {
            // If several adjustments point to the transfer, the first in the list decides.
            imported.warehouseCodeTo = adjustments->front().warehouseCode;
            if (std::string e = justSaveSync(imported); !e.empty()) LogService::error(prefix + e);
        }
    }
    return "";
}

// Without sort properties the newest dates come first. An empty list that is given counts as given
// and is not replaced by that default.
Result<std::vector<DocRow>> DocRowLDAO::getListFilter(const SqlFilterMap& filters, int64_t count, int64_t offset,
                                                      const std::optional<std::vector<SqlSortProperty>>& sortProperties) {
    return DocRowOps::list("getListFilter", [&](const auto& s) {
        return s.getListFilterSync({.count = count,
                                    .filters = filters,
                                    .offset = offset,
                                    .sortProperties = sortProperties.value_or(
                                        std::vector<SqlSortProperty>{BaseLDAO::sqlSortDesc("date")})});
    });
}

// Names up to three places where the item is used. Four rows are asked for, and the fourth only
// shows that there are more: "V1 - 12, V1 - 13, V2 - 4, ...". An empty text means no use was
// found.
Result<std::string> DocRowLDAO::getDocUsingItem(const Item& item) {
    // Rows without an item code are text rows, not uses.
    if (item.itemId.empty()) return std::string();
    Result<std::vector<DocRow>> rows =
        DocRowOps::list("getDocUsingItem", [&](const auto& s) { return s.getDocUsingItemSync(item.itemId, 4); });
    if (!rows.ok()) return failure(rows.error());
    std::string text;
    for (size_t i = 0; i < rows->size(); ++i) {
        if (i == 3) return text + ", ...";
        if (i > 0) text += ", ";
        text += rows->at(i).journalId + " - " + std::to_string(rows->at(i).number);
    }
    return text;
}

// Shares the renumbering of getListOfDocSync, so this call may write as well.
Result<std::vector<DocRow>> DocRowLDAO::getListOfDoc(const Doc& doc) { return getListOfDocSync(doc); }

// Fits the arrays to the number of sizes and then settles which side leads. Without a grid the
// row's own price and quantities lead and are copied into the single cell; with a grid the cells
// lead and the row's values are computed from them. A look-up that fails is an error, but an item
// or grid that does not exist is only logged and leaves the row as it is, so that such rows can
// still be read.
std::string DocRowLDAO::resizeSync(DocRow& row) {
    Perf perf;
    int64_t sizeCount = 0;
    std::optional<SizeGrid> grid;
    if (FolderHooks::use("SIZE")) {
        // One cell is the least when sizes are in use, also for a text row or an item without a
        // grid; 0 means sizes are off.
        sizeCount = 1;
        if (!row.itemId.empty()) {
            Result<std::optional<Item>> item = ItemLDAO::getByItemIdSync(row.itemId);
            if (!item.ok()) return item.error();
            if (!item.value()) {
                LogService::error("RowLDAO.resize(" + row.toString() + ") : item '" + row.itemId + "' not found");
                return "";
            }
            if (const std::string& gridId = item.value()->sizeGridId; !gridId.empty()) {
                Result<std::optional<SizeGrid>> found = SizeGridLDAO::getBySizeGridIdSync(gridId);
                if (!found.ok()) return found.error();
                if (!found.value()) {
                    LogService::error("RowLDAO.resize(" + row.toString() + ") : sizeGrid '" + gridId + "' of item '" +
                                      row.itemId + "' not found");
                    return "";
                }
                grid = std::move(found.value());
                sizeCount = SizeGridLDAO::countSizeOf(*grid);
            }
        }
    }
    // Must come before any access by index below: the loops count up to sizeCount and trust the
    // arrays to have that length.
    if (std::string e = DicDocRow().resize(row, {{"SIZE", sizeCount}}); !e.empty()) return e;
    // Also keeps a grid without sizes away from the division by sizeCount at the end.
    if (sizeCount == 0) return "";
    if (!grid) {
        row.unitPrices[0] = row.unitPrice;
        row.qtys[0] = row.qty;
        row.dlvs[0] = row.dlv;
    } else {
        // The journal type chooses between the sale and the purchase setting of the grid, so
        // journalType must be set on the row before the resize for the right one to be used.
        const bool pricePerSize =
            JournalLDAO::isTypeCustomer(row.journalType) ? grid->isSalePricePerSize : grid->isPurchasePricePerSize;
        // One price for all sizes: the row's price overwrites each cell, and the average below
        // then comes back to that same price.
        if (!pricePerSize)
            for (double& price : row.unitPrices) price = row.unitPrice;
        double qty = 0.0;
        double dlv = 0.0;
        double valued = 0.0;
        double prices = 0.0;
        for (int64_t i = 0; i < sizeCount; ++i) {
            qty += row.qtys[i];
            dlv += row.dlvs[i];
            valued += row.qtys[i] * row.unitPrices[i];
            prices += row.unitPrices[i];
        }
        row.qty = qty;
        row.dlv = dlv;
        // The row's price is the average weighted by quantity: 2 at 10 and 1 at 16 give 36 / 3 =
        // 12. With a total quantity of 0 the plain average of the cells is used, here 26 / 2 = 13,
        // which keeps a price on the row and avoids dividing by zero.
        row.unitPrice = NumericTools::round2(qty != 0.0 ? valued / qty : prices / static_cast<double>(sizeCount));
    }
    LogService::verbose("resize row '" + row.itemId + "' to " + std::to_string(sizeCount) + " sizes -> " +
                        std::to_string(perf.ms()) + " ms");
    return "";
}

}  // namespace neska
