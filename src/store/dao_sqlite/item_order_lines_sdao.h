#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/tools/result.h"
#include "model/om_client/item_order.h"
#include "store/dao_sqlite/sql_filter.h"
#include "store/dao_sqlite/table_sdaos.h"

namespace neska {

// What the dashboard counts over the lines to order.
struct ItemOrderStockCounts {
    int64_t stockLowerMin = 0;         // stock on hand below the minimum
    int64_t futureStockLowerZero = 0;  // future stock below 0
    int64_t futureStockLowerMin = 0;   // future stock below the minimum
};

// The lines of the order-to-supplier computation on SQLite, with the table's own operations,
// which ItemOrderIDAO answers alike on the object database. Writes answer "" or the error text
// (nothing logged here); inside a unit of work they join it.
class ItemOrderLinesSDAO : public ItemOrderSDAO {
public:
    // Removes every line of the item (by its local id), the others stay.
    [[nodiscard]] std::string deleteItem_idSync(int64_t item_id) const;
    // Removes every line.
    [[nodiscard]] std::string clearSync() const;
    // The page of the query (its filters, search, sort and page) whose lines also hold each of
    // the codes as a whole element of their analytics codes ("A7" is not found in "A70").
    Result<std::vector<ItemOrder>> getListOrderToSupplierSync(const SqlListQuery& query,
                                                              const std::vector<std::string>& codes) const;
    // The counts over the lines to order.
    Result<ItemOrderStockCounts> getStockCountsSync() const;

private:
    [[nodiscard]] std::string deleteWhere(const std::string& condition, const SqlValues& values) const;
};

}  // namespace neska
