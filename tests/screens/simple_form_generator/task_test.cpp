#include "screens/simple_form_generator/task.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "base/services/background_worker.h"
#include "base/services/session_service.h"
#include "store/services/sqlite_service.h"
#include "support/folder_test.h"
#include "support/loop_answer.h"

namespace neska {
namespace {

using ::testing::HasSubstr;

// What one flow over the real background() saw, shared by the test, the flow and its job; the loop
// is the test's, run until the flow ends, and quit only while the test still runs it.
struct BackgroundRun {
    QPointer<QEventLoop> loop;
    bool throwInJob = false;
    std::thread::id jobThread;
    std::thread::id resumedThread;
    std::string folder;
    std::optional<int> value;
    std::string caught;
    std::vector<std::string> errors;
    bool ended = false;

    void end() {
        ended = true;
        if (loop) loop->quit();
    }
};

Task<void> backgroundFlow(std::shared_ptr<BackgroundRun> run, bool catchInFlow) {
    try {
        run->value = co_await background<int>([run] {
            run->jobThread = std::this_thread::get_id();
            run->folder = SessionService::dbName();
            if (run->throwInJob) throw std::runtime_error("The job failed");
            return 42;
        });
    } catch (const std::exception& e) {
        if (!catchInFlow) throw;
        run->caught = e.what();
    }
    run->resumedThread = std::this_thread::get_id();
    run->end();
}

class BackgroundTest : public test::FolderTest {
protected:
    static void SetUpTestSuite() {
        if (!QCoreApplication::instance()) {
            static int argc = 1;
            static char name[] = "task_test";
            static char* argv[] = {name, nullptr};
            static QCoreApplication app(argc, argv);
        }
    }
};

// The job runs on a worker with the window's session; the flow goes on on the application's
// thread with its value or what it threw; a session that cannot be rebuilt is an error text.
TEST_F(BackgroundTest, AJobRunsOnAWorkerAndTheFlowResumesOnTheWindowThread) {
    const struct {
        const char* name;
        bool throwInJob;
        bool catchInFlow;
        bool noFolder;
        std::optional<int> value;
        const char* caught;
        const char* error;  // the part of onError's text, "" for none
    } cases[] = {
        {"a value", false, true, false, 42, "", ""},
        {"thrown, caught by the flow", true, true, false, std::nullopt, "The job failed", ""},
        {"thrown, left to spawn", true, false, false, std::nullopt, "", "The job failed"},
        {"no session to rebuild", false, false, true, std::nullopt, "", "plain name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.noFolder) SessionService::setCloudDbAccess(std::nullopt);
        QEventLoop loop;
        const auto shared = std::make_shared<BackgroundRun>();
        BackgroundRun& run = *shared;
        run.loop = &loop;
        run.throwInJob = c.throwInJob;
        spawn(backgroundFlow(shared, c.catchInFlow), [shared](const std::string& text) {
            shared->errors.push_back(text);
            shared->end();
        });
        // The flow waits for the worker: nothing of it has run on this thread yet.
        EXPECT_FALSE(run.ended);
        // Only a guard against a flow that never comes back.
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        if (!run.ended) loop.exec();
        BackgroundWorker::waitAll();
        if (c.noFolder) setFolderKind("local-only");

        ASSERT_TRUE(run.ended);
        EXPECT_EQ(run.value, c.value);
        EXPECT_EQ(run.caught, c.caught);
        if (*c.error) {
            ASSERT_EQ(run.errors.size(), 1u);
            EXPECT_THAT(run.errors[0], HasSubstr(c.error));
        } else {
            EXPECT_TRUE(run.errors.empty());
            EXPECT_EQ(run.resumedThread, std::this_thread::get_id());
        }
        if (!c.noFolder) {
            EXPECT_NE(run.jobThread, std::thread::id());
            EXPECT_NE(run.jobThread, std::this_thread::get_id());
            EXPECT_EQ(run.folder, "acme");
        } else {
            EXPECT_EQ(run.jobThread, std::thread::id());
        }
    }
}

Task<void> waitInsideAReadScope(BackgroundRun* run) {
    try {
        SqliteService::ReadScope scope;
        EXPECT_TRUE(SqliteService::trySelectSqlSync("SELECT count(*) AS n FROM [Color]").ok());
        run->folder = SqliteService::ReadScope::holdsReadTransaction() ? "held" : "not held";
        co_await background(std::function<void()>([run] { run->jobThread = std::this_thread::get_id(); }));
        run->value = SqliteService::ReadScope::holdsReadTransaction() ? 1 : 0;
    } catch (const std::exception& e) {
        run->caught = e.what();
    }
    run->end();
}

// A flow that waits with a piece of work's read scope open fails at the wait in a Debug build,
// before the job starts; in every build no read transaction is held through the wait.
TEST_F(BackgroundTest, AFlowThatWaitsWithAReadScopeOpenFailsThereInADebugBuild) {
    QEventLoop loop;
    BackgroundRun run;
    run.loop = &loop;
    spawn(waitInsideAReadScope(&run), [&run](const std::string& text) {
        run.errors.push_back(text);
        run.end();
    });
    // Only a guard against a flow that never comes back.
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    if (!run.ended) loop.exec();
    BackgroundWorker::waitAll();
    ASSERT_TRUE(run.ended);
    EXPECT_TRUE(run.errors.empty());
    EXPECT_EQ(run.folder, "held");
    EXPECT_FALSE(SqliteService::ReadScope::holdsReadTransaction());
#ifndef NDEBUG
    EXPECT_THAT(run.caught, HasSubstr("a flow's wait for a background job"));
    EXPECT_EQ(run.jobThread, std::thread::id());
#else
    EXPECT_EQ(run.caught, "");
    EXPECT_NE(run.jobThread, std::thread::id());
    EXPECT_EQ(run.value, 0);
#endif
}

// What a background job answered, the loop run until its flow ends.
template <typename T>
T answerOf(std::function<T()> job) {
    const test::LoopAnswer<T> answer = test::answerAfterLoop(background<T>(std::move(job)));
    BackgroundWorker::waitAll();
    return answer.value.value_or(T{});
}

// A job hands its folder's connections on to the next job (a temporary table lives on its
// connection alone), which reads what the window committed in between; once the window has closed
// the folder, the next job opens it afresh. On the object database too: its SQLite files stay open.
TEST_F(BackgroundTest, TheNextJobGoesOnWithTheConnectionsOfTheLastUntilTheFolderCloses) {
    auto marked = [] {
        return answerOf<std::string>([] {
            auto rows = SqliteService::trySelectSqlSync(
                "SELECT count(*) AS n FROM temp.sqlite_master WHERE name = 'jobMark'");
            auto colors = SqliteService::trySelectSqlSync("SELECT count(*) AS n FROM [Color]");
            if (!rows.ok() || !colors.ok()) return std::string("failed");
            return std::to_string(rows->front().integer("n")) + " " + std::to_string(colors->front().integer("n"));
        });
    };
    ASSERT_EQ(answerOf<std::string>([] { return SqliteService::tryExecuteSqlSync("CREATE TEMP TABLE [jobMark] ([x])"); }),
              "");
    ASSERT_EQ(SqliteService::tryExecuteSqlSync("INSERT INTO [Color] ([colorId]) VALUES (?)", {"blue"}), "");
    EXPECT_EQ(marked(), "1 1");
    SqliteService::close();
    ASSERT_TRUE(SqliteService::open("acme")) << SqliteService::lastError;
    EXPECT_EQ(marked(), "0 1");
}

}  // namespace
}  // namespace neska
