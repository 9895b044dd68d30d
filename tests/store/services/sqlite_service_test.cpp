/*
 * Runs the SQLite engine on real folder files: opening and upgrading a folder, statements with
 * values copied or read in place, retries at a lock, and transactions with the actions that follow
 * them. Connections belong to the thread that opened them, so the tests use other threads or raw
 * connections to stand in the way of a lock. The upgrade tests share one path: open, undo part of
 * the schema, store a lower schema version, close, open again and look. Hooks before each attempt
 * and at each pause count the retries and replace real waiting.
 */
#include "store/services/sqlite_service.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "base/services/file_tools.h"
#include "base/services/log_service.h"
#include "base/services/session_service.h"
#include "base/tools/string_tools.h"
#include "logic/services/settings_service.h"
#include "model/dictionary/tables/tables.h"
#include "store/dao_sqlite/sqlite_schema.h"
#include "support/folder_state.h"
#include "support/must.h"
#include "support/temp_dir.h"

namespace neska {
namespace {

namespace fs = std::filesystem;

// Reads the names from the file's own catalogue, main or local, leaving out those the engine makes
// for itself, such as its automatic indexes. A read that fails gives an empty set, the same as a
// file with no such objects.
std::set<std::string> namesOf(const std::string& type, bool isLocal) {
    std::set<std::string> out;
    auto rows = SqliteService::trySelectSqlSync(
        "SELECT name FROM sqlite_master WHERE type = ? AND name NOT LIKE 'sqlite_%'", {type}, isLocal);
    if (rows.ok())
        for (const auto& r : rows.value()) out.insert(r.text("name"));
    return out;
}

// The members are built in the order written and destroyed in reverse, so state comes after home
// and goes before it.
class SqliteServiceTest : public ::testing::Test {
protected:
    fs::path dbDir(const std::string& name) { return FileTools::getDbDir(name); }
    // Reads the day's log from disk at each call, so a test sees what was written up to that
    // moment. A file that cannot be opened gives an empty text.
    std::string log() {
        std::ifstream in(LogService::dailyLogFilePath());
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Moves on by one character after each hit, so overlapping hits count too: "aa" is found twice
    // in "aaa".
    static size_t count(const std::string& text, const std::string& part) {
        size_t n = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
        return n;
    }

    test::SandboxHome home;
    test::FolderState state;
};

// Holds the write lock of a folder's main database from another thread (with its own
// connections) until released.
class LockHolder {
public:
    // The constructor returns only once the other thread has run its BEGIN, so a test that goes on
    // from here meets the lock at its first write.
    explicit LockHolder(const std::string& dbName) {
        thread_ = std::thread([this, dbName] {
            SqliteService::open(dbName);
            // IMMEDIATE takes the write lock at once; a plain BEGIN would wait for the first
            // write. The check does not stop the thread, so held_ is set even after a failure and
            // the constructor cannot hang.
            EXPECT_EQ(SqliteService::tryExecuteSqlSync("BEGIN IMMEDIATE"), "");
            std::unique_lock lock(m_);
            held_ = true;
            cv_.notify_all();
            cv_.wait(lock, [this] { return release_; });
            // The mutex has to be free before the guard below takes it again on the same thread,
            // or the thread would block on itself.
            lock.unlock();
            EXPECT_EQ(SqliteService::tryExecuteSqlSync("COMMIT"), "");
            SqliteService::close();
            std::lock_guard guard(m_);
            // Set after the commit and the close, so whoever waits in release() goes on only when
            // the lock and this thread's connections are gone.
            done_ = true;
            cv_.notify_all();
        });
        std::unique_lock lock(m_);
        cv_.wait(lock, [this] { return held_; });
    }
    // Commits and waits until the holder has let go; again is harmless.
    void release() {
        // Can be called from the hook that runs before an attempt: it blocks there until the
        // holder has committed, so the attempt that follows finds the lock free. Once done_ is
        // set, a second call passes straight through the wait.
        std::unique_lock lock(m_);
        release_ = true;
        cv_.notify_all();
        cv_.wait(lock, [this] { return done_; });
    }
    ~LockHolder() {
        // Without the release the thread would wait on and the join would never return; a test
        // that stops early still ends through here.
        release();
        thread_.join();
    }

private:
    // Started in the constructor's body and not in its initialiser list, because the thread uses
    // the mutex, the condition and the flags, which are declared after it.
    std::thread thread_;
    std::mutex m_;
    std::condition_variable cv_;
    bool held_ = false, release_ = false, done_ = false;
};

TEST_F(SqliteServiceTest, FirstOpenCreatesBothFilesWithTheirTablesIndexesAndSettings) {
    ASSERT_TRUE(SqliteService::open("acme")) << SqliteService::lastError;
    EXPECT_TRUE(SqliteService::isOpen());
    EXPECT_TRUE(SqliteService::isDbReady());
    EXPECT_EQ(SqliteService::lastError, "");
    EXPECT_TRUE(fs::exists(dbDir("acme") / "acme.db"));
    EXPECT_TRUE(fs::exists(dbDir("acme") / "acme-local.db"));

    // The expected names are derived from the table definitions: one without an apiName belongs to
    // the local file, the others to the main one. A table with a text index adds six names to the
    // main set, the index itself and its five helper tables.
    std::set<std::string> mainTables, localTables;
    Tables tables;
    for (const auto& t : tables.tables()) {
        (t->apiName.empty() ? localTables : mainTables).insert(t->name);
        // Its text index, with the tables FTS5 keeps it in.
        if (const std::optional<SqliteSchema::TextIndex> index = SqliteSchema::textIndex(t->name))
            for (const char* suffix : {"", "_config", "_content", "_data", "_docsize", "_idx"})
                mainTables.insert(index->name + suffix);
    }
    // The expected set is built by the same functions the store may use, so two known text indexes
    // are checked by name; otherwise a textIndex() that answers nothing could go unnoticed.
    EXPECT_TRUE(mainTables.count("fts_item") && mainTables.count("fts_doc"));
    EXPECT_EQ(namesOf("table", false), mainTables);
    EXPECT_EQ(namesOf("table", true), localTables);

    // Indexed at once, not at the next open.
    const auto indexes = namesOf("index", false);
    for (const char* i : {"idx_lookupcode_externalintid", "idx_lookupcode_lookupcodeid", "idx_lookupcode_sysuid",
                          "idx_lookupcode_lookuptableid_code"})
        EXPECT_TRUE(indexes.count(i)) << i;
    // The local file's indexes: the status indicator's ask for a running synchronisation, the
    // runs newest first, the ordering records replaced item by item and paged in the review's order.
    EXPECT_EQ(namesOf("index", true), (std::set<std::string>{"idx_Synchronization_running", "idx_Synchronization_start",
                                                             "idx_itemorder_item_id", "idx_itemorder_to_order"}));

    // The default handed in differs from the expected value, here 0 against 14 and below true
    // against false, so a setting that was never saved cannot pass for a saved one.
    EXPECT_EQ(SettingsService::getSettingIsolateSync("sqlite_schema_version", DynValue(0)), DynValue(14));
    EXPECT_EQ(SettingsService::getSettingIsolateSync("sqlite_create_index", DynValue(true)), DynValue(false));
    // The version answered here is not the schema version: it is "0" while the setting above is
    // 14.
    EXPECT_EQ(SqliteService::getVersion(), "0");
}

TEST_F(SqliteServiceTest, OpeningTheOpenFolderAgainRunsNothing) {
    ASSERT_TRUE(SqliteService::open("acme"));
    int statements = 0;
    // Installed after the first open, so it counts only what the second one runs. The later
    // upgrade tests close the folder first for this reason: an open of the open folder would do
    // nothing.
    SqliteService::setBeforeAttemptForTest([&](int) { ++statements; });
    EXPECT_TRUE(SqliteService::open("acme"));
    EXPECT_EQ(statements, 0);
}

TEST_F(SqliteServiceTest, IndexesWaitForAnOpenAfterTheInitialImport) {
    // Stands in for an import under way. The open then leaves the main file without indexes and
    // notes in sqlite_create_index that they are still owed.
    SqliteService::setInitialImportCheck([] { return true; });
    ASSERT_TRUE(SqliteService::open("acme"));
    EXPECT_TRUE(namesOf("index", false).empty());
    // The default is false, so true can only come from the saved setting that the later open acts
    // on.
    EXPECT_EQ(SettingsService::getSettingIsolateSync("sqlite_create_index", DynValue(false)), DynValue(true));

    // Still importing: nothing changes.
    SqliteService::close();
    ASSERT_TRUE(SqliteService::open("acme"));
    EXPECT_TRUE(namesOf("index", false).empty());

    // Takes the check away before the folder is opened again; that open finds the note, makes the
    // indexes and puts the setting back to false.
    SqliteService::setInitialImportCheck(nullptr);
    SqliteService::close();
    ASSERT_TRUE(SqliteService::open("acme"));
    EXPECT_TRUE(namesOf("index", false).count("idx_lookupcode_externalintid"));
    EXPECT_EQ(SettingsService::getSettingIsolateSync("sqlite_create_index", DynValue(true)), DynValue(false));
}

TEST_F(SqliteServiceTest, AFolderOfAnOlderGenerationGetsTheNewIndexesAtItsNextOpen) {
    ASSERT_TRUE(SqliteService::open("acme"));
    // Together with the lowered version below this imitates an older folder. With the version left
    // at 14 the index might simply stay missing, as the columns do in the test of the missing
    // columns.
    ASSERT_EQ(SqliteService::tryExecuteSqlSync("DROP INDEX [idx_inventory_itemid_colorid_warehousecode_batchserialnumber]"),
              "");
    // Saved while the folder is still open, since the setting is kept with the folder. The next
    // open reads 1, brings the schema up and stores 14.
    ASSERT_EQ(SettingsService::saveSettingIsolateSync("sqlite_schema_version", DynValue(1)), "");
    SqliteService::close();
    ASSERT_TRUE(SqliteService::open("acme"));
    EXPECT_TRUE(namesOf("index", false).count("idx_inventory_itemid_colorid_warehousecode_batchserialnumber"));
    EXPECT_EQ(SettingsService::getSettingIsolateSync("sqlite_schema_version", DynValue(0)), DynValue(14));
}

TEST_F(SqliteServiceTest, AFolderOfAnOlderGenerationGetsTheIndexesOfTheOpenOrderRowsAndThePeppolLists) {
    const char* index = "idx_docrow_itemid_journaltype_colorid_qty_dlv_partial";
    ASSERT_TRUE(SqliteService::open("acme"));
    const char* peppol = "idx_doc_istosendtopeppol_peppoltechnicalstatus_date";
    const char* reportRows = "idx_docrow_journalid_date_deleted_itemid";
    // Made sure of before the drop, so that finding the name after the second open is the work of
    // the upgrade.
    ASSERT_TRUE(namesOf("index", false).count(index));
    ASSERT_EQ(SqliteService::tryExecuteSqlSync(std::string("DROP INDEX [") + index + "]"), "");
    ASSERT_EQ(SqliteService::tryExecuteSqlSync(std::string("DROP INDEX [") + peppol + "]"), "");
    ASSERT_EQ(SqliteService::tryExecuteSqlSync(std::string("DROP INDEX [") + reportRows + "]"), "");
    // One lowered version covers all three indexes: an open from 6 has to pass through each later
    // step, whichever of them adds which index.
    ASSERT_EQ(SettingsService::saveSettingIsolateSync("sqlite_schema_version", DynValue(6)), "");
    SqliteService::close();
    ASSERT_TRUE(SqliteService::open("acme"));
    EXPECT_TRUE(namesOf("index", false).count(index));
    EXPECT_TRUE(namesOf("index", false).count(peppol));
    EXPECT_TRUE(namesOf("index", false).count(reportRows));
    // Partial, not unique: it only narrows the reads of the open rows.
    SqlRows sql = test::must(SqliteService::trySelectSqlSync("SELECT [sql] FROM sqlite_master WHERE [name] = ?", {index}));
    ASSERT_EQ(sql.size(), 1u);
    // A search from position 0 only succeeds at the very start of the text, so "CREATE UNIQUE
    // INDEX" would fail here.
    EXPECT_EQ(sql[0].text("sql").rfind("CREATE INDEX", 0), 0u) << sql[0].text("sql");
    // The condition is compared as text, because SQLite uses a partial index only for a query
    // whose own conditions imply it; a changed wording has to be matched by the reads of the open
    // rows.
    EXPECT_NE(sql[0].text("sql").find("WHERE IFNULL([status], '') = '' AND [deleted] = 0"), std::string::npos);
    EXPECT_EQ(SettingsService::getSettingIsolateSync("sqlite_schema_version", DynValue(0)), DynValue(14));
}

TEST_F(SqliteServiceTest, AFolderOfTheLastGenerationGetsTheIndexesOfTheColourAgentAndDocumentListsAtItsNextOpen) {
    ASSERT_TRUE(SqliteService::open("acme"));
    // The three come back together when the folder goes from 12 to 14. Each is checked for and
    // dropped in turn below, so the second open has all of them to make.
    const std::vector<std::string> added{"idx_color_colorgridid_colorid_id", "idx_agentpos_displayorder_agentcode_id",
                                         "idx_doc_date_id_deleted"};
    for (const std::string& index : added) {
        ASSERT_TRUE(namesOf("index", false).count(index)) << index;
        ASSERT_EQ(SqliteService::tryExecuteSqlSync("DROP INDEX [" + index + "]"), "");
    }
    // The one the documents' index replaces, as an older folder has it.
    ASSERT_FALSE(namesOf("index", false).count("idx_doc_date"));
    // Made by hand, as a new folder does not have it. The upgrade must drop it as well as add its
    // replacement, or each write to Doc would keep two indexes on the date.
    ASSERT_EQ(SqliteService::tryExecuteSqlSync("CREATE INDEX [idx_doc_date] ON [Doc] ([date])"), "");
    ASSERT_EQ(SettingsService::saveSettingIsolateSync("sqlite_schema_version", DynValue(12)), "");
    SqliteService::close();
    ASSERT_TRUE(SqliteService::open("acme"));
    for (const std::string& index : added) EXPECT_TRUE(namesOf("index", false).count(index)) << index;
    EXPECT_FALSE(namesOf("index", false).count("idx_doc_date"));
    EXPECT_EQ(SettingsService::getSettingIsolateSync("sqlite_schema_version", DynValue(0)), DynValue(14));
    // The lists read them in their order.
    for (const char* list : {"SELECT * FROM [Color] WHERE [colorGridId] = 'G' AND [deleted] = 0 "
                             "ORDER BY [colorId] ASC, [id] ASC",
                             "SELECT * FROM [AgentPos] WHERE [deleted] = 0 AND [agentCode] != '' "
                             "ORDER BY [displayOrder] ASC, [agentCode] ASC, [id] ASC",
                             "SELECT * FROM [Doc] WHERE [deleted] = 0 ORDER BY [date] DESC, [id] DESC LIMIT 20"}) {
        // Gathers the detail of each step of the plan into one text, which is also printed if the
        // check below fails.
        std::string plan;
        for (const SqlRow& r : test::must(SqliteService::trySelectSqlSync(std::string("EXPLAIN QUERY PLAN ") + list)))
            plan += r.text("detail") + "\n";
        // SQLite writes "USE TEMP B-TREE" in its plan when it has to sort the rows itself. Its
        // absence shows that the rows already come in the order asked for, so the LIMIT of the
        // documents' list can stop after 20 rows without sorting the whole table.
        EXPECT_EQ(plan.find("TEMP B-TREE"), std::string::npos) << list << "\n" << plan;
    }
}

TEST_F(SqliteServiceTest, AFolderOfTheLastGenerationGetsTheIndexOfADocumentsLiveRowsAtItsNextOpen) {
    ASSERT_TRUE(SqliteService::open("acme"));
    const char* index = "idx_docrow_doc_id_deleted_roworder";
    const char* replaced = "idx_docrow_doc_id_roworder";
    // A new folder has the index with the deleted column and not the shorter one. Both facts are
    // fixed first, so the swap made below is a real step back and the open from 13 has something
    // to undo.
    ASSERT_TRUE(namesOf("index", false).count(index));
    ASSERT_FALSE(namesOf("index", false).count(replaced));
    // As a folder of the generation before has them.
    ASSERT_EQ(SqliteService::tryExecuteSqlSync(std::string("DROP INDEX [") + index + "]"), "");
    ASSERT_EQ(SqliteService::tryExecuteSqlSync(std::string("CREATE INDEX [") + replaced +
                                               "] ON [DocRow] ([doc_id], [rowOrder])"),
              "");
    // 13 is one below the current 14, so the open that follows runs the last step alone.
    ASSERT_EQ(SettingsService::saveSettingIsolateSync("sqlite_schema_version", DynValue(13)), "");
    SqliteService::close();
    ASSERT_TRUE(SqliteService::open("acme"));
    EXPECT_TRUE(namesOf("index", false).count(index));
    EXPECT_FALSE(namesOf("index", false).count(replaced));
    EXPECT_EQ(SettingsService::getSettingIsolateSync("sqlite_schema_version", DynValue(0)), DynValue(14));
}

TEST_F(SqliteServiceTest, AFolderOfAnOlderGenerationGetsTheMissingColumnsWithTheirDefaults) {
    ASSERT_TRUE(SqliteService::open("acme"));
    // The row is there before the columns are dropped, so the test covers columns added to
    // existing rows and not only to an empty table.
    ASSERT_EQ(SqliteService::tryExecuteSqlSync("INSERT INTO [DocRow] ([docRowId], [qty]) VALUES ('R1', 2.5)"), "");
    ASSERT_EQ(SqliteService::tryExecuteSqlSync("ALTER TABLE [DocRow] DROP COLUMN [isStockApplied]"), "");
    ASSERT_EQ(SqliteService::tryExecuteSqlSync("ALTER TABLE [DocRow] DROP COLUMN [warehouseCodeTo]"), "");
    auto columnsOfDocRow = [] {
        std::set<std::string> names;
        for (const SqlRow& r : test::must(SqliteService::trySelectSqlSync("PRAGMA table_info([DocRow])")))
            names.insert(r.text("name"));
        return names;
    };
    // Shows that the drop took effect; without this the checks after the upgrade would prove
    // nothing.
    ASSERT_FALSE(columnsOfDocRow().count("isStockApplied"));

    // The same generation: nothing is added.
    SqliteService::close();
    // The stored version is still 14, so the open does not compare the columns and the dropped one
    // stays missing. Whoever adds a column has to raise the version for older folders to get it.
    ASSERT_TRUE(SqliteService::open("acme"));
    EXPECT_FALSE(columnsOfDocRow().count("isStockApplied"));

    // From 4 the open does add them. The row R1 then reads 0 and an empty text in the new columns
    // and keeps its own quantity of 2.5.
    ASSERT_EQ(SettingsService::saveSettingIsolateSync("sqlite_schema_version", DynValue(4)), "");
    SqliteService::close();
    ASSERT_TRUE(SqliteService::open("acme"));
    const auto names = columnsOfDocRow();
    EXPECT_TRUE(names.count("isStockApplied"));
    EXPECT_TRUE(names.count("warehouseCodeTo"));
    SqlRows rows = test::must(SqliteService::trySelectSqlSync(
        "SELECT [qty], [isStockApplied], [warehouseCodeTo] FROM [DocRow] WHERE [docRowId] = 'R1'"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].real("qty"), 2.5);
    EXPECT_EQ(rows[0].integer("isStockApplied"), 0);
    EXPECT_EQ(rows[0].text("warehouseCodeTo"), "");
    EXPECT_EQ(SettingsService::getSettingIsolateSync("sqlite_schema_version", DynValue(0)), DynValue(14));
}

TEST_F(SqliteServiceTest, BothConnectionsUseTheWriteAheadLog) {
    ASSERT_TRUE(SqliteService::open("acme"));
    // Both files are asked, because synchronous and journal_size_limit hold for one connection and
    // have to be set on each; the journal mode alone is remembered in the file.
    for (bool isLocal : {false, true}) {
        auto mode = SqliteService::trySelectSqlSync("PRAGMA journal_mode", {}, isLocal);
        auto sync = SqliteService::trySelectSqlSync("PRAGMA synchronous", {}, isLocal);
        auto limit = SqliteService::trySelectSqlSync("PRAGMA journal_size_limit", {}, isLocal);
        ASSERT_TRUE(mode.ok() && sync.ok() && limit.ok());
        EXPECT_EQ(mode->front().at(0).asString(), "wal");
        EXPECT_EQ(sync->front().at(0).asInt(), 1);  // NORMAL
        // SQLite takes this limit in bytes: a log that has grown past it is cut back to it once it
        // is reset.
        EXPECT_EQ(limit->front().at(0).asInt(), 6144000);
    }
}

TEST_F(SqliteServiceTest, AMissingLocalFileIsMadeAgainAndTheMainFileKept) {
    ASSERT_TRUE(SqliteService::open("acme"));
    ASSERT_EQ(SqliteService::tryExecuteSqlSync("INSERT INTO [Color] ([colorId]) VALUES (?)", {"red"}), "");
    SqliteService::close();
    // The log and the shared-memory file go with it, since leftovers of the old database beside a
    // new one would not be the case under test. Each removal is harmless if the close has already
    // deleted that file.
    for (const char* f : {"acme-local.db", "acme-local.db-wal", "acme-local.db-shm"}) fs::remove(dbDir("acme") / f);

    ASSERT_TRUE(SqliteService::open("acme"));
    // The local tables are back although the main file was not new, so the open decides for each
    // file apart whether to make its tables.
    EXPECT_EQ(namesOf("table", true).count("ItemOrder"), 1u);
    auto rows = SqliteService::trySelectSqlSync("SELECT [colorId] FROM [Color]");
    ASSERT_TRUE(rows.ok()) << rows.error();
    ASSERT_EQ(rows->size(), 1u);
    EXPECT_EQ(rows->front().text("colorId"), "red");
}

TEST_F(SqliteServiceTest, AFailedOpenSaysWhyLeavesTheEngineClosedAndTheNextOpenStartsAfresh) {
    // The local file cannot be opened: the main file has been created, but not its tables.
    fs::create_directories(dbDir("acme") / "acme-local.db");
    // A directory at the file's path makes SQLite unable to open it, on every platform and
    // whatever the rights of the user.
    EXPECT_FALSE(SqliteService::open("acme"));
    EXPECT_FALSE(SqliteService::isOpen());
    EXPECT_FALSE(SqliteService::isDbReady());
    // Only the beginning is compared, as the reason behind it is the engine's own text.
    EXPECT_EQ(SqliteService::lastError.rfind("Error SqliteService.open('acme') : ", 0), 0u) << SqliteService::lastError;

    // The directory is empty, so a plain remove takes it away and the path is free for a file.
    fs::remove(dbDir("acme") / "acme-local.db");
    ASSERT_TRUE(SqliteService::open("acme")) << SqliteService::lastError;
    // The main file was left behind without tables by the failed open. The second open must notice
    // that and make them, not take the file's existence for a finished folder.
    EXPECT_TRUE(namesOf("table", false).count("LookupCode"));
    EXPECT_EQ(SqliteService::lastError, "");
}

// Keeps one file of a folder from every other connection, readers too, from a raw connection
// on another thread: in the write-ahead log an exclusive locking mode holds the lock of its first
// write until the connection closes, after heldFor or at release().
class FileLock {
public:
    // Like the holder above, it returns only when the lock is in place. This one uses no
    // SqliteService call, so the engine's own hooks and retries play no part in it.
    FileLock(const fs::path& file, std::chrono::milliseconds heldFor) {
        thread_ = std::thread([this, file, heldFor] {
            SQLite::Database raw(file.string(), SQLite::OPEN_READWRITE);
            raw.exec("PRAGMA locking_mode = EXCLUSIVE");
            // The mode alone locks nothing; a write is needed to take the lock. Creating and
            // dropping the table in one go leaves the folder's tables as they were.
            raw.exec("CREATE TABLE [held] ([x]); DROP TABLE [held]");
            std::unique_lock lock(m_);
            held_ = true;
            cv_.notify_all();
            // Ends at the release or after heldFor, whichever comes first. The lambda then ends
            // and raw is destroyed, which closes the connection and frees the file.
            cv_.wait_for(lock, heldFor, [this] { return release_; });
        });
        std::unique_lock lock(m_);
        cv_.wait(lock, [this] { return held_; });
    }
    void release() {
        {
            // The guard has its own block so that the mutex is free before the join; the thread
            // needs it to come out of its wait.
            std::lock_guard guard(m_);
            release_ = true;
            cv_.notify_all();
        }
        // The join makes sure that the connection is closed when this returns. After an explicit
        // release the destructor comes here again, finds nothing to join and leaves.
        if (thread_.joinable()) thread_.join();
    }
    ~FileLock() { release(); }

private:
    std::thread thread_;
    std::mutex m_;
    std::condition_variable cv_;
    bool held_ = false, release_ = false;
};

TEST_F(SqliteServiceTest, AnOpenWaitsForALockOnEitherFileThatPasses) {
    ASSERT_TRUE(SqliteService::open("acme")) << SqliteService::lastError;
    // No connection of the test may stay on the files, or the FileLock could not take one for
    // itself.
    SqliteService::close();
    for (const char* file : {"acme.db", "acme-local.db"}) {
        SCOPED_TRACE(file);
        // The lock lasts 300 ms from about the moment the constructor returns. The lower bound of
        // 200 ms further down leaves 100 ms for the opener thread to start before its own clock
        // does.
        FileLock lock(dbDir("acme") / file, std::chrono::milliseconds(300));
        bool opened = false;
        std::string error;
        std::chrono::steady_clock::duration took{};
        std::thread opener([&] {
            const auto start = std::chrono::steady_clock::now();
            opened = SqliteService::open("acme");
            took = std::chrono::steady_clock::now() - start;
            // Taken on the opener's thread and before its close, so it is the state this very open
            // left behind.
            error = SqliteService::lastError;
            SqliteService::close();
        });
        opener.join();
        EXPECT_TRUE(opened) << error;
        EXPECT_EQ(error, "");
        // It met the lock and waited for its end.
        EXPECT_GE(took, std::chrono::milliseconds(200));
    }
}

TEST_F(SqliteServiceTest, AnOpenThatKeepsMeetingALockFailsWithItsTextAfterTheRetries) {
    ASSERT_TRUE(SqliteService::open("acme")) << SqliteService::lastError;
    SqliteService::close();
    {
        // A minute is far longer than the test needs, so the lock cannot run out by itself; the
        // end of the block releases it.
        FileLock lock(dbDir("acme") / "acme.db", std::chrono::minutes(1));
        std::vector<int> pauses;
        // Notes the length of each pause and returns at once, so ten tries take no real waiting.
        SqliteService::setRetryPauseForTest([&](int ms) { pauses.push_back(ms); });
        EXPECT_FALSE(SqliteService::open("acme"));
        // Ten tries have nine pauses between them, none after the last.
        EXPECT_EQ(pauses, std::vector<int>(9, 200));  // as long as a statement waits
        EXPECT_EQ(SqliteService::lastError.rfind("Error SqliteService.open('acme') : database is locked", 0), 0u)
            << SqliteService::lastError;
        EXPECT_FALSE(SqliteService::isOpen());
        // Puts the ordinary pause back before the local vector that the hook refers to goes out of
        // scope.
        SqliteService::setRetryPauseForTest(nullptr);
    }
    // The lock gone, the folder opens as it was.
    ASSERT_TRUE(SqliteService::open("acme")) << SqliteService::lastError;
    EXPECT_TRUE(namesOf("table", false).count("Color"));
}

TEST_F(SqliteServiceTest, AFolderNameFromOutsideMustBeAPlainName) {
    // The name becomes both a directory and the beginning of the file names, so an empty one, a
    // step upwards or a separator would lead out of the folder's place. Each has to be refused
    // with a reason in lastError.
    for (const char* name : {"", "..", "../acme", "a/b"}) {
        EXPECT_FALSE(SqliteService::open(name)) << name;
        EXPECT_NE(SqliteService::lastError, "");
    }
}

TEST_F(SqliteServiceTest, AClosedEngineRunsNothing) {
    // With no folder open each kind of call fails in its own form: a select gives a failed result,
    // a statement or a transaction the error as its text, and get() throws. None of them opens
    // anything by itself.
    auto closed = SqliteService::trySelectSqlSync("SELECT 1");
    EXPECT_FALSE(closed.ok());
    EXPECT_EQ(closed.error(), "Database is not open");
    EXPECT_EQ(SqliteService::lastError, "Database is not open");
    EXPECT_EQ(SqliteService::tryExecuteSqlSync("SELECT 1"), "Database is not open");
    EXPECT_EQ(SqliteService::runInTransaction([] { return std::string(); }), "Database is not open");
    EXPECT_EQ(SqliteService::getVersion(), "DB not open");
    // Written out and not as EXPECT_THROW because the text matters too. FAIL() ends the test if
    // get() returns.
    try {
        SqliteService::get();
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Sqlite database was not opened");
    }
    EXPECT_THROW(SqliteService::get(true), std::runtime_error);
}

TEST_F(SqliteServiceTest, ValuesAreBoundAndNamesQuoted) {
    ASSERT_TRUE(SqliteService::open("acme"));
    // Pasted into the statement this text would close the literal and drop the table. Bound as a
    // value it is stored as it is and found again by an exact match, from the same table.
    const std::string hostile = "x'); DROP TABLE [Color]; --";
    ASSERT_EQ(SqliteService::tryExecuteSqlSync("INSERT INTO [Color] ([colorId], [deleted]) VALUES (?, ?)",
                                               {hostile, true}),
              "");
    auto rows = SqliteService::trySelectSqlSync("SELECT * FROM [Color] WHERE [colorId] = ?", {hostile});
    ASSERT_TRUE(rows.ok()) << rows.error();
    ASSERT_EQ(rows->size(), 1u);
    // A bool is stored as an integer, true as 1.
    EXPECT_EQ(rows->front().integer("deleted"), 1);
    // A column that is not in the result is answered with false, without an error.
    EXPECT_FALSE(rows->front().has("nothing"));

    // One value per placeholder, no more, no less.
    EXPECT_NE(SqliteService::tryExecuteSqlSync("DELETE FROM [Color] WHERE [colorId] = ?", {}), "");
    EXPECT_NE(SqliteService::tryExecuteSqlSync("DELETE FROM [Color] WHERE [colorId] = ?", {"a", "b"}), "");
}

// Values bound in place are stored as the copied ones are: each kind with its type, an empty
// text as a text (never NULL), a text with a zero byte and a long one whole; the count of values
// is checked the same way, and a statement that meets a lock waits as the others do.
TEST_F(SqliteServiceTest, ValuesBoundInPlaceAreStoredAsCopiedOnesAre) {
    ASSERT_TRUE(SqliteService::open("acme"));
    // The column v has no declared type, so SQLite converts nothing: typeof() later tells the type
    // that was bound. With a TEXT column the integers and reals would be stored as texts and the
    // comparison would lose its point.
    ASSERT_EQ(SqliteService::tryExecuteSqlSync("CREATE TABLE [Bound] ([way] TEXT, [at] INTEGER, [v])"), "");
    // The length is given because a plain literal would end at the zero and hold only "a".
    const std::string zeroByte("a\0b", 3);
    const std::string longText(300, 'x');
    const std::string accented = "été €";
    const std::string empty;
    // Each value stands beside the view of the same value. The views only point at the texts,
    // which is why those are named variables that live to the end of the test. The view without
    // data counts as an empty text; SQLite binds a null text pointer as NULL, so this case needs
    // care in the binding.
    const std::vector<std::pair<DynValue, SqlValueView>> cases = {
        {DynValue(), SqlValueView{}},
        {DynValue(int64_t{0}), SqlValueView::ofInteger(0)},
        {DynValue(int64_t{-7}), SqlValueView::ofInteger(-7)},
        {DynValue(INT64_MIN), SqlValueView::ofInteger(INT64_MIN)},
        {DynValue(2.5), SqlValueView::ofReal(2.5)},
        {DynValue(-0.0), SqlValueView::ofReal(-0.0)},
        {DynValue(empty), SqlValueView::ofText(empty)},
        {DynValue(std::string()), SqlValueView::ofText(std::string_view())},
        {DynValue(accented), SqlValueView::ofText(accented)},
        {DynValue(zeroByte), SqlValueView::ofText(zeroByte)},
        {DynValue(longText), SqlValueView::ofText(longText)},
    };
    const std::string insert = "INSERT INTO [Bound] ([way], [at], [v]) VALUES (?, ?, ?)";
    // Both rows of a pair carry the same number in [at], so the two lists read back in that order
    // can be compared entry by entry.
    for (size_t i = 0; i < cases.size(); ++i) {
        const auto at = static_cast<int64_t>(i);
        ASSERT_EQ(SqliteService::tryExecuteSqlSync(insert, {"copy", at, cases[i].first}), "") << i;
        ASSERT_EQ(SqliteService::tryExecuteViewsSync(
                      insert, {SqlValueView::ofText("view"), SqlValueView::ofInteger(at), cases[i].second}),
                  "")
            << i;
    }
    // Describes each stored value by its type, its bytes in hex and its length in bytes. The cast
    // to BLOB is needed for the length, as length() of a text stops at the first zero: the text of
    // a, zero and b would count 1, not 3.
    auto stored = [](const std::string& way) {
        auto rows = SqliteService::trySelectSqlSync(
            "SELECT [at], typeof([v]) AS t, hex([v]) AS h, length(CAST([v] AS BLOB)) AS n FROM [Bound] WHERE [way] = ? "
            "ORDER BY [at]",
            {way});
        std::vector<std::string> out;
        if (rows.ok())
            for (const SqlRow& r : rows.value()) out.push_back(r.text("t") + " " + r.text("h") + " " + r.text("n"));
        return out;
    };
    const std::vector<std::string> copied = stored("copy");
    ASSERT_EQ(copied.size(), cases.size());
    EXPECT_EQ(stored("view"), copied);
    // A NULL has neither hex digits nor a length, so only the two separating spaces follow the
    // type.
    EXPECT_EQ(copied[0], "null  ");
    // Entries 6 and 7 are the two empty texts, one with data behind its view and one without; both
    // must read as a text of no bytes, not as "null".
    EXPECT_EQ(copied[6], "text  0");
    EXPECT_EQ(copied[7], "text  0");
    EXPECT_EQ(copied[9], "text 610062 3");

    // One value per placeholder, no more, no less; nothing is written.
    const SqlValueViews two{SqlValueView::ofText("view"), SqlValueView::ofInteger(99)};
    // The statement has three placeholders and gets two values. The two ways must refuse it with
    // the same words, and the row count below shows that neither wrote anything for the views.
    EXPECT_EQ(SqliteService::tryExecuteViewsSync(insert, two), SqliteService::tryExecuteSqlSync(insert, {"copy", 99}));
    EXPECT_NE(SqliteService::tryExecuteViewsSync(insert, two), "");
    EXPECT_EQ(stored("view").size(), cases.size());

    LockHolder holder("acme");
    int runs = 0;
    SqliteService::setRetryPauseForTest([](int) {});
    // The first two attempts meet the lock. Before the third the hook waits for the holder's
    // commit, so that one succeeds and the count is 3.
    SqliteService::setBeforeAttemptForTest([&](int attempt) {
        ++runs;
        if (attempt == 3) holder.release();
    });
    const std::string last = "after the lock";
    EXPECT_EQ(SqliteService::tryExecuteViewsSync(
                  insert, {SqlValueView::ofText("view"), SqlValueView::ofInteger(100), SqlValueView::ofText(last)}),
              "");
    // Checked before the next read, since a select counts as a run too.
    EXPECT_EQ(runs, 3);
    EXPECT_EQ(stored("view").size(), cases.size() + 1);
}

TEST_F(SqliteServiceTest, AScanHandsEveryRowInPlaceWithItsTypes) {
    ASSERT_TRUE(SqliteService::open("acme"));
    for (const char* id : {"red", "blue", "green"})
        ASSERT_EQ(SqliteService::tryExecuteSqlSync("INSERT INTO [Color] ([colorId]) VALUES (?)", {id}), "");
    struct Seen {
        std::string id;
        SqlCursor::Type idType, nullType, realType;
        int64_t whole;
        double real;
    };
    std::vector<Seen> seen;
    // The calls are the statement, its values, a function that empties what was gathered, and one
    // called for each row. The emptying matters when a statement starts over, as the rows of the
    // abandoned run must not stay beside those of the new one.
    const std::string error = SqliteService::tryScanSqlSync(
        "SELECT [colorId], NULL, 2.5, 7 FROM [Color] WHERE [colorId] <> ? ORDER BY [colorId]", {"blue"},
        [&] { seen.clear(); },
        [&](const SqlCursor& c) {
            // The text is copied into a string, because the cursor hands out a view into the
            // engine's memory and that does not outlast the step to the next row.
            seen.push_back({std::string(c.text(0)), c.type(0), c.type(1), c.type(2), c.integer(3), c.real(2)});
            // A NULL reads as an empty text and as 0, so only type() tells it from a real empty
            // value.
            EXPECT_EQ(c.text(1), "");
            EXPECT_EQ(c.integer(1), 0);
        });
    ASSERT_EQ(error, "");
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].id, "green");
    EXPECT_EQ(seen[1].id, "red");
    EXPECT_EQ(seen[0].idType, SqlCursor::Type::Text);
    EXPECT_EQ(seen[0].nullType, SqlCursor::Type::Null);
    EXPECT_EQ(seen[0].realType, SqlCursor::Type::Real);
    EXPECT_EQ(seen[0].whole, 7);
    EXPECT_EQ(seen[0].real, 2.5);

