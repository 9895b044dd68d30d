/*
 * Shows the point of sale with a filled or an empty ticket, as a list and as a form, at several
 * window sizes. The factories open the folder and call posStore, which writes the records and puts
 * the journal and the agent into the session; then they make the window and push the page.
 * posWaitList and posWaitForm poll that page until its content is there and return an empty
 * string, or else the reason. A failure while storing or opening is thrown instead.
 */
#include <QTest>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/main/app_start.h"
#include "app/main/main_page.h"
#include "base/services/session_service.h"
#include "logic/services/use.h"
#include "model/om_api/agent_pos.h"
#include "model/om_api/doc.h"
#include "model/om_api/item.h"
#include "model/om_api/journal.h"
#include "model/om_api/size_grid.h"
#include "model/om_api/third_party.h"
#include "screen_state.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "screens/ui_gen/gen_pos/ui_gen_pos.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/doc_row_pos_ldao.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/size_grid_ldao.h"
#include "store/dao_client/third_party_ldao.h"
#include "ui/simple_form_generator/gen/layout/form_layout_widget.h"
#include "ui/simple_form_generator/gen/pages/gen_form_page.h"
#include "ui/simple_form_generator/gen/pages/gen_list_page.h"
#include "ui/simple_form_generator/gen/pages/page_stack.h"
#include "ui/simple_form_generator/gen/ui/control_widget/card_list_view.h"
#include "ui/simple_form_generator/gen/ui/control_widget/gen_list_widget.h"

