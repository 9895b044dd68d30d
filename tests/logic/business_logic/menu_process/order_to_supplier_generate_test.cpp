// The supplier orders made of the ordering records, read back from real folders.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "base/services/translation_service.h"
#include "logic/business_logic/menu_process/order_to_supplier_generate.h"
#include "model/om_api/doc.h"
#include "model/om_api/doc_row.h"
#include "store/dao_client/base_ldao.h"
#include "store/dao_client/doc_list_ldao.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/unit_of_work.h"
#include "order_to_supplier_fixture.h"

namespace neska {
namespace {

using test::must;

// Adds the supplier side to the fixture: a run of the generation and readers for the documents it
// makes. Tests compute first, may edit the records, then generate, because the generation takes
// its quantities from the stored records.
class OrderToSupplierGenerateTest : public test::OrderToSupplierFixture {
protected:
    void SetUp() override {
        // The base set-up comes first since the lines after it store into the folder.
        OrderToSupplierFixture::SetUp();
        warehouses({{"W1"}});
        test::storeJournal("SOR", "SO");
        // Only these suppliers are known to the folder; a test that uses another supplier id
        // relies on its being unknown.
        for (const char* id : {"A", "B", "Z"}) test::storeDocThirdParty(id);
    }

    // Awaited in place like the computation, so the orders can be read as soon as it returns.
    static ProcessBL generate(bool completeSameStatus = false, const std::string& journalId = "SOR") {
        OrderToSupplierGenerateArgs g;
        g.journalId = journalId;
        g.completeSameStatus = completeSameStatus;
        IsolateArgs args;
        args["generate"] = g;
        return ProcessOrderToSupplierGenerate::definition().run(args, false);
    }
    static std::vector<Doc> orders() {
        // Sorted by id, so the position in the list tells the order in which the documents were
        // made.
        return must(DocListLDAO::getListFilter(0, {{"journalId", std::string("SOR")}, {"deleted", false}}, 0,
                                               std::vector<SqlSortProperty>{BaseLDAO::sqlSortAsc("id")}));
    }
    // Item, quantity and warehouse of each row, in row order, as "I1 5 W1".
    static std::vector<std::string> lines(const Doc& doc) {
        std::vector<std::string> out;
        for (const DocRow& r : must(DocRowLDAO::getListOfDoc(doc))) {
            char qty[32];
            // The %g format drops trailing zeros, so 5.0 shows as 5. The row order comes first in
            // the text: five I1 for W1 in the first row reads "1 I1 5 W1".
            std::snprintf(qty, sizeof qty, "%g", r.qty);
            out.push_back(std::to_string(r.rowOrder) + " " + r.itemId + " " + qty + " " + r.warehouseCode);
        }
        return out;
    }
};

// I1 is the first record and belongs to B, so B's order comes before A's although A sorts first.
// Rows are numbered within their own document, which makes I4 row 2 of B's order.
TEST_F(OrderToSupplierGenerateTest, OneOrderPerSupplierInOrderOfFirstRecordWithoutZeroLines) {
    item("I1", 5, 0, "", "B");
    item("I2", 3, 0, "", "A");
    item("I3", 0, 0, "", "B");
    stock("I3", "W1", 1);  // a record with nothing to order
    item("I4", 2, 0, "", "B");
    item("I5", 1, 0, "", "Z");
    stock("I5", "W1", 4);  // the only record of Z orders nothing
    item("I6", 1, 0, "", "A");
    ASSERT_EQ(computeAll().status, 2);
    // Edited on the review: the order takes the edited quantity; one turned negative orders nothing.
    ItemOrder i4 = recordOf("I4", "W1");
    // The computation gave 2, the minimum without stock; the row must show 7, which proves that
    // the record is read and not the item's minimum.
    i4.orderQty = 7;
    ASSERT_EQ(ItemOrderLDAO::saveSync(i4), "");
    ItemOrder i6 = recordOf("I6", "W1");
    i6.orderQty = -2;
    ASSERT_EQ(ItemOrderLDAO::saveSync(i6), "");

    const ProcessBL p = generate();
    ASSERT_EQ(p.status, 2) << p.errorMessage;
    const std::vector<Doc> docs = orders();
    // Two and not three: Z has a record, but its stock of 4 covers the minimum of 1, so no empty
    // document is made for it.
    ASSERT_EQ(docs.size(), 2u);
    EXPECT_EQ(docs[0].thirdPartyId, "B");
    EXPECT_EQ(docs[0].thirdPartyName, "Name B");
    EXPECT_EQ(docs[0].journalType, "SO");
    EXPECT_EQ(lines(docs[0]), (std::vector<std::string>{"1 I1 5 W1", "2 I4 7 W1"}));
    EXPECT_EQ(docs[1].thirdPartyId, "A");
    EXPECT_EQ(lines(docs[1]), (std::vector<std::string>{"1 I2 3 W1"}));
    const DocRow first = must(DocRowLDAO::getListOfDoc(docs[0])).front();
    // The price and the name come from the item, where the fixture sets a purchase price of 2.5.
    EXPECT_DOUBLE_EQ(first.unitPrice, 2.5);
    EXPECT_EQ(first.name, "Name I1");
    // The ordered items are due again; the others stay computed.
    EXPECT_FALSE(flagOf("I1"));
    EXPECT_FALSE(flagOf("I2"));
    EXPECT_FALSE(flagOf("I4"));
    EXPECT_TRUE(flagOf("I3"));
    EXPECT_TRUE(flagOf("I6"));
    // The next run counts the new orders as supplier back orders.
    ASSERT_EQ(compute().status, 2);
    // The run without recomputeAll picks I1 up because its flag was cleared. Stock 0 plus 5 on
    // order makes a future stock of 5, equal to the minimum, so nothing is left to order.
    EXPECT_DOUBLE_EQ(recordOf("I1", "W1").supplierBOqty, 5);
    EXPECT_DOUBLE_EQ(recordOf("I1", "W1").orderQty, 0);
}

// Having no records at all is a failure, status 3, while having records that all order zero is a
// normal end, status 2, without documents.
TEST_F(OrderToSupplierGenerateTest, NoJournalOrNothingToOrderEndsFailedAndAllZeroMakesNone) {
    ProcessBL p = generate(false, "NOPE");
    EXPECT_EQ(p.status, 3);
    EXPECT_EQ(p.errorMessage, TS::l("1469^Journal not found"));
    p = generate();
    EXPECT_EQ(p.status, 3);
    EXPECT_EQ(p.resultSummary, "\n" + TS::l("1470^No items to order"));
    item("Q", 1, 0, "", "A");
    // Stock 5 against a minimum of 1 leaves a record with order 0, so the generation finds a
    // record but no line to write.
    stock("Q", "W1", 5);
    ASSERT_EQ(computeAll().status, 2);
    EXPECT_EQ(generate().status, 2);
    EXPECT_TRUE(orders().empty());
}

TEST_F(OrderToSupplierGenerateTest, ASumRecordIsOrderedIntoTheDefaultWarehouse) {
    // With W1 from the set-up this makes two sale warehouses, which is what brings the sum record
    // into being.
    warehouses({{"W2"}});
    backOrdersByWarehouse(false);
    item("S1", 0, 0, "", "A");
    minStock("S1", "W1", 4);
    stock("S1", "W2", 1);
    ASSERT_EQ(computeAll().status, 2);
    // The minimum of 4 in W1 less the stock of 1 in W2 gives 3. The sum sign is no warehouse a row
    // could be stored under, so the row below must carry W1.
    ASSERT_TRUE(recordOf("S1", "∑").isRowToOrder);
    ASSERT_EQ(generate().status, 2);
    ASSERT_EQ(orders().size(), 1u);
    EXPECT_EQ(lines(orders()[0]), (std::vector<std::string>{"1 S1 3 W1"}));
}

// R1 is the first record, so B's order is finished before A's begins. Within A, the row of R2 is
// accepted and the row of R3 is refused, which shows that a supplier is stored as a whole or not
// at all.
TEST_F(OrderToSupplierGenerateTest, ARefusedRowEndsTheRunAndKeepsThatSupplierUntouched) {
    item("R1", 2, 0, "", "B");
    item("R2", 2, 0, "", "A");
    // Ordered without a colour, which its row needs: refused.
    ASSERT_EQ(Use::save("COLOR", true), "");
    Item coloured = item("R3", 2, 0, "", "A");
    // The stored item now has colours, while its minimum still has none, so the computed record
    // carries an empty colour.
    coloured.colorGridId = "CG";
    coloured.colorList = "R-Red-255";
    ASSERT_EQ(ItemLDAO::justSaveSync(coloured), "");
    ASSERT_EQ(computeAll().status, 2);

    const ProcessBL p = generate();
    EXPECT_EQ(p.status, 3);
    // The row number counts within the supplier's document: R2 took row 1, so R3 is row 2.
    EXPECT_NE(p.errorMessage.find("Supplier A: Row 2 (item R3): "), std::string::npos) << p.errorMessage;
    EXPECT_NE(p.resultSummary.find("Row 2 (item R3)"), std::string::npos);
    // B's order was stored before; nothing of A's stays, its flags included.
    const std::vector<Doc> docs = orders();
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_EQ(docs[0].thirdPartyId, "B");
    EXPECT_FALSE(flagOf("R1"));
    // R2's row had been accepted before the refusal; its flag still being set shows that the
    // clearing was undone along with the row.
    EXPECT_TRUE(flagOf("R2"));
    EXPECT_TRUE(flagOf("R3"));
}

// A refused document ends the run naming its supplier; the suppliers before it keep their
// orders, and nothing of its own is stored.
TEST_F(OrderToSupplierGenerateTest, ARefusedDocumentEndsTheRunAndStoresNothingOfThatSupplier) {
    item("D1", 2, 0, "", "B");
    // A supplier the folder does not know: its order cannot be saved without a third party.
    item("D2", 3, 0, "", "GHOST");
    ASSERT_EQ(computeAll().status, 2);

    const ProcessBL p = generate();
    EXPECT_EQ(p.status, 3);
    EXPECT_NE(p.errorMessage.find("New document of supplier GHOST: "), std::string::npos) << p.errorMessage;
    EXPECT_NE(p.resultSummary.find("GHOST"), std::string::npos);
    const std::vector<Doc> docs = orders();
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_EQ(docs[0].thirdPartyId, "B");
    EXPECT_EQ(lines(docs[0]), (std::vector<std::string>{"1 D1 2 W1"}));
    // Looks for rows by item and not through a document, so a row left behind without its document
    // would be found too.
    EXPECT_TRUE(must(DocRowLDAO::getListFilter({{"itemId", std::string("D2")}})).empty());
    EXPECT_FALSE(flagOf("D1"));
    EXPECT_TRUE(flagOf("D2"));
}

// A local folder keeps no open order to complete: "complete the orders at same status" makes a
// new document at each run.
TEST_F(OrderToSupplierGenerateTest, ALocalFolderMakesANewOrderAtEachRunEvenToCompleteAtSameStatus) {
    item("L1", 2, 0, "", "A");
    ASSERT_EQ(computeAll().status, 2);
    ASSERT_EQ(generate(true).status, 2);
    // The record is still there after the generation, and no computation runs in between, so the
    // second run orders just the edited 4.
    ItemOrder l1 = recordOf("L1", "W1");
    l1.orderQty = 4;
    ASSERT_EQ(ItemOrderLDAO::saveSync(l1), "");
    ASSERT_EQ(generate(true).status, 2);
    const std::vector<Doc> docs = orders();
    ASSERT_EQ(docs.size(), 2u);
    EXPECT_EQ(docs[0].thirdPartyId, "A");
    EXPECT_EQ(docs[1].thirdPartyId, "A");
    EXPECT_EQ(lines(docs[0]), (std::vector<std::string>{"1 L1 2 W1"}));
    EXPECT_EQ(lines(docs[1]), (std::vector<std::string>{"1 L1 4 W1"}));
}

// Runs the same generation in a folder of kind "logistics", where open orders are completed, and
// counts the exports it asks for.
class OrderToSupplierGenerateCloudTest : public OrderToSupplierGenerateTest {
protected:
    void SetUp() override {
        OrderToSupplierGenerateTest::SetUp();
        setFolderKind("logistics");
        noAutomaticExport();
        // The callback holds a pointer to this test object, so it must be taken out again before
        // the object goes away.
        UnitOfWork::setExportStarter([this](const std::string& table) { ++exports[table]; });
    }
    void TearDown() override {
        // Cleared before the base tear-down, so that nothing done there calls into this test.
        UnitOfWork::setExportStarter({});
        OrderToSupplierGenerateTest::TearDown();
    }
    // Number of started exports by table name.
    std::map<std::string, int> exports;
};

TEST_F(OrderToSupplierGenerateCloudTest, AnOpenOrderIsCompletedAfterItsLastRowAndExportedOnce) {
    item("C1", 2, 0, "", "A");
    item("C2", 3, 0, "", "B");
    ASSERT_EQ(computeAll().status, 2);
    ASSERT_EQ(generate(true).status, 2);
    // Two orders were made but one export was started, so the requests of a run are gathered and
    // not sent once per document.
    EXPECT_EQ(exports, (std::map<std::string, int>{{"dochead", 1}}));
    ASSERT_EQ(orders().size(), 2u);

    ItemOrder c1 = recordOf("C1", "W1");
    c1.orderQty = 4;
    ASSERT_EQ(ItemOrderLDAO::saveSync(c1), "");
    ASSERT_EQ(generate(true).status, 2);
    const std::vector<Doc> docs = orders();
    ASSERT_EQ(docs.size(), 2u);
    EXPECT_EQ(lines(docs[0]), (std::vector<std::string>{"1 C1 2 W1", "2 C1 4 W1"}));
    // C2's record was not edited or recomputed, so it still says 3 and is ordered a second time.
    // Completing adds a row after the last one and does not raise the quantity of an existing row.
    EXPECT_EQ(lines(docs[1]), (std::vector<std::string>{"1 C2 3 W1", "2 C2 3 W1"}));
}

// Holds can be nested, and only the end of the outermost one starts the exports. Tables come out
// in the order of their first request, with repeats merged: docrowpay, art, docrowpay gives
// docrowpay, art.
TEST(UnitOfWorkExportsTest, ExportsAskedWhileHeldStartOnceEachAtTheEnd) {
    std::vector<std::string> started;
    UnitOfWork::setExportStarter([&](const std::string& table) { started.push_back(table); });
    {
        const UnitOfWork::ExportsAtEnd outer;
        {
            // The end of this inner hold must start nothing, which the check for an empty list
            // further down covers.
            const UnitOfWork::ExportsAtEnd inner;
            UnitOfWork::requestExport("docrowpay");
        }
        UnitOfWork::requestExport("art");
        UnitOfWork::requestExport("docrowpay");
        EXPECT_TRUE(started.empty());
    }
    EXPECT_EQ(started, (std::vector<std::string>{"docrowpay", "art"}));
    // Outside a hold a request starts at once, even for a table exported just before: two started
    // exports become three.
    UnitOfWork::requestExport("art");
    EXPECT_EQ(started.size(), 3u);
    // The callback refers to the local list, so it may not stay registered after this test
    // returns.
    UnitOfWork::setExportStarter({});
}

}  // namespace
}  // namespace neska
