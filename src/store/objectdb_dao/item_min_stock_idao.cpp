/*
 * Finds one minimum stock entry by item, warehouse and colour, and lists the item codes that have
 * an entry. Both reads skip deleted entries; the first leaves the search to firstOf, while the
 * second reads the single property itemId and drops repeats itself.
 */
#include "store/objectdb_dao/item_min_stock_idao.h"

#include <memory>
#include <set>

#include "model/dictionary/tables/dic_item_min_stock.h"

namespace neska {

template class BaseIDAO<ItemMinStock>;

ItemMinStockIDAO::ItemMinStockIDAO() : BaseIDAO(std::make_shared<DicItemMinStock>()) {}

Result<std::optional<ItemMinStock>> ItemMinStockIDAO::getByItemIdWarehouseCodeColorIdSync(
    const std::string& itemId, const std::string& warehouseCode, const std::string& colorId) const {
    return firstOf("getByItemIdWarehouseCodeColorIdSync",
                   {.count = 1,
                    .filters = {{"itemId", itemId},
                                {"warehouseCode", warehouseCode},
                                {"colorId", colorId},
                                {"deleted", false}}});
}

Result<std::vector<std::string>> ItemMinStockIDAO::getListItemIdInMinStocksSync() const {
    return attempt<std::vector<std::string>>("getListItemIdInMinStocksSync", [&] {
        ObjectDbQuery q;
        q.filter = ObjectDbFilter::where({"deleted", ObjectDbOp::equal, DynValue(false), true});
        std::vector<std::string> out;
        // The set only tells whether a code was met before, while the vector keeps the order of
        // reading: B, A, B gives B, A. A value that holds no text is skipped.
        std::set<std::string, std::less<>> seen;
        for (const FieldValue& v : db().values(collection(), q, "itemId"))
            if (const std::string* text = std::get_if<std::string>(&v); text && seen.insert(*text).second)
                out.push_back(*text);
        return out;
    });
}

}  // namespace neska
