/*
 * Runs imports, posts and deletes of users, user groups and access rights between a local store
 * and a test REST server, and compares both sides. Local records are made through the LDAO classes
 * and server records through seed; the DAO classes then move the data, with a Synchronization run
 * passed along. Besides the stored records, the tests read the server's recorded requests and the
 * log. Several of them share one hash value, which has to reach the store or the server but must
 * not turn up in the log.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "base/services/folder_hooks.h"
#include "base/services/log_service.h"
#include "base/services/session_service.h"
#include "base/services/translation_service.h"
#include "model/om_api/table_last_sync.h"
#include "store/dao/access_right_dao.h"
#include "store/dao/base_dao.h"
#include "store/dao/user_dao.h"
#include "store/dao/user_group_dao.h"
#include "store/dao_client/access_right_ldao.h"
#include "store/dao_client/synchronization_ldao.h"
#include "store/dao_client/user_group_ldao.h"
#include "store/dao_client/user_ldao.h"
#include "support/must.h"
#include "support/rest_import_test.h"
#include "support/rest_server.h"

namespace neska {
namespace {

using test::must;
using ServerJson = test::RestServer::Json;

// A hash no other value of these tests can hold, so that any trace of it in the log is found.
constexpr int64_t kHash = 604931;

// Registers the three tables on the server and builds local records in the state a test needs. The
// helpers that return values check with EXPECT, because ASSERT does not compile in a function with
// a result.
class UserTablesTest : public test::RestImportTest {
protected:
    void SetUp() override {
        RestImportTest::SetUp();
        for (const char* code : {"user", "ugroup", "rights"}) rest.addTable(code);
    }
    // descriptor() hands out shared state that outlives a test, and one test below changes it.
    // Resetting it here also works when an ASSERT leaves that test early.
    void TearDown() override {
        UserGroupDAO::descriptor().hasServerDelete = true;
        RestImportTest::TearDown();
    }

    // A full import, or one of the records changed since no date (a full read, matched one by one).
    void importAll(bool changed = false) {
        Synchronization run = SynchronizationLDAO::newImportSync(!changed);
        ImportArgs a = importArgs(run, 100);
        // Declared outside the if because the arguments keep only a pointer to it, and the imports
        // below run after that block has ended.
        LastModification last(0, std::nullopt);
        // An import of changes needs three things to agree: the kind of run, the initial-import
        // setting switched off for each table, and a lastModification.
        if (changed) {
            for (const char* code : {"user", "ugroup", "rights"})
                EXPECT_EQ(FolderHooks::saveSettingIsolate(BaseDAO::keyIsInitialImport(code), false), "");
            a.lastModification = &last;
        }
        UserDAO::importInStore(a);
        UserGroupDAO::importInStore(a);
        AccessRightDAO::importInStore(a);
        // Import errors are looked up per table in the run, so the output names the table that
        // failed.
        for (const auto& t : run.tables) EXPECT_EQ(t.errorMessage, "") << t.tableName;
    }
    // An sqlid of 0 stands for a user the server does not know yet. The sync flag is cleared, so a
    // flag found set later was set by the code under test. The save fills in the id, which is why
    // the tests go on with the returned object.
    static User localUser(const std::string& code, int64_t sqlid = 0, int64_t hash = 0) {
        User u = must(UserLDAO::create());
        u.userId = code;
        u.name = "local " + code;
        u.externalIntId = sqlid;
        u.passwordHash = hash;
        u.isToSynchronize = false;
        EXPECT_EQ(UserLDAO::justSaveSync(u), "");
        return u;
    }
    static UserGroup localGroup(const std::string& code, int64_t sqlid = 0) {
        UserGroup g = must(UserGroupLDAO::create());
        g.userGroupId = code;
        g.externalIntId = sqlid;
        g.isToSynchronize = false;
        EXPECT_EQ(UserGroupLDAO::justSaveSync(g), "");
        return g;
    }
    // A limit of 0 with an empty filter reads the whole table, including records marked deleted;
    // the deletion test relies on that.
    static std::vector<User> users() { return must(UserLDAO::getListFilter(0, {})); }
    static std::vector<UserGroup> groups() { return must(UserGroupLDAO::getListFilter(0, {})); }
    static std::vector<AccessRight> rights() { return must(AccessRightLDAO::getListFilter(0, {})); }

    Synchronization exportRun() {
        Synchronization run;
        run.type = 1;
        EXPECT_EQ(SynchronizationLDAO::startSync(run), "");
        return run;
    }
    // Requests pile up during a test, so callers take back() for the newest body or compare the
    // sizes before and after. Each body is the array of records of one post.
    std::vector<ServerJson> posted(const std::string& code) {
        std::vector<ServerJson> bodies;
        for (const auto& r : rest.recorded())
            if (r.method == "POST" && r.path == code + "/list") bodies.push_back(ServerJson::parse(r.body));
        return bodies;
    }
};

// Imported users and groups find the local record by server id, else by business key; rights
// by cross-device id only, deleted or not.
TEST_F(UserTablesTest, ImportMatchesByBusinessKeyAndRightsByUuid) {
    const User ann = localUser("ANN");             // not on the server yet
    const User bob = localUser("BOB", 2);          // held by server id
    const UserGroup sales = localGroup("SALES");   // not on the server yet
    AccessRight gone;
    // Deleted locally, but with the uuid of the server's right: the import must find this record
    // and bring it back instead of adding a second one.
    gone.accessRightId = "M.items";
    gone.userGroupId = "SALES";
    gone.sysUId = "uuid-right-1";
    gone.deleted = true;
    ASSERT_EQ(AccessRightLDAO::justSaveSync(gone), "");

    // Ann's uuid differs from the local one and her local record has no server id, so only userid
    // can match her. Bob is found by sqlid 2.
    rest.seed("user", {{{"sqlid", 1}, {"userid", "ANN"}, {"username", "Ann server"}, {"userpswd", kHash},
                        {"uuid", "uuid-ann-server"}},
                       {{"sqlid", 2}, {"userid", "BOB"}, {"username", "Bob server"}, {"userpswd", 0},
                        {"uuid", bob.sysUId}}});
    rest.seed("ugroup", {{{"sqlid", 5}, {"ugroupid", "SALES"}, {"libs", {"Sales"}}, {"rights", "x"},
                          {"uuid", "uuid-sales-server"}}});
    rest.seed("rights", {{{"sqlid", 9}, {"rightsid", "M.items"}, {"ugroupid", "SALES"}, {"view", true},
                          {"mod", true}, {"uuid", "uuid-right-1"}}});
    // Bob's server id makes a full import start after it: the changes import reads them all.
    importAll(true);

    std::vector<User> u = users();
    ASSERT_EQ(u.size(), 2u);
    for (const User& user : u) {
        const User& before = user.userId == "ANN" ? ann : bob;
        SCOPED_TRACE(user.userId);
        // Equal ids show that the server's data went into the existing records; a missed match
        // would have added a third user.
        EXPECT_EQ(user.id, before.id);
        EXPECT_FALSE(user.isToSynchronize);
    }
    const User annNow = must(UserLDAO::get(ann.id)).value();
    EXPECT_EQ(annNow.externalIntId, 1);
    EXPECT_EQ(annNow.name, "Ann server");
    EXPECT_EQ(annNow.passwordHash, kHash);
    EXPECT_EQ(must(UserLDAO::get(bob.id)).value().passwordHash, 0);

    std::vector<UserGroup> g = groups();
    ASSERT_EQ(g.size(), 1u);
    EXPECT_EQ(g[0].id, sales.id);
    EXPECT_EQ(g[0].externalIntId, 5);

    std::vector<AccessRight> r = rights();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].id, gone.id);
    EXPECT_FALSE(r[0].deleted);
    EXPECT_FALSE(r[0].isToSynchronize);
    // The seed sets view and mod but leaves out add, which must read as false.
    EXPECT_TRUE(r[0].canView && r[0].canModify && !r[0].canAdd);
    EXPECT_EQ(must(AccessRightLDAO::countToSynchronize()), 0);

    // The hash reached the store, never the log.
    const std::string log = logText();
    EXPECT_EQ(log.find(std::to_string(kHash)), std::string::npos);
    EXPECT_EQ(log.find("userpswd"), std::string::npos);
}

// A deletion on the server marks the local record and keeps it, while a deletion of something
// never held locally adds nothing. The first import brings the right into the store, so that there
// is something to mark.
TEST_F(UserTablesTest, ServerDeletionsOfAllThreeTables) {
    const User kept = localUser("KEPT", 3);
    rest.seed("user", {{{"sqlid", 3}, {"userid", "KEPT"}, {"uuid", kept.sysUId}}});
    rest.seed("rights", {{{"sqlid", 4}, {"rightsid", "M.x"}, {"ugroupid", "G"}, {"uuid", "uuid-r4"}}});
    importAll();
    ASSERT_EQ(rights().size(), 1u);
    ASSERT_TRUE(rest.tables().remove("user", 3));
    ASSERT_TRUE(rest.tables().remove("rights", 4));
    // Added and removed after the import, so the folder has never seen group 8.
    rest.seed("ugroup", {{{"sqlid", 8}, {"ugroupid", "NEVER"}}});
    ASSERT_TRUE(rest.tables().remove("ugroup", 8));

    // A read by change version reports the deletions.
    Synchronization run = SynchronizationLDAO::newImportSync(false);
    ImportArgs a = importArgs(run, 100);
    for (const char* code : {"user", "ugroup", "rights"}) {
        SCOPED_TRACE(code);
        ASSERT_EQ(FolderHooks::saveSettingIsolate(BaseDAO::keyIsInitialImport(code), false), "");
    }
    // Version 1, where importAll passes 0 for a full read, makes this a read of changes, and such
    // a read reports deletions too.
    LastModification last(1, std::nullopt);
    a.lastModification = &last;
    UserDAO::importInStore(a);
    UserGroupDAO::importInStore(a);
    AccessRightDAO::importInStore(a);

    EXPECT_TRUE(must(UserLDAO::get(kept.id)).value().deleted);
    ASSERT_EQ(rights().size(), 1u);
    EXPECT_TRUE(rights()[0].deleted);
    // The deletion came from the server, so it must not be queued to go back there.
    EXPECT_FALSE(rights()[0].isToSynchronize);
    EXPECT_TRUE(groups().empty());
    const std::string log = logText();
    EXPECT_NE(log.find("[STORE] userGroup deleted in cloud DB but not found locally -> do nothing (sqlid=8)"),
              std::string::npos);
    EXPECT_NE(log.find("[STORE] DELETE user "), std::string::npos);
}

// The hash goes to the server inside the record and comes back; no log line shows it.
TEST_F(UserTablesTest, PostSendsTheHashAndWritesBackWithoutLoggingIt) {
    struct Case {
        int level;
    };
    // Keeps the codes apart between the passes: H0 and N0 first, then H1 and N1, so the second
    // pass does not meet the users of the first.
    int n = 0;
    for (const Case& c : {Case{1}, Case{5}}) {
        SCOPED_TRACE(c.level);
        LogService::logLevel = c.level;
        User withHash = localUser("H" + std::to_string(n), 0, kHash);
        User without = localUser("N" + std::to_string(n), 0, 0);
        ++n;
        Synchronization run = exportRun();
        auto reply = UserDAO::postList(apiParam, false, {withHash, without}, run);
        ASSERT_TRUE(reply.has_value());
        ASSERT_EQ(reply->size(), 2u);
        // back() picks the post of this pass; in the second pass the first one is still recorded.
        const ServerJson body = posted("user").back();
        ASSERT_EQ(body.size(), 2u);
        // The body keeps the order of the list passed in. A user without a hash sends 0 rather
        // than dropping the key.
        EXPECT_EQ(body[0]["userpswd"], kHash);
        EXPECT_EQ(body[1]["userpswd"], 0);
        for (const User& u : {withHash, without}) {
            // Read again from the store, because withHash and without were copied into the list
            // and do not show what the post wrote back.
            const User now = must(UserLDAO::get(u.id)).value();
            EXPECT_GT(now.externalIntId, 0);
            EXPECT_FALSE(now.isToSynchronize);
        }
    }
    // A group goes with its keys.
    UserGroup g = localGroup("BUYERS");
    // Set after the save, so these values exist only in this object: the post is built from what
    // it is handed, not from the store.
    g.names = {"Buyers"};
    g.rights = "r";
    Synchronization run = exportRun();
    ASSERT_TRUE(UserGroupDAO::postList(apiParam, false, {g}, run).has_value());
    const ServerJson group = posted("ugroup").back()[0];
    EXPECT_EQ(group["ugroupid"], "BUYERS");
    EXPECT_EQ(group["libs"], ServerJson::array({"Buyers"}));
    EXPECT_EQ(group["rights"], "r");

    const std::string log = logText();
    EXPECT_EQ(log.find(std::to_string(kHash)), std::string::npos);
    EXPECT_EQ(log.find("userpswd"), std::string::npos);
}

// A rejected post (per-record error) and an unreadable user in a read name no hash either.
TEST_F(UserTablesTest, FailuresDoNotShowTheHash) {
    rest.rejectPosted("user", "[userid] = 'BAD'", test::RestServer::PostReject::Error, "refused");
    User bad = localUser("BAD", 0, kHash);
    Synchronization run = exportRun();
    // One refused record does not fail the call: a list still comes back, and the reason lands in
    // that record's synchronizeError.
    ASSERT_TRUE(UserDAO::postList(apiParam, false, {bad}, run).has_value());
    EXPECT_NE(must(UserLDAO::get(bad.id)).value().synchronizeError, "");

    // The x turns the value into the string "x604931" where a number is expected, so reading the
    // user throws. The digits stay intact for the log search.
    rest.seed("user", {{{"sqlid", 40}, {"userid", "ODD"}, {"userpswd", "x" + std::to_string(kHash)}}});
    EXPECT_THROW(UserDAO::getList(apiParam), DaoException);
    // The failure may name the key; never its value.
    EXPECT_EQ(logText().find(std::to_string(kHash)), std::string::npos);
}

// Without a server delete of its own a table sends a deletion the server has as a marked record.
TEST_F(UserTablesTest, DeletedRecordsAndTheServerDelete) {
    // hasServerDelete is the table's setting, onServer says whether the group has a server id, and
    // sent is the expected outcome: true only for a group on the server whose table has no delete
    // of its own.
    struct Case {
        const char* name;
        bool hasServerDelete;
        bool onServer;
        bool sent;
    };
    int n = 0;
    for (const Case& c : {Case{"own delete, on the server", true, true, false},
                          Case{"no delete, on the server", false, true, true},
                          Case{"no delete, never on the server", false, false, false}}) {
        SCOPED_TRACE(c.name);
        UserGroupDAO::descriptor().hasServerDelete = c.hasServerDelete;
        UserGroup g = localGroup("D" + std::to_string(n++));
        if (c.onServer) {
            // The seed gives no sqlid, so the server assigns one and the local group takes it
            // over. The shared uuid makes both the same record.
            auto held = rest.seed("ugroup", {{{"ugroupid", g.userGroupId}, {"uuid", g.sysUId}}});
            g.externalIntId = held[0]["sqlid"].get<int64_t>();
        }
        g.deleted = true;
        g.isToSynchronize = true;
        ASSERT_EQ(UserGroupLDAO::justSaveSync(g), "");
        // Posts of earlier cases are still recorded, so a new one shows as a difference: before +
        // 1 when sent, otherwise no change.
        const size_t before = posted("ugroup").size();

        Synchronization run = exportRun();
        auto reply = UserGroupDAO::postList(apiParam, false, {g}, run);
        ASSERT_TRUE(reply.has_value());
        EXPECT_EQ(reply->size(), c.sent ? 1u : 0u);
        EXPECT_EQ(posted("ugroup").size(), before + (c.sent ? 1 : 0));
        if (c.sent) {
            EXPECT_EQ(posted("ugroup").back()[0]["deleted"], true);
            auto held = rest.tables().find("ugroup", g.externalIntId);
            ASSERT_TRUE(held.has_value());
            EXPECT_TRUE(held->deleted);
        } else if (c.onServer) {
            // With a server delete of its own the table does not use postList for deletions, so
            // the server's record is still there unmarked.
            EXPECT_FALSE(rest.tables().find("ugroup", g.externalIntId)->deleted);
        }
        const UserGroup now = must(UserGroupLDAO::get(g.id)).value();
        EXPECT_TRUE(now.deleted);
        // Cleared in the unsent cases too; a flag left set would keep the group waiting for an
        // export that has nothing to send.
        EXPECT_FALSE(now.isToSynchronize);
        EXPECT_EQ(now.synchronizeError, "");
    }
}

// deleteOne returns true when the server has no such record, whether it was never sent or is
// already gone, and throws when the server refuses.
TEST_F(UserTablesTest, DeleteOneOnTheServer) {
    // No server id: nothing is asked.
    User fresh = localUser("FRESH");
    EXPECT_TRUE(UserDAO::deleteOne(fresh));
    for (const auto& r : rest.recorded()) EXPECT_NE(r.method, "DELETE") << r.path;

    // 404: gone already, one warning naming the table's noun.
    UserGroup missing = localGroup("MISSING", 77);
    EXPECT_TRUE(UserGroupDAO::deleteOne(missing));
    // Counted rather than just searched for, so a second warning for the same delete fails the
    // test.
    EXPECT_EQ(countOf(logText(), "Delete userGroup '" + missing.toString() + "' with SQL id 77 not found on the server"),
              1u);
    EXPECT_NE(missing.toString().find("MISSING"), std::string::npos);

    // 405: refused, as a passed-on text.
    rest.seed("user", {{{"sqlid", 6}, {"userid", "SIX"}}});
    rest.denyDeletes("user");
    User six = localUser("SIX", 6);
    // Caught by hand because the text is compared as well. A plain return, whatever its value,
    // counts as a failure.
    try {
        UserDAO::deleteOne(six);
        ADD_FAILURE() << "no failure";
    } catch (const DaoException& e) {
        EXPECT_EQ(std::string(e.what()), TS::l("1023^Access to the cloud server denied"));
    }
    // The refusal must leave the server's record as it was.
    EXPECT_FALSE(rest.tables().find("user", 6)->deleted);
}

// The log line pairs the number of records read with the table's plural noun, so two seeded rights
// give "-> 2 accessRights".
TEST_F(UserTablesTest, ReadCountLineNamesThePlural) {
    rest.seed("rights", {{{"sqlid", 1}, {"rightsid", "A"}}, {{"sqlid", 2}, {"rightsid", "B"}}});
    auto list = AccessRightDAO::getList(apiParam);
    ASSERT_TRUE(list.has_value());
    EXPECT_EQ(list->size(), 2u);
    EXPECT_NE(logText().find("-> 2 accessRights"), std::string::npos);
}

}  // namespace
}  // namespace neska
