#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/tools/result.h"

namespace neska {

// The warehouses: codes of the lookup table "STOCK", selected by one of their yes/no columns:
// 0 not in the inventory, 1 not available, 3 kept out of the back orders, 4 not available for
// sales. A warehouse whose column list is too short is in neither list of that column.
class WarehouseLDAO {
public:
    // The codes, in code order, whose column index holds the value.
    static Result<std::vector<std::string>> getListValBoolean(int64_t index, bool value);
    static Result<std::vector<std::string>> getListInInventory();
    static Result<std::vector<std::string>> getListAvailable();
    static Result<std::vector<std::string>> getListNotInBackOrders();
    static Result<std::vector<std::string>> getListAvailableForSales();
    static Result<std::vector<std::string>> getListNotAvailableForSales();
};

}  // namespace neska
