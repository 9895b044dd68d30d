/*
 * Gives access to the minimum and maximum stock entries, with every public method forwarding to
 * one file-local struct. That struct joins the record type with an SQL store and an object
 * database store. It settles what is particular to this table: the sort order, the lookup by key
 * and whether deletions are posted.
 */
#include "store/dao_client/item_min_stock_ldao.h"

#include "store/dao/item_min_stock_dao.h"
#include "store/dao_client/table_ldao.h"
#include "store/dao_sqlite/min_stock_sdao.h"
#include "store/objectdb_dao/item_min_stock_idao.h"

namespace neska {

namespace {

struct ItemMinStockOps : TableLDAO<ItemMinStockOps, ItemMinStock, MinStockSDAO, ItemMinStockIDAO> {
    static constexpr const char* kClassName = "ItemMinStockLDAO";
    // The reverse of the descriptor's hasServerDelete, asked at each call, so the descriptor stays
    // the one place where this is decided.
    static bool postsDeletions() { return !ItemMinStockDAO::descriptor().hasServerDelete; }

    static std::vector<SqlSortProperty> fixedSort() {
        // Colour ranks before warehouse: colour 1 in warehouse W2 comes ahead of colour 2 in
        // warehouse W1.
        return {BaseLDAO::sqlSortAsc("itemId"), BaseLDAO::sqlSortAsc("colorId"), BaseLDAO::sqlSortAsc("warehouseCode")};
    }
    static Result<std::optional<ItemMinStock>> getLocalByKey(const ItemMinStock& imported) {
        return read("getLocalObject", [&](const auto& s) {
            // The lookup takes the warehouse before the colour, unlike the sort above, so keep the
            // arguments in this order.
            return s.getByItemIdWarehouseCodeColorIdSync(imported.itemId, imported.warehouseCode, imported.colorId);
        });
    }
};

}  // namespace

Result<int64_t> ItemMinStockLDAO::countToSynchronize() { return ItemMinStockOps::countToSynchronize(); }
Result<std::vector<ItemMinStock>> ItemMinStockLDAO::getToSynchronize() { return ItemMinStockOps::getToSynchronize(); }
std::string ItemMinStockLDAO::justSaveSync(ItemMinStock& record) { return ItemMinStockOps::justSaveSync(record); }
std::string ItemMinStockLDAO::justSaveAllSync(std::vector<ItemMinStock>& entries) {
    return ItemMinStockOps::justSaveAllSync(entries);
}
Result<std::optional<ItemMinStock>> ItemMinStockLDAO::getSync(int64_t id) { return ItemMinStockOps::getSync(id); }

Result<std::optional<ItemMinStock>> ItemMinStockLDAO::getLocalObject(const ItemMinStock& imported) {
    return ItemMinStockOps::getLocalObject(imported);
}
Result<int64_t> ItemMinStockLDAO::getLastExternalIntId() { return ItemMinStockOps::getLastExternalIntId(); }
Result<int64_t> ItemMinStockLDAO::countAll() { return ItemMinStockOps::countAll(); }
Result<std::vector<ItemMinStock>> ItemMinStockLDAO::getListFilter(int64_t count, const SqlFilterMap& filters,
                                                                  int64_t offset) {
    return ItemMinStockOps::getListFilter(count, filters, offset);
}
Result<int64_t> ItemMinStockLDAO::getCountFilter(const SqlFilterMap& filters) {
    return ItemMinStockOps::getCountFilter(filters);
}
Result<std::vector<std::string>> ItemMinStockLDAO::getListItemIdInMinStocksSync() {
    // The lambda is generic so that it compiles against either store class; both must therefore
    // offer a method of this name.
    return ItemMinStockOps::guarded<std::vector<std::string>>(
        "getListItemIdInMinStocksSync", [](const auto& s) { return s.getListItemIdInMinStocksSync(); });
}

}  // namespace neska
