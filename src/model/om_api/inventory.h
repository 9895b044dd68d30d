#pragma once

#include <string>
#include <vector>

#include "model/om_api/base_om.h"

namespace neska {

// One stock position: the quantity of one item in one colour, warehouse and batch or serial
// number (server table "stk"; key itemId, colorId, warehouseCode, batchSerialNumber).
struct Inventory : BaseOM {
    std::string itemId;
    std::string colorId;
    std::string warehouseCode;
    std::string batchSerialNumber;
    double stockQty = 0;
    std::vector<double> stockQtys;  // per size

    const RecordSchema& schema() const override { return recordSchema(); }
    static const RecordSchema& recordSchema();
};

}  // namespace neska
