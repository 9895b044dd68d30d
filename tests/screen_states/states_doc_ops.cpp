/*
 * Builds the states of the two forms that work on a stored document: its transformation and its
 * delivery. Each opener stores journals, items, a document and its rows in the demo folder, then
 * pushes the form over the start page with the document's id as its object. The order of the saves
 * matters, since rows copy the id and the journal fields of a document that is already stored. One
 * waiting function serves all the states, and a counter shared by them numbers the documents.
 */
#include <QTest>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "app/main/app_start.h"
#include "app/main/main_page.h"
#include "logic/services/use.h"
#include "model/om_api/doc.h"
#include "model/om_api/doc_row.h"
#include "model/om_api/inventory.h"
#include "model/om_api/item.h"
#include "model/om_api/journal.h"
#include "model/om_api/lookup_code.h"
#include "model/om_api/size_grid.h"
#include "model/om_api/third_party.h"
#include "screen_state.h"
#include "screens/simple_form_generator/gen_form_arguments.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/inventory_ldao.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/dao_client/size_grid_ldao.h"
#include "store/dao_client/third_party_ldao.h"
#include "ui/simple_form_generator/gen/pages/page_stack.h"

namespace neska {
namespace doc_ops_states {

// Throws on any non-empty error, so a state is never shown on half-stored data. It shares its name
// with a function of the editor states, and the enclosing namespace keeps the two apart.
void must(const std::string& error, const char* what) {
    if (!error.empty()) throw std::runtime_error(std::string(what) + ": " + error);
}

// The last argument names the order journal that a delivery journal serves, and stays empty for a
// journal without such a link.
void opsJournal(const char* id, const char* type, const char* name, const char* warehouse = "W1",
                const char* forOrders = "") {
    Journal j;
    j.journalId = id;
    j.name = name;
    j.names = {name};
    j.type = type;
    j.warehouseCode = warehouse;
    j.journalIdOrder = forOrders;
    j.sysUId = std::string("uid-ops-state-jnl-") + id;
    must(JournalLDAO::justSaveSync(j), "a journal");
}

void opsItem(const char* id, const char* name, const char* unit, const char* grid = "") {
    Item i;
    i.itemId = id;
    i.names = {name};
    i.unit = unit;
    i.sizeGridId = grid;
    i.stockMethod = 1;
    i.sysUId = std::string("uid-ops-state-item-") + id;
    must(ItemLDAO::justSaveSync(i), "an item");
}

// The quantities per size are optional. When given they should add up to the total, as 2, 4, 3 and
// 3 do to 12.
void opsStock(const char* itemId, double qty, std::vector<double> qtys = {}) {
    Inventory s;
    s.itemId = itemId;
    s.warehouseCode = "A";
    s.stockQty = qty;
    s.stockQtys = std::move(qtys);
    s.sysUId = std::string("uid-ops-state-stk-") + itemId;
    must(InventoryLDAO::justSaveSync(s), "a stock position");
}

// Counts the documents made during the whole run and is not reset between states, so no docId
// comes back. Which number a document gets therefore depends on the states opened before it.
int opsMade = 0;

Doc opsDoc(const char* journal, const char* type, std::int64_t number, bool editing = false) {
    ThirdParty t;
    t.thirdPartyId = "C1";
    t.thirdPartyCode = "C1";
    t.name = "Garage Dupont";
    t.sysUId = "uid-ops-state-tp";
    // The customer is saved again on each call under the same sysUId, so callers need not store
    // one first.
    must(ThirdPartyLDAO::justSaveSync(t), "a customer");
    Doc d;
    d.docId = "OPS-" + std::to_string(++opsMade);
    d.sysUId = "uid-ops-state-doc-" + d.docId;
    d.journalId = journal;
    d.journalType = type;
    d.number = number;
    d.date = DateTime::local(2025, 3, 4, 10, 0);
    d.thirdPartyId = "C1";
    d.thirdPartyCode = "C1";
    d.thirdPartyName = "Garage Dupont";
    d.yourReference = "PO 2025-118";
    d.isEditing = editing;
    must(DocLDAO::justSaveSync(d), "a document");
    return d;
}

// The document must have been saved, because its id is copied into the row. The argument dlv is
// the part already delivered, and qtys holds the ordered quantities per size, empty for an item
// without sizes.
void opsRow(const Doc& d, int order, const char* itemId, const char* name, double qty, double dlv = 0,
            std::vector<double> qtys = {}) {
    DocRow r;
    r.doc_id = d.id;
    r.journalId = d.journalId;
    r.journalType = d.journalType;
    r.number = d.number;
    r.date = d.date;
    r.rowOrder = order;
    r.itemId = itemId;
    r.name = name;
    r.qty = qty;
    r.dlv = dlv;
    r.qtys = std::move(qtys);
    r.unitPrice = 12.5;
    // Built from the document's own id and the order, as in OPS-3-R2, so two rows of one document
    // need different orders.
    r.docRowId = d.docId + "-R" + std::to_string(order);
    r.sysUId = "uid-ops-state-row-" + r.docRowId;
    must(DocRowLDAO::justSaveSync(r), "a row");
}

// The journals of a sales chain: orders, their deliveries, invoices.
void opsJournals() {
    opsJournal("OR", "CO", "Customer orders");
    // The one delivery journal tied to the orders of OR. BLX, the other, has no such link and uses
    // another warehouse.
    opsJournal("BL", "CD", "Deliveries", "W1", "OR");
    opsJournal("BLX", "CD", "Deliveries export", "W2");
    opsJournal("VF", "CI", "Invoices");
    opsJournal("VF2", "CI", "Invoices shop");
}

// The window on "/login" with the form of that screen on the document pushed over it.
std::unique_ptr<QWidget> opsForm(const std::string& tableName, const std::string& title, std::int64_t id,
                                 int height) {
    auto window = std::make_unique<MainPage>(InitAppData{"/login"});
    window->resize(1000, height);
    GenFormArguments args;
    args.tableName = tableName;
    args.title = title;
    args.objectId = id;
    // Tells the form that it was opened from a document, whichever of the two forms it is.
    args.parentTableName = GenListForms::doc;
    args.hasTitleBar = true;
    if (!window->pageStack()->pushNamed("/gen_form", args)) throw std::runtime_error("no form page");
    return window;
}

// Takes the one difference between the two transformation states, whether the delivery is being
// edited, and puts it on the stored document. The closure leaves the storing until the state is
// opened.
std::function<std::unique_ptr<QWidget>()> openTransform(bool editing) {
    return [editing]() -> std::unique_ptr<QWidget> {
        if (std::string e = openFirstFolder("demo"); !e.empty()) throw std::runtime_error("the folder demo: " + e);
        opsJournals();
        opsItem("CHAIR", "Chair oak", "");
        const Doc d = opsDoc("BL", "CD", 42, editing);
        opsRow(d, 1, "CHAIR", "Chair oak", 4);
        return opsForm(GenListForms::docTransform, "Transform", d.id, 640);
    };
}

// An order of a shirt in sizes S and L (the second and fourth of four), flour by the kilogram
// with less in stock than ordered, and chairs partly delivered.
std::unique_ptr<QWidget> openDeliverSized() {
    if (std::string e = openFirstFolder("demo"); !e.empty()) throw std::runtime_error("the folder demo: " + e);
    must(Use::save("SIZE", true), "the option SIZE");
    opsJournals();
    SizeGrid g;
    g.sizeGridId = "G4";
    g.sizes = {"XS", "S", "M", "L"};
    g.sysUId = "uid-ops-state-grid";
    must(SizeGridLDAO::justSaveSync(g), "a size grid");
    LookupCode kg = LookupCodeLDAO::create();
    kg.code = "KG";
    kg.valueAlphas = {"Kilogram"};
    kg.valueNumerics = {3};
    must(LookupCodeLDAO("UNIT").save(kg), "a unit");
    // The pairs are spelled out so that both have the type of two const char pointers, which the
    // loop needs. W1 and W2 are the warehouse codes that opsJournals gives its journals.
    for (const auto& [code, name] : {std::pair{"W1", "Main warehouse"}, std::pair{"W2", "Port"}}) {
        LookupCode w = LookupCodeLDAO::create();
        w.code = code;
        w.valueAlphas = {code, name};
        must(LookupCodeLDAO("STOCK").save(w), "a warehouse");
    }
    opsItem("SHIRT", "Shirt linen", "", "G4");
    opsItem("FLOUR", "Flour T65", "KG");
    opsItem("CHAIR", "Chair oak", "");
    // Compared with the order below, S is covered, with 4 in stock for 3 ordered, but L is one
    // short, with 3 for 4.
    opsStock("SHIRT", 12, {2, 4, 3, 3});
    opsStock("FLOUR", 2.7);
    opsStock("CHAIR", 30);
    const Doc d = opsDoc("OR", "CO", 17);
    // The total of 7 is the sum of the sizes, 3 and 4. Zeros hold the places of XS and M, because
    // a quantity belongs to a size by its position.
    opsRow(d, 1, "SHIRT", "Shirt linen", 7, 0, {0, 3, 0, 4});
    opsRow(d, 2, "FLOUR", "Flour T65", 5);
    // Six ordered and two delivered leave four to deliver, well within the 30 in stock.
    opsRow(d, 3, "CHAIR", "Chair oak", 6, 2);
    return opsForm(GenListForms::docDeliver, "Deliver", d.id, 1000);
}

std::string waitForForm(QWidget& window) {
    if (std::string e = waitForShownForm(window); !e.empty()) return e;
    // Gives the form a moment to finish painting once it is shown.
    QTest::qWait(150);
    return "";
}

}  // namespace doc_ops_states

std::vector<ScreenState> docOpsStates() {
    using namespace doc_ops_states;
    // The transformation entries call openTransform to get their closure, whereas openDeliverSized
    // is itself the opener and is passed uncalled.
    return {
        {"doc-transform-delivery", "the transformation of a delivery: invoice journals, dates, reference, communication",
         openTransform(false), waitForForm},
        {"doc-transform-editing", "the transformation of a delivery that is being edited: the red text alone",
         openTransform(true), waitForForm},
        {"doc-deliver-sized", "the delivery of an order: sizes S and L of a shirt, flour held to 2.7 kg by the stock",
         openDeliverSized, waitForForm},
    };
}

}  // namespace neska
