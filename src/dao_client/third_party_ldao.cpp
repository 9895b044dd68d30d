#include "dao_client/third_party_ldao.h"

#include "dao_client/table_ldao.h"
#include "dao_sqlite/table_sdaos.h"

namespace neska {

namespace {

struct ThirdPartyOps : TableLDAO<ThirdPartyOps, ThirdParty, ThirdPartySDAO> {
    static constexpr const char* kClassName = "ThirdPartyLDAO";
    static constexpr const char* kCollection = "thirdParties";
};

}  // namespace

Result<std::optional<ThirdParty>> ThirdPartyLDAO::getByThirdPartyIdSync(const std::string& thirdPartyId) {
    if (thirdPartyId.empty()) return std::optional<ThirdParty>{};
    return ThirdPartyOps::read("getByThirdPartyIdSync",
                               [&](const ThirdPartySDAO& s) { return s.getByKeySync(thirdPartyId); });
}

Result<std::vector<ThirdParty>> ThirdPartyLDAO::getListFilter(
    int64_t count, const SqlFilterMap& filters, int64_t offset,
    const std::optional<std::vector<SqlSortProperty>>& sortProperties) {
    return ThirdPartyOps::list("getListFilter", [&](const ThirdPartySDAO& s) {
        return s.getListFilterSync({.count = count,
                                    .filters = filters,
                                    .offset = offset,
                                    .sortProperties = sortProperties.value_or(
                                        std::vector<SqlSortProperty>{BaseLDAO::sqlSortAsc("name")})});
    });
}

}  // namespace neska
