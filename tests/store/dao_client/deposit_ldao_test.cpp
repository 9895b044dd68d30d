/*
 * Follows an order's deposit to its deliveries and back. Delivery rows point to order rows through
 * docRowId2; depositUpdateDeliveryPayment() works out each order's share from them, lists it in
 * the delivery's deposits and puts the sum on the deposit payment line. depositTerminateAndSave()
 * settles the figures and writes a delivery's entries back into its orders. Most tests store
 * documents with figures set by hand, so that the step under test alone changes them; the last two
 * go through the ordinary row and document saves. An order's entry names the delivery by docId, a
 * delivery's entry names the order by local id plus docId.
 */
#include "store/dao_client/deposit_ldao.h"

#include <optional>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "base/tools/numeric_tools.h"
#include "model/om_api/doc_deposit.h"
#include "model/om_api/lookup_code.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/doc_payment_ldao.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "support/doc_fixture.h"
#include "support/folder_test.h"
#include "support/must.h"

namespace neska {

// Readable failures of the list comparisons.
void PrintTo(const DocDeposit& d, std::ostream* os) { *os << d.toJson().dump(); }

namespace {

using test::must;

class DepositTest : public test::FolderTest {
protected:
    // The base set-up runs first, because everything after it is written to the store. An ASSERT
    // inside depPayMode() ends that helper and not this method.
    void SetUp() override {
        test::FolderTest::SetUp();
        Item item;
        item.itemId = "BOX";
        item.names = {"Box"};
        item.stockMethod = 1;
        item.sysUId = "uid-item-dep-BOX";
        ASSERT_EQ(ItemLDAO::justSaveSync(item), "");
        Journal orders = test::storeJournal("ORD", "CO");
        orders.isInputPayment = true;  // its payments are its deposit
        ASSERT_EQ(JournalLDAO::justSaveSync(orders), "");
        test::storeJournal("DLV", "CD");
        test::storeJournal("INV", "CI");
        depPayMode("CASH", 1, false);
        depPayMode("DEP", 5, true);
    }
    // The second number of a PAYMODE code is what makes it a deposit mode: 1 for DEP, 0 for CASH.
    // The list is grown to at least two entries before it is indexed, and the max() keeps a longer
    // one from being cut.
    static void depPayMode(const std::string& code, double order, bool deposit) {
        LookupCode c = LookupCodeLDAO::create();
        c.code = code;
        c.valueAlphas[0] = code;
        c.valueAlphas[1] = "Mode " + code;
        c.valueNumerics.resize(std::max<size_t>(c.valueNumerics.size(), 2), 0.0);
        c.valueNumerics[0] = order;
        c.valueNumerics[1] = deposit ? 1.0 : 0.0;
        ASSERT_EQ(LookupCodeLDAO("PAYMODE").save(c), "");
    }
    // A stored document with the deposit figures given, written as it is (no rules).
    static Doc depDoc(const std::string& journalId, const std::string& type, double toPay = 0.0,
                      double depositTotal = 0.0) {
        // storeDoc() has already stored the document; the second save adds the two figures.
        Doc doc = test::storeDoc(journalId, type, "", "", "DP");
        doc.amountToPay = toPay;
        doc.depositTotal = depositTotal;
        EXPECT_EQ(DocLDAO::justSaveSync(doc), "");
        return doc;
    }
    // A stored row without stock effect or order update.
    static DocRow depRow(const Doc& doc, double qty, double amount, const std::string& linkTo = "", double dlv = 0.0) {
        // linkTo is the docRowId of an order row and makes this a delivery row of that order. On
        // an order row, dlv is the quantity already delivered; equal to qty, it means the row is
        // complete. Both amounts get the same value, so that the shares can be worked out without
        // VAT.
        DocRow row = must(DocRowLDAO::newWithDoc(doc));
        row.itemId = "BOX";
        row.qty = qty;
        row.dlv = dlv;
        row.amount = amount;
        row.amountVatIncluded = amount;
        row.docRowId2 = linkTo;
        row.warehouseCode = "W1";
        EXPECT_EQ(DocRowLDAO::justSaveSync(row), "");
        return row;
    }
    static DocPayment depLine(const Doc& doc, const std::string& mode, double amount) {
        return test::storePayment(doc, mode, amount);
    }
    // A document that is not found comes back as a blank Doc, so callers can read its figures
    // directly.
    static Doc depStored(int64_t id) { return must(DocLDAO::getSync(id)).value_or(Doc()); }
    static std::vector<DocPayment> depStoredLines(const Doc& doc) { return must(DocPaymentLDAO::getListByDocSync(doc)); }
    // Sets the list and its text form together, since the text is the form from which a stored
    // document reads its list back. The text is made from doc.deposits because the parameter has
    // been moved from by then.
    static void depStoreDeposits(Doc& doc, std::vector<DocDeposit> list) {
        doc.deposits = std::move(list);
        doc.depositDeliverysJson = DocDeposit::getJsonStringFromListDocDeposits(doc.deposits);
        ASSERT_EQ(DocLDAO::justSaveSync(doc), "");
    }
};

TEST_F(DepositTest, TheDeliveryTakesItsShareOrTheRestOnItsDepositLine) {
    // toPay and depositTotal belong to the order, delivered is the amount of the delivery row
    // linked to it, and othersTook is what another delivery already has from the deposit. expected
    // is the amount for this delivery.
    struct Case {
        const char* name;
        double toPay;
        double depositTotal;
        double delivered;
        bool fully;
        double othersTook;
        double expected;
    };
    // The share is delivered / toPay * depositTotal: 50 / 100 * 30 = 15. The rest is the deposit
    // less what others took. A share at most 0.03 below the rest becomes the rest: 99.9 gives
    // 29.97 and so 30, while 99.87 gives 29.96 and stays. A share above the rest is cut to it (15
    // to 10). A completed order gives the whole rest, 30 - 12.5 = 17.5, and an order worth 0 gives
    // something only in that way.
    const Case cases[] = {
        {"half of the goods", 100, 30, 50, false, 0, 15.00},
        {"share well below the rest", 100, 30, 99, false, 0, 29.70},
        {"share within 0.03 of the rest", 100, 30, 99.93, false, 0, 30},
        {"share exactly 0.03 below the rest", 100, 30, 99.9, false, 0, 30},
        {"share 0.04 below the rest", 100, 30, 99.87, false, 0, 29.96},
        {"completing delivery takes the rest", 100, 30, 10, true, 0, 30},
        {"completing delivery after another one", 100, 30, 50, true, 12.5, 17.5},
        {"share above what others left", 100, 30, 50, false, 20, 10},
        {"order without deposit", 100, 0, 50, false, 0, 0},
        {"order worth nothing, not completed", 0, 30, 10, false, 0, 0},
        {"order worth nothing, nothing delivered", 0, 30, 0, false, 0, 0},
        {"order worth nothing, completed", 0, 30, 0, true, 0, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Doc order = depDoc("ORD", "CO", c.toPay, c.depositTotal);
        // Completion is read from the order row, 10 delivered of 10, and not from the delivered
        // amount, which is just 10 in the first completing case.
        const DocRow orderRow = depRow(order, 10, c.toPay, "", c.fully ? 10 : 0);
        // Entered on the order under another delivery's docId, so it lowers the rest that this
        // delivery can take.
        if (c.othersTook > 0) depStoreDeposits(order, {DocDeposit("OTHER-DLV", c.othersTook)});
        Doc delivery = depDoc("DLV", "CD");
        depRow(delivery, 1, c.delivered, orderRow.docRowId);
        // The cash line has to keep its 7 and its empty comment; the 1 on the deposit line is
        // there to be overwritten.
        depLine(delivery, "CASH", 7);
        depLine(delivery, "DEP", 1);

        ASSERT_EQ(DepositLDAO::depositUpdateDeliveryPayment(order, delivery), "");
        // The entry holds the order's local id as text together with its docId.
        EXPECT_EQ(delivery.deposits,
                  (std::vector<DocDeposit>{DocDeposit(std::to_string(order.id), c.expected, order.docId)}));
        const std::vector<DocPayment>& lines = delivery.docPayments();
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0].amount, 7);
        EXPECT_EQ(lines[0].comment, "");
        EXPECT_EQ(lines[1].amount, c.expected);
        EXPECT_EQ(lines[1].comment, "oper=AC");
        // Stores nothing: the caller does.
        EXPECT_EQ(depStoredLines(delivery)[1].amount, 1);
        EXPECT_EQ(depStored(delivery.id).depositDeliverysJson.value_or(""), "");
    }
}

TEST_F(DepositTest, OnlyLinkedCustomerOrdersThatExistGiveDeposit) {
    // The two rows of 50 linked to this order add up to its 100 and so take the full 30 in one
    // entry. The other order gives 20 / 200 * 40 = 4, which makes 34 on the payment line.
    Doc order = depDoc("ORD", "CO", 100, 30);
    const DocRow orderRow = depRow(order, 10, 100);
    Doc gone = depDoc("ORD", "CO", 100, 30);
    const DocRow goneRow = depRow(gone, 10, 100);
    // Deleted only now, after its row was stored, so the delivery below links to a row whose order
    // is gone.
    gone.deleted = true;
    ASSERT_EQ(DocLDAO::justSaveSync(gone), "");
    Doc invoice = depDoc("INV", "CI", 100, 30);
    const DocRow invoiceRow = depRow(invoice, 10, 100);
    Doc other = depDoc("ORD", "CO", 200, 40);  // read from the store, not given
    const DocRow otherRow = depRow(other, 10, 200);

    Doc delivery = depDoc("DLV", "CD");
    depRow(delivery, 1, 50, orderRow.docRowId);
    depRow(delivery, 1, 50, orderRow.docRowId);  // the same order twice: one entry
    depRow(delivery, 1, 50, goneRow.docRowId);
    depRow(delivery, 1, 50, invoiceRow.docRowId);
    depRow(delivery, 1, 50, "NO-SUCH-ROW");
    depRow(delivery, 1, 20, otherRow.docRowId);
    depLine(delivery, "DEP", 1);

    ASSERT_EQ(DepositLDAO::depositUpdateDeliveryPayment(order, delivery), "");
    EXPECT_EQ(delivery.deposits, (std::vector<DocDeposit>{DocDeposit(std::to_string(order.id), 30, order.docId),
                                                          DocDeposit(std::to_string(other.id), 4, other.docId)}));
    EXPECT_EQ(delivery.docPayments()[0].amount, 34);
    // The logged total is the sum of the two orders' whole deposits, 30 + 40; the deleted order
    // and the invoice add nothing to it.
    EXPECT_NE(logText().find("=> deposit = 34, totdeposit = 70"), std::string::npos);
}

TEST_F(DepositTest, AnOrderNoLongerDeliveredFromGivesNothing) {
    Doc order = depDoc("ORD", "CO", 100, 30);
    depRow(order, 10, 100);
    Doc delivery = depDoc("DLV", "CD");
    // The delivery has no rows, so nothing links it to the order any more. The entry of the order
    // passed in stays in the list but drops to 0, while the entry "12345", which names no order
    // handled here, keeps its 3.
    depStoreDeposits(delivery, {DocDeposit(std::to_string(order.id), 15, order.docId), DocDeposit("12345", 3)});
    ASSERT_EQ(DepositLDAO::depositUpdateDeliveryPayment(order, delivery), "");
    EXPECT_EQ(delivery.deposits, (std::vector<DocDeposit>{DocDeposit(std::to_string(order.id), 0, order.docId),
                                                          DocDeposit("12345", 3)}));
}

TEST_F(DepositTest, TerminatingAnOrderSettlesItsFigures) {
    Doc order = depDoc("ORD", "CO", 100, 0);
    depRow(order, 10, 100);
    depLine(order, "CASH", 30);
    depStoreDeposits(order, {DocDeposit("DLV-1", 15)});
    // Works on a copy read back from the store, so the payment line and the deposit list come from
    // there.
    Doc held = depStored(order.id);
    ASSERT_EQ(DepositLDAO::depositTerminateAndSave(held), "");
    EXPECT_EQ(held.amountPaid, 30);
    // The order was stored with a total of 0: the 30 comes from its cash line, because the ORD
    // journal counts an order's payments as its deposit. The balance is 30 less the 15 that DLV-1
    // took.
    EXPECT_EQ(held.depositTotal, 30);
    EXPECT_EQ(held.depositBalance, 15);
    EXPECT_EQ(held.deposits, (std::vector<DocDeposit>{DocDeposit("DLV-1", 15)}));
    EXPECT_EQ(depStored(order.id).depositTotal, 0);  // the caller stores it
}

TEST_F(DepositTest, TerminatingADeliveryStoresEachOrderItChanged) {
    // What the order already lists for this delivery before the settlement: nothing, the same 15,
    // or a different 9.
    enum class Held { none, same, other };
    struct Case {
        const char* name;
        Held held;
        bool stored;
    };
    const Case cases[] = {
        {"order without the delivery's entry", Held::none, true},
        {"order with the same amount", Held::same, false},
        {"order with another amount", Held::other, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Doc order = depDoc("ORD", "CO", 100, 30);
        depRow(order, 10, 100);
        Doc deleted = depDoc("ORD", "CO", 100, 20);
        depRow(deleted, 10, 100);
        Doc delivery = depDoc("DLV", "CD");
        // A row without link and without amount: the settlement works from the stored deposit list
        // and not from the rows.
        depRow(delivery, 1, 0);
        std::vector<DocDeposit> orderList = {DocDeposit("OTHER-DLV", 5)};
        if (c.held == Held::same) orderList.emplace_back(delivery.docId, 15);
        if (c.held == Held::other) orderList.emplace_back(delivery.docId, 9);
        order.depositBalance = 99;  // stale: a store would put it right
        // The wrong balance of 99 shows whether the order was saved. It survives if the order was
        // left alone, and becomes 10 if it was stored.
        depStoreDeposits(order, orderList);
        depStoreDeposits(delivery, {DocDeposit(std::to_string(order.id), 15, order.docId),
                                    DocDeposit(std::to_string(deleted.id), 10, deleted.docId)});
        // Deleted after the delivery's list was written, so that list still names it with 10.
        deleted.deleted = true;
        ASSERT_EQ(DocLDAO::justSaveSync(deleted), "");

        Doc held = depStored(delivery.id);
        ASSERT_EQ(held.deposits.size(), 2u);
        ASSERT_EQ(DepositLDAO::depositTerminateAndSave(held), "");
        // 15 + 10 = 25, the deleted order's entry included, whereas the total below takes the 30
        // of the existing order and leaves out the deleted one's 20.
        EXPECT_EQ(held.depositBalance, 25);  // both entries count
        EXPECT_EQ(held.depositTotal, 30);    // only the existing order's total
        EXPECT_TRUE(held.deposits.empty());

        const Doc storedOrder = depStored(order.id);
        if (c.stored) {
            // The delivery's amount is added, or replaces the 9, under its docId, and the entry of
            // the other delivery stays. The balance follows as 30 - 5 - 15 = 10.
            EXPECT_EQ(storedOrder.deposits,
                      (std::vector<DocDeposit>{DocDeposit("OTHER-DLV", 5), DocDeposit(delivery.docId, 15)}));
            EXPECT_EQ(storedOrder.depositBalance, 10);
        } else {
            EXPECT_EQ(storedOrder.depositBalance, 99);
        }
        // The deleted order was not settled: its balance is still the 0 it was stored with.
        EXPECT_EQ(depStored(deleted.id).depositBalance, 0);

        // The save that follows writes the emptied list as the empty text.
        ASSERT_EQ(DocLDAO::save(held, false), "");
        const Doc storedDelivery = depStored(delivery.id);
        // The "?" tells a missing value from an empty text; the column has to hold the empty text.
        EXPECT_EQ(storedDelivery.depositDeliverysJson.value_or("?"), "");
        EXPECT_EQ(storedDelivery.depositBalance, 25);
        EXPECT_EQ(storedDelivery.depositTotal, 30);
    }
}

TEST_F(DepositTest, AFailedOrderSaveStoresNoneOfTheSettlement) {
    // Comes first in the delivery's list, ahead of the order that fails, so its stored list shows
    // whether an earlier order's change remains after the failure.
    Doc first = depDoc("ORD", "CO", 100, 30);
    depRow(first, 10, 100);
    Doc broken = depDoc("ORD", "CO", 100, 30);
    broken.journalId = "NO-SUCH-JOURNAL";  // its save cannot total it
    // justSaveSync() applies no rules and so accepts the unknown journal; the failure comes later,
    // when the settlement saves this order.
    ASSERT_EQ(DocLDAO::justSaveSync(broken), "");
    Doc delivery = depDoc("DLV", "CD");
    depStoreDeposits(delivery, {DocDeposit(std::to_string(first.id), 15, first.docId),
                                DocDeposit(std::to_string(broken.id), 10, broken.docId)});
    Doc held = depStored(delivery.id);
    EXPECT_NE(DepositLDAO::depositTerminateAndSave(held), "");
    EXPECT_TRUE(depStored(first.id).deposits.empty());
    EXPECT_EQ(held.deposits.size(), 2u);  // the object as it came
    EXPECT_EQ(held.depositBalance, 0);
}

TEST_F(DepositTest, AnEntryFindsItsOrderByLocalIdOrElseByDocId) {
    // Used by all the cases, so each pass has to reset its list first.
    Doc order = depDoc("ORD", "CO", 100, 30);
    depRow(order, 10, 100);
    Doc stranger = depDoc("ORD", "CO", 100, 30);  // holds the local id another device wrote
    struct Case {
        const char* name;
        std::string docheadid;
        std::string orderDocId;
        bool found;
    };
    // A local id is accepted alone, but when the entry also has a docId the two must agree.
    // Otherwise, or when the id is unknown or no number, the docId finds the order. An unknown id
    // without docId finds nothing, and the settlement still succeeds.
    const Case cases[] = {
        {"local id alone", std::to_string(order.id), "", true},
        {"local id and its docId", std::to_string(order.id), order.docId, true},
        {"unknown local id, docId", "987654321", order.docId, true},
        {"another order's local id, docId", std::to_string(stranger.id), order.docId, true},
        {"not a number, docId", "x1", order.docId, true},
        {"unknown local id alone", "987654321", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reads the order again and empties its list, since the previous case may have left its
        // own delivery's entry there.
        Doc fresh = depStored(order.id);
        depStoreDeposits(fresh, {});
        Doc delivery = depDoc("DLV", "CD");
        depStoreDeposits(delivery, {DocDeposit(c.docheadid, 15, c.orderDocId)});
        Doc held = depStored(delivery.id);
        ASSERT_EQ(DepositLDAO::depositTerminateAndSave(held), "");
        EXPECT_EQ(held.depositTotal, c.found ? 30 : 0);
        const std::vector<DocDeposit> expected =
            c.found ? std::vector<DocDeposit>{DocDeposit(delivery.docId, 15)} : std::vector<DocDeposit>{};
        // Both orders have a deposit total of 30, so the total above cannot tell them apart. The
        // lists can: the entry must be on the order meant by the docId and not on the one that
        // happens to hold the local id.
        EXPECT_EQ(depStored(order.id).deposits, expected);
        EXPECT_TRUE(depStored(stranger.id).deposits.empty());
    }
}

TEST_F(DepositTest, TheTextFormReadsBackOrIsRefused) {
    const std::vector<DocDeposit> list = {DocDeposit("12", 10), DocDeposit("13", 2.5, "ORDER-13")};
    const std::string text = DocDeposit::getJsonStringFromListDocDeposits(list);
    // The amount is written as a decimal number even when whole (10.0), and orderDocId is left out
    // when it is empty.
    EXPECT_EQ(text, R"([{"docheadid":"12","deposit":10.0},{"docheadid":"13","deposit":2.5,"orderDocId":"ORDER-13"}])");
    EXPECT_EQ(DocDeposit::getListDocDepositsFromJsonString(text), list);
    // Empty text and an empty array both give an empty list, which is a value and differs from the
    // missing result that unreadable text gives.
    EXPECT_EQ(DocDeposit::getListDocDepositsFromJsonString(""), std::vector<DocDeposit>{});
    EXPECT_EQ(DocDeposit::getListDocDepositsFromJsonString("[]"), std::vector<DocDeposit>{});
    EXPECT_EQ(DocDeposit::getListDocDepositsFromJsonString(R"([{"docheadid":"1","deposit":3}])"),
              std::vector<DocDeposit>{DocDeposit("1", 3)});
    // In turn: no JSON, no array, an element that is no object, an id that is a number, a missing
    // amount, a missing id, an amount given as text, a docId that is a number, and a text cut
    // short. The amount may be a whole number, as the line above shows, but not a string.
    for (const char* bad : {"not json", "{}", "[1]", R"([{"docheadid":5,"deposit":1}])", R"([{"docheadid":"5"}])",
                            R"([{"deposit":1}])", R"([{"docheadid":"5","deposit":"1"}])",
                            R"([{"docheadid":"5","deposit":1,"orderDocId":7}])", "[{\"docheadid\":\"5\""}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(DocDeposit::getListDocDepositsFromJsonString(bad).has_value());
    }
}

TEST_F(DepositTest, AStoredDocumentReadsItsListBackAndASaveKeepsIt) {
    const std::string listText = R"([{"docheadid":"41","deposit":12.5,"orderDocId":"ORDER-41"}])";
    struct Case {
        const char* name;
        std::string stored;
        std::vector<DocDeposit> read;
    };
    // Text that cannot be read gives an empty list without an error, and the save further down
    // still has to keep that text as it was.
    const Case cases[] = {
        {"a list", listText, {DocDeposit("41", 12.5, "ORDER-41")}},
        {"no deposit", "", {}},
        {"unreadable text", "garbage[", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Doc delivery = depDoc("DLV", "CD");
        // Sets the text alone and not the list, so the deposits compared below can come only from
        // reading the text.
        delivery.depositDeliverysJson = c.stored;
        ASSERT_EQ(DocLDAO::justSaveSync(delivery), "");
        Doc read = depStored(delivery.id);
        EXPECT_EQ(read.deposits, c.read);
        EXPECT_EQ(Doc::fromJsonText<Doc>(read.toJsonText()).deposits, c.read);  // the server's form too
        ASSERT_EQ(DocLDAO::save(read, false), "");
        // A list that was empty because the text was unreadable must not replace it. Compare the
        // settlement of a delivery, where the emptied list is written as empty text.
        EXPECT_EQ(depStored(delivery.id).depositDeliverysJson.value_or(""), c.stored);
    }
}

TEST_F(DepositTest, SavingADeliveryRowPutsTheDepositOnTheStoredDeliveryLine) {
    Doc order = depDoc("ORD", "CO", 100, 30);
    // Built by hand and saved with save() instead of depRow(), which would skip the recount of
    // delivered quantities and deposits that this test is about.
    DocRow orderRow = must(DocRowLDAO::newWithDoc(order));
    orderRow.itemId = "BOX";
    orderRow.qty = 10;
    orderRow.amount = orderRow.amountVatIncluded = 100;
    orderRow.warehouseCode = "W1";
    ASSERT_EQ(DocRowLDAO::save(orderRow, order), "");
    Doc delivery = depDoc("DLV", "CD");
    depLine(delivery, "CASH", 5);
    const DocPayment depositLine = depLine(delivery, "DEP", 1);

    DocRow row = must(DocRowLDAO::newWithDoc(delivery));
    row.itemId = "BOX";
    row.qty = 5;
    row.amount = row.amountVatIncluded = 50;
    row.warehouseCode = "W1";
    // Set before the save, since this link is what leads the recount to the order row.
    row.docRowId2 = orderRow.docRowId;
    ASSERT_EQ(DocRowLDAO::save(row, delivery, true, true), "");

    const std::vector<DocPayment> lines = depStoredLines(delivery);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].amount, 5);
    // The existing line is updated in place: same id, with the amount going from 1 to 50 / 100 *
    // 30 = 15.
    EXPECT_EQ(lines[1].id, depositLine.id);
    EXPECT_EQ(lines[1].amount, 15);
    EXPECT_EQ(lines[1].comment, "oper=AC");
    EXPECT_EQ(depStored(delivery.id).deposits,
              (std::vector<DocDeposit>{DocDeposit(std::to_string(order.id), 15, order.docId)}));
    const std::optional<DocRow> countedRow = must(DocRowLDAO::getSync(orderRow.id));
    ASSERT_TRUE(countedRow);
    // The order row was changed in the store by the delivery row's save, so it is read again
    // instead of using the object above.
    EXPECT_EQ(countedRow->dlv, 5);

    // The completing delivery takes the rest.
    row.qty = 10;
    row.amount = row.amountVatIncluded = 100;
    ASSERT_EQ(DocRowLDAO::save(row, delivery, true, true), "");
    // The 15 this delivery took before does not count as taken by others: saved again with all 10
    // pieces, it gets the full 30 and not the 15 that would then be left.
    EXPECT_EQ(depStoredLines(delivery)[1].amount, 30);
}

TEST_F(DepositTest, TheDeliveryObjectSavedAfterItsRowKeepsTheDeposit) {
    Doc order = depDoc("ORD", "CO", 100, 30);
    DocRow orderRow = must(DocRowLDAO::newWithDoc(order));
    orderRow.itemId = "BOX";
    orderRow.qty = 10;
    orderRow.amount = orderRow.amountVatIncluded = 100;
    orderRow.warehouseCode = "W1";
    ASSERT_EQ(DocRowLDAO::save(orderRow, order), "");
    Doc delivery = depDoc("DLV", "CD");
    // The line starts at 0, so an amount above 0 after the save must come from the recount.
    const DocPayment depositLine = depLine(delivery, "DEP", 0);

    DocRow row = must(DocRowLDAO::newWithDoc(delivery));
    row.itemId = "BOX";
    row.qty = 5;
    row.unitPrice = 10;  // the amounts are computed again from the price
    row.amount = row.amountVatIncluded = 50;
    row.warehouseCode = "W1";
    row.docRowId2 = orderRow.docRowId;
    // The editor's object still holds the lines and list it had before the row: its own save
    // at the end must not write them over what the recount stored.
    ASSERT_EQ(delivery.docPayments().size(), 1u);
    // The docPayments() call just above makes sure the object holds its line, still at 0, when
    // this save begins. The row is stored and recounted first, then the document.
    ASSERT_EQ(DocRowLDAO::saveDocAndRow(delivery, row, nullptr), "");

    const std::vector<DocPayment> lines = depStoredLines(delivery);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].id, depositLine.id);
    // The save computes the row's amounts again and adds VAT, so the expected share is taken from
    // the row as saved and not from the 50 set above. The 100 and 30 are the order's amount to pay
    // and deposit.
    const double share = NumericTools::round2(row.amountVatIncluded / 100 * 30);  // the row's VAT is added
    // Without this, a share of 0 would match a line that was left at its starting amount.
    EXPECT_GT(share, 0);
    EXPECT_EQ(lines[0].amount, share);
    EXPECT_EQ(depStored(delivery.id).deposits,
              (std::vector<DocDeposit>{DocDeposit(std::to_string(order.id), share, order.docId)}));
    // The caller's object has to carry the new list as well, so that it agrees with the store
    // after the save.
    EXPECT_EQ(delivery.deposits, depStored(delivery.id).deposits);
}

}  // namespace
}  // namespace neska
