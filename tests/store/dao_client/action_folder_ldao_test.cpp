/*
 * Checks how action folders are looked up by local id and by key, how they are listed with a
 * filter, and how keys of deleted folders stay taken. Folders are made with create(), stored with
 * justSaveSync and read back through ActionFolderLDAO, while the existence checks go straight to
 * the DAO of the engine in use. The second test also closes the store, expects errors from the
 * reads, and reopens it.
 */
#include "store/dao_client/action_folder_ldao.h"

#include "store/dao_sqlite/table_sdaos.h"
#include "store/objectdb_dao/action_folder_idao.h"

#include "support/folder_test.h"
#include "support/must.h"

namespace neska {
namespace {

using test::must;

using ActionFolderLDAOTest = test::FolderTest;

TEST_F(ActionFolderLDAOTest, KeysAndListOnTextReasonAndKey) {
    // An id of 0 and an empty key give an empty result, not an error, so callers can pass an unset
    // reference.
    EXPECT_EQ(must(ActionFolderLDAO::getActionFolderIdFrom_idSync(0)), "");
    EXPECT_FALSE(must(ActionFolderLDAO::getByActionFolderIdSync("")));

    auto add = [](const std::string& key, const std::string& text1, const std::string& reason, bool deleted) {
        ActionFolder f = must(ActionFolderLDAO::create());
        f.actionFolderId = key;
        f.text1 = text1;
        if (!reason.empty()) f.reasonLossSuccess = reason;
        f.deleted = deleted;
        EXPECT_EQ(ActionFolderLDAO::justSaveSync(f), "");
        return f;
    };
    const ActionFolder lost = add("F1", "Zebra deal", "price too high: abc", false);
    add("F2", "Alpha", "won at 50%", false);
    add("ABC9", "Middle", "", false);
    // Without the deleted flag this folder would match the filter "abc" by its text.
    add("F4", "abc gone", "", true);

    EXPECT_EQ(must(ActionFolderLDAO::getActionFolderIdFrom_idSync(lost.id)), "F1");
    EXPECT_EQ(must(ActionFolderLDAO::get_idFromActionFolderIdSync("F1")), lost.id);

    auto keys = [](const std::string& filter, int64_t count = 0, int64_t offset = 0) {
        std::vector<std::string> out;
        for (const ActionFolder& f : must(ActionFolderLDAO::getList(count, filter, offset))) out.push_back(f.actionFolderId);
        return out;
    };
    // The expected order follows text1 (Alpha, Middle, Zebra deal), not the keys or the order of
    // saving. "5_" finds nothing because the underscore is matched literally; as a wildcard it
    // would match "50%".
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases{
        {"", {"F2", "ABC9", "F1"}},
        {"abc", {"ABC9", "F1"}},  // by key and by the reason; the deleted one is left out
        {"50%", {"F2"}},
        {"5_", {}},
        {"zebra", {"F1"}},
    };
    for (const auto& [filter, expected] : cases) EXPECT_EQ(keys(filter), expected) << filter;
    // One row is skipped and one returned, so the second folder of the full order remains. The
    // default count of 0 sets no limit.
    EXPECT_EQ(keys("", 1, 1), (std::vector<std::string>{"ABC9"}));
}

TEST_F(ActionFolderLDAOTest, AUidOrKeyHeldOnlyByADeletedFolderIsTakenAndAClosedStoreIsAnError) {
    ActionFolder gone = must(ActionFolderLDAO::create());
    gone.deleted = true;
    ASSERT_EQ(ActionFolderLDAO::justSaveSync(gone), "");
    ActionFolder live = must(ActionFolderLDAO::create());
    ASSERT_EQ(ActionFolderLDAO::justSaveSync(live), "");
    EXPECT_NE(gone.sysUId, live.sysUId);
    EXPECT_NE(gone.actionFolderId, live.actionFolderId);

    // The tests the drawing of a new folder asks, on the store of the run's engine.
    auto sysUIdExists = [&](const std::string& uid) {
        return onObjectDb() ? must(ActionFolderIDAO().sysUIdExists(uid)) : must(ActionFolderSDAO().sysUIdExists(uid));
    };
    auto idExists = [&](const std::string& key) {
        return onObjectDb() ? must(ActionFolderIDAO().idExists(key)) : must(ActionFolderSDAO().idExists(key));
    };
    struct Case {
        std::string value;
        bool exists;
    };
    for (const Case& c : std::vector<Case>{{gone.sysUId, true}, {live.sysUId, true}, {"no-such-uid", false}})
        EXPECT_EQ(sysUIdExists(c.value), c.exists) << c.value;
    for (const Case& c :
         std::vector<Case>{{gone.actionFolderId, true}, {live.actionFolderId, true}, {"NO-SUCH", false}})
        EXPECT_EQ(idExists(c.value), c.exists) << c.value;
    // The deleted folder's key is not found as a live folder, but it is not free either.
    EXPECT_FALSE(must(ActionFolderLDAO::getByActionFolderIdSync(gone.actionFolderId)));
    // The lookup by local id still returns the deleted folder, unlike the lookup by key.
    EXPECT_TRUE(must(ActionFolderLDAO::getSync(gone.id)));

    closeStore();
    const std::string closed = closedStoreText();
    // The reads must report the closed store, since an empty result would look like a missing
    // folder.
    EXPECT_EQ(ActionFolderLDAO::getSync(live.id).error(), closed);
    EXPECT_EQ(ActionFolderLDAO::getByActionFolderIdSync(live.actionFolderId).error(), closed);
    EXPECT_EQ(ActionFolderLDAO::getList(0, "", 0).error(), closed);
    EXPECT_EQ(ActionFolderLDAO::countAll().error(), closed);
    reopenStore();
    // One row is left because the deleted folder is not listed.
    EXPECT_EQ(must(ActionFolderLDAO::getList(0, "", 0)).size(), 1u);
}

}  // namespace
}  // namespace neska
