/*
 * Binds the generic store to the custom tables' dictionary and adds one lookup by server name.
 */
#include "store/objectdb_dao/custom_table_idao.h"

#include <memory>

#include "model/dictionary/tables/dic_custom_table.h"

namespace neska {

// The header's extern declaration relies on this one instantiation.
template class BaseIDAO<CustomTable>;

CustomTableIDAO::CustomTableIDAO() : BaseIDAO(std::make_shared<DicCustomTable>()) {}

Result<std::optional<CustomTable>> CustomTableIDAO::getByApiTableIdSync(const std::string& apiTableId) const {
    return firstOf("getByApiTableIdSync", {.count = 1, .filters = {{"apiTableId", apiTableId}, {"deleted", false}}});
}

}  // namespace neska
