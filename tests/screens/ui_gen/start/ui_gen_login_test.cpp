/*
 * Drives the login form through its controls and checks what each sign-in leaves behind: open
 * folder, session, remembered user and folder, navigations and toasts. A test sets the folder
 * list, types the three fields, presses login_button and compares the answer, where an empty text
 * means the login went through and anything else is the message shown. One fixture signs in to a
 * local-only folder; a second derives from it and puts a stubbed server user list behind a
 * logistics folder. Session, settings and trigger character are reached through static or
 * singleton calls, so steps inside a test build on each other and their order matters.
 */
#include "screens/ui_gen/start/ui_gen_login.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "base/services/log_service.h"
#include "base/tools/string_tools.h"
#include "logic/services/settings_service.h"
#include "screens/simple_form_generator/text_replacement.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "screens/ui_gen/start/start_fixture.h"
#include "screens/ui_gen/start/ui_gen_initialize.h"
#include "support/dbf_fixture.h"

namespace neska {
namespace login_test {

using start_test::folderAccess;

// The same key is written before a login and again after it; the trigger test relies on both
// writes hitting one setting to tell an early read from a late one.
constexpr const char* kTriggerSetting = "text_replacement_trigger_char";

// One user as JSON object text, ready to be joined into the server's list. The hash is made from
// the user id and the password together, so the id given here must be the one typed at the login.
// A sqlid of 11 gives sysUId "SYS11" and externalIntId 11.
std::string serverUser(const std::string& userId, const std::string& password, int64_t sqlid) {
    User u;
    u.sysUId = "SYS" + std::to_string(sqlid);
    u.externalIntId = sqlid;
    u.userId = userId;
    u.passwordHash = UserPassword::encryptUserPassword(userId, password);
    return u.toJsonText();
}

// Keeps one form for the whole test, so repeated sign-ins run on the same instance and can see
// what the previous one left.
class LoginTest : public start_test::StartTest {
protected:
    void SetUp() override {
        start_test::StartTest::SetUp();
        // The folder named here is also the default database of typed and signIn; tests that pass
        // no database depend on it being listed.
        listFolders({folderAccess("acme", "local-only")});
        form = screen<UiGenLogin>(GenListForms::login);
    }

    // Asks the form for new controls on each call and overwrites all three fields, so a remembered
    // user or folder never slips into a typed login. Nothing is pressed yet.
    GenControls typed(const std::string& user, const std::string& password, const std::string& database = "acme") {
        GenControls controls = controlsOf(form);
        type(controls, "userName", user);
        type(controls, "password", password);
        type(controls, "database", database);
        return controls;
    }

    std::string signIn(const std::string& user, const std::string& password, const std::string& database = "acme") {
        return press(typed(user, password, database), "login_button");
    }

    // The text control of that label, or null.
    static GenControlPtr withLabel(const GenControls& controls, const std::string& label) {
        // Labels are compared whole and the first match wins.
        for (const GenControlPtr& c : controls)
            if (c->label == label) return c;
        return nullptr;
    }

    // Open database, session user and folder access are checked separately, because a login that
    // stops halfway could leave just one of them set.
    static void expectLoggedOut() {
        EXPECT_FALSE(SqliteService::isOpen());
        EXPECT_FALSE(SessionService::user().has_value());
        EXPECT_FALSE(SessionService::apiParam().cloudDbAccess.has_value());
    }

    // The type held in the arguments goes with the route name: "/gen_form" carries
    // GenFormArguments, any other name is read as GenListArguments. std::get throws if the route
    // holds the other type, which also fails the test.
    static void expectRoute(const RouteSettings& route, const std::string& name, const std::string& tableName) {
        EXPECT_EQ(route.name, name);
        if (name == "/gen_form") EXPECT_EQ(std::get<GenFormArguments>(route.arguments).tableName, tableName);
        else EXPECT_EQ(std::get<GenListArguments>(route.arguments).tableName, tableName);
    }

