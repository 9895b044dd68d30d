/*
 * Checks that a session packed into an argument map on one thread can be rebuilt on another. Each
 * test builds the map on its own thread, may drop or spoil an entry, and has restoreOnWorkerThread
 * unpack it on a new thread. That helper copies what the worker sees into a RestoredWorker,
 * because the session is read per thread and could not be checked from outside.
 */
#include "services/isolate_tools.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

#include "services/base/log_service.h"
#include "services/base/session_service.h"
#include "services/base/translation_service.h"
#include "services/store/sqlite_service.h"
#include "support/folder_test.h"

namespace neska {
namespace {

using ::testing::HasSubstr;

// What a worker thread sees after restoring the map, read on that thread.
struct RestoredWorker {
    std::string error;
    bool isSqlite = true;
    // The log levels start at -1 and the translation count at 99, values no test expects, so a
    // field that was never filled shows up as a failure.
    int logLevel = -1;
    int logLevelApi = -1;
    std::string logPath;
    std::string language;
    size_t translations = 99;
    bool monitorPerformance = false;
    std::string sessionDbName;
    std::string openDbName;
    std::string userId;
};

// The worker writes into w by reference, which is sound because the join comes before the return.
RestoredWorker restoreOnWorkerThread(const IsolateArgs& args) {
    RestoredWorker w;
    std::thread worker([&] {
        w.error = IsolateTools::restoreEnvironmentFromArgs(args);
        w.isSqlite = SessionService::isSqlite();
        w.logLevel = LogService::logLevel;
        w.logLevelApi = LogService::logLevelApi;
        w.logPath = LogService::logPath;
        w.language = SessionService::language();
        w.translations = TS::translationCount();
        w.monitorPerformance = SessionService::monitorPerformance();
        w.sessionDbName = SessionService::dbName();
        // Asks for the name only when a database is open, so "" stands for a failed or skipped
        // open.
        w.openDbName = SqliteService::isOpen() ? SqliteService::dbName() : "";
        w.userId = SessionService::apiParam().userId;
        // Closed by the thread that opened it, before that thread ends.
        SqliteService::close();
    });
    worker.join();
    return w;
}

class IsolateToolsTest : public test::FolderTest {};

TEST_F(IsolateToolsTest, MapCarriesTheSessionIntoAWorkerThread) {
    LogService::logLevel = 3;
    LogService::logLevelApi = 1;
    SessionService::setUserId("ANNA");
    // Set to false on purpose: the worker is expected to see true, which shows that it does not
    // simply take over this value.
    SessionService::setMonitorPerformance(false);

    struct Case {
        const char* name;
        std::vector<std::string> dropped;
        bool isSqlite;
        bool opened;
    };
    const Case cases[] = {
        {"full map", {}, true, true},
        {"without language", {"language"}, true, true},
        {"without engine flag", {"isSqlite"}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        IsolateArgs args;
        args["logLevel"] = 42;  // replaced by the current level
        args["own"] = std::string("kept");
        IsolateTools::createArgsFromEnvironment(args);
        // Entries are removed after the map is built, since building it would put them back.
        for (const auto& key : c.dropped) args.erase(key);
        EXPECT_EQ(std::any_cast<std::string>(args.at("own")), "kept");
        EXPECT_TRUE(std::any_cast<bool>(args.at("inIsolate")));
        EXPECT_EQ(args.count("rootIsolateToken"), 0u);

        // The map is a copy: a later change on this side is not seen by the worker.
        LogService::logLevel = 4;
        const RestoredWorker w = restoreOnWorkerThread(args);
        // Back to 3 before the next round, whose map would otherwise carry 4.
        LogService::logLevel = 3;

        EXPECT_EQ(w.isSqlite, c.isSqlite);
        EXPECT_EQ(w.logLevel, 3);
        EXPECT_EQ(w.logLevelApi, 1);
        EXPECT_EQ(w.logPath, LogService::logPath);
        EXPECT_EQ(w.language, "E");
        EXPECT_EQ(w.translations, 0u);
        // The worker monitors performance although this thread has it switched off.
        EXPECT_TRUE(w.monitorPerformance);
        EXPECT_EQ(w.sessionDbName, "acme");
        EXPECT_EQ(w.userId, "ANNA");
        if (c.opened) {
            EXPECT_EQ(w.error, "");
            EXPECT_EQ(w.openDbName, "acme");
        } else {
            // Without the engine flag the worker ends up with isSqlite false, so the restore
            // reports an error and no database is opened.
            EXPECT_THAT(w.error, HasSubstr("object-database store is not available"));
            EXPECT_EQ(w.openDbName, "");
        }
    }
    // The window's own monitoring setting is left as it was.
    EXPECT_FALSE(SessionService::monitorPerformance());
}

TEST_F(IsolateToolsTest, MapBuiltWithoutAFolderFailsWithTheOpenError) {
    // Without cloud access the map names no folder, so the open at the end of the restore has to
    // fail.
    SessionService::setCloudDbAccess(std::nullopt);
    const RestoredWorker w = restoreOnWorkerThread(IsolateTools::createArgsFromEnvironment());
    EXPECT_THAT(w.error, HasSubstr("plain name"));
    EXPECT_EQ(w.openDbName, "");
    // The statics before the open are restored all the same.
    EXPECT_TRUE(w.isSqlite);
    EXPECT_TRUE(w.monitorPerformance);
}

TEST_F(IsolateToolsTest, ValueOfTheWrongTypeFailsWithATypeError) {
    struct Case {
        const char* key;
        std::any value;
    };
    // std::any keeps the exact type it was given, so near matches count as wrong too: the int 1 is
    // not a bool, 2.0 is not an int and 'F' is not a string.
    const Case cases[] = {
        {"isSqlite", 1},
        {"logLevel", std::string("3")},
        {"logLevelApi", 2.0},
        {"logPath", 7},
        {"assets", std::string("logo")},
        {"apiParam", std::string("acme")},
        {"dbfPackage", false},
        {"rootDir", std::string("/tmp")},
        {"language", 'F'},
        {"monitorPerformance", std::string("true")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // A new map for each case, so that one entry at a time is wrong and the error can be tied
        // to its key.
        IsolateArgs args = IsolateTools::createArgsFromEnvironment();
        args[c.key] = c.value;
        const RestoredWorker w = restoreOnWorkerThread(args);
        EXPECT_THAT(w.error, HasSubstr("type error"));
        EXPECT_THAT(w.error, HasSubstr(std::string("\"") + c.key + "\""));
        EXPECT_EQ(w.openDbName, "");
    }
}

}  // namespace
}  // namespace neska
