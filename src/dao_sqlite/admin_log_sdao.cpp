#include "dao_sqlite/admin_log_sdao.h"

#include "dictionary/tables/dic_admin_log.h"

namespace neska {

template class BaseSDAO<AdminLog>;

AdminLogSDAO::AdminLogSDAO() : BaseSDAO(std::make_shared<DicAdminLog>(), [] { return AdminLog(); }) {}

Result<int64_t> AdminLogSDAO::getFirstIdFromDateSync(const DateTime& from) const {
    return selectNumber("SELECT MIN(id) as firstId FROM " + quotedTable() + " WHERE [created] >= ? AND [deleted] = 0",
                        {from.millisecondsSinceEpoch()}, "firstId");
}

}  // namespace neska
