/*
 * Drives the screen that connects a device to the cloud through its controls, against the local
 * REST server, and checks what is left behind: the stored folder list, the session's account and
 * device name, and the pages pushed. A test first gets the controls, which carry the session
 * language of that moment, then types into them and presses one by field name. The connect button
 * answers through a worker, so its tests wait with the event loop running; an empty answer means
 * success and any other text is the message shown.
 */
#include "screens/ui_gen/start/ui_gen_initialize.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "screens/ui_gen/gen_list_forms.h"
#include "screens/ui_gen/start/start_fixture.h"
#include "screens/ui_gen/start/ui_gen_login.h"

namespace neska {
namespace initialize_test {

using start_test::folderAccess;

constexpr const char* kApiUser = "anna";
constexpr const char* kApiPassword = "api-Secret-77";

// The opening bracket is already in the text, so a size above 1 means an element has been written
// and a comma is due: two folders give "[a,b]", an empty list gives "[]".
std::string accessListJson(const std::vector<CloudDbAccess>& list) {
    std::string text = "[";
    for (const CloudDbAccess& a : list) text += (text.size() > 1 ? "," : "") + a.toJsonText();
    return text + "]";
}

// Adds to the started program a server account with two folders and the screen under test. Each
// test gets fresh controls through typed() or controlsOf(), while the form object stays the same
// for the whole test.
class InitializeTest : public start_test::StartTest {
protected:
    // The base must go first: it registers the common screens, and the lookup of the form at the
    // end finds nothing without them.
    void SetUp() override {
        start_test::StartTest::SetUp();
        // From here a login request sent on the test's own thread is fatal, so each connection
        // below also proves that the request runs on a worker. The base's TearDown lifts the
        // guard.
        guardTheWindowThread();
        rest.setLoginAccount(kApiUser, kApiPassword,
                             accessListJson({folderAccess("acme", "local-only"), folderAccess("zeta", "logistics", "ZE")}));
        form = screen<UiGenInitialize>(GenListForms::initialize);
    }

    // The screen's controls with the three fields typed.
    GenControls typed(const std::string& user, const std::string& password, const std::string& device = "Counter 2") {
        // Values are written straight into the controls, so no action runs until a press. The
        // default device text differs from the session's "Front desk", which lets a test see
        // whether the typed name was taken over.
        GenControls controls = controlsOf(form);
        type(controls, "apiUserName", user);
        type(controls, "password", password);
        type(controls, "deviceDescription", device);
        return controls;
    }