    // The errors of a select; the statement is usable again afterwards.
    auto none = [](const SqlCursor&) {};
    EXPECT_EQ(SqliteService::tryScanSqlSync("SELECT [nothing] FROM [Color]", {}, {}, none),
              "Error executing SQL (1/10):\nno such column: nothing");
    // One placeholder and no value: refused, and the same text is then run with its value to show
    // that the refusal left nothing behind in the kept statement.
    EXPECT_NE(SqliteService::tryScanSqlSync("SELECT [colorId] FROM [Color] WHERE [colorId] = ?", {}, {}, none), "");
    int rows = 0;
    EXPECT_EQ(SqliteService::tryScanSqlSync("SELECT [colorId] FROM [Color] WHERE [colorId] = ?", {"red"}, {},
                                            [&](const SqlCursor&) { ++rows; }),
              "");
    EXPECT_EQ(rows, 1);
}

// A value read in place is the stored one whole, whatever its length or bytes: a text beyond its
// page (the engine hands it out without its ending zero), a text holding a zero, an empty text, a
// blob and a number.
TEST_F(SqliteServiceTest, AValueReadInPlaceIsTheStoredOneWhole) {
    ASSERT_TRUE(SqliteService::open("acme"));
    const std::string longText(200'000, 'x');
    struct Case {
        const char* select;
        SqlCursor::Type type;
        std::string text;
    };
    // The texts with a zero inside give their length explicitly, 3 bytes each, as the cursor must
    // report the stored length and not stop at the zero.
    const std::vector<Case> cases = {
        {"SELECT ?", SqlCursor::Type::Text, longText},
        {"SELECT CAST(X'610062' AS TEXT)", SqlCursor::Type::Text, std::string("a\0b", 3)},
        {"SELECT ''", SqlCursor::Type::Text, ""},
        {"SELECT X'00FF10'", SqlCursor::Type::Blob, std::string("\0\xff\x10", 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.select);
        std::optional<SqlCursor::Value> seen;
        std::string text;
        // Just the first case has a placeholder, and a surplus value would be an error.
        const SqlValues values = std::string(c.select) == "SELECT ?" ? SqlValues{longText} : SqlValues{};
        ASSERT_EQ(SqliteService::tryScanSqlSync(c.select, values, {},
                                                [&](const SqlCursor& row) {
                                                    seen = row.value(0);
                                                    // Copied during the callback: the type in seen may
                                                    // be read later, but its text is a view of the row
                                                    // that is gone once the scan ends.
                                                    text = std::string(seen->text);
                                                }),
                  "");
        ASSERT_TRUE(seen.has_value());
        EXPECT_EQ(seen->type, c.type);
        EXPECT_EQ(text, c.text);
    }
    // A text stored beyond its page, read back from its table.
    ASSERT_EQ(
        SqliteService::tryExecuteSqlSync("INSERT INTO [Color] ([colorId], [rgb]) VALUES (?, ?)", {"long", longText}),
        "");
    // This goes through a table, where a text of 200,000 bytes does not fit on one page and has to
    // be put together from several.
    std::string stored;
    ASSERT_EQ(SqliteService::tryScanSqlSync("SELECT [rgb] FROM [Color] WHERE [colorId] = ?", {"long"}, {},
                                            [&](const SqlCursor& row) { stored = std::string(row.value(0).text); }),
              "");
    EXPECT_EQ(stored, longText);
}

// A search's statement is planned once: a bound LIKE pattern (and any other bound value) never
// makes the engine parse and plan it again at the next run, which would also drop what the store
// kept with it (a record's read plan). A change of the tables still does.
TEST_F(SqliteServiceTest, AStatementWithABoundPatternStaysPreparedAcrossPatterns) {
    ASSERT_TRUE(SqliteService::open("acme"));
    for (const char* id : {"red", "blue", "green"})
        ASSERT_EQ(SqliteService::tryExecuteSqlSync("INSERT INTO [Color] ([colorId]) VALUES (?)", {id}), "");
    const std::string sql = "SELECT [colorId] FROM [Color] WHERE [colorId] LIKE ? ESCAPE '\\' AND [deleted] = ?";
    // Something for the statement to hold. Whether memo() still returns it at the next run tells
    // whether the same prepared statement is in use, as preparing again drops it.
    auto kept = std::make_shared<int>(1);
    std::vector<bool> stillKept;
    std::vector<std::string> found;
    // The patterns find red, then blue, green and red, then green, then blue. Each must match at
    // least one row, since the memo is looked at on a row; a pattern without a match would leave
    // stillKept one entry short.
    for (const char* pattern : {"r%", "%e%", "gr%", "%u%"}) {
        found.clear();
        ASSERT_EQ(SqliteService::tryScanSqlSync(sql, {pattern, int64_t{0}}, [&] { found.clear(); },
                                                [&](const SqlCursor& c) {
                                                    // Looked at on the first row of a run only: the line
                                                    // below stores the memo, so a later row would find
                                                    // it whatever happened between the runs.
                                                    if (found.empty()) {
                                                        stillKept.push_back(c.memo() != nullptr);
                                                        c.keepMemo(kept);
                                                    }
                                                    found.emplace_back(c.text(0));
                                                }),
                  "");
    }
    EXPECT_EQ(found, std::vector<std::string>{"blue"});
    // Nothing is kept at the very first run; the three after it find what that run stored.
    EXPECT_EQ(stillKept, (std::vector<bool>{false, true, true, true}));

    // Any change of the schema makes SQLite prepare the statement again, even an index on the same
    // column.
    ASSERT_EQ(SqliteService::tryExecuteSqlSync("CREATE INDEX [idx_test_color] ON [Color] ([colorId])"), "");
    // Starts as true so that a scan without rows would fail the check instead of passing it.
    bool keptAfterChange = true;
    ASSERT_EQ(SqliteService::tryScanSqlSync(sql, {"%", int64_t{0}}, {},
                                            [&](const SqlCursor& c) { keptAfterChange = c.memo() != nullptr; }),
              "");
    EXPECT_FALSE(keptAfterChange);
}

// A result list names each value by the column the statement has at that run: the names are kept
// with the statement, apart from what a cursor's reader keeps with the same text, and made again
// once a change of the table prepares it again. A read of the same text inside a scan of it gets
// its own statement and its own rows.
TEST_F(SqliteServiceTest, AResultListNamesItsValuesByTheColumnsOfThatRun) {
    ASSERT_TRUE(SqliteService::open("acme"));
    ASSERT_EQ(SqliteService::tryExecuteSqlSync("CREATE TABLE [t] ([id] INTEGER PRIMARY KEY, [a] TEXT, [b] REAL)"), "");
    ASSERT_EQ(SqliteService::tryExecuteSqlSync("INSERT INTO [t] VALUES (1, 'one', 1.5), (2, NULL, 2.5)"), "");
    // The star is what makes the test: the same text stands for other columns once the table has
    // changed, so names kept from an earlier run could be wrong.
    const std::string sql = "SELECT * FROM [t] WHERE [id] >= ? ORDER BY [id]";
    auto read = [&](int64_t from) {
        Result<SqlRows> rows = SqliteService::trySelectSqlSync(sql, {from});
        EXPECT_TRUE(rows.ok()) << rows.error();
        return rows.ok() ? std::move(rows).value() : SqlRows{};
    };

    // A reader of the same text keeps something of its own with the statement.
    ASSERT_EQ(SqliteService::tryScanSqlSync(sql, {int64_t{1}}, {},
                                            [](const SqlCursor& c) { c.keepMemo(std::make_shared<int>(7)); }),
              "");
    // The first turn has to find the column names with another reader's memo already on the
    // statement; the second may use the names kept by the first. Both must read the same.
    for (int run = 0; run < 2; ++run) {
        const SqlRows rows = read(1);
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[0].columnNames(), (std::vector<std::string>{"id", "a", "b"}));
        EXPECT_EQ(rows[0].text("a"), "one");
        EXPECT_DOUBLE_EQ(rows[1].real("b"), 2.5);
        EXPECT_TRUE(rows[1].find("a")->isNull());
    }

    // The statement in store still knows three columns. The next read has to name four, or the
    // value of c would have no name.
    ASSERT_EQ(SqliteService::tryExecuteSqlSync("ALTER TABLE [t] ADD COLUMN [c] INTEGER DEFAULT 9"), "");
    // Gives row 2 a value other than the default of 9, so the 3 read below is the stored one.
    ASSERT_EQ(SqliteService::tryExecuteSqlSync("UPDATE [t] SET [c] = 3 WHERE [id] = 2"), "");
    const SqlRows after = read(2);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].columnNames(), (std::vector<std::string>{"id", "a", "b", "c"}));
    EXPECT_EQ(after[0].integer("c"), 3);
    EXPECT_DOUBLE_EQ(after[0].real("b"), 2.5);

