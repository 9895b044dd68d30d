/*
 * Gives user groups their server operations by handing a UserGroup descriptor to
 * ServerTableEngine. The descriptor and the server table are function-local statics, created on
 * first use and then shared by all the calls here.
 */
#include "store/dao/user_group_dao.h"

#include "model/dictionary/tables/dic_user_group.h"
#include "store/dao/base_dao.h"
#include "store/dao/server_table_import.h"
#include "store/dao/server_table_post.h"

namespace neska {

const ServerTable& UserGroupDAO::serverTable() {
    static const ServerTable table = ServerTable::of(UserGroup::recordSchema());
    return table;
}

ServerTableDescriptor<UserGroup>& UserGroupDAO::descriptor() {
    // The lambda runs once, on the first call. The reference handed out is not const, so a change
    // made through it is seen by every later operation on this table.
    static ServerTableDescriptor<UserGroup> d = [] {
        ServerTableDescriptor<UserGroup> x;
        x.table = &UserGroupDAO::serverTable;
        // Each call makes a new dictionary, which the caller owns through the unique_ptr.
        x.newDictionary = [] { return std::unique_ptr<DicTable>(new DicUserGroup()); };
        return x;
    }();
    return d;
}

std::optional<std::vector<UserGroup>> UserGroupDAO::getList(const ApiParam& apiParam, const std::string& where) {
    return ServerTableEngine<UserGroup>::getList(descriptor(), apiParam, std::nullopt, where);
}

std::optional<std::vector<UserGroup>> UserGroupDAO::getList(const ApiParam& apiParam, std::optional<int64_t> ctVersion,
                                                 std::optional<std::string> where) {
    return ServerTableEngine<UserGroup>::getList(descriptor(), apiParam, ctVersion, std::move(where));
}

std::optional<DateTime> UserGroupDAO::importInStore(ImportArgs& args) {
    return ServerTableEngine<UserGroup>::importInStore(descriptor(), args);
}

std::optional<std::vector<UserGroup>> UserGroupDAO::postList(const ApiParam& apiParam, bool fix, std::vector<UserGroup> records,
                                                  Synchronization& sync) {
    // The records were taken by value and are moved on; sync is the caller's own object.
    return ServerTableEngine<UserGroup>::postList(descriptor(), apiParam, fix, std::move(records), sync);
}

bool UserGroupDAO::deleteOne(const UserGroup& group) { return ServerTableEngine<UserGroup>::deleteOne(descriptor(), group); }

}  // namespace neska
