#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <functional>
#include <memory>
#include <string>

#include "screens/simple_form_generator/page_primitives.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "support/screen_page_stack.h"
#include "support/widget_app.h"
#include "ui/simple_form_generator/gen/layout/control_renderer.h"
#include "ui/simple_form_generator/gen/layout/controls_to_widget.h"
#include "ui/simple_form_generator/gen/layout/form_layout_widget.h"
#include "ui/simple_form_generator/gen/pages/gen_list_page.h"
#include "ui/simple_form_generator/gen/pages/page_stack.h"
#include "ui/simple_form_generator/gen/ui/control_widget/control_renderers.h"
#include "ui/simple_form_generator/gen/ui/control_widget/gen_list_widget.h"
#include "ui_gen_pos_screen_fixture.h"

namespace neska {
namespace ui_gen_pos_window_test {

using pos_screen_fixture::PosScreenTest;

QWidget* windowFocused() { return QApplication::focusWidget(); }

Task<std::string> windowCounted(std::shared_ptr<int> calls) {
    ++*calls;
    co_return std::string();
}

// The point of sale in a real window: the list page "Pos" with its ticket beside the items.
class PosWindowTest : public PosScreenTest {
protected:
    void SetUp() override {
        PosScreenTest::SetUp();
        test::ensureWidgetApplication();
        installControlRenderers();
        stack = test::screenPageStack();
        stack->resize(1200, 900);
        stack->show();
        stack->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(stack.get()));
    }
    void TearDown() override {
        stack.reset();
        QTest::qWait(0);
        RendererRegistry::instance().reset();
        PosScreenTest::TearDown();
    }
    GenListPage* listPage() const { return qobject_cast<GenListPage*>(stack->top()->page.data()); }
    ControlRenderer* search() const {
        GenListPage* page = listPage();
        GenListWidget* list = page && page->list() ? page->list()->list() : nullptr;
        return list && list->header() ? list->header()->renderer(UiGenPos::kSearch) : nullptr;
    }
    ControlRenderer* inPreview(const std::string& name) const {
        GenListPage* page = listPage();
        return page && page->preview() && page->preview()->layoutWidget()
                   ? page->preview()->layoutWidget()->renderer(name)
                   : nullptr;
    }
    static bool within(QWidget* w, ControlRenderer* r) { return w && r && (w == r || r->isAncestorOf(w)); }
    bool focusSearch() {
        return QTest::qWaitFor(
            [&] {
                ControlRenderer* r = search();
                if (!r || !r->isVisible()) return false;
                if (!within(windowFocused(), r)) r->focusTarget()->setFocus(Qt::TabFocusReason);
                QApplication::processEvents();
                return within(windowFocused(), r);
            },
            5000);
    }
    double qtyOf(const std::string& itemId) {
        double qty = 0;
        for (const DocRow& r : storedRows(*screen->newDoc()))
            if (r.itemId == itemId) qty += r.qty;
        return qty;
    }
    // The code typed into the search field, then Enter.
    void typeAndEnter(const QString& code) {
        if (auto* edit = qobject_cast<QLineEdit*>(windowFocused())) edit->selectAll();
        QTest::keyClicks(windowFocused(), code);
        QTest::keyClick(windowFocused(), Qt::Key_Return);
        QApplication::processEvents();
    }

    std::unique_ptr<PageStack> stack;
};

TEST_F(PosWindowTest, EnterScansOnceRedrawsTheTicketBesideTheItemsAndKeepsTheFocusOnTheSearch) {
    GenListArguments args;
    args.tableName = GenListForms::pos;
    ASSERT_TRUE(stack->pushNamed("/gen_list", args));
    ASSERT_TRUE(focusSearch());

    typeAndEnter("123456");
    ASSERT_TRUE(QTest::qWaitFor([&] { return qtyOf("PLAIN") == 1; }, 3000));
    const std::int64_t rowId = storedRows(*screen->newDoc()).at(0).id;
    // The preview shows the new line without any tap, and the search field has the keyboard again.
    EXPECT_TRUE(QTest::qWaitFor([&] { return inPreview("card" + std::to_string(rowId)) != nullptr; }, 3000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return within(windowFocused(), search()); }, 3000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return listPage()->title().value_or("").find(" #") != std::string::npos; }, 3000));

    // A second scan of the same code adds one more.
    ASSERT_TRUE(focusSearch());
    typeAndEnter("123456");
    ASSERT_TRUE(QTest::qWaitFor([&] { return qtyOf("PLAIN") == 2; }, 3000));
    // Leaving the field afterwards scans nothing again.
    ASSERT_TRUE(focusSearch());
    QTest::keyClick(windowFocused(), Qt::Key_Tab);
    QTest::qWait(100);
    EXPECT_EQ(qtyOf("PLAIN"), 2);
}

