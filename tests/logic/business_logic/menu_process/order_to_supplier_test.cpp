// The order computation on real folders: the quantities to order, the warehouses, the sizes, the
// warnings, the incremental run against a full one, and one run at a time.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <tuple>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/services/background_worker.h"
#include "base/services/translation_service.h"
#include "logic/business_logic/menu_process/order_to_supplier.h"
#include "logic/business_logic/menu_process/order_to_supplier_lock.h"
#include "logic/services/settings/settings_order.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/inventory_ldao.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/process_ldao.h"
#include "store/dao_client/unit_of_work.h"
#include "store/services/sqlite_service.h"
#include "support/doc_fixture.h"
#include "order_to_supplier_fixture.h"

namespace neska {
namespace {

using test::must;

// No set-up of its own: each test stores the warehouses it needs, since their number and flags
// decide which records come out.
class OrderToSupplierTest : public test::OrderToSupplierFixture {};

// The future stock is stock less customer orders plus supplier orders, and the order fills it up
// to the larger of minimum and maximum. Case B: 3 - 2 + 1 = 2, and 8 - 2 = 6. Case A has no
// maximum, so 5 - 2 = 3.
TEST_F(OrderToSupplierTest, TheOrderFillsTheLargerOfMinimumAndMaximumAboveTheTolerance) {
    warehouses({{"W1"}});
    struct Case {
        const char* code;
        double stock, customer, supplier, min, max;
        // The expected future stock and order quantity; the line above holds what is stored.
        double future, order;
    };
    // D and E sit on either side of the tolerance: D lacks only a floating-point leftover and
    // orders nothing, while E lacks 0.001 and orders it. F is above both limits and orders
    // nothing.
    const Case cases[] = {
        {"A", 3, 2, 1, 5, 0, 2, 3},
        {"B", 3, 2, 1, 5, 8, 2, 6},
        {"C", 6, 0, 0, 5, 8, 6, 2},  // above the minimum, still up to the maximum
        {"D", 0.7, 0.4, 0, 0.3, 0, 0.3, 0},  // 0.7 - 0.4 falls short of 0.3 by a rounding leftover
        {"E", 4.999, 0, 0, 5, 0, 4.999, 0.001},
        {"F", 9, 0, 0, 5, 8, 9, 0},
    };
    for (const Case& c : cases) {
        item(c.code, c.min, c.max);
        stock(c.code, "W1", c.stock);
        // A row is stored only for a quantity above zero, so cases without orders also cover an
        // item with no rows.
        if (c.customer > 0) openRow("CO", c.code, c.customer, 0, "W1");
        if (c.supplier > 0) openRow("SO", c.code, c.supplier, 0, "W1");
    }
    const ProcessBL p = computeAll();
    ASSERT_EQ(p.status, 2) << p.errorMessage;
    SettingsOrders settings;
    settings.init();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const std::vector<ItemOrder> list = recordsOf(c.code);
        // One sale warehouse gives one record, without a sum record beside it.
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].warehouseCode, "W1");
        EXPECT_TRUE(list[0].isRowToOrder);
        EXPECT_NEAR(list[0].stockFutureQty, c.future, 1e-9);
        EXPECT_NEAR(list[0].toOrderQty, c.order, 1e-9);
        EXPECT_NEAR(list[0].orderQty, c.order, 1e-9);
        // As computed, before the store rounds it: a leftover of the sums orders nothing.
        const std::vector<ItemOrder> computed =
            must(ProcessOrderToSupplier::computeItem(must(ItemLDAO::getByItemIdSync(c.code)).value(), 0, {}, settings));
        ASSERT_EQ(computed.size(), 1u);
        // Only the sign is compared. The NEAR checks above would let a tiny positive order of D
        // pass, and such an order would make a row; here it has to be not above zero.
        EXPECT_EQ(computed[0].orderQty > 0, c.order > 0);
        EXPECT_TRUE(list[0].errors.empty());
        EXPECT_TRUE(flagOf(c.code));
    }
}

// The missing amounts are 0.0001, 0.001 and 0 for the three sizes. Only the second is ordered, so
// the tolerance is judged size by size and not on the total.
TEST_F(OrderToSupplierTest, PerSizeTheSameToleranceHoldsAndOnlyOrderedSizesCount) {
    sizes();
    warehouses({{"W1"}});
    item("S", 0, 0, "G3");
    minStock("S", "W1", 0, 0, {5, 5, 5}, {0, 0, 0});
    stock("S", "W1", 0, {4.9999, 4.999, 5});
    ASSERT_EQ(computeAll().status, 2);
    const ItemOrder r = recordOf("S", "W1");
    // The record's minimum is the sum over the sizes, 5 + 5 + 5, including those that order
    // nothing.
    EXPECT_DOUBLE_EQ(r.stockMin, 15);
    // The third size orders nothing and is trailing, so the list ends after the second; code that
    // reads it must not count on one entry per size.
    ASSERT_EQ(r.orderQtys.size(), 2u);
    EXPECT_DOUBLE_EQ(r.orderQtys[0], 0);
    EXPECT_NEAR(r.orderQtys[1], 0.001, 1e-9);
    EXPECT_NEAR(r.orderQty, 0.001, 1e-9);
    // A size that orders nothing adds nothing, not even its future stock.
    EXPECT_NEAR(r.stockFutureQty, 4.999, 1e-9);
}