    // Inside a scan of the text, the same text reads whole, and the scan goes on where it was.
    std::vector<int64_t> scanned;
    // Each row of the outer scan reads the same text from the start. With a single shared
    // statement the inner read would reset the outer one; as each has its own, the scan sees 1 and
    // 2 and both inner reads have two rows.
    std::vector<size_t> inner;
    ASSERT_EQ(SqliteService::tryScanSqlSync(sql, {int64_t{1}}, {},
                                            [&](const SqlCursor& c) {
                                                scanned.push_back(c.integer(0));
                                                inner.push_back(read(1).size());
                                            }),
              "");
    EXPECT_EQ(scanned, (std::vector<int64_t>{1, 2}));
    EXPECT_EQ(inner, (std::vector<size_t>{2, 2}));
}

// The ids a statement tests in place: dense ones (a bit each) and spread ones (searched), the
// ends of both, the innermost of two sets, none outside them, and never from a view or trigger.
TEST_F(SqliteServiceTest, AStatementTestsTheIdsOfTheSetInUse) {
    ASSERT_TRUE(SqliteService::open("acme"));
    // Puts the probes into a table of values, one placeholder for each, and lets the engine's
    // function choose those in the set in use. The answer is the probes found, in ascending order,
    // which is why the expected lists are sorted.
    auto tested = [](const std::vector<int64_t>& probes) {
        std::vector<std::string> marks(probes.size(), "(?)");
        SqlValues values(probes.begin(), probes.end());
        std::vector<int64_t> in;
        const std::string e = SqliteService::tryScanSqlSync(
            "WITH p(x) AS (VALUES " + StringTools::join(marks, ", ") + ") SELECT x FROM p WHERE " +
                SqliteService::IdSet::kFunction + "(x) ORDER BY x",
            values, [&] { in.clear(); }, [&](const SqlCursor& c) { in.push_back(c.integer(0)); });
        EXPECT_EQ(e, "");
        return in;
    };
    // Chosen around the edges of 64-bit words: 63 and 64, 127 and 128. The far ones, 5000 and the
    // two powers of two, lie beyond the dense set, whose lookup must not read past its end, and -1
    // lies before it.
    const std::vector<int64_t> probes{-1, 0, 1, 2, 63, 64, 65, 127, 128, 5000, int64_t{1} << 26, int64_t{1} << 40};
    struct Case {
        const char* what;
        std::vector<int64_t> ids;
        std::vector<int64_t> in;
    };
    const std::vector<Case> cases = {
        {"dense", {0, 2, 63, 64, 127, 128}, {0, 2, 63, 64, 127, 128}},
        {"spread", {1, 65, 5000, int64_t{1} << 40}, {1, 65, 5000, int64_t{1} << 40}},
        {"negative", {-1, 1, 2}, {-1, 1, 2}},
        {"empty", {}, {}},
    };
    for (const Case& c : cases) {
        // The set is in use from here to the end of the turn, so each case starts with none left
        // from the one before.
        const SqliteService::IdSet set(c.ids);
        EXPECT_EQ(tested(probes), c.in) << c.what;
    }
    {
        const std::vector<int64_t> outer{1, 2}, inner{64};
        const SqliteService::IdSet a(outer);
        {
            const SqliteService::IdSet b(inner);
            // The inner set replaces the outer one and is not joined with it: 64 alone, without 1
            // and 2.
            EXPECT_EQ(tested(probes), std::vector<int64_t>{64});
        }
        // The end of the inner object brings the outer set back, so these have to be nested and
        // end in reverse order.
        EXPECT_EQ(tested(probes), (std::vector<int64_t>{1, 2}));
        auto rows = SqliteService::trySelectSqlSync(std::string("SELECT ") + SqliteService::IdSet::kFunction + "(NULL) AS [v]");
        ASSERT_TRUE(rows.ok()) << rows.error();
        // A NULL is neither in the set nor outside it, so the function answers NULL and a WHERE
        // drops the row.
        EXPECT_TRUE(rows->front().find("v")->isNull());
    }
    auto none = [](const SqlCursor&) {};
    // Without a set the statement fails. An answer of "not in it" would look like a valid empty
    // result.
    EXPECT_NE(SqliteService::tryScanSqlSync(std::string("SELECT ") + SqliteService::IdSet::kFunction + "(1)", {}, {}, none),
              "")
        << "no set in use";

    // A view of the folder that names it is refused when it runs, a set in use or not.
    const std::vector<int64_t> ids{1};
    // Put in use on purpose, so that the error below can come only from the view and not from a
    // missing set.
    const SqliteService::IdSet set(ids);
    ASSERT_EQ(SqliteService::tryExecuteSqlSync(std::string("CREATE VIEW [v] AS SELECT ") +
                                               SqliteService::IdSet::kFunction + "(1) AS [x]"),
              "");
    EXPECT_NE(SqliteService::tryScanSqlSync("SELECT [x] FROM [v]", {}, {}, none), "");
}

