/*
 * Drives UserLDAO through saving, matching imports, listing, deleting and undeleting, first in a
 * local folder and then in one bound to a test server. Writes answer with a text that is empty on
 * success, while lookups return a result that must() unwraps. delete_ works as a toggle: it marks
 * a live user as deleted and brings a deleted one back, so the same call stands for both steps.
 * The cloud test replaces the server's handlers as it goes, and its steps depend on the state the
 * earlier ones left.
 */
#include "store/dao_client/user_ldao.h"

#include "logic/services/sync_service_export.h"
#include "model/om_api/agent_pos.h"
#include "store/dao_client/reference_ldao.h"
#include "store/services/store_faults.h"
#include "support/cloud_folder_test.h"
#include "support/folder_test.h"
#include "support/must.h"

namespace neska {
namespace {

using test::must;

// The tests search for this number as decimal text, so it has to be long enough not to turn up by
// chance in an id or a time.
constexpr int64_t kUserSecretHash = 918273645;

// The user is not stored yet; create() has already given it a sysUId, so two users made with the
// same code still have separate identities. An empty email leaves the field as create() set it.
User newUser(const std::string& userId, const std::string& name = "", const std::string& email = "") {
    User u = must(UserLDAO::create());
    u.userId = userId;
    u.name = name;
    if (!email.empty()) u.email = email;
    return u;
}

// Keeps the order of the list, so one comparison checks both which users were found and how they
// were sorted.
std::vector<std::string> userIds(const std::vector<User>& users) {
    std::vector<std::string> out;
    for (const User& u : users) out.push_back(u.userId);
    return out;
}

using UserLDAOTest = test::FolderTest;

TEST_F(UserLDAOTest, ANewUserNeedsItsCodeAndIsStoredAsGiven) {
    User user = must(UserLDAO::create());
    EXPECT_FALSE(user.sysUId.empty());
    EXPECT_EQ(user.userId, "");
    EXPECT_EQ(user.passwordHash, 0);
    EXPECT_FALSE(user.usePosUi);
    // The check and the save give the same text, and the count of 0 shows that the refused save
    // wrote no row.
    EXPECT_EQ(UserLDAO::canSave(user), "The field 'Code' is required");
    EXPECT_EQ(UserLDAO::save(user), "The field 'Code' is required");
    EXPECT_EQ(must(UserLDAO::countAll()), 0);

    user.userId = "JD";
    user.name = "John";
    user.passwordHash = kUserSecretHash;
    user.userGroupList = "ADM\r\nSALES";
    EXPECT_EQ(UserLDAO::canSave(user), "");
    // Read before the save, because the counter is static and may already hold requests from
    // elsewhere; only the difference matters.
    const int64_t exports = SyncServiceExport::requestCount();
    ASSERT_EQ(UserLDAO::save(user), "");
    // A local-only folder exports nothing.
    EXPECT_FALSE(user.isToSynchronize);
    EXPECT_EQ(SyncServiceExport::requestCount(), exports);
    const auto stored = must(UserLDAO::getByUserId("JD"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->passwordHash, kUserSecretHash);
    EXPECT_EQ(stored->userGroupList, "ADM\r\nSALES");
    EXPECT_FALSE(must(UserLDAO::getByUserId("XX")));
}

// The hash of the password and the point-of-sale agent's password are in no text form and no
// log line: the rights checks, the import's mismatch line and the reference lines all write
// records as text.
TEST_F(UserLDAOTest, SecretsReachNoTextFormAndNoLogLine) {
    User user = newUser("JD", "John");
    user.passwordHash = kUserSecretHash;
    ASSERT_EQ(UserLDAO::save(user), "");
    user.externalIntId = 7;
    ASSERT_EQ(UserLDAO::justSaveSync(user), "");

    // The import shares server id 7 and the code with the stored row but has another sysUId, so
    // the match by server id is refused and logged before the code decides. With id set to 0, the
    // id found below can only come from the stored row.
    User imported = user;
    imported.sysUId = "other-uuid";
    imported.id = 0;
    const auto matched = must(UserLDAO::getLocalObject(imported));
    ASSERT_TRUE(matched);  // by code, once the server id is refused
    EXPECT_EQ(matched->id, user.id);
    const std::string log = logText();
    // These two lines must be present, or the search for the secret would pass merely because no
    // user had been written to the log.
    EXPECT_NE(log.find("UserIDAO.getLocalObject: externalIntId 7 already exists with a different sysUId:"),
              std::string::npos);
    EXPECT_NE(log.find("RightService.canCreateObj: userId = JD"), std::string::npos);

    const std::string secret = std::to_string(kUserSecretHash);
    user.externalIntId = 0;  // no server to ask
    ASSERT_EQ(UserLDAO::delete_(user), "");
    // The log is read again here, so the lines written by the delete are searched as well.
    for (const std::string& text : {user.toString(), user.toString(true), user.rowString(),
                                    ReferenceLDAO::_toString(user), logText()})
        EXPECT_EQ(text.find(secret), std::string::npos) << text;

    AgentPos agent;
    agent.agentPosId = "A1";
    agent.password = "s3cr3t-pin";
    for (const std::string& text : {agent.toString(), agent.toString(true), agent.rowString()})
        EXPECT_EQ(text.find("s3cr3t-pin"), std::string::npos) << text;
}

TEST_F(UserLDAOTest, ImportMatchesByServerIdThenByCode) {
    User local = newUser("JD", "John");
    local.externalIntId = 40;
    ASSERT_EQ(UserLDAO::justSaveSync(local), "");

    User byServerId = newUser("OTHER");
    byServerId.externalIntId = 40;
    // The sysUId has to agree with the stored one, since a live import with the same server id and
    // another sysUId is refused. The code differs, so only server id 40 can make this match.
    byServerId.sysUId = local.sysUId;
    EXPECT_EQ(must(UserLDAO::getLocalObject(byServerId))->id, local.id);

    User byCode = newUser("JD");  // no server id yet
    EXPECT_EQ(must(UserLDAO::getLocalObject(byCode))->id, local.id);

    // A deleted import is matched by server id alone.
    User deletedUnknown = newUser("JD");
    deletedUnknown.deleted = true;
    // The code JD is held by a live user, yet nothing is found until the server id is set. The
    // match by 40 then holds although this record's sysUId came from its own create() call and was
    // not copied from local.
    EXPECT_FALSE(must(UserLDAO::getLocalObject(deletedUnknown)));
    deletedUnknown.externalIntId = 40;
    EXPECT_EQ(must(UserLDAO::getLocalObject(deletedUnknown))->id, local.id);
}

TEST_F(UserLDAOTest, ListsByCodeWithSearchAndDeletedFlag) {
    // Stored out of code order, so a list in order of insertion would fail the comparisons below.
    for (const auto& [id, name, email] : std::vector<std::tuple<const char*, const char*, const char*>>{
             {"ZOE", "Zoe", "zoe@acme.test"}, {"AL", "Alan", ""}, {"MAX", "Max", "boss@acme.test"}, {"BO", "Bob", ""}}) {
        User u = newUser(id, name, email);
        ASSERT_EQ(UserLDAO::save(u), "");
    }
    User gone = newUser("OLD", "Old");
    ASSERT_EQ(UserLDAO::save(gone), "");
    ASSERT_EQ(UserLDAO::delete_(gone), "");

    EXPECT_EQ(userIds(must(UserLDAO::getList())), (std::vector<std::string>{"AL", "BO", "MAX", "ZOE"}));
    EXPECT_EQ(userIds(must(UserLDAO::getList(0, "", true))), (std::vector<std::string>{"OLD"}));
    // A count of 0 sets no limit. The text occurs only in the emails of MAX and ZOE, so the search
    // must cover that field; "ala" below is found in the name Alan, whatever the case.
    EXPECT_EQ(userIds(must(UserLDAO::getList(0, "acme.test"))), (std::vector<std::string>{"MAX", "ZOE"}));
    EXPECT_EQ(userIds(must(UserLDAO::getList(0, "ala"))), (std::vector<std::string>{"AL"}));
    // Two records after skipping one: AL, BO, MAX, ZOE gives BO, MAX. The last argument counts
    // records, not pages, as page 1 would have given MAX, ZOE.
    EXPECT_EQ(userIds(must(UserLDAO::getList(2, "", false, 1))), (std::vector<std::string>{"BO", "MAX"}));
    EXPECT_EQ(must(UserLDAO::getCountFilter({{"deleted", false}})), 4);
    // Four live users and the deleted one: countAll does not look at the flag.
    EXPECT_EQ(must(UserLDAO::countAll()), 5);
    EXPECT_EQ(must(UserLDAO::getListFilter(0, {{"name", "Bob"}})).size(), 1u);
}

TEST_F(UserLDAOTest, UndeleteIsRefusedWhileAnotherUserHoldsTheCode) {
    User first = newUser("JD", "John");
    ASSERT_EQ(UserLDAO::save(first), "");
    ASSERT_EQ(UserLDAO::delete_(first), "");
    EXPECT_TRUE(first.deleted);
    EXPECT_FALSE(first.isToSynchronize);
    EXPECT_TRUE(must(UserLDAO::getSync(first.id))->deleted);

    User second = newUser("JD", "Jane");
    // A deleted user does not reserve its code, so the second JD can be stored.
    ASSERT_EQ(UserLDAO::save(second), "");
    // first is already deleted, so this call is an undelete. It is refused because two live users
    // would share JD, and both the object and its row stay deleted.
    EXPECT_EQ(UserLDAO::delete_(first), "Another user with the same key 'JD' already exists");
    EXPECT_TRUE(first.deleted);
    EXPECT_TRUE(must(UserLDAO::getSync(first.id))->deleted);

    // Once the code is free again, deleting the deleted user brings it back.
    ASSERT_EQ(UserLDAO::delete_(second), "");
    EXPECT_EQ(UserLDAO::delete_(first), "");
    EXPECT_FALSE(must(UserLDAO::getSync(first.id))->deleted);
}

// A save or delete that the database refuses says so, and leaves the record as it was.
TEST_F(UserLDAOTest, AStoreFailureIsTheAnswerOfSaveAndDelete) {
    User user = newUser("JD", "John");
    ASSERT_EQ(UserLDAO::save(user), "");
    // Only updates are made to fail, which is why the user is inserted beforehand. The delete
    // meets the same fault because it updates the row's flag and does not remove the row.
    StoreFaults::failPuts("User", "users are frozen", StoreFaults::Put::update);

    user.name = "Johnny";
    const std::string saved = UserLDAO::save(user);
    EXPECT_NE(saved.find("users are frozen"), std::string::npos) << saved;
    EXPECT_EQ(must(UserLDAO::getSync(user.id))->name, "John");

    const std::string deleted = UserLDAO::delete_(user);
    EXPECT_NE(deleted.find("users are frozen"), std::string::npos) << deleted;
    // The flag in memory must agree with the row after a failure, or the next delete_ on this
    // object would be taken for an undelete.
    EXPECT_FALSE(user.deleted);
    EXPECT_FALSE(must(UserLDAO::getSync(user.id))->deleted);
}

// A cloud folder whose server is a local test server.
using UserCloudTest = test::CloudFolderTest;

TEST_F(UserCloudTest, DeleteAsksTheServerFirstAndUndeleteChecksItsKeys) {
    // The quote in the code is there for the where clause checked further down, which has to
    // double it.
    User user = newUser("O'NE", "Owen");
    ASSERT_EQ(UserLDAO::save(user), "");
    EXPECT_EQ(SyncServiceExport::lastStartApiName(), "user");
    EXPECT_TRUE(user.isToSynchronize);

    // A user the server never had is deleted here only.
    User local = newUser("LOC");
    ASSERT_EQ(UserLDAO::save(local), "");
    const int64_t exports = SyncServiceExport::requestCount();
    ASSERT_EQ(UserLDAO::delete_(local), "");
    EXPECT_EQ(requestsTo("DELETE"), 0);
    EXPECT_EQ(SyncServiceExport::requestCount(), exports);

    // Gives the user a server id, as if an export had been answered; from here on a delete has to
    // ask the server.
    user.externalIntId = 300;
    ASSERT_EQ(UserLDAO::justSaveSync(user), "");
    server.del("/user/.*", [](const httplib::Request&, httplib::Response& res) {
        res.status = 405;
        res.set_content("", "text/plain");
    });
    // The server is asked before anything is changed here, so a refusal leaves the object and the
    // row live.
    EXPECT_EQ(UserLDAO::delete_(user), "Access to the cloud server denied");
    EXPECT_FALSE(user.deleted);
    EXPECT_FALSE(must(UserLDAO::getSync(user.id))->deleted);

    // With no status set, httplib answers 200, and an empty body is enough for the delete to go
    // on.
    server.del("/user/.*", [](const httplib::Request&, httplib::Response& res) { res.set_content("", "text/plain"); });
    ASSERT_EQ(UserLDAO::delete_(user), "");
    EXPECT_EQ(server.requests().back().path, "/user/300");
    EXPECT_TRUE(must(UserLDAO::getSync(user.id))->deleted);

    // The server holds a user of the same code under another uuid: only the code line is listed.
    server.get("/user", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(R"([{"sqlid":301,"uuid":"u-301","userid":"O'NE","username":"Other"}])", "application/json");
    });
    // The server's record has sqlid 301 against 300 and uuid u-301 against the local sysUId, so
    // only the code agrees and only its line appears.
    EXPECT_EQ(UserLDAO::delete_(user), "Another user with the same key already exists on the server.\n"
                                       "O'NE has the same key:\n- userId/userid = O'NE");
    EXPECT_TRUE(must(UserLDAO::getSync(user.id))->deleted);
    // The search joins the three identities with OR, so a conflict on one of them is enough. O'NE
    // becomes 'O''NE' to stay a single SQL text.
    EXPECT_EQ(server.requests().back().params.find("where")->second,
              "[sqlid] = 300 OR [uuid] = '" + user.sysUId + "' OR [userid] = 'O''NE' ");

    // Found by uuid alone: one line, that of the uuid.
    const std::string uuid = user.sysUId;
    server.get("/user", [uuid](const httplib::Request&, httplib::Response& res) {
        res.set_content(R"([{"sqlid":5,"uuid":")" + uuid + R"(","userid":"NEW"}])", "application/json");
    });
    // canRecreateOnCloud only asks, so the user stays deleted for the next step. The name in the
    // message is the code of the server's record, NEW, not the local one.
    EXPECT_EQ(UserLDAO::canRecreateOnCloud(user), "Another user with the same key already exists on the server.\n"
                                                  "NEW has the same key:\n- sysUID/uuid = " + uuid);

    server.get("/user", [](const httplib::Request&, httplib::Response& res) { res.set_content("[]", "application/json"); });
    // An empty list means no conflict, so the undelete goes through.
    EXPECT_EQ(UserLDAO::delete_(user), "");
    EXPECT_FALSE(must(UserLDAO::getSync(user.id))->deleted);
    EXPECT_EQ(SyncServiceExport::lastStartApiName(), "user");

    // A server that cannot be reached: its text, without the marker of the server layer.
    server.stop();
    const std::string unreachable = UserLDAO::canRecreateOnCloud(user);
    EXPECT_FALSE(unreachable.empty());
    EXPECT_EQ(unreachable.find("[rethrow]"), std::string::npos) << unreachable;

    // A bridged folder cannot undelete at all.
    setFolderKind("peppol");
    // The server is already stopped, yet the answer is not a connection error: the kind of folder
    // decides here.
    EXPECT_EQ(UserLDAO::canRecreateOnCloud(user), "Cannot undelete in DBF mode");
}

}  // namespace
}  // namespace neska
