#include "store/dao_client/admin_log_ldao.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/services/file_tools.h"
#include "base/services/folder_hooks.h"
#include "base/services/timer_host.h"
#include "model/om_api/admin_log.h"
#include "store/dao_client/unit_of_work.h"
#include "store/dao_sqlite/admin_log_sdao.h"
#include "store/objectdb_dao/admin_log_idao.h"
#include "store/services/store_faults.h"
#include "support/folder_test.h"
#include "support/manual_timer_host.h"
#include "support/must.h"

namespace neska {
namespace {

using test::must;

// A local-only folder whose log lines reach the administration log, on a clock of our own
// (Brussels time: 2024-03-05 is in winter, UTC+1).
class AdminLogLDAOTest : public test::FolderTest {
protected:
    void SetUp() override {
        test::FolderTest::SetUp();
        AdminLogLDAO::resetStateForTest();  // what the folder's opening logged is not counted
        AdminLogLDAO::setClockForTest([this] { return now; });
    }

    static std::vector<AdminLog> all() { return must(AdminLogLDAO::getList(std::nullopt, 0, "", false, 0, 0, false)); }
    static int64_t lastIdSeen() {
        return must(FolderHooks::readSettingIsolate("admin_log_last_id_seen", DynValue(0))).asInt();
    }
    // The entry put as it is by the store of the run's engine.
    std::string putAsIs(AdminLog& entry) const {
        return onObjectDb() ? AdminLogIDAO().justSaveSync(entry) : AdminLogSDAO().justSaveSync(entry);
    }
    // The entry marked deleted in the store (the SQLite store's put leaves the column out).
    void markDeleted(AdminLog& entry) const {
        entry.deleted = true;
        if (onObjectDb()) {
            EXPECT_EQ(putAsIs(entry), "");
            return;
        }
        EXPECT_EQ(SqliteService::tryExecuteSqlSync("UPDATE [AdminLog] SET [deleted] = 1 WHERE [id] = ?", {entry.id}), "");
    }
    // An entry stored as another day's worker left it.
    AdminLog storeDirectly(const std::string& message, const DateTime& created, int64_t level = 5,
                           bool deleted = false) const {
        AdminLog entry;
        entry.source = "C";
        entry.level = level;
        entry.message = message;
        entry.count = 1;
        entry.created = created;
        entry.modified = created;
        EXPECT_EQ(putAsIs(entry), "");
        if (deleted) markDeleted(entry);
        return entry;
    }
    // work() on a thread of its own with the folder open on the run's engine, as a worker has it.
    void onWorker(const std::function<void()>& work) const {
        std::thread worker([&] {
            ASSERT_EQ(openOnThisThread(), "");
            work();
            closeOnThisThread();
        });
        worker.join();
    }

    // The count of the entry as its store holds it, read past the log's own class.
    int64_t storedCount(int64_t id) const {
        Result<std::optional<AdminLog>> found = onObjectDb() ? AdminLogIDAO().getSync(id) : AdminLogSDAO().getSync(id);
        return must(found) ? must(found)->count : -1;
    }

