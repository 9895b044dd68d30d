#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "om_client/process_bl.h"
#include "tools/result.h"

namespace neska {

// The records through which a background run reports its status, steps, counters, error and
// result to the screen that started it (local-only database, never sent to the server).
class ProcessLDAO {
public:
    // A new run of that job, stored with status 0 (starting) so that it has its local id.
    static ProcessBL create(int64_t type, const std::vector<std::string>& steps, const std::string& taskCode);
    // The run begins: start now, status 1 (running).
    static void startSync(ProcessBL& process);
    // The run ends with that status (2 succeeded, 3 failed, 4 aborted, 5 nothing).
    static void endSync(ProcessBL& process, int64_t status);
    // Stamps lastUpdate and stores the record; "" or the store's error (also logged by the store).
    static std::string saveSync(ProcessBL& process);
    // The heartbeat of a running job: lastUpdate = now for that run while its status is 0 or 1,
    // leaving the rest of the stored record as the job wrote it. "" or the store's error.
    static std::string touchSync(int64_t id);
    // The stored run of that local id; none when there is none.
    static Result<std::optional<ProcessBL>> getSync(int64_t id);
};

}  // namespace neska
