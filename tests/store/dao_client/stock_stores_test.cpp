/*
 * Checks stock data access against a real folder store: what a save gives back, which records the
 * sums and matches count, and what moves do to stored positions. Most tests build records with the
 * fixture's helpers, store them, then ask the data access or the engine's own sum and compare with
 * literal numbers. The helper that saves works on copies, so local ids have to be read back by
 * key. Record counts such as 3 or 1 are absolute and hold only while a test starts with no
 * positions in its folder.
 */
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "base/services/folder_hooks.h"
#include "base/services/log_service.h"
#include "base/services/session_service.h"
#include "base/tools/result.h"
#include "logic/services/use.h"
#include "model/om_api/doc.h"
#include "model/om_api/doc_row.h"
#include "model/om_api/inventory.h"
#include "model/om_api/item.h"
#include "model/om_api/item_component.h"
#include "model/om_api/item_min_stock.h"
#include "store/dao_client/inventory_ldao.h"
#include "store/dao_client/item_component_ldao.h"
#include "store/dao_client/item_min_stock_ldao.h"
#include "store/dao_sqlite/inventory_sdao.h"
#include "store/objectdb_dao/collection_descriptor.h"
#include "store/objectdb_dao/inventory_idao.h"
#include "store/services/sqlite_service.h"
#include "store/services/store/sync_and_store_service.h"
#include "store/services/store_faults.h"
#include "support/folder_test.h"
#include "support/must.h"

