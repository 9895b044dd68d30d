/*
 * Generates deliveries from an order and checks what the recount writes back: delivered quantities
 * and status per order row, the status of the order, the deposit carried to the delivery, and the
 * stock per size. The fixture turns sizes on and stores one item with a size grid and one without.
 * The main test is a table of steps that build on each other, since both deliver from the same
 * stored order. A last test covers an order whose totals match while its sizes do not.
 */
#include <string>
#include <utility>
#include <vector>

#include "base/tools/date_time.h"
#include "logic/services/use.h"
#include "model/om_api/doc.h"
#include "model/om_api/doc_deposit.h"
#include "model/om_api/doc_row.h"
#include "model/om_api/inventory.h"
#include "model/om_api/item.h"
#include "model/om_api/size_grid.h"
#include "model/om_client/doc_row_id_qtys.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/inventory_ldao.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/size_grid_ldao.h"
#include "support/doc_fixture.h"
#include "support/folder_test.h"
#include "support/must.h"

namespace neska {
namespace {

using test::must;

// What a delivery stores on its order, its own rows, its deposits and the stock, over an order in
// sizes with a deposit: a first delivery leaves one line partly delivered, the second one closes it.
class DocDeliverRecountTest : public test::FolderTest {
protected:
    void SetUp() override {
        test::FolderTest::SetUp();
        // Sizes are switched on before the grid, the items and the rows are stored, so everything
        // after it is saved with the feature active.
        ASSERT_EQ(Use::saveSync("SIZE", true), "");
        SizeGrid grid;
        grid.sizeGridId = "G3";
        grid.sizes = {"S", "M", "L"};
        grid.sysUId = "uid-grid-rc-G3";
        ASSERT_EQ(SizeGridLDAO::justSaveSync(grid), "");
        for (const auto& [id, sized] : {std::pair{"TEE", true}, std::pair{"BOX", false}}) {
            Item item;
            item.itemId = id;
            item.names = {id};
            item.stockMethod = 1;
            // Only TEE gets the grid. BOX carries its quantity as a list of one, which covers rows
            // without sizes in the same tests.
            if (sized) item.sizeGridId = "G3";
            item.sysUId = std::string("uid-item-rc-") + id;
            ASSERT_EQ(ItemLDAO::justSaveSync(item), "");
        }
        test::storeJournal("ORD", "CO");
        test::storeJournal("DLV", "CD");
    }
    // Builds a row whose total is the sum of its sizes: {2, 3, 1} gives a qty of 6 and, at 10.0
    // each, an amount of 60. The amount is worked out before the save, so the stored row already
    // has it.
    static DocRow orderRow(const Doc& order, const std::string& itemId, std::vector<double> qtys) {
        DocRow row = must(DocRowLDAO::newWithDoc(order));
        row.itemId = itemId;
        row.name = itemId;
        row.qtys = std::move(qtys);
        row.qty = 0;
        // Reads row.qtys and not the parameter, which was moved from above.
        for (double q : row.qtys) row.qty += q;
        row.unitPrice = 10.0;
        row.warehouseCode = "W1";
        DocRowLDAO::rowUpdateAmount(row, false);
        EXPECT_EQ(DocRowLDAO::save(row, order), "");
        return row;
    }
    // Names an order row by its docRowId with the quantities to deliver now, not the running
    // total.
    static DocRowIdQtys qtysOf(const DocRow& row, std::vector<double> qtys) {
        DocRowIdQtys entry;
        entry.docRowId = row.docRowId;
        entry.qtys = std::move(qtys);
        return entry;
    }
    // Puts the total after the sizes so that one comparison covers both: {-3, -2, 0, -5} means S,
    // M, L and their sum.
    static std::vector<double> stockOf(const std::string& itemId) {
        const Inventory stock = must(InventoryLDAO::getByItemColorWarehouseBatchSerial(itemId, "", "W1", ""));
        std::vector<double> all = stock.stockQtys;
        all.push_back(stock.stockQty);
        return all;
    }
};

TEST_F(DocDeliverRecountTest, EachDeliveryStoresTheSameRecountOfItsOrder) {
    Doc order = test::storeDoc("ORD", "CO", "", "", "RC");
    const DocRow partly = orderRow(order, "TEE", {2, 3, 1});
    const DocRow whole = orderRow(order, "TEE", {1, 1, 0});
    const DocRow plain = orderRow(order, "BOX", {4});
    // orderRow takes the order as const, so this object knows nothing of what was stored since. It
    // is read again before the save so as not to write old values back.
    order = must(DocLDAO::getSync(order.id)).value();
    order.depositTotal = 30.0;
    ASSERT_EQ(DocLDAO::save(order), "");
    // Rows of 6, 2 and 4 pieces at 10.0 make 120. The deposit of 30 is not taken off.
    ASSERT_DOUBLE_EQ(must(DocLDAO::getSync(order.id))->amountToPay, 120.0);

    struct OrderRowState {
        // Points at a row of the enclosing test, which outlives the table. It supplies the id to
        // read back and the text for the trace.
        const DocRow* row;
        double dlv;
        std::vector<double> dlvs;
        const char* status;
    };
    // The order rows and the stock are running totals after the step, while the delivery
    // quantities and the deposit belong to that one delivery.
    struct Step {
        const char* why;
        std::vector<DocRowIdQtys> quantities;
        std::vector<std::vector<double>> deliveryQtys;  // per delivery row, in order
        std::vector<OrderRowState> orderRows;
        const char* orderStatus;
        int isClosed;
        double deposit;
        std::vector<double> teeStock;  // per size, then the total
        std::vector<double> boxStock;
    };
    // The first step delivers 3 + 2 + 4 = 9 pieces, worth 90, so the deposit is 30 * 90 / 120 =
    // 22.5. The second gets the full 30 and not 7.5, because the first delivery is not terminated
    // here and has not used up its share.
    const std::vector<Step> steps = {
        {"a line in part, one in full, one without sizes",
         {qtysOf(partly, {2, 1, 0}), qtysOf(whole, {1, 1, 0}), qtysOf(plain, {4})},
         {{2, 1}, {1, 1}, {4}},  // stored without their trailing zeros
         {{&partly, 3, {2, 1, 0}, ""}, {&whole, 2, {1, 1, 0}, "V"}, {&plain, 4, {4}, "V"}},
         "PD",
         0,
         22.5,  // 90 of 120 delivered
         {-3, -2, 0, -5},
         {-4, -4}},
        {"the rest of the line, in two rows, closes the order",
         {qtysOf(partly, {0, 1, 0}), qtysOf(partly, {0, 1, 1})},
         {{0, 1}, {0, 1, 1}},
         {{&partly, 6, {2, 3, 1}, "V"}, {&whole, 2, {1, 1, 0}, "V"}, {&plain, 4, {4}, "V"}},
         "CL",
         1,
         30.0,  // the last delivery takes what is left
         {-3, -4, -1, -8},
         {-4, -4}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.why);
        // Read afresh for each step, so the second delivery starts from the quantities and status
        // that the first one stored.
        Doc work = must(DocLDAO::getSync(order.id)).value();
        auto [made, message] = DocLDAO::genDelivery(work, "DLV", DateTime::local(2025, 4, 2),
                                                    must(DocRowLDAO::getListOfDoc(work)), step.quantities, "");
        ASSERT_EQ(message, "");
        ASSERT_TRUE(made);

        const std::vector<DocRow> rows = must(DocRowLDAO::getListOfDoc(*made));
        ASSERT_EQ(rows.size(), step.deliveryQtys.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            SCOPED_TRACE(i);
            // Each requested entry becomes one delivery row in the same order, even when two
            // entries name the same order row, as in the second step.
            EXPECT_EQ(rows[i].docRowId2, step.quantities[i].docRowId);
            EXPECT_EQ(rows[i].qtys, step.deliveryQtys[i]);
            EXPECT_TRUE(rows[i].isStockApplied);
            EXPECT_FALSE(rows[i].isToSynchronize);
        }
        for (const OrderRowState& s : step.orderRows) {
            SCOPED_TRACE(s.row->itemId + " " + std::to_string(s.row->qty));
            const DocRow back = must(DocRowLDAO::getSync(s.row->id)).value();
            EXPECT_DOUBLE_EQ(back.dlv, s.dlv);
            EXPECT_EQ(back.dlvs, s.dlvs);
            EXPECT_EQ(back.status, s.status);
            EXPECT_EQ(back.updateType, 1);
            EXPECT_FALSE(back.isToSynchronize);
        }
        const Doc orderBack = must(DocLDAO::getSync(order.id)).value();
        EXPECT_EQ(orderBack.status, step.orderStatus);
        EXPECT_EQ(orderBack.isClosed, step.isClosed);
        // Delivering changes neither the amount of the order nor its deposit total, whatever has
        // been delivered so far.
        EXPECT_DOUBLE_EQ(orderBack.amountToPay, 120.0);
        EXPECT_DOUBLE_EQ(orderBack.depositTotal, 30.0);
        EXPECT_TRUE(orderBack.deposits.empty());  // settled when the delivery is terminated
        EXPECT_FALSE(orderBack.isToSynchronize);

        const Doc deliveryBack = must(DocLDAO::getSync(made->id)).value();
        const std::vector<DocDeposit> deposits{DocDeposit(std::to_string(order.id), step.deposit, order.docId)};
        EXPECT_EQ(deliveryBack.deposits, deposits);
        // The deposits are held both as a list and as JSON text, and the two must agree. The
        // object returned by genDelivery must match the stored one as well.
        EXPECT_EQ(deliveryBack.depositDeliverysJson.value_or(""), DocDeposit::getJsonStringFromListDocDeposits(deposits));
        EXPECT_EQ(made->deposits, deposits);
        EXPECT_FALSE(deliveryBack.isToSynchronize);
        EXPECT_EQ(stockOf("TEE"), step.teeStock);
        EXPECT_EQ(stockOf("BOX"), step.boxStock);
    }
}

// All the pieces delivered, but not size by size: the rows do not decide the order's status, the
// one the delivery's first rows left ("PD") holds.
TEST_F(DocDeliverRecountTest, AnOrderDeliveredInAllButNotSizeBySizeStaysPartlyDelivered) {
    Doc order = test::storeDoc("ORD", "CO", "", "", "RS");
    const DocRow tee = orderRow(order, "TEE", {1, 1, 0});
    const DocRow box = orderRow(order, "BOX", {1});
    Doc work = must(DocLDAO::getSync(order.id)).value();
    // The order starts with no status, so the "PD" found at the end can only come from this
    // delivery.
    ASSERT_EQ(work.status, "");
    auto [made, message] = DocLDAO::genDelivery(work, "DLV", DateTime::local(2025, 4, 2),
                                                must(DocRowLDAO::getListOfDoc(work)),
                                                {qtysOf(tee, {2, 0, 0}), qtysOf(box, {1})}, "");
    ASSERT_EQ(message, "");
    ASSERT_TRUE(made);
    const DocRow teeBack = must(DocRowLDAO::getSync(tee.id)).value();
    // Two pieces of two are delivered, but as S 2 and M 0 against an order of S 1 and M 1. The
    // total matches and the sizes do not, so the row gets no "V" and the order stays open.
    EXPECT_DOUBLE_EQ(teeBack.dlv, 2.0);
    EXPECT_EQ(teeBack.status, "");
    EXPECT_EQ(must(DocRowLDAO::getSync(box.id))->status, "V");
    const Doc orderBack = must(DocLDAO::getSync(order.id)).value();
    EXPECT_EQ(orderBack.status, "PD");
    EXPECT_EQ(orderBack.isClosed, 0);
}

}  // namespace
}  // namespace neska
