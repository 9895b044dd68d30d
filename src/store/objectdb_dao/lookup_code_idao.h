#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/om_api/lookup_code.h"
#include "store/objectdb_dao/base_idao.h"

namespace neska {

extern template class BaseIDAO<LookupCode>;

// The codes of the lookup tables in the object database (the folder's settings are the codes of
// table 1): the twin of LookupCodeSDAO. The codes of one table walk the index
// lookupTableId_code, in code order.
class LookupCodeIDAO : public BaseIDAO<LookupCode> {
public:
    LookupCodeIDAO();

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

    // --- Settings, kept as codes of lookup table 1: the twins of BaseSDAOCore::getSettings* ---

    static Result<std::optional<std::string>> getSettingsString(const std::string& code);
    static Result<std::optional<int64_t>> getSettingsCount(const std::string& code);
    static Result<std::optional<bool>> getSettingsUse(const std::string& fullKey);
};

}  // namespace neska
