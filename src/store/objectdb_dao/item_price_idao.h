#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/om_api/item_price.h"
#include "store/objectdb_dao/base_idao.h"

namespace neska {

extern template class BaseIDAO<ItemPrice>;

// The price list in the object database: the twin of ItemPriceSDAO, found by key through the
// index itemPriceId, by kind and code through type_itemIdFamilyCode (both kept in order) and by
// third party through thirdPartyId. Types keep their width (a type is never cut to a byte), and
// getByExternalIdSync finds a deleted entry, as on SQLite (an import would insert a twin).
class ItemPriceIDAO : public BaseIDAO<ItemPrice> {
public:
    ItemPriceIDAO();

    // The entries of the price list with that deleted flag: of that item or family code ("":
    // every code), that kind (0: the kinds 1 to 6, the discounted prices left out) and that third
    // party (""; every one), whose code holds the search text (ASCII letters in either case); by
    // kind, code, quantity from, date from, then local id; after offset entries, at most count
    // (count below 1: all). The walk takes the index that the arguments fix.
    Result<std::vector<ItemPrice>> getListSync(int64_t count, const std::string& itemIdFamilyCode, int64_t type,
                                               const std::string& thirdPartyId, bool deleted,
                                               const std::string& search, int64_t offset) const;
};

}  // namespace neska
