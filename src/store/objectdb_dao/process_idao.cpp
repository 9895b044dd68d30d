/*
 * Changes stored runs by reading, altering and putting back the record within one write call, and
 * counts the runs still alive. The two updates share updateStored and differ only in the change
 * they pass; the count rests on the query built by runningQuery.
 */
#include "store/objectdb_dao/process_idao.h"

#include <exception>
#include <memory>
#include <optional>

#include "model/dictionary/tables/dic_process_bl.h"

namespace neska {

template class BaseIDAO<ProcessBL>;

ProcessIDAO::ProcessIDAO() : BaseIDAO(std::make_shared<DicProcessBL>()) {}

std::string ProcessIDAO::updateStored(const char* operation, int64_t id,
                                      const std::function<bool(ProcessBL&)>& change) const {
    try {
        ObjectDb& database = db();
        return database.write([&]() -> std::string {
            std::optional<ProcessBL> stored = database.get<ProcessBL>(id);
            // A missing run and a change that declines both answer "", so the caller cannot tell
            // them from a completed update.
            if (!stored || !change(*stored)) return "";
            database.put(*stored);
            return "";
        });
    } catch (const std::exception& e) {
        return failed(operation, e.what());
    }
}

std::string ProcessIDAO::touchSync(int64_t id) const {
    return updateStored("touchSync", id, [](ProcessBL& run) {
        // Statuses other than 0 and 1 leave the record unwritten, so a late touch does not move
        // lastUpdate.
        if (run.status != 0 && run.status != 1) return false;
        run.lastUpdate = DateTime::now();
        return true;
    });
}

std::string ProcessIDAO::askToAbortSync(int64_t id) const {
    return updateStored("askToAbortSync", id, [](ProcessBL& run) {
        run.isToAbort = true;
        return true;
    });
}

// The index narrows by time and the filter does the rest. Codes "A" and "B" give status from 0 to
// 1 and (taskCode "A" or "B"); an empty list leaves the code out, so runs of any task match.
ObjectDbQuery ProcessIDAO::runningQuery(const std::vector<std::string>& taskCodes, const DateTime& since) {
    ObjectDbQuery q = ObjectDbQuery::walk(IndexRange::equalTo("lastUpdate").lower(DynValue(since), false));
    std::vector<ObjectDbFilter> all{ObjectDbFilter::where({"status", ObjectDbOp::greaterOrEqual, DynValue(0), true}),
                                    ObjectDbFilter::where({"status", ObjectDbOp::lessOrEqual, DynValue(1), true})};
    if (!taskCodes.empty()) {
        std::vector<ObjectDbFilter> anyOf;
        for (const std::string& code : taskCodes)
            anyOf.push_back(ObjectDbFilter::where({"taskCode", ObjectDbOp::equal, DynValue(code), true}));
        all.push_back(ObjectDbFilter::orGroup(std::move(anyOf)));
    }
    q.filter = ObjectDbFilter::andGroup(std::move(all));
    return q;
}

Result<int64_t> ProcessIDAO::countRunningSync(const std::vector<std::string>& taskCodes, const DateTime& since) const {
    return attempt<int64_t>("countRunningSync", [&] { return db().count(collection(), runningQuery(taskCodes, since)); });
}

}  // namespace neska