    DateTime now = DateTime::local(2024, 3, 5, 10, 0);
};

TEST_F(AdminLogLDAOTest, RepeatsOfTodayFoldIntoOneEntryUntilSeen) {
    for (int minute : {0, 1, 2}) {
        now = DateTime::local(2024, 3, 5, 10, minute);
        LogService::error("disk full");
    }
    // The same text at another level, and in another case: entries of their own.
    EXPECT_EQ(AdminLogLDAO::saveOrUpdateCountSync(LogService::makeAdminLog({now, 4, "ERR:disk full", {}, ""})), "");
    LogService::error("Disk full");
    std::vector<AdminLog> entries = all();
    ASSERT_EQ(entries.size(), 3u);
    const AdminLog& folded = entries.back();  // the oldest
    EXPECT_EQ(folded.message, "ERR:disk full");
    EXPECT_EQ(folded.count, 3);
    EXPECT_EQ(folded.created, DateTime::local(2024, 3, 5, 10, 0));
    EXPECT_EQ(folded.modified, DateTime::local(2024, 3, 5, 10, 2));
    EXPECT_EQ(entries[0].count, 1);
    EXPECT_EQ(entries[1].count, 1);

    // Seen: the next occurrence starts a new entry, which then takes the repeats.
    const int64_t last = must(AdminLogLDAO::getLastId());
    ASSERT_EQ(AdminLogLDAO::markAllAsSeen(last), "");
    EXPECT_EQ(lastIdSeen(), last);
    LogService::error("disk full");
    LogService::error("disk full");
    entries = all();
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries.front().message, "ERR:disk full");
    EXPECT_EQ(entries.front().count, 2);
    EXPECT_GT(entries.front().id, last);
    EXPECT_EQ(must(AdminLogLDAO::get(folded.id))->count, 3);

    // markAllAsSeen(0) clears the level and keeps the marker.
    ASSERT_GT(AdminLogLDAO::getHighestLevelNotSeen(), 0);
    EXPECT_EQ(AdminLogLDAO::markAllAsSeen(0), "");
    EXPECT_EQ(AdminLogLDAO::getHighestLevelNotSeen(), 0);
    EXPECT_EQ(lastIdSeen(), last);
}

TEST_F(AdminLogLDAOTest, OnlyEntriesOfTodayTakeRepeatsAndANewDayStartsAgain) {
    const AdminLog yesterday = storeDirectly("ERR:timeout", DateTime::local(2024, 3, 4, 23, 59));
    // The first entry of today takes its repeats: the search starts at its id.
    now = DateTime::local(2024, 3, 5, 0, 0);
    LogService::error("timeout");
    now = DateTime::local(2024, 3, 5, 9, 0);
    LogService::error("timeout");
    std::vector<AdminLog> entries = all();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries.front().count, 2);
    EXPECT_EQ(entries.back().id, yesterday.id);
    EXPECT_EQ(entries.back().count, 1);

    // The same worker the next local day, at a time that is still the 5th in UTC, with no entry
    // of the 6th yet.
    now = DateTime::local(2024, 3, 6, 0, 30);
    LogService::error("timeout");
    LogService::error("timeout");
    entries = all();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].count, 2);
    EXPECT_EQ(entries[0].created, DateTime::local(2024, 3, 6, 0, 30));
    EXPECT_EQ(entries[1].count, 2);
}

TEST_F(AdminLogLDAOTest, OnlyTheSessionsFolderKeepsEntries) {
    CloudDbAccess elsewhere;
    elsewhere.dbType = "local-only";
    elsewhere.dbName = "other";
    SessionService::setCloudDbAccess(elsewhere);
    LogService::error("while the engine holds another folder");
    setFolderKind("local-only");
    LogService::error("in the session's folder");
    const std::vector<AdminLog> entries = all();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries.front().message, "ERR:in the session's folder");
}