    // The pressed controls come from this object, so its lastError is the one their actions set.
    std::shared_ptr<UiGenInitialize> form;
};

TEST_F(InitializeTest, TheControlsSpeakTheSessionLanguage) {
    struct Case {
        std::string language;
        std::string title, userLabel, connect;
    };
    // "X" is no language of the screen and must give the English texts.
    const std::vector<Case> cases = {
        {"E", "Initialize Neska", "API user name", "Connect to the cloud database"},
        {"F", "Initialiser Neska", "Nom d'utilisateur pour l'API", "Se connecter au cloud"},
        {"N", "Neska initialiseren", "API gebruikersnaam", "Verbind met de cloud database"},
        {"X", "Initialize Neska", "API user name", "Connect to the cloud database"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        SessionService::setLanguage(c.language);
        const GenControls controls = controlsOf(form);
        std::vector<std::string> names;
        // Rows and controls without a field name are skipped; the rest must match in order as well
        // as in name.
        for (const GenControlPtr& control : controls)
            if (!control->fieldName.empty() && control->controlType != GenControlType::row)
                names.push_back(control->fieldName);
        EXPECT_EQ(names, (std::vector<std::string>{"E", "F", "N", "initialize", "explanation", "apiUserName",
                                                   "password", "deviceDescription", "deviceExplanation",
                                                   "btnConnect"}));
        EXPECT_EQ(controls.front()->controlType, GenControlType::row);
        EXPECT_EQ(Field::getControl(controls, "initialize")->label, c.title);
        EXPECT_EQ(Field::getControl(controls, "apiUserName")->label, c.userLabel);
        EXPECT_EQ(Field::getControl(controls, "btnConnect")->label, c.connect);
        // A language link names its own language, so its label stays the same in all four cases.
        EXPECT_EQ(Field::getControl(controls, "N")->label, "nederlands");
    }
    const GenControls controls = controlsOf(form);
    for (const char* field : {"apiUserName", "password", "deviceDescription"})
        EXPECT_EQ(Field::getControl(controls, field)->maxLength, 30) << field;
    EXPECT_TRUE(Field::getControl(controls, "password")->obscureText);
    // Prefilled from the device name that the base's SetUp gave the session.
    EXPECT_EQ(Field::stringGet(controls, "deviceDescription"), "Front desk");
    bool versionShown = false;
    for (const GenControlPtr& control : controls) versionShown = versionShown || control->label == "1.0.0 (build 43)";
    EXPECT_TRUE(versionShown);
    EXPECT_EQ(test::answerOf(form->genFormGetTitle({})), "");
    const GenProperty flags = form->genGetProperty();
    EXPECT_FALSE(flags.formSave);
    EXPECT_FALSE(flags.formDelete);
    EXPECT_EQ(flags.formMaxWidth, 400);
    EXPECT_EQ(flags.backgroundColors, (std::vector<ArgbColor>{0xFF1967D2, 0xFF1967D2}));
    EXPECT_FALSE(form->isFolderSpecific);
}

// The Dutch link relabels every control at once, keeps what was typed, and the login screen
// that the connection opens then speaks Dutch too.
TEST_F(InitializeTest, TheDutchLinkRelabelsAndKeepsTheTypedText) {
    // The list is const but holds pointers, so the link's action can relabel these same controls
    // in place, and the checks below read them without asking the form again.
    const GenControls controls = typed(kApiUser, kApiPassword);
    EXPECT_EQ(press(controls, "N"), "{CMD:UPDATE_CONTROLS}");
    EXPECT_EQ(SessionService::language(), "N");
    // The expected texts come from the screen's own table: this checks that each label is
    // replaced, while the wording of three of them is pinned in the test above.
    const UiGenInitialize::Texts& dutch = UiGenInitialize::textsOf("N");
    EXPECT_EQ(Field::getControl(controls, "initialize")->label, dutch.title);
    EXPECT_EQ(Field::getControl(controls, "explanation")->label, dutch.explanation);
    EXPECT_EQ(Field::getControl(controls, "password")->label, dutch.password);
    EXPECT_EQ(Field::getControl(controls, "deviceDescription")->label, dutch.deviceDescription);
    EXPECT_EQ(Field::getControl(controls, "deviceExplanation")->label, dutch.deviceExplanation);
    EXPECT_EQ(Field::getControl(controls, "btnConnect")->label, dutch.connect);
    EXPECT_EQ(Field::stringGet(controls, "apiUserName"), kApiUser);
    EXPECT_EQ(Field::stringGet(controls, "deviceDescription"), "Counter 2");
    EXPECT_EQ(rest.requestsTo("POST", "login"), 0);

    EXPECT_EQ(pressAndWait(controls, "btnConnect"), "");
    // The link was only checked to change the session language; the translations must be loaded in
    // Dutch by the time the connection ends.
    EXPECT_EQ(TS::loadedLanguage(), "N");
    ASSERT_EQ(page.pushes.size(), 1u);
    EXPECT_EQ(page.pushes[0].name, UiGenLogin::route().name);
    EXPECT_EQ(std::get<GenFormArguments>(page.pushes[0].arguments), std::get<GenFormArguments>(UiGenLogin::route().arguments));
}

TEST_F(InitializeTest, EveryFieldIsRequiredAndBlanksCountAsEmpty) {
    struct Case {
        std::string language, user, password, device, message;
    };
    // Each of the three fields is left out at least once, and the message follows the session
    // language, not the language of the typed text.
    const std::vector<Case> cases = {
        {"E", "", kApiPassword, "Counter 2", "All fields are required."},
        {"E", kApiUser, "", "Counter 2", "All fields are required."},
        {"F", kApiUser, kApiPassword, "   ", "Tous les champs sont obligatoires."},
        {"N", "  ", kApiPassword, "Counter 2", "Alle velden zijn verplicht."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language + " '" + c.user + "' '" + c.device + "'");
        SessionService::setLanguage(c.language);
        EXPECT_EQ(pressAndWait(typed(c.user, c.password, c.device), "btnConnect"), c.message);
        EXPECT_EQ(form->lastError, c.message);
    }
    // The fields are checked before anything is sent or stored: no login reached the server, and
    // the "Counter 2" typed in three of the cases did not become the device name.
    EXPECT_EQ(rest.requestsTo("POST", "login"), 0);
    EXPECT_TRUE(page.pushes.empty());
    EXPECT_EQ(SessionService::apiParam().deviceName, "Front desk");
}

// A refusal leaves the stored list as it was, keeps no account and opens nothing.
TEST_F(InitializeTest, RefusalsAndFailuresAreShownAndChangeNothing) {
    // With a folder already stored, a list left alone can be told from one that was emptied.
    listFolders({folderAccess("old", "local-only", "OL")});
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::string password;
        std::string message;
    };
    // The order matters: nothing undoes an arrange step between cases, so the wrong password needs
    // the server still intact, and stopping the server has to come last.
    const std::vector<Case> cases = {
        {"wrong password", [] {}, "wrong-pass", TS::l("3172^Invalid API user name or password.")},
        {"server error", [this] { rest.setFault("login", test::RestServer::Fault::ServerError); }, kApiPassword,
         TS::lArgs("2779^Server error:\n{0} ({1})", {"Database locked", 500})},
        {"no server", [this] { rest.stop(); }, kApiPassword,
         TS::l("2780^Cannot connect to server.\nCheck your internet connection.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        EXPECT_EQ(pressAndWait(typed(kApiUser, c.password), "btnConnect"), c.message);
        EXPECT_EQ(form->lastError, c.message);
        EXPECT_EQ(accessNames(), std::vector<std::string>{"old"});
        EXPECT_EQ(SessionService::apiPassword(), "");
        EXPECT_TRUE(page.pushes.empty());
    }
}

TEST_F(InitializeTest, AConnectionStoresTheListKeepsTheAccountAndOpensTheLogin) {
    EXPECT_EQ(pressAndWait(typed(kApiUser, kApiPassword, "  Counter 2 "), "btnConnect"), "");
    EXPECT_EQ(form->lastError, "");
    EXPECT_EQ(accessNames(), (std::vector<std::string>{"acme", "zeta"}));
    EXPECT_EQ(SessionService::apiUserName(), kApiUser);
    EXPECT_EQ(SessionService::apiPassword(), kApiPassword);
    // The description typed, trimmed, went with the login and is the session's now.
    EXPECT_EQ(SessionService::apiParam().deviceName, "Counter 2");
    // Looks at the last request received, so it also expects the connection to send nothing after
    // its login.
    EXPECT_NE(rest.requests().back().body.find("\"deviceDescription\":\"Counter 2\""), std::string::npos);
    ASSERT_EQ(page.pushes.size(), 1u);
    EXPECT_TRUE(std::get<GenFormArguments>(page.pushes[0].arguments).hasTitleBar);
    EXPECT_EQ(std::get<GenFormArguments>(page.pushes[0].arguments).tableName, "Login");

    // A second connection replaces the list, and the account with it.
    rest.setLoginAccount("bert", "other-pass", accessListJson({folderAccess("north", "logistics", "NO")}));
    EXPECT_EQ(pressAndWait(typed("bert", "other-pass"), "btnConnect"), "");
    EXPECT_EQ(accessNames(), std::vector<std::string>{"north"});
    EXPECT_EQ(SessionService::apiUserName(), "bert");
    EXPECT_EQ(SessionService::apiPassword(), "other-pass");
    // Searched after both connections, so neither the replaced password nor the current one may
    // stand as plain text in a sandbox or log file.
    EXPECT_TRUE(filesHolding(kApiPassword).empty());
    EXPECT_TRUE(filesHolding("other-pass").empty());
}

TEST_F(InitializeTest, AnAccountWithoutFoldersOpensTheLoginSayingSo) {
    listFolders({folderAccess("old", "local-only", "OL")});
    rest.setLoginAccount(kApiUser, kApiPassword, "[]");
    // An empty folder list is still a successful connection: it replaces the stored "old" and
    // opens the login.
    EXPECT_EQ(pressAndWait(typed(kApiUser, kApiPassword), "btnConnect"), "");
    EXPECT_TRUE(accessNames().empty());
    ASSERT_EQ(page.pushes.size(), 1u);
    // The page host only records the push, so the login screen's controls are requested here
    // directly.
    const GenControls login = controlsOf(screen<UiGenLogin>(GenListForms::login));
    std::vector<std::string> labels;
    for (const GenControlPtr& c : login) labels.push_back(c->label);
    EXPECT_NE(std::find(labels.begin(), labels.end(), TS::l("330^You have access to no database")), labels.end());
    EXPECT_NE(std::find(labels.begin(), labels.end(), TS::l("331^Return to initialize form")), labels.end());
}

// Nothing is kept for a page that went while the server answered.
TEST_F(InitializeTest, APageGoneDuringTheConnectionKeepsNothing) {
    listFolders({folderAccess("old", "local-only", "OL")});
    test::ReleaseGate answer;
    rest.failRoute("POST", "login", test::RestServer::Failure::heldBy(answer));
    // While the server holds its answer, the page goes (on this thread), then the server answers.
    QTimer::singleShot(50, [this, &answer] {
        // The page must go before the gate opens; the other way round, the answer could arrive
        // while the page is still mounted. The timer can fire because the wait below runs the
        // event loop while the worker is held.
        page.unmount();
        answer.open();
    });
    EXPECT_EQ(pressAndWait(typed(kApiUser, kApiPassword), "btnConnect"), "context not mounted");
    // One login request shows that the flow got past the field check and was stopped only after
    // the server had been asked.
    EXPECT_EQ(rest.requestsTo("POST", "login"), 1);
    EXPECT_EQ(accessNames(), std::vector<std::string>{"old"});
    EXPECT_EQ(SessionService::apiPassword(), "");
    EXPECT_TRUE(page.pushes.empty());
}

}  // namespace initialize_test
}  // namespace neska
