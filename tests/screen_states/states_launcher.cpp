/*
 * Builds the screen states of the task launcher: each pairs a factory, which opens a window, with
 * a driver, which brings that window to the moment of the picture. The factory releases and waits
 * out an earlier run, opens the demo folder, registers the tasks, stores the shop if one is asked
 * for and only then opens the launcher page. The drivers poll the window, press keys where needed,
 * and return an empty string on success or a message saying what went wrong. The held run and the
 * window code meet in the stored process record and in holdReleased.
 */
#include <QApplication>
#include <QTest>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/main/app_start.h"
#include "app/main/main_page.h"
#include "base/services/background_worker.h"
#include "base/tools/date_time.h"
#include "base/tools/dyn_value.h"
#include "logic/business_logic/base_bl.h"
#include "logic/business_logic/menu_report/pos_sales.h"
#include "logic/business_logic/start_up/tasks_start_up.h"
#include "logic/business_logic/tasks_bl.h"
#include "logic/services/isolate_tools.h"
#include "logic/services/settings_service.h"
#include "logic/services/use.h"
#include "model/om_api/doc.h"
#include "model/om_api/doc_payment.h"
#include "model/om_api/doc_row.h"
#include "model/om_api/item.h"
#include "model/om_api/journal.h"
#include "model/om_api/lookup_code.h"
#include "model/om_client/process_bl.h"
#include "screen_state.h"
#include "support/shown_controls.h"
#include "screens/simple_form_generator/page_host.h"
#include "screens/ui_gen/gen_business_logic/ui_gen_control_common_bl.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/doc_payment_ldao.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/dao_client/lookup_codes/payment_mode_ldao.h"
#include "store/dao_client/process_ldao.h"
#include "ui/simple_form_generator/gen/layout/control_renderer.h"
#include "ui/simple_form_generator/gen/layout/form_layout_widget.h"
#include "ui/simple_form_generator/gen/pages/gen_form_page.h"
#include "ui/simple_form_generator/gen/pages/page_stack.h"
#include "ui/simple_form_generator/gen/ui/control_widget/popup_form.h"
#include "ui/simple_form_generator/gen/ui/control_widget/sheet_viewer.h"

