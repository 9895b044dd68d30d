#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/main/app_start.h"
#include "app/main/main_page.h"
#include "base/services/background_worker.h"
#include "base/services/cloud_db_access.h"
#include "base/services/session_service.h"
#include "base/services/timer_host.h"
#include "base/tools/dyn_value.h"
#include "logic/services/count.h"
#include "logic/services/login_service.h"
#include "logic/services/settings/settings.h"
#include "logic/services/sync_service_export.h"
#include "logic/services/sync_service_import.h"
#include "logic/services/use.h"
#include "model/om_api/user.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "screens/ui_gen/shop_day_keys/window_keys.h"
#include "store/dao_client/user_password.h"
#include "support/program_start.h"
#include "support/rest_server.h"
#include "support/temp_dir.h"
#include "support/widget_app.h"
#include "ui/simple_form_generator/gen/layout/control_renderer.h"
#include "ui/simple_form_generator/gen/pages/gen_page.h"
#include "ui/simple_form_generator/gen/pages/page_stack.h"
#include "ui/simple_form_generator/gen/ui/control_widget/dropdown_controls.h"
#include "ui/simple_form_generator/gen/ui/control_widget/text_controls.h"
#include "ui/simple_form_generator/gen/ui/shared/app_scaffold.h"
#include "ui/simple_form_generator/gen/ui/shared/buttons.h"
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

// Every table the first import of a folder reads from its server.
const char* const kServerTables[] = {
    "codes", "incodes", "anacode", "anastru", "field",   "table",  "status",     "jnl",    "user",
    "ugroup", "rights", "dochead", "docdet",  "docpay",  "pay",    "fidel",      "color",  "colrange",
    "discount", "histtype", "category", "agentpos", "art", "price", "artpart",   "stkmin", "barcode",
    "lotser", "stk",    "cust",    "pers",    "hist",    "histfolder", "attach"};

constexpr const char* kApiUser = "anna";
constexpr const char* kApiPassword = "api-Secret-77";
constexpr const char* kUser = "ANNA";
constexpr const char* kPassword = "user-Secret-55";
constexpr const char* kToken = "tok-acme-0123456789";

