/*
 * Each of three point-of-sale screens is set up in two phases: an opener that prepares data and
 * returns a window, then a step that acts on the shown window and answers an empty text, or the
 * reason it failed. The opener opens the demo folder, stores the shop, creates tickets and only
 * then builds the window, because each stage reads what the one before stored. The journal and
 * agent pass through SessionService and the current ticket through the registered UiGenPos, so
 * these are shared by the whole process. Openers report trouble by exceptions, steps by their
 * returned text.
 */
#include <QApplication>
#include <QTest>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/main/app_start.h"
#include "app/main/main_page.h"
#include "base/services/session_service.h"
#include "model/om_api/agent_pos.h"
#include "model/om_api/doc.h"
#include "model/om_api/journal.h"
#include "model/om_api/third_party.h"
#include "screen_state.h"
#include "screens/simple_form_generator/form_page_model.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "screens/ui_gen/gen_pos/ui_gen_pos.h"
#include "screens/ui_gen/gen_pos/ui_gen_pos_payment.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/doc_row_pos_ldao.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/dao_client/lookup_codes/payment_mode_ldao.h"
#include "store/dao_client/third_party_ldao.h"
#include "support/answer_of.h"
#include "ui/simple_form_generator/gen/layout/control_renderer.h"
#include "ui/simple_form_generator/gen/layout/form_layout_widget.h"
#include "ui/simple_form_generator/gen/pages/gen_form_page.h"
#include "ui/simple_form_generator/gen/pages/page_stack.h"

