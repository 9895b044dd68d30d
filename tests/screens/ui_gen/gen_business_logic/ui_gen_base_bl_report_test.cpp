/*
 * Drives the launcher form as a user would, with real reports running in background workers, and
 * checks what the form shows and what is stored. A test opens a form by task code, sets its
 * parameter controls, presses Start, then ticks the timer control until its period is 0. From then
 * on the same control list, updated in place, holds the result. The process store gives a second
 * view of the run, with its status and row count. The fixture registers the reports and writes one
 * small sale, from which the expected figures follow.
 */
#include "screens/ui_gen/gen_business_logic/ui_gen_base_bl.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

#include "base/services/background_worker.h"
#include "base/tools/date_time.h"
#include "base/tools/dyn_value.h"
#include "logic/business_logic/menu_report/pos_sales.h"
#include "logic/business_logic/menu_report/pos_stat_inventory.h"
#include "logic/business_logic/menu_report/report_item_list.h"
#include "logic/business_logic/menu_report/report_third_party_list.h"
#include "logic/business_logic/menu_report/report_turnover_per_year.h"
#include "logic/business_logic/menu_report/report_fixture.h"
#include "logic/business_logic/base_bl.h"
#include "logic/business_logic/tasks_bl.h"
#include "model/dictionary/tables/dic_process_bl.h"
#include "model/om_api/doc.h"
#include "model/om_api/doc_row.h"
#include "model/om_api/item.h"
#include "model/om_api/third_party.h"
#include "model/om_client/process_bl.h"
#include "model/sheet/header_layout.h"
#include "model/sheet/neska_sheet.h"
#include "model/sheet/sheet_cell.h"
#include "screens/simple_form_generator/gen_value.h"
#include "screens/simple_form_generator/page_primitives.h"
#include "screens/ui_gen/field/field.h"
#include "store/dao_client/process_ldao.h"
#include "store/dao_client/third_party_ldao.h"
#include "store/services/store_faults.h"
#include "support/must.h"
#include "support/process_store.h"
#include "support/answer_of.h"
#include "support/recording_page_host.h"

namespace neska {
namespace {

// The launcher running the real point-of-sale reports in their workers over a small folder.
class UiGenBaseBLReportTest : public test::ReportFixture {
protected:
    // The base goes first, because the helpers called below write into the folder it prepares. The
    // data is one sale of two A1 on 4 March 2025, and the tests rest on its numbers: family F1,
    // quantity 2.00 and 16.53 without VAT. Changing a value here changes expected rows further
    // down.
    void SetUp() override {
        test::ReportFixture::SetUp();
        for (const BaseBL& report : reports()) TasksBL::registerTask(report);
        journal("CD1", "CD", true);
        journal("CD2", "CD", true);
        payMode("CASH", "Cash", 1);
        Item a1;
        a1.itemId = "A1";
        a1.familyCode = "F1";
        // The two prices differ by 21 % VAT, 10 * 1.21 = 12.1. The item list shows them side by
        // side as 10.00 and 12.10, so mixing them up would be noticed.
        a1.finalPrice = 12.1;
        a1.salePrice = 10;
        a1.purchasePrice = 5;
        item(a1);
        const Doc sale = doc("CD1", "CD", DateTime::local(2025, 3, 4, 10, 0, 0));
        DocRow r;
        r.itemId = "A1";
        r.qty = 2;
        // 20 with VAT at 21 % is 20 / 1.21 = 16.53 without. The turnover report is expected to
        // show 16.53, which tells the two amounts apart.
        r.amountVatIncluded = 20;
        r.amount = 16.53;
        r.vatPc = 21;
        r.warehouseCode = "W1";
        row(sale, r);
        payment(sale, "CASH", 20);
    }
    // Workers are waited for before anything is taken down, since a run still going uses the
    // registered tasks and the folder. Clearing the metrics source matters to the tests that
    // expect no window, as one test sets a source and leaves it in place.
    void TearDown() override {
        BackgroundWorker::waitAll();
        setScreenMetricsSource({});
        for (const BaseBL& report : reports()) TasksBL::unregisterTask(report.taskCode);
        test::ReportFixture::TearDown();
    }

