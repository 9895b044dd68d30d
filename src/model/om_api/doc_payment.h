#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "model/om_api/base_om.h"

namespace neska {

// One payment line of a document (server table "docpay"). Mind the crossed keys: `comment`
// travels as "note" and `reference` as "comment".
struct DocPayment : BaseOM {
    std::string docPaymentId;
    int64_t doc_id = 0;  // local id of the line's document, never sent
    std::string journalId;
    int64_t number = 0;
    std::string journalId2;
    int64_t number2 = 0;
    std::string operationPos;
    std::string paymentModeCode;
    std::string paymentId;
    double amount = 0.0;
    double discount = 0.0;
    std::string comment;
    std::string account;
    std::string description;
    std::string currencyCode;
    double currencyRate = 0.0;
    double currencyAmount = 0.0;
    std::string reference;
    bool isDeletedWithDoc = false;  // deleted by its document's delete, back with its restore; local only

    const RecordSchema& schema() const override { return recordSchema(); }
    static const RecordSchema& recordSchema();

    // The amount that the cash-drawer closing keeps in `comment`: read from the comment once
    // (0 when it is not a number) and kept; the setter writes two decimals and keeps the exact value.
    double amountComputed() const;
    void setAmountComputed(double value);

private:
    mutable std::optional<double> amountComputed_;
};

}  // namespace neska
