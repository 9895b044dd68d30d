/*
 * Connects the Action record class to the generic table engine for reading, importing, posting and
 * deleting. Each operation passes the same descriptor, so the table's names, its dictionary
 * factory and the local side installed from elsewhere are shared by them all. The work itself is
 * done in the engine.
 */
#include "store/dao/action_dao.h"

#include "model/dictionary/tables/dic_action.h"
#include "store/dao/base_dao.h"
#include "store/dao/server_table_import.h"
#include "store/dao/server_table_post.h"

namespace neska {

const ServerTable& ActionDAO::serverTable() {
    static const ServerTable table = ServerTable::of(Action::recordSchema());
    return table;
}

ServerTableDescriptor<Action>& ActionDAO::descriptor() {
    // The language runs this initialiser once, even when first calls coincide; later writes to the
    // returned object have no such protection.
    static ServerTableDescriptor<Action> d = [] {
        ServerTableDescriptor<Action> x;
        x.table = &ActionDAO::serverTable;
        // Each call makes a new dictionary that the caller owns. It is held as a DicTable, so that
        // base needs a virtual destructor.
        x.newDictionary = [] { return std::unique_ptr<DicTable>(new DicAction()); };
        return x;
    }();
    return d;
}

std::optional<std::vector<Action>> ActionDAO::getList(const ApiParam& apiParam, const std::string& where) {
    return ServerTableEngine<Action>::getList(descriptor(), apiParam, std::nullopt, where);
}

std::optional<std::vector<Action>> ActionDAO::getList(const ApiParam& apiParam, std::optional<int64_t> ctVersion,
                                                 std::optional<std::string> where) {
    return ServerTableEngine<Action>::getList(descriptor(), apiParam, ctVersion, std::move(where));
}

std::optional<DateTime> ActionDAO::importInStore(ImportArgs& args) {
    return ServerTableEngine<Action>::importInStore(descriptor(), args);
}

std::optional<std::vector<Action>> ActionDAO::postList(const ApiParam& apiParam, bool fix, std::vector<Action> records,
                                                  Synchronization& sync) {
    return ServerTableEngine<Action>::postList(descriptor(), apiParam, fix, std::move(records), sync);
}

bool ActionDAO::deleteOne(const Action& action) { return ServerTableEngine<Action>::deleteOne(descriptor(), action); }

}  // namespace neska
