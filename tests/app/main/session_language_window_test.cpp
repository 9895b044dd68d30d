#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QStringList>
#include <QTest>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/main/app_start.h"
#include "app/main/main_page.h"
#include "base/services/file_tools.h"
#include "base/services/session_service.h"
#include "base/services/shared_pref.h"
#include "base/services/translation_service.h"
#include "logic/services/login_service.h"
#include "screens/simple_form_generator/gen_form_arguments.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/simple_form_generator/page_host.h"
#include "screens/simple_form_generator/page_operations.h"
#include "screens/simple_form_generator/task.h"
#include "store/dao_client/cloud_db_access_ldao.h"
#include "store/dao_client/user_ldao.h"
#include "support/program_start.h"
#include "support/shown_controls.h"
#include "support/temp_dir.h"
#include "support/widget_app.h"
#include "ui/simple_form_generator/gen/pages/gen_page.h"
#include "ui/simple_form_generator/gen/pages/page_stack.h"
#include "ui/simple_form_generator/gen/ui/shared/app_scaffold.h"
#include "ui/simple_form_generator/gen/ui/shared/app_text.h"
#include "ui/simple_form_generator/gen/ui/shared/buttons.h"
#include "ui/simple_form_generator/gen/ui/shared/popups.h"
#include "ui/simple_form_generator/gen/ui/shared/toast_overlay.h"

namespace neska {
namespace session_language_window_test {

using test::localFolder;

constexpr const char* kPassword = "first-Secret-1";

// The side menu of the demo folder, as its texts are written in the program.
const std::vector<const char*> kMenuTexts = {"3040^Invoices & credit notes", "369^Items", "973^Customers", "975^Actions",
                                             "957^Other files", "977^Reports", "978^Tools", "682^Settings"};

// What the texts that this test relies on read in each language, whatever else the files hold.
struct LanguageTexts {
    std::string code;
    std::string cancel;   // 3749^CANCEL
    std::string toast;    // 3600^The card is no longer in the list
    std::string wait;     // 3756^Please wait ...
};

const LanguageTexts kFrench{"F", "ANNULER", "La carte ne figure plus dans la liste", "Veuillez patienter ..."};
const LanguageTexts kDutch{"N", "ANNULEREN", "De kaart staat niet meer in de lijst", "Even geduld ..."};

// The program's window on the demo folder, signed in through its login form as the folder's user,
// whose language is changed between sessions as My account saves it: in the user's record.
class SessionLanguageTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::ensureWidgetApplication(); }

    void SetUp() override {
        test::prepareProgramStart();
        ASSERT_EQ(CloudDbAccessLDAO::saveListLocal({localFolder("demo")}), "");
        ASSERT_EQ(SharedPref::set("lastDb", "demo"), "");
    }

    void TearDown() override {
        window.reset();
        QTest::qWait(0);
        LoginService::logout();
        startAsANewProcess();
        GenListForm::clearRegisteredAll();
    }

    // A new process starts in English, whatever the last session spoke.
    static void startAsANewProcess() {
        TS::setLanguage("E");
        SessionService::setLanguage("E");
    }

