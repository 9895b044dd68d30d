#pragma once

#include <cstdint>
#include <functional>
#include <map>

#include "base/services/timer_host.h"

namespace neska::test {

// A clock that moves only when advanced; every tick that falls due on the way fires, in order.
class ManualTimerHost : public TimerHost {
public:
    explicit ManualTimerHost(int64_t startMs = 1'700'000'000'000) : now_(startMs) {}
    int64_t nowMs() override { return now_; }
    int64_t startPeriodic(int64_t periodMs, std::function<void()> tick) override;
    void cancel(int64_t id) override { timers_.erase(id); }
    void advance(int64_t ms);
    size_t timerCount() const { return timers_.size(); }

private:
    struct Timer {
        int64_t periodMs;
        int64_t dueMs;
        std::function<void()> tick;
    };
    int64_t now_;
    int64_t nextId_ = 0;
    std::map<int64_t, Timer> timers_;
};

}  // namespace neska::test
