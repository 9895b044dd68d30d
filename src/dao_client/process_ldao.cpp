/*
 * Keeps the records of background runs in the local SQLite database. create, startSync and endSync
 * set the status and dates of the record in hand and store it through saveSync, while touchSync
 * updates a single column by SQL.
 */
#include "dao_client/process_ldao.h"

#include "dao_client/table_ldao.h"
#include "dao_sqlite/table_sdaos.h"
#include "services/base/log_service.h"
#include "services/base/session_service.h"
#include "services/store/sqlite_service.h"

namespace neska {

ProcessBL ProcessLDAO::create(int64_t type, const std::vector<std::string>& steps, const std::string& taskCode) {
    ProcessBL process;
    process.type = type;
    process.taskCode = taskCode;
    process.steps = steps;
    process.step = 0;
    process.start = DateTime::now();
    process.lastUpdate = process.start;
    process.isStartedManually = true;
    process.status = 0;
    saveSync(process);
    return process;
}

void ProcessLDAO::startSync(ProcessBL& process) {
    // Replaces the start set by create, so the time between creation and the real start is not
    // counted.
    process.start = DateTime::now();
    process.status = 1;
    saveSync(process);
}

void ProcessLDAO::endSync(ProcessBL& process, int64_t status) {
    process.end = DateTime::now();
    process.status = status;
    saveSync(process);
}

std::string ProcessLDAO::saveSync(ProcessBL& process) {
    // Stamped before the database check, so the record in hand changes even when nothing can be
    // stored.
    process.lastUpdate = DateTime::now();
    LogService::verbose("save process " + std::to_string(process.id) + " - " +
                        (process.isStartedManually ? "manually" : "") + " - " + std::to_string(process.type) + " - " +
                        std::to_string(process.status));
    if (!SessionService::isSqlite()) return objectDbUnavailable("ProcessLDAO", "saveSync");
    return ProcessSDAO().justSaveSync(process);
}

// The status test is part of the UPDATE, so a heartbeat that arrives after endSync has stored,
// say, status 2 matches no row and leaves the finished record alone.
std::string ProcessLDAO::touchSync(int64_t id) {
    if (!SessionService::isSqlite()) return objectDbUnavailable("ProcessLDAO", "touchSync");
    // Dates are stored as milliseconds since the epoch.
    return SqliteService::tryExecuteSqlSync(
        "UPDATE [ProcessBL] SET [lastUpdate] = ? WHERE [id] = ? AND [status] IN (0, 1)",
        {DateTime::now().millisecondsSinceEpoch(), id}, true);
}

Result<std::optional<ProcessBL>> ProcessLDAO::getSync(int64_t id) {
    if (!SessionService::isSqlite()) return failure(objectDbUnavailable("ProcessLDAO", "getSync"));
    return ProcessSDAO().getSync(id);
}

}  // namespace neska
