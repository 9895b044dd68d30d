#pragma once

#include <cstdint>
#include <string>

#include "base/tools/date_time.h"
#include "model/om_client/synchronization.h"
#include "store/objectdb_dao/base_idao.h"

namespace neska {

extern template class BaseIDAO<Synchronization>;

// The records of the export and import runs in the object database: the twin of
// SynchronizationSDAO, the table entries kept as embedded records. The running test walks the
// index type_lastUpdate (the heartbeat of one type of run).
class SynchronizationIDAO : public BaseIDAO<Synchronization> {
public:
    SynchronizationIDAO();

    // The run removed (none stored is no error); "" or the error.
    [[nodiscard]] std::string deleteRunSync(int64_t id) const;
    // Every run removed; "" or the error.
    [[nodiscard]] std::string deleteAllRunsSync() const;
    // The heartbeat: lastUpdate = now for that run while its status is 0 or 1, read and put in
    // one write transaction. "" or the error.
    [[nodiscard]] std::string touchSync(int64_t id) const;
    // The runs of that type with status 0 or 1 and a lastUpdate after `since`.
    Result<int64_t> countRunningSync(int64_t type, const DateTime& since) const;
    // The query of that count.
    static ObjectDbQuery runningQuery(int64_t type, const DateTime& since);
};

}  // namespace neska
