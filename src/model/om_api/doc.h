#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/om_api/base_om.h"
#include "model/om_api/doc_deposit.h"
#include "model/om_api/doc_payment.h"

namespace neska {

struct Journal;
struct ThirdParty;
struct Doc;

// Lookups of the local data access that the document records use. They are filled in once at
// start-up, before any worker starts; an empty function finds nothing. Each may throw the
// store's error, which reaches the caller.
struct DocLookups {
    // The journal with that key that is not deleted, or null.
    static inline std::function<std::shared_ptr<const Journal>(const std::string& journalId)> journalById;
    // The third party with that key that is not deleted, or null.
    static inline std::function<std::shared_ptr<const ThirdParty>(const std::string& thirdPartyId)>
        thirdPartyById;
    // The document's payment lines that are not deleted.
    static inline std::function<std::vector<DocPayment>(const Doc& doc)> paymentsOfDoc;

    // paymentsOfDoc, with no lookup for a document that was never stored (it has no lines yet).
    static std::vector<DocPayment> loadPayments(const Doc& doc);
};

// One document header of a journal (server table "dochead"): offers, orders, delivery notes,
// invoices, purchase documents, tickets and the cash-drawer operations.
struct Doc : BaseOM {
    std::string docId;
    std::string journalId;
    int64_t number = 0;  // 0 until numbered
    std::string journalType;
    std::optional<DateTime> date;
    std::string currencyCode;
    double currencyRate = 0.0;
    std::string agentCode;
    std::vector<std::string> analyticsIds;
    std::optional<std::string> comment;
    std::string yourReference;
    std::optional<DateTime> timeCreation;
    double globalDiscountPc = 0.0;
    std::string paymentTerm;
    std::optional<DateTime> dueDate;
    int64_t subscriptionFrequency = 0;  // 0 none, 1 day, 2 week, 3 month, 4 year
    int64_t subscriptionCount = 0;
    double subscriptionInitialIndex = 0.0;
    std::string status;
    std::optional<DateTime> emailDate;
    std::string emailAddress;
    int64_t isClosed = 0;  // 1 when closed
    bool isToSendToPeppol = false;
    std::optional<DateTime> dateSentToPeppol;
    bool isSelected = false;
    int64_t peppolTechnicalStatus = 0;
    int64_t peppolBusinessStatus = 0;
    std::string thirdPartyId;
    std::string thirdPartyCode;
    std::string thirdPartyName;
    std::string linkedThirdPartyId;
    std::string deliveryContactId;
    std::string invoiceContactId;
    std::optional<DateTime> deliveryDateFrom;
    std::optional<DateTime> deliveryDateTo;
    std::string deliveryModeCode;
    // Parallel lists, one element per VAT rate; the record does not check their lengths.
    std::vector<double> totalBaseAmounts;
    std::vector<std::string> totalVatCodes;
    std::vector<double> totalVatPcs;
    std::vector<double> totalVatAmounts;
    double amountToPay = 0.0;
    double amountPaid = 0.0;
    double amountUnpaidDiscounted = 0.0;
    double depositBalance = 0.0;
    double depositTotal = 0.0;
    std::optional<std::string> depositDeliverysJson;  // the deposits, packed at each save
    bool isNew = false;
    bool isEditing = false;
    int64_t updateType = 0;  // 0 all, 1 header and rows, 2 header and payments, 3 header; sent, never read back
    int64_t bookingNumber = 0;
    std::string posOperation;
    std::string structuredCommunication;
    std::string actionFolderId;
    std::string journalId2;
    std::optional<int64_t> number2 = 0;
    std::optional<std::string> reminderNote;
    std::optional<int64_t> reminderLevel = 0;
    std::string purchaseVoucherId;
    std::string journalId3;
    std::optional<int64_t> number3 = 0;
    std::optional<double> earlyPaymentDiscountPc = 0.0;
    std::optional<double> earlyPaymentDiscountAmount = 0.0;

    // Working state, never stored or sent.
    // The deposits of depositDeliverysJson, filled again at each read (empty when that text cannot
    // be read); DocLDAO::save packs them back.
    std::vector<DocDeposit> deposits;
    std::string breakingValue;         // grouping key of the open-deliveries list

    const RecordSchema& schema() const override { return recordSchema(); }
    static const RecordSchema& recordSchema();

    // The journal of `journalId`, kept while the key does not change; null for an empty key
    // (without lookup) or an unknown one (looked up again at the next call).
    std::shared_ptr<const Journal> journal() const;
    // The same for the third party of `thirdPartyId`.
    std::shared_ptr<const ThirdParty> thirdParty() const;

    // The payment lines, loaded at the first call and kept; the setter replaces them.
    const std::vector<DocPayment>& docPayments() const;
    std::vector<DocPayment>& docPayments();
    void setDocPayments(std::vector<DocPayment> payments) { docPayments_ = std::move(payments); }

    void setDeposits(std::vector<DocDeposit> list) { deposits = std::move(list); }

private:
    mutable std::shared_ptr<const Journal> journal_;
    mutable std::shared_ptr<const ThirdParty> thirdParty_;
    mutable std::optional<std::vector<DocPayment>> docPayments_;
};

}  // namespace neska