TEST_F(OrderToSupplierTest, WarehousesDecideWhereTheSourcesLand) {
    // The first flag is not for sale and the second is not in back orders, so W2 is sold but kept
    // out of the back orders, and W3 is not for sale.
    warehouses({{"W1"}, {"W2", false, true}, {"W3", true}});
    backOrdersByWarehouse(true);
    // Kept out of the back orders: the future is the stock alone.
    item("OUT", 5);
    stock("OUT", "W2", 3);
    openRow("CO", "OUT", 2, 0, "W2");
    // A customer back order without warehouse.
    item("NOWH");
    openRow("CO", "NOWH", 4);
    // Stock not for sale never lowers the order.
    item("NFS");
    minStock("NFS", "W1", 5);
    stock("NFS", "W3", 10);
    ASSERT_EQ(computeAll().status, 2);

    const std::vector<ItemOrder> out = recordsOf("OUT");
    ItemOrder w2 = recordOf("OUT", "W2");
    // The customer order is still shown on the record, but it is not taken off: the future stock
    // stays 3 and not 3 - 2 = 1.
    EXPECT_DOUBLE_EQ(w2.customerBOqty, 2);
    EXPECT_DOUBLE_EQ(w2.stockFutureQty, 3);

    const ItemOrder none = recordOf("NOWH", "??");
    EXPECT_EQ(none.errors, (std::vector<int64_t>{301}));
    // In the codes checked in these tests the hundreds tell the source and the last two digits the
    // kind of warning: 301 is source 3, the customer back orders, with kind 1, an empty warehouse.
    EXPECT_EQ(OrderError::message(301),
              TS::lArgs("1489^Order settings manages back orders by warehouse but the warehouse is empty in {0}",
                        {DynValue(TS::l("1487^some customer BO"))}));
    EXPECT_DOUBLE_EQ(none.orderQty, 4);  // back up to a future stock of 0

    const ItemOrder w3 = recordOf("NFS", "W3");
    // Stock in a warehouse not for sale is kept apart from the available stock, so the 10 pieces
    // in W3 do not cover the minimum of 5 in W1.
    EXPECT_DOUBLE_EQ(w3.stockNotAvailableQty, 10);
    EXPECT_DOUBLE_EQ(w3.stockAvailableQty, 0);
    EXPECT_DOUBLE_EQ(recordOf("NFS", "W1").orderQty, 5);
    EXPECT_DOUBLE_EQ(recordOf("NFS", "∑").orderQty, 5);
    // The sum shows 5 as well, but W1 already orders it; letting both order would buy the goods
    // twice.
    EXPECT_FALSE(recordOf("NFS", "∑").isRowToOrder);
}

// With a single sale warehouse the code on a source does not matter: W9, W7 and an empty one all
// count for W1, even with back orders by warehouse, so there is nothing to warn about.
TEST_F(OrderToSupplierTest, OneSaleWarehouseTakesEverySourceWithoutWarnings) {
    warehouses({{"W1"}, {"W3", true}});
    backOrdersByWarehouse(true);
    item("ONE");
    minStock("ONE", "W9", 5);
    openRow("CO", "ONE", 2);
    openRow("SO", "ONE", 1, 0, "W7");
    stock("ONE", "", 3);
    stock("ONE", "W3", 50);  // not for sale, wherever it lands
    ASSERT_EQ(computeAll().status, 2);
    const std::vector<ItemOrder> list = recordsOf("ONE");
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].warehouseCode, "W1");
    EXPECT_TRUE(list[0].errors.empty());
    EXPECT_DOUBLE_EQ(list[0].stockAvailableQty, 3);
    EXPECT_DOUBLE_EQ(list[0].stockNotAvailableQty, 50);
    // Stock 3 less 2 for the customer plus 1 from the supplier is 2, and the minimum of 5 then
    // leaves 3 to order. The 50 not for sale take no part.
    EXPECT_DOUBLE_EQ(list[0].stockFutureQty, 2);
    EXPECT_DOUBLE_EQ(list[0].orderQty, 3);
}

