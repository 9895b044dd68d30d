#include "store/objectdb_dao/thread_object_db.h"

#include "base/services/translation_service.h"

namespace neska {

std::shared_ptr<ObjectDb>& ThreadObjectDb::current() {
    // Each thread holds its own, like every other per-thread state of a worker.
    thread_local std::shared_ptr<ObjectDb> db;
    return db;
}

ObjectDb& ThreadObjectDb::get() {
    std::shared_ptr<ObjectDb>& db = current();
    if (!db) throw ObjectDbError(notOpenedText());
    return *db;
}

std::string ThreadObjectDb::notOpenedText() { return TS::l("3188^Object database was not opened"); }

}  // namespace neska
