#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/om_api/lookup_code.h"
#include "store/dao_sqlite/base_sdao.h"

namespace neska {

extern template class BaseSDAO<LookupCode>;

// The codes of the lookup tables (the folder's settings are the codes of table 1).
class LookupCodeSDAO : public BaseSDAO<LookupCode> {
public:
    LookupCodeSDAO();

    // The codes of one table with that deleted flag, by code; the search text (when given) is
    // looked for in the text values, the prefix (when given) starts the code. count 0: all.
    Result<std::vector<LookupCode>> getListByTableIdSync(int64_t count, const std::string& search, bool deleted,
                                                         int64_t offset, int64_t lookupTableId,
                                                         const std::string& codeStartsWith = "") const;
    // The first non-deleted code of that table with that code.
    Result<std::optional<LookupCode>> getByTableIdCodeSync(int64_t lookupTableId, const std::string& code) const;
    // The non-deleted codes of that table whose code is "!" or above (not empty, not begun by a
    // blank).
    Result<int64_t> countByTableId(int64_t lookupTableId) const;
};

}  // namespace neska