// A scan changes the ticket only: the item list, its header and its cards stay the same objects
// (no new search of the items), the ticket beside them takes its new lines in place.
TEST_F(PosWindowTest, AScanKeepsTheItemCardsAndRedrawsTheTicketInPlace) {
    // A scanner's digits search nothing.
    ASSERT_EQ(Use::saveSync("BARCODE", true), "");
    GenListArguments args;
    args.tableName = GenListForms::pos;
    ASSERT_TRUE(stack->pushNamed("/gen_list", args));
    ASSERT_TRUE(focusSearch());
    ASSERT_TRUE(QTest::qWaitFor([&] { return inPreview("journalId") != nullptr; }, 3000));
    GenListWidget* list = listPage()->list()->list();
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->controller()->cardAt(0) != nullptr; }, 3000));
    const GenCardPtr firstCard = list->controller()->cardAt(0);
    ControlRenderer* searchBefore = search();
    ControlsToWidget* previewBefore = listPage()->preview();

    for (double qty : {1.0, 2.0}) {
        SCOPED_TRACE(qty);
        ASSERT_TRUE(focusSearch());
        typeAndEnter("123456");
        ASSERT_TRUE(QTest::qWaitFor([&] { return qtyOf("PLAIN") == qty; }, 3000));
        const std::int64_t rowId = storedRows(*screen->newDoc()).at(0).id;
        EXPECT_TRUE(QTest::qWaitFor([&] { return inPreview("card" + std::to_string(rowId)) != nullptr; }, 3000));
        QTest::qWait(50);
        EXPECT_EQ(listPage()->list()->list(), list);
        EXPECT_EQ(list->controller()->cardAt(0), firstCard);
        EXPECT_EQ(search(), searchBefore);
        EXPECT_EQ(listPage()->preview(), previewBefore);
        // The field is emptied for the next code and keeps the keyboard.
        EXPECT_TRUE(within(windowFocused(), search()));
        auto* edit = qobject_cast<QLineEdit*>(windowFocused());
        ASSERT_TRUE(edit);
        EXPECT_TRUE(edit->text().isEmpty());
    }
}

// On a narrow window the ticket card is in the header: a scan redraws the card and the pay button
// there, the item list and its cards stay.
TEST_F(PosWindowTest, OnANarrowWindowAScanRedrawsTheHeaderCardAndKeepsTheItems) {
    ASSERT_EQ(Use::saveSync("BARCODE", true), "");
    // The screen asks the window's size, as the main window tells it.
    struct PhoneSized {
        PhoneSized() { setScreenMetricsSource([] { return ScreenMetrics{599, 900}; }); }
        ~PhoneSized() { setScreenMetricsSource(nullptr); }
    } phone;
    stack->resize(599, 900);
    QApplication::processEvents();
    GenListArguments args;
    args.tableName = GenListForms::pos;
    ASSERT_TRUE(stack->pushNamed("/gen_list", args));
    ASSERT_TRUE(focusSearch());
    GenListWidget* list = listPage()->list()->list();
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->controller()->cardAt(0) != nullptr; }, 3000));
    const GenCardPtr firstCard = list->controller()->cardAt(0);
    const auto payLabel = [&]() -> std::string {
        ControlRenderer* pay = list->header()->renderer(UiGenPos::kBtnCardPay);
        return pay && pay->control() && pay->control()->isVisible ? pay->control()->label : std::string();
    };
    EXPECT_EQ(payLabel(), "");

    for (const char* label : {"Pay 1 items", "Pay 2 items"}) {
        SCOPED_TRACE(label);
        ASSERT_TRUE(focusSearch());
        typeAndEnter("123456");
        EXPECT_TRUE(QTest::qWaitFor([&] { return payLabel().rfind(label, 0) == 0; }, 3000)) << payLabel();
        QTest::qWait(50);
        EXPECT_EQ(listPage()->list()->list(), list);
        EXPECT_EQ(list->controller()->cardAt(0), firstCard);
        EXPECT_TRUE(within(windowFocused(), search()));
    }
}

// The text field itself: Enter confirms the entry once, the focus leaving it then does not.
TEST_F(PosWindowTest, EnterConfirmsAOneLineEntryOnceAndLeavingItDoesNotConfirmItAgain) {
    auto calls = std::make_shared<int>(0);
    GenControlPtr field = GenControl::textField("code", "Code");
    field->validate = [calls](GenControls, PageRef) { return windowCounted(calls); };
    ControlsToWidgetArgs a;
    a.tableName = "test";
    a.screen = {800, 600};
    a.controls = {field, GenControl::textField("other", "Other")};
    auto* view = new ControlsToWidget(std::move(a), stack.get());
    view->resize(600, 300);
    view->show();
    ControlRenderer* code = view->layoutWidget()->renderer("code");
    ASSERT_TRUE(code);
    code->focusTarget()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return within(windowFocused(), code); }, 2000));
    QTest::keyClicks(windowFocused(), "42");
    QTest::keyClick(windowFocused(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return *calls == 1; }, 2000));
    view->layoutWidget()->renderer("other")->focusTarget()->setFocus(Qt::TabFocusReason);
    QTest::qWait(50);
    EXPECT_EQ(*calls, 1);
    // Changed, then left: confirmed as before.
    code->focusTarget()->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(windowFocused(), "7");
    view->layoutWidget()->renderer("other")->focusTarget()->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(QTest::qWaitFor([&] { return *calls == 2; }, 2000));
}

}  // namespace ui_gen_pos_window_test
}  // namespace neska
