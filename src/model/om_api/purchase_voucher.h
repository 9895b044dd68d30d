#pragma once

#include <optional>
#include <string>

#include "model/om_api/base_om.h"

namespace neska {

// A purchase (gift) voucher (table "purvouch"). Stored locally only: it has a server JSON
// form for the generic code but is never exchanged.
struct PurchaseVoucher : BaseOM {
    std::string purchaseVoucherId;
    double amount = 0.0;
    std::string thirdPartyId;             // who bought it
    std::string docRowIdOut;              // the row that issued it
    std::string docRowIdIn;               // the row that consumed it
    std::optional<DateTime> validUntil;
    std::string itemId;
    std::string thirdPartyIdBeneficiary;

    const RecordSchema& schema() const override { return recordSchema(); }
    static const RecordSchema& recordSchema();
};

}  // namespace neska
