/*
 * Deletes, refreshes and counts run records. The writes turn an exception into the returned text,
 * while the count reports through its Result. The heartbeat and the running count share one idea
 * of a live run, status 0 or 1, so a change to one must be made in the other.
 */
#include "store/objectdb_dao/synchronization_idao.h"

#include <exception>
#include <memory>
#include <optional>

#include "model/dictionary/tables/dic_synchronization.h"

namespace neska {

template class BaseIDAO<Synchronization>;

SynchronizationIDAO::SynchronizationIDAO() : BaseIDAO(std::make_shared<DicSynchronization>()) {}

std::string SynchronizationIDAO::deleteRunSync(int64_t id) const {
    try {
        db().remove(collection(), id);
        return "";
    } catch (const std::exception& e) {
        return failed("deleteRunSync", e.what());
    }
}

std::string SynchronizationIDAO::deleteAllRunsSync() const {
    try {
        db().clear(collection());
        return "";
    } catch (const std::exception& e) {
        return failed("deleteAllRunsSync", e.what());
    }
}

std::string SynchronizationIDAO::touchSync(int64_t id) const {
    try {
        ObjectDb& database = db();
        return database.write([&]() -> std::string {
            std::optional<Synchronization> run = database.get<Synchronization>(id);
            // A run that is gone or has another status is left alone and still gives "", so ""
            // does not prove that a heartbeat was written.
            if (!run || (run->status != 0 && run->status != 1)) return "";
            run->lastUpdate = DateTime::now();
            database.put(*run);
            return "";
        });
    } catch (const std::exception& e) {
        return failed("touchSync", e.what());
    }
}

ObjectDbQuery SynchronizationIDAO::runningQuery(int64_t type, const DateTime& since) {
    // The false makes the bound exclusive: a run whose lastUpdate equals since is not counted.
    ObjectDbQuery q =
        ObjectDbQuery::walk(IndexRange::equalTo("type_lastUpdate", {DynValue(type)}).lower(DynValue(since), false));
    // Both bounds are inclusive, so 0 and 1 pass and 2 does not.
    q.filter = ObjectDbFilter::andGroup({ObjectDbFilter::where({"status", ObjectDbOp::greaterOrEqual, DynValue(0), true}),
                                         ObjectDbFilter::where({"status", ObjectDbOp::lessOrEqual, DynValue(1), true})});
    return q;
}

Result<int64_t> SynchronizationIDAO::countRunningSync(int64_t type, const DateTime& since) const {
    return attempt<int64_t>("countRunningSync", [&] { return db().count(collection(), runningQuery(type, since)); });
}

}  // namespace neska
