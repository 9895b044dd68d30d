/*
 * Follows a synchronization run through its life: created, started, counted table by table, ended,
 * and meanwhile watched by others. The tests change a run object through the data-access class and
 * then read the stored run by its id, because the two may differ between saves. Whether a run
 * counts as running depends on its stored status and on the age of its stored lastUpdate, so a
 * helper moves that moment back. Type 0 is an import and 1 an export; status 0 is starting, 1
 * running, 2 succeeded, 3 failed, 4 aborted and 5 nothing done. The expectations are the same on
 * the object store and on SQLite, and the code branches where it writes to a store directly.
 */
#include "store/dao_client/synchronization_ldao.h"

#include <atomic>
#include <string>
#include <vector>

#include "store/objectdb_dao/synchronization_idao.h"
#include "store/services/change_feed.h"
#include "store/services/sqlite_service.h"
#include "store/services/store/sync_and_store_service.h"
#include "support/folder_test.h"
#include "support/must.h"

namespace neska {
namespace {

using test::must;

// The helpers work on the stored run alone. A run object that a test already holds keeps its old
// values until it is read again.
class SynchronizationLDAOTest : public test::FolderTest {
protected:
    // ADD_FAILURE is used because a gtest ASSERT returns without a value, which a function with a
    // result does not allow. After the failure the test goes on with an empty run.
    static Synchronization stored(int64_t id) {
        std::optional<Synchronization> run = must(SynchronizationLDAO::getSync(id));
        if (!run) {
            ADD_FAILURE() << "no stored run " << id;
            return {};
        }
        return *run;
    }
    // Moves the stored moments of a run into the past, as a run left behind would have them.
    void ageStored(int64_t id, int64_t startSecondsAgo, int64_t lastUpdateSecondsAgo) const {
        // One moment serves both fields, so the distance between start and lastUpdate is exactly
        // the one asked for.
        const DateTime now = DateTime::now();
        if (onObjectDb()) {
            std::optional<Synchronization> run = must(SynchronizationIDAO().getSync(id));
            // An ASSERT in a helper leaves the helper, not the test that called it.
            ASSERT_TRUE(run);
            run->start = now.addSeconds(-startSecondsAgo);
            run->lastUpdate = now.addSeconds(-lastUpdateSecondsAgo);
            ASSERT_EQ(SynchronizationIDAO().justSaveSync(*run), "");
            return;
        }
        // SQLite holds both moments as milliseconds since the epoch, so they are converted before
        // they are bound.
        ASSERT_EQ(SqliteService::tryExecuteSqlSync(
                      "UPDATE [Synchronization] SET [start] = ?, [lastUpdate] = ? WHERE [id] = ?",
                      {now.addSeconds(-startSecondsAgo).millisecondsSinceEpoch(),
                       now.addSeconds(-lastUpdateSecondsAgo).millisecondsSinceEpoch(), id},
                      true),
                  "");
    }
};

// An entry is found by its table name. Starting a table again must reuse the entry, with its
// planned count, and not append a second one.
TEST_F(SynchronizationLDAOTest, ATableStartedTwiceKeepsItsOneEntry) {
    Synchronization run = SynchronizationLDAO::newExportSync(false);
    ASSERT_GE(run.id, 1);
    EXPECT_EQ(run.type, 1);
    EXPECT_EQ(run.status, 0);
    // The entry with its planned count of 7 exists before the run starts, so the first start of
    // art below already has to find it.
    run.tables.emplace_back("art", 7);
    ASSERT_EQ(SynchronizationLDAO::startSync(run), "");
    EXPECT_EQ(stored(run.id).status, 1);

    // The result is the index in run.tables, which updateSync and endTableSync expect later. It
    // stays valid when further tables are started: cust is appended at 1 and art remains at 0.
    EXPECT_EQ(SynchronizationLDAO::startTableSync(run, "art"), 0);
    EXPECT_EQ(SynchronizationLDAO::startTableSync(run, "cust"), 1);
    EXPECT_EQ(SynchronizationLDAO::startTableSync(run, "art"), 0);
    ASSERT_EQ(run.tables.size(), 2u);
    EXPECT_EQ(run.tables[0].countToSync, 7);
    EXPECT_TRUE(run.tables[0].start);

    // No save is called in between, so starting a table has itself stored the entries and the name
    // of the current table.
    const Synchronization back = stored(run.id);
    EXPECT_EQ(back.synchronizingTable, "art");
    ASSERT_EQ(back.tables.size(), 2u);
    EXPECT_EQ(back.tables[0].tableName, "art");
    EXPECT_EQ(back.tables[1].tableName, "cust");
    EXPECT_EQ(back.tables[0].countToSync, 7);

    EXPECT_EQ(SynchronizationLDAO::newImportSync(true).type, 0);
}

// Writing the run for each record would be costly, so the object counts each one and the store
// follows in steps. A reader of the store may therefore see a count that lags behind.
TEST_F(SynchronizationLDAOTest, ProgressIsStoredEveryHundredRecordsOrWhenTheLastSaveIsOld) {
    Synchronization run = SynchronizationLDAO::newImportSync(false);
    EXPECT_EQ(SynchronizationLDAO::startSync(run), "");
    SynchronizationLDAO::startTableSync(run, "cust");
    const int64_t index = SynchronizationLDAO::startTableSync(run, "art");
    ASSERT_EQ(index, 1);

    // After 99 records the object says 99 while the store still says 0, for the run and for its
    // table. The next call makes it 100 and writes both.
    for (int i = 0; i < 99; ++i) ASSERT_EQ(SynchronizationLDAO::updateSync(run, index), "");
    EXPECT_EQ(run.countSynced, 99);
    EXPECT_EQ(stored(run.id).countSynced, 0);
    EXPECT_EQ(stored(run.id).tables[1].countSynced, 0);

    ASSERT_EQ(SynchronizationLDAO::updateSync(run, index), "");
    EXPECT_EQ(stored(run.id).countSynced, 100);
    EXPECT_EQ(stored(run.id).tables[1].countSynced, 100);

    // A slow table: the last save is ten seconds old, so the 101st record is stored too.
    run.lastUpdate = DateTime::now().addSeconds(-10);
    // The count of 101 is no step of a hundred, so the age of the last save is what causes this
    // write. That age is taken from the object passed in, as the stored run was not moved.
    ASSERT_EQ(SynchronizationLDAO::updateSync(run, index), "");
    EXPECT_EQ(stored(run.id).tables[1].countSynced, 101);
    EXPECT_EQ(stored(run.id).tables[0].countSynced, 0);

    // An entry the run does not have is an error text, never a crash.
    EXPECT_NE(SynchronizationLDAO::updateSync(run, 2), "");
    // The run has two entries, so 0 and 1 are the valid indexes, and both neighbours are refused.
    // A refused call counts nothing: the total stays at 101.
    EXPECT_NE(SynchronizationLDAO::updateSync(run, -1), "");
    EXPECT_EQ(run.countSynced, 101);

    // Ending a table stores at once, whatever the count, and clears the name of the current table.
    // The entry is done even with an error text: done means ended, not succeeded.
    ASSERT_EQ(SynchronizationLDAO::endTableSync(run, index, 1234, "refused"), "");
    const Synchronization back = stored(run.id);
    EXPECT_EQ(back.synchronizingTable, "");
    EXPECT_TRUE(back.tables[1].done);
    EXPECT_TRUE(back.tables[1].end);
    EXPECT_EQ(back.tables[1].elapsedMilliseconds, 1234);
    EXPECT_EQ(back.tables[1].errorMessage, "refused");
    EXPECT_FALSE(back.tables[0].done);
}

// An automatic run that found nothing to do leaves no trace in the list of runs, whereas one
// started by hand is kept so that its user finds a result.
TEST_F(SynchronizationLDAOTest, EndingARunStoresItUnlessNothingHappenedAutomatically) {
    struct Case {
        const char* name;
        bool manual;
        int64_t status;
        bool withTable;
        const char* error;
        bool kept;
        int64_t storedStatus;
    };
    // The exception applies to status 2 with neither a table nor an error: the automatic run is
    // removed and the forced one is stored as 5 in place of 2. One table entry or an error text is
    // enough to keep the run with its 2, and a status of 3 is stored as it is.
    const Case cases[] = {
        {"automatic, nothing done", false, 2, false, "", false, 0},
        {"forced, nothing done", true, 2, false, "", true, 5},
        {"automatic with a table", false, 2, true, "", true, 2},
        {"automatic with an error", false, 2, false, "boom", true, 2},
        {"automatic failure", false, 3, false, "", true, 3},
        {"forced failure", true, 3, false, "", true, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Synchronization run = SynchronizationLDAO::newExportSync(c.manual);
        EXPECT_EQ(SynchronizationLDAO::startSync(run), "");
        // A started table counts as something done, even though no record of it has been
        // synchronized.
        if (c.withTable) SynchronizationLDAO::startTableSync(run, "art");
        run.errorMessage = c.error;
        ASSERT_EQ(SynchronizationLDAO::endSync(run, c.status, 250), "");
        const std::optional<Synchronization> back = must(SynchronizationLDAO::getSync(run.id));
        ASSERT_EQ(back.has_value(), c.kept);
        // A removed run has nothing to compare, so the storedStatus of the first row is not looked
        // at.
        if (!c.kept) continue;
        EXPECT_EQ(back->status, c.storedStatus);
        EXPECT_EQ(back->elapsedMilliseconds, 250);
        EXPECT_TRUE(back->end);
    }
}

// A process that dies cannot mark its run as ended. The stored lastUpdate therefore serves as a
// heartbeat, and a run whose beat is too old no longer blocks others.
TEST_F(SynchronizationLDAOTest, ARunCountsAsRunningWhileItsHeartbeatIsFresh) {
    Synchronization exportRun = SynchronizationLDAO::newExportSync(false);
    EXPECT_EQ(SynchronizationLDAO::startSync(exportRun), "");
    EXPECT_TRUE(must(SynchronizationLDAO::isSynchronizationRunning(1)));
    EXPECT_FALSE(must(SynchronizationLDAO::isSynchronizationRunning(0)));
    // The call above gave no window; the log line shows that 60 seconds were used.
    EXPECT_NE(logText().find("isSynchronizationRunning(1, maxDurationSeconds: 60) => 1"), std::string::npos);

    // Left behind: the last save is 61 s old.
    ageStored(exportRun.id, 61, 61);
    EXPECT_FALSE(must(SynchronizationLDAO::isSynchronizationRunning(1)));
    // The stored run is the same, and the wider window alone turns the answer: 61 s is too old for
    // 60 but fresh for 600.
    EXPECT_TRUE(must(SynchronizationLDAO::isSynchronizationRunning(1, false, 600)));
    // Asked without a type, an export gets a longer window than the 60 s above: it still counts at
    // 61 s, and no longer at 3600 s in the next step.
    EXPECT_TRUE(must(SynchronizationLDAO::isAnySynchronizationRunning(false)));

    // A long export that keeps its heartbeat still blocks, whenever it started.
    ageStored(exportRun.id, 3600, 3600);
    EXPECT_FALSE(must(SynchronizationLDAO::isAnySynchronizationRunning(false)));
    // The heartbeat needs just the id and renews lastUpdate in the store. The start stays an hour
    // old, which does not matter to the answer.
    ASSERT_EQ(SynchronizationLDAO::touchSync(exportRun.id), "");
    EXPECT_TRUE(must(SynchronizationLDAO::isSynchronizationRunning(1, false)));
    ageStored(exportRun.id, 3600, 30);
    EXPECT_TRUE(must(SynchronizationLDAO::isSynchronizationRunning(1, false)));

    // An ended run never counts, and the heartbeat does not bring it back.
    EXPECT_EQ(SynchronizationLDAO::endSync(exportRun, 3), "");
    // The stored beat is at most about half a minute old here, so it is the ended status that
    // makes the answer no.
    EXPECT_FALSE(must(SynchronizationLDAO::isSynchronizationRunning(1, false)));
    ageStored(exportRun.id, 3600, 3600);
    // For an ended run the call reports no error but leaves the moment alone. The run was aged by
    // 3600 s, so a lastUpdate still older than 3000 s shows that nothing was renewed.
    ASSERT_EQ(SynchronizationLDAO::touchSync(exportRun.id), "");
    EXPECT_LT(stored(exportRun.id).lastUpdate->millisecondsSinceEpoch(),
              DateTime::now().addSeconds(-3000).millisecondsSinceEpoch());

    // Imports are asked with their own window of 60 s.
    Synchronization importRun = SynchronizationLDAO::newImportSync(false);
    // This run was created but not started. Its status of 0 counts as running too, so the age of
    // its beat decides: 300 s is too old, 59 s is fresh.
    ageStored(importRun.id, 300, 300);
    EXPECT_FALSE(must(SynchronizationLDAO::isAnySynchronizationRunning(false)));
    ageStored(importRun.id, 300, 59);
    EXPECT_TRUE(must(SynchronizationLDAO::isAnySynchronizationRunning(false)));
}

// The caller keeps the last answer and passes it in again; the poll compares with it and updates
// it. An empty result means that nothing changed, not that nothing is running.
TEST_F(SynchronizationLDAOTest, PollingReportsOnlyChanges) {
    // Still empty, so the first poll has nothing to compare with and reports its answer even
    // though it is false.
    std::optional<bool> last;
    EXPECT_EQ(must(SynchronizationLDAO::pollAnySynchronizationRunning(last)), std::optional<bool>(false));
    EXPECT_EQ(must(SynchronizationLDAO::pollAnySynchronizationRunning(last)), std::nullopt);
    Synchronization run = SynchronizationLDAO::newExportSync(false);
    // Creating the run is enough to change the answer, as it is stored with status 0 before
    // startSync is called.
    EXPECT_EQ(must(SynchronizationLDAO::pollAnySynchronizationRunning(last)), std::optional<bool>(true));
    EXPECT_EQ(must(SynchronizationLDAO::pollAnySynchronizationRunning(last)), std::nullopt);
    ASSERT_EQ(SynchronizationLDAO::deleteSync(run), "");
    EXPECT_EQ(must(SynchronizationLDAO::pollAnySynchronizationRunning(last)), std::optional<bool>(false));
    EXPECT_EQ(last, std::optional<bool>(false));
}

TEST_F(SynchronizationLDAOTest, RefreshGivesTheStoredStateOrASubstituteForADeletedRun) {
    Synchronization worker = SynchronizationLDAO::newExportSync(false);
    EXPECT_EQ(SynchronizationLDAO::startSync(worker), "");
    SynchronizationLDAO::startTableSync(worker, "art");
    // The copy stands for a screen that holds its own run object while the worker goes on. It
    // keeps the count of 0 from this moment.
    Synchronization screen = worker;
    // A hundred calls reach the step at which the count is stored; with fewer, the refresh below
    // could still read 0.
    for (int i = 0; i < 100; ++i) EXPECT_EQ(SynchronizationLDAO::updateSync(worker, 0), "");

    Synchronization fresh = must(SynchronizationLDAO::refreshSync(screen));
    EXPECT_EQ(fresh.id, worker.id);
    EXPECT_EQ(fresh.countSynced, 100);
    ASSERT_EQ(fresh.tables.size(), 1u);
    EXPECT_EQ(fresh.tables[0].countSynced, 100);

    ASSERT_EQ(SynchronizationLDAO::deleteSync(worker), "");
    // The deleted run gives neither an error nor an empty result but a run with status 5, so the
    // caller can go on showing something. The type comes from the copy passed in, and its start
    // becomes the end and the last update, which makes the substitute an ended run without tables.
    const Synchronization gone = must(SynchronizationLDAO::refreshSync(screen));
    EXPECT_EQ(gone.status, 5);
    EXPECT_EQ(gone.type, 1);
    EXPECT_EQ(gone.end, screen.start);
    EXPECT_EQ(gone.lastUpdate, screen.start);
    EXPECT_TRUE(gone.tables.empty());
}

TEST_F(SynchronizationLDAOTest, TheShortMessageCutsTheServerDetail) {
    struct Case {
        const char* text;
        const char* expected;
    };
    // The cut reaches from the line break before the first "[{" to the line break after the next
    // "}]", both included, so "Refused" and "Try again" end up joined. A second block stays.
    // Nothing is cut if either line break is missing, as with a blank before the bracket, a blank
    // after it, or a text that ends there.
    const Case cases[] = {
        {"Refused\n[{\"code\": 4, \"msg\": \"x\"}]\nTry again", "RefusedTry again"},
        {"Refused\n[{}]\n", "Refused"},
        {"Refused\n[{\"a\": 1}, {\"b\": 2}]\nline\n[{\"c\": 3}]\nend", "Refusedline\n[{\"c\": 3}]\nend"},
        {"Refused [{\"a\": 1}]\nTry again", "Refused [{\"a\": 1}]\nTry again"},
        {"Refused\n[{\"a\": 1}]", "Refused\n[{\"a\": 1}]"},
        {"Refused\n[{\"a\": 1}] \nx", "Refused\n[{\"a\": 1}] \nx"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(SynchronizationLDAO::_shortMessage(c.text), c.expected) << c.text;
}

TEST_F(SynchronizationLDAOTest, TheTextsShowCountsMarksAndTheRunErrorUnderItsTable) {
    EXPECT_EQ(SynchronizationLDAO::statusToString(2), "succeeded");
    EXPECT_EQ(SynchronizationLDAO::statusToString(9), "unknown");
    EXPECT_EQ(SynchronizationLDAO::typeToString(0), "import");
    EXPECT_EQ(SynchronizationLDAO::typeToString(-1), "unknown");

    Synchronization run;
    run.type = 0;
    run.isStartedManually = true;
    run.status = 3;
    run.countSynced = 4;
    run.countToSync = 10;
    run.start = DateTime::local(2025, 3, 1, 10, 0, 0);
    // 61'500 ms are shown as "1 minute 1 second ": the half second is dropped, not rounded up.
    run.lastUpdate = run.start->addMilliseconds(61'500);
    run.end = run.lastUpdate;
    run.errorMessage = "cust refused\n[{\"id\": 1}]\nby the server";
    // The three entries cover the forms of a row. With a total of 3 the row reads 3/3 and ends in
    // V; cust has no total, so its count stands alone, and its error gives X; docrowpay is not
    // done and gets no mark, and its total of 0 is not written.
    SyncTable art("art", 3);
    art.countSynced = 3;
    art.done = true;
    SyncTable cust("cust");
    cust.countSynced = 1;
    cust.done = true;
    // This text does not appear itself. It marks the table under which the run's own message is
    // printed.
    cust.errorMessage = "error";
    SyncTable doc("docrowpay", 0);
    run.tables = {art, cust, doc};

    // With an error the list form has two more lines after the heading: the message without its
    // server detail, and an empty line.
    const std::vector<std::string> lines = SynchronizationLDAO::getListText(run);
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0], "import  (started manually)");
    EXPECT_EQ(lines[1], "cust refusedby the server");
    EXPECT_EQ(lines[2], "");
    EXPECT_EQ(lines[3], "Tables  : 3");
    EXPECT_EQ(lines[4], "Records : 4/10");
    // Searching backwards from position 0 can match at the beginning alone, so this asks whether
    // the line starts with the label. The moment behind it is left out of the comparison.
    EXPECT_EQ(lines[5].rfind("Started : ", 0), 0u) << lines[5];
    EXPECT_EQ(lines[6], "Duration: 1 minute 1 second ");

    const std::string text = SynchronizationLDAO::getText(run);
    const std::string expectedTail =
        "\n"
        "Table        Records \n"
        "--------------------\n"
        "art                      3/3 V\n"
        "cust                       1 X\n"
        "\n"
        "cust refused\n[{\"id\": 1}]\nby the server\n"
        "docrowpay                  0 \n";
    // A text shorter than the expected tail would make the unsigned subtraction below wrap around,
    // and substr would throw.
    ASSERT_GE(text.size(), expectedTail.size());
    EXPECT_EQ(text.substr(text.size() - expectedTail.size()), expectedTail) << text;
    // Without the error, and the run's own error only in the table part.
    EXPECT_EQ(text.find("cust refused"), text.find("cust refused\n[{"));
    // The count of tables follows the heading directly, so the message is not repeated at the top
    // of the full text.
    EXPECT_EQ(text.rfind("import  (started manually)\nTables  : 3\n", 0), 0u) << text;

    // A run still going shows when it was last updated; the labels are then one blank narrower.
    run.end.reset();
    // The last line depends on whether the run has an end: a duration if it has, the moment of the
    // last update if not.
    EXPECT_EQ(SynchronizationLDAO::getListText(run, false).back().rfind("Updated: ", 0), 0u);
}

TEST_F(SynchronizationLDAOTest, StoredRunsKeepTheirEntriesAndComeNewestFirst) {
    Synchronization first = SynchronizationLDAO::newImportSync(false);
    SyncTable art("art", 250);
    art.countSynced = 250;
    art.done = true;
    art.start = DateTime::local(2025, 3, 1, 10, 0, 0);
    art.end = DateTime::local(2025, 3, 1, 10, 0, 5);
    art.elapsedMilliseconds = 5000;
    SyncTable cust("cust", 2);
    cust.countSynced = 1;
    cust.done = true;
    cust.errorMessage = "2470^error";
    // A complete table, a failed one and one that was not started: the three states must come back
    // distinguishable.
    first.tables = {art, cust, SyncTable("docrowpay")};
    first.start = DateTime::local(2025, 3, 1, 10, 0, 0);
    ASSERT_EQ(SynchronizationLDAO::saveSync(first), "");
    // The entries travel inside the run as one text field holding JSON, hence the escaped quotes,
    // and not as a nested array.
    EXPECT_NE(first.toJsonText().find("\"tablesJson\":\"[{\\\"tableName\\\":\\\"art\\\""), std::string::npos);

    Synchronization second = SynchronizationLDAO::newExportSync(true);
    second.start = DateTime::local(2025, 3, 2, 9, 0, 0);
    ASSERT_EQ(SynchronizationLDAO::saveSync(second), "");
    Synchronization third = SynchronizationLDAO::newExportSync(false);

    const Synchronization back = stored(first.id);
    ASSERT_EQ(back.tables.size(), 3u);
    EXPECT_EQ(back.tables[0].tableName, "art");
    EXPECT_EQ(back.tables[0].countToSync, 250);
    EXPECT_EQ(back.tables[0].countSynced, 250);
    EXPECT_TRUE(back.tables[0].done);
    EXPECT_EQ(back.tables[0].start, art.start);
    EXPECT_EQ(back.tables[0].end, art.end);
    EXPECT_EQ(back.tables[0].elapsedMilliseconds, 5000);
    EXPECT_EQ(back.tables[1].errorMessage, "2470^error");
    EXPECT_FALSE(back.tables[2].done);
    EXPECT_FALSE(back.tables[2].start);
    // The part from the ruled line on holds the rows of the tables, so the comparison covers
    // counts, marks and error placement but not the heading with its moments.
    const auto tablePart = [](const Synchronization& r) {
        const std::string text = SynchronizationLDAO::getText(r);
        return text.substr(text.find("-----"));
    };
    EXPECT_EQ(tablePart(back), tablePart(first));

    // Two zeros give the whole list without a limit. The runs were created as first, second, third
    // and come back in reverse; asking for (1, 1) gives just the second newest.
    const std::vector<Synchronization> all = must(SynchronizationLDAO::getList(0, 0));
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].id, third.id);
    EXPECT_EQ(all[1].id, second.id);
    EXPECT_EQ(all[2].id, first.id);
    EXPECT_EQ(all[2].tables.size(), 3u);
    const std::vector<Synchronization> page = must(SynchronizationLDAO::getList(1, 1));
    ASSERT_EQ(page.size(), 1u);
    EXPECT_EQ(page[0].id, second.id);

    // A run that cannot be read is the read's error, not a run without tables.
    if (onObjectDb()) {
        // The object store gets a record that cannot be parsed, SQLite a tablesJson that breaks
        // off after "[{". Both bypass the data-access class, which would write readable entries.
        SyncAndStoreService::get().putRawForTest("Synchronization", first.id, "not a record");
    } else {
        ASSERT_EQ(SqliteService::tryExecuteSqlSync("UPDATE [Synchronization] SET [tablesJson] = '[{' WHERE [id] = ?",
                                                   {first.id}, true),
                  "");
    }
    EXPECT_FALSE(SynchronizationLDAO::getSync(first.id).ok());
    // One unreadable run makes the whole list fail, although the other two are intact. Deleting
    // all runs still works afterwards, so such a store can be emptied.
    EXPECT_FALSE(SynchronizationLDAO::getList(0, 0).ok());

    ASSERT_EQ(SynchronizationLDAO::deleteAllSync(), "");
    EXPECT_TRUE(must(SynchronizationLDAO::getList(0, 0)).empty());
}

// The watch of the runs hears every committed change of the runs, on either engine, and answers
// whether one is running at that moment.
TEST_F(SynchronizationLDAOTest, TheWatchAnswersAtEachChangeOfTheRuns) {
    std::vector<bool> heard;
    // The watch lasts as long as the subscription object is held. Subscribing gives no answer by
    // itself; the first one comes with the first change.
    ChangeSubscription watch = SynchronizationLDAO::watchAnySynchronizationRunning([&heard](bool running) { heard.push_back(running); });
    Synchronization run = SynchronizationLDAO::newExportSync(false);
    ASSERT_EQ(SynchronizationLDAO::startSync(run), "");
    ASSERT_EQ(SynchronizationLDAO::endSync(run, 3), "");
    Synchronization other = SynchronizationLDAO::newImportSync(true);
    ASSERT_EQ(SynchronizationLDAO::deleteSync(other), "");
    ASSERT_EQ(SynchronizationLDAO::deleteAllSync(), "");
    // The six answers belong to creating, starting and ending the export, creating and deleting
    // the import, and deleting the rest. Equal answers are repeated, unlike in polling. The last
    // change is real because the failed export was kept in the store.
    EXPECT_EQ(heard, (std::vector<bool>{true, true, false, true, false, false}));
    watch.reset();
    SynchronizationLDAO::newExportSync(false);
    // The run created after the reset would have been a seventh answer.
    EXPECT_EQ(heard.size(), 6u);
}

// The store's edge cases of the running test: the other type, the ended statuses, the window of
// the heartbeat on both sides, on the store of the run's engine.
TEST_F(SynchronizationLDAOTest, OnlyAFreshRunOfTheTypeAskedCountsAsRunning) {
    struct Case {
        const char* name;
        int64_t type;
        int64_t status;
        int64_t beatSecondsAgo;
        int64_t window;
        bool running;
    };
    // The question is put for type 0 in each row, so the first row is fresh and running but of the
    // other type. The rows at 59 s and 61 s stand on both sides of the 60 s window.
    const Case cases[] = {
        {"an export asked as an import", 1, 1, 5, 60, false},
        {"starting", 0, 0, 5, 60, true},
        {"running", 0, 1, 59, 60, true},
        {"running, beat 61 s ago", 0, 1, 61, 60, false},
        {"the same in a window of 600 s", 0, 1, 61, 600, true},
        {"succeeded", 0, 2, 1, 60, false},
        {"failed", 0, 3, 1, 60, false},
        {"aborted", 0, 4, 1, 60, false},
        {"nothing", 0, 5, 1, 60, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A run left from the row before could still count as running and answer in place of this
        // one.
        ASSERT_EQ(SynchronizationLDAO::deleteAllSync(), "");
        Synchronization run = c.type == 1 ? SynchronizationLDAO::newExportSync(false) : SynchronizationLDAO::newImportSync(false);
        // The status is set directly, because endSync would remove an automatic run that ended
        // with 2 and no table, leaving nothing to ask about.
        run.status = c.status;
        ASSERT_EQ(SynchronizationLDAO::saveSync(run), "");
        // Ageing comes after the save, on the stored run. The start is an hour back in each row,
        // so a yes can come from the heartbeat alone.
        ageStored(run.id, 3600, c.beatSecondsAgo);
        EXPECT_EQ(must(SynchronizationLDAO::isSynchronizationRunning(0, false, c.window)), c.running);
    }
}

}  // namespace
}  // namespace neska