TEST_F(AdminLogLDAOTest, ListsNewestFirstWithItsFilters) {
    const AdminLog a = storeDirectly("WRN:Paper low", DateTime::local(2024, 3, 5, 8, 0), 4);
    const AdminLog b = storeDirectly("ERR:printer gone", DateTime::local(2024, 3, 5, 9, 0), 5);
    const AdminLog c = storeDirectly("INF:paper loaded", DateTime::local(2024, 3, 5, 7, 0), 2);
    const AdminLog d = storeDirectly("ERR:old", DateTime::local(2024, 3, 1, 7, 0), 5, true);
    ASSERT_EQ(AdminLogLDAO::markAllAsSeen(a.id), "");

    auto ids = [](const Result<std::vector<AdminLog>>& list) {
        std::vector<int64_t> out;
        for (const AdminLog& e : must(list)) out.push_back(e.id);
        return out;
    };
    const std::optional<DateTime> since = DateTime::local(2024, 3, 5, 7, 30);
    using Ids = std::vector<int64_t>;
    EXPECT_EQ(ids(AdminLogLDAO::getList(std::nullopt, 0, "", false, 0, 0, false)), (Ids{b.id, a.id, c.id}));
    EXPECT_EQ(ids(AdminLogLDAO::getList(std::nullopt, 0, "", true, 0, 0, false)), (Ids{d.id}));
    EXPECT_EQ(ids(AdminLogLDAO::getList(std::nullopt, 0, "", false, 4, 0, false)), (Ids{b.id, a.id}));
    EXPECT_EQ(ids(AdminLogLDAO::getList(since, 0, "", false, 0, 0, false)), (Ids{b.id, a.id}));
    EXPECT_EQ(ids(AdminLogLDAO::getList(std::nullopt, 0, "PAPER", false, 0, 0, false)), (Ids{a.id, c.id}));
    EXPECT_EQ(ids(AdminLogLDAO::getList(std::nullopt, 0, "", false, 0, 0, true)), (Ids{b.id, c.id}));
    EXPECT_EQ(ids(AdminLogLDAO::getList(std::nullopt, 1, "", false, 0, 1, false)), (Ids{a.id}));
    EXPECT_EQ(must(AdminLogLDAO::getLastId()), d.id);
}

TEST_F(AdminLogLDAOTest, TheUnseenLevelIsBroadcastOutsideTransactions) {
    struct Heard {
        int64_t level;
        bool inTransaction;
    };
    std::vector<Heard> heard;
    auto subscription = std::make_unique<AdminLogLDAO::Subscription>(AdminLogLDAO::subscribeHighestLevelNotSeen(
        [&heard](int64_t level) { heard.push_back({level, UnitOfWork::isOpen()}); }));
    auto levels = [&heard] {
        std::vector<int64_t> out;
        for (const Heard& h : heard) out.push_back(h.level);
        return out;
    };
    using Levels = std::vector<int64_t>;

    LogService::logLevel = 4;  // warnings are kept too
    LogService::warning("w");
    LogService::error("e");
    LogService::warning("w");  // no rise, still told
    LogService::info("i");     // below the kept levels: no entry
    EXPECT_EQ(levels(), (Levels{4, 5, 5}));
    EXPECT_EQ(AdminLogLDAO::getHighestLevelNotSeen(), 5);

    // Inside a transaction that rolls back, the entry and the news both wait for its end.
    ASSERT_NE(UnitOfWork::run([&]() -> std::string {
                  EXPECT_EQ(AdminLogLDAO::markAllAsSeen(0), "");
                  LogService::exception("in the work", std::string("at work()"));
                  EXPECT_EQ(levels().size(), 3u);
                  return "refused";
              }),
              "");
    EXPECT_EQ(levels(), (Levels{4, 5, 5, 0, 6}));
    for (const Heard& h : heard) EXPECT_FALSE(h.inTransaction);
    const AdminLog kept = all().front();
    EXPECT_EQ(kept.message, "EXC:in the work");
    EXPECT_EQ(kept.stackTrace, "at work()");

    // Emptying an empty log still resets the marker and tells 0.
    ASSERT_EQ(AdminLogLDAO::deleteAllSync(), "");
    ASSERT_EQ(AdminLogLDAO::markAllAsSeen(42), "");
    heard.clear();
    EXPECT_EQ(AdminLogLDAO::deleteAllSync(), "");
    EXPECT_EQ(levels(), (Levels{0}));
    EXPECT_EQ(lastIdSeen(), 0);
    EXPECT_TRUE(all().empty());

    subscription.reset();
    LogService::error("e");
    EXPECT_EQ(levels(), (Levels{0}));
    EXPECT_EQ(AdminLogLDAO::getHighestLevelNotSeen(), 5);
}

