/*
 * Runs ProcessLDAO against a real store in a test folder: the progress of a run, its heartbeat,
 * its abort request, and the sheet of results it leaves behind. Most checks change a run through
 * ProcessLDAO and read the record back, because the object in memory and the stored record can
 * differ between saves. A run needs a stored record before its sheet can be saved; sheetSave
 * writes the rows and sets the shape on the object, and a later save of the run brings that shape
 * to the record. The last tests need no store and check type names and display texts.
 */
#include "store/dao_client/process_ldao.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "base/services/date_tools.h"
#include "store/dao_sqlite/process_data_sdao.h"
#include "store/dao_sqlite/process_sdao.h"
#include "store/objectdb_dao/process_data_idao.h"
#include "store/objectdb_dao/process_idao.h"
#include "store/services/store_faults.h"
#include "support/folder_test.h"
#include "support/must.h"

namespace neska {
namespace {

using test::must;

// Helpers that write and read below ProcessLDAO, straight through the DAO of the store in use, so
// a test can set up states that the normal calls would not produce. onObjectDb() selects that DAO,
// and both branches must stay equivalent.
class ProcessLDAOTest : public test::FolderTest {
protected:
    // The stored record of that run (a failure when there is none).
    static ProcessBL stored(const ProcessBL& process) {
        auto found = must(ProcessLDAO::getSync(process.id));
        if (!found) {
            ADD_FAILURE() << "no stored run " << process.id;
            // ADD_FAILURE does not stop the test, so the caller goes on with a default record and
            // its own checks may fail as well.
            return {};
        }
        return *found;
    }
    // Stores a run as given, with its own start and heartbeat (saveSync would stamp now).
    ProcessBL storedRun(const std::string& taskCode, int64_t status, DateTime start, DateTime lastUpdate) const {
        ProcessBL process;
        process.taskCode = taskCode;
        process.status = status;
        process.start = start;
        process.lastUpdate = lastUpdate;
        // The save fills in the id of the local object, and callers use the returned run's id for
        // later lookups.
        EXPECT_EQ(onObjectDb() ? ProcessIDAO().justSaveSync(process) : ProcessSDAO().justSaveSync(process), "");
        return process;
    }
    std::vector<ProcessData> rowsOf(int64_t processId) const {
        const SqlFilterMap filters{{"processId", processId}};
        // Tests address rows by index, so the order must not depend on the order in which they
        // were inserted.
        const std::vector<SqlSortProperty> order{SqlSortProperty::asc("rowOrder")};
        return must(onObjectDb() ? ProcessDataIDAO().getListFilter(0, filters, 0, order)
                                 : ProcessDataSDAO().getListFilter(0, filters, 0, order));
    }
    // Counts the rows of all runs together, which shows that a refused save left nothing behind
    // under any id.
    int64_t rowCount() const {
        return must(onObjectDb() ? ProcessDataIDAO().countAllSync() : ProcessDataSDAO().countAllSync());
    }
    std::string putRow(ProcessData& row) const {
        return onObjectDb() ? ProcessDataIDAO().justSaveSync(row) : ProcessDataSDAO().justSaveSync(row);
    }
    // A heartbeat in the future: only the record count decides whether the next call saves.
    static void pinLastUpdate(ProcessBL& process) { process.lastUpdate = DateTime::now().addDays(1); }
};

TEST_F(ProcessLDAOTest, NextStepStaysOnTheLastStepAndResetsTheRecordCount) {
    ProcessBL process = ProcessLDAO::create(1, {"Read", "Write"}, "report.ItemList");
    ASSERT_GT(process.id, 0);

    // The first call moves from step index 0 to 1 and sets the expected number of records to 5.
    EXPECT_EQ(ProcessLDAO::nextStepSync(process, 5), "");
    EXPECT_EQ(stored(process).step, 1);
    EXPECT_EQ(stored(process).stepText, "Write");
    EXPECT_EQ(stored(process).subStepCount, 5);
    // A count of -1 gets the progress stored without waiting for the default of 100 records: after
    // three calls the store already holds 3.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(ProcessLDAO::updateSubStepSync(process, -1), "");
    EXPECT_EQ(stored(process).subStep, 3);

    // There is no step after index 1, so the step and its text stay, but the record count goes
    // from 3 to 0 and the expected number from 5 to 0.
    EXPECT_EQ(ProcessLDAO::nextStepSync(process), "");
    ProcessBL back = stored(process);
    EXPECT_EQ(back.step, 1);
    EXPECT_EQ(back.stepText, "Write");
    EXPECT_EQ(back.subStep, 0);
    EXPECT_EQ(back.subStepCount, 0);

    EXPECT_EQ(ProcessLDAO::updateTextSync(process, "Writing the sheet"), "");
    EXPECT_EQ(stored(process).stepText, "Writing the sheet");
}

TEST_F(ProcessLDAOTest, SubStepsAreSavedEveryCountOrWhenTheLastSaveIsOld) {
    // With the heartbeat pinned ahead, the age of the last save cannot trigger a save, which
    // leaves the default count of 100 as the one trigger.
    ProcessBL process = ProcessLDAO::create(0, {"Import"}, "process.Import");
    pinLastUpdate(process);
    for (int i = 1; i <= 250; ++i) {
        ASSERT_EQ(ProcessLDAO::updateSubStepSync(process), "");
        // The store lags behind the object: call 99 still reads 0, call 100 reads 100, call 199
        // still reads 100 and call 250 reads 200.
        const int64_t expected = i < 100 ? 0 : i < 200 ? 100 : 200;
        ASSERT_EQ(stored(process).subStep, expected) << "after call " << i;
        // A save stamps the current time, so the pin has to be renewed or the time rule could come
        // into play on a slow machine.
        pinLastUpdate(process);
    }

    // A slow run: ten seconds since the last save is enough, whatever the count.
    process.lastUpdate = DateTime::now().addSeconds(-ProcessLDAO::kSubStepSaveSeconds - 1);
    EXPECT_EQ(ProcessLDAO::updateSubStepSync(process), "");
    // 251 is not a multiple of 100, so this save can only come from the age of the last one, set
    // one second past the limit.
    EXPECT_EQ(stored(process).subStep, 251);

    // 0 records per save means nothing: refused, the run untouched.
    EXPECT_EQ(ProcessLDAO::updateSubStepSync(process, 0), "countStepSave must not be 0");
    // The argument is checked before the count is raised; a refused call must not count a record.
    EXPECT_EQ(process.subStep, 251);
}

// Whether a run counts as running depends on its status and on the age of its heartbeat, not on
// its start. Without codes all runs are considered; with codes, one matching run is enough.
TEST_F(ProcessLDAOTest, ARunIsRunningWhileItsHeartbeatIsFresh) {
    const DateTime now = DateTime::now();
    EXPECT_FALSE(must(ProcessLDAO::isProcessRunning()));

    // Status 1 with a heartbeat 61 seconds old is taken as dead.
    storedRun("process.Stale", 1, now.addSeconds(-61), now.addSeconds(-61));
    // The reverse case: the heartbeat is fresh, but status 2 means the run has ended.
    storedRun("process.Done", 2, now.addSeconds(-600), now);
    EXPECT_FALSE(must(ProcessLDAO::isProcessRunning()));
    EXPECT_FALSE(must(ProcessLDAO::isProcessRunning({"process.Stale", "process.Done"})));

    // A long run that keeps beating still counts, ten minutes after its start.
    storedRun("process.Long", 1, now.addSeconds(-600), now);
    // Status 0, a run that is made but not yet started, counts as running too; the query with
    // process.Starting below depends on it.
    storedRun("process.Starting", 0, now, now);
    EXPECT_TRUE(must(ProcessLDAO::isProcessRunning()));
    EXPECT_TRUE(must(ProcessLDAO::isProcessRunning({"process.Long"})));
    EXPECT_TRUE(must(ProcessLDAO::isProcessRunning({"process.Other", "process.Starting"})));
    EXPECT_FALSE(must(ProcessLDAO::isProcessRunning({"process.Other"})));
}

// Both runs share one code and are equally stale. After the two touches the code counts as running
// again because of the first record alone; the failed one must keep its old time, or a late
// heartbeat would change a run that has ended.
TEST_F(ProcessLDAOTest, TheHeartbeatRevivesARunningRecordOnly) {
    const DateTime old = DateTime::now().addSeconds(-120);
    ProcessBL running = storedRun("process.Beat", 1, old, old);
    ProcessBL failed = storedRun("process.Beat", 3, old, old);
    EXPECT_EQ(ProcessLDAO::touchSync(running.id), "");
    // Touching a run that has ended is no error, so the caller need not check the status first.
    EXPECT_EQ(ProcessLDAO::touchSync(failed.id), "");
    EXPECT_TRUE(must(ProcessLDAO::isProcessRunning({"process.Beat"})));
    // Compared in milliseconds, so the check does not depend on finer digits surviving the store.
    EXPECT_EQ(stored(failed).lastUpdate->millisecondsSinceEpoch(), old.millisecondsSinceEpoch());
}

TEST_F(ProcessLDAOTest, TheLastProcessIsTheNewestSuccessWithinThirtyDays) {
    const DateTime now = DateTime::now();
    // Run a started a day ago and run b two hours ago, so b is the newer success wherever both
    // qualify.
    ProcessBL a = storedRun("report.A", 2, now.addDays(-1), now.addDays(-1));
    ProcessBL b = storedRun("report.B", 2, now.addSeconds(-7200), now);
    storedRun("report.A", 3, now.addSeconds(-60), now);   // failed: never the last one
    storedRun("report.C", 2, now.addDays(-31), now.addDays(-31));

    struct Case {
        std::vector<std::string> codes;
        int64_t expectedId;  // 0: none
    };
    // An empty list means any code. For report.A the failed run of a minute ago is passed over and
    // a is found; report.C has a success, but at 31 days it is outside the window, so the result
    // is the same as for the unknown report.Z.
    for (const Case& c : std::vector<Case>{{{}, b.id},
                                           {{"report.A"}, a.id},
                                           {{"report.A", "report.B"}, b.id},
                                           {{"report.C"}, 0},
                                           {{"report.Z"}, 0}}) {
        auto last = must(ProcessLDAO::getLastProcess(c.codes));
        EXPECT_EQ(last ? last->id : 0, c.expectedId) << c.codes.size() << " codes";
    }
}

TEST_F(ProcessLDAOTest, TheSheetNeedsAStoredRunAndASheet) {
    // This run has no stored record, so its rows would have no run to belong to.
    ProcessBL unsaved;
    unsaved.sheet = must(NeskaSheet::create({.titles = {"code"}, .types = {SheetColumnType::String}}));
    ASSERT_EQ(unsaved.sheet->addData({DynValue("x")}), "");
    EXPECT_EQ(ProcessLDAO::sheetSave(unsaved), "process is not yet saved, save the process first");
    EXPECT_EQ(rowCount(), 0);
    // A refused save also leaves the object alone: neither the row count nor the titles are taken
    // over from the sheet.
    EXPECT_EQ(unsaved.rowCount, 0);
    EXPECT_TRUE(unsaved.titles.empty());

    ProcessBL process = ProcessLDAO::create(1, {}, "report.Sheet");
    process.sheet = unsaved.sheet;
    ASSERT_EQ(ProcessLDAO::sheetSave(process), "");
    process.sheet.reset();
    // A missing sheet is an error and not a request to clear: the row saved before is still there
    // afterwards.
    EXPECT_EQ(ProcessLDAO::sheetSave(process), "sheet is not initialized");
    EXPECT_EQ(rowsOf(process.id).size(), 1u);
}

// The two sheets differ in column count, type, key columns and number of rows, so anything left
// over from the first one would show. The other run holds a row of its own to prove that the
// replacement is limited to one process id.
TEST_F(ProcessLDAOTest, ASecondSheetSaveReplacesTheRowsAndTheShape) {
    ProcessBL process = ProcessLDAO::create(1, {}, "report.Sheet");
    ProcessBL other = ProcessLDAO::create(1, {}, "report.Other");
    other.sheet = must(NeskaSheet::create({.titles = {"code"}, .types = {SheetColumnType::String}}));
    ASSERT_EQ(other.sheet->addData({DynValue("kept")}), "");
    ASSERT_EQ(ProcessLDAO::sheetSave(other), "");

    process.sheet = must(NeskaSheet::create(
        {.titles = {"code", "qty"}, .types = {SheetColumnType::String, SheetColumnType::Int}, .keyColumnCount = 1}));
    for (const char* code : {"a", "b", "c"}) ASSERT_EQ(process.sheet->addData({DynValue(code), DynValue(1)}), "");
    ASSERT_EQ(ProcessLDAO::sheetSave(process), "");
    EXPECT_EQ(rowsOf(process.id).size(), 3u);

    process.sheet = must(NeskaSheet::create({.titles = {"name"}, .types = {SheetColumnType::Double}}));
    ASSERT_EQ(process.sheet->addData({DynValue(2.5)}), "");
    ASSERT_EQ(ProcessLDAO::sheetSave(process), "");
    std::vector<ProcessData> rows = rowsOf(process.id);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].rowOrder, 0);
    // Rows hold texts: the double 2.5 is stored as "2.50".
    EXPECT_EQ(rows[0].columns, std::vector<std::string>({"2.50"}));
    EXPECT_EQ(rowsOf(other.id).size(), 1u);

