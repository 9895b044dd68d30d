/*
 * Checks two stock reports built from the same document rows: a summary with one line per key and
 * a detail with one line per item and run of a colour. The fixture stores journals and items, and
 * its helpers add one document with one row per call, each on a later day than the one before.
 * Tests run a report in place, or in a worker in one case, and then compare the stored sheet and
 * run record with figures worked out by hand. Stops are requested either through the watch on
 * record saves or from a hook on document reads, which fixes the moment a run can notice them.
 */
#include "logic/business_logic/menu_report/pos_stat_inventory.h"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <any>
#include <cstdint>
#include <chrono>
#include <thread>
#include <set>
#include <string>
#include <vector>

#include "base/tools/date_time.h"
#include "base/services/background_worker.h"
#include "logic/services/count.h"
#include "logic/services/use.h"
#include "model/om_api/doc.h"
#include "model/om_api/doc_row.h"
#include "model/om_api/item.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/process_ldao.h"
#include "support/doc_fixture.h"
#include "support/must.h"
#include "logic/business_logic/menu_report/process_watch.h"
#include "logic/business_logic/menu_report/report_fixture.h"

namespace neska {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

class PosStatInventoryTest : public test::ReportFixture {
protected:
    void TearDown() override {
        // A test that fails early may leave its worker running, and TearDown is still called then.
        // Waiting first keeps that worker from using the store while the base fixture takes it
        // down.
        BackgroundWorker::waitAll();
        test::ReportFixture::TearDown();
    }
    void SetUp() override {
        test::ReportFixture::SetUp();
        // Both dimensions start switched off, so the sheets have no size columns unless a test
        // turns them on, as the worker test does for sizes.
        ASSERT_EQ(Use::saveSync("COLOR", false), "");
        ASSERT_EQ(Use::saveSync("SIZE", false), "");
        for (const auto& [id, type] : std::vector<std::pair<std::string, std::string>>{
                 {"SD1", "SD"}, {"CD1", "CD"}, {"KM1", "KM"}, {"CI1", "CI"}})
            journal(id, type);
        // Five items are live and C1 is deleted. A run without a filter therefore counts five
        // sub-steps before any item a test adds.
        addItem("A1", "F1", 2);
        addItem("A2", "F1", 1);
        addItem("B1", "F2", 4);
        addItem("B2", "F4", 1);
        addItem("C1", "F3", 1, true);
        addItem("X9", "F9", 1);
    }

    // The supplier is the same for each item stored here. Tests that need another listing order
    // build their item by hand with a later supplier.
    static void addItem(const std::string& id, const std::string& family, double purchasePrice, bool deleted = false) {
        Item i;
        i.itemId = id;
        i.familyCode = family;
        i.purchasePrice = purchasePrice;
        i.supplierThirdPartyId = "SUP";
        i.deleted = deleted;
        item(i);
    }
    // One row of one document of that journal, the newest last.
    static void move(const std::string& journalId, const std::string& itemId, double qty, double amount,
                     const std::string& color = "", const std::string& warehouse = "W1",
                     std::vector<double> qtys = {}) {
        // The counter lives as long as the program and is not reset between tests, so absolute
        // dates depend on what ran before. Tests may rely only on later calls having later dates.
        static int day = 0;
        // The journal type is cut from the first two letters of the id, \"SD1\" giving \"SD\", so
        // ids passed here must begin with their type.
        const Doc d = doc(journalId, journalId.substr(0, 2), DateTime::local(2025, 1, 1).addCalendarDays(++day));
        DocRow r;
        r.itemId = itemId;
        r.qty = qty;
        r.amount = amount;
        r.colorId = color;
        r.warehouseCode = warehouse;
        r.qtys = std::move(qtys);
        row(d, r);
    }