// A write that the database refuses: the line stays in the daily file, the failure is logged once
// without the entry's text, nothing is retried beyond the engine's bounded retry, and nothing
// loops back into the log.
TEST_F(AdminLogLDAOTest, AFailingWriteIsReportedOnceAndNeverLogsItself) {
    int pauses = 0;
    SqliteService::setRetryPauseForTest([&pauses](int) { ++pauses; });
    int told = 0;
    auto subscription = AdminLogLDAO::subscribeHighestLevelNotSeen([&told](int64_t) { ++told; });

    // Another connection holds the write lock.
    const std::string mainDb = (FileTools::getDbDir("acme") / "acme.db").string();
    auto other = std::make_unique<SQLite::Database>(mainDb, SQLite::OPEN_READWRITE);
    other->exec("BEGIN IMMEDIATE");
    LogService::error("card 4111 refused");
    EXPECT_EQ(pauses, SqliteService::kMaxAttempts - 1);
    std::string log = logText();
    // The transaction's own line: its BEGIN meets the lock, the entry is never put.
    const std::string lockedLine = "Error executing SQL (" + std::to_string(SqliteService::kMaxAttempts) + "/" +
                                   std::to_string(SqliteService::kMaxAttempts) + "): database is locked";
    EXPECT_EQ(countOf(log, lockedLine), 1u) << log;
    EXPECT_EQ(countOf(log, "card 4111"), 1u) << log;
    EXPECT_TRUE(all().empty());
    EXPECT_EQ(AdminLogLDAO::getHighestLevelNotSeen(), 0);
    EXPECT_EQ(told, 0);

    // Called directly, the caller is told; the failure's own lines do not try again.
    AdminLog entry = LogService::makeAdminLog({now, 5, "ERR:again", std::nullopt, ""});
    EXPECT_NE(AdminLogLDAO::saveOrUpdateCountSync(entry).find("database is locked"), std::string::npos);
    EXPECT_EQ(pauses, 2 * (SqliteService::kMaxAttempts - 1));
    EXPECT_EQ(countOf(logText(), lockedLine), 2u);

    // Once the lock is gone the next line is kept.
    other->exec("ROLLBACK");
    LogService::error("back");
    ASSERT_EQ(all().size(), 1u);
    EXPECT_EQ(told, 1);

    // Without its table: the first read fails, once, and the caller is told.
    other.reset();
    ASSERT_EQ(SqliteService::tryExecuteSqlSync("DROP TABLE [AdminLog]"), "");
    AdminLogLDAO::clearCache();
    const size_t before = countOf(logText(), "Error executing SQL");
    LogService::error("card 5500 refused");
    log = logText();
    EXPECT_EQ(countOf(log, "Error executing SQL"), before + 1) << log;
    EXPECT_NE(log.find("no such table: AdminLog"), std::string::npos);
    EXPECT_EQ(countOf(log, "card 5500"), 1u) << log;
    EXPECT_NE(AdminLogLDAO::saveOrUpdateCountSync(entry).find("no such table"), std::string::npos);
    EXPECT_NE(AdminLogLDAO::deleteAllSync(), "");
    EXPECT_EQ(told, 1);
}

// Two workers that log the same message at once: each repeat is looked for and counted in one
// write transaction, so that none is lost and no twin entry appears.
TEST_F(AdminLogLDAOTest, AMessageRepeatedByTwoThreadsIsCountedOnOneEntry) {
    struct Case {
        const char* name;
        int threads;
        int repeats;  // per thread
    };
    const Case cases[] = {{"once each", 2, 1}, {"many each", 2, 40}, {"four workers", 4, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(AdminLogLDAO::deleteAllSync(), "");
        const std::string message = std::string("ERR:printer jammed, ") + c.name;
        std::atomic<int> ready{0};
        std::atomic<int> failures{0};
        std::vector<std::thread> workers;
        for (int t = 0; t < c.threads; ++t)
            workers.emplace_back([&] {
                onWorker([&] {
                    ++ready;
                    while (ready.load() < c.threads) std::this_thread::yield();
                    for (int i = 0; i < c.repeats; ++i) {
                        const AdminLog entry = LogService::makeAdminLog({DateTime::now(), 5, message, std::nullopt, ""});
                        if (!AdminLogLDAO::saveOrUpdateCountSync(entry).empty()) ++failures;
                    }
                });
            });
        for (std::thread& w : workers) w.join();
        EXPECT_EQ(failures.load(), 0);
        const std::vector<AdminLog> entries = all();
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries.front().message, message);
        EXPECT_EQ(entries.front().count, c.threads * c.repeats);
    }
}

