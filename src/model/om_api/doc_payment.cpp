/*
 * Maps a payment line to its server keys and stores an amount as text within the line. The amount
 * has its own path: setAmountComputed writes it into comment and caches it, while amountComputed
 * parses that text if nothing is cached yet. The cache is not a schema field, so through the
 * schema only the text form travels.
 */
#include "model/om_api/doc_payment.h"

#include <charconv>
#include <cmath>
#include <string_view>

#include "base/tools/numeric_tools.h"

namespace neska {

namespace {

// A fixed set of characters, independent of the locale. A non-breaking space is not in it, so a
// number followed by one reads as 0.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// The whole text as a finite decimal, or 0: a comment that is not a number is no error.
double decimalOrZero(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    // std::from_chars refuses a leading plus, so one is removed first. The second sign check stops
    // "+-5" from being read as -5.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && (text.front() == '+' || text.front() == '-')) return 0.0;
    }
    double value = 0.0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number must fill the text: "12.50" gives 12.5, but "12.50 EUR" and "12,50" stop early
    // and give 0. Empty text and "1e999" fail through ec, while "inf" and "nan" parse and are
    // stopped by isfinite.
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return 0.0;
    return value;
}

}  // namespace

const RecordSchema& DocPayment::recordSchema() {
    static const RecordSchema s = [] {
        RecordSchema r("DocPayment", "docpay",
                       {
                           field<&DocPayment::docPaymentId>("docPaymentId", "docpayid"),
                           field<&DocPayment::doc_id>("doc_id", ""),
                           field<&DocPayment::journalId>("journalId", "jnl"),
                           field<&DocPayment::number>("number", "number"),
                           field<&DocPayment::journalId2>("journalId2", "jnl2"),
                           field<&DocPayment::number2>("number2", "number2"),
                           field<&DocPayment::operationPos>("operationPos", "oper"),
                           field<&DocPayment::paymentModeCode>("paymentModeCode", "type"),
                           field<&DocPayment::paymentId>("paymentId", "payid"),
                           field<&DocPayment::amount>("amount", "amount"),
                           field<&DocPayment::discount>("discount", "discount"),
                           field<&DocPayment::comment>("comment", "note"),
                           field<&DocPayment::account>("account", "account"),
                           field<&DocPayment::description>("description", "lib"),
                           field<&DocPayment::currencyCode>("currencyCode", "currid"),
                           field<&DocPayment::currencyRate>("currencyRate", "currrate"),
                           field<&DocPayment::currencyAmount>("currencyAmount", "curramount"),
                           field<&DocPayment::reference>("reference", "comment"),
                           field<&DocPayment::isDeletedWithDoc>("isDeletedWithDoc", ""),
                       });
        r.rowColumns = {{"docpayid", 10, nullptr, "docPaymentId"}, {"jnl", 8, nullptr, "journalId"},
                        {"number", 8, nullptr, "number"},          {"oper", 4, nullptr, "operationPos"},
                        {"type", 5, nullptr, "paymentModeCode"},   {"amount", 10, nullptr, "amount"}};
        r.toStringLabels = {"docPaymentId", "journalId", "number", "operationPos", "paymentModeCode", "amount"};
        return r;
    }();
    return s;
}

// A 0 from unreadable text is cached like any other result. Once a value is cached, assigning
// comment directly no longer changes the answer; setAmountComputed updates both.
double DocPayment::amountComputed() const {
    if (!amountComputed_) amountComputed_ = decimalOrZero(comment);
    return *amountComputed_;
}

void DocPayment::setAmountComputed(double value) {
    comment = NumericTools::formatFixed(value, 2);
    amountComputed_ = value;
}

}  // namespace neska
