#include "store/services/sqlite_allocator.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "base/tools/dyn_value.h"
#include "store/services/sqlite_service.h"
#include "support/folder_state.h"
#include "support/temp_dir.h"

namespace neska {
namespace {

// Before the engine's first use in this program, whichever test comes first.
const bool installed = SqliteAllocator::install();

// A text of n bytes that differs with its seed at every place.
std::string textOf(size_t n, size_t seed) {
    std::string s;
    s.reserve(n);
    for (size_t i = 0; i < n; ++i) s += static_cast<char>('a' + (i * 7 + seed) % 26);
    return s;
}

class SqliteAllocatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(installed) << "the engine was in use before the test program installed its allocator";
        ASSERT_TRUE(SqliteService::open("acme")) << SqliteService::lastError;
        ASSERT_EQ(SqliteService::tryExecuteSqlSync("CREATE TABLE [Text_] ([id] INTEGER PRIMARY KEY, [s] TEXT, "
                                                   "[owner] TEXT)"),
                  "");
    }
    void TearDown() override { SqliteService::close(); }

    test::SandboxHome home;
    test::FolderState state;
};

// Texts on either side of every size class and far past the largest, read back byte for byte three
// times (the second and third from blocks the first gave back), and joined into one text that grows
// through every class into the C library's own blocks.
TEST_F(SqliteAllocatorTest, TextsOfEverySizeComeBackWholeThroughTheKeptBlocks) {
    const std::vector<size_t> sizes{0,   1,   15,  16,  31,  32,  33,  63,  64,  65,   95,   96,   97,   127,  128,
                                    129, 191, 192, 193, 255, 256, 257, 383, 384, 385,  511,  512,  513,  1000, 5000,
                                    70000};
    std::string joined;
    for (size_t i = 0; i < sizes.size(); ++i) {
        const std::string text = textOf(sizes[i], i);
        ASSERT_EQ(SqliteService::tryExecuteSqlSync("INSERT INTO [Text_] ([id], [s], [owner]) VALUES (?, ?, 'main')",
                                                   {DynValue(static_cast<int64_t>(i + 1)), DynValue(text)}),
                  "");
        joined += (i ? "|" : "") + text;
    }
    for (int pass = 0; pass < 3; ++pass) {
        const Result<SqlRows> rows = SqliteService::trySelectSqlSync("SELECT [s] FROM [Text_] ORDER BY [id]");
        ASSERT_TRUE(rows.ok()) << rows.error();
        ASSERT_EQ(rows->size(), sizes.size());
        for (size_t i = 0; i < sizes.size(); ++i)
            ASSERT_EQ(rows->at(i).text("s"), textOf(sizes[i], i)) << "size " << sizes[i] << ", pass " << pass;
    }
    const Result<SqlRows> all =
        SqliteService::trySelectSqlSync("SELECT group_concat([s], '|') AS [all] FROM (SELECT [s] FROM [Text_] ORDER BY [id])");
    ASSERT_TRUE(all.ok()) << all.error();
    EXPECT_EQ(all->front().text("all"), joined);
    // The engine's blocks went through the lists, which keep no more than their length.
    EXPECT_GT(SqliteAllocator::keptOnThisThread(), 0u);
    EXPECT_LE(SqliteAllocator::keptOnThisThread(), 8 * SqliteAllocator::kKeptPerClass);
}

// Blocks made on one thread and released on another, and threads that end with their folder still
// open (its connections closed among the thread's last objects, after or before its lists are
// emptied): every row written stays, and the threads that remain go on allocating.
TEST_F(SqliteAllocatorTest, BlocksReleasedOnOtherThreadsAndThreadsThatEndLoseNothing) {
    constexpr int kThreads = 4;
    constexpr int kRows = 300;
    std::vector<char*> madeElsewhere(kThreads, nullptr);
    std::vector<std::string> errors(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &madeElsewhere, &errors] {
            if (!SqliteService::open("acme")) {
                errors[t] = SqliteService::lastError;
                return;
            }
            const std::string owner = "worker " + std::to_string(t);
            for (int i = 0; i < kRows && errors[t].empty(); ++i)
                errors[t] = SqliteService::tryExecuteSqlSync(
                    "INSERT INTO [Text_] ([s], [owner]) VALUES (?, ?)",
                    {DynValue(textOf(static_cast<size_t>(i * 3), static_cast<size_t>(t))), DynValue(owner)});
            const Result<SqlRows> back =
                SqliteService::trySelectSqlSync("SELECT count(*) AS [n] FROM [Text_] WHERE [owner] = ?", {DynValue(owner)});
            if (errors[t].empty() && (!back.ok() || back->front().integer("n") != kRows))
                errors[t] = back.ok() ? "rows missing" : back.error();
            madeElsewhere[t] = sqlite3_mprintf("%s", textOf(300, static_cast<size_t>(t)).c_str());
            // Half of them leave their folder open.
            if (t % 2 == 0) SqliteService::close();
        });
    }
    for (std::thread& th : threads) th.join();
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(errors[t], "") << "thread " << t;
        ASSERT_NE(madeElsewhere[t], nullptr);
        EXPECT_EQ(std::string(madeElsewhere[t]), textOf(300, static_cast<size_t>(t)));
        sqlite3_free(madeElsewhere[t]);
    }
    const Result<SqlRows> rows =
        SqliteService::trySelectSqlSync("SELECT [owner], count(*) AS [n], sum(length([s])) AS [bytes] FROM [Text_] "
                                        "GROUP BY [owner] ORDER BY [owner]");
    ASSERT_TRUE(rows.ok()) << rows.error();
    ASSERT_EQ(rows->size(), static_cast<size_t>(kThreads));
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(rows->at(static_cast<size_t>(t)).text("owner"), "worker " + std::to_string(t));
        EXPECT_EQ(rows->at(static_cast<size_t>(t)).integer("n"), kRows);
        EXPECT_EQ(rows->at(static_cast<size_t>(t)).integer("bytes"), 3 * kRows * (kRows - 1) / 2);
    }
}

}  // namespace
}  // namespace neska