// The repeats of a known entry are counted in memory; each read of the log through its class,
// and the write at logout, puts them into the store first, so that no reader sees a count behind.
TEST_F(AdminLogLDAOTest, RepeatsCountedInMemoryAreStoredBeforeEveryRead) {
    struct Case {
        const char* name;
        std::function<void(int64_t id)> read;
    };
    const Case cases[] = {
        {"a page of the list", [](int64_t) { must(AdminLogLDAO::getList(std::nullopt, 20, "", false, 0, 0, false)); }},
        {"one entry", [](int64_t id) { EXPECT_TRUE(must(AdminLogLDAO::get(id))); }},
        {"the last id", [](int64_t) { must(AdminLogLDAO::getLastId()); }},
        {"the write at logout", [](int64_t) { EXPECT_EQ(AdminLogLDAO::flushCountsSync(), ""); }},
    };
    int64_t expected = 1;
    LogService::error("paper low");
    const int64_t id = all().front().id;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int i = 0; i < 3; ++i) {
            now = now.addSeconds(1);
            LogService::error("paper low");
        }
        expected += 3;
        c.read(id);
        EXPECT_EQ(storedCount(id), expected);
    }
    const AdminLog entry = must(AdminLogLDAO::get(id)).value();
    EXPECT_EQ(entry.count, expected);
    EXPECT_EQ(entry.modified, now);
    EXPECT_EQ(all().size(), 1u);
    // Nothing counted: nothing to write.
    EXPECT_EQ(AdminLogLDAO::flushCountsSync(), "");
    EXPECT_EQ(storedCount(id), expected);
}

// The counts outlive a close of the store in the process, and once written they are in the file:
// a process that starts again (nothing in memory) reads them.
TEST_F(AdminLogLDAOTest, RepeatCountsSurviveACloseAndReopen) {
    for (int i = 0; i < 3; ++i) LogService::error("scale offline");
    closeStore();
    reopenStore();
    ASSERT_EQ(all().size(), 1u);
    EXPECT_EQ(all().front().count, 3);

    for (int i = 0; i < 2; ++i) LogService::error("scale offline");
    ASSERT_EQ(AdminLogLDAO::flushCountsSync(), "");
    AdminLogLDAO::resetStateForTest();
    closeStore();
    reopenStore();
    const std::vector<AdminLog> entries = all();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries.front().count, 5);
    EXPECT_EQ(storedCount(entries.front().id), 5);
    // Known again only once it is looked for: the next repeat still lands on it.
    LogService::error("scale offline");
    EXPECT_EQ(all().front().count, 6);
    EXPECT_EQ(all().size(), 1u);
}

// Without any read, the program's timer writes what was counted within about a second.
TEST_F(AdminLogLDAOTest, TheTimerStoresTheCountsOfTheLastSecond) {
    const std::shared_ptr<TimerHost> previous = TimerHost::installed();
    auto host = std::make_shared<test::ManualTimerHost>();
    TimerHost::install(host);
    AdminLogLDAO::startCountTimer();
    LogService::error("drawer open");
    const int64_t id = all().front().id;
    LogService::error("drawer open");
    LogService::error("drawer open");
    host->advance(999);
    EXPECT_EQ(storedCount(id), 1);
    host->advance(1);
    EXPECT_EQ(storedCount(id), 3);
    LogService::error("drawer open");
    host->advance(1000);
    EXPECT_EQ(storedCount(id), 4);
    TimerHost::install(previous);
}

