#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/om_api/lookup_code.h"
#include "store/dao_sqlite/base_sdao.h"

namespace neska {

extern template class BaseSDAO<LookupTable>;

// The definitions of the lookup tables; their key `lookupTableId` is a number.
class LookupTableSDAO : public BaseSDAO<LookupTable> {
public:
    LookupTableSDAO();

    // The first non-deleted table with that name.
    Result<std::optional<LookupTable>> getByNameSync(const std::string& name) const;
    Result<std::optional<LookupTable>> getByLookupTableIdSync(int64_t lookupTableId) const;
    Result<std::optional<std::string>> getNameByLookupTableIdSync(int64_t lookupTableId) const;
    // The highest lookup-table id, deleted tables included; 1 when there is no table.
    Result<int64_t> getLastLookupTableIdSync() const;
    // The tables by name, the search text looked for in the name and the names; every table, or
    // those whose deleted flag is the one given.
    Result<std::vector<LookupTable>> getListSync(int64_t count, const std::string& search, int64_t offset,
                                                 std::optional<bool> deleted = std::nullopt) const;
};

}  // namespace neska
