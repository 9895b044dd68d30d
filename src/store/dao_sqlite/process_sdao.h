#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/tools/date_time.h"
#include "base/tools/result.h"
#include "model/om_client/process_bl.h"
#include "store/dao_sqlite/base_sdao.h"

namespace neska {

extern template class BaseSDAO<ProcessBL>;

// The records of the background runs (local database).
class ProcessSDAO : public BaseSDAO<ProcessBL> {
public:
    ProcessSDAO();

    // The heartbeat: lastUpdate = now for that run while its status is 0 or 1. "" or the error.
    [[nodiscard]] std::string touchSync(int64_t id) const;
    // isToAbort = true in the stored run, nothing else changed. "" or the error.
    [[nodiscard]] std::string askToAbortSync(int64_t id) const;
    // The runs of those task codes (any when empty) with status 0 or 1 and a lastUpdate after
    // `since`.
    Result<int64_t> countRunningSync(const std::vector<std::string>& taskCodes, const DateTime& since) const;
};

}  // namespace neska
