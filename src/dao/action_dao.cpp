/*
 * Ties BaseDAO's generic list and delete to Action records through one shared table description.
 * Reads go out with the caller's parameters, the delete with the session's.
 */
#include "dao/action_dao.h"

#include "dao/base_dao.h"
#include "services/base/session_service.h"

namespace neska {

const ServerTable& ActionDAO::serverTable() {
    static const ServerTable table = ServerTable::of(Action::recordSchema());
    return table;
}

std::optional<std::vector<Action>> ActionDAO::getList(const ApiParam& apiParam, const std::string& where) {
    return BaseDAO::getList<Action>(apiParam, serverTable(), 0, where);
}

void ActionDAO::deleteOne(const Action& action) { BaseDAO::deleteOne(SessionService::apiParam(), serverTable(), action); }

}  // namespace neska
