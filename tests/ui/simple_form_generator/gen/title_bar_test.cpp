/*
 * Drives a title bar and a synchronization indicator with mouse and key events on a page of a page
 * stack, over a real folder. A route that is opened goes through shellRoute, which gives an empty
 * page and notes the settings in pushed, so a test can read which list a click asked for. Save and
 * delete are coroutines held open by the fixture's release button, so the test decides when a run
 * ends and can look at the busy state in between. The indicator's tests write log entries and
 * synchronization runs to the folder; a log entry shows without a poll, while pollNow is called to
 * have a run noticed.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <qcoro/qcorosignal.h>

#include "base/services/log_service.h"
#include "store/dao_client/admin_log_ldao.h"
#include "store/dao_client/synchronization_ldao.h"
#include "support/folder_test.h"
#include "support/widget_app.h"
#include "ui/simple_form_generator/gen/pages/page_stack.h"
#include "ui/simple_form_generator/gen/ui/shared/app_text.h"
#include "ui/simple_form_generator/gen/ui/shared/synchronization_status_widget.h"
#include "ui/simple_form_generator/gen/ui/shared/title_bar.h"

using namespace neska;

namespace {

// PageStack is given a free function, which cannot see the fixture, so the way to the running
// test's vector is this pointer. It is set from SetUp to TearDown; while null, routes are built
// but not noted.
std::vector<RouteSettings>* pushedRoutes = nullptr;

// Every route is an empty page; the routes asked for are kept.
std::optional<PageRoute> shellRoute(const RouteSettings& requested) {
    if (pushedRoutes) pushedRoutes->push_back(requested);
    PageRoute route;
    route.settings = requested;
    route.page = new QWidget();
    route.page->setObjectName(QString::fromStdString(requested.name));
    route.ownsPage = true;
    return route;
}

// A page flow that runs until release is clicked, then ends or throws.
Task<void> holdUntilClicked(PageRef, QPushButton* release, int* runs, bool fail) {
    // Counted before the first suspension, so the number has already risen when the simulated
    // click returns and can be compared without waiting.
    ++*runs;
    co_await qCoro(release, &QPushButton::clicked);
    // Thrown after the wait, so the failure comes out of the resumed coroutine, long after the
    // click that started it has returned.
    if (fail) throw std::runtime_error("disk full");
}

Task<void> doNothing(PageRef) { co_return; }

// The title bar and indicator on a page of the window's page stack, in a real folder.
class ShellBarTest : public test::FolderTest {
protected:
    static void SetUpTestSuite() {
        test::ensureWidgetApplication();
    }

    void SetUp() override {
        test::FolderTest::SetUp();
        AdminLogLDAO::resetStateForTest();
        pushedRoutes = &pushed;
        stack = std::make_unique<PageStack>(shellRoute);
        stack->resize(1000, 700);
        ASSERT_TRUE(stack->pushNamed("/root"));
        // The push of /root was noted too. Without this, pushed[0] would be the root and not the
        // first route a test opens.
        pushed.clear();
        // A child of the root page, so it is deleted with the stack and needs no delete of its
        // own.
        release = new QPushButton("release", stack->currentWidget());
    }

    void TearDown() override {
        // The order matters: the page and its widgets go first, events still queued then run while
        // the folder is open, and the folder is closed last.
        stack.reset();
        QTest::qWait(0);
        pushedRoutes = nullptr;
        test::FolderTest::TearDown();
    }

    // The bar belongs to the current page. Args come by value, so a caller can change its own copy
    // afterwards and hand it to setArgs.
    TitleBar* bar(TitleBar::Args args, int width = 1000) {
        stack->resize(width, 700);
        auto* b = new TitleBar(std::move(args), stack->currentWidget());
        b->resize(width, 40);
        stack->show();
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that returns a pointer.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(stack.get()));
        QCoreApplication::processEvents();
        return b;
    }

    // The visible pieces of the bar's row in their order, by name; a caption with its text.
    static std::vector<std::string> pieces(TitleBar* b) {
        QWidget* row = b->findChild<QWidget*>("titleBarRow");
        std::vector<std::string> out;
        for (int i = 0; i < row->layout()->count(); ++i) {
            QWidget* w = row->layout()->itemAt(i)->widget();
            // Spacers have no widget and are skipped. Visibility is asked relative to the row, so
            // a hidden page or window around it makes no difference.
            if (!w || !w->isVisibleTo(row)) continue;
            std::string name = w->objectName().toStdString();
            if (auto* text = w->findChild<AppText*>()) name += ":" + text->text().toStdString();
            // The gap's width is part of its name: at 1000 pixels it reads titleBarGap:20, at 599
            // it reads titleBarGap:0 and is still listed.
            if (name == "titleBarGap") name += ":" + std::to_string(w->width());
            out.push_back(name);
        }
        return out;
    }

    static TitleBar::PageAction holding(QPushButton* release, int* runs, bool fail = false) {
        // The lambda is no coroutine itself. It passes its captures on as arguments, which are
        // copied into the coroutine's frame, so a suspended run does not depend on the lambda
        // living on. What release and runs point to must still outlive the run.
        return [release, runs, fail](PageRef page) { return holdUntilClicked(page, release, runs, fail); };
    }

    std::vector<RouteSettings> pushed;
    std::unique_ptr<PageStack> stack;
    QPushButton* release = nullptr;
    int runs = 0;
};

TEST_F(ShellBarTest, TheActionsOfTheBarByWhatThePageOffers) {
    using Pieces = std::vector<std::string>;
    struct Case {
        const char* what;
        bool save;
        bool del;
        std::optional<std::string> saveLabel;
        int width;
        Pieces expected;
    };
    // With delete alone, titleBarEmpty stands where save would be. An empty saveLabel leaves the
    // caption at Save.
    const std::vector<Case> cases = {
        {"nothing", false, false, {}, 1000, {"syncStatus"}},
        {"save alone", true, false, {}, 1000, {"save:Save", "syncStatus"}},
        {"delete alone", false, true, {}, 1000, {"delete:Delete", "titleBarEmpty", "syncStatus"}},
        {"both", true, true, {}, 1000, {"delete:Delete", "titleBarGap:20", "save:Save", "syncStatus"}},
        {"both on a phone", true, true, {}, 599, {"delete:Delete", "titleBarGap:0", "save:Save", "syncStatus"}},
        {"own save caption", true, false, "Book", 1000, {"save:Book", "syncStatus"}},
    };
    for (const Case& c : cases) {
        TitleBar::Args args;
        args.title = "Customer";
        // Setting the handler is what makes the button appear; the action itself is not run in
        // this test.
        if (c.save) args.onSave = doNothing;
        if (c.del) args.onDelete = doNothing;
        args.saveLabel = c.saveLabel;
        TitleBar* b = bar(args, c.width);
        EXPECT_EQ(pieces(b), c.expected) << c.what;
        // All cases share one page, so the bar is removed before the next one is built there.
        delete b;
    }
}

TEST_F(ShellBarTest, LeadingButtonsClearAndDeveloperMode) {
    int back = 0, menu = 0, clear = 0, plugin = 0;
    TitleBar::Args args;
    args.showBack = true;
    args.showMenu = true;
    args.onBack = [&] { ++back; };
    args.onMenu = [&] { ++menu; };
    args.onClear = [&] { ++clear; };
    args.onPluginCode = [&] { ++plugin; };
    TitleBar* b = bar(args);
    EXPECT_NE(b->findChild<QToolButton*>("back"), nullptr);
    // Both showBack and showMenu are set here, and the back arrow wins.
    EXPECT_EQ(b->findChild<QToolButton*>("menu"), nullptr);
    EXPECT_EQ(b->findChild<QToolButton*>("developer"), nullptr);
    EXPECT_EQ(QColor(b->grab().toImage().pixel(300, 2)), QColor(0xFF1967D2));
    QTest::mouseClick(b->findChild<QToolButton*>("back"), Qt::LeftButton);
    QTest::mouseClick(b->findChild<QToolButton*>("clear"), Qt::LeftButton);
    EXPECT_EQ(back, 1);
    EXPECT_EQ(clear, 1);

    // The menu button only without the back arrow; it opens the page's drawer.
    args.showBack = false;
    args.isDeveloperMode = true;
    b->setArgs(args);
    QCoreApplication::processEvents();
    EXPECT_EQ(b->findChild<QToolButton*>("back"), nullptr);
    auto* menuButton = b->findChild<QToolButton*>("menu");
    ASSERT_NE(menuButton, nullptr);
    menuButton->setFocus();
    QTest::keyClick(menuButton, Qt::Key_Return);
    EXPECT_EQ(menu, 1);

    // Developer mode: the orange bar and the developer button together.
    EXPECT_EQ(QColor(b->grab().toImage().pixel(300, 2)), QColor(0xFFFF7800));
    auto* developer = b->findChild<QToolButton*>("developer");
    ASSERT_NE(developer, nullptr);
    QTest::mouseClick(developer, Qt::LeftButton);
    EXPECT_EQ(plugin, 1);
    EXPECT_EQ(pieces(b).back(), "developerHolder");
}

TEST_F(ShellBarTest, SaveAndDeleteRunOneAtATimeThroughThePagesGuard) {
    // A counter apart from runs, so that a delete slipping in during the save cannot be mistaken
    // for a second save.
    int deletes = 0;
    TitleBar::Args args;
    args.onSave = holding(release, &runs);
    args.onDelete = holding(release, &deletes);
    TitleBar* b = bar(args);
    QWidget* save = b->findChild<QWidget*>("save");
    QWidget* del = b->findChild<QWidget*>("delete");

    QTest::mouseClick(save, Qt::LeftButton);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(save->property("busy").toBool());
    EXPECT_TRUE(stack->topHost()->actions().busy());
    // While the save runs, a second save and a delete are ignored.
    QTest::mouseClick(save, Qt::LeftButton);
    save->setFocus();
    QTest::keyClick(save, Qt::Key_Space);
    QTest::mouseClick(del, Qt::LeftButton);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(deletes, 0);

    release->click();
    // The click resumes the coroutine, but the guard may come free a little later, so this is
    // waited for.
    QTRY_VERIFY(!stack->topHost()->actions().busy());
    EXPECT_FALSE(save->property("busy").toBool());

    // Enter runs it again once free.
    save->setFocus();
    QTest::keyClick(save, Qt::Key_Return);
    EXPECT_EQ(runs, 2);
    release->click();
    QTRY_VERIFY(!stack->topHost()->actions().busy());
}

TEST_F(ShellBarTest, AFailingActionFreesThePageAndItsCaption) {
    TitleBar::Args args;
    args.onDelete = holding(release, &runs, true);
    TitleBar* b = bar(args);
    QWidget* del = b->findChild<QWidget*>("delete");
    QTest::mouseClick(del, Qt::LeftButton);
    EXPECT_TRUE(del->property("busy").toBool());
    release->click();
    QTRY_VERIFY(!stack->topHost()->actions().busy());
    EXPECT_FALSE(del->property("busy").toBool());
    // The failure is told in a pop-up of the page.
    QTRY_VERIFY(stack->currentWidget()->findChild<QDialog*>("popup") != nullptr);
    // A new run starts, which shows that the throw left neither the guard nor the button's mark
    // set.
    QTest::mouseClick(del, Qt::LeftButton);
    EXPECT_EQ(runs, 2);
    // The second run ends before the test does.
    release->click();
    QTRY_VERIFY(!stack->topHost()->actions().busy());
}

TEST_F(ShellBarTest, TheIndicatorFollowsTheRunsAndTheLevelsOfTheLog) {
    // The two flags say that the page is the synchronization list or the log list; here it is
    // neither.
    auto* w = new SynchronizationStatusWidget(false, false, stack->currentWidget());
    stack->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(stack.get()));
    const SyncIndicatorLook still{SyncIndicatorIcon::sync, 0xFFFFFFFF, false};
    const SyncIndicatorLook turning{SyncIndicatorIcon::sync, 0xFFFFFFFF, true};
    const SyncIndicatorLook red{SyncIndicatorIcon::warning, 0xFFF44336, false};
    EXPECT_EQ(w->look(), still);
    EXPECT_EQ(w->lastPollError(), "");
    EXPECT_FALSE(w->isHidden());

    Synchronization run = SynchronizationLDAO::newExportSync(false);
    w->pollNow();
    EXPECT_EQ(w->look(), turning);
    EXPECT_TRUE(w->isTurning());

    // An error of this thread during the run: a red warning that does not turn, opening the log.
    LogService::error("disk full");
    EXPECT_EQ(w->state().warningLevel, 5);
    EXPECT_EQ(w->look(), red);
    EXPECT_FALSE(w->isTurning());
    QTest::mouseClick(w, Qt::LeftButton);
    // ASSERT, as reading pushed[0] from an empty vector would be undefined.
    ASSERT_EQ(pushed.size(), 1u);
    EXPECT_EQ(pushed[0].name, "/gen_list");
    const auto& list = std::get<GenListArguments>(pushed[0].arguments);
    EXPECT_EQ(list.tableName, "AdminLog");
    EXPECT_EQ(list.parentTableName, "");
    EXPECT_EQ(list.parentId, 0);
    EXPECT_FALSE(list.isSelect);
    EXPECT_FALSE(list.hideMenu);
    ASSERT_TRUE(stack->pop());
    // The page has to be free again before the indicator is clicked a second time.
    QTRY_VERIFY(!stack->topHost()->actions().busy());

    // A run that starts under the warning is taken as none, and is asked again once the log is seen.
    ASSERT_EQ(SynchronizationLDAO::deleteSync(run), "");
    w->pollNow();
    Synchronization second = SynchronizationLDAO::newImportSync(false);
    w->pollNow();
    EXPECT_FALSE(w->state().isSyncing);
    ASSERT_EQ(AdminLogLDAO::markAllAsSeen(0), "");
    // Marking the log as seen clears the warning without a poll, but the second run is not known
    // yet: the look is still first and turns after the next poll.
    EXPECT_EQ(w->look(), still);
    w->pollNow();
    EXPECT_EQ(w->look(), turning);
    QTest::mouseClick(w, Qt::LeftButton);
    ASSERT_EQ(pushed.size(), 2u);
    // The same click that opened the log under a warning opens the runs when there is none.
    EXPECT_EQ(std::get<GenListArguments>(pushed[1].arguments).tableName, "Synchronization");
    ASSERT_TRUE(stack->pop());
    QTRY_VERIFY(!stack->topHost()->actions().busy());

    ASSERT_EQ(SynchronizationLDAO::deleteSync(second), "");
    w->pollNow();
    EXPECT_EQ(w->look(), still);

    // Once the widget has gone, what the log tells reaches nothing.
    delete w;
    LogService::error("after the widget");
    // The entry itself was written, although no widget was there to hear of it.
    EXPECT_EQ(AdminLogLDAO::getHighestLevelNotSeen(), 5);
}

TEST_F(ShellBarTest, TheIndicatorShowsNothingOnItsOwnList) {
    auto* onSyncList = new SynchronizationStatusWidget(true, false, stack->currentWidget());
    // The stack is not shown in this test, so isVisible would be false for both widgets. isHidden
    // tells whether the widget itself was hidden.
    EXPECT_TRUE(onSyncList->isHidden());
    auto* onLogList = new SynchronizationStatusWidget(false, true, stack->currentWidget());
    LogService::exception("broken", std::string("at work()"));
    EXPECT_EQ(onLogList->state().warningLevel, 6);
    EXPECT_TRUE(onLogList->isHidden());
    // The warning concerns the log, so it brings the indicator out on the synchronization list
    // while the log's own list keeps it hidden.
    EXPECT_FALSE(onSyncList->isHidden());
    // Level 6, from an exception, has its own colour, unlike the red of level 5.
    EXPECT_EQ(onSyncList->look().color, 0xFF9C27B0u);
}

}  // namespace
