#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "logic/services/isolate_tools.h"
#include "model/om_client/synchronization.h"

namespace neska {

// One synchronisation run at a time per folder in this process, whatever the stored run records
// say: the run holds its folder's lease from its decision to its end.
class SyncGuard {
public:
    // Released when the last copy of the handle goes.
    class Lease {
    public:
        explicit Lease(std::string key) : key_(std::move(key)) {}
        ~Lease();
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        const std::string& key() const { return key_; }

    private:
        std::string key_;
    };

    // The folder's lease; none when another run holds it.
    static std::shared_ptr<const Lease> tryAcquire(const std::string& key);
    static bool isHeld(const std::string& key);
    // The key of the session's folder: its database file.
    static std::string folderKey();
};

// The clock and cancel flag of one run's work, and the endings that imports and exports share.
class SyncRunWatch {
public:
    explicit SyncRunWatch(const std::atomic<bool>* cancelled)
        : started_(std::chrono::steady_clock::now()), cancelled_(cancelled) {}

    // Milliseconds since the watch was made.
    int64_t elapsed() const;
    bool isCancelled() const { return cancelled_ && cancelled_->load(); }
    // Ends the run cancelled (status 4) with that message; who names the run in the log ("Import").
    void endCancelled(Synchronization& run, const std::string& who, const std::string& message) const;
    // Ends the run failed (status 3). A run without an error of its own takes its first table's,
    // and that table then just says "error".
    void endFailed(Synchronization& run) const;

private:
    std::chrono::steady_clock::time_point started_;
    const std::atomic<bool>* cancelled_;
};

// The running workers of one kind of run (imports, exports), so that a logout can stop them and
// wait for their end.
class SyncWorkers {
public:
    explicit SyncWorkers(std::string what) : what_(std::move(what)) {}

    // What a run's worker does beside the frame every run shares.
    struct Steps {
        std::function<std::chrono::milliseconds()> heartbeat;           // the interval of the run's stamps
        std::function<std::string(const std::string&)> restoreFailure;  // the run's error from that of the restore
        std::function<void(Synchronization&, const std::atomic<bool>*)> work;
    };
    // Starts the run's worker: its own session and connection from env, the server checked, the
    // run stamped while work goes on, the folder's lease held to the end. A run that cannot start
    // its work ends failed (status 3).
    void start(IsolateArgs env, Synchronization run, std::shared_ptr<const SyncGuard::Lease> lease, Steps steps);

    // The cancel flag of a worker about to start; the worker hands it back with ended().
    std::shared_ptr<std::atomic<bool>> started();
    void ended(const std::shared_ptr<std::atomic<bool>>& flag);
    // Sets every running worker's flag and waits for them (a request in flight ends within about
    // a second; after 120 s a warning is logged).
    void cancelAll();

private:
    std::string what_;
    std::mutex mutex_;
    std::condition_variable ended_;
    std::vector<std::shared_ptr<std::atomic<bool>>> flags_;
};

}  // namespace neska
