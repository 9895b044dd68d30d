#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/om_api/inventory.h"
#include "store/dao_sqlite/base_sdao.h"

namespace neska {

extern template class BaseSDAO<Inventory>;

// The stock positions, one per item, colour, warehouse and batch or serial number. The table has
// no single key: a position is found by its four texts or by its local id.
//
// A deleted position holds no stock: every sum and list below leaves it out; only the lookup by
// the four texts (which movements and the import use) finds it, so that a key never gets a second
// record.
class InventorySDAO : public BaseSDAO<Inventory> {
public:
    InventorySDAO();

    // The distinct item codes of the positions not deleted.
    Result<std::vector<std::string>> getListItemIdInInventorySync() const;
    // The total of the positions not deleted of that item, colour and warehouse (every batch and
    // serial number); 0 when none.
    Result<double> getStockQuantitySum(const std::string& itemId, const std::string& colorId,
                                       const std::string& warehouseCode) const;
    // The total of the positions not deleted of the item, of that colour unless colorId is empty,
    // in those warehouses unless the list is empty.
    Result<double> getItemStockSum(const std::string& itemId, const std::string& colorId,
                                   const std::vector<std::string>& warehouseCodes) const;
    // The position of the four texts, deleted or not.
    Result<std::optional<Inventory>> getByItemColorWarehouseBatchSerialSync(const std::string& itemId,
                                                                            const std::string& colorId,
                                                                            const std::string& warehouseCode,
                                                                            const std::string& batchSerialNumber) const;
};

}  // namespace neska
