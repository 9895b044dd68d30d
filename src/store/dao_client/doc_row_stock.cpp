#include "store/dao_client/doc_row_ldao.h"

#include "base/services/log_service.h"
#include "base/services/session_service.h"
#include "base/services/translation_service.h"
#include "base/tools/record_id.h"
#include "model/om_api/doc.h"
#include "model/om_api/journal.h"
#include "store/dao_client/deposit_ldao.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/inventory_ldao.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/order_ldao.h"
#include "store/dao_client/unit_of_work.h"
#include "store/dao_client/table_ldao.h"
#include "store/dao_sqlite/doc_row_sdao.h"
#include "store/objectdb_dao/doc_row_idao.h"

// The row writes that move stock: each runs its stock effect (and order recount) in the
// transaction of the row write.

namespace neska {

namespace {

struct StockRowOps : TableLDAO<StockRowOps, DocRow, DocRowSDAO, DocRowIDAO> {
    static constexpr const char* kClassName = "DocRowLDAO";
};

// What the stock counts of a row: the same in both means nothing to move.
bool sameStockState(const DocRow& a, const DocRow& b) {
    return a.itemId == b.itemId && a.colorId == b.colorId && a.size == b.size &&
           a.batchSerialNumber == b.batchSerialNumber && a.warehouseCode == b.warehouseCode &&
           a.warehouseCodeTo == b.warehouseCodeTo && a.qty == b.qty && a.qtys == b.qtys;
}

// The document as far as the stock needs it, for a row met without its document.
Doc docOfRow(const DocRow& row) {
    Doc doc;
    doc.id = row.doc_id;
    doc.journalId = row.journalId;
    doc.journalType = row.journalType;
    return doc;
}

// The stored version of a row about to be written: none for a row never stored, or one whose
// stored version is gone (logged).
Result<std::optional<DocRow>> storedVersion(const DocRow& row, const Doc& doc) {
    if (isNewRecordId(row.id)) return std::optional<DocRow>{};
    Result<std::optional<DocRow>> stored = StockRowOps::getSync(row.id);
    if (stored.ok() && !stored.value())
        LogService::error("ERROR: _undoStockOrder(" + row.toString() + ", " + doc.toString() + ") : row id " +
                          std::to_string(row.id) + " not found");
    return stored;
}

// The row written with its stock effect (and, when asked, its order links) in one transaction;
// a failure leaves the row object as it came and nothing stored or moved.
std::string writeWithEffects(DocRow& row, const Doc& doc, bool timeStamp, bool withOrder) {
    const DocRow before = row;
    std::string error = UnitOfWork::run([&]() -> std::string {
        row = before;  // run again after a lock: from the same start
        Result<std::optional<DocRow>> stored = storedVersion(row, doc);
        if (!stored.ok()) return stored.error();
        row.isStockApplied = !row.deleted;
        if (std::string e = DocRowLDAO::justSaveSync(row, timeStamp); !e.empty()) return e;
        if (std::string e = DocRowLDAO::syncStockEffect(row, doc, stored.value()); !e.empty()) return e;
        if (!withOrder) return "";
        const std::optional<DocRow>& old = stored.value();
        if (old && !old->docRowId2.empty() && old->docRowId2 != row.docRowId2) {
            if (std::string e = OrderLDAO::orderUpdateDlv(doc, *old, true); !e.empty()) return e;
        }
        if (!row.docRowId2.empty()) return OrderLDAO::orderUpdateDlv(doc, row);
        return "";
    });
    if (!error.empty()) row = before;
    return error;
}

}  // namespace

std::string DocRowLDAO::syncStockEffect(DocRow& row, const Doc& doc, const std::optional<DocRow>& stored) {
    const bool wasApplied = stored && stored->isStockApplied;
    const bool apply = !row.deleted;
    row.isStockApplied = apply;
    if (wasApplied && apply && sameStockState(*stored, row)) return "";
    if (!wasApplied && !apply) return "";
    Result<int> coefficient = InventoryLDAO::getStockCoefficientOfDoc(doc);
    if (!coefficient.ok()) return coefficient.error();
    if (wasApplied) {
        DocRow out = *stored;
        if (std::string e = InventoryLDAO::updateRow(out, -coefficient.value()); !e.empty()) return e;
    }
    if (apply) return InventoryLDAO::updateRow(row, coefficient.value());
    return "";
}

std::string DocRowLDAO::justSaveWithStockSync(DocRow& row, const Doc& doc, bool timeStamp) {
    return writeWithEffects(row, doc, timeStamp, false);
}

std::string DocRowLDAO::save(DocRow& row, const Doc& doc, bool callCanSave, bool doUpdateStockOrder) {
    if (row.docRowId.empty()) {
        const std::string text =
            "ERROR: RowLDAO.save(" + row.toString() + ", " + doc.toString() + ") : row.rowId is not defined";
        LogService::error(text);
        return text;
    }
    row.date = doc.date;
    row.journalType = doc.journalType;
    if (callCanSave) {
        if (std::string message = canSave(row); !message.empty()) return message;
    }
    if (!doUpdateStockOrder) return justSaveSync(row, true);
    return writeWithEffects(row, doc, true, true);
}

std::string DocRowLDAO::saveDocAndRow(Doc& doc, DocRow& row, const Item* item) {
    // The row, its stock and order effects and the head totals it changes are one unit: a head
    // without its last row, or a row without its head, is never stored.
    const Doc docBefore = doc;
    const DocRow rowBefore = row;
    std::string error = UnitOfWork::run([&]() -> std::string {
        doc = docBefore;  // run again after a lock: from the same start
        row = rowBefore;
        // Read in the transaction: a document deleted meanwhile takes no row either.
        if (std::string refusal = DocLDAO::refusalIfDeleted(doc); !refusal.empty()) return refusal;
        if (isNewRecordId(doc.id)) {
            const std::shared_ptr<const Journal> journal = doc.journal();
            if (!journal) return TS::l("1425^Journal is not defined");
            if (doc.thirdPartyId.empty() && JournalLDAO::isThirdPartyRequired(journal->type))
                return TS::l("1426^Third party is mandatory");
            if (std::string e = DocLDAO::save(doc); !e.empty()) return e;
        }
        if (!isNewRecordId(row.doc_id) && row.doc_id != doc.id)
            return TS::l("1427^Row is already linked to another document");
        if (std::string message = canSave(row); !message.empty()) return message;
        if (item) {
            const std::string size = row.size.empty() && ItemLDAO::isSize(*item) ? "*" : row.size;
            const std::shared_ptr<const Journal> journal = doc.journal();
            if (std::string message = ItemLDAO::check(row.batchSerialNumber, row.colorId, *item,
                                                      journal ? *journal : Journal(), size);
                !message.empty())
                return "Exception: " + message;
        }
        row.doc_id = doc.id;
        // Prices as typed; only the amounts are computed again (and a missing VAT code filled).
        if (std::string e = rowComputePriceDiscountVatAmounts(
                doc, item, row, InitOptions{.initDiscount = false, .initPrice = false, .initVat = false});
            !e.empty())
            return e;
        updateTimeStamp(row);
        row.isToSynchronize = SessionService::isDbCloud();
        // The head's save below gives every row the head's third party: the new row is stored
        // with it at once, so that the save finds every row in line and rewrites none of them.
        if (doc.posOperation.empty()) row.thirdPartyId = doc.thirdPartyId;
        if (std::string e = save(row, doc, true, true); !e.empty()) return e;
        // The order recount stored the delivery's new deposits: keep them through the save below.
        if (!row.docRowId2.empty()) {
            if (std::string e = DepositLDAO::refreshDeliveryDeposits(doc); !e.empty()) return e;
        }
        return DocLDAO::save(doc);
    });
    if (!error.empty()) {
        doc = docBefore;
        row = rowBefore;
    }
    return error;
}

std::string DocRowLDAO::delete_(DocRow& row) {
    const DocRow before = row;
    const Doc doc = docOfRow(row);
    std::string error = UnitOfWork::run([&]() -> std::string {
        row = before;
        Result<std::optional<DocRow>> stored = storedVersion(row, doc);
        if (!stored.ok()) return stored.error();
        row.deleted = true;
        row.isStockApplied = false;
        SessionService::updateTimeStamp(row);  // a deleted row is never marked for export
        if (std::string e = justSaveSync(row); !e.empty()) return e;
        return syncStockEffect(row, doc, stored.value());
    });
    if (!error.empty()) row = before;
    return error;
}

}  // namespace neska
