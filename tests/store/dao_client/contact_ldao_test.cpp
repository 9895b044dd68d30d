/*
 * Checks how contacts brought in from a server are counted, filtered and matched with those
 * already stored. getLocalObject decides which local contact an import replaces; the caller then
 * copies that contact's id into the import and saves it, so the existing record is overwritten.
 * The saves go through justSave calls, which store the contacts as the tests prepared them,
 * including deleted ones and one without a contactId.
 */
#include "store/dao_client/contact_ldao.h"

#include <string>
#include <vector>

#include "support/folder_test.h"
#include "support/must.h"

namespace neska {
namespace {

using test::must;

using ContactLDAOTest = test::FolderTest;

// Sets neither a server id nor a sysUId, so each test adds just the identifiers it is about.
Contact contactOf(const std::string& id, const std::string& thirdPartyId, const std::string& name) {
    Contact c;
    c.contactId = id;
    c.thirdPartyId = thirdPartyId;
    c.name = name;
    return c;
}

TEST_F(ContactLDAOTest, ImportedContactsAreListedAndCountedByTheirFilters) {
    EXPECT_EQ(must(ContactLDAO::countAll()), 0);
    // With no contact stored, the highest server id is 0, not an error.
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
    // The question mark after the field name asks for a partial match: "o" is found in Zoe and Bo
    // but not in Al, hence 2.
    EXPECT_EQ(must(ContactLDAO::getCountFilter({{"name?", "o"}})), 2);
    EXPECT_EQ(must(ContactLDAO::getCountFilter({{"thirdPartyId", "C9"}})), 0);
    // Storage order, paged.
    std::vector<Contact> page = must(ContactLDAO::getListFilter(2, {{"deleted", false}}, 1));
    ASSERT_EQ(page.size(), 2u);
    EXPECT_EQ(page[0].contactId, "P2");
    EXPECT_EQ(page[1].contactId, "P3");
}

// The local contact an imported one takes over: by server id (one local contact per server id,
// even when its sysUId differs, which is logged), else by a non-empty contactId among the
// contacts not deleted; a deleted import by server id alone.
TEST_F(ContactLDAOTest, AnImportTakesOverTheContactOfItsServerIdElseOfItsKey) {
    // Each local contact stands for one rule: Held has a server id, Keyed can be found only by its
    // contactId, Gone is deleted, and the last has an empty contactId that must not match another
    // empty one.
    std::vector<Contact> local{contactOf("P1", "C1", "Held"), contactOf("P2", "C1", "Keyed"),
                               contactOf("P3", "C1", "Gone"), contactOf("", "C1", "No key")};
    local[0].externalIntId = 7;
    local[0].sysUId = "u-held";
    local[1].sysUId = "u-keyed";
    local[2].sysUId = "u-gone";
    local[2].deleted = true;
    local[3].sysUId = "u-nokey";
    for (Contact& c : local) ASSERT_EQ(ContactLDAO::justSaveSync(c), "");

    struct Case {
        const char* what;
        int64_t externalIntId;
        std::string sysUId, contactId;
        bool deleted;
        std::string found;  // the local name, "" for none
    };
    // In the second case, server id 7 leads to Held although contactId P2 points to Keyed, so the
    // server id wins. In the fourth, id 8 is unknown and the import is deleted, so neither its P2
    // nor its sysUId, which equals Keyed's, leads to a match.
    for (const Case& c : std::vector<Case>{
             {"server id and sysUId agree", 7, "u-held", "P1", false, "Held"},
             {"sysUIds differ", 7, "u-other", "P2", false, "Held"},
             {"sysUIds differ, deleted import", 7, "u-other", "P2", true, "Held"},
             {"deleted import, unknown server id", 8, "u-keyed", "P2", true, ""},
             {"deleted import without server id", 0, "u-keyed", "P2", true, ""},
             {"key only", 0, "u-new", "P2", false, "Keyed"},
             {"unknown server id, then the key", 8, "u-new", "P2", false, "Keyed"},
             {"the key of a deleted contact", 0, "u-new", "P3", false, ""},
             {"an empty key", 0, "u-new", "", false, ""},
         }) {
        Contact imported = contactOf(c.contactId, "C1", "Imported");
        imported.externalIntId = c.externalIntId;
        imported.sysUId = c.sysUId;
        imported.deleted = c.deleted;
        const std::optional<Contact> found = must(ContactLDAO::getLocalObject(imported));
        EXPECT_EQ(found ? found->name : "", c.found) << c.what;
    }
    EXPECT_NE(logText().find("ContactLDAO.getLocalObject: externalIntId 7 already exists with a different sysUId:"),
              std::string::npos);

    // Put in the place it was given, the import leaves one contact with its server id.
    Contact imported = contactOf("P2", "C1", "Imported");
    imported.externalIntId = 7;
    imported.sysUId = "u-other";
    // Taking over the id of Held makes the save replace that record. Without it a second contact
    // with server id 7 could be added.
    imported.id = must(ContactLDAO::getLocalObject(imported))->id;
    ASSERT_EQ(ContactLDAO::justSaveSync(imported), "");
    EXPECT_EQ(must(ContactLDAO::getCountFilter({{"externalIntId", 7}})), 1);
    // Keyed is still there although the import also carries P2: only the record matched by server
    // id was replaced.
    EXPECT_EQ(must(ContactLDAO::getCountFilter({{"name", "Keyed"}})), 1);
    // The total is still the four stored at the start, and it includes the deleted Gone.
    EXPECT_EQ(must(ContactLDAO::countAll()), 4);
}

}  // namespace
}  // namespace neska
