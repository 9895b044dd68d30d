#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/tools/result.h"
#include "model/om_api/access_right.h"
#include "store/dao_sqlite/sql_filter.h"

namespace neska {

// The access rights of the user groups: read by the session at login and brought by the server
// import; they are never created, changed or deleted here. Several rights share one code (one
// per group), so the code is no key of its own.
class AccessRightLDAO {
public:
    static Result<std::optional<AccessRight>> getByExternalIdSync(int64_t externalIntId);
    // The local right that an imported one must overwrite: by server id, then by sysUId, never
    // by code.
    static Result<std::optional<AccessRight>> getLocalObject(const AccessRight& imported);
    // The import's writes only: a right is stored as the server sent it, never marked for export.
    [[nodiscard]] static std::string justSaveSync(AccessRight& right);
    [[nodiscard]] static std::string justSaveAllSync(std::vector<AccessRight>& rights);

    static Result<int64_t> countAll();
    static Result<int64_t> countToSynchronize();
    static Result<int64_t> getLastExternalIntId();
    static Result<std::vector<int64_t>> getExternalIds();
    // By code (count 0: all).
    static Result<std::vector<AccessRight>> getListFilter(int64_t count, const SqlFilterMap& filters,
                                                          int64_t offset = 0);
    static Result<int64_t> getCountFilter(const SqlFilterMap& filters);

    // The not-deleted rights whose code starts with the prefix (ASCII letters in either case),
    // by code; the empty prefix gives every right of every group.
    static Result<std::vector<AccessRight>> getListStartsWith(const std::string& prefix);
};

}  // namespace neska
