/*
 * Stores the payment lines of documents and matches imported lines with local ones. savePayments
 * takes the lines cached in a Doc, drops the empty ones, writes the rest over the stored lines by
 * position within one unit of work, and then hands the written lines back to the Doc. For an
 * import, getLocalObject looks up the local counterpart, and importBeforeSave uses such a
 * counterpart while it links the line to its document. Table access goes through DocPaymentOps,
 * and functions that return a plain string report success as "".
 */
#include "store/dao_client/doc_payment_ldao.h"

#include <exception>
#include <utility>

#include "base/tools/record_id.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/table_ldao.h"
#include "store/dao_sqlite/doc_payment_sdao.h"
#include "store/objectdb_dao/doc_payment_idao.h"

namespace neska {

namespace {

struct DocPaymentOps : TableLDAO<DocPaymentOps, DocPayment, DocPaymentSDAO, DocPaymentIDAO> {
    static constexpr const char* kClassName = "DocPaymentLDAO";
    static constexpr const char* kCollection = "docPayments";

    static std::vector<SqlSortProperty> fixedSort() { return {BaseLDAO::sqlSortDesc("sysCreationDateTime")}; }
};

std::string payLineText(const std::optional<DocPayment>& line) {
    return line ? line->toString(true) : std::string("null");
}

// Whether storing the cached line over the stored one changes what the user sees.
bool payLineDiffers(const DocPayment& cached, const DocPayment& stored) {
    // The ids are compared too, so a line with the same amount but another identity than the
    // stored one at its position counts as different.
    return cached.amount != stored.amount || cached.paymentModeCode != stored.paymentModeCode ||
           cached.comment != stored.comment || cached.docPaymentId != stored.docPaymentId ||
           cached.sysUId != stored.sysUId;
}

// A line that records nothing: no amount paid, and on a closing no expected amount either. A
// closing's line with nothing counted still holds what the drawer should have held.
bool payLineIsEmpty(const Doc& doc, const DocPayment& line) {
    if (line.amount != 0.0) return false;
    // On a closing ("CL"), a line with amount 0 and computed amount 150 is kept, and one with both
    // at 0 is empty. For other operations an amount of 0 is enough to make the line empty.
    return doc.posOperation != "CL" || line.amountComputed() == 0.0;
}

// The stored lines of the document, then the cached ones written over them: "" or the error.
// Safe to repeat: each run starts again from the lines it is given.
std::string payStorePositional(std::vector<DocPayment>& lines, const Doc& doc, bool& changed) {
    // The flag belongs to the caller and outlives a repeated run, so what an earlier run left in
    // it has to be cleared first.
    changed = false;
    Result<std::vector<DocPayment>> stored = DocPaymentLDAO::getListByDocSync(doc);
    if (!stored.ok()) return stored.error();
    const std::vector<DocPayment>& before = stored.value();
    for (size_t i = 0; i < lines.size(); ++i) {
        DocPayment& line = lines[i];
        // Lines are paired by position, not by id. With A, B and C stored and A removed from the
        // cache, B's data is written into A's record, C's data into B's, and C's record is marked
        // deleted by the loop at the end.
        if (i < before.size()) {
            // The comparison must come before the three assignments below: once the stored ids are
            // copied over, a difference in identity could no longer be seen.
            if (payLineDiffers(line, before[i])) changed = true;
            line.docPaymentId = before[i].docPaymentId;
            line.sysUId = before[i].sysUId;
            line.id = before[i].id;
        } else {
            // There are more cached lines than stored ones, so this line gets its own ids and a
            // new record. Ids it brought along are replaced, which keeps it from being written
            // over some other record.
            Result<std::string> id = DocPaymentOps::drawId();
            if (!id.ok()) return id.error();
            Result<std::string> uid = DocPaymentOps::drawSysUId();
            if (!uid.ok()) return uid.error();
            line.docPaymentId = std::move(id).value();
            line.sysUId = std::move(uid).value();
            line.id = kNewRecordId;
        }
        line.doc_id = doc.id;
        if (std::string e = DocPaymentLDAO::justSaveSync(line, changed); !e.empty()) return e;
    }
    for (size_t i = lines.size(); i < before.size(); ++i) {
        // A copy is needed because the stored lines are read-only here. The surplus line is not
        // removed but saved with its deleted mark and a new time stamp.
        DocPayment gone = before[i];
        gone.deleted = true;
        if (std::string e = DocPaymentLDAO::justSaveSync(gone, true); !e.empty()) return e;
        changed = true;
    }
    return "";
}

}  // namespace

Result<std::vector<DocPayment>> DocPaymentLDAO::getListByDocSync(const Doc& doc) {
    // A document that was never saved cannot have stored lines, so the engine is not asked.
    // payStorePositional then treats each cached line as new.
    if (isNewRecordId(doc.id)) return std::vector<DocPayment>{};
    return DocPaymentOps::list("getListByDocSync", [&](const auto& s) { return s.getListByDocSync(doc.id); });
}

// Prepares a line in memory and draws its docPaymentId; nothing is saved here. If the id cannot be
// drawn, the caller gets the error and no half-prepared line.
Result<DocPayment> DocPaymentLDAO::create() {
    Result<DocPayment> line = DocPaymentOps::createBase();
    if (!line.ok()) return line;
    Result<std::string> id = DocPaymentOps::drawId();
    if (!id.ok()) return failure(id.error());
    line->docPaymentId = std::move(id).value();
    LogService::info("DocPaymentLDAO.create: created new DocPayment " + line->toString(true));
    return line;
}

Result<bool> DocPaymentLDAO::savePayments(Doc& doc) {
    LogService::info("DocPaymentLDAO.savePayments: doc " + doc.toString());
    std::vector<DocPayment> cached;
    try {
        cached = doc.docPayments();
    } catch (const std::exception& e) {
        // Lines that could not be read must not be taken for none: that would delete them all.
        LogService::error(std::string("DocPaymentLDAO.savePayments: ") + e.what());
        return failure(e.what());
    }
    // Walking backwards means that an erase shifts only lines already checked. The decrement
    // inside the condition lets the unsigned index end at 0 without wrapping, and an empty list
    // skips the loop. If every line is dropped here, all stored lines of the document end up
    // marked deleted.
    for (size_t i = cached.size(); i-- > 0;) {
        if (payLineIsEmpty(doc, cached[i])) cached.erase(cached.begin() + static_cast<std::ptrdiff_t>(i));
    }
    std::vector<DocPayment> lines;
    bool changed = false;
    const std::string error = UnitOfWork::run([&]() -> std::string {
        // Each run starts from a fresh copy, because payStorePositional overwrites the ids in the
        // lines it is given and the unit of work may run this body again.
        lines = cached;
        return payStorePositional(lines, doc, changed);
    });
    if (!error.empty()) return failure(error);
    // Reached only after the whole unit succeeded. The Doc then holds the lines with their stored
    // ids; after a failure it keeps the lines it had.
    doc.setDocPayments(std::move(lines));
    return changed;
}

std::string DocPaymentLDAO::delete_(const DocPayment& line) {
    LogService::info("DocPaymentLDAO.delete: " + line.toString(true) + " (deleted = " +
                     (line.deleted ? "true" : "false") + ")");
    // A line without a record has nothing to delete, and that counts as success. For the others
    // removeSync is called with the local id, while savePayments keeps a dropped line as a record
    // marked deleted.
    if (isNewRecordId(line.id)) return "";
    return DocPaymentOps::onEngine([&](const auto& s) { return s.removeSync(line.id); });
}

std::string DocPaymentLDAO::justSaveSync(DocPayment& line, bool timeStamp) {
    // The stamp changes the line itself, so it has to be set before the write to be part of the
    // saved record.
    if (timeStamp) SessionService::updateTimeStamp(line);
    std::string error = DocPaymentOps::justSaveSync(line);
    if (error.empty()) {
        LogService::info("DocPaymentLDAO.justSaveSync: saved DocPayment " + line.toString(true) + " (deleted = " +
                         (line.deleted ? "true" : "false") + ")");
    }
    return error;
}

std::string DocPaymentLDAO::justSaveAllSync(std::vector<DocPayment>& lines) {
    // Unlike justSaveSync, this sets no time stamps; the lines are handed on with the ones they
    // carry.
    std::string error = DocPaymentOps::justSaveAllSync(lines);
    if (error.empty()) {
        LogService::info("DocPaymentLDAO.justSaveAllSync: saved DocPayment " + std::to_string(lines.size()) +
                         " records");
    }
    return error;
}

// Two outcomes have to be kept apart: a failed Result means that the read went wrong, while a
// successful one without a value means that no such line exists.
Result<std::optional<DocPayment>> DocPaymentLDAO::getByDocPaymentIdSync(const std::string& docPaymentId) {
    Result<std::optional<DocPayment>> found = DocPaymentOps::read(
        "getByDocPaymentIdSync", [&](const auto& s) { return s.getByKeySync(docPaymentId); });
    if (found.ok()) {
        LogService::info("DocPaymentLDAO.getByDocPaymentIdSync(" + docPaymentId + "): " + payLineText(found.value()));
    }
    return found;
}

Result<std::optional<DocPayment>> DocPaymentLDAO::getByExternalIdSync(int64_t externalIntId) {
    Result<std::optional<DocPayment>> found = DocPaymentOps::getByExternalIdSync(externalIntId);
    if (found.ok()) {
        LogService::info("DocPaymentLDAO.getByExternalIdSync(" + std::to_string(externalIntId) +
                         "): " + payLineText(found.value()));
    }
    return found;
}

Result<std::optional<DocPayment>> DocPaymentLDAO::getLocalObject(const DocPayment& imported) {
    std::optional<DocPayment> local;
    // The server id is tried first and counts only from 1 upwards; with 0 or less the search goes
    // straight to the steps below.
    if (imported.externalIntId >= 1) {
        Result<std::optional<DocPayment>> byServerId = getByExternalIdSync(imported.externalIntId);
        if (!byServerId.ok()) return byServerId;
        local = std::move(byServerId).value();
        // A deleted import is matched by the server id alone: neither the sysUId nor the
        // docPaymentId is consulted, and the result may be empty.
        if (imported.deleted) {
            LogService::info("DocPaymentLDAO.getLocalObject: imported.externalIntId " +
                             std::to_string(imported.externalIntId) + " is deleted => local object " +
                             payLineText(local));
            return local;
        }
        // The same server id with another sysUId is taken for a different line. With local 42
        // holding "a" and imported 42 holding "b", the match is logged and dropped, and the search
        // goes on by docPaymentId.
        if (local && local->sysUId != imported.sysUId) {
            LogService::error("DocPaymentLDAO.getLocalObject: externalIntId " + std::to_string(imported.externalIntId) +
                              " already exists with a different sysUId:\nlocal: " + local->toString(true) +
                              "\nimported: " + imported.toString(true));
            local.reset();
        }
    }
    // A deleted import gets this far only without a usable server id. Nothing has been looked up
    // then, so the answer is no local object.
    if (imported.deleted) {
        LogService::info("DocPaymentLDAO.getLocalObject: importedObject.externalIntId " +
                         std::to_string(imported.externalIntId) + " is deleted => local object " + payLineText(local));
        return local;
    }
    if (!local) {
        Result<std::optional<DocPayment>> byKey = getByDocPaymentIdSync(imported.docPaymentId);
        if (!byKey.ok()) return byKey;
        local = std::move(byKey).value();
    }
    LogService::info("DocPaymentLDAO.getLocalObject: imported object " + imported.toString(true) +
                     " => local object " + payLineText(local));
    return local;
}

std::string DocPaymentLDAO::importBeforeSave(DocPayment& apiObj, const std::optional<DocPayment>& localObj) {
    // A deleted line is let through without looking for its document, and its doc_id stays as it
    // came.
    if (apiObj.deleted) {
        LogService::warning(TS::lArgs("1171^Document payment {0} is deleted", {apiObj.toString(true)}));
        return "";
    }
    // Such a line is linked to the document named by its second pair. With "AC", first pair CI1-10
    // and second pair CO1-7, the search is for CO1-7; if number2 were 0, it would be for CI1-10.
    const bool isDeposit = apiObj.operationPos == "AC" && !apiObj.journalId2.empty() && apiObj.number2 >= 1;
    Result<std::optional<Doc>> doc = isDeposit ? DocLDAO::getByJournalIdNumberSync(apiObj.journalId2, apiObj.number2)
                                               : DocLDAO::getByJournalIdNumberSync(apiObj.journalId, apiObj.number);
    // Only a failed read stops the import. A document that is merely not found is logged below,
    // and the line is still accepted.
    if (!doc.ok()) return doc.error();
    const std::string prefix = "DocPaymentLDAO.importBeforeSave(apiObj: " + apiObj.toString(true) +
                               ", localObj: " + payLineText(localObj) + ") : ";
    if (!doc.value()) {
        // The server does not know local document ids: a local match that still names the same
        // document keeps its link; one that names another document is unlinked.
        if (apiObj.doc_id <= 0 && localObj && localObj->doc_id > 0 && localObj->journalId == apiObj.journalId &&
            localObj->number == apiObj.number && localObj->journalId2 == apiObj.journalId2 &&
            localObj->number2 == apiObj.number2 && localObj->operationPos == apiObj.operationPos) {
            apiObj.doc_id = localObj->doc_id;
            LogService::warning("[STORE] docPayment " + apiObj.toString(true) +
                                ": its document is not found by journal and number; the payment keeps its link "
                                "to the local document id " + std::to_string(localObj->doc_id));
            return "";
        }
        LogService::error(prefix + "doc " + apiObj.journalId + "-" + std::to_string(apiObj.number) +
                          " not found.\nThe payment was saved unlinked to a doc.");
        return "";
    }
    const int64_t docId = doc.value()->id;
    // A mismatch is reported but does not block the import. If the local line points to document 5
    // and the search found 9, the error is logged and the imported line is linked to 9.
    if (localObj && (localObj->doc_id != docId || localObj->journalId != apiObj.journalId ||
                     localObj->number != apiObj.number)) {
        LogService::error(prefix + "doc_id or journalId or number mismatch.\nThe data of apiObj were saved.");
    }
    apiObj.doc_id = docId;
    return "";
}

// These calls pass straight to the shared table code and add no rule of their own for payment
// lines.
Result<int64_t> DocPaymentLDAO::countAll() { return DocPaymentOps::countAll(); }
Result<int64_t> DocPaymentLDAO::getLastExternalIntId() { return DocPaymentOps::getLastExternalIntId(); }
Result<std::vector<int64_t>> DocPaymentLDAO::getExternalIds() { return DocPaymentOps::getExternalIds(); }
Result<std::vector<DocPayment>> DocPaymentLDAO::getListFilter(int64_t count, const SqlFilterMap& filters,
                                                              int64_t offset) {
    return DocPaymentOps::getListFilter(count, filters, offset);
}
Result<int64_t> DocPaymentLDAO::getCountFilter(const SqlFilterMap& filters) {
    return DocPaymentOps::getCountFilter(filters);
}

}  // namespace neska
