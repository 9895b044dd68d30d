#include <algorithm>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/services/folder_hooks.h"
#include "base/services/log_service.h"
#include "base/services/network_guard.h"
#include "base/services/session_service.h"
#include "base/services/translation_service.h"
#include "base/tools/string_tools.h"
#include "model/om_api/journal.h"
#include "model/om_api/third_party.h"
#include "store/dao/base_dao.h"
#include "store/dao/doc_rows_payments_dao.h"
#include "store/dao_client/deposit_ldao.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/table_ldao.h"
#include "store/dao_client/third_party_ldao.h"
#include "store/dao_client/ticket_ldao.h"
#include "store/dao_client/unit_of_work.h"
#include "store/dao_extend/doc_x_dao.h"
#include "store/dao_sqlite/doc_sdao.h"
#include "store/objectdb_dao/doc_idao.h"

namespace neska {

namespace {

constexpr const char* kTerminateCreateCustomerKey = "CREATE_CUSTOMER_WHEN_SENDING_EMAIL";

// The setting is on unless it is stored as off (the settings table has no entry of it: read
// straight from the store with its default).
bool terminateCreatesCustomer() {
    const DynValue value = FolderHooks::settingIsolate(kTerminateCreateCustomerKey, DynValue(true));
    if (value.isBool()) return value.asBool();
    if (value.isInt()) return value.asInt() != 0;
    if (value.isString()) {
        const std::string text = StringTools::toLower(StringTools::trim(value.asString()));
        return !(text == "false" || text == "0");
    }
    return true;
}

// A sale left to the counter customer becomes the sale of the customer with that address.
std::string terminateCustomerByEmail(Doc& doc, const std::string& address) {
    Result<bool> counter = ThirdPartyLDAO::isCounterCustomer(doc);
    if (!counter.ok()) return counter.error();
    if (!counter.value() || !terminateCreatesCustomer()) return "";
    // The typed address stays out of the log: the ticket names the sale.
    LogService::info("create customer by email for " + doc.toString());
    Result<std::optional<ThirdParty>> customer = ThirdPartyLDAO::customerCreateByEmail(address);
    if (!customer.ok()) return customer.error();
    if (!customer.value()) return "";
    doc.thirdPartyId = customer.value()->thirdPartyId;
    doc.thirdPartyCode = customer.value()->thirdPartyCode;
    doc.thirdPartyName = customer.value()->name;
    return "";
}

struct DocTerminateOps : TableLDAO<DocTerminateOps, Doc, DocSDAO, DocIDAO> {
    static constexpr const char* kClassName = "DocLDAO";
};

// A read of the heads' store of the engine in use, its failure logged.
template <typename F>
Result<int64_t> docTerminateOnEngine(const char* operation, F&& f) {
    return DocTerminateOps::number(operation, std::forward<F>(f));
}

}  // namespace

ReturnActionMessage DocLDAO::canTerminateAndSave(const Doc& doc) {
    ReturnActionMessage answer;
    answer.message = canSave(doc);
    if (answer.message.empty()) {
        std::shared_ptr<const Journal> journal = doc.journal();
        if (journal && journal->type == "CO") {
            Result<bool> counter = ThirdPartyLDAO::isCounterCustomer(doc);
            if (!counter.ok())
                answer.message = counter.error();
            else if (counter.value())
                answer.message = TS::l("1400^You have to define the client before to register the order");
        }
    }
    if (!answer.message.empty()) answer.result = 0;
    LogService::info(std::string("docCanTerminateAndSave ") + (answer.result == 1 ? "true" : "false") + " " +
                     answer.message);
    return answer;
}

std::string DocLDAO::terminateAndSave(Doc& doc, const TerminateOptions& options) {
    const Doc before = doc;
    const bool toEmail = ThirdPartyLDAO::isValidEmail(options.sendToEmail);
    // Deposits, customer, numbering and save stand or fall together: a refusal leaves neither
    // the store nor the caller's object half terminated.
    std::string error = UnitOfWork::run([&]() -> std::string {
        // A run repeated after a lock starts again from the caller's object.
        doc = before;
        // The object may be older than the document's delete: the store says.
        if (std::string refusal = refusalIfDeleted(doc); !refusal.empty()) return refusal;
        if (doc.isNew) doc.date = DateTime::now();
        doc.isEditing = false;
        doc.isNew = false;
        if (std::string e = DepositLDAO::depositTerminateAndSave(doc); !e.empty()) return e;
        if (std::string e = setUpdated(options.docLDAOupdated); !e.empty()) return e;
        if (toEmail) {
            if (std::string e = terminateCustomerByEmail(doc, options.sendToEmail); !e.empty()) return e;
        }
        if (std::string e = DocXDAO::updatePeppolStatusFromAction(doc, std::nullopt, false); !e.empty()) return e;
        if (SessionService::isDbLocalOnly()) {
            if (std::string e = setNumberAndJustSaveSync(doc); !e.empty()) {
                LogService::error("DocLDAO.setNumberAndJustSaveSync(" + doc.toString() + "): error " + e);
                return e;
            }
        }
        return save(doc, true, options.isToSynchronize, true);
    });
    if (!error.empty()) {
        LogService::error("DocLDAO.terminateAndSave(" + before.toString() + "): not terminated: " + error);
        doc = before;
        return error;
    }

    std::string sendError;
    if (toEmail) sendError = TicketLDAO::ticketSend(doc, options.sendToEmail);
    // The save already asked for the export of a document it marked: one request is enough.
    if (options.isToSynchronize && !doc.isToSynchronize) UnitOfWork::requestExport(Doc::recordSchema().serverTable);
    return sendError;
}

std::string DocLDAO::setNumberAndJustSaveSync(Doc& doc) {
    if (!SessionService::isDbLocalOnly()) return TS::l("1394^Cannot set number in a non-local database");
    if (doc.number != 0) return "";

    const Doc before = doc;
    // The highest number is read and the new one written in one write transaction, so two
    // workers of the folder never give the same number.
    std::string error = UnitOfWork::run([&]() -> std::string {
        doc = before;
        Result<std::optional<Journal>> journal = JournalLDAO::getByJournalIdSync(doc.journalId);
        if (!journal.ok()) return journal.error();
        if (!journal.value()) {
            LogService::error("DocLDAO.setNumber: journal " + doc.journalId + " not found");
            return TS::lArgs("1395^Journal '{0}' not found", {doc.journalId});
        }
        // Deleted documents count: a number once given is never given again.
        Result<int64_t> last = docTerminateOnEngine(
            "setNumberAndJustSaveSync", [&](const auto& s) { return s.getLastNumberWithDeletedSync(doc.journalId); });
        if (!last.ok()) return last.error();
        const int64_t number = std::max(last.value() + 1, journal.value()->number);
        // The rows as the head had them before its save (a head never stored has none).
        Result<std::vector<DocRow>> rows = DocRowLDAO::getListOfDocSync(before);
        if (!rows.ok()) return rows.error();
        doc.number = number;
        if (std::string e = justSaveSync(doc); !e.empty()) return e;
        for (DocRow& row : rows.value()) {
            row.number = number;
            if (std::string e = DocRowLDAO::justSaveSync(row); !e.empty()) return e;
        }
        return "";
    });
    if (!error.empty()) doc = before;
    return error;
}

Result<int64_t> DocLDAO::getLastNumber(const std::string& journalId) {
    return docTerminateOnEngine("getLastNumber", [&](const auto& s) { return s.getLastNumberSync(journalId); });
}

std::string DocLDAO::addDocInCloud(Doc& doc) {
    NetworkGuard::enter("DocLDAO", "addDocInCloud");
    std::string message;
    try {
        const Doc stored = DocRowsPaymentsDAO::insertOne(doc);
        if (stored.externalIntId != 0 && stored.number != 0) {
            doc.externalIntId = stored.externalIntId;
            doc.number = stored.number;
            LogService::info("DocLDAO.addDocInCloud(" + doc.toString() + ")");
            return "";
        }
        message = stored.number != 0 ? TS::l("1420^Cannot create the document on the server (sql id = 0)")
                                     : TS::l("1419^Cannot create the document on the server (number = 0)");
    } catch (const std::exception& e) {
        message = TS::l("1421^Cannot create the document on the server:\n") + e.what();
    } catch (...) {
        message = TS::l("1421^Cannot create the document on the server:\n");
    }
    LogService::error("DocLDAO.addDocInCloud(" + doc.toString() + "): " + message);
    return message;
}

}  // namespace neska
