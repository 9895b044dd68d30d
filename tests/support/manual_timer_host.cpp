/*
 * Runs periodic timers on a hand-moved clock: advance jumps from one due time to the next and
 * calls each tick itself.
 */
#include "support/manual_timer_host.h"

namespace neska::test {

int64_t ManualTimerHost::startPeriodic(int64_t periodMs, std::function<void()> tick) {
    timers_[++nextId_] = Timer{periodMs, now_ + periodMs, std::move(tick)};
    return nextId_;
}

void ManualTimerHost::advance(int64_t ms) {
    const int64_t target = now_ + ms;
    while (true) {
        int64_t dueId = 0;
        // One past the target, so a tick due exactly then still fires; on equal due times the
        // lower id wins.
        int64_t due = target + 1;
        for (auto& [id, t] : timers_)
            if (t.dueMs <= target && t.dueMs < due) {
                due = t.dueMs;
                dueId = id;
            }
        if (dueId == 0) break;
        now_ = due;
        Timer& t = timers_[dueId];
        t.dueMs += t.periodMs;
        auto tick = t.tick;  // the tick may cancel its own timer
        tick();
    }
    now_ = target;
}

}  // namespace neska::test
