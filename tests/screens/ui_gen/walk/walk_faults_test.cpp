// The walk's checks of lists, failures and pop-ups, on states planted to fail them: a list whose
// load fails or never ends, a screen that answers its failure, a red notice, pop-ups beyond the
// screen and a preview that is not laid out, each beside the sound state that passes.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/services/toast.h"
#include "screens/simple_form_generator/gen_controller.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/ui_gen/gen_controller_impl.h"
#include "screens/ui_gen/walk/screen_walk.h"
#include "support/screen_page_stack.h"
#include "ui/simple_form_generator/gen/layout/controls_to_widget.h"
#include "ui/simple_form_generator/gen/pages/gen_form_page.h"
#include "ui/simple_form_generator/gen/pages/gen_list_page.h"
#include "ui/simple_form_generator/gen/pages/page_stack.h"
#include "ui/simple_form_generator/gen/ui/control_widget/gen_list_widget.h"
#include "ui/simple_form_generator/gen/ui/shared/toast_overlay.h"

namespace neska {
namespace walk_faults_test {

using namespace std::chrono_literals;
using test::walk::CountingApplication;

// Ceiling on the turns given to waitTurns wherever a state is expected to arrive. With the 25ms
// passed beside it, 400 turns come to about 10 seconds when each takes its full time, so a slow
// machine still passes.
constexpr int kTurns = 400;

// Three cards with a preview of a text and a field; as "WalkBroken" its cards and its form throw,
// which the controller answers with its failure forms.
class WalkFruitScreen : public GenListForm {
public:
    // One class serves all three tables: the name given here is what the methods compare through
    // tableName. The preview test depends on listPreview, as it waits for a preview beside the
    // list of "WalkFruit".
    explicit WalkFruitScreen(std::string name) : GenListForm(std::move(name)) { listPreview = true; }

    Task<std::string> genListGetTitle(GenRequest) override { co_return std::string("Fruits"); }
    // The throw happens inside a coroutine, so it goes to the task's promise and reaches whoever
    // awaits the task, not the code that merely calls this method.
    Task<GenCards> genListGetCards(GenRequest r) override {
        if (tableName == "WalkBroken") throw std::runtime_error("the store is gone");
        GenCards cards;
        // Only the first page has cards. A request with offset 3 gets an empty answer, which keeps
        // the list at the three cards that the size check counts.
        if (r.offset == 0)
            for (std::int64_t id = 1; id <= 3; ++id)
                cards.push_back(GenCard::make(
                    {GenCardColumn::variableWidth({GenControl::text("Fruit " + std::to_string(id))}, 100)}, id));
        co_return cards;
    }
    // The text carries the id of the card asked for, so id 2 gives "Preview 2". It has no branch
    // for "WalkBroken": only the cards and the form of that table throw.
    Task<GenControls> genPreviewGetControls(GenRequest r) override {
        co_return GenControls{GenControl::text("Preview " + std::to_string(r.objectId)),
                              GenControl::textField("note", "Note")};
    }
    Task<GenControls> genFormGetControls(GenRequest) override {
        if (tableName == "WalkBroken") throw std::runtime_error("the record is gone");
        co_return GenControls{GenControl::textField("name", "Name")};
    }
};

// The controller of the program, but for "WalkStuck", whose cards throw past it: the list's load
// fails and never ends.
class StuckController : public GenControllerImpl {
public:
    // For "WalkStuck" the base class is never entered, so its turning of a failure into a card
    // cannot happen and the exception leaves through this task. Other tables pass straight
    // through. The parameters are taken by value, so the coroutine owns them while it is
    // suspended, and they are moved on only after the name has been compared.
    Task<GenCards> genListGetCards(std::string tableName, GenRequest r) override {
        if (tableName != "WalkStuck")
            co_return co_await GenControllerImpl::genListGetCards(std::move(tableName), std::move(r));
        throw std::runtime_error("the connection was lost");
    }
};

// Each test starts with exactly three registered tables and a page stack of its own. Registered
// forms and the toast sink are reached through static calls, so what a test leaves there would
// carry over to the next one unless it is cleared.
class WalkFaultsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { CountingApplication::ensure(); }
    void SetUp() override {
        // A fatal failure in SetUp skips the test's body, but TearDown still runs. The stack is
        // then null, which reset() accepts.
        ASSERT_NE(CountingApplication::instance(), nullptr) << "another application runs in this program";
        GenListForm::clearRegisteredAll();
        for (const char* table : {"WalkFruit", "WalkBroken", "WalkStuck"})
            GenListForm::registerForm(std::make_shared<WalkFruitScreen>(table));
        stack = test::screenPageStack(std::make_shared<StuckController>());
    }
    // The order matters: dialogs are closed while the stack still lives, then the stack is
    // destroyed, and the short wait lets posted events, deferred deletions among them, run before
    // the forms are unregistered.
    void TearDown() override {
        closeDialogs();
        stack.reset();
        QTest::qWait(0);
        GenListForm::clearRegisteredAll();
        Toast::setSink({});
    }

