#include "base/services/timer_host.h"

#include <mutex>

namespace neska {

namespace {
std::mutex& timerHostMutex() {
    static std::mutex m;
    return m;
}
std::shared_ptr<TimerHost>& hostSlot() {
    static std::shared_ptr<TimerHost> host;
    return host;
}
}  // namespace

void TimerHost::install(std::shared_ptr<TimerHost> host) {
    std::lock_guard lock(timerHostMutex());
    hostSlot() = std::move(host);
}

std::shared_ptr<TimerHost> TimerHost::installed() {
    std::lock_guard lock(timerHostMutex());
    return hostSlot();
}

}  // namespace neska
