/*
 * Checks how ReferenceLDAO finds the records that still use a user group or a third party, and how
 * it words the refusal to delete. The document and access right lookups stop at 21 records,
 * message turns a list into a count and up to five lines, and refUserGroup and refThirdParty join
 * the paragraphs of both kinds of referrer. An empty text means that nothing refers to the record,
 * so a read that fails has to come back as its error text.
 */
#include "store/dao_client/reference_ldao.h"

#include "model/dictionary/tables/dic_doc.h"
#include "model/dictionary/tables/dic_third_party.h"
#include "model/dictionary/tables/dic_user.h"
#include "model/dictionary/tables/dic_user_group.h"
#include "store/dao_client/access_right_ldao.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/user_ldao.h"
#include "store/dao_sqlite/table_sdaos.h"
#include "store/objectdb_dao/reference_idao.h"
#include "store/services/sqlite_service.h"
#include "store/services/store/sync_and_store_service.h"
#include "store/services/store_faults.h"
#include "support/folder_test.h"
#include "support/must.h"

namespace neska {
namespace {

using test::must;

class ReferenceLDAOTest : public test::FolderTest {
protected:
    // Passing nullopt stores a user without a group list. ASSERT_EQ returns from the function it
    // stands in, so a helper using it has to return void.
    static void addUser(const std::string& userId, const std::optional<std::string>& groups, bool deleted = false) {
        User u = must(UserLDAO::create());
        u.userId = userId;
        u.name = "Name " + userId;
        u.userGroupList = groups;
        u.deleted = deleted;
        ASSERT_EQ(UserLDAO::justSaveSync(u), "");
    }
    // The third party's name is the same whatever its id, so a lookup can tell the documents of C1
    // and C2 apart only by thirdPartyId. The month is fixed to December, which limits day to 1 to
    // 31.
    static void addDoc(const std::string& thirdPartyId, int64_t number, int day, bool deleted = false) {
        Doc d;
        d.sysUId = SessionService::sysUId();
        d.docId = "D" + std::to_string(number);
        d.journalId = "VF";
        d.number = number;
        d.date = DateTime::local(2024, 12, day);
        d.thirdPartyId = thirdPartyId;
        d.thirdPartyName = "Acme Ltd";
        d.deleted = deleted;
        ASSERT_EQ(DocLDAO::justSaveSync(d), "");
    }
    static void addItem(const std::string& itemId, const std::string& supplier, const std::string& name) {
        Item i;
        i.sysUId = SessionService::sysUId();
        i.itemId = itemId;
        i.supplierThirdPartyId = supplier;
        i.names = {name};
        ASSERT_EQ(ItemLDAO::justSaveSync(i), "");
    }
    static UserGroup group(const std::string& id) {
        UserGroup g;
        g.userGroupId = id;
        return g;
    }
    static ThirdParty acme() {
        ThirdParty t;
        t.thirdPartyId = "C1";
        t.name = "Acme";
        return t;
    }
};

std::vector<std::string> referringUserIds(const std::vector<User>& users) {
    std::vector<std::string> out;
    for (const User& u : users) out.push_back(u.userId);
    return out;
}

// A user names a group by one whole line of its group list; the text search alone would also
// find a code inside a longer one.
TEST_F(ReferenceLDAOTest, AUserNamesAGroupByAWholeLineOfItsList) {
    // U5 is stored before U1 yet expected after it, so the result has to be ordered by user id. U7
    // contains ADM twice but has no line equal to it, and U6 matches but is deleted.
    addUser("U5", std::string("SALES\r\nADM"));
    addUser("U1", std::string("ADM\r\nSALES"));
    addUser("U2", std::string("ADMIN"));
    addUser("U3", std::nullopt);
    addUser("U4", std::string("adm"));
    addUser("U6", std::string("ADM"), true);
    addUser("U7", std::string("XADM\r\nADMX"));

    const struct {
        const char* group;
        std::vector<std::string> users;
    } cases[] = {
        {"ADM", {"U1", "U5"}},
        {"SALES", {"U1", "U5"}},
        {"ADMIN", {"U2"}},
        {"AD", {}},
        {"adm", {"U4"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.group);
        EXPECT_EQ(referringUserIds(must(ReferenceLDAO::userGroupByUser(group(c.group)))), c.users);
    }
}

TEST_F(ReferenceLDAOTest, TheRefusalCountsAndListsTheFirstFive) {
    const DicUserGroup groups;
    const DicUser users;
    auto lines = [](int n) {
        std::vector<std::string> out;
        for (int i = 1; i <= n; ++i) out.push_back("L" + std::to_string(i));
        return out;
    };
    // Each further line is preceded by the separator and two spaces, which makes ", " show as
    // three spaces after the comma. From six records on, the separator and "..." follow the fifth
    // line. A list of 21 is worded as "more than 20", since the lookups stop there and the true
    // number is unknown.
    const struct {
        int records;
        const char* sep;
        const char* expected;
    } cases[] = {
        {0, ", ", ""},
        {1, ", ", "the user group 'ADM' is referenced by 1 user:\nL1"},
        {3, ", ", "the user group 'ADM' is referenced by 3 users:\nL1,   L2,   L3"},
        {5, "\n", "the user group 'ADM' is referenced by 5 users:\nL1\n  L2\n  L3\n  L4\n  L5"},
        {6, "\n", "the user group 'ADM' is referenced by 6 users:\nL1\n  L2\n  L3\n  L4\n  L5\n..."},
        {20, ", ", "the user group 'ADM' is referenced by 20 users:\nL1,   L2,   L3,   L4,   L5, ..."},
        {21, ", ", "the user group 'ADM' is referenced by more than 20 users:\nL1,   L2,   L3,   L4,   L5, ..."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.records);
        EXPECT_EQ(ReferenceLDAO::message(lines(c.records), groups, "ADM", users, c.sep), c.expected);
    }
}

TEST_F(ReferenceLDAOTest, AThirdPartyUsedByDocumentsAndItems) {
    EXPECT_EQ(ReferenceLDAO::refThirdParty(acme()), "");

    // One item only: the singular of the items.
    addItem("A1", "C1", "Apple");
    addItem("B1", "C2", "Banana");
    EXPECT_EQ(ReferenceLDAO::refThirdParty(acme()), "the company 'Acme' is referenced by 1 item:\nA1 - Apple");

    // 25 documents (and a deleted one, which does not count): "more than 20", newest first.
    for (int n = 1; n <= 25; ++n) addDoc("C1", n, n);
    addDoc("C1", 99, 31, true);
    // Dated later than every live document of C1, so it would head the list if the filter on the
    // third party failed.
    addDoc("C2", 98, 30);
    // 25 documents match but 21 are returned, one more than the highest number the message states
    // exactly.
    EXPECT_EQ(must(ReferenceLDAO::thirdPartyByDoc(acme())).size(), 21u);
    // Number and day are equal, so newest first gives 25 down to 21. The paragraphs of documents
    // and items are separated by a blank line, documents first.
    EXPECT_EQ(ReferenceLDAO::refThirdParty(acme()),
              "the company 'Acme' is referenced by more than 20 documents:\n"
              "VF 25 - 25/12/24 - Acme Ltd\n  VF 24 - 24/12/24 - Acme Ltd\n  VF 23 - 23/12/24 - Acme Ltd\n"
              "  VF 22 - 22/12/24 - Acme Ltd\n  VF 21 - 21/12/24 - Acme Ltd\n...\n\n"
              "the company 'Acme' is referenced by 1 item:\nA1 - Apple");
}

// A document that cannot be read refuses with the read's error, never "not referenced".
TEST_F(ReferenceLDAOTest, AnUnreadableDocumentRefusesTheDeleteWithItsError) {
    addDoc("C1", 25, 25);
    ASSERT_EQ(SqliteService::tryExecuteSqlSync("UPDATE [Doc] SET [number] = 'x9' WHERE [number] = 25", {}), "");
    const std::string refused = ReferenceLDAO::refThirdParty(acme());
    EXPECT_NE(refused.find("The stored record cannot be read"), std::string::npos) << refused;
    EXPECT_NE(logText().find("ReferenceLDAO.thirdPartyByDoc: "), std::string::npos);
}

// The documents and the items of a third party are read by their store on either engine; a read
// that fails refuses the delete with its text.
TEST_F(ReferenceLDAOTest, AReadOfTheDocumentsOrItemsThatFailsRefusesTheDelete) {
    addDoc("C1", 1, 1);
    addItem("A1", "C1", "Apple");
    for (const char* table : {"Doc", "Item"}) {
        StoreFaults::failReads(table, std::string("no read of ") + table);
        // In the Item round the document is readable and does refer to C1, yet the result is the
        // error text alone, without the documents' paragraph.
        EXPECT_EQ(ReferenceLDAO::refThirdParty(acme()), std::string("no read of ") + table) << table;
        StoreFaults::clear();
    }
    EXPECT_NE(ReferenceLDAO::refThirdParty(acme()), "");
}

// On the other engine a table without object store refuses rather than answer "not referenced",
// and so does a store whose database this thread has not opened.
TEST_F(ReferenceLDAOTest, TheOtherEngineRefusesTheDelete) {
    // Both answers are taken before the switch back and compared after it, so the session is on
    // SQLite again whatever the comparisons say.
    SessionService::setSqlite(false);
    SyncAndStoreService::close();
    const std::string byGroup = ReferenceLDAO::refUserGroup(group("ADM"));
    const std::string byThirdParty = ReferenceLDAO::refThirdParty(acme());
    SessionService::setSqlite(true);
    EXPECT_EQ(byGroup, "Object database was not opened");
    EXPECT_EQ(byThirdParty, "Object database was not opened");
}

TEST_F(ReferenceLDAOTest, AGroupUsedByRightsAndUsersAndAReadThatFails) {
    EXPECT_EQ(ReferenceLDAO::refUserGroup(group("ADM")), "");
    std::vector<AccessRight> rights;
    for (const char* id : {"M.STOCK", "J.VF", "T.ITEM"}) {
        AccessRight r;
        r.sysUId = SessionService::sysUId();
        r.accessRightId = id;
        r.userGroupId = "ADM";
        rights.push_back(r);
    }
    // T.ITEM is the last one added, leaving two rights to be counted; they are listed as J.VF,
    // M.STOCK, by code and not in the order stored.
    rights.back().deleted = true;
    ASSERT_EQ(AccessRightLDAO::justSaveAllSync(rights), "");
    addUser("JD", std::string("ADM"));
    EXPECT_EQ(ReferenceLDAO::refUserGroup(group("ADM")),
              "the user group 'ADM' is referenced by 2 access rights:\nJ.VF - ADM,   M.STOCK - ADM\n\n"
              "the user group 'ADM' is referenced by 1 user:\nJD - Name JD");

    // A right that cannot be read refuses with the read's error.
    if (onObjectDb()) StoreFaults::failReads("AccessRight", "The stored record cannot be read: canView is 'many'");
    else ASSERT_EQ(SqliteService::tryExecuteSqlSync("UPDATE [AccessRight] SET [canView] = 'many'", {}), "");
    // User JD still refers to the group and can be read, but the failure of the rights decides the
    // answer.
    const std::string refused = ReferenceLDAO::refUserGroup(group("ADM"));
    EXPECT_NE(refused.find("The stored record cannot be read"), std::string::npos) << refused;
    EXPECT_NE(logText().find("ReferenceLDAO.userGroupByAccessRight: "), std::string::npos);
}

// Of many rights, the 21 lowest codes are read: enough to say "more than 20" and show five.
TEST_F(ReferenceLDAOTest, TheRightsOfAGroupAreReadTwentyOneAtMostByCode) {
    const struct {
        int rights;
        size_t read;
        const char* count;
    } cases[] = {{30, 21, "more than 20"}, {21, 21, "more than 20"}, {20, 20, "20"}, {2, 2, "2"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rights);
        // A group of its own for each case, because the rights of earlier cases stay in the store.
        const std::string groupId = "G" + std::to_string(c.rights);
        std::vector<AccessRight> rights;
        // Stored from the highest code down; a deleted one and another group's beside them.
        for (int n = c.rights; n >= 0; --n) {
            AccessRight r;
            r.sysUId = SessionService::sysUId();
            // Adding 100 keeps three digits, so text order equals number order: with 30 rights the
            // codes run from R100, which is deleted, to R130.
            r.accessRightId = "R" + std::to_string(100 + n);
            r.userGroupId = groupId;
            r.deleted = n == 0;
            rights.push_back(r);
        }
        // R000 sorts before all the others and its group id only starts like the wanted one, so a
        // prefix match would put it first.
        AccessRight other;
        other.sysUId = SessionService::sysUId();
        other.accessRightId = "R000";
        other.userGroupId = groupId + "X";
        rights.push_back(other);
        ASSERT_EQ(AccessRightLDAO::justSaveAllSync(rights), "");
        const std::vector<AccessRight> read = must(ReferenceLDAO::userGroupByAccessRight(group(groupId)));
        ASSERT_EQ(read.size(), c.read);
        EXPECT_EQ(read.front().accessRightId, "R101");
        EXPECT_EQ(read.back().accessRightId, "R" + std::to_string(100 + c.read));
        EXPECT_NE(ReferenceLDAO::refUserGroup(group(groupId)).find(std::string("referenced by ") + c.count + " access rights"),
                  std::string::npos);
    }
}

// The object store's preselection of the users: the code anywhere in the list, with its case;
// the data access then keeps the whole lines.
TEST_F(ReferenceLDAOTest, TheObjectStoresUsersOfAGroupAreAPreselection) {
    addUser("U2", std::string("ADMIN"));
    addUser("U1", std::string("SALES\r\nADM"));
    addUser("U3", std::nullopt);
    addUser("U4", std::string("adm"));
    addUser("U5", std::string("ADM"), true);
    // U2 is kept here because ADMIN contains ADM; U4 drops out by case and U5 as deleted. This
    // intermediate result is looked at on the object database only, while the final one below must
    // be the same on both engines.
    if (onObjectDb())
        EXPECT_EQ(referringUserIds(must(ReferenceIDAO::userGroupByUser(group("ADM")))),
                  (std::vector<std::string>{"U1", "U2"}));
    EXPECT_EQ(referringUserIds(must(ReferenceLDAO::userGroupByUser(group("ADM")))), (std::vector<std::string>{"U1"}));
}

TEST_F(ReferenceLDAOTest, OneLineOfEachReferringRecord) {
    Doc unnumbered;
    unnumbered.id = 345;
    unnumbered.journalId = "VF";
    unnumbered.thirdPartyName = "Acme";
    // Without a number the record id stands in as #345, and the unset date leaves an empty place
    // between the two dashes.
    EXPECT_EQ(ReferenceLDAO::_toString(unnumbered), "VF #345 -  - Acme");
    Item noName;
    noName.itemId = "A1";
    EXPECT_EQ(ReferenceLDAO::_toString(noName), "A1 - ");
    EXPECT_EQ(ReferenceLDAO::_toString(acme()), "Acme");
    // The cast to BaseOM selects the general overload, whose text is the object's own toString.
    UserGroup g = group("ADM");
    EXPECT_EQ(ReferenceLDAO::_toString(static_cast<const BaseOM&>(g)), g.toString());
}

}  // namespace
}  // namespace neska
