/*
 * Writes single columns of a run's record and counts the runs still showing signs of life. The
 * updates name just the column they change, so they leave the fields written elsewhere as they
 * are, and an id without a row changes nothing and is no error.
 */
#include "store/dao_sqlite/process_sdao.h"

#include <memory>

#include "model/dictionary/tables/dic_process_bl.h"
#include "store/services/sqlite_service.h"

namespace neska {

template class BaseSDAO<ProcessBL>;

ProcessSDAO::ProcessSDAO() : BaseSDAO(std::make_shared<DicProcessBL>(), [] { return ProcessBL(); }) {}

std::string ProcessSDAO::touchSync(int64_t id) const {
    // Dates are stored as milliseconds since the epoch.
    return SqliteService::tryExecuteSqlSync(
        "UPDATE " + quotedTable() + " SET [lastUpdate] = ? WHERE [id] = ? AND [status] IN (0, 1)",
        {DateTime::now().millisecondsSinceEpoch(), id}, isLocal());
}

std::string ProcessSDAO::askToAbortSync(int64_t id) const {
    // Unlike the heartbeat, this has no condition on the status: the flag is set whatever state
    // the run is in.
    return SqliteService::tryExecuteSqlSync("UPDATE " + quotedTable() + " SET [isToAbort] = 1 WHERE [id] = ?", {id},
                                            isLocal());
}

Result<int64_t> ProcessSDAO::countRunningSync(const std::vector<std::string>& taskCodes, const DateTime& since) const {
    SqlFilterMap filters;
    // No task codes means no condition; an empty list used as a filter would select no run instead
    // of any.
    if (!taskCodes.empty()) filters.set("taskCode", SqlFilterValue(taskCodes));
    filters.set("status", SqlFilterValue{DynValue(0), DynValue(1)});
    // The comparison is strict: a run last updated exactly at that moment is not counted.
    filters.set("lastUpdate>", since);
    return getCountFilterSync(filters, 1);
}

}  // namespace neska
