/*
 * Stores small batches of loyalty entries in a test folder and checks what LoyaltyLDAO answers
 * about them: filtered lists, counts, the export's marked entries and the import's local match. A
 * batch is built with entry(), written through storedEntries() and read back as a string of tags,
 * so one comparison covers both the content and the order of an answer. The last test follows an
 * imported record to its end: getLocalObject names the local entry, its id is copied to the
 * imported one, and the save then overwrites instead of adding.
 */
#include "store/dao_client/loyalty_ldao.h"

#include "support/folder_test.h"
#include "support/must.h"

namespace neska {
namespace {

using test::must;

class LoyaltyLDAOTest : public test::FolderTest {
protected:
    // The tag becomes the sysUId ("b" gives "uid-b") and is how loyaltyTags names the entry again,
    // so entries of one test need different tags. The defaults give an open, live entry of
    // customer C1 without a server id (externalIntId 0).
    static Loyalty entry(const std::string& tag, const std::string& journalId, int64_t number,
                         const std::string& customer = "C1", bool open = true, bool deleted = false,
                         int64_t externalIntId = 0) {
        Loyalty l;
        l.sysUId = "uid-" + tag;
        l.journalId = journalId;
        l.number = number;
        l.thirdPartyId = customer;
        l.isOpen = open;
        l.deleted = deleted;
        l.externalIntId = externalIntId;
        l.amount = 2.5;
        return l;
    }
    static std::vector<Loyalty> storedEntries(std::vector<Loyalty> list) {
        EXPECT_EQ(LoyaltyLDAO::justSaveAllSync(list), "");
        return list;
    }
    // Cuts off the four characters of "uid-" that entry() put in front, so every sysUId here must
    // have that prefix. Each tag is followed by a space: two entries give "b a ", an empty list
    // gives "".
    static std::string loyaltyTags(const std::vector<Loyalty>& list) {
        std::string out;
        for (const Loyalty& l : list) out += l.sysUId.substr(4) + " ";
        return out;
    }
};

TEST_F(LoyaltyLDAOTest, TheOpenEntriesOfACustomerLeaveOutClosedDeletedAndOtherCustomers) {
    // Entry b is stored before a although its number is higher, so the expected "b a " tells store
    // order from an order by number or tag.
    storedEntries({entry("b", "SAL", 2), entry("closed", "SAL", 3, "C1", false), entry("gone", "SAL", 4, "C1", true, true),
                   entry("other", "SAL", 5, "C2"), entry("a", "SAL", 1), entry("gone-closed", "SAL", 6, "C1", false, true)});
    // Store order.
    EXPECT_EQ(loyaltyTags(must(LoyaltyLDAO::getOpenOfThirdPartyId("C1"))), "b a ");
    EXPECT_EQ(loyaltyTags(must(LoyaltyLDAO::getOpenOfThirdPartyId("C2"))), "other ");
    EXPECT_TRUE(must(LoyaltyLDAO::getOpenOfThirdPartyId("C3")).empty());
    EXPECT_TRUE(must(LoyaltyLDAO::getOpenOfThirdPartyId("")).empty());

    // Deleted entries are part of the count; the open list above is what leaves them out.
    EXPECT_EQ(must(LoyaltyLDAO::countAll()), 6);
    // A filter leaves out only what it names: closed and gone-closed both match, the deleted one
    // included.
    EXPECT_EQ(must(LoyaltyLDAO::getCountFilter({{"thirdPartyId", "C1"}, {"isOpen", false}})), 2);
    // Limit 2, offset 1: the entries of C1 are b, closed, gone, a, gone-closed in store order, so
    // b is skipped and the next two are answered.
    EXPECT_EQ(loyaltyTags(must(LoyaltyLDAO::getListFilter(2, {{"thirdPartyId", "C1"}}, 1))), "closed gone ");

    closeStore();
    EXPECT_FALSE(LoyaltyLDAO::getOpenOfThirdPartyId("C1").ok());
    reopenStore();
}

TEST_F(LoyaltyLDAOTest, TheExportSeesTheMarkedEntriesAndTheImportTheHighestServerId) {
    EXPECT_EQ(must(LoyaltyLDAO::getLastExternalIntId()), 0);
    std::vector<Loyalty> list{entry("a", "SAL", 1, "C1", true, false, 12), entry("b", "SAL", 2, "C1", true, false, 7),
                              entry("c", "SAL", 3)};
    list[1].isToSynchronize = true;
    list[2].isToSynchronize = true;
    storedEntries(list);
    // The highest id counts, not the last one stored: b with 7 and c with 0 come after a.
    EXPECT_EQ(must(LoyaltyLDAO::getLastExternalIntId()), 12);
    EXPECT_EQ(must(LoyaltyLDAO::countToSynchronize()), 2);
    EXPECT_EQ(loyaltyTags(must(LoyaltyLDAO::getToSynchronize())), "b c ");
}

TEST_F(LoyaltyLDAOTest, AnImportIsMatchedByServerIdThenByJournalAndNumberOfALiveEntry) {
    // The twins share journal SAL and number 3 with the deleted one stored first, so a lookup that
    // stopped at the first hit would find the wrong one.
    storedEntries({entry("live", "SAL", 1, "C1", true, false, 50), entry("dead", "SAL", 2, "C1", true, true),
                       entry("dead-twin", "SAL", 3, "C1", true, true), entry("live-twin", "SAL", 3)});
    const std::string live = "uid-live", liveTwin = "uid-live-twin", none;

    struct Case {
        const char* what;
        int64_t externalIntId;
        std::string sysUId;
        std::string journalId;
        int64_t number;
        bool deleted;
        std::string expected;  // the sysUId found, "": none
        bool logged;
    };
    const std::string kMismatch =
        "LoyaltyLDAO.getLocalObject: externalIntId 50 already exists with a different sysUId:\nlocal: ";
    // A live import is tried by server id first, which counts only if the sysUId agrees; otherwise
    // the mismatch is logged and journal and number decide. A deleted import is matched by server
    // id alone, without comparing the sysUId: id 50 with uid-new still finds live and logs
    // nothing.
    const std::vector<Case> cases = {
        {"an unknown server id, the journal and number of a local entry", 99, "uid-new", "SAL", 1, false, live, false},
        {"no server id, the journal and number of a local entry", 0, "uid-new", "SAL", 1, false, live, false},
        {"a known server id", 50, "uid-live", "XXX", 9, false, live, false},
        {"only a deleted entry has the journal and number", 0, "uid-new", "SAL", 2, false, none, false},
        {"the deleted one is passed over for the live one", 0, "uid-new", "SAL", 3, false, liveTwin, false},
        {"another number", 0, "uid-new", "SAL", 4, false, none, false},
        {"another journal", 0, "uid-new", "PUR", 1, false, none, false},
        {"the sysUId alone does not match", 0, "uid-dead", "PUR", 2, false, none, false},
        {"server id under another sysUId: by journal and number", 50, "uid-new", "SAL", 3, false, liveTwin, true},
        {"server id under another sysUId, no such document", 50, "uid-new", "SAL", 8, false, none, true},
        {"a deleted import without server id", 0, "uid-live", "SAL", 1, true, none, false},
        {"a deleted import by server id", 50, "uid-new", "SAL", 1, true, live, false},
    };
    for (const Case& c : cases) {
        // The log keeps growing over the cases, so only the difference shows what this lookup
        // wrote.
        const size_t before = countOf(logText(), kMismatch);
        Loyalty imported = entry("imported", c.journalId, c.number, "C1", true, c.deleted, c.externalIntId);
        imported.sysUId = c.sysUId;
        const std::optional<Loyalty> found = must(LoyaltyLDAO::getLocalObject(imported));
        EXPECT_EQ(found ? found->sysUId : "", c.expected) << c.what;
        EXPECT_EQ(countOf(logText(), kMismatch) - before, c.logged ? 1u : 0u) << c.what;
    }

    // The import overwrites the live entry of the document; the deleted one stays as it was.
    Loyalty imported = entry("from-server", "SAL", 3, "C1", false, false, 60);
    const std::optional<Loyalty> match = must(LoyaltyLDAO::getLocalObject(imported));
    ASSERT_TRUE(match);
    // With the local id the save becomes an update: the count stays at 4, and from-server appears
    // in live-twin's old place behind dead-twin.
    imported.id = match->id;
    std::vector<Loyalty> page{imported};
    ASSERT_EQ(LoyaltyLDAO::justSaveAllSync(page), "");
    EXPECT_EQ(must(LoyaltyLDAO::countAll()), 4);
    EXPECT_EQ(loyaltyTags(must(LoyaltyLDAO::getListFilter(0, {{"journalId", "SAL"}, {"number", 3}}))),
              "dead-twin from-server ");
    EXPECT_EQ(must(LoyaltyLDAO::getCountFilter({{"externalIntId", 60}, {"isOpen", false}})), 1);
}

}  // namespace
}  // namespace neska
