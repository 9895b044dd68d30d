#include "store/dao_client/admin_log_ldao.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>
#include <utility>

#include "base/services/folder_hooks.h"
#include "base/services/log_service.h"
#include "base/services/session_service.h"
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

Result<std::optional<AdminLog>> AdminLogLDAO::get(int64_t id) {
    return AdminLogOps::read("get", [&](const auto& s) { return s.getSync(id); });
}

Result<std::vector<AdminLog>> AdminLogLDAO::getList(const std::optional<DateTime>& fromDate, int64_t count,
                                                    const std::string& search, bool isDeleted, int64_t minLevel,
                                                    int64_t offset, bool onlyUnseen) {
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
    return AdminLogOps::number("getLastId", [](const auto& s) { return s.getLastIdSync(); });
}

std::string AdminLogLDAO::markAllAsSeen(int64_t lastId) {
    adminLogResetLevel();
    if (lastId == 0) return "";
    try {
        return FolderHooks::saveSettingIsolate(kAdminLogLastIdSeen, DynValue(lastId));
    } catch (const std::exception& e) {
        return std::string("AdminLogLDAO.markAllAsSeen: ") + e.what();
    }
}

std::string AdminLogLDAO::deleteAllSync() {
    std::string result;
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
}

void AdminLogLDAO::setStoreForTest(std::function<void(const AdminLog&)> store) {
    adminLogState.storeForTest = std::move(store);
}

void AdminLogLDAO::setClockForTest(std::function<DateTime()> now) { adminLogState.clock = std::move(now); }

void AdminLogLDAO::resetStateForTest() {
    adminLogState.highestLevelNotSeen = 0;
    clearCache();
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
