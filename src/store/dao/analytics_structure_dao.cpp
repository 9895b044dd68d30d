/*
 * Passes AnalyticsStructure records between the server and the local side by way of the generic
 * table engine. Reading, importing and posting share one descriptor holding the table's names, the
 * dictionary factory and the delete rule. As there is no delete call, a deleted record has to be
 * posted to reach the server.
 */
#include "store/dao/analytics_structure_dao.h"

#include "model/dictionary/tables/dic_analytics_structure.h"
#include "store/dao/base_dao.h"
#include "store/dao/server_table_import.h"
#include "store/dao/server_table_post.h"

namespace neska {

const ServerTable& AnalyticsStructureDAO::serverTable() {
    static const ServerTable table = ServerTable::of(AnalyticsStructure::recordSchema());
    return table;
}

ServerTableDescriptor<AnalyticsStructure>& AnalyticsStructureDAO::descriptor() {
    static ServerTableDescriptor<AnalyticsStructure> d = [] {
        ServerTableDescriptor<AnalyticsStructure> x;
        // The function's address is stored, not its result, so the table's names are built when
        // they are first asked for.
        x.table = &AnalyticsStructureDAO::serverTable;
        x.hasServerDelete = false;  // deletions travel as a deleted record
        x.newDictionary = [] { return std::unique_ptr<DicTable>(new DicAnalyticsStructure()); };
        return x;
    }();
    return d;
}

std::optional<std::vector<AnalyticsStructure>> AnalyticsStructureDAO::getList(const ApiParam& apiParam, const std::string& where) {
    return ServerTableEngine<AnalyticsStructure>::getList(descriptor(), apiParam, std::nullopt, where);
}

std::optional<std::vector<AnalyticsStructure>> AnalyticsStructureDAO::getList(const ApiParam& apiParam, std::optional<int64_t> ctVersion,
                                                 std::optional<std::string> where) {
    // The version and the where text are independent and either may be absent; the text is moved
    // because this by-value parameter is not used again.
    return ServerTableEngine<AnalyticsStructure>::getList(descriptor(), apiParam, ctVersion, std::move(where));
}

std::optional<DateTime> AnalyticsStructureDAO::importInStore(ImportArgs& args) {
    return ServerTableEngine<AnalyticsStructure>::importInStore(descriptor(), args);
}

std::optional<std::vector<AnalyticsStructure>> AnalyticsStructureDAO::postList(const ApiParam& apiParam, bool fix, std::vector<AnalyticsStructure> records,
                                                  Synchronization& sync) {
    // The records belong to the engine after this call, and what comes back is the engine's own
    // list. The run in sync is passed by reference, so what the engine notes there is seen by the
    // caller.
    return ServerTableEngine<AnalyticsStructure>::postList(descriptor(), apiParam, fix, std::move(records), sync);
}

}  // namespace neska
