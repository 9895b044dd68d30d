/*
 * Drives a PageStack on real widgets and checks what its pages, pop-ups and running actions do to
 * the flows that wait on them. The fixture starts every test with a stack that holds "/root"
 * alone, its pages built by testRoute. Flows are coroutines started with spawn or startAction;
 * they run up to their first wait, and the test then closes, pops or clicks to let them go on.
 * What a flow got lands in a shared box, which the test reads after settle has turned the event
 * loop, since an answer need not arrive within the call that gives it.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTest>
#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotimer.h>

#include "store/services/sqlite_service.h"
#include "support/widget_app.h"
#include "ui/simple_form_generator/gen/pages/page_stack.h"
#include "ui/simple_form_generator/gen/ui/shared/toast_overlay.h"

using namespace neska;
using namespace std::chrono_literals;

namespace {

// A page of the test routes: a save button and a quantity field that start an action, and a
// shortcut counter.
class TestPage : public QWidget {
public:
    // There is no layout, so the field is moved 40 pixels down to keep it off the button, and
    // mouse clicks reach the right widget. All children have the page as parent and die with it.
    explicit TestPage(const std::string& name) {
        setObjectName(QString::fromStdString(name));
        save = new QPushButton("Save", this);
        save->setObjectName("save");
        qty = new QLineEdit(this);
        qty->setObjectName("qty");
        qty->move(0, 40);
        // Every page registers the same Ctrl+K, with Qt's default context of the whole window. Two
        // enabled ones in one window would be ambiguous, and Qt would then emit activated for
        // neither.
        shortcut = new QShortcut(QKeySequence("Ctrl+K"), this);
        connect(shortcut, &QShortcut::activated, this, [this] { ++shortcutHits; });
    }

    QPushButton* save;
    QLineEdit* qty;
    QShortcut* shortcut;
    int shortcutHits = 0;
};

// Builds a fresh TestPage for any name but "/nowhere", which stands for a route that does not
// exist. The requested name becomes the page's object name.
std::optional<PageRoute> testRoute(const RouteSettings& requested) {
    if (requested.name == "/nowhere") return std::nullopt;
    PageRoute route;
    route.settings = requested;
    route.page = new TestPage(requested.name);
    route.ownsPage = true;
    return route;
}

using ResultBox = std::shared_ptr<std::optional<PageResult>>;
using TextBox = std::shared_ptr<std::optional<std::string>>;

// The flows keep what they got in a box; owned lives in the flow's frame only.
Task<void> pushAndKeep(PageRef page, RouteSettings route, ResultBox out, std::shared_ptr<int> owned) {
    // The parameters live in the coroutine frame until the flow ends. A caller that moves its only
    // shared_ptr into owned can therefore watch a weak_ptr to see when the frame is freed.
    PageResult result = co_await page.push(std::move(route));
    (void)owned;
    *out = std::move(result);
}

Task<void> askAndKeep(PageRef page, PopupRequest popup, TextBox out) { *out = co_await page.popup(std::move(popup)); }

// Asks with a piece of work's read scope open across the wait; what the wait threw is kept as
// "caught: " and its text.
Task<void> askInsideAReadScope(PageRef page, TextBox out) {
    // The scope sits inside the try, so a throw from the wait closes it before the handler writes
    // the box.
    try {
        const SqliteService::ReadScope reads;
        *out = co_await page.popup(PopupRequest{"", "Delete it?", {"Yes", "No"}});
    } catch (const std::logic_error& e) {
        *out = std::string("caught: ") + e.what();
    }
}

// An action whose length the test decides: it stays busy until release is clicked. The button is
// held by raw pointer, so it must outlive the wait.
Task<void> waitForClick(PageRef, QPushButton* release) { co_await qCoro(release, &QPushButton::clicked); }

// The answer is dropped; only the end of the wait matters to the test that uses it.
Task<void> confirm(PageRef page) { co_await page.popup(PopupRequest{"", "Delete it?", {"Yes", "No"}}); }

class PageStackTest : public ::testing::Test {
protected:
    // Qt cannot build a QWidget without a QApplication, so it has to exist before SetUp makes the
    // stack.
    static void SetUpTestSuite() {
        test::ensureWidgetApplication();
    }

    void SetUp() override {
        stack = std::make_unique<PageStack>(testRoute);
        stack->resize(400, 300);
        ASSERT_TRUE(stack->pushNamed("/root"));
    }

    void TearDown() override {
        // The stack goes first, then one turn of the event loop lets resumed flows and deferred
        // deletes finish inside this test instead of the next one.
        stack.reset();
        QTest::qWait(0);
    }

    // The cast holds because testRoute makes every page of this stack.
    TestPage* pageAt(size_t index) const { return static_cast<TestPage*>(stack->routeAt(index).page.data()); }

    // Turns the event loop until done holds, for at most two seconds, and returns false if it
    // never did. Waiting in any way that blocks the thread would keep the flows from resuming.
    static bool settle(const std::function<bool()>& done) { return QTest::qWaitFor(done, 2000); }

    std::unique_ptr<PageStack> stack;
};

TEST_F(PageStackTest, APushedPageHandsItsResultToTheFlowThatPushedIt) {
    // Zero is in the list because it is an answer like 42: it must come back as the integer 0, not
    // as the empty alternative that stands for no answer.
    for (const PageResult& result : {PageResult(std::string("REFRESH")), PageResult(std::int64_t{42}),
                                     PageResult(std::int64_t{0})}) {
        auto out = std::make_shared<std::optional<PageResult>>();
        auto owned = std::make_shared<int>(1);
        std::weak_ptr<int> frame = owned;
        // Moving owned leaves the flow's frame as its only holder. The new page is on the stack as
        // soon as spawn returns, because the flow runs straight to its wait in push.
        spawn(pushAndKeep(stack->topHost()->ref(), RouteSettings{"/a", {}}, out, std::move(owned)), {});
        // The flow waits for the page, without a loop of its own.
        ASSERT_EQ(stack->size(), 2u);
        EXPECT_EQ(stack->currentWidget(), pageAt(1));
        EXPECT_FALSE(out->has_value());

        PageRef pushed = stack->topHost()->ref();
        // The page leaves the stack within this call; the opener may get the result only on a
        // later turn of the event loop.
        pushed.close(result);
        EXPECT_FALSE(pushed.mounted());
        EXPECT_EQ(stack->size(), 1u);
        EXPECT_EQ(stack->currentWidget(), pageAt(0));
        ASSERT_TRUE(settle([&] { return out->has_value(); }));
        EXPECT_EQ(**out, result);
        EXPECT_TRUE(frame.expired());
    }
}

TEST_F(PageStackTest, APageThatGoesUnansweredResumesItsOpenerWithNothingAndFreesItsFrame) {
    enum class Gone { deleted, popped };
    for (Gone how : {Gone::deleted, Gone::popped}) {
        auto out = std::make_shared<std::optional<PageResult>>();
        auto owned = std::make_shared<int>(1);
        std::weak_ptr<int> frame = owned;
        spawn(pushAndKeep(stack->topHost()->ref(), RouteSettings{"/a", {}}, out, std::move(owned)), {});
        ASSERT_EQ(stack->size(), 2u);
        PageRef pushed = stack->topHost()->ref();
        QPointer<QWidget> page = pageAt(1);

        // Deleting the widget behind the stack's back must end the route just as pop does: the
        // stack drops to one page and the opener is resumed.
        if (how == Gone::deleted)
            delete page.data();
        else
            ASSERT_TRUE(stack->pop());
        EXPECT_FALSE(pushed.mounted());
        EXPECT_EQ(stack->size(), 1u);
        // Waits for the frame, not for the box. A frame thrown away without being resumed would
        // also expire, but would leave the box empty and fail the next check.
        ASSERT_TRUE(settle([&] { return frame.expired(); }));
        ASSERT_TRUE(out->has_value());
        EXPECT_TRUE(std::holds_alternative<std::monostate>(**out));
        // A popped page may be deleted later than the pop, so its end is waited for too.
        ASSERT_TRUE(settle([&] { return page.isNull(); }));
        EXPECT_EQ(stack->currentWidget(), pageAt(0));
        // A page of the gone route asks for nothing more.
        EXPECT_FALSE(pushed.tryBeginAction().has_value());
    }
    // The last page stays.
    EXPECT_FALSE(stack->pop());
    EXPECT_EQ(stack->size(), 1u);
}

TEST_F(PageStackTest, ReplaceAllAnswersEveryOpenerWithNothingAndLeavesOnlyTheNewRoute) {
    // The stack becomes /root, /a, /b: the flow of first waits for /a and that of second for /b.
    // Both openers are themselves on pages that replaceAll removes, and both must still be
    // resumed.
    auto first = std::make_shared<std::optional<PageResult>>();
    auto second = std::make_shared<std::optional<PageResult>>();
    PageRef root = stack->topHost()->ref();
    spawn(pushAndKeep(root, RouteSettings{"/a", {}}, first, nullptr), {});
    PageRef a = stack->topHost()->ref();
    spawn(pushAndKeep(a, RouteSettings{"/b", {}}, second, nullptr), {});
    ASSERT_EQ(stack->size(), 3u);
    QPointer<QWidget> rootPage = pageAt(0);

    // An unknown route replaces nothing.
    EXPECT_FALSE(stack->replaceAll(RouteSettings{"/nowhere", {}}));
    EXPECT_EQ(stack->size(), 3u);

    ASSERT_TRUE(stack->replaceAll(RouteSettings{"/login", {}}));
    ASSERT_EQ(stack->size(), 1u);
    EXPECT_EQ(stack->top()->settings.name, "/login");
    // Index 0 now means the new "/login" page; the old root is followed through rootPage.
    EXPECT_EQ(stack->currentWidget(), pageAt(0));
    EXPECT_FALSE(root.mounted());
    EXPECT_FALSE(a.mounted());
    ASSERT_TRUE(settle([&] { return first->has_value() && second->has_value(); }));
    EXPECT_TRUE(std::holds_alternative<std::monostate>(**first));
    EXPECT_TRUE(std::holds_alternative<std::monostate>(**second));
    EXPECT_TRUE(settle([&] { return rootPage.isNull(); }));
}

TEST_F(PageStackTest, APopupAnswersTheButtonPressedOrNothingWhenDismissed) {
    enum class End { clickNo, escape, pageGone };
    for (End end : {End::clickNo, End::escape, End::pageGone}) {
        ASSERT_TRUE(stack->pushNamed("/a"));
        auto out = std::make_shared<std::optional<std::string>>();
        spawn(askAndKeep(stack->topHost()->ref(), PopupRequest{"Item", "Delete it?", {"Yes", "No"}}, out), {});
        // The pop-up is a child of the page that asked, which is how the test finds it.
        auto* dialog = pageAt(1)->findChild<QDialog*>("popup");
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_TRUE(dialog->isModal());
        EXPECT_EQ(dialog->findChild<QLabel*>("popupMessage")->text(), "Delete it?");
        QList<QPushButton*> buttons = dialog->findChildren<QPushButton*>("popupButton");
        ASSERT_EQ(buttons.size(), 2);
        EXPECT_EQ(buttons[0]->text(), "Yes");
        EXPECT_FALSE(out->has_value());

        // Stays empty for escape and pageGone: a pop-up that goes without a button pressed answers
        // with an empty text.
        std::string expected;
        if (end == End::clickNo) {
            // The buttons keep the order of the request, so index 1 is "No".
            QTest::mouseClick(buttons[1], Qt::LeftButton);
            expected = "No";
        } else if (end == End::escape) {
            QTest::keyClick(dialog, Qt::Key_Escape);
        } else {
            stack->pop();
        }
        ASSERT_TRUE(settle([&] { return out->has_value(); }));
        EXPECT_EQ(**out, expected);
        // With pageGone, "/a" is already off the stack.
        if (end != End::pageGone) stack->pop();
        QTest::qWait(0);
    }
}

// A flow that waits for a pop-up's answer with a read scope open fails at that wait in a Debug
// build, the scope gone with the failure; a release build ends the scope's read transactions
// there and waits for the answer as without it.
TEST_F(PageStackTest, AFlowThatWaitsForAnAnswerWithAReadScopeOpenFailsThereInADebugBuild) {
    auto out = std::make_shared<std::optional<std::string>>();
    spawn(askInsideAReadScope(stack->topHost()->ref(), out), {});
    auto* dialog = pageAt(0)->findChild<QDialog*>("popup");
    ASSERT_NE(dialog, nullptr);
#ifndef NDEBUG
    // Checked without turning the event loop: the failure has to come at the wait itself, while
    // spawn is still running.
    ASSERT_TRUE(out->has_value());
    EXPECT_EQ(**out, "caught: A read scope of the store is open across a flow's wait for a page's answer: a "
                     "piece of work's reads must end before it waits");
    EXPECT_FALSE(SqliteService::ReadScope::isOpen());
    // The pop-up was already up when the wait failed. Answering it now must not resume the flow or
    // overwrite what the box holds.
    QTest::mouseClick(dialog->findChild<QPushButton*>("popupButton"), Qt::LeftButton);
    QTest::qWait(0);
    EXPECT_EQ(**out, "caught: A read scope of the store is open across a flow's wait for a page's answer: a "
                     "piece of work's reads must end before it waits");
#else
    EXPECT_FALSE(out->has_value());
    QTest::mouseClick(dialog->findChild<QPushButton*>("popupButton"), Qt::LeftButton);
    ASSERT_TRUE(settle([&] { return out->has_value(); }));
    EXPECT_EQ(**out, "Yes");
    EXPECT_FALSE(SqliteService::ReadScope::isOpen());
#endif
}

TEST_F(PageStackTest, APopupThatIsNotDismissibleStaysOnEscape) {
    auto out = std::make_shared<std::optional<std::string>>();
    spawn(askAndKeep(stack->topHost()->ref(), PopupRequest{"", "Sync running", {"OK"}, false}, out), {});
    auto* dialog = pageAt(0)->findChild<QDialog*>("popup");
    ASSERT_NE(dialog, nullptr);
    // The false in the request makes it not dismissible, so Escape must neither hide it nor answer
    // it. The wait after the key gives a wrong answer time to arrive before the checks.
    QTest::keyClick(dialog, Qt::Key_Escape);
    QTest::qWait(0);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(out->has_value());
    QTest::mouseClick(dialog->findChild<QPushButton*>("popupButton"), Qt::LeftButton);
    ASSERT_TRUE(settle([&] { return out->has_value(); }));
    EXPECT_EQ(**out, "OK");
}

TEST_F(PageStackTest, ShortcutsActOnTheTopPageOnly) {
    stack->show();
    stack->activateWindow();
    // Qt matches window shortcuts only in the active window, so the key would be lost before this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(stack.get()));
    ASSERT_TRUE(stack->pushNamed("/a"));
    TestPage* root = pageAt(0);
    TestPage* top = pageAt(1);

    QTest::keyClick(stack.get(), Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(top->shortcutHits, 1);
    EXPECT_EQ(root->shortcutHits, 0);

    ASSERT_TRUE(stack->pop());
    QTest::keyClick(stack.get(), Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(root->shortcutHits, 1);
    EXPECT_EQ(top->shortcutHits, 1);
}

TEST_F(PageStackTest, ASecondClickEnterOrSpaceIsIgnoredWhileAnActionRuns) {
    stack->show();
    QPushButton release;  // ends the running action when clicked
    TestPage* page = pageAt(0);
    int clicks = 0;
    int enters = 0;
    auto action = [&release](PageRef p) { return waitForClick(std::move(p), &release); };
    QObject::connect(page->save, &QPushButton::clicked, [&] {
        // Counted before startAction, so the counter shows whether the press reached the button's
        // signal at all, not whether an action started.
        ++clicks;
        startAction(page->save, action);
    });
    QObject::connect(page->qty, &QLineEdit::returnPressed, [&] {
        ++enters;
        startAction(page->qty, action);
    });

    QTest::mouseClick(page->save, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(stack->topHost()->actions().busy());
    QTest::mouseClick(page->save, Qt::LeftButton);
    QTest::keyClick(page->save, Qt::Key_Space);
    QTest::keyClick(page->qty, Qt::Key_Return);
    QTest::keyClick(page->qty, Qt::Key_Enter);
    // The presses were swallowed before the widgets could emit: clicks stays at 1 from the first
    // click, and enters at 0.
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(enters, 0);
    // Whatever reaches the page another way starts nothing either.
    EXPECT_FALSE(startAction(page->save, action));
    // Typing goes on.
    QTest::keyClicks(page->qty, "12");
    EXPECT_EQ(page->qty->text(), "12");

    // The release button is no part of the page, so the running action does not block it.
    release.click();
    ASSERT_TRUE(settle([&] { return !stack->topHost()->actions().busy(); }));
    // Each accepted press starts a new action and makes the page busy again, so it has to be
    // released before the next press can count.
    QTest::keyClick(page->qty, Qt::Key_Return);
    EXPECT_EQ(enters, 1);
    release.click();
    ASSERT_TRUE(settle([&] { return !stack->topHost()->actions().busy(); }));
    QTest::mouseClick(page->save, Qt::LeftButton);
    EXPECT_EQ(clicks, 2);
    release.click();
    ASSERT_TRUE(settle([&] { return !stack->topHost()->actions().busy(); }));
}

TEST_F(PageStackTest, AnEnterShortcutOfThePageIsIgnoredWhileAnActionRuns) {
    stack->show();
    stack->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(stack.get()));
    TestPage* page = pageAt(0);
    // Qt offers a key to shortcuts before the focused widget gets it, so this path needs its own
    // check beside returnPressed. As a local, the shortcut is destroyed before its parent page and
    // detaches itself.
    QShortcut enter(QKeySequence(Qt::Key_Return), page);
    int hits = 0;
    QObject::connect(&enter, &QShortcut::activated, [&] { ++hits; });
    page->save->setFocus();
    QTest::keyClick(page->save, Qt::Key_Return);
    // Shows that the shortcut works while the page is idle; otherwise an unchanged count below
    // would prove nothing.
    ASSERT_EQ(hits, 1);

    QPushButton release;
    ASSERT_TRUE(startAction(stack->topHost()->ref(), [&release](PageRef p) { return waitForClick(std::move(p), &release); }));
    QTest::keyClick(page->save, Qt::Key_Return);
    EXPECT_EQ(hits, 1);
    release.click();
    ASSERT_TRUE(settle([&] { return !stack->topHost()->actions().busy(); }));
    QTest::keyClick(page->save, Qt::Key_Return);
    EXPECT_EQ(hits, 2);
}

TEST_F(PageStackTest, ThePopupOfARunningActionTakesItsClicks) {
    ASSERT_TRUE(startAction(stack->topHost()->ref(), confirm));
    EXPECT_TRUE(stack->topHost()->actions().busy());
    auto* dialog = pageAt(0)->findChild<QDialog*>("popup");
    ASSERT_NE(dialog, nullptr);
    // The page is busy, yet the click must get through to its pop-up, or the action could never
    // end.
    QTest::mouseClick(dialog->findChildren<QPushButton*>("popupButton").at(0), Qt::LeftButton);
    ASSERT_TRUE(settle([&] { return !stack->topHost()->actions().busy(); }));
}

TEST_F(PageStackTest, APageThatGoesReleasesItsRunningAction) {
    ASSERT_TRUE(stack->pushNamed("/a"));
    QPushButton release;
    PageRef page = stack->topHost()->ref();
    // The gate belongs to the page's host, so it is read only while the page is on the stack.
    ActionGate& gate = stack->topHost()->actions();
    ASSERT_TRUE(startAction(page, [&release](PageRef p) { return waitForClick(std::move(p), &release); }));
    EXPECT_TRUE(gate.busy());
    ASSERT_TRUE(stack->pop());
    EXPECT_FALSE(page.mounted());
    EXPECT_FALSE(startAction(page, [&release](PageRef p) { return waitForClick(std::move(p), &release); }));
    // The flow ends on its own; nothing of the gone page is touched.
    release.click();
    // Lets the flow run to its end while release, which it points to, still exists.
    QTest::qWait(0);
}

// The co_return is never reached but makes this a coroutine. Without it the exception would leave
// the call itself instead of being carried by the task.
Task<void> failAtOnce(PageRef) {
    throw std::runtime_error("The disk is full");
    co_return;
}

Task<void> failAfterAWait(PageRef page) {
    // Moves the failure to a later turn of the event loop, after startAction has returned.
    co_await QCoro::sleepFor(1ms);
    // The page may have gone during the wait, and then there is nowhere to show the failure.
    if (!page.mounted()) co_return;
    throw std::runtime_error("The server refused the record");
}

TEST_F(PageStackTest, WhatAnActionThrowsIsShownAsAPopupOfItsPage) {
    struct Case {
        std::function<Task<void>(PageRef)> flow;
        QString text;
    } cases[] = {{failAtOnce, "The disk is full"}, {failAfterAWait, "The server refused the record"}};
    for (const Case& c : cases) {
        ASSERT_TRUE(stack->pushNamed("/a"));
        TestPage* page = pageAt(1);
        ASSERT_TRUE(startAction(page->save, c.flow));
        QDialog* dialog = nullptr;
        // The pop-up may come at once or only after the flow's wait, so the search is repeated and
        // the dialog it finds is kept.
        ASSERT_TRUE(settle([&] { return (dialog = page->findChild<QDialog*>("popup")) != nullptr; }));
        EXPECT_EQ(dialog->findChild<QLabel*>("popupMessage")->text(), c.text);
        EXPECT_EQ(dialog->findChild<QPushButton*>("popupButton")->text(), "OK");
        // The failed action no longer holds the page.
        EXPECT_FALSE(stack->topHost()->actions().busy());
        QTest::mouseClick(dialog->findChild<QPushButton*>("popupButton"), Qt::LeftButton);
        ASSERT_TRUE(stack->pop());
        QTest::qWait(0);
    }
}

TEST_F(PageStackTest, UnknownRoutesPushNothing) {
    auto out = std::make_shared<std::optional<PageResult>>();
    spawn(pushAndKeep(stack->topHost()->ref(), RouteSettings{"/nowhere", {}}, out, nullptr), {});
    // No event loop is needed here: a push that finds no route answers with nothing at once, so
    // its opener never hangs.
    ASSERT_TRUE(out->has_value());
    EXPECT_TRUE(std::holds_alternative<std::monostate>(**out));
    EXPECT_EQ(stack->size(), 1u);
    ASSERT_TRUE(stack->pushNamed("/a"));
    ASSERT_TRUE(stack->pop());
    EXPECT_EQ(stack->size(), 1u);
}

TEST_F(PageStackTest, FocusAndToastReachTheShownPage) {
    stack->show();
    stack->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(stack.get()));
    PageRef page = stack->topHost()->ref();
    // The field is found by its object name. hasFocus is true only in the active window, hence the
    // wait above.
    page.focusField("qty");
    EXPECT_TRUE(pageAt(0)->qty->hasFocus());
    // A page's toasts are the window's: one at a time, the next replacing the shown one.
    ToastOverlay* overlay = ToastOverlay::install(stack.get());
    page.toast("Saved");
    ASSERT_TRUE(QTest::qWaitFor([&] { return overlay->isShown(); }));
    EXPECT_EQ(overlay->request().message, "Saved");
    page.toast("Saved again");
    ASSERT_TRUE(QTest::qWaitFor([&] { return overlay->request().message == "Saved again"; }));
    EXPECT_EQ(stack->findChildren<ToastOverlay*>().size(), 1);
    // The sink is not tied to this stack, so it is emptied before the fixture destroys the window
    // that showed the toasts.
    Toast::setSink({});
}

}  // namespace
