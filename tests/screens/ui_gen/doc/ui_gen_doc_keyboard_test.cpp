/*
 * Drives the document list, its header, its preview and the form as real widgets, by sending key
 * and mouse events and then looking at the page stack, the cards and the screen object. The
 * fixture stores a small set of documents, registers the document screen with a minimal journal
 * list, and builds an empty stack on which a test pushes its pages. Pages and cards arrive
 * asynchronously, so steps poll for a state instead of reading it once. Key presses go to whatever
 * widget has the focus, so each step depends on where the one before it left the focus.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "doc_screen_fixture.h"
#include "screens/simple_form_generator/list_page_model.h"
#include "screens/ui_gen/gen_controller_impl.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "store/dao_client/journal_ldao.h"
#include "support/screen_page_stack.h"
#include "support/widget_app.h"
#include "ui/simple_form_generator/gen/layout/controls_to_widget.h"
#include "ui/simple_form_generator/gen/layout/form_layout_widget.h"
#include "ui/simple_form_generator/gen/pages/gen_form_page.h"
#include "ui/simple_form_generator/gen/pages/gen_list_page.h"
#include "ui/simple_form_generator/gen/pages/page_stack.h"
#include "ui/simple_form_generator/gen/ui/control_widget/card_list_view.h"
#include "ui/simple_form_generator/gen/ui/control_widget/control_renderers.h"
#include "ui/simple_form_generator/gen/ui/control_widget/dropdown_controls.h"
#include "ui/simple_form_generator/gen/ui/control_widget/gen_list_widget.h"
#include "ui/simple_form_generator/gen/ui/shared/app_scaffold.h"
#include "ui/simple_form_generator/gen/ui/shared/widget_page.h"

namespace neska {
namespace ui_gen_doc_keyboard_test {

using doc_screen_fixture::DocShape;

// The journals as the header's drop-down picks them: one card each, a preview with Select.
class KeyboardJournalScreen : public GenListForm {
public:
    KeyboardJournalScreen() : GenListForm("Journal") { listPreview = true; }
    Task<std::string> genListGetTitle(GenRequest) override { co_return std::string("Journals"); }
    Task<GenCards> genListGetCards(GenRequest r) override {
        GenCards cards;
        // The whole journal list is one page: offset 0 gives every card whatever count was asked
        // for, and a later offset gives none, which ends the paging.
        if (r.offset == 0) {
            // The card carries the journal's local id as its objectId; the test finds the VF row
            // by comparing it with journalLocalId.
            for (const Journal& j : test::must(JournalLDAO::getList(0, r.filter, false)))
                cards.push_back(GenCard::make({GenCardColumn::variableWidth({GenControl::text(j.journalId)}, 100)}, j.id));
        }
        co_return cards;
    }
    Task<GenControls> genPreviewGetControls(GenRequest r) override {
        co_return GenControls{GenControl::text("Journal " + std::to_string(r.objectId)), GenControl::buttonSelect()};
    }
    Task<std::string> genGetDropdownDisplay(GenRequest r) override {
        // This text is what the header's drop-down shows after a choice: the id of VF gives "VF -
        // Journal VF", the string the first test waits for.
        const std::string code = test::must(JournalLDAO::getJournalIdFrom_idSync(r.objectId));
        co_return code + " - Journal " + code;
    }
};

// Asked for again at each use, because a key press can move the focus. It is null while no widget
// of the application has it.
QWidget* focused() { return QApplication::focusWidget(); }

// Tab (or Shift+Tab) until the focus is where wanted; false after many presses.
[[nodiscard]] bool tabTo(const std::function<bool(QWidget*)>& wanted, bool back = false) {
    // The check stands before the press, so a focus already in place costs no key. The limit ends
    // the walk when the wanted widget is not in the tab order: 40 presses at 20 ms each take about
    // a second at most to give up.
    for (int i = 0; i < 40; ++i) {
        if (focused() && wanted(focused())) return true;
        // Without a focused widget there is nothing to send the key to, so the walk fails here.
        if (!focused()) return false;
        QTest::keyClick(focused(), Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier);
        QTest::qWait(20);
    }
    // The loop checks before it presses, so the result of the fortieth press is seen only here.
    return focused() && wanted(focused());
}

void press(Qt::Key key) {
    // A lost focus is passed over silently; the wait or check after the press is what then fails.
    if (!focused()) return;
    QTest::keyClick(focused(), key);
    QApplication::processEvents();
}

class DocKeyboardTest : public doc_screen_fixture::DocScreenTest {
protected:
    static void SetUpTestSuite() { test::ensureWidgetApplication(); }
    void SetUp() override {
        // The base fixture is set up before storeDoc and screen are used below.
        DocScreenTest::SetUp();
        installControlRenderers();
        // Four documents on 1 to 4 March. Only 3 and 4 belong to Boulangerie Martin, so the search
        // for "martin" must leave two cards.
        for (int i = 1; i <= 4; ++i) {
            DocShape s;
            s.number = i;
            s.isEditing = true;
            s.date = DateTime::local(2025, 3, i, 10);
            if (i >= 3) {
                s.thirdPartyId = "C2";
                s.thirdPartyName = "Boulangerie Martin";
            }
            storeDoc(s);
        }
        // The one document outside journal VF. It makes the counts tell the states apart: 5 cards
        // with no journal chosen, 4 once VF is.
        DocShape delivery;
        delivery.journalId = "BL";
        delivery.journalType = "CD";
        delivery.number = 1;
        delivery.date = DateTime::local(2025, 3, 9, 10);
        storeDoc(delivery);
        // The form registry is static and outlives a test, so it is emptied before this test's
        // screen goes in.
        GenListForm::clearRegisteredAll();
        GenListForm::registerForm(screen);
        GenListForm::registerForm(std::make_shared<KeyboardJournalScreen>());
        stack = test::screenPageStack();
    }
    void TearDown() override {
        // The stack goes first, so that its pages are gone before the forms and renderers they
        // use. The zero wait runs the event loop once, including deletions that were deferred to
        // it.
        stack.reset();
        QTest::qWait(0);
        GenListForm::clearRegisteredAll();
        RendererRegistry::instance().reset();
        DocScreenTest::TearDown();
    }

    // Gives null when the top page is of another kind. The stack must hold a page, since top() is
    // dereferenced unchecked.
    GenListPage* listPage() const { return qobject_cast<GenListPage*>(stack->top()->page.data()); }
    // Each missing link on the way gives null instead of a crash, so the helpers can be polled
    // while a page is still being built.
    static GenListWidget* listOf(GenListPage* page) { return page && page->list() ? page->list()->list() : nullptr; }
    // -1 means there is no list or card view yet, which keeps that state apart from a list with 0
    // cards.
    static int cardCount(GenListPage* page) {
        GenListWidget* list = listOf(page);
        return list && list->cardView() ? list->cardView()->model()->rowCount() : -1;
    }
    static ControlRenderer* headerRenderer(GenListPage* page, const std::string& fieldName) {
        GenListWidget* list = listOf(page);
        return list && list->header() ? list->header()->renderer(fieldName) : nullptr;
    }
    // The focus may sit on a child of the renderer, so descendants count too. isAncestorOf is
    // false for the widget itself, hence the separate comparison.
    static bool inside(QWidget* w, ControlRenderer* renderer) { return w && renderer && (w == renderer || renderer->isAncestorOf(w)); }

    std::unique_ptr<PageStack> stack;
};

TEST_F(DocKeyboardTest, AJournalIsChosenSearchedAndADocumentOpenedAndLeftByTheKeyboardAlone) {
    stack->resize(1200, 800);
    stack->show();
    stack->activateWindow();
    // Keyboard focus needs an active window; without one focused() would stay null and every tabTo
    // would fail.
    ASSERT_TRUE(QTest::qWaitForWindowActive(stack.get()));
    // A page below the list, so that the stack counts 2 with the list on top and 3 with the
    // journals or a form above it.
    ASSERT_TRUE(stack->pushNamed("/", {}));
    GenListArguments args;
    args.tableName = GenListForms::doc;
    ASSERT_TRUE(stack->pushNamed("/gen_list", args));
    GenListPage* page = listPage();
    ASSERT_NE(page, nullptr);
    // Every journal at first: 5 documents.
    ASSERT_TRUE(QTest::qWaitFor([&] { return cardCount(page) == 5 && headerRenderer(page, "@journalId"); }, 3000));
    GenListWidget* list = listOf(page);
    ASSERT_EQ(list->searchField(), nullptr);  // the header's search field takes its place
    ASSERT_NE(list->addButton(), nullptr);

    // "+" before a journal is chosen: the message, and no form.
    headerRenderer(page, "@journalId")->focusTarget()->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    // The preview of the first card sits between the cards and "+": Shift+Tab reaches it first.
    ASSERT_TRUE(tabTo([&](QWidget* w) { return w == list->addButton(); }, true));
    press(Qt::Key_Space);
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }, 2000));
    QWidget* popup = QApplication::activeModalWidget();
    auto* message = popup->findChild<QLabel*>("popupMessage");
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->text().toStdString(), "Please select a Journal before creating a new document.");
    // Its OK button has the focus: Enter closes it.
    ASSERT_TRUE(focused() && popup->isAncestorOf(focused()));
    press(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }, 2000));
    QApplication::setActiveWindow(stack.get());
    // The tap's action has to end before the pages are counted, or a form pushed late would go
    // unnoticed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !stack->topHost()->actions().busy(); }, 2000));
    EXPECT_EQ(stack->size(), 2u);

    // The journal: Enter opens the journals, Down and Enter choose VF.
    ControlRenderer* journal = headerRenderer(page, "@journalId");
    journal->focusTarget()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return inside(focused(), journal); }, 2000));
    press(Qt::Key_Return);
    // The page count alone is not enough, since the page is there before its cards are read; the
    // four cards are the fixture's journals.
    ASSERT_TRUE(QTest::qWaitFor([&] { return stack->size() == 3u && cardCount(listPage()) == 4; }, 3000))
        << stack->size() << " pages, " << cardCount(listPage()) << " cards";
    GenListPage* journals = listPage();
    CardListView* journalCards = listOf(journals)->cardView();
    journalCards->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return journalCards->hasFocus(); }, 2000));
    // The row is looked up by id, so the test does not depend on the order of the journals. It
    // stays -1 when VF is not listed.
    int vfRow = -1;
    for (int row = 0; row < journalCards->cardModel()->cardCount(); ++row)
        if (journalCards->cardModel()->cardAt(row)->objectId == journalLocalId("VF")) vfRow = row;
    ASSERT_GE(vfRow, 0);
    // Starting from row 0 makes the number of Down presses equal to the row: for row 2, two
    // presses.
    journalCards->setCurrentIndex(journalCards->model()->index(0, 0));
    for (int row = 0; row < vfRow; ++row) press(Qt::Key_Down);
    press(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return stack->size() == 2u; }, 3000));
    // The choice has to reach both the screen and the cards: of the 5 documents the BL delivery
    // drops out and 4 remain.
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->journalId == "VF" && cardCount(page) == 4; }, 3000));
    auto* chosenJournal = qobject_cast<ChildTableDropdown*>(headerRenderer(page, "@journalId"));
    ASSERT_NE(chosenJournal, nullptr);
    // The text comes from the asynchronous genGetDropdownDisplay above, so it is polled for.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return chosenJournal->displayText() == std::optional<std::string>("VF - Journal VF"); }, 2000));

    // The search: the toggle, then the search field named after the journal, and typing.
    QApplication::setActiveWindow(stack.get());
    ControlRenderer* toggle = headerRenderer(page, "btnSearch");
    ASSERT_NE(toggle, nullptr);
    journal->focusTarget()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(tabTo([&](QWidget* w) { return inside(w, toggle); }));
    press(Qt::Key_Space);
    ControlRenderer* search = headerRenderer(page, "search");
    ASSERT_TRUE(QTest::qWaitFor([&] { return search && search->isVisible(); }, 2000));
    // The search field stands before its toggle in the header row, so the way to it is backwards.
    ASSERT_TRUE(tabTo([&](QWidget* w) { return inside(w, search); }, true));
    QTest::keyClicks(focused(), "martin");
    QApplication::processEvents();
    // Documents 3 and 4 are left; the lower-case text matches "Martin", so the search ignores
    // case.
    ASSERT_TRUE(QTest::qWaitFor([&] { return cardCount(page) == 2; }, 3000));

    // A document: Tab to the cards, Down to the second, Enter shows it in the preview, whose edit
    // button (Tab into the preview) opens it.
    ASSERT_TRUE(tabTo([&](QWidget* w) { return w == listOf(page)->cardView(); }));
    CardListView* cards = listOf(page)->cardView();
    // The current row is set to 0 so that one Down gives row 1 whatever was current before.
    cards->setCurrentIndex(cards->model()->index(0, 0));
    press(Qt::Key_Down);
    ASSERT_EQ(cards->currentIndex().row(), 1);
    const std::int64_t chosen = cards->cardModel()->cardAt(1)->objectId;
    press(Qt::Key_Return);
    // Declared outside the lambdas because each poll assigns it again: the button used below is
    // the one the last poll found in the preview then shown.
    ControlRenderer* edit = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        edit = page->preview() ? page->preview()->layoutWidget()->renderer("btnEdit") : nullptr;
        return edit && page->model()->selectedId() == chosen;
    }, 3000));
    QApplication::setActiveWindow(stack.get());
    // Finding the renderer does not yet mean it can take the focus, so this second wait also asks
    // for its focus target.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        edit = page->preview() ? page->preview()->layoutWidget()->renderer("btnEdit") : nullptr;
        return edit && edit->focusTarget();
    }, 3000));
    edit->focusTarget()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return inside(focused(), edit); }, 2000));
    press(Qt::Key_Space);
    ASSERT_TRUE(QTest::qWaitFor([&] { return stack->size() == 3u; }, 3000));
    auto* form = qobject_cast<GenFormPage*>(stack->top()->page.data());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(std::get<GenFormArguments>(stack->top()->settings.arguments).objectId, chosen);
    ASSERT_TRUE(screen->doc);
    EXPECT_EQ(screen->doc->id, chosen);

    // Back to the list, which is read again with its search.
    ASSERT_TRUE(QTest::qWaitFor([&] { return focused() && form->isAncestorOf(focused()); }, 3000));
    // Shift+Tab starts inside the form, which is why the wait above comes first: tabTo gives up at
    // once without a focus.
    ASSERT_TRUE(tabTo([](QWidget* w) { return w->objectName() == "back"; }, true));
    press(Qt::Key_Space);
    ASSERT_TRUE(QTest::qWaitFor([&] { return stack->size() == 2u; }, 3000));
    // Two cards, not the four of VF, show that the search was still applied.
    ASSERT_TRUE(QTest::qWaitFor([&] { return cardCount(page) == 2; }, 3000));
}

}  // namespace ui_gen_doc_keyboard_test
}  // namespace neska

namespace neska {
namespace ui_gen_doc_keyboard_test {

// The preview's "Linked" filters the list at once: the filter shows in the list's header and the
// list holds the documents linked to the previewed one, without leaving the list.
TEST_F(DocKeyboardTest, ThePreviewsLinkedButtonShowsTheFilterAndTheLinkedDocumentsAtOnce) {
    // The invoice and the two deliveries below bring the five documents of SetUp to eight.
    DocShape invoice;
    invoice.number = 7;
    invoice.date = DateTime::local(2025, 4, 1, 10);
    const Doc seven = storeDoc(invoice);
    for (const int n : {5, 6}) {
        DocShape delivery;
        delivery.journalId = "BL";
        delivery.journalType = "CD";
        delivery.number = n;
        delivery.date = DateTime::local(2025, 3, 20 + n, 10);
        // The second journal and number are the link: both deliveries point at VF 7, and that is
        // what the filter follows.
        delivery.journalId2 = "VF";
        delivery.number2 = 7;
        storeDoc(delivery);
    }
    GenListArguments args;
    args.tableName = GenListForms::doc;
    GenListPage* page = test::showListPage(*stack, {1280, 800}, args);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return cardCount(page) >= 8 && page->preview(); }, 5000));
    const int all = cardCount(page);
    // The invoice chosen on the list: its preview offers "Linked".
    const std::optional<std::size_t> row = listOf(page)->controller()->rowOf(seven.id);
    // The row is empty when the invoice is not among the loaded cards, so it is checked before
    // being dereferenced.
    ASSERT_TRUE(row);
    CardListView* cards = listOf(page)->cardView();
    // An item view takes its mouse events on the viewport, and visualRect is in the viewport's
    // coordinates.
    QTest::mouseClick(cards->viewport(), Qt::LeftButton, {}, cards->visualRect(cards->model()->index(int(*row), 0)).center());
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return page->model()->selectedId() == seven.id && page->preview() &&
               page->preview()->layoutWidget()->renderer("btnLinked") != nullptr;
    }, 5000));
    // A guarded pointer, because the list widget is expected to be replaced: it turns null when
    // the old widget is deleted, where a raw address could dangle or be reused by the new one.
    QPointer<GenListWidget> before = listOf(page);
    ControlRenderer* linked = page->preview()->layoutWidget()->renderer("btnLinked");
    ASSERT_NE(linked->focusTarget(), nullptr);
    QTest::mouseClick(linked->focusTarget(), Qt::LeftButton);

    // The list made again with its header: the filter is there, and only the three documents.
    const auto filterShown = [&] {
        // Fetched afresh at each poll, since the list and its header are replaced while this
        // waits.
        GenListWidget* list = listOf(page);
        if (!list || !list->header() || !list->header()->isVisible()) return false;
        for (QLabel* label : list->header()->findChildren<QLabel*>())
            if (label->isVisible() && label->text() == "Linked to VF 7") return true;
        return false;
    };
    // Three cards: invoice 7 and deliveries 5 and 6. The label and the count are asked for
    // together because header and cards need not arrive at the same moment.
    ASSERT_TRUE(QTest::qWaitFor([&] { return filterShown() && cardCount(page) == 3; }, 5000))
        << "cards: " << cardCount(page) << " of " << all;
    // Another list widget on an unchanged stack of 2: the list was rebuilt inside the same page,
    // and no page was pushed for the filter.
    EXPECT_NE(listOf(page), before.data());
    EXPECT_EQ(stack->size(), 2u);
    std::vector<std::int64_t> shown;
    for (const GenCardPtr& card : listOf(page)->controller()->cards()) shown.push_back(card->objectId);
    EXPECT_NE(std::find(shown.begin(), shown.end(), seven.id), shown.end());
    // The preview is of a document the list shows.
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->preview() && page->model()->selectedId() == shown.front(); }, 5000));
}

}  // namespace ui_gen_doc_keyboard_test
}  // namespace neska
