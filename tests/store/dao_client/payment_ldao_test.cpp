/*
 * Stores payments in a test folder and checks PaymentLDAO's counts, pages and import matching
 * against them. Batches are built with payment() and written through stored(); lists come back as
 * strings of payment ids, so a wrong order fails as well as a wrong selection. The import test
 * goes from getLocalObject over the copied id to the save, which must replace the local payment
 * and not add another.
 */
#include "store/dao_client/payment_ldao.h"

#include "support/folder_test.h"
#include "support/must.h"

namespace neska {
namespace {

using test::must;

class PaymentLDAOTest : public test::FolderTest {
protected:
    // The sysUId is derived from the payment id ("P1" gives "uid-P1"), which the matching test
    // relies on to name the expected payment. An externalIntId of 0 stands for a payment without
    // server id.
    static Payment payment(const std::string& paymentId, int64_t externalIntId = 0, bool deleted = false,
                           bool toSync = false) {
        Payment p;
        p.paymentId = paymentId;
        p.sysUId = "uid-" + paymentId;
        p.externalIntId = externalIntId;
        p.deleted = deleted;
        p.isToSynchronize = toSync;
        p.paymentModeCode = "CASH";
        p.amount = 12.34;
        return p;
    }
    static std::vector<Payment> stored(std::vector<Payment> list) {
        EXPECT_EQ(PaymentLDAO::justSaveAllSync(list), "");
        return list;
    }
    static std::string paymentIds(const std::vector<Payment>& list) {
        std::string out;
        for (const Payment& p : list) out += p.paymentId + " ";
        return out;
    }
};

TEST_F(PaymentLDAOTest, TheImportAndExportCountsAndPagesSeeTheStoredBatch) {
    EXPECT_EQ(must(PaymentLDAO::getLastExternalIntId()), 0);
    EXPECT_EQ(must(PaymentLDAO::countAll()), 0);
    stored({payment("P3", 30, false, true), payment("P1", 75), payment("P2", 0, true), payment("P4", 0, false, true),
            payment("P5")});

    EXPECT_EQ(must(PaymentLDAO::countAll()), 5);  // the deleted one counts
    // The highest server id, wherever it was stored; payments without one count as 0.
    EXPECT_EQ(must(PaymentLDAO::getLastExternalIntId()), 75);
    EXPECT_EQ(must(PaymentLDAO::countToSynchronize()), 2);
    EXPECT_EQ(paymentIds(must(PaymentLDAO::getToSynchronize())), "P3 P4 ");
    // Store order, not the business key.
    EXPECT_EQ(paymentIds(must(PaymentLDAO::getListFilter(0, {}))), "P3 P1 P2 P4 P5 ");
    // Without the deleted P2 the store order is P3 P1 P4 P5; offset 1 skips P3 and limit 2 takes
    // the next two.
    EXPECT_EQ(paymentIds(must(PaymentLDAO::getListFilter(2, {{"deleted", false}}, 1))), "P1 P4 ");
    EXPECT_EQ(must(PaymentLDAO::getCountFilter({{"deleted", false}})), 4);
    EXPECT_EQ(must(PaymentLDAO::getCountFilter({{"paymentId", "P9"}})), 0);
    const Payment p1 = must(PaymentLDAO::getListFilter(1, {{"paymentId", "P1"}})).front();
    EXPECT_EQ(p1.amount, 12.34);
    EXPECT_EQ(p1.paymentModeCode, "CASH");

    // A closed folder is an error, never an empty answer.
    closeStore();
    EXPECT_FALSE(PaymentLDAO::getListFilter(0, {}).ok());
    EXPECT_FALSE(PaymentLDAO::getCountFilter({}).ok());
    EXPECT_FALSE(PaymentLDAO::countToSynchronize().ok());
    std::vector<Payment> more{payment("P6")};
    // Writing to the closed folder has to answer an error text too, or the batch would be lost
    // unnoticed.
    EXPECT_NE(PaymentLDAO::justSaveAllSync(more), "");
    reopenStore();
}

TEST_F(PaymentLDAOTest, AnImportIsMatchedByServerIdThenBySysUId) {
    stored({payment("P1", 40), payment("P2"), payment("P3", 0, true)});
    const std::string p1 = "uid-P1", p2 = "uid-P2", p3 = "uid-P3", none;

    struct Case {
        const char* what;
        int64_t externalIntId;
        std::string sysUId;
        bool deleted;
        std::string expected;  // the sysUId found, "": none
        bool logged;
    };
    const std::string kMismatch =
        "PaymentLDAO.getLocalObject: externalIntId 40 already exists with a different sysUId:\nlocal: ";
    // For a live import the server id decides if its sysUId agrees; if not, the mismatch is logged
    // and the sysUId alone decides, even for a deleted local payment. A deleted import is matched
    // by server id only: id 40 with uid-P2 finds P1 and logs nothing.
    const std::vector<Case> cases = {
        {"server id 0 and a local sysUId", 0, "uid-P2", false, p2, false},
        {"a known server id", 40, "uid-P1", false, p1, false},
        {"an unknown server id and a local sysUId", 99, "uid-P2", false, p2, false},
        {"the server id under another sysUId: by sysUId", 40, "uid-P2", false, p2, true},
        {"the server id under another sysUId, sysUId unknown", 40, "uid-new", false, none, true},
        {"a deleted local payment is still matched by sysUId", 0, "uid-P3", false, p3, false},
        {"nothing known", 0, "uid-new", false, none, false},
        {"a deleted import without server id", 0, "uid-P2", true, none, false},
        {"a deleted import by server id, whatever its sysUId", 40, "uid-P2", true, p1, false},
    };
    for (const Case& c : cases) {
        // Earlier cases have logged the same text, so only the increase belongs to this one.
        const size_t before = countOf(logText(), kMismatch);
        Payment imported = payment("IMPORTED", c.externalIntId, c.deleted);
        // Replaces the "uid-IMPORTED" that payment() derived.
        imported.sysUId = c.sysUId;
        const std::optional<Payment> found = must(PaymentLDAO::getLocalObject(imported));
        EXPECT_EQ(found ? found->sysUId : "", c.expected) << c.what;
        EXPECT_EQ(countOf(logText(), kMismatch) - before, c.logged ? 1u : 0u) << c.what;
    }

    // What the import then does with the match: the local payment is overwritten, not doubled.
    Payment imported = payment("P2", 77);
    imported.amount = 99.99;
    // Server id 77 is unknown here, so the match comes from "uid-P2".
    const std::optional<Payment> match = must(PaymentLDAO::getLocalObject(imported));
    ASSERT_TRUE(match);
    // The local id makes the save an update; the count below therefore stays at 3.
    imported.id = match->id;
    std::vector<Payment> page{imported};
    ASSERT_EQ(PaymentLDAO::justSaveAllSync(page), "");
    EXPECT_EQ(must(PaymentLDAO::countAll()), 3);
    const std::vector<Payment> p2s = must(PaymentLDAO::getListFilter(0, {{"sysUId", "uid-P2"}}));
    // Stops the test unless there is exactly one, since front() on an empty list would be
    // undefined.
    ASSERT_EQ(p2s.size(), 1u);
    EXPECT_EQ(p2s.front().amount, 99.99);
    EXPECT_EQ(p2s.front().externalIntId, 77);
}

}  // namespace
}  // namespace neska
