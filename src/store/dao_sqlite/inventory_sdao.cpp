/*
 * Sums and looks up stock positions with SQL written here, every value bound as a parameter. Both
 * sums go through inventoryTotalOf, which turns a missing total into 0 but passes an engine error
 * on, so a failed read is not mistaken for no stock.
 */
#include "store/dao_sqlite/inventory_sdao.h"

#include "model/dictionary/tables/dic_inventory.h"

namespace neska {

template class BaseSDAO<Inventory>;

namespace {

// The sum column of the first row; a sum over no row (NULL) is 0.
Result<double> inventoryTotalOf(const Result<std::optional<SqlRow>>& row) {
    if (!row.ok()) return failure(row.error());
    if (!row.value()) return 0.0;
    return row.value()->real("total");
}

}  // namespace

InventorySDAO::InventorySDAO() : BaseSDAO(std::make_shared<DicInventory>(), [] { return Inventory(); }) {}

// The order of the codes is whatever the engine gives, since the statement sorts nothing.
Result<std::vector<std::string>> InventorySDAO::getListItemIdInInventorySync() const {
    Result<SqlRows> rows = selectRows("SELECT DISTINCT [itemId] FROM " + quotedTable() + " WHERE [deleted] = 0", {});
    if (!rows.ok()) return failure(rows.error());
    std::vector<std::string> out;
    out.reserve(rows->size());
    for (const SqlRow& row : rows.value()) out.push_back(row.text("itemId"));
    return out;
}

// An empty colorId is compared like any other text here, so it matches only positions whose colour
// is empty; getItemStockSum takes it as any colour.
Result<double> InventorySDAO::getStockQuantitySum(const std::string& itemId, const std::string& colorId,
                                                  const std::string& warehouseCode) const {
    return inventoryTotalOf(
        selectFirst("SELECT SUM([stockQty]) AS total FROM " + quotedTable() +
                        " WHERE [itemId] = ? AND [colorId] = ? AND [warehouseCode] = ? AND [deleted] = 0",
                    {itemId, colorId, warehouseCode}));
}

Result<double> InventorySDAO::getItemStockSum(const std::string& itemId, const std::string& colorId,
                                              const std::vector<std::string>& warehouseCodes) const {
    // Conditions and values grow side by side and must keep the same order, as the marks are bound
    // by position. Colour "RED" with warehouses "W1" and "W2" adds one mark, then "IN (?, ?)", for
    // four values with the item.
    std::string sql = "SELECT SUM([stockQty]) AS total FROM " + quotedTable() + " WHERE [itemId] = ? AND [deleted] = 0";
    SqlValues values{itemId};
    if (!colorId.empty()) {
        sql += " AND [colorId] = ?";
        values.emplace_back(colorId);
    }
    // An empty list must add no condition: an empty IN list matches no row in SQLite and would
    // give 0 instead of the total of every warehouse.
    if (!warehouseCodes.empty()) {
        sql += " AND [warehouseCode] IN (";
        for (size_t i = 0; i < warehouseCodes.size(); ++i) {
            sql += i == 0 ? "?" : ", ?";
            values.emplace_back(warehouseCodes[i]);
        }
        sql += ")";
    }
    return inventoryTotalOf(selectFirst(sql, values));
}

// The caller has to look at the deleted mark of the answer before counting its stock.
Result<std::optional<Inventory>> InventorySDAO::getByItemColorWarehouseBatchSerialSync(
    const std::string& itemId, const std::string& colorId, const std::string& warehouseCode,
    const std::string& batchSerialNumber) const {
    return first(
        "SELECT * FROM " + quotedTable() +
            " WHERE [itemId] = ? AND [colorId] = ? AND [warehouseCode] = ? AND [batchSerialNumber] = ? LIMIT 1",
        {itemId, colorId, warehouseCode, batchSerialNumber});
}

}  // namespace neska
