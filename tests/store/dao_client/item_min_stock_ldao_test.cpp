/*
 * Checks how minimum stock entries are matched on import, listed and counted for export. Entries
 * are built in memory, saved as a batch and read back, and the later calls use the ids and values
 * that this read returned. Matching tries the server id first and then the key of item, warehouse
 * and colour, with different rules for deleted entries on either side. The lists are compared as
 * one string of keys, so a wrong order fails as surely as a wrong entry.
 */
#include "store/dao_client/item_min_stock_ldao.h"

#include "support/folder_test.h"
#include "support/must.h"

namespace neska {
namespace {

using test::must;

class ItemMinStockLDAOTest : public test::FolderTest {
protected:
    // The sysUId is put together from the key and the server id, for example "uid-BOXAred10". Two
    // entries with the same key but different server ids therefore differ in sysUId, unless a test
    // sets it by hand.
    static ItemMinStock minStock(const std::string& itemId, const std::string& warehouse, const std::string& color,
                                 int64_t externalIntId = 0, double minQty = 1) {
        ItemMinStock m;
        m.itemId = itemId;
        m.warehouseCode = warehouse;
        m.colorId = color;
        m.minQty = minQty;
        m.externalIntId = externalIntId;
        m.sysUId = "uid-" + itemId + warehouse + color + std::to_string(externalIntId);
        return m;
    }
    // Returns the whole table as read back, not the entries passed in, so the ids are filled and
    // the order is that of the list query.
    static std::vector<ItemMinStock> stored(std::vector<ItemMinStock> entries) {
        EXPECT_EQ(ItemMinStockLDAO::justSaveAllSync(entries), "");
        return must(ItemMinStockLDAO::getListFilter(0, {}));
    }
    // Writes item, colour and warehouse in the order in which the lists are sorted, not in the
    // argument order of minStock(). An empty colour leaves two slashes together, as in "BOX//B ".
    static std::string keys(const std::vector<ItemMinStock>& entries) {
        std::string out;
        for (const ItemMinStock& m : entries) out += m.itemId + "/" + m.colorId + "/" + m.warehouseCode + " ";
        return out;
    }
};

TEST_F(ItemMinStockLDAOTest, TheImportFindsTheLocalEntryByServerIdThenByItemWarehouseAndColour) {
    std::vector<ItemMinStock> local = stored({minStock("BOX", "A", "red", 10), minStock("BOX", "B", "", 0)});
    ASSERT_EQ(local.size(), 2u);
    // Picks the entries by warehouse, so that this test does not depend on the order of the list.
    const int64_t boxRedA = local[0].warehouseCode == "A" ? local[0].id : local[1].id;
    const int64_t boxB = local[0].warehouseCode == "B" ? local[0].id : local[1].id;

    // A new server id with the key of a local entry updates that entry.
    ItemMinStock imported = minStock("BOX", "B", "", 55, 4);
    ASSERT_TRUE(must(ItemMinStockLDAO::getLocalObject(imported)));
    EXPECT_EQ(must(ItemMinStockLDAO::getLocalObject(imported))->id, boxB);

    // The server id wins over the key; held under another sysUId it is refused (logged) and the key decides.
    ItemMinStock byServerId = minStock("BOX", "B", "", 10);
    byServerId.sysUId = local[0].warehouseCode == "A" ? local[0].sysUId : local[1].sysUId;
    EXPECT_EQ(must(ItemMinStockLDAO::getLocalObject(byServerId))->id, boxRedA);
    byServerId.sysUId = "another";
    EXPECT_EQ(must(ItemMinStockLDAO::getLocalObject(byServerId))->id, boxB);
    EXPECT_NE(logText().find("ItemMinStockLDAO.getLocalObject: externalIntId 10 already exists with a different "
                             "sysUId:"),
              std::string::npos);

    // A deleted import is matched by server id alone.
    ItemMinStock deleted = minStock("BOX", "B", "", 56);
    deleted.deleted = true;
    EXPECT_FALSE(must(ItemMinStockLDAO::getLocalObject(deleted)));
    deleted.externalIntId = 10;
    EXPECT_EQ(must(ItemMinStockLDAO::getLocalObject(deleted))->id, boxRedA);

    // A deleted local entry is not matched by key.
    std::vector<ItemMinStock> all = must(ItemMinStockLDAO::getListFilter(0, {}));
    for (ItemMinStock& m : all) m.deleted = true;
    ASSERT_EQ(ItemMinStockLDAO::justSaveAllSync(all), "");
    EXPECT_FALSE(must(ItemMinStockLDAO::getLocalObject(imported)));
    // Deleted entries still count for the highest server id.
    EXPECT_EQ(must(ItemMinStockLDAO::getLastExternalIntId()), 10);
}

TEST_F(ItemMinStockLDAOTest, ListsAreByItemColourAndWarehouseAndItemCodesComeOnce) {
    // Saved out of order on purpose, with SHIRT differing once by colour and once by warehouse, so
    // each part of the sort key is needed.
    stored({minStock("SHIRT", "B", "red"), minStock("SHIRT", "A", "red"), minStock("BOX", "B", ""),
            minStock("SHIRT", "A", "blue"), minStock("GONE", "A", "")});
    std::vector<ItemMinStock> all = must(ItemMinStockLDAO::getListFilter(0, {}));
    EXPECT_EQ(keys(all), "BOX//B GONE//A SHIRT/blue/A SHIRT/red/A SHIRT/red/B ");
    // Takes two entries after skipping one. SHIRT has blue/A, red/A and red/B in that order, so
    // the blue one is skipped. A first argument of 0, as above, sets no limit.
    EXPECT_EQ(keys(must(ItemMinStockLDAO::getListFilter(2, {{"itemId", "SHIRT"}}, 1))), "SHIRT/red/A SHIRT/red/B ");
    EXPECT_EQ(must(ItemMinStockLDAO::getCountFilter({{"itemId", "SHIRT"}})), 3);
    EXPECT_EQ(must(ItemMinStockLDAO::countAll()), 5);

    ItemMinStock gone = all[1];
    gone.deleted = true;
    std::vector<ItemMinStock> one{gone};
    ASSERT_EQ(ItemMinStockLDAO::justSaveAllSync(one), "");
    gone = one[0];  // the copy saved: the one before it was read before that save
    // Sorted here because only the set of codes is checked. The three SHIRT entries give one code,
    // and GONE drops out because its only entry is deleted.
    std::vector<std::string> codes = must(ItemMinStockLDAO::getListItemIdInMinStocksSync());
    std::sort(codes.begin(), codes.end());
    EXPECT_EQ(codes, (std::vector<std::string>{"BOX", "SHIRT"}));

    // Waiting for export: only the entries marked and not deleted.
    EXPECT_EQ(must(ItemMinStockLDAO::countToSynchronize()), 0);
    ItemMinStock marked = all[0];
    marked.isToSynchronize = true;
    gone.isToSynchronize = true;
    // Both are marked for export but one is deleted, so the count of 1 shows that the mark alone
    // is not enough.
    std::vector<ItemMinStock> two{marked, gone};
    ASSERT_EQ(ItemMinStockLDAO::justSaveAllSync(two), "");
    EXPECT_EQ(must(ItemMinStockLDAO::countToSynchronize()), 1);
    EXPECT_EQ(keys(must(ItemMinStockLDAO::getToSynchronize())), "BOX//B ");
}

}  // namespace
}  // namespace neska
