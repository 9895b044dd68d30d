#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/om_api/item.h"
#include "store/dao_sqlite/item_sdao.h"
#include "store/objectdb_dao/base_idao.h"

namespace neska {

extern template class BaseIDAO<Item>;

// The items of the folder in the object database: the twin of ItemSDAO, found by code through
// the index itemId (kept in code order, so that the item list walks it page by page) and by
// supplier through the index supplierThirdPartyId.
class ItemIDAO : public BaseIDAO<Item> {
public:
    ItemIDAO();

    // As BaseIDAO's, but an item read with a column list is refused, as on SQLite.
    [[nodiscard]] std::string justSaveSync(Item& item, bool updateObjectId = true) const;
    [[nodiscard]] std::string justSaveAllSync(std::vector<Item>& items) const;

    // The items neither hidden nor deleted that the query selects, by code then local id, as
    // ItemSDAO::getListSync answers: an analytic search code matches a whole element of the
    // item's analytic codes, any other search property equals its code; the free text is looked
    // for (ASCII letters in either case) in the code, the names, the analytic codes and the
    // family. A page walks the code index from the cursor; when the first items it looks at do
    // not fill it, one pass reads the searched properties of every item and the page's items
    // alone are read whole.
    Result<std::vector<Item>> getListSync(const ItemListQuery& query) const;
    // The local ids of the items neither deleted nor hidden whose stock method is one of those
    // given (any with none given) and whose minimum or maximum stock is above 0, by local id.
    Result<std::vector<int64_t>> getListIdWithStockMinSync(const std::vector<int64_t>& stockMethods) const;
    // The stock fields of the not-deleted item of that code (the first by local id), its three
    // properties alone read; none when there is none.
    Result<std::optional<ItemSDAO::StockFields>> getStockFieldsSync(const std::string& itemId) const;
    // The not-deleted item with the highest local id; none when there is none.
    Result<std::optional<Item>> getLastItemSync() const;
    // The same among the items of that supplier.
    Result<std::optional<Item>> getLastItemAddedFromSupplier(const std::string& supplierThirdPartyId) const;
    // Writes the flag "the ordering records are up to date" of the stored item alone, in one
    // write transaction with the read of the item; "" (also for an id no item has) or the error.
    [[nodiscard]] std::string setOrderComputedSync(int64_t id, bool computed) const;
};

}  // namespace neska
