/*
 * Builds the list of document-editor states, each pairing a function that opens a window on
 * freshly stored records with one that waits until the form can be shown. The opening half fills
 * the demo folder with shared records, adds those of the one state, then pushes the form page over
 * the start page. The waiting half finds that page again from the window, waits for a named
 * control and may then act on it as a user would. Set-up errors are thrown, while waiting errors
 * come back as text, empty for success. The work sits in closures, so building the list stores
 * nothing.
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
#include "logic/services/count.h"
#include "logic/services/use.h"
#include "model/om_api/doc.h"
#include "model/om_api/doc_row.h"
#include "model/om_api/journal.h"
#include "model/om_api/third_party.h"
#include "screen_state.h"
#include "screens/simple_form_generator/form_page_model.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/ui_gen/doc/ui_gen_doc.h"
#include "screens/ui_gen/doc/ui_gen_doc_preview.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/doc_payment_ldao.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/dao_client/lookup_codes/payment_mode_ldao.h"
#include "store/dao_client/size_grid_ldao.h"
#include "store/dao_client/third_party_ldao.h"
#include "store/dao_client/unit_of_work.h"
#include "ui/simple_form_generator/gen/layout/control_renderer.h"
#include "ui/simple_form_generator/gen/layout/form_layout_widget.h"
#include "ui/simple_form_generator/gen/pages/gen_form_page.h"
#include "ui/simple_form_generator/gen/pages/page_stack.h"

namespace neska {
namespace doc_editor_states {

// Turns the store's convention, an empty string for success, into an exception, so that a set-up
// stops at its first failed save. The prefix says which record failed, as in "a journal: "
// followed by the error.
void must(const std::string& error, const char* what) {
    if (!error.empty()) throw std::runtime_error(std::string(what) + ": " + error);
}

void editorJournal(const char* id, const char* type, const char* name) {
    Journal j;
    j.journalId = id;
    j.name = name;
    j.names = {name};
    j.type = type;
    j.warehouseCode = "W1";
    j.isInputPayment = true;
    j.sysUId = std::string("uid-editor-jnl-") + id;
    must(JournalLDAO::justSaveSync(j), "a journal");
}

void editorMode(const char* code, const char* name, double order) {
    LookupCode c = LookupCodeLDAO::create();
    c.code = code;
    // The order matters: the code comes first and the label second. The number in valueNumerics
    // ranks the modes, 1 for cash up to 3 for cheques.
    c.valueAlphas = {code, name};
    c.valueNumerics = {order};
    must(LookupCodeLDAO("PAYMODE").save(c), "a payment mode");
    // Drops the list of payment modes held in memory. It comes after the save, so that a list read
    // from now on includes the new mode.
    PaymentModeLDAO::paymentModes().reset();
}

// The grid is the id of a size grid, or an empty string for an item without sizes. It must not be
// null, because its first character is read below. The id answered is read after the save, which
// fills it in.
std::int64_t editorItem(const char* id, const char* name, const char* grid, double price) {
    Item i;
    i.itemId = id;
    i.names = {name};
    i.stockMethod = 1;
    i.sizeGridId = grid;
    i.salePrice = price;
    // One price per size of the four-size grid, the two largest costing 2 more: 24.90 gives 24.90,
    // 24.90, 26.90 and 26.90. An item without a grid keeps its single salePrice.
    if (*grid) i.salePrices = {price, price, price + 2, price + 2};
    i.sysUId = std::string("uid-editor-item-") + id;
    must(ItemLDAO::justSaveSync(i), "an item");
    return i.id;
}

struct EditorFixture {
    std::int64_t shirt = 0;
};

// Stores what the states have in common, before any set-up adds its own document. The ids VF,
// CAISSE, DUPONT, SHIRT and the mode codes are repeated as literals further down, so renaming one
// here means renaming it there too.
EditorFixture storeEditorFixture() {
    must(Use::saveSync("SIZE", true), "the option SIZE");
    // Four matches the four names in the grid below and the four sale prices that editorItem
    // writes; the three have to change together.
    must(Count::saveSync("SIZE", 4), "the size count");
    editorJournal("VF", "CI", "Invoices");
    editorJournal("CAISSE", "CD", "Cash drawer");
    ThirdParty t;
    t.thirdPartyId = "DUPONT";
    t.thirdPartyCode = "DUPONT";
    t.name = "Garage Dupont";
    t.sysUId = "uid-editor-tp-DUPONT";
    must(ThirdPartyLDAO::justSaveSync(t), "a customer");
    editorMode("CASH", "Cash", 1);
    editorMode("CARD", "Card", 2);
    editorMode("CHQ", "Cheque", 3);
    SizeGrid grid;
    grid.sizeGridId = "SMLXL";
    grid.sizes = {"S", "M", "L", "XL"};
    grid.isSalePricePerSize = true;
    grid.sysUId = "uid-editor-grid";
    must(SizeGridLDAO::justSaveSync(grid), "the size grid");
    EditorFixture f;
    f.shirt = editorItem("SHIRT", "Shirt, organic cotton", "SMLXL", 24.90);
    editorItem("CAP", "Cap, one size", "", 12.00);
    editorItem("OIL", "Engine oil 5W30", "", 9.50);
    return f;
}

struct EditorRow {
    const char* item;
    const char* name;
    double qty;
    double price;
};

// A customer invoice of Garage Dupont with those rows, its totals computed as a save leaves them.
Doc editorInvoice(std::int64_t number, const std::vector<EditorRow>& rows, double paid = 0) {
    Doc d;
    // Both ids derive from the number: invoice 31 becomes EDITOR-31 and uid-editor-doc-31.
    d.docId = "EDITOR-" + std::to_string(number);
    d.sysUId = "uid-editor-doc-" + std::to_string(number);
    d.journalId = "VF";
    d.journalType = "CI";
    d.number = number;
    d.date = DateTime::local(2025, 3, 4, 10, 30);
    d.thirdPartyId = d.thirdPartyCode = "DUPONT";
    d.thirdPartyName = "Garage Dupont";
    d.isEditing = true;
    must(DocLDAO::justSaveSync(d), "an invoice");
    // The rows are written in one unit of work. The lambda reports a failure by returning its
    // text, and the surrounding call to must turns that into the exception. The explicit return
    // type is needed because the returns mix std::string with a literal.
    must(UnitOfWork::run([&]() -> std::string {
             std::int64_t order = 0;
             for (const EditorRow& r : rows) {
                 Result<DocRow> made = DocRowLDAO::newWithDoc(d);
                 if (!made.ok()) return made.error();
                 DocRow row = std::move(made.value());
                 // Incremented before use, so the rows are numbered from 1 in the order of the
                 // vector.
                 row.rowOrder = ++order;
                 row.itemId = r.item;
                 row.name = r.name;
                 row.qty = r.qty;
                 row.unitPrice = r.price;
                 row.vatCode = "21";
                 row.vatPc = 21;
                 row.amount = DocRowLDAO::rowComputeAmount(row.qty, row.unitPrice, 0);
                 // The factor repeats the 21 per cent set in vatPc: an amount of 38.00 becomes
                 // 45.98. Another rate would have to be changed in both places, and in vatCode.
                 row.amountVatIncluded = row.amount * 1.21;
                 if (std::string e = DocRowLDAO::justSaveSync(row); !e.empty()) return e;
             }
             return "";
         }),
         "the rows");
    // Read back once the rows are stored, so that the save below starts from the record as it is
    // in the store and not from the local copy made before the rows existed.
    Doc stored = *DocLDAO::getSync(d.id).value();
    // With nothing paid no payment line is made at all. Otherwise the line is attached before the
    // save, so that the totals are worked out with the payment already on the document.
    if (paid != 0) {
        Result<DocPayment> line = DocPaymentLDAO::create();
        must(line.ok() ? "" : line.error(), "a payment");
        line->doc_id = d.id;
        line->journalId = "VF";
        line->number = number;
        line->paymentModeCode = "CASH";
        line->amount = paid;
        stored.setDocPayments({line.value()});
    }
    must(DocLDAO::save(stored, false), "the totals");
    return stored;
}

// Stores a document of the cash journal with one payment line per mode and no rows. The code
// selects the number and the comment: CL gives 41 and "End of day", while TB gives 42 and "Cash to
// the till".
Doc editorCashOperation(const char* code, const std::vector<std::pair<const char*, double>>& lines) {
    Doc d;
    d.docId = std::string("EDITOR-CASH-") + code;
    d.sysUId = std::string("uid-editor-cash-") + code;
    d.journalId = "CAISSE";
    d.journalType = "CD";
    d.number = code[0] == 'C' ? 41 : 42;
    d.date = DateTime::local(2025, 3, 4, 18, 5);
    d.posOperation = code;
    d.comment = std::string(code) == "CL" ? "End of day" : "Cash to the till";
    // Has to come before the loop, because the payment lines refer to the id that this save gives
    // the document.
    must(DocLDAO::justSaveSync(d), "a cash operation");
    for (const auto& [mode, amount] : lines) {
        Result<DocPayment> line = DocPaymentLDAO::create();
        must(line.ok() ? "" : line.error(), "a payment");
        line->doc_id = d.id;
        line->journalId = d.journalId;
        line->number = d.number;
        line->paymentModeCode = mode;
        line->amount = amount;
        // The comment carries a second amount as text with two decimals, 2 per cent below the
        // line's own: 480 gives 470.40 and 120 gives 117.60.
        line->comment = Field::numberText(amount * 0.98, 2);
        must(DocPaymentLDAO::justSaveSync(line.value()), "a payment");
    }
    return d;
}

// Answers the registered screen object itself, not a new one, so a journal or document set on it
// is what the form finds when it opens. The cast gives null both when nothing is registered and
// when the object is of another type.
std::shared_ptr<UiGenDoc> editorScreen() {
    auto screen = std::dynamic_pointer_cast<UiGenDoc>(GenListForm::getRegistered(GenListForms::doc));
    if (!screen) throw std::runtime_error("the document screen is not registered");
    return screen;
}

// What a state opens: the form of that table for the record the set-up answers.
struct FormTarget {
    // The defaults describe a new document: the document table, with object id 0 and no parent. A
    // set-up names just the fields that differ.
    std::string tableName = GenListForms::doc;
    std::int64_t objectId = 0;
    std::int64_t parentId = 0;
    std::string title;
};

// The arguments are captured by value, since the closure runs long after this call has returned.
// Its steps depend on each other: the folder is opened before the shared records go in, and the
// set-up runs before the push because the page needs the ids and the screen state it leaves.
std::function<std::unique_ptr<QWidget>()> openEditor(int height, std::function<FormTarget(const EditorFixture&)> setUp) {
    return [height, setUp]() -> std::unique_ptr<QWidget> {
        if (std::string e = openFirstFolder("demo"); !e.empty()) throw std::runtime_error("the folder demo: " + e);
        const EditorFixture fixture = storeEditorFixture();
        const FormTarget target = setUp(fixture);
        auto window = std::make_unique<MainPage>(InitAppData{"/login"});
        window->resize(1000, height);
        GenFormArguments args;
        args.tableName = target.tableName;
        args.objectId = target.objectId;
        args.parentId = target.parentId;
        args.title = target.title;
        args.hasTitleBar = true;
        if (!window->pageStack()->pushNamed("/gen_form", args)) throw std::runtime_error("no form page");
        return window;
    };
}

// Gives null when the window is not a MainPage or when the page on top of its stack is not a form.
// Callers have to test for that.
GenFormPage* editorPage(QWidget& window) {
    auto* main = qobject_cast<MainPage*>(&window);
    return main ? qobject_cast<GenFormPage*>(main->pageStack()->currentWidget()) : nullptr;
}

// Waits for the field, then runs the step on the page's controls.
std::function<std::string(QWidget&)> waitForField(const std::string& fieldName,
                                                  std::function<std::string(QWidget&, GenFormPage&)> then = {}) {
    return [fieldName, then](QWidget& window) -> std::string {
        GenFormPage* page = editorPage(window);
        if (!page) return "the window shows no form page";
        // The layout widget may not exist yet just after the push, so it is tested before it is
        // asked for the control. The wait keeps events running and gives up after 5 seconds.
        if (!QTest::qWaitFor([&] { return page->layoutWidget() && page->layoutWidget()->renderer(fieldName); }, 5000))
            return "the form shows no " + fieldName;
        if (then) {
            if (std::string e = then(window, *page); !e.empty()) return e;
        }
        // Leaves time for repaints and for tasks the step has started but not waited for, such as
        // the validators of pickShirt.
        QTest::qWait(120);
        return "";
    };
}

// The user picks the shirt in the row editor: its validator runs as the drop-down's would.
std::string pickShirt(QWidget& window, GenFormPage& page) {
    auto* main = qobject_cast<MainPage*>(&window);
    const GenControls controls = page.model()->controls();
    GenControlPtr item = Field::getControl(controls, "rowItem_id");
    if (!item || !item->validate) return "no item field";
    // The control holds the record id, not the code SHIRT. The item must already be stored, which
    // storeEditorFixture sees to.
    item->value = GenValue(ItemLDAO::getByItemIdSync("SHIRT").value()->id);
    PageRef ref = main->pageStack()->topHost()->ref();
    // The lambda captures nothing and takes what it needs as parameters. Parameters passed by
    // value are kept in the coroutine's frame, whereas captures would vanish with the temporary
    // lambda at the first suspension.
    spawn([](GenControlPtr c, GenControls list, PageRef p) -> Task<void> {
        co_await c->validate(list, p);
        p.rebuild();
    }(item, controls, ref), [](const std::string&) {});
    for (const char* size : {"rowQty#1", "rowQty#2"}) {
        GenControlPtr qty = Field::getControl(controls, size);
        if (!qty || !qty->validate) return std::string("no ") + size;
        // Index 7 is the digit after the # in the control name. Sizes count from 0, so rowQty#1 is
        // M and gets 2, and rowQty#2 is L and gets 1. The quantities are given as text, as if
        // typed.
        qty->value = GenValue(std::string(size[7] == '1' ? "2" : "1"));
        spawn([](GenControlPtr c, GenControls list, PageRef p) -> Task<void> {
            co_await c->validate(list, p);
            p.rebuild();
        }(qty, controls, ref), [](const std::string&) {});
    }
    return "";
}

std::string openHeaderPopup(QWidget&, GenFormPage& page) {
    // Opens the pop-up from the keyboard: the summary takes the focus as if reached with Tab, then
    // Space activates it. The pop-up is recognised by being the active modal widget, so no other
    // modal window may be open beforehand.
    ControlRenderer* popup = page.layoutWidget()->renderer("popupForm");
    if (!popup || !popup->focusTarget()) return "no header summary";
    popup->focusTarget()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(popup->focusTarget(), Qt::Key_Space);
    if (!QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }, 3000))
        return "the header pop-up did not open";
    return "";
}

// What the window says when no program opened the document's PDF: its path, and the button that
// copies it.
std::string showPdfWritten(QWidget& window, GenFormPage& page) {
    auto* main = qobject_cast<MainPage*>(&window);
    const GenFormArguments* args = page.formArguments();
    if (!main || !args) return "no form page";
    Result<std::optional<Doc>> doc = DocLDAO::getSync(args->objectId);
    // Two cases end here: the read failed, or it succeeded without finding a document of that id.
    if (!doc.ok() || !doc.value()) return "no document";
    Result<std::string> path = DocLDAO::getFileNamePdf(*doc.value());
    if (!path.ok()) return path.error();
    spawn([](PageRef p, std::string file) -> Task<void> {
        co_await UiGenDocPreview::showWrittenFile(std::move(p), std::move(file));
    }(main->pageStack()->topHost()->ref(), path.value()), [](const std::string&) {});
    if (!QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }, 3000))
        return "the message did not open";
    return "";
}

// The window made 400 pixels wide, as a phone's.
std::function<std::unique_ptr<QWidget>()> narrow(std::function<std::unique_ptr<QWidget>()> open) {
    return [open]() {
        std::unique_ptr<QWidget> window = open();
        // Resizes after the page has been pushed, so the size given to openEditor is replaced, its
        // height included.
        window->resize(400, 700);
        return window;
    };
}

}  // namespace doc_editor_states

std::vector<ScreenState> docEditorStates() {
    using namespace doc_editor_states;
    // The amounts are 38.00, 24.00 and 45.00, which is 107.00 before VAT and 129.47 with 21 per
    // cent. The last row has no item id, just a text. The lambdas below copy the vector, because
    // they run after this function has returned.
    const std::vector<EditorRow> three = {
        {"OIL", "Engine oil 5W30", 4, 9.50}, {"CAP", "Cap, one size", 2, 12.00}, {"", "Labour, one hour", 1, 45.00}};
    return {
        {"doc-editor-new", "a new invoice, the row editor open on an item sold by size",
         openEditor(1000,
                    [](const EditorFixture&) {
                        // A new invoice has no record to take its journal from, so the journal is
                        // set on the shared screen before the page opens.
                        editorScreen()->journalId = "VF";
                        return FormTarget{};
                    }),
         waitForField("rowItem_id", pickShirt)},
        {"doc-editor-cards", "an invoice of three cards, its five totals and the payment detail",
         openEditor(860,
                    [three](const EditorFixture&) {
                        return FormTarget{.objectId = editorInvoice(31, three, 50).id};
                    }),
         waitForField("labelTotals")},
        {"doc-editor-header", "the same invoice with its header pop-up open",
         openEditor(860,
                    [three](const EditorFixture&) {
                        return FormTarget{.objectId = editorInvoice(32, three, 50).id};
                    }),
         waitForField("popupForm", openHeaderPopup)},
        {"doc-editor-header-400", "the header pop-up of an invoice in a window 400 pixels wide",
         narrow(openEditor(700,
                           [three](const EditorFixture&) {
                               return FormTarget{.objectId = editorInvoice(35, three, 50).id};
                           })),
         waitForField("popupForm", openHeaderPopup)},
        {"doc-pdf-written", "the message of a PDF that no program opened: its path and the button that copies it",
         openEditor(700,
                    [three](const EditorFixture&) {
                        return FormTarget{.objectId = editorInvoice(36, three, 50).id};
                    }),
         waitForField("labelTotals", showPdfWritten)},
        {"doc-editor-51", "an invoice of 51 rows: one list control in place of the cards",
         openEditor(900,
                    [](const EditorFixture&) {
                        std::vector<EditorRow> rows;
                        // The quantities cycle through 1, 2 and 3. Over 51 rows that makes 17
                        // rounds of 6, or 102 pieces.
                        for (int i = 0; i < 51; ++i) rows.push_back({"OIL", "Engine oil 5W30", double(1 + i % 3), 9.50});
                        return FormTarget{.objectId = editorInvoice(33, rows).id};
                    }),
         waitForField("labelTotals")},
        {"doc-editor-deleted", "a deleted invoice: only Undelete",
         openEditor(760,
                    [three](const EditorFixture&) {
                        // Saved complete first, with rows and totals, and flagged afterwards, so
                        // the form has a full invoice to show.
                        Doc d = editorInvoice(34, three);
                        d.deleted = true;
                        must(DocLDAO::justSaveSync(d), "the deleted invoice");
                        return FormTarget{.objectId = d.id};
                    }),
         waitForField("btnDelete")},
        {"doc-cash-closing", "a cash-drawer closing with three payment modes",
         openEditor(760,
                    [](const EditorFixture&) {
                        return FormTarget{
                            .objectId = editorCashOperation("CL", {{"CASH", 480}, {"CARD", 120}, {"CHQ", 40}}).id};
                    }),
         waitForField("real#0.CASH")},
        {"doc-cash-from-bank", "a transfer from the bank: shown as FB, its amount unsigned",
         openEditor(700,
                    [](const EditorFixture&) {
                        return FormTarget{.objectId = editorCashOperation("TB", {{"CASH", 150}}).id};
                    }),
         waitForField("amount")},
        {"doc-row-form-sized", "the row form page of a row of an item sold by size",
         openEditor(900,
                    [](const EditorFixture&) {
                        // The row is created with quantity 0 and gets its sizes below. The number
                        // 35 also appears in the title of the form, which is written by hand.
                        const Doc d = editorInvoice(35, {{"SHIRT", "Shirt, organic cotton", 0, 24.90}});
                        DocRow row = DocRowLDAO::getListOfDocSync(d).value().at(0);
                        row.qtys = {1, 3, 2, 0};
                        row.qty = 6;
                        row.unitPrices = {24.90, 24.90, 26.90, 26.90};
                        // Four pieces at 24.90 (one S and three M) plus two L at 26.90 make
                        // 153.40. The quantity of 6 is likewise the sum of the four sizes.
                        row.amount = 24.90 * 4 + 26.90 * 2;
                        must(DocRowLDAO::justSaveSync(row), "the sized row");
                        // The row form is pushed without a document page beneath it, so the parent
                        // document is put on the shared screen by hand.
                        editorScreen()->doc = std::make_shared<Doc>(d);
                        return FormTarget{.tableName = GenListForms::docRow, .objectId = row.id, .parentId = d.id,
                                          .title = "modify row 1 of VF - 35"};
                    }),
         waitForField("rowQty#0")},
    };
}

}  // namespace neska
