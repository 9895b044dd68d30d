/*
 * Gives Analytics records their server reads and delete through BaseDAO. Both use the same table
 * description, the one place where the noun is passed beside the schema.
 */
#include "dao/analytics_dao.h"

#include "dao/base_dao.h"
#include "services/base/session_service.h"

namespace neska {

const ServerTable& AnalyticsDAO::serverTable() {
    // The noun is already plural: "analytics", not "analyticss".
    static const ServerTable table = ServerTable::of(Analytics::recordSchema(), "analytics");
    return table;
}

std::optional<std::vector<Analytics>> AnalyticsDAO::getList(const ApiParam& apiParam, const std::string& where) {
    return BaseDAO::getList<Analytics>(apiParam, serverTable(), 0, where);
}

void AnalyticsDAO::deleteOne(const Analytics& code) {
    BaseDAO::deleteOne(SessionService::apiParam(), serverTable(), code);
}

}  // namespace neska
