/*
 * Routes third-party reads and deletes to BaseDAO under the description of the ThirdParty schema.
 */
#include "dao/third_party_dao.h"

#include "dao/base_dao.h"
#include "services/base/session_service.h"

namespace neska {

// Initialisation of a local static is thread-safe in C++, so simultaneous first calls still build
// one table.
const ServerTable& ThirdPartyDAO::serverTable() {
    static const ServerTable table = ServerTable::of(ThirdParty::recordSchema());
    return table;
}

std::optional<std::vector<ThirdParty>> ThirdPartyDAO::getList(const ApiParam& apiParam, const std::string& where) {
    return BaseDAO::getList<ThirdParty>(apiParam, serverTable(), 0, where);
}

void ThirdPartyDAO::deleteOne(const ThirdParty& thirdParty) { BaseDAO::deleteOne(SessionService::apiParam(), serverTable(), thirdParty); }

}  // namespace neska
