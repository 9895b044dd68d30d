/*
 * Stores a shop's till data, opens a cash drawer form on it and waits until the form is ready to
 * be pictured. cashDrawerStates pairs an opener with a driver for each state. The opener opens the
 * demo folder, saves journals, payment modes, agents and documents, sets the session's agent and
 * journal, and then creates the window and pushes the form page. Failures in an opener are thrown,
 * while a driver returns its message, with an empty string for success. Documents take their
 * identifiers from one counter that the states share.
 */
#include <QApplication>
#include <QTest>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "app/main/app_start.h"
#include "app/main/main_page.h"
#include "base/services/session_service.h"
#include "base/services/translation_service.h"
#include "model/om_api/agent_pos.h"
#include "model/om_api/doc.h"
#include "model/om_api/doc_payment.h"
#include "model/om_api/doc_row.h"
#include "model/om_api/journal.h"
#include "model/om_api/lookup_code.h"
#include "screen_state.h"
#include "screens/simple_form_generator/gen_form_arguments.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "store/dao_client/agent_pos_ldao.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/doc_payment_ldao.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/dao_client/lookup_codes/payment_mode_ldao.h"
#include "ui/simple_form_generator/gen/layout/control_renderer.h"
#include "ui/simple_form_generator/gen/layout/form_layout_widget.h"
#include "ui/simple_form_generator/gen/pages/gen_form_page.h"
#include "ui/simple_form_generator/gen/pages/page_stack.h"

