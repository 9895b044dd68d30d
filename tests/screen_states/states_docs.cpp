/*
 * Fills the folder demo with one fixed set of ten documents and shows the document list over it in
 * several widths and situations. An opener made by openDocs stores the set, lets a small set-up
 * function adjust the registered document screen, and only then opens the list page. A waiter made
 * by waitForCards polls until enough cards and the title are there, and may then run a further
 * step that acts like a user: search, tab, click or scroll. The awaited counts come straight from
 * storeDocs, so a document added or moved to another journal there changes the expected numbers
 * here.
 */
#include <QApplication>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/main/app_start.h"
#include "app/main/main_page.h"
#include "model/om_api/action.h"
#include "model/om_api/doc.h"
#include "model/om_api/doc_row.h"
#include "model/om_api/journal.h"
#include "model/om_api/third_party.h"
#include "screen_state.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/ui_gen/doc/ui_gen_doc.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/doc_payment_ldao.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/dao_client/lookup_codes/payment_mode_ldao.h"
#include "store/dao_client/third_party_ldao.h"
#include "store/dao_sqlite/doc_row_sdao.h"
#include "store/dao_sqlite/table_sdaos.h"
#include "ui/simple_form_generator/gen/layout/control_renderer.h"
#include "ui/simple_form_generator/gen/layout/controls_to_widget.h"
#include "ui/simple_form_generator/gen/layout/form_layout_widget.h"
#include "ui/simple_form_generator/gen/pages/gen_list_page.h"
#include "ui/simple_form_generator/gen/ui/control_widget/card_list_view.h"
#include "ui/simple_form_generator/gen/ui/control_widget/gen_list_widget.h"

