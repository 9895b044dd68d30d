#include "store/dao_client/admin_log_ldao.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <exception>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "base/services/folder_hooks.h"
#include "base/services/log_service.h"
#include "base/services/session_service.h"
#include "base/services/timer_host.h"
#include "base/tools/ignore_error.h"
#include "base/tools/string_tools.h"
#include "model/om_api/admin_log.h"
#include "store/dao_client/table_ldao.h"
#include "store/dao_client/unit_of_work.h"
#include "store/dao_sqlite/admin_log_sdao.h"
#include "store/objectdb_dao/admin_log_idao.h"
#include "store/objectdb_dao/object_db.h"
#include "store/services/sqlite_service.h"

namespace neska {

struct AdminLogLDAO::Listeners {
    uint64_t nextId = 1;
    std::vector<std::pair<uint64_t, std::function<void(int64_t)>>> entries;
};

namespace {

constexpr const char* kAdminLogLastIdSeen = "admin_log_last_id_seen";
constexpr const char* kAdminLogBusy = "AdminLogLDAO: an entry is being stored";

struct AdminLogOps : TableLDAO<AdminLogOps, AdminLog, AdminLogSDAO, AdminLogIDAO> {
    static constexpr const char* kClassName = "AdminLogLDAO";
};

// Per thread, like every worker's own copy of the log.
struct AdminLogState {
    int64_t highestLevelNotSeen = 0;
    // The first id of the day it was worked out for (yyyymmdd); 0 while that day has no entry.
    int firstIdDay = 0;
    int64_t firstIdToday = 0;
    // Set while an entry is stored, so that a line the store itself logs does not feed back.
    bool storing = false;
    std::function<DateTime()> clock;
    std::function<void(const AdminLog&)> storeForTest;
};
thread_local AdminLogState adminLogState;
thread_local std::shared_ptr<AdminLogLDAO::Listeners> adminLogListeners;

DateTime adminLogNow() {
    if (adminLogState.clock) return adminLogState.clock().toLocal();
    return DateTime::now();
}

int adminLogDayKey(const DateTime& localTime) {
    return localTime.year() * 10000 + localTime.month() * 100 + localTime.day();
}

int64_t adminLogIdOf(const DynValue& v) {
    if (v.isInt()) return v.asInt();
    if (v.isDouble() && std::isfinite(v.asDouble())) return static_cast<int64_t>(v.asDouble());
    return 0;
}

void adminLogNotifyNow() {
    if (!adminLogListeners) return;
    const int64_t level = adminLogState.highestLevelNotSeen;
    // A listener may subscribe or unsubscribe others: only those still subscribed are called.
    const auto snapshot = adminLogListeners->entries;
    for (const auto& [id, listener] : snapshot) {
        if (!adminLogListeners) return;
        const auto& now = adminLogListeners->entries;
        if (std::none_of(now.begin(), now.end(), [id = id](const auto& e) { return e.first == id; })) continue;
        try {
            listener(level);
        } catch (const std::exception& e) {
            LogService::debugPrint(std::string("AdminLogLDAO: a level listener failed: ") + e.what(), 5);
        } catch (...) {
            LogService::debugPrint("AdminLogLDAO: a level listener failed", 5);
        }
    }
}

// Runs action once the transactions of this thread on either engine have ended, committed or
// rolled back (at once outside them).
void adminLogAfterTransactions(std::function<void()> action) {
    if (SqliteService::inTransaction()) {
        SqliteService::afterTransaction([action = std::move(action)] { adminLogAfterTransactions(action); });
        return;
    }
    if (ObjectDb::inWriteTransaction()) {
        ObjectDb::afterWriteEnds([action = std::move(action)] { adminLogAfterTransactions(action); });
        return;
    }
    action();
}

// Listeners never run inside a store transaction: they may read or write the store themselves.
void adminLogNotify() { adminLogAfterTransactions([] { adminLogNotifyNow(); }); }

// The outermost store of this thread holds the flag, and leaves the engine's last error as it
// found it: a line logged between a failed read and the caller's look at that error must not
// change it.
class AdminLogStoring {
public:
    AdminLogStoring() : outer_(!adminLogState.storing), keptError_(SqliteService::lastError) {
        adminLogState.storing = true;
    }
    ~AdminLogStoring() {
        SqliteService::lastError = keptError_;
        if (outer_) adminLogState.storing = false;
    }
    AdminLogStoring(const AdminLogStoring&) = delete;
    AdminLogStoring& operator=(const AdminLogStoring&) = delete;

private:
    bool outer_;
    std::string keptError_;
};

// The first id of today, 0 when today has no entry: worked out again on a new day, and while
// today has none (so that a new day's repeats never fold into an older entry).
template <typename Store>
Result<int64_t> adminLogFirstIdToday(const Store& store) {
    const DateTime now = adminLogNow();
    const int day = adminLogDayKey(now);
    if (adminLogState.firstIdDay == day && adminLogState.firstIdToday > 0) return adminLogState.firstIdToday;
    Result<int64_t> first = store.getFirstIdFromDateSync(now.startOfDay());
    if (!first.ok()) return first;
    if (adminLogState.firstIdDay != day || adminLogState.firstIdToday != first.value())
        LogService::debugPrint("AdminLogLDAO.justSaveSync: _firstIdToday = " + std::to_string(first.value()));
    adminLogState.firstIdDay = day;
    adminLogState.firstIdToday = first.value();
    return first;
}

// The last id the user has seen; a failed read counts as 0 (today's entries may then take
// repeats).
int64_t adminLogLastIdSeenForSave() {
    Result<DynValue> seen = FolderHooks::readSettingIsolate(kAdminLogLastIdSeen, DynValue(0));
    if (!seen.ok()) {
        LogService::debugPrint("AdminLogLDAO.saveOrUpdateCountSync: Error getting lastIdSeen: " + seen.error(), 5);
        return 0;
    }
    return adminLogIdOf(seen.value());
}

// A stored entry raises the level, and the listeners are told.
void adminLogStored(const AdminLog& entry) {
    if (entry.level > adminLogState.highestLevelNotSeen) {
        adminLogState.highestLevelNotSeen = entry.level;
        LogService::debugPrint("AdminLogLDAO.justSaveSync: _highestLevelNotSeen = " +
                               std::to_string(adminLogState.highestLevelNotSeen));
    }
    adminLogNotify();
}

// --- Repeats of known entries, counted in memory and written together ---
//
// The first occurrence of a message, and a repeat whose entry this process does not know yet,
// are looked for and written at once (below). A repeat of an entry the process knows (same
// engine, folder, level and message, of the same day, not seen since) only raises a count kept
// here, process-wide for every thread; the counts are added to their entries in one write
// transaction at most about a second later (by the logging thread's next line, by the timer on
// the window thread), before every read of the log through this class, and at logout. Each
// write adds what was counted to the count it reads in its transaction, so that other threads'
// or processes' writes in between are kept. A crash loses at most the last second's repeats.

constexpr auto kAdminLogCountDelay = std::chrono::milliseconds(1000);
constexpr int64_t kAdminLogTimerMs = 1000;

// The engine and folder of a thread's log.
using AdminLogGroup = std::pair<bool, std::string>;

struct AdminLogKnown {
    int64_t id = 0;
    int day = 0;
    int64_t createdSecond = 0;
};

struct AdminLogPending {
    int64_t count = 0;
    int64_t level = 0;
    std::string message;
    int64_t createdSecond = 0;
    DateTime modified;
    std::string modifiedBy;
};

struct AdminLogCounts {
    std::mutex mutex;
    // (group, level, message) -> the entry that takes the repeats.
    std::map<std::tuple<AdminLogGroup, int64_t, std::string>, AdminLogKnown> known;
    // (group, id) -> the repeats not written yet.
    std::map<std::pair<AdminLogGroup, int64_t>, AdminLogPending> pending;
    // When the oldest repeat not written yet of each group was counted.
    std::map<AdminLogGroup, std::chrono::steady_clock::time_point> since;
    // The host whose timer writes the counts (none started yet).
    std::weak_ptr<TimerHost> timerHost;
};

// Never destroyed: the timer may tick while the program ends.
AdminLogCounts& adminLogCounts() {
    static auto* counts = new AdminLogCounts;
    return *counts;
}

// The second the entry was created in: with its id, level and message it tells the entry from
// one of a folder made again under the same name, or of a file put back in place.
int64_t adminLogCreatedSecond(const AdminLog& entry) {
    if (!entry.created) return std::numeric_limits<int64_t>::min();
    const int64_t ms = entry.created->millisecondsSinceEpoch();
    return ms / 1000 - (ms % 1000 < 0 ? 1 : 0);
}

AdminLogGroup adminLogGroup() { return {SessionService::isSqlite(), SqliteService::dbName()}; }

bool adminLogInTransaction() {
    return UnitOfWork::isOpen() || SqliteService::inTransaction() || ObjectDb::inWriteTransaction();
}

// The entry that now takes the repeats of its level and message on this group.
void adminLogRemember(const AdminLogGroup& group, const AdminLog& entry) {
    if (group.second.empty() || entry.id <= 0) return;
    AdminLogCounts& c = adminLogCounts();
    std::lock_guard lock(c.mutex);
    c.known[{group, entry.level, entry.message}] = {entry.id, adminLogDayKey(adminLogNow()),
                                                    adminLogCreatedSecond(entry)};
}

// Forgets the known entries of the group (every group when none), and with dropCounts the
// repeats not written yet too.
void adminLogForget(const std::optional<AdminLogGroup>& group, bool dropCounts) {
    AdminLogCounts& c = adminLogCounts();
    std::lock_guard lock(c.mutex);
    std::erase_if(c.known, [&](const auto& e) { return !group || std::get<0>(e.first) == *group; });
    if (!dropCounts) return;
    std::erase_if(c.pending, [&](const auto& e) { return !group || e.first.first == *group; });
    std::erase_if(c.since, [&](const auto& e) { return !group || e.first == *group; });
}

// The repeat of an entry this process knows is counted here; false when it is not known (or
// no longer takes repeats: another day). due: the group's counts are a second old.
bool adminLogCountKnown(const AdminLog& given, bool& due) {
    const AdminLogGroup group = adminLogGroup();
    if (group.second.empty()) return false;
    const DateTime now = adminLogNow();
    const std::string by = SessionService::apiParam().userLogistics();
    AdminLogCounts& c = adminLogCounts();
    std::lock_guard lock(c.mutex);
    const auto it = c.known.find({group, given.level, given.message});
    if (it == c.known.end() || it->second.day != adminLogDayKey(now)) return false;
    AdminLogPending& p = c.pending[{group, it->second.id}];
    if (p.count == 0) {
        p.level = given.level;
        p.message = given.message;
        p.createdSecond = it->second.createdSecond;
    }
    p.count += 1;
    p.modified = now;
    p.modifiedBy = by;
    const auto steadyNow = std::chrono::steady_clock::now();
    const auto since = c.since.try_emplace(group, steadyNow).first->second;
    due = steadyNow - since >= kAdminLogCountDelay;
    return true;
}

// Adds the group's counts to their entries in one write transaction; "" or the store's error
// (the counts are then kept for the next write). Nothing inside a transaction: a rollback must
// not take them.
std::string adminLogWriteCounts(const AdminLogGroup& group) {
    if (group.second.empty() || adminLogInTransaction()) return "";
    std::vector<std::pair<int64_t, AdminLogPending>> taken;
    AdminLogCounts& c = adminLogCounts();
    {
        std::lock_guard lock(c.mutex);
        for (auto it = c.pending.lower_bound({group, std::numeric_limits<int64_t>::min()}); it != c.pending.end() && it->first.first == group;) {
            taken.emplace_back(it->first.second, std::move(it->second));
            it = c.pending.erase(it);
        }
        c.since.erase(group);
    }
    if (taken.empty()) return "";
    const std::string error = UnitOfWork::run([&]() -> std::string {
        return AdminLogOps::onEngine([&](const auto& store) -> std::string {
            for (const auto& [id, p] : taken) {
                Result<std::optional<AdminLog>> stored = store.getSync(id);
                if (!stored.ok()) return stored.error();
                // Gone, deleted or another entry since (a restored file): the repeats go with it.
                if (!stored.value() || stored.value()->deleted || stored.value()->level != p.level ||
                    stored.value()->message != p.message || adminLogCreatedSecond(*stored.value()) != p.createdSecond)
                    continue;
                AdminLog entry = std::move(*stored.value());
                entry.count += p.count;
                entry.modified = p.modified;
                entry.modifiedBy = p.modifiedBy;
                if (std::string e = store.justSaveSync(entry); !e.empty()) return e;
            }
            return "";
        });
    });
    if (error.empty()) return "";
    // Kept for the next write, a second later.
    std::lock_guard lock(c.mutex);
    for (auto& [id, p] : taken) {
        AdminLogPending& now = c.pending[{group, id}];
        if (now.count == 0) {
            now = std::move(p);
        } else {
            now.count += p.count;
        }
    }
    c.since[group] = std::chrono::steady_clock::now();
    return error;
}

// The repeat of the entry is looked for and its count raised in one write transaction of the
// engine in use, so that two threads that log the same message at once both count: the second
// reads what the first wrote.
std::string adminLogSaveOrUpdate(const AdminLog& given) {
    AdminLog entry;
    const std::string error = UnitOfWork::run([&]() -> std::string {
        // A lock runs the whole again: from the given entry again.
        entry = given;
        return AdminLogOps::onEngine([&](const auto& store) -> std::string {
            Result<int64_t> firstToday = adminLogFirstIdToday(store);
            if (!firstToday.ok()) return firstToday.error();
            if (firstToday.value() > 0) {
                const int64_t from = std::max(adminLogLastIdSeenForSave() + 1, firstToday.value());
                Result<std::optional<AdminLog>> repeat = store.getRepeatSync(entry.level, entry.message, from);
                if (!repeat.ok()) return repeat.error();
                if (repeat.value()) {
                    entry = std::move(*repeat.value());
                    entry.count += 1;
                }
            }
            AdminLogLDAO::updateTimeStamp(entry);
            return store.justSaveSync(entry);
        });
    });
    if (!error.empty()) return error;
    adminLogRemember(adminLogGroup(), entry);
    adminLogStored(entry);
    return "";
}

// One entry, at most one store at a time on this thread; no failure goes further up.
std::string adminLogStore(const AdminLog& entry) {
    if (adminLogState.storing) return kAdminLogBusy;
    AdminLogStoring storing;
    // A line about a lock is not worth waiting for that lock: whoever logs it has waited already.
    std::optional<SqliteService::SingleAttempt> once;
    if (StringTools::contains(entry.message, "database is locked")) once.emplace();
    try {
        if (adminLogState.storeForTest) {
            adminLogState.storeForTest(entry);
            return "";
        }
        bool due = false;
        if (adminLogCountKnown(entry, due)) {
            adminLogStored(entry);
            // The counts of a second are written by the line that finds them due.
            if (due) ignoreError(adminLogWriteCounts(adminLogGroup()));
            return "";
        }
        return adminLogSaveOrUpdate(entry);
    } catch (const std::exception& e) {
        return std::string("AdminLogLDAO.saveOrUpdateCountSync: ") + e.what();
    } catch (...) {
        return "AdminLogLDAO.saveOrUpdateCountSync: unknown error";
    }
}

std::string adminLogResetLevel() {
    adminLogState.highestLevelNotSeen = 0;
    adminLogNotify();
    return "";
}

}  // namespace

std::string AdminLogLDAO::saveOrUpdateCountSync(const AdminLog& entry) {
    if (UnitOfWork::isOpen()) {
        adminLogAfterTransactions([entry] { adminLogStore(entry); });
        return "";
    }
    return adminLogStore(entry);
}

std::string AdminLogLDAO::justSaveSync(AdminLog& entry) {
    if (adminLogState.storing) return kAdminLogBusy;
    AdminLogStoring storing;
    try {
        updateTimeStamp(entry);
        if (std::string e = AdminLogOps::justSaveSync(entry); !e.empty()) return e;
        adminLogStored(entry);
        return "";
    } catch (const std::exception& e) {
        return std::string("AdminLogLDAO.justSaveSync: ") + e.what();
    }
}

void AdminLogLDAO::updateTimeStamp(AdminLog& entry) {
    const DateTime now = adminLogNow();
    entry.modified = now;
    if (!entry.created) entry.created = now;
    entry.modifiedBy = SessionService::apiParam().userLogistics();
    if (entry.createdBy.empty()) entry.createdBy = entry.modifiedBy;
}

void AdminLogLDAO::startCountTimer() {
    const std::shared_ptr<TimerHost> host = TimerHost::installed();
    AdminLogCounts& c = adminLogCounts();
    std::lock_guard lock(c.mutex);
    if (!host || c.timerHost.lock() == host) return;
    c.timerHost = host;
    // On the host's (window) thread, which has the session's folder open.
    host->startPeriodic(kAdminLogTimerMs, [] { ignoreError(AdminLogLDAO::flushCountsSync()); });
}

std::string AdminLogLDAO::flushCountsSync() {
    if (adminLogState.storing) return "";
    AdminLogStoring storing;
    try {
        return adminLogWriteCounts(adminLogGroup());
    } catch (const std::exception& e) {
        return std::string("AdminLogLDAO.flushCountsSync: ") + e.what();
    }
}

Result<std::optional<AdminLog>> AdminLogLDAO::get(int64_t id) {
    ignoreError(flushCountsSync());
    return AdminLogOps::read("get", [&](const auto& s) { return s.getSync(id); });
}

Result<std::vector<AdminLog>> AdminLogLDAO::getList(const std::optional<DateTime>& fromDate, int64_t count,
                                                    const std::string& search, bool isDeleted, int64_t minLevel,
                                                    int64_t offset, bool onlyUnseen) {
    ignoreError(flushCountsSync());
    std::optional<int64_t> aboveId;
    if (onlyUnseen) {
        try {
            // Not knowing what was seen, the unseen entries cannot be told apart.
            Result<DynValue> seen = FolderHooks::readSettingIsolate(kAdminLogLastIdSeen, DynValue(0));
            if (!seen.ok()) return failure(seen.error());
            aboveId = adminLogIdOf(seen.value());
        } catch (const std::exception& e) {
            return failure(std::string("AdminLogLDAO.getList: ") + e.what());
        }
    }
    return AdminLogOps::list("getList", [&](const auto& s) {
        return s.getListSync(fromDate, count, search, isDeleted, minLevel, offset, aboveId);
    });
}

Result<int64_t> AdminLogLDAO::getLastId() {
    ignoreError(flushCountsSync());
    return AdminLogOps::number("getLastId", [](const auto& s) { return s.getLastIdSync(); });
}

std::string AdminLogLDAO::markAllAsSeen(int64_t lastId) {
    adminLogResetLevel();
    if (lastId == 0) return "";
    // The repeats counted so far belong to the entries seen; the next occurrence starts anew.
    ignoreError(flushCountsSync());
    adminLogForget(adminLogGroup(), false);
    try {
        return FolderHooks::saveSettingIsolate(kAdminLogLastIdSeen, DynValue(lastId));
    } catch (const std::exception& e) {
        return std::string("AdminLogLDAO.markAllAsSeen: ") + e.what();
    }
}

std::string AdminLogLDAO::deleteAllSync() {
    std::string result;
    adminLogForget(adminLogGroup(), true);
    try {
        if (std::string e = AdminLogOps::onEngine([](const auto& s) { return s.deleteAllEntriesSync(); }); !e.empty())
            return e;
        clearCache();
        result = FolderHooks::saveSettingIsolate(kAdminLogLastIdSeen, DynValue(0));
    } catch (const std::exception& e) {
        result = std::string("AdminLogLDAO.deleteAllSync: ") + e.what();
    }
    adminLogResetLevel();
    return result;
}

int64_t AdminLogLDAO::getHighestLevelNotSeen() { return adminLogState.highestLevelNotSeen; }

AdminLogLDAO::Subscription AdminLogLDAO::subscribeHighestLevelNotSeen(std::function<void(int64_t level)> listener) {
    if (!adminLogListeners) adminLogListeners = std::make_shared<Listeners>();
    const uint64_t id = adminLogListeners->nextId++;
    adminLogListeners->entries.emplace_back(id, std::move(listener));
    return Subscription(adminLogListeners, id);
}

AdminLogLDAO::Subscription::Subscription(Subscription&& other) noexcept
    : listeners_(std::move(other.listeners_)), id_(std::exchange(other.id_, 0)) {}

AdminLogLDAO::Subscription& AdminLogLDAO::Subscription::operator=(Subscription&& other) noexcept {
    if (this != &other) {
        reset();
        listeners_ = std::move(other.listeners_);
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

AdminLogLDAO::Subscription::~Subscription() { reset(); }

void AdminLogLDAO::Subscription::reset() {
    if (std::shared_ptr<Listeners> list = listeners_.lock()) {
        auto& entries = list->entries;
        entries.erase(std::remove_if(entries.begin(), entries.end(), [this](const auto& e) { return e.first == id_; }),
                      entries.end());
    }
    listeners_.reset();
    id_ = 0;
}

void AdminLogLDAO::clearCache() {
    adminLogState.firstIdDay = 0;
    adminLogState.firstIdToday = 0;
    // The next repeat looks for its entry again; what was counted is still written.
    adminLogForget(std::nullopt, false);
}

void AdminLogLDAO::setStoreForTest(std::function<void(const AdminLog&)> store) {
    adminLogState.storeForTest = std::move(store);
}

void AdminLogLDAO::setClockForTest(std::function<DateTime()> now) { adminLogState.clock = std::move(now); }

void AdminLogLDAO::resetStateForTest() {
    adminLogState.highestLevelNotSeen = 0;
    clearCache();
    adminLogForget(std::nullopt, true);
    adminLogState.storing = false;
}

AdminLog LogService::makeAdminLog(const LogRecord& record) {
    AdminLog a;
    a.level = record.level;
    a.message = record.message;
    a.stackTrace = record.stackTrace.value_or("");
    a.source = std::string(1, 'C');  // "C": written locally
    DateTime now = adminLogNow();
    a.created = now;
    a.modified = now;
    a.createdBy = SessionService::apiParam().userLogistics();
    a.modifiedBy = a.createdBy;
    a.count = 1;
    a.isToSynchronize = SessionService::isDbCloud();
    return a;
}

}  // namespace neska
