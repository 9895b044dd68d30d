#pragma once

namespace neska {

// The local database engine of the open company folder.
class SqliteService {
public:
    // Both databases of the open folder are open.
    static bool isOpen();
};

}  // namespace neska
