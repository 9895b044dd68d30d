/*
 * Builds the SQL for run records, with values bound as parameters, and passes it to the database
 * chosen by isLocal(). Both deletes leave a change note after success; the heartbeat leaves none.
 * Heartbeat and count share the status test 0 or 1, so they must change together.
 */
#include "store/dao_sqlite/synchronization_sdao.h"

#include <memory>

#include "model/dictionary/tables/dic_synchronization.h"
#include "store/services/change_feed.h"
#include "store/services/sqlite_service.h"

namespace neska {

template class BaseSDAO<Synchronization>;

SynchronizationSDAO::SynchronizationSDAO()
    : BaseSDAO(std::make_shared<DicSynchronization>(), [] { return Synchronization(); }) {}

std::string SynchronizationSDAO::deleteRunSync(int64_t id) const {
    std::string e = SqliteService::tryExecuteSqlSync("DELETE FROM " + quotedTable() + " WHERE [id] = ?", {id}, isLocal());
    // Noted only after success; an id that matched no row is noted too.
    if (e.empty()) ChangeNotes::row(tableName(), id, isLocal());
    return e;
}

std::string SynchronizationSDAO::deleteAllRunsSync() const {
    std::string e = SqliteService::tryExecuteSqlSync("DELETE FROM " + quotedTable(), {}, isLocal());
    if (e.empty()) ChangeNotes::wholeTable(tableName(), isLocal());
    return e;
}

std::string SynchronizationSDAO::touchSync(int64_t id) const {
    // Dates are stored as milliseconds since the epoch.
    return SqliteService::tryExecuteSqlSync(
        "UPDATE " + quotedTable() + " SET [lastUpdate] = ? WHERE [id] = ? AND [status] IN (0, 1)",
        {DateTime::now().millisecondsSinceEpoch(), id}, isLocal());
}

// The bound is strict: with `since` at 5000 ms, a lastUpdate of 5000 is not counted, 5001 is.
Result<int64_t> SynchronizationSDAO::countRunningSync(int64_t type, const DateTime& since) const {
    return selectNumber("SELECT COUNT(*) AS running FROM " + quotedTable() +
                            " WHERE [type] = ? AND [status] IN (0, 1) AND [lastUpdate] > ?",
                        {type, since.millisecondsSinceEpoch()}, "running");
}

}  // namespace neska
