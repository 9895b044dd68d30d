#include "store/services/wal_checkpointer.h"

#include <sqlite3.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "base/tools/signal_stack.h"

namespace neska {

namespace {

// What the last checkpoint of a file left: the log it ran on (its salt, which a restart of the
// log changes) and how many of its pages are in the database file.
struct LastRun {
    std::string path;
    uint64_t salt = 0;
    int backfilled = 0;
};

// The thread and what it was asked for: the files' paths, each once, in the order asked. Each
// thread whose connections commit has its own (a worker thread's ends with it), as every other
// mutable state of the store is its thread's.
struct CheckpointWorker {
    std::mutex mutex;
    // A request, the end of the last hold, or the end.
    std::condition_variable wake;
    // A checkpoint finished, or the end.
    std::condition_variable settled;
    std::vector<std::string> pending;
    int holds = 0;
    bool running = false;
    bool stopping = false;
    std::thread thread;
    LastRun last;
    // The checkpoints the thread ran.
    uint64_t runs = 0;
    // Whether the thread runs with an alternate signal stack, as every thread of the program does.
    bool signalStack = false;
    ~CheckpointWorker();
    bool request(std::string path);
    void run();
};

// Set once this thread's worker is gone at the thread's end: a commit after it checkpoints itself.
thread_local bool checkpointWorkerGone = false;

CheckpointWorker& checkpointWorker() {
    thread_local CheckpointWorker w;
    return w;
}

CheckpointWorker::~CheckpointWorker() {
    checkpointWorkerGone = true;
    {
        std::lock_guard lock(mutex);
        stopping = true;
    }
    wake.notify_all();
    settled.notify_all();
    if (thread.joinable()) thread.join();
}

bool CheckpointWorker::request(std::string path) {
    std::lock_guard lock(mutex);
    if (stopping) return false;
    if (!thread.joinable()) {
        try {
            thread = std::thread([this] { run(); });
        } catch (const std::system_error&) {
            return false;
        }
    }
    if (std::find(pending.begin(), pending.end(), path) == pending.end()) pending.push_back(std::move(path));
    wake.notify_one();
    return true;
}

// The salt of the connection's log (0 when it cannot be read): the same salt, the same log.
uint64_t logSalt(sqlite3* db, const char* schema) {
    sqlite3_file* log = nullptr;
    if (sqlite3_file_control(db, schema, SQLITE_FCNTL_JOURNAL_POINTER, &log) != SQLITE_OK || !log || !log->pMethods)
        return 0;
    unsigned char header[24] = {};
    if (log->pMethods->xRead(log, header, sizeof header, 0) != SQLITE_OK) return 0;
    uint64_t salt = 0;
    for (int i = 16; i < 24; ++i) salt = salt << 8 | header[i];
    return salt;
}

// The engine's passive checkpoint of the file, on a connection of its own that writes nothing
// else and leaves the file again at once (the last to leave a file merges its log, as a close
// does); a file that is gone, locked or not a database is left as it is. What it left, or nothing.
std::optional<LastRun> runCheckpoint(const std::string& path) {
    sqlite3* db = nullptr;
    std::optional<LastRun> done;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK) {
        // The folders' level: the log synced before its pages are copied, the database file after.
        sqlite3_exec(db, "PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr);
        // A new connection knows the file keeps a log once it has read the file's header.
        sqlite3_exec(db, "PRAGMA schema_version", nullptr, nullptr, nullptr);
        const uint64_t salt = logSalt(db, "main");
        int log = 0;
        int backfilled = 0;
        if (sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &log, &backfilled) == SQLITE_OK &&
            salt != 0 && logSalt(db, "main") == salt)
            done = LastRun{path, salt, backfilled};
    }
    // Also frees the handle of a failed open.
    sqlite3_close_v2(db);
    return done;
}

void CheckpointWorker::run() {
    // A fatal signal in the engine's checkpoint is still reported with the thread's stack.
    const bool stack = SignalStack::ensureForThisThread();
    std::unique_lock lock(mutex);
    signalStack = stack;
    for (;;) {
        wake.wait(lock, [this] { return stopping || (holds == 0 && !pending.empty()); });
        if (stopping) break;
        const std::string path = std::move(pending.front());
        pending.erase(pending.begin());
        running = true;
        lock.unlock();
        std::optional<LastRun> done = runCheckpoint(path);
        lock.lock();
        running = false;
        if (done) last = std::move(*done);
        ++runs;
        settled.notify_all();
    }
}

// The pages the thread's last checkpoint of this log left to copy, when it is still that log.
std::optional<int> leftByLastRun(const char* path, uint64_t salt, int frames) {
    if (checkpointWorkerGone || salt == 0) return std::nullopt;
    CheckpointWorker& w = checkpointWorker();
    std::lock_guard lock(w.mutex);
    if (w.last.salt != salt || w.last.path != path || w.last.backfilled > frames) return std::nullopt;
    return frames - w.last.backfilled;
}

void forgetLastRun() {
    if (checkpointWorkerGone) return;
    CheckpointWorker& w = checkpointWorker();
    std::lock_guard lock(w.mutex);
    w.last = LastRun{};
}

bool requestCheckpoint(const char* path) {
    if (checkpointWorkerGone) return false;
    return checkpointWorker().request(path);
}

// Called by the engine after each commit, with the log's length in pages. The log starts again
// from its beginning at the first write after a checkpoint that copied all of it; while commits
// follow each other closer than the thread's checkpoints, those copy most of it and the commit
// that finds only a few pages left copies them itself, so that the log can start again.
int onWalCommit(void*, sqlite3* db, const char* schema, int frames) {
    if (frames < WalCheckpointer::kFrames) return SQLITE_OK;
    // A file without a path (a memory database) is checkpointed by its commit.
    if (const char* path = sqlite3_db_filename(db, schema); path && *path) {
        const std::optional<int> left = leftByLastRun(path, logSalt(db, schema), frames);
        if (left && *left <= WalCheckpointer::kLeftFrames) forgetLastRun();
        else if (frames < WalCheckpointer::kInlineFrames && requestCheckpoint(path)) return SQLITE_OK;
    }
    sqlite3_wal_checkpoint_v2(db, schema, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    return SQLITE_OK;
}

}  // namespace

void WalCheckpointer::install(sqlite3* db) { sqlite3_wal_hook(db, &onWalCommit, nullptr); }

WalCheckpointer::Hold::Hold() {
    if (checkpointWorkerGone) return;
    CheckpointWorker& w = checkpointWorker();
    std::unique_lock lock(w.mutex);
    ++w.holds;
    w.pending.clear();
    w.settled.wait(lock, [&w] { return !w.running || w.stopping; });
    w.last = LastRun{};
}

WalCheckpointer::Hold::~Hold() {
    if (checkpointWorkerGone) return;
    CheckpointWorker& w = checkpointWorker();
    {
        std::lock_guard lock(w.mutex);
        --w.holds;
    }
    w.wake.notify_all();
}

void WalCheckpointer::awaitIdle() {
    if (checkpointWorkerGone) return;
    CheckpointWorker& w = checkpointWorker();
    std::unique_lock lock(w.mutex);
    w.settled.wait(lock, [&w] { return w.stopping || !w.thread.joinable() || (!w.running && w.pending.empty()); });
}

uint64_t WalCheckpointer::runCount() {
    if (checkpointWorkerGone) return 0;
    CheckpointWorker& w = checkpointWorker();
    std::lock_guard lock(w.mutex);
    return w.runs;
}

bool WalCheckpointer::threadHasSignalStack() {
    if (checkpointWorkerGone) return false;
    CheckpointWorker& w = checkpointWorker();
    std::lock_guard lock(w.mutex);
    return w.signalStack;
}

}  // namespace neska
