#include "store/dao_client/lookup_codes/warehouse_ldao.h"

#include "store/dao_client/lookup_code_ldao.h"

namespace neska {

Result<std::vector<std::string>> WarehouseLDAO::getListValBoolean(int64_t index, bool value) {
    return LookupCodeLDAO("STOCK", false).getListCodeBooleanEqual(index, value);
}

Result<std::vector<std::string>> WarehouseLDAO::getListInInventory() { return getListValBoolean(0, false); }
Result<std::vector<std::string>> WarehouseLDAO::getListAvailable() { return getListValBoolean(1, false); }
Result<std::vector<std::string>> WarehouseLDAO::getListNotInBackOrders() { return getListValBoolean(3, true); }
Result<std::vector<std::string>> WarehouseLDAO::getListAvailableForSales() { return getListValBoolean(4, false); }
Result<std::vector<std::string>> WarehouseLDAO::getListNotAvailableForSales() { return getListValBoolean(4, true); }

}  // namespace neska
