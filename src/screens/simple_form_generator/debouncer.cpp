/*
 * Holds back an action on a host timer until calls pause, each new call dropping the timer before
 * it.
 */
#include "screens/simple_form_generator/debouncer.h"

#include <utility>

namespace neska {

Debouncer::Debouncer(std::int64_t delayMs, std::shared_ptr<TimerHost> host)
    : delayMs_(delayMs), host_(std::move(host)) {}

Debouncer::~Debouncer() {
    *alive_ = false;
    cancel();
}

void Debouncer::cancel() {
    if (timer_ != 0 && host_) host_->cancel(timer_);
    timer_ = 0;
}

void Debouncer::call(std::function<void()> action) {
    cancel();
    if (!host_) return;
    std::weak_ptr<bool> alive = alive_;
    // One tick of a periodic timer, cancelled as it fires.
    timer_ = host_->startPeriodic(delayMs_, [this, alive, action = std::move(action)] {
        // Tested before any member is touched, as this may dangle once the destructor has run.
        std::shared_ptr<bool> lives = alive.lock();
        if (!lives || !*lives) return;
        cancel();
        if (action) action();
    });
}

}  // namespace neska
