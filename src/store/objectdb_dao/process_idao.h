#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/tools/date_time.h"
#include "model/om_client/process_bl.h"
#include "store/objectdb_dao/base_idao.h"

namespace neska {

extern template class BaseIDAO<ProcessBL>;

// The records of the background runs in the object database: the twin of ProcessSDAO. The
// running test walks the index lastUpdate (the heartbeat), the lists sort by start.
class ProcessIDAO : public BaseIDAO<ProcessBL> {
public:
    ProcessIDAO();

    // The heartbeat: lastUpdate = now for that run while its status is 0 or 1, read and put in
    // one write transaction. "" or the error.
    [[nodiscard]] std::string touchSync(int64_t id) const;
    // isToAbort = true in the stored run, nothing else changed, in one write transaction.
    [[nodiscard]] std::string askToAbortSync(int64_t id) const;
    // The runs of those task codes (any when empty) with status 0 or 1 and a lastUpdate after
    // `since`.
    Result<int64_t> countRunningSync(const std::vector<std::string>& taskCodes, const DateTime& since) const;
    // The query of that count: a walk of the index lastUpdate from `since` on.
    static ObjectDbQuery runningQuery(const std::vector<std::string>& taskCodes, const DateTime& since);

private:
    // The stored run changed by change() and put back, in one write transaction; nothing when
    // there is none.
    [[nodiscard]] std::string updateStored(const char* operation, int64_t id,
                                           const std::function<bool(ProcessBL&)>& change) const;
};

}  // namespace neska
