#include "dao/lookup_table_dao.h"

#include "dao/base_dao.h"
#include "services/base/session_service.h"

namespace neska {

namespace {
constexpr ServerTable kTable{"codes", "LookupTableDAO", "LookupTable", "lookupTable", "lookupTables"};
}  // namespace

std::optional<std::vector<LookupTable>> LookupTableDAO::getList(const ApiParam& apiParam, const std::string& where,
                                                                int64_t ctVersion) {
    return BaseDAO::getList<LookupTable>(apiParam, kTable, ctVersion, where);
}

int64_t LookupTableDAO::insertOne(const LookupTable& table) {
    return BaseDAO::insertOne(SessionService::apiParam(), kTable, table);
}

}  // namespace neska