namespace neska {
namespace docs_states {

// Lets saves be written as single statements: an empty text passes, any other text becomes an
// exception with the failed step in front.
void must(const std::string& error, const char* what) {
    if (!error.empty()) throw std::runtime_error(std::string(what) + ": " + error);
}

void storeJournal(const char* id, const char* type, bool inputPayment) {
    Journal j;
    j.journalId = id;
    j.name = std::string("Journal ") + id;
    j.type = type;
    j.warehouseCode = "W1";
    j.isInputPayment = inputPayment;
    j.sysUId = std::string("uid-states-jnl-") + id;
    must(JournalLDAO::justSaveSync(j), "a journal");
}

// A customer stored without an endpoint has an empty Peppol id. Only MARTIN and PEETERS are given
// one, and they are the customers of the Peppol invoices 13 and 14.
void storeCustomer(const char* id, const char* name, const char* endpoint = "") {
    ThirdParty t;
    t.thirdPartyId = id;
    t.thirdPartyCode = id;
    t.name = name;
    t.peppolEndpointID = endpoint;
    t.sysUId = std::string("uid-states-tp-") + id;
    must(ThirdPartyLDAO::justSaveSync(t), "a customer");
}

// The code is stored twice, as the key and as the first text value, with the name second; order
// goes in as the only number.
void storeMode(const char* code, const char* name, double order) {
    LookupCode c = LookupCodeLDAO::create();
    c.code = code;
    c.valueAlphas = {code, name};
    c.valueNumerics = {order};
    must(LookupCodeLDAO("PAYMODE").save(c), "a payment mode");
    // Done after the save, so that modes held from before do not hide the one just stored.
    PaymentModeLDAO::paymentModes().reset();
}

// The calls in storeDocs fill this by position, so the order of the fields is part of its use: a
// new field belongs at the end, with a default. To reach a late field, a call has to spell out the
// ones before it.
struct Shown {
    const char* journal;
    const char* type;
    std::int64_t number;
    int day;
    const char* customer;
    const char* name;
    double toPay;
    // Pairs of payment mode code and amount. The sum becomes the paid amount of the document, and
    // a pair also becomes a payment line of its own. An empty list means nothing is paid.
    std::vector<std::pair<const char*, double>> paid;
    const char* posOperation = "";
    bool editing = false;
    bool isNew = false;
    bool waiting = false;
    const char* syncError = "";
    const char* reference = "";
    // Journal and number of the invoice a delivery went into; empty and 0 for a document without
    // such a link.
    const char* linkJournal = "";
    std::int64_t linkNumber = 0;
};

// Stores the document first and its payment lines after it, because the lines refer to it by d.id.
// The returned copy carries that id for storeRow and for the Linked filters.
Doc storeDoc(const Shown& s) {
    Doc d;
    // Journal and number make the id, "ST-VF12" for example, so a pair may be used only once in
    // the set.
    d.docId = std::string("ST-") + s.journal + std::to_string(s.number);
    d.sysUId = "uid-states-" + d.docId;
    d.journalId = s.journal;
    d.journalType = s.type;
    d.number = s.number;
    // The hour varies with the day but stays between 9 and 16: day 3 gives 12:15, day 7 gives
    // 16:15 and day 8 falls back to 9:15.
    d.date = DateTime::local(2025, 3, s.day, 9 + s.day % 8, 15);
    d.thirdPartyId = s.customer;
    d.thirdPartyCode = s.customer;
    d.thirdPartyName = s.name;
    d.amountToPay = s.toPay;
    // Added up before the save so that the stored document agrees with its payment lines: 80.00
    // against 200.00 to pay leaves invoice 13 partly paid.
    for (const auto& p : s.paid) d.amountPaid += p.second;
    d.posOperation = s.posOperation;
    d.isEditing = s.editing;
    d.isNew = s.isNew;
    d.isToSynchronize = s.waiting;
    d.synchronizeError = s.syncError;
    d.yourReference = s.reference;
    d.journalId2 = s.linkJournal;
    d.number2 = s.linkNumber;
    must(DocLDAO::justSaveSync(d), "a document");
    for (const auto& [mode, amount] : s.paid) {
        Result<DocPayment> line = DocPaymentLDAO::create();
        if (!line.ok()) throw std::runtime_error(line.error());
        line->doc_id = d.id;
        line->journalId = d.journalId;
        line->number = d.number;
        line->paymentModeCode = mode;
        line->amount = amount;
        must(DocPaymentLDAO::justSaveSync(line.value()), "a payment");
    }
    return d;
}

// Needs a document already stored by storeDoc, as the row copies its id, journal and number. The
// order must differ between rows of one document, because it ends the row's id: "ST-VF12-R1", then
// "ST-VF12-R2".
void storeRow(const Doc& d, int order, const char* item, const char* name, double qty) {
    DocRow r;
    r.doc_id = d.id;
    r.journalId = d.journalId;
    r.number = d.number;
    r.rowOrder = order;
    r.itemId = item;
    r.name = name;
    r.qty = qty;
    r.docRowId = d.docId + "-R" + std::to_string(order);
    r.sysUId = "uid-states-" + r.docRowId;
    must(DocRowLDAO::justSaveSync(r), "a row");
}

// The documents of the pictures: every payment colour, a cash-drawer expense, a Peppol invoice
// sent and one not yet sent, documents being edited or waiting for export; two deliveries went into
// invoice 12 and one into invoice 13.
struct Stored {
    std::int64_t invoice12 = 0;
    std::int64_t invoice13 = 0;
};

// Six documents go into VF (12 to 16 and a new one numbered 0), three into BL and one into CAISSE,
// ten in all. The waits for 6 and 10 cards in docStates rest on these totals.
Stored storeDocs() {
    storeJournal("VF", "CI", true);
    storeJournal("BL", "CD", false);
    storeJournal("CAISSE", "CD", true);
    storeCustomer("DUPONT", "Garage Dupont");
    storeCustomer("MARTIN", "Boulangerie Martin", "0208:0456789123");
    storeCustomer("PEETERS", "Atelier Peeters", "0208:0478123456");
    storeCustomer("JANSSENS", "Fleurs Janssens");
    storeMode("CASH", "Cash", 1);
    storeMode("CARD", "Card", 2);
    storeMode("CHQ", "Cheque", 3);
    Stored out;
    // Paid in full, 121.00 of 121.00. The values after the payments are just the defaults, written
    // out to reach the reference "PO 4471".
    const Doc v12 = storeDoc({"VF", "CI", 12, 3, "DUPONT", "Garage Dupont", 121.00, {{"CASH", 121.00}}, "", false, false,
                              false, "", "PO 4471"});
    storeRow(v12, 1, "OIL5W30", "Engine oil 5W30", 4);
    storeRow(v12, 2, "FILTER", "Oil filter", 1);
    out.invoice12 = v12.id;
    const Doc v13 = storeDoc({"VF", "CI", 13, 5, "MARTIN", "Boulangerie Martin", 200.00, {{"CARD", 80.00}}});
    storeRow(v13, 1, "FLOUR25", "Flour T65, 25 kg", 6);
    storeRow(v13, 2, "YEAST", "Fresh yeast", 10);
    storeRow(v13, 3, "SALT", "Sea salt", 2);
    out.invoice13 = v13.id;
    // The action finds its invoice by journal and number, not by id, so both must stay equal to
    // those of invoice 13. Invoice 14 has a customer with an endpoint too but gets no action,
    // which makes it the one not yet sent.
    Action sent;
    sent.actionId = "ST-ACT-13";
    sent.actionTypeId = std::string(Action::kPeppolActionType);
    sent.docJournalId = "VF";
    sent.docNumber = 13;
    sent.subject = "delivered/in-process";
    sent.sysUId = "uid-states-act-13";
    must(ActionSDAO().justSaveSync(sent), "a Peppol action");
    storeDoc({"VF", "CI", 14, 7, "PEETERS", "Atelier Peeters", 64.50, {}});
    // Deliveries 7 and 8 point to invoice 12 and delivery 9 to invoice 13. Linked on invoice 12
    // therefore yields three cards. This first delivery is also the one marked as being edited.
    storeDoc({"BL", "CD", 7, 8, "JANSSENS", "Fleurs Janssens", 310.00, {}, "", true, false, false, "", "", "VF", 12});
    storeDoc({"BL", "CD", 8, 9, "DUPONT", "Garage Dupont", 45.00, {}, "", false, false, false, "", "", "VF", 12});
    storeDoc({"BL", "CD", 9, 10, "MARTIN", "Boulangerie Martin", 200.00, {}, "", false, false, false, "", "", "VF", 13});
    // Money taken out of the drawer: no customer, nothing to pay and a negative cash payment, so
    // the paid amount becomes -20.00.
    storeDoc({"CAISSE", "CD", 21, 11, "", "", 0, {{"CASH", -20.00}}, "DD"});
    // Waiting for export with an error text, while invoice 16 below waits without one, so the two
    // synchronisation cases can be seen side by side.
    storeDoc({"VF", "CI", 15, 12, "JANSSENS", "Fleurs Janssens", 88.00, {}, "", false, false, true,
              "The server refused the document: the customer is unknown"});
    storeDoc({"VF", "CI", 16, 13, "DUPONT", "Garage Dupont", 35.00, {{"CASH", 35.00}}, "", false, false, true});
    // A new document has no number yet, hence the 0; it is marked as being edited as well.
    storeDoc({"VF", "CI", 0, 14, "MARTIN", "Boulangerie Martin", 19.90, {}, "", true, true});
    return out;
}

std::shared_ptr<UiGenDoc> docScreen() {
    // The cast gives null both when nothing is registered under this name and when the registered
    // screen has another type, so the check below covers the two cases.
    auto screen = std::dynamic_pointer_cast<UiGenDoc>(GenListForm::getRegistered(GenListForms::doc));
    if (!screen) throw std::runtime_error("the document screen is not registered");
    return screen;
}

// The invoice whose deliveries the Linked state filters on.
std::int64_t linkedInvoice = 0;

// Only builds the opener; the folder is not touched until the returned function runs. The width,
// height and set-up are captured by value because the function is called long after openDocs has
// returned.
std::function<std::unique_ptr<QWidget>()> openDocs(int width, std::function<void(UiGenDoc&, const Stored&)> setUp,
                                                   int height = 760) {
    return [width, setUp, height]() -> std::unique_ptr<QWidget> {
        if (std::string e = openFirstFolder("demo"); !e.empty()) throw std::runtime_error("the folder demo: " + e);
        const Stored stored = storeDocs();
        // Kept outside the closure because pressLinked runs later and receives only the page. It
        // holds a valid id only once an opener has run.
        linkedInvoice = stored.invoice12;
        // Comes after storing, since a set-up may need the ids of the invoices, and before the
        // window exists, so the list opens with the journal or filters already chosen.
        setUp(*docScreen(), stored);
        auto window = std::make_unique<MainPage>(InitAppData{"/login"});
        window->resize(width, height);
        GenListArguments args;
        args.tableName = GenListForms::doc;
        if (!window->pageStack()->pushNamed("/gen_list", args)) throw std::runtime_error("no list page");
        return window;
    };
}

GenListPage* shownList(QWidget& window) {
    auto* main = qobject_cast<MainPage*>(&window);
    return main ? qobject_cast<GenListPage*>(main->pageStack()->currentWidget()) : nullptr;
}

// Answers null while any step of the way is missing. The callers ask again instead of keeping the
// result, as the page can replace its list widget.
GenListWidget* listOf(GenListPage* page) { return page && page->list() ? page->list()->list() : nullptr; }

// The count is a minimum, so extra cards do not fail the wait. The optional step runs once cards
// and title are there, and a message from it is passed on as the result of the whole wait.
std::function<std::string(QWidget&)> waitForCards(int count, std::function<std::string(GenListPage*)> then = {}) {
    return [count, then](QWidget& window) -> std::string {
        GenListPage* page = shownList(window);
        if (!page) return "the window shows no list page";
        const auto cards = [&] { return listOf(page) ? listOf(page)->cardView() : nullptr; };
        // On a timeout the message tells how many cards there were; -1 in it means there was no
        // card view at all.
        if (!QTest::qWaitFor([&] { return cards() && cards()->model()->rowCount() >= count; }, 3000))
            return "the list shows " + std::to_string(cards() ? cards()->model()->rowCount() : -1) + " cards";
        if (!QTest::qWaitFor([&] { return page->title().has_value(); })) return "the list has no title";
        // An empty function tests as false, so states without a further step go straight to the
        // last pause.
        if (then) {
            if (std::string e = then(page); !e.empty()) return e;
        }
        QTest::qWait(80);
        return "";
    };
}

// The search field shown by its toggle, with a customer's name typed.
std::string showSearch(GenListPage* page) {
    GenListWidget* list = listOf(page);
    // The lookups are chained so that a list without a header, or a header without this button,
    // ends in the message below.
    ControlRenderer* toggle = list && list->header() ? list->header()->renderer("btnSearch") : nullptr;
    if (!toggle || !toggle->focusTarget()) return "no search toggle";
    toggle->focusTarget()->setFocus(Qt::TabFocusReason);
    // The Space key presses the focused toggle, the same way a keyboard user would do it.
    QTest::keyClick(toggle->focusTarget(), Qt::Key_Space);
    ControlRenderer* search = list->header()->renderer("search");
    // Being visible is not enough: the width test also waits until the field has room for the
    // typed name.
    if (!QTest::qWaitFor([&] { return search && search->isVisible() && search->width() > 100; }, 2000))
        return "the search field did not show";
    search->focusTarget()->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(search->focusTarget(), "dupont");
    // In journal VF only invoices 12 and 16 are for Garage Dupont. Delivery 8 has the same
    // customer but belongs to BL, so it does not count here.
    if (!QTest::qWaitFor([&] { return list->cardView()->model()->rowCount() == 2; }, 3000))
        return "the search did not narrow the list";
    return "";
}

// The list's "+" reached by Tab from the cards, as a keyboard user reaches it.
std::string tabToPlus(GenListPage* page) {
    GenListWidget* list = listOf(page);
    if (!list || !list->addButton() || !list->cardView()) return "no + on the list";
    list->cardView()->setFocus(Qt::TabFocusReason);
    // Tab is sent to whichever widget has the focus at that moment, so the walk follows the real
    // tab order. The limit of 40 ends it if the focus goes round without reaching the button.
    for (int i = 0; i < 40 && !list->addButton()->hasFocus(); ++i) {
        QWidget* at = QApplication::focusWidget();
        if (!at) return "the focus went nowhere";
        QTest::keyClick(at, Qt::Key_Tab);
    }
    return list->addButton()->hasFocus() ? "" : "Tab never reached the +";
}

// Invoice 12 chosen on the list, then its preview's "Linked": the filter shows at once in the
// header and the list holds the invoice and its two deliveries.
std::string pressLinked(GenListPage* page) {
    GenListWidget* list = listOf(page);
    if (!QTest::qWaitFor([&] { return page->preview() != nullptr; }, 3000)) return "no preview";
    CardListView* cards = list->cardView();
    int at = -1;
    // The row is searched by document id because the position of invoice 12 depends on how the
    // list is sorted.
    for (int r = 0; r < cards->cardModel()->cardCount(); ++r)
        if (const GenCardPtr card = cards->cardModel()->cardAt(r); card && card->objectId == linkedInvoice) at = r;
    if (at < 0) return "invoice 12 is not listed";
    // An item view receives its mouse events on the viewport, and visualRect is in viewport
    // coordinates, so the click goes there and not to the view itself.
    QTest::mouseClick(cards->viewport(), Qt::LeftButton, {}, cards->visualRect(cards->model()->index(at, 0)).center());
    // A preview is already open for another document and may have the same button. Waiting for the
    // selected id as well makes sure the button pressed next belongs to invoice 12.
    if (!QTest::qWaitFor([&] {
            return page->model()->selectedId() == linkedInvoice && page->preview() &&
                   page->preview()->layoutWidget()->renderer("btnLinked");
        }, 3000))
        return "the invoice's preview has no Linked";
    ControlRenderer* linked = page->preview()->layoutWidget()->renderer("btnLinked");
    QTest::mouseClick(linked->focusTarget(), Qt::LeftButton);
    // Pressing Linked makes the page build a new list widget, so the wait asks for one that
    // differs from the old pointer. After this point list and cards must not be used any more. The
    // 3 cards are invoice 12 and deliveries 7 and 8.
    if (!QTest::qWaitFor([&] { return listOf(page) && listOf(page) != list && listOf(page)->cardView()->model()->rowCount() == 3; },
                         3000))
        return "the list did not hold the linked documents";
    // The preview is awaited again because it has to follow the new list.
    if (!QTest::qWaitFor([&] { return page->preview() != nullptr; }, 3000)) return "no preview after Linked";
    QTest::qWait(150);
    return "";
}

// The whole list scrolled to its end: the last card above the "+".
std::string scrollToEnd(GenListPage* page) {
    GenListWidget* list = listOf(page);
    QScrollBar* bar = list->cardView()->verticalScrollBar();
    // More cards may load on reaching the bottom, which moves the maximum down, so the bar is
    // pushed to the end at every poll until the controller has nothing left to load.
    if (!QTest::qWaitFor([&] {
            bar->setValue(bar->maximum());
            return list->controller()->atEnd() && !list->controller()->loading();
        }, 3000))
        return "the list did not reach its end";
    // The last load may have raised the maximum once more after the bar was set.
    bar->setValue(bar->maximum());
    QTest::qWait(100);
    return "";
}

// Limits the list to the six documents of VF; the set-ups have the same signature even when they
// do not use the stored ids.
void inJournal(UiGenDoc& screen, const Stored&) { screen.journalId = "VF"; }
// The ids come from the documents just stored, which is why a set-up receives them. With the
// filter on invoice 12 current, the list holds that invoice and its two deliveries.
void withFilters(UiGenDoc& screen, const Stored& s) {
    screen.docFilters.addLinkedDoc("Linked to VF 12", s.invoice12);
    screen.docFilters.addLinkedDoc("Linked to VF 13", s.invoice13);
    // The first one current, the second one shown in regular type.
    (void)screen.docFilters.setIndex(0);
}
// Changes nothing, for the states that show the whole set.
void everyJournal(UiGenDoc&, const Stored&) {}

}  // namespace docs_states

std::vector<ScreenState> docStates() {
    using namespace docs_states;
    std::vector<ScreenState> states;
    // Two widths one pixel apart, to show the layout on both sides of that step. The width ends
    // the state's name, which keeps the names distinct.
    for (int width : {1199, 1200}) {
        const std::string w = std::to_string(width);
        states.push_back({"docs-journal-" + w, "the document list of journal VF, the search field hidden, " + w + " wide",
                          openDocs(width, inJournal), waitForCards(6)});
        states.push_back({"docs-search-" + w, "the same list with its search field shown and a name typed, " + w +
                                                  " wide",
                          openDocs(width, inJournal), waitForCards(6, showSearch)});
        // The 3 is the number of cards under the first filter, not the number of filters.
        states.push_back({"docs-filters-" + w, "two linked-document filters, the first one current, " + w + " wide",
                          openDocs(width, withFilters), waitForCards(3)});
    }
    states.push_back({"docs-plus-focused", "the document list of journal VF with its + reached by Tab from the cards",
                      openDocs(1200, inJournal), waitForCards(6, tabToPlus)});
    // A wide and a narrow window, both 800 high. All ten cards have to be there before scrolling
    // starts.
    for (int width : {1280, 400}) {
        const std::string w = std::to_string(width);
        states.push_back({"docs-scrolled-to-end-" + w, "every journal, " + w + "x800, scrolled to the end: the last "
                                                       "card and its amount clear of the +",
                          openDocs(width, everyJournal, 800), waitForCards(10, scrollToEnd)});
    }
    states.push_back({"docs-linked-1280", "invoice VF 12's preview, its Linked pressed: the filter shown at once, the "
                                          "invoice and its two deliveries listed, the first one previewed",
                      openDocs(1280, everyJournal, 800), waitForCards(10, pressLinked)});
    states.push_back({"docs-cards", "every journal: the payment colours, a cash-drawer expense, Peppol tags, the "
                                    "editing and synchronisation icons",
                      openDocs(1200, everyJournal), waitForCards(10)});
    return states;
}

}  // namespace neska
