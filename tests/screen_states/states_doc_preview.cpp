/*
 * Builds the states of the document list with the preview of one invoice beside it or in its
 * place. The opener stores the invoice and pushes the list page at a given window size; the
 * waiting function then makes sure a card is listed, brings up the preview and scrolls to or opens
 * its Output button as asked. Window size matters as much as data here, because the same invoice
 * looks different on either side of a width or height limit. Storing throws on an error, while
 * waiting answers a text that is empty on success.
 */
#include <QScrollArea>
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
#include "model/om_api/item.h"
#include "model/om_api/journal.h"
#include "model/om_api/size_grid.h"
#include "model/om_api/third_party.h"
#include "screen_state.h"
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
#include "ui/simple_form_generator/gen/layout/control_renderer.h"
#include "ui/simple_form_generator/gen/layout/controls_to_widget.h"
#include "ui/simple_form_generator/gen/layout/form_layout_widget.h"
#include "ui/simple_form_generator/gen/pages/gen_list_page.h"
#include "ui/simple_form_generator/gen/ui/control_widget/card_list_view.h"
#include "ui/simple_form_generator/gen/ui/control_widget/gen_list_widget.h"
#include "ui/simple_form_generator/gen/ui/shared/overlay_button.h"

namespace neska {
namespace doc_preview_states {

void pvMust(const std::string& error, const char* what) {
    if (!error.empty()) throw std::runtime_error(std::string(what) + ": " + error);
}

// One invoice of a customer with a VAT number, paid in part, with three rows (one of 2.5 pieces);
// with sizes, a sized shirt of four sizes in its row instead.
void pvStore(bool sizes) {
    Journal j;
    j.journalId = "VF";
    j.name = "Sales invoices";
    j.type = "CI";
    j.warehouseCode = "W1";
    j.isInputPayment = true;
    j.sysUId = "uid-pv-jnl-VF";
    pvMust(JournalLDAO::justSaveSync(j), "a journal");
    ThirdParty t;
    t.thirdPartyId = "DUPONT";
    t.thirdPartyCode = "DUPONT";
    t.name = "Garage Dupont";
    t.vatCountryCode = "BE";
    t.vatNumber = "0477123456";
    t.sysUId = "uid-pv-tp-DUPONT";
    pvMust(ThirdPartyLDAO::justSaveSync(t), "a customer");
    LookupCode cash = LookupCodeLDAO::create();
    cash.code = "CASH";
    cash.valueAlphas = {"CASH", "Cash"};
    cash.valueNumerics = {1};
    pvMust(LookupCodeLDAO("PAYMODE").save(cash), "a payment mode");
    // Forgets the payment modes read earlier in the run, so that the one just saved is seen.
    PaymentModeLDAO::paymentModes().reset();

    Doc d;
    d.docId = "PV-VF-21";
    d.sysUId = "uid-pv-doc-21";
    d.journalId = "VF";
    d.journalType = "CI";
    d.number = 21;
    d.date = DateTime::local(2025, 3, 12, 10, 30);
    d.dueDate = DateTime::local(2025, 4, 11, 0, 0);
    d.thirdPartyId = "DUPONT";
    d.thirdPartyCode = "DUPONT";
    d.thirdPartyName = "Garage Dupont";
    d.yourReference = "PO 4471";
    // The totals are typed in and not computed. They agree with the three plain rows: 35.00, 35.00
    // and 30.00 make 100.00, and 21.00 of VAT brings that to 121.00. With 50.00 paid, 71.00 stays
    // open. Changing a price or a quantity below means adjusting them by hand.
    d.amountToPay = 121.00;
    d.amountPaid = 50.00;
    d.totalBaseAmounts = {100.00};
    d.totalVatAmounts = {21.00};
    d.totalVatCodes = {"21"};
    d.totalVatPcs = {21};
    pvMust(DocLDAO::justSaveSync(d), "a document");
    Result<DocPayment> line = DocPaymentLDAO::create();
    if (!line.ok()) throw std::runtime_error(line.error());
    // The line needs the id the document got from its save, and its amount repeats the amountPaid
    // set above.
    line->doc_id = d.id;
    line->journalId = "VF";
    line->number = 21;
    line->paymentModeCode = "CASH";
    line->amount = 50.00;
    pvMust(DocPaymentLDAO::justSaveSync(line.value()), "a payment");

    struct R {
        const char* item;
        const char* name;
        double qty, price;
    };
    std::vector<R> rows{{"OIL5W30", "Engine oil 5W30", 2.5, 14.00}, {"FILTER", "Oil filter", 1, 35.00},
                        {"WIPER", "Wiper blade", 2, 15.00}};
    if (sizes) {
        pvMust(Use::save("SIZE", true), "the size option");
        // Allows ten sizes although the grid names four, so the code that fills the grid must not
        // expect the two lengths to match.
        pvMust(Count::saveSync("SIZE", 10), "the size count");
        Result<SizeGrid> grid = SizeGridLDAO::create();
        if (!grid.ok()) throw std::runtime_error(grid.error());
        grid->sizeGridId = "G4";
        grid->names = {"Shirts"};
        const std::vector<std::string> names{"S", "M", "L", "XL"};
        // Writes into the list the new grid came with instead of replacing it, and stops at the
        // shorter of the two. Entries after the fourth keep the value they had.
        for (size_t i = 0; i < names.size() && i < grid->sizes.size(); ++i) grid->sizes[i] = names[i];
        pvMust(SizeGridLDAO::justSaveSync(grid.value()), "a size grid");
        Result<Item> shirt = ItemLDAO::create();
        if (!shirt.ok()) throw std::runtime_error(shirt.error());
        shirt->itemId = "SHIRT";
        shirt->names = {"Work shirt"};
        shirt->sizeGridId = "G4";
        // Comes after the grid has been stored and its id put on the item, so that the sizes can
        // be fitted to that grid.
        pvMust(ItemLDAO::resize(shirt.value()), "the shirt's sizes");
        pvMust(ItemLDAO::justSaveSync(shirt.value()), "an item");
        // Replaces all the rows, so the one of 2.5 pieces is absent from the sized invoice. The
        // shirt has to stay first, because the loop below recognises it by its position.
        rows = {{"SHIRT", "Work shirt", 6, 20.00}, {"FILTER", "Oil filter", 1, 35.00}};
    }
    int order = 0;
    for (const R& r : rows) {
        DocRow row;
        row.doc_id = d.id;
        row.journalId = "VF";
        row.number = 21;
        row.rowOrder = ++order;
        row.itemId = r.item;
        row.name = r.name;
        row.qty = r.qty;
        row.unitPrice = r.price;
        row.vatCode = "21";
        // The order was incremented above, so 1 is the first row, the shirt. Its sizes 2, 3, 0 and
        // 1 add up to the 6 in qty. XL costs 22 instead of 20, and L has a quantity of 0, which
        // gives the preview a size that was not ordered.
        if (sizes && order == 1) {
            row.size = "*";
            row.qtys = {2, 3, 0, 1};
            row.unitPrices = {20, 20, 20, 22};
        }
        row.docRowId = d.docId + "-R" + std::to_string(order);
        row.sysUId = "uid-pv-" + row.docRowId;
        pvMust(DocRowLDAO::justSaveSync(row), "a row");
    }
}

// The folder is opened and filled before the list page is pushed, so the page finds the invoice
// when it first loads. The closure keeps its own copies of the size and the flag.
std::function<std::unique_ptr<QWidget>()> pvOpen(int width, int height, bool sizes) {
    return [width, height, sizes]() -> std::unique_ptr<QWidget> {
        if (std::string e = openFirstFolder("demo"); !e.empty()) throw std::runtime_error("the folder demo: " + e);
        pvStore(sizes);
        auto window = std::make_unique<MainPage>(InitAppData{"/login"});
        window->resize(width, height);
        GenListArguments args;
        args.tableName = GenListForms::doc;
        if (!window->pageStack()->pushNamed("/gen_list", args)) throw std::runtime_error("no list page");
        return window;
    };
}

// Which part of the preview the picture shows.
enum class PvShow { top, output, outputOpen };

std::function<std::string(QWidget&)> pvWait(PvShow show) {
    return [show](QWidget& window) -> std::string {
        auto* main = qobject_cast<MainPage*>(&window);
        auto* page = main ? qobject_cast<GenListPage*>(main->pageStack()->currentWidget()) : nullptr;
        if (!page) return "the window shows no list page";
        CardListView* cards = nullptr;
        if (!QTest::qWaitFor([&] {
                // Each link of the chain is tested because the page builds its parts after it is
                // pushed. The predicate also stores the view in the outer variable, which is
                // therefore set once the wait succeeds.
                cards = page->list() && page->list()->list() ? page->list()->list()->cardView() : nullptr;
                return cards && cards->model()->rowCount() > 0;
            }, 3000))
            return "the list shows no card";
        // On a window this low the preview takes the list's place once a card is chosen.
        if (!page->preview()) {
            // Chooses the first card as a keyboard user would: focus, current card, then Return.
            // This is skipped when the preview is already beside the list.
            cards->setFocus(Qt::TabFocusReason);
            cards->setCurrentIndex(cards->model()->index(0, 0));
            QTest::keyClick(cards, Qt::Key_Return);
        }
        if (!QTest::qWaitFor([&] { return page->preview() != nullptr; }, 3000)) return "no preview shown";
        ControlRenderer* output = nullptr;
        // The assignment inside the condition is intended: it keeps the control that was found for
        // the steps below, and a null result keeps the wait going.
        if (!QTest::qWaitFor([&] { return (output = page->preview()->layoutWidget()->renderer("btnOutput")); }, 3000))
            return "the preview shows no Output button";
        if (show != PvShow::top) {
            // Climbs from the button to the nearest scroll area around it and stops there. The
            // margin of 160 pixels above and below leaves room for the entries of the opened
            // button. Without a scroll area nothing is moved.
            for (QWidget* w = output->parentWidget(); w; w = w->parentWidget())
                if (auto* area = qobject_cast<QScrollArea*>(w)) {
                    area->ensureWidgetVisible(output, 0, 160);
                    break;
                }
        }
        if (show == PvShow::outputOpen) {
            auto* button = output->findChild<OverlayButton*>();
            if (!button) return "the Output button is not expandable";
            // Toggles, so it relies on the button being closed when the preview appears. Ending
            // the animation at once keeps the picture from catching the button half open.
            button->toggleExpansion();
            button->finishAnimation();
        }
        QTest::qWait(150);
        return "";
    };
}

}  // namespace doc_preview_states

std::vector<ScreenState> docPreviewStates() {
    using namespace doc_preview_states;
    // The widths 1199 and 1200 are a pair around the limit where the buttons gain their icons, so
    // neither can be changed on its own. The height of 520 makes the preview take the list's
    // place, which is the case where pvWait has to choose a card itself.
    return {
        {"doc-preview-1199", "the document list 1199 wide with the preview of an invoice scrolled to its buttons: "
                             "no icons",
         pvOpen(1199, 900, false), pvWait(PvShow::output)},
        {"doc-preview-1200", "the same preview 1200 wide: the buttons carry their icons", pvOpen(1200, 900, false),
         pvWait(PvShow::output)},
        {"doc-preview-top", "the top of the preview: header, Peppol statuses, rows, totals", pvOpen(1200, 900, false),
         pvWait(PvShow::top)},
        {"doc-preview-520-high", "the preview in a window 520 high, in the list's place: the rows grid shows 3 lines",
         pvOpen(1200, 520, false), pvWait(PvShow::top)},
        {"doc-preview-sizes", "the preview of a row sold by size: its total line and one line per size ordered",
         pvOpen(1200, 900, true), pvWait(PvShow::top)},
        {"doc-preview-output-open", "the preview with its Output button opened: PDF, e-mail and labels",
         pvOpen(1200, 900, false), pvWait(PvShow::outputOpen)},
    };
}

}  // namespace neska
