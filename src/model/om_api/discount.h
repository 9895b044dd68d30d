#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/tools/date_time.h"
#include "model/om_api/base_om.h"

namespace neska {

// One multi-criteria discount rule (server table "discount"; key discountId). Element i of the
// value lists belongs to the criterion named by the setting "DISCOUNT_FIELD_<i + 1>".
struct Discount : BaseOM {
    std::string discountId;
    int64_t type = 0;  // 1 purchase, 2 sale
    std::vector<std::string> fieldValues;  // blank: any value
    std::vector<std::string> fieldValueMaxs;
    int64_t evaluationOrder = 0;
    double discountPc = 0;
    double unitPrice = 0;   // VAT excluded, sent as "upoutvat"
    double finalPrice = 0;  // VAT included, sent as "unitprice"
    std::optional<DateTime> dateFrom;
    std::optional<DateTime> dateTo;

    const RecordSchema& schema() const override { return recordSchema(); }
    static const RecordSchema& recordSchema();
};

}  // namespace neska
