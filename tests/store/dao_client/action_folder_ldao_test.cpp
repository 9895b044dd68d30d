#include "store/dao_client/action_folder_ldao.h"

#include "support/folder_test.h"
#include "support/must.h"

namespace neska {
namespace {

using test::must;

using ActionFolderLDAOTest = test::FolderTest;

TEST_F(ActionFolderLDAOTest, KeysAndListOnTextReasonAndKey) {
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
    add("F4", "abc gone", "", true);

    EXPECT_EQ(must(ActionFolderLDAO::getActionFolderIdFrom_idSync(lost.id)), "F1");
    EXPECT_EQ(must(ActionFolderLDAO::get_idFromActionFolderIdSync("F1")), lost.id);

    auto keys = [](const std::string& filter, int64_t count = 0, int64_t offset = 0) {
        std::vector<std::string> out;
        for (const ActionFolder& f : must(ActionFolderLDAO::getList(count, filter, offset))) out.push_back(f.actionFolderId);
        return out;
    };
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases{
        {"", {"F2", "ABC9", "F1"}},
        {"abc", {"ABC9", "F1"}},  // by key and by the reason; the deleted one is left out
        {"50%", {"F2"}},
        {"5_", {}},
        {"zebra", {"F1"}},
    };
    for (const auto& [filter, expected] : cases) EXPECT_EQ(keys(filter), expected) << filter;
    EXPECT_EQ(keys("", 1, 1), (std::vector<std::string>{"ABC9"}));
}

}  // namespace
}  // namespace neska
