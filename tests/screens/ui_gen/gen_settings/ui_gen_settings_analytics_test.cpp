/*
 * Tests the page that sets how many analytics plans an entity has and what each plan looks like.
 * The key passed at opening picks the entity, and the page object keeps its plans between openings
 * with the same key. Typing a value and running its validator changes that state, an answer of
 * REFRESH_ALL means the controls must be opened again, and save writes the option, the count and
 * the plans together. Toasts are caught in a list, and the store is read directly to tell page
 * state from saved data. Further fixtures add real logins and a cloud folder.
 */
#include "screens/ui_gen/gen_settings/ui_gen_settings_analytics.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/services/toast.h"
#include "base/tools/dyn_value.h"
#include "logic/services/count.h"
#include "logic/services/login_service.h"
#include "logic/services/use.h"
#include "model/om_api/analytics_structure.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "screens/ui_gen/register/register_gen_list_form.h"
#include "settings_fixture.h"
#include "support/must.h"
#include "store/dao_client/analytics_structure_ldao.h"
#include "store/dao_client/cloud_db_access_ldao.h"
#include "store/services/sqlite_service.h"
#include "store/services/store_faults.h"

namespace neska {
namespace ui_gen_settings_analytics_test {

// Shared by the tests on a local-only folder and, through derivation, by those that log in.
class SettingsAnalyticsTest : public test::SettingsPageTest {
protected:
    // The sink captures this fixture, so TearDown must take it away before the object is gone; a
    // later toast would otherwise write to a destroyed list.
    void SetUp() override {
        test::SettingsPageTest::SetUp();
        Toast::setSink([this](const ToastRequest& request) { toasts.push_back(request); });
    }
    void TearDown() override {
        Toast::setSink({});
        test::SettingsPageTest::TearDown();
    }
    // Each plan shown has one length field, so counting the names that begin with
    // "analyticsIdLength#" counts the plan frames. This is what is on the controls, which can
    // differ from planCount in the page's state.
    static int frames(const GenControls& controls) {
        int n = 0;
        for (const GenControlPtr& c : controls)
            if (c && c->fieldName.rfind("analyticsIdLength#", 0) == 0) ++n;
        return n;
    }
    // What the field's validator answers to a typed text.
    static std::string enter(const GenControls& controls, const std::string& fieldName, const std::string& text) {
        // Value first, validator second, as after typing. The validator reads the value from the
        // controls and may correct it there.
        Field::setControlValue(controls, text, fieldName);
        return change(controls, fieldName);
    }
    static std::vector<AnalyticsStructure> stored(const std::string& entity) {
        // Leaves out records marked as deleted, so a plan removed by a save no longer counts.
        return test::must(AnalyticsStructureLDAO::getListFilter({{"entity", entity}, {"deleted", false}}));
    }

