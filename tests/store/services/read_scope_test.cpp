#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "base/services/file_tools.h"
#include "store/services/sqlite_service.h"
#include "store/services/wal_checkpointer.h"
#include "support/folder_state.h"
#include "support/temp_dir.h"

namespace neska {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ReadScope = SqliteService::ReadScope;

// The folder "acme" open on this thread with a table of its own, the scopes' bound measured on a
// clock the test moves, and another connection to the same main file that commits beside it (as a
// background job's would).
class ReadScopeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(SqliteService::open("acme")) << SqliteService::lastError;
        ReadScope::setClockForTest([this] { return start_ + elapsed_; });
        ASSERT_EQ(SqliteService::tryExecuteSqlSync(
                      "CREATE TABLE [Scratch] ([id] INTEGER PRIMARY KEY, [value] INTEGER, [pad] BLOB)"),
                  "");
        other_.emplace((FileTools::getDbDir("acme") / "acme.db").string(), SQLite::OPEN_READWRITE);
    }
    void TearDown() override {
        other_.reset();
        ReadScope::setClockForTest(nullptr);
        SqliteService::close();
    }

    // The highest value as this thread's connection reads it.
    int64_t highest() {
        const Result<SqlRows> rows = SqliteService::trySelectSqlSync("SELECT max([value]) AS [v] FROM [Scratch]", {});
        EXPECT_TRUE(rows.ok()) << rows.error();
        return rows.ok() && !rows->empty() ? rows->front().integer("v") : -1;
    }
    // Committed by the other connection.
    void commit(int64_t value) {
        other_->exec("INSERT INTO [Scratch] ([value]) VALUES (" + std::to_string(value) + ")");
    }
    // The number of the other connection's last commit, as this thread's connection reads it (row 0).
    int64_t commitSeen() {
        const Result<SqlRows> rows = SqliteService::trySelectSqlSync("SELECT [value] FROM [Scratch] WHERE [id] = ?", {int64_t{0}});
        EXPECT_TRUE(rows.ok()) << rows.error();
        return rows.ok() && !rows->empty() ? rows->front().integer("value") : -1;
    }
    int64_t highestOfTheOther() { return other_->execAndGet("SELECT max([value]) FROM [Scratch]").getInt64(); }
    static bool holds() { return ReadScope::holdsReadTransaction(); }

    const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    std::chrono::milliseconds elapsed_{0};
    test::SandboxHome home_;
    test::FolderState state_;
    std::optional<SQLite::Database> other_;
};

// The reads of one piece of work answer from one snapshot for up to the bound; the first read after
// it sees what was committed meanwhile, and so does the next piece of work. Outside a scope nothing
// is held.
TEST_F(ReadScopeTest, APieceOfWorkReadsOneSnapshotAndTheNextSeesWhatWasCommittedMeanwhile) {
    commit(1);
    EXPECT_EQ(highest(), 1);
    EXPECT_FALSE(holds());
    {
        ReadScope scope;
        EXPECT_EQ(highest(), 1);
        EXPECT_TRUE(holds());
        commit(2);
        {
            ReadScope inner;  // an inner scope joins the outer one and leaves its transaction open
            elapsed_ += ReadScope::kBound - 1ms;
            EXPECT_EQ(highest(), 1);
        }
        EXPECT_TRUE(holds());
        EXPECT_EQ(highest(), 1);
        elapsed_ += 1ms;
        // The bound passed: this read, and those of as long again, run each on its own.
        EXPECT_EQ(highest(), 2);
        EXPECT_FALSE(holds());
        commit(3);
        elapsed_ += ReadScope::kBound - 1ms;
        EXPECT_EQ(highest(), 3);
        EXPECT_FALSE(holds());
        elapsed_ += 1ms;
        EXPECT_EQ(highest(), 3);
        EXPECT_TRUE(holds());
    }
    EXPECT_FALSE(holds());
    commit(4);
    {
        ReadScope scope;
        EXPECT_EQ(highest(), 4);
        EXPECT_TRUE(holds());
    }
    commit(5);
    {
        ReadScope scope;
        EXPECT_EQ(highest(), 5);
    }
    EXPECT_FALSE(holds());
}

