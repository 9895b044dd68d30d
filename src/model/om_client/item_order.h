#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/tools/record_id.h"
#include "model/om_api/base_convert.h"
#include "model/om_api/record_schema.h"

namespace neska {

// One line of the order-to-supplier computation: one item, colour and warehouse with its stock
// figures and back orders, in total and per size. Kept in the local-only database.
struct ItemOrder : BaseConvert {
    int64_t id = kNewRecordId;
    int64_t item_id = 0;  // local id of the item
    std::string itemId;
    std::string colorId;
    std::string warehouseCode;
    std::vector<std::string> analyticsIds;
    std::string sizeGridId;
    std::string supplierThirdPartyId;
    std::string familyCode;
    double stockMin = 0.0;
    double stockMax = 0.0;
    double customerBOqty = 0.0;
    double supplierBOqty = 0.0;
    double stockAvailableQty = 0.0;
    double stockNotAvailableQty = 0.0;
    double stockFutureQty = 0.0;
    double toOrderQty = 0.0;
    double orderQty = 0.0;
    std::vector<double> stockMins;
    std::vector<double> stockMaxs;
    std::vector<double> customerBOqtys;
    std::vector<double> supplierBOqtys;
    std::vector<double> stockAvailableQtys;
    std::vector<double> stockNotAvailableQtys;
    std::vector<double> stockFutureQtys;
    std::vector<double> toOrderQtys;
    std::vector<double> orderQtys;
    bool isRowToOrder = false;  // the summed line that is ordered when back orders are not per warehouse
    bool selectedToOrder = false;
    std::vector<int64_t> errors;  // order-to-supplier error codes, each at most once

    ItemOrder(int64_t item_id_, std::string itemId_, std::string colorId_, std::string warehouseCode_)
        : item_id(item_id_),
          itemId(std::move(itemId_)),
          colorId(std::move(colorId_)),
          warehouseCode(std::move(warehouseCode_)) {}

    const RecordSchema& schema() const override { return recordSchema(); }
    static const RecordSchema& recordSchema();

    Json toJson() const;
    std::string toJsonText() const;

    std::optional<FieldValue> getField(std::string_view property) const;
    [[nodiscard]] std::string setField(std::string_view property, FieldValue value);
};

}  // namespace neska
