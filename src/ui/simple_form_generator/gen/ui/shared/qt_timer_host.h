#pragma once

#include <QObject>
#include <atomic>
#include <functional>
#include <map>

#include "base/services/timer_host.h"

class QTimer;

namespace neska {

// Timers of the main thread's event loop. Made on the main thread; a start or cancel asked from
// another thread (a save on a worker asks for an export retry) is carried out there, in order.
class QtTimerHost : public TimerHost {
public:
    QtTimerHost();
    ~QtTimerHost() override;
    int64_t nowMs() override;
    int64_t startPeriodic(int64_t periodMs, std::function<void()> tick) override;
    void cancel(int64_t id) override;

private:
    void onMainThread(std::function<void()> work);

    std::atomic<int64_t> nextId_{0};
    QObject* context_;                 // the timers' parent; what is posted to it dies with it
    std::map<int64_t, QTimer*> timers_;  // main thread only
};

}  // namespace neska