// Any other statement ends the read transaction before it runs: a write is committed at once,
// a transaction of the store's begins as it would without a scope (and is not taken for one to
// join), a statement that is not a plain read runs on its own; the reads after them take a new
// snapshot. A wait ends it too, and lets the scope go: the thread no longer counts it, and the
// reads after the wait run each on its own, as outside a scope.
TEST_F(ReadScopeTest, AnyOtherStatementOrAWaitEndsTheReadTransactionFirst) {
    ReadScope scope;
    const struct {
        const char* what;
        std::function<void()> run;
        int64_t committed;
        bool letsGo = false;
    } cases[] = {
        {"a write",
         [] { EXPECT_EQ(SqliteService::tryExecuteSqlSync("INSERT INTO [Scratch] ([value]) VALUES (?)", {int64_t{7}}), ""); }, 7},
        {"a transaction",
         [] {
             EXPECT_EQ(SqliteService::runInTransaction([] {
                           return SqliteService::tryExecuteSqlSync("INSERT INTO [Scratch] ([value]) VALUES (?)", {int64_t{8}});
                       }),
                       "");
         },
         8},
        {"a folder transaction",
         [] {
             EXPECT_EQ(SqliteService::runInFolderTransaction([] {
                           return SqliteService::tryExecuteSqlSync("INSERT INTO [Scratch] ([value]) VALUES (?)", {int64_t{9}});
                       }),
                       "");
         },
         9},
        {"a pragma",
         [] { EXPECT_TRUE(SqliteService::trySelectSqlSync("PRAGMA user_version").ok()); }, 9},
        {"a wait",
         [] {
#ifndef NDEBUG
             // Outside its scope: the wait of a piece of work that ended.
             EXPECT_THROW(ReadScope::beforeWait("a test's wait"), std::logic_error);
#else
             ReadScope::beforeWait("a test's wait");
#endif
         },
         9, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        highest();
        ASSERT_TRUE(holds());
        c.run();
        EXPECT_FALSE(holds());
        EXPECT_EQ(highestOfTheOther(), c.committed);
        EXPECT_EQ(highest(), c.committed);
        EXPECT_EQ(holds(), !c.letsGo);
        EXPECT_EQ(ReadScope::isOpen(), !c.letsGo);
    }
    // A scope opened after the wait holds its reads again, and its end ends them.
    {
        ReadScope next;
        commit(10);
        EXPECT_EQ(highest(), 10);
        EXPECT_TRUE(holds());
    }
    EXPECT_FALSE(holds());
}

// Scopes let go at a wait, and those inside them, change nothing at their end, whichever of them
// and of the scopes opened after the wait ends first (a flow's frame ends after other work ran on
// its thread); the thread counts only the scopes opened since. The window's idling lets go the
// same way.
TEST_F(ReadScopeTest, ScopesLetGoAtAWaitEndWithoutTouchingTheScopesOpenedSince) {
    auto wait = [] {
#ifndef NDEBUG
        EXPECT_THROW(ReadScope::beforeWait("a test's wait"), std::logic_error);
#else
        ReadScope::beforeWait("a test's wait");
#endif
    };
    for (const bool atIdle : {false, true}) {
        SCOPED_TRACE(atIdle ? "at idle" : "at a wait");
        const int64_t v = atIdle ? 30 : 20;
        auto outer = std::make_optional<ReadScope>();
        auto inner = std::make_optional<ReadScope>();
        highest();
        ASSERT_TRUE(holds());
        if (atIdle) ReadScope::atIdle();
        else wait();
        EXPECT_FALSE(ReadScope::isOpen());
        EXPECT_FALSE(holds());
        commit(v);
        EXPECT_EQ(highest(), v);
        EXPECT_FALSE(holds());
        {
            // Other work of the thread meanwhile, with its scope, nested or not.
            ReadScope other;
            EXPECT_TRUE(ReadScope::isOpen());
            EXPECT_EQ(highest(), v);
            EXPECT_TRUE(holds());
            outer.reset();  // the flow's frame ends inside the other work: its scopes change nothing
            EXPECT_TRUE(ReadScope::isOpen());
            commit(v + 1);
            EXPECT_EQ(highest(), v);
            EXPECT_TRUE(holds());
        }
        EXPECT_FALSE(ReadScope::isOpen());
        EXPECT_FALSE(holds());
        ReadScope later;
        inner.reset();
        EXPECT_TRUE(ReadScope::isOpen());
        EXPECT_EQ(highest(), v + 1);
        EXPECT_TRUE(holds());
        // The idling lets go of that one too; then a wait finds no scope open, nothing to catch.
        ReadScope::atIdle();
        EXPECT_FALSE(holds());
        EXPECT_FALSE(ReadScope::isOpen());
        EXPECT_NO_THROW(ReadScope::beforeWait("a test's wait"));
        EXPECT_EQ(highest(), v + 1);
        EXPECT_FALSE(holds());
    }
}

// An hour of a window's pieces of work (most shorter than the bound, some longer, some back to
// back) beside another connection that writes in bursts, on a simulated clock: every read sees
// each commit made at least the bound before it, a piece of work sees at its first read every
// commit made before it, and the write-ahead log, checkpointed whenever it reaches its checkpoint
// size, never stays at or past that size for longer than the bound while the other connection
// writes (as long as it is: the next commits after the bound start it again).
TEST_F(ReadScopeTest, AnHourOfReadsAndWritesNeverHoldsTheLogOrACommitBackLongerThanTheBound) {
    constexpr auto tick = 10ms;
    constexpr int kRows = 500;
    constexpr int kRowsPerCommit = 2;
    for (int id = 0; id <= kRows; ++id)
        other_->exec("INSERT INTO [Scratch] ([id], [value], [pad]) VALUES (" + std::to_string(id) + ", 0, zeroblob(3000))");
    sqlite3* writer = other_->getHandle();
    sqlite3_exec(writer, "PRAGMA synchronous = OFF", nullptr, nullptr, nullptr);

    // The other connection's log after each of its commits, checkpointed as the engine does from
    // the checkpoint size on.
    struct Log {
        int frames = 0;
    } log;
    sqlite3_wal_hook(
        writer,
        [](void* into, sqlite3* db, const char* schema, int frames) {
            static_cast<Log*>(into)->frames = frames;
            if (frames >= WalCheckpointer::kFrames)
                sqlite3_wal_checkpoint_v2(db, schema, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
            return SQLITE_OK;
        },
        &log);

    SQLite::Statement update(*other_, "UPDATE [Scratch] SET [value] = ?, [pad] = zeroblob(3000) WHERE [id] = ?");
    std::vector<std::chrono::milliseconds> committedAt{0ms};  // the commit numbered n at [n]
    std::mt19937 random(20270101);
    auto draw = [&random](int low, int high) { return low + static_cast<int>(random() % (high - low + 1)); };

    std::optional<ReadScope> work;
    int workTicks = 0, idleTicks = 0, burstTicks = 0, pauseTicks = 0;
    std::optional<std::chrono::milliseconds> pastSizeSince;
    std::chrono::milliseconds longestPastSize{0};
    int checkpointsDue = 0, reads = 0;
    for (elapsed_ = 0ms; elapsed_ < 1h; elapsed_ += tick) {
        // The other connection: bursts of 1 to 20 s of a commit a tick, pauses of 0 to 40 s.
        if (burstTicks == 0 && pauseTicks == 0) {
            burstTicks = draw(100, 2000);
            pauseTicks = draw(0, 4000);
        }
        if (burstTicks > 0) {
            --burstTicks;
            const int64_t n = static_cast<int64_t>(committedAt.size());
            other_->exec("BEGIN");
            for (int r = 0; r < kRowsPerCommit; ++r) {
                update.bind(1, n);
                update.bind(2, static_cast<int64_t>(1 + (n * kRowsPerCommit + r) % kRows));
                update.exec();
                update.reset();
            }
            update.bind(1, n);
            update.bind(2, int64_t{0});
            update.exec();
            update.reset();
            other_->exec("COMMIT");
            committedAt.push_back(elapsed_);
            if (log.frames >= WalCheckpointer::kFrames) {
                ++checkpointsDue;
                if (!pastSizeSince) pastSizeSince = elapsed_;
                longestPastSize = std::max(longestPastSize, elapsed_ - *pastSizeSince);
                ASSERT_LE(elapsed_ - *pastSizeSince, ReadScope::kBound + 2 * tick) << "at " << elapsed_.count() << " ms";
            } else {
                pastSizeSince.reset();
            }
        } else {
            --pauseTicks;
            // The log does not grow while nothing is written.
            pastSizeSince.reset();
        }

        // The window: pieces of work of 1 to 40 ticks (a tenth of them up to 150), reading at each
        // tick, apart by 0 to 30 ticks (a third of them back to back).
        if (!work && idleTicks == 0) {
            work.emplace();
            workTicks = draw(0, 9) == 0 ? draw(40, 150) : draw(1, 40);
            const int64_t seen = commitSeen();
            ASSERT_EQ(seen, static_cast<int64_t>(committedAt.size()) - 1) << "at " << elapsed_.count() << " ms";
            ++reads;
        } else if (work) {
            const int64_t seen = commitSeen();
            ++reads;
            // Every commit made at least the bound ago is seen.
            int64_t due = static_cast<int64_t>(committedAt.size()) - 1;
            while (due > 0 && committedAt[static_cast<size_t>(due)] > elapsed_ - ReadScope::kBound) --due;
            ASSERT_GE(seen, due) << "at " << elapsed_.count() << " ms";
        } else {
            --idleTicks;
        }
        if (work && --workTicks <= 0) {
            work.reset();
            idleTicks = draw(0, 2) == 0 ? 0 : draw(0, 30);
        }
    }
    // The hour met the cases it is about.
    EXPECT_GT(checkpointsDue, 500);
    EXPECT_GT(reads, 100000);
    EXPECT_GT(longestPastSize, 0ms);
}

}  // namespace
}  // namespace neska
