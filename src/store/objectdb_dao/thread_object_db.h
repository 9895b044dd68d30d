#pragma once

#include <memory>
#include <string>

#include "store/objectdb_dao/object_db.h"

namespace neska {

// The object database that this thread holds (the window thread, each background worker): the
// one SyncAndStoreService opened last on it, which every object-database store takes at each call.
class ThreadObjectDb {
public:
    static std::shared_ptr<ObjectDb>& current();
    // The thread's database; throws ObjectDbError with notOpenedText() without one. It does not
    // ask whether the database is still open.
    static ObjectDb& get();
    static std::string notOpenedText();
};

}  // namespace neska
