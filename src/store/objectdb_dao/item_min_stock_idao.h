#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/om_api/item_min_stock.h"
#include "store/objectdb_dao/base_idao.h"

namespace neska {

extern template class BaseIDAO<ItemMinStock>;

// The minimum and maximum stocks in the object database: the twin of ItemMinStockSDAO. An entry
// is known by its item, warehouse and colour, which the composite index
// itemId_warehouseCode_colorId (each hashed, in that order) finds together.
class ItemMinStockIDAO : public BaseIDAO<ItemMinStock> {
public:
    ItemMinStockIDAO();

    // The not-deleted entry of that item, warehouse and colour (the import's match by key).
    Result<std::optional<ItemMinStock>> getByItemIdWarehouseCodeColorIdSync(const std::string& itemId,
                                                                            const std::string& warehouseCode,
                                                                            const std::string& colorId) const;
    // The item codes of the not-deleted entries, each once, in the order of their first entry.
    Result<std::vector<std::string>> getListItemIdInMinStocksSync() const;
};

}  // namespace neska
