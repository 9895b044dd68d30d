#include "logic/services/db_tools.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/services/file_tools.h"
#include "base/services/session_service.h"
#include "base/services/translation_service.h"
#include "base/tools/date_time.h"
#include "logic/services/login_service.h"
#include "model/om_api/item.h"
#include "model/om_client/process_bl.h"
#include "model/om_client/synchronization.h"
#include "store/dao_client/cloud_db_access_ldao.h"
#include "store/dao_client/synchronization_ldao.h"
#include "store/dao_client/user_ldao.h"
#include "store/dao_client/user_password.h"
#include "store/dao_sqlite/process_sdao.h"
#include "store/objectdb_dao/collection_descriptor.h"
#include "store/objectdb_dao/object_db.h"
#include "store/objectdb_dao/process_idao.h"
#include "store/objectdb_dao/synchronization_idao.h"
#include "store/services/change_feed.h"
#include "store/services/sqlite_service.h"
#include "store/services/store/sync_and_store_service.h"
#include "support/comma_locale.h"
#include "support/folder_test.h"
#include "support/must.h"

namespace neska {
namespace db_tools_test {

namespace fs = std::filesystem;
using test::must;

std::string bytesOf(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
void writeBytes(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// The company folder "acme" with its object database open on the test's thread, whatever the
// engine of the run (the tools act on the object database; the run records and the settings
// are read through the engine in use).
class DbToolsTest : public test::FolderTest {
protected:
    void SetUp() override {
        FolderTest::SetUp();
        if (!onObjectDb()) ASSERT_NO_THROW(SyncAndStoreService::open("acme"));
    }
    void TearDown() override {
        DbTools::setClockForTest({});
        DbTools::setRestoreStepForTest({});
        FolderTest::TearDown();
    }
    static ObjectDb& db() { return SyncAndStoreService::get(); }
    static fs::path dbFile() { return FileTools::getDbDirSync("acme") / ("acme" + DbTools::getDbExtension()); }
    static fs::path backupDir() { return FileTools::getDbBackupDirSync("acme"); }
    static void putItems(const std::vector<std::string>& codes) {
        ASSERT_EQ(db().write([&]() -> std::string {
            for (const std::string& code : codes) {
                Item item;
                item.itemId = code;
                db().put(item);
            }
            return "";
        }),
                  "");
    }
    static void removeItem(const std::string& code) {
        for (const Item& item : db().find<Item>({}))
            if (item.itemId == code) db().remove("Item", item.id);
    }
    // The item codes of the open database, sorted.
    static std::string items() {
        std::set<std::string> codes;
        for (const Item& item : db().find<Item>({})) codes.insert(item.itemId);
        std::string out;
        for (const std::string& c : codes) out += c + ",";
        return out;
    }
    // A backup of the open database at that instant; its file name.
    static std::string backupAt(const DateTime& instant) {
        DbTools::setClockForTest([instant] { return instant; });
        EXPECT_EQ(DbTools::backup(), "");
        std::string newest;
        fs::file_time_type at{};
        for (const auto& e : fs::directory_iterator(backupDir()))
            if (newest.empty() || e.last_write_time() >= at) {
                at = e.last_write_time();
                newest = e.path().filename().string();
            }
        return newest;
    }
    static void setSyncSettings(int64_t value) {
        setSetting("synchronize_export_automatic", DynValue(value), true);
        setSetting("synchronize_import_automatic", DynValue(value), true);
    }
    static std::string syncSettings() {
        CacheService::clear();
        auto text = [](const DynValue& v) {
            if (v.isInt()) return std::to_string(v.asInt());
            if (v.isDouble()) return std::to_string(static_cast<int64_t>(v.asDouble()));
            return std::string("?");
        };
        return text(settingOf("synchronize_export_automatic", DynValue(int64_t{-1}))) + "/" +
               text(settingOf("synchronize_import_automatic", DynValue(int64_t{-1})));
    }
    // A run record of the engine in use, as its worker leaves it.
    void storeRun(int64_t kind, int64_t status, int64_t startAgo, int64_t beatAgo) const {
        const DateTime now = DateTime::now();
        if (kind == 2) {
            ProcessBL process;
            process.taskCode = "process.Test";
            process.status = status;
            process.start = now.addSeconds(-startAgo);
            process.lastUpdate = now.addSeconds(-beatAgo);
            ASSERT_EQ(onObjectDb() ? ProcessIDAO().justSaveSync(process) : ProcessSDAO().justSaveSync(process), "");
            return;
        }
        Synchronization run = kind == 0 ? SynchronizationLDAO::newImportSync(false) : SynchronizationLDAO::newExportSync(false);
        ASSERT_EQ(SynchronizationLDAO::startSync(run), "");
        run.status = status;
        ASSERT_EQ(SynchronizationLDAO::saveSync(run), "");
        if (onObjectDb()) {
            std::optional<Synchronization> back = must(SynchronizationIDAO().getSync(run.id));
            ASSERT_TRUE(back);
            back->start = now.addSeconds(-startAgo);
            back->lastUpdate = now.addSeconds(-beatAgo);
            ASSERT_EQ(SynchronizationIDAO().justSaveSync(*back), "");
            return;
        }
        ASSERT_EQ(SqliteService::tryExecuteSqlSync("UPDATE [Synchronization] SET [start] = ?, [lastUpdate] = ? WHERE [id] = ?",
                                                   {now.addSeconds(-startAgo).millisecondsSinceEpoch(),
                                                    now.addSeconds(-beatAgo).millisecondsSinceEpoch(), run.id},
                                                   true),
                  "");
    }
    static void noLeftovers() {
        EXPECT_FALSE(fs::exists(DbTools::restoringFile(dbFile())));
        EXPECT_FALSE(fs::exists(DbTools::previousFile(dbFile())));
    }
};

// Pins the zone of the backup names, as a Belgian user has it, under a comma-decimal locale.
class BrusselsClock {
public:
    BrusselsClock() {
        if (const char* tz = std::getenv("TZ")) saved_ = tz;
        setenv("TZ", "Europe/Brussels", 1);
        tzset();
    }
    ~BrusselsClock() {
        if (saved_) setenv("TZ", saved_->c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }

    const std::string& localeError() const { return locale_.error(); }

private:
    std::optional<std::string> saved_;
    test::CommaDecimalLocale locale_;
};

TEST_F(DbToolsTest, BackupsAreNamedFromTheLocalTimeAndASecondOneInTheSameSecondGetsASuffix) {
    BrusselsClock brussels;
    ASSERT_EQ(brussels.localeError(), "");
    putItems({"A", "B"});
    struct Case {
        DateTime instant;
        std::string name;
    };
    const Case cases[] = {
        {DateTime::utc(2025, 12, 31, 22, 59, 59), "2025-12-31 at 23 59 59.bak"},
        {DateTime::utc(2026, 2, 1, 7, 0, 0), "2026-2-1 at 8 0 0.bak"},
        {DateTime::utc(2024, 3, 7, 8, 5, 2, 999), "2024-3-7 at 9 5 2.bak"},
        {DateTime::utc(2024, 7, 1, 10, 0, 0), "2024-7-1 at 12 0 0.bak"},  // summer time
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DbTools::backupName(c.instant.toLocal()), c.name);
        EXPECT_EQ(backupAt(c.instant), c.name);
        EXPECT_EQ(ObjectDb::checkFile(backupDir() / c.name, companyCollections()), "") << c.name;
    }

    // The same second again, with more in the database: a new name, the first backup kept as it was.
    const std::string first = bytesOf(backupDir() / "2025-12-31 at 23 59 59.bak");
    putItems({"C"});
    EXPECT_EQ(backupAt(DateTime::utc(2025, 12, 31, 22, 59, 59, 500)), "2025-12-31 at 23 59 59 (2).bak");
    EXPECT_EQ(backupAt(DateTime::utc(2025, 12, 31, 22, 59, 59)), "2025-12-31 at 23 59 59 (3).bak");
    EXPECT_EQ(bytesOf(backupDir() / "2025-12-31 at 23 59 59.bak"), first);
    EXPECT_EQ(FileTools::getListBackupFileNamesSync("acme").size(), 6u);
    // Nothing but the database's own files beside it (the copy's temporary file is gone).
    for (const auto& e : fs::directory_iterator(dbFile().parent_path()))
        EXPECT_EQ(e.path().filename().string().find(".backup-"), std::string::npos) << e.path();
    // The database stayed open and in use.
    EXPECT_EQ(items(), "A,B,C,");
}

TEST_F(DbToolsTest, ABackupIsACompactedCopy) {
    std::vector<std::string> many;
    for (int i = 0; i < 3000; ++i) many.push_back("I" + std::to_string(i) + std::string(200, 'x'));
    putItems(many);
    db().clear("Item");
    putItems({"KEPT"});
    const std::string name = backupAt(DateTime::utc(2026, 1, 5, 9, 0, 0));
    EXPECT_LT(fs::file_size(backupDir() / name) * 4, fs::file_size(dbFile()));
    EXPECT_EQ(DbTools::restore((backupDir() / name).string()), "");
    EXPECT_EQ(items(), "KEPT,");
}

// The restored database holds the backup's records, and automatic export and import are off in
// it: written after the reopening (the backup holds them at 0).
TEST_F(DbToolsTest, ARestoreReopensTheBackupAndSwitchesAutomaticSynchronisationOffInIt) {
    setSyncSettings(0);
    putItems({"A", "B"});
    const std::string name = backupAt(DateTime::utc(2026, 3, 1, 12, 0, 0));
    putItems({"C"});
    removeItem("A");
    const std::shared_ptr<ObjectDb> before = SyncAndStoreService::current();

    EXPECT_EQ(DbTools::restore((backupDir() / name).string()), "");
    ASSERT_TRUE(SyncAndStoreService::isOpen());
    EXPECT_NE(SyncAndStoreService::current(), before);
    EXPECT_FALSE(before->isOpen());
    EXPECT_EQ(db().name(), "acme");
    EXPECT_EQ(items(), "A,B,");
    EXPECT_EQ(syncSettings(), "1/1");
    noLeftovers();
    // The backup file itself is left as it was, and restores again.
    EXPECT_EQ(ObjectDb::checkFile(backupDir() / name, companyCollections()), "");
    putItems({"D"});
    EXPECT_EQ(DbTools::restore((backupDir() / name).string()), "");
    EXPECT_EQ(items(), "A,B,");
}

// Refused while a run counts as running: status 0 or 1 and a heartbeat within the window,
// however long ago the run started. The database and the settings stay as they were.
TEST_F(DbToolsTest, ARestoreIsRefusedWhileARunCountsAsRunningAndChangesNothing) {
    putItems({"A"});
    const std::string path = (backupDir() / backupAt(DateTime::utc(2026, 3, 1, 12, 0, 0))).string();
    putItems({"B"});
    struct Case {
        const char* name;
        int64_t kind;  // 0 import, 1 export, 2 background process
        int64_t status;
        int64_t startAgo, beatAgo;
        std::string answer;  // "" : the restore goes through
    };
    const Case cases[] = {
        {"an import", 0, 1, 5, 5, TS::l("22^Synchronization (import) is running, try again later")},
        {"a long import still beating", 0, 1, 3600, 10, TS::l("22^Synchronization (import) is running, try again later")},
        {"an export starting", 1, 0, 2, 2, TS::l("2467^Export is running, try again later")},
        {"a process", 2, 1, 600, 5, TS::l("23^A process is running, try again later")},
        {"an import left by a crash", 0, 1, 300, 120, ""},
        {"an ended export", 1, 2, 5, 5, ""},
        {"a failed process", 2, 3, 5, 5, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(SynchronizationLDAO::deleteAllSync(), "");
        if (onObjectDb()) ProcessIDAO().deleteAllSync();
        else ProcessSDAO().deleteAllSync();
        setSyncSettings(0);
        if (!c.answer.empty()) putItems({"B"});
        storeRun(c.kind, c.status, c.startAgo, c.beatAgo);
        const std::string itemsBefore = items();
        EXPECT_EQ(DbTools::restore(path), c.answer);
        if (c.answer.empty()) {
            EXPECT_EQ(items(), "A,");
            EXPECT_EQ(syncSettings(), "1/1");
        } else {
            EXPECT_TRUE(SyncAndStoreService::isOpen());
            EXPECT_EQ(items(), itemsBefore);
            EXPECT_EQ(syncSettings(), "0/0");
        }
        noLeftovers();
    }
}

// Only a whole object database, named as the backup folder lists it, is taken; anything else is
// refused before the database is closed, which stays as it was.
TEST_F(DbToolsTest, ACutForeignDamagedOrUnlistedFileIsRefusedWithTheDatabaseUntouched) {
    setSyncSettings(0);
    putItems({"A", "B"});
    const std::string good = backupAt(DateTime::utc(2026, 4, 1, 10, 0, 0));
    const std::string goodBytes = bytesOf(backupDir() / good);
    writeBytes(backupDir() / "cut.bak", goodBytes.substr(0, goodBytes.size() / 2));
    writeBytes(backupDir() / "empty.bak", "");
    writeBytes(backupDir() / "text.bak", "not a database at all\n");
    writeBytes(backupDir() / "sqlite.bak", std::string("SQLite format 3") + std::string(8193, '\0'));
    {
        // A database of the same program with a record whose checksum no longer matches, and
        // one written by a newer program.
        const fs::path other = FileTools::getDbDirSync("other");
        auto damaged = ObjectDb::open(other, "damaged", companyCollections());
        Item item;
        item.itemId = "X";
        damaged->put(item);
        std::string raw = damaged->rawForTest("Item", item.id);
        raw.back() ^= 0x5A;
        damaged->putRawForTest("Item", item.id, raw);
        damaged->writeCompactedCopy(backupDir() / "damaged.bak");
        auto newer = ObjectDb::open(other, "newer", companyCollections());
        newer->setDatabaseFormatForTest(ObjectDb::kDatabaseFormat + 1);
        newer->writeCompactedCopy(backupDir() / "newer.bak");
    }
    // An LMDB file that is no database of the program.
    fs::create_directories(dbFile().parent_path() / "elsewhere");
    fs::copy_file(backupDir() / good, dbFile().parent_path() / "elsewhere" / good);
    const std::string before = items();
    const std::string outside = (dbFile().parent_path() / "elsewhere" / good).string();
    struct Case {
        std::string path;
        std::string part;  // of the answer
    };
    const Case cases[] = {
        {(backupDir() / "cut.bak").string(), "cut short"},
        {(backupDir() / "empty.bak").string(), "is no readable object database"},
        {(backupDir() / "text.bak").string(), "is no readable object database"},
        {(backupDir() / "sqlite.bak").string(), "is no readable object database"},
        {(backupDir() / "damaged.bak").string(), "checksum"},
        {(backupDir() / "newer.bak").string(), "this program reads"},
        {(backupDir() / "missing.bak").string(), "is not a backup file of this folder"},
        {(backupDir() / ".." / ("acme" + DbTools::getDbExtension())).string(), "is not a backup file of this folder"},
        {(backupDir() / "..").string(), "is not a backup file of this folder"},
        {outside, "is not a backup file of this folder"},
        {"", "is not a backup file of this folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string answer = DbTools::restore(c.path);
        EXPECT_NE(answer.find(c.part), std::string::npos) << answer;
        ASSERT_TRUE(SyncAndStoreService::isOpen());
        EXPECT_EQ(items(), before);
        EXPECT_EQ(syncSettings(), "0/0");
        noLeftovers();
    }
    // The good one, named as the screen names it (separators of either kind), goes through.
    std::string windowsStyle = (backupDir() / good).string();
    for (char& ch : windowsStyle)
        if (ch == '/') ch = '\\';
    putItems({"C"});
    EXPECT_EQ(DbTools::restore(windowsStyle), "");
    EXPECT_EQ(items(), "A,B,");
}

// Another handle of the process on the database (a worker's) refuses the restore before
// anything is closed; once it is gone the restore goes through.
TEST_F(DbToolsTest, ARestoreIsRefusedWhileAnotherHandleHasTheDatabaseOpen) {
    putItems({"A"});
    const std::string path = (backupDir() / backupAt(DateTime::utc(2026, 5, 1, 10, 0, 0))).string();
    putItems({"B"});
    std::shared_ptr<ObjectDb> worker = SyncAndStoreService::openNew("acme");
    EXPECT_EQ(ObjectDb::handlesOpen(dbFile()), 2);
    EXPECT_EQ(DbTools::restore(path), TS::l("24^The local database cannot be closed, try again after restarting neska"));
    EXPECT_TRUE(SyncAndStoreService::isOpen());
    EXPECT_EQ(items(), "A,B,");
    EXPECT_TRUE(worker->close());
    EXPECT_EQ(DbTools::restore(path), "");
    EXPECT_EQ(items(), "A,");
}

// Another process that reads the database (a worker program) refuses the restore the same way;
// once it has died, its reader slot no longer counts.
TEST_F(DbToolsTest, ARestoreIsRefusedWhileAnotherProcessHasTheDatabaseOpen) {
    putItems({"A"});
    const std::string path = (backupDir() / backupAt(DateTime::utc(2026, 5, 2, 10, 0, 0))).string();
    putItems({"B"});
    SyncAndStoreService::close();
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        std::shared_ptr<ObjectDb> held;
        try {
            held = ObjectDb::open(dbFile().parent_path(), "acme", companyCollections());
            if (held->count("Item") != 2) _exit(3);
        } catch (...) {
            _exit(4);
        }
        // Between two reads, as a worker: its reader slot is kept.
        const char one = '1';
        static_cast<void>(write(ready[1], &one, 1));
        for (;;) pause();
    }
    close(ready[1]);
    char got = 0;
    ASSERT_EQ(read(ready[0], &got, 1), 1);
    close(ready[0]);
    ASSERT_NO_THROW(SyncAndStoreService::open("acme"));
    EXPECT_EQ(db().otherProcessesOpen(), 1);
    EXPECT_EQ(DbTools::restore(path), TS::l("24^The local database cannot be closed, try again after restarting neska"));
    EXPECT_EQ(items(), "A,B,");
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_EQ(db().otherProcessesOpen(), 0);
    EXPECT_EQ(DbTools::restore(path), "");
    EXPECT_EQ(items(), "A,");
}

// With no object database open each tool answers the not-open failure at once: no file written,
// no setting changed, no line logged.
TEST_F(DbToolsTest, WithoutAnOpenObjectDatabaseEveryToolAnswersTheNotOpenTextAndChangesNothing) {
    putItems({"A"});
    const std::string path = (backupDir() / backupAt(DateTime::utc(2026, 5, 1, 10, 0, 0))).string();
    setSyncSettings(0);
    SyncAndStoreService::close();
    const std::string notOpen = "Error " + SyncAndStoreService::notOpenedText();
    EXPECT_EQ(DbTools::backup(), notOpen);
    EXPECT_EQ(DbTools::resetDb(), notOpen);
    EXPECT_EQ(DbTools::restore(path), notOpen);
    EXPECT_EQ(FileTools::getListBackupFileNamesSync("acme").size(), 1u);
    EXPECT_EQ(logText().find("Reset the database"), std::string::npos);
    ASSERT_NO_THROW(SyncAndStoreService::open("acme"));
    EXPECT_EQ(items(), "A,");
    EXPECT_EQ(syncSettings(), "0/0");
    EXPECT_EQ(DbTools::getDbExtension(), ".ndb");
}

// A restore killed at any step (a child process of this test, SIGKILL) leaves under the
// database's name a whole database that opens: the old one up to the swap, the restored one
// after it. The next restore clears what the killed one left.
TEST_F(DbToolsTest, ARestoreKilledAtAnyStepLeavesADatabaseThatOpens) {
    putItems({"OLD"});
    const std::string path = (backupDir() / backupAt(DateTime::utc(2026, 6, 1, 10, 0, 0))).string();
    removeItem("OLD");
    putItems({"NEW"});
    struct Case {
        const char* step;
        std::string items;  // the database after the kill
    };
    for (const Case& c : {Case{"copied", "NEW,"}, Case{"closed", "NEW,"}, Case{"replaced", "OLD,"}}) {
        SCOPED_TRACE(c.step);
        // The child opens its own: no handle crosses the fork.
        SyncAndStoreService::close();
        SqliteService::close();
        const pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            if (!SqliteService::open("acme")) _exit(3);
            try {
                SyncAndStoreService::open("acme");
            } catch (...) {
                _exit(4);
            }
            const std::string at = c.step;
            DbTools::setRestoreStepForTest([at](std::string_view s) {
                if (s == at) raise(SIGKILL);
            });
            DbTools::restore(path);
            _exit(5);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "exit " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        EXPECT_EQ(WTERMSIG(status), SIGKILL);
        ASSERT_TRUE(SqliteService::open("acme")) << SqliteService::lastError;
        EXPECT_EQ(ObjectDb::checkFile(dbFile(), companyCollections()), "");
        // After the swap the old database is still there under its second name.
        if (c.items == "OLD,")
            EXPECT_EQ(ObjectDb::checkFile(DbTools::previousFile(dbFile()), companyCollections()), "");
        ASSERT_NO_THROW(SyncAndStoreService::open("acme"));
        EXPECT_EQ(items(), c.items);
        // Back to the state before, for the next step.
        if (c.items == "OLD,") {
            removeItem("OLD");
            putItems({"NEW"});
        }
    }
    EXPECT_EQ(DbTools::restore(path), "");
    EXPECT_EQ(items(), "OLD,");
    noLeftovers();
}

// A restored file that cannot be opened once it holds the database's name (spoilt between the
// swap and the reopen) gives way to the old one again: the old file comes back under the name, the
// database opens with its old records, the two settings stay as they were, nothing is left beside.
TEST_F(DbToolsTest, AReopenThatFailsPutsTheOldFileBackAndTheDatabaseOpensWithItsOldRecords) {
    setSyncSettings(0);
    putItems({"OLD"});
    const std::string path = (backupDir() / backupAt(DateTime::utc(2026, 7, 1, 10, 0, 0))).string();
    removeItem("OLD");
    putItems({"KEPT"});
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> spoil;
    };
    const Case cases[] = {
        {"foreign bytes", [](const fs::path& f) { writeBytes(f, std::string(fs::file_size(f), 'x')); }},
        {"cut short", [](const fs::path& f) { fs::resize_file(f, fs::file_size(f) / 2); }},
        {"a text", [](const fs::path& f) { writeBytes(f, "not a database at all\n"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::shared_ptr<ObjectDb> before = SyncAndStoreService::current();
        std::vector<std::string> steps;
        DbTools::setRestoreStepForTest([&](std::string_view s) {
            steps.emplace_back(s);
            if (s == "replaced") c.spoil(dbFile());
        });
        const std::string answer = DbTools::restore(path);
        DbTools::setRestoreStepForTest({});
        EXPECT_EQ(steps, (std::vector<std::string>{"copied", "closed", "replaced"}));
        EXPECT_EQ(answer.rfind("Error ", 0), 0u) << answer;
        ASSERT_TRUE(SyncAndStoreService::isOpen());
        EXPECT_NE(SyncAndStoreService::current(), before);  // reopened
        EXPECT_EQ(ObjectDb::checkFile(dbFile(), companyCollections()), "");
        EXPECT_EQ(items(), "KEPT,");
        EXPECT_EQ(syncSettings(), "0/0");
        noLeftovers();
    }
    // The backup itself was never touched: it restores.
    EXPECT_EQ(DbTools::restore(path), "");
    EXPECT_EQ(items(), "OLD,");
    EXPECT_EQ(syncSettings(), "1/1");
}

// A reset empties every collection of the database, the settings among them, in one
// transaction (one announcement naming them all); the emptied folder is logged into again.
TEST_F(DbToolsTest, AResetEmptiesEveryCollectionInOneTransactionAndTheFolderLogsInAgain) {
    putItems({"A", "B"});
    setSetting("synchronize_frequency", DynValue(int64_t{300}));
    Synchronization run = SynchronizationLDAO::newImportSync(false);
    ASSERT_EQ(SynchronizationLDAO::startSync(run), "");
    ASSERT_EQ(db().write([&]() -> std::string {
        for (const auto& d : companyCollections()) {
            // One record in every collection the database has, whatever it holds.
            std::unique_ptr<BaseConvert> record = d->make();
            db().put(*record);
        }
        return "";
    }),
              "");
    for (const auto& d : companyCollections()) ASSERT_GT(db().count(d->name), 0) << d->name;

    std::vector<ChangeSet> sets;
    ChangeSubscription watch = ChangeFeed::subscribe({}, [&](const ChangeSet& s) { sets.push_back(s); });
    EXPECT_EQ(DbTools::resetDb(), "");
    for (const auto& d : companyCollections()) EXPECT_EQ(db().count(d->name), 0) << d->name;
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0].tables.size(), companyCollections().size());
    EXPECT_NE(logText().find("Reset the database"), std::string::npos);
    EXPECT_EQ(settingOf("synchronize_frequency", DynValue(int64_t{-1})), DynValue(onObjectDb() ? int64_t{-1} : int64_t{300}));

    // The folder, empty on the object database, takes a login with its first user again, and
    // its object database opens empty as a worker opens it.
    CloudDbAccessLDAO::init();
    CloudDbAccess access;
    access.dbType = "local-only";
    access.dbName = "acme";
    access.dbToken = "tok-acme-0123456789";
    access.prefixId = "AC";
    ASSERT_EQ(CloudDbAccessLDAO::saveListLocal({access}), "");
    ASSERT_EQ(UserPassword::setMasterPassword(""), "");
    if (!onObjectDb()) ASSERT_EQ(must(UserLDAO::countAll()), 0);
    EXPECT_EQ(LoginService::login("acme", access.dbToken, "first", "ADMIN", "AC"), "");
    ASSERT_TRUE(SessionService::user().has_value());
    EXPECT_EQ(SessionService::user()->userId, "ADMIN");
    LoginService::logout();
    ASSERT_NO_THROW(SyncAndStoreService::open("acme"));
    for (const auto& d : companyCollections()) EXPECT_EQ(db().count(d->name), 0) << d->name;
    SessionService::setSqlite(!onObjectDb());
}

}  // namespace db_tools_test
}  // namespace neska