    std::vector<ToastRequest> toasts;
};

TEST_F(SettingsAnalyticsTest, TheCountShowsThePlansAndStaysInRange) {
    UiGenSettingsAnalytics page;
    EXPECT_EQ(title(page, "ANA_ART"), "Settings / Items / Analytics");
    GenControls controls = open(page, "ANA_ART");
    ASSERT_NE(Field::getControl(controls, "@USE_ANA_ART"), nullptr);
    // A count of zero is shown as an empty field, not as "0".
    EXPECT_EQ(Field::stringGet(controls, UiGenSettingsAnalytics::kCount), "");
    EXPECT_EQ(frames(controls), 0);

    // The controls in hand still have no frames after this answer. They appear when the same page
    // is opened again and builds them from the state the validator changed.
    EXPECT_EQ(enter(controls, "count", "2"), "{CMD:REFRESH_ALL}");
    controls = open(page, "ANA_ART");
    EXPECT_EQ(frames(controls), 2);
    ASSERT_EQ(page.state().plans.size(), 2u);
    // Levels are numbered from 1 and kept as text, so the plan at index 1 has level "2". The
    // entity of ANA_ART is "A".
    EXPECT_EQ(page.state().plans[1].level, "2");
    EXPECT_EQ(page.state().plans[1].entity, "A");

    struct Case {
        const char* typed;
        const char* toast;
        const char* shown;
        int planCount;
    };
    // The order of the rows matters. 12 is cut to 9 and becomes the plan count; -1 then empties
    // the field but leaves the count at the 9 of the row before.
    for (const Case& k : {Case{"12", "Cannot be > 9", "9", 9}, Case{"-1", "Cannot be negative", "", 9}}) {
        // The list grows over the whole test, so it is emptied to let each row expect exactly one
        // toast.
        toasts.clear();
        EXPECT_EQ(enter(controls, "count", k.typed), "{CMD:REFRESH}") << k.typed;
        ASSERT_EQ(toasts.size(), 1u) << k.typed;
        EXPECT_EQ(toasts[0].message, k.toast);
        EXPECT_EQ(toasts[0].backgroundColor, Toast::kRed);
        EXPECT_EQ(Field::stringGet(controls, "count"), k.shown);
        EXPECT_EQ(page.state().planCount, k.planCount);
        // Redrawn only: the frames shown stay.
        EXPECT_EQ(frames(controls), 2);
    }
}

// What the controls of a plan offer depends on other settings: the languages decide the name
// fields, and the plans of customers and items decide what can be inherited.
TEST_F(SettingsAnalyticsTest, LengthsAndInheritanceAreKeptInTheirRanges) {
    // The second language is left unset on purpose, so the third must not get a name field
    // although it has a value.
    setSetting("COMPANY_LANG1", DynValue("F"));
    setSetting("COMPANY_LANG3", DynValue("N"), true);
    // Both options are switched on, but only customers also get a count. Items having the option
    // without plans is what leaves out their inheritance field.
    ASSERT_EQ(Use::save("ANA_CUST", true), "");
    ASSERT_EQ(Use::save("ANA_ART", true), "");
    ASSERT_EQ(Count::saveSync("CUST_ANA", 3), "");
    ASSERT_EQ(Count::saveSync("LINE_ANA", 1), "");
    UiGenSettingsAnalytics page;
    const GenControls controls = open(page, "ANA_LINE");
    // F, empty, N: the names stop at the empty language.
    EXPECT_NE(Field::getControl(controls, "names#0#0"), nullptr);
    EXPECT_EQ(Field::getControl(controls, "names#0#1"), nullptr);
    // Items have no plan: no item inheritance.
    EXPECT_NE(Field::getControl(controls, "fromLevelThirdParty#0"), nullptr);
    EXPECT_EQ(Field::getControl(controls, "fromLevelItem#0"), nullptr);

    struct Case {
        const char* typed;
        const char* answer;
        const char* toast;
        const char* shown;
        std::int64_t length;
    };
    // An entry out of range is corrected on the screen only: 0 shows "1" and 11 shows "10", while
    // the plan's own length stays 0. An accepted 6 reaches the plan, and the empty answer asks for
    // no redraw.
    for (const Case& k : {Case{"0", "{CMD:UPDATE_CONTROLS}", "Length is minimum 1", "1", 0},
                          Case{"11", "{CMD:UPDATE_CONTROLS}", "Length is maximum 10", "10", 0},
                          Case{"6", "", nullptr, "6", 6}}) {
        toasts.clear();
        EXPECT_EQ(enter(controls, "analyticsIdLength#0", k.typed), k.answer) << k.typed;
        // A null toast in the table stands for none, so an unexpected message fails the row as
        // well.
        EXPECT_EQ(toasts.empty() ? std::string() : toasts[0].message, k.toast ? k.toast : "") << k.typed;
        EXPECT_EQ(Field::stringGet(controls, "analyticsIdLength#0"), k.shown);
        EXPECT_EQ(page.state().plans[0].analyticsIdLength, k.length);
    }

    toasts.clear();
    // The upper limit is the number of customer plans saved above, which is 3. 4 is refused with a
    // toast and the plan keeps an empty level.
    EXPECT_EQ(enter(controls, "fromLevelThirdParty#0", "4"), "");
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0].message, "Value must be between 0 and 3");
    EXPECT_EQ(page.state().plans[0].fromLevel, "");
    // Accepting 2 sets two fields: the level to inherit from, and the entity "C" it is taken from.
    EXPECT_EQ(enter(controls, "fromLevelThirdParty#0", "2"), "");
    EXPECT_EQ(page.state().plans[0].fromLevel, "2");
    EXPECT_EQ(page.state().plans[0].fromFile, "C");
}

