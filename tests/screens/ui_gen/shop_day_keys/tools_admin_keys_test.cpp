#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/main/main_page.h"
#include "base/services/background_worker.h"
#include "base/services/cloud_db_access.h"
#include "base/services/session_service.h"
#include "base/services/timer_host.h"
#include "base/services/translation_service.h"
#include "base/tools/dyn_value.h"
#include "logic/services/login_service.h"
#include "logic/services/settings/settings.h"
#include "logic/services/sync_service_export.h"
#include "logic/services/sync_service_import.h"
#include "store/services/store/sync_and_store_service.h"
#include "model/om_api/access_right.h"
#include "model/om_api/journal.h"
#include "model/om_api/user.h"
#include "model/om_api/admin_log.h"
#include "model/om_client/synchronization.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "screens/ui_gen/menu_rights.h"
#include "screens/ui_gen/shop_day_keys/settings_keys.h"
#include "screens/ui_gen/shop_day_keys/window_keys.h"
#include "store/dao_client/admin_log_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/synchronization_ldao.h"
#include "store/dao_client/user_password.h"
#include "support/must.h"
#include "support/program_start.h"
#include "support/rest_server.h"
#include "support/temp_dir.h"
#include "support/widget_app.h"
#include "ui/simple_form_generator/gen/layout/control_renderer.h"
#include "ui/simple_form_generator/gen/pages/gen_list_page.h"
#include "ui/simple_form_generator/gen/pages/page_stack.h"
#include "ui/simple_form_generator/gen/ui/control_widget/card_list_view.h"
#include "ui/simple_form_generator/gen/ui/control_widget/text_controls.h"
#include "ui/simple_form_generator/gen/ui/shared/buttons.h"
#include "ui/simple_form_generator/gen/ui/shared/popups.h"
#include "ui/simple_form_generator/gen/ui/shared/qt_timer_host.h"

namespace neska {
namespace tools_admin_keys_test {

namespace keys = test::settings_keys;

PageStack* stackOf(MainPage& window) { return window.pageStack(); }

// The button control of that name on the page on top, else null.
ButtonControl* buttonOnTop(PageStack* pages, const char* name) {
    return pages->currentWidget() ? pages->currentWidget()->findChild<ButtonControl*>(name) : nullptr;
}

// The question shown over the window, else null.
LookPopup* question() { return qobject_cast<LookPopup*>(QApplication::activeModalWidget()); }

// The question's button captioned `caption`, reached by Tab.
bool tabToQuestionButton(const std::string& caption) {
    return keys::tabUntil([&](QWidget* w) {
        auto* b = qobject_cast<Button*>(w);
        LookPopup* shown = question();
        return b && shown && shown->isAncestorOf(b) && b->text().toStdString() == caption;
    }, 20);
}

// Tab to the button control of that name on the page on top; looked up at each step, since a page
// may be laid out again once shown.
bool tabToButton(PageStack* pages, const char* name) {
    return keys::tabUntil([&](QWidget* w) {
        ButtonControl* b = buttonOnTop(pages, name);
        return b && b->button() && keys::inside(w, b->button());
    });
}

// The administration log of a fresh local-only folder, reached from the main menu's Tools and used
// by the keyboard alone in the program's window.
class ToolsAdminKeysTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::ensureWidgetApplication(); }
    void SetUp() override { test::prepareProgramStart(); }
    void TearDown() override {
        window.reset();
        QTest::qWait(0);
        BackgroundWorker::waitAll();
        LoginService::logout();
        GenListForm::clearRegisteredAll();
    }
    PageStack* pages() const { return window->pageStack(); }
    std::string topTable() const { return test::topTableOf(pages()); }