// The taxes of a cloud folder set through Settings / Options / Taxes by the keyboard, on a device
// set up as a new user sets it up: the server account on the initialise form, then the login.
// The folder's server is the local test server. A folder kept in step with the back office
// leaves the number of taxes to it: this one is the other kind of cloud folder.
class SettingsTaxKeysTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::ensureWidgetApplication(); }
    void SetUp() override {
        test::prepareProgramStart();
        if (HasFatalFailure()) return;
        CloudDbAccess folder;
        folder.dbType = "sql-server";
        folder.dbName = "acme";
        folder.dbToken = kToken;
        folder.prefixId = "AC";
        rest.setLoginAccount(kApiUser, kApiPassword, "[" + folder.toJsonText() + "]");
        rest.setExpectedAccess(kToken, "acme");
        for (const char* table : kServerTables) rest.addTable(table);
        User user;
        user.sysUId = "SYS11";
        user.userId = kUser;
        user.passwordHash = UserPassword::encryptUserPassword(kUser, kPassword);
        rest.seed("user", {test::RestServer::Json::parse(user.toJsonText())});
        rest.start();
        baseUrl = SessionService::baseUrl();
        SessionService::setBaseUrl(rest.baseUrl());
        TimerHost::install(std::make_shared<QtTimerHost>());
    }
    void TearDown() override {
        window.reset();
        QTest::qWait(0);
        // Before their server goes.
        SyncServiceExport::cancelRunning();
        SyncServiceImport::cancelRunning();
        BackgroundWorker::waitAll();
        LoginService::logout();
        SessionService::setApiAccount("", "");
        GenListForm::clearRegisteredAll();
        TimerHost::install(nullptr);
        rest.stop();
        SessionService::setBaseUrl(baseUrl);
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
    // Settings, Options, Taxes: the taxes page, each by its entry.
    void openTaxes() {
        test::openMenuEntryByKeys(pages(), "Settings");
        if (HasFatalFailure()) return;
        ASSERT_TRUE(openTile("Options")) << tileNames();
        ASSERT_TRUE(QTest::qWaitFor([&] { return tileNames().find("[Extra taxes]") != std::string::npos; }, 10000))
            << tileNames();
        ASSERT_TRUE(openTile("Extra taxes")) << tileNames();
        ASSERT_TRUE(QTest::qWaitFor([&] { return onTaxes(); }, 10000)) << test::topTableOf(pages());
    }
    // The editor of that field on the page on top, reached by Tab, its text replaced by typing.
    void typeInto(const std::string& fieldName, const QString& text) {
        const QString name = QString::fromStdString(fieldName + "_edit");
        QLineEdit* edit = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            edit = pages()->currentWidget()->findChild<QLineEdit*>(name);
            return edit && edit->isVisible();
        }, 10000)) << fieldName;
        QWidget* shown = pages()->currentWidget();
        if (!staxFocused() || !shown->isAncestorOf(staxFocused())) edit->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(staxTabUntil([&](QWidget* w) { return w == edit; })) << fieldName;
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
        QApplication::processEvents();
    }
    // The button control of that name on the page on top, by Tab, then Space.
    void pressButton(const std::string& fieldName) {
        ButtonControl* control = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            control = pages()->currentWidget()->findChild<ButtonControl*>(QString::fromStdString(fieldName));
            return control && control->button() && control->button()->isVisible();
        }, 10000)) << fieldName;
        QWidget* button = control->button();
        ASSERT_TRUE(staxTabUntil([&](QWidget* w) { return w && (w == button || button->isAncestorOf(w)); }))
            << fieldName;
        staxPress(Qt::Key_Space);
    }
    // The server account on the initialise form, Connect; then the folder's user on the login
    // form, the folder chosen in its list, Sign in. Lands on the dashboard.
    void setUpAsANewUser() {
        // No folder on this device yet: the window opens on the initialise form.
        InitAppResult init = initAppData();
        ASSERT_TRUE(init.data) << init.error;
        ASSERT_EQ(init.data->initialRoute, "/initialize");
        window = std::make_unique<MainPage>(*init.data);
        window->resize(1280, 900);
        window->show();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        typeInto("apiUserName", kApiUser);
        if (HasFatalFailure()) return;
        typeInto("password", kApiPassword);
        if (HasFatalFailure()) return;
        typeInto("deviceDescription", "Counter 2");
        if (HasFatalFailure()) return;
        pressButton("btnConnect");
        if (HasFatalFailure()) return;
        ASSERT_TRUE(QTest::qWaitFor([&] { return test::topTableOf(pages()) == "Login"; }, 20000))
            << test::topTableOf(pages());
        typeInto("userName", kUser);
        if (HasFatalFailure()) return;
        typeInto("password", kPassword);
        if (HasFatalFailure()) return;
        chooseType("database", 'a', "acme");
        if (HasFatalFailure()) return;
        pressButton("login_button");
        if (HasFatalFailure()) return;
        const auto landed = [&] { return pages()->size() == 1u && test::topTableOf(pages()) == "Dashboard"; };
        ASSERT_TRUE(QTest::qWaitFor(landed, 30000)) << test::topTableOf(pages());
        ASSERT_TRUE(SessionService::isDbCloud());
        ASSERT_EQ(SessionService::dbName(), "acme");
    }
    // A button of the count field, by Tab, then Space.
    void pressCount(const std::string& caption) {
        const std::string name = std::string("!COUNT_TAX") + caption;
        ASSERT_TRUE(staxTabUntil([&](QWidget* w) { return w && w->objectName().toStdString() == name; })) << name;
        staxPress(Qt::Key_Space);
    }
    // A drop-down's choice: the drop-down by Tab, then the choice's first letter (type-to-select), Enter.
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
    test::RestServer rest;
    std::string baseUrl;
    std::unique_ptr<MainPage> window;
};

TEST_F(SettingsTaxKeysTest, TwoTaxesAreSavedAndALoweredCountLeftUnsavedChangesNothing) {
    setUpAsANewUser();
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
    // Raised again before the save, which deletes the tax lowered away, the tax shows empty.
    pressCount("+");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(QTest::qWaitFor([&] { return drawn("2#@TAX_TYP2"); }, 5000));
    QApplication::processEvents();
    EXPECT_EQ(qobject_cast<SearchableDropdown*>(field("2#@TAX_TYP2"))->selectedValue().value_or(""), "");
    EXPECT_EQ(qobject_cast<SearchableDropdown*>(field("1#@TAX_TYP1"))->selectedValue().value_or(""), "RECUPEL");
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
