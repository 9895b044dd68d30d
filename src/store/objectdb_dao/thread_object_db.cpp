#include "store/objectdb_dao/thread_object_db.h"

#include "base/services/translation_service.h"

namespace neska {

std::shared_ptr<ObjectDb>& ThreadObjectDb::current() {
    // Each thread holds its own, like every other per-thread state of a worker. The holder is
    // made after the engine's state of the thread, so that a handle still held when the thread
    // ends is closed while that state is there.
    struct Holder {
        Holder() { ObjectDb::prepareThread(); }
        std::shared_ptr<ObjectDb> db;
    };
    thread_local Holder holder;
    return holder.db;
}

ObjectDb& ThreadObjectDb::get() {
    std::shared_ptr<ObjectDb>& db = current();
    if (!db) throw ObjectDbError(notOpenedText());
    return *db;
}

std::string ThreadObjectDb::notOpenedText() { return TS::l("3188^Object database was not opened"); }

}  // namespace neska