TEST_F(SettingsAnalyticsTest, AnotherKeyReloadsAndTheSameKeyKeepsTheEdits) {
    // Customers start with one saved plan and items with none, so the number of frames tells which
    // entity was loaded.
    ASSERT_EQ(Count::saveSync("CUST_ANA", 1), "");
    UiGenSettingsAnalytics page;
    GenControls controls = open(page, "ANA_ART");
    ASSERT_EQ(enter(controls, "count", "2"), "{CMD:REFRESH_ALL}");
    // Opening with another key drops the two unsaved item plans and loads what the store holds for
    // customers.
    controls = open(page, "ANA_CUST");
    EXPECT_EQ(page.state().entity, "C");
    EXPECT_EQ(page.state().planCount, 1);
    EXPECT_EQ(frames(controls), 1);
    ASSERT_EQ(enter(controls, "count", "3"), "{CMD:REFRESH_ALL}");
    // The same key again: the three plans typed are kept, although just one is stored.
    controls = open(page, "ANA_CUST");
    EXPECT_EQ(frames(controls), 3);
    // Back to items, the earlier edit of 2 has not survived, since the state belongs to one key at
    // a time.
    controls = open(page, "ANA_ART");
    EXPECT_EQ(frames(controls), 0);

    // A key outside the table: the red text alone.
    const GenControls wrong = open(page, "OTHER");
    ASSERT_EQ(wrong.size(), 1u);
    EXPECT_EQ(wrong[0]->label, "Invalid useKey (parentTableName)");
    EXPECT_EQ(title(page, "OTHER"), "Settings / ??? / Analytics");
}

// The folder listed for a login, and the screens registered as at start-up; the test logs out
// and in as the program does, and the screens it reaches are the registry's.
class SettingsAnalyticsLoginTest : public SettingsAnalyticsTest {
protected:
    static constexpr const char* kToken = "tok-acme-0123456789";

    void SetUp() override {
        // The toast sink and the settings table come from the base; only then is the folder listed
        // with its token so that a login can find it.
        SettingsAnalyticsTest::SetUp();
        CloudDbAccessLDAO::init();
        CloudDbAccess access;
        access.dbType = "local-only";
        access.dbName = "acme";
        access.dbToken = kToken;
        access.prefixId = "AC";
        ASSERT_EQ(CloudDbAccessLDAO::saveListLocal({access}), "");
        // The register is static and may still hold screens of an earlier test, so it is emptied
        // before the common ones go in.
        GenListForm::clearRegisteredAll();
        RegisterGenListForm::common();
    }
    void TearDown() override {
        // Undone in reverse order: log out first, then drop the registered screens, then the base
        // fixture.
        LoginService::logout();
        GenListForm::clearRegisteredAll();
        SettingsAnalyticsTest::TearDown();
    }
    // Logs out and in again; the analytics page of the new login.
    static std::shared_ptr<UiGenSettingsAnalytics> loginAgain() {
        LoginService::logout();
        // A refused login is reported here and answered with null, so callers must check the
        // pointer before using the page.
        if (std::string error = LoginService::login("acme", kToken, "", "ADMIN", "AC"); !error.empty()) {
            ADD_FAILURE() << error;
            return nullptr;
        }
        // Must follow the login, and it makes new page objects. The cast below gives null if the
        // registered screen is of another type.
        RegisterGenListForm::afterLogin();
        return std::dynamic_pointer_cast<UiGenSettingsAnalytics>(
            GenListForm::getRegistered(GenListForms::settingsAnalytics));
    }
};

