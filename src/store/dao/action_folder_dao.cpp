/*
 * Lets the generic table engine read, import and post ActionFolder records. The methods share one
 * descriptor, built on first use, which leads the engine to the table's names and to a factory for
 * the matching dictionary. There is no separate delete call: a deletion goes out as a record among
 * those posted.
 */
#include "store/dao/action_folder_dao.h"

#include "model/dictionary/tables/dic_action_folder.h"
#include "store/dao/base_dao.h"
#include "store/dao/server_table_import.h"
#include "store/dao/server_table_post.h"

namespace neska {

const ServerTable& ActionFolderDAO::serverTable() {
    // The schema is asked for on the first call, not at program start, so the order in which other
    // files' statics are set up does not matter.
    static const ServerTable table = ServerTable::of(ActionFolder::recordSchema());
    return table;
}

ServerTableDescriptor<ActionFolder>& ActionFolderDAO::descriptor() {
    static ServerTableDescriptor<ActionFolder> d = [] {
        ServerTableDescriptor<ActionFolder> x;
        x.table = &ActionFolderDAO::serverTable;
        x.hasServerDelete = false;  // deletions travel as a deleted record
        x.newDictionary = [] { return std::unique_ptr<DicTable>(new DicActionFolder()); };
        return x;
    }();
    return d;
}

std::optional<std::vector<ActionFolder>> ActionFolderDAO::getList(const ApiParam& apiParam, const std::string& where) {
    return ServerTableEngine<ActionFolder>::getList(descriptor(), apiParam, std::nullopt, where);
}

std::optional<std::vector<ActionFolder>> ActionFolderDAO::getList(const ApiParam& apiParam, std::optional<int64_t> ctVersion,
                                                 std::optional<std::string> where) {
    return ServerTableEngine<ActionFolder>::getList(descriptor(), apiParam, ctVersion, std::move(where));
}

std::optional<DateTime> ActionFolderDAO::importInStore(ImportArgs& args) {
    return ServerTableEngine<ActionFolder>::importInStore(descriptor(), args);
}

std::optional<std::vector<ActionFolder>> ActionFolderDAO::postList(const ApiParam& apiParam, bool fix, std::vector<ActionFolder> records,
                                                  Synchronization& sync) {
    // An empty optional from the engine means the table's export failed, which is noted on sync;
    // an empty vector is a different answer, so callers must tell the two apart.
    return ServerTableEngine<ActionFolder>::postList(descriptor(), apiParam, fix, std::move(records), sync);
}

}  // namespace neska