TEST_F(SqliteServiceTest, AStatementThatKeepsMeetingALockRunsTenTimes) {
    ASSERT_TRUE(SqliteService::open("acme"));
    LockHolder holder("acme");
    int runs = 0;
    // Called before each run with the number of the attempt, so counting the calls counts the
    // runs.
    SqliteService::setBeforeAttemptForTest([&](int) { ++runs; });
    std::vector<int> pauses;
    SqliteService::setRetryPauseForTest([&](int ms) { pauses.push_back(ms); });
    std::string answer = SqliteService::tryExecuteSqlSync("INSERT INTO [Color] ([colorId]) VALUES (?)", {"red"});

    EXPECT_EQ(runs, 10);
    EXPECT_EQ(pauses, std::vector<int>(9, 200));  // a pause between two runs, none after the last
    EXPECT_EQ(answer, "Error executing SQL (10/10): database is locked");
    const std::string text = log();
    // Each failed run leaves its own line with its number, and the count of one shows that none is
    // written twice. The tenth is the one marked as an error, with the engine's text repeated on a
    // line of its own.
    for (int i = 1; i <= 9; ++i)
        EXPECT_EQ(count(text, "Error executing SQL (" + std::to_string(i) + "/10): database is locked"), 1u) << i;
    EXPECT_EQ(count(text, "ERR:Error executing SQL (10/10): database is locked\ndatabase is locked"), 1u);
}

