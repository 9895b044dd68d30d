/*
 * Pushes forms on a PageStack and checks the page around them: its centring margins, which form
 * the Enter key reaches, and the plain background. ShortcutFormScreen supplies a field and a
 * button that adds to a shared counter, and the tests read the counters of the two registered
 * screens to tell which form took a press. A form must be registered under its table name before
 * pushForm is called, which then waits until its controls are laid out.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QScrollArea>
#include <QTest>
#include <memory>
#include <optional>
#include <string>

#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/ui_gen/gen_controller_impl.h"
#include "support/widget_app.h"
#include "ui/simple_form_generator/gen/layout/controls_to_widget.h"
#include "ui/simple_form_generator/gen/layout/form_layout_widget.h"
#include "ui/simple_form_generator/gen/pages/gen_form_page.h"
#include "ui/simple_form_generator/gen/pages/page_stack.h"

namespace neska {
namespace {

// The counter comes in by value, so the coroutine frame keeps it alive whatever happens to the
// button that started it.
Task<std::string> formPageTestCount(std::shared_ptr<int> hits) {
    ++*hits;
    co_return std::string();
}

// A screen whose form has a name field and a sign-in button with the Enter shortcut; the
// button counts its presses.
class ShortcutFormScreen : public GenListForm {
public:
    explicit ShortcutFormScreen(std::string name) : GenListForm(std::move(name)) { formMaxWidth = 1000; }
    std::shared_ptr<int> hits = std::make_shared<int>(0);

    Task<GenControls> genFormGetControls(GenRequest) override {
        // The button's handler holds its own reference to the counter and does not depend on the
        // screen object; the test reads the same int through hits.
        std::shared_ptr<int> counter = hits;
        GenControlPtr button = GenControl::buttonFunction(
            "Sign in", [counter](GenControls, PageRef) { return formPageTestCount(counter); });
        button->shortcut = ShortCut{"Enter"};
        co_return GenControls{GenControl::textField("name", "Name"), button};
    }
};

// The requested name is not looked at: whatever is pushed gets a new GenFormPage with a
// translation service and a controller of its own.
std::optional<PageRoute> formPageTestRoute(const RouteSettings& requested) {
    PageRoute route;
    route.settings = requested;
    route.page = new GenFormPage(std::make_shared<TranslationServiceImpl>(), std::make_shared<GenControllerImpl>());
    route.ownsPage = true;
    return route;
}

GenFormArguments formPageTestArgs(std::string table) {
    GenFormArguments a;
    a.objectId = 3;
    // Must come before the next line, which moves table away.
    a.title = table;
    a.tableName = std::move(table);
    a.hasTitleBar = true;
    return a;
}

class FormPageTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::ensureWidgetApplication(); }

    void SetUp() override {
        GenListForm::clearRegisteredAll();
        under = std::make_shared<ShortcutFormScreen>("Login");
        top = std::make_shared<ShortcutFormScreen>("top_form");
        GenListForm::registerForm(under);
        GenListForm::registerForm(top);
        stack = std::make_unique<PageStack>(formPageTestRoute);
    }
    void TearDown() override {
        stack.reset();
        QTest::qWait(0);
        GenListForm::clearRegisteredAll();
    }

    GenFormPage* pushForm(const std::string& table) {
        if (!stack->pushNamed("/gen_form", formPageTestArgs(table))) return nullptr;
        auto* page = qobject_cast<GenFormPage*>(stack->top()->page.data());
        if (!page) return nullptr;
        // Two renderers mean that both controls of ShortcutFormScreen are in place. On a timeout
        // the result is null.
        const bool loaded = QTest::qWaitFor([page] { return page->layoutWidget()->renderers().size() == 2; }, 2000);
        return loaded ? page : nullptr;
    }

    std::shared_ptr<ShortcutFormScreen> under;
    std::shared_ptr<ShortcutFormScreen> top;
    std::unique_ptr<PageStack> stack;
};

TEST_F(FormPageTest, ThePagePaddingCentresTheFormUpToItsMaxWidth) {
    struct Case {
        int width;
        int formWidth;
        bool phone;
    };
    // Wide screens centre a column of formMaxWidth (1000); a phone gives the form the whole width.
    for (const Case& c : {Case{1199, 1000, false}, Case{1200, 1000, false}, Case{400, 400, true}}) {
        SCOPED_TRACE(c.width);
        // Each width gets a new stack in place of the one before, so no form of an earlier width
        // is left under this one.
        stack = std::make_unique<PageStack>(formPageTestRoute);
        stack->resize(c.width, 800);
        stack->show();
        GenFormPage* page = pushForm("top_form");
        ASSERT_NE(page, nullptr);
        // The layout takes the page's size once it is shown at it.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return page->width() == c.width && page->layoutWidget()->options().screen.width == c.width; }, 2000));
        QApplication::processEvents();
        const QMargins m = page->contentMargins();
        // At 1199 the margins share 199 pixels, so the sides cannot be equal, hence the tolerance
        // of 1 below. At 1200 they are 100 each, at 400 both are 0.
        EXPECT_EQ(m.left() + m.right(), c.width - c.formWidth);
        EXPECT_LE(std::abs(m.left() - m.right()), 1);
        EXPECT_EQ(c.phone, m.top() == 0);
        EXPECT_EQ(page->layoutWidget()->width(), c.formWidth);
        EXPECT_EQ(page->layoutWidget()->options().maxWidth, 1000);
        EXPECT_EQ(page->layoutWidget()->options().screen.width, c.width);
        EXPECT_TRUE(page->layoutWidget()->options().embedded);
    }
}

TEST_F(FormPageTest, EnterActsOnTheTopFormOnly) {
    stack->resize(1200, 800);
    stack->show();
    stack->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(stack.get()));
    // The sign-in form beneath: Enter on the form above never signs in.
    GenFormPage* first = pushForm("Login");
    ASSERT_NE(first, nullptr);
    GenFormPage* second = pushForm("top_form");
    ASSERT_NE(second, nullptr);
    ASSERT_NE(first, second);
    // The name field has the focus; Enter still goes to the top form's sign-in button.
    if (QWidget* field = second->layoutWidget()->tabOrder().empty() ? nullptr : second->layoutWidget()->tabOrder()[0])
        field->setFocus();
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : stack.get(), Qt::Key_Return);
    // The handler runs as a coroutine, so the count is awaited and not read straight after the key
    // press.
    ASSERT_TRUE(QTest::qWaitFor([&] { return *top->hits == 1; }, 2000));
    EXPECT_EQ(*under->hits, 0);

    // With Shift held the shortcut does not match.
    QTest::keyClick(stack.get(), Qt::Key_Return, Qt::ShiftModifier);
    QApplication::processEvents();
    EXPECT_EQ(*top->hits, 1);

    // Once the top form is gone, the form beneath takes Enter, with its own state kept.
    ASSERT_TRUE(stack->pop());
    // Compares the page pointer, so a form built anew in place of the first would fail.
    ASSERT_TRUE(QTest::qWaitFor([&] { return stack->top()->page == first; }, 2000));
    EXPECT_EQ(first->model()->arguments().tableName, "Login");
    EXPECT_EQ(first->layoutWidget()->renderers().size(), 2u);
    QTest::keyClick(stack.get(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return *under->hits == 1; }, 2000));
    EXPECT_EQ(*top->hits, 1);
}

TEST_F(FormPageTest, AControlsViewInsideTheFormLeavesItsShortcutsToThePage) {
    stack->resize(1200, 800);
    stack->show();
    stack->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(stack.get()));
    GenFormPage* page = pushForm("top_form");
    ASSERT_NE(page, nullptr);
    // A view of controls inside the page (as a card column would be) with an Enter shortcut of
    // its own: the press is the page's, and goes to the page's first matching control.
    auto innerHits = std::make_shared<int>(0);
    GenControlPtr innerButton =
        GenControl::buttonFunction("Inner", [innerHits](GenControls, PageRef) { return formPageTestCount(innerHits); });
    innerButton->shortcut = ShortCut{"Enter"};
    ControlsToWidgetArgs args;
    args.tableName = "top_form";
    args.controls = {innerButton};
    // The layout widget is its parent and deletes it with the page.
    auto* inner = new ControlsToWidget(std::move(args), page->layoutWidget());
    inner->show();
    QTest::keyClick(stack.get(), Qt::Key_Return);
    // Waits for either counter, so that a press sent to the wrong button shows up in the checks
    // below and not as a timeout. The events run after it give a second delivery time to count.
    ASSERT_TRUE(QTest::qWaitFor([&] { return *top->hits + *innerHits >= 1; }, 2000));
    QApplication::processEvents();
    EXPECT_EQ(*top->hits, 1);
    EXPECT_EQ(*innerHits, 0);
}

TEST_F(FormPageTest, WithoutBackgroundColoursThePageIsFlatF8FAFD) {
    stack->resize(1200, 800);
    stack->show();
    GenFormPage* page = pushForm("top_form");
    ASSERT_NE(page, nullptr);
    QApplication::processEvents();
    const QImage image = page->grab().toImage();
    // The points lie 5 pixels above the bottom edge, where the two controls do not reach. They
    // come from the image's own size, so they stay inside it at a scaled pixel ratio too.
    for (const QPoint& at : {QPoint(5, image.height() - 5), QPoint(image.width() - 5, image.height() - 5),
                             QPoint(image.width() / 2, image.height() - 5)}) {
        // pixel() gives alpha first: FF for opaque, then F8, FA, FD.
        EXPECT_EQ(image.pixel(at), 0xFFF8FAFDu) << at.x() << "," << at.y();
    }
}

}  // namespace
}  // namespace neska
