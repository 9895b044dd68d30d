/*
 * Reads and imports CustomTable records by handing the shared descriptor to the generic engine;
 * posting and deleting are not offered. The table function and the delete setting are filled in
 * here, on the first call.
 */
#include "store/dao/custom_table_dao.h"

#include "store/dao/base_dao.h"
#include "store/dao/server_table_import.h"

namespace neska {

const ServerTable& CustomTableDAO::serverTable() {
    static const ServerTable table = ServerTable::of(CustomTable::recordSchema());
    return table;
}

ServerTableDescriptor<CustomTable>& CustomTableDAO::descriptor() {
    static ServerTableDescriptor<CustomTable> d = [] {
        ServerTableDescriptor<CustomTable> x;
        x.table = &CustomTableDAO::serverTable;
        x.hasServerDelete = false;  // deletions travel as a deleted record
        return x;
    }();
    // Returned by reference so that the local store functions can be added from outside; they have
    // to be there before the first import.
    return d;
}

std::optional<std::vector<CustomTable>> CustomTableDAO::getList(const ApiParam& apiParam, const std::string& where) {
    return ServerTableEngine<CustomTable>::getList(descriptor(), apiParam, std::nullopt, where);
}

std::optional<std::vector<CustomTable>> CustomTableDAO::getList(const ApiParam& apiParam, std::optional<int64_t> ctVersion,
                                                 std::optional<std::string> where) {
    return ServerTableEngine<CustomTable>::getList(descriptor(), apiParam, ctVersion, std::move(where));
}

std::optional<DateTime> CustomTableDAO::importInStore(ImportArgs& args) {
    return ServerTableEngine<CustomTable>::importInStore(descriptor(), args);
}

}  // namespace neska
