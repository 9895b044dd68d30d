#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/om_api/base_om.h"

namespace neska {

// A named size grid: its sizes and which prices are held per size (server table "category";
// key sizeGridId). The four per-size lists are parallel.
struct SizeGrid : BaseOM {
    std::string sizeGridId;
    std::vector<std::string> names;  // one per user language
    bool isPurchasePricePerSize = false;
    bool isSalePricePerSize = false;
    bool isProductionCostPerSize = false;
    std::vector<std::string> sizes;
    std::vector<int64_t> copyPriceToIndexs;
    std::vector<int64_t> copyQtyToIndexs;
    std::vector<bool> isHiddens;

    const RecordSchema& schema() const override { return recordSchema(); }
    static const RecordSchema& recordSchema();
};

}  // namespace neska
