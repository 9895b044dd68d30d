#include "dao_client/admin_log_ldao.h"

#include "om_api/admin_log.h"
#include "services/base/log_service.h"
#include "services/base/session_service.h"
#include "services/store/sqlite_service.h"

namespace neska {

namespace {

thread_local std::function<void(const AdminLog&)> storeForTest;
// Set while an entry is stored, so that a line the store itself logs does not feed back.
thread_local bool storing = false;

void store(const AdminLog& entry) {
    if (storing) return;
    storing = true;
    try {
        // The table store is not attached yet: the entry is dropped.
        if (storeForTest) storeForTest(entry);
    } catch (...) {
    }
    storing = false;
}

}  // namespace

std::string AdminLogLDAO::saveOrUpdateCountSync(const AdminLog& entry) {
    if (SqliteService::inTransaction()) {
        SqliteService::afterTransaction([entry] { store(entry); });
        return "";
    }
    store(entry);
    return "";
}

void AdminLogLDAO::setStoreForTest(std::function<void(const AdminLog&)> store) { storeForTest = std::move(store); }

AdminLog LogService::makeAdminLog(const LogRecord& record) {
    AdminLog a;
    a.level = record.level;
    a.message = record.message;
    a.stackTrace = record.stackTrace.value_or("");
    a.source = std::string(1, 'C');  // "C": written locally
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
