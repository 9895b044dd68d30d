#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>

#include <QDialog>
#include <QEventLoop>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include <qcoro/qcorosignal.h>

#include "base/services/file_tools.h"
#include "screens/simple_form_generator/task.h"
#include "screens/simple_form_generator/until_signal.h"
#include "store/services/sqlite_service.h"
#include "support/folder_state.h"
#include "support/temp_dir.h"
#include "support/widget_app.h"
#include "ui/simple_form_generator/gen/pages/page_stack.h"

namespace neska {
namespace {

namespace fs = std::filesystem;
using ReadScope = SqliteService::ReadScope;

// What a flow may wait on with a piece of work's read scope open: a page's pop-up, a signal
// through untilSignal (as the pop-up forms, file dialogs and date fields wait), and a signal that
// nothing names (a bare QCoro wait).
enum class Wait { pageAnswer, namedSignal, unnamedSignal };

// What the flow saw, kept beside the test: the number of rows its reads counted before and after
// the wait, whether a read transaction was held then, and what the wait answered (or "caught: "
// and what it threw).
struct ScopedWait {
    int64_t before = -1;
    int64_t after = -1;
    bool heldBefore = false;
    bool heldAfter = true;
    std::optional<std::string> outcome;
};

int64_t scratchRows() {
    const Result<SqlRows> rows = SqliteService::trySelectSqlSync("SELECT count(*) AS [n] FROM [Scratch]", {});
    EXPECT_TRUE(rows.ok()) << rows.error();
    return rows.ok() && !rows->empty() ? rows->front().integer("n") : -1;
}

Task<void> waitInsideAReadScope(PageRef page, QDialog* dialog, Wait wait, std::shared_ptr<ScopedWait> run) {
    try {
        const ReadScope reads;
        run->before = scratchRows();
        run->heldBefore = ReadScope::holdsReadTransaction();
        if (wait == Wait::pageAnswer) {
            run->outcome = co_await page.popup(PopupRequest{"", "Delete it?", {"Yes", "No"}});
        } else if (wait == Wait::namedSignal) {
            co_await untilSignal(dialog, &QDialog::finished);
            run->outcome = "finished";
        } else {
            co_await qCoro(dialog, &QDialog::finished);
            run->outcome = "finished";
        }
        run->after = scratchRows();
        run->heldAfter = ReadScope::holdsReadTransaction();
    } catch (const std::logic_error& e) {
        run->outcome = std::string("caught: ") + e.what();
    }
}

// The window idles for a while: its event loop waits for events, as the program's does between
// the user's actions.
void idle() {
    QEventLoop loop;
    QTimer::singleShot(10, &loop, &QEventLoop::quit);
    loop.exec();
}

std::optional<PageRoute> plainRoute(const RouteSettings& requested) {
    PageRoute route;
    route.settings = requested;
    route.page = new QWidget();
    route.page->setObjectName(QString::fromStdString(requested.name));
    route.ownsPage = true;
    return route;
}

// The folder "acme" open on the window thread with a table of its own, a page stack, and another
// connection to the same main file that commits and checkpoints beside the window (as a background
// job's would).
class ReadScopeWaitTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::ensureWidgetApplication(); }

    void SetUp() override {
        // The scopes' bound is measured on a clock that each case moves on past it: the cases
        // follow each other closely, and the rest after a bound of read transactions is another
        // test's matter.
        ReadScope::setClockForTest([this] { return start_ + elapsed_; });
        ASSERT_TRUE(SqliteService::open("acme")) << SqliteService::lastError;
        ASSERT_EQ(SqliteService::tryExecuteSqlSync("CREATE TABLE [Scratch] ([id] INTEGER PRIMARY KEY, [value] INTEGER)"), "");
        other_.emplace(mainFile().string(), SQLite::OPEN_READWRITE);
        stack_ = std::make_unique<PageStack>(plainRoute);
        ASSERT_TRUE(stack_->pushNamed("/root"));
    }
    void TearDown() override {
        stack_.reset();
        QTest::qWait(0);
        other_.reset();
        SqliteService::close();
        ReadScope::setClockForTest(nullptr);
    }

    static fs::path mainFile() { return FileTools::getDbDir("acme") / "acme.db"; }
    void commit() { other_->exec("INSERT INTO [Scratch] ([value]) VALUES (1)"); }
    // The other connection's full checkpoint, which moves the whole log into the file and empties
    // it: true when no reader held it back.
    bool truncateTheLog() {
        SQLite::Statement checkpoint(*other_, "PRAGMA wal_checkpoint(TRUNCATE)");
        if (!checkpoint.executeStep() || checkpoint.getColumn(0).getInt() != 0) return false;
        return fs::file_size(fs::path(mainFile().string() + "-wal")) == 0;
    }

