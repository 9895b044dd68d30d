/*
 * Checks how deliveries are counted back into the order they belong to. A delivery row names its
 * order row in docRowId2; saving it through deliver() books the stock, recounts dlv and status of
 * the order row, and then derives status and isClosed of the order from its rows. The recount
 * works on stored records, so the tests read results back with ordStoredRow and ordStoredDoc
 * instead of trusting the copies they hold. Further tests call the status rules directly on rows
 * in memory, or make a lookup or save fail to see that nothing is left half written.
 */
#include "store/dao_client/order_ldao.h"

#include <optional>
#include <string>
#include <vector>

#include "base/services/session_service.h"
#include "logic/services/use.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/inventory_ldao.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/size_grid_ldao.h"
#include "store/dao_sqlite/item_sdao.h"
#include "store/dao_sqlite/journal_sdao.h"
#include "store/dao_sqlite/table_sdaos.h"
#include "store/objectdb_dao/doc_list_idao.h"
#include "store/services/sqlite_service.h"
#include "store/services/store_faults.h"
#include "support/doc_fixture.h"
#include "support/folder_test.h"
#include "support/must.h"

namespace neska {
namespace {

using test::must;

// Each test starts with the plain items BOX and CUP, an order journal ORD (type CO) and a delivery
// journal DLV (type CD). The row helpers all use warehouse W1, which ordStock relies on.
class OrderLDAOTest : public test::FolderTest {
protected:
    void SetUp() override {
        test::FolderTest::SetUp();
        for (const char* id : {"BOX", "CUP"}) ordItem(id);
        ordJournal("ORD", "CO");
        ordJournal("DLV", "CD");
    }
    // The ASSERT inside leaves only this helper, not the test that called it: a failed save is
    // reported and the test runs on.
    static void ordItem(const std::string& itemId, const std::string& sizeGridId = "") {
        Item item;
        item.itemId = itemId;
        item.names = {"Name of " + itemId};
        item.stockMethod = 1;
        item.sizeGridId = sizeGridId;
        item.sysUId = "uid-item-" + itemId;
        ASSERT_EQ(ItemLDAO::justSaveSync(item), "");
    }
    static void ordJournal(const std::string& id, const std::string& type) { test::storeJournal(id, type); }
    static Doc ordDoc(const std::string& journalId, const std::string& type, const std::string& status = "") {
        return test::storeDoc(journalId, type, "", status, "OD");
    }
    // A stored order row (no sizes unless given).
    static DocRow orderRow(const Doc& order, double qty, const std::string& status = "",
                           const std::string& itemId = "BOX", std::vector<double> qtys = {}) {
        DocRow row = must(DocRowLDAO::newWithDoc(order));
        row.itemId = itemId;
        row.qty = qty;
        row.status = status;
        // An empty list is not copied, so the row keeps the qtys that newWithDoc gave it.
        if (!qtys.empty()) row.qtys = std::move(qtys);
        row.warehouseCode = "W1";
        EXPECT_EQ(DocRowLDAO::save(row, order), "");
        return row;
    }
    // A delivery row of `of`, saved the way the row form saves it (stock and order update).
    static DocRow deliver(const Doc& delivery, const DocRow& of, double qty, std::vector<double> qtys = {}) {
        DocRow row = must(DocRowLDAO::newWithDoc(delivery));
        row.itemId = of.itemId;
        row.qty = qty;
        if (!qtys.empty()) row.qtys = std::move(qtys);
        row.warehouseCode = "W1";
        // This link is what the recount finds and adds up rows by. It has to be set before the
        // save, because the order is updated within that save.
        row.docRowId2 = of.docRowId;
        EXPECT_EQ(DocRowLDAO::save(row, delivery, true, true), "");
        return row;
    }
    // A record that is not found becomes a default one, so the comparison with an expected value
    // such as dlv 10 fails instead of an empty optional being read.
    static DocRow ordStoredRow(int64_t id) { return must(DocRowLDAO::getSync(id)).value_or(DocRow()); }
    static Doc ordStoredDoc(int64_t id) { return must(DocLDAO::getSync(id)).value_or(Doc()); }
    // The other parts of the stock key stay empty, as the helpers set no colour, batch or serial
    // on their rows.
    static double ordStock(const std::string& itemId) {
        return must(InventoryLDAO::getByItemColorWarehouseBatchSerial(itemId, "", "W1", "")).stockQty;
    }
};

TEST_F(OrderLDAOTest, DeliveriesAreCountedIntoTheOrderRowAndTheOrder) {
    struct Case {
        const char* why;
        double ordered;
        std::vector<double> deliveries;
        double dlv;
        const char* rowStatus;
        int64_t isClosed;
        const char* docStatus;
    };
    // A row gets "V" once dlv reaches qty, and more is allowed: 7 + 7 = 14 against 10 closes as
    // well. A return is a delivery with a negative quantity: the 10 closes the order, then -3
    // leaves 7 and must take back both the row's "V" and the order's "CL".
    const std::vector<Case> cases{
        {"4 and 6 of 10", 10, {4, 6}, 10, "V", 1, "CL"},
        {"4 of 10", 10, {4}, 4, "", 0, "PD"},
        {"more than ordered", 10, {7, 7}, 14, "V", 1, "CL"},
        {"decimals add up exactly", 0.3, {0.1, 0.2}, 0.3, "V", 1, "CL"},
        {"a return takes back", 10, {10, -3}, 7, "", 0, "PD"},
    };
    for (const Case& c : cases) {
        Doc order = ordDoc("ORD", "CO", "OP");
        const DocRow row = orderRow(order, c.ordered);
        for (double qty : c.deliveries) deliver(ordDoc("DLV", "CD"), row, qty);
        const DocRow stored = ordStoredRow(row.id);
        // Compared within a few units in the last place, because 0.1 + 0.2 in doubles is not the
        // same number as the literal 0.3.
        EXPECT_DOUBLE_EQ(stored.dlv, c.dlv) << c.why;
        EXPECT_EQ(stored.status, c.rowStatus) << c.why;
        // The recount marks the order row here too; the test with the missing document expects
        // this field untouched instead.
        EXPECT_EQ(stored.updateType, 1) << c.why;
        const Doc doc = ordStoredDoc(order.id);
        EXPECT_EQ(doc.isClosed, c.isClosed) << c.why;
        EXPECT_EQ(doc.status, c.docStatus) << c.why;
    }
    EXPECT_NE(logText().find("orderUpdateDlv: order ORD "), std::string::npos);
    // Written by the second delivery of the first case, which raised the row from 4 to 4 + 6.
    EXPECT_NE(logText().find(" BOX dlv = 4 -> 10"), std::string::npos);
}

TEST_F(OrderLDAOTest, DeletedDeliveriesAreLeftOutAndReopenTheOrder) {
    Doc order = ordDoc("ORD", "CO", "OP");
    const DocRow row = orderRow(order, 10);
    Doc first = ordDoc("DLV", "CD");
    DocRow a = deliver(first, row, 3);
    DocRow b = deliver(first, row, 1);
    Doc second = ordDoc("DLV", "CD");
    // 3 and 1 in the first document and 6 in the second make up the 10 ordered, which closes the
    // order before anything is taken away.
    DocRow c = deliver(second, row, 6);
    ASSERT_EQ(ordStoredDoc(order.id).status, "CL");

    // Every row of the document passed is left out, not only the one given.
    ASSERT_EQ(OrderLDAO::orderUpdateDlv(first, b, true), "");
    // Both rows of the first document drop out: 10 - 3 - 1 = 6. Leaving out b alone would give 9.
    EXPECT_EQ(ordStoredRow(row.id).dlv, 6);
    EXPECT_EQ(ordStoredRow(row.id).status, "");
    EXPECT_EQ(ordStoredDoc(order.id).isClosed, 0);
    EXPECT_EQ(ordStoredDoc(order.id).status, "PD");
    EXPECT_NE(logText().find(" (delete) dlv = 10 -> 6"), std::string::npos);

    // The recount always starts from the rows themselves: asked again, nothing drifts.
    ASSERT_EQ(OrderLDAO::orderUpdateDlv(first, a), "");
    // The rows were never deleted in the store, so without the delete flag the sum is 3 + 1 + 6
    // again.
    EXPECT_EQ(ordStoredRow(row.id).dlv, 10);

    // All deliveries deleted (soft delete through the row save): open again, not shown closed.
    for (auto [row_, doc_] : {std::pair{&a, &first}, std::pair{&b, &first}, std::pair{&c, &second}}) {
        *row_ = ordStoredRow(row_->id);  // the recounts wrote the rows since they were read
        row_->deleted = true;
        ASSERT_EQ(DocRowLDAO::save(*row_, *doc_, true, true), "");
    }
    EXPECT_EQ(ordStoredRow(row.id).dlv, 0);
    EXPECT_EQ(ordStoredRow(row.id).status, "");
    EXPECT_EQ(ordStoredDoc(order.id).isClosed, 0);
    // The order began as "OP", but "PD" and "CL" replaced that value, so the way back ends at an
    // empty status and not at "OP".
    EXPECT_EQ(ordStoredDoc(order.id).status, "");
    // Each deleted row gave its quantity back, and the order row itself never moved any stock.
    EXPECT_EQ(ordStock("BOX"), 0);
}

TEST_F(OrderLDAOTest, AClosedRowCountsAsDeliveredAndStaysClosed) {
    Doc order = ordDoc("ORD", "CO", "OP");
    // Status "X" closes a row by hand, so to speak: the order treats its 3 as delivered although
    // no delivery exists. The CUP row is then the only one keeping the order open.
    const DocRow closed = orderRow(order, 3, "X");
    const DocRow open = orderRow(order, 7, "", "CUP");
    EXPECT_FALSE(must(OrderLDAO::orderIsFullyDelivered(order)));

    // Delivered 3 (the closed row's quantity) + 2 of 10 ordered: partly.
    deliver(ordDoc("DLV", "CD"), open, 2);
    EXPECT_EQ(ordStoredDoc(order.id).status, "PD");

    // A delivery on the closed row recounts it and leaves it closed.
    deliver(ordDoc("DLV", "CD"), closed, 1);
    EXPECT_EQ(ordStoredRow(closed.id).dlv, 1);
    EXPECT_EQ(ordStoredRow(closed.id).status, "X");

    // 2 + 5 reaches the 7 ordered. The order can now close although the "X" row has only 1 of 3
    // delivered.
    deliver(ordDoc("DLV", "CD"), open, 5);
    EXPECT_EQ(ordStoredRow(open.id).status, "V");
    const Doc doc = ordStoredDoc(order.id);
    EXPECT_EQ(doc.isClosed, 1);
    EXPECT_EQ(doc.status, "CL");
    EXPECT_TRUE(must(OrderLDAO::orderIsFullyDelivered(doc)));
    EXPECT_EQ(must(OrderLDAO::getOrderStatus(doc)), "CL");

    // An order without rows is fully delivered.
    EXPECT_TRUE(must(OrderLDAO::orderIsFullyDelivered(ordDoc("ORD", "CO"))));
}

TEST_F(OrderLDAOTest, TheOrderStatusFollowsWhatIsDelivered) {
    struct Case {
        const char* why;
        std::string present;
        // Each pair is the ordered quantity and then the delivered one.
        std::vector<std::pair<double, double>> qtyDlv;  // per row
        std::string expected;
    };
    // All rows delivered gives "CL", something delivered gives "PD". With nothing delivered the
    // present status stays, unless it is "CL" or "PD": those would claim deliveries that do not
    // exist and become empty. An order without rows has no row left to deliver and so counts as
    // "CL".
    const std::vector<Case> cases{
        {"nothing delivered keeps its own status", "OP", {{5, 0}}, "OP"},
        {"partly", "OP", {{5, 2}, {5, 0}}, "PD"},
        {"fully", "OP", {{5, 5}, {1, 3}}, "CL"},
        {"a closed mark that no longer holds, nothing delivered", "CL", {{5, 0}}, ""},
        {"a closed mark that no longer holds, something delivered", "CL", {{5, 6}, {5, 0}}, "PD"},
        {"a partly mark with nothing delivered", "PD", {{5, 0}}, ""},
        {"no rows", "OP", {}, "CL"},
    };
    for (const Case& c : cases) {
        std::vector<DocRow> rows;
        for (auto [qty, dlv] : c.qtyDlv) {
            DocRow r;
            r.qty = qty;
            r.dlv = dlv;
            rows.push_back(r);
        }
        // Works on the rows passed in, which were never stored, so the rule is tested apart from
        // the recount that normally fills dlv.
        EXPECT_EQ(OrderLDAO::orderStatusOf(c.present, rows), c.expected) << c.why;
    }
}

TEST_F(OrderLDAOTest, WithSizesEverySizeMustBeDelivered) {
    // Sizes are switched on first, then the grid is stored, then the item that refers to it by id.
    ASSERT_EQ(Use::save("SIZE", true), "");
    SizeGrid grid;
    grid.sizeGridId = "SM";
    grid.sizes = {"S", "M"};
    grid.sysUId = "uid-grid-SM";
    ASSERT_EQ(SizeGridLDAO::justSaveSync(grid), "");
    ordItem("SHOE", "SM");

    Doc order = ordDoc("ORD", "CO", "OP");
    const DocRow row = orderRow(order, 5, "", "SHOE", {2, 3});
    Doc delivery = ordDoc("DLV", "CD");
    // The total of 5 is reached, but not the sizes: 4 of 2 and 1 of 3. The surplus of the first
    // size must not make up for the second.
    deliver(delivery, row, 5, {4, 1});
    DocRow stored = ordStoredRow(row.id);
    EXPECT_EQ(stored.dlv, 5);
    EXPECT_EQ(stored.dlvs, (std::vector<double>{4, 1}));
    EXPECT_EQ(stored.status, "");  // the second size has 1 of 3
    EXPECT_EQ(ordStoredDoc(order.id).isClosed, 0);

    deliver(delivery, row, 2, {0, 2});
    stored = ordStoredRow(row.id);
    // Added up size by size over both rows: 4 + 0 and 1 + 2.
    EXPECT_EQ(stored.dlvs, (std::vector<double>{4, 3}));
    EXPECT_EQ(stored.status, "V");
    EXPECT_EQ(ordStoredDoc(order.id).status, "CL");

    // The row test gives dlvs the length of qtys: a missing size counts as nothing delivered.
    DocRow shorter;
    // Quantity and dlv agree, so only the sizes can make the answer false.
    shorter.qty = 1;
    shorter.dlv = 1;
    shorter.qtys = {1, 2};
    shorter.dlvs = {1};
    EXPECT_FALSE(OrderLDAO::isRowFullyDelivered(shorter));
    // The test changes the row it is given: the missing second entry has been filled with 0.
    EXPECT_EQ(shorter.dlvs, (std::vector<double>{1, 0}));
    DocRow longer = shorter;
    longer.qtys = {1};
    longer.dlvs = {1, 5, 5};
    EXPECT_TRUE(OrderLDAO::isRowFullyDelivered(longer));
    // Entries beyond the length of qtys are cut off and do not influence the answer.
    EXPECT_EQ(longer.dlvs, (std::vector<double>{1}));
}

TEST_F(OrderLDAOTest, AMissingOrderRowOrDocumentIsLoggedAndChangesNothing) {
    Doc delivery = ordDoc("DLV", "CD");
    DocRow lost = must(DocRowLDAO::newWithDoc(delivery));
    lost.docRowId2 = "NOWHERE";
    // A missing order row is an empty answer and not an error, which must() would have reported.
    EXPECT_FALSE(must(OrderLDAO::orderGetDocAndRowLinkedToDelivRow(delivery, lost)));
    EXPECT_NE(logText().find("order row id NOWHERE not found"), std::string::npos);

    // An order row whose document is gone.
    Doc order = ordDoc("ORD", "CO");
    const DocRow row = orderRow(order, 10);
    // Removed from the store of the engine in use, as a lost record would be.
    if (SessionService::isSqlite())
        ASSERT_EQ(SqliteService::tryExecuteSql("DELETE FROM [Doc] WHERE [id] = " + std::to_string(order.id)), "");
    else
        DocListIDAO().deleteSync(order.id);
    // The document was removed without DocLDAO taking part, so a cached copy could still be found
    // and the case would not arise.
    DocLDAO::clearCache();
    DocRow d = must(DocRowLDAO::newWithDoc(delivery));
    d.docRowId2 = row.docRowId;
    EXPECT_FALSE(must(OrderLDAO::orderGetDocAndRowLinkedToDelivRow(delivery, d)));
    // The missing order is logged but not returned as an error, so it does not refuse the caller's
    // work.
    EXPECT_EQ(OrderLDAO::orderUpdateDlv(delivery, d), "");
    EXPECT_NE(logText().find(" : document id " + std::to_string(order.id) + " not found"), std::string::npos);
    EXPECT_EQ(ordStoredRow(row.id).dlv, 0);
    EXPECT_EQ(ordStoredRow(row.id).updateType, row.updateType);

    // The found pair is the order and its row.
    Doc kept = ordDoc("ORD", "CO");
    const DocRow keptRow = orderRow(kept, 2);
    d.docRowId2 = keptRow.docRowId;
    std::optional<DocDocRow> pair = must(OrderLDAO::orderGetDocAndRowLinkedToDelivRow(delivery, d));
    ASSERT_TRUE(pair);
    EXPECT_EQ(pair->doc.id, kept.id);
    EXPECT_EQ(pair->row.id, keptRow.id);
}

TEST_F(OrderLDAOTest, ARefusedOrderSaveIsTheAnswerAndNothingStays) {
    Doc order = ordDoc("ORD", "CO", "OP");
    const DocRow row = orderRow(order, 10);
    Doc delivery = ordDoc("DLV", "CD");
    // Saved before the fault is set. It gives the state that both refused attempts must leave
    // behind: dlv 4, order "PD", stock -4.
    const DocRow first = deliver(delivery, row, 4);
    const int64_t orderId = order.id;
    // Only updates of this one order are refused. Rows and other documents can still be written,
    // so the failure comes after part of the work is done and the rollback has something to undo.
    StoreFaults::failPuts("Doc", "order locked", StoreFaults::Put::update,
                          [orderId](const BaseConvert& r) { return static_cast<const Doc&>(r).id == orderId; });

    // Directly: the order row's recount goes back with the refused order.
    DocRow more = must(DocRowLDAO::newWithDoc(delivery));
    more.itemId = "BOX";
    more.qty = 6;
    more.warehouseCode = "W1";
    more.docRowId2 = row.docRowId;
    // Stores the row without the order update, so that the direct call below meets 4 + 6 = 10 and
    // has to write the order.
    ASSERT_EQ(DocRowLDAO::justSaveSync(more), "");
    EXPECT_NE(OrderLDAO::orderUpdateDlv(delivery, more).find("order locked"), std::string::npos);
    EXPECT_EQ(ordStoredRow(row.id).dlv, 4);
    // The comma expression sets deleted first and then passes the row. Without this removal the
    // row would count as a second delivery in the checks that follow.
    ASSERT_EQ(DocRowLDAO::justSaveSync((more.deleted = true, more)), "");

    // Through the row save: the delivery row, its stock and the order row all stay as they were.
    DocRow refused = must(DocRowLDAO::newWithDoc(delivery));
    refused.itemId = "BOX";
    refused.qty = 6;
    refused.warehouseCode = "W1";
    refused.docRowId2 = row.docRowId;
    EXPECT_NE(DocRowLDAO::save(refused, delivery, true, true).find("order locked"), std::string::npos);
    // After the rollback the row in memory must count as new again, since the store holds no
    // record under the id it may have been given.
    EXPECT_TRUE(isNewRecordId(refused.id));
    // Only the first delivery is left: the direct one is deleted and the refused one was never
    // kept.
    EXPECT_EQ(must(DocRowLDAO::getByDocRowId2Sync(row.docRowId)).size(), 1u);
    EXPECT_EQ(ordStoredRow(row.id).dlv, 4);
    EXPECT_EQ(ordStoredRow(row.id).status, "");
    EXPECT_EQ(ordStoredDoc(order.id).status, "PD");
    // Deliveries take from a stock that began at 0, so only the first one's 4 are missing.
    EXPECT_EQ(ordStock("BOX"), -first.qty);
    StoreFaults::clear();
}

}  // namespace
}  // namespace neska
