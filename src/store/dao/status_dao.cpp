#include "store/dao/status_dao.h"

#include "model/dictionary/tables/dic_status.h"
#include "store/dao/base_dao.h"
#include "store/dao/server_table_import.h"
#include "store/dao/server_table_post.h"

namespace neska {

const ServerTable& StatusDAO::serverTable() {
    static const ServerTable table = ServerTable::of(Status::recordSchema(), "status");
    return table;
}

ServerTableDescriptor<Status>& StatusDAO::descriptor() {
    static ServerTableDescriptor<Status> d = [] {
        ServerTableDescriptor<Status> x;
        x.table = &StatusDAO::serverTable;
        x.hasServerDelete = false;  // deletions travel as a deleted record
        x.newDictionary = [] { return std::unique_ptr<DicTable>(new DicStatus()); };
        return x;
    }();
    return d;
}

std::optional<std::vector<Status>> StatusDAO::getList(const ApiParam& apiParam, const std::string& where) {
    return ServerTableEngine<Status>::getList(descriptor(), apiParam, std::nullopt, where);
}

std::optional<std::vector<Status>> StatusDAO::getList(const ApiParam& apiParam, std::optional<int64_t> ctVersion,
                                                 std::optional<std::string> where) {
    return ServerTableEngine<Status>::getList(descriptor(), apiParam, ctVersion, std::move(where));
}

std::optional<DateTime> StatusDAO::importInStore(ImportArgs& args) {
    return ServerTableEngine<Status>::importInStore(descriptor(), args);
}

std::optional<std::vector<Status>> StatusDAO::postList(const ApiParam& apiParam, bool fix, std::vector<Status> records,
                                                  Synchronization& sync) {
    return ServerTableEngine<Status>::postList(descriptor(), apiParam, fix, std::move(records), sync);
}

}  // namespace neska
