/*
 * Checks the import side: when a run is refused, which tables it asks for and in what order, how
 * the stored bookmarks move, and how a run is cancelled. Most tests swap a table's import function
 * for one that records its arguments, so that a run goes through the real planning and bookkeeping
 * without real rows. Bookmarks are settings, a version and a date for each table, and the tests
 * read them back after a run. Full runs go through importAll and end in a background worker, which
 * has to be waited for before results are compared.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "base/services/background_worker.h"
#include "base/services/session_service.h"
#include "base/services/timer_host.h"
#include "logic/services/login_service.h"
#include "logic/services/settings_service.h"
#include "logic/services/sync_guard.h"
#include "logic/services/sync_service_import.h"
#include "logic/services/use.h"
#include "store/dao/base_dao.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/synchronization_ldao.h"
#include "support/manual_timer_host.h"
#include "support/must.h"
#include "support/rest_server.h"

using namespace neska;

namespace {

// A copy of what one import call was given, kept because the arguments themselves are passed by
// reference and belong to the call.
struct ImportCall {
    std::string code;
    std::optional<int64_t> version;  // none: a full import
    std::optional<DateTime> lastUpdate;
    std::string filter;
    int64_t maxSqlId = 0;
};

// Holds the recorded calls and the list of replaced import functions. The replacements are static
// and capture the fixture, so each one has to be noted in `recorded` and taken off again in
// TearDown.
class SyncServiceImportTest : public test::RestFolderTest {
protected:
    void SetUp() override {
        RestFolderTest::SetUp();
        rest.addTable("jnl");
        SyncServiceImport::setLastSyncMessage("");
    }
    // Workers come first, since a recording function still running would write into this object.
    // An empty function then takes the replacement off, so the next test gets the table's own
    // import again.
    void TearDown() override {
        BackgroundWorker::waitAll();
        for (const std::string& code : recorded) SyncServiceImport::setImportFunctionForTest(code, {});
        SyncServiceImport::resetTimerForTest();
        TimerHost::install(nullptr);
        RestFolderTest::TearDown();
    }

    // The folder has a journal: runs are later runs, not first full imports.
    void storeLocalJournal() {
        Journal j = test::must(JournalLDAO::create());
        j.journalId = "VEN";
        j.type = "CV";
        j.name = "Sales";
        ASSERT_EQ(JournalLDAO::justSaveSync(j), "");
    }

    // Replaces the table's import by one that records its arguments and answers `answer`.
    void record(const std::string& code, std::optional<DateTime> answer = std::nullopt) {
        // Noted before the function is installed, so TearDown knows about it even if the test
        // stops early.
        recorded.push_back(code);
        SyncServiceImport::setImportFunctionForTest(code, [this, code, answer](ImportArgs& args) {
            // The import may run in a worker while the test's thread asks for the codes, so both
            // take this lock.
            std::lock_guard lock(callsMutex);
            // Version and date start empty and stay so when the arguments carry no last
            // modification. That is how a test tells a full import from an update.
            ImportCall c{code, std::nullopt, std::nullopt, args.filter, args.maxSqlId};
            if (args.lastModification) {
                c.version = args.lastModification->changeTrackingVersion;
                c.lastUpdate = args.lastModification->lastUpdate;
            }
            calls.push_back(c);
            return answer;
        });
    }
    // For imports that have to do something, such as throw or wait, where a recorded answer is not
    // enough. It registers for cleanup just as record does.
    void replace(const std::string& code, ImportFunction f) {
        recorded.push_back(code);
        SyncServiceImport::setImportFunctionForTest(code, std::move(f));
    }
    // Gives the codes in the order the imports were called, which the first import test compares
    // as a whole.
    std::vector<std::string> calledCodes() {
        std::lock_guard lock(callsMutex);
        std::vector<std::string> codes;
        for (const ImportCall& c : calls) codes.push_back(c.code);
        return codes;
    }
    static int64_t version(const std::string& code) {
        // A table without a bookmark reads as 0, while a stored value of another type gives -1, so
        // a wrongly typed setting cannot pass for "not yet imported".
        DynValue v = SettingsService::getSettingIsolateSync(BaseDAO::keyLastChangeTrackingVersion(code), DynValue(0));
        return v.isInt() ? v.asInt() : -1;
    }
    static std::optional<DateTime> modDate(const std::string& code) {
        DynValue v = SettingsService::getSettingIsolateSync(BaseDAO::keyLastModDate(code), DynValue(std::nullopt));
        if (v.isDateTime()) return v.asDateTime();
        return std::nullopt;
    }
    // A missing flag and a value that is not a boolean both count as false.
    static bool flag(const std::string& key) {
        DynValue v = SettingsService::getSettingIsolateSync(key, DynValue(false));
        return v.isBool() && v.asBool();
    }
    // Goes straight to the steps behind importAll, past its refusals, so a test can repeat runs
    // freely. The callers read status and bookmarks right after it without waiting for a worker,
    // so the run has to be finished when this returns. The argument decides whether the rarely
    // changing tables are asked as well.
    Synchronization runLater(bool withNotFrequent) {
        std::vector<TableToImport> list = SyncServiceImport::_listTables(false);
        Synchronization run = SynchronizationLDAO::newImportSync(true);
        SyncServiceImport::_importFiles(SessionService::apiParam(), true, true, false, list, run, withNotFrequent);
        return run;
    }
    static void waitFor(const std::function<bool()>& done) {
        // Polls for at least 15 seconds, 3000 times 5 ms, before giving up. The condition is
        // evaluated again in the ASSERT, so it must be one that stays true once reached. A failure
        // returns from this helper and not from the calling test.
        for (int i = 0; i < 3000 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_TRUE(done());
    }

    std::mutex callsMutex;
    // Tests read or clear this without the lock, which is fine once the run is over. While a
    // worker may still be busy, use calledCodes instead.
    std::vector<ImportCall> calls;
    std::vector<std::string> recorded;
};

// Each refusal has to leave a message for the user and must happen before the server is asked
// anything. Force gets past the switched-off setting but not past a run that is already busy.
TEST_F(SyncServiceImportTest, RefusedRunsSayWhy) {
    storeLocalJournal();
    struct Case {
        const char* name;
        // Sets up the obstacle. The case that blocks through the folder lock hands back its lease;
        // the others have nothing to hold and return null.
        std::function<std::shared_ptr<const SyncGuard::Lease>()> arrange;
        bool isForce;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"both automatic settings off",
         [] {
             setSetting("synchronize_import_automatic", 1);
             setSetting("synchronize_export_automatic", 1);
             return nullptr;
         },
         false, "Import is not enabled"},
        {"an export run is running", [] { SynchronizationLDAO::newExportSync(false); return nullptr; }, true,
         "Export is running, try again later"},
        {"an import run is running", [] { SynchronizationLDAO::newImportSync(false); return nullptr; }, true,
         "Import is running, try again later"},
        {"another run of this process holds the folder",
         [] { return SyncGuard::tryAcquire(SyncGuard::folderKey()); }, true, "Import is running, try again later"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(SynchronizationLDAO::deleteAllSync(), "");
        // Set again for every case, because the first one switches the import off and would
        // otherwise decide the cases after it.
        setSetting("synchronize_import_automatic", 9);
        setSetting("synchronize_export_automatic", 1);
        // The lease must stay in a variable while importAll is called, or the folder would be free
        // again by then. It goes at the end of each pass, which the allowed run further down
        // depends on.
        auto lease = c.arrange();
        EXPECT_EQ(SyncServiceImport::importAll(c.isForce), std::nullopt) << c.name;
        EXPECT_NE(SyncServiceImport::lastSyncMessage().find(c.message), std::string::npos)
            << c.name << ": " << SyncServiceImport::lastSyncMessage();
        EXPECT_EQ(rest.requestsTo("POST", "tablelastsync"), 0) << c.name;
    }
    // Automatic export on and import off: allowed.
    ASSERT_EQ(SynchronizationLDAO::deleteAllSync(), "");
    // Import alone is off here, as in the first case; the one difference is the export setting, 6
    // instead of 1, and that is enough to let an unforced run through.
    setSetting("synchronize_import_automatic", 1);
    setSetting("synchronize_export_automatic", 6);
    EXPECT_NE(SyncServiceImport::importAll(false), std::nullopt) << SyncServiceImport::lastSyncMessage();
    BackgroundWorker::waitAll();

    // A local-only folder: nothing at all.
    setFolderKind("local-only");
    // The log already has lines from the runs above, so the check is that no line is added, even
    // for a forced request.
    const std::string before = logText();
    EXPECT_EQ(SyncServiceImport::importAll(true), std::nullopt);
    EXPECT_EQ(countOf(logText(), "importAll("), countOf(before, "importAll("));
}

// The order is the same for a first and a later run; what differs is the version and the filter. A
// first run ignores stored bookmarks, so "incodes" shows 0 although 5 is stored.
TEST_F(SyncServiceImportTest, ListOrderAndFilters) {
    const std::vector<std::string> order = {
        "codes", "incodes", "rights", "agentpos", "anacode", "anastru", "field", "table", "category",
        "status", "user", "ugroup", "histtype", "jnl", "cust", "pers", "fidel", "art", "price", "stkmin",
        "artpart", "colrange", "color", "lotser", "stk", "barcode", "attach", "histfolder", "hist", "dochead",
        "docdet", "docpay", "pay"};
    setSetting(BaseDAO::keyLastChangeTrackingVersion("incodes"), 5);
    setSetting(BaseDAO::keyLastChangeTrackingVersion("art"), 7);
    setSetting(BaseDAO::keyLastChangeTrackingVersion("stk"), 7);
    // The filter a later run puts on tables that have a bookmark. A table's own filter is added
    // behind it: "incodes" at version 5 gets both parts, "art" at 7 just this one, and "stk" at 7
    // gets none.
    const std::string s = "T.[S_MODUID] NOT LIKE 'AC%'";
    struct Case {
        bool initial;
        const char* code;
        std::string filter;
        int64_t version;
        bool first;
        bool frequent;
    };
    const std::vector<Case> cases = {
        {true, "incodes", "tableid <> 9", 0, true, true},
        {true, "art", "", 0, false, true},
        {false, "incodes", s + " AND tableid <> 9", 5, true, true},
        {false, "codes", "", 0, true, false},  // version 0: no filter
        {false, "art", s, 7, false, true},
        {false, "stk", "", 7, false, true},
        {false, "pay", "", 0, false, false},
    };
    for (bool initial : {true, false}) {
        std::vector<TableToImport> list = SyncServiceImport::_listTables(initial);
        std::vector<std::string> codes;
        for (const TableToImport& t : list) codes.push_back(t.code());
        EXPECT_EQ(codes, order);
        for (const Case& c : cases) {
            // The table mixes first and later runs, and each pass checks those of its own kind.
            if (c.initial != initial) continue;
            auto it = std::find_if(list.begin(), list.end(), [&](const TableToImport& t) { return t.code() == c.code; });
            ASSERT_NE(it, list.end());
            EXPECT_EQ(it->tableLastSync.filter, c.filter) << c.code << " initial=" << initial;
            EXPECT_EQ(it->tableLastSync.changeTrackingVersion, c.version) << c.code;
            EXPECT_EQ(it->tableLastSync.isUpdatedOnly, !initial) << c.code;
            EXPECT_EQ(it->isImportedFirst, c.first) << c.code;
            EXPECT_EQ(it->isFrequent, c.frequent) << c.code;
            EXPECT_FALSE(it->initialImportPending);
        }
    }
}

// A bookmark may move when its table was asked in the run, even if there was nothing to import,
// and it may not move backwards. One table that changes often and one that seldom does are enough
// to show the difference.
TEST_F(SyncServiceImportTest, BookmarksMoveOnlyForAskedTablesAndOnlyForward) {
    storeLocalJournal();
    const DateTime d = DateTime::local(2024, 3, 5, 14, 7, 9, 42);
    record("jnl");
    record("cust", d);
    rest.setChangeTrackingBody("40");
    rest.setTableAnswer("jnl", 0, 0);
    // Two changed rows with 90 as the highest id; the 90 comes back below as the limit handed to
    // the import.
    rest.setTableAnswer("cust", 2, 90);
    setSetting(BaseDAO::keyLastChangeTrackingVersion("jnl"), 10);
    setSetting(BaseDAO::keyLastChangeTrackingVersion("cust"), 10);

    // Without the not-frequent tables: "jnl" is neither asked nor moved.
    Synchronization run = runLater(false);
    EXPECT_EQ(run.status, 2) << run.errorMessage;
    std::vector<std::string> asked = rest.lastAskedTables();
    EXPECT_EQ(std::count(asked.begin(), asked.end(), "jnl"), 0);
    EXPECT_EQ(std::count(asked.begin(), asked.end(), "cust"), 1);
    EXPECT_EQ(calledCodes(), std::vector<std::string>{"cust"});
    EXPECT_EQ(version("jnl"), 10);
    EXPECT_EQ(version("cust"), 40);
    // The import answered 14:07:09.042, so .043 is stored.
    EXPECT_EQ(modDate("cust"), d.addMilliseconds(1));
    ASSERT_EQ(calls.size(), 1u);
    // The import works from the old bookmark, 10. The new one, 40, is stored for the next run.
    EXPECT_EQ(calls[0].version, 10);
    EXPECT_EQ(calls[0].maxSqlId, 90);
    EXPECT_EQ(calls[0].filter, "T.[S_MODUID] NOT LIKE 'AC%'");
    ASSERT_EQ(run.tables.size(), 1u);
    EXPECT_EQ(run.tables[0].tableName, "cust");

    // With them: "jnl" counted 0 is skipped, yet its version moves.
    rest.setChangeTrackingBody("41");
    calls.clear();
    run = runLater(true);
    EXPECT_EQ(run.status, 2) << run.errorMessage;
    EXPECT_EQ(calledCodes(), std::vector<std::string>{"cust"});
    EXPECT_EQ(version("jnl"), 41);
    for (const SyncTable& entry : run.tables) EXPECT_NE(entry.tableName, "jnl");

    // The returned date + 1 ms replaces the stored one only when it is later.
    struct Case {
        std::optional<DateTime> stored;
        std::optional<DateTime> expected;
    };
    // With .042 as the import's answer the candidate is .043. It replaces no date and .042, equals
    // .043, and loses to .047, which stays.
    const std::vector<Case> cases = {
        {std::nullopt, d.addMilliseconds(1)},
        {d, d.addMilliseconds(1)},
        {d.addMilliseconds(1), d.addMilliseconds(1)},
        {d.addMilliseconds(5), d.addMilliseconds(5)},
    };
    for (const Case& c : cases) {
        // The first case needs the setting to be gone, since the runs above have already stored a
        // date.
        if (c.stored) setSetting(BaseDAO::keyLastModDate("cust"), *c.stored);
        else ASSERT_EQ(SettingsService::removeSetting(BaseDAO::keyLastModDate("cust")), "");
        runLater(false);
        EXPECT_EQ(modDate("cust"), c.expected) << (c.stored ? c.stored->toIso8601() : "none");
    }
    // The version never goes back.
    rest.setChangeTrackingBody("12");
    runLater(true);
    EXPECT_EQ(version("cust"), 41);
}

// A run reads the version and the counts before it imports a table. If either read fails, no
// import may be called and the old bookmarks stay, so the next run covers the same changes again.
TEST_F(SyncServiceImportTest, AFailedServerReadFailsTheRunAndMovesNoBookmark) {
    storeLocalJournal();
    // The import would answer a date, so a date bookmark that moved despite the failure would show
    // up below.
    record("cust", DateTime::local(2024, 3, 5, 14, 7, 9, 42));
    rest.setTableAnswer("cust", 2, 90);
    rest.setChangeTrackingBody("40");
    setSetting(BaseDAO::keyLastChangeTrackingVersion("cust"), 10);
    for (const char* route : {"tablelastsync", "changetracking"}) {
        // Lifts the failure of the pass before, so that each pass fails through one route alone.
        rest.clearFailures();
        rest.failRoute(route == std::string("tablelastsync") ? "POST" : "GET", route,
                       test::RestServer::Failure::withStatus(500, "count failed"));
        Synchronization run = runLater(true);
        EXPECT_EQ(run.status, 3) << route;
        EXPECT_FALSE(run.errorMessage.empty()) << route;
        EXPECT_TRUE(calls.empty()) << route;
        EXPECT_EQ(version("cust"), 10) << route;
        EXPECT_EQ(modDate("cust"), std::nullopt) << route;
    }
}

// The version has to be read before the counts. In the other order a row changed between the two
// reads could be passed over by the counts while the bookmark already lies beyond it, and no later
// run would fetch it.
TEST_F(SyncServiceImportTest, AChangeBetweenTheTwoReadsIsTakenByTheNextRun) {
    storeLocalJournal();
    record("jnl");
    // The module id does not begin with "AC", so the filter on later runs lets the row through.
    rest.seed("jnl", {{{"code", "A"}, {"s_moduid", "XY other"}}});
    const int64_t v1 = rest.tables().currentVersion();
    setSetting(BaseDAO::keyLastChangeTrackingVersion("jnl"), v1);

    test::ReleaseGate gate;
    // Holds the first count request until the gate opens. The limit of one leaves the second run
    // below undisturbed.
    rest.failRoute("POST", "tablelastsync", test::RestServer::Failure::heldBy(gate).onlyFor(1));
    ASSERT_NE(SyncServiceImport::importAll(true), std::nullopt) << SyncServiceImport::lastSyncMessage();
    // Once the count request has arrived the version has been read, so the row added next falls
    // exactly between the two reads.
    waitFor([&] { return rest.requestsTo("POST", "tablelastsync") >= 1; });
    rest.seed("jnl", {{{"code", "B"}, {"s_moduid", "XY other"}}});
    const int64_t v2 = rest.tables().currentVersion();
    ASSERT_GT(v2, v1);
    gate.open();
    BackgroundWorker::waitAll();
    EXPECT_EQ(version("jnl"), v1);  // read before the change

    // Whatever the first run imported is dropped here; what matters is that the second run starts
    // from v1 and so takes the change again.
    calls.clear();
    ASSERT_NE(SyncServiceImport::importAll(true), std::nullopt) << SyncServiceImport::lastSyncMessage();
    BackgroundWorker::waitAll();
    ASSERT_EQ(calledCodes(), std::vector<std::string>{"jnl"});
    EXPECT_EQ(calls[0].version, v1);
    EXPECT_EQ(version("jnl"), v2);
}

// No local journal is stored, which makes this a first import. Its first group of tables runs
// before importAll returns, and the rest follows in a worker once that group has succeeded.
TEST_F(SyncServiceImportTest, FirstFullImport) {
    record("jnl");
    record("cust");
    rest.setTableAnswer("jnl", 3, 3);
    // A failed first group: the run fails, no later group starts.
    replace("codes", [](ImportArgs&) -> std::optional<DateTime> { throw DaoException("codes broken"); });
    // A count of 1 gives the failing import something to fetch.
    rest.setTableAnswer("codes", 1, 1);
    std::optional<Synchronization> failed = SyncServiceImport::importAll(true);
    ASSERT_NE(failed, std::nullopt);
    // Read without waiting for a worker: a failure in the first group is already in the answer.
    EXPECT_EQ(failed->status, 3);
    EXPECT_NE(failed->errorMessage.find("codes broken"), std::string::npos) << failed->errorMessage;
    EXPECT_EQ(BackgroundWorker::runningCount(), 0u);
    EXPECT_TRUE(calledCodes().empty());
    // "cust" belongs to the later group. Its pending flag is not set when the first group fails,
    // because that group never got its turn.
    EXPECT_FALSE(flag(BaseDAO::keyIsInitialImport("cust")));

    // A working one: the first group here, the later one in full in the worker, even at count 0.
    SyncServiceImport::setImportFunctionForTest("codes", {});
    rest.setTableAnswer("codes", 0, 0);
    ASSERT_EQ(SynchronizationLDAO::deleteAllSync(), "");
    std::optional<Synchronization> run = SyncServiceImport::importAll(true);
    ASSERT_NE(run, std::nullopt) << SyncServiceImport::lastSyncMessage();
    BackgroundWorker::waitAll();
    EXPECT_EQ(calledCodes(), (std::vector<std::string>{"jnl", "cust"}));
    // No version in any call means that each table is taken in full, not from a bookmark.
    for (const ImportCall& c : calls) EXPECT_EQ(c.version, std::nullopt) << c.code;
    EXPECT_TRUE(flag(BaseDAO::keyIsInitialImport("cust")));  // the fake import does not end it
    EXPECT_FALSE(flag(BaseDAO::keyIsInitialImport("art")));  // no import: never pending
    EXPECT_FALSE(SyncServiceImport::isInitialImportRunning());
    EXPECT_EQ(SyncServiceImport::_getMaxDurationForImport(SyncServiceImport::_listTables(false)), 600);
    // The answer dates from the moment the worker took over, so the final status has to be read
    // from the stored record.
    Synchronization stored = test::must(SynchronizationLDAO::refreshSync(*run));
    EXPECT_EQ(stored.status, 2) << stored.errorMessage;
}

TEST_F(SyncServiceImportTest, LogoutCancelsTheRunningWorker) {
    storeLocalJournal();
    // A short interval, so that the test sees a heartbeat within milliseconds.
    SyncServiceImport::setHeartbeatIntervalForTest(std::chrono::milliseconds(20));
    rest.setTableAnswer("cust", 1, 1);
    // Set in the worker and read by the test's thread, hence atomic.
    std::atomic<bool> entered = false;
    replace("cust", [&](ImportArgs& args) -> std::optional<DateTime> {
        entered = true;
        // Waits for the cancel flag, for about 10 seconds at the least, so that a cancel that
        // never comes ends in a failed check and not in a hanging test.
        for (int i = 0; i < 2000 && !args.cancelled->load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // This very text is what marks the end as a cancel: the run is stored with status 4, not
        // with 3 as for other errors.
        throw std::runtime_error(kImportCancelled);
    });
    std::optional<Synchronization> run = SyncServiceImport::importAll(true);
    ASSERT_NE(run, std::nullopt) << SyncServiceImport::lastSyncMessage();
    waitFor([&] { return entered.load(); });
    // While it runs, the folder is held and the heartbeat keeps the record alive.
    const auto beatOf = [&] { return test::must(SynchronizationLDAO::refreshSync(*run)).lastUpdate; };
    const std::optional<DateTime> firstBeat = beatOf();
    waitFor([&] { return beatOf() != firstBeat; });
    EXPECT_EQ(SyncGuard::tryAcquire(SyncGuard::folderKey()), nullptr);
    EXPECT_EQ(SyncServiceImport::importAll(true), std::nullopt);

    // Taken before the logout, so that the check after it asks about the same folder.
    const std::string key = SyncGuard::folderKey();
    LoginService::logout();
    // Asked right after the logout without waiting for workers, so logout itself has to see the
    // run off and release the folder.
    EXPECT_FALSE(SyncGuard::isHeld(key));
    // The logout closed the store; it is opened again to read how the run ended.
    setFolderKind("logistics");
    ASSERT_TRUE(SqliteService::open("acme"));
    Synchronization stored = test::must(SynchronizationLDAO::refreshSync(*run));
    EXPECT_EQ(stored.status, 4) << stored.errorMessage;
    // The interval is static and would otherwise stay at 20 ms for the tests that follow.
    SyncServiceImport::setHeartbeatIntervalForTest(std::chrono::seconds(15));
}

// A cancel or a logout ends the request in flight of a real table import: the caller does not
// wait for a server that stalls, and the run ends cancelled.
TEST_F(SyncServiceImportTest, CancelOrLogoutEndsTheRequestInFlight) {
    storeLocalJournal();
    rest.addTable("cust");
    rest.setTableAnswer("cust", 1, 1);
    test::ReleaseGate gate;
    // Opens the gate on every way out, a failed ASSERT included, so that no held request keeps the
    // server waiting. It is declared after the gate and is therefore destroyed before it.
    struct OpenAtEnd {
        test::ReleaseGate& gate;
        ~OpenAtEnd() { gate.open(); }
    } openAtEnd{gate};
    rest.failRoute("GET", "cust", test::RestServer::Failure::heldBy(gate));
    // Logout comes second because it closes the store, which the loop then has to open again.
    const std::function<void()> cancels[] = {[] { SyncServiceImport::cancelRunning(); },
                                             [] { LoginService::logout(); }};
    for (const auto& cancel : cancels) {
        // The second pass starts with the requests of the first already counted, so it waits for
        // one more than this.
        const int64_t asked = rest.requestsTo("GET", "cust");
        std::optional<Synchronization> run = SyncServiceImport::importAll(true);
        ASSERT_NE(run, std::nullopt) << SyncServiceImport::lastSyncMessage();
        waitFor([&] { return rest.requestsTo("GET", "cust") > asked; });
        const auto start = std::chrono::steady_clock::now();
        cancel();
        // The gate is still closed, so the server has not answered. Returning within 3 seconds
        // shows that the request was broken off and not waited for.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
        BackgroundWorker::waitAll();
        if (!SqliteService::isOpen()) {  // after the logout
            setFolderKind("logistics");
            ASSERT_TRUE(SqliteService::open("acme"));
        }
        Synchronization stored = test::must(SynchronizationLDAO::refreshSync(*run));
        EXPECT_EQ(stored.status, 4) << stored.errorMessage;
        EXPECT_EQ(stored.errorMessage, kImportCancelled);
    }
}

// The import timer gives way when automatic export is on, since an export run closes with an
// import of its own. Otherwise a tick counts from 5 seconds before the period is over, as on the
// export side.
TEST_F(SyncServiceImportTest, TimerRunsNearItsPeriodAndEveryFourthTakesAllTables) {
    storeLocalJournal();
    auto host = std::make_shared<test::ManualTimerHost>();
    TimerHost::install(host);
    // No timer: period 0, or automatic export on.
    struct Case {
        int64_t frequency;
        int64_t exportAutomatic;
        bool timer;
    };
    for (const Case& c : {Case{0, 1, false}, Case{60, 6, false}, Case{60, 1, true}}) {
        setSetting("synchronize_frequency", c.frequency);
        setSetting("synchronize_export_automatic", c.exportAutomatic);
        setSetting("synchronize_import_automatic", 9);
        SyncServiceImport::initTimerImport();
        EXPECT_EQ(SyncServiceImport::hasTimerImport(), c.timer) << c.frequency << "/" << c.exportAutomatic;
        EXPECT_EQ(host->timerCount(), c.timer ? 1u : 0u);
    }
    const std::string runLine = "importAll(isForce: false";
    host->advance(54'000);
    SyncServiceImport::_timerImportAll();  // 6 s early
    EXPECT_EQ(countOf(logText(), runLine), 0u);
    host->advance(1'000);
    SyncServiceImport::_timerImportAll();  // 5 s early
    BackgroundWorker::waitAll();
    EXPECT_EQ(countOf(logText(), runLine), 1u);
    for (int i = 0; i < 3; ++i) {
        // The clock stands at 55 seconds after the manual run. The first step takes it to 120 and
        // the others to 180 and 240, so that each pass brings one more run.
        host->advance(i == 0 ? 65'000 : 60'000);  // the timer's own ticks
        BackgroundWorker::waitAll();
        // Clears the records of earlier runs so that none of them can stand in the way of the next
        // tick.
        ASSERT_EQ(SynchronizationLDAO::deleteAllSync(), "");
    }
    const std::string log = logText();
    // Four runs in all, the manual one and three ticks. Three take the frequent tables and one
    // takes all of them.
    EXPECT_EQ(countOf(log, "importAll(isForce: false, withNotFrequentFiles: false)"), 3u);
    EXPECT_EQ(countOf(log, "importAll(isForce: false, withNotFrequentFiles: true)"), 1u);
    LoginService::logout();
    EXPECT_EQ(host->timerCount(), 0u);
}

}  // namespace

// Each option getter of the export answers true at any one of its options, and false without them.
TEST_F(SyncServiceImportTest, OptionGettersAnswerForTheirOptions) {
    struct Getter {
        const char* name;
        // Plain function pointers are enough here, since the getters are static and take no
        // arguments.
        bool (*get)();
        std::vector<std::string> options;
    };
    const std::vector<Getter> getters = {
        {"usePos", &SyncServiceImport::usePos, {"POS"}},
        {"useAna", &SyncServiceImport::useAna, {"ANA_ART", "ANA_CUST", "ANA_DOC", "ANA_LINE"}},
        {"useSiz", &SyncServiceImport::useSiz, {"SIZE"}},
        {"useSta", &SyncServiceImport::useSta, {"STATUS"}},
        {"usePri", &SyncServiceImport::usePri, {"DISCOUNT", "PRICE_QTY"}},
        {"useMin", &SyncServiceImport::useMin, {"MINQTY_BY_COLOR", "MINQTY_BY_STKID"}},
        {"useKit", &SyncServiceImport::useKit, {"ARTPART"}},
        {"useCol", &SyncServiceImport::useCol, {"COLOR"}},
        {"useSer", &SyncServiceImport::useSer, {"LOTSER"}},
        {"useBar", &SyncServiceImport::useBar, {"BARCODE"}},
        {"usePay", &SyncServiceImport::usePay, {"PAY"}},
    };
    for (const Getter& g : getters) {
        // Options may be on by default or from the fixture, so all of a getter's options are
        // switched off before the check for false.
        for (const std::string& option : g.options) ASSERT_EQ(Use::save(option, false), "") << option;
        EXPECT_FALSE(g.get()) << g.name;
        for (const std::string& option : g.options) {
            ASSERT_EQ(Use::save(option, true), "");
            EXPECT_TRUE(g.get()) << g.name << " with " << option;
            // Off again before the next one, so that each option has to work alone: usePri is
            // tried with DISCOUNT and then with PRICE_QTY, not with both.
            ASSERT_EQ(Use::save(option, false), "");
        }
    }
}