    // Closes what a test leaves open, such as the pop-up of the failed "WalkStuck" load.
    // topLevelWidgets() returns a list by value, so a dialog that closes does not disturb the
    // loop.
    static void closeDialogs() {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QDialog*>(top); dialog && dialog->isVisible()) dialog->reject();
    }

    // The window at that size with the list of table above a first page.
    GenListPage* openList(QSize size, const std::string& table) {
        // EXPECT_NE records a missing page but does not stop the test, so a null page can come
        // back. Callers either assert on it or go through listOf and loaded, which accept null.
        GenListArguments args;
        args.tableName = table;
        GenListPage* page = test::showListPage(*stack, size, args);
        EXPECT_NE(page, nullptr) << table;
        return page;
    }
    // Gives null while the page or its inner list does not exist yet, which lets loaded poll it
    // from the start.
    static GenListWidget* listOf(GenListPage* page) {
        return page && page->list() ? page->list()->list() : nullptr;
    }
    // Looks the list up again at each check instead of holding a pointer, so a list built later is
    // still found. True means that a first page arrived, not that it holds good cards: the failure
    // card of "WalkBroken" counts too.
    static bool loaded(GenListPage* page, int turns = kTurns) {
        return test::walk::waitTurns([&] { return listOf(page) && test::walk::firstPageLoaded(*listOf(page)); }, turns,
                                     25ms);
    }

    // Owns the pages shown in it; the page pointers held by the tests are borrowed and are not
    // used after pop(). It is reset in TearDown, not left to the destructor, so that events can
    // still run afterwards.
    std::unique_ptr<PageStack> stack;
};

TEST_F(WalkFaultsTest, AListThatLoadsPassesAndOneWhoseLoadFailsOrNeverEndsDoesNot) {
    GenListPage* fruit = openList({1200, 800}, "WalkFruit");
    ASSERT_NE(fruit, nullptr);
    ASSERT_TRUE(loaded(fruit));
    EXPECT_EQ(listOf(fruit)->controller()->size(), 3u);
    EXPECT_EQ(test::walk::errorCard(*listOf(fruit)->controller()), "");

    // Cards that throw: the list loads the controller's failure card, which names it.
    stack->pop();
    GenListPage* broken = openList({1200, 800}, "WalkBroken");
    // Loading succeeds here even though the cards threw, so only errorCard tells this list from a
    // sound one. Its text is the table, the operation and the exception's message, joined as
    // "WalkBroken.genListGetCards: the store is gone".
    ASSERT_TRUE(loaded(broken));
    EXPECT_EQ(test::walk::errorCard(*listOf(broken)->controller()), "WalkBroken.genListGetCards: the store is gone");

    // Cards that throw past the controller: the load fails, its failure pops up, and the list never
    // has its first page, whatever turns it is given.
    stack->pop();
    GenListPage* stuck = openList({1200, 800}, "WalkStuck");
    ASSERT_NE(listOf(stuck), nullptr);
    // A wait that is meant to fail uses up all its turns, so it gets 40 instead of 400: about one
    // second instead of ten.
    EXPECT_FALSE(loaded(stuck, 40));
    EXPECT_FALSE(test::walk::firstPageLoaded(*listOf(stuck)));
    // Other dialogs may be open as well, so one visible dialog with the exception's message is
    // enough.
    bool shown = false;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (qobject_cast<QDialog*>(top) && top->isVisible())
            shown = shown || test::walk::popupTexts(top).find("the connection was lost") != std::string::npos;
    EXPECT_TRUE(shown) << "no pop-up of the failed load";
}