    void openFolder(const std::string& name) {
        test::chooseLocalOnlyFolder(name, "TA");
        if (HasFatalFailure()) return;
        test::showProgramWindow(window);
        if (HasFatalFailure()) return;
        test::logInByKeys(*window, "first-Secret-1");
    }
    void openTool(const std::string& label) {
        test::openMenuEntryByKeys(pages(), "Tools");
        if (HasFatalFailure()) return;
        keys::openTile(pages(), label);
    }
    static std::int64_t addLog(int level, const std::string& message, const std::string& stackTrace = "") {
        AdminLog log;
        log.level = level;
        log.source = "C";
        log.message = message;
        log.stackTrace = stackTrace;
        log.created = DateTime::now();
        EXPECT_EQ(AdminLogLDAO::justSaveSync(log), "");
        return log.id;
    }
    static std::size_t logLines() {
        return test::must(AdminLogLDAO::getList(std::nullopt, 0, "", false, 0, 0, false)).size();
    }

    test::SandboxHome home;
    std::unique_ptr<MainPage> window;
};

// LOG warnings, errors: Down to a line, Return opens its form (message and stack trace); back,
// Tab to "Delete all", Space: Escape keeps every line; again, Tab to OK, Space: none is left.
TEST_F(ToolsAdminKeysTest, TheLogIsReadAndEmptiedByTheKeyboardAfterTheQuestion) {
    openFolder("adminlog");
    if (HasFatalFailure()) return;
    addLog(4, "disk almost full");
    addLog(5, "printer gone", "#0 print\n#1 main");

    openTool(TS::l("25^LOG warnings, errors"));
    if (HasFatalFailure()) return;
    CardListView* cards = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        cards = topTable() == GenListForms::adminLog ? keys::cardList(pages()) : nullptr;
        return cards && cards->cardModel()->cardCount() >= 2;
    }, 10000)) << topTable() << " " << keys::shownTexts(pages());
    const std::size_t depth = pages()->size();

    // The line with the stack trace, its form.
    ASSERT_TRUE(keys::tabUntil([&](QWidget* w) { return w == cards; })) << keys::focusName();
    for (int i = 0; i < 5 && keys::cardText(cards, cards->currentIndex().row()).find("printer gone") == std::string::npos; ++i)
        keys::press(Qt::Key_Down);
    ASSERT_NE(keys::cardText(cards, cards->currentIndex().row()).find("printer gone"), std::string::npos)
        << keys::cardText(cards, cards->currentIndex().row());
    keys::press(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pages()->size() == depth + 1 && test::topFormField(pages(), "stackTrace"); },
                                10000))
        << topTable() << " " << keys::shownTexts(pages());
    EXPECT_EQ(test::topFormField(pages(), "stackTrace")->control()->label, "#0 print\n#1 main");
    EXPECT_EQ(keys::editText(pages(), "message"), "printer gone");

    // Back to the list by the title bar's back button.
    QWidget* form = pages()->currentWidget();
    ASSERT_TRUE(keys::tabUntil([&](QWidget* w) { return w && w->objectName() == "back" && form->isAncestorOf(w); }))
        << keys::focusName();
    keys::press(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pages()->size() == depth && topTable() == GenListForms::adminLog; }, 10000));

    // "Delete all" asks; Escape closes the question and keeps every line.
    ASSERT_TRUE(QTest::qWaitFor([&] { return buttonOnTop(pages(), "deleteAll") != nullptr; }, 5000));
    ASSERT_TRUE(tabToButton(pages(), "deleteAll")) << keys::focusName();
    keys::press(Qt::Key_Space);
    ASSERT_TRUE(QTest::qWaitFor([] { return question() != nullptr; }, 5000));
    EXPECT_NE(keys::messageTexts().find("Delete every line of the log?"), std::string::npos) << keys::messageTexts();
    keys::press(Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([] { return question() == nullptr; }, 5000));
    QApplication::setActiveWindow(window.get());  // no window manager hands it back offscreen
    QTest::qWait(50);
    EXPECT_EQ(logLines(), 2u);

    // Again, OK this time: the log is empty and so is the list.
    ASSERT_TRUE(tabToButton(pages(), "deleteAll")) << keys::focusName();
    keys::press(Qt::Key_Space);
    ASSERT_TRUE(QTest::qWaitFor([] { return question() != nullptr; }, 5000));
    QApplication::setActiveWindow(question());
    ASSERT_TRUE(tabToQuestionButton(TS::l("377^OK"))) << keys::focusName();
    keys::press(Qt::Key_Space);
    ASSERT_TRUE(QTest::qWaitFor([] { return question() == nullptr; }, 5000));
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitFor([&] { return logLines() == 0u; }, 5000)) << logLines();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        CardListView* shown = keys::cardList(pages());
        return shown && shown->cardModel()->cardCount() == 0;
    }, 5000));
}

