#include "store/dao/item_price_dao.h"

#include "model/dictionary/tables/dic_item_price.h"
#include "store/dao/base_dao.h"
#include "store/dao/server_table_import.h"
#include "store/dao/server_table_post.h"

namespace neska {

using ItemPriceEngine = ServerTableEngine<ItemPrice>;

const ServerTable& ItemPriceDAO::serverTable() {
    static const ServerTable table = ServerTable::of(ItemPrice::recordSchema());
    return table;
}

ServerTableDescriptor<ItemPrice>& ItemPriceDAO::descriptor() {
    static ServerTableDescriptor<ItemPrice> d = [] {
        ServerTableDescriptor<ItemPrice> x;
        x.table = &ItemPriceDAO::serverTable;
        x.newDictionary = [] { return std::unique_ptr<DicTable>(new DicItemPrice()); };
        return x;
    }();
    return d;
}

std::optional<std::vector<ItemPrice>> ItemPriceDAO::getList(const ApiParam& apiParam, const std::string& where) {
    return ItemPriceEngine::getList(descriptor(), apiParam, std::nullopt, where);
}

std::optional<std::vector<ItemPrice>> ItemPriceDAO::getList(const ApiParam& apiParam, std::optional<int64_t> ctVersion,
                                                            std::optional<std::string> where) {
    return ItemPriceEngine::getList(descriptor(), apiParam, ctVersion, std::move(where));
}

std::optional<DateTime> ItemPriceDAO::importInStore(ImportArgs& args) {
    return ItemPriceEngine::importInStore(descriptor(), args);
}

std::optional<std::vector<ItemPrice>> ItemPriceDAO::postList(const ApiParam& apiParam, bool fix,
                                                             std::vector<ItemPrice> records, Synchronization& sync) {
    return ItemPriceEngine::postList(descriptor(), apiParam, fix, std::move(records), sync);
}

bool ItemPriceDAO::deleteOne(const ItemPrice& record) { return ItemPriceEngine::deleteOne(descriptor(), record); }

}  // namespace neska
