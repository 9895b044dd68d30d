#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/services/log_service.h"
#include "base/services/translation_service.h"
#include "model/om_api/doc.h"
#include "model/om_api/journal.h"
#include "model/om_api/third_party.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/inventory_ldao.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/third_party_ldao.h"
#include "store/dao_client/unit_of_work.h"

namespace neska {

namespace {

// Takes the stored row's counted effect out under the old document and counts the row as it is
// now under the new one. With the same coefficient only the difference moves.
std::string docChangeMoveRowStock(DocRow& row, const DocRow& stored, const Doc& oldDoc, int oldCoefficient,
                                  const Doc& newDoc, int newCoefficient) {
    if (oldCoefficient == newCoefficient) return DocRowLDAO::syncStockEffect(row, newDoc, stored);
    DocRow gone = stored;
    gone.deleted = true;
    if (std::string e = DocRowLDAO::syncStockEffect(gone, oldDoc, stored); !e.empty()) return e;
    return DocRowLDAO::syncStockEffect(row, newDoc, std::nullopt);
}

// The row stored as counted, then the stock made to follow it (the order of every stock write).
std::string docChangeSaveRow(DocRow& row, const DocRow& stored, const Doc& oldDoc, int oldCoefficient,
                             const Doc& newDoc, int newCoefficient) {
    row.isStockApplied = !row.deleted;
    if (std::string e = DocRowLDAO::save(row, newDoc, false, false); !e.empty()) return e;
    return docChangeMoveRowStock(row, stored, oldDoc, oldCoefficient, newDoc, newCoefficient);
}

// The documents whose header link names doc: those it was made from by a transformation (by its
// docId when it has no number, as in a DBF-bridged folder).
Result<std::vector<Doc>> docChangeSources(const Doc& doc) {
    if (doc.number != 0) return DocLDAO::getByJournalId2Number2(doc.journalId, doc.number);
    if (doc.docId.empty()) return std::vector<Doc>{};
    return DocLDAO::getByJournalId2Number2(doc.docId, 0);
}

// Whether the copies that moved no stock (no warehouse) keep moving none in a journal of that
// coefficient: a source moved the goods that way already, or its deliveries did (an order or an
// offer moves none itself).
Result<bool> docChangeSourceMovedStock(const std::vector<Doc>& sources, int newCoefficient) {
    for (const Doc& source : sources) {
        Result<int> coefficient = InventoryLDAO::getStockCoefficientOfDoc(source);
        if (!coefficient.ok()) return failure(coefficient.error());
        if (coefficient.value() == 0 || coefficient.value() == newCoefficient) return true;
    }
    return false;
}

}  // namespace

bool DocLDAO::_isPriceNeedUpdate(const Journal& oldJournal, const Journal& newJournal) {
    if (oldJournal.isVatIncluded != newJournal.isVatIncluded) return true;
    const char oldSide = oldJournal.type.empty() ? '\0' : oldJournal.type.front();
    const char newSide = newJournal.type.empty() ? '\0' : newJournal.type.front();
    return oldSide != newSide;
}

std::string DocLDAO::changeJournal(Doc& doc, const std::shared_ptr<const Journal>& journal) {
    LogService::info("docChangeJournal to " + (journal ? journal->journalId : std::string("null")) +
                     " for document " + doc.toString());
    if (!journal) return TS::l("1425^Journal is not defined");
    const std::shared_ptr<const Journal> current = doc.journal();
    if (current == journal) return "";

    const Doc before = doc;
    std::string error = UnitOfWork::run([&]() -> std::string {
        doc = before;  // run again after a lock: from the same start
        Result<bool> counterCustomer = ThirdPartyLDAO::isCounterCustomer(doc);
        if (!counterCustomer.ok()) return counterCustomer.error();
        Result<std::vector<DocRow>> rows = DocRowLDAO::getListOfDoc(doc);
        if (!rows.ok()) return rows.error();
        Result<std::vector<Doc>> sources = docChangeSources(doc);
        if (!sources.ok()) return sources.error();

        if (!rows.value().empty()) {
            const Doc oldDoc = doc;
            Result<int> oldCoefficient = InventoryLDAO::getStockCoefficientOfDoc(oldDoc);
            if (!oldCoefficient.ok()) return oldCoefficient.error();
            const bool recomputePrices = _isPriceNeedUpdate(current ? *current : Journal(), *journal);
            doc.journalId = journal->journalId;
            doc.journalType = journal->type;
            Result<int> newCoefficient = InventoryLDAO::getStockCoefficientOfDoc(doc);
            if (!newCoefficient.ok()) return newCoefficient.error();
            Result<bool> sourceMoved = docChangeSourceMovedStock(sources.value(), newCoefficient.value());
            if (!sourceMoved.ok()) return sourceMoved.error();

            std::string warehouseTo;
            if (JournalLDAO::isTypeStockTransfer(journal->type)) {
                if (const std::shared_ptr<const ThirdParty> party = doc.thirdParty()) warehouseTo = party->warehouseCode;
            }
            for (DocRow& row : rows.value()) {
                const DocRow stored = row;
                row.journalId = journal->journalId;
                row.journalType = journal->type;
                if (recomputePrices && !row.itemId.empty()) {
                    Result<std::optional<Item>> item = ItemLDAO::getByItemIdSync(row.itemId);
                    if (!item.ok()) return item.error();
                    // A row whose item is gone keeps its prices.
                    if (item.value()) {
                        if (std::string e = DocRowLDAO::rowComputePriceDiscountVatAmounts(
                                doc, &*item.value(), row,
                                DocRowLDAO::InitOptions{.initDiscount = true, .initPrice = true, .initVat = true});
                            !e.empty())
                            return e;
                    }
                }
                const bool keepsNoStock = sourceMoved.value() && stored.warehouseCode.empty();
                row.warehouseCode = keepsNoStock ? std::string() : journal->warehouseCode;
                row.warehouseCodeTo = keepsNoStock ? std::string() : warehouseTo;
                if (std::string e = docChangeSaveRow(row, stored, oldDoc, oldCoefficient.value(), doc,
                                                     newCoefficient.value());
                    !e.empty())
                    return e;
            }
        }

        // The sources linked by journal and number follow the document into its new journal.
        if (doc.number != 0 && before.journalId != journal->journalId) {
            for (Doc& source : sources.value()) {
                source.journalId2 = journal->journalId;
                if (std::string e = save(source); !e.empty()) return e;
            }
        }
        doc.journalId = journal->journalId;
        doc.journalType = journal->type;
        if (counterCustomer.value()) {
            Result<std::optional<ThirdParty>> counter = ThirdPartyLDAO::getCounterCustomer(*journal);
            if (!counter.ok()) return counter.error();
            doc.thirdPartyId = counter.value() ? counter.value()->thirdPartyId : std::string();
        }
        return save(doc);
    });
    if (!error.empty()) {
        LogService::error("DocLDAO.changeJournal: " + before.toString() + ": " + error);
        doc = before;
        clearCache();
    }
    return error;
}

std::string DocLDAO::changeThirdParty(Doc& doc, const std::optional<ThirdParty>& thirdParty) {
    LogService::info("DocLDAO.changeThirdParty(" + doc.toString() + ", " +
                     (thirdParty ? thirdParty->thirdPartyId : std::string("null")) + ")");
    const Doc before = doc;
    std::string error = UnitOfWork::run([&]() -> std::string {
        doc = before;
        const std::shared_ptr<const ThirdParty> old = doc.thirdParty();
        const std::string oldWarehouse = old ? old->warehouseCode : std::string();
        const std::string newWarehouse = thirdParty ? thirdParty->warehouseCode : std::string();
        changeThirdPartySync(doc, thirdParty);

        if (JournalLDAO::isTypeStockTransfer(doc.journalType) && newWarehouse != oldWarehouse) {
            Result<std::vector<DocRow>> rows = DocRowLDAO::getListOfDoc(doc);
            if (!rows.ok()) return rows.error();
            Result<int> coefficient = InventoryLDAO::getStockCoefficientOfDoc(doc);
            if (!coefficient.ok()) return coefficient.error();
            for (DocRow& row : rows.value()) {
                const DocRow stored = row;
                row.thirdPartyId = doc.thirdPartyId;
                row.warehouseCodeTo = newWarehouse;
                if (std::string e =
                        docChangeSaveRow(row, stored, doc, coefficient.value(), doc, coefficient.value());
                    !e.empty())
                    return e;
            }
        }
        // Saved in every case, a transfer without rows too: the caller sees the same answer for all.
        return save(doc);
    });
    if (!error.empty()) {
        LogService::error("DocLDAO.changeThirdParty: " + before.toString() + ": " + error);
        doc = before;
        clearCache();
    }
    return error;
}

}  // namespace neska
