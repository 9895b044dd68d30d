#include "store/dao/item_component_dao.h"

#include "model/dictionary/tables/dic_item_component.h"
#include "store/dao/base_dao.h"
#include "store/dao/server_table_import.h"
#include "store/dao/server_table_post.h"

namespace neska {

using ItemComponentEngine = ServerTableEngine<ItemComponent>;

const ServerTable& ItemComponentDAO::serverTable() {
    static const ServerTable table = ServerTable::of(ItemComponent::recordSchema());
    return table;
}

ServerTableDescriptor<ItemComponent>& ItemComponentDAO::descriptor() {
    static ServerTableDescriptor<ItemComponent> d = [] {
        ServerTableDescriptor<ItemComponent> x;
        x.table = &ItemComponentDAO::serverTable;
        x.hasServerDelete = false;  // deletions travel as a deleted record
        x.newDictionary = [] { return std::unique_ptr<DicTable>(new DicItemComponent()); };
        return x;
    }();
    return d;
}

std::optional<std::vector<ItemComponent>> ItemComponentDAO::getList(const ApiParam& apiParam,
                                                                    const std::string& where) {
    return ItemComponentEngine::getList(descriptor(), apiParam, std::nullopt, where);
}

std::optional<std::vector<ItemComponent>> ItemComponentDAO::getList(const ApiParam& apiParam,
                                                                    std::optional<int64_t> ctVersion,
                                                                    std::optional<std::string> where) {
    return ItemComponentEngine::getList(descriptor(), apiParam, ctVersion, std::move(where));
}

std::optional<DateTime> ItemComponentDAO::importInStore(ImportArgs& args) {
    return ItemComponentEngine::importInStore(descriptor(), args);
}

std::optional<std::vector<ItemComponent>> ItemComponentDAO::postList(const ApiParam& apiParam, bool fix,
                                                                     std::vector<ItemComponent> records,
                                                                     Synchronization& sync) {
    return ItemComponentEngine::postList(descriptor(), apiParam, fix, std::move(records), sync);
}

}  // namespace neska
