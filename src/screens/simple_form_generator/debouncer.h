#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "base/services/timer_host.h"

namespace neska {

// Reports a run of calls less than delayMs apart once, delayMs after the last, with the last
// call's action (a search field's pause). Over a timer host, so that a test moves the clock
// itself. Lives on the host's thread; dropping it cancels what is pending.
class Debouncer {
public:
    Debouncer(std::int64_t delayMs, std::shared_ptr<TimerHost> host);
    ~Debouncer();
    Debouncer(const Debouncer&) = delete;
    Debouncer& operator=(const Debouncer&) = delete;

    // Restarts the wait; action runs when it ends, unless another call or cancel comes first.
    void call(std::function<void()> action);
    void cancel();
    bool pending() const { return timer_ != 0; }
    std::int64_t delayMs() const { return delayMs_; }

private:
    std::int64_t delayMs_;
    std::shared_ptr<TimerHost> host_;
    std::int64_t timer_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace neska
