/*
 * Checks filtering, replacement, single-line saves and stock counts of the order lines, using only
 * the lines each test puts. A write failure is planted through StoreFaults and not through SQL, so
 * the tests don't depend on one engine's triggers. The failure must leave the old lines in place,
 * both for one saveListSync call and for several grouped by UnitOfWork::run. Results are compared
 * as strings that show the order of the lines too.
 */
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/om_client/item_order.h"
#include "store/dao_client/item_order_ldao.h"
#include "store/dao_client/unit_of_work.h"
#include "store/services/store_faults.h"
#include "support/folder_test.h"
#include "support/must.h"

namespace neska {
namespace {

using test::must;

// The order-to-supplier lines' store on the engine of the run, through their data access, with
// lines put by the tests themselves (no item record is needed): what both engines answer alike.
class ItemOrderStoreTest : public test::FolderTest {
protected:
    // The numeric item_id is what replacing and reading by item go by, while the text itemId is
    // what the order list's range and sorting use. They are set independently and need not agree.
    static ItemOrder line(int64_t item_id, const std::string& itemId, const std::string& color,
                          const std::string& warehouse, bool isRowToOrder = true) {
        ItemOrder l(item_id, itemId, color, warehouse);
        l.isRowToOrder = isRowToOrder;
        return l;
    }
    static std::string keys(const std::vector<ItemOrder>& lines) {
        std::string out;
        for (const ItemOrder& l : lines) out += l.itemId + "/" + l.colorId + "/" + l.warehouseCode + " ";
        return out;
    }
    // Reads the whole table, so a line lost or added for another item shows up as well.
    static std::string all() { return keys(must(ItemOrderLDAO::getListSync())); }
    // Makes every later put of a line for this warehouse fail with "line refused". The warehouse
    // is captured by copy because the condition runs after this function has returned. The cast
    // holds only because the fault is set for ItemOrder records.
    static void refuseWarehouse(const std::string& warehouse) {
        StoreFaults::failPuts("ItemOrder", "line refused", StoreFaults::Put::any, [warehouse](const BaseConvert& r) {
            return static_cast<const ItemOrder&>(r).warehouseCode == warehouse;
        });
    }
};

TEST_F(ItemOrderStoreTest, TheOrderListTakesTheRangeTheWholeAnalyticsCodesAndTheQuantityToOrder) {
    auto make = [](const std::string& itemId, std::vector<std::string> analytics, double toOrder,
                   bool isRowToOrder = true) {
        ItemOrder l = line(1, itemId, "", "", isRowToOrder);
        l.analyticsIds = std::move(analytics);
        l.toOrderQty = toOrder;
        return l;
    };
    // B, C1 and D share A1 to A4, so conditions on those codes can be told apart only by the other
    // fields. B has nothing to order, while 0.5 and 0.25 check that a fraction above 0 is enough.
    std::vector<ItemOrder> lines{
        make("A9", {"A7"}, 1),
        make("B", {"A70", "A1", "A2", "A3", "A4"}, 0),
        make("C1", {"A1", "A2", "A3", "A4", "A7"}, 0.5),
        make("D", {"A1", "A2", "A3", "A4"}, 0.25),
        make("D1", {"a7"}, 2),
        make("C2", {"A7"}, 3, false),  // a warehouse line under its sum: never in the list
    };
    ASSERT_EQ(ItemOrderLDAO::saveListSync(lines, std::nullopt), "");
    // Comparisons go by exact case: from "b" finds nothing, as capitals sort before small letters.
    // A5 and A6 are on no line, so the six-code case would be empty if more than four counted, and
    // the same goes for A9 once the empty codes are dropped. The page is taken from B, C1 and D,
    // so skipping one and taking one gives C1.
    const struct {
        const char* why;
        ItemOrderQuery query;
        const char* expected;
    } cases[] = {
        {"every line to order", {}, "A9// B// C1// D// D1// "},
        {"B to D, both included: not D1, which sorts after D", {.itemIdFrom = "B", .itemIdTo = "D"}, "B// C1// D// "},
        {"the bounds with their case", {.itemIdFrom = "b"}, ""},
        {"A7 is a whole element: not A70, nor a7", {.analyticsIds = {"A7"}}, "A9// C1// "},
        {"A is no element", {.analyticsIds = {"A"}}, ""},
        {"the case counts", {.analyticsIds = {"a7"}}, "D1// "},
        {"six codes: the first four count", {.analyticsIds = {"A1", "A2", "A3", "A4", "A5", "A6"}}, "B// C1// D// "},
        {"empty codes dropped before the four are taken",
         {.analyticsIds = {"", "A1", "", "A2", "A3", "A4", "A9"}},
         "B// C1// D// "},
        {"only to order: above 0", {.onlyToOrder = true}, "A9// C1// D// D1// "},
        {"all together", {.itemIdTo = "D", .analyticsIds = {"A1"}, .onlyToOrder = true}, "C1// D// "},
        {"a page after the conditions", {.analyticsIds = {"A1"}, .offset = 1, .count = 1}, "C1// "},
    };
    for (const auto& c : cases) EXPECT_EQ(keys(must(ItemOrderLDAO::getListOrderToSupplier(c.query))), c.expected) << c.why;
}

// The old lines are deleted before the new ones are put, so a refused put has to bring the deleted
// lines back.
TEST_F(ItemOrderStoreTest, ARecomputationThatFailsAtItsPutKeepsTheItemsOldLines) {
    std::vector<ItemOrder> first{line(1, "A", "", "W1"), line(1, "A", "", "W2"), line(2, "B", "", "W1"),
                                 line(3, "C", "", "W1")};
    ASSERT_EQ(ItemOrderLDAO::saveListSync(first, std::nullopt), "");
    refuseWarehouse("BAD");

    // In the second case two lines are accepted before the third is refused, and those two must
    // vanish as well.
    const struct {
        const char* why;
        std::vector<ItemOrder> lines;
    } cases[] = {
        {"the only new line refused", {line(1, "A", "", "BAD")}},
        {"the last of three refused", {line(1, "A", "", "W3"), line(1, "A", "red", "W1"), line(1, "A", "", "BAD")}},
    };
    // Each case is copied because saveListSync takes a non-const vector and the table is const.
    for (auto c : cases) {
        EXPECT_NE(ItemOrderLDAO::saveListSync(c.lines, 1).find("line refused"), std::string::npos) << c.why;
        EXPECT_EQ(all(), "A//W1 A//W2 B//W1 C//W1 ") << c.why;
        // The read by item must agree with the full list: the old lines are back for both ways of
        // reading.
        EXPECT_EQ(keys(must(ItemOrderLDAO::getListByItemSync(1, ""))), "A//W1 A//W2 ") << c.why;
    }

    // A page of items is one unit: an item refused later keeps the page's earlier items too.
    std::string error = UnitOfWork::run([]() -> std::string {
        std::vector<ItemOrder> a{line(1, "A", "", "W5")};
        if (std::string e = ItemOrderLDAO::saveListSync(a, 1); !e.empty()) return e;
        std::vector<ItemOrder> none;
        if (std::string e = ItemOrderLDAO::saveListSync(none, 2); !e.empty()) return e;
        std::vector<ItemOrder> c{line(3, "C", "", "BAD")};
        return ItemOrderLDAO::saveListSync(c, 3);
    });
    EXPECT_NE(error.find("line refused"), std::string::npos);
    EXPECT_EQ(all(), "A//W1 A//W2 B//W1 C//W1 ");

    // The same page without the refused line: each item's lines replaced, the others kept.
    ASSERT_EQ(UnitOfWork::run([]() -> std::string {
                  std::vector<ItemOrder> a{line(1, "A", "", "W5")};
                  if (std::string e = ItemOrderLDAO::saveListSync(a, 1); !e.empty()) return e;
                  std::vector<ItemOrder> none;
                  return ItemOrderLDAO::saveListSync(none, 2);
              }),
              "");
    EXPECT_EQ(all(), "A//W5 C//W1 ");
}

TEST_F(ItemOrderStoreTest, LinesAreReadByItemAndColourReplacedByIdAndRemovedOutright) {
    // Ids 7 and 70 begin with the same digit, so a match on part of the id would touch both items.
    std::vector<ItemOrder> lines{line(1, "A", "red", "W2"), line(1, "A", "blue", "W1"), line(1, "A", "", "W1"),
                                 line(1, "A", "red", "W1"), line(7, "G", "", "W1"), line(70, "H", "", "W1")};
    ASSERT_EQ(ItemOrderLDAO::saveListSync(lines, std::nullopt), "");
    // An empty colour takes all colours, with the line without colour first. "Red" finds nothing
    // because the case counts.
    const struct {
        int64_t item_id;
        const char* color;
        const char* expected;
    } cases[] = {
        {1, "", "A//W1 A/blue/W1 A/red/W1 A/red/W2 "},
        {1, "red", "A/red/W1 A/red/W2 "},
        {1, "Red", ""},
        {7, "", "G//W1 "},
        {3, "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(keys(must(ItemOrderLDAO::getListByItemSync(c.item_id, c.color))), c.expected)
            << c.item_id << " " << c.color;

    // A new line takes an id, and saving it again replaces it.
    ItemOrder one = line(9, "K", "", "W1");
    // 0.1 has no exact binary form, so the plain equality below demands that the store give back
    // the very same double, in the single field and in the list.
    one.toOrderQty = 0.1;
    one.toOrderQtys = {0.1, 2.25};
    one.errors = {101, 304};
    ASSERT_EQ(ItemOrderLDAO::saveSync(one), "");
    ASSERT_GE(one.id, 1);
    // The first save set the id on the object, and that id makes the second save a replacement.
    one.orderQty = 12;
    ASSERT_EQ(ItemOrderLDAO::saveSync(one), "");
    const ItemOrder back = must(ItemOrderLDAO::getSync(one.id)).value();
    EXPECT_EQ(back.orderQty, 12);
    EXPECT_EQ(back.toOrderQty, 0.1);
    EXPECT_EQ(back.toOrderQtys, (std::vector<double>{0.1, 2.25}));
    EXPECT_EQ(back.errors, (std::vector<int64_t>{101, 304}));
    EXPECT_EQ(back.item_id, 9);
    EXPECT_FALSE(must(ItemOrderLDAO::getSync(one.id + 100)));

    // Removing item 7's lines leaves item 70's; an item without lines removes nothing.
    std::vector<ItemOrder> none;
    ASSERT_EQ(ItemOrderLDAO::saveListSync(none, 7), "");
    // Item 5 has no lines, which is a success and not an error.
    ASSERT_EQ(ItemOrderLDAO::saveListSync(none, 5), "");
    EXPECT_EQ(all(), "A//W1 A/blue/W1 A/red/W1 A/red/W2 H//W1 K//W1 ");
    ASSERT_EQ(ItemOrderLDAO::deleteAllSync(), "");
    EXPECT_EQ(all(), "");
}

// The three counts compare strictly. A is below its minimum now (1 < 2) but not later (5). B is
// fine now (3) but later at -1, which is both below zero and below 2. C has zeros everywhere and
// counts nowhere, and D would raise all three counts if it were a line to order.
TEST_F(ItemOrderStoreTest, TheStockCountsCountOnlyTheLinesToOrder) {
    auto make = [](const std::string& itemId, double available, double future, double min, bool toOrder = true) {
        ItemOrder l = line(1, itemId, "", "", toOrder);
        l.stockAvailableQty = available;
        l.stockFutureQty = future;
        l.stockMin = min;
        return l;
    };
    std::vector<ItemOrder> lines{make("A", 1, 5, 2), make("B", 3, -1, 2), make("C", 0, 0, 0),
                                 make("D", 0, -4, 5, false)};
    ASSERT_EQ(ItemOrderLDAO::saveListSync(lines, std::nullopt), "");
    const ItemOrderStockCounts counts = must(ItemOrderLDAO::getStockCountsSync());
    EXPECT_EQ(counts.stockLowerMin, 1);
    EXPECT_EQ(counts.futureStockLowerZero, 1);
    EXPECT_EQ(counts.futureStockLowerMin, 1);
}

}  // namespace
}  // namespace neska
