/*
 * Gives AgentPos records their server reads and delete by handing BaseDAO one table description,
 * which is built on the first call and then shared by both operations.
 */
#include "dao/agent_pos_dao.h"

#include "dao/base_dao.h"
#include "services/base/session_service.h"

namespace neska {

const ServerTable& AgentPosDAO::serverTable() {
    static const ServerTable table = ServerTable::of(AgentPos::recordSchema());
    return table;
}

std::optional<std::vector<AgentPos>> AgentPosDAO::getList(const ApiParam& apiParam, const std::string& where) {
    return BaseDAO::getList<AgentPos>(apiParam, serverTable(), 0, where);
}

void AgentPosDAO::deleteOne(const AgentPos& agent) {
    BaseDAO::deleteOne(SessionService::apiParam(), serverTable(), agent);
}

}  // namespace neska
