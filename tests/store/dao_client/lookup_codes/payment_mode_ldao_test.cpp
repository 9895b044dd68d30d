/*
 * Checks how "PAYMODE" lookup codes become the payment modes offered to a user, and how the cash
 * mode is found or made. Rows are stored through LookupCodeLDAO and read back through
 * PaymentModeLDAO, which filters and sorts them and keeps a list that is not empty until a code is
 * saved. Names, deposits and cash are answered from that filtered view, so a hidden mode counts as
 * unknown. Store faults are switched on late in a test, once the rows or tables it needs exist.
 */
#include "store/dao_client/lookup_codes/payment_mode_ldao.h"

#include "store/dao_client/lookup_code_ldao.h"
#include "store/dao_client/lookup_table_ldao.h"
#include "store/services/store_faults.h"
#include "support/folder_test.h"
#include "support/must.h"

namespace neska {
namespace {

using test::must;

class PaymentModeLDAOTest : public test::FolderTest {
protected:
    // A "PAYMODE" code: its display order, its second number and its currency-cash flag.
    static void addMode(const std::string& code, double order, double kind = 0, bool currencyCash = false) {
        LookupCode c = LookupCodeLDAO::create();
        c.code = code;
        c.valueAlphas[0] = code;
        c.valueAlphas[1] = "Mode " + code;
        c.valueNumerics[0] = order;
        c.valueNumerics[1] = kind;
        c.valueBooleans[0] = currencyCash;
        // A failed ASSERT leaves only this helper; the calling test runs on without the mode.
        ASSERT_EQ(LookupCodeLDAO("PAYMODE").save(c), "");
    }
    // Keeps the order of the list, so that comparing the codes checks the sorting too.
    static std::vector<std::string> codesOf(const std::vector<PaymentMode>& modes) {
        std::vector<std::string> out;
        for (const PaymentMode& m : modes) out.push_back(m.code);
        return out;
    }
};

TEST_F(PaymentModeLDAOTest, ListsLeaveOutHiddenAndCurrencyCashModesAndSortByDisplayOrder) {
    addMode("CB", 2);
    addMode("CHQ", 0);
    addMode("FX", 3, 0, true);  // cash in a foreign currency
    // A display order of 99 or more hides a mode: 99 and 150 are left out below, while 98 is still
    // listed.
    addMode("OLD", 99);
    addMode("OLD2", 150);
    addMode("DEP", 4, 1);
    addMode("R5", 1.9, 2);  // shown as order 1: the fraction is dropped
    addMode("LAST", 98);

    // The order comes from the sort, not from storing: 0, 1 (from 1.9), 2, 4, 98.
    EXPECT_EQ(codesOf(must(PaymentModeLDAO::getList())), (std::vector<std::string>{"CHQ", "R5", "CB", "DEP", "LAST"}));
    // With true, the mode of display order 0 is left out as well, here CHQ.
    EXPECT_EQ(codesOf(must(PaymentModeLDAO::getListSync(true))), (std::vector<std::string>{"R5", "CB", "DEP", "LAST"}));
    EXPECT_EQ(codesOf(must(PaymentModeLDAO::getListSync())), (std::vector<std::string>{"CHQ", "R5", "CB", "DEP", "LAST"}));

    EXPECT_FALSE(must(PaymentModeLDAO::get("OLD")));
    EXPECT_FALSE(must(PaymentModeLDAO::get("FX")));
    EXPECT_EQ(must(PaymentModeLDAO::get("CB"))->names[0], "Mode CB");
    EXPECT_TRUE(must(PaymentModeLDAO::isDeposit("DEP")));
    EXPECT_FALSE(must(PaymentModeLDAO::isDeposit("R5")));  // 2 rounds to 5 cents
    // An unknown code is simply no deposit, not an error.
    EXPECT_FALSE(must(PaymentModeLDAO::isDeposit("NONE")));
    EXPECT_EQ(must(PaymentModeLDAO::getName("CB")), "Mode CB");
    EXPECT_EQ(must(PaymentModeLDAO::getName("NONE")), "NONE");
    // The stored name is "Mode OLD", but a hidden mode is not found and its code serves as the
    // name.
    EXPECT_EQ(must(PaymentModeLDAO::getName("OLD")), "OLD");
    // Display order 1 marks cash. R5 has it after 1.9 is cut to 1; CHQ, listed first with order 0,
    // does not.
    EXPECT_EQ(must(PaymentModeLDAO::getCashCode()), "R5");

    // A save of a code drops the kept list, so the new code shows at once.
    ASSERT_TRUE(PaymentModeLDAO::paymentModes().has_value());
    addMode("AA", 1);
    EXPECT_FALSE(PaymentModeLDAO::paymentModes().has_value());
    // Two cash modes: the first of the sorted list, which keeps code order between equals.
    EXPECT_EQ(must(PaymentModeLDAO::getCashCode()), "AA");
    // The eight modes above and "AA"; no CASH code was added, since a cash mode existed.
    EXPECT_EQ(must(LookupCodeLDAO("PAYMODE").getCount()), 9);
}

TEST_F(PaymentModeLDAOTest, WithoutModesTheCashCodeIsMadeOnce) {
    EXPECT_TRUE(must(PaymentModeLDAO::getListSync()).empty());
    // An empty list is not kept.
    EXPECT_FALSE(PaymentModeLDAO::paymentModes().has_value());
    // This is the code used as a fallback. Once the mode exists, the same call answers "Cash".
    EXPECT_EQ(must(PaymentModeLDAO::getName("CASH")), "CASH");
    EXPECT_FALSE(must(PaymentModeLDAO::isDeposit("CASH")));

    EXPECT_EQ(must(PaymentModeLDAO::getCashCode()), "CASH");
    // The second call finds the code made by the first, which the count of 1 below confirms.
    EXPECT_EQ(must(PaymentModeLDAO::getCashCode()), "CASH");
    LookupCodeLDAO table("PAYMODE");
    ASSERT_EQ(must(table.getCount()), 1);
    const LookupCode cash = *must(table.getByCode("CASH"));
    EXPECT_EQ(cash.valueAlphas[0], "CASH");
    EXPECT_EQ(cash.valueAlphas[1], "Cash");
    EXPECT_EQ(cash.valueNumerics[0], 1.0);
    const PaymentMode mode = *must(PaymentModeLDAO::get("CASH"));
    EXPECT_TRUE(mode.isCash);
    EXPECT_EQ(must(PaymentModeLDAO::getName("CASH")), "Cash");
}

TEST_F(PaymentModeLDAOTest, ACashCodeThatCannotBeMadeIsAnErrorAndAFailedReadMakesNone) {
    // Makes the table before the fault is set, so that only the CASH code is left to be refused.
    ASSERT_TRUE(must(LookupTableLDAO::getByName("PAYMODE")).lookupTableId > 0);
    StoreFaults::failPuts("LookupCode", "store refused", StoreFaults::Put::insert);
    Result<std::string> cash = PaymentModeLDAO::getCashCode();
    ASSERT_FALSE(cash.ok());
    // The caller gets a general message; the store's own reason goes to the log.
    EXPECT_EQ(cash.error(), "PaymentModeLDAO.getCashCode(): cannot create the code for CASH payment");
    const std::string log = logText();
    EXPECT_NE(log.find("Cannot create CASH payment code:"), std::string::npos) << log;
    EXPECT_NE(log.find("store refused"), std::string::npos) << log;
    StoreFaults::clear();

    // A code that cannot be read: the read's error, and no cash code is added.
    addMode("CB", 2);
    StoreFaults::failReads("LookupCode", "The stored record cannot be read: externalIntId is 'many'");
    Result<std::string> unread = PaymentModeLDAO::getCashCode();
    EXPECT_FALSE(unread.ok());
    // A failed read must not pass for an empty table, or a second cash mode would be made beside
    // the stored ones.
    EXPECT_EQ(unread.error().find("cannot create"), std::string::npos) << unread.error();
    StoreFaults::clear();
    EXPECT_EQ(must(LookupCodeLDAO::getCountFilter({{"code", "CASH"}})), 0);
}

}  // namespace
}  // namespace neska
