/*
 * Decides when a periodic run is due, using the clock and ticks of the installed timer host.
 * start() cancels an earlier timer and sets the reference time, so the first run waits about one
 * period. due() measures from that time and moves it forward when it answers true.
 */
#include "logic/services/sync_timer.h"

#include "base/services/log_service.h"
#include "logic/services/settings_service.h"

namespace neska {

void SyncTimer::start(int64_t periodSeconds, std::function<void()> tick) {
    stop();
    std::shared_ptr<TimerHost> host = TimerHost::installed();
    if (!host) {
        if (!noHostLogged_) LogService::info("No timer host: no " + what_ + " timer");
        noHostLogged_ = true;
        return;
    }
    host_ = host;
    lastTimeMs_ = host->nowMs();
    id_ = host->startPeriodic(periodSeconds * 1000, std::move(tick));
}

void SyncTimer::stop() {
    if (host_ && id_ != 0) host_->cancel(id_);
    host_.reset();
    id_ = 0;
}

bool SyncTimer::due() {
    std::shared_ptr<TimerHost> host = host_ ? host_ : TimerHost::installed();
    if (!host) return false;
    const int64_t now = host->nowMs();
    if (!lastTimeMs_) lastTimeMs_ = now;
    const int64_t elapsed = (now - *lastTimeMs_) / 1000;
    const int64_t period = SettingsService::getSyncFrequency();
    std::string label = what_;
    if (!label.empty()) label[0] = static_cast<char>(label[0] - 'a' + 'A');
    LogService::info("");
    LogService::info("******* " + label + " all (timer: " + std::to_string(elapsed) + " s / " + std::to_string(period) +
                     " s) **********");
    // A period of 0 turns the runs off. The 5 seconds tolerate an early tick: with a period of
    // 600, 595 elapsed seconds are enough and 594 are not.
    if (period == 0 || elapsed < period - 5) return false;
    lastTimeMs_ = now;
    return true;
}

void SyncTimer::resetForTest() {
    stop();
    lastTimeMs_.reset();
}

}  // namespace neska
