#include <QTest>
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
#include "store/dao_sqlite/table_sdaos.h"
#include "ui/simple_form_generator/gen/pages/gen_list_page.h"
#include "ui/simple_form_generator/gen/ui/control_widget/card_list_view.h"
#include "ui/simple_form_generator/gen/ui/control_widget/gen_list_widget.h"

namespace neska {
namespace doc_rows_states {

void must(const std::string& error, const char* what) {
    if (!error.empty()) throw std::runtime_error(std::string(what) + ": " + error);
}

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
    grid.sizes = {"S", "M", "L", "XL"};
    grid.sysUId = "uid-states-grid";
    must(SizeGridSDAO().justSaveSync(grid), "the size grid");
    for (const char* code : {"SHIRT", "SWEAT", "CAP"}) {
        Item item;
        item.itemId = code;
        item.names = {code};
        item.stockMethod = 1;
        item.sizeGridId = std::string(code) == "CAP" ? "" : "SMLXL";
        item.sysUId = std::string("uid-states-") + code;
        must(ItemSDAO().justSaveSync(item), "an item");
    }
    Journal journal;
    journal.journalId = "VF1";
    journal.type = "CI";
    journal.warehouseCode = "W1";
    journal.sysUId = "uid-states-VF1";
    must(JournalSDAO().justSaveSync(journal), "the journal");
    Doc doc;
    doc.docId = "STATES-57";
    doc.journalId = "VF1";
    doc.journalType = "CI";
    doc.number = 57;
    doc.currencyCode = "EUR";
    doc.sysUId = "uid-states-doc";
    must(DocLDAO::justSaveSync(doc), "the invoice");
    std::int64_t order = 0;
    for (const ShownRow& shown : kRows) {
        Result<DocRow> made = DocRowLDAO::createSync();
        must(made.ok() ? "" : made.error(), "a row");
        DocRow row = std::move(made.value());
        row.doc_id = doc.id;
        row.rowOrder = ++order;
        row.itemId = shown.itemId;
        row.name = shown.name;
        row.qty = shown.qty;
        if (!shown.qtys.empty()) row.qtys = shown.qtys;
        int sizes = 0;
        for (std::size_t i = 0; i < shown.qtys.size(); ++i) {
            if (shown.qtys[i] == 0) continue;
            ++sizes;
            row.size = grid.sizes[i];
            row.indexOfSize = static_cast<std::int64_t>(i) + 1;
        }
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
    args.parentId = docId;
    if (!window->pageStack()->pushNamed("/gen_list", args)) throw std::runtime_error("no list page");
    return window;
}

std::string waitForRows(QWidget& window) {
    auto* main = qobject_cast<MainPage*>(&window);
    auto* page = main ? qobject_cast<GenListPage*>(main->pageStack()->currentWidget()) : nullptr;
    if (!page) return "the window shows no list page";
    const auto cards = [page]() -> CardListView* {
        return page->list() && page->list()->list() ? page->list()->list()->cardView() : nullptr;
    };
    const int expected = static_cast<int>(std::size(kRows));
    if (!QTest::qWaitFor([&] { return cards() && cards()->model()->rowCount() >= expected; }))
        return "the list shows no rows";
    if (!QTest::qWaitFor([&] { return page->title().has_value(); })) return "the list has no title";
    QTest::qWait(50);
    return "";
}

}  // namespace doc_rows_states

std::vector<ScreenState> docRowStates() {
    return {
        {"doc-rows-sized", "the rows of an invoice of items sold by size, one card each", doc_rows_states::openRowList,
         doc_rows_states::waitForRows},
    };
}

}  // namespace neska
