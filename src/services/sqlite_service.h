#pragma once

namespace neska {

// The local database engine of the open company folder.
class SqliteService {
public:
    // Both databases of the open folder are open.
    static bool isOpen();
    // A folder's main database exists and has been opened on this thread: false before the first
    // open and while a new folder's main database is being created; closing keeps it. The
    // dictionary applies the folder's field sizes only once it is true.
    static bool isDbReady();
    static void setDbReady(bool ready);
};

}  // namespace neska