TEST_F(SqliteServiceTest, AStatementGoesThroughOnceTheLockIsGone) {
    ASSERT_TRUE(SqliteService::open("acme"));
    LockHolder holder("acme");
    // No time has to pass: the hook at the third attempt waits for the holder itself.
    SqliteService::setRetryPauseForTest([](int) {});
    SqliteService::setBeforeAttemptForTest([&](int attempt) {
        if (attempt == 3) holder.release();
    });
    EXPECT_EQ(SqliteService::tryExecuteSqlSync("INSERT INTO [Color] ([colorId]) VALUES (?)", {"red"}), "");
    // The third run succeeds, so two were retries.
    EXPECT_EQ(count(log(), "SQL successful after 2 retries"), 1u);
}

// Another connection that holds the main file (as a worker's connection does a moment while it
// closes) is waited for also at the open's first read, which reads the tables' list.
TEST_F(SqliteServiceTest, AnOpenWaitsForAConnectionThatHoldsTheFileAtItsFirstRead) {
    ASSERT_TRUE(SqliteService::open("acme"));
    SqliteService::close();
    // A raw connection on this same thread will do, as it is apart from the engine's own. The
    // optional lets the hook close it in the middle of the open.
    std::optional<SQLite::Database> holder;
    holder.emplace((dbDir("acme") / "acme.db").string(), SQLite::OPEN_READWRITE);
    // In this mode SQLite keeps a lock after the transaction that took it, until the connection
    // closes. That is why the empty transaction below is enough to shut out the readers too.
    holder->exec("PRAGMA locking_mode = EXCLUSIVE");
    holder->exec("BEGIN EXCLUSIVE");
    holder->exec("COMMIT");  // the lock stays with the connection
    std::vector<int> pauses;
    // Two tries fail and the second pause closes the holder, so the third try gets through. Were
    // the first read not retried, the open would fail with no pause at all.
    SqliteService::setRetryPauseForTest([&](int ms) {
        pauses.push_back(ms);
        if (pauses.size() == 2) holder.reset();
    });
    EXPECT_TRUE(SqliteService::open("acme")) << SqliteService::lastError;
    EXPECT_EQ(pauses, std::vector<int>(2, 200));
    EXPECT_TRUE(namesOf("table", false).count("LookupCode"));
}

