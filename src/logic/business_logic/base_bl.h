#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "logic/services/heartbeat.h"
#include "logic/services/isolate_tools.h"
#include "model/om_client/process_bl.h"

namespace neska {

// The definition of one long job (a process, report or tool): its entry and its labels.
// run() records the run in a process record and starts the entry in a background worker or in
// place. The entry calls getProcessAndRestoreEnvironment first, then reports through ProcessLDAO.
struct BaseBL {
    std::function<void(IsolateArgs&)> isolate;  // the job's entry
    int64_t processType = 0;                    // 0 process, 1 report, 2 tool
    std::string taskCode;                       // "process.", "report." or "tool." and the job's name
    std::function<std::string()> taskLabel;     // translated label; required
    std::function<std::vector<std::string>()> steps;  // translated step labels; optional

    static constexpr std::chrono::milliseconds kHeartbeatInterval = Heartbeat::kDefaultInterval;

    // Records the run (status 0) and starts the entry. In a worker: returns at once with the
    // record as created; progress is read from the store by its id. In place: returns the stored
    // record once the entry has finished. A definition error ends the run with status 3 at once.
    // Whatever the entry throws, or a return while the run is still 0 or 1, ends it as failed.
    ProcessBL run(IsolateArgs args = {}, bool inIsolate = true) const;

    // First call of every entry: restores the environment when the map says so ("inIsolate",
    // true when absent), marks this thread as a process worker and returns the map's "process".
    // Throws when the environment cannot be restored or the map holds no process record.
    static ProcessBL getProcessAndRestoreEnvironment(const IsolateArgs& args);

    // Ends a run that found nothing to do (status 5).
    static void noData(ProcessBL& process);

    // True inside a job's worker: what would show a toast stays silent.
    static bool isInProcessWorker();

    // How often a running job stamps its record's lastUpdate (15 s unless a test changes it).
    static std::chrono::milliseconds heartbeatInterval();
    static void setHeartbeatIntervalForTest(std::chrono::milliseconds interval);
};

}  // namespace neska
