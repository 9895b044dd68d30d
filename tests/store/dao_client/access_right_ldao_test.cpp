/*
 * Checks how access rights are listed, filtered and counted in the local store, and which stored
 * right an imported one is matched to. Rights are built in memory, saved as a list and read back,
 * with code and group joined into short keys for comparison. The matching test keeps changing one
 * object, so the order of its steps matters.
 */
#include "store/dao_client/access_right_ldao.h"

#include "base/services/session_service.h"
#include "support/folder_test.h"
#include "support/must.h"

namespace neska {
namespace {

using test::must;

// Gives each right a new sysUId and sets no server id, so two rights with equal code and group are
// still different records.
AccessRight newRight(const std::string& id, const std::string& group, bool deleted = false) {
    AccessRight r;
    r.sysUId = SessionService::sysUId();
    r.accessRightId = id;
    r.userGroupId = group;
    r.canView = true;
    r.deleted = deleted;
    return r;
}

// Keeps the order of the list, so comparing the keys checks the sorting as well.
std::vector<std::string> rightKeys(const std::vector<AccessRight>& rights) {
    std::vector<std::string> out;
    for (const AccessRight& r : rights) out.push_back(r.accessRightId + "/" + r.userGroupId);
    return out;
}

using AccessRightLDAOTest = test::FolderTest;

TEST_F(AccessRightLDAOTest, StartsWithReadsTheNotDeletedRightsByCode) {
    std::vector<AccessRight> rights{newRight("M.STOCK", "ADM"), newRight("J.VF", "ADM"), newRight("M.ITEMS", "SALES"),
                                    newRight("M.ADMIN", "ADM", true), newRight("m.lower", "ADM"),
                                    newRight("M_X", "ADM"), newRight("R.SALES", "SALES")};
    ASSERT_EQ(AccessRightLDAO::justSaveAllSync(rights), "");
    // Seven includes the deleted M.ADMIN; the empty prefix below gives the other six.
    EXPECT_EQ(must(AccessRightLDAO::countAll()), 7);

    // The expected order goes by character code: '.' comes before '_', so M.STOCK precedes M_X,
    // and lower case follows upper case, so m.lower is last.
    struct Case {
        const char* prefix;
        std::vector<std::string> expected;
    } cases[] = {
        {"", {"J.VF/ADM", "M.ITEMS/SALES", "M.STOCK/ADM", "M_X/ADM", "R.SALES/SALES", "m.lower/ADM"}},
        // ASCII letters in either case; the point and the underscore are plain characters.
        {"M.", {"M.ITEMS/SALES", "M.STOCK/ADM", "m.lower/ADM"}},
        {"M_", {"M_X/ADM"}},
        {"%", {}},
        {"R.SALES", {"R.SALES/SALES"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefix);
        // As SQL wildcards, "%" would match every code and "M_" would also match M.STOCK; the
        // expected lists require both to be taken literally.
        EXPECT_EQ(rightKeys(must(AccessRightLDAO::getListStartsWith(c.prefix))), c.expected);
    }
    // Unlike the prefix search, the filter includes deleted rights. Five rights match ADM, and the
    // limit of 2 keeps the first two by code.
    EXPECT_EQ(rightKeys(must(AccessRightLDAO::getListFilter(2, {{"userGroupId", "ADM"}}))),
              (std::vector<std::string>{"J.VF/ADM", "M.ADMIN/ADM"}));
    EXPECT_EQ(must(AccessRightLDAO::getCountFilter({{"userGroupId", "SALES"}})), 2);
}

TEST_F(AccessRightLDAOTest, ImportMatchesByServerIdThenBySysUIdNeverByCode) {
    std::vector<AccessRight> rights{newRight("M.STOCK", "ADM"), newRight("M.STOCK", "SALES")};
    // Only this right gets a server id; the other can be found by its sysUId alone.
    rights[0].externalIntId = 50;
    ASSERT_EQ(AccessRightLDAO::justSaveAllSync(rights), "");
    const std::vector<AccessRight> stored = must(AccessRightLDAO::getListFilter(0, {}));
    ASSERT_EQ(rightKeys(stored), (std::vector<std::string>{"M.STOCK/ADM", "M.STOCK/SALES"}));
    EXPECT_EQ(must(AccessRightLDAO::getLastExternalIntId()), 50);
    EXPECT_EQ(must(AccessRightLDAO::getExternalIds()), (std::vector<int64_t>{50}));

    // Unknown server id: the right of the same sysUId, although the other group's has the same code.
    AccessRight imported = newRight("M.STOCK", "SALES");
    imported.externalIntId = 77;
    imported.sysUId = stored[1].sysUId;
    EXPECT_EQ(must(AccessRightLDAO::getLocalObject(imported))->id, stored[1].id);

    // A code alone matches nothing.
    AccessRight byCodeOnly = newRight("M.STOCK", "ADM");
    EXPECT_FALSE(must(AccessRightLDAO::getLocalObject(byCodeOnly)));

    // The server id held under another sysUId is refused (logged), and the sysUId decides.
    AccessRight clash = newRight("M.STOCK", "ADM");
    clash.externalIntId = 50;
    EXPECT_FALSE(must(AccessRightLDAO::getLocalObject(clash)));
    EXPECT_NE(logText().find("AccessRightsLDAO.getLocalObject: externalIntId 50 already exists with a different "
                             "sysUId:"),
              std::string::npos);
    // Still server id 50, but now with the other right's sysUId: that right is returned, not the
    // holder of 50. With the sysUId of stored[0], both keys lead to the same record.
    clash.sysUId = stored[1].sysUId;
    EXPECT_EQ(must(AccessRightLDAO::getLocalObject(clash))->id, stored[1].id);
    clash.sysUId = stored[0].sysUId;
    EXPECT_EQ(must(AccessRightLDAO::getByExternalIdSync(50))->id, stored[0].id);
    EXPECT_EQ(must(AccessRightLDAO::getLocalObject(clash))->id, stored[0].id);
}

}  // namespace
}  // namespace neska
