#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "base/services/cache_service.h"
#include "base/services/folder_hooks.h"
#include "base/services/log_service.h"
#include "base/services/session_service.h"
#include "logic/services/sync_service_export.h"
#include "logic/services/sync_service_import.h"
#include "store/services/sqlite_service.h"
#include "store/services/store/sync_and_store_service.h"
#include "store/services/store_faults.h"
#include "support/folder_state.h"
#include "support/must.h"
#include "support/temp_dir.h"

namespace neska::test {

// The local store engines a folder test runs on.
enum class Engine { sqlite, objectDb };
// The engine of this run: the object database when NESKA_TEST_ENGINE is "objectdb" (CTest's
// second run of every program built on FolderTest), else SQLite.
Engine runEngine();
const char* engineName(Engine engine);

// A company folder "acme" of the given kind opened in a sandbox on one engine, its log in a
// temporary folder; the thread's per-folder state is fresh for each test and put back after it.
// On the object database the folder's SQLite databases are open as well (the tables without an
// object store stay there) and the engine flag selects the object database, as a worker of such
// a folder has it.
class FolderTest : public ::testing::Test {
protected:
    explicit FolderTest(Engine engine = runEngine()) : engine_(engine) {}

    void SetUp() override {
        setFolderKind("local-only");
        ASSERT_TRUE(SqliteService::open("acme")) << SqliteService::lastError;
        if (engine_ == Engine::objectDb) {
            SessionService::setSqlite(false);
            ASSERT_NO_THROW(SyncAndStoreService::open("acme"));
        }
    }
    void TearDown() override {
        // A save in a cloud folder may have started a worker: it ends before its folder goes.
        SyncServiceExport::cancelRunning();
        SyncServiceImport::cancelRunning();
        // A store fault a test left set ends with it.
        StoreFaults::clear();
        SqliteService::close();
        SyncAndStoreService::close();
    }

    Engine engine() const { return engine_; }
    bool onObjectDb() const { return engine_ == Engine::objectDb; }

    // Closes the store of the run's engine (the SQLite databases on SQLite, the object database
    // on the other), and the text that its reads then fail with.
    void closeStore() {
        if (engine_ == Engine::objectDb) SyncAndStoreService::close();
        else SqliteService::close();
    }
    // Opens it again.
    void reopenStore() {
        if (engine_ == Engine::objectDb) ASSERT_NO_THROW(SyncAndStoreService::open("acme"));
        else ASSERT_TRUE(SqliteService::open("acme")) << SqliteService::lastError;
    }
    std::string closedStoreText() const {
        return engine_ == Engine::objectDb ? SyncAndStoreService::notOpenedText() : "Database is not open";
    }

    // Another local folder opened on the same engine in place of the current one, as a login to
    // another folder does it (the folder's caches dropped).
    void openFolder(const std::string& name, const std::string& prefixId) {
        SqliteService::close();
        SyncAndStoreService::close();
        CacheService::clear();
        CloudDbAccess access;
        access.dbType = "local-only";
        access.dbName = name;
        access.prefixId = prefixId;
        SessionService::setCloudDbAccess(access);
        ASSERT_TRUE(SqliteService::open(name)) << SqliteService::lastError;
        if (engine_ == Engine::objectDb) ASSERT_NO_THROW(SyncAndStoreService::open(name));
    }

    // "acme" opened on a thread of the test's own, with connections of its own on the run's
    // engine, as a worker has it: "" or the SQLite opening's error. closeOnThisThread ends it.
    std::string openOnThisThread() const {
        setFolderKind("local-only");
        if (!SqliteService::open("acme")) return SqliteService::lastError;
        if (engine_ == Engine::objectDb) {
            SessionService::setSqlite(false);
            SyncAndStoreService::open("acme");
        }
        return "";
    }
    static void closeOnThisThread() {
        SqliteService::close();
        SyncAndStoreService::close();
    }

    static void setFolderKind(const std::string& dbType) {
        CloudDbAccess access;
        access.dbType = dbType;
        access.dbName = "acme";
        access.prefixId = "AC";
        SessionService::setCloudDbAccess(access);
    }

public:
    // No export starts by itself after a save: its worker would talk to the server beside the test.
    static void noAutomaticExport() { setSetting("synchronize_export_automatic", DynValue(int64_t{1})); }
    // A setting of the open folder, written or read as the program does; clearCache drops what
    // was read before the write.
    static void setSetting(const std::string& key, const DynValue& value, bool clearCache = false) {
        ASSERT_EQ(FolderHooks::saveSettingIsolate(key, value), "") << key;
        if (clearCache) CacheService::clear();
    }
    static DynValue settingOf(const std::string& key, const DynValue& def = DynValue()) {
        return must(FolderHooks::readSettingIsolate(key, def));
    }

protected:

    static std::string logText() {
        std::ifstream in(LogService::dailyLogFilePath(), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    static size_t countOf(const std::string& text, const std::string& part) {
        size_t n = 0;
        for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
        return n;
    }

    SandboxHome home;
    FolderState state;
    const TempDir& logs = state.logs();

private:
    Engine engine_;
};

}  // namespace neska::test
