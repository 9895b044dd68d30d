#pragma once

#include <string>
#include <vector>

#include "model/om_api/base_om.h"

namespace neska {

// Minimum and maximum stock of one item in one warehouse and colour (server table "stkmin";
// key itemId, warehouseCode, colorId).
struct ItemMinStock : BaseOM {
    std::string itemId;
    std::string warehouseCode;
    std::string colorId;
    double minQty = 0;
    std::vector<double> minQtys;  // per size
    double maxQty = 0;
    std::vector<double> maxQtys;  // per size

    const RecordSchema& schema() const override { return recordSchema(); }
    static const RecordSchema& recordSchema();
};

}  // namespace neska