// --- Synchronisation of a cloud folder ---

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

// A device set up as a new user sets it up on a cloud folder whose server is the local REST test
// server; the synchronisation screen driven by the keyboard alone.
class SyncKeysTest : public ::testing::Test {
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
        user.userGroupList = "ADMIN";
        rest.seed("user", {test::RestServer::Json::parse(user.toJsonText())});
        // A folder whose first import brought no journal only imports.
        Journal sales;
        sales.sysUId = "SYS-JNL-FAC";
        sales.journalId = "FAC";
        sales.type = "CI";
        sales.name = "Sales";
        rest.seed("jnl", {test::RestServer::Json::parse(sales.toJsonText())});
        // Backup & restore is offered to a group that was granted it.
        AccessRight backup;
        backup.sysUId = "SYS-RIGHT-BACKUP";
        backup.accessRightId = MenuRights::backup;
        backup.userGroupId = "ADMIN";
        backup.canView = true;
        rest.seed("rights", {test::RestServer::Json::parse(backup.toJsonText())});
        rest.start();
        baseUrl = SessionService::baseUrl();
        SessionService::setBaseUrl(rest.baseUrl());
        TimerHost::install(std::make_shared<QtTimerHost>());
    }
    void TearDown() override {
        window.reset();
        QTest::qWait(0);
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
    std::string topTable() const { return test::topTableOf(pages()); }
    static bool nothingRuns() {
        const Result<bool> running = SynchronizationLDAO::isAnySynchronizationRunning(false);
        return running.ok() && !running.value();
    }
    static std::vector<Synchronization> runs() { return test::must(SynchronizationLDAO::getList(0, 0)); }

    test::SandboxHome home;
    test::RestServer rest;
    std::string baseUrl;
    std::unique_ptr<MainPage> window;
};