TEST_F(SettingsAnalyticsLoginTest, SaveStoresOptionCountAndPlansThatANewLoginReadsBack) {
    // One language gives each plan a single name field, the one ending in #0.
    setSetting("COMPANY_LANG1", DynValue("F"), true);
    std::shared_ptr<UiGenSettingsAnalytics> page = loginAgain();
    ASSERT_TRUE(page);
    GenControls controls = open(*page, "ANA_ART");
    ASSERT_EQ(enter(controls, "count", "2"), "{CMD:REFRESH_ALL}");
    // The fields of the two plans exist only after this second opening; the controls from before
    // the count was typed do not have them.
    controls = open(*page, "ANA_ART");
    Field::setControlValue(controls, true, "@USE_ANA_ART");
    // The blanks around the text are expected to be gone in the stored name, "Region".
    ASSERT_EQ(enter(controls, "names#0#0", "  Region "), "");
    // Set without running the validator, as is the tick on the second plan. Both are stored all
    // the same, so the save has to read the controls itself and not rely on state the validators
    // left.
    Field::setControlValue(controls, std::string("Branch"), "names#1#0");
    ASSERT_EQ(enter(controls, "analyticsIdLength#1", "4"), "");
    Field::setControlValue(controls, true, "isChildOfPreviousLevel#1");
    // Leaving without saving keeps the store as it was.
    EXPECT_EQ(Count::get("ART_ANA"), 0);
    EXPECT_TRUE(stored("A").empty());
    EXPECT_EQ(save(*page, controls), 1) << page->lastError;

    // A new login makes new pages and reads the option and the count afresh: what they show is
    // what the store holds.
    std::shared_ptr<UiGenSettingsAnalytics> again = loginAgain();
    ASSERT_TRUE(again);
    // A different object proves that the values below were loaded and not left over from the page
    // that saved them.
    EXPECT_NE(again, page);
    EXPECT_TRUE(Use::get("ANA_ART"));
    EXPECT_EQ(Count::get("ART_ANA"), 2);
    std::vector<AnalyticsStructure> plans = stored("A");
    ASSERT_EQ(plans.size(), 2u);
    EXPECT_EQ(plans[0].names.at(0), "Region");
    EXPECT_EQ(plans[1].level, "2");
    EXPECT_EQ(plans[1].names.at(0), "Branch");
    EXPECT_EQ(plans[1].analyticsIdLength, 4);
    EXPECT_TRUE(plans[1].isChildOfPreviousLevel);
    // A local-only folder exports nothing.
    EXPECT_FALSE(plans[1].isToSynchronize);

    controls = open(*again, "ANA_ART");
    EXPECT_TRUE(Field::booleanGet(controls, "@USE_ANA_ART"));
    // From here the same facts are read through the new page, after they were checked in the
    // store.
    EXPECT_EQ(Field::integerGet(controls, "count"), 2);
    EXPECT_EQ(Field::stringGet(controls, "names#0#0"), "Region");
    EXPECT_EQ(Field::stringGet(controls, "names#1#0"), "Branch");
    EXPECT_EQ(Field::integerGet(controls, "analyticsIdLength#1"), 4);
    EXPECT_TRUE(Field::booleanGet(controls, "isChildOfPreviousLevel#1"));
    // Lowered to 1: the plan beyond the count is deleted by the save, not before.
    ASSERT_EQ(enter(controls, "count", "1"), "{CMD:REFRESH_ALL}");
    controls = open(*again, "ANA_ART");
    // Still two plans: typing the lower count and rebuilding the page touches only its state.
    EXPECT_EQ(stored("A").size(), 2u);
    EXPECT_EQ(save(*again, controls), 1) << again->lastError;
    plans = stored("A");
    ASSERT_EQ(plans.size(), 1u);
    EXPECT_EQ(plans[0].names.at(0), "Region");
    EXPECT_EQ(Count::get("ART_ANA"), 1);
}

// The failure is in the settings, not in the plans: refuse() stops writes of the two keys given,
// and the plan must not stay behind on its own.
TEST_F(SettingsAnalyticsTest, AFailedSaveKeepsNoPlanNorCount) {
    UiGenSettingsAnalytics page;
    GenControls controls = open(page, "ANA_ART");
    ASSERT_EQ(enter(controls, "count", "1"), "{CMD:REFRESH_ALL}");
    controls = open(page, "ANA_ART");
    refuse("ART_ANA");
    refuse("COUNT_ART_ANA");
    EXPECT_EQ(save(page, controls), 0);
    EXPECT_FALSE(page.lastError.empty());
    // The count is cached, so without this the check could read a remembered value instead of what
    // the store kept.
    Count::clearCache();
    EXPECT_EQ(Count::get("ART_ANA"), 0);
    EXPECT_TRUE(stored("A").empty());
    // The edits stay on the page for another try.
    EXPECT_EQ(page.state().planCount, 1);
}

