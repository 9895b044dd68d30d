/*
 * Exercises saving, listing, deleting and undeleting user groups in a test folder, then the same
 * delete and undelete against a stub HTTP server. Groups are built in memory, saved, and read back
 * by id, so that the stored record is checked apart from the caller's object. The same delete call
 * works in both directions: on a live group it marks the record deleted, on a deleted one it tries
 * to restore it. Steps within a test build on each other, so their order matters.
 */
#include "store/dao_client/user_group_ldao.h"

#include "logic/services/sync_service_export.h"
#include "store/dao_client/access_right_ldao.h"
#include "store/dao_client/user_ldao.h"
#include "store/services/store_faults.h"
#include "support/cloud_folder_test.h"
#include "support/folder_test.h"
#include "support/must.h"

namespace neska {
namespace {

using test::must;

// The group is only in memory until the caller saves it. The name goes into the first language
// slot, and is dropped if creation gave no slots.
UserGroup newGroup(const std::string& id, const std::string& name = "") {
    UserGroup g = must(UserGroupLDAO::create());
    g.userGroupId = id;
    if (!g.names.empty()) g.names[0] = name;
    return g;
}

// Keeps the order of the input, so comparing the result checks sorting as well as membership.
std::vector<std::string> groupIds(const std::vector<UserGroup>& groups) {
    std::vector<std::string> out;
    for (const UserGroup& g : groups) out.push_back(g.userGroupId);
    return out;
}

using UserGroupLDAOTest = test::FolderTest;

TEST_F(UserGroupLDAOTest, ANewGroupIsSizedAndNeedsItsCode) {
    UserGroup group = must(UserGroupLDAO::create());
    EXPECT_FALSE(group.sysUId.empty());
    EXPECT_EQ(group.userGroupId, "");
    EXPECT_EQ(group.names.size(), 2u);  // one per user language
    EXPECT_EQ(UserGroupLDAO::save(group), "The field 'Code' is required");
    // The refused save stored nothing.
    EXPECT_EQ(must(UserGroupLDAO::countAll()), 0);

    // A group stored with fewer names comes back sized.
    group.userGroupId = "ADM";
    group.names = {"Admins"};
    ASSERT_EQ(UserGroupLDAO::justSaveSync(group), "");
    const auto read = must(UserGroupLDAO::get(group.id));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->names, (std::vector<std::string>{"Admins", ""}));
    EXPECT_EQ(must(UserGroupLDAO::getByUserGroupIdSync("ADM"))->id, group.id);
}

TEST_F(UserGroupLDAOTest, MapAndListsAreByCodeWithoutDeletedGroups) {
    EXPECT_TRUE(must(UserGroupLDAO::getMap()).empty());
    for (const auto& [id, name] : std::vector<std::pair<const char*, const char*>>{
             {"SALES", "Sales people"}, {"ADM", "Admins"}, {"OLD", "Former staff"}, {"BUY", ""}}) {
        // The groups are saved out of code order, so the sorted results below cannot come from
        // insertion order.
        UserGroup g = newGroup(id, name);
        ASSERT_EQ(UserGroupLDAO::save(g), "");
        // The id is a plain char pointer; without the std::string, == would compare addresses
        // instead of text.
        if (std::string(id) == "OLD") {
            ASSERT_EQ(UserGroupLDAO::delete_(g), "");
        }
    }
    // OLD is left out because it is deleted, while BUY stays with an empty label.
    EXPECT_EQ(must(UserGroupLDAO::getMap()),
              (Maps::CodeLabels{{"ADM", "Admins"}, {"BUY", ""}, {"SALES", "Sales people"}}));
    EXPECT_EQ(groupIds(must(UserGroupLDAO::getList({.isDeleted = true}))), (std::vector<std::string>{"OLD"}));
    EXPECT_EQ(groupIds(must(UserGroupLDAO::getList({.filter = "people"}))), (std::vector<std::string>{"SALES"}));
    // Lower-case "ad" finds ADM, so the filter ignores case.
    EXPECT_EQ(groupIds(must(UserGroupLDAO::getList({.filter = "ad"}))), (std::vector<std::string>{"ADM"}));
    // The live groups in order are ADM, BUY, SALES: offset 1 skips ADM and count 1 stops after
    // BUY.
    EXPECT_EQ(groupIds(must(UserGroupLDAO::getList({.count = 1, .offset = 1}))), (std::vector<std::string>{"BUY"}));
    // Unlike getList above, this call also returns the deleted OLD.
    EXPECT_EQ(groupIds(must(UserGroupLDAO::getListFilter(0, {}))),
              (std::vector<std::string>{"ADM", "BUY", "OLD", "SALES"}));
}

TEST_F(UserGroupLDAOTest, AGroupStillNamedIsNotDeleted) {
    UserGroup adm = newGroup("ADM", "Admins");
    ASSERT_EQ(UserGroupLDAO::save(adm), "");
    User user = must(UserLDAO::create());
    user.userId = "JD";
    user.name = "John";
    // Codes are separated by CRLF. ADM stands second, so the reference check has to look past the
    // first entry.
    user.userGroupList = "SALES\r\nADM";
    ASSERT_EQ(UserLDAO::save(user), "");

    EXPECT_EQ(UserGroupLDAO::delete_(adm), "the user group 'ADM' is referenced by 1 user:\nJD - John");
    EXPECT_FALSE(adm.deleted);
    EXPECT_FALSE(must(UserGroupLDAO::get(adm.id))->deleted);

    // A user that cannot be read is no proof that none names the group.
    StoreFaults::failReads("User", "The stored record cannot be read: usePosUi is 'many'");
    const std::string unreadable = UserGroupLDAO::delete_(adm);
    EXPECT_NE(unreadable.find("The stored record cannot be read"), std::string::npos) << unreadable;
    EXPECT_FALSE(must(UserGroupLDAO::get(adm.id))->deleted);

    // The next delete must read the users again, so the injected read failure has to go first.
    StoreFaults::clear();
    user.userGroupList = "SALES";
    ASSERT_EQ(UserLDAO::save(user), "");
    ASSERT_EQ(UserGroupLDAO::delete_(adm), "");
    EXPECT_TRUE(must(UserGroupLDAO::get(adm.id))->deleted);

    // Undeleting: the code must be free.
    UserGroup again = newGroup("ADM", "New admins");
    ASSERT_EQ(UserGroupLDAO::save(again), "");
    // adm is marked deleted by now, so this call is an undelete. It is refused because the new
    // group holds the code, and the stored record stays deleted.
    EXPECT_EQ(UserGroupLDAO::delete_(adm), "Another userGroup with the same key 'ADM' already exists");
    EXPECT_TRUE(must(UserGroupLDAO::get(adm.id))->deleted);
}

TEST_F(UserGroupLDAOTest, LinesOfTheGroupsOwnKind) {
    // A line is added only when the second and third arguments are equal, with a newline before it
    // unless the text is still empty. "ADM" against "AD" leaves "x" unchanged.
    EXPECT_EQ(UserGroupLDAO::_add("", "ADM", "ADM", "userGroupId/ugroupid"), "\u00fa userGroupId/ugroupid = ADM");
    EXPECT_EQ(UserGroupLDAO::_add("x", "ADM", "ADM", "l"), "x\n\u00fa l = ADM");
    EXPECT_EQ(UserGroupLDAO::_add("x", "ADM", "AD", "l"), "x");
}

using UserGroupCloudTest = test::CloudFolderTest;

TEST_F(UserGroupCloudTest, SavedGroupsAreExportedAndUndeleteListsTheAgreeingKeys) {
    // The apostrophe in the code tests the quoting of the server query further down.
    UserGroup group = newGroup("A'B", "Quoted");
    ASSERT_EQ(UserGroupLDAO::save(group), "");
    EXPECT_TRUE(group.isToSynchronize);
    EXPECT_EQ(SyncServiceExport::lastStartApiName(), "ugroup");
    EXPECT_EQ(must(UserGroupLDAO::countToSynchronize()), 1);
    const auto stored = must(UserGroupLDAO::get(group.id));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->names[0], "Quoted");

