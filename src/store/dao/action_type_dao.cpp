/*
 * Sets up the ActionType records for the generic table engine, which does the reading, importing
 * and posting. The shared descriptor carries the table's names, the dictionary factory and the
 * rule that deletions are posted like other changes. It must have its local side installed before
 * an import or a post relies on it.
 */
#include "store/dao/action_type_dao.h"

#include "model/dictionary/tables/dic_action_type.h"
#include "store/dao/base_dao.h"
#include "store/dao/server_table_import.h"
#include "store/dao/server_table_post.h"

namespace neska {

const ServerTable& ActionTypeDAO::serverTable() {
    static const ServerTable table = ServerTable::of(ActionType::recordSchema());
    return table;
}

ServerTableDescriptor<ActionType>& ActionTypeDAO::descriptor() {
    // Filled in a lambda so that the object is complete before the first caller sees it. Returning
    // a copy instead would lose what is installed on it later.
    static ServerTableDescriptor<ActionType> d = [] {
        ServerTableDescriptor<ActionType> x;
        x.table = &ActionTypeDAO::serverTable;
        x.hasServerDelete = false;  // deletions travel as a deleted record
        x.newDictionary = [] { return std::unique_ptr<DicTable>(new DicActionType()); };
        return x;
    }();
    return d;
}

std::optional<std::vector<ActionType>> ActionTypeDAO::getList(const ApiParam& apiParam, const std::string& where) {
    // Calls with two arguments or fewer land here and pass no version; the overload below has no
    // defaults, so a version, even an absent one, must be given there together with the where
    // text.
    return ServerTableEngine<ActionType>::getList(descriptor(), apiParam, std::nullopt, where);
}

std::optional<std::vector<ActionType>> ActionTypeDAO::getList(const ApiParam& apiParam,
                                                              std::optional<int64_t> ctVersion,
                                                              std::optional<std::string> where) {
    return ServerTableEngine<ActionType>::getList(descriptor(), apiParam, ctVersion, std::move(where));
}

std::optional<DateTime> ActionTypeDAO::importInStore(ImportArgs& args) {
    return ServerTableEngine<ActionType>::importInStore(descriptor(), args);
}

std::optional<std::vector<ActionType>> ActionTypeDAO::postList(const ApiParam& apiParam, bool fix,
                                                               std::vector<ActionType> records, Synchronization& sync) {
    return ServerTableEngine<ActionType>::postList(descriptor(), apiParam, fix, std::move(records), sync);
}

}  // namespace neska