// The same stock gives two answers. By warehouse, W1 lacks 1 + 2 + 0 = 3. Taken together, the
// stock per size is 1, 3, 2 against a minimum of 2 each, so only the first size lacks 1, as W2
// covers the second.
TEST_F(OrderToSupplierTest, TwoWarehousesGetASumRecordThatOrdersOnlyWhenBackOrdersAreNotPerWarehouse) {
    sizes();
    warehouses({{"W1"}, {"W2"}});
    item("TWO", 0, 0, "G3");
    minStock("TWO", "W1", 0, 0, {2, 2, 2}, {0, 0, 0});
    stock("TWO", "W1", 3, {1, 0, 2});
    stock("TWO", "W2", 3, {0, 3, 0});
    struct Case {
        bool byWarehouse;
        bool warehousesOrder, sumOrders;
        double w1Order, sumOrder;
        // Warning 202 is expected on W1, where the minimum was stored, only when the warehouses
        // themselves do not order.
        std::vector<int64_t> w1Errors;
    };
    for (const Case& c : {Case{true, true, false, 3, 3, {}}, Case{false, false, true, 0, 1, {202}}}) {
        SCOPED_TRACE(c.byWarehouse);
        backOrdersByWarehouse(c.byWarehouse);
        ASSERT_EQ(computeAll().status, 2);
        // W1, W2 and the sum, in both settings; what changes is which of them order.
        ASSERT_EQ(recordsOf("TWO").size(), 3u);
        const ItemOrder w1 = recordOf("TWO", "W1");
        const ItemOrder w2 = recordOf("TWO", "W2");
        const ItemOrder sum = recordOf("TWO", "∑");
        EXPECT_EQ(w1.isRowToOrder, c.warehousesOrder);
        EXPECT_EQ(w2.isRowToOrder, c.warehousesOrder);
        EXPECT_EQ(sum.isRowToOrder, c.sumOrders);
        EXPECT_DOUBLE_EQ(w1.orderQty, c.w1Order);
        // By warehouse the sum repeats the total of the warehouse orders, 3, and does not set W2's
        // surplus against W1's shortage.
        EXPECT_DOUBLE_EQ(sum.orderQty, c.sumOrder);
        EXPECT_EQ(w1.errors, c.w1Errors);
        EXPECT_EQ(sum.stockAvailableQtys, (std::vector<double>{1, 3, 2}));
        EXPECT_EQ(sum.stockMins, (std::vector<double>{2, 2, 2}));
        // What the generation reads: one of them, never both.
        std::vector<ItemOrder> toOrder = must(ItemOrderLDAO::getListOrderToSupplier());
        ASSERT_EQ(toOrder.size(), c.sumOrders ? 1u : 2u);
    }
}

// The minimum of 5 is one plain number on the item. COL has colours, so the missing colour is
// reported; COLSZ has a size grid too, so the missing size quantities are reported as well, in
// rising order of code.
TEST_F(OrderToSupplierTest, ColoursWithoutAColourAndSizesWithoutSizeQuantitiesWarn) {
    sizes();
    warehouses({{"W1"}});
    for (const auto& [code, grid, errors] : std::vector<std::tuple<std::string, std::string, std::vector<int64_t>>>{
             {"COL", "", {104}}, {"COLSZ", "G3", {103, 104}}}) {
        SCOPED_TRACE(code);
        Item it = item(code, 5, 0, grid);
        it.colorList = "R-Red-255";
        ASSERT_EQ(ItemLDAO::justSaveSync(it), "");
        ASSERT_EQ(computeAll().status, 2);
        EXPECT_EQ(recordOf(code, "W1").errors, errors);
    }
    EXPECT_EQ(OrderError::message(104), TS::lArgs("1492^Item has colors but no color specified in {0}",
                                                  {DynValue(std::string("the stock min/max of the item"))}));
    // Code 0 means no warning and gives an empty text.
    EXPECT_EQ(OrderError::message(0), "");
    // For a kind that is not known, the text shows the last two digits as a number, 7, and not the
    // whole code.
    EXPECT_EQ(OrderError::message(507), TS::lArgs("1493^Unknown error {0}", {DynValue(int64_t{7})}));
}

