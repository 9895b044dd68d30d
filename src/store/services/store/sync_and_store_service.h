#pragma once

#include <memory>
#include <string>

#include "store/objectdb_dao/object_db.h"

namespace neska {

// The object database of the company folder open on this thread (the window thread, each
// background worker): opened under the folder's name with all the collections of the folder, and
// handed to every object-database store. The threads of one process share the file's one
// environment (ObjectDb), each holding its own handle.
class SyncAndStoreService {
public:
    // The thread's database when it has that name and is open; else openNew(name), which becomes
    // the thread's database. A database of another name is not closed: it stays open, no longer
    // handed out. Throws ObjectDbError (the current database is then unchanged).
    static std::shared_ptr<ObjectDb> open(const std::string& name);
    // Opens the database `name` in its folder (FileTools::getDbDir), creating it when missing,
    // and writes "DB path: " and the folder to the debug output; does not change the current one.
    static std::shared_ptr<ObjectDb> openNew(const std::string& name);
    // The thread's database; throws ObjectDbError "Object database was not opened" without one.
    // It does not ask whether the database is still open.
    static ObjectDb& get();
    static std::shared_ptr<ObjectDb> current();
    static bool isOpen();
    // Closes the thread's database when it is open (its files stay) and forgets it in every case.
    static void close();
    // The folder of the database `name`, created when missing.
    static std::string getDbPath(const std::string& name);
    // The text of get() without a database.
    static std::string notOpenedText();
};

}  // namespace neska
