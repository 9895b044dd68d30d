#include "dao_client/item_ldao.h"

#include "dao_client/table_ldao.h"
#include "dao_sqlite/table_sdaos.h"
#include "services/base/folder_hooks.h"

namespace neska {

namespace {

struct ItemOps : TableLDAO<ItemOps, Item, ItemSDAO> {
    static constexpr const char* kClassName = "ItemLDAO";
    static constexpr const char* kCollection = "items";
};

}  // namespace

Result<std::optional<Item>> ItemLDAO::getByItemIdSync(const std::string& itemId) {
    if (itemId.empty()) return std::optional<Item>{};
    return ItemOps::read("getByItemIdSync", [&](const ItemSDAO& s) { return s.getByKeySync(itemId); });
}

Result<std::vector<Item>> ItemLDAO::getListFilter(int64_t count, const SqlFilterMap& filters, int64_t offset,
                                                  const std::optional<std::vector<SqlSortProperty>>& sortProperties) {
    return ItemOps::list("getListFilter", [&](const ItemSDAO& s) {
        return s.getListFilterSync({.count = count,
                                    .filters = filters,
                                    .offset = offset,
                                    .sortProperties = sortProperties.value_or(
                                        std::vector<SqlSortProperty>{BaseLDAO::sqlSortAsc("itemId")})});
    });
}

bool ItemLDAO::isSize(const Item& item) { return !item.sizeGridId.empty() && FolderHooks::use("SIZE"); }

bool ItemLDAO::isColor(const Item& item) {
    return FolderHooks::use("COLOR") && !item.colorGridId.empty() && item.colorList && !item.colorList->empty();
}

bool ItemLDAO::isBatch(const Item& item) { return item.stockMethod == 3 && FolderHooks::use("LOTSER"); }

bool ItemLDAO::isSerial(const Item& item) {
    return (item.stockMethod == 4 || item.stockMethod == 5) && FolderHooks::use("LOTSER");
}

Result<int64_t> ItemLDAO::getCountFilter(const SqlFilterMap& filters) { return ItemOps::getCountFilter(filters); }

Result<int64_t> ItemLDAO::countItemsWithSizeGridId(const std::string& sizeGridId) {
    return ItemOps::number("countItemsWithSizeGridId", [&](const ItemSDAO& s) {
        return s.getCountFilterSync({{"sizeGridId", sizeGridId}, {"deleted", false}});
    });
}

}  // namespace neska
