/*
 * Ties the AccessRight record class to the generic table engine. Reads and imports hand the engine
 * one shared descriptor, through which it reaches the table's names by calling serverTable(). No
 * dictionary factory is set, and rights flow from the server inwards.
 */
#include "store/dao/access_right_dao.h"

#include "store/dao/base_dao.h"
#include "store/dao/server_table_import.h"

namespace neska {

const ServerTable& AccessRightDAO::serverTable() {
    static const ServerTable table = ServerTable::of(AccessRight::recordSchema());
    return table;
}

ServerTableDescriptor<AccessRight>& AccessRightDAO::descriptor() {
    // Built on first use and returned by mutable reference: the local side installed on it must be
    // on this same object when importInStore() passes it to the engine.
    static ServerTableDescriptor<AccessRight> d = [] {
        ServerTableDescriptor<AccessRight> x;
        x.table = &AccessRightDAO::serverTable;
        x.hasServerDelete = false;  // deletions travel as a deleted record
        return x;
    }();
    return d;
}

std::optional<std::vector<AccessRight>> AccessRightDAO::getList(const ApiParam& apiParam, const std::string& where) {
    return ServerTableEngine<AccessRight>::getList(descriptor(), apiParam, std::nullopt, where);
}

std::optional<std::vector<AccessRight>> AccessRightDAO::getList(const ApiParam& apiParam, std::optional<int64_t> ctVersion,
                                                 std::optional<std::string> where) {
    return ServerTableEngine<AccessRight>::getList(descriptor(), apiParam, ctVersion, std::move(where));
}

std::optional<DateTime> AccessRightDAO::importInStore(ImportArgs& args) {
    return ServerTableEngine<AccessRight>::importInStore(descriptor(), args);
}

}  // namespace neska
