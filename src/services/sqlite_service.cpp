#include "services/sqlite_service.h"

namespace neska {

// No engine is attached yet: no folder database is ever open.
bool SqliteService::isOpen() { return false; }

}  // namespace neska
