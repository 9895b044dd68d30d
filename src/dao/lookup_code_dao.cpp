/*
 * Reads and deletes lookup codes through BaseDAO; the read can also go by change-tracking version.
 */
#include "dao/lookup_code_dao.h"

#include "dao/base_dao.h"
#include "services/base/session_service.h"

namespace neska {

const ServerTable& LookupCodeDAO::serverTable() {
    static const ServerTable table = ServerTable::of(LookupCode::recordSchema());
    return table;
}

std::optional<std::vector<LookupCode>> LookupCodeDAO::getList(const ApiParam& apiParam, const std::string& where,
                                                              int64_t ctVersion) {
    // The version comes before the where text here, the reverse of this method's own parameter
    // order, so keep the two apart when editing.
    return BaseDAO::getList<LookupCode>(apiParam, serverTable(), ctVersion, where);
}

void LookupCodeDAO::deleteOne(const LookupCode& code) {
    BaseDAO::deleteOne(SessionService::apiParam(), serverTable(), code);
}

}  // namespace neska
