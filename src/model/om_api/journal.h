#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/om_api/base_om.h"

namespace neska {

// A series of commercial documents of one kind (server table "jnl"): it fixes the document
// type, the next number, the input and point-of-sale options, the stock warnings and the
// print layouts.
struct Journal : BaseOM {
    // general
    std::string journalId;
    std::string type;  // two letters; the first tells the side (C, S, K, F)
    std::string name;
    std::vector<std::string> names;  // one per language
    int64_t displayOrder = 0;
    bool isHidden = false;  // dormant; not the deleted flag
    bool isVatIncluded = false;
    bool isSubscription = false;
    std::string initialStatus;
    std::string foreColorCode;
    int64_t backColor = 0;
    // linked journals
    bool isNoInvoicing = false;
    bool isNoUpdateBackorders = false;
    std::string journalIdOrder;
    std::string journalIdAdjustment;
    std::string journalIdInvoice;
    std::string journalIdCreditNote;
    // input
    int64_t number = 0;  // next document number
    double maxQty = 0.0;
    bool isItemCommentCopied = false;
    bool isTodaysDate = false;
    bool isThirdPartyMandatory = false;
    bool isNoInputThirdParty = false;
    // point of sale
    bool isNotInPosToolbar = false;
    bool isCashdrawOpenClose = false;
    double cashdrawStartingCash = 0.0;
    std::string counterSaleThirdPartyId;
    bool isInputPayment = false;
    bool isPaymentRequired = false;
    bool isNotAskPayment = false;
    bool isRoundTo5Cents = false;
    bool isRoundTo5CentsAllPaymentMode = false;
    double depositMinPc = 0.0;
    std::string posBankTransferAccountCode;
    std::string posExpenseAccountCode;
    std::string posIncomeAccountCode;
    // Intrastat
    bool isIntrastatArrival = false;
    bool isIntrastatDelivery = false;
    // stock
    std::string warehouseCode;
    bool isWarnNegativeStock = false;
    int64_t warnNegativeStockSettings = 0;
    int64_t warnNegativeStockType = 0;
    bool isWarnNegStockWithCustOrders = false;
    bool isWarnNegStockWithSuppOrders = false;
    // Print layouts: parallel lists, element i of each describes the i-th layout. The server's
    // null elements read as empty texts.
    std::vector<std::string> layouts;
    std::vector<std::string> layoutDescriptions;
    std::vector<std::string> layoutIfStatuss;
    std::vector<std::string> layoutNewStatuss;
    std::vector<std::string> layoutConditions;
    std::vector<std::string> layoutPostPrints;
    std::vector<int64_t> layoutCopys;
    std::vector<std::string> layoutAttachments;
    std::vector<bool> layoutSendAttachments;
    // accounting
    std::string bookingJournal;
    std::string bookingCompany;
    int64_t structuredCommunicationPrefix = 0;

    const RecordSchema& schema() const override { return recordSchema(); }
    static const RecordSchema& recordSchema();
};

}  // namespace neska
