/*
 * Builds the screen states around ordering from suppliers: the list of proposed orders, the browse
 * run and the parameter form. Each opening fills the demo folder with a few records, runs the
 * computation where the state needs its result, and only then makes the window, so that the page
 * finds the data in place. The drive functions act through the keyboard or just wait, and return
 * an empty text on success. Openings throw instead, mostly through one helper that turns an error
 * text into an exception.
 */
#include <QWidget>
#include <any>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <QTest>

#include "app/main/app_start.h"
#include "app/main/main_page.h"
#include "base/services/cache_service.h"
#include "base/services/background_worker.h"
#include "logic/business_logic/menu_process/order_to_supplier.h"
#include "logic/business_logic/start_up/tasks_start_up.h"
#include "logic/business_logic/tasks_bl.h"
#include "logic/services/isolate_tools.h"
#include "logic/services/settings/settings.h"
#include "logic/services/use.h"
#include "model/om_api/inventory.h"
#include "model/om_api/item.h"
#include "model/om_api/item_min_stock.h"
#include "model/om_api/journal.h"
#include "model/om_api/lookup_code.h"
#include "model/om_api/size_grid.h"
#include "model/om_api/status.h"
#include "model/om_api/third_party.h"
#include "model/om_client/process_bl.h"
#include "model/om_client/process_order_to_supplier_parameters.h"
#include "screen_state.h"
#include "screens/simple_form_generator/page_host.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "store/dao_client/inventory_ldao.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/item_min_stock_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/dao_client/size_grid_ldao.h"
#include "store/dao_client/third_party_ldao.h"
#include "store/dao_sqlite/inventory_sdao.h"
#include "store/dao_sqlite/table_sdaos.h"
#include "ui/simple_form_generator/gen/layout/control_renderer.h"
#include "ui/simple_form_generator/gen/layout/controls_to_widget.h"
#include "ui/simple_form_generator/gen/layout/form_layout_widget.h"
#include "ui/simple_form_generator/gen/pages/gen_form_page.h"
#include "ui/simple_form_generator/gen/pages/gen_list_page.h"
#include "ui/simple_form_generator/gen/pages/page_stack.h"
#include "ui/simple_form_generator/gen/ui/control_widget/card_list_view.h"
#include "ui/simple_form_generator/gen/ui/control_widget/gen_list_widget.h"
#include "ui/simple_form_generator/gen/ui/control_widget/sheet_viewer.h"

