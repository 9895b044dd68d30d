/*
 * Stores one invoice with sized and unsized rows in the demo folder and shows it twice, as a list
 * of its rows and inside the document editor. A state is a pair of functions. The opener fills the
 * folder, builds the window and throws when that fails; the second function then drives the event
 * loop until the picture is ready and answers an empty string, or a message saying what was
 * missing. The table kRows feeds the stored rows and also gives the number of cards both waits
 * expect, so adding a row there adjusts the waits too.
 */
#include <QApplication>
#include <QTest>
#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/main/app_start.h"
#include "app/main/main_page.h"
#include "logic/services/use.h"
#include "model/om_api/doc.h"
#include "model/om_api/journal.h"
#include "screen_state.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/size_grid_ldao.h"
#include "ui/simple_form_generator/gen/layout/card_band.h"
#include "ui/simple_form_generator/gen/layout/card_slide_pane.h"
#include "ui/simple_form_generator/gen/layout/form_layout_widget.h"
#include "ui/simple_form_generator/gen/pages/gen_form_page.h"
#include "ui/simple_form_generator/gen/pages/gen_list_page.h"
#include "ui/simple_form_generator/gen/ui/control_widget/card_list_view.h"
#include "ui/simple_form_generator/gen/ui/control_widget/gen_list_widget.h"

