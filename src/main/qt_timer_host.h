#pragma once

#include <map>

#include "services/base/timer_host.h"

class QTimer;

namespace neska {

// Timers of the main thread's event loop; made and used on that thread.
class QtTimerHost : public TimerHost {
public:
    ~QtTimerHost() override;
    int64_t nowMs() override;
    int64_t startPeriodic(int64_t periodMs, std::function<void()> tick) override;
    void cancel(int64_t id) override;

private:
    int64_t nextId_ = 0;
    std::map<int64_t, QTimer*> timers_;
};

}  // namespace neska
