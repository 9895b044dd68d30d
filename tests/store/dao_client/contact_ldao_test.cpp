#include "store/dao_client/contact_ldao.h"

#include <string>
#include <vector>

#include "support/folder_test.h"
#include "support/must.h"

namespace neska {
namespace {

using test::must;

using ContactLDAOTest = test::FolderTest;

Contact contactOf(const std::string& id, const std::string& thirdPartyId, const std::string& name) {
    Contact c;
    c.contactId = id;
    c.thirdPartyId = thirdPartyId;
    c.name = name;
    return c;
}

TEST_F(ContactLDAOTest, ImportedContactsAreListedAndCountedByTheirFilters) {
    EXPECT_EQ(must(ContactLDAO::countAll()), 0);
    EXPECT_EQ(must(ContactLDAO::getLastExternalIntId()), 0);
    std::vector<Contact> contacts{contactOf("P1", "C1", "Zoe"), contactOf("P2", "C1", "Al"),
                                  contactOf("P3", "C2", "Bo")};
    contacts[0].externalIntId = 7;
    contacts[1].externalIntId = 9;
    contacts[2].isToSynchronize = true;
    ASSERT_EQ(ContactLDAO::justSaveAllSync(contacts), "");

    EXPECT_EQ(must(ContactLDAO::countAll()), 3);
    EXPECT_EQ(must(ContactLDAO::getLastExternalIntId()), 9);
    EXPECT_EQ(must(ContactLDAO::countToSynchronize()), 1);
    EXPECT_EQ(must(ContactLDAO::getToSynchronize()).front().contactId, "P3");
    // The count is the real one, filter by filter.
    EXPECT_EQ(must(ContactLDAO::getCountFilter({{"thirdPartyId", "C1"}})), 2);
    EXPECT_EQ(must(ContactLDAO::getCountFilter({{"name?", "o"}})), 2);
    EXPECT_EQ(must(ContactLDAO::getCountFilter({{"thirdPartyId", "C9"}})), 0);
    // Storage order, paged.
    std::vector<Contact> page = must(ContactLDAO::getListFilter(2, {{"deleted", false}}, 1));
    ASSERT_EQ(page.size(), 2u);
    EXPECT_EQ(page[0].contactId, "P2");
    EXPECT_EQ(page[1].contactId, "P3");
}

}  // namespace
}  // namespace neska
