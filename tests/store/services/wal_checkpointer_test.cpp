#include "store/services/wal_checkpointer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>

#include "base/services/file_tools.h"
#include "store/services/sqlite_service.h"
#include "support/folder_state.h"
#include "support/temp_dir.h"

namespace neska {
namespace {

namespace fs = std::filesystem;

// About 100 pages of the log: a hundred rows of 3,000 bytes, each on a page of its own.
constexpr const char* kHundredPages =
    "INSERT INTO [Blob_] ([x]) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100) "
    "SELECT randomblob(3000) FROM n";

class WalCheckpointerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(SqliteService::open("acme")) << SqliteService::lastError;
        ASSERT_EQ(SqliteService::tryExecuteSqlSync("CREATE TABLE [Blob_] ([x])"), "");
        // From an empty log: what the folder's creation wrote is in the database file.
        WalCheckpointer::awaitIdle();
        ASSERT_TRUE(SqliteService::trySelectSqlSync("PRAGMA wal_checkpoint(TRUNCATE)").ok());
    }
    void TearDown() override { SqliteService::close(); }

    fs::path file(const std::string& suffix) { return FileTools::getDbDir("acme") / ("acme.db" + suffix); }
    uintmax_t mainSize() { return fs::file_size(file("")); }
    // Commits of about a hundred pages each, one transaction per commit.
    void commitPages(int hundreds) {
        for (int i = 0; i < hundreds; ++i) ASSERT_EQ(SqliteService::tryExecuteSqlSync(kHundredPages), "");
    }
    // The log's length in pages (a passive checkpoint answers it).
    int64_t logPages() {
        auto rows = SqliteService::trySelectSqlSync("PRAGMA wal_checkpoint(PASSIVE)");
        if (!rows.ok() || rows->empty()) return -1;
        return rows->front().integer("log");
    }

    test::SandboxHome home;
    test::FolderState state;
};

TEST_F(WalCheckpointerTest, ALongLogIsCopiedByTheThreadNotByTheCommitsAndThenStartsAgain) {
    const uintmax_t before = mainSize();
    const uint64_t runs = WalCheckpointer::runCount();
    {
        // The thread waits: what the commits did alone shows.
        const WalCheckpointer::Hold hold;
        commitPages(11);
        EXPECT_EQ(mainSize(), before) << "a commit copied the log into the database file itself";
    }
    WalCheckpointer::awaitIdle();
    EXPECT_GT(WalCheckpointer::runCount(), runs);
    EXPECT_TRUE(WalCheckpointer::threadHasSignalStack()) << "a fatal signal on the checkpoint thread would go unreported";
    EXPECT_GE(mainSize(), before + uintmax_t{1000} * 3000);
    // Copied whole, the log starts again at the next commit.
    ASSERT_EQ(SqliteService::tryExecuteSqlSync("INSERT INTO [Blob_] ([x]) VALUES (1)"), "");
    EXPECT_LT(logPages(), 10);
    auto rows = SqliteService::trySelectSqlSync("SELECT COUNT(*) AS [n] FROM [Blob_]");
    ASSERT_TRUE(rows.ok()) << rows.error();
    EXPECT_EQ(rows->front().integer("n"), 1101);
}

TEST_F(WalCheckpointerTest, ALogTheThreadDoesNotTakeIsCopiedByTheCommitOnceItGrowsFourTimesAsLong) {
    const uintmax_t before = mainSize();
    const WalCheckpointer::Hold hold;
    commitPages(WalCheckpointer::kInlineFrames / 100 - 5);
    EXPECT_EQ(mainSize(), before);
    commitPages(10);
    EXPECT_GE(mainSize(), before + uintmax_t{WalCheckpointer::kInlineFrames} * 3000);
}

TEST_F(WalCheckpointerTest, AFolderClosedRightAfterALongLogLeavesNoLogBehindAndLosesNothing) {
    for (int round = 0; round < 5; ++round) {
        if (round > 0) ASSERT_TRUE(SqliteService::open("acme")) << SqliteService::lastError;
        // Past the length at which the thread is asked for a checkpoint, then closed at once.
        commitPages(11);
        SqliteService::close();
        EXPECT_FALSE(fs::exists(file("-wal"))) << "round " << round;
    }
    ASSERT_TRUE(SqliteService::open("acme")) << SqliteService::lastError;
    auto rows = SqliteService::trySelectSqlSync("SELECT COUNT(*) AS [n] FROM [Blob_]");
    ASSERT_TRUE(rows.ok()) << rows.error();
    EXPECT_EQ(rows->front().integer("n"), 5 * 1100);
}

TEST_F(WalCheckpointerTest, AWorkerThreadsCommitsAreCopiedByItsOwnCheckpointThreadWhichEndsWithIt) {
    const uint64_t runs = WalCheckpointer::runCount();
    uint64_t workerRuns = 0;
    std::string error;
    // A worker opens the folder on connections of its own, and leaves it open at its end.
    std::thread worker([&] {
        if (!SqliteService::open("acme")) {
            error = SqliteService::lastError;
            return;
        }
        for (int i = 0; i < 11 && error.empty(); ++i) error = SqliteService::tryExecuteSqlSync(kHundredPages);
        WalCheckpointer::awaitIdle();
        workerRuns = WalCheckpointer::runCount();
    });
    worker.join();
    ASSERT_EQ(error, "");
    EXPECT_GT(workerRuns, 0u);
    EXPECT_EQ(WalCheckpointer::runCount(), runs) << "the window thread's checkpoint thread ran the worker's";
    auto rows = SqliteService::trySelectSqlSync("SELECT COUNT(*) AS [n] FROM [Blob_]");
    ASSERT_TRUE(rows.ok()) << rows.error();
    EXPECT_EQ(rows->front().integer("n"), 1100);
}

}  // namespace
}  // namespace neska
