#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/om_api/item.h"
#include "store/dao_sqlite/base_sdao.h"

namespace neska {

extern template class BaseSDAO<Item>;

// Where a page of the item list starts: after the item with that code and local id (the last
// one of the page before). Paging this way costs the same on every page, where an offset reads
// and drops every item before the page.
struct ItemListCursor {
    std::string itemId;
    int64_t id = 0;
};

// The item search of the item list and the point of sale.
struct ItemListQuery {
    // The item field each search code must match ("" with its code: no condition); the
    // analytic codes match when one of the item's codes is the search code, whole.
    std::string searchProperty1{};
    std::string searchCode1{};
    std::string searchProperty2{};
    std::string searchCode2{};
    // Looked for (contains, ASCII case ignored) in the code, names, analytic codes and family.
    std::string search{};
    int64_t offset = 0;
    int64_t count = 0;  // 0: all (the offset then counts for nothing)
    std::optional<ItemListCursor> after{};
    // The columns to read; empty: whole records. The code and local id are always read. Items
    // read with a column list are for showing only: saving one would empty its other fields.
    std::vector<std::string> columns{};
};

// The store of the items.
class ItemSDAO : public BaseSDAO<Item> {
public:
    ItemSDAO();

    // The items neither hidden nor deleted that the query selects, by code (then local id).
    Result<std::vector<Item>> getListSync(const ItemListQuery& query) const;
    // The local ids of the items neither deleted nor hidden whose stock method is one of those
    // given and whose minimum or maximum stock is above 0.
    Result<std::vector<int64_t>> getListIdWithStockMinSync(const std::vector<int64_t>& stockMethods) const;
    // What a stock movement needs of an item, read without the item's hundred other fields: a
    // large document reads one item per row.
    struct StockFields {
        std::string itemId;
        std::string sizeGridId;
        int64_t stockMethod = 0;
    };
    // Those fields of the not-deleted item of that code; none when there is none.
    Result<std::optional<StockFields>> getStockFieldsSync(const std::string& itemId) const;
    // The not-deleted item with the highest local id; none when there is none.
    Result<std::optional<Item>> getLastItemSync() const;
    // The same among the items of that supplier.
    Result<std::optional<Item>> getLastItemAddedFromSupplier(const std::string& supplierThirdPartyId) const;
    // Writes the flag "the ordering records are up to date" of the stored item alone; "" (also
    // for an id no item has) or the error.
    [[nodiscard]] std::string setOrderComputedSync(int64_t id, bool computed) const;
};

}  // namespace neska