namespace neska {
namespace cash_drawer_states {

// Turns the error strings of the save calls into exceptions. An empty string counts as success, so
// a failed save stops the state before a form is opened on half of its data.
void must(const std::string& error, const char* what) {
    if (!error.empty()) throw std::runtime_error(std::string(what) + ": " + error);
}

void drawerJournal(const char* id, const char* type, const char* name) {
    Journal j;
    j.journalId = id;
    j.name = name;
    j.names = {name};
    j.type = type;
    j.isVatIncluded = true;
    j.isInputPayment = true;
    j.sysUId = std::string("uid-drawer-jnl-") + id;
    must(JournalLDAO::justSaveSync(j), "a journal");
}

// The order is stored as the mode's first number. CASH 1 and CARD 2 match the closing form's
// fields real#0.CASH and real#1.CARD, which count from 0.
void drawerMode(const char* code, const char* name, double order) {
    LookupCode c = LookupCodeLDAO::create();
    c.code = code;
    c.valueAlphas = {code, name};
    c.valueNumerics = {order};
    must(LookupCodeLDAO("PAYMODE").save(c), "a payment mode");
    // Reset after the save, not before, so that modes read earlier do not hide the code just
    // stored.
    PaymentModeLDAO::paymentModes().reset();
}

// Nothing resets this counter, so identifiers do not repeat when several states are stored in one
// process. The number a document gets therefore depends on the states stored before it.
int drawerMade = 0;

// A document of the till at that hour of the day pictured, with its payment lines.
Doc drawerDoc(const char* journal, const char* type, const char* operation, int hour, int minute, double net,
              const std::vector<std::pair<const char*, double>>& lines) {
    // Raised before use, so the first document is DRAWER-1; the identifier, the unique id and the
    // number below share this value.
    ++drawerMade;
    Doc d;
    d.docId = "DRAWER-" + std::to_string(drawerMade);
    d.sysUId = "uid-drawer-doc-" + std::to_string(drawerMade);
    d.journalId = journal;
    d.journalType = type;
    // A document with an operation code gets number 0, and an empty code marks a sale or an order,
    // which takes the counter. On a first full day the opening is DRAWER-1 with number 0 and the
    // 9:12 sale is DRAWER-2 with number 2.
    d.number = *operation ? 0 : drawerMade;
    d.date = DateTime::local(2025, 3, 4, hour, minute);
    d.posOperation = operation;
    d.agentCode = "ANN";
    d.amountToPay = net;
    // Saved ahead of its payments, which refer to d.id; a failure throws here, before any payment
    // line is written.
    must(DocLDAO::justSaveSync(d), "a till document");
    for (const auto& [mode, amount] : lines) {
        Result<DocPayment> line = DocPaymentLDAO::create();
        must(line.ok() ? "" : line.error(), "a payment");
        line->doc_id = d.id;
        line->journalId = d.journalId;
        line->number = d.number;
        line->paymentModeCode = mode;
        // The sign gives the direction: the expense is stored as -20 and the income as 12.
        line->amount = amount;
        must(DocPaymentLDAO::justSaveSync(line.value()), "a payment");
    }
    return d;
}

// One row of the sale, discounted by `discount` off its gross price.
void drawerRow(const Doc& d, double net, double discount) {
    DocRow r;
    r.doc_id = d.id;
    r.journalId = d.journalId;
    r.number = d.number;
    r.rowOrder = 1;
    r.itemId = "MUG";
    r.name = "Mug";
    r.qty = 1;
    // Works back from the net price: 90 with a discount of 10 gives a unit price of 100 and 10 /
    // 100 * 100 = 10 percent. The sum net + discount is also the divisor below, so it must not be
    // 0.
    r.unitPrice = net + discount;
    r.discountPc = discount / (net + discount) * 100.0;
    r.amountVatIncluded = net;
    // The suffix and rowOrder are fixed, so this identifier is unique as long as the function is
    // called once per document.
    r.docRowId = d.docId + "-R1";
    r.sysUId = "uid-drawer-row-" + r.docRowId;
    must(DocRowLDAO::justSaveSync(r), "a sale row");
}

// The till of a shop: journal "TILL" (the point of sale's, as chosen at login), an order journal,
// cash, card and cheque, the agent Ann; with `day`, the drawer opened at 8:30 with 150, sales
// (one discounted), an expense, an income and two orders. With `unnamed`, the session's agent is
// Bob, whom the server sent without a name.
void storeDrawer(bool day, bool unnamed = false) {
    drawerJournal("TILL", "CD", "Till");
    drawerJournal("ORD", "CO", "Orders");
    drawerMode("CASH", "Cash", 1);
    drawerMode("CARD", "Card", 2);
    drawerMode("CHQ", "Cheque", 3);
    Result<AgentPos> agent = AgentPosLDAO::create();
    must(agent.ok() ? "" : agent.error(), "an agent");
    agent->agentPosId = "A1";
    agent->agentCode = "ANN";
    agent->name = "Ann Peeters";
    must(AgentPosLDAO::justSaveSync(agent.value()), "an agent");
    SessionService::setAgentPos(std::make_shared<const AgentPos>(agent.value()));
    // Ann stays stored, and drawerDoc keeps writing her code on documents; what changes is the
    // session's agent. Bob's name is left as create() made it.
    if (unnamed) {
        Result<AgentPos> bob = AgentPosLDAO::create();
        must(bob.ok() ? "" : bob.error(), "an agent");
        bob->agentPosId = "A2";
        bob->agentCode = "BOB";
        must(AgentPosLDAO::justSaveSync(bob.value()), "an agent");
        SessionService::setAgentPos(std::make_shared<const AgentPos>(bob.value()));
    }
    // Read back from the store, so the session holds the journal as it was saved. A failed read
    // and an absent journal both stop the state.
    Result<std::optional<Journal>> till = JournalLDAO::getByJournalIdSync("TILL");
    if (!till.ok() || !till.value()) throw std::runtime_error("the till journal");
    SessionService::setJournalPos(std::make_shared<const Journal>(*till.value()));
    // Without a day there is no opening document, which is what makes the summary offer the
    // opening button.
    if (!day) return;
    // The cash lines of TILL add up to 150 + 42.5 + 20 - 20 + 12 = 204.5, and ORD adds another 64
    // in cash. The sale of 27.8 is split into 20 + 7.8, and the order of 120 has 50 paid.
    drawerDoc("TILL", "CD", "FC", 8, 30, 0, {{"CASH", 150}});
    drawerDoc("TILL", "CD", "", 9, 12, 42.5, {{"CASH", 42.5}});
    drawerRow(drawerDoc("TILL", "CD", "", 10, 4, 90, {{"CARD", 90}}), 90, 10);
    drawerDoc("TILL", "CD", "", 11, 40, 27.8, {{"CASH", 20}, {"CHQ", 7.8}});
    drawerDoc("TILL", "CD", "DD", 12, 15, 0, {{"CASH", -20}});
    drawerDoc("TILL", "CD", "RD", 14, 0, 0, {{"CASH", 12}});
    drawerDoc("ORD", "CO", "", 15, 20, 120, {{"CARD", 50}});
    drawerDoc("ORD", "CO", "", 16, 5, 64, {{"CASH", 64}});
}

// The title is a numbered text, read in the state's language when the window opens.
std::function<std::unique_ptr<QWidget>()> openDrawerForm(bool day, std::string tableName, std::string title,
                                                         int height, bool unnamed = false) {
    // Captures by value, because the closure runs after this function has returned. Building the
    // table of states stores nothing.
    return [day, tableName, title, height, unnamed]() -> std::unique_ptr<QWidget> {
        if (std::string e = openFirstFolder("demo"); !e.empty()) throw std::runtime_error("the folder demo: " + e);
        // Runs once the folder is open, so that the records land in it, and before the form page
        // is pushed, so that the form finds the data and the session in place.
        storeDrawer(day, unnamed);
        auto window = std::make_unique<MainPage>(InitAppData{"/login"});
        window->resize(1000, height);
        GenFormArguments args;
        args.tableName = tableName;
        args.title = TS::l(title);
        args.parentTableName = GenListForms::cashDrawer;
        args.hasTitleBar = true;
        if (!window->pageStack()->pushNamed("/gen_form", args)) throw std::runtime_error("no form page");
        return window;
    };
}

ControlRenderer* drawerField(QWidget& window, const std::string& name) {
    // Gives null while the page, its layout or the field is not there yet, which lets callers poll
    // it.
    GenFormPage* page = shownFormPage(window);
    return page && page->layoutWidget() ? page->layoutWidget()->renderer(name) : nullptr;
}

std::function<std::string(QWidget&)> waitForDrawerField(const std::string& fieldName) {
    return [fieldName](QWidget& window) -> std::string {
        if (std::string e = waitForShownForm(window); !e.empty()) return e;
        // Polls for up to 5 seconds. The field asked for can also prove the state of the till:
        // btnCashClose belongs to an opened drawer, btnCashOpen to one never opened.
        if (!QTest::qWaitFor([&] { return drawerField(window, fieldName) != nullptr; }, 5000))
            return "the form shows no " + fieldName;
        QTest::qWait(120);
        return "";
    };
}

// The cash counted typed in: the amount (copied into the cash line), then the card line.
std::string typeCounted(QWidget& window) {
    if (std::string e = waitForDrawerField("real#1.CARD")(window); !e.empty()) return e;
    for (const auto& [name, text] : {std::pair{"amount", "300"}, std::pair{"real#1.CARD", "88.5"}}) {
        // Looked up again on each turn, so that a form rebuilt after the first entry leaves no
        // stale pointer behind.
        ControlRenderer* r = drawerField(window, name);
        if (!r || !r->focusTarget()) return std::string("no field ") + name;
        r->focusTarget()->setFocus(Qt::TabFocusReason);
        // Selects the value already in the field, so that the typed text replaces it instead of
        // being added to it.
        QTest::keyClick(r->focusTarget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(r->focusTarget(), text);
        // Tab ends the entry as a user would. It goes to the widget that holds the focus at that
        // moment, which need not be the one fetched above.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::qWait(150);
    }
    QTest::qWait(200);
    return "";
}

}  // namespace cash_drawer_states

std::vector<ScreenState> cashDrawerStates() {
    using namespace cash_drawer_states;
    return {
        {"cash-drawer-open", "the summary of an open drawer: cash, sales with a discount, orders",
         openDrawerForm(true, GenListForms::cashDrawer, "971^Cashdrawer", 1000), waitForDrawerField("btnCashClose")},
        {"cash-drawer-closed", "the summary of a drawer never opened: the opening button",
         openDrawerForm(false, GenListForms::cashDrawer, "971^Cashdrawer", 500), waitForDrawerField("btnCashOpen")},
        {"cash-close", "a new closing with three point-of-sale payment modes and their expected amounts",
         openDrawerForm(true, GenListForms::cashOperationClose, "769^Close", 760), waitForDrawerField("real#0.CASH")},
        {"cash-close-counted", "the closing with 300 typed in the amount, copied to the cash line, and the card counted",
         openDrawerForm(true, GenListForms::cashOperationClose, "769^Close", 760), typeCounted},
        {"cash-open-unnamed-agent", "a new opening by Bob, an agent without a name: named BOB alone, never \"BOB -\"",
         openDrawerForm(false, GenListForms::cashOperationOpen, "143^Open cash drawer", 560, true), waitForDrawerField("amount")},
    };
}

}  // namespace neska
