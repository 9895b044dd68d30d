#include "base/services/background_worker.h"

#include <list>
#include <mutex>
#include <thread>
#include <utility>

#include "base/services/log_service.h"
#include "base/tools/signal_stack.h"
#include "base/tools/stack_trace.h"

namespace neska {

namespace {

struct WorkerThread {
    std::thread thread;
    bool done = false;
};

struct WorkerRegistry {
    std::mutex mutex;
    std::list<WorkerThread> workers;

    // A thread left unjoined at exit would end the program abruptly.
    ~WorkerRegistry() { BackgroundWorker::waitAll(); }
};

WorkerRegistry& registry() {
    static WorkerRegistry r;
    return r;
}

void runGuarded(const std::string& name, const std::function<void()>& work) {
    try {
        work();
    } catch (const std::exception& e) {
        LogService::exception("Background worker " + name + " failed: " + e.what(), currentStackTrace());
    } catch (...) {
        LogService::exception("Background worker " + name + " failed with an unknown error", currentStackTrace());
    }
}

}  // namespace

void BackgroundWorker::start(const std::string& name, std::function<void()> work) {
    auto& r = registry();
    std::list<WorkerThread> finished;
    std::lock_guard lock(r.mutex);
    // Threads that have ended are joined here, so the list holds only live ones.
    for (auto it = r.workers.begin(); it != r.workers.end();) {
        auto next = std::next(it);
        if (it->done) finished.splice(finished.end(), r.workers, it);
        it = next;
    }
    auto& slot = r.workers.emplace_back();
    WorkerThread* self = &slot;
    slot.thread = std::thread([name, work = std::move(work), self] {
        // A worker that overflows its stack still gets its crash report.
        SignalStack::ensureForThisThread();
        runGuarded(name, work);
        std::lock_guard doneLock(registry().mutex);
        self->done = true;
    });
    for (auto& w : finished) w.thread.join();
}

void BackgroundWorker::waitAll() {
    auto& r = registry();
    for (;;) {
        std::list<WorkerThread> batch;
        {
            std::lock_guard lock(r.mutex);
            if (r.workers.empty()) return;
            batch.splice(batch.end(), r.workers);
        }
        for (auto& w : batch)
            if (w.thread.joinable()) w.thread.join();
    }
}

size_t BackgroundWorker::runningCount() {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    size_t n = 0;
    for (const auto& w : r.workers)
        if (!w.done) ++n;
    return n;
}

}  // namespace neska
