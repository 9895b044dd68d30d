/*
 * Captures session state in an argument map on the test thread, rebuilds it on a fresh std::thread
 * and checks what that thread then sees. A test sets up the session first, calls
 * createArgsFromEnvironment, and passes the map to restoreEnvironmentFromArgs inside the worker.
 * The worker copies its view into plain values and closes its database, and the assertions run on
 * the test thread after the join. The cases cover a full map, missing keys, values of the wrong
 * type, no open folder, and a session with and without a signed-in user.
 */
#include "logic/services/isolate_tools.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

#include "base/services/log_service.h"
#include "base/services/session_service.h"
#include "base/services/translation_service.h"
#include "model/om_api/agent_pos.h"
#include "model/om_api/journal.h"
#include "model/om_api/user.h"
#include "store/dao_client/access_right_ldao.h"
#include "store/services/right_service.h"
#include "store/services/sqlite_service.h"
#include "store/services/store/sync_and_store_service.h"
#include "support/folder_test.h"

namespace neska {
namespace {

using ::testing::HasSubstr;

// What a worker thread sees after restoring the map, read on that thread.
struct RestoredWorker {
    // The starting values of the log levels, the translation count and the monitoring flag differ
    // from what a successful restore must give, so a field the worker never filled fails its
    // check.
    std::string error;
    bool isSqlite = true;
    int logLevel = -1;
    int logLevelApi = -1;
    std::string logPath;
    std::string language;
    size_t translations = 99;
    bool monitorPerformance = false;
    std::string sessionDbName;
    std::string openDbName;
    std::string objectDbName;  // the worker's own handle of the folder's object database
    // For comparing addresses only: the worker closes its object database before this struct is
    // returned, so the pointer must not be dereferenced.
    const ObjectDb* objectDb = nullptr;
    std::string userId;
};

RestoredWorker restoreOnWorkerThread(const IsolateArgs& args) {
    RestoredWorker w;
    // Capturing by reference is sound because the join comes before w is returned and before args
    // can go out of scope.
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
        // A database that is not open is recorded as an empty name, so a failed restore can be
        // checked without asking a closed service for its name.
        w.openDbName = SqliteService::isOpen() ? SqliteService::dbName() : "";
        w.objectDbName = SyncAndStoreService::isOpen() ? SyncAndStoreService::get().name() : "";
        w.objectDb = SyncAndStoreService::current().get();
        w.userId = SessionService::apiParam().userId;
        // Both closes run on the worker because the handles were opened there, and they come last
        // because the reads above need them open.
        SqliteService::close();
        SyncAndStoreService::close();
    });
    worker.join();
    return w;
}

// The database name "acme" and language "E" expected below are not set by these tests; they come
// from the session as it stands when a test starts.
class IsolateToolsTest : public test::FolderTest {};

