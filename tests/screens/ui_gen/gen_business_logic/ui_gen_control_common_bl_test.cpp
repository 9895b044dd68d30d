/*
 * Builds a task's parameter controls, saves their values under the task code and builds them again
 * to check what comes back. Values pass from the controls through saveValueControls into the
 * settings, and a later build with the same code reads them. The tests also check that an empty
 * code reads and stores nothing, and that the column choices keep a fixed order.
 */
#include "screens/ui_gen/gen_business_logic/ui_gen_control_common_bl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/tools/date_time.h"
#include "base/tools/dyn_value.h"
#include "model/om_api/journal.h"
#include "screens/simple_form_generator/gen_value.h"
#include "screens/ui_gen/field/field.h"
#include "store/dao_client/journal_ldao.h"
#include "support/folder_test.h"

namespace neska {
namespace {

using Common = UiGenControlCommonBL;

class UiGenControlCommonBLTest : public test::FolderTest {
protected:
    // The type decides whether controlsJournals offers the journal, so journals are stored before
    // the controls are built. ASSERT_EQ needs a function returning void, and a failure here leaves
    // this helper without ending the calling test.
    static void storeJournal(const std::string& id, const std::string& type) {
        Journal j;
        j.journalId = id;
        j.type = type;
        j.names = {id + " name"};
        j.name = id + " name";
        j.sysUId = "uid-jnl-" + id;
        ASSERT_EQ(JournalLDAO::justSaveSync(j), "");
    }
    // Each value control receives the code, and the remembered values arrive while it is being
    // built. To see what a save did, call this again instead of looking at the old controls.
    static GenControls parameters(const std::string& code) {
        GenControls c = {Common::controlBoolean("onlyCustomers", "Only customers", code),
                         Common::controlTextField("Item codes", code), Common::controlColumn("First column", code),
                         Common::controlDate("date_from", "From", code)};
        for (auto& j : Common::controlsJournals(code, {"CD"})) c.push_back(j);
        c.push_back(Field::separator("base.bl"));
        return c;
    }
};

TEST_F(UiGenControlCommonBLTest, ValuesAreRememberedPerTaskAndComeBackAtTheNextOpening) {
    storeJournal("TK", "CD");
    storeJournal("TK2", "CD");
    storeJournal("VF", "CI");
    const std::string code = "report.PosSales";
    GenControls first = parameters(code);
    EXPECT_FALSE(Field::booleanGet(first, "onlyCustomers"));
    EXPECT_EQ(Field::stringGet(first, "itemIdStartsWith"), "");
    EXPECT_EQ(Field::dropdownGet(first, "first_column"), "D.date#f=yyyy.MM.dd");
    EXPECT_EQ(Field::stringGet(first, "journals"), "");
    // Only the journals of the asked type are offered.
    EXPECT_NE(Field::getControl(first, "journals#1", false), nullptr);
    // Switches are numbered from 0: TK and TK2 take #0 and #1. VF has type CI, so a #2 would mean
    // that the type was ignored.
    EXPECT_EQ(Field::getControl(first, "journals#2", false), nullptr);

    // In Central European time the clocks go forward that night and 2:30 is skipped, which makes
    // it a hard local time to store and read back unchanged.
    const DateTime from = DateTime::local(2026, 3, 29, 2, 30);
    Field::setControlValue(first, true, "onlyCustomers");
    // The empty part between the commas has to survive: the text is stored as typed, not as a
    // cleaned list of codes.
    Field::setControlValue(first, std::string("A1,,B1"), "itemIdStartsWith");
    Field::setControlValue(first, std::string("R.itemId"), "first_column");
    Field::setControlValue(first, from, "date_from");
    Field::setControlValue(first, std::string("TK2"), "journals");
    ASSERT_EQ(Common::saveValueControls(first, code), "");

    GenControls again = parameters(code);
    EXPECT_TRUE(Field::booleanGet(again, "onlyCustomers"));
    EXPECT_EQ(Field::stringGet(again, "itemIdStartsWith"), "A1,,B1");
    EXPECT_EQ(Field::dropdownGet(again, "first_column"), "R.itemId");
    EXPECT_EQ(Field::dateGet(again, "date_from"), from);
    EXPECT_EQ(Field::stringGet(again, "journals"), "TK2");
    // The switches follow the remembered text: "TK2" turns on #1 and leaves #0 off, although no
    // switch was set directly.
    EXPECT_FALSE(Field::booleanGet(again, "journals#0"));
    EXPECT_TRUE(Field::booleanGet(again, "journals#1"));

    // The pop-up's switches and the launcher's own controls are never stored one by one.
    for (const char* key : {"task_report.PosSales_journals#0", "task_report.PosSales_journals#1",
                            "task_report.PosSales_base.bl"})
        EXPECT_TRUE(settingOf(key, DynValue(std::string("none"))).asString() == "none") << key;
    // Another task keeps its own values.
    EXPECT_FALSE(Field::booleanGet(parameters("report.ThirdPartyList"), "onlyCustomers"));
}

TEST_F(UiGenControlCommonBLTest, AnEmptyTaskCodeReadsAndStoresNothing) {
    GenControls c = parameters("report.PosSales");
    // Store a true value under a real task first, so that an empty code picking up another task's
    // values would show.
    Field::setControlValue(c, true, "onlyCustomers");
    ASSERT_EQ(Common::saveValueControls(c, "report.PosSales"), "");
    GenControls plain = parameters("");
    EXPECT_FALSE(Field::booleanGet(plain, "onlyCustomers"));
    Field::setControlValue(plain, std::string("Z9"), "itemIdStartsWith");
    ASSERT_EQ(Common::saveValueControls(plain, ""), "");
    // With an empty code the key would be "task_" + "" + "_itemIdStartsWith", hence the double
    // underscore. Getting the default "none" back shows that nothing was written there.
    EXPECT_EQ(settingOf("task__itemIdStartsWith", DynValue(std::string("none"))).asString(), "none");
}

TEST_F(UiGenControlCommonBLTest, TheColumnChoicesListTheDocumentOnesFirstThenOnePerItemAnalyticsLevel) {
    const auto choices = Common::mapColumn();
    std::vector<std::string> keys;
    for (const auto& [key, label] : choices) keys.push_back(key);
    // Must stop the test when there are fewer than six keys, because begin() + 6 below would run
    // past the end.
    ASSERT_GE(keys.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(keys.begin(), keys.begin() + 6),
              (std::vector<std::string>{"D.date#f=yyyy.MM.dd", "R.month", "D.thirdPartyName", "R.itemId", "S.name",
                                        "I.familyCode"}));
    // The level number restarts at 0 after the six fixed keys: position 6 is "I.analyticsIds#0",
    // position 7 is "#1". With exactly six keys the loop checks nothing.
    for (std::size_t i = 6; i < keys.size(); ++i) EXPECT_EQ(keys[i], "I.analyticsIds#" + std::to_string(i - 6));
    EXPECT_EQ(Common::columnLabel("R.month"), "Month");
    EXPECT_EQ(Common::columnLabel("X.none"), "");
}

}  // namespace
}  // namespace neska