namespace neska {
namespace pos_payment_states {

// Turns the store's convention, where an empty text means success, into an exception, so a failed
// save stops the setup at once. The second argument only names the thing in the message.
void payMust(const std::string& error, const char* what) {
    if (!error.empty()) throw std::runtime_error(std::string(what) + ": " + error);
}

// The unique id is built from the item id, so "PEN" gives "uid-pay-state-item-PEN" and two items
// clash only if their ids do. The one price fills both the final and the sale price.
void payItem(const char* id, const char* name, double price) {
    Item i;
    i.itemId = id;
    i.names = {name};
    i.stockMethod = 1;
    i.finalPrice = price;
    i.salePrice = price;
    i.sysUId = std::string("uid-pay-state-item-") + id;
    payMust(ItemLDAO::justSaveSync(i), "an item");
}

// The order number goes into valueNumerics: cash gets 1 and card 2. The steps below rely on that
// order when they address cash as line #0 and card as line #1.
void payMode(const char* code, const char* name, double order) {
    LookupCode c = LookupCodeLDAO::create();
    c.code = code;
    c.valueAlphas = {code, name};
    c.valueNumerics = {order};
    payMust(LookupCodeLDAO("PAYMODE").save(c), "a payment mode");
    // The payment modes held in memory are dropped after each save, so that a list read earlier
    // does not hide the mode just stored.
    PaymentModeLDAO::paymentModes().reset();
}

// A shop: the ticket journal "TK" (VAT included, taking payments, counter customer), cash and card,
// three items, an agent at the till.
void storePayFixture() {
    ThirdParty counter;
    // The id and the code are the same text, and the journal below refers to this customer by it.
    counter.thirdPartyId = counter.thirdPartyCode = "COUNTER";
    counter.name = "Counter sale";
    counter.sysUId = "uid-pay-state-counter";
    payMust(ThirdPartyLDAO::justSaveSync(counter), "the counter customer");
    Journal j;
    j.journalId = "TK";
    j.name = "Tickets";
    j.names = {j.name};
    j.type = "CD";
    j.warehouseCode = "W1";
    j.isVatIncluded = true;
    j.isInputPayment = true;
    // Must equal the thirdPartyId stored above; the customer is saved first so that this reference
    // has a target.
    j.counterSaleThirdPartyId = "COUNTER";
    j.sysUId = "uid-pay-state-jnl-TK";
    payMust(JournalLDAO::justSaveSync(j), "the ticket journal");
    payMode("CASH", "Cash", 1);
    payMode("CARD", "Card", 2);
    payItem("PEN", "Blue pen", 2.50);
    payItem("BOOK", "Notebook A5", 10.00);
    payItem("MUG", "Coffee mug", 7.90);
    // The session receives its own copy, so it must be made after the last change to j; later
    // edits of j would not reach the point of sale.
    SessionService::setJournalPos(std::make_shared<Journal>(j));
    auto agent = std::make_shared<AgentPos>();
    agent->agentCode = "ANNA";
    agent->name = "Anna";
    SessionService::setAgentPos(agent);
}

// Throws when nothing is registered instead of returning null, which is why the callers use the
// result without a test.
std::shared_ptr<UiGenPos> payPos() {
    std::shared_ptr<UiGenPos> pos = UiGenPos::registered();
    if (!pos) throw std::runtime_error("the point of sale is not registered");
    return pos;
}

// The current ticket with those items, stored as the point of sale stores it.
std::int64_t payTicket(const std::vector<std::pair<const char*, int>>& lines) {
    // A null ticket means failure, and the reason is then read from lastError of the same point of
    // sale.
    std::shared_ptr<Doc> ticket = payPos()->newDoc();
    if (!ticket) throw std::runtime_error("no ticket: " + payPos()->lastError);
    for (const auto& [itemId, qty] : lines) {
        // The found item is dereferenced directly, so the ids passed in must be among those
        // storePayFixture stored: PEN, BOOK or MUG.
        const Item item = *ItemLDAO::getByItemIdSync(itemId).value();
        // rowAdd takes no quantity, so a quantity is reached by repeated calls: {"PEN", 2} adds
        // the pen twice. A quantity of 0 adds nothing.
        for (int i = 0; i < qty; ++i) {
            Result<std::int64_t> added = DocRowPosLDAO::rowAdd(item, *ticket);
            payMust(added.ok() ? "" : added.error(), "a ticket row");
        }
    }
    // The caller hands this id to the form as its objectId, which ties the payment page to this
    // ticket.
    return ticket->id;
}

// Only builds the opener; nothing is stored or shown until the returned function is called. The
// arguments are captured by value, so it can be called long after this one has returned.
std::function<std::unique_ptr<QWidget>()> openPayForm(int height, std::string tableName, std::string title,
                                                      std::function<std::int64_t()> setUp) {
    return [height, tableName, title, setUp]() -> std::unique_ptr<QWidget> {
        if (std::string e = openFirstFolder("demo"); !e.empty()) throw std::runtime_error("the folder demo: " + e);
        storePayFixture();
        // Runs after the fixture, since creating tickets needs the journal, the items and the
        // agent, and before the window, since its result is the object the form shows.
        const std::int64_t objectId = setUp();
        auto window = std::make_unique<MainPage>(InitAppData{"/login"});
        window->resize(1000, height);
        GenFormArguments args;
        args.tableName = tableName;
        args.objectId = objectId;
        args.parentTableName = GenListForms::pos;
        // The parent is the ticket the point of sale still holds, or 0 when it holds none.
        args.parentId = payPos()->heldDoc() ? payPos()->heldDoc()->id : 0;
        args.title = title;
        args.hasTitleBar = true;
        if (!window->pageStack()->pushNamed("/gen_form", args)) throw std::runtime_error("no form page");
        return window;
    };
}

// Answers null both when the window is no MainPage and when its current page is no form, so
// callers need a single test for the two cases.
GenFormPage* payPage(QWidget& window) {
    auto* main = qobject_cast<MainPage*>(&window);
    return main ? qobject_cast<GenFormPage*>(main->pageStack()->currentWidget()) : nullptr;
}

// Waits for the field, runs the step on the page's controls, and lets the page draw them again.
std::function<std::string(QWidget&)> payWaitThen(const std::string& fieldName,
                                                 std::function<std::string(const GenControls&)> step) {
    return [fieldName, step](QWidget& window) -> std::string {
        GenFormPage* page = payPage(window);
        if (!page) return "the window shows no form page";
        // The layout widget is tested first because the renderer is looked up on it, and it may
        // not exist yet in the first polls. The wait gives up after 5 seconds.
        if (!QTest::qWaitFor([&] { return page->layoutWidget() && page->layoutWidget()->renderer(fieldName); }, 5000))
            return "the form shows no " + fieldName;
        auto* main = qobject_cast<MainPage*>(&window);
        // The list is a copy but its elements are pointers, so a value that the step sets lands on
        // the page's own control.
        const GenControls controls = page->model()->controls();
        if (std::string e = step(controls); !e.empty()) return e;
        // The step writes to the controls and not to their widgets, so the drawn page is out of
        // date until this rebuild. The short wait then lets the event loop paint it.
        main->pageStack()->topHost()->rebuild();
        QTest::qWait(200);
        return "";
    };
}

// Two open tickets of the three checked, as their boxes' validator leaves the list.
std::string checkTwo(const GenControls& controls) {
    // Takes the first two check boxes whose field name starts with "select"; rfind with position 0
    // is a prefix test. With three tickets, the first two are set and the third is skipped because
    // the count already stands at 2.
    int checked = 0;
    GenControlPtr last;
    for (const GenControlPtr& c : controls) {
        if (c->controlType != GenControlType::checkBox || c->fieldName.rfind("select", 0) != 0 || checked == 2) continue;
        GenControlPtr box = c;
        box->value = GenValue(true);
        last = box;
        ++checked;
    }
    // The count is tested first, which also guards the pointer: with two boxes counted, last is
    // set. Only the last box's validator runs, after both values are in place, so it sees the
    // complete selection.
    if (checked != 2 || !last->validate) return "fewer than two open tickets";
    test::SharedAnswer<std::string> answer;
    spawn(test::keepAnswer(last->validate(controls, PageRef()), answer), [](const std::string&) {});
    // Read straight after the start of the validator. One that had not finished by then would
    // leave the empty text and be reported as a failed selection.
    const std::string answered = answer.value_or("");
    return answered == "{CMD:UPDATE_CONTROLS}" ? "" : "the selection answered " + answered;
}

// Card 5.00 typed, then the cash button fills the rest; each change runs as the field's would.
std::string fillTwoModes(const GenControls& controls) {
    // Line #1 is the card and #0 is cash, following the order numbers in the fixture. The ticket
    // is 2 x 2.50 + 10.00 + 7.90 = 22.90, so 5.00 on the card leaves 17.90 for cash.
    GenControlPtr card = Field::getControl(controls, "amount#1");
    GenControlPtr cashButton = Field::getControl(controls, "btnPay#0");
    if (!card || !card->onChanged || !cashButton || !cashButton->validate) return "no payment lines";
    card->value = GenValue(std::string("5.00"));
    // The pointers and the list are passed as parameters and not captured: a coroutine keeps its
    // parameters in its own frame, while captures would die with this temporary lambda. The two
    // awaits keep the order, as the cash button must see the card amount already processed.
    spawn([](GenControlPtr field, GenControlPtr button, GenControls list) -> Task<void> {
        co_await field->onChanged(list, PageRef());
        co_await button->validate(list, PageRef());
    }(card, cashButton, controls), [](const std::string&) {});
    return "";
}

// Paid in cash with the receipt switch on, on a desktop where no program opens a PDF: Save, and
// the till says which receipt did not open and where its PDF lies.
std::string payReceiptNotOpened(QWidget& window) {
    // Set before the payment is saved, so that opening the receipt is answered with false. The
    // opener belongs to the class and not to the page, so it outlives this step.
    UiGenPosPayment::setFileOpener([](const std::string&) { return false; });
    GenFormPage* page = payPage(window);
    if (!page) return "the window shows no form page";
    if (!QTest::qWaitFor([&] { return page->layoutWidget() && page->layoutWidget()->renderer("btnSavePayment"); },
                         5000))
        return "the form shows no save button";
    const GenControls controls = page->model()->controls();
    // The receipt switch and the cash amount are set on the controls before Save is pressed, since
    // saving is what acts on them.
    Field::setControlValue(controls, GenValue(true), UiGenPosPayment::kTicket);
    GenControlPtr cash = Field::getControl(controls, "btnPay#0");
    if (!cash || !cash->validate) return "no cash button";
    spawn([](GenControlPtr button, GenControls list) -> Task<void> { co_await button->validate(list, PageRef()); }(
              cash, controls),
          [](const std::string&) {});
    qobject_cast<MainPage*>(&window)->pageStack()->topHost()->rebuild();
    QTest::qWait(200);
    // Looked up again after the rebuild, because the renderer seen during the first wait may have
    // been replaced.
    ControlRenderer* save = page->layoutWidget()->renderer("btnSavePayment");
    QWidget* target = save ? save->focusTarget() : nullptr;
    if (!target) return "no save button";
    // Save is pressed through a real key event, which goes to the focused button, so its focus
    // comes first. The cash button above was run through its validator instead.
    target->setFocus(Qt::TabFocusReason);
    QTest::keyClick(target, Qt::Key_Space);
    // Saving and producing the receipt take time, hence the 20 seconds. The message stays open on
    // return, as it is what the state has to show.
    if (!QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }, 20000))
        return "no message about the receipt";
    QTest::qWait(200);
    return "";
}

}  // namespace pos_payment_states

