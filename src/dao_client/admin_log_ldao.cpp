#include "dao_client/admin_log_ldao.h"

#include "om_api/admin_log.h"
#include "services/base/log_service.h"
#include "services/base/session_service.h"

namespace neska {

// The table store is not attached yet: the entry is dropped.
std::string AdminLogLDAO::saveOrUpdateCountSync(const AdminLog& /*entry*/) { return ""; }


AdminLog LogService::makeAdminLog(const LogRecord& record) {
    AdminLog a;
    a.level = record.level;
    a.message = record.message;
    a.stackTrace = record.stackTrace.value_or("");
    a.source = "C";
    DateTime now = DateTime::now();
    a.created = now;
    a.modified = now;
    a.createdBy = SessionService::apiParam().userLogistics();
    a.modifiedBy = a.createdBy;
    a.count = 1;
    a.isToSynchronize = SessionService::isDbCloud();
    return a;
}

}  // namespace neska