    // Both SetUp and TearDown walk this list, so a report added here is registered and
    // unregistered without further change.
    static std::vector<BaseBL> reports() {
        return {PosSales::definition(),         PosStatInventory::definition(),     PosStatInventoryDetail::definition(),
                ReportItemList::definition(),   ReportThirdPartyList::definition(), ReportTurnoverPerYear::definition()};
    }
    // The run of that task, as stored.
    static ProcessBL storedRun(const std::string& code) {
        // A test that calls this expects exactly one run under the code, so starting the same
        // report twice in a test would fail here. The count is checked with EXPECT because gtest's
        // ASSERT macros cannot be used in a function that returns a value. On an empty list a
        // default record is returned, as front() would be undefined.
        std::vector<ProcessBL> runs = test::must(
            test::onProcessStore([&](const auto& s) { return s.getListFilter(0, {{"taskCode", code}}, 0, {}); }));
        EXPECT_EQ(runs.size(), 1u) << code;
        return runs.empty() ? ProcessBL{} : runs.front();
    }
    // The heading the printed sheet gets: the report's label, then each parameter.
    static std::string headingOf(const NeskaSheet& sheet) {
        // The heading sits in the first column of the item at index 1, so two items are needed
        // before it is read. get_if gives null when that item is not a HeaderRow. The texts in
        // angle brackets can equal no real heading, so a comparison fails and tells which part was
        // absent.
        if (sheet.headerLayout.items.size() < 2) return "<no second header row>";
        const auto* second = std::get_if<HeaderRow>(&sheet.headerLayout.items[1]);
        return second && !second->columns.empty() ? second->columns.front().data : "<no column>";
    }

