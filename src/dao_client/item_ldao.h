#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dao_sqlite/sql_filter.h"
#include "om_api/item.h"
#include "tools/result.h"

namespace neska {

// The items. Only the readers that the code tables and the plug-ins need are here so far; the
// rest of the table's operations come with the item screens.
class ItemLDAO {
public:
    // The not-deleted item with that code; none for an empty code.
    static Result<std::optional<Item>> getByItemIdSync(const std::string& itemId);
    // A page of the items that the filter map selects (count 0: all). No sort keys given: by
    // code; an empty list: in storage order.
    static Result<std::vector<Item>> getListFilter(
        int64_t count = 100, const SqlFilterMap& filters = {}, int64_t offset = 0,
        const std::optional<std::vector<SqlSortProperty>>& sortProperties = std::nullopt);

    // What the item is handled by (the folder's options "SIZE", "COLOR" and "LOTSER" on):
    // sizes with a size grid; colours with a colour grid and a colour list; batch numbers with
    // stock method 3; serial numbers with stock method 4 or 5.
    static bool isSize(const Item& item);
    static bool isColor(const Item& item);
    static bool isBatch(const Item& item);
    static bool isSerial(const Item& item);
    static bool isBatchSerial(const Item& item) { return isBatch(item) || isSerial(item); }

    // The items that the filter map selects.
    static Result<int64_t> getCountFilter(const SqlFilterMap& filters);
    // The not-deleted items of that size grid.
    static Result<int64_t> countItemsWithSizeGridId(const std::string& sizeGridId);
};

}  // namespace neska
