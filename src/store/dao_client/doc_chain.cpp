/*
 * Makes a follow-up document from a stored one and finds the documents linked to it. One operation
 * copies a whole document with its rows into another journal, the other builds a delivery from
 * chosen quantities of order rows. Both read the source again inside a unit of work, work on
 * copies, and give the caller's object its old value back on an error. Two kinds of link tie the
 * chain together: the source's header pair journalId2/number2 names the document made from it, and
 * docRowId2 on a delivery row names the order row. The lookups follow these links from either end,
 * chosen by journal type.
 */
#include <algorithm>
#include <numeric>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/services/folder_hooks.h"
#include "base/services/log_service.h"
#include "base/services/session_service.h"
#include "base/services/translation_service.h"
#include "model/om_api/journal.h"
#include "store/dao_client/deposit_ldao.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/inventory_ldao.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/order_ldao.h"
#include "store/dao_client/table_ldao.h"
#include "store/dao_client/unit_of_work.h"
#include "store/dao_extend/doc_x_dao.h"
#include "store/dao_sqlite/doc_sdao.h"
#include "store/objectdb_dao/doc_idao.h"

namespace neska {

namespace {

// Passes itself to TableLDAO as a template argument, which lets the free function chainIdsLinkedTo
// use the shared list() call under the class name "DocLDAO".
struct DocChainOps : TableLDAO<DocChainOps, Doc, DocSDAO, DocIDAO> {
    static constexpr const char* kClassName = "DocLDAO";
};

// The header link of a document made into an invoice or credit note: "transformed, not yet
// credited".
constexpr const char* kChainInvoiceMark = "********";
// The default of the main warehouse setting (not a stored value).
constexpr const char* kChainMainWarehouse = "A";

std::string chainDateText(const std::optional<DateTime>& date) { return date ? date->toIso8601() : "null"; }

// The refusals shared by both operations; the journal and the source as read again.
struct ChainStart {
    Journal journal;
    Doc source;
};

// Returns an empty string on success and the refusal text otherwise. start is filled only after
// every check has passed, so a refused call leaves it as it was.
std::string chainStart(const Doc& doc, const std::string& journalId, ChainStart& start,
                       const DocLDAO::SourceCheck& sourceCheck) {
    if (journalId.empty()) return TS::l("1417^Journal is empty");
    Result<std::optional<Journal>> journal = JournalLDAO::getByJournalIdSync(journalId);
    if (!journal.ok()) return journal.error();
    if (!journal.value()) return TS::lArgs("1395^Journal '{0}' not found", {journalId});
    Result<std::optional<Doc>> source = DocLDAO::get(doc.id);
    if (!source.ok()) return source.error();
    if (!source.value()) return TS::lArgs("1418^Document {0} not found", {std::to_string(doc.id)});
    // An empty check is skipped. A given one judges the document just read by id, not the caller's
    // object, which may be older than what is stored.
    if (sourceCheck) {
        if (std::string refused = sourceCheck(*source.value()); !refused.empty()) return refused;
    }
    start.journal = std::move(*journal.value());
    start.source = std::move(*source.value());
    return "";
}

// The identity of a freshly made record taken over by the copy.
template <typename T>
void chainTakeIdentity(T& target, const T& fresh) {
    // The docId of a document and the docRowId of a row are not taken here, because the two types
    // name them differently; the callers copy them right after this call.
    target.id = fresh.id;
    target.externalIntId = fresh.externalIntId;
    target.sysUId = fresh.sysUId;
    target.sysCreationDateTime = fresh.sysCreationDateTime;
    target.sysModificationDateTime = fresh.sysModificationDateTime;
    target.sysCreationUserId = fresh.sysCreationUserId;
    target.sysModificationUserId = fresh.sysModificationUserId;
    target.deleted = false;
}

// What a new document of the chain never inherits from its source.
void chainResetHead(Doc& doc, const Journal& journal, const std::optional<DateTime>& date) {
    // Must run after the whole source has been copied and its identity replaced, as it overwrites
    // what that copy brought along. The amount paid is zeroed too, so transform sets it again
    // afterwards for a customer delivery. The header link is left alone here; transform sets it
    // itself.
    doc.journalId = journal.journalId;
    doc.number = 0;
    doc.journalType = journal.type;
    doc.date = date;
    doc.status = journal.initialStatus;
    doc.isClosed = 0;
    doc.setDocPayments({});
    doc.amountPaid = 0.0;
    doc.purchaseVoucherId.clear();
    doc.reminderLevel = 0;
    doc.reminderNote = std::string();
    doc.updateType = 0;
    doc.depositBalance = 0.0;
    doc.depositTotal = 0.0;
    doc.depositDeliverysJson = std::string();
    doc.deposits.clear();
}

// Keeps the order of first appearance, on which callers that want only the first id rely.
void chainAddId(std::vector<int64_t>& ids, int64_t id) {
    if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
}

// The documents whose header link holds exactly that pair (no check of the pair).
Result<std::vector<int64_t>> chainIdsLinkedTo(const std::string& journalId2, int64_t number2, bool stopAtFirst) {
    // Sorted here: a sort in the statement would lead the planner to walk the date index.
    Result<std::vector<Doc>> docs = DocChainOps::list("getLinkedDocuments", [&](const auto& s) {
        return s.getListLinkedToSync(journalId2, number2);
    });
    if (!docs.ok()) return failure(docs.error());
    // Newest first. A document without a date compares as smallest and so comes last, and equal
    // dates keep the order of the query. With stopAtFirst the single id is therefore that of the
    // newest linked document.
    std::stable_sort(docs->begin(), docs->end(), [](const Doc& a, const Doc& b) { return a.date > b.date; });
    std::vector<int64_t> ids;
    for (const Doc& d : docs.value()) {
        ids.push_back(d.id);
        if (stopAtFirst) break;
    }
    return ids;
}

// A DBF-bridged folder numbers nothing: a transformation links its source by the new document's
// docId in journalId2, with number2 0.
bool chainLinksByDocId() { return SessionService::isDbDbf(); }

bool chainDelivered(const DocRow& row) {
    // Both the total and the quantities per size are looked at: a row with dlv 0 but dlvs {1, -1}
    // still counts as delivered.
    return row.dlv != 0.0 || std::any_of(row.dlvs.begin(), row.dlvs.end(), [](double q) { return q != 0.0; });
}

// Whether the copy of a source row moves stock in the target: by the target journal's
// coefficient, as a typed row does, unless the goods already moved for the source row: its
// journal moves them the same way (an invoice made from a delivery), or deliveries of it did.
bool chainCopyMovesStock(int sourceCoefficient, int targetCoefficient, const DocRow& from) {
    // With source coefficient 0 and target coefficient -1, an undelivered row moves stock in the
    // target and a delivered one does not. With -1 on both sides the goods have already left, so
    // the copy moves nothing.
    if (targetCoefficient == 0 || sourceCoefficient == targetCoefficient) return false;
    return !chainDelivered(from);
}

bool chainHasOpenQuantity(const DocRow& row) {
    // A row that carries a status has nothing open, whatever its quantities say.
    if (!row.status.empty()) return false;
    if (row.qty > row.dlv) return true;
    // The total can hide an open size: qtys {5, 0} with dlvs {2, 3} gives 5 ordered and 5
    // delivered, yet 3 of the first size are still open. The loop stops at the shorter list, so
    // with no dlvs the total alone decides.
    for (size_t k = 0; k < row.qtys.size() && k < row.dlvs.size(); ++k)
        if (row.qtys[k] > 0 && row.qtys[k] > row.dlvs[k]) return true;
    return false;
}

}  // namespace

// --- Transformation ---

std::pair<std::optional<Doc>, std::string> DocLDAO::transform(Doc& doc, const std::string& journalId,
                                                              const std::optional<DateTime>& date,
                                                              const std::optional<DateTime>& dueDate,
                                                              const std::string& status,
                                                              const std::string& yourReference,
                                                              const std::string& structuredCommunication,
                                                              const SourceCheck& sourceCheck) {
    LogService::info("DocLDAO.transform: " + doc.toString() + " to journalId=" + journalId + ", date=" +
                     chainDateText(date) + ", status=" + status + ", yourReference=" + yourReference +
                     ", structuredCommunication=" + structuredCommunication);
    // Serves as the starting point of each repeated run and as the value handed back when the
    // transformation fails.
    const Doc before = doc;
    const bool cloud = SessionService::isDbCloud();
    std::optional<Doc> made;
    // Kept outside the units of work because the cloud path needs three steps: the head is stored
    // in a first unit, numbered by the server, and finished in a second unit from these same
    // objects.
    Doc target;
    Doc source;
    std::vector<DocRow> rows;

    // The numbered head: the source linked to it, the copied rows and the head's totals.
    auto finish = [&]() -> std::string {
        if (chainLinksByDocId()) {
            source.journalId2 = target.docId;
            source.number2 = 0;
        } else {
            // A target numbered 12 in journal "V1" gives the source the pair "V1"/12. The lookup
            // by journalId2 and number2 finds the source from the target through it, and
            // chainOwnLink finds the target from the source.
            source.journalId2 = target.journalId;
            source.number2 = target.number;
        }
        source.updateType = 3;
        source.status = status;
        if (std::string e = save(source); !e.empty()) return e;

        int64_t order = 0;
        // The rows were prepared in memory and are written only now, because they repeat the id,
        // journal and number of the head. They are renumbered from 1 without gaps.
        for (DocRow& row : rows) {
            row.doc_id = target.id;
            row.rowOrder = ++order;
            // Row links belong to the source's own history. Left in place, docRowId2 would make
            // the copy look like a delivery of the row that the source was delivered from.
            row.docRowId2.clear();
            row.docRowId3.clear();
            row.journalId = target.journalId;
            row.number = target.number;
            row.journalType = target.journalType;
            row.date = target.date;
            // Nothing of the new document has been delivered yet, even if the source row was.
            row.dlv = 0.0;
            row.dlvs.clear();
            row.updateType = 0;
            // Stored with its stock effect in this transaction, and marked as counted.
            if (std::string e = DocRowLDAO::justSaveWithStockSync(row, target); !e.empty()) return e;
        }

        // A communication given by the caller is kept. An empty one is computed here, from the
        // head as it stands after numbering.
        if (target.structuredCommunication.empty()) target.structuredCommunication = getStructuredCommunication(target);
        if (std::string e = save(target); !e.empty()) return e;
        UnitOfWork::requestExport(Doc::recordSchema().serverTable);
        // Set as the last step, so it holds a document only when all the writes before it
        // succeeded.
        made = target;
        return "";
    };

    std::string error = UnitOfWork::run([&]() -> std::string {
        // A run repeated after a lock starts again from the caller's object.
        doc = before;
        made.reset();
        rows.clear();
        ChainStart start;
        if (std::string e = chainStart(doc, journalId, start, sourceCheck); !e.empty()) return e;
        const Journal& journal = start.journal;
        source = start.source;

        // Only the identity and docId of this new record are used; the other fields of the target
        // come from the source or are set below.
        Result<Doc> fresh = createInJournal(journal, source.agentCode, "", date);
        if (!fresh.ok()) return fresh.error();
        // The order matters: copy everything, then replace the identity, then reset the head.
        // Copying later would bring back the source's id, and the next save would hit the source
        // instead of a new record.
        target = source;
        chainTakeIdentity(target, fresh.value());
        target.docId = fresh->docId;
        chainResetHead(target, journal, date);
        // The mark lets getTextTransformTo still offer a credit note for an invoice. Other targets
        // start with an empty link, which there means that the next step is still to be made.
        const bool invoiceLike = JournalLDAO::isTypeInvoice(journal.type) || JournalLDAO::isTypeCreditNote(journal.type);
        target.journalId2 = invoiceLike ? kChainInvoiceMark : "";
        target.number2 = 0;
        target.journalId3.clear();
        target.number3 = 0;
        target.dueDate = dueDate;
        target.yourReference = yourReference;
        target.structuredCommunication = structuredCommunication;
        target.bookingNumber = 0;
        // Only a customer delivery passes on what was paid at delivery.
        target.amountPaid = source.journalType == "CD" ? source.amountPaid : 0.0;
        target.isToSynchronize = cloud;
        target.dateSentToPeppol = std::nullopt;
        target.peppolTechnicalStatus = 0;
        target.peppolBusinessStatus = 0;
        // Decided from the target as filled so far, so it stays below the lines that set its
        // journal type and other fields.
        target.isToSendToPeppol = DocXDAO::isToSendToPeppol(target);

        if (std::string e = setUpdated(true); !e.empty()) return e;

        // Everything that can fail locally before the server is asked for a number.
        Result<std::vector<DocRow>> sourceRows = DocRowLDAO::getListOfDoc(source);
        if (!sourceRows.ok()) return sourceRows.error();
        Result<int> sourceCoefficient = InventoryLDAO::getStockCoefficientOfDoc(source);
        if (!sourceCoefficient.ok()) return sourceCoefficient.error();
        const int targetCoefficient = JournalLDAO::getStockCoefficient(journal);
        rows.reserve(sourceRows->size());
        for (const DocRow& from : sourceRows.value()) {
            // Each copy gets its own id and docRowId, so saving it cannot overwrite the source
            // row. Nothing is written in this loop.
            Result<DocRow> freshRow = DocRowLDAO::createSync();
            if (!freshRow.ok()) return freshRow.error();
            DocRow row = from;
            chainTakeIdentity(row, freshRow.value());
            row.docRowId = freshRow->docRowId;
            // A copy that moves stock does it where the source row did, else where a typed row
            // would; one that does not has no warehouse, so that no later save moves it either.
            if (chainCopyMovesStock(sourceCoefficient.value(), targetCoefficient, from)) {
                // A row from warehouse "B" keeps "B"; only an empty code is filled from the target
                // journal.
                if (row.warehouseCode.empty()) row.warehouseCode = journal.warehouseCode;
            } else {
                row.warehouseCode.clear();
                row.warehouseCodeTo.clear();
            }
            rows.push_back(std::move(row));
        }

        if (cloud) {
            // Unmarked until the server has numbered it, so that no export run sends it meanwhile.
            target.isToSynchronize = false;
            // Ends the first unit with the head alone stored. The rows and the source link wait in
            // memory until the server has given the number.
            return justSaveSync(target);
        }
        if (std::string e = justSaveSync(target); !e.empty()) return e;
        // The head is stored before it is numbered. A folder that is not local-only skips this
        // numbering step, and one bridged to DBF then links by docId in finish.
        if (SessionService::isDbLocalOnly()) {
            if (std::string numbered = setNumberAndJustSaveSync(target); !numbered.empty()) {
                LogService::error("DocLDAO.transform: " + numbered);
                return numbered;
            }
        }
        return finish();
    });

    if (error.empty() && cloud) {
        // The server is asked outside any transaction: the mark of a post whose answer may be lost
        // is committed before the request, and the stored head is there to match it.
        if (std::string numbered = addDocInCloud(target); !numbered.empty()) {
            LogService::error("DocLDAO.transform: " + numbered);
            // The first unit is already committed, so an error can no longer undo the head; it is
            // deleted in a unit of its own. If that fails as well, the leftover is logged and the
            // caller still gets the numbering error.
            const Doc unnumbered = target;
            if (std::string e = UnitOfWork::run([&] { return justDeleteSync(unnumbered); }); !e.empty())
                LogService::error("DocLDAO.transform: the unnumbered head stays: " + e);
            error = numbered;
        } else {
            target.isToSynchronize = true;
            // finish changes the source, the rows and the target as it goes. These copies let a
            // repeated run start from the state right after numbering, without asking the server
            // for a second number.
            const Doc numberedHead = target;
            const Doc sourceRead = source;
            const std::vector<DocRow> rowsMade = rows;
            error = UnitOfWork::run([&]() -> std::string {
                target = numberedHead;
                source = sourceRead;
                rows = rowsMade;
                made.reset();
                return finish();
            });
            if (!error.empty()) {
                // The server holds the head now: the folder keeps it too, with its number and server id.
                Doc kept = numberedHead;
                // Only the head is saved here, with its export mark off, since the rows and the
                // source link belonged to the failed unit. The caller is still told that the
                // transformation failed.
                kept.isToSynchronize = false;
                if (std::string e = UnitOfWork::run([&] { return justSaveSync(kept); }); !e.empty())
                    LogService::error("DocLDAO.transform: the numbered head was not kept: " + e);
            }
        }
    }
    if (!error.empty()) {
        LogService::error("DocLDAO.transform(" + before.toString() + "): not transformed: " + error);
        doc = before;
        return {std::nullopt, error};
    }
    // On success the caller's object becomes the new document, not the updated source.
    doc = *made;
    return {std::move(made), ""};
}

// --- Delivery generation ---

std::pair<std::optional<Doc>, std::string> DocLDAO::genDelivery(Doc& doc, const std::string& journalId,
                                                                const std::optional<DateTime>& date,
                                                                const std::vector<DocRow>& rows,
                                                                const std::vector<DocRowIdQtys>& quantities,
                                                                const std::string& warehouse,
                                                                const SourceCheck& sourceCheck) {
    LogService::info("DocLDAO.genDelivery: " + doc.toString() + " to journalId=" + journalId + ", date=" +
                     chainDateText(date) + ", rows=" + std::to_string(rows.size()) +
                     ", DocRowIdQtys=" + std::to_string(quantities.size()));
    const Doc before = doc;
    std::optional<Doc> made;
    std::string error = UnitOfWork::run([&]() -> std::string {
        doc = before;
        made.reset();
        ChainStart start;
        if (std::string e = chainStart(doc, journalId, start, sourceCheck); !e.empty()) return e;
        const Journal& journal = start.journal;
        // Left unchanged as the pattern for the head. The version that is closed and saved at the
        // end is read again after the recounts.
        const Doc& order = start.source;

        Result<Doc> fresh = createInJournal(journal, order.agentCode, "", date);
        if (!fresh.ok()) return fresh.error();
        Doc delivery = order;
        chainTakeIdentity(delivery, fresh.value());
        delivery.docId = fresh->docId;
        chainResetHead(delivery, journal, date);
        delivery.isToSynchronize = false;
        delivery.isNew = true;
        // The head is saved before its rows because each row repeats its id, journal and number.
        if (std::string e = save(delivery, true, false); !e.empty()) return e;

        // The warehouse of the order row comes first, then the one passed in, then the default: an
        // order row without a code and an empty argument end in "A".
        const std::string rowWarehouse = warehouse.empty() ? kChainMainWarehouse : warehouse;
        int64_t counter = 1;
        std::vector<DocRow> saved;
        for (const DocRowIdQtys& entry : quantities) {
            const double sum = std::accumulate(entry.qtys.begin(), entry.qtys.end(), 0.0);
            // An entry such as {0, 0} asks for nothing and makes no row.
            if (sum == 0.0) continue;
            // Entries are matched to the passed rows by docRowId, and one without a match is
            // ignored. The delivery follows the order of the quantities, not that of the order
            // rows.
            for (const DocRow& orderRow : rows) {
                if (orderRow.docRowId != entry.docRowId) continue;
                Result<DocRow> created = DocRowLDAO::createSync();
                if (!created.ok()) return created.error();
                DocRow row = std::move(created).value();
                row.doc_id = delivery.id;
                row.rowOrder = counter;
                row.journalId = delivery.journalId;
                row.number = delivery.number;
                row.journalType = delivery.journalType;
                row.date = delivery.date;
                row.warehouseCode = orderRow.warehouseCode.empty() ? rowWarehouse : orderRow.warehouseCode;
                row.colorId = orderRow.colorId;
                row.barcode = orderRow.barcode;
                row.itemId = orderRow.itemId;
                // A row whose item has no grid keeps its single quantity list (logged by the sizing).
                (void)DocRowLDAO::resizeSync(row);
                // Guarantees room for each requested quantity. If the row has one slot and the
                // entry three, it becomes {0, 0, 0}; without this, the additions below would write
                // past the end.
                if (row.qtys.size() < entry.qtys.size()) row.qtys.assign(entry.qtys.size(), 0.0);
                row.name = orderRow.name;
                row.unitPrice = orderRow.unitPrice;
                row.unitPrices = orderRow.unitPrices;
                row.vatCode = orderRow.vatCode;
                row.vatPc = orderRow.vatPc;
                row.discountPc = orderRow.discountPc;
                row.discountPcs = orderRow.discountPcs;
                // The link back to the order row. The recount of delivered quantities and the
                // lookups from both the order and the delivery depend on it.
                row.docRowId2 = orderRow.docRowId;
                for (size_t k = 0; k < entry.qtys.size(); ++k) row.qtys[k] += entry.qtys[k];
                // The total is kept equal to the sum of the sizes: {1, 2, 0} gives 3.
                row.qty = sum;
                row.updateType = 0;

                // Stays empty when the row has no item id or the item is not found; the amounts
                // are then computed with a null item.
                std::optional<Item> item;
                if (!row.itemId.empty()) {
                    Result<std::optional<Item>> found = ItemLDAO::getByItemIdSync(row.itemId);
                    if (!found.ok()) return found.error();
                    item = std::move(found).value();
                }
                if (std::string e = DocRowLDAO::updateAmount(delivery, row, item ? &*item : nullptr); !e.empty())
                    return e;
                // The stock moves with the row; the order rows are recounted once all rows are in.
                if (std::string message = DocRowLDAO::canSave(row); !message.empty()) return message;
                if (std::string e = DocRowLDAO::justSaveWithStockSync(row, delivery, true); !e.empty()) return e;
                saved.push_back(std::move(row));
                // Raised only after a row is stored, so rowOrder has no gaps and a value above 1
                // later means that at least one row was made.
                ++counter;
            }
        }
        // Each order row from every delivery row that points to it (a closed row stays closed),
        // each order and the delivery's deposits once.
        if (std::string e = OrderLDAO::orderUpdateDlvOfRows(delivery, saved); !e.empty()) return e;
        // The recounts stored the delivery's deposits: its own save must not write old ones over them.
        if (counter > 1) {
            if (std::string e = DepositLDAO::refreshDeliveryDeposits(delivery); !e.empty()) return e;
        }

        // The recounts have changed the stored order since it was read at the start. Saving that
        // first copy would write the old values back.
        Result<std::optional<Doc>> recounted = get(order.id);
        if (!recounted.ok()) return recounted.error();
        if (!recounted.value()) return TS::lArgs("1418^Document {0} not found", {std::to_string(order.id)});
        Doc orderNow = std::move(*recounted.value());
        Result<std::string> orderStatus = OrderLDAO::getOrderStatus(orderNow);
        if (!orderStatus.ok()) return orderStatus.error();
        Result<bool> fully = OrderLDAO::orderIsFullyDelivered(orderNow);
        if (!fully.ok()) return fully.error();
        // Status and closing are both derived from the order as recounted, and are set only after
        // both calls have succeeded.
        orderNow.status = orderStatus.value();
        orderNow.isClosed = fully.value() ? 1 : 0;
        if (std::string e = save(orderNow, true, true); !e.empty()) return e;

        if (std::string e = save(delivery, true, true); !e.empty()) return e;
        made = delivery;
        return "";
    });
    if (!error.empty()) {
        LogService::error("DocLDAO.genDelivery(" + before.toString() + "): no delivery made: " + error);
        doc = before;
        return {std::nullopt, error};
    }
    doc = *made;
    return {std::move(made), ""};
}

// --- Linked documents ---

Result<std::vector<int64_t>> DocLDAO::_getByJournalId2Number2(const std::string& journalId, int64_t number,
                                                              bool stopAtFirst) {
    // The pair ""/0 is what a document without a link holds, so searching for it would return
    // unrelated documents. An unnumbered document therefore gets an empty list.
    if (journalId.empty() || number == 0) return std::vector<int64_t>{};
    return chainIdsLinkedTo(journalId, number, stopAtFirst);
}

Result<std::vector<int64_t>> DocLDAO::_getByJournalIdlNumber(const std::string& journalId, int64_t number) {
    if (journalId.empty() || number == 0) return std::vector<int64_t>{};
    Result<std::optional<Doc>> found = getByJournalIdNumberSync(journalId, number);
    if (!found.ok()) return failure(found.error());
    // A number that no longer exists is an empty answer, not an error.
    if (!found.value()) return std::vector<int64_t>{};
    return std::vector<int64_t>{found.value()->id};
}

namespace {

// The document the header link of doc names; by docId in a DBF-bridged folder.
Result<std::vector<int64_t>> chainOwnLink(const Doc& doc,
                                          Result<std::vector<int64_t>> (*byJournalNumber)(const std::string&, int64_t)) {
    const int64_t number2 = doc.number2.value_or(0);
    // Only a link by docId takes this way. The invoice mark is left out because it names no
    // document.
    if (number2 == 0 && chainLinksByDocId() && !doc.journalId2.empty() && doc.journalId2 != kChainInvoiceMark) {
        Result<std::optional<Doc>> found = DocLDAO::getByDocIdSync(doc.journalId2);
        if (!found.ok()) return failure(found.error());
        if (!found.value()) return std::vector<int64_t>{};
        return std::vector<int64_t>{found.value()->id};
    }
    // The mark is stored with number2 0, for which the lookup passed in returns an empty list.
    return byJournalNumber(doc.journalId2, number2);
}

// The documents whose header link names doc; by its docId for an unnumbered document of a
// DBF-bridged folder.
Result<std::vector<int64_t>> chainLinkedTo(
    const Doc& doc, bool stopAtFirst,
    Result<std::vector<int64_t>> (*byLink)(const std::string&, int64_t, bool)) {
    if (doc.number == 0 && chainLinksByDocId()) {
        // Without a docId the search would be for ""/0 and match documents that have no link.
        if (doc.docId.empty()) return std::vector<int64_t>{};
        return chainIdsLinkedTo(doc.docId, 0, stopAtFirst);
    }
    return byLink(doc.journalId, doc.number, stopAtFirst);
}

}  // namespace

Result<std::vector<int64_t>> DocLDAO::_getLinkedOnPriceRequest(const Doc& doc) {
    // Reads one direction only: the document named by the header of doc, not those that name doc.
    // There is at most one, so no stopAtFirst is needed.
    return chainOwnLink(doc, &DocLDAO::_getByJournalIdlNumber);
}

Result<std::vector<int64_t>> DocLDAO::_getLinkedOnPriceOffer(const Doc& doc, bool stopAtFirst) {
    // The two modes search in opposite order. If documents 7 and 5 name doc and its own link names
    // 9, the full answer is 7, 5, 9, while stopAtFirst returns 9 and saves the second search.
    if (stopAtFirst) {
        Result<std::vector<int64_t>> own = chainOwnLink(doc, &DocLDAO::_getByJournalIdlNumber);
        if (!own.ok() || !own->empty()) return own;
        // Without an own link, whether one names this document.
        return chainLinkedTo(doc, true, &DocLDAO::_getByJournalId2Number2);
    }
    Result<std::vector<int64_t>> ids = chainLinkedTo(doc, false, &DocLDAO::_getByJournalId2Number2);
    if (!ids.ok()) return ids;
    Result<std::vector<int64_t>> own = chainOwnLink(doc, &DocLDAO::_getByJournalIdlNumber);
    if (!own.ok()) return own;
    for (int64_t id : own.value()) chainAddId(ids.value(), id);
    return ids;
}

Result<std::vector<int64_t>> DocLDAO::_getLinkedOnInvoice(const Doc& doc, bool stopAtFirst) {
    // An invoice is linked both ways as well: documents turned into it name it, and once it has
    // been credited its own link names the credit note instead of the mark.
    return _getLinkedOnPriceOffer(doc, stopAtFirst);
}

Result<std::vector<int64_t>> DocLDAO::_getLinkedOnOrder(const Doc& doc, bool stopAtFirst) {
    Result<std::vector<int64_t>> ids = chainLinkedTo(doc, stopAtFirst, &DocLDAO::_getByJournalId2Number2);
    // Header links come from a transformation of the whole order. Deliveries made by quantity
    // leave no header link on the order and are found through the rows below.
    if (!ids.ok() || (stopAtFirst && !ids->empty())) return ids;
    Result<std::vector<DocRow>> rows = DocRowLDAO::getListOfDoc(doc);
    if (!rows.ok()) return failure(rows.error());
    for (const DocRow& row : rows.value()) {
        const bool delivered =
            row.dlv != 0.0 || std::any_of(row.dlvs.begin(), row.dlvs.end(), [](double q) { return q != 0.0; });
        // An undelivered row has no delivery rows to find, which spares a query per row.
        if (!delivered) continue;
        Result<std::vector<DocRow>> made = DocRowLDAO::getByDocRowId2Sync(row.docRowId);
        if (!made.ok()) return failure(made.error());
        for (const DocRow& d : made.value()) {
            // Several rows of one delivery lead to the same document, which is added once.
            chainAddId(ids.value(), d.doc_id);
            if (stopAtFirst) return ids;
        }
    }
    return ids;
}

Result<std::vector<int64_t>> DocLDAO::_getLinkedOnDelivery(const Doc& doc, bool stopAtFirst) {
    std::vector<int64_t> ids;
    Result<std::vector<DocRow>> rows = DocRowLDAO::getListOfDoc(doc);
    if (!rows.ok()) return failure(rows.error());
    for (const DocRow& row : rows.value()) {
        // Works upwards: from the delivery row to the order row it names, then to the document of
        // that row. A row without a link did not come from an order.
        if (row.docRowId2.empty()) continue;
        Result<std::optional<DocRow>> from = DocRowLDAO::getByDocRowIdSync(row.docRowId2);
        if (!from.ok()) return failure(from.error());
        if (!from.value()) continue;  // a link to a row that is gone
        chainAddId(ids, from.value()->doc_id);
        if (stopAtFirst) return ids;
    }
    // The header link names what the delivery was turned into, such as an invoice. It is read
    // after the rows, so with stopAtFirst an order is preferred over it.
    Result<std::vector<int64_t>> own = chainOwnLink(doc, &DocLDAO::_getByJournalIdlNumber);
    if (!own.ok()) return own;
    // The callers read the answer as a set: the same document twice is kept once.
    for (int64_t id : own.value()) {
        chainAddId(ids, id);
        if (stopAtFirst) break;
    }
    return ids;
}

Result<std::vector<int64_t>> DocLDAO::_getLinkedOnCreditNote(const Doc& doc, bool stopAtFirst) {
    // Only documents that name the credit note are looked for; its own header link is not read.
    return chainLinkedTo(doc, stopAtFirst, &DocLDAO::_getByJournalId2Number2);
}

Result<std::vector<int64_t>> DocLDAO::getLinkedDocuments(const Doc& doc, bool stopAtFirst) {
    const std::string& type = doc.journalType;
    // A journal type not listed below keeps this empty answer.
    Result<std::vector<int64_t>> ids = std::vector<int64_t>{};
    if (type == "CA" || type == "SA")
        ids = _getLinkedOnPriceRequest(doc);
    else if (type == "CP" || type == "SP")
        ids = _getLinkedOnPriceOffer(doc, stopAtFirst);
    else if (type == "CI" || type == "SI")
        ids = _getLinkedOnInvoice(doc, stopAtFirst);
    else if (type == "CO" || type == "SO")
        ids = _getLinkedOnOrder(doc, stopAtFirst);
    else if (type == "CD" || type == "SD")
        ids = _getLinkedOnDelivery(doc, stopAtFirst);
    else if (type == "CC" || type == "SC")
        ids = _getLinkedOnCreditNote(doc, stopAtFirst);
    if (!ids.ok()) return ids;
    // A link back to the document itself is no link.
    std::erase(ids.value(), doc.id);
    // Here the answer is at most one other document, and doc itself is not added.
    if (stopAtFirst) {
        if (ids->size() > 1) ids->resize(1);
        return ids;
    }
    // The full answer starts with doc itself: for document 3 linked to 5 and 7 it is 3, 5, 7.
    // Without links it stays empty, so callers can test for that.
    if (!ids->empty()) ids->insert(ids->begin(), doc.id);
    return ids;
}

// --- The next step ---

Result<std::string> DocLDAO::getTextTransformTo(const Doc& doc) {
    // An empty text means that there is no next step to offer.
    if (doc.isClosed == 1) return std::string();
    const std::string& type = doc.journalType;
    if (type == "CA" || type == "SA") {
        // A filled header link shows that the document has already been transformed.
        if (!doc.journalId2.empty()) return std::string();
        return FolderHooks::use("ORDER") ? TS::l("1412^Quotation, ...") : TS::l("1413^Invoice");
    }
    if (type == "CP" || type == "SP") {
        if (!doc.journalId2.empty()) return std::string();
        return FolderHooks::use("ORDER") ? TS::l("1414^Order, ...") : TS::l("1413^Invoice");
    }
    if (type == "CO" || type == "SO") {
        // The rows decide here, not the header link, because an order can be delivered in parts:
        // the step is offered as long as one row has an open quantity.
        Result<std::vector<DocRow>> rows = DocRowLDAO::getListOfDoc(doc);
        if (!rows.ok()) return failure(rows.error());
        for (const DocRow& row : rows.value())
            if (chainHasOpenQuantity(row)) return TS::l("1415^Delivery");
        return std::string();
    }
    if (type == "CD" || type == "SD") {
        if (!doc.journalId2.empty()) return std::string();
        return TS::l("1413^Invoice");
    }
    if (type == "CI" || type == "SI") {
        // Both an empty link and the mark mean not yet credited. Any other value names the
        // document that was made from the invoice.
        if (doc.journalId2.empty() || doc.journalId2 == kChainInvoiceMark) return TS::l("1416^Credit note");
        return std::string();
    }
    return std::string();
}

}  // namespace neska
