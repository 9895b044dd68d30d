/*
 * Sends user group reads and deletes to BaseDAO with a table description built once.
 */
#include "dao/user_group_dao.h"

#include "dao/base_dao.h"
#include "services/base/session_service.h"

namespace neska {

const ServerTable& UserGroupDAO::serverTable() {
    static const ServerTable table = ServerTable::of(UserGroup::recordSchema());
    return table;
}

std::optional<std::vector<UserGroup>> UserGroupDAO::getList(const ApiParam& apiParam, const std::string& where) {
    return BaseDAO::getList<UserGroup>(apiParam, serverTable(), 0, where);
}

// Returning without an exception is the only sign of success, since no result is given.
void UserGroupDAO::deleteOne(const UserGroup& group) {
    BaseDAO::deleteOne(SessionService::apiParam(), serverTable(), group);
}

}  // namespace neska
