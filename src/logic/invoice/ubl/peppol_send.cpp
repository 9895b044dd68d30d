/*
 * Sends one customer invoice or credit note to Peppol and puts the attempt on record.
 * sendWithOutcome runs a chain of steps: journal type, customer and Peppol status, UBL text, local
 * copy, supplier id, transmission, record. A step that fails ends the run with its text in the
 * outcome, except for the local copy, whose failure is only logged. The status check comes before
 * the UBL is built, so a customer who cannot receive it costs no document generation. send is the
 * same run reduced to the error text.
 */
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "base/services/file_tools.h"
#include "base/services/log_service.h"
#include "base/services/translation_service.h"
#include "base/tools/string_tools.h"
#include "logic/invoice/ubl/ubl3.h"
#include "logic/invoice/ubl/zavivi_request_outbound_document.h"
#include "logic/invoice/ubl/zavivi_tools.h"
#include "logic/services/settings/settings.h"
#include "logic/services/settings/settings_company.h"
#include "model/om_api/journal.h"
#include "model/om_api/third_party.h"
#include "store/dao_client/action_ldao.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/third_party_ldao.h"

namespace neska {

namespace {

namespace fs = std::filesystem;

// The copy of the UBL is written whole or not at all: a reader of the folder never meets half a
// document, and a failed write leaves the previous copy as it was.
std::string writeWhole(const std::string& text, const std::string& path) {
    // The temporary file lies beside the target, hence on the same file system, where a rename
    // replaces the old file in one step.
    const std::string temporary = path + ".part";
    if (std::string e = FileTools::stringToFile(text, temporary); !e.empty()) {
        // Clean-up errors are dropped so that the caller sees the reason of the failed write.
        std::error_code ignored;
        fs::remove(temporary, ignored);
        return e;
    }
    std::error_code ec;
    fs::rename(temporary, path, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        return "cannot rename '" + temporary + "' to '" + path + "': " + ec.message();
    }
    return "";
}

// A setting that is no text or only blanks gives "", which sendWithOutcome takes as a company that
// is not registered.
std::string supplierIdOf(const std::string& bookingCompany) {
    const DynValue value = Settings::get(SettingsCompany::keyZaviviUuid(bookingCompany));
    return value.isString() ? StringTools::trim(value.asString()) : std::string();
}

}  // namespace

// Drops the outcome's flag: in a batch, a customer who is not on Peppol gives "" here just like a
// sent document. Callers that must tell them apart need sendWithOutcome.
std::string Peppol::send(Doc& doc, bool batch) { return sendWithOutcome(doc, batch).error; }

Peppol::SendOutcome Peppol::sendWithOutcome(Doc& doc, bool batch) {
    if (doc.journalType != "CI" && doc.journalType != "CC")
        return {TS::l("2791^You can only send customer invoices or credit notes to Peppol"), false};
    const std::string jnlNumber = DocLDAO::getJnlNumber(doc);
    std::shared_ptr<const ThirdParty> found = doc.thirdParty();
    if (!found) return {TS::lArgs("2792^The document {0} has no third party", {jnlNumber}), false};
    // A copy, because the shared record is const while the status of customer is read again after
    // each update.
    ThirdParty customer = *found;

    // A stored "POK" is taken as it is. Any other status is refreshed first, so that a customer is
    // not turned away on an outdated one.
    if (customer.peppolStatus != "POK") {
        if (std::string e = ThirdPartyLDAO::updatePeppolStatus(customer); !e.empty()) return {e, false};
    }
    if (customer.peppolStatus != "POK") {
        if (std::string e = ThirdPartyLDAO::updatePeppolStatus(customer); !e.empty()) {
            LogService::error("Peppol.send('" + jnlNumber + "'): ThirdPartyLDAO.updatePeppolStatus(" + customer.name +
                              ") error:\n" + e);
            return {TS::lArgs("3111^Cannot check the Peppol status of the customer:\n{0}", {e}), false};
        }
    }

    const std::string docName = doc.journalId + "-" + std::to_string(doc.number);
    if (customer.peppolStatus != "POK") {
        // Only "PKO" is reported as not registered; every other status that is not "POK" reads as
        // a format that is not accepted.
        const std::string reason = customer.peppolStatus == "PKO" ? TS::l("2793^is not registered to Peppol")
                                                                  : TS::l("2794^does not accept the BIS 3.0 format");
        const std::string warning =
            TS::lArgs("2795^Send doc {0} to Peppol: The third party {1} {2}", {jnlNumber, customer.name, reason});
        LogService::warning(warning);
        // The attempt must be on record: a refused save is no "not on Peppol".
        if (std::string e = ActionLDAO::savePeppolSend(doc, std::nullopt, "not-registered"); !e.empty()) {
            LogService::error("ActionLDAO.savePeppolSend('" + docName + "', not-registered) error:\n" + e);
            return {e, false};
        }
        // A batch gets no error text, only the log entry. The flag is what separates this end from
        // a successful sending, which returns {"", false}.
        return {batch ? std::string() : warning, true};
    }

    Ubl3 writer;
    writer.doc = doc;
    auto [xml, writeError] = writer.getVersion30();
    // getVersion30 can return a partly built text along with an error, so the error has to be
    // tested before xml is used.
    if (!writeError.empty()) return {writeError, false};

    // The copy in the folder is a convenience: the sending goes on without it.
    Result<std::string> file = DocLDAO::getFileNameUbl(doc);
    if (!file.ok()) {
        LogService::error("Peppol.send('" + jnlNumber + "'): no UBL file: " + file.error());
    } else if (std::string e = writeWhole(xml, file.value()); !e.empty()) {
        LogService::error("Peppol.send('" + jnlNumber + "'): cannot write the UBL file: " + e);
    }

    std::shared_ptr<const Journal> journal = doc.journal();
    const std::string bookingCompany = journal ? journal->bookingCompany : std::string();
    const std::string supplierId = supplierIdOf(bookingCompany);
    // Tested after the copy was written: a company without a supplier id still finds its UBL in
    // the folder.
    if (supplierId.empty()) return {pleaseRegister(bookingCompany), false};

    // The first check let only "CI" and "CC" through, so anything but "CI" is a credit note here.
    const std::string resource = doc.journalType == "CI" ? "invoices" : "credit-notes";
    ZaviviRequestOutboundDocument request;
    std::optional<ZaviviOutboundDocument> outbound = request.send(supplierId, resource, xml);
    if (!outbound) {
        LogService::error("request.send('" + supplierId + "', '" + resource + "', ubl(" + docName +
                          ")) error: statusCode=" + std::to_string(request.statusCode) + "\n" + request.errorMessage);
        return {request.errorMessage, false};
    }
    // The request has already succeeded at this point: an error here means that the record is
    // missing, not that the document was held back.
    if (std::string e = ActionLDAO::savePeppolSend(doc, outbound); !e.empty()) {
        LogService::error("ActionLDAO.savePeppolSend('" + docName + "', outDoc) error:\n" + e);
        return {e, false};
    }
    return {"", false};
}

}  // namespace neska
