/*
 * Runs the sales report end to end: it seeds a database folder, works the real main window with
 * key events and reads the exported PDF back as text. The fixture owns the window and a sandbox
 * directory; SetUp installs process-wide hooks and TearDown removes them, so the two must stay
 * matched. A test calls prepareShop first and logIn second, because the window needs the stored
 * user and data. After that each step waits until a widget is there before it sends a key, since
 * pages, pop-ups and the report run appear asynchronously. The two tickets have different totals,
 * which lets the PDF show whether the journal filter worked.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QProcess>
#include <QTest>
#include <QUrl>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "app/main/app_start.h"
#include "app/main/main_page.h"
#include "app/wiring/app_hooks.h"
#include "base/services/background_worker.h"
#include "base/services/session_service.h"
#include "base/services/timer_host.h"
#include "base/tools/date_time.h"
#include "logic/business_logic/start_up/tasks_start_up.h"
#include "logic/services/login_service.h"
#include "logic/services/use.h"
#include "model/om_api/doc.h"
#include "model/om_api/doc_payment.h"
#include "model/om_api/doc_row.h"
#include "model/om_api/item.h"
#include "model/om_api/journal.h"
#include "model/om_api/lookup_code.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "screens/ui_gen/shop_day_keys/window_keys.h"
#include "store/dao_client/cloud_db_access_ldao.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/doc_payment_ldao.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/local_db_only.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/dao_client/lookup_codes/payment_mode_ldao.h"
#include "store/services/sqlite_service.h"
#include "support/program_start.h"
#include "support/temp_dir.h"
#include "support/widget_app.h"
#include "ui/simple_form_generator/gen/layout/control_renderer.h"
#include "ui/simple_form_generator/gen/layout/form_layout_widget.h"
#include "ui/simple_form_generator/gen/pages/gen_form_page.h"
#include "ui/simple_form_generator/gen/pages/gen_page.h"
#include "ui/simple_form_generator/gen/pages/page_stack.h"
#include "ui/simple_form_generator/gen/ui/control_widget/export_sheet_widget.h"
#include "ui/simple_form_generator/gen/ui/control_widget/popup_form.h"
#include "ui/simple_form_generator/gen/ui/control_widget/sheet_viewer.h"
#include "ui/simple_form_generator/gen/ui/shared/buttons.h"
#include "ui/simple_form_generator/gen/ui/shared/qt_timer_host.h"

namespace neska {
namespace pos_sales_keys_test {

QWidget* salesFocused() { return QApplication::focusWidget(); }

// Focus usually lands on an inner editor or button, so a control counts as reached when the
// focused widget is the control or lies below it. Either pointer may be null, which gives false.
// Qt's isAncestorOf stops at window borders: a widget in a pop-up dialog is not inside the field
// that opened it.
bool salesInside(QWidget* w, QWidget* r) { return w && r && (w == r || r->isAncestorOf(w)); }

// Without a focused widget the key is dropped, and the caller's next wait or assertion reports the
// failure. Events are processed at once so that the focus change is visible to the next check.
void salesPress(Qt::Key key) {
    if (!salesFocused()) return;
    QTest::keyClick(salesFocused(), key);
    QApplication::processEvents();
}

// Tab, at most `times` times, until the focus is where `reached` says.
bool tabUntil(const std::function<bool(QWidget*)>& reached, int times = 40) {
    // The condition is tested before each key, so no Tab is sent when the focus is already there.
    // With times = 10 the loop sends ten Tabs at most, and the return line still judges where the
    // tenth one landed.
    for (int i = 0; i < times && !reached(salesFocused()); ++i) salesPress(Qt::Key_Tab);
    return reached(salesFocused());
}

// The day's sales report of a shop through the program's window: a back-office user opens
// "POS sales" from the reports menu, chooses the till's journal, starts the run, and exports the
// sheet to PDF, all by the keyboard.
class PosSalesKeysTest : public ::testing::Test {
protected:
    static constexpr const char* kUser = "MANAGER";
    static constexpr const char* kPassword = "shop-Secret-1";

    static void SetUpTestSuite() { test::ensureWidgetApplication(); }
    // The sandbox home is a member, so it exists before this runs. The data and the window are
    // left to the test, which calls prepareShop and logIn itself.
    void SetUp() override {
        test::prepareProgramStart();
        if (HasFatalFailure()) return;
        // What the program does at its start: the tasks, and the timers of the window.
        TasksStartUp::registerAll();
        TimerHost::install(std::make_shared<QtTimerHost>());
        // The system's viewer that an export opens is outside the window.
        NeskaSheetViewerWidget::services().openUrl = [this](const QUrl& url) {
            opened.push_back(url.toLocalFile().toStdString());
            return true;
        };
    }
    void TearDown() override {
        // The window goes first, while the services its widgets use are still installed. The zero
        // wait then lets Qt carry out deferred deletions, and only after the background work has
        // ended are the session, the registered forms and the timers taken away.
        window.reset();
        QTest::qWait(0);
        BackgroundWorker::waitAll();
        LoginService::logout();
        GenListForm::clearRegisteredAll();
        NeskaSheetViewerWidget::services() = NeskaSheetViewerWidget::defaultServices();
        TimerHost::install(nullptr);
    }

    // A fresh local-only folder with its user, and what the shop wrote in it before today's
    // report: two till journals, cash and card, two items, one ticket in each till today.
    void prepareShop() {
        test::chooseLocalOnlyFolder("shop", "SH");
        if (HasFatalFailure()) return;
        SessionService::setCloudDbAccess(CloudDbAccessLDAO::getByDbNameLocal("shop"));
        SessionService::setSqlite(true);
        ASSERT_TRUE(SqliteService::open("shop")) << SqliteService::lastError;
        AppHooks::install();
        ASSERT_EQ(LocalDbOnly::initializeLocalDb(), "");
        auto [user, e] = LocalDbOnly::createUser(kUser, kPassword);
        ASSERT_TRUE(user) << e;
        // The save calls return an error text, and an empty one means success; comparing with ""
        // prints the reason when a step fails.
        ASSERT_EQ(Use::saveSync("PAY", true), "");
        // Two journals of the same type and settings, so that only the choice made in the pop-up
        // can separate their sales.
        for (const auto& [id, name] : {std::tuple{"TILL", "Till"}, std::tuple{"STALL", "Market stall"}}) {
            Journal j;
            j.journalId = id;
            j.name = name;
            j.names = {name};
            j.type = "CD";
            j.isVatIncluded = true;
            j.isInputPayment = true;
            j.sysUId = std::string("uid-sales-keys-") + id;
            ASSERT_EQ(JournalLDAO::justSaveSync(j), "");
        }
        for (const auto& [code, name, order] : {std::tuple{"CASH", "Cash", 1.0}, std::tuple{"CARD", "Card", 2.0}}) {
            LookupCode c = LookupCodeLDAO::create();
            c.code = code;
            c.valueAlphas = {code, name};
            c.valueNumerics = {order};
            ASSERT_EQ(LookupCodeLDAO("PAYMODE").save(c), "");
        }
        // Drops the payment modes held in memory once both codes are stored, so that a set from
        // before them is not used further.
        PaymentModeLDAO::paymentModes().reset();
        for (const auto& [id, price] : {std::tuple{"MUG", 12.10}, std::tuple{"VASE", 30.25}}) {
            Item i;
            i.itemId = id;
            i.names = {id};
            i.finalPrice = price;
            // The final price includes 21 % VAT, the sale price does not: 12.10 / 1.21 = 10.00 for
            // the mug and 30.25 / 1.21 = 25.00 for the vase.
            i.salePrice = price / 1.21;
            i.purchasePrice = price / 2;
            i.sysUId = std::string("uid-sales-keys-") + id;
            ASSERT_EQ(ItemLDAO::justSaveSync(i), "");
        }
        // The till sold three mugs (one at a discount), paid in cash and by card; the stall a vase.
        ticket("TILL", 10, {{"MUG", 3, 34.20}}, {{"CASH", 20}, {"CARD", 14.20}});
        // The vase's 30.25 occurs in no other ticket or price, so finding it in the PDF would
        // prove that the stall's sale got in.
        ticket("STALL", 11, {{"VASE", 1, 30.25}}, {{"CASH", 30.25}});
        // Ends the session used for seeding, since logIn expects the program to start on its login
        // page.
        LoginService::logout();
    }
    // Writes one sale dated today at the given hour, with its rows and payments. Row amounts are
    // totals for the line, VAT included, not unit prices: three mugs at 34.20, not 34.20 each. The
    // payments should add up to the rows, as 20 + 14.20 = 34.20 does; nothing here checks it.
    static void ticket(const char* journal, int hour, const std::vector<std::tuple<const char*, double, double>>& rows,
                       const std::vector<std::tuple<const char*, double>>& payments) {
        // Static, so the count goes on across calls and fixtures in one process: the first ticket
        // is SALE-1, the second SALE-2, and their ids never collide.
        static int made = 0;
        ++made;
        const DateTime now = DateTime::now();
        Doc d;
        d.docId = "SALE-" + std::to_string(made);
        d.sysUId = "uid-sales-keys-doc-" + std::to_string(made);
        d.journalId = journal;
        d.journalType = "CD";
        d.number = made;
        d.date = DateTime::local(now.year(), now.month(), now.day(), hour, 0);
        // The document is stored before its rows and payments because they link to it through
        // d.id.
        ASSERT_EQ(DocLDAO::justSaveSync(d), "");
        int order = 0;
        for (const auto& [itemId, qty, vatIncluded] : rows) {
            DocRow r;
            r.doc_id = d.id;
            r.journalId = d.journalId;
            r.journalType = d.journalType;
            r.number = d.number;
            r.date = d.date;
            r.rowOrder = ++order;
            r.itemId = itemId;
            r.qty = qty;
            r.vatPc = 21;
            r.amountVatIncluded = vatIncluded;
            // The net amount is derived from the gross one with the same 21 % as vatPc: 34.20 /
            // 1.21 is about 28.26.
            r.amount = vatIncluded / 1.21;
            r.docRowId = d.docId + "-R" + std::to_string(order);
            r.sysUId = "uid-sales-keys-row-" + r.docRowId;
            ASSERT_EQ(DocRowLDAO::justSaveSync(r), "");
        }
        // Payments number from 1 again; their ids stay distinct from the row ids by the -P and -R
        // parts, as in SALE-1-P1 and SALE-1-R1.
        order = 0;
        for (const auto& [mode, amount] : payments) {
            DocPayment p;
            p.docPaymentId = d.docId + "-P" + std::to_string(++order);
            p.doc_id = d.id;
            p.journalId = d.journalId;
            p.number = d.number;
            p.paymentModeCode = mode;
            p.amount = amount;
            p.sysUId = "uid-sales-keys-pay-" + p.docPaymentId;
            ASSERT_EQ(DocPaymentLDAO::justSaveSync(p), "");
        }
    }

    // Dereferences the window, so this and the helpers built on it work only between logIn and
    // TearDown.
    PageStack* pages() const { return window->pageStack(); }
    std::string topTable() const { return test::topTableOf(pages()); }
    ControlRenderer* field(const std::string& name) const { return test::topFormField(pages(), name); }

    // The window on the login page; the user's name and password typed, Enter: the dashboard.
    void logIn() {
        InitAppResult init = initAppData();
        ASSERT_TRUE(init.data) << init.error;
        ASSERT_EQ(init.data->initialRoute, "/login");
        window = std::make_unique<MainPage>(*init.data);
        window->resize(1280, 900);
        window->show();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        for (const auto& [name, text] : {std::tuple{"userName", kUser}, std::tuple{"password", kPassword}}) {
            // The field is looked up anew at each poll, as the login form may not be built yet and
            // the lookup then yields null.
            ASSERT_TRUE(QTest::qWaitFor([&] { return field(name) && field(name)->focusTarget(); }, 10000)) << name;
            field(name)->focusTarget()->setFocus(Qt::TabFocusReason);
            // Ctrl+A selects what the field already holds, so the typed text replaces it instead
            // of being added to it.
            QTest::keyClick(salesFocused(), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(salesFocused(), text);
        }
        salesPress(Qt::Key_Return);
        const auto landed = [&] { return pages()->size() == 1u && topTable() == "Dashboard"; };
        // Login can end on the dashboard or stop at a modal question first. Waiting for either one
        // avoids running into the timeout when a question is shown; Enter then answers it and the
        // second wait insists on the dashboard.
        ASSERT_TRUE(QTest::qWaitFor([&] { return landed() || QApplication::activeModalWidget(); }, 20000)) << topTable();
        if (QWidget* question = QApplication::activeModalWidget())
            QTest::keyClick(salesFocused() ? salesFocused() : question, Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor(landed, 20000)) << topTable();
    }

    // The result sheet the launcher shows, else null.
    NeskaSheetViewerWidget* shownResult() const {
        GenFormPage* page = test::topFormPage(pages());
        if (!page) return nullptr;
        for (auto* viewer : page->findChildren<NeskaSheetViewerWidget*>("base.neskaSheetViewer"))
            if (viewer->isVisible() && viewer->sheet() && viewer->sheet()->rowCount() > 0) return viewer;
        return nullptr;
    }

    // Declared before the window and so destroyed after it: the directory outlives the widgets
    // even if TearDown did not get to release them.
    test::SandboxHome home;
    std::unique_ptr<MainPage> window;
    // Paths handed to the replaced openUrl, in order. The test takes the first entry as the sign
    // that the export has finished.
    std::vector<std::string> opened;
};

TEST_F(PosSalesKeysTest, TheTillsSalesAreReportedForTheChosenJournalAndExportedToPdf) {
    prepareShop();
    if (HasFatalFailure()) return;
    logIn();
    if (HasFatalFailure()) return;

    // Reports, then its tile "POS sales": the launcher of the task.
    test::openMenuEntryByKeys(pages(), "Reports");
    if (HasFatalFailure()) return;
    // A lambda rather than a stored list, because the current page changes and its tiles may be
    // created after it is shown.
    const auto tiles = [&] { return pages()->currentWidget()->findChildren<QWidget*>("settingsTile"); };
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return qobject_cast<GenMenuPage*>(pages()->currentWidget()) && !tiles().isEmpty(); }, 10000));
    const auto posSales = [](QWidget* w) {
        return w && w->objectName() == "settingsTile" && w->accessibleName() == "POS sales";
    };
    ASSERT_TRUE(tabUntil(posSales)) << "no tile POS sales reached by Tab";
    salesPress(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return topTable() == GenListForms::baseBL && field("journals") && field("base.start"); }, 10000))
        << topTable();

    // The journals' pop-up: the till's switch on, OK.
    auto* journals = qobject_cast<PopUpWidget*>(field("journals"));
    ASSERT_NE(journals, nullptr);
    ASSERT_TRUE(tabUntil([&](QWidget* w) { return salesInside(w, journals); }));
    salesPress(Qt::Key_Space);
    ASSERT_TRUE(QTest::qWaitFor([&] { return journals->openDialog() != nullptr; }, 5000)) << "the journals did not open";
    PopUpFormDialog* dialog = journals->openDialog();
    ControlRenderer* till = nullptr;
    for (ControlRenderer* r : dialog->form()->renderers())
        if (r->control() && r->control()->label.rfind("TILL - ", 0) == 0) till = r;
    ASSERT_NE(till, nullptr);
    ASSERT_TRUE(tabUntil([&](QWidget* w) { return salesInside(w, till); }, 10));
    salesPress(Qt::Key_Space);
    ASSERT_TRUE(tabUntil([&](QWidget* w) { return salesInside(w, dialog->okButton()); }, 10));
    salesPress(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return journals->openDialog() == nullptr; }, 5000)) << "the journals stayed open";
    // The dialog closing does not yet show that the choice was taken over; the field's own text
    // does, and it must name the till alone.
    ASSERT_TRUE(QTest::qWaitFor([&] { return journals->shownText() == "TILL"; }, 5000)) << journals->shownText();
    // The window manager gives the window back its activation once the pop-up is gone; the
    // offscreen platform leaves that to the caller.
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // Back on the journals' field.
    EXPECT_TRUE(salesInside(salesFocused(), journals));

    // Start, with Enter; the run in its worker, followed until its sheet is shown.
    ASSERT_TRUE(tabUntil([&](QWidget* w) { return salesInside(w, field("base.start")); }));
    salesPress(Qt::Key_Return);
    // The longest wait of the test, as the whole report run lies within it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownResult() != nullptr; }, 30000)) << "no result sheet";
    NeskaSheetViewerWidget* viewer = shownResult();

    // The viewer's menu, PDF, save; the file asked for in the save dialog.
    ASSERT_TRUE(tabUntil([&](QWidget* w) { return w && w == viewer->menuButton(); }));
    salesPress(Qt::Key_Space);
    ASSERT_TRUE(QTest::qWaitFor([&] { return viewer->chooser() != nullptr; }, 5000)) << "no export chooser";
    ExportSheetWidget* chooser = viewer->chooser();
    ASSERT_TRUE(tabUntil([&](QWidget* w) { return w == chooser->formatButton("pdf"); }, 10));
    salesPress(Qt::Key_Space);
    ASSERT_TRUE(tabUntil([&](QWidget* w) { return w == chooser->saveButton(); }, 10));
    salesPress(Qt::Key_Space);
    QFileDialog* save = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (save = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) != nullptr; }, 5000))
        << "no save dialog";
    const std::string pdf = (home.dir().path() / "sales.pdf").string();
    // fileNameEdit is the object name Qt's own file dialog gives its line edit; a native system
    // dialog would have no such child.
    auto* name = save->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(name, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return salesFocused() == name; }, 5000)) << "the file name has no focus";
    QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(name, QString::fromStdString(pdf));
    salesPress(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !opened.empty(); }, 20000)) << "the PDF was never handed to the viewer";
    // Compares the whole list, so a second opening or another path fails as well.
    EXPECT_EQ(opened, std::vector<std::string>{pdf});
    ASSERT_TRUE(std::filesystem::exists(pdf));

    // Read back: the till's sales (a) 34.20 and (b) 3 x 12.10, the stall's vase left out.
    QProcess text;
    // The final "-" sends the text to standard output, and -layout keeps each table row on one
    // line, which the search for the TOTAL line relies on.
    text.start("pdftotext", {"-layout", QString::fromStdString(pdf), "-"});
    ASSERT_TRUE(text.waitForStarted(10000)) << "pdftotext cannot be run: poppler-utils";
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString read = QString::fromUtf8(text.readAllStandardOutput());
    QString total;
    // If several lines start with TOTAL the last one counts. simplified() reduces the column
    // spacing to single blanks, so the comparison does not depend on the layout's widths.
    for (const QString& line : read.split('\n'))
        if (line.trimmed().startsWith("TOTAL")) total = line.simplified();
    // The third figure is the discount: 3 x 12.10 = 36.30, less the 34.20 taken, leaves 2.10. With
    // the stall included the first two would be 64.45 and 66.55. Only the start of the line is
    // compared, so columns after these are free.
    EXPECT_TRUE(total.startsWith("TOTAL 34.20 36.30 2.10")) << total.toStdString() << "\n" << read.toStdString();
    EXPECT_FALSE(read.contains("30.25")) << read.toStdString();
    EXPECT_TRUE(read.contains("Cash")) << read.toStdString();
}

}  // namespace pos_sales_keys_test
}  // namespace neska