    // The folder's setting, written while the folder is open for it alone.
    static void storeSetting(const std::string& key, const std::string& value) {
        SessionService::setCloudDbAccess(folderAccess("acme", "local-only"));
        ASSERT_TRUE(SqliteService::open("acme"));
        ASSERT_EQ(SettingsService::saveSettingIsolateSync(key, DynValue(value)), "");
        // Closes the folder again, so the sign-in that follows has to open it and read the setting
        // itself.
        LoginService::logout();
    }

    std::shared_ptr<UiGenLogin> form;
};

TEST_F(LoginTest, TheControlsShowTheFolderListAndTheRememberedLogin) {
    // The form was made in SetUp under another list, so finding these folders shows that the list
    // is read when the controls are made.
    listFolders({folderAccess("zeta", "logistics", "ZE"), folderAccess("acme", "local-only"),
                 folderAccess("acme", "logistics", "AD")});
    GenControls controls = controlsOf(form);
    EXPECT_EQ(Field::stringGet(controls, "userName"), "SYSTEM");
    EXPECT_EQ(Field::stringGet(controls, "database"), "");
    GenControlPtr user = Field::getControl(controls, "userName");
    EXPECT_EQ(user->maxLength, 8);
    EXPECT_TRUE(user->isNotEmpty);
    EXPECT_EQ(user->label, TS::l("332^user name"));
    GenControlPtr password = Field::getControl(controls, "password");
    EXPECT_EQ(password->maxLength, 30);
    EXPECT_TRUE(password->obscureText);
    EXPECT_EQ(Field::stringGet(controls, "password"), "");
    // A later access of the same name replaces the earlier one.
    EXPECT_EQ(Field::getControl(controls, "database")->dropdownItems,
              (std::map<std::string, std::string>{{"acme", "acme (logistics)"}, {"zeta", "zeta (logistics)"}}));
    EXPECT_EQ(Field::getControl(controls, "database")->dropdownDisplayControl, GenDropdownDisplay::name);
    GenControlPtr button = Field::getControl(controls, "login_button");
    EXPECT_EQ(button->label, TS::l("335^Sign in"));
    EXPECT_EQ(button->shortcut, ShortCut{.keyLabel = "Enter"});
    EXPECT_TRUE(button->showLoadingForValidate);
    EXPECT_TRUE(button->isSmall);
    EXPECT_EQ(button->icon, (GenIcon{"login", 0xFF1967D2}));
    EXPECT_EQ(withLabel(controls, TS::l("330^You have access to no database")), nullptr);
    ASSERT_NE(withLabel(controls, TS::l("339^Return to the initialize form")), nullptr);
    // The link acts through its validate callback; without one the label would be dead text.
    EXPECT_TRUE(withLabel(controls, TS::l("339^Return to the initialize form"))->validate);
    EXPECT_NE(withLabel(controls, "1.0.0 (build 43)"), nullptr);
    EXPECT_EQ(test::answerOf(form->genFormGetTitle({})), TS::l("329^Login"));
    EXPECT_EQ(form->genGetProperty().formMaxWidth, 400);
    EXPECT_FALSE(form->genGetProperty().formSave);

    // The remembered user and folder fill the fields, even a folder no longer listed.
    ASSERT_EQ(SharedPref::set("lastUser", "ANNA"), "");
    ASSERT_EQ(SharedPref::set("lastDb", "gone"), "");
    controls = controlsOf(form);
    EXPECT_EQ(Field::stringGet(controls, "userName"), "ANNA");
    EXPECT_EQ(Field::stringGet(controls, "database"), "gone");
    // The password is still empty here, yet the answer is about the folder: the folder check comes
    // before any password check.
    EXPECT_EQ(press(controls, "login_button"), TS::lArgs("341^The database '{0}' is not available anymore", {"gone"}));

    // Without any folder the screen says so and leads back, with its fields still there.
    listFolders({});
    controls = controlsOf(form);
    EXPECT_NE(withLabel(controls, TS::l("330^You have access to no database")), nullptr);
    ASSERT_NE(withLabel(controls, TS::l("331^Return to initialize form")), nullptr);
    EXPECT_NE(Field::getControl(controls, "userName"), nullptr);
    EXPECT_NE(Field::getControl(controls, "login_button"), nullptr);
}

TEST_F(LoginTest, ARefusedSignInStaysLoggedOutAndRemembersNothing) {
    // The folder needs a user before the cases run, since the first sign-in of a new folder makes
    // its user instead of refusing the name.
    addUser("ANNA", "pw");
    struct Case {
        const char* name;
        std::string user, password, database;
        std::string message;
        std::function<void()> arrange = [] {};
    };
    // The cases run in this order on one form. The empty list must stay last, because its arrange
    // step removes the folder the others sign in to. A database of one blank counts as missing,
    // like an empty user name.
    const std::vector<Case> cases = {
        {"no user name", "", "pw", "acme", TS::l("336^user name and database are mandatory")},
        {"no folder", "ANNA", "pw", " ", TS::l("336^user name and database are mandatory")},
        {"folder gone", "ANNA", "pw", "gone", TS::lArgs("341^The database '{0}' is not available anymore", {"gone"})},
        {"wrong password", "ANNA", "bad", "acme", TS::l("181^Invalid password")},
        {"unknown user", "BOB", "pw", "acme", TS::l("2429^User is not defined")},
        {"empty list", "ANNA", "pw", "acme", TS::l("340^No database anymore, please return to the initialize form"),
         [] { listFolders({}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        EXPECT_EQ(signIn(c.user, c.password, c.database), c.message);
        expectLoggedOut();
        EXPECT_FALSE(SharedPref::get("lastUser").has_value());
        EXPECT_FALSE(SharedPref::get("lastDb").has_value());
        // The list is not cleared between cases, so it also vouches for the ones before.
        EXPECT_TRUE(navigations.empty());
    }
    EXPECT_EQ(form->lastError, TS::l("340^No database anymore, please return to the initialize form"));
    // No folder screen was made by a refused login.
    EXPECT_EQ(GenListForm::getRegistered("PARAM"), nullptr);
}

// The first sign-in of a new folder makes its user; the session then starts on its first screen
// with the folder's screens made and the user and folder remembered. A later unknown name is
// refused and changes nothing that was remembered.
TEST_F(LoginTest, TheFirstSignInMakesTheUserAndOpensTheFirstScreen) {
    ASSERT_EQ(Field::stringGet(controlsOf(form), "userName"), "SYSTEM");
    EXPECT_EQ(signIn("SYSTEM", "first-pw"), "");
    ASSERT_TRUE(SessionService::user().has_value());
    EXPECT_EQ(SessionService::user()->userId, "SYSTEM");
    EXPECT_EQ(SharedPref::get("lastUser"), std::optional<std::string>("SYSTEM"));
    EXPECT_EQ(SharedPref::get("lastDb"), std::optional<std::string>("acme"));
    EXPECT_NE(GenListForm::getRegistered("PARAM"), nullptr);
    // A local-only folder has no server steps, hence no worker jobs.
    EXPECT_EQ(page.backgroundJobs, 0);
    ASSERT_EQ(navigations.size(), 1u);
    expectRoute(navigations[0], "/gen_form", GenListForms::dashboard);
    EXPECT_TRUE(page.toasts.empty());

    // The folder now has a user, so an unknown name no longer makes one. The two sign-ins after it
    // show that the first password was stored: another is refused, the same one is accepted.
    EXPECT_EQ(signIn("BOB", "first-pw"), TS::l("2429^User is not defined"));
    EXPECT_EQ(SharedPref::get("lastUser"), std::optional<std::string>("SYSTEM"));
    EXPECT_EQ(signIn("SYSTEM", "other"), TS::l("181^Invalid password"));
    EXPECT_EQ(signIn("SYSTEM", "first-pw"), "");
}

TEST_F(LoginTest, APointOfSaleUserStartsOnTheAgentSelectionWithoutSideMenu) {
    addUser("TILL", "pw", true);
    EXPECT_EQ(signIn("TILL", "pw"), "");
    ASSERT_EQ(navigations.size(), 1u);
    expectRoute(navigations[0], "/gen_list", GenListForms::agentSelect);
    const auto& list = std::get<GenListArguments>(navigations[0].arguments);
    EXPECT_TRUE(list.hideMenu);
    // Opened as a screen of its own: not in select mode and with no parent record, so the id is 0
    // and the table name empty.
    EXPECT_FALSE(list.isSelect);
    EXPECT_EQ(list.parentId, 0);
    EXPECT_EQ(list.parentTableName, "");
}

// A loader can fail by returning a text or by throwing. Both must end in the same kind of toast,
// and neither may stop the login.
TEST_F(LoginTest, PlugInRuntimesThatFailLeaveTheLoginAndSayIt) {
    addUser("ANNA", "pw");
    // The toast names what went wrong under its heading.
    const std::vector<std::pair<std::function<std::string()>, std::string>> loaders = {
        {[] { return std::string("the runtime is missing"); }, "the runtime is missing"},
        {[]() -> std::string { throw std::runtime_error("the runtime crashed"); }, "the runtime crashed"},
    };
    for (const auto& [loader, text] : loaders) {
        // Cleared for each loader, so the exact toast list and the single navigation below belong
        // to this round alone.
        page.toasts.clear();
        navigations.clear();
        setPluginRuntimesLoader(loader);
        EXPECT_EQ(signIn("ANNA", "pw"), "");
        EXPECT_EQ(page.toasts, std::vector<std::string>{TS::l("338^Error loading plugin runtimes") + "\n" + text});
        EXPECT_EQ(navigations.size(), 1u);
        EXPECT_TRUE(SessionService::user().has_value());
    }
}

// The login loads the trigger character itself unless the program runs a DBF package; a read
// that fails is logged and gives ":".
TEST_F(LoginTest, TheLoginLoadsTheTriggerCharacterOutsideADbfPackage) {
    addUser("ANNA", "pw");
    storeSetting(kTriggerSetting, "#");
    struct Case {
        std::string dbfPackage;
        std::u16string trigger;
    };
    // Without a package the login reads "#" and keeps it, so the later change to "%" does not
    // show. With a package the login leaves the character unread, and the first triggerChar call
    // finds "%".
    for (const Case& c : std::vector<Case>{{"", u"#"}, {"Zuzuridur", u"%"}}) {
        SCOPED_TRACE(c.dbfPackage);
        // A package beside the program, whose check at login the bridged folder passes.
        std::optional<test::DbfTestPackage> package;
        if (!c.dbfPackage.empty()) package.emplace();
        SessionService::setDbfPackage(c.dbfPackage);
        // Beside a package only a bridged folder opens.
        listFolders({folderAccess("acme", c.dbfPackage.empty() ? "local-only" : "peppol")});
        ASSERT_EQ(signIn("ANNA", "pw"), "");
        // Changed after the login: only a character not read yet takes the new one.
        ASSERT_EQ(SettingsService::saveSettingIsolateSync(kTriggerSetting, DynValue(std::string("%"))), "");
        EXPECT_EQ(TextReplacementConfig::instance().triggerChar(), c.trigger);
        LoginService::logout();
        // Puts "#" back after the "%" written above. Otherwise the second case would find "%"
        // already at its login, and an early read would look like a late one.
        storeSetting(kTriggerSetting, "#");
    }

    // A known other value first, so the ":" below can only come from the failed load. The folder
    // is closed, which is what makes the read fail.
    TextReplacementConfig::instance().setTriggerChar("#");
    EXPECT_FALSE(SqliteService::isOpen());
    EXPECT_EQ(LoginService::loadTriggerChar(), ":");
    EXPECT_EQ(TextReplacementConfig::instance().triggerChar(), u":");
    EXPECT_EQ(countOf(logText(), "Error loading trigger char: "), 1u);
}

// A cloud folder's user list and first import are the server's steps: they run on workers, the
// session is set here.
class CloudLoginTest : public LoginTest {
protected:
    void SetUp() override {
        LoginTest::SetUp();
        guardTheWindowThread();
        // Replaces the local-only entry of the base SetUp, so the same default database now takes
        // the cloud path.
        listFolders({folderAccess("acme", "logistics")});
        // The handler ignores the request and answers with both users every time, so it never
        // refuses a wrong password itself.
        rest.addTableRoute("GET", "user", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("[" + serverUser("BOB", "pw", 11) + "," + serverUser("EVE", "eve-pw", 12) + "]",
                            "application/json");
        });
    }
};

TEST_F(CloudLoginTest, TheServersStepsRunOnWorkersAndTheSessionHere) {
    EXPECT_EQ(signIn("BOB", "bad"), TS::l("2428^Invalid credentials"));
    expectLoggedOut();
    // The refused attempt costs one job. The accepted one adds two, which makes the 3 expected
    // further down.
    EXPECT_EQ(page.backgroundJobs, 1);

    EXPECT_EQ(signIn("BOB", "pw"), "");
    ASSERT_TRUE(SessionService::user().has_value());
    EXPECT_EQ(SessionService::user()->userId, "BOB");
    EXPECT_TRUE(SessionService::isDbCloud());
    // EVE never signs in; finding her shows that the whole list is stored, not just the user who
    // logged in.
    EXPECT_TRUE(test::must(UserLDAO::getByUserId("EVE")).has_value());
    // The user list, then the first import of the folder without journals.
    EXPECT_EQ(page.backgroundJobs, 3);
    EXPECT_EQ(rest.requestsTo("GET", "user"), 2);
    EXPECT_EQ(SharedPref::get("lastUser"), std::optional<std::string>("BOB"));
    ASSERT_EQ(navigations.size(), 1u);
    expectRoute(navigations[0], "/gen_form", GenListForms::dashboard);
}

TEST_F(CloudLoginTest, APageGoneWhileTheServerAnsweredLeavesNoFolderOpen) {
    // The credentials are right, so the page going away is the only thing that can stop this
    // login. The one request counted below shows that the server was still asked.
    page.leaveDuringJob = true;
    EXPECT_EQ(signIn("BOB", "pw"), "context not mounted");
    EXPECT_EQ(rest.requestsTo("GET", "user"), 1);
    expectLoggedOut();
    EXPECT_FALSE(SharedPref::get("lastUser").has_value());
    EXPECT_TRUE(navigations.empty());
}

// The server account typed on the initialise screen stays in memory through the login that
// follows (which begins with a logout), reaches no file or toast, and goes with the return to the
// initialise screen. The passwords of the folder's users reach no file either.
TEST_F(LoginTest, TheServerAccountLivesInMemoryUntilTheReturnToTheInitialiseScreen) {
    // Three different secrets are used, for the server account, the folder user and a mistyped
    // attempt, so a hit in the search names the one that got out.
    const std::string apiPassword = "api-Secret-77";
    rest.setLoginAccount("anna", apiPassword, "[" + folderAccess("acme", "local-only").toJsonText() + "]");
    addUser("ANNA", "user-Secret-55");
    GenControls initialize = controlsOf(screen<UiGenInitialize>(GenListForms::initialize));
    type(initialize, "apiUserName", "anna");
    type(initialize, "password", apiPassword);
    ASSERT_EQ(pressAndWait(initialize, "btnConnect"), "");

    EXPECT_EQ(signIn("ANNA", "wrong-Secret-33"), TS::l("181^Invalid password"));
    EXPECT_EQ(signIn("ANNA", "user-Secret-55"), "");
    EXPECT_EQ(SessionService::apiUserName(), "anna");
    EXPECT_EQ(SessionService::apiPassword(), apiPassword);
    for (const std::string& secret : {apiPassword, std::string("user-Secret-55"), std::string("wrong-Secret-33")}) {
        EXPECT_EQ(filesHolding(secret), std::vector<std::string>{}) << secret;
        for (const std::string& toast : page.toasts) EXPECT_EQ(toast.find(secret), std::string::npos);
    }

    const GenControls login = controlsOf(form);
    GenControlPtr back = withLabel(login, TS::l("339^Return to the initialize form"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(test::answerOf(back->validate(login, page.ref())), "");
    EXPECT_EQ(SessionService::apiUserName(), "");
    EXPECT_EQ(SessionService::apiPassword(), "");
    // The first navigation is that of the accepted sign-in, the second the return; connecting and
    // the refused attempt add none.
    ASSERT_EQ(navigations.size(), 2u);
    EXPECT_EQ(navigations[1].name, "/gen_form");
    EXPECT_EQ(std::get<GenFormArguments>(navigations[1].arguments),
              std::get<GenFormArguments>(UiGenInitialize::route().arguments));
}

}  // namespace login_test
}  // namespace neska