    // Purchases, sales with decimals, corrections without amount, an item sold only on invoices,
    // a row without warehouse and a deleted item.
    static void fillMoves() {
        // SD rows count as purchases, CD rows as sales and KM rows as corrections valued at the
        // item's purchase price. CI rows count as none of these.
        move("SD1", "A1", 10, 20, "R");
        move("CD1", "A1", 2.5, 10, "R");
        move("KM1", "A1", -1, 0, "B");
        // A row without warehouse must be left out: counting it would raise the purchased quantity
        // of F1 from 14 to 114.
        move("SD1", "A1", 100, 100, "R", "");
        move("SD1", "A2", 4, 4);
        move("CD1", "A2", 1, 3);
        move("CD1", "B1", 2, 8);
        move("KM1", "B1", -2, 0);
        // B2 has no other row, so its family F4 gets no line at all, though the item itself is
        // still stepped through.
        move("CI1", "B2", 3, 3);
        move("SD1", "C1", 5, 5);
    }
};

TEST_F(PosStatInventoryTest, SummarySumsByKeyKeepsDecimalsAndComputesFromTheSums) {
    fillMoves();
    const ProcessBL run = runInPlace(PosStatInventory::definition(),
                                     {{"itemIdStartsWith", std::string("A,B")},
                                      {"firstColumn", std::string("I.familyCode")},
                                      {"firstColumnLabel", std::string("Family")}});
    ASSERT_EQ(run.status, 2) << run.errorMessage;
    // Q.pur, Q.sal, %, Q.mvt, Q.stk, -, purchases, sales, %, corrections, inventory
    struct Line {
        std::string key;
        std::vector<double> figures;
    };
    // F1 holds 14 - 3.5 - 1 = 9.5 in stock, and its inventory is valued item by item: 6.5 * 2 for
    // A1 plus 3 * 1 for A2 gives 16. The total recomputes its stock from its own sums, 14 - 5.5 -
    // 3 = 5.5, and does not add the 9.5 and 0 above it. Percentages lose their decimals without
    // rounding: 21 / 24 is 87.5 and shows as 87.
    const std::vector<Line> expected = {
        {"F1", {14, 3.5, 25, -1, 9.5, 0, 24, 13, 54, -2, 16}},
        // Purchases 0, sales 2, corrections -2: the stock stays 0.
        {"F2", {0, 2, 0, -2, 0, 0, 0, 8, 0, -8, -16}},
        {"TOTAL", {14, 5.5, 39, -3, 5.5, 0, 24, 21, 87, -10, 0}},
    };
    const auto sheet = storedSheet(run);
    ASSERT_EQ(sheet.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(sheet[i][0], expected[i].key) << i;
        for (size_t c = 0; c < 11; ++c) {
            // The sixth figure is a separating column that holds an empty text, so it is compared
            // as text and not as a number.
            if (c == 5) {
                EXPECT_EQ(sheet[i][6], "") << i;
                continue;
            }
            EXPECT_NEAR(number(sheet[i][c + 1]), expected[i].figures[c], 0.005) << i << "," << c;
        }
    }
    // One sub-step per item, the item sold on invoices included.
    EXPECT_EQ(run.subStep, 4);
}

// An item whose code comes first but whose supplier lists it last, decimals summed over
// several items, deleted rows left out.
TEST_F(PosStatInventoryTest, SummaryAddsEveryListedItemOnceAndLeavesDeletedRowsOut) {
    fillMoves();
    Item late;
    late.itemId = "A0";
    late.familyCode = "F1";
    late.purchasePrice = 3;
    late.supplierThirdPartyId = "ZZZ";
    item(late);
    move("SD1", "A0", 0.1, 0.1);
    move("CD1", "A0", 0.2, 0.3);
    // The documents are not marked deleted here, so the flag on the row alone has to keep these
    // quantities out.
    for (const std::string& id : {"A0", "A1"}) {
        DocRow gone;
        gone.itemId = id;
        gone.qty = 1000;
        gone.amount = 1000;
        gone.warehouseCode = "W1";
        gone.deleted = true;
        row(doc("SD1", "SD", DateTime::local(2025, 6, 1)), gone);
    }
    const ProcessBL run = runInPlace(PosStatInventory::definition(),
                                     {{"itemIdStartsWith", std::string("A")},
                                      {"firstColumn", std::string("I.familyCode")},
                                      {"firstColumnLabel", std::string("Family")}});
    ASSERT_EQ(run.status, 2) << run.errorMessage;
    // Q.pur, Q.sal, %, Q.mvt, Q.stk, purchases, sales, %, corrections, inventory
    const std::vector<double> f1 = {14.1, 3.7, 26, -1, 9.4, 24.1, 13.3, 55, -2, 15.7};
    const auto sheet = storedSheet(run);
    ASSERT_EQ(sheet.size(), 2u);
    for (size_t r = 0; r < 2; ++r) {
        EXPECT_EQ(sheet[r][0], r == 0 ? "F1" : "TOTAL");
        // The list leaves out the empty separating column 6, so figures from the sixth on are read
        // one column further right. F1 is the sole family, which makes TOTAL equal to it.
        for (size_t c = 0; c < f1.size(); ++c)
            EXPECT_NEAR(number(sheet[r][c < 5 ? c + 1 : c + 2]), f1[c], 0.005) << r << "," << c;
    }
    EXPECT_EQ(run.subStep, 3);
}

TEST_F(PosStatInventoryTest, ItemCodeBeginningsChooseTheItemsAndDeletedOnesStayOut) {
    fillMoves();
    // X9 has no row in the common set, and an item without rows would not appear even when it is
    // chosen.
    move("SD1", "X9", 1, 1);
    struct Case {
        std::string starts;
        std::vector<std::string> codes;
    };
    // An empty part after a comma lifts the restriction: \"A1,\" chooses the same items as an
    // empty text. B2 is missing from these lists because it was only invoiced, and C1 because it
    // is deleted, which leaves the last case with no data.
    for (const Case& c : std::vector<Case>{{"A1,B1", {"A1", "B1"}},
                                            {"A1,", {"A1", "A2", "B1", "X9"}},
                                            {"", {"A1", "A2", "B1", "X9"}},
                                            {" C1 ", {}}}) {
        const ProcessBL run = runInPlace(PosStatInventoryDetail::definition(), {{"itemIdStartsWith", c.starts}});
        std::set<std::string> codes;
        // Size grid headings and the TOTAL line have no item code, so skipping empty codes leaves
        // the item lines.
        for (const auto& r : storedSheet(run))
            if (!r[2].empty()) codes.insert(r[2]);
        EXPECT_EQ(std::vector<std::string>(codes.begin(), codes.end()), c.codes) << c.starts;
        EXPECT_EQ(run.status, c.codes.empty() ? 5 : 2) << c.starts;

        // The summary by item code chooses the same items.
        const ProcessBL summary = runInPlace(PosStatInventory::definition(),
                                             {{"itemIdStartsWith", c.starts}, {"firstColumn", std::string("R.itemId")}});
        std::set<std::string> keys;
        for (const auto& r : storedSheet(summary))
            if (r[0] != "TOTAL") keys.insert(r[0]);
        EXPECT_EQ(std::vector<std::string>(keys.begin(), keys.end()), c.codes) << "summary " << c.starts;
        EXPECT_EQ(summary.status, c.codes.empty() ? 5 : 2) << "summary " << c.starts;
    }
}

// The items are listed by supplier, size grid and code and their rows come by code; the lines
// come by key whatever the order the keys are met in.
TEST_F(PosStatInventoryTest, SummaryLinesComeInKeyOrderWhateverOrderTheItemsComeIn) {
    fillMoves();
    Item late;
    late.itemId = "A0";
    late.familyCode = "F0";
    late.purchasePrice = 3;
    late.supplierThirdPartyId = "ZZZ";
    item(late);
    move("SD1", "A0", 1, 1);
    struct Case {
        std::string firstColumn;
        std::vector<std::string> keys;
    };
    // A0 is listed last because of its supplier, but its rows come first by code. Its key must
    // lead in both cases, with TOTAL kept at the end.
    for (const Case& c : std::vector<Case>{{"I.familyCode", {"F0", "F1", "F2", "TOTAL"}},
                                            {"R.itemId", {"A0", "A1", "A2", "B1", "TOTAL"}}}) {
        const ProcessBL run = runInPlace(PosStatInventory::definition(),
                                         {{"itemIdStartsWith", std::string("A,B")}, {"firstColumn", c.firstColumn}});
        ASSERT_EQ(run.status, 2) << run.errorMessage;
        std::vector<std::string> keys;
        for (const auto& r : storedSheet(run)) keys.push_back(r[0]);
        EXPECT_EQ(keys, c.keys) << c.firstColumn;
    }
}

// More items than one page of the summary's reading: each row meets its own item across the
// pages' edges (the inventory is quantity times that item's purchase price), and deleted items
// among them keep their rows out.
TEST_F(PosStatInventoryTest, SummaryReadsTheItemsByPagesAndPairsEachRowWithItsItem) {
    constexpr int kItems = 2100;
    std::vector<Item> items;
    std::vector<DocRow> rows;
    const Doc purchase = doc("SD1", "SD", DateTime::local(2025, 2, 1));
    double expected[2][2] = {};  // per family: quantity, inventory
    int64_t listed = 0;
    // Every seventh item is deleted, 300 of the 2100, so 1800 are listed and each family keeps 900
    // of them.
    for (int i = 0; i < kItems; ++i) {
        Item it;
        it.itemId = fmt::format("P{:04}", i);
        it.names = {"Name"};
        it.familyCode = i % 2 == 0 ? "F0" : "F1";
        // The price equals the index, so a row paired with a neighbouring item changes the
        // inventory even though the quantity stays right.
        it.purchasePrice = i;
        it.deleted = i % 7 == 3;
        it.sysUId = "uid-page-" + it.itemId;
        items.push_back(it);
        DocRow r;
        r.docRowId = "PR" + it.itemId;
        r.doc_id = purchase.id;
        r.journalId = purchase.journalId;
        r.journalType = purchase.journalType;
        r.date = purchase.date;
        r.itemId = it.itemId;
        r.qty = 1;
        r.amount = 1;
        r.warehouseCode = "W1";
        // The rows are built complete and saved in bulk, without the fixture's helper, so their
        // ids and the fields copied from the document are filled in by hand.
        r.sysUId = "uid-page-row-" + it.itemId;
        rows.push_back(r);
        if (it.deleted) continue;
        ++listed;
        expected[i % 2][0] += 1;
        expected[i % 2][1] += i;
    }
    ASSERT_EQ(ItemLDAO::justSaveAllSync(items), "");
    ASSERT_EQ(DocRowLDAO::justSaveAllSync(rows), "");

    // The lower-case beginning has to match codes that start with a capital P.
    const ProcessBL run = runInPlace(PosStatInventory::definition(),
                                     {{"itemIdStartsWith", std::string("p")}, {"firstColumn", std::string("I.familyCode")}});
    ASSERT_EQ(run.status, 2) << run.errorMessage;
    EXPECT_EQ(run.subStepCount, listed);
    EXPECT_EQ(run.subStep, listed);
    const auto sheet = storedSheet(run);
    ASSERT_EQ(sheet.size(), 3u);
    for (int f = 0; f < 2; ++f) {
        EXPECT_EQ(sheet[f][0], f == 0 ? "F0" : "F1");
        // Exact comparison works here because quantities and prices are whole numbers, which
        // doubles of this size add without loss.
        EXPECT_EQ(number(sheet[f][1]), expected[f][0]) << f;
        EXPECT_EQ(number(sheet[f][11]), expected[f][1]) << f;
    }
    EXPECT_EQ(number(sheet[2][11]), expected[0][1] + expected[1][1]);
}

TEST_F(PosStatInventoryTest, AStopAskedWhileTheDetailRunsEndsAbortedAtTheNextSaveWithoutSheet) {
    // Numbering from 1000 gives codes of equal length, so their text order is also their numeric
    // order.
    for (int i = 0; i < 250; ++i) {
        addItem("M" + std::to_string(1000 + i), "F1", 1);
        move("SD1", "M" + std::to_string(1000 + i), 1, 1);
    }
    test::ProcessWatch watch;
    watch.abortAfterSaving(100);
    const ProcessBL run = runInPlace(PosStatInventoryDetail::definition(), {{"itemIdStartsWith", std::string("M")}});
    EXPECT_EQ(run.status, 4);
    // The request arrives with the save at item 100 and is first noticed at the next one, so 200
    // of the 250 items are counted.
    EXPECT_EQ(run.subStep, 200);
    EXPECT_THAT(run.resultSummary, HasSubstr("Aborted"));
    EXPECT_EQ(run.rowCount, 0);
    EXPECT_TRUE(run.titles.empty());
    EXPECT_TRUE(storedSheet(run).empty());
}

TEST_F(PosStatInventoryTest, DetailWithColourOffGivesOneRowPerRunOfAColour) {
    // Newest first: R, B, R.
    move("SD1", "A1", 10, 20, "R");
    move("CD1", "A1", 2.5, 10, "B");
    move("KM1", "A1", -1, 0, "R");
    // The two R rows are split by the B row and must stay on separate lines, -1 and 10, and not
    // merge into 9. Each line values its own stock at price 2, and the share of sales is 0 where
    // nothing was bought.
    const ProcessBL run = runInPlace(PosStatInventoryDetail::definition(), {{"itemIdStartsWith", std::string("A1")}});
    ASSERT_EQ(run.status, 2) << run.errorMessage;
    const auto sheet = storedSheet(run);
    std::vector<std::string> lines;
    for (const auto& r : sheet) {
        std::string line = r[0] + "|" + r[2] + "|" + r[4];
        for (size_t c : {5, 6, 7, 8, 9, 10}) line += "|" + fmt::format("{:.6f}", number(r[c]));
        lines.push_back(line);
    }
    EXPECT_THAT(lines, ElementsAre("SUP|A1|R|0.000000|0.000000|0.000000|-1.000000|-1.000000|-2.000000",
                                   "SUP|A1|B|0.000000|2.500000|0.000000|0.000000|-2.500000|-5.000000",
                                   "SUP|A1|R|10.000000|0.000000|0.000000|0.000000|10.000000|20.000000",
                                   "TOTAL|||10.000000|2.500000|25.000000|-1.000000|6.500000|13.000000"));
}

TEST_F(PosStatInventoryTest, DetailInAWorkerHeadsEachSizeGridAndShowsTheStockPerSize) {
    // The size switch, the number of sizes and the grid are stored before the item and its rows.
    // Three sizes add three columns after the twelve fixed ones, hence the width of 15 below.
    ASSERT_EQ(Use::saveSync("SIZE", true), "");
    ASSERT_EQ(Count::saveSync("SIZE", 3), "");
    test::storeSizeGridG3();
    Item shirt;
    shirt.itemId = "S1";
    shirt.sizeGridId = "G3";
    shirt.purchasePrice = 5;
    shirt.supplierThirdPartyId = "SUP";
    item(shirt);
    move("SD1", "S1", 3, 30, "R", "W1", {1, 2, 0});
    // Quantities per size are subtracted place by place: {1, 2, 0} bought less {0, 1, 0} sold
    // leaves {1, 1, 0}, which adds up to the stock of 2.
    move("CD1", "S1", 1, 20, "R", "W1", {0, 1, 0});

    // The run goes on in the background, so the returned record shows only its start. Its id is
    // used to follow the stored one.
    const ProcessBL started = PosStatInventoryDetail::definition().run({{"itemIdStartsWith", std::string("S")}});
    ProcessBL run;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    do {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // A status under 2 means the run has not ended. The deadline makes a stuck worker fail the
        // next assertion and not hang the test.
        run = *test::must(ProcessLDAO::getSync(started.id));
    } while (run.status < 2 && std::chrono::steady_clock::now() < deadline);
    ASSERT_EQ(run.status, 2) << run.errorMessage;

    const auto sheet = storedSheet(run);
    ASSERT_EQ(sheet.size(), 4u);
    ASSERT_EQ(sheet[0].size(), 15u);
    // The grid's heading: an empty row, then its sizes; a size whose stock is 0 stays empty.
    EXPECT_EQ(sheet[0][2], "");
    EXPECT_EQ((std::vector<std::string>(sheet[1].begin() + 12, sheet[1].end())),
              (std::vector<std::string>{"S", "M", "L"}));
    EXPECT_EQ((std::vector<std::string>{sheet[2][0], sheet[2][1], sheet[2][2], sheet[2][4]}),
              (std::vector<std::string>{"SUP", "G3", "S1", "R"}));
    // One sold of three bought gives 33 percent, and two left at price 5 give an inventory of 10.
    EXPECT_EQ((std::vector<double>{number(sheet[2][5]), number(sheet[2][6]), number(sheet[2][7]),
                                   number(sheet[2][9]), number(sheet[2][10])}),
              (std::vector<double>{3, 1, 33, 2, 10}));
    EXPECT_EQ((std::vector<std::string>(sheet[2].begin() + 12, sheet[2].end())),
              (std::vector<std::string>{"1", "1", ""}));
    EXPECT_EQ(sheet[3][0], "TOTAL");
}

TEST_F(PosStatInventoryTest, AStopAskedBeforeTheHundredthItemEndsAbortedWithoutSheet) {
    for (int i = 0; i < 150; ++i) {
        addItem("M" + std::to_string(1000 + i), "F1", 1);
        move("SD1", "M" + std::to_string(1000 + i), 1, 1);
    }
    ProcessBL process = ProcessLDAO::create(1, {"Selection", "Computing"}, PosStatInventory::kTaskCode);
    const int64_t id = process.id;
    int reads = 0;
    // The counter equals 50 once, so the stop is asked a single time, before the first hundred
    // items are done.
    watchSolverDocReads([&reads, id] {
        if (++reads == 50) askToAbort(id);
    });
    // Using a field of the document as the key makes the run read documents, and without those
    // reads the hook would not fire.
    IsolateArgs args = {{"firstColumn", std::string("D.journalId")}, {"process", process}, {"inIsolate", false}};
    PosStatInventory::_isolate(args);
    const ProcessBL stored = *test::must(ProcessLDAO::getSync(id));
    EXPECT_EQ(stored.status, 4);
    // The request precedes the save at item 100, so that save already notices it. A request made
    // during that save would be noticed at 200.
    EXPECT_EQ(stored.subStep, 100);
    EXPECT_TRUE(stored.titles.empty());
    EXPECT_TRUE(storedSheet(stored).empty());
}

TEST_F(PosStatInventoryTest, AStopIsSeenWhileTheRowsOfOneItemAreRead) {
    // One item, so no step moves while its rows are read.
    addItem("M1000", "F1", 1);
    for (int i = 0; i < 700; ++i) move("SD1", "M1000", 1, 1);
    ProcessBL process = ProcessLDAO::create(1, {"Selection", "Computing"}, PosStatInventory::kTaskCode);
    const int64_t id = process.id;
    int reads = 0;
    watchSolverDocReads([&reads, id] {
        if (++reads == 50) askToAbort(id);
    });
    IsolateArgs args = {{"firstColumn", std::string("D.journalId")}, {"process", process}, {"inIsolate", false}};
    PosStatInventory::_isolate(args);
    const ProcessBL stored = *test::must(ProcessLDAO::getSync(id));
    EXPECT_EQ(stored.status, 4);
    // No item is completed meanwhile, so reading fewer than 700 documents shows that the loop over
    // the rows looks for a stop by itself.
    EXPECT_LT(reads, 700);
    EXPECT_TRUE(storedSheet(stored).empty());
}

TEST_F(PosStatInventoryTest, TheProgressIsStoredAtEveryHundredthItem) {
    for (int i = 0; i < 250; ++i) {
        addItem("M" + std::to_string(1000 + i), "F1", 1);
        move("SD1", "M" + std::to_string(1000 + i), 1, 1);
    }
    ProcessBL process = ProcessLDAO::create(1, {"Selection", "Computing"}, PosStatInventory::kTaskCode);
    const int64_t id = process.id;
    std::set<int64_t> seen;
    // Each document read looks up the stored progress, and the set keeps every value once however
    // many reads fall between two saves.
    watchSolverDocReads([&seen, id] { seen.insert(test::must(ProcessLDAO::getSync(id))->subStep); });
    IsolateArgs args = {{"firstColumn", std::string("D.journalId")}, {"process", process}, {"inIsolate", false}};
    PosStatInventory::_isolate(args);
    // The last 55 items bring no save of their own. The count of 255 reaches the store with the
    // final save, after the last document read.
    EXPECT_EQ(seen, (std::set<int64_t>{0, 100, 200}));
    const ProcessBL stored = *test::must(ProcessLDAO::getSync(id));
    EXPECT_EQ(stored.status, 2);
    // The five items of every test besides them.
    EXPECT_EQ(stored.subStep, 255);
    EXPECT_EQ(stored.subStepCount, 255);
}

TEST_F(PosStatInventoryTest, AFailureEndsWithTheTextAndTheTraceInTheSummary) {
    // The line break in the expected summary shows that more text follows the message there, while
    // the error field is checked for the message alone.
    const ProcessBL run = runInPlace(PosStatInventory::definition(), {{"itemIdStartsWith", int64_t{1}}});
    EXPECT_EQ(run.status, 3);
    EXPECT_THAT(run.resultSummary, HasSubstr("\"itemIdStartsWith\" is not a text\n"));
    EXPECT_THAT(run.errorMessage, HasSubstr("\"itemIdStartsWith\" is not a text"));
}

}  // namespace
}  // namespace neska
