#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

#include "app/main/main_page.h"
#include "base/services/background_worker.h"
#include "base/services/session_service.h"
#include "base/services/timer_host.h"
#include "base/tools/dyn_value.h"
#include "logic/services/count.h"
#include "logic/services/login_service.h"
#include "logic/services/settings/settings.h"
#include "logic/services/use.h"
#include "screens/simple_form_generator/gen_form_arguments.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "screens/ui_gen/shop_day_keys/window_keys.h"
#include "screens/ui_gen/ui_gen_menu.h"
#include "support/program_start.h"
#include "support/temp_dir.h"
#include "support/widget_app.h"
#include "ui/simple_form_generator/gen/layout/control_renderer.h"
#include "ui/simple_form_generator/gen/pages/gen_page.h"
#include "ui/simple_form_generator/gen/pages/page_stack.h"
#include "ui/simple_form_generator/gen/ui/control_widget/dropdown_controls.h"
#include "ui/simple_form_generator/gen/ui/shared/app_scaffold.h"
#include "ui/simple_form_generator/gen/ui/shared/qt_timer_host.h"

namespace neska {
namespace settings_tax_keys_test {

QWidget* staxFocused() { return QApplication::focusWidget(); }

void staxPress(Qt::Key key) {
    if (!staxFocused()) return;
    QTest::keyClick(staxFocused(), key);
    QApplication::processEvents();
}

bool staxTabUntil(const std::function<bool(QWidget*)>& reached, int times = 60) {
    for (int i = 0; i < times && !reached(staxFocused()); ++i) staxPress(Qt::Key_Tab);
    return reached(staxFocused());
}

// The taxes of a new local-only folder set through Settings / Options / Taxes by the keyboard.
class SettingsTaxKeysTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::ensureWidgetApplication(); }
    void SetUp() override {
        test::prepareProgramStart();
        if (HasFatalFailure()) return;
        TimerHost::install(std::make_shared<QtTimerHost>());
    }
    void TearDown() override {
        window.reset();
        QTest::qWait(0);
        BackgroundWorker::waitAll();
        LoginService::logout();
        GenListForm::clearRegisteredAll();
        TimerHost::install(nullptr);
    }

    PageStack* pages() const { return window->pageStack(); }
    ControlRenderer* field(const std::string& name) const { return test::topFormField(pages(), name); }
    bool onTaxes() const { return test::topTableOf(pages()) == GenListForms::settingsOptionsTax && field("!COUNT_TAX"); }

    // A tile of the menu page on top, reached by Tab, Return.
    bool openTile(const std::string& label) {
        const auto tiles = [&] { return pages()->currentWidget()->findChildren<QWidget*>("settingsTile"); };
        if (!QTest::qWaitFor([&] { return qobject_cast<GenMenuPage*>(pages()->currentWidget()) && !tiles().isEmpty(); },
                             10000))
            return false;
        // The Tab chain starts in the page shown.
        QWidget* shown = pages()->currentWidget();
        if (!staxFocused() || !shown->isAncestorOf(staxFocused())) tiles().first()->setFocus(Qt::TabFocusReason);
        if (!staxTabUntil([&](QWidget* w) {
                return w && w->objectName() == "settingsTile" && w->accessibleName().toStdString() == label;
            }))
            return false;
        staxPress(Qt::Key_Return);
        return true;
    }
    std::string tileNames() const {
        std::string names;
        for (QWidget* tile : pages()->currentWidget()->findChildren<QWidget*>("settingsTile"))
            names += "[" + tile->accessibleName().toStdString() + "]";
        return names;
    }
    // Settings, Options, Taxes: the taxes page. A local-only folder runs the light version, whose
    // settings menu leaves the options out: the options' menu page is opened over it as its tile
    // would open it.
    void openTaxes() {
        test::openMenuEntryByKeys(pages(), "Settings");
        if (HasFatalFailure()) return;
        ASSERT_TRUE(QTest::qWaitFor([&] { return !tileNames().empty(); }, 10000));
        GenMenuArguments options;
        options.title = "Options";
        options.childTableName = UiGenMenu::settingsOptions;
        ASSERT_TRUE(pages()->pushNamed("/gen_menu", options));
        ASSERT_TRUE(openTile("Extra taxes")) << tileNames();
        ASSERT_TRUE(QTest::qWaitFor([&] { return onTaxes(); }, 10000)) << test::topTableOf(pages());
    }
    // A button of the count field, by Tab, then Space.
    void pressCount(const std::string& caption) {
        const std::string name = std::string("!COUNT_TAX") + caption;
        ASSERT_TRUE(staxTabUntil([&](QWidget* w) { return w && w->objectName().toStdString() == name; })) << name;
        staxPress(Qt::Key_Space);
    }
    // A tax's type: its drop-down by Tab, then the type's first letter (type-to-select), Enter.
    void chooseType(const std::string& name, char letter, const std::string& type) {
        SearchableDropdown* dropdown = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            dropdown = qobject_cast<SearchableDropdown*>(field(name));
            return dropdown && dropdown->isVisible() && dropdown->focusTarget();
        }, 5000)) << name << " " << (field(name) ? field(name)->metaObject()->className() : "none");
        QWidget* target = dropdown->focusTarget();
        ASSERT_TRUE(staxTabUntil([&](QWidget* w) { return w && (w == target || target->isAncestorOf(w)); }))
            << name << " focus on "
            << (staxFocused() ? staxFocused()->metaObject()->className() + std::string(" ") +
                                    staxFocused()->objectName().toStdString()
                              : std::string("nothing"));
        QTest::keyClicks(staxFocused(), QString(QChar(letter)));
        QApplication::processEvents();
        // The letter opens the list on the first choice it starts; Enter takes it.
        if (staxFocused() && !(staxFocused() == target || target->isAncestorOf(staxFocused()))) staxPress(Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&] { return dropdown->selectedValue().value_or("") == type; }, 2000))
            << dropdown->selectedValue().value_or("(none)");
    }
    // The title bar's button of that name, by Tab focus and Return.
    void pressBar(const char* name) {
        auto* page = qobject_cast<GenPage*>(pages()->currentWidget());
        ASSERT_NE(page, nullptr);
        QWidget* button = page->scaffold()->titleBar()->findChild<QWidget*>(name);
        ASSERT_NE(button, nullptr) << name;
        button->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([&] { return button->hasFocus(); }, 2000));
        staxPress(Qt::Key_Return);
    }

    test::SandboxHome home;
    std::unique_ptr<MainPage> window;
};