    // Leaving args out opens the form as from a menu, while passing them opens it with parameters
    // already prepared. Calling this again with the same code gives a fresh control list, which is
    // how a test looks at what was remembered.
    GenControls open(const std::string& code, std::optional<GenArgs> args = std::nullopt) {
        GenRequest r;
        r.parentTableName = code;
        r.args = std::move(args);
        r.context = host.ref();
        return test::answerOf(screen.genFormGetControls(std::move(r)));
    }
    // The action is the control's validate callback, which gets the whole list because a press may
    // change other controls than its own. A missing control or callback is recorded as a failure,
    // and the empty answer merely lets the function return.
    std::string press(const GenControls& controls, const std::string& fieldName) {
        GenControlPtr c = Field::getControl(controls, fieldName);
        if (!c || !c->validate) {
            ADD_FAILURE() << "no action on " << fieldName;
            return {};
        }
        return test::answerOf(c->validate(controls, host.ref()));
    }
    // One tick is one press of the timer control, and a period of 0 in its value is the sign that
    // the run has ended. With 3000 rounds of 10 ms the wait is bounded at roughly 30 seconds plus
    // the ticks themselves, so a run that hangs fails the test instead of blocking it. The type is
    // tested before get, since the value can hold other types.
    void pollUntilFinished(const GenControls& controls) {
        for (int i = 0; i < 3000; ++i) {
            press(controls, "base.timer");
            const GenValue& period = Field::getControl(controls, "base.timer")->value;
            if (period.is<std::int64_t>() && period.get<std::int64_t>() == 0) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ADD_FAILURE() << "the run did not end";
    }
    // Null stands for both a control that does not exist and one that is hidden. A comparison with
    // nullptr therefore checks that the user does not see it, not that it was removed from the
    // list.
    static GenControlPtr shownControl(const GenControls& controls, const std::string& fieldName) {
        GenControlPtr c = Field::getControl(controls, fieldName);
        return c && c->isVisible ? c : nullptr;
    }

    UiGenBaseBL screen;
    test::RecordingPageHost host;
};

TEST_F(UiGenBaseBLReportTest, ASalesRunShowsItsSheetHeadedByTheParametersUsed) {
    // The window has to be known before the result is shown, because the number of visible lines
    // is derived from its height. It stays set until TearDown.
    setScreenMetricsSource([] { return ScreenMetrics{1200, 800}; });
    GenControls c = open(PosSales::kTaskCode);
    Field::setControlValue(c, std::string("CD1"), "journals");
    Field::setControlValue(c, std::string("I.familyCode"), "first_column");
    Field::setControlValue(c, DateTime::local(2025, 3, 4, 0, 0), "date_from");
    Field::setControlValue(c, DateTime::local(2025, 3, 5, 23, 59), "date_to");
    // This answer means that the start was accepted and the page must redraw its controls. ASSERT
    // is used because polling without a run would wait for the full bound before failing.
    ASSERT_EQ(press(c, "base.start"), "{CMD:UPDATE_CONTROLS}");
    pollUntilFinished(c);

    GenControlPtr viewer = shownControl(c, "base.neskaSheetViewer");
    ASSERT_TRUE(viewer);
    ASSERT_TRUE(viewer->neskaSheet);
    const NeskaSheet& sheet = *viewer->neskaSheet;
    ASSERT_GT(sheet.rowCount(), 0u);
    // The first column was chosen as I.familyCode, so the first cell is the family of A1, the item
    // sold. The row count is asserted above because indexing an empty sheet would be undefined.
    EXPECT_EQ(sheet.data()[0][0], SheetCell("F1"));
    // There must be one width for each title, and none may be zero, or a column would not be seen.
    ASSERT_EQ(sheet.columnsPixelWidths.size(), sheet.titles().size());
    for (double w : sheet.columnsPixelWidths) EXPECT_GT(w, 0);
    ASSERT_GE(sheet.headerLayout.items.size(), 2u);
    const auto* second = std::get_if<HeaderRow>(&sheet.headerLayout.items[1]);
    ASSERT_TRUE(second && !second->columns.empty());
    EXPECT_EQ(second->columns.front().data,
              "POS sales\nFilter on journals: CD1\nFirst column: I.familyCode\nDu: 04/03/25 00:00\n"
              "Au: 05/03/25 23:59\n");
    EXPECT_EQ(viewer->maxLines, 20);  // (800 - 200) / 30

    // The parameters are listed below, no longer editable.
    // The pop-up group's closing marker stays shown, so that the group ends before the result.
    for (const GenControlPtr& control : c)
        if (control->fieldName.rfind("base.", 0) != 0 && control->fieldName != "journals-popupEnd")
            EXPECT_FALSE(control->isVisible) << control->fieldName;
    // Four parameters were set, which gives four rows: journals, first column, start and end.
    // Several parameters are listed as a sheet, whereas a single one becomes a text line, so just
    // one of the two controls may be visible. The status line stays hidden because the sheet
    // itself is the result.
    GenControlPtr listed = shownControl(c, "base.parametersSheet");
    ASSERT_TRUE(listed && listed->neskaSheet);
    EXPECT_EQ(listed->neskaSheet->rowCount(), 4u);
    EXPECT_FALSE(listed->neskaSheet->isHeaderVisible);
    EXPECT_FALSE(listed->neskaSheet->isHoverEnabled);
    EXPECT_EQ(shownControl(c, "base.parametersText"), nullptr);
    EXPECT_EQ(shownControl(c, "base.status"), nullptr);
}

TEST_F(UiGenBaseBLReportTest, OneParameterIsOneLineAndAnEmptyLastTitleComesBack) {
    GenControls c = open(PosStatInventoryDetail::kTaskCode);
    // The trailing comma is deliberate: the text must come back exactly as typed, so the line
    // below ends in "A1," too.
    Field::setControlValue(c, std::string("A1,"), "itemIdStartsWith");
    ASSERT_EQ(press(c, "base.start"), "{CMD:UPDATE_CONTROLS}");
    pollUntilFinished(c);
    GenControlPtr viewer = shownControl(c, "base.neskaSheetViewer");
    ASSERT_TRUE(viewer && viewer->neskaSheet);
    // The last column of this report has an empty title. Comparing back() with an empty string
    // shows that the title survived storing and reading, since a dropped one would leave the
    // previous title at the end.
    EXPECT_EQ(viewer->neskaSheet->titles().back(), "");
    // No window registered: the fewest lines.
    EXPECT_EQ(viewer->maxLines, 3);
    GenControlPtr line = shownControl(c, "base.parametersText");
    ASSERT_TRUE(line);
    // The line joins label and value with a space, while the heading of the printed sheet puts a
    // colon between them. The two texts are built differently and cannot share an expected string.
    EXPECT_EQ(line->label, "List of beginning item code (ex: A1,B1,C2) A1,");
    EXPECT_EQ(shownControl(c, "base.parametersSheet"), nullptr);
}

TEST_F(UiGenBaseBLReportTest, StartRemembersTheParametersForTheNextOpeningButReadyOnesStoreNone) {
    // Much of Europe moves its clocks from 2:00 to 3:00 on this night, so where that applies 2:30
    // is a time the day skips. The remembered date must still equal the one set, whatever the
    // storing does with it.
    const DateTime from = DateTime::local(2025, 3, 30, 2, 30);
    const DateTime to = DateTime::local(2025, 3, 31, 23, 59);
    GenControls c = open(PosSales::kTaskCode);
    Field::setControlValue(c, std::string("CD2"), "journals");
    Field::setControlValue(c, std::string("R.month"), "first_column");
    Field::setControlValue(c, from, "date_from");
    Field::setControlValue(c, to, "date_to");
    ASSERT_EQ(press(c, "base.start"), "{CMD:UPDATE_CONTROLS}");
    pollUntilFinished(c);

    GenControls again = open(PosSales::kTaskCode);
    // The choice exists twice in the form: as the text "CD2" and as one switch per journal. CD1
    // and CD2 are numbered 0 and 1, so switch 1 is on and switch 0 is off.
    EXPECT_EQ(Field::stringGet(again, "journals"), "CD2");
    EXPECT_FALSE(Field::booleanGet(again, "journals#0"));
    EXPECT_TRUE(Field::booleanGet(again, "journals#1"));
    EXPECT_EQ(Field::dropdownGet(again, "first_column"), "R.month");
    EXPECT_EQ(Field::dateGet(again, "date_from"), from);
    EXPECT_EQ(Field::dateGet(again, "date_to"), to);
    // Getting the default "none" back shows that no setting exists for the switch. The journal
    // text alone is remembered, and the switches checked above are derived from it at opening.
    EXPECT_EQ(settingOf("task_report.PosSales_journals#1", DynValue(std::string("none"))).asString(), "none");

    // Handed-over parameters are the run's alone.
    const std::string key = UiGenBaseBL::handOverParameters({{"itemIdStartsWith", std::string("B")}});
    // The parameters travel through a key and not in the request itself. This run uses "B", but
    // neither the settings nor the next ordinary opening may show it.
    GenControls ready = open(PosStatInventoryDetail::kTaskCode, GenArgs{{"args", DynValue(key)}});
    ASSERT_EQ(press(ready, "base.start"), "{CMD:UPDATE_CONTROLS}");
    pollUntilFinished(ready);
    EXPECT_EQ(settingOf("task_report.PosStatInventoryDetail_itemIdStartsWith", DynValue(std::string("none"))).asString(),
              "none");
    EXPECT_EQ(Field::stringGet(open(PosStatInventoryDetail::kTaskCode), "itemIdStartsWith"), "");
}

// Each report, run by the launcher in its worker: its sheet, headed by the parameters it got.
TEST_F(UiGenBaseBLReportTest, EveryReportRunsInItsWorkerAndShowsItsSheetHeadedByItsParameters) {
    // A customer with an e-mail address, and a supplier with one that the switches leave out.
    for (const auto& [id, name, customer] : {std::tuple{"P1", "Anna", true}, std::tuple{"P2", "Bert", false}}) {
        ThirdParty t;
        t.thirdPartyId = id;
        t.name = name;
        t.isCustomer = customer;
        t.email = std::string(id) + "@example.org";
        t.sysUId = std::string("uid-launcher-") + id;
        // An empty answer from a save means that it succeeded; otherwise the text is the error and
        // gtest prints it.
        ASSERT_EQ(ThirdPartyLDAO::justSaveSync(t), "");
    }

    struct Case {
        std::string code;
        // Sets the parameters on a form that was just opened, before Start is pressed. It changes
        // the controls in place, so nothing has to be returned.
        std::function<void(GenControls&)> set;
        // The first row's cells at these columns, as the sheet read back holds them.
        std::vector<std::pair<size_t, std::string>> firstRow;
        // A value of 0 means that the number of rows is not fixed by the case. The sheet must then
        // merely have at least one row.
        size_t rows;
        std::string heading;
    };
    // The expected cells follow from the fixture's single sale and the two third parties above.
    // Columns are given by index and compared as text, so the number of decimals counts: the
    // quantity 2 must read "2.00".
    const std::vector<Case> cases = {
        {PosSales::kTaskCode,
         [](GenControls& c) {
             Field::setControlValue(c, std::string("CD1"), "journals");
             Field::setControlValue(c, std::string("I.familyCode"), "first_column");
             Field::setControlValue(c, DateTime::local(2025, 3, 4, 0, 0), "date_from");
             Field::setControlValue(c, DateTime::local(2025, 3, 4, 23, 59), "date_to");
         },
         {{0, "F1"}},
         0,
         "POS sales\nFilter on journals: CD1\nFirst column: I.familyCode\nDu: 04/03/25 00:00\nAu: 04/03/25 23:59\n"},
        {PosStatInventory::kTaskCode,
         [](GenControls& c) {
             Field::setControlValue(c, std::string("I.familyCode"), "first_column");
             // The prefix "A" matches A1, the one item in the folder, so the sheet has its family
             // row and the total.
             Field::setControlValue(c, std::string("A"), "itemIdStartsWith");
         },
         {{0, "F1"}, {2, "2.00"}},
         2,  // F1 and the total
         "Statistics inventory\nFirst column: I.familyCode\nList of beginning item code (ex: A1,B1,C2): A\n"},
        {PosStatInventoryDetail::kTaskCode, [](GenControls& c) { Field::setControlValue(c, std::string(""), "itemIdStartsWith"); },
         {{2, "A1"}, {6, "2.00"}},
         2,  // A1 and the total
         "Statistics inventory detail\nList of beginning item code (ex: A1,B1,C2): \n"},
        {ReportItemList::kTaskCode, [](GenControls& c) { Field::setControlValue(c, true, "withInsleep"); },
         {{0, "A1"}, {1, "Name A1"}, {2, "10.00"}, {3, "12.10"}},
         1,
         "List of art items\nWith insleep items: Yes\n"},
        {ReportThirdPartyList::kTaskCode,
         [](GenControls& c) {
             // Both switches are needed to check both heading lines. Bert has an address too, so
             // it is the customer switch that leaves Anna alone in the list.
             Field::setControlValue(c, true, "onlyCustomers");
             Field::setControlValue(c, true, "OnlyEmail");
         },
         {{0, "Anna"}, {2, "P1@example.org"}},
         1,
         "List of third parties\nOnly customers: Yes\nOnly with email address: Yes\n"},
        {ReportTurnoverPerYear::kTaskCode,
         [](GenControls& c) {
             Field::setControlValue(c, std::string("CD1"), "journals");
             // Grouped by item, the sale gives one row for A1 with its amount without VAT, 16.53
             // and not 20.
             Field::setControlValue(c, std::string("R.itemId"), "first_column");
         },
         {{0, "A1"}, {1, "16.53"}},
         1,
         "Compare the turnover per year\nFilter on journals: CD1\nFirst column: R.itemId\n"},
    };
    // The cases share one folder and one set of stored runs. This works because no two of them
    // have the same task code, so storedRun still finds a single run for each.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.code);
        GenControls c = open(k.code);
        k.set(c);
        ASSERT_EQ(press(c, "base.start"), "{CMD:UPDATE_CONTROLS}");
        pollUntilFinished(c);
        const ProcessBL run = storedRun(k.code);
        // In these tests 2 is the status of a run that ended well, 3 of one that failed and 4 of
        // one that was aborted. The summary is printed on a mismatch because a failed run keeps
        // its error there.
        EXPECT_EQ(run.status, 2) << run.resultSummary;

        GenControlPtr viewer = shownControl(c, "base.neskaSheetViewer");
        ASSERT_TRUE(viewer && viewer->neskaSheet) << Field::getControl(c, "base.status")->label;
        const NeskaSheet& sheet = *viewer->neskaSheet;
        ASSERT_GT(sheet.rowCount(), 0u);
        if (k.rows > 0) EXPECT_EQ(sheet.rowCount(), k.rows);
        // The stored count includes total rows. For the inventory by family, F1 and its total give
        // 2 in both places.
        EXPECT_EQ(static_cast<int64_t>(sheet.rowCount()), run.rowCount);
        for (const auto& [column, cell] : k.firstRow) {
            // The column index comes from the case table, so it is checked against the row's real
            // width before the cell is read.
            ASSERT_LT(column, sheet.data()[0].size());
            EXPECT_EQ(ProcessLDAO::cellText(sheet.data()[0][column]), cell) << column;
        }
        EXPECT_EQ(headingOf(sheet), k.heading);
    }
}

// Abort on a real report: the turnover is held at its first document read until Abort is pressed
// (a key of the document, which the solver reads whole).
TEST_F(UiGenBaseBLReportTest, AbortStopsARealReportWithoutSheet) {
    // The flags are shared between the test and the worker, hence atomic. Being static, they can
    // be used by a lambda without captures and stay valid if the test leaves early on a failed
    // ASSERT. They are reset below because a static keeps its value when the test is repeated in
    // the same process.
    static std::atomic<bool> reading{false};
    static std::atomic<bool> aborted{false};
    reading = false;
    aborted = false;
    // The callback holds the report inside its read. The bound of about 30 seconds lets the worker
    // go on even if Abort is never reached, otherwise the waitAll in TearDown would block.
    watchSolverDocReads([] {
        reading = true;
        for (int i = 0; i < 3000 && !aborted; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    });
    GenControls c = open(ReportTurnoverPerYear::kTaskCode);
    Field::setControlValue(c, std::string("CD1"), "journals");
    Field::setControlValue(c, std::string("D.thirdPartyName"), "first_column");
    ASSERT_EQ(press(c, "base.start"), "{CMD:UPDATE_CONTROLS}");
    for (int i = 0; i < 3000 && !reading; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(reading);
    // The order matters: Abort is pressed while the report is held, and the flag that releases it
    // is set afterwards. Released first, the report could finish before the request to stop was
    // made.
    EXPECT_EQ(press(c, "base.abort"), "{CMD:UPDATE_CONTROLS}");
    aborted = true;
    pollUntilFinished(c);

    const ProcessBL run = storedRun(ReportTurnoverPerYear::kTaskCode);
    // Status 4 marks the aborted run. Row count, titles and stored sheet must be empty as well, so
    // that no half result can be opened later.
    EXPECT_EQ(run.status, 4);
    EXPECT_EQ(run.rowCount, 0);
    EXPECT_TRUE(run.titles.empty());
    EXPECT_TRUE(storedSheet(run).empty());
    GenControlPtr status = shownControl(c, "base.status");
    ASSERT_TRUE(status);
    EXPECT_THAT(status->label, ::testing::HasSubstr("Aborted"));
    EXPECT_EQ(shownControl(c, "base.neskaSheetViewer"), nullptr);
    for (const char* gone : {"base.abort", "base.start", "base.step", "base.progress"})
        EXPECT_EQ(shownControl(c, gone), nullptr) << gone;
}

// A report that fails after it added rows shows its error alone, no empty result beside it.
TEST_F(UiGenBaseBLReportTest, AReportThatFailsAfterItsFirstRowsShowsItsErrorWithoutSheet) {
    // Together with A1 this gives 151 items, enough for the run to pass sub-step 100, where the
    // fault below waits. Starting at 1000 keeps the codes at the same length, from M1000 to M1149.
    for (int i = 0; i < 150; ++i) {
        Item it;
        it.itemId = "M" + std::to_string(1000 + i);
        item(it);
    }
    // For the whole process, so that the worker meets it too.
    StoreFaults::failPuts(DicProcessBL().name, "database or disk is full", StoreFaults::Put::update,
                          [](const BaseConvert& record) {
                              // The cast holds because the fault is set on the table of the
                              // process records. The condition asks for status 1, a run still
                              // going, so the later save that marks the run as failed is let
                              // through and the error can be stored.
                              const auto& run = static_cast<const ProcessBL&>(record);
                              return run.subStep == 100 && run.status == 1;
                          });
    GenControls c = open(ReportItemList::kTaskCode);
    ASSERT_EQ(press(c, "base.start"), "{CMD:UPDATE_CONTROLS}");
    pollUntilFinished(c);

    const ProcessBL run = storedRun(ReportItemList::kTaskCode);
    EXPECT_EQ(run.status, 3);
    // Rows had been added before the fault struck, yet the failed run must count 0.
    EXPECT_EQ(run.rowCount, 0);
    GenControlPtr status = shownControl(c, "base.status");
    ASSERT_TRUE(status);
    EXPECT_THAT(status->label, ::testing::HasSubstr("database or disk is full"));
    EXPECT_EQ(shownControl(c, "base.neskaSheetViewer"), nullptr);
}

// Start freezes the parameters: what the result lists is what the run got, even if a control
// was changed behind the read-only look.
TEST_F(UiGenBaseBLReportTest, TheParametersAreFrozenAtStartAndTheResultListsWhatTheRunGot) {
    GenControls c = open(PosSales::kTaskCode);
    Field::setControlValue(c, std::string("CD1"), "journals");
    Field::setControlValue(c, std::string("I.familyCode"), "first_column");
    Field::setControlValue(c, DateTime::local(2025, 3, 4, 0, 0), "date_from");
    Field::setControlValue(c, DateTime::local(2025, 3, 5, 23, 59), "date_to");
    for (const GenControlPtr& control : c) EXPECT_FALSE(control->isReadOnly) << control->fieldName;
    ASSERT_EQ(press(c, "base.start"), "{CMD:UPDATE_CONTROLS}");
    // rfind with start position 0 can match at the beginning only, so it serves as a test for the
    // prefix "base.". The launcher's own controls must stay usable while the parameter controls,
    // with their other names, become read-only.
    for (const GenControlPtr& control : c)
        EXPECT_EQ(control->isReadOnly, control->fieldName.rfind("base.", 0) != 0) << control->fieldName;

    // Read-only binds the user, not the code, so these calls do change the controls. If the run or
    // its heading took the values now instead of at Start, CD2 and R.month would show up in the
    // checks below.
    Field::setControlValue(c, std::string("CD2"), "journals");
    Field::setControlValue(c, std::string("R.month"), "first_column");
    Field::setControlValue(c, DateTime::local(2024, 1, 1, 0, 0), "date_from");
    pollUntilFinished(c);

    GenControlPtr viewer = shownControl(c, "base.neskaSheetViewer");
    ASSERT_TRUE(viewer && viewer->neskaSheet);
    EXPECT_EQ(viewer->neskaSheet->data()[0][0], SheetCell("F1"));
    EXPECT_EQ(headingOf(*viewer->neskaSheet),
              "POS sales\nFilter on journals: CD1\nFirst column: I.familyCode\nDu: 04/03/25 00:00\n"
              "Au: 05/03/25 23:59\n");
    GenControlPtr listed = shownControl(c, "base.parametersSheet");
    ASSERT_TRUE(listed && listed->neskaSheet);
    std::vector<std::string> values;
    // The value is the last cell of a parameter row, after its label. cellText turns it into the
    // text a user reads, so the dates are compared in their short form.
    for (const SheetRow& row : listed->neskaSheet->data()) values.push_back(ProcessLDAO::cellText(row.back()));
    EXPECT_EQ(values, (std::vector<std::string>{"CD1", "I.familyCode", "04/03/25 00:00", "05/03/25 23:59"}));
}

TEST(UiGenBaseBLLines, TheSheetShowsWhatTheWindowLeavesUnder200Pixels) {
    struct Case {
        double height;
        double rowHeight;
        int lines;
    };
    // The lines are (height - 200) / rowHeight, cut to a whole number and never below 3 here. 260
    // gives 60 / 30 = 2 and is raised to 3, 815 gives 20.5 and is cut to 20, and 1000 with rows of
    // 40 gives 20. A height of 0, for an unknown window, and a row height of 0, which cannot
    // divide, both give 3.
    const Case cases[] = {{0, 30, 3}, {200, 30, 3}, {260, 30, 3}, {800, 30, 20}, {815, 30, 20}, {1000, 40, 20},
                          {800, 0, 3}};
    for (const Case& c : cases)
        EXPECT_EQ(UiGenBaseBL::resultLines(c.height, c.rowHeight), c.lines) << c.height << " / " << c.rowHeight;
}

}  // namespace
}  // namespace neska
