/*
 * Puts three reports through the same four checks: progress saved along the way, a stop request, a
 * failed save and a parameter of the wrong kind. A table of cases gives each report its records,
 * its valid arguments and its bad ones, and each test loops over that table. A case stores its
 * records just before its run, so those of the earlier cases are still there when a later report
 * runs; the counts hold because each report counts another kind of record.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <any>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/tools/date_time.h"
#include "logic/business_logic/base_bl.h"
#include "logic/business_logic/menu_report/process_watch.h"
#include "logic/business_logic/menu_report/report_fixture.h"
#include "logic/business_logic/menu_report/report_item_list.h"
#include "logic/business_logic/menu_report/report_third_party_list.h"
#include "logic/business_logic/menu_report/report_turnover_per_year.h"
#include "model/om_api/doc.h"
#include "model/om_api/doc_row.h"
#include "model/om_api/item.h"
#include "model/om_api/third_party.h"
#include "model/om_client/process_bl.h"
#include "store/dao_client/process_ldao.h"
#include "store/dao_client/third_party_ldao.h"
#include "support/must.h"

namespace neska {
namespace {

using ::testing::HasSubstr;

// Two full hundreds and a rest of 50, so that a save at 200 follows the one at 100; the stop test
// needs that second save.
constexpr int kRecords = 250;

// Each of the three reports over 250 records of its own.
struct ReportCase {
    const char* name;
    std::function<BaseBL()> definition;
    // Returns void, as the gtest ASSERT macros used inside require.
    std::function<void()> fill;
    IsolateArgs args;
    // A parameter of the wrong kind, and the text it fails with.
    IsolateArgs badArgs;
    // Kinds are not converted: the text "yes" and the number 1 are both refused as a yes/no, and a
    // single text is refused as a list of texts.
    std::string badText;
};

class ReportListsProgressTest : public test::ReportFixture {
protected:
    std::vector<ReportCase> cases() {
        return {
            {"items", &ReportItemList::definition,
             [] {
                 for (int i = 0; i < kRecords; ++i) {
                     Item it;
                     // Starting at 1000 keeps the codes four digits wide, M1000 to M1249, so that
                     // text order is also number order.
                     it.itemId = "M" + std::to_string(1000 + i);
                     item(it);
                 }
             },
             {}, {{"withInsleep", std::string("yes")}}, "\"withInsleep\" is not a yes/no"},
            {"third parties", &ReportThirdPartyList::definition,
             [] {
                 for (int i = 0; i < kRecords; ++i) {
                     ThirdParty t;
                     t.thirdPartyId = "P" + std::to_string(1000 + i);
                     // Seven names for 250 parties, so each name is shared by at least 35 of them.
                     t.name = "Name " + std::to_string(i % 7);
                     t.sysUId = "uid-progress-" + t.thirdPartyId;
                     ASSERT_EQ(ThirdPartyLDAO::justSaveSync(t), "");
                 }
             },
             {}, {{"onlyEmail", int64_t{1}}}, "\"onlyEmail\" is not a yes/no"},
            {"turnover", &ReportTurnoverPerYear::definition,
             [] {
                 journal("CI1", "CI");
                 for (int i = 0; i < kRecords; ++i) {
                     // The day stays between 1 and 28: i = 27 gives the 28th and i = 28 the 1st
                     // again, so the dates are all valid and all in one year.
                     const Doc d = doc("CI1", "CI", DateTime::local(2025, 1, 1 + i % 28, 10, 0));
                     DocRow r;
                     r.itemId = "A1";
                     r.amount = 1;
                     row(d, r);
                 }
             },
             {{"journals", std::vector<std::string>{"CI1"}}, {"firstColumn", std::string("R.itemId")}},
             {{"journals", std::string("CI1")}}, "\"journals\" is not a list of texts"},
        };
    }
};

TEST_F(ReportListsProgressTest, TheProgressIsStoredAtEveryHundredthRecordAndTheSheetLoadsBack) {
    for (const ReportCase& c : cases()) {
        SCOPED_TRACE(c.name);
        c.fill();
        test::ProcessWatch watch;
        const ProcessBL run = runInPlace(c.definition(), c.args);
        ASSERT_EQ(run.status, 2) << run.errorMessage;
        // The last 50 records bring no further running save; 250 shows only in the finished
        // record.
        EXPECT_EQ(watch.runningSubSteps(), (std::vector<int64_t>{0, 100, 200}));
        EXPECT_EQ(run.subStep, kRecords);
        EXPECT_EQ(run.subStepCount, kRecords);
        // Compared with the sheet and not with kRecords, because the 250 turnover rows share the
        // item A1 and are summed under that one key.
        EXPECT_EQ(static_cast<int64_t>(storedSheet(run).size()), run.rowCount);
        EXPECT_GT(run.rowCount, 0);
    }
}

TEST_F(ReportListsProgressTest, AStopAskedWhileRunningEndsAbortedAtTheNextSaveWithoutSheet) {
    for (const ReportCase& c : cases()) {
        SCOPED_TRACE(c.name);
        c.fill();
        test::ProcessWatch watch;
        watch.abortAfterSaving(100);
        const ProcessBL run = runInPlace(c.definition(), c.args);
        EXPECT_EQ(run.status, 4);
        // The request written after the save at 100 takes effect at the save at 200, so the last
        // 50 records are left out.
        EXPECT_EQ(run.subStep, 200);
        EXPECT_THAT(run.resultSummary, HasSubstr("Aborted"));
        EXPECT_TRUE(run.titles.empty());
        EXPECT_EQ(run.rowCount, 0);
        EXPECT_TRUE(storedSheet(run).empty());
    }
}

// A failure after the first rows were added: nothing of the sheet is kept, so that the launcher
// finds no rows to show beside the error.
TEST_F(ReportListsProgressTest, AFailureAfterTheFirstRowsEndsFailedWithoutSheet) {
    for (const ReportCase& c : cases()) {
        SCOPED_TRACE(c.name);
        c.fill();
        test::ProcessWatch watch;
        watch.failSaving(100);
        const ProcessBL run = runInPlace(c.definition(), c.args);
        EXPECT_EQ(run.status, 3);
        // SQLite's text for a full database; the summary must carry the cause of the failed save.
        EXPECT_THAT(run.resultSummary, HasSubstr("database or disk is full"));
        EXPECT_EQ(run.rowCount, 0);
        EXPECT_TRUE(run.titles.empty());
        EXPECT_TRUE(storedSheet(run).empty());
    }
}

TEST_F(ReportListsProgressTest, AParameterOfTheWrongKindFailsWithItsText) {
    for (const ReportCase& c : cases()) {
        SCOPED_TRACE(c.name);
        c.fill();
        const ProcessBL run = runInPlace(c.definition(), c.badArgs);
        EXPECT_EQ(run.status, 3);
        // The text ends a line of the error message and, in the summary below, starts a line after
        // other text.
        EXPECT_THAT(run.errorMessage, HasSubstr(c.badText + "\n"));
        EXPECT_THAT(run.resultSummary, HasSubstr("\n" + c.badText));
    }
}

}  // namespace
}  // namespace neska
