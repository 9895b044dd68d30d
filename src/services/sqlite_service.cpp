#include "services/sqlite_service.h"

#include "services/session_service.h"

namespace neska {

// No engine is attached yet: no folder database is ever open.
bool SqliteService::isOpen() { return false; }

// The session holds the flag, so that its readers and the engine never disagree.
bool SqliteService::isDbReady() { return SessionService::isDbReady(); }
void SqliteService::setDbReady(bool ready) { SessionService::isDbReady() = ready; }

}  // namespace neska
