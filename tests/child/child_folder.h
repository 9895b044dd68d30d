#pragma once

#include <exception>
#include <string>

#include "app/wiring/app_hooks.h"
#include "base/services/cloud_db_access.h"
#include "base/services/session_service.h"
#include "store/services/sqlite_service.h"
#include "store/services/store/sync_and_store_service.h"

namespace neska::child {

// What a helper program does first: the program's hooks, then the local-only folder "acme" of the
// sandbox it inherits from its parent test, on that engine ("sqlite" or "objectdb"). False when the
// folder did not open.
inline bool openAcme(const std::string& engine) {
    AppHooks::install();
    CloudDbAccess access;
    access.dbType = "local-only";
    access.dbName = "acme";
    access.prefixId = "AC";
    SessionService::setCloudDbAccess(access);
    if (!SqliteService::open("acme")) return false;
    if (engine == "objectdb") {
        SessionService::setSqlite(false);
        try {
            SyncAndStoreService::open("acme");
        } catch (const std::exception&) {
            return false;
        }
    }
    return true;
}

}  // namespace neska::child
