#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/tools/result.h"
#include "model/om_api/item_component.h"
#include "store/dao_sqlite/sql_filter.h"

namespace neska {

// The components of compound items, which the server keeps. A component has no business key:
// an import is matched by server id, then by sysUId. Only what the import, the export, the table
// browser and the item screens use is here.
class ItemComponentLDAO {
public:
    static Result<int64_t> countToSynchronize();
    static Result<std::vector<ItemComponent>> getToSynchronize();
    [[nodiscard]] static std::string justSaveSync(ItemComponent& record);
    [[nodiscard]] static std::string justSaveAllSync(std::vector<ItemComponent>& components);
    static Result<std::optional<ItemComponent>> getSync(int64_t id);
    // By server id (unless held under another sysUId, logged), else by sysUId, deleted or not; a
    // deleted import by server id alone.
    static Result<std::optional<ItemComponent>> getLocalObject(const ItemComponent& imported);
    static Result<int64_t> getLastExternalIntId();
    static Result<int64_t> countAll();
    static Result<std::optional<ItemComponent>> getBySysUIdSync(const std::string& sysUId);
    static Result<std::optional<ItemComponent>> getByExternalIdSync(int64_t externalIntId);
    // By item, item colour and order; count 0: all.
    static Result<std::vector<ItemComponent>> getListFilter(const SqlFilterMap& filters, int64_t count = 0,
                                                            int64_t offset = 0);
    static Result<int64_t> getCountFilter(const SqlFilterMap& filters);
};

}  // namespace neska