TEST_F(OrderToSupplierTest, AFilteredRecomputeAllReplacesTheFilteredItemsOnly) {
    warehouses({{"W1"}});
    for (const char* code : {"A1", "B1", "C1"}) item(code, 5);
    ASSERT_EQ(computeAll().status, 2);
    ASSERT_EQ(records().size(), 3u);
    // The stored figures of A1 and C1 stay as they were, changes behind their backs included.
    ItemOrder a1 = recordOf("A1", "W1");
    // A figure no computation would give here, so finding 42 afterwards proves that the record was
    // left alone and not rebuilt.
    a1.orderQty = 42;
    ASSERT_EQ(ItemOrderLDAO::saveSync(a1), "");
    Item b1 = must(ItemLDAO::getByItemIdSync("B1")).value();
    b1.minStockQty = 7;
    ASSERT_EQ(ItemLDAO::justSaveSync(b1), "");

    ProcessOrderToSupplierParameters p;
    p.recomputeAll = true;
    // Narrows recomputeAll to the items that pass the filters; the records of the other items must
    // survive the replacement.
    p.recomputeOnlyFiltered = true;
    // The limits compare as text: B1 lies between B and B9, while A1 and C1 lie outside.
    p.filterItemIdFrom = "B";
    p.filterItemIdTo = "B9";
    ASSERT_EQ(compute(p).status, 2);
    EXPECT_EQ(records().size(), 3u);
    EXPECT_DOUBLE_EQ(recordOf("A1", "W1").orderQty, 42);
    EXPECT_DOUBLE_EQ(recordOf("B1", "W1").orderQty, 7);
    EXPECT_DOUBLE_EQ(recordOf("C1", "W1").orderQty, 5);
}

