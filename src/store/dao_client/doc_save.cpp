/*
 * Checks a document, works out its totals and stores it with its payments as one unit. save runs
 * canSave first, outside the transaction; inside it, computeTotals brings the stored rows in line
 * with the head, fills the VAT lists and the amount to pay, and then settles the payments if the
 * document owns them. The head is written after that, and its payments last. These steps change
 * the caller's object directly, so save keeps a copy and puts it back on failure; computeTotals
 * called alone has no such protection. Errors travel as text, with the empty string meaning
 * success.
 */
#include <cmath>
#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/services/log_service.h"
#include "base/services/session_service.h"
#include "base/services/translation_service.h"
#include "base/tools/numeric_tools.h"
#include "base/tools/record_id.h"
#include "model/dictionary/tables/dic_doc.h"
#include "model/om_api/doc_deposit.h"
#include "model/om_api/journal.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/doc_payment_ldao.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/payment_mode_hooks.h"
#include "store/dao_client/unit_of_work.h"
#include "store/services/right_service.h"

namespace neska {

namespace {

bool docSaveNeedsThirdParty(const std::string& type) {
    return JournalLDAO::isTypeCustomer(type) || JournalLDAO::isTypeSupplier(type) ||
           (!type.empty() && type[0] == 'F') || type == "KT";
}

// Whether the payments of the document are its own: a customer invoice made from a document
// whose journal takes payments leaves them with that document.
Result<bool> docSaveOwnsPayments(const Doc& doc, const Journal& journal) {
    // Without payment input in the journal, computeTotals leaves the payment lines and amountPaid
    // untouched. For type "CI" the first source document found decides; with no source the invoice
    // owns its payments.
    if (!journal.isInputPayment) return false;
    if (doc.journalType != "CI") return true;
    Result<std::vector<Doc>> sources = DocLDAO::getByJournalId2Number2(doc.journalId, doc.number);
    if (!sources.ok()) return failure(sources.error());
    if (sources.value().empty()) return true;
    std::shared_ptr<const Journal> first = sources.value().front().journal();
    return !(first && first->isInputPayment);
}

// Rounds the payments, sums them into amountPaid and books any excess as a negative cash line.
// With 17.30 to pay and 20.00 given, overpaid is 2.70: a line of -2.70 is added and amountPaid
// becomes 17.30. Saving again sums 20.00 and -2.70 to 17.30, so no second change line appears.
std::string docSavePayments(Doc& doc, bool hasRows) {
    std::vector<DocPayment>* lines = nullptr;
    // Getting the payments may throw; the exception becomes an error text here, so that the
    // caller's transaction ends through its normal failure path.
    try {
        lines = &doc.docPayments();
    } catch (const std::exception& e) {
        LogService::error(std::string("DocLDAO.computeTotals: ") + e.what());
        return e.what();
    }
    double paid = 0.0;
    for (DocPayment& line : *lines) {
        if (line.amount == 0.0) continue;
        line.amount = NumericTools::round2(line.amount);
        paid += line.amount;
    }
    doc.amountPaid = NumericTools::round2(paid);
    // Rows that are gone for a moment (being rewritten) must not turn every payment into change.
    if (!hasRows) return "";
    const double overpaid = NumericTools::round2(doc.amountPaid - NumericTools::round2(doc.amountToPay));
    // Both amounts are rounded to cents, so a real excess is at least 0.01; the smaller limit only
    // absorbs floating-point noise.
    if (overpaid <= 0.001) return "";

    if (!PaymentModeHooks::cashCode) return PaymentModeHooks::kNotInstalled;
    Result<std::string> cash = PaymentModeHooks::cashCode();
    if (!cash.ok()) return cash.error();
    Result<DocPayment> change = DocPaymentLDAO::create();
    if (!change.ok()) return change.error();
    DocPayment line = std::move(change).value();
    line.paymentModeCode = cash.value();
    line.amount = -overpaid;
    lines->push_back(std::move(line));
    // The new change line brings the sum of the lines down to the amount to pay, so the field is
    // set to match without summing again.
    doc.amountPaid = doc.amountToPay;
    return "";
}

}  // namespace

// The first failing check gives the message. A document with a posOperation needs no third party;
// for the others the third party itself must be found, not just its id be filled in.
std::string DocLDAO::canSave(const Doc& doc) {
    LogService::info("DocLDAO.canSave: " + doc.toString());
    if (doc.deleted) return TS::l(kDeletedRefusal);
    if (std::string message = RightService::canSaveObj(doc); !message.empty()) return message;
    if (doc.docId.empty()) {
        LogService::error("DocLDAO.canSave: docId is empty");
        return "DocLDAO.save() docId is empty";
    }
    std::shared_ptr<const Journal> journal = doc.journal();
    if (!journal) return DicDoc().required("journalId");
    if (!doc.date) return DicDoc().required("date");
    if (doc.posOperation.empty() && !doc.thirdParty() && docSaveNeedsThirdParty(journal->type))
        return DicDoc().required("thirdPartyId", JournalLDAO::getThirdPartyLabel(journal.get()));
    LogService::info("  => DocLDAO.canSave: OK");
    return "";
}

// Looks at the object and then at the stored version, since the caller's copy may predate a
// deletion. A document never stored, or whose stored version is not found, is not refused.
std::string DocLDAO::refusalIfDeleted(const Doc& doc) {
    if (doc.deleted) return TS::l(kDeletedRefusal);
    if (isNewRecordId(doc.id)) return "";
    Result<std::optional<Doc>> stored = getSync(doc.id);
    if (!stored.ok()) return stored.error();
    if (stored.value() && stored.value()->deleted) return TS::l(kDeletedRefusal);
    return "";
}

std::string DocLDAO::computeTotals(Doc& doc) {
    std::shared_ptr<const Journal> journal = doc.journal();
    if (!journal) return DicDoc().required("journalId");
    doc.journalType = journal->type;

    // One pass over the rows gives the sums and tells whether any row must be written again.
    // Only the rows that must change are read as records: those that follow the head, and those
    // out of their place (renumbered as the row list would); the sums are then taken afresh.
    Result<DocRowSDAO::RowTotals> totals = DocRowLDAO::getRowTotalsOfDoc(doc);
    if (!totals.ok()) return totals.error();
    // The dates are aligned before the list is read, so the list reflects rows already corrected
    // in bulk.
    if (!totals->inPlace) {
        if (std::string e = DocRowLDAO::alignRowDatesOfDoc(doc); !e.empty()) return e;
        Result<std::vector<DocRowSDAO::RowToAlign>> toAlign = DocRowLDAO::getRowsToAlignOfDoc(doc);
        if (!toAlign.ok()) return toAlign.error();
        for (DocRowSDAO::RowToAlign& entry : toAlign.value()) {
            DocRow& row = entry.row;
            if (row.rowOrder != entry.position) {
                LogService::warning("RowLDAO.getList(" + doc.toString() + ") : rowOrder " +
                                    std::to_string(entry.position) + " renumbered (was " +
                                    std::to_string(row.rowOrder) + ")");
                row.rowOrder = entry.position;
            }
            // All three head fields are set whatever put the row on the list, so one write is
            // enough even for a row listed for its position alone.
            row.date = doc.date;
            row.journalType = doc.journalType;
            row.thirdPartyId = doc.thirdPartyId;
            if (std::string error = DocRowLDAO::justSaveSync(row); !error.empty()) return error;
        }
        // One entry per code and rate: rows of one code at two rates are not taxed at the first.
        Result<std::vector<DocRowSDAO::VatSum>> sums = DocRowLDAO::getVatSumsOfDoc(doc);
        if (!sums.ok()) return sums.error();
        totals->vatSums = std::move(sums).value();
    }
    const std::vector<DocRowSDAO::VatSum>& sums = totals->vatSums;

    // The four lists run in parallel: one index is one VAT code and rate. They are emptied first
    // so that a repeated save does not add to the old entries.
    doc.totalVatCodes.clear();
    doc.totalVatPcs.clear();
    doc.totalBaseAmounts.clear();
    doc.totalVatAmounts.clear();
    double toPay = 0.0;
    for (const DocRowSDAO::VatSum& s : sums) {
        const double factor = s.vatPc / 100.0 + 1.0;
        double base = 0.0;
        double total = 0.0;
        // The journal decides which amount is the starting point. At 20 percent the factor is 1.2:
        // 10.00 with VAT gives a base of 8.33, and 8.33 without VAT gives a total of 10.00 (9.996
        // rounded).
        if (journal->isVatIncluded) {
            total = NumericTools::round2(s.amountVatIncluded);
            base = NumericTools::round2(s.amountVatIncluded / factor);
        } else {
            base = NumericTools::round2(s.amount);
            total = NumericTools::round2(s.amount * factor);
        }
        doc.totalVatCodes.push_back(s.vatCode);
        doc.totalVatPcs.push_back(s.vatPc);
        doc.totalBaseAmounts.push_back(base);
        // VAT is the difference of two rounded amounts, not a rounding of its own, so base plus
        // VAT matches the total to the cent: 10.00 - 8.33 = 1.67.
        doc.totalVatAmounts.push_back(NumericTools::round2(total - base));
        toPay += total;
    }
    doc.amountToPay = NumericTools::round2(toPay);

    Result<bool> owns = docSaveOwnsPayments(doc, *journal);
    if (!owns.ok()) return owns.error();
    if (!owns.value()) return "";
    return docSavePayments(doc, !sums.empty());
}

std::string DocLDAO::save(Doc& doc, bool callCanSave, bool isToSynchronize, bool timeStamp) {
    if (callCanSave) {
        if (std::string message = canSave(doc); !message.empty()) return message;
    }
    LogService::info("DocLDAO.save: " + doc.toString() + " timeStamp=" + (timeStamp ? "true" : "false") +
                     ", isToSynchronize=" + (isToSynchronize ? "true" : "false"));

    const Doc before = doc;
    std::string error = UnitOfWork::run([&]() -> std::string {
        // A run repeated after a lock starts again from the caller's object.
        doc = before;
        // A document with a posOperation keeps the totals it came with, and its rows are not
        // aligned.
        if (doc.posOperation.empty()) {
            if (std::string e = computeTotals(doc); !e.empty()) return e;
        }
        // The list was read back from the text: a list emptied on purpose (a settled delivery)
        // writes the empty text, while a text that cannot be read is kept rather than erased.
        const std::string packed = doc.depositDeliverysJson.value_or("");
        // With no deposits and no text the field is left alone, so an absent value stays absent.
        if (!doc.deposits.empty() ||
            (!packed.empty() && DocDeposit::getListDocDepositsFromJsonString(packed).has_value()))
            doc.depositDeliverysJson = DocDeposit::getJsonStringFromListDocDeposits(doc.deposits);
        // The caller's wish counts only for a document that is not deleted and a cloud database;
        // the same flag then decides whether an export is requested below.
        doc.isToSynchronize = isToSynchronize && !doc.deleted && SessionService::isDbCloud();
        if (std::string e = justSaveSync(doc, timeStamp); !e.empty()) return e;
        // Only an error matters here, not the returned value; it gives up the head just written as
        // well.
        Result<bool> paid = DocPaymentLDAO::savePayments(doc);
        if (!paid.ok()) return paid.error();
        if (doc.isToSynchronize) UnitOfWork::requestExport(Doc::recordSchema().serverTable);
        return "";
    });
    if (!error.empty()) {
        LogService::error("DocLDAO.save: " + doc.toString() + ": " + error);
        doc = before;
    }
    return error;
}

}  // namespace neska
