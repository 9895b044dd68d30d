#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/tools/result.h"
#include "model/om_api/custom_table.h"
#include "store/dao_sqlite/sql_filter.h"

namespace neska {

// The user-defined tables that the server keeps, mirrored here by the import; never written by
// the user. Known by their server name.
class CustomTableLDAO {
public:
    static Result<std::optional<CustomTable>> getByExternalIdSync(int64_t externalIntId);
    // By server id (unless held under another sysUId, logged), else by server name; a deleted
    // import by server id alone.
    static Result<std::optional<CustomTable>> getLocalObject(const CustomTable& imported);
    [[nodiscard]] static std::string justSaveSync(CustomTable& record);
    [[nodiscard]] static std::string justSaveAllSync(std::vector<CustomTable>& tables);

    static Result<int64_t> countAll();
    static Result<int64_t> countToSynchronize();
    static Result<std::vector<CustomTable>> getToSynchronize();
    static Result<int64_t> getLastExternalIntId();
    // By local table name; count 0: all.
    static Result<std::vector<CustomTable>> getListFilter(int64_t count, const SqlFilterMap& filters,
                                                          int64_t offset = 0);
    static Result<int64_t> getCountFilter(const SqlFilterMap& filters);

    // The not-deleted table with that server name, or none.
    static Result<std::optional<CustomTable>> getByApiTableIdSync(const std::string& apiTableId);
};

}  // namespace neska
