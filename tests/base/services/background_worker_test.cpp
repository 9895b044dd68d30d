/*
 * Starts workers that throw and one that starts another, then checks that waiting covers them all
 * and that the failures end up as log lines.
 */
#include "base/services/background_worker.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

#include "base/services/log_service.h"
#include "support/folder_test.h"

namespace neska {
namespace {

using ::testing::HasSubstr;

class BackgroundWorkerTest : public test::FolderTest {};

TEST_F(BackgroundWorkerTest, FailuresStayInsideTheWorkerAndWaitAllCoversNestedWorkers) {
    const std::string logPath = LogService::logPath;
    std::atomic<int> finished{0};
    BackgroundWorker::start("boom", [logPath] {
        LogService::logPath = logPath;  // a worker's log path is its own
        throw std::runtime_error("kaboom");
    });
    BackgroundWorker::start("odd", [logPath] {
        LogService::logPath = logPath;
        // Not a std::exception, so there is no message to log and the worker's name has to do.
        throw 42;
    });
    // The counter is captured by reference, so the wait must finish before the test returns.
    BackgroundWorker::start("parent", [&finished] {
        BackgroundWorker::start("child", [&finished] { ++finished; });
        ++finished;
    });
    BackgroundWorker::waitAll();

    // One from the parent, one from its child.
    EXPECT_EQ(finished.load(), 2);
    EXPECT_EQ(BackgroundWorker::runningCount(), 0u);
    const std::string log = logText();
    EXPECT_THAT(log, HasSubstr("Background worker boom failed: kaboom"));
    EXPECT_THAT(log, HasSubstr("Background worker odd failed with an unknown error"));
}

}  // namespace
}  // namespace neska