// The edge cases of the repeat and of the first id of a day, on the store of the run's engine.
TEST_F(AdminLogLDAOTest, TheRepeatIsTheOldestLiveEntryFromTheBoundOn) {
    const DateTime day = DateTime::local(2024, 3, 5, 8, 0);
    const AdminLog old = storeDirectly("ERR:x", DateTime::local(2024, 3, 4, 8, 0));
    const AdminLog gone = storeDirectly("ERR:x", day, 5, true);
    const AdminLog first = storeDirectly("ERR:x", day.addSeconds(60));
    const AdminLog second = storeDirectly("ERR:x", day.addSeconds(120));
    storeDirectly("ERR:X", day.addSeconds(180));
    storeDirectly("ERR:x", day.addSeconds(240), 4);
    auto repeat = [this](int64_t level, const std::string& message, int64_t from) -> int64_t {
        Result<std::optional<AdminLog>> found = onObjectDb() ? AdminLogIDAO().getRepeatSync(level, message, from)
                                                             : AdminLogSDAO().getRepeatSync(level, message, from);
        return must(found) ? must(found)->id : 0;
    };
    struct Case {
        const char* name;
        int64_t level;
        std::string message;
        int64_t from;
        int64_t expected;
    };
    const Case cases[] = {
        {"from the first id: the oldest", 5, "ERR:x", 1, old.id},
        {"a deleted one is skipped", 5, "ERR:x", gone.id, first.id},
        {"from its own id", 5, "ERR:x", first.id, first.id},
        {"one above it", 5, "ERR:x", first.id + 1, second.id},
        {"the case counts", 5, "ERR:X", 1, second.id + 1},
        {"the level counts", 4, "ERR:x", 1, second.id + 2},
        {"nothing from the end on", 5, "ERR:x", second.id + 3, 0},
        {"another text", 5, "ERR:y", 1, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(repeat(c.level, c.message, c.from), c.expected) << c.name;

    auto firstFrom = [this](const DateTime& from) {
        return must(onObjectDb() ? AdminLogIDAO().getFirstIdFromDateSync(from) : AdminLogSDAO().getFirstIdFromDateSync(from));
    };
    // As on SQLite, a deleted entry is not the first of its day.
    EXPECT_EQ(firstFrom(DateTime::local(2024, 3, 5, 0, 0)), first.id);
    EXPECT_EQ(firstFrom(DateTime::local(2024, 3, 1, 0, 0)), old.id);
    EXPECT_EQ(firstFrom(DateTime::local(2024, 3, 6, 0, 0)), 0);
    EXPECT_EQ(firstFrom(day.addSeconds(60)), first.id);
}

// A store that refuses the entry, on either engine: the caller is told, nothing is stored, the
// level stays, and the failure's own lines do not come back into the log.
TEST_F(AdminLogLDAOTest, ARefusedEntryIsToldAndNeverLogsItself) {
    int told = 0;
    auto subscription = AdminLogLDAO::subscribeHighestLevelNotSeen([&told](int64_t) { ++told; });
    StoreFaults::failPuts("AdminLog", "disk refused");
    LogService::error("card 4111 refused");
    EXPECT_EQ(AdminLogLDAO::saveOrUpdateCountSync(LogService::makeAdminLog({now, 5, "ERR:again", std::nullopt, ""})),
              "disk refused");
    StoreFaults::clear();
    EXPECT_TRUE(all().empty());
    EXPECT_EQ(AdminLogLDAO::getHighestLevelNotSeen(), 0);
    EXPECT_EQ(told, 0);
    const std::string log = logText();
    EXPECT_EQ(countOf(log, "card 4111"), 1u) << log;
    LogService::error("back");
    ASSERT_EQ(all().size(), 1u);
    EXPECT_EQ(told, 1);
}

}  // namespace
}  // namespace neska
