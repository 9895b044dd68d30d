#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/tools/result.h"
#include "model/om_api/custom_field.h"
#include "store/dao_sqlite/sql_filter.h"

namespace neska {

// The user-defined fields that extend the stored tables, mirrored here by the import; the form
// builders read them. Known by their table's and their own server names together.
class CustomFieldLDAO {
public:
    static Result<std::optional<CustomField>> getByExternalIdSync(int64_t externalIntId);
    // By server id (unless held under another sysUId, logged), else by the two server names; a
    // deleted import by server id alone.
    static Result<std::optional<CustomField>> getLocalObject(const CustomField& imported);
    [[nodiscard]] static std::string justSaveSync(CustomField& record);
    [[nodiscard]] static std::string justSaveAllSync(std::vector<CustomField>& fields);

    static Result<int64_t> countAll();
    static Result<int64_t> countToSynchronize();
    static Result<std::vector<CustomField>> getToSynchronize();
    static Result<int64_t> getLastExternalIntId();
    static Result<std::vector<int64_t>> getExternalIds();
    // By local table name, then local field name; count 0: all.
    static Result<std::vector<CustomField>> getListFilter(int64_t count, const SqlFilterMap& filters,
                                                          int64_t offset = 0);
    static Result<int64_t> getCountFilter(const SqlFilterMap& filters);

    // The not-deleted field, or none.
    static Result<std::optional<CustomField>> getByApiTableIdApiFieldNameSync(const std::string& apiTableId,
                                                                              const std::string& apiFieldName);
    // The not-deleted fields of one server table ("art"), or of every table for "", in the order
    // they are stored.
    static Result<std::vector<CustomField>> getList(const std::string& apiTableId);
};

}  // namespace neska
