#include "store/dao/inventory_dao.h"

#include "store/dao/base_dao.h"
#include "store/dao/server_table_import.h"

namespace neska {

using InventoryEngine = ServerTableEngine<Inventory>;

const ServerTable& InventoryDAO::serverTable() {
    static const ServerTable table = ServerTable::of(Inventory::recordSchema());
    return table;
}

ServerTableDescriptor<Inventory>& InventoryDAO::descriptor() {
    static ServerTableDescriptor<Inventory> d = [] {
        ServerTableDescriptor<Inventory> x;
        x.table = &InventoryDAO::serverTable;
        x.hasServerDelete = false;  // deletions travel as a deleted record
        return x;
    }();
    return d;
}

std::optional<std::vector<Inventory>> InventoryDAO::getList(const ApiParam& apiParam, const std::string& where) {
    return InventoryEngine::getList(descriptor(), apiParam, std::nullopt, where);
}

std::optional<std::vector<Inventory>> InventoryDAO::getList(const ApiParam& apiParam, std::optional<int64_t> ctVersion,
                                                            std::optional<std::string> where) {
    return InventoryEngine::getList(descriptor(), apiParam, ctVersion, std::move(where));
}

std::optional<DateTime> InventoryDAO::importInStore(ImportArgs& args) {
    return InventoryEngine::importInStore(descriptor(), args);
}

}  // namespace neska
