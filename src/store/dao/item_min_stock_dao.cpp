#include "store/dao/item_min_stock_dao.h"

#include "model/dictionary/tables/dic_item_min_stock.h"
#include "store/dao/base_dao.h"
#include "store/dao/server_table_import.h"
#include "store/dao/server_table_post.h"

namespace neska {

using ItemMinStockEngine = ServerTableEngine<ItemMinStock>;

const ServerTable& ItemMinStockDAO::serverTable() {
    static const ServerTable table = ServerTable::of(ItemMinStock::recordSchema());
    return table;
}

ServerTableDescriptor<ItemMinStock>& ItemMinStockDAO::descriptor() {
    static ServerTableDescriptor<ItemMinStock> d = [] {
        ServerTableDescriptor<ItemMinStock> x;
        x.table = &ItemMinStockDAO::serverTable;
        x.hasServerDelete = false;  // deletions travel as a deleted record
        x.newDictionary = [] { return std::unique_ptr<DicTable>(new DicItemMinStock()); };
        return x;
    }();
    return d;
}

std::optional<std::vector<ItemMinStock>> ItemMinStockDAO::getList(const ApiParam& apiParam, const std::string& where) {
    return ItemMinStockEngine::getList(descriptor(), apiParam, std::nullopt, where);
}

std::optional<std::vector<ItemMinStock>> ItemMinStockDAO::getList(const ApiParam& apiParam,
                                                                  std::optional<int64_t> ctVersion,
                                                                  std::optional<std::string> where) {
    return ItemMinStockEngine::getList(descriptor(), apiParam, ctVersion, std::move(where));
}

std::optional<DateTime> ItemMinStockDAO::importInStore(ImportArgs& args) {
    return ItemMinStockEngine::importInStore(descriptor(), args);
}

std::optional<std::vector<ItemMinStock>> ItemMinStockDAO::postList(const ApiParam& apiParam, bool fix,
                                                                   std::vector<ItemMinStock> records,
                                                                   Synchronization& sync) {
    return ItemMinStockEngine::postList(descriptor(), apiParam, fix, std::move(records), sync);
}

}  // namespace neska
