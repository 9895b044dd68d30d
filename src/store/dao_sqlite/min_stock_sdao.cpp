/*
 * Looks up one stock entry by item, warehouse and colour, and lists the item codes that have
 * entries; deleted rows are left out of both.
 */
#include "store/dao_sqlite/min_stock_sdao.h"

namespace neska {

Result<std::optional<ItemMinStock>> MinStockSDAO::getByItemIdWarehouseCodeColorIdSync(
    const std::string& itemId, const std::string& warehouseCode, const std::string& colorId) const {
    // Should several rows share the three values, the lowest local id wins on each call; without
    // the ORDER BY, SQLite would be free to return another one.
    return first("SELECT * FROM " + quotedTable() +
                     " WHERE [itemId] = ? AND [warehouseCode] = ? AND [colorId] = ? AND [deleted] = 0 "
                     "ORDER BY [id] LIMIT 1",
                 {itemId, warehouseCode, colorId});
}

Result<std::vector<std::string>> MinStockSDAO::getListItemIdInMinStocksSync() const {
    Result<SqlRows> rows = selectRows("SELECT DISTINCT [itemId] FROM " + quotedTable() + " WHERE [deleted] = 0", {});
    if (!rows.ok()) return failure(rows.error());
    std::vector<std::string> out;
    out.reserve(rows->size());
    for (const SqlRow& row : rows.value()) out.push_back(row.text("itemId"));
    return out;
}

}  // namespace neska
