#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/tools/result.h"
#include "model/om_api/item_min_stock.h"
#include "store/dao_sqlite/sql_filter.h"

namespace neska {

// The minimum and maximum stock of an item per warehouse and colour, which the server keeps and
// the order-to-supplier computation reads. Key: item, warehouse and colour together. Only what
// the import, the export, the table browser and the item screens use is here.
class ItemMinStockLDAO {
public:
    static Result<int64_t> countToSynchronize();
    static Result<std::vector<ItemMinStock>> getToSynchronize();
    [[nodiscard]] static std::string justSaveSync(ItemMinStock& record);
    [[nodiscard]] static std::string justSaveAllSync(std::vector<ItemMinStock>& entries);
    static Result<std::optional<ItemMinStock>> getSync(int64_t id);
    // By server id (unless held under another sysUId, logged), else the not-deleted entry of the
    // same item, warehouse and colour; a deleted import by server id alone.
    static Result<std::optional<ItemMinStock>> getLocalObject(const ItemMinStock& imported);
    static Result<int64_t> getLastExternalIntId();
    static Result<int64_t> countAll();
    // By item, colour and warehouse; count 0: all.
    static Result<std::vector<ItemMinStock>> getListFilter(int64_t count, const SqlFilterMap& filters,
                                                           int64_t offset = 0);
    static Result<int64_t> getCountFilter(const SqlFilterMap& filters);
    // The item codes of the not-deleted entries, each once.
    static Result<std::vector<std::string>> getListItemIdInMinStocksSync();
};

}  // namespace neska
