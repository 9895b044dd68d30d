#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/om_api/inventory.h"
#include "store/objectdb_dao/base_idao.h"

namespace neska {

extern template class BaseIDAO<Inventory>;

// The stock positions in the object database: the twin of InventorySDAO, with its questions under
// the same names and answers. A position is known by item, colour, warehouse and batch or serial
// number; the composite index itemId_colorId_warehouseCode (each hashed, in that order) finds the
// positions of one item, or of one item, colour and warehouse, together.
//
// As on SQLite, a deleted position holds no stock: the sums and the item list leave it out; only
// the lookup by the four texts (movements and the import) finds it, so that a key never gets a
// second record. Records are handed out as stored: sizing the per-size lists to the item is the
// data access's work.
class InventoryIDAO : public BaseIDAO<Inventory> {
public:
    InventoryIDAO();

    // The distinct item codes of the positions not deleted, in the order of their first position.
    Result<std::vector<std::string>> getListItemIdInInventorySync() const;
    // The total of the positions not deleted of that item, colour and warehouse (every batch and
    // serial number); 0 when none.
    Result<double> getStockQuantitySum(const std::string& itemId, const std::string& colorId,
                                       const std::string& warehouseCode) const;
    // The total of the positions not deleted of the item, of that colour unless colorId is empty,
    // in those warehouses unless the list is empty.
    Result<double> getItemStockSum(const std::string& itemId, const std::string& colorId,
                                   const std::vector<std::string>& warehouseCodes) const;
    // The position of the four texts, deleted or not; the lowest local id when there are two.
    Result<std::optional<Inventory>> getByItemColorWarehouseBatchSerialSync(const std::string& itemId,
                                                                            const std::string& colorId,
                                                                            const std::string& warehouseCode,
                                                                            const std::string& batchSerialNumber) const;

private:
    Result<double> sumOf(const char* operation, const std::string& itemId,
                         const std::vector<ObjectDbFilter>& filters) const;
};

}  // namespace neska
