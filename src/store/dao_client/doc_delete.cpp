#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/services/log_service.h"
#include "base/services/network_guard.h"
#include "base/services/session_service.h"
#include "base/services/translation_service.h"
#include "model/om_api/journal.h"
#include "store/dao/doc_dao.h"
#include "store/dao_client/attachment_ldao.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/doc_payment_ldao.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/order_ldao.h"
#include "store/dao_client/table_ldao.h"
#include "store/dao_client/unit_of_work.h"
#include "store/dao_sqlite/doc_sdao.h"
#include "store/objectdb_dao/doc_idao.h"

namespace neska {

namespace {

// Set while a server read of the restore check fails, so that the failure is logged as one.
thread_local bool docDeleteServerFailed = false;

struct DocDeleteOps : TableLDAO<DocDeleteOps, Doc, DocSDAO, DocIDAO> {
    static constexpr const char* kClassName = "DocLDAO";

    static std::optional<std::vector<Doc>> serverGetList(const std::string& where) {
        try {
            return DocDAO::getList(SessionService::apiParam(), where);
        } catch (const std::exception&) {
            docDeleteServerFailed = true;
            throw;
        }
    }
    static std::string sameKeyLines(const std::string& text, const Doc& local, const Doc& server) {
        const std::string lines = AttachmentLDAO::_add(text, local.docId, server.docId, "docId/docheadid");
        return AttachmentLDAO::_add(lines, local.journalId + "-" + std::to_string(local.number),
                                    server.journalId + "-" + std::to_string(server.number),
                                    "journalId-number/jnl-number");
    }
    static std::string serverName(const Doc& server) { return server.toString(); }
    static std::string sameKeyOnServerMessage(const std::string& inner) {
        return TS::lArgs("1392^Another document with the same key already exists on the server.\n{0}", {inner});
    }
};

const char* docDeleteFlag(bool value) { return value ? "true" : "false"; }

bool docDeleteIsDelivery(const Doc& doc) {
    const std::shared_ptr<const Journal> journal = doc.journal();
    return journal && JournalLDAO::isTypeDelivery(journal->type);
}

// The rows and payment lines of an ordinary document go with it, marked so that its restore
// brings back these and no others.
std::string docDeleteTakeBackContent(Doc& doc) {
    const bool delivery = docDeleteIsDelivery(doc);
    Result<std::vector<DocRow>> rows = DocRowLDAO::getListOfDocSync(doc);
    if (!rows.ok()) return rows.error();
    for (DocRow& row : rows.value()) {
        if (delivery && !row.docRowId2.empty()) {
            if (std::string e = OrderLDAO::orderUpdateDlv(doc, row, true); !e.empty()) return e;
        }
        row.isDeletedWithDoc = true;
        // The row's stock effect goes back with its delete, once.
        if (std::string e = DocRowLDAO::delete_(row); !e.empty()) return e;
    }
    Result<std::vector<DocPayment>> lines = DocPaymentLDAO::getListByDocSync(doc);
    if (!lines.ok()) return lines.error();
    for (DocPayment& line : lines.value()) {
        // Kept, marked deleted, rather than removed: the restore needs them.
        line.deleted = true;
        line.isDeletedWithDoc = true;
        if (std::string e = DocPaymentLDAO::justSaveSync(line, true); !e.empty()) return e;
    }
    doc.setDocPayments({});
    return "";
}

std::string docDeleteBringBackContent(Doc& doc) {
    Result<std::vector<DocRow>> rows =
        DocRowLDAO::getListFilter({{"doc_id", doc.id}, {"deleted", true}, {"isDeletedWithDoc", true}});
    if (!rows.ok()) return rows.error();
    for (DocRow& row : rows.value()) {
        row.deleted = false;
        row.isDeletedWithDoc = false;
        if (std::string e = DocRowLDAO::justSaveWithStockSync(row, doc); !e.empty()) return e;
    }
    if (docDeleteIsDelivery(doc)) {
        for (const DocRow& row : rows.value()) {
            if (row.docRowId2.empty()) continue;
            if (std::string e = OrderLDAO::orderUpdateDlv(doc, row, false); !e.empty()) return e;
        }
    }
    Result<std::vector<DocPayment>> lines =
        DocPaymentLDAO::getListFilter(0, {{"doc_id", doc.id}, {"deleted", true}, {"isDeletedWithDoc", true}});
    if (!lines.ok()) return lines.error();
    for (DocPayment& line : lines.value()) {
        line.deleted = false;
        line.isDeletedWithDoc = false;
        if (std::string e = DocPaymentLDAO::justSaveSync(line, true); !e.empty()) return e;
    }
    // The save that follows stores the document's lines by position: give it the stored ones.
    Result<std::vector<DocPayment>> restored = DocPaymentLDAO::getListByDocSync(doc);
    if (!restored.ok()) return restored.error();
    doc.setDocPayments(std::move(restored).value());
    return "";
}

}  // namespace

std::string DocLDAO::delete_(Doc& doc) {
    LogService::info("DocLDAO.delete: " + doc.toString() + " (deleted=" + docDeleteFlag(doc.deleted) + ") ...");
    if (doc.deleted) return undelete(doc);
    if (doc.externalIntId != 0) {
        LogService::info("DocLDAO.delete: denied because already synchronized on the cloud");
        return TS::l("1391^This document is already synchronized on the cloud");
    }
    return softDelete(doc, false);
}

std::string DocLDAO::softDelete(Doc& doc, bool callCanDelete) {
    LogService::info("DocLDAO.softDelete: " + doc.toString() + " (deleted=" + docDeleteFlag(doc.deleted) + ") ...");
    if (doc.externalIntId != 0) {
        const std::string message = TS::l("1406^This document is already synchronized in the cloud");
        LogService::info("DocLDAO.softDelete: " + message);
        return message;
    }
    if (callCanDelete) {
        if (std::string m = AttachmentLDAO::canDelete(doc); !m.empty()) return m;
    }
    const Doc before = doc;
    const std::string error = UnitOfWork::run([&]() -> std::string {
        doc = before;  // run again after a lock: from the same start
        if (doc.posOperation.empty()) {
            if (std::string e = docDeleteTakeBackContent(doc); !e.empty()) return e;
        }
        doc.isEditing = false;
        doc.deleted = true;
        SessionService::updateTimeStamp(doc, false);
        return justSaveSync(doc);
    });
    if (!error.empty()) {
        doc = before;
        LogService::error("DocLDAO.softDelete: " + doc.toString() + " => " + error);
        return error;
    }
    LogService::info("DocLDAO.softDelete: " + doc.toString() + " => OK");
    return "";
}

std::string DocLDAO::undelete(Doc& doc) {
    NetworkGuard::enter("DocLDAO", "undelete");
    LogService::info("DocLDAO.undelete: " + doc.toString() + " ...");
    // A key that cannot be checked is not taken for free.
    Result<std::optional<Doc>> other = getSameKeyObject(doc);
    if (!other.ok()) return other.error();
    if (other.value()) {
        const std::string key = other.value()->docId == doc.docId
                                    ? TS::lArgs("1373^internal id = {0}", {doc.docId})
                                    : doc.journalId + "-" + std::to_string(doc.number);
        const std::string message = TS::lArgs("1393^Another document with the same key '{0}' already exists", {key});
        LogService::info("DocLDAO.undelete: " + message);
        return message;
    }
    if (std::string m = canRecreateOnCloud(doc); !m.empty()) {
        LogService::info("DocLDAO.undelete: " + m);
        return m;
    }
    const Doc before = doc;
    const std::string error = UnitOfWork::run([&]() -> std::string {
        doc = before;
        doc.deleted = false;
        if (doc.posOperation.empty()) {
            if (std::string e = docDeleteBringBackContent(doc); !e.empty()) return e;
        }
        return save(doc);
    });
    if (!error.empty()) {
        doc = before;
        doc.deleted = true;
        LogService::info("DocLDAO.undelete: error " + error);
        return error;
    }
    LogService::info("DocLDAO.undelete: " + doc.toString() + " => OK");
    return "";
}

std::string DocLDAO::canRecreateOnCloud(const Doc& doc) {
    NetworkGuard::enter("DocLDAO", "canRecreateOnCloud");
    if (SessionService::isDbLocalOnly() || SessionService::isDbDbf()) return DocDeleteOps::canRecreateOnCloud(doc);
    LogService::info("DocLDAO.canRecreateOnCloud: " + doc.toString() + " ...");
    docDeleteServerFailed = false;
    const std::string message = DocDeleteOps::canRecreateOnCloud(doc);
    if (docDeleteServerFailed) {
        docDeleteServerFailed = false;
        LogService::exception("DocLDAO.canRecreateOnCloud: " + doc.toString() + " => ERROR: " + message);
    } else if (!message.empty()) {
        LogService::info("DocLDAO.canRecreateOnCloud: " + message);
    }
    return message;
}

Result<std::optional<Doc>> DocLDAO::getSameKeyObject(const Doc& doc) {
    Result<std::optional<Doc>> found = DocDeleteOps::getSameKeyObject(doc);
    if (found.ok() && found.value())
        LogService::info("DocLDAO.getSameKeyObject: found same key -> " + found.value()->toString());
    return found;
}

}  // namespace neska