// The count and plan 1 are written before plan 2 is refused: the transaction keeps none of them,
// nor the option, and the page keeps its plans for another try.
TEST_F(SettingsAnalyticsTest, APlanRefusedAfterAnotherWasWrittenKeepsNothing) {
    // With one language each plan has a name field, and the names show later which plans survived.
    setSetting("COMPANY_LANG1", DynValue("F"), true);
    UiGenSettingsAnalytics page;
    GenControls controls = open(page, "ANA_ART");
    ASSERT_EQ(enter(controls, "count", "2"), "{CMD:REFRESH_ALL}");
    controls = open(page, "ANA_ART");
    Field::setControlValue(controls, true, "@USE_ANA_ART");
    ASSERT_EQ(enter(controls, "names#0#0", "Region"), "");
    ASSERT_EQ(enter(controls, "names#1#0", "Branch"), "");
    if (onObjectDb())
        StoreFaults::failPuts("AnalyticsStructure", "refused here", StoreFaults::Put::insert, [](const BaseConvert& r) {
            // Only level "2" is refused, so plan 1 gets through. The trigger for the SQL store
            // applies the same condition and gives the same text, so the checks below hold on
            // either store.
            return static_cast<const AnalyticsStructure&>(r).level == "2";
        });
    else
        ASSERT_EQ(SqliteService::tryExecuteSqlSync("CREATE TRIGGER refuse_plan_2 BEFORE INSERT ON [AnalyticsStructure] "
                                                   "WHEN NEW.level = '2' BEGIN SELECT RAISE(ABORT, 'refused here'); END"),
                  "");
    EXPECT_EQ(save(page, controls), 0);
    EXPECT_NE(page.lastError.find("refused here"), std::string::npos) << page.lastError;
    // Both the option and the count were set during the failed save, so both caches are emptied
    // before asking what was kept.
    Use::clearCache();
    Count::clearCache();
    EXPECT_FALSE(Use::get("ANA_ART"));
    EXPECT_EQ(Count::get("ART_ANA"), 0);
    // This filter does not exclude deleted records, so it would also find a plan that was written
    // and then merely marked as deleted.
    EXPECT_TRUE(test::must(AnalyticsStructureLDAO::getListFilter({{"entity", "A"}})).empty());
    ASSERT_EQ(page.state().plans.size(), 2u);
    EXPECT_EQ(page.state().planCount, 2);
    EXPECT_EQ(page.state().plans[0].names.at(0), "Region");
    EXPECT_EQ(page.state().plans[1].names.at(0), "Branch");

    // Once the store takes it, the same page stores both plans.
    if (onObjectDb()) StoreFaults::clear();
    else ASSERT_EQ(SqliteService::tryExecuteSqlSync("DROP TRIGGER refuse_plan_2"), "");
    // Saved with the very controls of the failed try, without opening the page again. Both plans
    // have to be stored as new records, so the failure must not have left them looking saved.
    EXPECT_EQ(save(page, controls), 1) << page.lastError;
    const std::vector<AnalyticsStructure> plans = stored("A");
    ASSERT_EQ(plans.size(), 2u);
    EXPECT_EQ(plans[0].names.at(0), "Region");
    EXPECT_EQ(plans[1].names.at(0), "Branch");
    EXPECT_EQ(Count::get("ART_ANA"), 2);
    EXPECT_TRUE(Use::get("ANA_ART"));
}

// Built on the cloud fixture and not on the one above, so it brings its own enter() and catches no
// toasts.
class SettingsAnalyticsCloudTest : public test::SettingsCloudTest {
protected:
    static std::string enter(const GenControls& controls, const std::string& fieldName, const std::string& text) {
        Field::setControlValue(controls, text, fieldName);
        return change(controls, fieldName);
    }
};

TEST_F(SettingsAnalyticsCloudTest, PlansSavedInACloudFolderAreMarkedForExport) {
    // Replaces the "logistics" kind that SetUp gave the folder. The page is opened afterwards, and
    // in this kind the count can be edited, which the test relies on.
    setFolderKind("sql-server");
    UiGenSettingsAnalytics page;
    GenControls controls = open(page, "ANA_CUST");
    ASSERT_EQ(Field::getControl(controls, "count")->isReadOnly, false);
    ASSERT_EQ(enter(controls, "count", "1"), "{CMD:REFRESH_ALL}");
    controls = open(page, "ANA_CUST");
    EXPECT_EQ(save(page, controls), 1) << page.lastError;
    const std::vector<AnalyticsStructure> plans =
        test::must(AnalyticsStructureLDAO::getListFilter({{"entity", "C"}, {"deleted", false}}));
    ASSERT_EQ(plans.size(), 1u);
    // The opposite of the local-only folder, where a saved plan is not marked.
    EXPECT_TRUE(plans[0].isToSynchronize);
}

}  // namespace ui_gen_settings_analytics_test
}  // namespace neska