    void openWindow() {
        InitAppResult init = initAppData();
        ASSERT_TRUE(init.data) << init.error;
        ASSERT_EQ(init.data->initialRoute, "/login");
        window = std::make_unique<MainPage>(*init.data);
        window->resize(1000, 800);
        window->show();
        // As the program does: the window shows the notices over itself.
        ToastOverlay::install(window.get());
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    PageStack* pages() const { return window->pageStack(); }
    const RouteSettings& topRoute() const { return pages()->top()->settings; }
    std::string topTableName() const {
        const auto* form = std::get_if<GenFormArguments>(&topRoute().arguments);
        return form ? form->tableName : std::string();
    }
    AppScaffold* topScaffold() const { return qobject_cast<GenPage*>(pages()->currentWidget())->scaffold(); }
    PageRef topRef() const { return pages()->hostAt(pages()->size() - 1)->ref(); }

    QLineEdit* editOf(const std::string& fieldName) const {
        const QString name = QString::fromStdString(fieldName + "_edit");
        QLineEdit* edit = nullptr;
        const bool shown = QTest::qWaitFor([&] {
            edit = pages()->currentWidget()->findChild<QLineEdit*>(name);
            return edit && edit->isVisible();
        });
        return shown ? edit : nullptr;
    }

    // The password typed on the login form and Enter pressed: the first screen, alone.
    void signIn() {
        ASSERT_TRUE(QTest::qWaitFor([&] { return topTableName() == "Login"; }, 10000)) << topTableName();
        QLineEdit* password = editOf("password");
        ASSERT_NE(password, nullptr);
        password->setFocus();
        password->selectAll();
        QTest::keyClick(password, Qt::Key_Backspace);
        QTest::keyClicks(password, kPassword);
        QTest::keyClick(password, Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&] { return pages()->size() == 1u && topTableName() == "Dashboard"; }, 20000))
            << topRoute().name << " " << topTableName();
        ASSERT_TRUE(SessionService::user().has_value());
    }

    // What My account's save does to the language field: the user's record gets the new code.
    static void setUserLanguage(const std::string& code) {
        Result<std::optional<User>> read = UserLDAO::getByUserId(SessionService::user()->userId);
        ASSERT_TRUE(read.ok()) << read.error();
        ASSERT_TRUE(read.value().has_value());
        User user = *read.value();
        user.language = code;
        ASSERT_EQ(UserLDAO::save(user), "");
    }

    void signOut() {
        window->signOut();
        ASSERT_TRUE(QTest::qWaitFor([&] { return pages()->size() == 1u && topTableName() == "Login"; }, 10000));
    }

    QStringList shown() const { return test::shownTexts(window.get()); }

    // Waits until the window shows the text.
    bool showsText(const std::string& text, int timeout = 10000) const {
        const QString wanted = QString::fromStdString(text);
        return QTest::qWaitFor([&] { return shown().contains(wanted); }, timeout);
    }

    bool showsTextStartingWith(const std::string& text, int timeout = 10000) const {
        const QString wanted = QString::fromStdString(text);
        return QTest::qWaitFor([&] {
            for (const QString& one : shown())
                if (one.startsWith(wanted) && one.trimmed() == wanted.trimmed()) return true;
            return false;
        }, timeout);
    }

    // The side menu, opened from the first screen: its rows in order.
    std::vector<std::string> sideMenuLabels() {
        topScaffold()->openDrawer();
        SideMenu* drawer = topScaffold()->sideMenu();
        EXPECT_TRUE(QTest::qWaitFor([&] { return drawer->view() == SideMenu::View::rows; }, 10000));
        std::vector<std::string> labels;
        for (DrawerRow* row : drawer->rows()) labels.push_back(row->label().toStdString());
        return labels;
    }

    DrawerRow* sideMenuRow(const std::string& label) const {
        for (DrawerRow* row : topScaffold()->sideMenu()->rows())
            if (row->label().toStdString() == label) return row;
        return nullptr;
    }

    // Every screen of a session reads in the session's language: the first screen, the side menu,
    // a list opened from it, a form, a pop-up and a notice.
    void expectTheScreensIn(const LanguageTexts& language) {
        ASSERT_EQ(TS::loadedLanguage(), language.code);
        ASSERT_EQ(SessionService::language(), language.code);
        EXPECT_TRUE(showsText(TS::l("416^Dashboard")));

        std::vector<std::string> expectedMenu;
        for (const char* text : kMenuTexts) expectedMenu.push_back(TS::l(text));
        EXPECT_EQ(sideMenuLabels(), expectedMenu);

        // The items list, from its row of the side menu.
        DrawerRow* items = sideMenuRow(TS::l("369^Items"));
        ASSERT_NE(items, nullptr);
        QTest::mouseClick(items, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return pages()->size() == 2u && topRoute().name == "/gen_list"; }, 10000))
            << topRoute().name;
        EXPECT_TRUE(showsText(TS::l("527^items")));

        // A new item's form over it: its title and the labels of the item's name and sale price.
        GenFormArguments item;
        item.title = TS::l("43^add");
        item.tableName = "Item";
        item.hasTitleBar = true;
        ASSERT_TRUE(pages()->pushNamed("/gen_form", item));
        EXPECT_TRUE(showsText(TS::l("43^add")));
        // A field's label may carry what follows it (the name's language, a blank).
        for (const std::string& label : {TS::l("140^Name"), TS::l("2066^Sale price")})
            EXPECT_TRUE(showsTextStartingWith(label)) << label << " in " << shown().join(" | ").toStdString();

        // The pop-up that asks before a form is left.
        spawn(
            [](PageRef page) -> Task<void> {
                co_await PageOperations::manageGoBack(page, nullptr, "{CMD:CONFIRM}" + TS::l("3742^Nothing was deleted."),
                                                      [](const std::string&) {});
            }(topRef()),
            [](const std::string& error) { ADD_FAILURE() << error; });
        LookPopup* popup = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            popup = window->findChild<LookPopup*>();
            return popup && popup->isVisible();
        }, 10000));
        std::vector<std::string> buttons;
        Button* cancel = nullptr;
        for (Button* b : popup->findChildren<Button*>("popupButton")) {
            buttons.push_back(b->caption()->text().toStdString());
            if (buttons.back() == language.cancel) cancel = b;
        }
        EXPECT_EQ(buttons, (std::vector<std::string>{"OK", language.cancel}));
        EXPECT_TRUE(test::shownTexts(popup).contains(QString::fromStdString(TS::l("3742^Nothing was deleted."))));
        ASSERT_NE(cancel, nullptr);
        QTest::mouseClick(cancel, Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !window->findChild<LookPopup*>() || !window->findChild<LookPopup*>()->isVisible(); }));

        // A notice of the window, in the words a list gives it.
        topRef().toast(TS::l("3600^The card is no longer in the list"));
        auto* overlay = window->findChild<ToastOverlay*>();
        ASSERT_NE(overlay, nullptr);
        EXPECT_TRUE(QTest::qWaitFor([&] { return overlay->isShown(); }));
        EXPECT_EQ(overlay->request().message, language.toast);
        overlay->hideToast();
        EXPECT_EQ(TS::l("3756^Please wait ..."), language.wait);
    }

    test::SandboxHome home;
    std::unique_ptr<MainPage> window;
};