std::vector<ScreenState> posPaymentStates() {
    using namespace pos_payment_states;
    return {
        {"pos-open-tickets", "the open tickets of the point of sale, two of three checked",
         openPayForm(760, GenListForms::posOpenTickets, "Open tickets",
                     [] {
                         // Makes three separate tickets. Letting go of the current one after each
                         // keeps the next newDoc from having a ticket in hand.
                         for (const auto& lines : std::vector<std::vector<std::pair<const char*, int>>>{
                                  {{"PEN", 2}, {"BOOK", 1}}, {{"MUG", 1}}, {{"BOOK", 3}, {"PEN", 1}, {"MUG", 2}}}) {
                             payTicket(lines);
                             payPos()->setNewDoc(nullptr);
                         }
                         // The list concerns no single ticket, so the form gets object id 0.
                         return std::int64_t{0};
                     }),
         payWaitThen("btnDeleteAll", checkTwo)},
        {"pos-payment", "the payment of a three-line ticket: part on the card, the rest in cash",
         openPayForm(860, GenListForms::posPayment, "Payment",
                     [] { return payTicket({{"PEN", 2}, {"BOOK", 1}, {"MUG", 1}}); }),
         payWaitThen("btnSavePayment", fillTwoModes)},
        {"pos-receipt-not-opened", "a ticket paid with its receipt, which no program opened: the till says where it lies",
         openPayForm(700, GenListForms::posPayment, "Payment", [] { return payTicket({{"PEN", 2}, {"BOOK", 1}}); }),
         payReceiptNotOpened},
    };
}

}  // namespace neska
