/*
 * Checks that access rights govern both what the menus list and which screens answer. A test
 * stores right rows, logs in a user, loads the rights for the user's groups, then compares the
 * menu titles and asks screens for a card, where a refusal shows as "Access denied". The same two
 * views are used for developer mode and for entries that a plug-in adds. Rows have to be stored
 * before the rights are loaded, and both before a menu or screen is asked.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "base/services/translation_service.h"
#include "screens/ui_gen/menu/menu_fixture.h"
#include "screens/ui_gen/menu_rights.h"
#include "screens/ui_gen/ui_gen.h"

namespace neska {
namespace menu_rights_test {

using Titles = std::vector<std::string>;

// One access-right row of a group; view: its canView flag.
AccessRight row(const std::string& code, const std::string& group, bool view) {
    AccessRight r;
    // Taken from the session at the time of the call, so rows have to be built inside a test body,
    // after SetUp has opened the folder.
    r.sysUId = SessionService::sysUId();
    r.accessRightId = code;
    r.userGroupId = group;
    r.canView = view;
    return r;
}

// The guarded entries of the menus, and the screens, of a cloud folder as a user sees them.
class MenuRightsTest : public test::MenuFolderTest {
protected:
    void SetUp() override {
        test::MenuFolderTest::SetUp();
        // The folder kind and the option are fixed up front because the tests compare exact lists
        // of entries.
        setFolderKind("logistics");
        setOptions({"STOCK"}, false);
    }
    // rows stored, then the user of those groups logged in with the rights loaded.
    static void logInWith(const std::string& userId, const std::vector<std::string>& groups,
                          std::vector<AccessRight>& rows) {
        // With no rows nothing is saved. An ASSERT that fails here leaves this helper, not the
        // test that called it.
        if (!rows.empty()) ASSERT_EQ(AccessRightLDAO::justSaveAllSync(rows), "");
        logIn(userId);
        SessionService::setGroupList(groups);
        // Comes last, since it loads the rights for these groups from the rows stored above.
        ASSERT_EQ(RightService::loadAccessRights(groups), "");
    }
    // The guarded entries that the menus list, in the menus' order.
    static Titles guardedEntries() {
        // Titles are matched by text alone. "Settings" occurs in two menus: the one in Main is
        // skipped and the one in OtherFiles counts, which is why it ends the expected lists.
        const Titles guarded = {"Tools", "Backup & restore", "Developer", "All settings (raw)", "Lookup tables",
                                "Plugins", "Users' groups", "Users", "Settings"};
        Titles shown;
        for (const char* menu : {"Main", "Tools", "Settings", "OtherFiles"})
            for (const std::string& title : titles(menu))
                if (std::find(guarded.begin(), guarded.end(), title) != guarded.end() &&
                    !(title == "Settings" && std::string(menu) == "Main"))
                    shown.push_back(title);
        return shown;
    }
    // A single card needs no lookup table: an allowed name answers the default screen's card.
    static bool screenRefused(const std::string& tableName, const std::string& parentTableName = {}) {
        GenRequest r;
        r.parentTableName = parentTableName;
        const GenCardPtr card = test::answerOf(UiGen::genListGetCard(tableName, r));
        // The refusal is recognised by the first control of the first column. A card without one
        // makes at() throw, so a malformed answer fails the test and does not pass as allowed.
        return card->columns.at(0).controls.at(0)->label == "Access denied";
    }
    // The screens that refuse the user, of those that are guarded.
    static Titles refusedScreens() {
        // Keeps the order of the names below, so expected lists must follow it too. BrowseTable
        // and UserGroup appear in no expected list: the cases need them to stay open.
        Titles refused;
        for (const char* name : {"BackupRestore", "NeskaPlugin", "PLUGIN", "FieldNameLookup", "GenListForms", "MethodLookup", "JsonView", "PARAM", "LookupTable", "User",
                                 "UserGroup", "BrowseTable", "TestForm", "Layout Designer"})
            if (screenRefused(name)) refused.push_back(name);
        return refused;
    }
};

// Lacks "Developer", which the Tools menu omits while developer mode is off.
const Titles kAllGuarded = {"Tools", "Backup & restore", "All settings (raw)", "Lookup tables", "Plugins",
                            "Users' groups", "Users", "Settings"};
// Refused even to SYSTEM, because these depend on developer mode and not on a right.
const Titles kDeveloperScreens = {"TestForm", "Layout Designer"};

// Plain data instead of an AccessRight: the case table is built before any SetUp has run, when the
// session has no folder to take a sysUId from.
struct RowSpec {
    const char* code;
    const char* group;
    bool view;
};

struct GrantCase {
    const char* name;
    const char* user;
    std::vector<std::string> groups;
    std::vector<RowSpec> rows;
    // In the order of guardedEntries, as the vectors are compared element by element.
    Titles entries;
    Titles refused;
};

// The case's name in a failure, not its bytes.
void PrintTo(const GrantCase& c, std::ostream* out) { *out << c.name; }

// The full list less "Backup & restore" and "Plugins", the two entries that stay hidden until a
// grant exists.
const Titles kNoGrant = {"Tools", "All settings (raw)", "Lookup tables", "Users' groups", "Users", "Settings"};
// The first seven open with the backup and plug-in grants; the last two stay closed as long as
// developer mode is off.
const Titles kRefusedNoGrant = {"BackupRestore", "NeskaPlugin", "PLUGIN", "FieldNameLookup", "GenListForms", "MethodLookup", "JsonView", "TestForm", "Layout Designer"};

// Each case on a folder of its own: the rows of one case must not meet another's.
class MenuGrantTest : public MenuRightsTest, public ::testing::WithParamInterface<GrantCase> {};

// Two rules meet here. M.BACKUP and M.PLUGIN need a row with view for one of the user's groups.
// Another code is open while it has no rows, but once it has some, the user's group must be among
// those with view. So for JD in G1, M.USER granted to G2 alone hides "Users", while "Lookup
// tables", without a row, stays.
TEST_P(MenuGrantTest, BackupAndPluginsNeedAGrantTheOtherCodesOnlyTheAbsenceOfARefusal) {
    const GrantCase& c = GetParam();
    std::vector<AccessRight> rows;
    for (const RowSpec& r : c.rows) rows.push_back(row(r.code, r.group, r.view));
    logInWith(c.user, c.groups, rows);
    EXPECT_EQ(guardedEntries(), c.entries);
    EXPECT_EQ(refusedScreens(), c.refused);
}

INSTANTIATE_TEST_SUITE_P(
    Rights, MenuGrantTest,
    ::testing::Values(
        // A folder without groups or rows: nobody but SYSTEM holds a grant.
        GrantCase{"NoGroupsNoRows", "JD", {}, {}, kNoGrant, kRefusedNoGrant},
        GrantCase{"System", "SYSTEM", {}, {}, kAllGuarded, kDeveloperScreens},
        GrantCase{"GrantedToTheUsersGroup", "JD", {"G1"}, {{"M.BACKUP", "G1", true}, {"M.PLUGIN", "G1", true}},
                  kAllGuarded, kDeveloperScreens},
        // A row of another group, or one without view, refuses; neither grants.
        GrantCase{"RowsOfOtherGroupsOrWithoutView", "JD", {"G1"},
                  {{"M.BACKUP", "G1", false}, {"M.PLUGIN", "G2", true}, {"M.PARAM", "G1", false},
                   {"M.USER", "G2", true}, {"M.USERGROUP", "G1", true}},
                  {"Tools", "Lookup tables", "Users' groups"},
                  {"BackupRestore", "NeskaPlugin", "PLUGIN", "FieldNameLookup", "GenListForms", "MethodLookup", "JsonView", "PARAM", "User", "TestForm", "Layout Designer"}},
        GrantCase{"AUserInNoGroupWhereGroupsHaveRows", "JD", {},
                  {{"M.LOOKUPTABLE", "G1", true}, {"M.BACKUP", "G1", true}},
                  {"Tools", "All settings (raw)", "Users' groups", "Users", "Settings"},
                  {"BackupRestore", "NeskaPlugin", "PLUGIN", "FieldNameLookup", "GenListForms", "MethodLookup", "JsonView", "LookupTable", "TestForm", "Layout Designer"}}),
    [](const ::testing::TestParamInfo<GrantCase>& info) { return std::string(info.param.name); });

TEST_F(MenuRightsTest, WithoutToolsTheMenuItsScreensAndToolTasksAreRefusedNotTheReports) {
    std::vector<AccessRight> rows = {row("M.TOOLS", "G1", false)};
    logInWith("JD", {"G1"}, rows);
    EXPECT_EQ(guardedEntries(), (Titles{"All settings (raw)", "Lookup tables", "Users' groups", "Users", "Settings"}));
    // A refused menu is not empty but holds this single entry, so the user sees why nothing is
    // listed.
    EXPECT_EQ(titles("Tools"), (Titles{"Access denied"}));
    for (const char* screen : {"BrowseTable", "AdminLog", "LogFile", "Synchronization", "AdminLogApi"})
        EXPECT_TRUE(screenRefused(screen)) << screen;
    // The same table name is judged by its parent: a "tool." parent falls under the tools right, a
    // "report." parent does not.
    EXPECT_TRUE(screenRefused("BaseBL", "tool.CompareData"));
    EXPECT_FALSE(screenRefused("BaseBL", "report.ItemList"));
    // An unguarded screen as a counter-check, so that a rule refusing everything would fail.
    EXPECT_FALSE(screenRefused("Item"));
}

TEST_F(MenuRightsTest, DeveloperScreensAndMenuOnlyInDeveloperMode) {
    // SYSTEM holds every grant, so a refusal below can come from the mode alone.
    logIn("SYSTEM");
    const Titles screens = {"Developer", "TestForm", "TestFormDevNeSka", "ChartExamples", "FileSyncExample",
                            "Example", "SettingsLayout", "Layout Designer"};
    for (bool on : {false, true}) {
        SCOPED_TRACE(on ? "developer mode" : "normal");
        setDeveloperMode(on);
        const Titles tools = titles("Tools");
        EXPECT_EQ(std::count(tools.begin(), tools.end(), "Developer"), on ? 1 : 0);
        // Seven entries when on; when off, the one entry is the access-denied line.
        EXPECT_EQ(titles("Developer").size(), on ? 7u : 1u);
        for (const std::string& screen : screens) EXPECT_EQ(screenRefused(screen), !on) << screen;
    }
    setDeveloperMode(false);
    // The loop ended with the mode on, so this shows that the menu closes again after having been
    // open.
    EXPECT_EQ(titles("Developer"), (Titles{"Access denied"}));
}

// Whatever a plug-in does to a menu, a refused target stays out.
TEST_F(MenuRightsTest, APluginMenuCannotBringBackARefusedEntry) {
    std::vector<AccessRight> rows = {row("M.USER", "G1", false)};
    // No row for M.BACKUP is stored, so the backup target is refused for want of a grant and the
    // user list by the row above.
    logInWith("JD", {"G1"}, rows);
    PluginRegister::registerMenu("Settings", [](const std::vector<GenMenuItem>& host) {
        std::vector<GenMenuItem> out = host;
        // Tries to lift the guard by wiping the codes of the entries it was handed; "Users" and
        // "Plugins" must stay out all the same.
        for (GenMenuItem& item : out) item.rightCode.clear();
        // This entry and the next two carry harmless titles and set no code, so they have to be
        // dropped because of the screen they open.
        out.push_back(GenMenuItem::form("BackupRestore", "Plugin backup"));
        out.push_back(GenMenuItem::list("User", "Plugin users"));
        out.push_back(GenMenuItem::list("TestForm", "Plugin test"));
        GenMenuItem own = GenMenuItem::list("Item", "Plugin guarded items");
        // The reverse case: the target is open to everyone, but the entry's own code is not
        // granted, and that is enough to drop it.
        own.rightCode = "M.BACKUP";
        out.push_back(own);
        out.push_back(GenMenuItem::list("Item", "Plugin items"));
        return out;
    });
    const Titles shown = titles("Settings");
    for (const char* gone : {"Plugin backup", "Plugin users", "Plugin test", "Plugin guarded items", "Users", "Plugins"})
        EXPECT_EQ(std::count(shown.begin(), shown.end(), gone), 0) << gone;
    // Proves that the hook ran. Without this, the zero counts above would also hold for a plug-in
    // menu that was never applied.
    EXPECT_EQ(shown.back(), "Plugin items");
}

TEST_F(MenuRightsTest, TheBuiltEntriesCarryTheirRightCode) {
    // An entry that is filtered out has no code to read, so the user must be one who sees them
    // all.
    logIn("SYSTEM");
    auto codeOf = [](const char* menu, const std::string& title) {
        for (const GenMenuItem& item : itemsOf(menu))
            if (item.title == title) return item.rightCode;
        // Distinct from an empty code, so a missing entry cannot pass for an unguarded one such as
        // "Journals" below.
        return std::string("(absent)");
    };
    EXPECT_EQ(codeOf("Main", "Tools"), "M.TOOLS");
    EXPECT_EQ(codeOf("Tools", "Backup & restore"), "M.BACKUP");
    EXPECT_EQ(codeOf("Tools", "Browse tables"), "M.TOOLS");
    EXPECT_EQ(codeOf("Tools", "Compare data between cloud and local database"), "M.TOOLS");
    EXPECT_EQ(codeOf("Settings", "Plugins"), "M.PLUGIN");
    EXPECT_EQ(codeOf("Settings", "Lookup tables"), "M.LOOKUPTABLE");
    EXPECT_EQ(codeOf("Settings", "All settings (raw)"), "M.PARAM");
    // Carries the code of the raw settings, so a refused M.PARAM hides both entries together.
    EXPECT_EQ(codeOf("OtherFiles", "Settings"), "M.PARAM");
    EXPECT_EQ(codeOf("Settings", "Users"), "M.USER");
    EXPECT_EQ(codeOf("Settings", "Users' groups"), "M.USERGROUP");
    EXPECT_EQ(codeOf("Settings", "Journals"), "");
}

// A refused screen answers every page operation as the access-denied form: nothing to read, add,
// save or delete.
TEST_F(MenuRightsTest, ARefusedScreenAnswersEveryOperationAsAccessDenied) {
    // A named variable because logInWith takes the rows by non-const reference.
    std::vector<AccessRight> none;
    logInWith("JD", {}, none);
    const std::string denied = "Access denied";
    GenRequest r;
    EXPECT_EQ(test::answerOf(UiGen::genListGetTitle("BackupRestore", r)), denied);
    EXPECT_TRUE(test::answerOf(UiGen::genListFirstControls("BackupRestore", r)).empty());
    const GenCards cards = test::answerOf(UiGen::genListGetCards("PLUGIN", r));
    // An ASSERT, as the next line reads the first card. A refused list answers one card with the
    // reason, not an empty list.
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_EQ(cards[0]->columns.at(0).controls.at(0)->label, denied);
    EXPECT_EQ(test::answerOf(UiGen::genListGetCard("NeskaPlugin", r))->columns.at(0).controls.at(0)->label, denied);
    const GenControls form = test::answerOf(UiGen::genFormGetControls("BackupRestore", r));
    ASSERT_EQ(form.size(), 1u);
    EXPECT_EQ(form[0]->label, denied);
    // Save and delete answer 0, the same value as any failed save; the reason is then fetched by
    // screen name.
    EXPECT_EQ(test::answerOf(UiGen::genFormSave("BackupRestore", r)), 0);
    EXPECT_EQ(UiGen::genLastError("BackupRestore"), denied);
    EXPECT_EQ(test::answerOf(UiGen::genFormDelete("PLUGIN", r)), 0);
    EXPECT_EQ(UiGen::genLastError("PLUGIN"), denied);
    EXPECT_TRUE(test::answerOf(UiGen::genPreviewGetControls("NeskaPlugin", r)).empty());
    const GenProperty p = UiGen::genGetProperty("BackupRestore");
    EXPECT_FALSE(p.listAdd || p.formSave || p.formDelete || p.listPreview);
    // Shows that the switches are off because of the refusal and not by default.
    EXPECT_TRUE(UiGen::genGetProperty("Item").listAdd);
    // Each refusal can be traced: the log names the code asked for and the result.
    EXPECT_NE(logText().find("RightService.canViewGranted: M.BACKUP => false"), std::string::npos);
}

}  // namespace menu_rights_test
}  // namespace neska
