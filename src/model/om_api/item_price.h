#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/tools/date_time.h"
#include "model/om_api/base_om.h"

namespace neska {

// One entry of the price list: a sale or purchase price, discount or tariff for an item or a
// family, optionally for one third party and colour (server table "price"; key itemPriceId).
struct ItemPrice : BaseOM {
    // identification
    std::string itemPriceId;
    int64_t type = 0;  // 1..7, see the price type map
    std::string itemIdFamilyCode;  // item code or family code, by type
    std::string thirdPartyId;
    std::string colorId;
    // discount
    double coefficient = 0;
    double discountPc = 0;
    // prices
    double price = 0;
    std::vector<double> prices;  // per size
    double finalPrice = 0;
    std::vector<double> finalPrices;  // per size
    // conditions
    double qtyFrom = 0;
    double qtyTo = 0;
    std::optional<DateTime> dateFrom;
    std::optional<DateTime> dateTo;
    // third party
    std::string thirdPartyItemReference;
    std::string currencyCode;
    int64_t deliveryDelay = 0;
    std::string thirdPartyItemName;
    int64_t tariffNumber = 0;
    // linked document
    std::string journalId;
    int64_t number = 0;
    std::string docRowId;
    // miscellaneous
    std::optional<DateTime> date;
    double marginPc = 0;

    const RecordSchema& schema() const override { return recordSchema(); }
    static const RecordSchema& recordSchema();
};

}  // namespace neska
