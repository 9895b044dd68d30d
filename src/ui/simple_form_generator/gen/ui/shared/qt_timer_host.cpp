/*
 * Runs periodic callbacks on QTimers that belong to one context object, and moves each start and
 * cancel to that object's thread, so the timer map needs no lock.
 */
#include "ui/simple_form_generator/gen/ui/shared/qt_timer_host.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QThread>
#include <QTimer>

namespace neska {

QtTimerHost::QtTimerHost() : context_(new QObject()) {}

QtTimerHost::~QtTimerHost() { delete context_; }

int64_t QtTimerHost::nowMs() { return QDateTime::currentMSecsSinceEpoch(); }

void QtTimerHost::onMainThread(std::function<void()> work) {
    if (QThread::currentThread() == context_->thread()) {
        work();
        return;
    }
    QMetaObject::invokeMethod(context_, std::move(work), Qt::QueuedConnection);
}

int64_t QtTimerHost::startPeriodic(int64_t periodMs, std::function<void()> tick) {
    // Taken before the timer exists, so a caller on another thread gets its id without waiting.
    const int64_t id = ++nextId_;
    onMainThread([this, id, periodMs, tick = std::move(tick)]() mutable {
        auto* timer = new QTimer(context_);
        timer->setInterval(static_cast<int>(periodMs));
        QObject::connect(timer, &QTimer::timeout, [tick = std::move(tick)] { tick(); });
        timer->start();
        timers_[id] = timer;
    });
    return id;
}

void QtTimerHost::cancel(int64_t id) {
    onMainThread([this, id] {
        auto it = timers_.find(id);
        if (it == timers_.end()) return;
        it->second->stop();
        // A tick may cancel its own timer; deleting it at once would destroy the callback while it
        // runs.
        it->second->deleteLater();
        timers_.erase(it);
    });
}

}  // namespace neska
