#include "logic/business_logic/base_bl.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <stdexcept>
#include <thread>

#include "base/services/background_worker.h"
#include "base/services/file_tools.h"
#include "base/services/session_service.h"
#include "store/dao_client/process_ldao.h"
#include "store/services/sqlite_service.h"
#include "store/services/store/sync_and_store_service.h"
#include "support/folder_test.h"
#include "support/must.h"

namespace neska {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

class BaseBLTest : public test::FolderTest {
protected:
    void SetUp() override {
        test::FolderTest::SetUp();
        BaseBL::setHeartbeatIntervalForTest(std::chrono::milliseconds(20));
    }
    void TearDown() override {
        BackgroundWorker::waitAll();
        BaseBL::setHeartbeatIntervalForTest(BaseBL::kHeartbeatInterval);
        test::FolderTest::TearDown();
    }

    static BaseBL job(std::function<void(IsolateArgs&)> entry) {
        BaseBL bl;
        bl.isolate = std::move(entry);
        bl.processType = 1;
        bl.taskCode = "report.Sample";
        bl.taskLabel = [] { return std::string("Sample report"); };
        bl.steps = [] { return std::vector<std::string>{"Read", "Write"}; };
        return bl;
    }

    static ProcessBL stored(int64_t id) {
        auto record = test::must(ProcessLDAO::getSync(id));
        if (!record) {
            ADD_FAILURE() << "no stored process " << id;
            return ProcessBL{};
        }
        return *record;
    }