namespace neska {
namespace pos_states {

// Throws when the error is not empty, with the name of the step in front: "locked" for "the
// journal" becomes "the journal: locked".
void posMust(const std::string& error, const char* what) {
    if (!error.empty()) throw std::runtime_error(std::string(what) + ": " + error);
}

// What differs from one item to the next; posStore fills in the rest. An empty sizeGrid means an
// item without sizes, any other value has to be the id of a stored grid.
struct PosShownItem {
    const char* itemId;
    const char* name;
    double finalPrice;
    const char* sizeGrid;
};

// The ticket lines and the sized row look up ESPRESSO, TEAPOT, NAPKIN and APRON by these ids, so
// renaming one here means changing it there too. APRON is the only item with a size grid.
const PosShownItem kPosItems[] = {
    {"ESPRESSO", "Espresso cup, stoneware", 6.50, ""},
    {"TEAPOT", "Teapot, cast iron 0.8 l", 39.00, ""},
    {"APRON", "Apron, linen", 24.90, "SML"},
    {"NAPKIN", "Napkins, set of 4", 12.00, ""},
    {"CANDLE", "Candle, beeswax", 8.75, ""},
    {"MUG", "Mug, enamel", 9.90, ""},
};

// The folder demo with the counter journal, an agent, the items and, unless empty, a ticket of
// three lines (two cups, a teapot, napkins).
void posStore(bool withLines) {
    posMust(Use::saveSync("SIZE", true), "the option SIZE");
    SizeGrid grid;
    grid.sizeGridId = "SML";
    grid.sizes = {"S", "M", "L"};
    grid.sysUId = "uid-pos-states-grid";
    posMust(SizeGridLDAO::justSaveSync(grid), "the size grid");
    // The customer is stored before the journal that refers to it through counterSaleThirdPartyId,
    // just as the grid is stored before the item that uses it.
    ThirdParty counter;
    counter.thirdPartyId = "COUNTER";
    counter.thirdPartyCode = "COUNTER";
    counter.name = "Counter sale";
    counter.sysUId = "uid-pos-states-counter";
    posMust(ThirdPartyLDAO::justSaveSync(counter), "the counter customer");
    Journal journal;
    journal.journalId = "TK";
    journal.name = "Tickets";
    journal.type = "CD";
    journal.isVatIncluded = true;
    journal.warehouseCode = "W1";
    journal.counterSaleThirdPartyId = "COUNTER";
    journal.sysUId = "uid-pos-states-TK";
    posMust(JournalLDAO::justSaveSync(journal), "the journal");
    // The session gets the journal as read back from the store, not the local object that was
    // filled in above.
    Result<std::optional<Journal>> stored = JournalLDAO::getByJournalId("TK");
    posMust(stored.ok() ? "" : stored.error(), "the journal read back");
    SessionService::setJournalPos(std::make_shared<const Journal>(*stored.value()));
    // The agent is put into the session only; no record is saved for it here.
    AgentPos agent;
    agent.agentPosId = "A1";
    agent.agentCode = "ANN";
    agent.name = "Ann";
    SessionService::setAgentPos(std::make_shared<const AgentPos>(agent));
    for (const PosShownItem& shown : kPosItems) {
        Item item;
        item.itemId = shown.itemId;
        item.names = {shown.name};
        item.stockMethod = 1;
        item.finalPrice = shown.finalPrice;
        // Derived from the final price and not rounded: 39.00 / 1.21 gives about 32.23 for the
        // teapot.
        item.salePrice = shown.finalPrice / 1.21;
        item.sizeGridId = shown.sizeGrid;
        // Built from the item id, so each item gets its own fixed value, such as
        // uid-pos-states-MUG.
        item.sysUId = std::string("uid-pos-states-") + shown.itemId;
        posMust(ItemLDAO::justSaveSync(item), "an item");
    }
    // For the empty state it stops here, before a ticket is asked for; the items and the session
    // are set by then.
    if (!withLines) return;
    std::shared_ptr<UiGenPos> screen = UiGenPos::registered();
    if (!screen) throw std::runtime_error("the point of sale is not registered");
    // Asked for only after the journal and the agent are in the session. A null ticket is reported
    // with the screen's own lastError.
    std::shared_ptr<Doc> ticket = screen->newDoc();
    if (!ticket) throw std::runtime_error("no ticket: " + screen->lastError);
    // Four additions make three lines, because the second cup goes onto the line of the first. By
    // final price that is 2 x 6.50 + 39.00 + 12.00 = 64.00.
    for (const char* itemId : {"ESPRESSO", "ESPRESSO", "TEAPOT", "NAPKIN"}) {
        Result<std::optional<Item>> item = ItemLDAO::getByItemIdSync(itemId);
        posMust(item.ok() ? "" : item.error(), "an item read back");
        Result<std::int64_t> added = DocRowPosLDAO::rowAdd(*item.value(), *ticket);
        posMust(added.ok() ? "" : added.error(), "a line");
    }
}

// Returns a factory that stores the data anew on each run. The width matters for what is shown: at
// 1200 the ticket stands beside the items, at 599 its card is above them.
std::function<std::unique_ptr<QWidget>()> posOpenList(int width, int height, bool withLines) {
    return [width, height, withLines]() -> std::unique_ptr<QWidget> {
        if (std::string e = openFirstFolder("demo"); !e.empty()) throw std::runtime_error("the folder demo: " + e);
        posStore(withLines);
        auto window = std::make_unique<MainPage>(InitAppData{"/login"});
        window->resize(width, height);
        GenListArguments args;
        args.tableName = GenListForms::pos;
        if (!window->pageStack()->pushNamed("/gen_list", args)) throw std::runtime_error("no list page");
        return window;
    };
}

std::string posWaitList(QWidget& window) {
    auto* main = qobject_cast<MainPage*>(&window);
    auto* page = main ? qobject_cast<GenListPage*>(main->pageStack()->currentWidget()) : nullptr;
    if (!page) return "the window shows no list page";
    // Looks up the whole chain again on each poll, since the widgets may appear one after the
    // other while events are handled. It gives null as long as a link is missing.
    const auto cards = [page]() -> CardListView* {
        return page->list() && page->list()->list() ? page->list()->list()->cardView() : nullptr;
    };
    if (!QTest::qWaitFor([&] { return cards() && cards()->model()->rowCount() > 0; }, 5000))
        return "the list shows no items";
    // The title is waited for separately, because the rows can be there before it. With the pause
    // below, the function takes about 8.2 seconds at most: 5000 + 3000 + 200 ms.
    if (!QTest::qWaitFor([&] { return page->title().has_value(); }, 3000)) return "the list has no title";
    QTest::qWait(200);
    return "";
}

// The ticket on a page of its own, as a narrow screen shows it.
std::function<std::unique_ptr<QWidget>()> posOpenForm(int width, int height, std::string tableName,
                                                      std::string title, bool sizedLine) {
    return [=]() -> std::unique_ptr<QWidget> {
        if (std::string e = openFirstFolder("demo"); !e.empty()) throw std::runtime_error("the folder demo: " + e);
        posStore(true);
        // posStore keeps its ticket to itself, so the screen is asked for one again; its id
        // becomes the form's parentId. An unregistered screen has already been reported by
        // posStore(true).
        std::shared_ptr<Doc> ticket = UiGenPos::registered()->newDoc();
        auto window = std::make_unique<MainPage>(InitAppData{"/login"});
        window->resize(width, height);
        GenFormArguments args;
        args.tableName = tableName;
        args.title = title;
        args.parentTableName = GenListForms::pos;
        args.parentId = ticket->id;
        args.hasTitleBar = true;
        if (sizedLine) {
            Result<std::optional<Item>> apron = ItemLDAO::getByItemIdSync("APRON");
            posMust(apron.ok() ? "" : apron.error(), "the apron");
            // Passes the id of the stored record, not the text APRON, so the item has to be read
            // back first.
            args.getArgs = GenArgs{{"item_id", DynValue(apron.value()->id)}};
        }
        if (!window->pageStack()->pushNamed("/gen_form", args)) throw std::runtime_error("no form page");
        return window;
    };
}

// Makes a wait function for one field. The name is copied into the lambda, which runs long after
// this call has returned.
std::function<std::string(QWidget&)> posWaitForm(std::string fieldName) {
    return [fieldName](QWidget& window) -> std::string {
        auto* main = qobject_cast<MainPage*>(&window);
        auto* page = main ? qobject_cast<GenFormPage*>(main->pageStack()->currentWidget()) : nullptr;
        if (!page) return "the window shows no form page";
        // The layout widget is tested first, as it may still be null when the polling starts.
        if (!QTest::qWaitFor([&] { return page->layoutWidget() && page->layoutWidget()->renderer(fieldName); }, 5000))
            return "the form shows no " + fieldName;
        QTest::qWait(150);
        return "";
    };
}

}  // namespace pos_states

std::vector<ScreenState> posStates() {
    using namespace pos_states;
    // Each form state waits for a field that belongs to what it shows: the pay button for the
    // ticket page, rowSizeId for the item sold by size. The list states all share posWaitList,
    // which looks at the items and the title but not at the ticket.
    return {
        {"pos-ticket-1200", "the point of sale 1200 wide: the items, and the ticket of three lines beside them",
         posOpenList(1200, 800, true), posWaitList},
        {"pos-ticket-599", "the point of sale on a phone, 599 wide: the ticket card and the pay button above the items",
         posOpenList(599, 900, true), posWaitList},
        {"pos-ticket-page-599", "the ticket on its own page, 599 wide",
         posOpenForm(599, 900, GenListForms::pos, "New ticket", false), posWaitForm(UiGenPos::kBtnPay)},
        {"pos-empty-1200", "the point of sale with an empty ticket: the hint beside the items",
         posOpenList(1200, 800, false), posWaitList},
        {"pos-row-sized", "the row form of an item sold by size: size buttons, discounts, quantity steps",
         posOpenForm(700, 800, GenListForms::docRowPos, "Add item to ticket", true), posWaitForm("rowSizeId")},
    };
}

}  // namespace neska
