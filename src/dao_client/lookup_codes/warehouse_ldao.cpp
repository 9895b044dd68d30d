/*
 * Answers questions about warehouses by listing the "STOCK" codes whose boolean column has a given
 * value; the two sales lists ask column 4 for opposite values.
 */
#include "dao_client/lookup_codes/warehouse_ldao.h"

#include "dao_client/lookup_code_ldao.h"

namespace neska {

Result<std::vector<std::string>> WarehouseLDAO::getListNotAvailableForSales() {
    return LookupCodeLDAO("STOCK").getListCodeBooleanEqual(4, true);
}

Result<std::vector<std::string>> WarehouseLDAO::getListAvailableForSales() {
    return LookupCodeLDAO("STOCK").getListCodeBooleanEqual(4, false);
}

Result<std::vector<std::string>> WarehouseLDAO::getListNotInBackOrders() {
    return LookupCodeLDAO("STOCK").getListCodeBooleanEqual(3, true);
}

}  // namespace neska
