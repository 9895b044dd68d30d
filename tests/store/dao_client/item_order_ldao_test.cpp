/*
 * Seeds items, stock, order rows and minimum stocks in the fixture's folder, then checks which
 * items need computing and how the resulting order lines are saved, read and filtered. The static
 * helpers store one kind of record each, and a test combines them before it calls ItemOrderLDAO.
 * Saves report through a text that is empty on success, while reads give a Result that must()
 * unwraps. Lines are compared as one string built by keys(), so a single expectation covers both
 * the content and the order. Failures are provoked in the database itself, by dropping a table or
 * by adding a trigger that refuses a write.
 */
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/inventory_ldao.h"
#include "store/dao_client/item_order_ldao.h"

#include "store/dao_client/item_min_stock_ldao.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/size_grid_ldao.h"
#include "store/dao_sqlite/inventory_sdao.h"
#include "store/dao_sqlite/item_sdao.h"
#include "store/dao_sqlite/table_sdaos.h"
#include "store/services/sqlite_service.h"
#include "logic/services/use.h"
#include "support/folder_test.h"
#include "support/must.h"

namespace neska {
namespace {

using test::must;

// The record ids the helpers build come from their arguments, so one test must not store the same
// item, or the same item and warehouse, twice.
class ItemOrderLDAOTest : public test::FolderTest {
protected:
    // The id is read from the item after the save, which is what fills it in. The default
    // arguments describe an item managed in stock with no minimum, which no list brings by itself.
    static int64_t orderItem(const std::string& itemId, int64_t stockMethod = 1, double minStock = 0,
                             const std::string& sizeGridId = "") {
        Item item;
        item.itemId = itemId;
        item.stockMethod = stockMethod;
        item.minStockQty = minStock;
        item.sizeGridId = sizeGridId;
        item.sysUId = "uid-" + itemId;
        // EXPECT is used because the function returns a value, and ASSERT compiles only in
        // functions that return void.
        EXPECT_EQ(ItemLDAO::justSaveSync(item), "");
        return item.id;
    }
    static void stockOf(const std::string& itemId, const std::string& warehouse) {
        Inventory inv;
        inv.itemId = itemId;
        inv.warehouseCode = warehouse;
        inv.sysUId = "uid-inv-" + itemId + warehouse;
        EXPECT_EQ(InventoryLDAO::justSaveSync(inv), "");
    }
    static void journalOf(const std::string& id, const std::string& type) {
        Journal j;
        j.journalId = id;
        j.type = type;
        j.sysUId = "uid-jnl-" + id;
        EXPECT_EQ(JournalLDAO::justSaveSync(j), "");
    }
    // Only an undeleted row with an open status, in a journal of an order type, can bring its
    // item, so the last two arguments let a test spoil one condition at a time.
    static void rowOf(const std::string& journalId, const std::string& itemId, const std::string& status = "",
                      bool deleted = false) {
        DocRow r;
        r.journalId = journalId;
        r.itemId = itemId;
        r.status = status;
        r.deleted = deleted;
        // The counter keeps two rows of the same journal and item apart: with the counter at 0, a
        // first row of CO1 for D gets the id "CO1-D-1".
        r.docRowId = journalId + "-" + itemId + "-" + std::to_string(++rows);
        r.sysUId = "uid-" + r.docRowId;
        EXPECT_EQ(DocRowLDAO::justSaveSync(r), "");
    }
    // All entries go in with one save, in the given order, and that order shows later in the list
    // of items to compute. A failed ASSERT leaves this helper only, and the calling test goes on.
    static void minStocksOf(const std::vector<std::string>& itemIds) {
        std::vector<ItemMinStock> entries;
        for (const std::string& itemId : itemIds) {
            ItemMinStock m;
            m.itemId = itemId;
            m.minQty = 1;
            m.sysUId = "uid-min-" + itemId + std::to_string(++rows);
            entries.push_back(m);
        }
        ASSERT_EQ(ItemMinStockLDAO::justSaveAllSync(entries), "");
    }
    // With isRowToOrder false the line is a detail below a sum, which the order list leaves out
    // although the plain list still shows it.
    static ItemOrder line(int64_t item_id, const std::string& itemId, const std::string& color,
                          const std::string& warehouse, bool isRowToOrder = true) {
        ItemOrder l(item_id, itemId, color, warehouse);
        l.isRowToOrder = isRowToOrder;
        return l;
    }
    // Empty parts keep their slashes and each line ends with a space: item A without colour in W1
    // gives "A//W1 ", and an empty list gives "".
    static std::string keys(const std::vector<ItemOrder>& lines) {
        std::string out;
        for (const ItemOrder& l : lines) out += l.itemId + "/" + l.colorId + "/" + l.warehouseCode + " ";
        return out;
    }
    // The vector is taken by non-const reference, as saveListSync needs, so callers must pass a
    // named one. No item id is given, so no item's lines are named for replacement.
    static std::string saveList(std::vector<ItemOrder>& lines) {
        return ItemOrderLDAO::saveListSync(lines, std::nullopt);
    }
    static std::string localSql(const std::string& sql) { return SqliteService::tryExecuteSqlSync(sql, {}, true); }
    // Shared by rows and minimum stocks and not reset between tests, so a number is good only for
    // uniqueness and no test may expect a certain value.
    static inline int rows = 0;
};

// Four sources are joined in turn: the items' own minimums give A and BATCH, the stock adds C, the
// open order rows add D, and the minimum stock list adds G and SERVICE. An item found again keeps
// its first place. SERVICE is saved second yet ends last, which shows that the result doesn't
// follow the order of saving.
TEST_F(ItemOrderLDAOTest, TheItemsToComputeComeOnceInOrderOfFirstAppearance) {
    // A has a minimum and also a stock row below, but must be listed once, at the place its
    // minimum gives it.
    const int64_t a = orderItem("A", 1, 5);
    orderItem("SERVICE", 2, 5);  // not managed in stock: only a code list can bring it
    // Stock method 3 counts as managed in stock just as method 1 does, so the minimum alone is
    // enough to bring this item.
    const int64_t batch = orderItem("BATCH", 3, 2);
    const int64_t c = orderItem("C");
    const int64_t d = orderItem("D");
    // E and F are reached only by a closed row and a deleted row, so neither may be in the result.
    orderItem("E");
    orderItem("F");
    const int64_t g = orderItem("G");
    Item gone;
    gone.itemId = "GONE";
    gone.deleted = true;
    gone.sysUId = "uid-gone";
    ASSERT_EQ(ItemLDAO::justSaveSync(gone), "");

    stockOf("C", "W1");
    stockOf("GHOST", "W1");  // no such item
    // A stock row without an item code brings nothing and must not make the call fail.
    stockOf("", "W1");
    stockOf("A", "W2");
    stockOf("GONE", "W1");  // deleted items are not looked up
    journalOf("CO1", "CO");
    journalOf("FO1", "FO");
    journalOf("CD1", "CD");
    rowOf("CO1", "D");
    rowOf("CO1", "E", "closed");    // no longer open
    rowOf("FO1", "F", "", true);    // deleted row
    rowOf("CD1", "G");              // an invoice is no back order
    rowOf("FO1", "C");              // already listed by the stock
    // D is already there through its order row. G comes from here alone, as its invoice row
    // doesn't count, and GHOST is dropped because no item has that code.
    minStocksOf({"D", "G", "GHOST", "SERVICE"});

    const int64_t service = must(ItemLDAO::get_idFromItemIdSync("SERVICE"));
    EXPECT_EQ(must(ItemOrderLDAO::getListItem_idToCompute()), (std::vector<int64_t>{a, batch, c, d, g, service}));
}

TEST_F(ItemOrderLDAOTest, TheItemsToComputeStopAtTheFirstListThatCannotBeRead) {
    orderItem("A", 1, 5);
    minStocksOf({"A"});
    // A is found through its own minimum and through the list, which makes one id. The call is
    // shown to work before a table is taken away.
    EXPECT_EQ(must(ItemOrderLDAO::getListItem_idToCompute()).size(), 1u);

    // A list that cannot be read is the answer, never a shorter list of items to order.
    ASSERT_EQ(SqliteService::tryExecuteSql("DROP TABLE [ItemMinStock]"), "");
    Result<std::vector<int64_t>> broken = ItemOrderLDAO::getListItem_idToCompute();
    ASSERT_FALSE(broken.ok());
    // The error must name the table that is gone, so that the failure can be traced to the list
    // that caused it.
    EXPECT_NE(broken.error().find("ItemMinStock"), std::string::npos) << broken.error();

    // Both tables are missing from here on, so the check is only that the call fails, not which
    // table it reports.
    ASSERT_EQ(SqliteService::tryExecuteSql("DROP TABLE [Journal]"), "");
    EXPECT_FALSE(ItemOrderLDAO::getListItem_idToCompute().ok());
}

// The second argument of saveListSync decides what is deleted first, and the item ids inside the
// lines play no part in that. Every expected string is sorted by item, colour and warehouse,
// whatever the order of saving.
TEST_F(ItemOrderLDAOTest, SavingAListReplacesOnlyThatItemsLines) {
    std::vector<ItemOrder> first{line(1, "A", "", "W1"), line(1, "A", "", "W2"), line(2, "B", "", "W1")};
    ASSERT_EQ(ItemOrderLDAO::saveListSync(first, std::nullopt), "");
    EXPECT_EQ(keys(must(ItemOrderLDAO::getListSync())), "A//W1 A//W2 B//W1 ");

    // Item id 0 adds, whatever the lines say.
    std::vector<ItemOrder> more{line(1, "A", "red", "W1")};
    ASSERT_EQ(ItemOrderLDAO::saveListSync(more, 0), "");
    EXPECT_EQ(keys(must(ItemOrderLDAO::getListSync())), "A//W1 A//W2 A/red/W1 B//W1 ");

    std::vector<ItemOrder> replaced{line(1, "A", "", "W3")};
    // All three lines of item 1 go, the red one included, because the replacement is by item and
    // not by colour or warehouse. Item 2 is untouched.
    ASSERT_EQ(ItemOrderLDAO::saveListSync(replaced, 1), "");
    EXPECT_EQ(keys(must(ItemOrderLDAO::getListSync())), "A//W3 B//W1 ");

    // No new lines: the item's lines are just gone.
    std::vector<ItemOrder> none;
    ASSERT_EQ(ItemOrderLDAO::saveListSync(none, 2), "");
    EXPECT_EQ(keys(must(ItemOrderLDAO::getListSync())), "A//W3 ");

    ASSERT_EQ(ItemOrderLDAO::deleteAllSync(), "");
    EXPECT_TRUE(must(ItemOrderLDAO::getListSync()).empty());
}

// Replacing is a delete followed by inserts, and both must stand or fall together. Each trigger
// breaks one of the two steps.
TEST_F(ItemOrderLDAOTest, AFailingReplacementKeepsTheOldLines) {
    std::vector<ItemOrder> first{line(1, "A", "", "W1"), line(2, "B", "", "W1")};
    ASSERT_EQ(ItemOrderLDAO::saveListSync(first, std::nullopt), "");

    // A new line refused halfway: the item's old lines are not lost either.
    ASSERT_EQ(localSql("CREATE TRIGGER refuse_line BEFORE INSERT ON [ItemOrder] WHEN NEW.[warehouseCode] = 'BAD' "
                       "BEGIN SELECT RAISE(ABORT, 'line refused'); END"),
              "");
    std::vector<ItemOrder> bad{line(1, "A", "", "W2"), line(1, "A", "", "BAD")};
    EXPECT_NE(ItemOrderLDAO::saveListSync(bad, 1).find("line refused"), std::string::npos);
    EXPECT_EQ(keys(must(ItemOrderLDAO::getListSync())), "A//W1 B//W1 ");

    // The delete refused: nothing is stored.
    ASSERT_EQ(localSql("CREATE TRIGGER keep_lines BEFORE DELETE ON [ItemOrder] "
                       "BEGIN SELECT RAISE(ABORT, 'lines kept'); END"),
              "");
    // W9 would pass the first trigger, which is still active, so its absence afterwards is due to
    // the refused delete alone.
    std::vector<ItemOrder> good{line(1, "A", "", "W9")};
    EXPECT_NE(ItemOrderLDAO::saveListSync(good, 1).find("lines kept"), std::string::npos);
    EXPECT_NE(ItemOrderLDAO::deleteAllSync().find("lines kept"), std::string::npos);
    EXPECT_EQ(keys(must(ItemOrderLDAO::getListSync())), "A//W1 B//W1 ");
}

// Reading a line by id fits its per-size lists to the item's size grid, depending on the SIZE
// option. The same stored line is read with the option off and then on, so the lists emptied in
// the first read must still be whole in the store.
TEST_F(ItemOrderLDAOTest, OneLineIsReadSizedAndSavedAsItIs) {
    SizeGrid grid;
    grid.sizeGridId = "SML";
    grid.sizes = {"S", "M", "L"};
    grid.sysUId = "uid-grid";
    ASSERT_EQ(SizeGridLDAO::justSaveSync(grid), "");
    // The grid is reached through the item, so the item must carry the grid's id for the three
    // sizes to be found.
    const int64_t shirt = orderItem("SHIRT", 1, 0, "SML");

    ItemOrder l = line(shirt, "SHIRT", "", "W1");
    l.customerBOqtys = {1, 2, 3, 4, 5};
    l.supplierBOqtys = {1};
    l.orderQtys = {7, 8};
    l.stockMins = {1, 2, 3, 4, 5};
    ASSERT_EQ(ItemOrderLDAO::saveSync(l), "");
    ASSERT_GE(l.id, 1);
    // An unknown id is an empty value and not an error, which is why must() is applied first and
    // the optional tested after it.
    EXPECT_FALSE(must(ItemOrderLDAO::getSync(l.id + 100)));

    // Option off: no per-size back orders or order quantities.
    ItemOrder off = must(ItemOrderLDAO::getSync(l.id)).value();
    EXPECT_TRUE(off.customerBOqtys.empty());
    EXPECT_TRUE(off.supplierBOqtys.empty());
    EXPECT_TRUE(off.orderQtys.empty());
    EXPECT_EQ(off.stockMins.size(), 5u);  // the other lists stay as stored

    // With three sizes in the grid, longer lists are cut and shorter ones filled with zeros: {1,
    // 2, 3, 4, 5} becomes {1, 2, 3}, {1} becomes {1, 0, 0} and {7, 8} becomes {7, 8, 0}.
    ASSERT_EQ(Use::save("SIZE", true), "");
    ItemOrder on = must(ItemOrderLDAO::getSync(l.id)).value();
    EXPECT_EQ(on.customerBOqtys, (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(on.supplierBOqtys, (std::vector<double>{1, 0, 0}));
    EXPECT_EQ(on.orderQtys, (std::vector<double>{7, 8, 0}));
    EXPECT_EQ(on.stockMins.size(), 5u);

    // The screens change the order quantity and save the line back.
    on.orderQty = 12;
    ASSERT_EQ(ItemOrderLDAO::saveSync(on), "");
    EXPECT_EQ(must(ItemOrderLDAO::getSync(l.id))->orderQty, 12);
    // The line still has its id, so the save replaced it and added no second one.
    EXPECT_EQ(must(ItemOrderLDAO::getListSync()).size(), 1u);
}

TEST_F(ItemOrderLDAOTest, TheLinesOfAnItemByColourThenWarehouse) {
    std::vector<ItemOrder> lines{line(1, "A", "red", "W2"), line(1, "A", "blue", "W1"), line(1, "A", "red", "W1"),
                                 line(2, "B", "red", "W1")};
    ASSERT_EQ(ItemOrderLDAO::saveListSync(lines, std::nullopt), "");
    // An empty colour means no condition on the colour. The W2 red line was saved first but comes
    // last, after blue and after the red line in W1.
    EXPECT_EQ(keys(must(ItemOrderLDAO::getListByItemSync(1, ""))), "A/blue/W1 A/red/W1 A/red/W2 ");
    EXPECT_EQ(keys(must(ItemOrderLDAO::getListByItemSync(1, "red"))), "A/red/W1 A/red/W2 ");
    EXPECT_TRUE(must(ItemOrderLDAO::getListByItemSync(3, "")).empty());
}

TEST_F(ItemOrderLDAOTest, TheOrderListHoldsOnlyTheLinesToOrderThatPassEveryCondition) {
    // Every line gets item id 1, as the order list selects and sorts by the item code and the
    // other fields set here.
    auto make = [](const std::string& itemId, const std::string& warehouse, const std::string& family,
                   const std::string& supplier, std::vector<std::string> analytics, double toOrder,
                   bool isRowToOrder = true) {
        ItemOrder l = line(1, itemId, "", warehouse, isRowToOrder);
        l.familyCode = family;
        l.supplierThirdPartyId = supplier;
        l.analyticsIds = std::move(analytics);
        l.toOrderQty = toOrder;
        return l;
    };
    // Each line differs from its neighbours in what a condition looks at: B has nothing to order,
    // D is a line to order with a warehouse of its own and no supplier, and E has the code XX,
    // which a search for X must not find.
    std::vector<ItemOrder> lines{
        make("A", "", "F1", "S1", {"X", "Y"}, 3),
        make("A", "W1", "F1", "S1", {"X", "Y"}, 3, false),  // a warehouse line of A's sum
        make("B", "", "F2", "S2", {"X"}, 0),
        make("C", "", "F1", "S2", {"Y"}, 1),
        make("D", "W2", "F3", "", {"X", "Y", "Z"}, 5),
        make("E", "", "F2", "S1", {"XX"}, 2),
    };
    ASSERT_EQ(ItemOrderLDAO::saveListSync(lines, std::nullopt), "");

    // Values inside one condition are alternatives for families and suppliers, but analytics codes
    // must all be present. Family F2 gives B and E, and asking for quantities to order as well
    // drops B, whose quantity is 0. The page is cut from the sorted result: skipping A and taking
    // two gives B and C.
    const struct {
        const char* why;
        ItemOrderQuery query;
        const char* expected;
    } cases[] = {
        {"all: the sum, never its warehouse line too", {}, "A// B// C// D//W2 E// "},
        {"code range, bounds included", {.itemIdFrom = "B", .itemIdTo = "D"}, "B// C// D//W2 "},
        {"from only", {.itemIdFrom = "D"}, "D//W2 E// "},
        {"families", {.familyCodes = {"F1", "F3"}}, "A// C// D//W2 "},
        {"suppliers", {.supplierThirdPartyIds = {"S2"}}, "B// C// "},
        {"one analytics code, empty entries dropped", {.analyticsIds = {"X", "", "", ""}}, "A// B// D//W2 "},
        {"two codes: both needed", {.analyticsIds = {"", "X", "Y"}}, "A// D//W2 "},
        {"only to order", {.onlyToOrder = true}, "A// C// D//W2 E// "},
        {"search in the warehouse", {.filter = "w2"}, "D//W2 "},
        {"a page", {.offset = 1, .count = 2}, "B// C// "},
        {"conditions together", {.familyCodes = {"F2"}, .onlyToOrder = true}, "E// "},
    };
    for (const auto& c : cases) EXPECT_EQ(keys(must(ItemOrderLDAO::getListOrderToSupplier(c.query))), c.expected) << c.why;
}

// The codes contain %, _ and |, which a text pattern or a joined list could take as special. So
// "5_" must not find "50", "x_y" must not find "xzy", and "a" must not find the element "a|b".
TEST_F(ItemOrderLDAOTest, AnAnalyticsCodeIsAWholeElementTakenLiterally) {
    auto make = [](const std::string& itemId, std::vector<std::string> analytics) {
        ItemOrder l = line(1, itemId, "", "");
        l.analyticsIds = std::move(analytics);
        return l;
    };
    // E holds an empty element before its code, which must not hide the code behind it.
    std::vector<ItemOrder> lines{make("A", {"5%"}), make("B", {"50"}), make("C", {"x_y", "a|b"}),
                                 make("D", {"xzy"}), make("E", {"", "5%"})};
    ASSERT_EQ(ItemOrderLDAOTest::saveList(lines), "");
    const struct {
        std::vector<std::string> codes;
        const char* expected;
    } cases[] = {
        {{"5%"}, "A// E// "}, {{"5_"}, ""}, {{"x_y"}, "C// "}, {{"a|b"}, "C// "}, {{"a"}, ""}, {{"5"}, ""},
        // Only the first four codes count.
        {{"5%", "5%", "5%", "5%", "absent"}, "A// E// "},
    };
    // In the last case a fifth code that no line has would empty the result if it counted.
    for (const auto& c : cases) {
        EXPECT_EQ(keys(must(ItemOrderLDAO::getListOrderToSupplier({.analyticsIds = c.codes}))), c.expected)
            << c.codes.front();
    }
}

// The list is built from the lines in memory, so nothing is saved here. B has no supplier and adds
// no empty entry, and the second S1 is ignored.
TEST_F(ItemOrderLDAOTest, TheSuppliersComeOnceInOrderOfFirstAppearance) {
    std::vector<ItemOrder> lines{line(1, "A", "", ""), line(2, "B", "", ""), line(3, "C", "", ""),
                                 line(4, "D", "", "")};
    lines[0].supplierThirdPartyId = "S1";
    lines[2].supplierThirdPartyId = "S2";
    lines[3].supplierThirdPartyId = "S1";
    EXPECT_EQ(ItemOrderLDAO::getSupplierList(lines), (std::vector<std::string>{"S1", "S2"}));
    EXPECT_TRUE(ItemOrderLDAO::getSupplierList({}).empty());
}

}  // namespace
}  // namespace neska
