#pragma once

#include <cstdint>
#include <string>

#include "base/tools/date_time.h"
#include "base/tools/result.h"
#include "model/om_client/synchronization.h"
#include "store/dao_sqlite/base_sdao.h"

namespace neska {

extern template class BaseSDAO<Synchronization>;

// The records of the export and import runs (local database).
class SynchronizationSDAO : public BaseSDAO<Synchronization> {
public:
    SynchronizationSDAO();

    // The run removed (none stored is no error); "" or the error.
    [[nodiscard]] std::string deleteRunSync(int64_t id) const;
    // Every run removed; "" or the error.
    [[nodiscard]] std::string deleteAllRunsSync() const;
    // The heartbeat: lastUpdate = now for that run while its status is 0 or 1. "" or the error.
    [[nodiscard]] std::string touchSync(int64_t id) const;
    // The runs of that type with status 0 or 1 and a lastUpdate after `since` (by the index
    // idx_Synchronization_running).
    Result<int64_t> countRunningSync(int64_t type, const DateTime& since) const;
};

}  // namespace neska
