/*
 * Drives the main window by keyboard alone, from the Tools menu through Developer to the example
 * runner, where test 21 is picked and run. Focus is moved by Tab until the wanted widget has it,
 * then Return is sent to that widget, and the page stack is read to see what was opened. Pages
 * fill in while the event loop runs, so the steps are wrapped in waits of up to ten seconds. The
 * window, the preferences and the folder all live in a sandbox home made for the test.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QWidget>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "app/main/app_start.h"
#include "app/main/main_page.h"
#include "base/services/cloud_db_access.h"
#include "base/services/session_service.h"
#include "base/services/shared_pref.h"
#include "screens/simple_form_generator/gen_form_arguments.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/ui_gen/ui_gen_menu.h"
#include "store/dao_client/cloud_db_access_ldao.h"
#include "support/temp_dir.h"
#include "support/widget_app.h"
#include "ui/simple_form_generator/gen/pages/page_stack.h"
#include "ui/simple_form_generator/gen/ui/control_widget/dropdown_controls.h"

using namespace neska;

namespace {

// The main window of the demo folder taken for a server's one (the developer menu is offered
// only in folders that are neither local-only nor bridged), in developer mode.
class ExampleRunnerKeyboardTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::ensureWidgetApplication(); }

    // The preferences come first because the developer flag is written to them, and the folder is
    // opened before its access record can be changed. The window is made last, so it starts with
    // the altered record.
    void SetUp() override {
        ASSERT_EQ(SharedPref::init(), "");
        ASSERT_EQ(SharedPref::set("isDeveloperMode", "true"), "");
        CloudDbAccessLDAO::init();
        ASSERT_EQ(openFirstFolder("demo"), "");
        std::optional<CloudDbAccess> access = SessionService::apiParam().cloudDbAccess;
        ASSERT_TRUE(access.has_value());
        // The demo folder is opened first and only then given another type in the session; its
        // files stay those that openFirstFolder made.
        access->dbType = "logistics";
        SessionService::setCloudDbAccess(access);
        window = std::make_unique<MainPage>(InitAppData{"/login"});
        window->resize(1000, 700);
        window->show();
    }

    void TearDown() override {
        window.reset();
        // Gives the event loop a turn after the window has gone, before the registered screens are
        // cleared.
        QTest::qWait(0);
        GenListForm::clearRegisteredAll();
    }

    PageStack* pages() const { return window->pageStack(); }
    const RouteSettings& topRoute() const { return pages()->top()->settings; }

    // Tab through the top page until the focus is on the widget that `is` accepts.
    template <typename Is>
    QWidget* tabTo(Is is) {
        // The bound ends the walk when no widget matches: at most 60 focus checks with one Tab
        // after each. The focus is read anew in each round, and with no focus widget the key goes
        // to the window itself.
        for (int i = 0; i < 60; ++i) {
            QWidget* focus = QApplication::focusWidget();
            if (focus && is(focus)) return focus;
            QTest::keyClick(focus ? focus : window.get(), Qt::Key_Tab);
        }
        // Null is an ordinary answer here: callers inside qWaitFor simply walk again until the
        // page has what they look for.
        return nullptr;
    }
    QWidget* tabToTile(const QString& label) {
        return tabTo([&](QWidget* w) { return w->objectName() == "settingsTile" && w->accessibleName() == label; });
    }

    test::SandboxHome home;
    std::unique_ptr<MainPage> window;
};

TEST_F(ExampleRunnerKeyboardTest, ToolsDeveloperExampleRunsTest21ByKeyboard) {
    ASSERT_TRUE(pages()->pushNamed("/gen_menu", GenMenuArguments{"Tools", UiGenMenu::tools}));
    const size_t base = pages()->size();

    // Tools: the developer menu.
    QWidget* developer = nullptr;
    // The predicate itself sends the Tab keys, so each try is a new walk over whatever the page
    // shows by then.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (developer = tabToTile("Developer")) != nullptr; }, 10000));
    QTest::keyClick(developer, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pages()->size() == base + 1; }, 10000));
    EXPECT_EQ(std::get<GenMenuArguments>(topRoute().arguments).childTableName, UiGenMenu::developer);

    // Developer: the example runner.
    QWidget* example = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (example = tabToTile("Example")) != nullptr; }, 10000));
    QTest::keyClick(example, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pages()->size() == base + 2 && topRoute().name == "/gen_form"; }, 10000));
    EXPECT_EQ(std::get<GenFormArguments>(topRoute().arguments).tableName, "Example");

    // The test list: typed "2" walks the entries that begin with it, down to 21.
    DropdownCombo* combo = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        combo = qobject_cast<DropdownCombo*>(tabTo([](QWidget* w) { return qobject_cast<DropdownCombo*>(w); }));
        return combo != nullptr;
    }, 10000));
    EXPECT_TRUE(combo->closedText().startsWith("39 - addPeppol")) << combo->closedText().toStdString();
    // Stops at the first entry that starts with "21 - ". Twelve presses are the limit, so a list
    // without that entry ends in the assertion below, not in an endless loop.
    for (int i = 0; i < 12 && !combo->closedText().startsWith("21 - "); ++i) QTest::keyClick(combo, Qt::Key_2);
    ASSERT_TRUE(combo->closedText().startsWith("21 - processReturnedValueFromValidate"))
        << combo->closedText().toStdString();
    // The list is closed before the Tab walk goes on to the button.
    combo->hidePopup();

    // Tab to "Run", Enter: the result comes back in the page's message.
    QWidget* run = tabTo([](QWidget* w) { return w->objectName() != "settingsTile" && w->property("text").toString() == "Run"; });
    ASSERT_NE(run, nullptr);
    QTest::keyClick(run, Qt::Key_Return);
    QLabel* message = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        // The message is looked for among all widgets of the application, as its place in the
        // widget tree is not assumed. Hidden labels of the same name are passed over.
        for (QWidget* w : QApplication::allWidgets()) {
            auto* label = qobject_cast<QLabel*>(w);
            if (label && label->objectName() == "popupMessage" && label->isVisible()) message = label;
        }
        return message != nullptr;
    }, 10000));
    const std::string text = message->text().toStdString();
    EXPECT_NE(text.find("processReturnedValueFromValidate:"), std::string::npos) << text;
    EXPECT_NE(text.find("Done in "), std::string::npos) << text;
}

}  // namespace
