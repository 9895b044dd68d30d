/*
 * Manages the thread's object database through the reference that ThreadObjectDb::current()
 * returns: open() and close() assign through it, current() and isOpen() only read it. This class
 * keeps no state of its own, so openNew() can be called beside an open database.
 */
#include "store/services/store/sync_and_store_service.h"

#include "base/services/file_tools.h"
#include "base/services/log_service.h"
#include "store/objectdb_dao/collection_descriptor.h"
#include "store/objectdb_dao/thread_object_db.h"

namespace neska {

std::string SyncAndStoreService::notOpenedText() { return ThreadObjectDb::notOpenedText(); }

std::string SyncAndStoreService::getDbPath(const std::string& name) { return FileTools::getDbDir(name).string(); }

std::shared_ptr<ObjectDb> SyncAndStoreService::openNew(const std::string& name) {
    // An empty name never reaches getDbPath(), so no folder is made and ObjectDb::open() receives
    // an empty path.
    if (name.empty()) return ObjectDb::open({}, name, companyCollections());
    const std::string path = getDbPath(name);
    LogService::debugPrint("DB path: " + path);
    return ObjectDb::open(path, name, companyCollections());
}

std::shared_ptr<ObjectDb> SyncAndStoreService::open(const std::string& name) {
    std::shared_ptr<ObjectDb>& currentDb = ThreadObjectDb::current();
    if (currentDb && currentDb->isOpen() && currentDb->name() == name) return currentDb;
    // Held in a local first: a throw leaves before the assignment below.
    std::shared_ptr<ObjectDb> db = openNew(name);
    currentDb = db;
    return db;
}

ObjectDb& SyncAndStoreService::get() { return ThreadObjectDb::get(); }

std::shared_ptr<ObjectDb> SyncAndStoreService::current() { return ThreadObjectDb::current(); }

bool SyncAndStoreService::isOpen() {
    const std::shared_ptr<ObjectDb>& currentDb = ThreadObjectDb::current();
    return currentDb && currentDb->isOpen();
}

void SyncAndStoreService::close() {
    std::shared_ptr<ObjectDb>& currentDb = ThreadObjectDb::current();
    if (currentDb) currentDb->close();
    // Other holders of the pointer keep the object, now closed.
    currentDb.reset();
}

}  // namespace neska
