#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dao_sqlite/sql_filter.h"
#include "om_api/third_party.h"
#include "tools/result.h"

namespace neska {

// The customers and suppliers. Only the readers that the code tables and the plug-ins need are
// here so far; the rest of the table's operations come with the third-party screens.
class ThirdPartyLDAO {
public:
    // The not-deleted third party with that code; none for an empty code.
    static Result<std::optional<ThirdParty>> getByThirdPartyIdSync(const std::string& thirdPartyId);
    // A page of the third parties that the filter map selects (count 0: all). No sort keys
    // given: by name; an empty list: in storage order.
    static Result<std::vector<ThirdParty>> getListFilter(
        int64_t count, const SqlFilterMap& filters, int64_t offset = 0,
        const std::optional<std::vector<SqlSortProperty>>& sortProperties = std::nullopt);
};

}  // namespace neska