    // The shape reaches the record with the run's next save.
    EXPECT_EQ(process.titles, std::vector<std::string>({"name"}));
    EXPECT_EQ(process.types, std::vector<std::string>({"double"}));
    EXPECT_EQ(process.rowCount, 1);
    // The first sheet had one key column; the new sheet names none, so the old 1 must not remain.
    EXPECT_EQ(process.keyColumnCount, 0);
    // Ending the run saves its record; without that the copy read next would not carry the new
    // titles and types.
    ProcessLDAO::endSync(process, 2);
    ProcessBL back = stored(process);
    // Makes sure that the sheet checked below was built by sheetLoad from the record and the rows.
    back.sheet.reset();
    ASSERT_EQ(ProcessLDAO::sheetLoad(back), "");
    ASSERT_TRUE(back.sheet);
    EXPECT_EQ(back.sheet->titles(), std::vector<std::string>({"name"}));
    ASSERT_EQ(back.sheet->rowCount(), 1u);
    // Cells come back as the stored text even in a double column; they are not parsed into numbers
    // again.
    EXPECT_EQ(back.sheet->data()[0], SheetRow({DynValue("2.50")}));
}

// The rows of a sheet are replaced in one transaction: a row that the store refuses keeps the old
// sheet whole, and the rows of other runs are never touched.
TEST_F(ProcessLDAOTest, ARefusedRowKeepsTheOldSheetWhole) {
    ProcessBL process = ProcessLDAO::create(1, {}, "report.Sheet");
    ProcessBL other = ProcessLDAO::create(1, {}, "report.Other");
    // One text column with one row per code, so rowOrder equals the index in the list.
    auto sheetOf = [](const std::vector<std::string>& codes) {
        auto sheet = must(NeskaSheet::create({.titles = {"code"}, .types = {SheetColumnType::String}}));
        for (const std::string& code : codes) EXPECT_EQ(sheet.addData({DynValue(code)}), "");
        return sheet;
    };
    process.sheet = sheetOf({"a", "b"});
    ASSERT_EQ(ProcessLDAO::sheetSave(process), "");
    other.sheet = sheetOf({"kept"});
    ASSERT_EQ(ProcessLDAO::sheetSave(other), "");

    struct Case {
        const char* name;
        int64_t refusedRow;  // rowOrder of the row the store refuses
    };
    // The refusal hits at both ends of the insert: at row 0 no new row has gone in, while at row 3
    // the rows w, x and y come before it. In both cases the new rows must be gone and the old ones
    // back.
    for (const Case& c : {Case{"the first new row", 0}, Case{"the last new row", 3}}) {
        SCOPED_TRACE(c.name);
        // The fault applies to inserts of ProcessData and, through the predicate, to the one row
        // order of the case. The case is captured by value, so the predicate does not refer to the
        // loop variable.
        StoreFaults::failPuts("ProcessData", "disk refused", StoreFaults::Put::insert,
                              [c](const BaseConvert& row) { return static_cast<const ProcessData&>(row).rowOrder == c.refusedRow; });
        process.sheet = sheetOf({"w", "x", "y", "z"});
        EXPECT_NE(ProcessLDAO::sheetSave(process), "");
        // Must run before the next case. The check above is an EXPECT, so its failure still
        // reaches this line; an ASSERT there would leave the test with the fault still set.
        StoreFaults::clear();
        const std::vector<ProcessData> rows = rowsOf(process.id);
        // Two rows mean that a and b are both back and that none of the four new rows stayed.
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[0].columns, std::vector<std::string>{"a"});
        EXPECT_EQ(rows[1].columns, std::vector<std::string>{"b"});
        ASSERT_EQ(rowsOf(other.id).size(), 1u);
    }
}

