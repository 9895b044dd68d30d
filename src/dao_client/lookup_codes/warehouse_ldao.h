#pragma once

#include <string>
#include <vector>

#include "tools/result.h"

namespace neska {

// The warehouses: codes of the lookup table "STOCK". Boolean column 3 keeps a warehouse out of
// the back orders, column 4 makes it unavailable for sales.
class WarehouseLDAO {
public:
    static Result<std::vector<std::string>> getListNotAvailableForSales();
    static Result<std::vector<std::string>> getListAvailableForSales();
    static Result<std::vector<std::string>> getListNotInBackOrders();
};

}  // namespace neska