    // Polls the stored record until the run is final; bounded so that a hung worker fails the test.
    static ProcessBL waitUntilFinal(int64_t id) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        for (;;) {
            ProcessBL p = stored(id);
            if (p.status >= 2 || std::chrono::steady_clock::now() > deadline) return p;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
};

TEST_F(BaseBLTest, DefinitionErrorsEndTheRunAtOnceWithoutCallingTheEntry) {
    struct Case {
        bool withEntry;
        bool withLabel;
        const char* errorMessage;
    };
    const Case cases[] = {
        {false, true, "isolate is not defined as a function of the argument map\n"},
        {true, false, "taskLabel is not defined\n"},
        {false, false, "isolate is not defined as a function of the argument map\ntaskLabel is not defined\n"},
    };
    for (const auto& c : cases) {
        for (bool inIsolate : {true, false}) {
            SCOPED_TRACE(std::string(c.errorMessage) + (inIsolate ? " in a worker" : " in place"));
            std::atomic<bool> called{false};
            BaseBL bl = job([&called](IsolateArgs&) { called = true; });
            if (!c.withEntry) bl.isolate = nullptr;
            if (!c.withLabel) bl.taskLabel = nullptr;

            const ProcessBL p = bl.run({}, inIsolate);
            BackgroundWorker::waitAll();
            EXPECT_FALSE(called.load());
            EXPECT_EQ(p.status, 3);
            const ProcessBL s = stored(p.id);
            EXPECT_EQ(s.status, 3);
            EXPECT_EQ(s.errorMessage, c.errorMessage);
            EXPECT_EQ(s.taskCode, "report.Sample");
            EXPECT_EQ(s.steps, (std::vector<std::string>{"Read", "Write"}));
        }
    }
}

// How a job's entry ends, and how its run must be stored, in a worker and in place.
TEST_F(BaseBLTest, EveryWayAJobEndsLeavesAFinalStatus) {
    struct Case {
        const char* name;
        std::function<void(ProcessBL&)> body;
        int64_t status;
        const char* errorStart;
        const char* summaryEnd;
    };
    const Case cases[] = {
        {"succeeds", [](ProcessBL& p) { p.resultSummary = "12 rows"; ProcessLDAO::endSync(p, 2); }, 2, "", "12 rows"},
        {"finds nothing", [](ProcessBL& p) { BaseBL::noData(p); }, 5, "", "no data"},
        {"throws",
         [](ProcessBL& p) {
             p.resultSummary = "half";
             EXPECT_EQ(ProcessLDAO::saveSync(p), "");
             throw std::runtime_error("disk full");
         },
         3, "disk full\n", "half\ndisk full"},
        {"throws no std exception", [](ProcessBL&) { throw 42; }, 3, "unknown exception\n", "\nunknown exception"},
        {"returns while running", [](ProcessBL&) {}, 3, "the job ended without a final status",
         "\nthe job ended without a final status"},
    };
    for (const auto& c : cases) {
        for (bool inIsolate : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (inIsolate ? " in a worker" : " in place"));
            auto body = c.body;
            const BaseBL bl = job([body](IsolateArgs& args) {
                ProcessBL p = BaseBL::getProcessAndRestoreEnvironment(args);
                ProcessLDAO::startSync(p);
                body(p);
            });
            const ProcessBL returned = bl.run({}, inIsolate);
            ASSERT_GT(returned.id, 0);
            const ProcessBL s = inIsolate ? waitUntilFinal(returned.id) : stored(returned.id);
            if (inIsolate) {
                EXPECT_EQ(returned.status, 0);  // the caller's copy, as created
            } else {
                EXPECT_EQ(returned.status, c.status);  // in place: the job's final status
                EXPECT_EQ(returned.errorMessage, s.errorMessage);
            }
            EXPECT_EQ(s.status, c.status);
            EXPECT_THAT(s.errorMessage, StartsWith(c.errorStart));
            const std::string errorStart = c.errorStart;
            if (!errorStart.empty() && errorStart.back() == '\n') {
                EXPECT_GT(s.errorMessage.size(), errorStart.size()) << "no stack trace";
            }
            if (c.status != 3) {
                EXPECT_EQ(s.errorMessage, "");
            }
            EXPECT_THAT(s.resultSummary, ::testing::EndsWith(c.summaryEnd));
            EXPECT_TRUE(s.end.has_value());
        }
    }
}

TEST_F(BaseBLTest, WorkerRunsOnItsOwnThreadWithItsOwnFolderConnection) {
    struct Seen {
        std::string processTaskCode;
        std::string own;
        bool inIsolate = false;
        bool processWorker = false;
        std::string openDb;
        std::thread::id thread;
    };
    auto seen = std::make_shared<Seen>();
    const BaseBL bl = job([seen](IsolateArgs& args) {
        ProcessBL p = BaseBL::getProcessAndRestoreEnvironment(args);
        seen->processTaskCode = p.taskCode;
        seen->own = args.count("own") ? std::any_cast<std::string>(args.at("own")) : "";
        seen->inIsolate = std::any_cast<bool>(args.at("inIsolate"));
        seen->processWorker = BaseBL::isInProcessWorker();
        seen->openDb = SqliteService::isOpen() ? SqliteService::dbName() : "";
        seen->thread = std::this_thread::get_id();
        ProcessLDAO::startSync(p);
        ProcessLDAO::endSync(p, 2);
    });

    // Without any argument map.
    const ProcessBL first = bl.run();
    EXPECT_EQ(waitUntilFinal(first.id).status, 2);
    BackgroundWorker::waitAll();
    EXPECT_EQ(seen->processTaskCode, "report.Sample");
    EXPECT_TRUE(seen->inIsolate);
    EXPECT_TRUE(seen->processWorker);
    EXPECT_EQ(seen->openDb, "acme");
    EXPECT_NE(seen->thread, std::this_thread::get_id());
    EXPECT_FALSE(BaseBL::isInProcessWorker());

    // The caller's own keys reach the entry; in place nothing is restored.
    IsolateArgs args;
    args["own"] = std::string("docIds");
    const ProcessBL inPlace = bl.run(args, false);
    EXPECT_EQ(inPlace.status, 2);
    EXPECT_EQ(seen->own, "docIds");
    EXPECT_FALSE(seen->inIsolate);
    EXPECT_FALSE(seen->processWorker);
    EXPECT_EQ(seen->thread, std::this_thread::get_id());
    EXPECT_FALSE(BaseBL::isInProcessWorker());
}

TEST_F(BaseBLTest, WorkerThatCannotRestoreItsEnvironmentEndsFailed) {
    const BaseBL bl = job([](IsolateArgs& args) {
        args["logLevel"] = std::string("verbose");
        ProcessBL p = BaseBL::getProcessAndRestoreEnvironment(args);
        ProcessLDAO::endSync(p, 2);  // never reached
    });
    const ProcessBL p = waitUntilFinal(bl.run().id);
    EXPECT_EQ(p.status, 3);
    EXPECT_THAT(p.errorMessage, HasSubstr("type error"));
    EXPECT_THAT(p.errorMessage, HasSubstr("\"logLevel\""));
}

// A worker of a folder on the object database opens its own handle of the folder's file; one
// that cannot open it stops with the opening's error. On SQLite the object database is not
// opened at all.
TEST_F(BaseBLTest, AWorkerOpensItsOwnObjectDatabaseOrStopsWithTheOpeningsError) {
    struct Seen {
        bool open = false;
        std::string name;
        const ObjectDb* handle = nullptr;
    };
    auto seen = std::make_shared<Seen>();
    const BaseBL bl = job([seen](IsolateArgs& args) {
        ProcessBL p = BaseBL::getProcessAndRestoreEnvironment(args);
        seen->open = SyncAndStoreService::isOpen();
        seen->name = seen->open ? SyncAndStoreService::get().name() : "";
        seen->handle = SyncAndStoreService::current().get();
        ProcessLDAO::startSync(p);
        ProcessLDAO::endSync(p, 2);
    });
    const ProcessBL done = waitUntilFinal(bl.run().id);
    BackgroundWorker::waitAll();
    EXPECT_EQ(done.status, 2);
    EXPECT_EQ(seen->open, onObjectDb());
    if (onObjectDb()) {
        EXPECT_EQ(seen->name, "acme");
        EXPECT_NE(seen->handle, SyncAndStoreService::current().get());
    }

    // The session's folder "broken" has a file that is no database; this thread's stores stay on
    // acme, where the run is recorded.
    {
        std::ofstream out(FileTools::getDbDir("broken") / "broken.ndb", std::ios::binary);
        out << std::string(8192, 'x');
    }
    std::string openingError;
    try {
        SyncAndStoreService::openNew("broken");
    } catch (const std::exception& e) {
        openingError = e.what();
    }
    ASSERT_FALSE(openingError.empty());
    CloudDbAccess broken;
    broken.dbType = "local-only";
    broken.dbName = "broken";
    SessionService::setCloudDbAccess(broken);
    *seen = Seen{};
    const ProcessBL stopped = bl.run();
    BackgroundWorker::waitAll();
    setFolderKind("local-only");
    const ProcessBL after = stored(stopped.id);
    if (onObjectDb()) {
        EXPECT_FALSE(seen->open);
        EXPECT_EQ(after.status, 0);  // the worker reached no store
        EXPECT_THAT(logText(), HasSubstr("Cannot restore the environment in the worker:\n" + openingError));
    } else {
        EXPECT_FALSE(seen->open);
        EXPECT_EQ(after.status, 0);  // recorded in "broken", which the worker opened on SQLite
    }
}

TEST_F(BaseBLTest, HeartbeatKeepsTheRunningRecordFresh) {
    auto advanced = std::make_shared<std::atomic<bool>>(false);
    const BaseBL bl = job([advanced](IsolateArgs& args) {
        ProcessBL p = BaseBL::getProcessAndRestoreEnvironment(args);
        ProcessLDAO::startSync(p);
        const auto first = stored(p.id).lastUpdate;
        // The job saves nothing meanwhile: any newer stamp comes from the heartbeat.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!*advanced && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            const ProcessBL now = stored(p.id);
            *advanced = now.lastUpdate > first && now.status == 1;
        }
        ProcessLDAO::endSync(p, 2);
    });
    for (bool inIsolate : {true, false}) {
        SCOPED_TRACE(inIsolate ? "in a worker" : "in place");
        *advanced = false;
        const ProcessBL p = waitUntilFinal(bl.run({}, inIsolate).id);
        EXPECT_TRUE(advanced->load());
        EXPECT_EQ(p.status, 2);
    }
}

}  // namespace
}  // namespace neska