TEST_F(IsolateToolsTest, MapCarriesTheSessionIntoAWorkerThread) {
    LogService::logLevel = 3;
    LogService::logLevelApi = 1;
    SessionService::setUserId("ANNA");
    // Off here, yet the worker is expected to have monitoring on, so the two sides must not share
    // this setting.
    SessionService::setMonitorPerformance(false);

    struct Case {
        const char* name;
        std::vector<std::string> dropped;
        bool isSqlite;
        bool opened;
    };
    // The session's engine goes along; a map without the flag means the object database, whose
    // folder file the worker opens with a handle of its own.
    const bool sessionSqlite = !onObjectDb();
    // With a SQLite session, dropping "isSqlite" turns the expected engine from true to false and
    // the expected object database name from empty to "acme", while the SQLite service still opens
    // "acme". Dropping "language" must still give "E".
    const Case cases[] = {
        {"full map", {}, sessionSqlite, true},
        {"without language", {"language"}, sessionSqlite, true},
        {"without engine flag", {"isSqlite"}, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        IsolateArgs args;
        args["logLevel"] = 42;  // replaced by the current level
        // Wrapped in std::string because a bare literal would be stored as const char*, and the
        // any_cast to std::string below would throw.
        args["own"] = std::string("kept");
        IsolateTools::createArgsFromEnvironment(args);
        // Keys are removed after the map is built, since building it would put them back.
        for (const auto& key : c.dropped) args.erase(key);
        EXPECT_EQ(std::any_cast<std::string>(args.at("own")), "kept");
        EXPECT_TRUE(std::any_cast<bool>(args.at("inIsolate")));
        EXPECT_EQ(args.count("rootIsolateToken"), 0u);

        // The map is a copy: a later change on this side is not seen by the worker.
        LogService::logLevel = 4;
        const RestoredWorker w = restoreOnWorkerThread(args);
        // Put back before the next pass, whose map would otherwise carry 4 where the worker is
        // expected to report 3.
        LogService::logLevel = 3;

        EXPECT_EQ(w.isSqlite, c.isSqlite);
        EXPECT_EQ(w.logLevel, 3);
        EXPECT_EQ(w.logLevelApi, 1);
        EXPECT_EQ(w.logPath, LogService::logPath);
        EXPECT_EQ(w.language, "E");
        EXPECT_EQ(w.translations, 0u);
        EXPECT_TRUE(w.monitorPerformance);
        EXPECT_EQ(w.sessionDbName, "acme");
        EXPECT_EQ(w.userId, "ANNA");
        if (c.opened) {
            EXPECT_EQ(w.error, "");
            EXPECT_EQ(w.openDbName, "acme");
        } else {
            EXPECT_NE(w.error, "");
            EXPECT_EQ(w.openDbName, "");
        }
        EXPECT_EQ(w.objectDbName, c.isSqlite ? "" : "acme");
        // Skipped on SQLite, where the worker opens no object database and so has no handle to
        // compare.
        if (!c.isSqlite) EXPECT_NE(w.objectDb, SyncAndStoreService::current().get());
    }
    // The window's own monitoring setting is left as it was.
    EXPECT_FALSE(SessionService::monitorPerformance());
}

TEST_F(IsolateToolsTest, MapBuiltWithoutAFolderFailsWithTheOpenError) {
    // Without database access the map has no usable folder name, so the restore reaches the open
    // step and fails there.
    SessionService::setCloudDbAccess(std::nullopt);
    const RestoredWorker w = restoreOnWorkerThread(IsolateTools::createArgsFromEnvironment());
    EXPECT_THAT(w.error, HasSubstr("plain name"));
    EXPECT_EQ(w.openDbName, "");
    // The statics before the open are restored all the same.
    EXPECT_EQ(w.isSqlite, !onObjectDb());
    EXPECT_EQ(w.objectDbName, "");
    EXPECT_TRUE(w.monitorPerformance);
}

TEST_F(IsolateToolsTest, ValueOfTheWrongTypeFailsWithATypeError) {
    struct Case {
        const char* key;
        std::any value;
    };
    // std::any matches the exact type and converts nothing, so even close values are rejected: the
    // int 1 is no bool for "isSqlite", and the double 2.0 is no int for "logLevelApi".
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
        {"user", std::string("ANNA")},
        {"groupList", std::string("G1")},
        {"accessRights", 1},
        {"companyName", 5},
        {"countryCode", 'B'},
        {"journalPos", std::string("CD1")},
        {"agentPos", std::string("A1")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // Built anew for each case, so a single bad entry is present and the error can be tied to
        // its key.
        IsolateArgs args = IsolateTools::createArgsFromEnvironment();
        // Replaces the entry or adds it, so keys such as "user" are tested even though nobody is
        // signed in here.
        args[c.key] = c.value;
        const RestoredWorker w = restoreOnWorkerThread(args);
        EXPECT_THAT(w.error, HasSubstr("type error"));
        EXPECT_THAT(w.error, HasSubstr(std::string("\"") + c.key + "\""));
        // A type error must leave the worker with no SQLite database open.
        EXPECT_EQ(w.openDbName, "");
    }
}

// A job started by a signed-in user checks and answers as that user would on the window: the
// user, its groups, company, point of sale and rights go along, and the rights are read again.
TEST_F(IsolateToolsTest, MapCarriesTheSignedInUserAndItsRights) {
    // Grants viewing alone to G1, so asking to add under J.CI1 must give a refusal. The row is
    // saved before any rights are loaded, because both threads work from the stored rights.
    AccessRight refused;
    refused.sysUId = SessionService::sysUId();
    refused.accessRightId = "J.CI1";
    refused.userGroupId = "G1";
    refused.canView = true;
    ASSERT_EQ(AccessRightLDAO::justSaveSync(refused), "");

    User anna;
    anna.userId = "ANNA";
    // Makes isPos() true on the worker, which shows that more of the user than its id is carried
    // over.
    anna.usePosUi = true;
    SessionService::setUser(anna);
    SessionService::setGroupList({"G1"});
    SessionService::setCompanyName("Acme");
    SessionService::setCountryCode("BE");
    auto journal = std::make_shared<Journal>();
    journal->journalId = "CD1";
    SessionService::setJournalPos(journal);
    auto agent = std::make_shared<AgentPos>();
    agent->agentCode = "A1";
    SessionService::setAgentPos(agent);
    ASSERT_EQ(RightService::loadAccessRights({"G1"}), "");
    // Taken after all the setters and before the company name changes, so the worker must report
    // "Acme" and not "Other".
    const IsolateArgs args = IsolateTools::createArgsFromEnvironment();
    // Later changes on the window are not seen by the worker.
    SessionService::setCompanyName("Other");

    struct Seen {
        std::string error;
        std::string userId;
        bool isPos = false;
        std::vector<std::string> groups;
        std::string companyName;
        std::string countryCode;
        std::string journalPos;
        std::string agentPos;
        bool rightsLoaded = false;
        std::string canAdd;
    } seen;
    std::thread worker([&] {
        seen.error = IsolateTools::restoreEnvironmentFromArgs(args);
        // A missing user, journal or agent is recorded as empty text, so the checks below fail
        // cleanly instead of dereferencing nothing.
        seen.userId = SessionService::user() ? SessionService::user()->userId : "";
        seen.isPos = SessionService::isPos();
        seen.groups = SessionService::groupList();
        seen.companyName = SessionService::companyName();
        seen.countryCode = SessionService::countryCode();
        seen.journalPos = SessionService::journalPos() ? SessionService::journalPos()->journalId : "";
        seen.agentPos = SessionService::agentPos() ? SessionService::agentPos()->agentCode : "";
        seen.rightsLoaded = RightService::isLoaded();
        seen.canAdd = RightService::canAdd("J.CI1");
        SqliteService::close();
    });
    worker.join();
    // These settings outlive the test body, and the next test relies on there being no user, so
    // they are cleared once the worker has finished.
    RightService::clearAccessRights();
    SessionService::setUser(std::nullopt);
    SessionService::setGroupList({});
    SessionService::setJournalPos(nullptr);
    SessionService::setAgentPos(nullptr);

    EXPECT_EQ(seen.error, "");
    EXPECT_EQ(seen.userId, "ANNA");
    EXPECT_TRUE(seen.isPos);
    EXPECT_EQ(seen.groups, std::vector<std::string>{"G1"});
    EXPECT_EQ(seen.companyName, "Acme");
    EXPECT_EQ(seen.countryCode, "BE");
    EXPECT_EQ(seen.journalPos, "CD1");
    EXPECT_EQ(seen.agentPos, "A1");
    EXPECT_TRUE(seen.rightsLoaded);
    // canAdd answers with a message, and a refusal names the right that was asked for.
    EXPECT_THAT(seen.canAdd, HasSubstr("J.CI1"));
}

// Before any sign-in, a worker has no user and no rights table, as before.
TEST_F(IsolateToolsTest, MapWithoutASignedInUserLeavesTheWorkerWithout) {
    // All three start opposite to the expected result, so a worker that never assigned them could
    // not pass.
    std::string error = "not run";
    bool user = true;
    bool rights = true;
    const IsolateArgs args = IsolateTools::createArgsFromEnvironment();
    std::thread worker([&] {
        error = IsolateTools::restoreEnvironmentFromArgs(args);
        user = SessionService::user().has_value();
        rights = RightService::isLoaded();
        SqliteService::close();
    });
    worker.join();
    // A missing user is a normal state for the restore and must not be reported as an error.
    EXPECT_EQ(error, "");
    EXPECT_FALSE(user);
    EXPECT_FALSE(rights);
}

}  // namespace
}  // namespace neska