// Fixes the text form of each kind of cell, which stored sheets depend on: changing it would make
// new rows differ from those already saved.
TEST_F(ProcessLDAOTest, CellsAreStoredAsLocaleFreeTexts) {
    struct Case {
        DynValue cell;
        std::string text;
    };
    // Doubles get two decimals with a point and no grouping, so 1234.567 becomes "1234.57", and
    // -0.004 keeps its sign as "-0.00". From 1e21 on the exponent form is used; 9.99e20 is still
    // written out. Dates show microseconds only when there are some, and a UTC time ends in Z
    // while a local one has no zone mark.
    const std::vector<Case> cases = {
        {DynValue("abc"), "abc"},
        {DynValue(""), ""},
        {DynValue(42), "42"},
        {DynValue(-7), "-7"},
        {DynValue(2.5), "2.50"},
        {DynValue(1234.567), "1234.57"},
        {DynValue(-0.004), "-0.00"},
        {DynValue(std::nan("")), "NaN"},
        {DynValue(9.99e20), "999000000000000000000.00"},
        {DynValue(1e21), "1e+21"},
        {DynValue(-2.5e22), "-2.5e+22"},
        {DynValue(true), "true"},
        {DynValue(false), "false"},
        {DynValue(DateTime::local(2024, 3, 5, 14, 30, 0)), "2024-03-05T14:30:00.000"},
        {DynValue(DateTime::local(2024, 3, 5, 14, 30, 0, 7, 8)), "2024-03-05T14:30:00.007008"},
        {DynValue(DateTime::utc(2024, 3, 5, 14, 30, 0, 7)), "2024-03-05T14:30:00.007Z"},
        {DynValue(), "null"},
    };
    ProcessBL process = ProcessLDAO::create(1, {}, "report.Cells");
    std::vector<std::string> titles;
    SheetRow row;
    // All cases share one row, one column each, so the cell index is also the case index in the
    // final loop.
    for (size_t i = 0; i < cases.size(); ++i) {
        titles.push_back("c" + std::to_string(i));
        row.push_back(cases[i].cell);
    }
    // Each column is declared String whatever its cell holds, so the text must follow the type of
    // the value and not that of the column.
    process.sheet =
        must(NeskaSheet::create({.titles = titles, .types = std::vector<SheetColumnType>(cases.size(), SheetColumnType::String)}));
    ASSERT_EQ(process.sheet->addData(row), "");
    ASSERT_EQ(ProcessLDAO::sheetSave(process), "");

    std::vector<ProcessData> rows = rowsOf(process.id);
    ASSERT_EQ(rows.size(), 1u);
    ASSERT_EQ(rows[0].columns.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(rows[0].columns[i], cases[i].text) << "cell " << i;
}

// Rows can be stored with fewer columns than the run has titles; loading fills the missing cells
// with the default text of their column type.
TEST_F(ProcessLDAOTest, AShortStoredRowIsCompletedByColumnType) {
    ProcessBL process = ProcessLDAO::create(1, {}, "report.Short");
    process.titles = {"code", "qty", "price", "done", "date", "odd"};
    process.types = {"String", "int", "double", "bool", "DateTime", "weird"};
    // Row 1 is stored before row 0, so loading has to sort by rowOrder to get "first" on top.
    for (int64_t order : {1, 0}) {
        ProcessData data;
        data.processId = process.id;
        data.rowOrder = order;
        data.columns = order == 0 ? std::vector<std::string>{"first"} : std::vector<std::string>{"second", "3"};
        ASSERT_EQ(putRow(data), "");
    }
    ASSERT_EQ(ProcessLDAO::sheetLoad(process), "");
    ASSERT_TRUE(process.sheet);
    // The unknown type name "weird" is read as String and does not make the load fail.
    EXPECT_EQ(process.sheet->types().back(), SheetColumnType::String);
    ASSERT_EQ(process.sheet->rowCount(), 2u);
    // One stored cell and five filled ones: int gives "0", double "0.00", bool "false", and
    // DateTime and String give an empty text.
    EXPECT_EQ(process.sheet->data()[0], SheetRow({"first", "0", "0.00", "false", "", ""}));
    EXPECT_EQ(process.sheet->data()[1], SheetRow({"second", "3", "0.00", "false", "", ""}));

    // Now six titles face five types; the load is refused, since the type of the last column would
    // be unknown.
    process.types.pop_back();
    EXPECT_EQ(ProcessLDAO::sheetLoad(process), "titles and types must have the same length");
}

// The store leaves trailing empty texts out of a list: empty last titles must still come back.
TEST_F(ProcessLDAOTest, EmptyTitlesComeBackFromTheStore) {
    // Covers an empty title at the end, nothing but empty titles, empty ones at both ends, and one
    // in the middle, where no trailing text is lost.
    const std::vector<std::vector<std::string>> cases = {{"code", ""}, {"", ""}, {"", "qty", ""}, {"code", "", "qty"}};
    for (const auto& titles : cases) {
        SCOPED_TRACE(::testing::PrintToString(titles));
        ProcessBL process = ProcessLDAO::create(1, {}, "report.Titles");
        process.sheet = must(NeskaSheet::create(
            {.titles = titles, .types = std::vector<SheetColumnType>(titles.size(), SheetColumnType::String)}));
        ASSERT_EQ(process.sheet->addData(SheetRow(titles.size(), DynValue("x"))), "");
        ASSERT_EQ(ProcessLDAO::sheetSave(process), "");
        // The titles are part of the run's record, so they reach the store with this save and not
        // with the rows.
        ProcessLDAO::endSync(process, 2);
        ProcessBL back = stored(process);
        ASSERT_EQ(ProcessLDAO::sheetLoad(back), "");
        ASSERT_TRUE(back.sheet);
        EXPECT_EQ(back.sheet->titles(), titles);
        // The cells are checked too: a lost title would also change the number of columns in the
        // row.
        EXPECT_EQ(back.sheet->data()[0], SheetRow(titles.size(), DynValue("x")));
    }
}

// The launcher can store an abort between the run's record being made and its worker starting.
TEST_F(ProcessLDAOTest, AnAbortAskedBeforeTheWorkerStartedIsKept) {
    ProcessBL process = ProcessLDAO::create(1, {"Read"}, "report.Abort");
    // A second copy of the record, as another party would hold it. The abort is saved through this
    // copy, so the first object still has isToAbort false when it starts.
    ProcessBL asked = stored(process);
    asked.isToAbort = true;
    ASSERT_EQ(ProcessLDAO::saveSync(asked), "");

    // The start has to take the request over from the store; saving its own copy as it stands
    // would wipe the abort out.
    ProcessLDAO::startSync(process);
    EXPECT_TRUE(process.isToAbort);
    const ProcessBL back = stored(process);
    EXPECT_TRUE(back.isToAbort);
    // The run still gets status 1: the request does not stop the start itself, it is left for the
    // job to act on.
    EXPECT_EQ(back.status, 1);

    // Without an abort asked, the run starts as it is.
    ProcessBL plain = ProcessLDAO::create(1, {"Read"}, "report.Abort");
    ProcessLDAO::startSync(plain);
    EXPECT_FALSE(plain.isToAbort);
    EXPECT_FALSE(stored(plain).isToAbort);
    EXPECT_EQ(stored(plain).status, 1);
}

// The stop request changes nothing the job wrote: a run that has just ended stays ended.
TEST_F(ProcessLDAOTest, AStopRequestChangesOnlyTheRequest) {
    const DateTime old = DateTime::now().addSeconds(-120);
    for (int64_t status : {1, 2}) {
        // The start and heartbeat lie two minutes back, so a save that stamped the current time
        // would be noticed.
        ProcessBL run = storedRun("report.Stop", status, old, old);
        EXPECT_EQ(ProcessLDAO::askToAbortSync(run.id), "");
        const ProcessBL back = stored(run);
        EXPECT_TRUE(back.isToAbort) << status;
        EXPECT_EQ(back.status, status);
        ASSERT_TRUE(back.lastUpdate);
        EXPECT_EQ(back.lastUpdate->millisecondsSinceEpoch(), old.millisecondsSinceEpoch()) << "no heartbeat of the job";
    }
    // Asking an id without a record to stop is no error, and it must not create a record either.
    EXPECT_EQ(ProcessLDAO::askToAbortSync(987654), "");
    EXPECT_FALSE(must(ProcessLDAO::getSync(987654)).has_value());
}

TEST(ProcessLDAOTypes, NamesAndTypesGoBothWays) {
    const std::vector<std::string> names = {"String", "int", "double", "bool", "DateTime"};
    EXPECT_EQ(ProcessLDAO::getStringTypes(ProcessLDAO::getTypes(names)), names);
    // Unknown and empty names fall back to String, so the way there and back holds for the five
    // known names only.
    EXPECT_EQ(ProcessLDAO::getTypes({"Money", ""}),
              std::vector<SheetColumnType>({SheetColumnType::String, SheetColumnType::String}));
}

TEST(ProcessLDAOText, ElapsedTimeOfADuration) {
    struct Case {
        int64_t ms;
        std::string text;
    };
    // Milliseconds show below a minute and seconds below an hour: 61500 loses its 500 ms, and
    // 7322000, which is 2 h 2 min 2 s, loses the 2 seconds. From a minute on the text keeps a
    // space at its end, and a negative duration gives an empty text.
    for (const Case& c : std::vector<Case>{{0, "0 ms"},
                                           {1500, "1 second 500 ms"},
                                           {2000, "2 secondes 0 ms"},
                                           {61500, "1 minute 1 second "},
                                           {3600000, "1 hour "},
                                           {7322000, "2 hours 2 minutes "},
                                           {-1, ""}})
        EXPECT_EQ(ProcessLDAO::_elapsedTime(c.ms), c.text) << c.ms;
    EXPECT_EQ(ProcessLDAO::_maxLength({}), 0u);
    // Lengths count characters and not bytes: "Durée" is 5 characters but 6 bytes in UTF-8, and
    // the longest text decides.
    EXPECT_EQ(ProcessLDAO::_maxLength({"ab", "Durée", "x"}), 5u);
}

TEST(ProcessLDAOText, StatusTextOfAFinishedAndOfARunningRun) {
    ProcessBL done;
    done.type = 1;
    done.isStartedManually = true;
    done.steps = {"Read", "Write"};
    // The index starts at 0 but is shown from 1, so 1 of two steps reads "2/2".
    done.step = 1;
    done.stepText = "custom";
    done.subStep = 5;
    done.subStepCount = 10;
    done.subStepText = "items";
    done.start = DateTime::local(2024, 3, 5, 14, 30, 0);
    // Gives a duration of 61500 ms, shown as "1 minute 1 second " with its space at the end.
    done.lastUpdate = done.start->addMilliseconds(61500);
    done.end = done.lastUpdate;
    // Labels are padded to the longest one present: "Duration" has 8 characters, so values begin
    // after 10. The start goes through the same DateTools call as expected text, so just its label
    // and place are checked here.
    const std::vector<std::string> doneLines = {
        "1  (started manually)",
        "Step    : 2/2 (Write)",
        "          custom",
        "Record  : 5/10 items",
        "Started : " + DateTools::elapsedTime(done.start),
        "Duration: 1 minute 1 second ",
    };
    EXPECT_EQ(ProcessLDAO::getListText(done), doneLines);
    std::string text;
    for (const std::string& line : doneLines) text += line + "\n";
    // The text is the lines, each with a line break, followed by one empty line.
    EXPECT_EQ(ProcessLDAO::getText(done), text + "\n");

    // Without steps, records or an end those lines are left out, and "Updated" appears in place of
    // "Duration". The longest label now has 7 characters, so the step text is indented by 9 and
    // not by 10.
    ProcessBL running;
    running.stepText = "Loading";
    running.start = DateTime::local(2024, 3, 5, 14, 30, 0);
    running.lastUpdate = DateTime::local(2024, 3, 5, 15, 0, 0);
    EXPECT_EQ(ProcessLDAO::getListText(running),
              std::vector<std::string>({"0  ", "         Loading", "Started: " + DateTools::elapsedTime(running.start),
                                        "Updated: " + DateTools::elapsedTime(running.lastUpdate)}));
}

}  // namespace
}  // namespace neska
