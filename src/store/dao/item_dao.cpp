#include "store/dao/item_dao.h"

#include "model/dictionary/tables/dic_item.h"
#include "store/dao/base_dao.h"
#include "store/dao/server_table_import.h"
#include "store/dao/server_table_post.h"

namespace neska {

using ItemEngine = ServerTableEngine<Item>;

const ServerTable& ItemDAO::serverTable() {
    static const ServerTable table = ServerTable::of(Item::recordSchema());
    return table;
}

ServerTableDescriptor<Item>& ItemDAO::descriptor() {
    static ServerTableDescriptor<Item> d = [] {
        ServerTableDescriptor<Item> x;
        x.table = &ItemDAO::serverTable;
        x.newDictionary = [] { return std::unique_ptr<DicTable>(new DicItem()); };
        return x;
    }();
    return d;
}

std::optional<std::vector<Item>> ItemDAO::getList(const ApiParam& apiParam, const std::string& where) {
    return ItemEngine::getList(descriptor(), apiParam, std::nullopt, where);
}

std::optional<std::vector<Item>> ItemDAO::getList(const ApiParam& apiParam, std::optional<int64_t> ctVersion,
                                                  std::optional<std::string> where) {
    return ItemEngine::getList(descriptor(), apiParam, ctVersion, std::move(where));
}

std::optional<DateTime> ItemDAO::importInStore(ImportArgs& args) {
    return ItemEngine::importInStore(descriptor(), args);
}

std::optional<std::vector<Item>> ItemDAO::postList(const ApiParam& apiParam, bool fix, std::vector<Item> records,
                                                   Synchronization& sync) {
    return ItemEngine::postList(descriptor(), apiParam, fix, std::move(records), sync);
}

bool ItemDAO::deleteOne(const Item& record) { return ItemEngine::deleteOne(descriptor(), record); }

}  // namespace neska