namespace neska {
namespace {

using test::must;

// The stock positions, minimum stocks and item components on the engine of the run, through
// their data access (and, for the stock sums, the store operation of the engine itself).
class StockStoresTest : public test::FolderTest {
protected:
    // Builds a position in memory without saving it. The sysUId is put together from the four key
    // parts, so equal keys get equal ids and different keys in these tests get different ones: BOX
    // without colour or batch in A gives "uid-BOX--A-". The local id stays at its default until a
    // save.
    static Inventory position(const std::string& itemId, const std::string& colorId, const std::string& warehouse,
                              const std::string& batch, double qty, bool deleted = false) {
        Inventory p;
        p.itemId = itemId;
        p.colorId = colorId;
        p.warehouseCode = warehouse;
        p.batchSerialNumber = batch;
        p.stockQty = qty;
        p.deleted = deleted;
        p.sysUId = "uid-" + itemId + "-" + colorId + "-" + warehouse + "-" + batch;
        return p;
    }
    // Takes the list by value, so whatever a save writes into a record, its local id included, is
    // lost to the caller; use stored() to get it. A failed ASSERT leaves only this helper, and the
    // test goes on after it.
    static void store(std::vector<Inventory> positions) {
        for (Inventory& p : positions) ASSERT_EQ(InventoryLDAO::justSaveSync(p), "") << p.sysUId;
    }
    // Looks a position up by item, colour, warehouse and batch; the quantity 0 only fills the
    // probe and plays no part in the match. Deleted positions are found too, which several tests
    // rely on. If nothing is found the failure is recorded and a default Inventory comes back, so
    // the checks that follow still run, on empty values.
    static Inventory stored(const std::string& itemId, const std::string& colorId, const std::string& warehouse,
                            const std::string& batch = "") {
        std::optional<Inventory> found = must(InventoryLDAO::getLocalObject(position(itemId, colorId, warehouse, batch, 0)));
        EXPECT_TRUE(found) << itemId << "/" << colorId << "/" << warehouse << "/" << batch;
        return found.value_or(Inventory{});
    }
    // The sum of one item, colour and warehouse as the engine's own store answers it.
    double storeSum(const std::string& itemId, const std::string& colorId, const std::string& warehouse) const {
        // Goes below InventoryLDAO to the store class of the engine in use, so a wrong sum can be
        // placed in the store or in the data access above it.
        return onObjectDb() ? must(InventoryIDAO().getStockQuantitySum(itemId, colorId, warehouse))
                            : must(InventorySDAO().getStockQuantitySum(itemId, colorId, warehouse));
    }
    // The stock method decides how rows and moves treat the item: the tests use 1 for plain stock,
    // 2 for an item whose stock is not managed and 3 for items kept by batch.
    static Item item(const std::string& itemId, int64_t stockMethod = 1) {
        Item it;
        it.itemId = itemId;
        it.stockMethod = stockMethod;
        return it;
    }
};

// --- The collections ---

TEST_F(StockStoresTest, TheStockCollectionsHoldTheirPropertiesInNameOrderAndTheirOwnIndexes) {
    const std::vector<std::string> common{"customs",
                                          "deleted",
                                          "externalIntId",
                                          "isToSynchronize",
                                          "options",
                                          "synchronizeError",
                                          "sysCreationDateTime",
                                          "sysCreationUserId",
                                          "sysModificationDateTime",
                                          "sysModificationUserId",
                                          "sysUId"};
    // The own properties may stand in any order, as the test sorts the names, but the indexes are
    // compared by position and have to follow the order of the descriptor. The order of the key
    // parts differs too: Inventory puts the colour before the warehouse, ItemMinStock after it.
    const struct {
        const char* collection;
        std::vector<std::pair<std::string, StoredKind>> own;
        // Each index by name, with its hashed components.
        std::vector<std::pair<std::string, std::vector<bool>>> indexes;
    } cases[] = {
        {"Inventory",
         {{"batchSerialNumber", StoredKind::Text},
          {"colorId", StoredKind::Text},
          {"itemId", StoredKind::Text},
          {"stockQty", StoredKind::Double},
          {"stockQtys", StoredKind::ListDouble},
          {"warehouseCode", StoredKind::Text}},
         {{"externalIntId", {false}},
          {"isToSynchronize", {false}},
          {"sysUId", {true}},
          {"itemId_colorId_warehouseCode", {true, true, true}}}},
        {"ItemMinStock",
         {{"colorId", StoredKind::Text},
          {"itemId", StoredKind::Text},
          {"maxQty", StoredKind::Double},
          {"maxQtys", StoredKind::ListDouble},
          {"minQty", StoredKind::Double},
          {"minQtys", StoredKind::ListDouble},
          {"warehouseCode", StoredKind::Text}},
         {{"externalIntId", {false}},
          {"isToSynchronize", {false}},
          {"sysUId", {true}},
          {"itemId_warehouseCode_colorId", {true, true, true}}}},
        {"ItemComponent",
         {{"comment", StoredKind::OptText},
          {"componentColorId", StoredKind::Text},
          {"componentItemId", StoredKind::Text},
          {"componentTypeCode", StoredKind::Text},
          {"itemColorId", StoredKind::Text},
          {"itemId", StoredKind::Text},
          {"level", StoredKind::Int},
          {"order", StoredKind::Int},
          {"qty", StoredKind::Double},
          {"qtys", StoredKind::ListDouble}},
         {{"externalIntId", {false}},
          {"isToSynchronize", {false}},
          {"sysUId", {true}},
          {"itemId", {true}},
          {"componentItemId", {true}}}},
    };
    for (const auto& c : cases) {
        const CollectionDescriptor* d = nullptr;
        // The pointer stays null when no collection has the name; the ASSERT below then ends the
        // test before it is dereferenced.
        for (const auto& one : companyCollections())
            if (one->name == c.collection) d = one.get();
        ASSERT_TRUE(d) << c.collection;
        std::vector<std::string> names;
        for (const auto& [name, kind] : c.own) names.push_back(name);
        names.insert(names.end(), common.begin(), common.end());
        // Own and common names are merged into one sorted list, and a property's number is its
        // place in it. For Inventory that is 6 + 11 = 17 names, starting batchSerialNumber 0,
        // colorId 1, customs 2. A new property therefore shifts the numbers of all names sorting
        // after it.
        std::sort(names.begin(), names.end());
        // An ASSERT, because the loop below indexes the descriptor's properties by the expected
        // count.
        ASSERT_EQ(d->properties.size(), names.size()) << c.collection;
        for (size_t i = 0; i < names.size(); ++i) {
            EXPECT_EQ(d->properties[i].name, names[i]) << c.collection << " #" << i;
            EXPECT_EQ(d->number(names[i]), static_cast<int>(i)) << c.collection << " " << names[i];
        }
        for (const auto& [name, kind] : c.own)
            EXPECT_EQ(d->properties[static_cast<size_t>(d->number(name))].kind, kind) << c.collection << " " << name;
        ASSERT_EQ(d->indexes.size(), c.indexes.size()) << c.collection;
        for (size_t i = 0; i < c.indexes.size(); ++i) {
            EXPECT_EQ(d->indexes[i].name, c.indexes[i].first) << c.collection;
            std::vector<bool> hashed;
            for (const IndexComponent& comp : d->indexes[i].components) hashed.push_back(comp.hashed);
            EXPECT_EQ(hashed, c.indexes[i].second) << c.collection << " " << c.indexes[i].first;
        }
    }
    // The folder has its collections but no position yet, so a count on an empty one answers 0 and
    // not an error.
    EXPECT_EQ(must(InventoryLDAO::countAll()), 0);
}

// The values are picked so that a narrower type would change them: 0.1 and 1234567.89 differ once
// they pass through a 32-bit float, so plain equality is the right check here, without a
// tolerance.
TEST_F(StockStoresTest, QuantitiesKeepTheirPrecisionAndSmallCodesTheirWidth) {
    ItemMinStock m;
    m.itemId = "BOX";
    m.warehouseCode = "A";
    m.minQty = 0.1;
    m.maxQty = 1234567.89;
    m.minQtys = {1.5, 0.1};
    m.sysUId = "uid-min";
    ASSERT_EQ(ItemMinStockLDAO::justSaveSync(m), "");
    ItemMinStock readMin = must(ItemMinStockLDAO::getListFilter(0, {})).at(0);
    EXPECT_EQ(readMin.minQty, 0.1);
    EXPECT_EQ(readMin.maxQty, 1234567.89);
    EXPECT_EQ(readMin.minQtys.at(1), 0.1);

    const struct {
        int64_t level;
        int64_t order;
        const char* comment;
    } cases[] = {{0, 1, ""}, {255, -2147483648LL, "two boxes"}, {300, 3000000000LL, "one"}};
    for (const auto& c : cases) {
        ItemComponent line;
        line.itemId = "KIT";
        line.level = c.level;
        line.order = c.order;
        line.comment = c.comment;
        // 2^24 + 1, the first whole number a 32-bit float cannot hold; it would come back as
        // 16777216.
        line.qty = 16777217;
        line.qtys = {0.1};
        // The levels differ in each case, so each line gets its own sysUId and is read back by it.
        line.sysUId = "uid-kit-" + std::to_string(c.level);
        ASSERT_EQ(ItemComponentLDAO::justSaveSync(line), "");
        ItemComponent back = must(ItemComponentLDAO::getBySysUIdSync(line.sysUId)).value_or(ItemComponent{});
        EXPECT_EQ(back.level, c.level);
        EXPECT_EQ(back.order, c.order);
        // An absent comment would read as "(none)" here and fail, which keeps an empty text apart
        // from no text.
        EXPECT_EQ(back.comment.value_or("(none)"), c.comment) << c.level;
        EXPECT_EQ(back.qty, 16777217);
        EXPECT_EQ(back.qtys.at(0), 0.1);
    }

    store({position("BOX", "", "A", "", 0.1)});
    EXPECT_EQ(stored("BOX", "", "A").stockQty, 0.1);

    // The store hands a position out as stored, its per-size list at least the folder's count of
    // sizes long as on SQLite: never cut to it (sizing it to the item is the data access's work).
    const int64_t sizes = FolderHooks::count("SIZE");
    Inventory wide = position("SHIRT", "", "A", "", 3);
    // Three entries more than the folder has sizes, so that any cutting to the count would show in
    // the length read back.
    wide.stockQtys.assign(static_cast<size_t>(sizes + 3), 1.0);
    Inventory narrow = position("SHIRT", "", "B", "", 3);
    narrow.stockQtys = {1.5, 0.1};
    store({wide, narrow});
    EXPECT_EQ(stored("SHIRT", "", "A").stockQtys.size(), static_cast<size_t>(sizes + 3));
    // The same record read by local id, as the lookup by key and the lookup by id must both leave
    // the list at full length.
    EXPECT_EQ(must(InventoryLDAO::getSync(stored("SHIRT", "", "A").id))->stockQtys.size(), static_cast<size_t>(sizes + 3));
    std::vector<double> read = stored("SHIRT", "", "B").stockQtys;
    ASSERT_GE(read.size(), 2u);
    // The two stored values are filled up to the count of sizes; with a count below 2 the list
    // keeps its two values. The stored values stay at the front in either case.
    EXPECT_EQ(read.size(), std::max<size_t>(2, static_cast<size_t>(sizes)));
    EXPECT_EQ(read[0], 1.5);
    EXPECT_EQ(read[1], 0.1);
}

// --- Stock ---

TEST_F(StockStoresTest, ADeletedPositionCountsInNoStockSumAndTakesNoMove) {
    ASSERT_EQ(Use::save("LOTSER", true), "");
    store({position("WINE", "", "A", "L1", 5), position("WINE", "", "A", "L2", 7, true),
           position("WINE", "", "B", "L1", 3), position("GONE", "", "A", "", 9, true)});
    // WINE in A holds 5 and a deleted 7, so its sum is 5. A warehouse without positions, an item
    // with only a deleted one and an unknown item all answer 0, without an error.
    const struct {
        const char* itemId;
        const char* warehouse;
        double sum;
    } sums[] = {{"WINE", "A", 5}, {"WINE", "B", 3}, {"WINE", "C", 0}, {"GONE", "A", 0}, {"NONE", "A", 0}};
    // Three routes have to agree on each sum: the engine's store, the filtered stock and the total
    // for a document row.
    for (const auto& s : sums) {
        EXPECT_EQ(storeSum(s.itemId, "", s.warehouse), s.sum) << s.itemId << " " << s.warehouse;
        EXPECT_EQ(must(InventoryLDAO::itemStock(s.itemId, "", {s.warehouse})), s.sum) << s.itemId << " " << s.warehouse;
        DocRow row;
        row.itemId = s.itemId;
        EXPECT_EQ(must(InventoryLDAO::getTotalStock(row, s.warehouse, item(s.itemId, 3))).stockQty, s.sum)
            << s.itemId << " " << s.warehouse;
    }
    DocRow row;
    row.itemId = "WINE";
    // The lookup by key still returns the deleted position, yet its quantity is answered as 0. Its
    // id is kept to show below that the move reuses this record.
    Inventory deleted = stored("WINE", "", "A", "L2");
    EXPECT_TRUE(deleted.deleted);
    EXPECT_EQ(must(InventoryLDAO::getStockQuantitySync(deleted, row)), 0);
    EXPECT_EQ(must(InventoryLDAO::getListItemIdInInventorySync()), std::vector<std::string>{"WINE"});

    // A move on the deleted position takes it up from nothing: its old 7 never count again, and
    // the key keeps its one record.
    const int64_t before = must(InventoryLDAO::countAll());
    // Coefficient 1 times quantity 2 is added to 0, not to the old 7, so the position ends at 2
    // and the warehouse at 5 + 2 = 7. Had the old quantity counted, they would be 9 and 14.
    ASSERT_EQ(InventoryLDAO::update("L2", 1, "", item("WINE", 3), {}, "A", 2), "");
    Inventory revived = stored("WINE", "", "A", "L2");
    EXPECT_EQ(revived.id, deleted.id);
    EXPECT_FALSE(revived.deleted);
    EXPECT_EQ(revived.stockQty, 2);
    EXPECT_EQ(storeSum("WINE", "", "A"), 7);
    EXPECT_EQ(must(InventoryLDAO::countAll()), before);
    // The two blanks after WINE enclose the empty colour, so the text depends on each key part
    // being written even when empty.
    EXPECT_NE(logText().find("Update stock A WINE  L2 2 -> 2.00"), std::string::npos);
}

TEST_F(StockStoresTest, AnItemIsListedOncePerStockWhateverItsPositions) {
    EXPECT_TRUE(must(InventoryLDAO::getListItemIdInInventorySync()).empty());
    store({position("SHIRT", "red", "A", "", 1), position("BOX", "", "A", "", 1), position("SHIRT", "blue", "A", "", 1),
           position("SHIRT", "red", "B", "", 1), position("GONE", "", "A", "", 1, true)});
    // SHIRT has three live positions in two colours and two warehouses but is listed once, and
    // GONE has only a deleted one. Sorting first keeps the check free of the order in which the
    // store lists the items.
    std::vector<std::string> items = must(InventoryLDAO::getListItemIdInInventorySync());
    std::sort(items.begin(), items.end());
    EXPECT_EQ(items, (std::vector<std::string>{"BOX", "SHIRT"}));
}

TEST_F(StockStoresTest, TheStockTableOfOneWarehouseAndColourListsItsBatchesDescending) {
    ASSERT_EQ(Use::save("LOTSER", true), "");
    ASSERT_EQ(Use::save("COLOR", true), "");
    // Batches sort as text, not as numbers: descending gives L9, L2, L10, since "2" comes after
    // "1" whatever follows. The deleted L1 and the position of BEER must not appear.
    store({position("WINE", "red", "A", "L10", 1), position("WINE", "red", "A", "L2", 2),
           position("WINE", "red", "A", "L9", 3), position("WINE", "red", "A", "L1", 4, true),
           position("WINE", "", "A", "L5", 5), position("WINE", "red", "B", "L3", 6), position("BEER", "red", "A", "L7", 8)});
    Item wine = item("WINE", 3);
    wine.colorGridId = "G";
    wine.colorList = "red-Red";
    // The first line holds the headings. Below it the empty colour comes before red and warehouse
    // A before B; the descending batch order applies only inside one such pair, which is why L3 of
    // B stands last.
    const std::vector<std::vector<std::string>> expected{{"Color", "Batch nr", "Warehouse", "Quantity"},
                                                         {"", "L5", "A", "5"},
                                                         {"red", "L9", "A", "3"},
                                                         {"red", "L2", "A", "2"},
                                                         {"red", "L10", "A", "1"},
                                                         {"red", "L3", "B", "6"}};
    EXPECT_EQ(must(InventoryLDAO::getItemStock(wine)), expected);
}

TEST_F(StockStoresTest, TheFilteredStockTakesAnEmptyColourAsEveryColourAndAnyOfTheWarehouses) {
    // Each quantity is a power of two, so a total tells exactly which positions went into it. The
    // deleted one would add 16 and the other item 32.
    store({position("SHIRT", "red", "A", "", 1), position("SHIRT", "blue", "A", "", 2), position("SHIRT", "", "B", "", 4),
           position("SHIRT", "red", "C", "", 8), position("SHIRT", "red", "B", "", 16, true),
           position("BOX", "red", "A", "", 32)});
    const struct {
        const char* colorId;
        std::vector<std::string> warehouses;
        double total;
    } cases[] = {
        {"", {}, 15},       {"", {"A", "B"}, 7}, {"red", {"A", "B"}, 1}, {"red", {}, 9},
        {"", {"B"}, 4},     {"", {"Z"}, 0},      {"Red", {}, 0},         {"blue", {"C", "A"}, 2},
    };
    for (const auto& c : cases) {
        std::string why = std::string(c.colorId) + " in";
        for (const std::string& w : c.warehouses) why += " " + w;
        EXPECT_EQ(must(InventoryLDAO::itemStock("SHIRT", c.colorId, c.warehouses)), c.total) << why;
    }
}

TEST_F(StockStoresTest, TheImportMatchFindsADeletedPositionOfTheSameNumberButNoOtherNumber) {
    store({position("WINE", "red", "A", "L1", 5, true), position("WINE", "red", "A", "L2", 7)});
    const int64_t l1 = stored("WINE", "red", "A", "L1").id;
    const int64_t l2 = stored("WINE", "red", "A", "L2").id;
    const struct {
        const char* colorId;
        const char* warehouse;
        const char* batch;
        // An empty colour or batch is matched literally here, unlike in the filtered stock, where
        // an empty colour stands for every colour. Letter case counts in colour and batch.
        int64_t id;  // 0: none
    } cases[] = {{"red", "A", "L1", l1}, {"red", "A", "L2", l2}, {"red", "A", "L3", 0}, {"red", "A", "", 0},
                 {"", "A", "L1", 0},     {"red", "B", "L1", 0},  {"Red", "A", "L1", 0}, {"red", "A", "l1", 0}};
    for (const auto& c : cases) {
        Inventory imported = position("WINE", c.colorId, c.warehouse, c.batch, 1);
        // No stored position was given this server id, so it cannot be what finds the record.
        imported.externalIntId = 99;
        std::optional<Inventory> found = must(InventoryLDAO::getLocalObject(imported));
        EXPECT_EQ(found ? found->id : 0, c.id) << c.colorId << "/" << c.warehouse << "/" << c.batch;
    }
}

TEST_F(StockStoresTest, TheRowsOfADocumentMoveTheirStockTogetherOrNotAtAll) {
    const std::vector<Item> items{item("BOX"), item("SERVICE", 2)};
    Doc transfer;
    transfer.journalType = "KT";
    auto rowOf = [](const char* itemId, double qty, const char* from, const char* to) {
        DocRow r;
        r.itemId = itemId;
        r.qty = qty;
        r.warehouseCode = from;
        r.warehouseCodeTo = to;
        return r;
    };
    // Each managed row takes its quantity from the first warehouse and adds it to the second: A
    // gets -5, B gets 5 - 1 = 4, C gets 1. Stock may go below zero, and the third row draws on
    // what the first one brought to B.
    std::vector<DocRow> rows{rowOf("BOX", 5, "A", "B"), rowOf("SERVICE", 3, "A", "B"), rowOf("BOX", 1, "B", "C")};
    ASSERT_EQ(InventoryLDAO::addRowsStock(transfer, rows, items), "");
    EXPECT_EQ(stored("BOX", "", "A").stockQty, -5);
    EXPECT_EQ(stored("BOX", "", "B").stockQty, 4);
    EXPECT_EQ(stored("BOX", "", "C").stockQty, 1);
    EXPECT_EQ(rows[1].warehouseCode, "");  // stock not managed: the row loses its warehouses
    // One position each for A, B and C; the SERVICE row made none.
    EXPECT_EQ(must(InventoryLDAO::countAll()), 3);

    // A row whose new position the store refuses: none of the document's rows stays.
    StoreFaults::failPuts("Inventory", "warehouse closed", StoreFaults::Put::insert, [](const BaseConvert& record) {
        return static_cast<const Inventory&>(record).warehouseCode == "Z";
    });
    std::vector<DocRow> refused{rowOf("BOX", 2, "A", "B"), rowOf("BOX", 1, "C", "Z")};
    // Had part of the work stayed, A would read -7, B 6 or C 0. The checks below expect the
    // quantities from before the call and no fourth position.
    EXPECT_NE(InventoryLDAO::addRowsStock(transfer, refused, items), "");
    EXPECT_EQ(stored("BOX", "", "A").stockQty, -5);
    EXPECT_EQ(stored("BOX", "", "B").stockQty, 4);
    EXPECT_EQ(stored("BOX", "", "C").stockQty, 1);
    EXPECT_EQ(must(InventoryLDAO::countAll()), 3);
}

// Two workers, each with its own connections and object database, moving one position: the read
// and the write of each move are one transaction, so every move counts.
TEST_F(StockStoresTest, TwoWorkersMovingOnePositionBothCount) {
    constexpr int kMoves = 50;
    std::atomic<int> ready{0};
    // Runs wholly on its own thread, from opening the connections to closing them. Errors go into
    // the caller's string, one per worker, and are checked after the join.
    auto worker = [&](int coefficient, std::string* failure) {
        LogService::logPath = logs.str() + "/";
        if ((*failure = openOnThisThread()) != "") return;
        // Each worker counts itself ready once its connections are open and then waits for the
        // other, so that the two series of moves overlap instead of running one after the other.
        ++ready;
        while (ready < 2) std::this_thread::yield();
        // Stops at the first failed move, so the message kept is that of the first failure.
        for (int i = 0; i < kMoves && failure->empty(); ++i)
            *failure = InventoryLDAO::update("", coefficient, "", item("BOX"), {}, "A", coefficient > 0 ? 2 : 1);
        closeOnThisThread();
    };
    std::string failureA, failureB;
    std::thread a(worker, 1, &failureA);
    std::thread b(worker, -1, &failureB);
    // The strings are read only after both joins, so no thread is still writing to them.
    a.join();
    b.join();
    EXPECT_EQ(failureA, "");
    EXPECT_EQ(failureB, "");
    // One worker adds 2 fifty times and the other takes 1 fifty times: 100 - 50 = 50, which equals
    // kMoves. A move written over a value read too early would leave another number.
    EXPECT_EQ(stored("BOX", "", "A").stockQty, kMoves);
    EXPECT_EQ(must(InventoryLDAO::countAll()), 1);  // neither worker made a second record of the key
}

// --- Minimum stocks ---

TEST_F(StockStoresTest, AMinimumStockIsMatchedByItsItemWarehouseAndColourExactly) {
    std::vector<ItemMinStock> entries;
    for (const auto& [warehouse, color, deleted] :
         {std::tuple<const char*, const char*, bool>{"A", "red", false}, {"A", "", false}, {"B", "red", true}}) {
        ItemMinStock m;
        m.itemId = "SHIRT";
        m.warehouseCode = warehouse;
        m.colorId = color;
        m.deleted = deleted;
        // Warehouse and colour are joined without a separator: A with red gives "uid-Ared", A
        // without colour gives "uid-A". The expected ids below are built the same way.
        m.sysUId = std::string("uid-") + warehouse + color;
        entries.push_back(m);
    }
    ASSERT_EQ(ItemMinStockLDAO::justSaveAllSync(entries), "");
    // A deleted minimum stock is not matched, unlike a deleted position: B with red finds nothing.
    // The empty colour finds only the entry without colour, letter case counts in item and colour,
    // and the last case swaps warehouse and colour to show that the two are not interchangeable.
    const struct {
        const char* itemId;
        const char* warehouse;
        const char* color;
        const char* found;  // the sysUId, "" for none
    } cases[] = {{"SHIRT", "A", "red", "uid-Ared"}, {"SHIRT", "A", "", "uid-A"}, {"SHIRT", "A", "Red", ""},
                 {"shirt", "A", "red", ""},         {"SHIRT", "B", "red", ""},   {"SHIRT", "red", "A", ""}};
    for (const auto& c : cases) {
        ItemMinStock imported;
        imported.itemId = c.itemId;
        imported.warehouseCode = c.warehouse;
        imported.colorId = c.color;
        std::optional<ItemMinStock> found = must(ItemMinStockLDAO::getLocalObject(imported));
        EXPECT_EQ(found ? found->sysUId : "", c.found) << c.itemId << "/" << c.warehouse << "/" << c.color;
    }
}

}  // namespace
}  // namespace neska
