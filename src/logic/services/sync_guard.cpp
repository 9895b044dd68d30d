/*
 * Keeps synchronisation runs of one process apart and carries their background work. SyncGuard
 * holds a set of keys in use, and a Lease removes its key when it is destroyed. SyncWorkers starts
 * a run's worker with that lease, and SyncRunWatch times the run and writes its ending. The cancel
 * flags link them: cancelAll sets the flags, the work polls them, and each worker hands its flag
 * back as its last step.
 */
#include "logic/services/sync_guard.h"

#include <chrono>
#include <mutex>
#include <set>

#include "base/services/background_worker.h"
#include "base/services/file_tools.h"
#include "base/services/http_client.h"
#include "base/services/internet_service.h"
#include "base/services/log_service.h"
#include "base/services/session_service.h"
#include "base/services/translation_service.h"
#include "base/tools/ignore_error.h"
#include "logic/services/heartbeat.h"
#include "store/dao_client/synchronization_ldao.h"
#include "store/services/sqlite_service.h"
#include "store/services/store/sync_and_store_service.h"

namespace neska {

namespace {
std::mutex& syncGuardMutex() {
    static std::mutex m;
    return m;
}
// Read or changed only with syncGuardMutex held.
std::set<std::string>& syncGuardHeldKeys() {
    static std::set<std::string> keys;
    return keys;
}
}  // namespace

// Takes the mutex itself, so the last handle must not be dropped by a thread that already holds
// it.
SyncGuard::Lease::~Lease() {
    std::lock_guard lock(syncGuardMutex());
    syncGuardHeldKeys().erase(key_);
}

std::shared_ptr<const SyncGuard::Lease> SyncGuard::tryAcquire(const std::string& key) {
    std::lock_guard lock(syncGuardMutex());
    // The insert is test and claim in one step: a key already in the set gives null.
    if (!syncGuardHeldKeys().insert(key).second) return nullptr;
    return std::make_shared<const Lease>(key);
}

// The answer may be outdated once the lock is gone; to claim a folder, use tryAcquire.
bool SyncGuard::isHeld(const std::string& key) {
    std::lock_guard lock(syncGuardMutex());
    return syncGuardHeldKeys().count(key) > 0;
}

std::string SyncGuard::folderKey() {
    const std::string name = SessionService::dbName();
    // Normalised so that two spellings of a path, such as "a/./x.db" and "a/x.db", give one key.
    return (FileTools::getDbDir(name) / (name + ".db")).lexically_normal().string();
}

int64_t SyncRunWatch::elapsed() const {
    // The steady clock is not moved by changes to the system time.
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started_).count();
}

void SyncRunWatch::endCancelled(Synchronization& run, const std::string& who, const std::string& message) const {
    run.errorMessage = message;
    LogService::info(who + " run " + std::to_string(run.id) + " cancelled");
    // Logged by the store; the run goes on from its record in memory.
    ignoreError(SynchronizationLDAO::endSync(run, 4, elapsed()));
}

// With table errors "", "timeout", "refused", the run takes "timeout", the second table then reads
// "error" and the third keeps "refused".
void SyncRunWatch::endFailed(Synchronization& run) const {
    if (run.errorMessage.empty()) {
        for (SyncTable& entry : run.tables) {
            if (entry.errorMessage.empty()) continue;
            run.errorMessage = entry.errorMessage;
            entry.errorMessage = TS::l("2470^error");
            break;
        }
    }
    // Logged by the store; the run goes on from its record in memory.
    ignoreError(SynchronizationLDAO::endSync(run, 3, elapsed()));
}

std::shared_ptr<std::atomic<bool>> SyncWorkers::started() {
    auto flag = std::make_shared<std::atomic<bool>>(false);
    std::lock_guard lock(mutex_);
    flags_.push_back(flag);
    return flag;
}

// Finds the flag by pointer identity, then wakes cancelAll once the lock is released.
void SyncWorkers::ended(const std::shared_ptr<std::atomic<bool>>& flag) {
    {
        std::lock_guard lock(mutex_);
        std::erase(flags_, flag);
    }
    ended_.notify_all();
}

void SyncWorkers::start(IsolateArgs env, Synchronization run, std::shared_ptr<const SyncGuard::Lease> lease,
                        Steps steps) {
    // Registered before the worker starts, so a cancelAll that comes in between already reaches
    // it.
    std::shared_ptr<std::atomic<bool>> flag = started();
    // The closure owns copies of the run, the lease and the flag, which keeps the raw flag
    // pointers below valid. It also holds this, so the SyncWorkers object must outlive its
    // workers.
    BackgroundWorker::start(what_, [this, env, run, lease, steps = std::move(steps), flag]() mutable {
        // Every request of the run watches its cancel flag: a cancel or a logout does not wait
        // for a slow server.
        const HttpClient::CancelScope cancelRequests(flag.get());
        // Comes before the work, which needs the session and connection set up here.
        const std::string restoreError = IsolateTools::restoreEnvironmentFromArgs(env);
        if (!restoreError.empty()) {
            run.errorMessage = steps.restoreFailure(restoreError);
            // Logged by the store; the run goes on from its record in memory.
            ignoreError(SynchronizationLDAO::endSync(run, 3));
        } else if (InternetService::isApiAvailable()) {
            const int64_t runId = run.id;
            // Lives through the call of work below; it captures the id alone, as the work changes
            // the run.
            Heartbeat heartbeat(
                env, steps.heartbeat, [runId] { return SynchronizationLDAO::touchSync(runId); },
                what_ + " run " + std::to_string(runId));
            steps.work(run, flag.get());
        } else {
            run.errorMessage = TS::l("2469^Cloud server is not available. Check your internet connection.");
            // Logged by the store; the run goes on from its record in memory.
            ignoreError(SynchronizationLDAO::endSync(run, 3));
        }
        // The order counts: connections close before the lease frees the folder for another run,
        // and the flag goes last, so whoever waits in cancelAll finds both done.
        SqliteService::close();
        SyncAndStoreService::close();
        lease.reset();
        ended(flag);
    });
}

void SyncWorkers::cancelAll() {
    std::unique_lock lock(mutex_);
    if (flags_.empty()) return;
    for (auto& flag : flags_) flag->store(true);
    // The wait releases the mutex, which ended() needs to take the flags out.
    if (!ended_.wait_for(lock, std::chrono::seconds(120), [&] { return flags_.empty(); }))
        LogService::warning("An " + what_ + " run did not end after its cancel");
}

}  // namespace neska