TEST_F(SettingsTaxKeysTest, TwoTaxesAreSavedAndALoweredCountLeftUnsavedChangesNothing) {
    test::chooseLocalOnlyFolder("taxes", "TX");
    if (HasFatalFailure()) return;
    test::showProgramWindow(window);
    if (HasFatalFailure()) return;
    test::logInByKeys(*window, "first-Secret-1");
    if (HasFatalFailure()) return;
    openTaxes();
    if (HasFatalFailure()) return;

    const auto drawn = [&](const char* name) { return qobject_cast<SearchableDropdown*>(field(name)) != nullptr; };
    pressCount("+");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(QTest::qWaitFor([&] { return drawn("1#@TAX_TYP1"); }, 5000));
    pressCount("+");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(QTest::qWaitFor([&] { return drawn("2#@TAX_TYP2"); }, 5000));
    chooseType("1#@TAX_TYP1", 'R', "RECUPEL");
    if (HasFatalFailure()) return;
    chooseType("2#@TAX_TYP2", 'B', "BEBAT");
    if (HasFatalFailure()) return;
    pressBar("save");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(QTest::qWaitFor([&] { return Count::get("TAX") == 2; }, 10000));
    for (const char* tax : {"BEBAT", "RECUPEL", "FOSTPLUS", "AUVIBEL", "REPROBEL"})
        EXPECT_EQ(Use::get(tax), std::string(tax) == "BEBAT" || std::string(tax) == "RECUPEL") << tax;
    EXPECT_EQ(Settings::get("TAX_TYP1"), DynValue("RECUPEL"));
    EXPECT_EQ(Settings::get("TAX_TYP2"), DynValue("BEBAT"));

    // Again, down to 1 and left without saving: the store stays.
    // The save went back to the options; their tile again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !onTaxes(); }, 10000));
    ASSERT_TRUE(openTile("Extra taxes")) << tileNames();
    ASSERT_TRUE(QTest::qWaitFor([&] { return onTaxes(); }, 10000)) << test::topTableOf(pages());
    ASSERT_TRUE(QTest::qWaitFor([&] { return drawn("2#@TAX_TYP2"); }, 5000));
    pressCount("-");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !drawn("2#@TAX_TYP2"); }, 5000));
    const std::size_t depth = pages()->size();
    pressBar("back");
    if (HasFatalFailure()) return;
    if (QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }, 1000)) {
        // The question whether to leave the changes: its default answer.
        QWidget* focused = QApplication::focusWidget();
        QTest::keyClick(focused ? focused : QApplication::activeModalWidget(), Qt::Key_Return);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return pages()->size() < depth; }, 10000));
    EXPECT_EQ(Count::get("TAX"), 2);
    EXPECT_EQ(Settings::get("TAX_TYP2"), DynValue("BEBAT"));
    EXPECT_TRUE(Use::get("BEBAT"));
}

}  // namespace settings_tax_keys_test
}  // namespace neska
