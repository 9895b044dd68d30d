#pragma once

#include <string>
#include <vector>

#include "model/om_api/base_om.h"

namespace neska {

// An accounting category pairing a third-party and an item category with the accounts to book
// them on (server table "acc"). Only listed and counted locally: it has no text row.
struct BookingCategory : BaseOM {
    std::string bookingCategoryId;
    std::string thirdPartyBookingCategoryId;  // a code of "CUSTACC"
    std::string itemBookingCategory;          // a code of "ARTACC"
    std::string saleAccount;                  // a code of "ACCOUNT"
    std::string purchaseAccount;              // a code of "ACCOUNT"
    std::vector<std::string> analyticss;

    const RecordSchema& schema() const override { return recordSchema(); }
    static const RecordSchema& recordSchema();
};

}  // namespace neska