TEST_F(SqliteServiceTest, OtherErrorsAreNotRetried) {
    ASSERT_TRUE(SqliteService::open("acme"));
    int runs = 0;
    SqliteService::setBeforeAttemptForTest([&](int) { ++runs; });
    auto failed = SqliteService::trySelectSqlSync("SELECT [nothing] FROM [Color]");
    EXPECT_FALSE(failed.ok());
    // An unknown column will be just as unknown at the next run, so only a lock is worth the
    // retries. The text still says 1/10, the first of the runs it could have had.
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(failed.error(), "Error executing SQL (1/10):\nno such column: nothing");
    // The same words are kept in lastError, so a caller that dropped the result can still find
    // them.
    EXPECT_EQ(SqliteService::lastError, failed.error());
    EXPECT_EQ(SqliteService::tryExecuteSql("SELEC 1"), "Error executing SQL (1/10): near \"SELEC\": syntax error");
    EXPECT_EQ(runs, 2);
}

TEST_F(SqliteServiceTest, EveryThreadHasItsOwnConnections) {
    ASSERT_TRUE(SqliteService::open("acme"));
    // Both variables start with the value that would fail, so a worker that never got to them
    // cannot pass the test.
    bool openElsewhere = true;
    std::string written = "not run";
    std::thread worker([&] {
        openElsewhere = SqliteService::isOpen();
        if (SqliteService::open("acme"))
            written = SqliteService::tryExecuteSqlSync("INSERT INTO [Color] ([colorId]) VALUES (?)", {"blue"});
        SqliteService::close();
    });
    worker.join();
    EXPECT_FALSE(openElsewhere);
    EXPECT_EQ(written, "");
    EXPECT_TRUE(SqliteService::isOpen());  // the worker's close is its own
    // This connection was open before the worker wrote; the row shows that a commit of another
    // thread is seen by its next read.
    auto rows = SqliteService::trySelectSqlSync("SELECT [colorId] FROM [Color]");
    ASSERT_TRUE(rows.ok()) << rows.error();
    ASSERT_EQ(rows->size(), 1u);
    EXPECT_EQ(rows->front().text("colorId"), "blue");
}

