/*
 * Forwards the public calls on item components to ItemComponentOps, a file-local instance of the
 * shared TableLDAO layer that is given the record type and its two store classes. What this table
 * sets for itself is small: a class name, a sort order, a deletion switch and the local match of
 * an imported record. Results and error texts come back unchanged.
 */
#include "store/dao_client/item_component_ldao.h"

#include "store/dao/item_component_dao.h"
#include "store/dao_client/table_ldao.h"
#include "store/dao_sqlite/table_sdaos.h"
#include "store/objectdb_dao/item_component_idao.h"

namespace neska {

namespace {

struct ItemComponentOps : TableLDAO<ItemComponentOps, ItemComponent, ItemComponentSDAO, ItemComponentIDAO> {
    static constexpr const char* kClassName = "ItemComponentLDAO";
    // Follows the DAO's descriptor instead of a fixed value: true when it reports no server
    // delete, false when it reports one.
    static bool postsDeletions() { return !ItemComponentDAO::descriptor().hasServerDelete; }

    // Keeps the components of one item together, grouped by colour, and within a colour by their
    // order field.
    static std::vector<SqlSortProperty> fixedSort() {
        return {BaseLDAO::sqlSortAsc("itemId"), BaseLDAO::sqlSortAsc("itemColorId"), BaseLDAO::sqlSortAsc("order")};
    }
    // With no business key to compare, this match rests on sysUId alone.
    static Result<std::optional<ItemComponent>> getLocalByKey(const ItemComponent& imported) {
        return getBySysUIdSync(imported.sysUId);
    }
};

}  // namespace

Result<int64_t> ItemComponentLDAO::countToSynchronize() { return ItemComponentOps::countToSynchronize(); }
Result<std::vector<ItemComponent>> ItemComponentLDAO::getToSynchronize() {
    return ItemComponentOps::getToSynchronize();
}
std::string ItemComponentLDAO::justSaveSync(ItemComponent& record) { return ItemComponentOps::justSaveSync(record); }
std::string ItemComponentLDAO::justSaveAllSync(std::vector<ItemComponent>& components) {
    return ItemComponentOps::justSaveAllSync(components);
}
Result<std::optional<ItemComponent>> ItemComponentLDAO::getSync(int64_t id) { return ItemComponentOps::getSync(id); }

Result<std::optional<ItemComponent>> ItemComponentLDAO::getLocalObject(const ItemComponent& imported) {
    return ItemComponentOps::getLocalObject(imported);
}
Result<int64_t> ItemComponentLDAO::getLastExternalIntId() { return ItemComponentOps::getLastExternalIntId(); }
Result<int64_t> ItemComponentLDAO::countAll() { return ItemComponentOps::countAll(); }
Result<std::optional<ItemComponent>> ItemComponentLDAO::getBySysUIdSync(const std::string& sysUId) {
    return ItemComponentOps::getBySysUIdSync(sysUId);
}
Result<std::optional<ItemComponent>> ItemComponentLDAO::getByExternalIdSync(int64_t externalIntId) {
    return ItemComponentOps::getByExternalIdSync(externalIntId);
}
Result<std::vector<ItemComponent>> ItemComponentLDAO::getListFilter(const SqlFilterMap& filters, int64_t count,
                                                                    int64_t offset) {
    // The argument order changes here: filters come first in the public call, count first in the
    // shared layer.
    return ItemComponentOps::getListFilter(count, filters, offset);
}
Result<int64_t> ItemComponentLDAO::getCountFilter(const SqlFilterMap& filters) {
    return ItemComponentOps::getCountFilter(filters);
}

}  // namespace neska
