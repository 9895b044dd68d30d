/*
 * Works the document editor through real Qt pages, sending key presses to whatever widget has the
 * focus, and then checks the store for what those keys did. The helpers find a field's renderer by
 * control name on the top page of the stack, focus it and type, pick or press. Pages, cards and
 * saves arrive through the event loop, so steps are followed by a wait on a visible or stored
 * result before the next key goes out. The forms, the row form's link to its parent document and
 * the renderers are registered globally, so set-up fills them and tear-down empties them around
 * each test.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "doc_screen_fixture.h"
#include "model/om_api/inventory.h"
#include "screens/simple_form_generator/gen_form_arguments.h"
#include "screens/simple_form_generator/list_page_model.h"
#include "screens/ui_gen/doc/ui_gen_doc_row.h"
#include "screens/ui_gen/gen_controller_impl.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/inventory_ldao.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/third_party_ldao.h"
#include "support/screen_page_stack.h"
#include "support/widget_app.h"
#include "ui/simple_form_generator/gen/layout/card_band.h"
#include "ui/simple_form_generator/gen/layout/card_slide_pane.h"
#include "ui/simple_form_generator/gen/layout/form_layout_widget.h"
#include "ui/simple_form_generator/gen/pages/gen_form_page.h"
#include "ui/simple_form_generator/gen/pages/gen_list_page.h"
#include "ui/simple_form_generator/gen/pages/page_stack.h"
#include "ui/simple_form_generator/gen/ui/control_widget/card_list_view.h"
#include "ui/simple_form_generator/gen/ui/control_widget/control_renderers.h"
#include "ui/simple_form_generator/gen/ui/control_widget/gen_list_widget.h"

namespace neska {
namespace ui_gen_doc_editor_keyboard_test {

// A list to pick from by keyboard: one card per record, its display "code - name".
class EditorPickScreen : public GenListForm {
public:
    using Records = std::function<std::vector<std::pair<std::int64_t, std::string>>()>;
    // Takes a function and not a list, so the records and their ids are read from the store when
    // the page asks for them.
    EditorPickScreen(std::string name, Records records) : GenListForm(std::move(name)), records_(std::move(records)) {}
    Task<GenCards> genListGetCards(GenRequest r) override {
        GenCards cards;
        // The whole list goes out as the first page. Later offsets get nothing, otherwise the same
        // records would repeat while scrolling.
        if (r.offset == 0)
            for (const auto& [id, text] : records_())
                cards.push_back(GenCard::make({GenCardColumn::variableWidth({GenControl::text(text)}, 100)}, id));
        co_return cards;
    }
    // An id that is not among the records gives an empty display.
    Task<std::string> genGetDropdownDisplay(GenRequest r) override {
        std::string display;
        for (const auto& [id, text] : records_())
            if (id == r.objectId) display = text;
        co_return display;
    }

private:
    Records records_;
};

// Null while no widget of the application has the focus.
QWidget* editorFocused() { return QApplication::focusWidget(); }

// Without a focused widget the key is dropped quietly, and the caller finds out when the wait that
// follows fails. Events are processed once after the key so that its direct effects are in place.
void editorPress(Qt::Key key) {
    if (!editorFocused()) return;
    QTest::keyClick(editorFocused(), key);
    QApplication::processEvents();
}

class DocEditorKeyboardTest : public doc_screen_fixture::DocScreenTest {
protected:
    // Qt needs its application object before a widget is created, so this runs once ahead of the
    // suite's tests.
    static void SetUpTestSuite() { test::ensureWidgetApplication(); }
    void SetUp() override {
        DocScreenTest::SetUp();
        installControlRenderers();
        Item pen;
        pen.itemId = "PEN";
        pen.names = {"Blue pen"};
        pen.stockMethod = 1;
        pen.salePrice = 2.5;
        pen.sysUId = "uid-kbd-pen";
        ASSERT_EQ(ItemLDAO::justSaveSync(pen), "");
        // Starts from the pen's fields. The id of 0 and a different sysUId make it a second item
        // instead of a new version of the pen.
        Item cap = pen;
        cap.id = 0;
        cap.itemId = "CAP";
        cap.names = {"Cap"};
        cap.salePrice = 10;
        cap.sysUId = "uid-kbd-cap";
        ASSERT_EQ(ItemLDAO::justSaveSync(cap), "");
        // The registry is static, so forms left from elsewhere are dropped before these are added.
        GenListForm::clearRegisteredAll();
        GenListForm::registerForm(screen);
        GenListForm::registerForm(std::make_shared<UiGenDocRow>(GenListForms::docRow));
        // The function below stays in a static place until TearDown. A strong pointer in it would
        // keep the screen alive that long; with a weak one it answers null once the screen is
        // gone.
        std::weak_ptr<UiGenDoc> weak = screen;
        DocRowParent::set(DocRowParent::Role::backOffice, [weak] {
            std::shared_ptr<UiGenDoc> s = weak.lock();
            return s ? s->doc : nullptr;
        });
        GenListForm::registerForm(std::make_shared<EditorPickScreen>("Customer", [] {
            // Reads the customer at the moment of the request. C1 has to exist in the store,
            // because the result is dereferenced directly.
            const ThirdParty c = *test::must(ThirdPartyLDAO::getByThirdPartyIdSync("C1"));
            return std::vector<std::pair<std::int64_t, std::string>>{{c.id, "C1 - Garage Dupont"}};
        }));
        GenListForm::registerForm(std::make_shared<EditorPickScreen>("Item", [] {
            std::vector<std::pair<std::int64_t, std::string>> out;
            // This order fixes the card positions the tests pick by: CAP is row 0 and PEN is row
            // 1.
            for (const char* code : {"CAP", "PEN"})
                out.emplace_back(test::must(ItemLDAO::getByItemIdSync(code))->id, std::string(code));
            return out;
        }));
        stack = test::screenPageStack();
    }
    void TearDown() override {
        // The pages go first, while the renderers and forms they use are still registered. The
        // empty wait gives the event loop a turn for deletions that are still queued.
        stack.reset();
        QTest::qWait(0);
        DocRowParent::set(DocRowParent::Role::backOffice, nullptr);
        GenListForm::clearRegisteredAll();
        RendererRegistry::instance().reset();
        DocScreenTest::TearDown();
    }

    // Null when the top page is of another kind, which the waits use to tell whether the form is
    // already there.
    GenFormPage* formPage() const { return qobject_cast<GenFormPage*>(stack->top()->page.data()); }
    GenListPage* listPage() const { return qobject_cast<GenListPage*>(stack->top()->page.data()); }
    // Null also while the page has no layout yet, so it can be polled from the moment a page is
    // pushed.
    ControlRenderer* field(const std::string& name) const {
        GenFormPage* page = formPage();
        return page && page->layoutWidget() ? page->layoutWidget()->renderer(name) : nullptr;
    }
    // The focus often rests on a child of the renderer, such as its line edit, so descendants
    // count as well.
    static bool inside(QWidget* w, ControlRenderer* r) { return w && r && (w == r || r->isAncestorOf(w)); }
    bool focusOn(const std::string& name) {
        return QTest::qWaitFor(
            [&] {
                // Looked up again at each try, because the form may have replaced the renderer in
                // the meantime. Focus that is already inside the field is left where it is.
                ControlRenderer* r = field(name);
                if (!r) return false;
                if (!inside(editorFocused(), r)) r->focusTarget()->setFocus(Qt::TabFocusReason);
                return inside(editorFocused(), r);
            },
            3000);
    }
    // Enter on the lookup, then the card of that row chosen with Down and Enter.
    bool pick(const std::string& name, int row) {
        if (!focusOn(name)) return false;
        // The size before the list opens is the measure for both waits: one more page means the
        // list is there, the same size again means a choice closed it.
        const std::size_t pages = stack->size();
        editorPress(Qt::Key_Return);
        if (!QTest::qWaitFor([&] { return stack->size() == pages + 1 && listPage(); }, 3000)) return false;
        GenListPage* list = listPage();
        // Waits until the model has more than row cards, since they load after the page appears
        // and the Down keys need a card to land on.
        if (!QTest::qWaitFor([&] { return list->list() && list->list()->list() && list->list()->list()->cardView() &&
                                          list->list()->list()->cardView()->model()->rowCount() > row; },
                             3000))
            return false;
        CardListView* cards = list->list()->list()->cardView();
        cards->setFocus(Qt::TabFocusReason);
        // Starting at the first card makes the number of Down presses equal to the row: none for
        // CAP, one for PEN.
        cards->setCurrentIndex(cards->model()->index(0, 0));
        for (int i = 0; i < row; ++i) editorPress(Qt::Key_Down);
        editorPress(Qt::Key_Return);
        return QTest::qWaitFor([&] { return stack->size() == pages; }, 3000);
    }
    bool pressButton(const std::string& name) {
        if (!focusOn(name)) return false;
        // True means the key was sent, not that the action has finished. Callers wait for the
        // result themselves.
        editorPress(Qt::Key_Space);
        return true;
    }
    bool typeInto(const std::string& name, const QString& text) {
        if (!focusOn(name)) return false;
        auto* edit = qobject_cast<QLineEdit*>(editorFocused());
        // Selecting the old content makes the typed text replace it instead of being added to it.
        if (edit) edit->selectAll();
        QTest::keyClicks(editorFocused(), text);
        // Leaving the field validates it.
        editorPress(Qt::Key_Tab);
        return true;
    }
    // Waits until the top page has no action running, so the next key does not arrive in the
    // middle of one.
    bool idle() {
        return QTest::qWaitFor([&] { return stack->topHost() && !stack->topHost()->actions().busy(); }, 3000);
    }

    // Held by the fixture so that TearDown can destroy it at a chosen moment.
    std::unique_ptr<PageStack> stack;
};

TEST_F(DocEditorKeyboardTest, AnInvoiceOfTwoRowsIsMadeAndSavedByTheKeyboardAlone) {
    stack->resize(1200, 900);
    stack->show();
    stack->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(stack.get()));
    ASSERT_TRUE(stack->pushNamed("/", {}));
    // The journal chosen in the list, then "+".
    screen->journalId = "VF";
    GenListArguments args;
    args.tableName = GenListForms::doc;
    ASSERT_TRUE(stack->pushNamed("/gen_list", args));
    GenListPage* list = listPage();
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->list() && list->list()->list() && list->list()->list()->addButton(); },
                                3000));
    list->list()->list()->addButton()->setFocus(Qt::TabFocusReason);
    editorPress(Qt::Key_Space);
    // A new invoice opens with the input for its first row already there, so no Add row press is
    // needed yet.
    ASSERT_TRUE(QTest::qWaitFor([&] { return formPage() && field("rowItem_id"); }, 5000));
    ASSERT_TRUE(screen->doc);
    // The invoice has an id before Save is pressed, and the rest of the test follows it in the
    // store by that id.
    const std::int64_t id = screen->doc->id;
    ASSERT_GT(id, 0);

    ASSERT_TRUE(pick("thirdParty_id", 0));
    ASSERT_TRUE(idle());
    // The chosen customer is stored at once, while the invoice is still being edited.
    ASSERT_TRUE(QTest::qWaitFor([&] { return stored(id).thirdPartyId == "C1"; }, 3000));

    ASSERT_TRUE(pick("rowItem_id", 1));  // PEN
    ASSERT_TRUE(idle());
    ASSERT_TRUE(typeInto("rowQty", "3"));
    ASSERT_TRUE(idle());
    ASSERT_TRUE(pressButton("btnSaveRow"));
    // The row's form has closed when its save button has given way to Add row.
    ASSERT_TRUE(QTest::qWaitFor([&] { return field("btnAddRow") && !field("btnSaveRow"); }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return test::must(DocRowLDAO::countSync(stored(id))) == 1; }, 3000));
    // The focus goes to Add row, and from there to the new row's item.
    EXPECT_TRUE(QTest::qWaitFor([&] { return inside(editorFocused(), field("btnAddRow")); }, 3000));

    ASSERT_TRUE(pressButton("btnAddRow"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return field("btnSaveRow") != nullptr; }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return inside(editorFocused(), field("rowItem_id")); }, 3000));
    // No quantity is typed for this row. It is expected to be saved with 1.
    ASSERT_TRUE(pick("rowItem_id", 0));  // CAP
    ASSERT_TRUE(idle());
    ASSERT_TRUE(pressButton("btnSaveRow"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return test::must(DocRowLDAO::countSync(stored(id))) == 2; }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return field("btnAddRow") && !field("btnSaveRow"); }, 5000));

    ASSERT_TRUE(pressButton("btnSave"));
    // Saving is what gives the invoice its number, so the number tells that the save went through.
    ASSERT_TRUE(QTest::qWaitFor([&] { return stored(id).number == 1; }, 5000));
    const Doc invoice = stored(id);
    EXPECT_FALSE(invoice.isEditing);
    const std::vector<DocRow> rows = test::must(DocRowLDAO::getListOfDocSync(invoice));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].itemId, "PEN");
    EXPECT_DOUBLE_EQ(rows[0].qty, 3);
    EXPECT_EQ(rows[1].itemId, "CAP");
    EXPECT_DOUBLE_EQ(rows[1].qty, 1);
    // 3 pens at 2.5 plus 1 cap at 10 make 17.5.
    EXPECT_DOUBLE_EQ(rows[0].amount + rows[1].amount, 17.5);
    EXPECT_DOUBLE_EQ(test::must(DocLDAO::getTotalQtySync(invoice)), 4);
    // A lower bound, so the test does not depend on what may be added to the rows' sum.
    EXPECT_GE(invoice.amountToPay, 17.5);
}

// The real form page of a deleted invoice: nothing to edit or add, and its Undelete, pressed by
// keyboard, brings the invoice back with its row and the row's stock.
TEST_F(DocEditorKeyboardTest, ADeletedDocumentIsShownReadOnlyAndUndeleteBringsItsStockBack) {
    doc_screen_fixture::DocShape shape;
    shape.isEditing = true;
    Doc invoice = storeDoc(shape);
    DocRow row = test::must(DocRowLDAO::newWithDoc(invoice));
    row.itemId = "PEN";
    row.qty = 4;
    row.warehouseCode = "W1";
    ASSERT_EQ(DocRowLDAO::justSaveWithStockSync(row, invoice), "");
    ASSERT_EQ(DocLDAO::save(invoice), "");
    // Reads the stock again at each call, so the same lambda serves before and after the deletion.
    // The pen starts without stock, so 4 sold gives -4 and deleting the invoice returns it to 0.
    const auto stock = [] {
        return test::must(InventoryLDAO::getByItemColorWarehouseBatchSerial("PEN", "", "W1", "")).stockQty;
    };
    ASSERT_EQ(stock(), -4);
    ASSERT_EQ(DocLDAO::softDelete(invoice), "");
    ASSERT_EQ(stock(), 0);

    stack->resize(1200, 900);
    stack->show();
    stack->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(stack.get()));
    ASSERT_TRUE(stack->pushNamed("/", {}));
    GenFormArguments args;
    args.tableName = GenListForms::doc;
    args.objectId = invoice.id;
    args.hasTitleBar = true;
    ASSERT_TRUE(stack->pushNamed("/gen_form", args));
    // On a deleted document this same button does the undeleting, so its presence shows that the
    // form is ready.
    ASSERT_TRUE(QTest::qWaitFor([&] { return formPage() && field("btnDelete"); }, 5000));
    EXPECT_FALSE(field("btnAddRow"));
    EXPECT_FALSE(field("rowItem_id"));
    EXPECT_FALSE(field("btnSave"));
    ControlRenderer* reference = field("vatTotalsExcluded");
    // The pointers are checked first because the next line goes through both.
    ASSERT_TRUE(reference && reference->focusTarget());
    EXPECT_FALSE(reference->focusTarget()->isEnabled());
    // Enter on the customer opens no list to choose another from.
    const std::size_t pages = stack->size();
    // The customer field can still take the focus, so the Enter really reaches it and the test
    // does not pass for want of a target.
    ASSERT_TRUE(focusOn("thirdParty_id"));
    editorPress(Qt::Key_Return);
    // Nothing is expected to happen, so there is no condition to wait for. The pause gives a list
    // page time to appear if one were opened.
    QTest::qWait(200);
    EXPECT_EQ(stack->size(), pages);
    EXPECT_TRUE(formPage());

    ASSERT_TRUE(pressButton("btnDelete"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !stored(invoice.id).deleted; }, 5000));
    // Undeleting also closes the form, which leaves one page fewer on the stack.
    EXPECT_TRUE(QTest::qWaitFor([&] { return stack->size() == pages - 1; }, 3000));
    EXPECT_EQ(stock(), -4);
    EXPECT_EQ(test::must(DocRowLDAO::countSync(stored(invoice.id))), 1);
}

// The invoice's row cards: Shift+F10 on a focused card opens its band, whose first button inserts
// a blank row before it; the Menu key, Right and Enter delete a row. Each time the rows in the
// store are what the cards show.
TEST_F(DocEditorKeyboardTest, TheRowCardsActionsInsertAndDeleteRowsByTheKeyboard) {
    std::int64_t now = 1'000'000;
    // The screen reads its time from this local, so the test passes a second by adding 1000
    // without waiting for it.
    screen->nowMs = [&now] { return now; };
    doc_screen_fixture::DocShape shape;
    shape.isEditing = true;
    const Doc invoice = storeDoc(shape);
    const DocRow pen = storeRow(invoice, 1, "PEN", 2);
    const DocRow cap = storeRow(invoice, 2, "CAP", 1);
    // Pairs the item with its order number, so that a missed renumbering shows up as well as a
    // missing row.
    const auto storedRows = [&] {
        std::vector<std::pair<std::string, std::int64_t>> out;
        for (const DocRow& r : test::must(DocRowLDAO::getListOfDocSync(stored(invoice.id))))
            out.emplace_back(r.itemId, r.rowOrder);
        return out;
    };
    using Rows = std::vector<std::pair<std::string, std::int64_t>>;
    ASSERT_EQ(storedRows(), (Rows{{"PEN", 1}, {"CAP", 2}}));

    stack->resize(1200, 900);
    stack->show();
    stack->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(stack.get()));
    ASSERT_TRUE(stack->pushNamed("/", {}));
    GenFormArguments args;
    args.objectId = invoice.id;
    args.tableName = GenListForms::doc;
    args.hasTitleBar = true;
    ASSERT_TRUE(stack->pushNamed("/gen_form", args));
    // Cards are named after the row's id and not its position, so the name still holds when rows
    // are inserted above.
    const std::string penCard = "card" + std::to_string(pen.id);
    ASSERT_TRUE(QTest::qWaitFor([&] { return formPage() && field(penCard) && field("btnAddRow"); }, 5000));
    ASSERT_TRUE(idle());
    // Past the guard against a double insertion or deletion.
    now += 1000;

    // The page's first focus and layout settle before the card takes the focus.
    QTest::qWait(100);
    // Before the layout settles the card may be too narrow, and the band's width is measured from
    // it below.
    ASSERT_TRUE(QTest::qWaitFor([&] { return field(penCard)->isVisible() && field(penCard)->width() > 100; }));
    ASSERT_TRUE(focusOn(penCard));
    ASSERT_EQ(editorFocused(), field(penCard));
    QTest::keyClick(editorFocused(), Qt::Key_F10, Qt::ShiftModifier);
    CardSlidePane* pane = qobject_cast<CardBand*>(field(penCard))->slidePane();
    ASSERT_NE(pane, nullptr);
    // Stops here unless there are two buttons, because both are reached by index below.
    ASSERT_EQ(pane->buttons().size(), 2u);
    auto* insert = qobject_cast<CardSlideButton*>(editorFocused());
    ASSERT_EQ(insert, pane->buttons()[0]);
    EXPECT_EQ(insert->text(), QString("Insert\nrow"));
    EXPECT_EQ(pane->buttons()[1]->text(), QString("Delete\nrow"));
    // The band slides in step by step; it is fully open when the revealed part equals its extent.
    ASSERT_TRUE(QTest::qWaitFor([&] { return pane->revealed() == pane->extent(); }));
    // The band covers four tenths of the card, rounded: a card 800 wide gives 320, and 280 once it
    // is narrowed to 700.
    EXPECT_EQ(pane->extent(), static_cast<int>(std::lround(0.4 * field(penCard)->width())));
    // A card laid out to another width keeps its band over its end.
    ControlRenderer* band = field(penCard);
    band->resize(band->width() - 100, band->height());
    EXPECT_EQ(pane->extent(), static_cast<int>(std::lround(0.4 * band->width())));
    EXPECT_EQ(pane->geometry().right(), band->rect().right());
    EXPECT_EQ(editorFocused(), insert);
    editorPress(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return storedRows().size() == 3; }, 3000));
    // The blank row takes number 1 and the rows after it move up by one, so the numbers stay
    // without gaps.
    EXPECT_EQ(storedRows(), (Rows{{"", 1}, {"PEN", 2}, {"CAP", 3}}));
    // The page shows the new card above the pen's.
    const auto shownCards = [&] {
        // Bands that are not visible are left out, so the count is of the cards the user sees.
        int n = 0;
        for (CardBand* band : formPage()->layoutWidget()->findChildren<CardBand*>()) n += band->isVisible() ? 1 : 0;
        return n;
    };
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return field(penCard) && field("card" + std::to_string(cap.id)) && shownCards() == 3; }, 3000));
    ASSERT_TRUE(idle());
    now += 1000;

    // The Menu key on the pen's card, Right to "Delete row", Enter.
    ASSERT_TRUE(QTest::qWaitFor([&] { return field(penCard)->isVisible() && field(penCard)->width() > 100; }));
    ASSERT_TRUE(focusOn(penCard));
    editorPress(Qt::Key_Menu);
    // Fetched again, because the earlier pointer belonged to the band that closed with the
    // insertion.
    pane = qobject_cast<CardBand*>(field(penCard))->slidePane();
    ASSERT_NE(pane, nullptr);
    editorPress(Qt::Key_Right);
    ASSERT_EQ(editorFocused(), pane->buttons()[1]);
    editorPress(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return storedRows().size() == 2; }, 3000));
    // With the pen gone, the cap's number drops from 3 to 2.
    EXPECT_EQ(storedRows(), (Rows{{"", 1}, {"CAP", 2}}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !field(penCard) && shownCards() == 2; }, 3000));

    // Escape closes a band and leaves the rows as they are.
    const std::string capCard = "card" + std::to_string(cap.id);
    ASSERT_TRUE(idle());
    now += 1000;
    ASSERT_TRUE(focusOn(capCard));
    editorPress(Qt::Key_Menu);
    ASSERT_NE(qobject_cast<CardBand*>(field(capCard))->slidePane(), nullptr);
    editorPress(Qt::Key_Escape);
    // A closed band has no pane, so null is the sign that Escape worked. The focus goes back to
    // the card, not to another field.
    EXPECT_EQ(qobject_cast<CardBand*>(field(capCard))->slidePane(), nullptr);
    EXPECT_TRUE(inside(editorFocused(), field(capCard)));
    EXPECT_EQ(storedRows(), (Rows{{"", 1}, {"CAP", 2}}));

    // The pointer: a drag towards the start of the (draggable) card reveals its band; it neither
    // moves the card nor opens the row's form.
    band = field(capCard);
    const std::size_t pages = stack->size();
    // Starts in the middle of the card and goes 48 pixels to the left in twelve moves of 4, so the
    // card receives a gradual drag and not one jump.
    const QPoint from(band->width() / 2, band->height() / 2);
    QTest::mousePress(band, Qt::LeftButton, {}, from);
    for (int dx = 4; dx <= 48; dx += 4) QTest::mouseMove(band, from - QPoint(dx, 0));
    QTest::mouseRelease(band, Qt::LeftButton, {}, from - QPoint(48, 0));
    ASSERT_NE(qobject_cast<CardBand*>(band)->slidePane(), nullptr);
    // Gives a page opened by the release a chance to appear before the pages are counted.
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    EXPECT_EQ(stack->size(), pages);
    EXPECT_EQ(storedRows(), (Rows{{"", 1}, {"CAP", 2}}));
}

}  // namespace ui_gen_doc_editor_keyboard_test
}  // namespace neska