// A job's pair goes on to the next job of its folder only while it is clean and nothing closed a
// folder since: the next job then reads what was committed before it began; a closed or switched
// folder, a transaction left open or a main file moved away is never served by the kept pair. A
// temporary table lives on its connection alone: the next job sees it only on the same pair.
TEST_F(SqliteServiceTest, APairAJobReleasedServesTheNextJobOfItsFolderOnlyWhileNothingClosedAFolder) {
    // Renamed and not deleted, so the folder is left with its local file and no main one.
    auto moveMainFileAway = [this](const std::string& name) {
        fs::rename(dbDir(name) / (name + ".db"), dbDir(name) / (name + ".moved"));
    };
    const struct {
        const char* name;
        // On this thread while the first job holds its pair, and after it has released it.
        std::function<void(const std::string& folder)> during, after;
        bool leavesATransaction;
        // Whether the second job is expected on the connections of the first. The second open can
        // succeed without it, on a new pair, as in the three cases where a folder was closed or
        // switched.
        bool kept;
        bool secondOpens;
    } cases[] = {
        {"nothing in between", nullptr, nullptr, false, true, true},
        {"the folder closed and opened again", nullptr,
         [](const std::string& f) {
             SqliteService::close();
             ASSERT_TRUE(SqliteService::open(f)) << SqliteService::lastError;
         },
         false, false, true},
        {"another folder opened", nullptr,
         [](const std::string&) { ASSERT_TRUE(SqliteService::open("other")) << SqliteService::lastError; }, false,
         false, true},
        {"closed and opened again while the job ran",
         [](const std::string& f) {
             SqliteService::close();
             ASSERT_TRUE(SqliteService::open(f)) << SqliteService::lastError;
         },
         nullptr, false, false, true},
        {"a transaction left open", nullptr, nullptr, true, false, true},
        // The main file missing beside its local one: the open refuses the damaged folder.
        {"the main file moved away", nullptr, moveMainFileAway, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The position in the table makes the name, f0 to f5, so each case has fresh files and
        // cannot be served a pair left over from another.
        const std::string folder = std::string("f") + std::to_string(&c - cases);
        ASSERT_TRUE(SqliteService::open(folder)) << SqliteService::lastError;
        std::mutex m;
        std::condition_variable cv;
        // The two flags set the order: the job opens and marks its pair, this thread then runs
        // "during", and only then may the job release.
        bool marked = false, goOn = false;
        std::string firstJob = "not run";
        std::thread job([&] {
            if (SqliteService::open(folder)) {
                // The mark by which a pair is recognised. It also shows that the release does not
                // clear temporary tables away, as the kept pair is expected to have it still.
                firstJob = SqliteService::tryExecuteSqlSync("CREATE TEMP TABLE [pairMark] ([x])");
                // A read before the release: its snapshot must not outlive the job.
                if (auto rows = SqliteService::trySelectSqlSync("SELECT count(*) AS n FROM [Color]"); !rows.ok())
                    firstJob = rows.error();
                // Left open on purpose: a pair with a transaction in progress must not go to
                // another job, which would then write into it.
                if (c.leavesATransaction && firstJob.empty()) firstJob = SqliteService::tryExecuteSqlSync("BEGIN");
            }
            std::unique_lock lock(m);
            // Set even when the open or a statement failed, so this thread never waits for a mark
            // that will not come; firstJob carries the failure to the check after the join.
            marked = true;
            cv.notify_all();
            cv.wait(lock, [&] { return goOn; });
            lock.unlock();
            // Gives the pair back for the next job where close() would end it. For the job itself
            // the effect is the same: nothing is open on its thread afterwards.
            SqliteService::release();
            EXPECT_FALSE(SqliteService::isOpen());
        });
        {
            std::unique_lock lock(m);
            cv.wait(lock, [&] { return marked; });
        }
        if (c.during) c.during(folder);
        {
            std::lock_guard lock(m);
            goOn = true;
            cv.notify_all();
        }
        // The release is complete here, so "after" and the insert below surely come between the
        // two jobs.
        job.join();
        ASSERT_EQ(firstJob, "");
        if (c.after) c.after(folder);
        // Committed on this thread after the first job's end.
        if (SqliteService::dbName() == folder)
            ASSERT_EQ(SqliteService::tryExecuteSqlSync("INSERT INTO [Color] ([colorId]) VALUES (?)", {c.name}), "");

        bool opened = false;
        // Stays empty if the catalogue could not be read, which equals neither true nor false and
        // so fails either expectation.
        std::optional<bool> samePair;
        int64_t seen = -1;
        std::thread next([&] {
            opened = SqliteService::open(folder);
            if (!opened) return;
            // The catalogue of the temporary database belongs to one connection, so a count of 1
            // means that this is the first job's own.
            auto mark = SqliteService::trySelectSqlSync(
                "SELECT count(*) AS n FROM temp.sqlite_master WHERE name = 'pairMark'");
            if (mark.ok()) samePair = mark->front().integer("n") == 1;
            auto rows = SqliteService::trySelectSqlSync("SELECT count(*) AS n FROM [Color] WHERE [colorId] = ?", {c.name});
            if (rows.ok()) seen = rows->front().integer("n");
            SqliteService::release();
        });
        next.join();
        EXPECT_EQ(opened, c.secondOpens);
        if (c.secondOpens) {
            EXPECT_EQ(samePair, c.kept);
            // The row was written only if this thread still has the folder open. After a switch to
            // "other" nothing was inserted and the job must read 0; in the remaining cases it
            // reads 1, also on the kept pair, whose old snapshot would have hidden the row.
            EXPECT_EQ(seen, SqliteService::dbName() == folder ? 1 : 0);
        }
        // Leaves this thread without a folder, so the next turn begins with a true open.
        SqliteService::close();
    }
}

TEST_F(SqliteServiceTest, ATransactionKeepsAllOrNothing) {
    ASSERT_TRUE(SqliteService::open("acme"));
    auto insert = [](const std::string& id) {
        return SqliteService::tryExecuteSqlSync("INSERT INTO [Color] ([colorId]) VALUES (?)", {id});
    };
    auto colors = [] { return SqliteService::trySelectSqlSync("SELECT * FROM [Color]")->size(); };

    // The work's answer decides: an empty text commits. Two inserts that succeed give two empty
    // texts, and joined they are still empty.
    EXPECT_EQ(SqliteService::runInTransaction([&] { return insert("a") + insert("b"); }), "");
    EXPECT_EQ(colors(), 2u);
    EXPECT_EQ(SqliteService::runInTransaction([&] {
                  insert("c");
                  // Any other text rolls back and is handed to the caller unchanged, although the
                  // insert itself went well.
                  return std::string("refused");
              }),
              "refused");
    EXPECT_EQ(SqliteService::runInTransaction([&]() -> std::string {
                  insert("d");
                  // An exception rolls back too and its text becomes the answer; it does not reach
                  // the caller as a throw. The count stays 2, without c and d.
                  throw std::runtime_error("broken");
              }),
              "broken");
    EXPECT_EQ(colors(), 2u);

    // A transaction inside a transaction is part of it.
    EXPECT_EQ(SqliteService::runInTransaction([&] {
                  insert("e");
                  // The inner one answers success, yet its row is not final: the outer answer
                  // rolls back f together with e.
                  EXPECT_EQ(SqliteService::runInTransaction([&] { return insert("f"); }), "");
                  return std::string("undo both");
              }),
              "undo both");
    EXPECT_EQ(colors(), 2u);
}

TEST_F(SqliteServiceTest, ATransactionThatMeetsALockRunsAgainWhole) {
    ASSERT_TRUE(SqliteService::open("acme"));
    LockHolder holder("acme");
    SqliteService::setRetryPauseForTest([](int) {});
    // BEGIN is the statement that comes to a second attempt. By then the holder has committed, so
    // the transaction starts and its insert meets no lock.
    SqliteService::setBeforeAttemptForTest([&](int attempt) {
        if (attempt == 2) holder.release();
    });
    int works = 0;
    EXPECT_EQ(SqliteService::runInTransaction([&] {
                  ++works;
                  return SqliteService::tryExecuteSqlSync("INSERT INTO [Color] ([colorId]) VALUES (?)", {"a"});
              }),
              "");
    EXPECT_EQ(works, 1);  // BEGIN IMMEDIATE met the lock before any work ran
    EXPECT_EQ(SqliteService::trySelectSqlSync("SELECT * FROM [Color]")->size(), 1u);
}

TEST_F(SqliteServiceTest, WhatWaitsForTheCommitRunsAfterItAndNeverAfterARollback) {
    ASSERT_TRUE(SqliteService::open("acme"));
    auto insert = [](const std::string& id) {
        return SqliteService::tryExecuteSqlSync("INSERT INTO [Color] ([colorId]) VALUES (?)", {id});
    };
    std::vector<std::string> ran;
    // Makes an action that writes down its name, with " inside" added if a transaction is still
    // open at that moment. The expected lists have no such ending, which proves that the actions
    // run after the end and not just before it.
    auto note = [&ran](const std::string& what) {
        return [&ran, what] {
            ran.push_back(what + (SqliteService::inTransaction() ? " inside" : ""));
        };
    };

    // No transaction: at once.
    SqliteService::afterCommit(note("commit"));
    SqliteService::afterTransaction(note("end"));
    EXPECT_EQ(ran, (std::vector<std::string>{"commit", "end"}));

    // Inside: after the outermost commit, in the order asked, a key once; a nested transaction's
    // end is not the commit.
    ran.clear();
    EXPECT_EQ(SqliteService::runInTransaction([&] {
                  SqliteService::afterCommit(note("first"), "export Color");
                  SqliteService::afterTransaction(note("end"));
                  // Has the key of the first action and is dropped, so several writes to one table
                  // ask for one export. The first one asked keeps its place in the order.
                  SqliteService::afterCommit(note("first again"), "export Color");
                  EXPECT_EQ(SqliteService::runInTransaction([&] {
                                SqliteService::afterCommit(note("nested"));
                                return insert("a");
                            }),
                            "");
                  // The nested transaction has ended by now, and still nothing has run.
                  EXPECT_TRUE(ran.empty());
                  return insert("b");
              }),
              "");
    // "end" was asked for before "nested" but comes after it: the actions for the commit run
    // first, then those for the end of the transaction.
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "nested", "end"}));

    // A rollback drops what waited for the commit, not what waited for the end.
    ran.clear();
    EXPECT_EQ(SqliteService::runInTransaction([&] {
                  SqliteService::afterCommit(note("lost"), "export Color");
                  SqliteService::afterTransaction(note("end"));
                  return std::string("refused");
              }),
              "refused");
    // What had to be told only about saved data is gone, while a clean-up asked for with
    // afterTransaction() runs whatever the outcome.
    EXPECT_EQ(ran, (std::vector<std::string>{"end"}));
    EXPECT_FALSE(SqliteService::inTransaction());

    // An action that throws is logged; the others still run.
    ran.clear();
    EXPECT_EQ(SqliteService::runInTransaction([&] {
                  // The data is already committed when this throws, so the transaction must still
                  // answer success; the error can only go to the log.
                  SqliteService::afterCommit([] { throw std::runtime_error("export broke"); });
                  SqliteService::afterCommit(note("after it"));
                  return std::string();
              }),
              "");
    EXPECT_EQ(ran, (std::vector<std::string>{"after it"}));
    EXPECT_NE(log().find("Error after the transaction: export broke"), std::string::npos);
}