// The language chosen for the user takes effect at the next sign-in, without a restart: English,
// then French, then Dutch, in one window.
TEST_F(SessionLanguageTest, TheScreensFollowTheUsersLanguageFromTheNextSignIn) {
    openWindow();
    signIn();
    ASSERT_EQ(TS::loadedLanguage(), "E");
    EXPECT_TRUE(showsText("Dashboard"));
    for (const LanguageTexts* language : {&kFrench, &kDutch}) {
        SCOPED_TRACE(language->code);
        setUserLanguage(language->code);
        // Nothing changes in the session that is open.
        EXPECT_NE(TS::loadedLanguage(), language->code);
        signOut();
        signIn();
        expectTheScreensIn(*language);
        ASSERT_TRUE(pages()->pop());
        ASSERT_TRUE(pages()->pop() || pages()->size() == 1u);
    }
    // Back to English the same way.
    setUserLanguage("E");
    signOut();
    signIn();
    EXPECT_EQ(TS::loadedLanguage(), "E");
    EXPECT_EQ(sideMenuLabels()[1], "Items");
}

// The language is the user's, kept in the folder: a new start of the program, in English until
// the sign-in, opens the session in it, and the workers' copy of the texts is the program's own.
TEST_F(SessionLanguageTest, TheNextStartOpensInTheUsersLanguage) {
    openWindow();
    signIn();
    setUserLanguage("F");
    window.reset();
    QTest::qWait(0);
    LoginService::logout();
    startAsANewProcess();

    openWindow();
    EXPECT_EQ(TS::loadedLanguage(), "E");
    signIn();
    expectTheScreensIn(kFrench);
    const std::string copy = FileTools::getRootPathSlashSync() + "F.txt";
    const std::string asset = (std::filesystem::path(Assets::assetsDir()) / "F.txt").string();
    EXPECT_EQ(FileTools::fileToString(copy).first, FileTools::fileToString(asset).first);
}

}  // namespace session_language_window_test
}  // namespace neska
