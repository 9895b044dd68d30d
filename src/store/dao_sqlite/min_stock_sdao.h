#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/tools/result.h"
#include "model/om_api/item_min_stock.h"
#include "store/dao_sqlite/table_sdaos.h"

namespace neska {

// The minimum and maximum stocks with the table's own questions: the store that
// ItemMinStockLDAO uses on SQLite, whose twin on the object database is ItemMinStockIDAO.
class MinStockSDAO : public ItemMinStockSDAO {
public:
    // The not-deleted entry of that item, warehouse and colour (the import's match by key).
    Result<std::optional<ItemMinStock>> getByItemIdWarehouseCodeColorIdSync(const std::string& itemId,
                                                                            const std::string& warehouseCode,
                                                                            const std::string& colorId) const;
    // The item codes of the not-deleted entries, each once.
    Result<std::vector<std::string>> getListItemIdInMinStocksSync() const;
};

}  // namespace neska