    // The delete request addresses the group by this number, hence the path /ugroup/12.
    group.externalIntId = 12;
    ASSERT_EQ(UserGroupLDAO::justSaveSync(group), "");
    server.del("/ugroup/.*", [](const httplib::Request&, httplib::Response& res) { res.set_content("", "text/plain"); });
    ASSERT_EQ(UserGroupLDAO::delete_(group), "");
    EXPECT_EQ(server.requests().back().path, "/ugroup/12");
    EXPECT_TRUE(must(UserGroupLDAO::get(group.id))->deleted);
    EXPECT_EQ(must(UserGroupLDAO::countToSynchronize()), 0);

    const std::string uuid = group.sysUId;
    server.get("/ugroup", [uuid](const httplib::Request&, httplib::Response& res) {
        res.set_content(R"([{"sqlid":12,"uuid":")" + uuid + R"(","ugroupid":"A'B","libs":["Quoted"]}])",
                        "application/json");
    });
    // The server's record agrees on all three keys, so the refusal lists one line for each.
    EXPECT_EQ(UserGroupLDAO::delete_(group), "Another user group with the same key already exists on the server.\n"
                                             "A'B has the same key:\n"
                                             "\u00fa externalIntId/sqlid = 12\n"
                                             "\u00fa sysUID/uuid = " + uuid + "\n"
                                             "\u00fa userGroupId/ugroupid = A'B");
    // The conditions are joined with OR, so agreement on a single key is enough to find a record.
    // The apostrophe is doubled: A'B becomes 'A''B'.
    EXPECT_EQ(server.requests().back().params.find("where")->second,
              "[sqlid] = 12 OR [uuid] = '" + uuid + "' OR [ugroupid] = 'A''B' ");
    EXPECT_TRUE(must(UserGroupLDAO::get(group.id))->deleted);

    // With an empty list from the server no key is taken, and the same call now restores the
    // group.
    server.get("/ugroup", [](const httplib::Request&, httplib::Response& res) { res.set_content("[]", "application/json"); });
    EXPECT_EQ(UserGroupLDAO::delete_(group), "");
    EXPECT_FALSE(must(UserGroupLDAO::get(group.id))->deleted);
}

}  // namespace
}  // namespace neska
