/*
 * Connects the price record to BaseDAO's generic read and delete.
 */
#include "dao/item_price_dao.h"

#include "dao/base_dao.h"
#include "services/base/session_service.h"

namespace neska {

// The static is built on the first call and lives until the program ends, so the reference stays
// valid between calls.
const ServerTable& ItemPriceDAO::serverTable() {
    static const ServerTable table = ServerTable::of(ItemPrice::recordSchema());
    return table;
}

std::optional<std::vector<ItemPrice>> ItemPriceDAO::getList(const ApiParam& apiParam, const std::string& where) {
    return BaseDAO::getList<ItemPrice>(apiParam, serverTable(), 0, where);
}

void ItemPriceDAO::deleteOne(const ItemPrice& record) { BaseDAO::deleteOne(SessionService::apiParam(), serverTable(), record); }

}  // namespace neska
