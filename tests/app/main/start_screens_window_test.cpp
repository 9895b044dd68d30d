/*
 * Runs the program's window from its start with real key and mouse events: the login, the start
 * without a folder and the first start that makes one. The tests prepare the stored folder list,
 * let the start-up code choose the route from it and build the window from the result. From there
 * they follow the page stack, waiting on conditions because pages, title bars and menus arrive
 * through the event loop. They also search the log and the sandboxed home for things that must not
 * be there, such as typed passwords.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/main/app_start.h"
#include "app/main/main_page.h"
#include "base/services/log_service.h"
#include "base/services/secure_storage.h"
#include "base/services/session_service.h"
#include "base/services/shared_pref.h"
#include "logic/services/login_service.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/ui_gen/menu/register_menus.h"
#include "screens/ui_gen/register/register_gen_list_form.h"
#include "store/dao_client/cloud_db_access_ldao.h"
#include "store/services/sqlite_service.h"
#include "support/program_start.h"
#include "support/rest_server.h"
#include "support/temp_dir.h"
#include "support/widget_app.h"
#include "ui/simple_form_generator/gen/pages/gen_page.h"
#include "ui/simple_form_generator/gen/ui/control_widget/text_controls.h"
#include "ui/simple_form_generator/gen/ui/shared/app_scaffold.h"
#include "ui/simple_form_generator/gen/ui/shared/buttons.h"

namespace neska {
namespace start_screens_window_test {

using test::localFolder;

// The program's window as it starts, on this device's folder list, with the start-up screens.
class StartWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::ensureWidgetApplication(); }

    void SetUp() override {
        test::prepareProgramStart();
    }

    void TearDown() override {
        // The pages have to go while the session they were built on still exists; the short wait
        // runs their posted deletions before the logout.
        window.reset();
        QTest::qWait(0);
        LoginService::logout();
        // The account lives in memory outside the fixture. Clearing it here covers a test that
        // stopped at an assert before its own sign-out.
        SessionService::setApiAccount("", "");
        GenListForm::clearRegisteredAll();
    }

    // The route is checked, not chosen: it follows from what the test stored beforehand. An empty
    // folder list gives "/initialize", while a saved "demo" that is also named in "lastDb" gives
    // "/login". A failed assert leaves this helper, not the test that called it.
    void openWindow(const std::string& expectedRoute) {
        InitAppResult init = initAppData();
        ASSERT_TRUE(init.data) << init.error;
        ASSERT_EQ(init.data->initialRoute, expectedRoute);
        window = std::make_unique<MainPage>(*init.data);
        window->resize(1000, 800);
        window->show();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    // The field's editor on the top page, once the page has built it.
    QLineEdit* editOf(const std::string& fieldName) const {
        // Editors are found by object name, the field's name plus a suffix: "password" becomes
        // "password_edit".
        const QString name = QString::fromStdString(fieldName + "_edit");
        QLineEdit* edit = nullptr;
        const bool shown = QTest::qWaitFor([&] {
            // The lookup starts again from the current page at each try, since the page on top may
            // change and its editors may be built later.
            edit = window->pageStack()->currentWidget()->findChild<QLineEdit*>(name);
            return edit && edit->isVisible();
        });
        // After a timeout the pointer may still hold a hidden editor, so the result of the wait
        // decides and the caller gets null.
        return shown ? edit : nullptr;
    }

    // Clears the old text with a selection and Backspace instead of setting it, so the field sees
    // the same edits as from a user.
    static void typeInto(QLineEdit* edit, const QString& text) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
    }

    const RouteSettings& topRoute() const { return window->pageStack()->top()->settings; }

    // Gives an empty text when the top page isn't a form, so a wait can poll it while pages
    // change.
    std::string topTableName() const {
        const auto* form = std::get_if<GenFormArguments>(&topRoute().arguments);
        return form ? form->tableName : std::string();
    }

    // A log that doesn't exist yet reads as an empty text, which makes its size 0 for callers that
    // use it as a starting point.
    static std::string logText() {
        std::ifstream in(LogService::dailyLogFilePath(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Searches the raw bytes of the regular files under the sandboxed home, at any depth. It finds
    // plain copies of the text, not encoded or encrypted ones.
    std::vector<std::string> filesHolding(const std::string& text) const {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(home.dir().path())) {
            if (!entry.is_regular_file()) continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::stringstream content;
            content << in.rdbuf();
            if (content.str().find(text) != std::string::npos) found.push_back(entry.path().string());
        }
        return found;
    }

    // Stands before the window, so the window is destroyed while its home directory is still
    // there.
    test::SandboxHome home;
    std::unique_ptr<MainPage> window;
};

// A local-only folder remembered as the last one: the window opens on the login form, the
// password typed and Enter pressed (twice: one login) open the first screen as the only page,
// with its side menu.
TEST_F(StartWindowTest, EnterOnTheLoginFormOpensTheFirstScreenWithItsSideMenu) {
    // Both the folder and its name have to be stored before the window opens, because the start
    // route is worked out from them.
    ASSERT_EQ(CloudDbAccessLDAO::saveListLocal({localFolder("demo")}), "");
    ASSERT_EQ(SharedPref::set("lastDb", "demo"), "");
    openWindow("/login");
    QLineEdit* password = editOf("password");
    ASSERT_NE(password, nullptr);
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    typeInto(password, "first-Secret-1");
    QTest::keyClick(password, Qt::Key_Return);
    // The first Return may already have moved or removed the focus, hence the fallback to the
    // window. The count of log lines further down shows whether this second press started another
    // login.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window.get(), Qt::Key_Return);

    PageStack* pages = window->pageStack();
    // Both conditions are needed: the first screen could already be on top while the login pages
    // still lie below it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return pages->size() == 1u && topTableName() == "Dashboard"; }, 20000))
        << topRoute().name << " " << topTableName();
    ASSERT_TRUE(SessionService::user().has_value());
    EXPECT_EQ(SessionService::user()->userId, "SYSTEM");
    EXPECT_EQ(SharedPref::get("lastUser"), std::optional<std::string>("SYSTEM"));
    std::ifstream log(LogService::dailyLogFilePath());
    std::stringstream text;
    text << log.rdbuf();
    size_t logins = 0;
    // The search resumes one character after the last hit, so it moves on to the next line and
    // ends when nothing more is found.
    for (auto at = text.str().find("Login successful for"); at != std::string::npos;
         at = text.str().find("Login successful for", at + 1))
        ++logins;
    EXPECT_EQ(logins, 1u);

    auto* page = qobject_cast<GenPage*>(pages->currentWidget());
    ASSERT_NE(page, nullptr);
    AppScaffold* frame = page->scaffold();
    ASSERT_NE(frame->titleBar(), nullptr);
    EXPECT_TRUE(frame->drawerDragEnabled());
    // The password was typed and used, yet no file may hold it in plain text, and that includes
    // the log.
    EXPECT_TRUE(filesHolding("first-Secret-1").empty());

    // The keyboard alone: Tab to the menu button, Return opens the main menu, Tab down to
    // "Other files", Return opens that menu's page over the first screen.
    // The bar comes with the screen's title, once the page has asked for it.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        auto* button = frame->titleBar() ? frame->titleBar()->findChild<QWidget*>("menu") : nullptr;
        return button && button->isVisible();
    }, 10000));
    auto* menuButton = frame->titleBar()->findChild<QWidget*>("menu");
    // At most 20 Tabs, so a button that can't be reached ends in the assert below instead of an
    // endless loop.
    for (int i = 0; i < 20 && QApplication::focusWidget() != menuButton; ++i)
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window.get(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), menuButton);
    QTest::keyClick(menuButton, Qt::Key_Return);
    ASSERT_TRUE(frame->isDrawerOpen());
    SideMenu* drawer = frame->sideMenu();
    // The drawer is open at once, but its rows may come later, so the view is awaited before they
    // are read.
    ASSERT_TRUE(QTest::qWaitFor([&] { return drawer->view() == SideMenu::View::rows; }, 10000));
    std::vector<QString> labels;
    for (DrawerRow* row : drawer->rows()) labels.push_back(row->label());
    EXPECT_EQ(labels, (std::vector<QString>{"Invoices & credit notes", "Items", "Customers", "Actions", "Other files",
                                            "Reports", "Tools", "Settings"}));
    // The focused row is tested before Tab is pressed, so a row that already has the focus isn't
    // skipped.
    for (int i = 0; i < 20; ++i) {
        auto* row = qobject_cast<DrawerRow*>(QApplication::focusWidget());
        if (row && row->label() == "Other files") break;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    // The loop ends with a match or after 20 presses, so the focus is read again to tell the two
    // apart.
    auto* otherFiles = qobject_cast<DrawerRow*>(QApplication::focusWidget());
    ASSERT_NE(otherFiles, nullptr);
    ASSERT_EQ(otherFiles->label(), "Other files");
    QTest::keyClick(otherFiles, Qt::Key_Return);
    // Two pages mean the menu was pushed over the first screen and didn't replace it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return pages->size() == 2u && topRoute().name == "/gen_menu"; }, 10000));
    const auto& menu = std::get<GenMenuArguments>(topRoute().arguments);
    EXPECT_EQ(menu.childTableName, "OtherFiles");
    EXPECT_EQ(menu.title, "Other files");
}

// The start-up forms with no folder open read nothing of a folder: typing in their fields logs no
// failed read of settings or text replacements, neither in the log nor on the terminal.
TEST_F(StartWindowTest, TheStartFormsReadNoFolderBeforeOneIsOpen) {
    struct Case {
        std::string route;
        std::vector<std::string> fields;
    };
    // The order matters: the second case saves a folder, after which the start would no longer
    // choose "/initialize".
    for (const Case& c : {Case{"/initialize", {"apiUserName", "deviceDescription"}},
                          Case{"/login", {"userName", "password"}}}) {
        SCOPED_TRACE(c.route);
        if (c.route == "/login") {
            ASSERT_EQ(CloudDbAccessLDAO::saveListLocal({localFolder("demo")}), "");
            ASSERT_EQ(SharedPref::set("lastDb", "demo"), "");
        }
        // Marks where this case's log lines begin. With 300 bytes before and 420 after, the last
        // 120 are examined.
        const size_t logged = logText().size();
        ::testing::internal::CaptureStderr();
        // The previous case's window is destroyed after the capture has begun, so what its end
        // prints is examined too.
        window.reset();
        openWindow(c.route);
        std::vector<QLineEdit*> edits;
        // A missing editor is only noted here. An assert at this point would leave the test with
        // the terminal output still captured, so the null check waits until the capture has ended.
        for (const std::string& field : c.fields) edits.push_back(editOf(field));
        for (QLineEdit* edit : edits)
            if (edit) typeInto(edit, "ANNA :x :?");
        // Gives work that the typing has set off for later a chance to run and log.
        QTest::qWait(200);
        const std::string terminal = ::testing::internal::GetCapturedStderr();
        for (QLineEdit* edit : edits) ASSERT_NE(edit, nullptr);
        // Had a folder been opened meanwhile, the missing error lines would prove nothing.
        ASSERT_FALSE(SqliteService::isOpen());
        const std::string text = logText().substr(logged);
        for (const std::string& said : {text, terminal}) {
            EXPECT_EQ(said.find("Database is not open"), std::string::npos) << said;
            EXPECT_EQ(said.find("could not be read"), std::string::npos) << said;
            EXPECT_EQ(said.find("ERR:"), std::string::npos) << said;
        }
    }
}

// The first start as scripts/run makes it, on an empty folder list: the local folder is made and
// opened, and the window shows what a login shows, the first screen as the only page, with the
// menu button in place of a back arrow and the side menu behind it.
TEST_F(StartWindowTest, TheFirstStartOpensTheFirstScreenAsTheRootWithItsSideMenu) {
    // This start opens the folder and logs in before there is a window, so the login form never
    // enters the stack.
    InitAppResult init = firstFolderStart("demo");
    ASSERT_TRUE(init.data) << init.error;
    ASSERT_TRUE(SessionService::user().has_value());
    window = std::make_unique<MainPage>(*init.data);
    window->resize(1000, 800);
    window->show();
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));

    PageStack* pages = window->pageStack();
    ASSERT_EQ(pages->size(), 1u);
    EXPECT_EQ(topRoute().name, "/gen_form");
    EXPECT_EQ(topTableName(), "Dashboard");
    auto* page = qobject_cast<GenPage*>(pages->currentWidget());
    ASSERT_NE(page, nullptr);
    AppScaffold* frame = page->scaffold();
    // The title bar may be missing at first, so it is looked up again at each try and used only
    // once its menu button shows.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        auto* button = frame->titleBar() ? frame->titleBar()->findChild<QWidget*>("menu") : nullptr;
        return button && button->isVisible();
    }, 10000));
    // A root page has nothing to return to, so there must be no back button beside the menu.
    EXPECT_EQ(frame->titleBar()->findChild<QWidget*>("back"), nullptr);
    EXPECT_TRUE(frame->drawerDragEnabled());

    auto* menuButton = frame->titleBar()->findChild<QWidget*>("menu");
    menuButton->setFocus(Qt::TabFocusReason);
    QTest::keyClick(menuButton, Qt::Key_Return);
    ASSERT_TRUE(frame->isDrawerOpen());
    SideMenu* drawer = frame->sideMenu();
    ASSERT_TRUE(QTest::qWaitFor([&] { return drawer->view() == SideMenu::View::rows; }, 10000));
    EXPECT_FALSE(drawer->rows().empty());
}

// Without any folder the window opens on the initialise form; connecting (pressed twice while the
// server holds its answer: one request) stores the account's folders and opens the login form
// over it. The account stays in memory until the sign-out.
TEST_F(StartWindowTest, TheInitialiseFormConnectsOnceAndOpensTheLoginForm) {
    test::RestServer rest;
    const std::string apiPassword = "api-Secret-77";
    // The server answers this account with a JSON list, here one folder's object between brackets.
    rest.setLoginAccount("anna", apiPassword, "[" + localFolder("demo").toJsonText() + "]");
    rest.start();
    const std::string baseUrl = SessionService::baseUrl();
    // Has to happen before the connect button is pressed, so the request goes to the local server.
    // The former address is put back at the end because it outlives the test.
    SessionService::setBaseUrl(rest.baseUrl());
    openWindow("/initialize");

    QLineEdit* user = editOf("apiUserName");
    ASSERT_NE(user, nullptr);
    typeInto(user, "anna");
    typeInto(editOf("password"), QString::fromStdString(apiPassword));
    typeInto(editOf("deviceDescription"), "Counter 2");
    // The control wraps the button that takes the click, so both are checked for null before use.
    auto* connect = window->pageStack()->currentWidget()->findChild<ButtonControl*>("btnConnect");
    ASSERT_NE(connect, nullptr);
    ASSERT_NE(connect->button(), nullptr);

    test::ReleaseGate answer;
    // The answer is held until the gate opens, which keeps the first request pending for as long
    // as the test needs.
    rest.failRoute("POST", "login", test::RestServer::Failure::heldBy(answer));
    QTest::mouseClick(connect->button(), Qt::LeftButton);
    // The second click must fall while the first request is under way, so its arrival is awaited
    // first.
    ASSERT_TRUE(QTest::qWaitFor([&] { return rest.requestsTo("POST", "login") == 1; }));
    QTest::mouseClick(connect->button(), Qt::LeftButton);
    // Leaves time for a second request to arrive before the answer is let go; without it a late
    // one could be missed.
    QTest::qWait(100);
    answer.open();

    PageStack* pages = window->pageStack();
    ASSERT_TRUE(QTest::qWaitFor([&] { return topTableName() == "Login"; }, 20000));
    // The two pages the window started with, plus the login form pushed over them.
    EXPECT_EQ(pages->size(), 3u);
    EXPECT_EQ(rest.requestsTo("POST", "login"), 1);
    const std::vector<CloudDbAccess> list = CloudDbAccessLDAO::getListLocal();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].dbName, "demo");
    EXPECT_EQ(SessionService::apiParam().deviceName, "Counter 2");
    EXPECT_EQ(SessionService::apiPassword(), apiPassword);
    EXPECT_NE(editOf("userName"), nullptr);
    // The account is held in memory at this point, as the lines above show, but its password must
    // not be in any file.
    EXPECT_TRUE(filesHolding(apiPassword).empty());

    // Signing out has to clear the account too, not just the session of a folder.
    window->signOut();
    EXPECT_EQ(SessionService::apiUserName(), "");
    EXPECT_EQ(SessionService::apiPassword(), "");
    rest.stop();
    SessionService::setBaseUrl(baseUrl);
}

}  // namespace start_screens_window_test
}  // namespace neska
