/*
 * Drives the program's main window with simulated key presses: one test sends two of three
 * invoices over Peppol, the other opens the import of received documents from two places. Two
 * local servers answer the program, one for its REST calls and one as the access point that
 * records what is posted to it. SetUp fills the folder, the settings and the package before logIn
 * builds the window from them. The tests then poll the page stack, the stored documents and the
 * posted list, since the program does its work while events are processed. TearDown takes the
 * window down first and then the process-wide hooks it ran on.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QToolButton>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <variant>
#include <vector>

#include "app/main/app_start.h"
#include "app/main/main_page.h"
#include "base/services/background_worker.h"
#include "base/services/session_service.h"
#include "base/services/shared_pref.h"
#include "base/services/timer_host.h"
#include "base/services/translation_service.h"
#include "base/tools/date_time.h"
#include "base/tools/dyn_value.h"
#include "base/tools/pause.h"
#include "logic/business_logic/start_up/tasks_start_up.h"
#include "logic/services/login_service.h"
#include "logic/services/settings/settings_company.h"
#include "model/om_api/doc.h"
#include "model/om_api/third_party.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/simple_form_generator/gen_form_arguments.h"
#include "screens/ui_gen/dashboard/ui_gen_dashboard.h"
#include "screens/ui_gen/doc/ui_gen_doc_select.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "screens/ui_gen/menu/register_menus.h"
#include "screens/ui_gen/menu/ui_menu_tools.h"
#include "screens/ui_gen/register/register_gen_list_form.h"
#include "screens/ui_gen/shop_day_keys/settings_keys.h"
#include "screens/ui_gen/shop_day_keys/window_keys.h"
#include "store/dao_client/bridge/dbf_bridge_fixture.h"
#include "store/dao_client/cloud_db_access_ldao.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/lookup_table_ldao.h"
#include "store/dao_sqlite/doc_sdao.h"
#include "store/services/sqlite_service.h"
#include "support/access_point_server.h"
#include "support/must.h"
#include "support/peppol_send_fixture.h"
#include "support/rest_server.h"
#include "support/widget_app.h"
#include "ui/simple_form_generator/gen/layout/control_renderer.h"
#include "ui/simple_form_generator/gen/pages/gen_list_page.h"
#include "ui/simple_form_generator/gen/pages/gen_page.h"
#include "ui/simple_form_generator/gen/pages/page_stack.h"
#include "ui/simple_form_generator/gen/ui/control_widget/card_list_view.h"
#include "ui/simple_form_generator/gen/ui/shared/app_scaffold.h"
#include "ui/simple_form_generator/gen/ui/shared/qt_timer_host.h"

namespace neska {
namespace peppol_send_keys_test {

using Fixture = test::PeppolSendFixture;
using Outbound = test::AccessPointServer::Outbound;
using test::DbfTestRow;

QWidget* sendFocused() { return QApplication::focusWidget(); }

// Focus often sits on a child of the control looked for, so descendants count too. A null on
// either side gives false, which lets callers pass a missing focus or field unchecked.
bool sendInside(QWidget* w, QWidget* r) { return w && r && (w == r || r->isAncestorOf(w)); }

void sendPress(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // Without a focused widget the key is dropped, so a lost focus shows up as a failed wait or
    // assertion in the test and not as a crash here.
    if (!sendFocused()) return;
    QTest::keyClick(sendFocused(), key, modifiers);
    // Handles what the key set off, such as a focus change, before the caller looks at the result.
    QApplication::processEvents();
}

// Tab (Shift+Tab when back), at most `times` times, until the focus is where `reached` says.
bool sendTabUntil(const std::function<bool(QWidget*)>& reached, bool back = false, int times = 40) {
    // The check comes before the key: a focus already in place costs no Tab, and a target three
    // stops away takes three presses, the fourth check ending the loop.
    for (int i = 0; i < times && !reached(sendFocused()); ++i)
        sendPress(Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier);
    // Asked again because the loop may have ended by its count, right after a last press that did
    // reach the target.
    return reached(sendFocused());
}

// A folder bridged to its DBF package with three invoices to send over Peppol to a customer the
// local access point knows; the sending of two of them through the program's window,
// all by the keyboard.
class PeppolSendKeysTest : public test::DbfBridgeTest {
protected:
    static constexpr const char* kUser = "CLERK";
    static constexpr const char* kPassword = "send-Secret-1";

    // Qt needs a QApplication before the first widget is made.
    static void SetUpTestSuite() { test::ensureWidgetApplication(); }
    void SetUp() override {
        DbfBridgeTest::SetUp();
        // The run's worker fetches its own credentials from the maker's server.
        accessPoint.serveCredentials(rest);
        // The same two words return below as dbToken and dbName of the saved access, so change
        // them together.
        rest.setExpectedAccess("local", "acme");
        rest.start();
        SessionService::setBaseUrl(rest.baseUrl());
        accessPoint.start();
        // The kind changes midway: the settings, the table ids and the customer's reference are
        // made under "local-only", the journal and the invoices under "peppol". A line moved
        // across the switch runs under the other kind.
        setFolderKind("local-only");
        Fixture::prepareFolder();
        setSetting("COMPANY_PEPPOL_START_DATE", DynValue(DateTime::local(2025, 1, 1)), true);
        setSetting(SettingsCompany::keyPeppolEnvironment(), DynValue("integration"), true);
        // Both ids go into the package's "codes" rows further down, so that folder and package
        // agree on them. They are read here, before the database is closed.
        const int64_t vat = test::must(LookupTableLDAO::getTableIdSync("VAT", false));
        const int64_t currency = test::must(LookupTableLDAO::getTableIdSync("CURRENCY", false));
        const std::string known = Fixture::reference(Fixture::customer("C1"));
        setFolderKind("peppol");
        Fixture::journal("FAC", "CI");
        // The sending test waits for exactly three cards, so another number here changes its
        // count.
        for (const int number : {1, 2, 3}) {
            Doc d = Fixture::document("FAC", "CI", "C1", number);
            d.isToSendToPeppol = true;
            // Saving answers an error text, and an empty one means success. A failed assertion
            // leaves SetUp and skips the test's body, but TearDown still runs.
            ASSERT_EQ(DocLDAO::justSaveSync(d), "");
        }
        // Closed so that the program's own login starts without a database left open by the
        // preparation.
        SqliteService::close();

        // What the program sets up before its window opens; the access point's credentials stay
        // in the secure store the local server filled.
        ASSERT_EQ(SharedPref::init(), "");
        CloudDbAccessLDAO::init();
        SessionService::setVersion("1.0.0", "43");
        // Clearing comes first, so that forms registered earlier in the process do not stay beside
        // the common ones.
        GenListForm::clearRegisteredAll();
        RegisterGenListForm::common();
        registerMenus();
        CloudDbAccess access;
        access.dbType = "peppol";
        access.dbName = "acme";
        access.dbToken = "local";
        access.prefixId = "AC";
        ASSERT_EQ(CloudDbAccessLDAO::saveListLocal({access}), "");
        // Names the access saved just above by its dbName. logIn expects the program to start on
        // "/login" with it.
        ASSERT_EQ(SharedPref::set("lastDb", "acme"), "");
        // What the login reads from the package: its codes and journals.
        pkg.rows("codes", {DbfTestRow{{"tableid", 1.0}, {"name", std::string("PARAM")}},
                           DbfTestRow{{"tableid", static_cast<double>(vat)}, {"name", std::string("VAT")}},
                           DbfTestRow{{"tableid", static_cast<double>(currency)}, {"name", std::string("CURRENCY")}}});
        // The journal FAC of type CI and the customer C1 below are those of the three invoices, so
        // the package matches the folder.
        pkg.rows("jnl", {DbfTestRow{{"jnl", std::string("FAC")}, {"type", std::string("CI")}}});
        pkg.rows("cust", {DbfTestRow{{"custid", std::string("C1")}, {"groupid", std::string("C1")},
                                     {"name", std::string("Client C1")}, {"vat", std::string("BE0876543270")},
                                     {"vatcountry", std::string("BE")}, {"adrstreet", std::string("Main street 1")},
                                     {"adrzip", std::string("1000")}, {"adrcity", std::string("City")},
                                     {"adrcountry", std::string("BE")}, {"email", std::string("buyer@C1.test")}}});

        accessPoint.addSupplier("SUP-1");
        // The receiver is the reference of C1, the customer on the invoices.
        accessPoint.setReceiver(known, {"BIS3"});
        // The state answered for a sent document. The test sees its effect when
        // peppolTechnicalStatus leaves 0.
        accessPoint.setSentState(Outbound{.technicalStatus = "created"});
        TasksStartUp::registerAll();
        TimerHost::install(std::make_shared<QtTimerHost>());
        // The wait for the access point's processing passes at once.
        Pause::setForTest([](int64_t) {});
    }
    void TearDown() override {
        // The window goes first, while the timers, forms and servers it may still use are in
        // place. The zero wait then lets pending events and deferred deletions run.
        window.reset();
        QTest::qWait(0);
        // Background work has to end before the logout and before the access point stops, or it
        // could run on without them.
        BackgroundWorker::waitAll();
        LoginService::logout();
        GenListForm::clearRegisteredAll();
        TimerHost::install(nullptr);
        Pause::setForTest(nullptr);
        accessPoint.stop();
        // The base's TearDown is handed an open database, whether or not the program left it
        // closed.
        if (!SqliteService::isOpen()) ASSERT_TRUE(SqliteService::open("acme")) << SqliteService::lastError;
        DbfBridgeTest::TearDown();
    }

    // Valid once logIn has made the window; the helpers below rest on it too.
    PageStack* pages() const { return window->pageStack(); }
    std::string topTable() const { return test::topTableOf(pages()); }
    ControlRenderer* field(const std::string& name) const { return test::topFormField(pages(), name); }
    // Null while another kind of page is on top, so waits can poll it during a page change. Ask
    // again after a change instead of keeping the pointer.
    CardListView* cardList() const {
        auto* page = qobject_cast<GenListPage*>(pages()->currentWidget());
        return page ? page->findChild<CardListView*>() : nullptr;
    }
    // Searches the whole page on top, not just its form fields, and takes the first control of
    // that field name; null if there is none.
    ControlRenderer* header(const std::string& name) const {
        for (ControlRenderer* r : pages()->currentWidget()->findChildren<ControlRenderer*>())
            if (r->control() && r->control()->fieldName == name) return r;
        return nullptr;
    }
    // Needs a list on top, as cardList() is not checked here. The card's role data is the
    // document's id, which stored() takes.
    std::int64_t idAt(int row) const {
        return cardList()->cardModel()->index(row).data(CardListModel::CardRole).toLongLong();
    }
    // Reads the database afresh at each call, so a polling wait sees what the program has written
    // meanwhile. An unknown id gives an empty Doc.
    static Doc stored(std::int64_t id) { return test::must(DocLDAO::getSync(id)).value_or(Doc{}); }
    std::vector<std::string> cardTexts() const {
        std::vector<std::string> texts;
        CardListView* view = cardList();
        if (!view) return texts;
        for (int row = 0; row < view->cardModel()->cardCount(); ++row)
            texts.push_back(view->cardModel()->index(row).data().toString().toStdString());
        return texts;
    }

    // A failed assertion returns from this helper alone, so callers must check HasFatalFailure()
    // before going on.
    void logIn() {
        InitAppResult init = initAppData();
        ASSERT_TRUE(init.data) << init.error;
        ASSERT_EQ(init.data->initialRoute, "/login");
        window = std::make_unique<MainPage>(*init.data);
        window->resize(1280, 900);
        window->show();
        // Qt reports a focus widget for the active window, and the key helpers do nothing without
        // one.
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        for (const auto& [name, text] : {std::tuple{"userName", kUser}, std::tuple{"password", kPassword}}) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return field(name) && field(name)->focusTarget(); }, 10000)) << name;
            field(name)->focusTarget()->setFocus(Qt::TabFocusReason);
            // Selects what the field already holds, so the typed text replaces it instead of being
            // added to it.
            QTest::keyClick(sendFocused(), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(sendFocused(), text);
        }
        sendPress(Qt::Key_Return);
        // A stack of one page means the login page is gone, not merely covered by the dashboard.
        const auto landed = [&] { return pages()->size() == 1u && topTable() == "Dashboard"; };
        // Either outcome ends this wait: the dashboard, or a question standing before it. Return
        // answers the question, and the second wait then insists on the dashboard.
        ASSERT_TRUE(QTest::qWaitFor([&] { return landed() || QApplication::activeModalWidget(); }, 20000)) << topTable();
        if (QWidget* question = QApplication::activeModalWidget())
            QTest::keyClick(sendFocused() ? sendFocused() : question, Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor(landed, 20000)) << topTable();
    }

    test::RestServer rest;
    test::AccessPointServer accessPoint;
    // Null until logIn. Declared after the servers, so it would be destroyed before them even
    // without the reset in TearDown.
    std::unique_ptr<MainPage> window;
};

TEST_F(PeppolSendKeysTest, TwoTickedInvoicesAreSentFromTheListAndShowTheirNewStates) {
    logIn();
    if (HasFatalFailure()) return;
    test::openMenuEntryByKeys(pages(), TS::l("980^Send new documents to Peppol"));
    if (HasFatalFailure()) return;
    ASSERT_TRUE(QTest::qWaitFor([&] { return cardList() && cardList()->cardModel()->cardCount() == 3; }, 10000))
        << topTable();
    // Taken with all three cards shown. Entries 0 and 1 are compared at the end with the two cards
    // left by the filter, which works because the first two rows are the ticked ones.
    const std::vector<std::string> before = cardTexts();

    // Into the cards, Space on the first two: their ticks.
    ASSERT_TRUE(sendTabUntil([&](QWidget* w) { return w == cardList(); })) << "the cards were not reached by Tab";
    // Space acts on the current card, so focus on the list is not enough: row 0 must be current
    // first.
    ASSERT_TRUE(QTest::qWaitFor([&] { return cardList()->currentIndex().row() == 0; }, 5000));
    // The ids are kept now because the filter later leaves two rows, and row 2 no longer exists
    // then.
    const std::int64_t first = idAt(0);
    const std::int64_t second = idAt(1);
    const std::int64_t third = idAt(2);
    sendPress(Qt::Key_Space);
    // Waits for the tick in the database, not on the card, before the next key moves on.
    ASSERT_TRUE(QTest::qWaitFor([&] { return stored(first).isSelected; }, 5000));
    sendPress(Qt::Key_Down);
    sendPress(Qt::Key_Space);
    ASSERT_TRUE(QTest::qWaitFor([&] { return stored(second).isSelected; }, 5000));
    // Shows that Down moved a single row and that no tick spilled over to the last invoice.
    EXPECT_FALSE(stored(third).isSelected);

    // Show selected only, by Space on its switch: the two ticked ones stay.
    ControlRenderer* selectedOnly = header(UiGenDocSelect::kShowSelectedOnly);
    ASSERT_NE(selectedOnly, nullptr);
    // The switch comes before the cards in the tab order, hence backwards.
    ASSERT_TRUE(sendTabUntil([&](QWidget* w) { return sendInside(w, selectedOnly); }, true))
        << "no switch reached by Shift+Tab";
    sendPress(Qt::Key_Space);
    ASSERT_TRUE(QTest::qWaitFor([&] { return cardList() && cardList()->cardModel()->cardCount() == 2; }, 10000));

    // The action's button, Enter: the launcher; Start, and back once the run has ended.
    ControlRenderer* action = header(UiGenDocSelect::kBtnAction);
    ASSERT_NE(action, nullptr);
    ASSERT_TRUE(sendTabUntil([&](QWidget* w) { return sendInside(w, action); })) << "no action button reached by Tab";
    sendPress(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return topTable() == GenListForms::baseBL && field("base.start"); }, 10000))
        << topTable();
    ASSERT_TRUE(sendTabUntil([&](QWidget* w) { return sendInside(w, field("base.start")); }));
    sendPress(Qt::Key_Return);
    // Used in failure messages: a step "Send" with a status "1/2" would read "Send | 1/2 | ". A
    // field not on the page is left out.
    const auto launcherText = [&] {
        std::string text;
        for (const char* name : {"base.step", "base.status"})
            if (ControlRenderer* r = field(name); r && r->control()) text += valueText(r->control()->value) + " | ";
        return text;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return accessPoint.posted().size() == 2u; }, 30000)) << launcherText();
    // Sent, then checked: each takes its state from the access point.
    const auto sentAndChecked = [&](std::int64_t id) {
        // One read serves both checks, so the status and the date belong to the same stored
        // version.
        const Doc d = stored(id);
        return d.peppolTechnicalStatus != 0 && d.dateSentToPeppol.has_value();
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return sentAndChecked(first) && sentAndChecked(second); }, 30000))
        << launcherText();
    // The documents can be complete before the run is, so the test leaves the launcher only when
    // Start is visible again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return field("base.start") && field("base.start")->isVisible(); }, 30000))
        << "the run did not end";
    auto* page = qobject_cast<GenPage*>(pages()->currentWidget());
    ASSERT_NE(page, nullptr);
    auto* back = page->scaffold()->titleBar()->findChild<QToolButton*>("back");
    ASSERT_NE(back, nullptr);
    back->setFocus(Qt::TabFocusReason);
    sendPress(Qt::Key_Return);

    // The list again, its two cards read anew with their states.
    ASSERT_TRUE(QTest::qWaitFor([&] { return cardList() && cardList()->cardModel()->cardCount() == 2; }, 10000));
    // The size is checked before indexing, as the list may be empty while it is read anew. Both
    // texts must differ: with "A", "B" before, "A sent", "B" keeps waiting.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const std::vector<std::string> now = cardTexts();
        return now.size() == 2u && now[0] != before[0] && now[1] != before[1];
    }, 10000)) << before[0] << " / " << (cardTexts().empty() ? "" : cardTexts()[0]);
    EXPECT_EQ(stored(third).peppolTechnicalStatus, 0) << "the unticked one stays";
}

// The import of received Peppol documents opens from the DBF menu, beside the sending, and from
// the dashboard's Peppol block: the task's launcher each time.
TEST_F(PeppolSendKeysTest, TheImportOfReceivedDocumentsOpensFromTheMenuAndTheDashboard) {
    logIn();
    if (HasFatalFailure()) return;
    const auto launcherOfImport = [&] {
        // The sending opens the same launcher table, so the table name alone would not tell which
        // task is shown. The parent table in the page's arguments does.
        if (topTable() != GenListForms::baseBL || !field("base.start")) return false;
        // Gives null when the page was opened with another kind of arguments, which counts as not
        // yet there.
        const auto* form = std::get_if<GenFormArguments>(&pages()->top()->settings.arguments);
        return form && form->parentTableName == UiMenuTools::kImportPeppol;
    };
    test::openMenuEntryByKeys(pages(), "Import documents from Peppol");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(QTest::qWaitFor(launcherOfImport, 10000)) << topTable();
    auto* page = qobject_cast<GenPage*>(pages()->currentWidget());
    ASSERT_NE(page, nullptr);
    auto* back = page->scaffold()->titleBar()->findChild<QToolButton*>("back");
    ASSERT_NE(back, nullptr);
    back->setFocus(Qt::TabFocusReason);
    sendPress(Qt::Key_Return);
    // The launcher must be gone before the second way in is tried, or the last wait would be met
    // by the page left from the first.
    ASSERT_TRUE(QTest::qWaitFor([&] { return pages()->size() == 1u && topTable() == "Dashboard"; }, 10000)) << topTable();

    test::settings_keys::pressButton(pages(), UiGenDashboard::kDashImportPeppolButton);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(QTest::qWaitFor(launcherOfImport, 10000)) << topTable();
}

}  // namespace peppol_send_keys_test
}  // namespace neska
