#include "store/dao/lookup_table_dao.h"

#include "base/services/session_service.h"
#include "model/dictionary/tables/dic_lookup_table.h"
#include "store/dao/base_dao.h"
#include "store/dao/server_table_import.h"
#include "store/dao/server_table_post.h"

namespace neska {

const ServerTable& LookupTableDAO::serverTable() {
    static const ServerTable table = ServerTable::of(LookupTable::recordSchema());
    return table;
}

std::optional<std::vector<LookupTable>> LookupTableDAO::getList(const ApiParam& apiParam, const std::string& where,
                                                                int64_t ctVersion) {
    return BaseDAO::getList<LookupTable>(apiParam, serverTable(), ctVersion, where);
}

int64_t LookupTableDAO::insertOne(const LookupTable& table) {
    return BaseDAO::insertOne(SessionService::apiParam(), serverTable(), table);
}

ServerTableDescriptor<LookupTable>& LookupTableDAO::descriptor() {
    static ServerTableDescriptor<LookupTable> d = [] {
        ServerTableDescriptor<LookupTable> x;
        x.table = &LookupTableDAO::serverTable;
        x.hasServerDelete = false;  // deletions travel as a deleted record
        x.newDictionary = [] { return std::unique_ptr<DicTable>(new DicLookupTable()); };
        return x;
    }();
    return d;
}

std::optional<DateTime> LookupTableDAO::importInStore(ImportArgs& args) {
    return ServerTableEngine<LookupTable>::importInStore(descriptor(), args);
}

std::optional<std::vector<LookupTable>> LookupTableDAO::postList(const ApiParam& apiParam, bool fix, std::vector<LookupTable> records,
                                                  Synchronization& sync) {
    return ServerTableEngine<LookupTable>::postList(descriptor(), apiParam, fix, std::move(records), sync);
}

}  // namespace neska
