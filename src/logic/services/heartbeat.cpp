/*
 * Runs a thread that calls touch once per interval until the object is destroyed, opening the
 * worker's environment at the first beat that manages it.
 */
#include "logic/services/heartbeat.h"

#include <utility>

#include "base/services/log_service.h"
#include "base/tools/signal_stack.h"
#include "store/services/sqlite_service.h"
#include "store/services/store/sync_and_store_service.h"

namespace neska {

Heartbeat::Heartbeat(IsolateArgs env, std::function<std::chrono::milliseconds()> interval,
                     std::function<std::string()> touch, std::string who)
    : env_(std::move(env)),
      interval_(std::move(interval)),
      touch_(std::move(touch)),
      who_(std::move(who)),
      thread_([this] { beat(); }) {}

Heartbeat::~Heartbeat() {
    {
        // Set under the mutex, so that beat cannot miss the wake-up between testing stop_ and
        // falling asleep.
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void Heartbeat::beat() {
    SignalStack::ensureForThisThread();
    // A folder busy with the job's own writes may refuse the first opening: try again at the
    // next beat rather than leave the run without a heartbeat.
    bool open = false;
    std::unique_lock lock(mutex_);
    // A timeout answers false and gives a beat, so the first stamp comes one interval after the
    // start; stop_ ends the loop.
    while (!wake_.wait_for(lock, interval_(), [this] { return stop_; })) {
        // Released during the stamp, so that the destructor can set stop_ meanwhile; its join
        // still waits for the stamp to end.
        lock.unlock();
        if (!open) {
            const std::string error = IsolateTools::restoreEnvironmentFromArgs(env_);
            open = error.empty();
            if (!open) LogService::error("Heartbeat of " + who_ + " cannot start:\n" + error);
        }
        if (open) {
            const std::string e = touch_();
            if (!e.empty()) LogService::error("Heartbeat of " + who_ + ": " + e);
        }
        lock.lock();
    }
    lock.unlock();
    if (open) SqliteService::close();
    if (open) SyncAndStoreService::close();
}

}  // namespace neska