namespace neska {
namespace doc_rows_states {

// An empty error means success, so a save can be wrapped directly. Anything else ends the opener
// with an exception that names the step.
void must(const std::string& error, const char* what) {
    if (!error.empty()) throw std::runtime_error(std::string(what) + ": " + error);
}

// Only what is typed in by hand stands here; size, size index and amounts are worked out in
// storeSizedInvoice. Nothing adds up qtys, so qty has to be kept equal to their sum: {1, 3, 2, 1}
// goes with 7.
struct ShownRow {
    const char* itemId;
    const char* name;
    std::vector<double> qtys;  // S, M, L, XL; empty for an item without sizes
    double qty;
    double unitPrice;
    double discountPc;
    const char* comment;
    const char* vatCode;
    double vatPc;
};

// A shirt and a sweater sold by size (S to XL), a cap without sizes, a delivery without VAT.
const ShownRow kRows[] = {
    {"SHIRT", "Shirt, organic cotton", {0, 2, 0, 0}, 2, 24.90, 0, "", "21", 21},
    {"SHIRT", "Shirt, organic cotton", {1, 3, 2, 1}, 7, 24.90, 10, "", "21", 21},
    {"SWEAT", "Sweater, merino", {0, 0, 0, 1}, 1, 59.00, 0, "Gift wrapped", "21", 21},
    {"CAP", "Cap, one size", {}, 3, 12.00, 0, "", "6", 6},
    {"", "Delivery", {}, 1, 7.50, 0, "", "0", 0},
};

// The folder demo with a numbered invoice of those rows; answers its local id.
std::int64_t storeSizedInvoice() {
    must(Use::saveSync("SIZE", true), "the option SIZE");
    SizeGrid grid;
    grid.sizeGridId = "SMLXL";
    // The order matters: position i here names the size of qtys[i] in kRows, so qtys may not be
    // longer than this list.
    grid.sizes = {"S", "M", "L", "XL"};
    grid.sysUId = "uid-states-grid";
    must(SizeGridLDAO::justSaveSync(grid), "the size grid");
    for (const char* code : {"SHIRT", "SWEAT", "CAP"}) {
        Item item;
        item.itemId = code;
        item.names = {code};
        item.stockMethod = 1;
        // The cap gets no grid, in line with its empty qtys in kRows.
        item.sizeGridId = std::string(code) == "CAP" ? "" : "SMLXL";
        item.sysUId = std::string("uid-states-") + code;
        must(ItemLDAO::justSaveSync(item), "an item");
    }
    Journal journal;
    journal.journalId = "VF1";
    journal.type = "CI";
    journal.warehouseCode = "W1";
    journal.sysUId = "uid-states-VF1";
    must(JournalLDAO::justSaveSync(journal), "the journal");
    Doc doc;
    doc.docId = "STATES-57";
    doc.journalId = "VF1";
    doc.journalType = "CI";
    doc.number = 57;
    doc.currencyCode = "EUR";
    doc.sysUId = "uid-states-doc";
    // The invoice is saved before its rows because they are tied to it by doc.id, which is also
    // what the caller gets back.
    must(DocLDAO::justSaveSync(doc), "the invoice");
    std::int64_t order = 0;
    for (const ShownRow& shown : kRows) {
        Result<DocRow> made = DocRowLDAO::createSync();
        // The check comes before value() is taken, and error() is read only when the creation
        // failed.
        must(made.ok() ? "" : made.error(), "a row");
        DocRow row = std::move(made.value());
        row.doc_id = doc.id;
        row.rowOrder = ++order;
        row.itemId = shown.itemId;
        row.name = shown.name;
        row.qty = shown.qty;
        // For the cap and the delivery, qtys stays as createSync made it.
        if (!shown.qtys.empty()) row.qtys = shown.qtys;
        // Counts the sizes with a quantity and remembers the last one met. {0, 2, 0, 0} ends with
        // one size, "M" and index 2.
        int sizes = 0;
        for (std::size_t i = 0; i < shown.qtys.size(); ++i) {
            if (shown.qtys[i] == 0) continue;
            ++sizes;
            row.size = grid.sizes[i];
            // The index counts from 1, which leaves 0 free for a row without one single size.
            row.indexOfSize = static_cast<std::int64_t>(i) + 1;
        }
        // With several sizes the loop has left the last one in the row: {1, 3, 2, 1} counts 4 and
        // leaves "XL" with index 4. That would label a mixed row as XL, so both fields are emptied
        // again.
        if (sizes > 1) {
            row.size.clear();
            row.indexOfSize = 0;
        }
        row.unitPrice = shown.unitPrice;
        row.discountPc = shown.discountPc;
        if (*shown.comment) row.comment = shown.comment;
        row.vatCode = shown.vatCode;
        row.vatPc = shown.vatPc;
        row.amount = DocRowLDAO::rowComputeAmount(row.qty, row.unitPrice, row.discountPc);
        // The rate is a percentage: 21 multiplies the amount by 1.21, and 0 leaves it unchanged.
        // It needs the amount set on the line above.
        row.amountVatIncluded = row.amount * (1 + row.vatPc / 100);
        must(DocRowLDAO::justSaveSync(row), "a row");
    }
    return doc.id;
}

std::unique_ptr<QWidget> openRowList() {
    if (std::string e = openFirstFolder("demo"); !e.empty()) throw std::runtime_error("the folder demo: " + e);
    const std::int64_t docId = storeSizedInvoice();
    auto window = std::make_unique<MainPage>(InitAppData{"/login"});
    window->resize(900, 620);
    GenListArguments args;
    args.tableName = GenListForms::docRow;
    // The list is limited to one document by its id, so the invoice has to be stored before these
    // arguments are filled.
    args.parentId = docId;
    if (!window->pageStack()->pushNamed("/gen_list", args)) throw std::runtime_error("no list page");
    return window;
}

std::string waitForRows(QWidget& window) {
    auto* main = qobject_cast<MainPage*>(&window);
    auto* page = main ? qobject_cast<GenListPage*>(main->pageStack()->currentWidget()) : nullptr;
    if (!page) return "the window shows no list page";
    // Looked up again at every poll, since the list and its card view may not exist yet; null
    // simply means keep waiting.
    const auto cards = [page]() -> CardListView* {
        return page->list() && page->list()->list() ? page->list()->list()->cardView() : nullptr;
    };
    const int expected = static_cast<int>(std::size(kRows));
    if (!QTest::qWaitFor([&] { return cards() && cards()->model()->rowCount() >= expected; }))
        return "the list shows no rows";
    // The title is awaited separately from the rows, so a picture is not taken with cards but no
    // title.
    if (!QTest::qWaitFor([&] { return page->title().has_value(); })) return "the list has no title";
    QTest::qWait(50);
    return "";
}

// The same invoice in the document editor.
std::unique_ptr<QWidget> openRowEditor() {
    if (std::string e = openFirstFolder("demo"); !e.empty()) throw std::runtime_error("the folder demo: " + e);
    const std::int64_t docId = storeSizedInvoice();
    auto window = std::make_unique<MainPage>(InitAppData{"/login"});
    window->resize(900, 760);
    GenFormArguments args;
    args.tableName = GenListForms::doc;
    args.objectId = docId;
    args.hasTitleBar = true;
    if (!window->pageStack()->pushNamed("/gen_form", args)) throw std::runtime_error("no form page");
    return window;
}

// The third row's card focused, its actions opened by the keyboard (Shift+F10).
std::string openCardActions(QWidget& window) {
    auto* main = qobject_cast<MainPage*>(&window);
    auto* page = main ? qobject_cast<GenFormPage*>(main->pageStack()->currentWidget()) : nullptr;
    if (!page) return "the window shows no form page";
    // Gives an empty list while the layout is not there yet, so the wait below can call it from
    // the start.
    const auto bands = [page] {
        return page->layoutWidget() ? page->layoutWidget()->findChildren<CardBand*>() : QList<CardBand*>{};
    };
    const int expected = static_cast<int>(std::size(kRows));
    if (!QTest::qWaitFor([&] { return bands().size() == expected; }, 5000)) return "the editor shows no row cards";
    QTest::qWait(50);
    // The cards in their order on the page.
    QList<CardBand*> cards = bands();
    // findChildren follows the object tree, not the screen, so the cards are sorted by their
    // global height before one is picked by position.
    std::sort(cards.begin(), cards.end(),
              [](CardBand* a, CardBand* b) { return a->mapToGlobal(QPoint(0, 0)).y() < b->mapToGlobal(QPoint(0, 0)).y(); });
    // Index 2 is within range because the wait above required as many cards as kRows has rows,
    // which is five.
    CardBand* card = cards[2];
    card->setFocus(Qt::TabFocusReason);
    // The focus is checked first because the shortcut is meant to act on a focused card, as it
    // does for a keyboard user.
    if (!QTest::qWaitFor([card] { return card->hasFocus(); }, 2000)) return "the card takes no focus";
    QTest::keyClick(card, Qt::Key_F10, Qt::ShiftModifier);
    CardSlidePane* pane = card->slidePane();
    if (!pane) return "the card's actions did not open";
    // The pane slides open, so its existence is not enough: the picture waits until the revealed
    // part equals the full extent.
    if (!QTest::qWaitFor([pane] { return pane->revealed() == pane->extent(); }, 2000)) return "the band did not open";
    QTest::qWait(50);
    return "";
}

}  // namespace doc_rows_states

std::vector<ScreenState> docRowStates() {
    return {
        {"doc-rows-sized", "the rows of an invoice of items sold by size, one card each", doc_rows_states::openRowList,
         doc_rows_states::waitForRows},
        {"doc-rows-card-actions", "the same invoice in the editor, a row card's actions opened by the keyboard",
         doc_rows_states::openRowEditor, doc_rows_states::openCardActions},
    };
}

}  // namespace neska