// Tools, Synchronize, Tab to "Export now", Enter: the journal saved while automatic export was off
// reaches the server, and the new export run shows on the list, succeeded.
TEST_F(SyncKeysTest, ExportNowByTheKeyboardSendsWhatWasSavedAndListsTheRun) {
    keys::setUpAsANewUser(window, {kApiUser, kApiPassword, kUser, kPassword, 'a', "acme"});
    if (HasFatalFailure()) return;
    ASSERT_TRUE(QTest::qWaitFor(&nothingRuns, 20000));
    ASSERT_EQ(Settings::save("synchronize_export_automatic", DynValue(std::int64_t{1})), "");
    Journal credit = test::must(JournalLDAO::create());
    credit.journalId = "NC";
    credit.type = "CC";
    credit.name = "Credit notes";
    credit.isToSynchronize = true;  // as a save marks it, without starting an export of its own
    ASSERT_EQ(JournalLDAO::justSaveSync(credit), "");
    ASSERT_EQ(rest.tables().live("jnl").size(), 1u);
    const std::int64_t lastRunBefore = runs().empty() ? 0 : runs().front().id;
    const auto newExport = [&]() -> std::optional<Synchronization> {
        for (const Synchronization& r : runs())
            if (r.id > lastRunBefore && r.type == 1) return r;
        return std::nullopt;
    };

    test::openMenuEntryByKeys(pages(), "Tools");
    if (HasFatalFailure()) return;
    keys::openTile(pages(), TS::l("994^Synchronize"));
    if (HasFatalFailure()) return;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return topTable() == GenListForms::synchronization && buttonOnTop(pages(), "exportNow") &&
               keys::cardList(pages());
    }, 10000)) << topTable() << " " << keys::shownTexts(pages());
    const int cardsBefore = keys::cardList(pages())->cardModel()->cardCount();

    ASSERT_TRUE(tabToButton(pages(), "exportNow")) << keys::focusName();
    keys::press(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return newExport() && nothingRuns(); }, 20000))
        << keys::shownTexts(pages()) << " " << (runs().empty() ? std::string() : SynchronizationLDAO::getText(runs().front()));
    const Synchronization run = *newExport();
    EXPECT_EQ(run.status, 2) << SynchronizationLDAO::getText(run);
    EXPECT_TRUE(run.isStartedManually);
    std::string posted;
    for (const auto& q : rest.requests())
        if (q.method == "POST") posted += q.path + " ";
    ASSERT_EQ(rest.tables().live("jnl").size(), 2u) << SynchronizationLDAO::getText(run) << " posted: " << posted;
    // The refresh timer reads the list again: the run's card comes, succeeded.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        CardListView* cards = keys::cardList(pages());
        if (!cards || cards->cardModel()->cardCount() <= cardsBefore) return false;
        for (int row = 0; row < cards->cardModel()->cardCount(); ++row)
            if (cards->cardModel()->cardAt(row) && cards->cardModel()->cardAt(row)->objectId == run.id) return true;
        return false;
    }, 10000)) << keys::shownTexts(pages());
}

// Backup & restore, which Tools offers in a cloud folder only; its login opens no object database:
// the form says so under the size, and Backup and Reset pressed by the keyboard answer that text,
// asking nothing and changing no setting.
TEST_F(SyncKeysTest, TheBackupScreenWithoutObjectDatabaseSaysSoByTheKeyboard) {
    keys::setUpAsANewUser(window, {kApiUser, kApiPassword, kUser, kPassword, 'a', "acme"});
    if (HasFatalFailure()) return;
    ASSERT_TRUE(QTest::qWaitFor(&nothingRuns, 20000));
    test::openMenuEntryByKeys(pages(), "Tools");
    if (HasFatalFailure()) return;
    keys::openTile(pages(), TS::l("993^Backup & restore"));
    if (HasFatalFailure()) return;
    const std::string notOpen = SyncAndStoreService::notOpenedText();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return topTable() == GenListForms::dbBackupRestore && test::topFormField(pages(), "notOpen") &&
               buttonOnTop(pages(), "backup");
    }, 10000)) << topTable() << " " << keys::shownTexts(pages());
    EXPECT_NE(keys::shownTexts(pages()).find(notOpen), std::string::npos) << keys::shownTexts(pages());
    const DynValue exportBefore = Settings::get("synchronize_export_automatic");

    for (const char* name : {"backup", "reset"}) {
        ASSERT_TRUE(tabToButton(pages(), name)) << name << ": " << keys::focusName();
        keys::press(Qt::Key_Space);
        // The answer comes as a message with its OK alone: nothing is asked.
        ASSERT_TRUE(QTest::qWaitFor([&] { return keys::messageTexts().find(notOpen) != std::string::npos; }, 5000))
            << name << ": " << keys::shownTexts(pages());
        std::vector<std::string> captions;
        for (Button* b : question()->findChildren<Button*>()) captions.push_back(b->text().toStdString());
        EXPECT_EQ(captions, std::vector<std::string>{"OK"}) << name;
        QApplication::setActiveWindow(question());
        keys::press(Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([] { return question() == nullptr; }, 5000)) << name;
        QApplication::setActiveWindow(window.get());
        EXPECT_EQ(topTable(), GenListForms::dbBackupRestore) << name;
    }
    EXPECT_EQ(Settings::get("synchronize_export_automatic"), exportBefore);
}

}  // namespace tools_admin_keys_test
}  // namespace neska
