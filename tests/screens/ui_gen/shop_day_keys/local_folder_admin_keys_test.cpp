#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <memory>
#include <string>

#include "app/main/main_page.h"
#include "base/services/session_service.h"
#include "base/services/shared_pref.h"
#include "logic/services/login_service.h"
#include "model/om_api/user.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "screens/ui_gen/shop_day_keys/window_keys.h"
#include "store/dao_client/user_ldao.h"
#include "store/dao_client/user_password.h"
#include "support/must.h"
#include "support/program_start.h"
#include "support/temp_dir.h"
#include "support/widget_app.h"
#include "ui/simple_form_generator/gen/pages/gen_list_page.h"
#include "ui/simple_form_generator/gen/pages/page_stack.h"
#include "ui/simple_form_generator/gen/ui/shared/app_scaffold.h"

namespace neska {
namespace local_folder_admin_keys_test {

// The plug-in screens of a folder kept on this device alone: its administrator (the user its
// first login made) reaches them by the developer icon; a user added later does not, and a login
// with an unknown name makes no account.
class LocalFolderAdminKeysTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::ensureWidgetApplication(); }
    void SetUp() override {
        test::prepareProgramStart();
        if (HasFatalFailure()) return;
        test::chooseLocalOnlyFolder("workshop", "WS");
    }
    void TearDown() override {
        window.reset();
        QTest::qWait(0);
        LoginService::logout();
        GenListForm::clearRegisteredAll();
    }
    PageStack* pages() const { return window->pageStack(); }

    // The window on the login, that user's name remembered, the password typed, Enter.
    void logInAs(const std::string& userId, const QString& password) {
        window.reset();
        QTest::qWait(0);
        LoginService::logout();
        test::prepareProgramStart();
        if (HasFatalFailure()) return;
        ASSERT_EQ(SharedPref::set("lastUser", userId), "");
        test::showProgramWindow(window);
        if (HasFatalFailure()) return;
        test::logInByKeys(*window, password);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(SessionService::user().has_value());
        ASSERT_EQ(SessionService::user()->userId, userId);
    }
    // The item list, then its title bar's developer icon by the keyboard: the title of the list it
    // opens.
    std::string developerIconOpens() {
        GenListArguments items;
        items.tableName = GenListForms::item;
        if (!pages()->pushNamed("/gen_list", items)) return "(no item list)";
        const std::size_t depth = pages()->size();
        QWidget* developer = nullptr;
        if (!QTest::qWaitFor([&] {
                auto* page = qobject_cast<GenPage*>(pages()->currentWidget());
                TitleBar* bar = page ? page->scaffold()->titleBar() : nullptr;
                developer = bar ? bar->findChild<QWidget*>("developer") : nullptr;
                return developer && developer->isVisible();
            }, 10000))
            return "(no developer icon)";
        developer->setFocus(Qt::TabFocusReason);
        QTest::keyClick(developer, Qt::Key_Return);
        GenListPage* opened = nullptr;
        if (!QTest::qWaitFor([&] {
                opened = pages()->size() == depth + 1 ? qobject_cast<GenListPage*>(pages()->currentWidget()) : nullptr;
                return opened && opened->title().has_value();
            }, 10000))
            return "(nothing opened: " + test::topTableOf(pages()) + ")";
        return *opened->title();
    }

    test::SandboxHome home;
    std::unique_ptr<MainPage> window;
};

TEST_F(LocalFolderAdminKeysTest, TheFirstUserReachesThePluginScreensAndNoOneElse) {
    ASSERT_EQ(SharedPref::set("isDeveloperMode", "true"), "");
    // The first login of the folder makes its administrator.
    logInAs("ANNA", "anna-Secret-1");
    if (HasFatalFailure()) return;
    EXPECT_EQ(developerIconOpens(), "Plugins");

    // A user added afterwards is no administrator.
    User bob = test::must(UserLDAO::create());
    bob.userId = "BOB";
    bob.name = "Bob";
    bob.passwordHash = UserPassword::encryptUserPassword("BOB", "bob-Secret-2");
    ASSERT_EQ(UserLDAO::save(bob), "");
    logInAs("BOB", "bob-Secret-2");
    if (HasFatalFailure()) return;
    EXPECT_NE(developerIconOpens(), "Plugins");

    // SYSTEM, unknown to this folder, is refused and not made.
    window.reset();
    QTest::qWait(0);
    LoginService::logout();
    test::prepareProgramStart();
    ASSERT_EQ(SharedPref::set("lastUser", "SYSTEM"), "");
    test::showProgramWindow(window);
    if (HasFatalFailure()) return;
    auto* edit = pages()->currentWidget()->findChild<QLineEdit*>("password_edit");
    ASSERT_NE(edit, nullptr);
    edit->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(edit, "system-Secret-3");
    QTest::keyClick(edit, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }, 10000));
    // The refusal's pop-up, closed by Return on its button.
    QApplication::setActiveWindow(QApplication::activeModalWidget());
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeModalWidget(),
                    Qt::Key_Return);
    EXPECT_FALSE(SessionService::user().has_value());
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }, 5000));
    logInAs("ANNA", "anna-Secret-1");
    if (HasFatalFailure()) return;
    EXPECT_EQ(test::must(UserLDAO::countAll()), 2);
    EXPECT_FALSE(test::must(UserLDAO::getByUserId("SYSTEM")).has_value());
}

}  // namespace local_folder_admin_keys_test
}  // namespace neska