TEST_F(SqliteServiceTest, ARunAgainAfterALockAsksAgainForWhatFollowsTheCommit) {
    ASSERT_TRUE(SqliteService::open("acme"));
    std::vector<int> exported;
    int works = 0;
    EXPECT_EQ(SqliteService::runInTransaction([&] {
                  const int attempt = ++works;
                  // The number is captured by value, so each run's action remembers which run
                  // asked for it, even after works has moved on.
                  SqliteService::afterCommit([&exported, attempt] { exported.push_back(attempt); }, "export");
                  // The answer of the first run is the engine's own text for a lock, and that text
                  // alone makes the whole work run again.
                  return attempt == 1 ? std::string("database is locked") : std::string();
              }),
              "");
    EXPECT_EQ(works, 2);
    // The rollback of the first run dropped its action along with its key. Had the key survived,
    // the second request would have been taken for a repeat and the list would hold 1.
    EXPECT_EQ(exported, std::vector<int>{2});
}

TEST_F(SqliteServiceTest, AFolderTransactionHoldsBothDatabases) {
    ASSERT_TRUE(SqliteService::open("acme"));
    // Writes one row to each file: Color in the main one and ItemOrder, through the last argument,
    // in the local one. The second insert is skipped if the first failed, so its error is not
    // covered up.
    auto writeBoth = [](const std::string& id) {
        std::string e = SqliteService::tryExecuteSqlSync("INSERT INTO [Color] ([colorId]) VALUES (?)", {id});
        if (e.empty()) e = SqliteService::tryExecuteSqlSync("INSERT INTO [ItemOrder] ([itemId]) VALUES (?)", {id}, true);
        return e;
    };
    // Both counts are compared as a pair, so a row kept in one file and lost in the other shows at
    // once.
    auto counts = [] {
        return std::make_pair(SqliteService::trySelectSqlSync("SELECT * FROM [Color]")->size(),
                              SqliteService::trySelectSqlSync("SELECT * FROM [ItemOrder]", {}, true)->size());
    };
    EXPECT_EQ(SqliteService::runInFolderTransaction([&] {
                  EXPECT_TRUE(SqliteService::inTransaction());
                  // A store's own transaction on either connection joins it.
                  EXPECT_EQ(SqliteService::runInTransaction([&] { return writeBoth("a"); }, true), "");
                  // The inner transaction has just reported success on both files; this answer
                  // must still undo the two rows.
                  return std::string("refused");
              }),
              "refused");
    EXPECT_EQ(counts(), std::make_pair(size_t{0}, size_t{0}));
    EXPECT_EQ(SqliteService::runInFolderTransaction([&] { return writeBoth("b"); }), "");
    EXPECT_EQ(counts(), std::make_pair(size_t{1}, size_t{1}));

    // A lock on the main database: the whole runs again once it is free.
    LockHolder holder("acme");
    SqliteService::setBeforeAttemptForTest([&](int attempt) {
        if (attempt == 2) holder.release();
    });
    int works = 0;
    // Only the main file is locked, but the work must not begin before both are held: it runs
    // once, after the second attempt, and leaves one more row in each.
    EXPECT_EQ(SqliteService::runInFolderTransaction([&] {
                  ++works;
                  return writeBoth("c");
              }),
              "");
    EXPECT_EQ(works, 1);
    EXPECT_EQ(counts(), std::make_pair(size_t{2}, size_t{2}));

    // A closed folder is reported before the work is called, with the same text as for the other
    // calls.
    SqliteService::close();
    EXPECT_EQ(SqliteService::runInFolderTransaction([] { return std::string(); }), "Database is not open");
}

TEST_F(SqliteServiceTest, KeyColumnRule) {
    // The rule depends on the table's name alone, so no folder is opened here. The five names
    // below are exceptions that have to answer false; code that builds a key column from the
    // table's name must ask first.
    EXPECT_TRUE(SqliteService::keyIsTableNameId("Doc"));
    EXPECT_TRUE(SqliteService::keyIsTableNameId("ThirdParty"));
    for (const char* t : {"Status", "AdminCompany", "AdminLog", "BatchSerial", "Synchronization"})
        EXPECT_FALSE(SqliteService::keyIsTableNameId(t)) << t;
}

}  // namespace
}  // namespace neska