// The warehouses and the customer-order journals of the computation limit the sources it reads:
// a warehouse left out gives no record, and the item's own minimum (which has no warehouse)
// counts only when all warehouses do.
TEST_F(OrderToSupplierTest, TheWarehousesAndJournalsOfTheComputationLimitItsSources) {
    warehouses({{"W1"}, {"W2"}});
    backOrdersByWarehouse(true);
    test::storeJournal("ORD2", "CO");
    item("R", 10);
    minStock("R", "W1", 4);
    minStock("R", "W2", 6);
    stock("R", "W1", 1);
    stock("R", "W2", 2);
    openRow("CO", "R", 3, 0, "W1");
    DocRow other = openRow("CO", "R", 2, 0, "W1");
    // The helper stores customer rows under "ORD", so the row is saved again under the second
    // journal. W1 then has 3 pieces in one journal and 2 in the other.
    other.journalId = "ORD2";
    ASSERT_EQ(DocRowLDAO::justSaveSync(other), "");
    struct Case {
        const char* what;
        std::vector<std::string> warehouses, journals;
        // Warehouse, minimum, stock, customer back orders, order.
        std::vector<std::string> records;
    };
    // With no limits W1 has 1 - 5 = -4 in the future and needs 8 to reach 4; the sum is 10 + 8 + 4
    // = 22. With ORD2 alone W1 has 1 - 2 = -1 and needs 5, so the sum falls to 19. An empty list
    // means no limit.
    const Case cases[] = {
        {"everything", {}, {}, {"?? 10 0 0 10", "W1 4 1 5 8", "W2 6 2 0 4", "\xE2\x88\x91 20 3 5 22"}},
        {"one warehouse", {"W1"}, {}, {"W1 4 1 5 8"}},
        {"one journal", {}, {"ORD2"}, {"?? 10 0 0 10", "W1 4 1 2 5", "W2 6 2 0 4", "\xE2\x88\x91 20 3 2 19"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProcessOrderToSupplierParameters p;
        p.recomputeAll = true;
        p.computeWarehouseCodes = c.warehouses;
        p.computeCustomerOrderJournalIds = c.journals;
        ASSERT_EQ(compute(p).status, 2);
        std::vector<std::string> shown;
        for (const ItemOrder& r : recordsOf("R")) {
            char line[96];
            std::snprintf(line, sizeof line, "%s %g %g %g %g", r.warehouseCode.c_str(), r.stockMin, r.stockAvailableQty,
                          r.customerBOqty, r.orderQty);
            shown.push_back(line);
        }
        std::sort(shown.begin(), shown.end());
        EXPECT_EQ(shown, c.records);
    }
}

// A recompute of the filtered items takes the family, supplier and analytics filters: those items
// are recomputed, the others keep their records as they were.
TEST_F(OrderToSupplierTest, AFilteredRecomputeFollowsFamilySupplierAndAnalytics) {
    warehouses({{"W1"}});
    struct Made {
        const char* code;
        const char* family;
        const char* supplier;
        std::vector<std::string> analytics;
    };
    // X2 is the first code of G1 and the second of H2, so the analytics case shows that the place
    // of a code in the item's list does not decide the match.
    for (const Made& m : {Made{"H1", "HATS", "SUPA", {"X1"}}, Made{"H2", "HATS", "SUPB", {"", "X2"}},
                          Made{"G1", "GLOVES", "SUPA", {"X2"}}}) {
        Item it = item(m.code, 5, 0, "", m.supplier);
        it.familyCode = m.family;
        it.analyticsIds = m.analytics;
        ASSERT_EQ(ItemLDAO::justSaveSync(it), "");
    }
    struct Case {
        const char* what;
        std::vector<std::string> families, suppliers, analytics;
        std::vector<std::string> recomputed;
    };
    // Different filters must all hold: HATS with X2 leaves H2 alone. A combination that fits no
    // item recomputes nothing, and must not fall back to recomputing everything.
    const Case cases[] = {
        {"a family", {"HATS"}, {}, {}, {"H1", "H2"}},
        {"a supplier", {}, {"SUPA"}, {}, {"G1", "H1"}},
        {"an analytics code", {}, {}, {"", "X2"}, {"G1", "H2"}},
        {"a family and a code", {"HATS"}, {}, {"X2"}, {"H2"}},
        {"nothing matches", {"GLOVES"}, {"SUPB"}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts again from a minimum of 5 and fresh records, otherwise the 7 of the
        // case before would look like a recomputed item.
        for (const char* code : {"H1", "H2", "G1"}) {
            Item it = must(ItemLDAO::getByItemIdSync(code)).value();
            it.minStockQty = 5;
            ASSERT_EQ(ItemLDAO::justSaveSync(it), "");
        }
        ASSERT_EQ(computeAll().status, 2);
        // Changed behind the records' backs: only a recompute shows it.
        for (const char* code : {"H1", "H2", "G1"}) {
            Item it = must(ItemLDAO::getByItemIdSync(code)).value();
            it.minStockQty = 7;
            ASSERT_EQ(ItemLDAO::justSaveSync(it), "");
        }
        ProcessOrderToSupplierParameters p;
        p.recomputeAll = true;
        p.recomputeOnlyFiltered = true;
        p.filterFamilyCodes = c.families;
        p.filterSupplierThirdPartyIds = c.suppliers;
        p.filterAnalyticsIds = c.analytics;
        ASSERT_EQ(compute(p).status, 2);
        std::vector<std::string> recomputed;
        for (const ItemOrder& r : records()) {
            // There is no stock, so the order equals the minimum: 7 means recomputed with the
            // changed minimum, and 5 means the old record was kept.
            if (r.orderQty == 7) recomputed.push_back(r.itemId);
            else EXPECT_DOUBLE_EQ(r.orderQty, 5) << r.itemId;
        }
        std::sort(recomputed.begin(), recomputed.end());
        EXPECT_EQ(recomputed, c.recomputed);
    }
}

// What identifies the figures of a record, whatever its id.
std::vector<std::string> figures(const std::vector<ItemOrder>& list) {
    std::vector<std::string> out;
    for (const ItemOrder& r : list) {
        ItemOrder copy = r;
        // Two runs may store equal figures under different ids, so the id is blanked before the
        // texts are compared.
        copy.id = 0;
        out.push_back(copy.toJsonText());
    }
    return out;
}

// The full run serves as the reference: whatever the incremental run leaves must match it in every
// field written to the JSON text. A source whose change did not clear the flag would show up as a
// difference.
TEST_F(OrderToSupplierTest, AfterASaleAndNewOrdersAnIncrementalRunEqualsAFullOne) {
    warehouses({{"W1"}});
    test::storeJournal("DLV", "CD");
    test::storeJournal("ORD", "CO");
    for (const char* code : {"K1", "K2", "K3"}) {
        item(code, 4);
        stock(code, "W1", 5);
    }
    minStock("K3", "W1", 6);
    // Sets the flags, so that the later incremental run has only the items touched in between to
    // do.
    ASSERT_EQ(computeAll().status, 2);
    const std::vector<std::string> before = figures(records());

    // A delivery that moves stock, a new customer order, a changed minimum and an item's own
    // minimum: each through the saves the program uses.
    Doc delivery = test::storeDoc("DLV", "CD");
    DocRow sold = must(DocRowLDAO::newWithDoc(delivery));
    sold.itemId = "K1";
    sold.qty = 3;
    sold.warehouseCode = "W1";
    // Saving the delivery row also takes the goods out of stock: K1 goes from 5 to 2, and its
    // order below becomes 4 - 2 = 2.
    ASSERT_EQ(DocRowLDAO::save(sold, delivery, true, true), "");
    Doc order = test::storeDoc("ORD", "CO");
    DocRow ordered = must(DocRowLDAO::newWithDoc(order));
    ordered.itemId = "K2";
    ordered.qty = 2;
    ordered.warehouseCode = "W1";
    ASSERT_EQ(DocRowLDAO::save(ordered, order, true, true), "");
    ItemMinStock k3 = must(ItemMinStockLDAO::getListFilter(0, {{"itemId", std::string("K3")}})).front();
    k3.minQty = 9;
    ASSERT_EQ(ItemMinStockLDAO::justSaveSync(k3), "");
    // Checked before the run, since an item whose flag is still set would be skipped by the
    // incremental one.
    for (const char* code : {"K1", "K2", "K3"}) EXPECT_FALSE(flagOf(code)) << code;

    ASSERT_EQ(compute().status, 2);
    const std::vector<std::string> incremental = figures(records());
    // Guards against an empty success: if the changes had no effect, the comparison with the full
    // run would hold without proving anything.
    EXPECT_NE(incremental, before);
    ASSERT_EQ(computeAll().status, 2);
    EXPECT_EQ(incremental, figures(records()));
    EXPECT_DOUBLE_EQ(recordOf("K1", "W1").orderQty, 2);
    // The customer order for 2 lowers the future stock to 3, one short of the minimum of 4.
    EXPECT_DOUBLE_EQ(recordOf("K2", "W1").orderQty, 1);
    // The warehouse's minimum of 9 counts and the item's own 4 is not added to it: 9 - 5 = 4.
    EXPECT_DOUBLE_EQ(recordOf("K3", "W1").orderQty, 4);
}

// An incremental run relies on the flag alone to know which items are due, so a write that failed
// to clear it would leave old figures in place. The cases cover inserts, updates and a deletion of
// the sources.
TEST_F(OrderToSupplierTest, EveryWriteOfASourceClearsTheFlag) {
    warehouses({{"W1"}});
    struct Case {
        const char* what;
        // Returns nothing because the ASSERT macros can only be used in a function without a
        // result.
        std::function<void()> write;
    };
    item("F");
    stock("F", "W1", 1);
    minStock("F", "W1", 1);
    const DocRow row = openRow("CO", "F", 1, 0, "W1");
    const DocRow sale = openRow("SO", "F", 1, 0, "W1");
    openRow("CD", "F", 1, 0, "W1");
    // The cases run in this order on one item and build on each other; the deletion comes last
    // because an earlier case still saves the same row.
    const std::vector<Case> cases = {
        {"a stock record", [] { stock("F", "W1", 2); }},
        {"a stock change",
         [] {
             Inventory inv = must(InventoryLDAO::getListFilter(0, {{"itemId", std::string("F")}})).front();
             inv.stockQty += 1;
             ASSERT_EQ(InventoryLDAO::justSaveSync(inv), "");
         }},
        {"a minimum stock", [] { minStock("F", "W1", 3); }},
        {"an open order row",
         [row] {
             DocRow r = row;
             r.dlv = 1;
             ASSERT_EQ(DocRowLDAO::justSaveSync(r), "");
         }},
        {"the item's minimum",
         [] {
             Item it = must(ItemLDAO::getByItemIdSync("F")).value();
             it.minStockQty = 2;
             ASSERT_EQ(ItemLDAO::save(it, false, false), "");
         }},
        {"an open order row turned into a row of another type",
         [sale] {
             DocRow r = sale;
             // The row is no longer an open order after this save, so the type it had before must
             // count too; looking only at the new type would miss the change.
             r.journalType = "CI";
             ASSERT_EQ(DocRowLDAO::justSaveSync(r), "");
         }},
        {"an open order row removed for good", [row] { DocRowLDAO::deleteSync(row.id); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(compute().status, 2);
        // Makes sure the run set the flag, so the clearing seen below comes from the write of this
        // case.
        ASSERT_TRUE(flagOf("F"));
        c.write();
        EXPECT_FALSE(flagOf("F"));
    }
    // Rows of other journals, and other item fields, leave it alone.
    ASSERT_EQ(compute().status, 2);
    Item it = must(ItemLDAO::getByItemIdSync("F")).value();
    it.names = {"Renamed"};
    ASSERT_EQ(ItemLDAO::save(it, false, false), "");
    // A new row of a type that is no source of the computation, unlike the earlier case where a
    // supplier row turned into this type.
    openRow("CI", "F", 1);
    EXPECT_TRUE(flagOf("F"));

    // Only the run writes the flag: an item read before a stock change cleared it, saved after,
    // leaves it cleared, and one read before a run set it leaves it set.
    Item stale = must(ItemLDAO::getByItemIdSync("F")).value();
    // The copy in memory says computed, which is no longer true once the stock changes; saving it
    // must not bring the flag back.
    ASSERT_TRUE(stale.isOrderComputed);
    stock("F", "W1", 5);
    ASSERT_FALSE(flagOf("F"));
    stale.names = {"Read before the stock change"};
    ASSERT_EQ(ItemLDAO::save(stale, false, false), "");
    EXPECT_FALSE(flagOf("F"));
    stale = must(ItemLDAO::getByItemIdSync("F")).value();
    // The reverse: the copy was read with the flag cleared, and saving it after the run must not
    // clear what the run set.
    ASSERT_EQ(compute().status, 2);
    stale.names = {"Read before the run"};
    ASSERT_EQ(ItemLDAO::save(stale, false, false), "");
    EXPECT_TRUE(flagOf("F"));
    // A copy stored as a new item has no records yet.
    Item copy;
    copy.itemId = "G";
    copy.stockMethod = 1;
    // Set on purpose: a new item has to be stored as not computed whatever the object says, or no
    // incremental run would make its records.
    copy.isOrderComputed = true;
    copy.sysUId = "uid-item-G";
    ASSERT_EQ(ItemLDAO::save(copy, false, false), "");
    EXPECT_FALSE(flagOf("G"));
}

TEST_F(OrderToSupplierTest, AFolderOfTheGenerationBeforeGetsTheTriggersAndTheMinimumStockIndexAtItsNextOpen) {
    // Reads the names from the database's own catalogue, sorted, so the lists before and after the
    // reopening can be compared directly.
    auto names = [](const char* type) {
        std::vector<std::string> out;
        for (const SqlRow& r : must(SqliteService::trySelectSqlSync(
                 "SELECT [name] FROM sqlite_master WHERE [type] = ? AND ([name] LIKE 'trg_order_%' OR [name] = "
                 "'idx_itemminstock_itemid') ORDER BY [name]",
                 {std::string(type)})))
            out.push_back(r.text("name"));
        return out;
    };
    const std::vector<std::string> triggers = names("trigger");
    // Adding or removing a trigger with this name prefix means changing this number.
    EXPECT_EQ(triggers.size(), 10u);
    EXPECT_EQ(names("index"), (std::vector<std::string>{"idx_itemminstock_itemid"}));
    for (const std::string& t : triggers) ASSERT_EQ(SqliteService::tryExecuteSqlSync("DROP TRIGGER [" + t + "]"), "");
    ASSERT_EQ(SqliteService::tryExecuteSqlSync("DROP INDEX [idx_itemminstock_itemid]"), "");
    // Dropping the objects is not enough: the stored schema version has to go back too, so that
    // opening the folder sees an older generation and creates them again.
    setSetting("sqlite_schema_version", DynValue(int64_t{8}));
    // The upgrade is done on opening, so the connection has to be closed first.
    SqliteService::close();
    ASSERT_TRUE(SqliteService::open("acme"));
    EXPECT_EQ(names("trigger"), triggers);
    EXPECT_EQ(names("index"), (std::vector<std::string>{"idx_itemminstock_itemid"}));
}

TEST_F(OrderToSupplierTest, SettingTheFlagKeepsWhatWasSavedSinceTheItemWasRead) {
    warehouses({{"W1"}});
    const Item read = item("R", 5);
    Item edited = read;
    edited.names = {"Edited"};
    edited.purchasePrice = 9;
    ASSERT_EQ(ItemLDAO::justSaveSync(edited), "");
    SettingsOrders settings;
    settings.init();
    // Gets the copy read before the edit. Had the run saved that whole item to set its flag, the
    // name and the price of 9 would be lost.
    ASSERT_EQ(ProcessOrderToSupplier::recomputeItem(read, {}, settings), "");
    const Item stored = must(ItemLDAO::getByItemIdSync("R")).value();
    EXPECT_TRUE(stored.isOrderComputed);
    EXPECT_EQ(stored.names.at(0), "Edited");
    EXPECT_DOUBLE_EQ(stored.purchasePrice, 9);
}

// Holds the first run inside its first batch, starts a second one, and checks that the second does
// no batch until the first is done. Two threads and a hook are involved, so the order of the steps
// below matters.
TEST_F(OrderToSupplierTest, ARunWaitsForTheOtherAndTheDashboardSkips) {
    warehouses({{"W1"}});
    std::vector<Item> many;
    for (int i = 0; i < 1200; ++i) {
        Item it;
        // Counting from 10000 keeps the ids at one length, so their text order is also their
        // number order.
        it.itemId = "M" + std::to_string(10000 + i);
        it.stockMethod = 1;
        it.minStockQty = 1;
        it.sysUId = "uid-many-" + it.itemId;
        many.push_back(it);
    }
    ASSERT_EQ(ItemLDAO::justSaveAllSync(many), "");

    // Guards the list of batches and the first-call mark, which the hook changes on the worker
    // threads while the test reads the list.
    std::mutex m;
    std::vector<std::thread::id> batches;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::promise<void> firstBatch;
    bool first = true;
    // Called for each batch of both runs. Only the very first call waits; all calls note their
    // thread.
    ProcessOrderToSupplier::setBatchHookForTest([&](int64_t) {
        bool wait = false;
        {
            std::lock_guard<std::mutex> lock(m);
            batches.push_back(std::this_thread::get_id());
            wait = first;
            if (first) firstBatch.set_value();
            first = false;
        }
        // Waits after the mutex is released; holding it here would block the test when it looks at
        // the list before letting the run go on.
        if (wait) released.wait();
    });
    ProcessOrderToSupplierParameters p;
    p.recomputeAll = true;
    IsolateArgs args;
    args["parameters"] = p;
    const ProcessBL a = ProcessOrderToSupplier::definition().run(args, true);
    // Makes certain the first run is inside its work, and so holds the lock, before the second is
    // started.
    firstBatch.get_future().wait();
    const ProcessBL b = ProcessOrderToSupplier::definition().run(args, true);
    // An attempt that does not wait gets nothing while a run is active, which is how a caller can
    // skip instead of queueing.
    EXPECT_FALSE(OrderToSupplierLock::tryAcquire().has_value());
    // Gives the second run time to reach a batch if it did not wait. The list must still hold only
    // the first run's one batch.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    {
        std::lock_guard<std::mutex> lock(m);
        EXPECT_EQ(batches.size(), 1u);
    }
    // Has to come before waiting for the workers, since the first run would otherwise stay in the
    // hook and the wait would not end.
    release.set_value();
    BackgroundWorker::waitAll();
    // The hook refers to locals of this test, so it is taken out once no worker can call it any
    // more.
    ProcessOrderToSupplier::setBatchHookForTest(nullptr);
    EXPECT_EQ(must(ProcessLDAO::getSync(a.id))->status, 2);
    EXPECT_EQ(must(ProcessLDAO::getSync(b.id))->status, 2);
    // The 1200 items take three batches a run, six for both. The list is read without the mutex
    // because the workers have finished.
    ASSERT_EQ(batches.size(), 6u);
    // One run's batches, then the other's.
    for (size_t i = 1; i < 3; ++i) EXPECT_EQ(batches[i], batches[0]);
    for (size_t i = 4; i < 6; ++i) EXPECT_EQ(batches[i], batches[3]);
    // Together with the loops above this shows three batches of one thread followed by three of
    // another, with no mixing.
    EXPECT_NE(batches[0], batches[3]);
    EXPECT_TRUE(OrderToSupplierLock::tryAcquire().has_value());
    // The second full run replaced the records of the first and did not add to them, or there
    // would be 2400.
    EXPECT_EQ(records().size(), 1200u);
}

// A browse run with nothing to show ends with status 5 and a summary, distinct from both the
// normal end 2 and the failure 3.
TEST_F(OrderToSupplierTest, TheBrowseSheetShowsMinMaxAndEndsWithNoDataWhenEmpty) {
    ProcessOrderToSupplierParameters p;
    p.showNeskaSheet = true;
    const ProcessBL empty = compute(p);
    EXPECT_EQ(empty.status, 5);
    EXPECT_EQ(empty.resultSummary, TS::l("1484^no data"));
    EXPECT_EQ(empty.taskCode, "process.OrderToSupplierBrowse");

    warehouses({{"W1"}});
    // The three items cover the texts of the column: both limits give "5/10", a maximum alone
    // gives "/10", and a minimum alone gives "5" without the slash. A zero limit is left out.
    item("X1", 5, 10);
    item("X2", 0, 10);
    item("X3", 5);
    p.recomputeAll = true;
    const ProcessBL run = compute(p);
    ASSERT_EQ(run.status, 2) << run.errorMessage;
    // Read back from the store, with the sheet loaded by a separate call, so the test covers what
    // was saved and not what the run still had in memory.
    ProcessBL loaded = must(ProcessLDAO::getSync(run.id)).value();
    ASSERT_EQ(ProcessLDAO::sheetLoad(loaded), "");
    ASSERT_TRUE(loaded.sheet);
    ASSERT_EQ(loaded.rowCount, 3);
    std::vector<std::string> minMax;
    // Column 7 holds the minimum and maximum, and column 1 the item's name; moving a column of the
    // sheet means changing these numbers.
    for (size_t r = 0; r < 3; ++r) minMax.push_back(NeskaSheet::cellText(loaded.sheet->data()[r].at(7)));
    EXPECT_EQ(minMax, (std::vector<std::string>{"5/10", "/10", "5"}));
    EXPECT_EQ(NeskaSheet::cellText(loaded.sheet->data()[0].at(1)), "Name X1");
    ProcessOrderToSupplierParameters stored;
    // The parameters are kept with the process as text, and reading them back must give the same
    // choice the run was started with.
    ASSERT_EQ(stored.fromJson(loaded.parameters), "");
    EXPECT_TRUE(stored.recomputeAll);
}

}  // namespace
}  // namespace neska
