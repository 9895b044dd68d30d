/*
 * Runs periodic callbacks on QTimers that have no parent: the map owns them until cancel or the
 * destructor.
 */
#include "main/qt_timer_host.h"

#include <QDateTime>
#include <QTimer>

namespace neska {

QtTimerHost::~QtTimerHost() {
    for (auto& [id, timer] : timers_) delete timer;
}

int64_t QtTimerHost::nowMs() { return QDateTime::currentMSecsSinceEpoch(); }

int64_t QtTimerHost::startPeriodic(int64_t periodMs, std::function<void()> tick) {
    auto* timer = new QTimer();
    timer->setInterval(static_cast<int>(periodMs));
    QObject::connect(timer, &QTimer::timeout, [tick = std::move(tick)] { tick(); });
    timer->start();
    timers_[++nextId_] = timer;
    return nextId_;
}

void QtTimerHost::cancel(int64_t id) {
    auto it = timers_.find(id);
    if (it == timers_.end()) return;
    it->second->stop();
    // Deferred because a tick may cancel its own timer; erasing the entry keeps the destructor
    // from deleting it again.
    it->second->deleteLater();
    timers_.erase(it);
}

}  // namespace neska
