#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace neska {

// The clock and periodic timers the services use, installed by the program (an event-loop timer
// on the main thread) or by a test (a clock that moves only when told). Without a host there is
// no timer at all.
class TimerHost {
public:
    virtual ~TimerHost() = default;
    // Milliseconds since the epoch.
    virtual int64_t nowMs() = 0;
    // Calls tick every periodMs on the host's thread; the answer is the timer's id (above 0).
    virtual int64_t startPeriodic(int64_t periodMs, std::function<void()> tick) = 0;
    // Stops that timer; an unknown id is ignored.
    virtual void cancel(int64_t id) = 0;

    static void install(std::shared_ptr<TimerHost> host);
    // None when nothing was installed.
    static std::shared_ptr<TimerHost> installed();
};

}  // namespace neska
