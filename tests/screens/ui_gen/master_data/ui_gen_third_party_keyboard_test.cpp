/*
 * Operates the customer list, its preview and the customer form as real widgets, with key presses
 * and mouse clicks. A PageStack holds the pages: a test opens the list on it, waits until the
 * cards are loaded, acts, and then compares widgets, page model and sometimes the store. Loading
 * and layout finish later in the event loop, so most steps wait on a condition and not on a fixed
 * time. The form and renderer registries are shared by the whole process, so the fixture fills
 * them before a test and empties them after it.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "master_data_fixture.h"
#include "screens/simple_form_generator/list_page_model.h"
#include "screens/ui_gen/gen_controller_impl.h"
#include "screens/ui_gen/master_data/ui_gen_third_party.h"
#include "store/dao_client/third_party_ldao.h"
#include "support/screen_page_stack.h"
#include "support/widget_app.h"
#include "ui/simple_form_generator/gen/layout/control_renderer.h"
#include "ui/simple_form_generator/gen/layout/form_layout_widget.h"
#include "ui/simple_form_generator/gen/pages/gen_form_page.h"
#include "ui/simple_form_generator/gen/pages/gen_list_page.h"
#include "ui/simple_form_generator/gen/pages/page_stack.h"
#include "ui/simple_form_generator/gen/ui/control_widget/card_list_view.h"
#include "ui/simple_form_generator/gen/ui/control_widget/control_renderers.h"
#include "ui/simple_form_generator/gen/ui/control_widget/gen_list_widget.h"
#include "ui/simple_form_generator/gen/ui/shared/app_scaffold.h"

namespace neska {
namespace ui_gen_third_party_keyboard_test {

// Null when no widget of the application has the keyboard focus, for instance while its window
// isn't active. It is asked again for each key, because a key press can move the focus.
QWidget* tpFocused() { return QApplication::focusWidget(); }

// Tab (or Shift+Tab) until the focus is where wanted; false after many presses.
[[nodiscard]] bool tpTabTo(const std::function<bool(QWidget*)>& wanted, bool back = false) {
    // The focus order runs in a circle, so a widget that can't be reached would keep the loop
    // going for ever; 60 presses is the bound.
    for (int i = 0; i < 60; ++i) {
        // Looks before pressing, so a focus that is already in the right place stays there.
        if (tpFocused() && wanted(tpFocused())) return true;
        if (!tpFocused()) return false;
        QTest::keyClick(tpFocused(), Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier);
        // Gives the form time to react to the field being left before the next look at the focus.
        QTest::qWait(20);
    }
    // The loop looks before it presses, so the result of the sixtieth press is still to be
    // checked.
    return tpFocused() && wanted(tpFocused());
}

// A renderer wraps the editor that really takes the focus, so the renderer itself and any widget
// within it both count. A null on either side answers false, which lets callers pass a renderer
// that doesn't exist yet.
bool tpInside(QWidget* w, ControlRenderer* renderer) {
    return w && renderer && (w == renderer || renderer->isAncestorOf(w));
}

// Starts with two customers, Alpha and Zeta. The card counts in the tests include them: 3 after
// one more customer, 32 after thirty.
class ThirdPartyKeyboardTest : public master_data_fixture::MasterDataTest {
protected:
    // Qt needs its application object before the first widget is created, so this runs once ahead
    // of the tests.
    static void SetUpTestSuite() { test::ensureWidgetApplication(); }
    void SetUp() override {
        MasterDataTest::SetUp();
        installControlRenderers();
        party({"ALPHA", "Alpha"});
        party({"ZETA", "Zeta"});
        // Other tests may have left forms registered. After this the customer form is the one that
        // "Customer" finds.
        GenListForm::clearRegisteredAll();
        GenListForm::registerForm(std::make_shared<UiGenThirdParty>("Customer", ThirdPartyType::customer));
        stack = test::screenPageStack();
    }
    void TearDown() override {
        // The pages go first, while the forms and renderers they use are still registered. The
        // wait then lets pending events, such as deferred deletions, run before the registries are
        // emptied.
        stack.reset();
        QTest::qWait(0);
        GenListForm::clearRegisteredAll();
        RendererRegistry::instance().reset();
        MasterDataTest::TearDown();
    }
    // Null when the page on top isn't a list, for example while a form is open over it.
    GenListPage* listPage() const { return qobject_cast<GenListPage*>(stack->top()->page.data()); }
    static GenListWidget* listOf(GenListPage* page) { return page && page->list() ? page->list()->list() : nullptr; }
    // Gives the ids in the order of the rows. An empty answer can mean no cards or a list that
    // isn't built yet, so a test waiting for an empty list checks something else as well.
    static std::vector<std::int64_t> cardIds(GenListPage* page) {
        std::vector<std::int64_t> ids;
        GenListWidget* list = listOf(page);
        if (!list || !list->cardView()) return ids;
        for (int row = 0; row < list->cardView()->cardModel()->cardCount(); ++row)
            ids.push_back(list->cardView()->cardModel()->cardAt(row)->objectId);
        return ids;
    }

    // A customer whose company, contact and e-mail are long and hyphenated.
    static void longNamed() {
        // party stores the customer and returns it; the contact and e-mail are added to that
        // record and saved again. An ASSERT in a helper leaves only the helper, so the test itself
        // would carry on.
        ThirdParty t = party({"DELVAUX", "Maison Delvaux-Vandenbroucke SRL"});
        t.contactFirstName = "Jean-Marc";
        t.contactName = "Bourgeois";
        t.email = "compta@delvaux-vdb.be";
        ASSERT_EQ(ThirdPartyLDAO::justSaveSync(t), "");
    }
    static QLabel* previewLabel(GenListPage* page, const std::string& text) {
        if (!page || !page->preview()) return nullptr;
        // A label may hold several lines, so its text is split and one whole line must match:
        // "Alpha" isn't found in "Alpha Garage". Hidden labels are passed over. The label is
        // returned because one test measures it.
        for (QLabel* label : page->preview()->findChildren<QLabel*>())
            if (label->isVisible() && label->text().split(QLatin1Char('\n')).contains(QString::fromStdString(text)))
                return label;
        return nullptr;
    }
    // The preview shows a line of exactly that text.
    static bool previewShows(GenListPage* page, const std::string& text) { return previewLabel(page, text) != nullptr; }

    std::unique_ptr<PageStack> stack;
};

TEST_F(ThirdPartyKeyboardTest, ACustomerIsAddedByTheKeyboardAloneAndListedByName) {
    stack->resize(1200, 900);
    stack->show();
    stack->activateWindow();
    // Without an active window there is no focus widget, and no key press would arrive.
    ASSERT_TRUE(QTest::qWaitForWindowActive(stack.get()));
    // The root page makes the stack one deep, the list two and the form three. The waits on the
    // stack's size below rely on these numbers.
    ASSERT_TRUE(stack->pushNamed("/", {}));
    GenListArguments args;
    args.tableName = "Customer";
    ASSERT_TRUE(stack->pushNamed("/gen_list", args));
    GenListPage* page = listPage();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return cardIds(page).size() == 2; }, 3000));
    GenListWidget* list = listOf(page);
    ASSERT_NE(list->addButton(), nullptr);

    // Add: Tab to "+", Space.
    list->cardView()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(tpTabTo([&](QWidget* w) { return w == static_cast<QWidget*>(list->addButton()); }));
    QTest::keyClick(tpFocused(), Qt::Key_Space);
    ASSERT_TRUE(QTest::qWaitFor([&] { return stack->size() == 3u; }, 3000));
    auto* form = qobject_cast<GenFormPage*>(stack->top()->page.data());
    ASSERT_NE(form, nullptr);
    // The form's controls appear some time after the page does, and until then there is no
    // renderer for the code.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->layoutWidget()->renderer("thirdPartyCode") != nullptr; }, 3000));
    FormLayoutWidget* layout = form->layoutWidget();
    ControlRenderer* code = layout->renderer("thirdPartyCode");
    ASSERT_TRUE(QTest::qWaitFor([&] { return tpInside(tpFocused(), code); }, 3000)) << "the code has the focus first";

    // A lower-case code; Tab upper-cases it and takes it into the company name, where the name is typed.
    QTest::keyClicks(tpFocused(), "beta1");
    // The renderer is looked up at each attempt, so one that was replaced while the form reacted
    // to the code would still be found.
    ASSERT_TRUE(tpTabTo([&](QWidget* w) { return tpInside(w, layout->renderer("companyName")); }));
    // The company name already holds the code taken over from the first field. Selecting it makes
    // the typed name replace it; otherwise the two would run together.
    QTest::keyClick(tpFocused(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(tpFocused(), "Beta Garage");
    // The VAT country by typing its first letter, then the number.
    ASSERT_TRUE(tpTabTo([&](QWidget* w) { return tpInside(w, layout->renderer("vatCountry")); }));
    QTest::keyClicks(tpFocused(), "B");
    // The list opens on the choice; Enter takes it.
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 2000));
    QTest::keyClick(tpFocused(), Qt::Key_Return);
    // The next Tab is meant for the form, so the popup has to be gone first.
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }, 2000));
    ASSERT_TRUE(tpTabTo([&](QWidget* w) { return tpInside(w, layout->renderer("vatNumber")); }));
    QTest::keyClicks(tpFocused(), "0123.456.749");
    // Save: Tab to the Save button, Space.
    ASSERT_TRUE(tpTabTo([&](QWidget* w) { return tpInside(w, layout->renderer("btnSave")); }));
    QTest::keyClick(tpFocused(), Qt::Key_Space);
    // A refused save leaves the form open. The message then prints the screen's last error and the
    // text of a popup, if one is up, to show why.
    ASSERT_TRUE(QTest::qWaitFor([&] { return stack->size() == 2u; }, 3000))
        << "the form closes once saved: " << GenListForm::getRegistered("Customer")->lastError << " / "
        << (QApplication::activeModalWidget() ? QApplication::activeModalWidget()->findChild<QLabel*>("popupMessage")
                                                     ? QApplication::activeModalWidget()->findChild<QLabel*>("popupMessage")->text().toStdString()
                                                     : "a modal"
                                              : "no modal");

    // "beta1" was typed and the record is found as "BETA1", which shows that the upper-case code
    // is the one stored.
    const std::optional<ThirdParty> saved = test::must(ThirdPartyLDAO::getByThirdPartyCode("BETA1"));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->name, "Beta Garage");
    EXPECT_EQ(saved->vatCountryCode, "BE");
    EXPECT_EQ(saved->vatNumber, "0123.456.749");
    EXPECT_TRUE(saved->isCustomer);
    // The list read again: the new card between Alpha and Zeta, and the customer just saved
    // previewed beside it rather than the first one, shown before.
    ASSERT_TRUE(QTest::qWaitFor([&] { return cardIds(page).size() == 3; }, 3000));
    // Ordered by name the cards are Alpha, Beta Garage and Zeta, so the new one has index 1.
    EXPECT_EQ(cardIds(page)[1], saved->id);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->model()->selectedId() == saved->id && page->preview(); }, 3000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return previewShows(page, "Beta Garage"); }, 3000));
}

// The customers searched on a larger screen: the preview is always of a card the list shows, and
// none when it shows none (no Edit or Delete of a customer the list does not show).
TEST_F(ThirdPartyKeyboardTest, TheSearchedListPreviewsItsFirstCardAndAnEmptyOneNothing) {
    // The third customer's name sorts between Alpha and Zeta, so Alpha stays the first card.
    longNamed();
    GenListArguments args;
    args.tableName = "Customer";
    GenListPage* page = test::showListPage(*stack, {1280, 800}, args);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return cardIds(page).size() == 3 && page->preview(); }, 3000));
    const std::int64_t alpha = cardIds(page)[0];
    EXPECT_EQ(page->model()->selectedId(), alpha);
    EXPECT_TRUE(previewShows(page, "Alpha"));

    struct Step {
        const char* typed;
        std::size_t cards;
        std::string previewed;  // "": no preview
    };
    // "broucke" lies inside a word, so the search isn't limited to the start of a name, and "zeta"
    // finds "Zeta" whatever the case. The empty result comes between steps with cards, so the
    // preview must both disappear and come back.
    const Step steps[] = {
        {"broucke", 1, "Maison Delvaux-Vandenbroucke SRL"},
        {"zzz", 0, ""},
        {"", 3, "Alpha"},
        {"zeta", 1, "Zeta"},
    };
    QLineEdit* search = listOf(page)->searchField();
    ASSERT_NE(search, nullptr);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.typed);
        search->setFocus();
        // Selecting the old text lets the new one replace it. For the empty step Backspace deletes
        // the selection, since there is nothing to type.
        search->selectAll();
        if (*step.typed) QTest::keyClicks(search, step.typed);
        else QTest::keyClick(search, Qt::Key_Backspace);
        // All three conditions are needed. Just after typing, the list may still show the cards of
        // the previous search, and a matching count alone could belong to those.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return listOf(page)->controller()->searchText() == step.typed && !listOf(page)->controller()->loading() &&
                   cardIds(page).size() == step.cards;
        }, 3000));
        if (step.previewed.empty()) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return page->previewPage() == nullptr; }, 3000));
            EXPECT_EQ(page->preview(), nullptr);
            EXPECT_TRUE(page->model()->previewControls().empty());
            // -1 stands for no selection. An id kept here would leave Edit and Delete acting on a
            // customer that is no longer listed.
            EXPECT_EQ(page->model()->selectedId(), -1);
            // With no cards there is no first card to compare the selection with.
            continue;
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return page->preview() && page->model()->selectedId() == cardIds(page)[0]; },
                                    3000));
        EXPECT_TRUE(QTest::qWaitFor([&] { return previewShows(page, step.previewed); }, 3000));
    }
}

// A customer chosen for a document: Select, Edit and Delete never act on one the list does not show.
TEST_F(ThirdPartyKeyboardTest, APickerSearchedForNobodyOffersNoSelect) {
    GenListArguments args;
    args.tableName = "Customer";
    args.isSelect = true;
    GenListPage* page = test::showListPage(*stack, {1280, 800}, args);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->preview() && page->title(); }, 3000));
    // The title bar's save action serves as Select here. It is awaited first because it would
    // otherwise be absent at the start too, and its absence after the search would prove nothing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return static_cast<bool>(page->scaffold()->titleBar()->args().onSave); }, 3000));
    QTest::keyClicks(listOf(page)->searchField(), "nobody");
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->previewPage() == nullptr && cardIds(page).empty(); }, 3000));
    // An empty function means that the title bar has no action to offer.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page->scaffold()->titleBar()->args().onSave; }, 3000));
    EXPECT_TRUE(page->model()->previewControls().empty());
}

// The preview's lines take the preview's width: a contact's name and an e-mail address that fit stay
// on one line, at 1280 beside the list and on a phone in its place.
TEST_F(ThirdPartyKeyboardTest, ThePreviewsNameAndEmailStayOnOneLine) {
    longNamed();
    GenListArguments args;
    args.tableName = "Customer";
    for (const int width : {1280, 400}) {
        SCOPED_TRACE(width);
        // Each width gets a new stack, so no page laid out for the other width remains.
        stack = test::screenPageStack();
        GenListPage* page = test::showListPage(*stack, {width, 800}, args);
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return cardIds(page).size() == 3; }, 3000));
        QTest::keyClicks(listOf(page)->searchField(), "broucke");
        ASSERT_TRUE(QTest::qWaitFor([&] { return cardIds(page).size() == 1 && !listOf(page)->controller()->loading(); },
                                    3000));
        // On a narrow window the preview takes the list's place and doesn't stand beside it, so
        // the card has to be clicked to open it. The click goes to the viewport because visualRect
        // is given in its coordinates.
        if (width < 600) {
            CardListView* cards = listOf(page)->cardView();
            QTest::mouseClick(cards->viewport(), Qt::LeftButton, {}, cards->visualRect(cards->model()->index(0, 0)).center());
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return page->preview() && previewShows(page, "Jean-Marc Bourgeois"); }, 3000));
        // The labels get their final width in a later layout pass, and they are measured below.
        QTest::qWait(50);
        for (const char* text : {"Jean-Marc Bourgeois", "compta@delvaux-vdb.be"}) {
            SCOPED_TRACE(text);
            QLabel* label = previewLabel(page, text);
            ASSERT_NE(label, nullptr);
            const QFontMetrics metrics(label->font());
            // The text's own width must fit in the label, and the label must be lower than two
            // lines. With a line spacing of 17 pixels, for example, a height of 34 would already
            // count as wrapped.
            EXPECT_GE(label->contentsRect().width(), metrics.horizontalAdvance(QString::fromUtf8(text)));
            EXPECT_LT(label->height(), 2 * metrics.lineSpacing()) << "wrapped at " << label->width();
        }
    }
}

}  // namespace ui_gen_third_party_keyboard_test
}  // namespace neska

namespace neska {
namespace ui_gen_third_party_keyboard_test {

// Scrolled to its end, the list's last card stands clear of the floating "+", beside the preview
// and on a phone; End from the cards shows it clear as well.
TEST_F(ThirdPartyKeyboardTest, TheLastCardScrolledToStandsClearOfThePlus) {
    for (int i = 0; i < 30; ++i) {
        // Numbers from 100 to 129 have the same length, so the names sort in number order. Zeta
        // remains the last card.
        const std::string n = std::to_string(100 + i);
        party({"C" + n, "Customer " + n});
    }
    GenListArguments args;
    args.tableName = "Customer";
    for (const int width : {1280, 400}) {
        SCOPED_TRACE(width);
        stack = test::screenPageStack();
        GenListPage* page = test::showListPage(*stack, {width, 800}, args);
        ASSERT_NE(page, nullptr);
        GenListWidget* list = nullptr;
        // The single equals sign is meant: the list is fetched again on each poll and kept for use
        // after the wait. Twenty cards are enough to begin with, as the others are loaded by
        // scrolling.
        ASSERT_TRUE(QTest::qWaitFor([&] { return (list = listOf(page)) && cardIds(page).size() >= 20; }, 3000));
        ASSERT_NE(list->addButton(), nullptr);
        CardListView* cards = list->cardView();
        QScrollBar* bar = cards->verticalScrollBar();
        // Cards that are loaded on the way raise the scroll bar's maximum, so each poll scrolls to
        // the new end until the 30 added customers and the first two are there.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            bar->setValue(bar->maximum());
            return cardIds(page).size() == 32 && list->controller()->atEnd();
        }, 5000));
        QTest::qWait(50);
        // Computed anew at each call because scrolling moves the card. The position is mapped from
        // the viewport to the list widget, so that it can be compared with the button's geometry.
        const auto lastCardBottom = [&] {
            const QRect last = cards->visualRect(cards->model()->index(cards->cardModel()->cardCount() - 1, 0));
            return cards->viewport()->mapTo(list, last.bottomLeft()).y();
        };
        const QRect plus = list->addButton()->geometry();
        EXPECT_LT(lastCardBottom(), plus.top());
        // Not overlapping isn't enough: the gap the widget defines must be there too, with one
        // pixel allowed for rounding.
        EXPECT_GE(plus.top() - lastCardBottom(), GenListWidget::kAddButtonGap - 1);
        // Back to the top, then End on the cards.
        bar->setValue(0);
        cards->setFocus(Qt::OtherFocusReason);
        // Starting from the first row makes sure that End has to move the current card and scroll
        // the list.
        cards->setCurrentIndex(cards->model()->index(0, 0));
        QTest::keyClick(cards, Qt::Key_End);
        QTest::qWait(20);
        EXPECT_EQ(cards->currentIndex().row(), cards->cardModel()->cardCount() - 1);
        // Here the view scrolled because the current card changed and not through the scroll bar,
        // and the card must end up clear of the button all the same.
        EXPECT_LT(lastCardBottom(), plus.top());
    }
}

}  // namespace ui_gen_third_party_keyboard_test
}  // namespace neska
