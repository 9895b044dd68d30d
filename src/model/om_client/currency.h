#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "model/om_api/base_om.h"

namespace neska {

// A typed view of one code of the lookup table "CURRENCY".
struct Currency : BaseOM {
    std::string code;
    std::string pictureUnitPrice;  // display mask of unit prices
    std::string pictureAmount;     // display mask of amounts
    std::string symbol;
    std::string roundUnitPrice;
    std::string roundAmount;
    double rate = 0.0;  // exchange rate against the folder currency
    int64_t decimalsUnitPrice = 2;
    int64_t decimalsAmount = 2;
    // true: the rate is this currency's amount for 1 unit of the folder currency, so an amount
    // is divided by it to give folder currency; false: multiplied.
    bool isRateForOneFolderCurrency = true;
    std::optional<std::string> bankVouchers;  // notes and coins, separated by ";"

    const RecordSchema& schema() const override { return recordSchema(); }
    static const RecordSchema& recordSchema();
};

}  // namespace neska
