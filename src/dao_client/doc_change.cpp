/*
 * Moves a stored document to another journal or third party and keeps its rows, their prices and
 * the stock in step. Both entry points work inside a UnitOfWork run that restarts from a copy of
 * the document, changes the rows and stores the head last. Rows are stored by docChangeSaveRow,
 * which then moves their stock from the old document to the new one. After an error the caller's
 * document gets its starting values back and the cache is cleared.
 */
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dao_client/doc_ldao.h"
#include "dao_client/doc_row_ldao.h"
#include "dao_client/inventory_ldao.h"
#include "dao_client/item_ldao.h"
#include "dao_client/journal_ldao.h"
#include "dao_client/third_party_ldao.h"
#include "dao_client/unit_of_work.h"
#include "om_api/doc.h"
#include "om_api/journal.h"
#include "om_api/third_party.h"
#include "services/base/log_service.h"
#include "services/base/translation_service.h"

namespace neska {

namespace {

// Takes the stored row's counted effect out under the old document and counts the row as it is
// now under the new one. With the same coefficient only the difference moves.
std::string docChangeMoveRowStock(DocRow& row, const DocRow& stored, const Doc& oldDoc, int oldCoefficient,
                                  const Doc& newDoc, int newCoefficient) {
    // With equal coefficients a single call compares the row with its stored state, so the whole
    // quantity never leaves the stock in between.
    if (oldCoefficient == newCoefficient) return DocRowLDAO::syncStockEffect(row, newDoc, stored);
    // The deleted flag goes on a copy, so the real row keeps its own. The nullopt below means that
    // nothing is counted yet under the new document. For a quantity of 5 going from coefficient -1
    // to 1, the first call gives 5 back and the second adds 5: 10 in all.
    DocRow gone = stored;
    gone.deleted = true;
    if (std::string e = DocRowLDAO::syncStockEffect(gone, oldDoc, stored); !e.empty()) return e;
    return DocRowLDAO::syncStockEffect(row, newDoc, std::nullopt);
}

// The row stored as counted, then the stock made to follow it (the order of every stock write).
std::string docChangeSaveRow(DocRow& row, const DocRow& stored, const Doc& oldDoc, int oldCoefficient,
                             const Doc& newDoc, int newCoefficient) {
    // Set before the save, so that the stored row already carries the flag; a deleted row is
    // stored as not counted.
    row.isStockApplied = !row.deleted;
    if (std::string e = DocRowLDAO::save(row, newDoc, false, false); !e.empty()) return e;
    return docChangeMoveRowStock(row, stored, oldDoc, oldCoefficient, newDoc, newCoefficient);
}

}  // namespace

bool DocLDAO::_isPriceNeedUpdate(const Journal& oldJournal, const Journal& newJournal) {
    // Prices depend on the VAT mode and on the side, which is the first letter of the type. With
    // the same VAT mode, "CO" to "CI" needs no new prices, while "CI" to "SI" does. An empty type
    // is a side of its own, so two empty types are equal.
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
        // Asked while the document still carries its old journal and third party; the answer is
        // used after the rows are done.
        Result<bool> counterCustomer = ThirdPartyLDAO::isCounterCustomer(doc);
        if (!counterCustomer.ok()) return counterCustomer.error();
        Result<std::vector<DocRow>> rows = DocRowLDAO::getListOfDoc(doc);
        if (!rows.ok()) return rows.error();

        if (!rows.value().empty()) {
            // This copy keeps the old journal: doc takes the new one before the rows are handled,
            // and the stock move needs both.
            const Doc oldDoc = doc;
            Result<int> oldCoefficient = InventoryLDAO::getStockCoefficientOfDoc(oldDoc);
            if (!oldCoefficient.ok()) return oldCoefficient.error();
            const bool recomputePrices = _isPriceNeedUpdate(current ? *current : Journal(), *journal);
            doc.journalId = journal->journalId;
            doc.journalType = journal->type;
            Result<int> newCoefficient = InventoryLDAO::getStockCoefficientOfDoc(doc);
            if (!newCoefficient.ok()) return newCoefficient.error();

            std::string warehouseTo;
            // Outside a transfer, or without a third party, the destination stays empty, which
            // also clears one the rows had before.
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
                row.warehouseCode = journal->warehouseCode;
                row.warehouseCodeTo = warehouseTo;
                if (std::string e = docChangeSaveRow(row, stored, oldDoc, oldCoefficient.value(), doc,
                                                     newCoefficient.value());
                    !e.empty())
                    return e;
            }
        }

        // Repeated for a document without rows, which skips the block above.
        doc.journalId = journal->journalId;
        doc.journalType = journal->type;
        if (counterCustomer.value()) {
            Result<std::optional<ThirdParty>> counter = ThirdPartyLDAO::getCounterCustomer(*journal);
            if (!counter.ok()) return counter.error();
            // When the new journal has no counter customer, the document ends without a third
            // party instead of keeping the old one.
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
        // Read before changeThirdPartySync replaces the third party; a missing one counts as an
        // empty warehouse code.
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
                // Journal and coefficient do not change here, so doc stands for both the old and
                // the new document, and stored still holds the former destination for the
                // comparison.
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
