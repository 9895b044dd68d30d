/*
 * Reads action types through BaseDAO's typed list, with a table description built from the record
 * schema on first use and kept afterwards.
 */
#include "dao/action_type_dao.h"

#include "dao/base_dao.h"
#include "services/base/session_service.h"

namespace neska {

const ServerTable& ActionTypeDAO::serverTable() {
    static const ServerTable table = ServerTable::of(ActionType::recordSchema());
    return table;
}

std::optional<std::vector<ActionType>> ActionTypeDAO::getList(const ApiParam& apiParam, const std::string& where) {
    return BaseDAO::getList<ActionType>(apiParam, serverTable(), 0, where);
}

}  // namespace neska
