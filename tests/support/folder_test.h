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
#include "support/folder_state.h"
#include "support/must.h"
#include "support/temp_dir.h"

namespace neska::test {

// A company folder "acme" of the given kind opened in a sandbox, its log in a temporary folder;
// the thread's per-folder state is fresh for each test and put back after it.
class FolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        setFolderKind("local-only");
        ASSERT_TRUE(SqliteService::open("acme")) << SqliteService::lastError;
    }
    void TearDown() override {
        // A save in a cloud folder may have started a worker: it ends before its folder goes.
        SyncServiceExport::cancelRunning();
        SyncServiceImport::cancelRunning();
        SqliteService::close();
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
};

}  // namespace neska::test
