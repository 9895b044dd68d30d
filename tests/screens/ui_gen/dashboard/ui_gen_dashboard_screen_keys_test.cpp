/*
 * Runs the whole program window over a local folder with three invoices and drives the dashboard
 * through focus and key presses, from the first login to the refreshed figures. The folder, the
 * folder list and the last used name are written before the window is shown, because the program
 * reads them as it starts. The worker computes away from the page, so the test polls the cells by
 * name until the figures arrive. It then waits for the worker and compares the stored figures with
 * what the screen showed.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "app/main/app_start.h"
#include "app/main/main_page.h"
#include "base/services/background_worker.h"
#include "base/services/session_service.h"
#include "base/services/shared_pref.h"
#include "base/services/timer_host.h"
#include "base/tools/date_time.h"
#include "base/tools/dyn_value.h"
#include "logic/services/login_service.h"
#include "logic/services/settings_service.h"
#include "model/om_api/doc.h"
#include "model/om_api/journal.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/ui_gen/dashboard/stat_dash_board.h"
#include "screens/ui_gen/dashboard/ui_gen_dashboard.h"
#include "store/dao_client/cloud_db_access_ldao.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_sqlite/table_sdaos.h"
#include "store/services/sqlite_service.h"
#include "support/program_start.h"
#include "support/temp_dir.h"
#include "support/widget_app.h"
#include "screens/ui_gen/shop_day_keys/window_keys.h"
#include "ui/simple_form_generator/gen/layout/control_renderer.h"
#include "ui/simple_form_generator/gen/pages/page_stack.h"
#include "ui/simple_form_generator/gen/ui/shared/qt_timer_host.h"

namespace neska {
namespace {

QWidget* dashFocused() { return QApplication::focusWidget(); }

// Focus may sit on a widget nested in the renderer, so a descendant counts as well as the renderer
// itself. Null on either side gives false, which lets a poll run while nothing has focus or the
// field is not there.
bool dashInside(QWidget* w, ControlRenderer* r) { return w && r && (w == r || r->isAncestorOf(w)); }

// A back-office user of a local-only folder that holds three invoices, in the program's window.
class DashboardKeysTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::ensureWidgetApplication(); }
    // The program's start installs the window's timers; the dashboard's figures come in on them.
    void SetUp() override {
        test::prepareProgramStart();
        TimerHost::install(std::make_shared<QtTimerHost>());
    }
    void TearDown() override {
        // The window goes first, while the timer host and the worker still exist. The jobs then
        // finish, the host is removed, and qWait(0) lets queued events run before the login and
        // the registered forms are cleared.
        window.reset();
        BackgroundWorker::waitAll();
        TimerHost::install(nullptr);
        QTest::qWait(0);
        LoginService::logout();
        GenListForm::clearRegisteredAll();
    }

    PageStack* pages() const { return window->pageStack(); }
    ControlRenderer* field(const std::string& name) const { return test::topFormField(pages(), name); }
    std::string topTable() const { return test::topTableOf(pages()); }
    // What a cell of the turnover table shows.
    std::string cell(const std::string& name) const {
        ControlRenderer* r = field(name);
        // The two marker texts keep a missing field and a field without an edit apart from a cell
        // that is really empty, which gives "".
        if (!r) return "<none>";
        auto* edit = r->findChild<QLineEdit*>();
        return edit ? edit->text().toStdString() : "<no edit>";
    }

    // The folder made before the first login, with its invoices: 2025 holds 1,000 and 250.
    static void folderWithInvoices(const char* dbName) {
        // A failed ASSERT leaves this function alone, so the caller has to check HasFatalFailure()
        // before it goes on.
        ASSERT_TRUE(SqliteService::open(dbName)) << SqliteService::lastError;
        Journal j;
        j.journalId = "VF";
        j.name = "Invoices";
        j.type = "CI";
        j.sysUId = "uid-dk-VF";
        ASSERT_EQ(JournalLDAO::justSaveSync(j), "");
        int n = 0;
        const double bases[] = {800.0, 1000.0, 250.0};
        for (const DateTime& date : {DateTime::local(2024, 5, 2, 10, 0), DateTime::local(2025, 1, 10, 10, 0),
                                     DateTime::local(2025, 2, 3, 10, 0)}) {
            Doc d;
            d.totalBaseAmounts = {bases[n]};
            // The amount above is read with the old n and the id takes the new one: the first
            // round pairs 800 with DK1 and number 1.
            d.docId = "DK" + std::to_string(++n);
            d.sysUId = "uid-dk-" + std::to_string(n);
            d.journalId = "VF";
            d.journalType = "CI";
            d.number = n;
            d.date = date;
            ASSERT_EQ(DocLDAO::justSaveSync(d), "");
        }
        SqliteService::close();
    }

    // Declared before the window, so it is destroyed after it.
    test::SandboxHome home;
    std::unique_ptr<MainPage> window;
};

TEST_F(DashboardKeysTest, ABackOfficeUserLandsOnTheDashboardAndRefreshesItByTheKeyboard) {
    CloudDbAccess folder;
    folder.dbType = "local-only";
    folder.dbName = "dash";
    folder.dbToken = "local";
    folder.prefixId = "DK";
    SessionService::setCloudDbAccess(folder);
    folderWithInvoices("dash");
    if (HasFatalFailure()) return;
    ASSERT_EQ(CloudDbAccessLDAO::saveListLocal({folder}), "");
    ASSERT_EQ(SharedPref::set("lastDb", "dash"), "");
    test::showProgramWindow(window);
    if (HasFatalFailure()) return;
    test::logInByKeys(*window, "first-Secret-1");
    if (HasFatalFailure()) return;

    // Not computed yet: the years are there, their cells empty.
    ASSERT_TRUE(QTest::qWaitFor([&] { return field("to.2025") != nullptr; }, 5000));
    EXPECT_EQ(cell("year2024"), "2024");
    EXPECT_EQ(cell("to.2025"), "");

    // Refresh, by the keyboard: the worker computes the figures and the timer brings them in.
    ControlRenderer* refresh = field("btnRefresh");
    ASSERT_TRUE(refresh && refresh->focusTarget());
    refresh->focusTarget()->setFocus(Qt::TabFocusReason);
    // The button is looked up again on each poll, so a page rebuilt in the meantime does not leave
    // the test with an old pointer.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dashInside(dashFocused(), field("btnRefresh")); }, 2000));
    QTest::keyClick(dashFocused(), Qt::Key_Space);
    ASSERT_TRUE(QTest::qWaitFor([&] { return cell("to.2025") == "1.250"; }, 5000)) << cell("to.2025");
    EXPECT_EQ(cell("to.2024"), "800");
    // The year to date runs to today's day of the year: the 2025 invoices of 10 January and 3 February.
    const DateTime now = DateTime::now();
    const int dayOfYear = now.month() * 100 + now.day();
    // Month * 100 + day keeps dates in order: 3 February is 203 and 10 January is 110. A run on 15
    // January (115) expects the first invoice alone, one on 5 January (105) an empty cell.
    EXPECT_EQ(cell("ytd.2025"), dayOfYear >= 203 ? "1.250" : dayOfYear >= 110 ? "1.000" : "");
    EXPECT_EQ(cell("currency"), "€");
    BackgroundWorker::waitAll();
    const StatDashBoard done = UiGenDashboard::getStat(0, 0);
    EXPECT_TRUE(done.dateLastCompute.has_value());
    EXPECT_EQ(done.listTO, (std::vector<double>{800.0, 1250.0}));
    // The computation took the change that Refresh marked.
    EXPECT_FALSE(SettingsService::getSettingIsolateSync("no_cache_doc_updated", DynValue(true)).asBool());
}

}  // namespace
}  // namespace neska
