#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/om_api/lookup_code.h"
#include "store/objectdb_dao/base_idao.h"

namespace neska {

extern template class BaseIDAO<LookupTable>;

// The definitions of the lookup tables in the object database: the twin of LookupTableSDAO. The
// table numbers keep their full width (a table 300 reads back 300).
class LookupTableIDAO : public BaseIDAO<LookupTable> {
public:
    LookupTableIDAO();

    // The first non-deleted table with that name (case-sensitive).
    Result<std::optional<LookupTable>> getByNameSync(const std::string& name) const;
    Result<std::optional<LookupTable>> getByLookupTableIdSync(int64_t lookupTableId) const;
    Result<std::optional<std::string>> getNameByLookupTableIdSync(int64_t lookupTableId) const;
    // The highest lookup-table number, deleted tables included (so that none is given twice);
    // 1 when there is no table.
    Result<int64_t> getLastLookupTableIdSync() const;
    // The tables by name, the search text looked for in the name and the names; every table, or
    // those whose deleted flag is the one given.
    Result<std::vector<LookupTable>> getListSync(int64_t count, const std::string& search, int64_t offset,
                                                 std::optional<bool> deleted = std::nullopt) const;
};

}  // namespace neska
