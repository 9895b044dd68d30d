#pragma once

#include <optional>
#include <string>

#include "base/tools/date_time.h"
#include "model/om_api/base_om.h"

namespace neska {

// One batch or serial number of an item in one colour (server table "lotser";
// key itemId, colorId, batchSerialNumber).
struct BatchSerial : BaseOM {
    std::string batchSerialNumber;
    std::string itemId;
    std::string colorId;
    std::optional<DateTime> saleEndWarranty;

    const RecordSchema& schema() const override { return recordSchema(); }
    static const RecordSchema& recordSchema();
};

}  // namespace neska
