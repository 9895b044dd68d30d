#include "store/services/store/sync_and_store_service.h"

#include "base/services/file_tools.h"
#include "base/services/log_service.h"
#include "base/services/translation_service.h"
#include "store/objectdb_dao/collection_descriptor.h"

namespace neska {

namespace {
// Each thread holds its own, like every other per-thread state of a worker.
thread_local std::shared_ptr<ObjectDb> currentDb;
}  // namespace

std::string SyncAndStoreService::notOpenedText() { return TS::l("3188^Object database was not opened"); }

std::string SyncAndStoreService::getDbPath(const std::string& name) { return FileTools::getDbDir(name).string(); }

std::shared_ptr<ObjectDb> SyncAndStoreService::openNew(const std::string& name) {
    if (name.empty()) return ObjectDb::open({}, name, companyCollections());
    const std::string path = getDbPath(name);
    LogService::debugPrint("DB path: " + path);
    return ObjectDb::open(path, name, companyCollections());
}

std::shared_ptr<ObjectDb> SyncAndStoreService::open(const std::string& name) {
    if (currentDb && currentDb->isOpen() && currentDb->name() == name) return currentDb;
    std::shared_ptr<ObjectDb> db = openNew(name);
    currentDb = db;
    return db;
}

ObjectDb& SyncAndStoreService::get() {
    if (!currentDb) throw ObjectDbError(notOpenedText());
    return *currentDb;
}

std::shared_ptr<ObjectDb> SyncAndStoreService::current() { return currentDb; }

bool SyncAndStoreService::isOpen() { return currentDb && currentDb->isOpen(); }

void SyncAndStoreService::close() {
    if (currentDb) currentDb->close();
    currentDb.reset();
}

}  // namespace neska
