/*
 * Ties the discount record to the shared BaseDAO calls, using one table description taken from the
 * record's schema.
 */
#include "dao/discount_dao.h"

#include "dao/base_dao.h"
#include "services/base/session_service.h"

namespace neska {

const ServerTable& DiscountDAO::serverTable() {
    static const ServerTable table = ServerTable::of(Discount::recordSchema());
    return table;
}

std::optional<std::vector<Discount>> DiscountDAO::getList(const ApiParam& apiParam, const std::string& where) {
    // Version 0 asks for no change-tracking selection, so the where text alone decides.
    return BaseDAO::getList<Discount>(apiParam, serverTable(), 0, where);
}

void DiscountDAO::deleteOne(const Discount& record) { BaseDAO::deleteOne(SessionService::apiParam(), serverTable(), record); }

}  // namespace neska
