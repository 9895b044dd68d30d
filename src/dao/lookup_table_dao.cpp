/*
 * Reads and inserts lookup tables through BaseDAO, the read with the caller's parameters and the
 * insert with the session's.
 */
#include "dao/lookup_table_dao.h"

#include "dao/base_dao.h"
#include "services/base/session_service.h"

namespace neska {

const ServerTable& LookupTableDAO::serverTable() {
    static const ServerTable table = ServerTable::of(LookupTable::recordSchema());
    return table;
}

std::optional<std::vector<LookupTable>> LookupTableDAO::getList(const ApiParam& apiParam, const std::string& where,
                                                                int64_t ctVersion) {
    return BaseDAO::getList<LookupTable>(apiParam, serverTable(), ctVersion, where);
}

// Returns the server id of the new record; 0 means that nothing was created, as
// DocRowsPaymentsDAO::insertOne also reads it.
int64_t LookupTableDAO::insertOne(const LookupTable& table) {
    return BaseDAO::insertOne(SessionService::apiParam(), serverTable(), table);
}

}  // namespace neska
