/*
 * Sends user reads and deletes to BaseDAO, with the User schema as the source of the table
 * description.
 */
#include "dao/user_dao.h"

#include "dao/base_dao.h"
#include "services/base/session_service.h"

namespace neska {

const ServerTable& UserDAO::serverTable() {
    static const ServerTable table = ServerTable::of(User::recordSchema());
    return table;
}

std::optional<std::vector<User>> UserDAO::getList(const ApiParam& apiParam, const std::string& where) {
    return BaseDAO::getList<User>(apiParam, serverTable(), 0, where);
}

// Errors from BaseDAO pass through, so a caller can stop before the local delete.
void UserDAO::deleteOne(const User& user) { BaseDAO::deleteOne(SessionService::apiParam(), serverTable(), user); }

}  // namespace neska
