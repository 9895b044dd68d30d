#include "dao_client/admin_log_ldao.h"

#include "om_api/admin_log.h"

namespace neska {

// The table store is not attached yet: the entry is dropped.
std::string AdminLogLDAO::saveOrUpdateCountSync(const AdminLog& /*entry*/) { return ""; }

}  // namespace neska
