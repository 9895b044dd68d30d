/*
 * Builds the payment lines offered for a document, and derives texts and totals from the lines
 * that the document caches. The readers fetch the cached list through one helper that turns a
 * throwing load into an error Result, so a failed load never passes for an amount of zero. Payment
 * modes and their names come through hooks, and an operation that finds the hook it needs unset
 * answers an error.
 */
#include <cmath>
#include <exception>
#include <utility>

#include "base/services/log_service.h"
#include "base/services/translation_service.h"
#include "base/tools/numeric_tools.h"
#include "model/om_api/journal.h"
#include "model/services/maps.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/doc_payment_ldao.h"
#include "store/dao_client/payment_mode_hooks.h"

namespace neska {

namespace {

// The document's cached lines; the error of a load that failed.
Result<const std::vector<DocPayment>*> docPayLines(const Doc& doc, const char* operation) {
    try {
        // Points at the document's own list, not a copy, so it must not be used after the document
        // or that list is gone.
        return &doc.docPayments();
    } catch (const std::exception& e) {
        LogService::error(std::string("DocLDAO.") + operation + ": " + e.what());
        return failure(e.what());
    }
}

double docPaySum(const std::vector<DocPayment>& lines) {
    double sum = 0.0;
    for (const DocPayment& line : lines) sum += line.amount;
    // Rounded once, after the whole sum, to drop binary noise: 0.1 + 0.2 answers 0.3.
    return NumericTools::round2(sum);
}

}  // namespace

// The result follows the order of the modes, not of the existing lines, and an existing line whose
// mode is not among them is left out. With modes A and B and an existing line for B, an empty
// operation gives a new A line and the existing B line; an operation other than "CL" gives the A
// line alone.
Result<std::vector<DocPayment>> DocLDAO::createPayments(const std::string& operation,
                                                        const std::vector<DocPayment>& existingPayments) {
    if (!PaymentModeHooks::posModes) return failure(PaymentModeHooks::kNotInstalled);
    Result<std::vector<PaymentMode>> modes = PaymentModeHooks::posModes();
    if (!modes.ok()) return failure(modes.error());
    const bool onePerMode = operation.empty() || operation == "CL";
    std::vector<DocPayment> result;
    for (const PaymentMode& mode : modes.value()) {
        const DocPayment* existing = nullptr;
        for (const DocPayment& line : existingPayments) {
            // When two existing lines share a mode, the first one is taken.
            if (line.paymentModeCode == mode.code) {
                existing = &line;
                break;
            }
        }
        if (existing) {
            result.push_back(*existing);
        } else {
            Result<DocPayment> line = DocPaymentLDAO::create();
            if (!line.ok()) return failure(line.error());
            line->paymentModeCode = mode.code;
            result.push_back(std::move(line).value());
        }
        if (!onePerMode) break;
    }
    return result;
}

Result<std::string> DocLDAO::getDetailPayments(const Doc& doc, bool nameInsteadOfCode) {
    Result<const std::vector<DocPayment>*> lines = docPayLines(doc, "getDetailPayments");
    if (!lines.ok()) return failure(lines.error());
    std::string text;
    for (const DocPayment& line : *lines.value()) {
        if (line.amount == 0.0) continue;
        std::string mode = line.paymentModeCode;
        if (nameInsteadOfCode) {
            // Checked only once a name is needed, so a document without non-zero lines still
            // answers "" when the hook is not set.
            if (!PaymentModeHooks::modeName) return failure(PaymentModeHooks::kNotInstalled);
            Result<std::string> name = PaymentModeHooks::modeName(line.paymentModeCode);
            if (!name.ok()) return failure(name.error());
            mode = std::move(name).value();
        }
        if (!text.empty()) text += ", ";
        text += mode + " " + NumericTools::formatFixed(line.amount, 2);
    }
    return text;
}

// The first line counts as the cash line whatever its mode code says, so the order of the list
// matters here.
Result<double> DocLDAO::amountCash(const Doc& doc) {
    Result<const std::vector<DocPayment>*> lines = docPayLines(doc, "amountCash");
    if (!lines.ok()) return failure(lines.error());
    if (lines.value()->empty()) return 0.0;
    return lines.value()->front().amount;
}

Result<double> DocLDAO::amountPaid(const Doc& doc) {
    Result<const std::vector<DocPayment>*> lines = docPayLines(doc, "amountPaid");
    if (!lines.ok()) return failure(lines.error());
    return docPaySum(*lines.value());
}

// With a posOperation the first line's amount is the answer. Otherwise it is the document's own
// amountPaid: the sum of the lines serves only to log a mismatch, yet a failure to load them still
// fails the call.
Result<double> DocLDAO::amountPaidOrCash(const Doc& doc) {
    if (!doc.posOperation.empty()) return amountCash(doc);
    std::shared_ptr<const Journal> journal;
    try {
        journal = doc.journal();
    } catch (const std::exception& e) {
        LogService::error(std::string("DocLDAO.amountPaidOrCash: ") + e.what());
        return failure(e.what());
    }
    if (!journal || journal->isInputPayment) {
        Result<double> sum = amountPaid(doc);
        if (!sum.ok()) return sum;
        // The difference is rounded before the test because 10.01 - 10.00 comes out slightly below
        // 0.01 in binary and a gap of one cent would be missed.
        if (std::abs(NumericTools::round2(sum.value() - doc.amountPaid)) >= 0.01) {
            LogService::error(TS::lArgs("1399^Document {0} amount paid ({1}) does not match the total by payment mode ({2})",
                                        {getJnlNumber(doc), NumericTools::formatFixed(doc.amountPaid, 2),
                                         NumericTools::formatFixed(sum.value(), 2)}));
        }
    }
    return doc.amountPaid;
}

Result<std::string> DocLDAO::getPosOperationText(const Doc& doc) {
    std::string code = doc.posOperation;
    if (code == "TB") {
        Result<double> cash = amountCash(doc);
        if (!cash.ok()) return failure(cash.error());
        // Only a positive first line turns "TB" into "FB"; zero or a negative amount keeps "TB".
        if (cash.value() > 0.0) code = "FB";
    }
    for (const auto& [key, label] : Maps::posOperations()) {
        if (key == code) return label;
    }
    // A code without a label is shown as it is.
    return code;
}

}  // namespace neska