namespace neska {
namespace order_review_states {

// An empty error passes; any other is thrown with the record's name in front, such as "a supplier:
// " and the error.
void must(const std::string& error, const char* what) {
    if (!error.empty()) throw std::runtime_error(std::string(what) + ": " + error);
}

// Shared by stock and minStock and never reset, so their record ids do not repeat during the
// process, even when several states fill the folder.
int counter = 0;

// A warehouse is a row of the lookup table "STOCK"; its code also serves as its first text value.
void warehouse(const char* code) {
    LookupCodeLDAO table("STOCK");
    LookupCode c = LookupCodeLDAO::create();
    c.code = code;
    c.valueAlphas[0] = code;
    must(table.save(c), "a warehouse");
}

// The record id is built from the supplier id, NORDTEX giving "uid-review-tp-NORDTEX", so filling
// the folder again names the same record instead of a new one.
void supplier(const char* id, const char* name) {
    ThirdParty t;
    t.thirdPartyId = id;
    t.thirdPartyCode = id;
    t.name = name;
    t.sysUId = std::string("uid-review-tp-") + id;
    must(ThirdPartyLDAO::justSaveSync(t), "a supplier");
}

// minQty is the minimum for the item as a whole; minStock adds one for a single warehouse. Items
// not sold by size leave the grid empty.
void item(const char* code, const char* name, const char* family, const char* supplierId, double minQty,
          const char* grid = "") {
    Item it;
    it.itemId = code;
    it.names = {name};
    it.familyCode = family;
    it.stockMethod = 1;
    it.minStockQty = minQty;
    it.sizeGridId = grid;
    it.supplierThirdPartyId = supplierId;
    it.purchasePrice = 4.2;
    it.sysUId = std::string("uid-review-item-") + code;
    must(ItemLDAO::justSaveSync(it), "an item");
}

// qtys holds the quantities by size in the order of the item's grid. Nothing here compares them
// with qty, so the caller keeps the sum right: 1 + 2 + 0 = 3 for TEE-5.
void stock(const char* code, const char* wh, double qty, std::vector<double> qtys = {}) {
    Inventory inv;
    inv.itemId = code;
    inv.warehouseCode = wh;
    inv.stockQty = qty;
    inv.stockQtys = std::move(qtys);
    inv.sysUId = "uid-review-inv-" + std::to_string(++counter);
    must(InventoryLDAO::justSaveSync(inv), "a stock");
}

// As with stock, the total and the minimums by size are given separately and must agree: 3 + 4 + 2
// = 9 for TEE-5.
void minStock(const char* code, const char* wh, double minQty, std::vector<double> mins = {}) {
    ItemMinStock m;
    m.itemId = code;
    m.warehouseCode = wh;
    m.minQty = minQty;
    m.minQtys = std::move(mins);
    m.sysUId = "uid-review-min-" + std::to_string(++counter);
    must(ItemMinStockLDAO::justSaveSync(m), "a minimum stock");
}

// The common base of the states: the options, two warehouses, two suppliers and a journal. It
// makes no items, so each state adds just those it needs.
void openFolder() {
    if (std::string e = openFirstFolder("demo"); !e.empty()) throw std::runtime_error("the folder demo: " + e);
    must(Use::save("STOCK", true), "the stock option");
    must(Use::save("ORDER", true), "the order option");
    warehouse("W1");
    warehouse("W2");
    supplier("NORDTEX", "Nordtex weaving");
    supplier("BALTIC", "Baltic yarns");
    Journal j;
    j.journalId = "SOR";
    j.name = "Supplier orders";
    // The same type as journalType in the statuses below, which ties them to this kind of journal.
    j.type = "SO";
    j.sysUId = "uid-review-jnl-SOR";
    must(JournalLDAO::justSaveSync(j), "a journal");
    // The statuses a supplier order can take, offered to the orders made.
    for (const auto& [code, name] : {std::pair{"NEW", "To send"}, std::pair{"SENT", "Sent"}}) {
        Status s;
        s.entity = "D";
        s.journalType = "SO";
        s.status = code;
        s.names = {name};
        s.sysUId = std::string("uid-review-status-") + code;
        must(StatusSDAO().justSaveSync(s), "a status");
    }
}

// Takes the parameters by value, so recomputeAll can be set without touching the caller's copy.
// The run is finished when this returns, so windows made afterwards find its result.
void compute(ProcessOrderToSupplierParameters p) {
    p.recomputeAll = true;
    IsolateArgs args;
    args["parameters"] = p;
    const ProcessBL run = ProcessOrderToSupplier::definition(false).run(args, false);
    // Only status 2 is taken as success; any other ends the opening with the run's own message.
    if (run.status != 2) throw std::runtime_error("the computation: " + run.errorMessage);
}

// Shows what is already computed, so compute has to run first; it starts no computation itself.
std::unique_ptr<QWidget> listWindow() {
    auto window = std::make_unique<MainPage>(InitAppData{"/login"});
    window->resize(1200, 760);
    GenListArguments args;
    args.tableName = GenListForms::processOrderToSupplier;
    if (!window->pageStack()->pushNamed("/gen_list", args)) throw std::runtime_error("no list page");
    return window;
}

// Opens the parameters as a new record.
std::unique_ptr<QWidget> paramsWindow() {
    auto window = std::make_unique<MainPage>(InitAppData{"/login"});
    window->resize(1000, 900);
    RouteSettings route = newRecordFormRoute("process.OrderToSupplierParam", "Order to supplier parameters");
    if (!window->pageStack()->replaceAll(route)) throw std::runtime_error("no form page");
    return window;
}

// Two warehouses summed (back orders not by warehouse), a family filter, a line without a
// warehouse's minimum.
std::unique_ptr<QWidget> reviewOpen() {
    openFolder();
    // Saved before the computation, which is to sum the warehouses into one line.
    must(Settings::save("BACK_ORDER_BY_DEPOT", false), "back orders by warehouse");
    // Clears cached values between saving the setting and computing, so that the run cannot work
    // from one read earlier.
    CacheService::clear();
    // The two stocks add up to 3 + 2.5 = 5.5 against a minimum of 12, which leaves 6.5 short on
    // one summed line.
    item("CAP-01", "Wool cap", "HATS", "NORDTEX", 12);
    stock("CAP-01", "W1", 3);
    stock("CAP-01", "W2", 2.5);
    item("CAP-02", "Linen cap", "HATS", "BALTIC", 6);
    stock("CAP-02", "W1", 1);
    // This item has no overall minimum; its need comes from W2 alone, with a minimum of 4 and no
    // stock record.
    item("SCARF-9", "Long scarf", "HATS", "NORDTEX", 0);
    minStock("SCARF-9", "W2", 4);
    // Has a minimum of 8 and no stock, so it would need an order, but its family lies outside the
    // filter below. A card for it would show that the filter failed.
    item("GLOVE-3", "Gloves", "GLOVES", "BALTIC", 8);
    ProcessOrderToSupplierParameters p;
    p.filterFamilyCodes = {"HATS"};
    compute(p);
    return listWindow();
}

// The long scarf's card chosen by the keyboard: its minus framed as the control Space presses.
std::string reviewDrive(QWidget& window) {
    if (std::string e = waitForShownCards(window, 2, true); !e.empty()) return e;
    GenListPage* page = shownListPage(window);
    CardListView* cards = page->list() && page->list()->list() ? page->list()->list()->cardView() : nullptr;
    if (!cards) return "the window shows no cards";
    // The card is looked up by the label of its first control, so the test does not depend on the
    // order of the cards; -1 means not found.
    int scarf = -1;
    for (int row = 0; row < cards->cardModel()->cardCount(); ++row) {
        const GenCardPtr card = cards->cardModel()->cardAt(row);
        if (card && !card->columns.empty() && !card->columns[0].controls.empty() &&
            card->columns[0].controls[0]->label == "SCARF-9")
            scarf = row;
    }
    if (scarf < 0) return "no card for SCARF-9";
    // Focus is given with the Tab reason so that the view treats it as coming from the keyboard,
    // which the framed control depends on.
    cards->setFocus(Qt::TabFocusReason);
    cards->setCurrentIndex(cards->model()->index(scarf, 0));
    // Looks up the preview and its renderer again at each poll, because choosing another card may
    // replace those widgets. Comparing the label keeps the preview of the card shown before from
    // passing.
    const auto shown = [&] {
        ControlsToWidget* preview = page->preview();
        ControlRenderer* code = preview && preview->layoutWidget() ? preview->layoutWidget()->renderer("itemId") : nullptr;
        return code && code->control() && code->control()->label == "SCARF-9";
    };
    if (!QTest::qWaitFor(shown, 5000)) return "the preview does not show SCARF-9";
    QTest::qWait(200);
    return "";
}

// The review's folder, shown by the launcher of the browse run, which lists the warnings.
std::unique_ptr<QWidget> browseOpen() {
    // Lets background work from an earlier state end before the folder is opened again beneath it.
    // After that reviewOpen is called only for its data and computation; its window is destroyed
    // at once.
    BackgroundWorker::waitAll();
    (void)reviewOpen();
    // Tasks are registered before the label of the browse task is looked up.
    TasksStartUp::registerAll();
    const std::string task = ProcessOrderToSupplier::kTaskCodeBrowse;
    auto window = std::make_unique<MainPage>(InitAppData{"/login"});
    window->resize(1560, 560);
    // If the task has no label, its code serves as the title.
    if (!window->pageStack()->replaceAll(
            newRecordFormRoute(GenListForms::baseBL, TasksBL::label(task).value_or(task), task)))
        throw std::runtime_error("no launcher page");
    return window;
}

// Start by the keyboard; the run followed until its sheet shows.
std::string browseDrive(QWidget& window) {
    if (std::string e = waitForShownForm(window); !e.empty()) return e;
    GenFormPage* page = shownFormPage(window);
    ControlRenderer* start = page->layoutWidget()->renderer("base.start");
    // A Start that exists but offers no focus target also fails here, since the key press below
    // needs a widget to go to.
    if (!start || !start->focusTarget()) return "the launcher has no Start that takes the focus";
    start->focusTarget()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(start->focusTarget(), Qt::Key_Space);
    // Searches the window at each poll, as the viewer may appear only once the run is under way.
    // It must be visible and hold at least one row, so an empty or hidden viewer does not end the
    // wait.
    const auto sheet = [&] {
        for (auto* viewer : window.findChildren<NeskaSheetViewerWidget*>("base.neskaSheetViewer"))
            if (viewer->isVisible() && viewer->sheet() && viewer->sheet()->rowCount() > 0) return true;
        return false;
    };
    // Allows 20 seconds, since a whole computation has to finish, not just a page to load.
    if (!QTest::qWaitFor(sheet, 20000)) return "the browse run showed no sheet";
    QTest::qWait(200);
    return "";
}

// Each size is 2 short: S 3 - 1, M 4 - 2, L 2 - 0. That makes 6, the same as the total minimum of
// 9 less the stock of 3.
std::unique_ptr<QWidget> sizesOpen() {
    openFolder();
    must(Use::save("SIZE", true), "the size option");
    SizeGrid grid;
    grid.sizeGridId = "G3";
    grid.sizes = {"S", "M", "L"};
    grid.sysUId = "uid-review-grid-G3";
    must(SizeGridLDAO::justSaveSync(grid), "a size grid");
    item("TEE-5", "Cotton tee", "SHIRTS", "NORDTEX", 0, "G3");
    minStock("TEE-5", "W1", 9, {3, 4, 2});
    stock("TEE-5", "W1", 3, {1, 2, 0});
    // Default parameters set no family filter, so the item is not held back by its family.
    compute({});
    return listWindow();
}

// Leaves out the computation on purpose: the form has to find no earlier run, unlike in
// unchangedOpen.
std::unique_ptr<QWidget> firstUseOpen() {
    openFolder();
    return paramsWindow();
}

std::unique_ptr<QWidget> unchangedOpen() {
    openFolder();
    item("CAP-01", "Wool cap", "HATS", "NORDTEX", 12);
    // The computation comes last, after the item is saved; a record saved later would count as a
    // change and spoil the state.
    compute({});
    return paramsWindow();
}

}  // namespace order_review_states

// The lambdas fix the number of cards to wait for and whether the preview must show, which the
// state's one-argument drive function cannot carry.
std::vector<ScreenState> orderReviewStates() {
    using namespace order_review_states;
    return {
        {"order-review",
         "the order review: a family filter, the summed line of two warehouses, a line by warehouse chosen by the "
         "keyboard with its minus framed",
         reviewOpen, reviewDrive},
        {"order-browse", "the browse run of the order computation over the review's folder: min/max, orders, warnings",
         browseOpen, browseDrive},
        {"order-review-sizes", "the order review of an item sold by size, its quantities by size in the preview",
         sizesOpen, [](QWidget& w) { return waitForShownCards(w, 1, true); }},
        {"order-params-first-use", "the order parameters before any computation: a full recompute, Create disabled",
         firstUseOpen, [](QWidget& w) { return waitForShownForm(w); }},
        {"order-params-unchanged", "the order parameters after a computation, nothing changed: Create offered",
         unchangedOpen, [](QWidget& w) { return waitForShownForm(w); }},
    };
}

}  // namespace neska