TEST_F(WalkFaultsTest, AScreensFailureIsNamedWhereverItShowsButNotARedTextAmongOthers) {
    const auto red = [](const std::string& text) {
        return GenControl::text(text, {.textStyle = TextStyle{.color = 0xFFFF0000}});
    };
    // An empty failure means that failureIn must find nothing in the controls.
    struct Case {
        const char* what;
        GenControls controls;
        std::string failure;
    };
    // The cases pin down two signs of failure. A red text counts when it stands alone, row markers
    // aside, but not beside a field. A text that names an operation, as in
    // "Item.genFormGetControls: disk full", counts without colour and among fields. "Regenerate:
    // later" has the letters and the colon but no such operation, so it passes.
    const std::vector<Case> cases = {
        {"the failure form", GenListForm::getErrorControls("Access denied"), "Access denied"},
        {"a red text among fields", {red("Stock below its least"), GenControl::textField("qty", "Qty")}, ""},
        {"one black text", {GenControl::text("Nothing to show")}, ""},
        {"one red text after markers", {GenControl::row(), red("No item to order"), GenControl::row()}, "No item to order"},
        {"a failed operation among fields",
         {GenControl::textField("qty", "Qty"), GenControl::text("Item.genFormGetControls: disk full")},
         "Item.genFormGetControls: disk full"},
        {"an operation not made",
         {GenControl::text("Fruit.genListGetCard not implemented"), GenControl::textField("a", "A")},
         "Fruit.genListGetCard not implemented"},
        {"a text that only says gen", {GenControl::text("Regenerate: later"), GenControl::textField("a", "A")}, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(test::walk::failureIn(c.controls), c.failure) << c.what;

    // A form whose controls throw opens on the controller's failure form: the page names it; the
    // sound form names nothing.
    stack->resize(1000, 700);
    stack->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(stack.get()));
    // A first page lies under the forms, so the pop() that ends each round returns to it and the
    // next form opens from the same state.
    ASSERT_TRUE(stack->pushNamed("/", {}));
    for (const std::string table : {"WalkFruit", "WalkBroken"}) {
        GenFormArguments args;
        args.tableName = table;
        args.objectId = 1;
        ASSERT_TRUE(stack->pushNamed("/gen_form", args));
        auto* form = qobject_cast<GenFormPage*>(stack->currentWidget());
        ASSERT_NE(form, nullptr);
        // Both tables must pass this wait, since the failure form is drawn with renderers as well.
        // Asking errorShown earlier could give an empty answer just because nothing was drawn yet.
        const bool drawn = test::walk::waitTurns(
            [&] { return form->layoutWidget() && !form->layoutWidget()->renderers().empty(); }, kTurns, 25ms);
        ASSERT_TRUE(drawn) << table;
        QApplication::processEvents();
        const std::string failure = table == "WalkBroken" ? "WalkBroken.genFormGetControls: the record is gone" : "";
        EXPECT_EQ(test::walk::errorShown(form), failure) << table;
        stack->pop();
    }
}

TEST_F(WalkFaultsTest, ARedNoticeIsNotedOnceAsItShowsAndOthersAreNot) {
    QWidget window;
    window.resize(800, 600);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ToastOverlay* overlay = ToastOverlay::install(&window);
    // The watch has to exist before the first notice, because the red one may be gone by the time
    // the test looks.
    test::walk::ToastWatch watch(overlay);
    Toast::show("Saved", {.backgroundColor = Toast::kGreen});
    Toast::show("The invoice could not be sent", {.backgroundColor = Toast::kRed});
    Toast::show("Three rows copied");
    // The next notice replaces the red one at once: it was noted all the same.
    const auto last = [&] { return overlay->isShown() && overlay->request().message == "Three rows copied"; };
    ASSERT_TRUE(test::walk::waitTurns(last, kTurns, 25ms));
    // take() hands over what was noted and empties the watch, so the second call shows that the
    // red notice was recorded only once.
    EXPECT_EQ(watch.take(), std::vector<std::string>{"The invoice could not be sent"});
    EXPECT_TRUE(watch.take().empty());
}

TEST_F(WalkFaultsTest, APopupBeyondTheScreenIsNamedWithItsTextsAndOneOnItIsNot) {
    QWidget window;
    window.resize(400, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();

    // Declared after its parent window, so it is destroyed first and the window does not try to
    // delete an object on the stack.
    QDialog dialog(&window);
    dialog.setObjectName("question");
    auto* column = new QVBoxLayout(&dialog);
    column->addWidget(new QLabel("Delete the invoice?"));
    dialog.resize(300, 150);
    dialog.move(screen.topLeft() + QPoint(20, 20));
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // A list that pops up, and a tip, both on the screen.
    QFrame list(nullptr, Qt::Popup);
    list.setObjectName("choices");
    list.setGeometry(screen.x() + 10, screen.y() + 200, 200, 100);
    list.show();
    QLabel tip("A tip", nullptr, Qt::ToolTip);
    // The tip is 100 wide and starts 20 left of the last column, so it reaches 79 pixels past the
    // right edge. The empty result below therefore also shows that tool tips are not counted.
    tip.setGeometry(screen.right() - 20, screen.y() + 10, 100, 20);
    tip.show();
    QApplication::processEvents();
    EXPECT_TRUE(test::walk::popupsOutsideScreen(&window).empty());

    // Moved past the right edge and below the bottom: each named, the dialog with its text; the
    // tip is no pop-up of the walk.
    dialog.move(screen.right() - 100, screen.y() + 20);
    // Both pop-ups stay partly visible: the list is 100 high and starts 40 above the last row, so
    // it ends 59 pixels below it. Crossing an edge is enough to be named.
    list.move(screen.x() + 10, screen.bottom() - 40);
    QApplication::processEvents();
    const std::vector<std::string> outside = test::walk::popupsOutsideScreen(&window);
    ASSERT_EQ(outside.size(), 2u);
    // Joined into one string so that the checks do not depend on the order in which the pop-ups
    // are reported.
    std::string all;
    for (const std::string& o : outside) all += o + "\n";
    EXPECT_NE(all.find("QDialog#question"), std::string::npos) << all;
    EXPECT_NE(all.find("\"Delete the invoice?\""), std::string::npos) << all;
    EXPECT_NE(all.find("QFrame#choices"), std::string::npos) << all;
    EXPECT_EQ(all.find("A tip"), std::string::npos) << all;
}

TEST_F(WalkFaultsTest, APreviewThatIsNotLaidOutIsNamed) {
    GenListPage* page = openList({1200, 800}, "WalkFruit");
    ASSERT_TRUE(loaded(page));
    ASSERT_TRUE(test::walk::waitTurns([&] { return page->previewPage() && page->preview(); }, kTurns, 25ms));
    QApplication::processEvents();
    // The untouched page must be sound first; otherwise a fault found below could not be put down
    // to what was planted.
    EXPECT_EQ(test::walk::previewFault(*page, {}), "");

    // Each plant spoils one thing and undo restores it. The expected fault is only the start of
    // the message, because the widths that follow depend on the layout.
    struct Plant {
        const char* what;
        std::function<void()> plant;
        std::function<void()> undo;
        const char* fault;
    };
    // A QPointer turns null when its widget is destroyed. The lambdas below capture these by
    // reference, so they must outlive the table of plants.
    QPointer<ControlsToWidget> preview = page->preview();
    QPointer<QWidget> listPart = page->previewPage()->listPart();
    QPointer<QWidget> previewPart = page->previewPage()->previewPart();
    const std::vector<Plant> plants = {
        {"a content wider than its part", [&] { preview->setMinimumWidth(2000); }, [&] { preview->setMinimumWidth(0); },
         "the preview's content is 2000 wide in a part of "},
        {"a list that takes most of the page", [&] { listPart->setFixedWidth(900); },
         [&] {
             // setFixedWidth sets both the minimum and the maximum, so both go back to Qt's
             // defaults. Resetting only one would leave the part at least, or at most, 900 wide.
             listPart->setMinimumWidth(0);
             listPart->setMaximumWidth(QWIDGETSIZE_MAX);
         },
         "the list and the preview are 900 and "},
        {"controls narrower than their content", [&] { preview->layoutWidget()->setFixedWidth(300); },
         [&] {
             preview->layoutWidget()->setMinimumWidth(0);
             preview->layoutWidget()->setMaximumWidth(QWIDGETSIZE_MAX);
         },
         "the preview's controls are laid out 300 wide across a content of "},
        {"a part that is hidden", [&] { previewPart->hide(); }, [&] { previewPart->show(); }, "the preview is not shown"},
    };
    for (const Plant& p : plants) {
        p.plant();
        // A changed size limit takes effect through posted layout events, so without this turn
        // previewFault would measure the old geometry.
        QApplication::processEvents();
        EXPECT_NE(test::walk::previewFault(*page, {}).find(p.fault), std::string::npos)
            << p.what << ": " << test::walk::previewFault(*page, {});
        p.undo();
        QApplication::processEvents();
        // Checked after each undo, so that a leftover cannot make the next plant seem to work.
        EXPECT_EQ(test::walk::previewFault(*page, {}), "") << "after " << p.what;
    }
    // Widths left aside, a wide content and narrow controls still pass.
    preview->setMinimumWidth(2000);
    preview->layoutWidget()->setFixedWidth(300);
    QApplication::processEvents();
    EXPECT_EQ(test::walk::previewFault(*page, {.halves = false, .fills = false}), "");
    // Both limits are lifted before the window shrinks; a content at least 2000 wide would spoil
    // the check at a width of 400.
    preview->setMinimumWidth(0);
    preview->layoutWidget()->setMinimumWidth(0);
    preview->layoutWidget()->setMaximumWidth(QWIDGETSIZE_MAX);

    // On a phone the preview takes the list's place, laid out the same.
    stack->resize(400, 800);
    // The preview is asked from the page again here, not taken from the pointer saved for the wide
    // layout.
    ASSERT_TRUE(test::walk::waitTurns([&] { return page->shownLayout() == ListLayout::phonePreview && page->preview(); },
                                      kTurns, 25ms));
    QApplication::processEvents();
    EXPECT_EQ(test::walk::previewFault(*page, {}), "");
}

}  // namespace walk_faults_test
}  // namespace neska