    const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    std::chrono::milliseconds elapsed_{0};
    test::SandboxHome home_;
    test::FolderState state_;
    std::optional<SQLite::Database> other_;
    std::unique_ptr<PageStack> stack_;
};

// A flow that waits with its read scope open, on whatever it waits, holds no read transaction while
// the window idles, nor leaves the thread counted inside a scope: the window's other work meanwhile
// reads as it would without the flow, and the other connection's checkpoint empties the log while
// the pop-up stays open. A wait that names itself fails in a Debug build (the scope's fault caught
// there); a release build, and a wait that nothing names in every build, let the scope go at the
// wait: the flow then reads what was committed meanwhile, each read on its own. After the flow, a
// new piece of work holds its read transaction as usual, and none stays once it has ended.
TEST_F(ReadScopeWaitTest, AFlowWaitingWithAReadScopeOpenHoldsNoReadTransactionWhileTheWindowIdles) {
    const std::string thrown =
        "caught: A read scope of the store is open across a flow's wait for {}: a piece of work's reads must end "
        "before it waits";
    const struct {
        const char* what;
        Wait wait;
        bool failsInDebug;
        const char* waitName;
        const char* answer;
    } cases[] = {
        {"a page's pop-up", Wait::pageAnswer, true, "a page's answer", "Yes"},
        {"a signal through untilSignal", Wait::namedSignal, true, "a signal", "finished"},
        {"a signal that nothing names", Wait::unnamedSignal, false, "", "finished"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        elapsed_ += 3 * ReadScope::kBound;
        commit();  // the log holds frames: a read transaction begun now holds it back
        const int64_t rows = other_->execAndGet("SELECT count(*) FROM [Scratch]").getInt64();
        QDialog* dialog = nullptr;
        if (c.wait != Wait::pageAnswer) {
            dialog = new QDialog(stack_->currentWidget());
            dialog->open();
        }
        auto run = std::make_shared<ScopedWait>();
        spawn(waitInsideAReadScope(stack_->topHost()->ref(), dialog, c.wait, run), {});
        if (c.wait == Wait::pageAnswer) dialog = stack_->currentWidget()->findChild<QDialog*>("popup");
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(run->before, rows);
        EXPECT_TRUE(run->heldBefore);

        // The window's other work while the pop-up is open: a piece of work of its own and a read
        // outside any; then the window idles.
        {
            const ReadScope other;
            EXPECT_EQ(scratchRows(), rows);
            EXPECT_TRUE(ReadScope::holdsReadTransaction());
        }
        EXPECT_EQ(scratchRows(), rows);
        idle();
        EXPECT_FALSE(ReadScope::isOpen());
        EXPECT_FALSE(ReadScope::holdsReadTransaction());
        EXPECT_EQ(scratchRows(), rows);
        EXPECT_FALSE(ReadScope::holdsReadTransaction());
        commit();
        EXPECT_TRUE(truncateTheLog());
        EXPECT_TRUE(dialog->isVisible());

#ifndef NDEBUG
        const bool failed = c.failsInDebug;
#else
        const bool failed = false;
#endif
        if (failed) {
            ASSERT_TRUE(run->outcome.has_value());
            std::string expected = thrown;
            expected.replace(expected.find("{}"), 2, c.waitName);
            EXPECT_EQ(*run->outcome, expected);
        } else {
            EXPECT_FALSE(run->outcome.has_value());
        }
        if (c.wait == Wait::pageAnswer) QTest::mouseClick(dialog->findChild<QPushButton*>("popupButton"), Qt::LeftButton);
        else dialog->accept();
        ASSERT_TRUE(QTest::qWaitFor([&] { return run->outcome.has_value(); }, 2000));
        if (!failed) {
            EXPECT_EQ(*run->outcome, c.answer);
            EXPECT_EQ(run->after, rows + 1);
            EXPECT_FALSE(run->heldAfter);
        }
        QTest::qWait(0);
        EXPECT_FALSE(ReadScope::isOpen());
        EXPECT_FALSE(ReadScope::holdsReadTransaction());
        {
            const ReadScope next;
            EXPECT_EQ(scratchRows(), rows + 1);
            EXPECT_TRUE(ReadScope::holdsReadTransaction());
        }
        EXPECT_FALSE(ReadScope::holdsReadTransaction());
        idle();
        commit();
        EXPECT_TRUE(truncateTheLog());
        if (c.wait != Wait::pageAnswer) delete dialog;
    }
}

}  // namespace
}  // namespace neska
