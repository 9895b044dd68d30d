/*
 * Sells one ticket at the point of sale with key events alone, in a window over the local store,
 * and then reads the sale back from that store. The fixture registers the screens, stores two
 * barcodes and opens the cash drawer; the test scans, changes a row, pays and checks. Keys go to
 * whatever widget holds the focus, so the steps bring the focus to a named control, or check it,
 * before typing. Because the screens answer through the event loop, the helpers poll with a time
 * limit instead of reading a result right after a key.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "store/dao_client/barcode_ldao.h"
#include "store/dao_client/cash_drawer_ldao.h"
#include "model/om_api/barcode.h"
#include "base/services/translation_service.h"
#include "logic/services/use.h"
#include "ui/simple_form_generator/gen/layout/form_layout_widget.h"
#include "ui/simple_form_generator/gen/pages/gen_form_page.h"
#include "ui/simple_form_generator/gen/pages/gen_list_page.h"
#include "ui/simple_form_generator/gen/pages/page_stack.h"
#include "ui/simple_form_generator/gen/ui/control_widget/control_renderers.h"
#include "ui/simple_form_generator/gen/ui/control_widget/card_list_view.h"
#include "ui/simple_form_generator/gen/ui/control_widget/gen_list_widget.h"
#include "ui/simple_form_generator/gen/layout/control_renderer.h"
#include "ui/simple_form_generator/gen/layout/controls_to_widget.h"
#include "screens/simple_form_generator/list_page_model.h"
#include "base/tools/record_id.h"
#include "support/screen_page_stack.h"
#include "support/widget_app.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "screens/ui_gen/register/register_gen_list_form.h"
#include "ui_gen_pos_payment_fixture.h"

namespace neska {
namespace ui_gen_pos_keyboard_test {

using test::must;

QWidget* keyboardFocused() { return QApplication::focusWidget(); }

// Without a focused widget the key is dropped silently, so a lost focus shows up only in a later
// wait that times out.
void keyboardPress(Qt::Key key) {
    if (!keyboardFocused()) return;
    QTest::keyClick(keyboardFocused(), key);
    QApplication::processEvents();
}

// The point of sale in a window, its screens registered as at login, in a local-only folder whose
// cash drawer is open; PEN and BOOK have barcodes.
class PosKeyboardTest : public pos_payment_fixture::PosPaymentTest {
protected:
    void SetUp() override {
        PosPaymentTest::SetUp();
        installControlRenderers();
        GenListForm::clearRegisteredAll();
        RegisterGenListForm::folder();
        // Fetched after the registration above: the tests read the held ticket from this instance,
        // so it has to be the one that the pushed page works on.
        pos = UiGenPos::registered();
        ASSERT_TRUE(pos);
        for (const auto& [code, itemId] : {std::pair{"5400000000011", "PEN"}, std::pair{"5400000000028", "BOOK"}}) {
            Barcode b = must(BarcodeLDAO::create());
            b.barcode = code;
            b.itemId = itemId;
            ASSERT_EQ(BarcodeLDAO::justSaveSync(b), "");
        }
        // A shop that scans: typing digits does not reload the items.
        ASSERT_EQ(Use::saveSync("BARCODE", true), "");
        ASSERT_TRUE(CashDrawerLDAO::cashDrawerAddOpening(ticketJournal, "AG1").ok());
        ASSERT_TRUE(must(CashDrawerLDAO::cashDrawerIsOpen()));
        stack = test::screenPageStack();
    }
    void TearDown() override {
        // The widgets go first, and one turn of the event loop lets deferred deletions finish,
        // before the renderer registry and the base fixture are taken down.
        stack.reset();
        QTest::qWait(0);
        RendererRegistry::instance().reset();
        PosPaymentTest::TearDown();
    }

    // Null when the top page is of another kind, which is how the waits tell a form from the list.
    // The stack must not be empty here, as top() is dereferenced.
    GenListPage* listPage() const { return qobject_cast<GenListPage*>(stack->top()->page.data()); }
    GenFormPage* formPage() const { return qobject_cast<GenFormPage*>(stack->top()->page.data()); }
    // Null until the page, its list widget and the header exist, so it can be polled while the
    // page is being built.
    ControlRenderer* searchField(GenListPage* page) const {
        GenListWidget* list = page && page->list() ? page->list()->list() : nullptr;
        return list && list->header() ? list->header()->renderer("search") : nullptr;
    }
    // Finds a control of the ticket preview, such as a row's card or the Pay button, with null as
    // long as the preview has no layout.
    static ControlRenderer* previewField(GenListPage* page, const std::string& name) {
        return page && page->preview() && page->preview()->layoutWidget()
                   ? page->preview()->layoutWidget()->renderer(name)
                   : nullptr;
    }
    ControlRenderer* formField(const std::string& name) const {
        GenFormPage* page = formPage();
        return page && page->layoutWidget() ? page->layoutWidget()->renderer(name) : nullptr;
    }
    // The focus may sit in an editor nested in the renderer, so a descendant counts as well as the
    // renderer itself.
    static bool inside(QWidget* w, ControlRenderer* r) { return w && r && (w == r || r->isAncestorOf(w)); }
    // The focus put on the renderer that the lookup finds, as Tab would put it there.
    static bool focusOn(const std::function<ControlRenderer*()>& find) {
        // The lookup runs anew at each poll, because a refresh may replace the renderer and a kept
        // pointer would then dangle. The focus is set only when it lies elsewhere, so an editor
        // that already has it is left alone. After 3 seconds without success the result is false.
        return QTest::qWaitFor(
            [&] {
                ControlRenderer* r = find();
                if (!r || !r->isVisible()) return false;
                QApplication::setActiveWindow(r->window());
                if (!inside(keyboardFocused(), r)) r->focusTarget()->setFocus(Qt::TabFocusReason);
                return inside(keyboardFocused(), r);
            },
            3000);
    }
    // Looks up the top host at each poll, so a page pushed or popped meanwhile is followed. False
    // means that an action still ran after 5 seconds.
    bool idle() {
        return QTest::qWaitFor([&] { return stack->topHost() && !stack->topHost()->actions().busy(); }, 5000);
    }
    // Reads the rows from the store and not from the screen, so a quantity counts only once it is
    // saved. A ticket that still has a new-record id gives no rows.
    std::vector<DocRow> rowsOfTicket() const {
        std::shared_ptr<Doc> t = pos->heldDoc();
        return t && !isNewRecordId(t->id) ? must(DocRowLDAO::getListOfDocSync(*t)) : std::vector<DocRow>{};
    }
    // Adds up the rows of the item, so 2 may be one row of two or two rows of one; checkSold tells
    // these apart.
    double qtyOf(const std::string& itemId) const {
        double qty = 0;
        for (const DocRow& r : rowsOfTicket())
            if (r.itemId == itemId) qty += r.qty;
        return qty;
    }
    // -1 stands for a list that is not built yet, as distinct from 0 for a list without cards.
    static int cardCount(GenListPage* page) {
        GenListWidget* list = page && page->list() ? page->list()->list() : nullptr;
        return list && list->cardView() ? list->cardView()->model()->rowCount() : -1;
    }
    // A barcode typed into the search field and confirmed with Enter, once the page is at rest.
    // The field keeps the focus from one scan to the next.
    bool scan(GenListPage* page, const QString& code, bool first) {
        // Two cards mean that the items are loaded; keys sent earlier could meet a page still
        // being built.
        if (!idle() || !QTest::qWaitFor([&] { return cardCount(page) == 2 && searchField(page); }, 5000)) return false;
        if (first && !focusOn([&] { return searchField(page); })) return false;
        // Only the first scan sets the focus. Later ones demand that it stayed in the field, and
        // the failure names the widget that took it.
        if (!QTest::qWaitFor([&] { return inside(keyboardFocused(), searchField(page)); }, 3000)) {
            ADD_FAILURE() << "the search field lost the focus to "
                          << (keyboardFocused() ? keyboardFocused()->metaObject()->className() : "none");
            return false;
        }
        QTest::keyClicks(keyboardFocused(), code);
        keyboardPress(Qt::Key_Return);
        // Being idle does not prove that a row was added, so the test waits for the stored
        // quantity afterwards.
        return idle();
    }
    bool typeInto(const std::string& name, const QString& text) {
        if (!focusOn([&] { return formField(name); })) return false;
        // With the old text selected the first key replaces it; otherwise the amount would be
        // typed into whatever the field already holds.
        if (auto* edit = qobject_cast<QLineEdit*>(keyboardFocused())) edit->selectAll();
        QTest::keyClicks(keyboardFocused(), text);
        QApplication::processEvents();
        return true;
    }

    // The window, the point of sale's list page pushed on it.
    GenListPage* openPos() {
        stack->resize(1200, 900);
        stack->show();
        stack->activateWindow();
        // Keyboard focus needs an active window, so activation is awaited before a page is pushed.
        // A failure at any stage gives null.
        if (!QTest::qWaitForWindowActive(stack.get()) || !stack->pushNamed("/", {})) return nullptr;
        GenListArguments args;
        args.tableName = GenListForms::pos;
        if (!stack->pushNamed("/gen_list", args)) return nullptr;
        return listPage();
    }
    // Used in assertion messages: the text of a line edit shows where typed keys ended up.
    static std::string focusText() {
        QWidget* w = keyboardFocused();
        if (!w) return "no focus";
        auto* edit = qobject_cast<QLineEdit*>(w);
        return std::string(w->metaObject()->className()) + (edit ? " '" + edit->text().toStdString() + "'" : "");
    }

    // From the ticket of the scans: Enter on the book's line, "+", Save; Pay; part on the card,
    // more than the rest in cash; Enter twice on Save.
    void changePayAndTerminate(GenListPage* page) {
        // The preview names its cards by row id, so row 42 would be "card42". The id is read from
        // the store because it is not known beforehand.
        std::int64_t bookRow = 0;
        for (const DocRow& r : rowsOfTicket())
            if (r.itemId == "BOOK") bookRow = r.id;
        const std::string bookCard = "card" + std::to_string(bookRow);
        ASSERT_TRUE(focusOn([&] { return previewField(page, bookCard); })) << focusText();
        // The depth before the row form opens. Coming back to it marks the closing of the row form
        // and, later, of the payment form.
        const std::size_t pages = stack->size();
        keyboardPress(Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&] { return stack->size() == pages + 1 && formField("rowQty"); }, 5000));
        ASSERT_TRUE(focusOn([&] { return formField("rowQty"); }));
        // Tab past "-" to "+".
        keyboardPress(Qt::Key_Tab);
        keyboardPress(Qt::Key_Tab);
        // Space clicks the focused button and takes the book from 1 to 2, which the wait after
        // Save looks for in the store.
        keyboardPress(Qt::Key_Space);
        ASSERT_TRUE(idle());
        ASSERT_TRUE(focusOn([&] { return formField("btnSave"); }));
        keyboardPress(Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&] { return stack->size() == pages; }, 5000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return qtyOf("BOOK") == 2; }, 3000)) << qtyOf("BOOK");

        ASSERT_TRUE(idle());
        ASSERT_TRUE(focusOn([&] { return previewField(listPage(), UiGenPos::kBtnPay); })) << focusText();
        keyboardPress(Qt::Key_Space);
        ASSERT_TRUE(QTest::qWaitFor([&] { return formPage() && formField("btnSavePayment"); }, 5000));
        // The ticket stands at 25. With 5 by card and 30 in cash, 35 is paid and 10 must go back,
        // so the balance label turns to the refund wording. Waiting for that label ensures that
        // both amounts have been taken in before Save.
        ASSERT_TRUE(typeInto("amount#1", "5"));
        ASSERT_TRUE(typeInto("amount#0", "30"));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                const GenControls c = formPage()->model()->controls();
                GenControlPtr label = Field::getControl(c, "labelBalance");
                return label && label->label == TS::l("794^Refund");
            },
            3000));
        // Enter twice on Save: one sale.
        ASSERT_TRUE(focusOn([&] { return formField("btnSavePayment"); }));
        // The second Return follows without a wait, whether or not the first has finished. The
        // stack must still come back to the list's depth, and checkSold then expects one number
        // and one sale.
        keyboardPress(Qt::Key_Return);
        keyboardPress(Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&] { return stack->size() == pages; }, 5000));
        ASSERT_TRUE(idle());
    }

    // What the store holds of the sale and of the drawer.
    void checkSold(std::int64_t ticketId) {
        const Doc sold = stored(ticketId);
        EXPECT_FALSE(sold.isNew);
        EXPECT_EQ(sold.number, 1);
        // A last number of 1 shows that the second Enter used up no further number.
        EXPECT_EQ(must(DocLDAO::getLastNumber("TK")), 1);
        std::vector<std::pair<std::string, double>> rows;
        for (const DocRow& r : must(DocRowLDAO::getListOfDocSync(sold))) rows.emplace_back(r.itemId, r.qty);
        EXPECT_EQ(rows, (std::vector<std::pair<std::string, double>>{{"PEN", 2}, {"BOOK", 2}}));
        EXPECT_EQ(sold.amountToPay, 25.0);
        // The change is a payment row of its own: 30 + 5 - 10 = 25, the amount to pay.
        EXPECT_EQ(paymentsOf(ticketId),
                  (std::vector<std::pair<std::string, double>>{{"CASH", 30.0}, {"CARD", 5.0}, {"CASH", -10.0}}));
        EXPECT_EQ(stockOf("PEN"), -2);
        EXPECT_EQ(stockOf("BOOK"), -2);
        const StatCashDrawer drawer = must(CashDrawerLDAO::cashDrawerGetStat());
        EXPECT_EQ(drawer.startingCash, 1000.0);
        // 30 taken less 10 given back; the 5 paid by card stays out of the drawer's cash.
        EXPECT_EQ(drawer.cashPayments, 20.0);
        // The opening's 1000 and the sale's cash less its change.
        EXPECT_EQ(drawer.expectedCash, 1020.0);
        EXPECT_EQ(drawer.salesCount, 1);
        // The point of sale holds a new ticket.
        EXPECT_FALSE(pos->heldDoc() && pos->heldDoc()->id == ticketId);
    }

    // Owns the window and its pages; released by hand in TearDown because of the order needed
    // there.
    std::unique_ptr<PageStack> stack;
};

// Each scan is followed by a wait for the stored quantity, so a lost scan is reported where it
// happens and not as a wrong total at the end.
TEST_F(PosKeyboardTest, ATicketIsScannedChangedPaidAndTerminatedByTheKeyboardAlone) {
    GenListPage* page = openPos();
    ASSERT_NE(page, nullptr);
    // Three scans, each confirmed with Enter: the pen twice.
    ASSERT_TRUE(scan(page, "5400000000011", true));
    ASSERT_TRUE(QTest::qWaitFor([&] { return qtyOf("PEN") == 1; }, 3000)) << focusText();
    ASSERT_TRUE(scan(page, "5400000000028", false));
    ASSERT_TRUE(QTest::qWaitFor([&] { return qtyOf("BOOK") == 1; }, 3000)) << focusText();
    ASSERT_TRUE(scan(page, "5400000000011", false));
    ASSERT_TRUE(QTest::qWaitFor([&] { return qtyOf("PEN") == 2; }, 3000)) << focusText();
    // Taken before the payment, since afterwards the point of sale no longer holds this ticket.
    const std::int64_t ticketId = pos->heldDoc()->id;
    changePayAndTerminate(page);
    // A failed ASSERT in a helper leaves only that helper, so the test has to stop itself here;
    // otherwise the checks would run on a ticket that was never paid.
    if (HasFatalFailure()) return;
    checkSold(ticketId);
}

}  // namespace ui_gen_pos_keyboard_test
}  // namespace neska
