#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/tools/result.h"
#include "model/om_client/item_order.h"
#include "store/dao_sqlite/item_order_lines_sdao.h"
#include "store/dao_sqlite/sql_filter.h"
#include "store/objectdb_dao/base_idao.h"

namespace neska {

// The lines of the order-to-supplier computation in the object database: the twin of
// ItemOrderLinesSDAO, with the same operations and answers. An item's lines are found through the
// index item_id_colorId_warehouseCode (the item's local id by value, colour and warehouse
// hashed). The lines are plain records (no deleted flag, server id or sysUId): they are removed
// outright. Writes answer "" or the error text; inside a unit of work they join its transaction.
class ItemOrderIDAO : public BaseIDAO<ItemOrder> {
public:
    static constexpr const char* kItemIndex = "item_id_colorId_warehouseCode";

    ItemOrderIDAO();

    // The line with that local id (its lists at least the folder's counts), none when none.
    Result<std::optional<ItemOrder>> getSync(int64_t id) const;
    // Removes every line of the item, in one write transaction; the others stay.
    [[nodiscard]] std::string deleteItem_idSync(int64_t item_id) const;
    // Removes every line, in one write transaction.
    [[nodiscard]] std::string clearSync() const;
    // The page of the query whose lines also hold each of the codes as a whole element of their
    // analytics codes ("A7" is not found in "A70"), case-sensitive.
    Result<std::vector<ItemOrder>> getListOrderToSupplierSync(const SqlListQuery& query,
                                                              const std::vector<std::string>& codes) const;
    // The counts over the lines to order.
    Result<ItemOrderStockCounts> getStockCountsSync() const;
};

}  // namespace neska
