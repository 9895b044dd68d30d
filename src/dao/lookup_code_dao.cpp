#include "dao/lookup_code_dao.h"

#include "dao/base_dao.h"
#include "services/base/session_service.h"

namespace neska {

namespace {
constexpr ServerTable kTable{"incodes", "LookupCodeDAO", "LookupCode", "lookupCode", "lookupCodes"};
}  // namespace

std::optional<std::vector<LookupCode>> LookupCodeDAO::getList(const ApiParam& apiParam, const std::string& where,
                                                              int64_t ctVersion) {
    return BaseDAO::getList<LookupCode>(apiParam, kTable, ctVersion, where);
}

void LookupCodeDAO::deleteOne(const LookupCode& code) { BaseDAO::deleteOne(SessionService::apiParam(), kTable, code); }

}  // namespace neska
