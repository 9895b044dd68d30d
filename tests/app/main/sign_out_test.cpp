/*
 * Signs out of an open folder through the real widgets, once with the mouse and once with the
 * keyboard, and checks that the page stack shrinks to a lone login form. The setup opens a folder,
 * stacks pages above the starting ones and installs a session-change hook, which records the stack
 * and the old pages when it first finds the folder closed. The tests press the button and hand
 * over to one shared check, which reads both the live window and that record.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <memory>
#include <optional>
#include <vector>

#include "app/main/app_start.h"
#include "app/main/main_page.h"
#include "base/services/session_service.h"
#include "base/services/shared_pref.h"
#include "logic/services/login_service.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/simple_form_generator/menu_frame.h"
#include "screens/ui_gen/ui_gen_menu.h"
#include "store/dao_client/cloud_db_access_ldao.h"
#include "store/services/sqlite_service.h"
#include "support/temp_dir.h"
#include "support/widget_app.h"
#include "ui/simple_form_generator/gen/pages/gen_page.h"
#include "ui/simple_form_generator/gen/ui/shared/app_scaffold.h"
#include "ui/simple_form_generator/gen/ui/shared/app_text.h"
#include "ui/simple_form_generator/gen/ui/shared/buttons.h"

using namespace neska;

namespace {

Task<std::vector<GenMenuItem>> mainMenu() { co_return std::vector<GenMenuItem>{GenMenuItem::list("Item", "Items")}; }

// What the window looked like when the folder closed.
struct AtLogout {
    // Latches at the first call that finds the folder closed, so later session changes don't
    // overwrite the record.
    bool seen = false;
    size_t pages = 0;
    // Starts as true, the failing value, so a hook that never ran can't pass for pages that went.
    bool oldPagesMounted = true;
};

// The window of a logged-in folder, three generic pages above its login form.
class SignOutTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        test::ensureWidgetApplication();
    }

    void SetUp() override {
        ASSERT_EQ(SharedPref::init(), "");
        CloudDbAccessLDAO::init();
        ASSERT_EQ(openFirstFolder("demo"), "");
        ASSERT_TRUE(SqliteService::isOpen());
        UiGenMenu::registerMenu(MainMenuCache::kMenuName, [] { return mainMenu(); });
        window = std::make_unique<MainPage>(InitAppData{"/login"});
        window->resize(1000, 700);
        PageStack* pages = window->pageStack();
        GenListArguments items;
        items.tableName = "Item";
        GenFormArguments item;
        item.title = "Item";
        item.tableName = "Item";
        item.hasTitleBar = true;
        ASSERT_TRUE(pages->pushNamed("/gen_menu", GenMenuArguments{"Home", "Main"}));
        ASSERT_TRUE(pages->pushNamed("/gen_list", items));
        ASSERT_TRUE(pages->pushNamed("/gen_form", item));
        // Three pages were pushed, so the window itself put two there for "/login": 2 + 3 = 5.
        ASSERT_EQ(pages->size(), 5u);
        // References are kept instead of host pointers, because the hosts may be gone by the time
        // the hook asks whether they are mounted.
        for (size_t i = 0; i < pages->size(); ++i) oldPages.push_back(pages->hostAt(i)->ref());
        // The folder closes only after the old pages went.
        LoginService::setSessionChangeHook([this] {
            // The final check expects an empty menu cache, so this hook has to drop it as well as
            // take its record.
            MainMenuCache::drop();
            if (!SqliteService::isOpen() && !atLogout.seen) {
                atLogout.seen = true;
                atLogout.pages = window->pageStack()->size();
                atLogout.oldPagesMounted = false;
                // One page still mounted is enough to turn the result true, wherever it stands in
                // the list.
                for (const PageRef& p : oldPages) atLogout.oldPagesMounted = atLogout.oldPagesMounted || p.mounted();
            }
        });
    }

    void TearDown() override {
        // The window goes first, while the folder is still there for its pages. The hook is
        // replaced before the logout because it captures this fixture and would reach through the
        // window pointer, which is null by then.
        window.reset();
        // Lets deletions that the window's end has posted run before the session goes.
        QTest::qWait(0);
        LoginService::setSessionChangeHook([] { MainMenuCache::drop(); });
        LoginService::logout();
        UiGenMenu::registerMenu(MainMenuCache::kMenuName, {});
        GenListForm::clearRegisteredAll();
    }

    // The page on top has to be a GenPage, as the cast's result is used directly.
    AppScaffold* topScaffold() const {
        return qobject_cast<GenPage*>(window->pageStack()->currentWidget())->scaffold();
    }

    // Only the login form is left, with no way back, and the session is gone.
    void expectOnlyTheLoginForm() {
        PageStack* pages = window->pageStack();
        // The pages may leave after the click has returned, so the count is awaited before
        // anything reads the top page.
        ASSERT_TRUE(QTest::qWaitFor([&] { return pages->size() == 1u; }));
        EXPECT_EQ(pages->top()->settings.name, "/gen_form");
        const auto& login = std::get<GenFormArguments>(pages->top()->settings.arguments);
        EXPECT_EQ(login.tableName, "Login");
        EXPECT_EQ(login.title, "Login");
        EXPECT_TRUE(login.hasTitleBar);
        // The login form shows no title bar, hence no way back.
        EXPECT_EQ(topScaffold()->titleBar(), nullptr);
        // The last page can't be popped: the call answers false and the stack keeps its size.
        EXPECT_FALSE(pages->pop());
        EXPECT_EQ(pages->size(), 1u);
        EXPECT_FALSE(SqliteService::isOpen());
        EXPECT_FALSE(SessionService::user().has_value());
        EXPECT_EQ(MainMenuCache::cached(), nullptr);
        EXPECT_TRUE(atLogout.seen);
        // One page at the moment of closing proves the order: the four others left the stack
        // before the folder closed.
        EXPECT_EQ(atLogout.pages, 1u);
        EXPECT_FALSE(atLogout.oldPagesMounted);
    }

    // Declared first, so it is destroyed last, after the window and the page references.
    test::SandboxHome home;
    std::unique_ptr<MainPage> window;
    std::vector<PageRef> oldPages;
    AtLogout atLogout;
};

TEST_F(SignOutTest, TheSignOutButtonLeavesOnlyTheLoginForm) {
    window->show();
    topScaffold()->openDrawer();
    ASSERT_EQ(topScaffold()->sideMenu()->view(), SideMenu::View::rows);
    // Opening the drawer has filled the menu cache; without this the later check for an empty one
    // would prove nothing.
    ASSERT_NE(MainMenuCache::cached(), nullptr);
    auto* button = topScaffold()->sideMenu()->findChild<Button*>("sign_out");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->caption()->text(), "Sign out");
    QTest::mouseClick(button, Qt::LeftButton);
    expectOnlyTheLoginForm();
}

TEST_F(SignOutTest, TheKeyboardSignsOutToo) {
    window->show();
    QApplication::setActiveWindow(window.get());
    // Key events go to the focus widget, and there is none until the window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    topScaffold()->openDrawer();
    // Backwards from the drawer's first control comes round to its last: the sign-out button.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    ASSERT_NE(qobject_cast<Button*>(QApplication::focusWidget()), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), "sign_out");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    expectOnlyTheLoginForm();
}

}  // namespace
