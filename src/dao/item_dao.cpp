/*
 * Hands item reads and deletes to BaseDAO, both against the same table description.
 */
#include "dao/item_dao.h"

#include "dao/base_dao.h"
#include "services/base/session_service.h"

namespace neska {

const ServerTable& ItemDAO::serverTable() {
    static const ServerTable table = ServerTable::of(Item::recordSchema());
    return table;
}

std::optional<std::vector<Item>> ItemDAO::getList(const ApiParam& apiParam, const std::string& where) {
    return BaseDAO::getList<Item>(apiParam, serverTable(), 0, where);
}

// Unlike getList, which uses the parameters it is given, this takes them from the current session.
void ItemDAO::deleteOne(const Item& record) {
    BaseDAO::deleteOne(SessionService::apiParam(), serverTable(), record);
}

}  // namespace neska
