#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/tools/date_time.h"
#include "base/tools/result.h"

namespace neska {

struct AdminLog;

// Local store of the administration log: one entry per distinct message of the day, with a
// repeat count, and the highest level saved since the user last looked (per thread, not stored).
//
// An entry asked for while a transaction is open on this thread (a unit of work, a store's
// batch) is kept and stored once the transaction has ended, committed or rolled back: rolling
// back the work must not roll back the log of its failure.
//
// A repeat of an entry this process already knows (same engine, folder, level and message, of
// today, not seen since) is counted in memory, process-wide, and the counts are added to their
// entries in one write transaction about a second later (by the next line logged a second on,
// by the program's timer: startCountTimer), before every read below, before a backup or restore,
// and at logout (flushCountsSync): a reader never sees a count behind, and a crash loses at most the
// last second's repeats.
//
// The store never logs an entry's own text: a log line may hold what must not be written twice.
// A failing store is reported by the engine's own lines in the daily log and never handed back
// to this log (the log service and this class both stop the feedback).
class AdminLogLDAO {
public:
    // The listeners of one thread (opaque).
    struct Listeners;

    // Stores the entry, or raises the count of the entry with the same level and message made
    // today and not yet seen. "" when stored; else the store's error. Inside a transaction the
    // entry waits for its end and "" means it was accepted.
    [[nodiscard]] static std::string saveOrUpdateCountSync(const AdminLog& entry);
    // Writes the repeats counted in memory for this thread's folder and engine, in one write
    // transaction; "" (also when there are none, or inside a transaction, where nothing is
    // written) or the store's error, the counts then kept for the next write.
    [[nodiscard]] static std::string flushCountsSync();
    // Writes them every second from now on, on the installed timer host's thread (the window
    // thread), whose folder is the session's; once per host.
    static void startCountTimer();
    // Stamps and stores the entry as it is; a stored entry raises the highest unseen level.
    [[nodiscard]] static std::string justSaveSync(AdminLog& entry);
    // Modified now and by the session's user; created likewise when not set yet.
    static void updateTimeStamp(AdminLog& entry);

    static Result<std::optional<AdminLog>> get(int64_t id);
    // A page of entries, newest first: that deleted flag, at least minLevel, created at or after
    // fromDate when given, the search text in the message when not empty (ASCII letters in either
    // case), and with onlyUnseen only those after the last one seen. count 0: all.
    static Result<std::vector<AdminLog>> getList(const std::optional<DateTime>& fromDate, int64_t count,
                                                 const std::string& search, bool isDeleted, int64_t minLevel,
                                                 int64_t offset, bool onlyUnseen);
    // The highest id, 0 when the log is empty.
    static Result<int64_t> getLastId();

    // The level falls to 0; a lastId other than 0 becomes the last id seen. "" or the setting's
    // error.
    [[nodiscard]] static std::string markAllAsSeen(int64_t lastId);
    // Every entry removed, the last id seen back to 0 and the level to 0. "" or the error of the
    // store or of the setting (a failed delete leaves the marker and the level as they were).
    [[nodiscard]] static std::string deleteAllSync();

    // The highest level saved on this thread since the last markAllAsSeen or deleteAllSync.
    static int64_t getHighestLevelNotSeen();

    // Unsubscribes when destroyed or reset; use it on the thread that subscribed.
    class Subscription {
    public:
        Subscription() = default;
        Subscription(Subscription&& other) noexcept;
        Subscription& operator=(Subscription&& other) noexcept;
        Subscription(const Subscription&) = delete;
        Subscription& operator=(const Subscription&) = delete;
        ~Subscription();
        void reset();

    private:
        friend class AdminLogLDAO;
        Subscription(std::weak_ptr<Listeners> listeners, uint64_t id) : listeners_(std::move(listeners)), id_(id) {}
        std::weak_ptr<Listeners> listeners_;
        uint64_t id_ = 0;
    };
    // The listener receives the highest unseen level of this thread after each stored entry and
    // after each reset to 0 (also when it did not change); never inside a store transaction.
    [[nodiscard]] static Subscription subscribeHighestLevelNotSeen(std::function<void(int64_t level)> listener);

    // Drops what this thread worked out from the folder (the first id of the day) and the
    // entries known to take repeats (the counts not written yet stay).
    static void clearCache();

    // Test seams: what stores one entry in place of the table store (an empty function restores
    // it); the clock of the stamps and of "today" (an empty function restores the real one);
    // and the state of a fresh thread (level 0, nothing worked out, no repeat counted in memory;
    // listeners stay).
    static void setStoreForTest(std::function<void(const AdminLog&)> store);
    static void setClockForTest(std::function<DateTime()> now);
    static void resetStateForTest();
};

}  // namespace neska
