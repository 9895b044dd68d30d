#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "base/services/timer_host.h"

namespace neska {

// The periodic timer of an import or export run: it ticks every period, and a tick acts only
// when at least the period minus 5 seconds has passed since the last run it started. Lives as
// long as the program, on the main thread.
class SyncTimer {
public:
    explicit SyncTimer(std::string what) : what_(std::move(what)) {}

    // Starts the periodic timer on the installed host (without one there is no timer, logged once).
    void start(int64_t periodSeconds, std::function<void()> tick);
    void stop();
    bool running() const { return id_ != 0; }
    // A tick: logs its line ("Import all", "Export all") and answers whether a run is due, which
    // then counts as the last run.
    bool due();
    void resetForTest();

private:
    std::string what_;  // "import", "export"
    std::shared_ptr<TimerHost> host_;
    int64_t id_ = 0;
    std::optional<int64_t> lastTimeMs_;
    bool noHostLogged_ = false;
};

}  // namespace neska