namespace neska {
namespace launcher_states {

// Turns a returned error text into an exception: empty text means success, otherwise what goes in
// front of it, as in "a journal: ...". Storing stops at the first failure, so no picture is taken
// of half a shop.
void must(const std::string& error, const char* what) {
    if (!error.empty()) throw std::runtime_error(std::string(what) + ": " + error);
}

// The sysUId comes from the id, TILL giving uid-launcher-jnl-TILL, so two journals need different
// ids. isVatIncluded and isInputPayment are on for the purchase journal as well as for the tills.
void shopJournal(const char* id, const char* type, const char* name) {
    Journal j;
    j.journalId = id;
    j.name = name;
    j.names = {name};
    j.type = type;
    j.warehouseCode = "W1";
    j.isVatIncluded = true;
    j.isInputPayment = true;
    j.sysUId = std::string("uid-launcher-jnl-") + id;
    must(JournalLDAO::justSaveSync(j), "a journal");
}

// The code is stored twice, as the record's key and as the first of its alpha values, with the
// name second. The order is the first numeric value.
void shopMode(const char* code, const char* name, double order) {
    LookupCode c = LookupCodeLDAO::create();
    c.code = code;
    c.valueAlphas = {code, name};
    c.valueNumerics = {order};
    must(LookupCodeLDAO("PAYMODE").save(c), "a payment mode");
    // Comes after the save, so that payment modes read from here on can include the new one.
    PaymentModeLDAO::paymentModes().reset();
}

void shopItem(const char* id, const char* name, const char* family, double finalPrice, double purchasePrice) {
    Item i;
    i.itemId = id;
    i.names = {name};
    i.familyCode = family;
    i.finalPrice = finalPrice;
    // The final price includes 21 % VAT and the sale price does not: the mug's 12.10 / 1.21 gives
    // 10.00.
    i.salePrice = finalPrice / 1.21;
    i.purchasePrice = purchasePrice;
    i.sysUId = std::string("uid-launcher-item-") + id;
    must(ItemLDAO::justSaveSync(i), "an item");
}

// One row as shopDoc takes it. vatIncluded is the amount of the whole row, not of one piece: two
// mugs at 12.10 are written as 24.20.
struct Line {
    const char* itemId;
    double qty;
    double vatIncluded;
};

// Counts on through the whole program and is not set back between states, so the document ids and
// numbers made from it do not repeat when another state stores its shop.
int launcherMade = 0;
// Atomic because the held run polls it while the code that opens the next state, or the exit
// handler, sets it.
std::atomic<bool> holdReleased{false};

// A document of that journal at that hour today, its rows (21 % VAT) and its payments.
void shopDoc(const char* journal, const char* type, int hour, const std::vector<Line>& lines,
             const std::vector<std::pair<const char*, double>>& payments) {
    ++launcherMade;
    const DateTime today = DateTime::now();
    Doc d;
    d.docId = "LAUNCH-" + std::to_string(launcherMade);
    d.sysUId = "uid-launcher-doc-" + std::to_string(launcherMade);
    d.journalId = journal;
    d.journalType = type;
    d.number = launcherMade;
    d.date = DateTime::local(today.year(), today.month(), today.day(), hour, 5);
    // The document is saved before its rows and payments because they copy d.id, which nothing in
    // this function sets by hand.
    must(DocLDAO::justSaveSync(d), "a document");
    int order = 0;
    for (const Line& l : lines) {
        DocRow r;
        r.doc_id = d.id;
        r.journalId = d.journalId;
        r.journalType = d.journalType;
        r.number = d.number;
        r.date = d.date;
        // Rows count from 1 within their document, so the first row of LAUNCH-2 gets the docRowId
        // LAUNCH-2-R1 and a sysUId built on that.
        r.rowOrder = ++order;
        r.itemId = l.itemId;
        r.qty = l.qty;
        r.vatPc = 21;
        r.amountVatIncluded = l.vatIncluded;
        r.amount = l.vatIncluded / 1.21;
        r.warehouseCode = "W1";
        r.docRowId = d.docId + "-R" + std::to_string(order);
        r.sysUId = "uid-launcher-row-" + r.docRowId;
        must(DocRowLDAO::justSaveSync(r), "a row");
    }
    int paid = 0;
    for (const auto& [mode, amount] : payments) {
        DocPayment p;
        // Payments have their own count from 1, separate from the rows. An empty list, as for the
        // purchase, stores no payment at all.
        p.docPaymentId = d.docId + "-P" + std::to_string(++paid);
        p.doc_id = d.id;
        p.journalId = d.journalId;
        p.number = d.number;
        p.paymentModeCode = mode;
        p.amount = amount;
        p.sysUId = "uid-launcher-pay-" + p.docPaymentId;
        must(DocPaymentLDAO::justSaveSync(p), "a payment");
    }
}

// A small shop: two till journals, cash and card, three items; with `sales`, today's tickets
// (one row discounted) and the goods bought in.
void storeShop(bool sales) {
    must(Use::saveSync("PAY", true), "the point-of-sale option");
    shopJournal("TILL", "CD", "Till");
    shopJournal("STALL", "CD", "Market stall");
    shopJournal("PUR", "SD", "Purchases");
    shopMode("CASH", "Cash", 1);
    shopMode("CARD", "Card", 2);
    shopItem("MUG", "Mug, blue", "KITCHEN", 12.10, 5);
    shopItem("TEA", "Green tea, 100 g", "FOOD", 6.05, 2.5);
    shopItem("VASE", "Glass vase", "HOME", 30.25, 14);
    // Without sales the journals, payment modes and items are there but no document is, not even
    // the purchase. The no-data state depends on that.
    if (!sales) return;
    // The amounts agree with the purchase prices above once VAT is taken off: 121 / 1.21 = 100 for
    // 20 mugs is 5 each, 100 for 40 teas is 2.50, and 84.70 / 1.21 = 70 for 5 vases is 14.
    shopDoc("PUR", "SD", 8, {{"MUG", 20, 121}, {"TEA", 40, 121}, {"VASE", 5, 84.70}}, {});
    // The tea is the discounted row, 5.50 in place of 6.05. The rows add up to 24.20 + 5.50 =
    // 29.70, which the cash payment covers exactly; keep rows and payments equal when changing a
    // ticket.
    shopDoc("TILL", "CD", 10, {{"MUG", 2, 24.20}, {"TEA", 1, 5.50}}, {{"CASH", 29.70}});
    shopDoc("TILL", "CD", 11, {{"VASE", 1, 30.25}}, {{"CARD", 30.25}});
    // A ticket paid in two modes: 18.15 + 12.10 = 30.25, split into 10 in cash and 20.25 by card.
    // With it the three tickets come to 90.20, and the stock left is 17 mugs, 36 teas and 4 vases.
    shopDoc("STALL", "CD", 14, {{"TEA", 3, 18.15}, {"MUG", 1, 12.10}}, {{"CASH", 10}, {"CARD", 20.25}});
}

// The sales grouped by family, as a user of that shop last chose.
void rememberFamilies() {
    must(SettingsService::saveSettingIsolateSync(UiGenControlCommonBL::settingKey("report.PosSales", "first_column"),
                                                 DynValue(std::string("I.familyCode"))),
         "the first column");
}

// The launcher of that task on the folder demo, as the reports menu opens it.
std::function<std::unique_ptr<QWidget>()> openLauncher(std::string taskCode, std::function<void()> store,
                                                       int height = 760) {
    // Captured by value, since the factory runs long after openLauncher has returned and its
    // parameters are gone.
    return [taskCode, store, height]() -> std::unique_ptr<QWidget> {
        // A run held for the picture before lets the next runs through.
        holdReleased = true;
        // Must follow the release above, or this would sit waiting on a held run until that run's
        // own time limit. It must also precede opening the folder, so that no earlier run is still
        // writing while the data changes.
        BackgroundWorker::waitAll();
        if (std::string e = openFirstFolder("demo"); !e.empty()) throw std::runtime_error("the folder demo: " + e);
        TasksStartUp::registerAll();
        // Runs after registerAll so that a store function can register a task of its own last, as
        // storeHeldSales does. An empty function, as the comparison launcher passes, stores
        // nothing.
        if (store) store();
        // A task without a label shows its code as the title, which lets an unregistered task get
        // as far as a launcher page.
        const std::string title = TasksBL::label(taskCode).value_or(taskCode);
        auto window = std::make_unique<MainPage>(InitAppData{"/login"});
        window->resize(1000, height);
        if (!window->pageStack()->replaceAll(newRecordFormRoute(GenListForms::baseBL, title, taskCode)))
            throw std::runtime_error("no launcher page");
        return window;
    };
}

// Null when the window shows no form page or the page has no layout yet, so callers can poll it
// while the form is still being built.
ControlRenderer* launcherField(QWidget& window, const std::string& name) {
    GenFormPage* page = shownFormPage(window);
    return page && page->layoutWidget() ? page->layoutWidget()->renderer(name) : nullptr;
}

// Asks both the control's own flag and the renderer. The field is looked up anew on each call, so
// a poll never holds on to a renderer from an earlier layout.
bool launcherShows(QWidget& window, const std::string& name) {
    ControlRenderer* r = launcherField(window, name);
    return r && r->control() && r->control()->isVisible && r->isVisible();
}

std::function<std::string(QWidget&)> waitFor(std::string fieldName) {
    return [fieldName](QWidget& window) -> std::string {
        if (std::string e = waitForShownForm(window); !e.empty()) return e;
        // qWaitFor keeps handling events while it polls, so the form can go on loading. After 10
        // seconds the message names the field that did not come.
        if (!QTest::qWaitFor([&] { return launcherShows(window, fieldName); }, 10000))
            return "the launcher shows no " + fieldName;
        // Gives the form a moment to settle after the field first appears, before keys are sent or
        // the picture is taken.
        QTest::qWait(150);
        return "";
    };
}

// The journals' pop-up opened from its field by the keyboard.
std::string openJournals(QWidget& window) {
    if (std::string e = waitFor("journals")(window); !e.empty()) return e;
    auto* journals = qobject_cast<PopUpWidget*>(launcherField(window, "journals"));
    // The cast gives null both for a field that is gone and for one of another type, so a single
    // message covers these and a pop-up without a focus target.
    if (!journals || !journals->focusTarget()) return "the journals field is no pop-up";
    journals->focusTarget()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(journals->focusTarget(), Qt::Key_Space);
    if (!QTest::qWaitFor([&] { return journals->openDialog() != nullptr; }, 5000)) return "the journals did not open";
    // The dialog object can exist before its window is on the screen, hence a second wait after
    // the one for the pointer.
    if (!QTest::qWaitForWindowExposed(journals->openDialog(), 5000)) return "the journals were never shown";
    QTest::qWait(150);
    return "";
}

// The result sheet as the window shows it, else null.
NeskaSheetViewerWidget* shownResult(QWidget& window) {
    // A viewer counts only when it is visible and its sheet has at least one row. An empty or
    // hidden sheet gives null, and the poll in startAndWaitFor goes on.
    for (auto* viewer : window.findChildren<NeskaSheetViewerWidget*>("base.neskaSheetViewer"))
        if (viewer->isVisible() && viewer->sheet() && viewer->sheet()->rowCount() > 0) return viewer;
    return nullptr;
}

bool showsText(QWidget& window, const char* text) { return !test::shownTextsSaying(&window, text).isEmpty(); }

// Start pressed by the keyboard; the run followed until the window shows what it came to.
std::function<std::string(QWidget&)> startAndWaitFor(std::string what, std::function<bool(QWidget&)> shown) {
    return [what, shown](QWidget& window) -> std::string {
        // Waits for Start itself to be visible first; the lookup after it relies on that and does
        // not test for null again.
        if (std::string e = waitFor("base.start")(window); !e.empty()) return e;
        ControlRenderer* start = launcherField(window, "base.start");
        if (!start->focusTarget()) return "Start takes no focus";
        start->focusTarget()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(start->focusTarget(), Qt::Key_Space);
        // On a timeout the message lists the texts the window does show, so that an error reported
        // by the run can be read from the failed state.
        if (!QTest::qWaitFor([&] { return shown(window); }, 20000))
            return "the launcher never showed " + what + ": " + test::shownTexts(&window).join(" | ").toStdString();
        QTest::qWait(200);
        return "";
    };
}

// The picture's run: it says it is at 40 of 100 in its second step and holds there until it is
// asked to stop, its record cannot be read any more, the next state opens (holdReleased) or the
// program ends.
void holdAtForty(IsolateArgs& args) {
    ProcessBL process = BaseBL::getProcessAndRestoreEnvironment(args);
    ProcessLDAO::startSync(process);
    must(ProcessLDAO::nextStepSync(process, 100), "the first step");
    // Each call opens a step with a total of 100, so after two calls the run is in its second
    // step. With subStep at 40 that is the "40%" the launcher-running state waits for.
    must(ProcessLDAO::nextStepSync(process, 100), "the second step");
    process.subStep = 40;
    process.subStepText = "Ticket 40 of 100";
    must(ProcessLDAO::saveSync(process), "the progress");
    // The hold ends by itself after 20 seconds even if nothing releases it. The steady clock keeps
    // that limit independent of changes to the system time.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!holdReleased && std::chrono::steady_clock::now() < until) {
        Result<std::optional<ProcessBL>> stored = ProcessLDAO::getSync(process.id);
        // The order matters: a failed read is tested before its value is used, and an absent
        // record before its abort flag. The record is read anew each round, which is how a press
        // on Abort reaches this loop.
        if (!stored.ok() || !stored.value() || stored.value()->isToAbort) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ProcessLDAO::endSync(process, 4);
}

void storeHeldSales() {
    storeShop(true);
    // Only the function that does the work is replaced; the rest of the definition is the real
    // sales task, so the launcher shows its usual parameters.
    BaseBL held = PosSales::definition();
    held.isolate = holdAtForty;
    TasksBL::registerTask(held);
    // Set back only here, after the factory has released and waited out the run before; any
    // earlier, and that run could go on holding.
    holdReleased = false;
    // A static local is initialised once, so the exit handler is registered a single time however
    // often this state is opened. The handler releases the run before waiting for it, for the same
    // reason as the factory does.
    static const bool releasedAtExit = [] {
        return std::atexit([] {
            holdReleased = true;
            BackgroundWorker::waitAll();
        }) == 0;
    }();
    (void)releasedAtExit;
}

}  // namespace launcher_states

std::vector<ScreenState> launcherStates() {
    using namespace launcher_states;
    const auto sheetShown = [](QWidget& w) { return shownResult(w) != nullptr; };
    // Shared by the ready and the result state, so both open with the family grouping already
    // chosen.
    const auto salesShop = [] {
        storeShop(true);
        rememberFamilies();
    };
    return {
        {"launcher-ready", "the point-of-sale sales launcher, its journals' pop-up open over the parameters",
         openLauncher("report.PosSales", salesShop), openJournals},
        {"launcher-running", "a sales run at 40 of 100 in its second step: the step line, the progress bar, Abort",
         openLauncher("report.PosSales", storeHeldSales),
         startAndWaitFor("the run at 40 %",
                         [](QWidget& w) { return showsText(w, "Ticket 40 of 100") && showsText(w, "40%"); })},
        {"launcher-result-sales", "today's sales of two tills by family, the payments, the parameters used",
         openLauncher("report.PosSales", salesShop, 900), startAndWaitFor("the result sheet", sheetShown)},
        {"launcher-result-inventory-detail", "the stock of three items bought in and sold, per item",
         openLauncher("report.PosStatInventoryDetail", [] { storeShop(true); }),
         startAndWaitFor("the result sheet", sheetShown)},
        {"launcher-no-data", "a sales run over a shop that sold nothing: No data and the parameters used",
         openLauncher("report.PosSales", [] { storeShop(false); }),
         startAndWaitFor("no data", [](QWidget& w) { return showsText(w, "no data"); })},
        {"launcher-compare", "the data comparison's launcher: its two switches, both off, and Start",
         openLauncher("tool.CompareData", {}, 400), [](QWidget& window) {
             // Nothing is pressed here: the state is the launcher as it opens, so waiting for the
             // form is enough.
             if (std::string e = waitForShownForm(window); !e.empty()) return e;
             QTest::qWait(150);
             // Written as std::string() because the lambda has no declared return type: both
             // returns must deduce the same type, and "" would not compile beside e.
             return std::string();
         }},
        {"launcher-unknown-task", "the launcher opened for a task that is not registered",
         openLauncher("tool.NotRegistered", {}, 400), [](QWidget& window) {
             // A task that is not registered still has to end in a shown form; if it does not, the
             // error from the wait is returned.
             if (std::string e = waitForShownForm(window); !e.empty()) return e;
             QTest::qWait(150);
             return std::string();
         }},
    };
}

}  // namespace neska
