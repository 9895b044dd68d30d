#include "store/dao_client/inventory_ldao.h"

#include <atomic>
#include <thread>

#include "base/services/session_service.h"
#include "logic/services/use.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/size_grid_ldao.h"
#include "store/services/store/sync_and_store_service.h"
#include "store/services/store_faults.h"
#include "support/folder_test.h"
#include "support/must.h"

namespace neska {
namespace {

using test::must;

class InventoryLDAOTest : public test::FolderTest {
protected:
    static Item stockItem(const std::string& itemId, int64_t stockMethod = 1, const std::string& sizeGridId = "") {
        Item item;
        item.itemId = itemId;
        item.stockMethod = stockMethod;
        item.sizeGridId = sizeGridId;
        item.sysUId = "uid-" + itemId;
        EXPECT_EQ(ItemLDAO::justSaveSync(item), "");
        return item;
    }
    static void sizeGrid(const std::string& id, std::vector<std::string> sizes) {
        SizeGrid grid;
        grid.sizeGridId = id;
        grid.sizes = std::move(sizes);
        grid.sysUId = "uid-grid-" + id;
        EXPECT_EQ(SizeGridLDAO::justSaveSync(grid), "");
    }
    static void journal(const std::string& id, const std::string& type) {
        Journal j;
        j.journalId = id;
        j.type = type;
        j.sysUId = "uid-jnl-" + id;
        EXPECT_EQ(JournalLDAO::justSaveSync(j), "");
    }
    static DocRow row(const std::string& itemId, double qty, const std::string& from, const std::string& to = "",
                      std::vector<double> qtys = {}) {
        DocRow r;
        r.itemId = itemId;
        r.qty = qty;
        r.qtys = std::move(qtys);
        r.warehouseCode = from;
        r.warehouseCodeTo = to;
        return r;
    }
    // A stored document of the journal with its stored rows.
    static Doc document(const std::string& journalId, std::vector<DocRow>& rows) {
        Doc doc;
        doc.docId = "D-" + journalId + std::to_string(++docs);
        doc.journalId = journalId;
        doc.sysUId = "uid-" + doc.docId;
        EXPECT_EQ(DocLDAO::justSaveSync(doc), "");
        int64_t order = 0;
        for (DocRow& r : rows) {
            r.doc_id = doc.id;
            r.rowOrder = ++order;
            r.docRowId = doc.docId + "-" + std::to_string(order);
            r.sysUId = "uid-" + r.docRowId;
            EXPECT_EQ(DocRowLDAO::justSaveSync(r), "");
        }
        return doc;
    }
    static Inventory position(const std::string& itemId, const std::string& warehouse, const std::string& batch = "",
                              const std::string& color = "") {
        return must(InventoryLDAO::getByItemColorWarehouseBatchSerial(itemId, color, warehouse, batch));
    }
    static double stock(const std::string& itemId, const std::string& warehouse, const std::string& batch = "") {
        return position(itemId, warehouse, batch).stockQty;
    }
    // A warehouse whose new positions the database refuses, to make a movement fail halfway.
    static void refuseNewPositionsIn(const std::string& warehouse) {
        StoreFaults::failPuts("Inventory", "warehouse closed", StoreFaults::Put::insert,
                              [warehouse](const BaseConvert& record) {
                                  return static_cast<const Inventory&>(record).warehouseCode == warehouse;
                              });
    }
    static inline int docs = 0;
};

TEST_F(InventoryLDAOTest, JournalTypesGiveTheirStockCoefficient) {
    const struct {
        const char* type;
        int coefficient;
    } cases[] = {{"CD", -1}, {"CI", -1}, {"SC", -1}, {"KT", -1}, {"CC", 1}, {"SD", 1}, {"SI", 1}, {"FD", 1},
                 {"KM", 1},  {"KI", 1},  {"KR", 0},  {"CO", 0},  {"SO", 0}, {"", 0},   {"C", 0}};
    for (const auto& c : cases) {
        Journal j;
        j.type = c.type;
        EXPECT_EQ(JournalLDAO::getStockCoefficient(j), c.coefficient) << c.type;
    }
}

TEST_F(InventoryLDAOTest, RowsThatMoveNothingLeaveTheStockAlone) {
    stockItem("BOX");
    stockItem("SERVICE", 2);
    const struct {
        const char* why;
        DocRow row;
        int coefficient;
    } cases[] = {
        {"coefficient 0", row("BOX", 5, "A", "B"), 0},
        {"no item", row("", 5, "A"), -1},
        {"all quantities 0", row("BOX", 0, "A", "B", {0, 0}), -1},
        {"no warehouse", row("BOX", 5, ""), -1},
    };
    for (auto c : cases) {
        const std::string from = c.row.warehouseCode;
        EXPECT_EQ(InventoryLDAO::updateRow(c.row, c.coefficient), "") << c.why;
        EXPECT_EQ(c.row.warehouseCode, from) << c.why;
    }
    EXPECT_EQ(must(InventoryLDAO::countAll()), 0);

    // Stock not managed, or an unknown item: no stock, and the row loses its warehouses.
    for (const char* itemId : {"SERVICE", "UNKNOWN"}) {
        DocRow r = row(itemId, 5, "A", "B");
        EXPECT_EQ(InventoryLDAO::updateRow(r, -1), "") << itemId;
        EXPECT_EQ(r.warehouseCode, "") << itemId;
        EXPECT_EQ(r.warehouseCodeTo, "") << itemId;
    }
    EXPECT_EQ(must(InventoryLDAO::countAll()), 0);
}

TEST_F(InventoryLDAOTest, ATransferMovesBothWarehousesAndItsDeletionPutsThemBack) {
    stockItem("BOX");
    journal("TRF", "KT");
    journal("CRN", "CC");
    journal("SCN", "SC");
    journal("OFF", "CO");

    std::vector<DocRow> rows{row("BOX", 5, "A", "B")};
    Doc transfer = document("TRF", rows);
    ASSERT_EQ(InventoryLDAO::addRowsStock(transfer, rows), "");
    EXPECT_EQ(stock("BOX", "A"), -5);
    EXPECT_EQ(stock("BOX", "B"), 5);
    // The first movement of a key made its position.
    EXPECT_EQ(must(InventoryLDAO::countAll()), 2);
    EXPECT_FALSE(position("BOX", "A").isToSynchronize);  // local movements never go to the server

    ASSERT_EQ(InventoryLDAO::removeRowsStock(transfer), "");
    EXPECT_EQ(stock("BOX", "A"), 0);
    EXPECT_EQ(stock("BOX", "B"), 0);

    // A customer credit note puts stock back, a supplier credit note takes it out, an offer does nothing.
    std::vector<DocRow> credit{row("BOX", 3, "A")};
    ASSERT_EQ(InventoryLDAO::addRowsStock(document("CRN", credit), credit), "");
    EXPECT_EQ(stock("BOX", "A"), 3);
    std::vector<DocRow> supplierCredit{row("BOX", 2, "A")};
    ASSERT_EQ(InventoryLDAO::addRowsStock(document("SCN", supplierCredit), supplierCredit), "");
    EXPECT_EQ(stock("BOX", "A"), 1);
    std::vector<DocRow> offer{row("BOX", 7, "A")};
    Doc offerDoc = document("OFF", offer);
    ASSERT_EQ(InventoryLDAO::addRowsStock(offerDoc, offer), "");
    ASSERT_EQ(InventoryLDAO::removeRowsStock(offerDoc), "");
    EXPECT_EQ(stock("BOX", "A"), 1);

    // A changed row: the stored one out, the new one in (here also moved to another journal).
    DocRow stored = row("BOX", 3, "A");
    DocRow changed = row("BOX", 10, "B");
    ASSERT_EQ(InventoryLDAO::replaceRow(stored, 1, changed, -1), "");
    EXPECT_EQ(stock("BOX", "A"), -2);
    EXPECT_EQ(stock("BOX", "B"), -10);
}

TEST_F(InventoryLDAOTest, AMovementThatFailsHalfwayLeavesNothingBehind) {
    stockItem("BOX");
    journal("TRF", "KT");
    DocRow in = row("BOX", 8, "A");
    ASSERT_EQ(InventoryLDAO::updateRow(in, 1), "");
    refuseNewPositionsIn("Z");

    // A transfer into the refused warehouse: the source does not move either.
    DocRow transfer = row("BOX", 5, "A", "Z");
    EXPECT_NE(InventoryLDAO::updateRow(transfer, -1), "");
    EXPECT_EQ(stock("BOX", "A"), 8);

    // A document whose last row fails keeps none of its rows.
    std::vector<DocRow> rows{row("BOX", 1, "A", "B"), row("BOX", 2, "A", "Z")};
    EXPECT_NE(InventoryLDAO::addRowsStock(document("TRF", rows), rows), "");
    EXPECT_EQ(stock("BOX", "A"), 8);
    EXPECT_EQ(stock("BOX", "B"), 0);
    EXPECT_FALSE(position("BOX", "B").id >= 1);

    // A changed row whose new warehouse is refused keeps the stored row's stock.
    DocRow stored = row("BOX", 8, "A");
    DocRow changed = row("BOX", 8, "Z");
    EXPECT_NE(InventoryLDAO::replaceRow(stored, 1, changed, 1), "");
    EXPECT_EQ(stock("BOX", "A"), 8);
    EXPECT_EQ(countOf(logText(), "Update stock"), 1u);  // only the committed movement is reported
}

TEST_F(InventoryLDAOTest, PerSizeQuantitiesMoveTheirCellsWhileTheOptionIsOn) {
    sizeGrid("SML", {"S", "M", "L", "XL"});
    stockItem("SHIRT", 1, "SML");
    stockItem("BOX");

    // Off: only the total moves, the cells stay as stored.
    DocRow r = row("SHIRT", 3, "A", "", {1, 0, 2, 0});
    ASSERT_EQ(InventoryLDAO::updateRow(r, 1), "");
    Inventory off = position("SHIRT", "A");
    EXPECT_EQ(off.stockQty, 3);
    EXPECT_TRUE(off.stockQtys.empty() || off.stockQtys == std::vector<double>(off.stockQtys.size(), 0.0));

    ASSERT_EQ(Use::save("SIZE", true), "");
    // On: the total is read back as the sum of the cells (0 so far), then moves with the cells.
    ASSERT_EQ(InventoryLDAO::updateRow(r, 1), "");
    Inventory on = position("SHIRT", "A");
    EXPECT_EQ(on.stockQtys, (std::vector<double>{1, 0, 2, 0}));
    EXPECT_EQ(on.stockQty, 3);

    // A total out of step with the cells is put right on the next read for an update.
    on.stockQty = 99;
    ASSERT_EQ(InventoryLDAO::justSaveSync(on), "");
    EXPECT_EQ(position("SHIRT", "A").stockQty, 3);

    // Trailing zero cells of a row are not applied; a row longer than the grid extends the cells.
    DocRow longer = row("SHIRT", 5, "A", "", {0, 0, 0, 0, 5, 0, 0});
    ASSERT_EQ(InventoryLDAO::updateRow(longer, 1), "");
    Inventory extended = must(InventoryLDAO::getListFilter(1, {{"itemId", "SHIRT"}})).front();
    EXPECT_EQ(extended.stockQtys, (std::vector<double>{1, 0, 2, 0, 5}));
    EXPECT_NE(logText().find("InventoryLDAO.update(A SHIRT  ) : inventory.stockQtys.length (4) < "
                             "qtys.length.notZero() (5)"),
              std::string::npos);

    // Without a grid, cell 0 mirrors the total.
    DocRow plain = row("BOX", 4, "A");
    ASSERT_EQ(InventoryLDAO::updateRow(plain, 1), "");
    EXPECT_EQ(position("BOX", "A").stockQtys, (std::vector<double>{4}));

    // What a row can draw from: its size's cell, else the total.
    Inventory shirt = position("SHIRT", "A");
    const struct {
        int64_t indexOfSize;
        double expected;
    } draws[] = {{0, 3}, {1, 1}, {3, 2}, {4, 0}, {9, 3}};
    for (const auto& d : draws) {
        DocRow ask = row("SHIRT", 0, "A");
        ask.indexOfSize = d.indexOfSize;
        EXPECT_EQ(must(InventoryLDAO::getStockQuantitySync(shirt, ask)), d.expected) << d.indexOfSize;
    }
}

TEST_F(InventoryLDAOTest, BatchesAddUpAndDeletedPositionsHoldNoStock) {
    ASSERT_EQ(Use::save("SIZE", true), "");
    ASSERT_EQ(Use::save("LOTSER", true), "");
    sizeGrid("SM", {"S", "M"});
    stockItem("WINE", 3, "SM");
    for (const auto& [batch, qtys] : {std::pair<std::string, std::vector<double>>{"L1", {1, 2}}, {"L2", {4, 0}}}) {
        DocRow r = row("WINE", qtys[0] + qtys[1], "A", "", qtys);
        r.batchSerialNumber = batch;
        ASSERT_EQ(InventoryLDAO::updateRow(r, 1), "");
    }
    DocRow other = row("WINE", 10, "B", "", {10, 0});
    other.batchSerialNumber = "L1";
    ASSERT_EQ(InventoryLDAO::updateRow(other, 1), "");

    DocRow ask = row("WINE", 0, "A");
    Inventory total = must(InventoryLDAO::getTotalStock(ask, "A"));
    EXPECT_LT(total.id, 0);  // not stored
    EXPECT_EQ(total.batchSerialNumber, "");
    EXPECT_EQ(total.stockQty, 7);
    EXPECT_EQ(total.stockQtys, (std::vector<double>{5, 2}));
    EXPECT_EQ(must(InventoryLDAO::getStockQuantitySync(total, ask)), 7);
    EXPECT_EQ(must(InventoryLDAO::itemStock("WINE", "", {})), 17);
    EXPECT_EQ(must(InventoryLDAO::itemStock("WINE", "", {"A"})), 7);
    EXPECT_EQ(must(InventoryLDAO::itemStock("WINE", "", {"B", "C"})), 10);
    EXPECT_EQ(must(InventoryLDAO::itemStock("", "", {})), 0);

    // The stock table: a batch column in every row of a size item.
    Item wine = must(ItemLDAO::getByItemIdSync("WINE")).value_or(Item{});
    std::vector<std::vector<std::string>> table = must(InventoryLDAO::getItemStock(wine));
    const std::vector<std::vector<std::string>> expected{{"Size", "Batch nr", "Warehouse", "Quantity"},
                                                         {"S", "L2", "A", "4"},
                                                         {"S", "L1", "A", "1"},
                                                         {"M", "L1", "A", "2"},
                                                         {"S", "L1", "B", "10"}};
    EXPECT_EQ(table, expected);

    // A deleted position (the server's import deleted it) is no stock anywhere.
    Inventory l1 = position("WINE", "A", "L1");
    l1.deleted = true;
    ASSERT_EQ(InventoryLDAO::justSaveSync(l1), "");
    EXPECT_EQ(must(InventoryLDAO::getTotalStock(ask, "A")).stockQty, 4);
    EXPECT_EQ(must(InventoryLDAO::getStockQuantitySync(total, ask)), 4);
    EXPECT_EQ(must(InventoryLDAO::getStockQuantitySync(l1, ask)), 0);
    EXPECT_EQ(must(InventoryLDAO::itemStock("WINE", "", {"A"})), 4);
    EXPECT_EQ(must(InventoryLDAO::getItemStock(wine)).size(), 3u);

    // A movement on it takes it up again from zero: its old quantities do not come back.
    DocRow again = row("WINE", 1, "A", "", {0, 1});
    again.batchSerialNumber = "L1";
    ASSERT_EQ(InventoryLDAO::updateRow(again, 1), "");
    Inventory revived = position("WINE", "A", "L1");
    EXPECT_EQ(revived.id, l1.id);  // the same record: a key never has two
    EXPECT_FALSE(revived.deleted);
    EXPECT_EQ(revived.stockQtys, (std::vector<double>{0, 1}));
    EXPECT_EQ(must(InventoryLDAO::itemStock("WINE", "", {"A"})), 5);
    EXPECT_EQ(must(InventoryLDAO::countAll()), 3);

    // Only deleted positions left: the item has no stock and is not listed.
    std::vector<Inventory> all = must(InventoryLDAO::getListFilter(0, {}));
    for (Inventory& p : all) p.deleted = true;
    ASSERT_EQ(InventoryLDAO::justSaveAllSync(all), "");
    EXPECT_TRUE(must(InventoryLDAO::getListItemIdInInventorySync()).empty());
    table = must(InventoryLDAO::getItemStock(wine));
    EXPECT_EQ(table, (std::vector<std::vector<std::string>>{{"Size", "Batch nr", "Warehouse", "Quantity"},
                                                            {"no stock", "", "", ""}}));
}

TEST_F(InventoryLDAOTest, TheStockTableShowsNoStockWhenEveryQuantityIsZero) {
    Item box = stockItem("BOX");
    using Table = std::vector<std::vector<std::string>>;
    EXPECT_EQ(must(InventoryLDAO::getItemStock(box)), (Table{{"Warehouse", "Quantity"}, {"no stock", ""}}));
    DocRow in = row("BOX", 2.5, "A");
    ASSERT_EQ(InventoryLDAO::updateRow(in, 1), "");
    DocRow in2 = row("BOX", 4, "B");
    ASSERT_EQ(InventoryLDAO::updateRow(in2, 1), "");
    EXPECT_EQ(must(InventoryLDAO::getItemStock(box)), (Table{{"Warehouse", "Quantity"}, {"A", "3"}, {"B", "4"}}));
    ASSERT_EQ(InventoryLDAO::updateRow(in, -1), "");
    ASSERT_EQ(InventoryLDAO::updateRow(in2, -1), "");
    EXPECT_EQ(must(InventoryLDAO::getItemStock(box)), (Table{{"Warehouse", "Quantity"}, {"no stock", ""}}));
    EXPECT_EQ(must(InventoryLDAO::getListItemIdInInventorySync()), std::vector<std::string>{"BOX"});
}

TEST_F(InventoryLDAOTest, TheImportMatchesByTheFourTextsOnly) {
    stockItem("BOX");
    DocRow in = row("BOX", 2, "A");
    ASSERT_EQ(InventoryLDAO::updateRow(in, 1), "");
    Inventory local = position("BOX", "A");
    local.deleted = true;
    ASSERT_EQ(InventoryLDAO::justSaveSync(local), "");

    Inventory imported;
    imported.itemId = "BOX";
    imported.warehouseCode = "A";
    imported.externalIntId = 77;
    ASSERT_TRUE(must(InventoryLDAO::getLocalObject(imported)));
    EXPECT_EQ(must(InventoryLDAO::getLocalObject(imported))->id, local.id);  // deleted ones too
    imported.warehouseCode = "B";
    local.externalIntId = 77;
    ASSERT_EQ(InventoryLDAO::justSaveSync(local), "");
    EXPECT_FALSE(must(InventoryLDAO::getLocalObject(imported)));  // never by server id
    EXPECT_EQ(must(InventoryLDAO::getLastExternalIntId()), 77);
}

// Two workers, each with its own connections (and object database), moving the same positions: every movement counts.
TEST_F(InventoryLDAOTest, TwoWorkersMovingTheSameItemBothCount) {
    ASSERT_EQ(Use::save("SIZE", true), "");
    sizeGrid("SM", {"S", "M"});
    stockItem("SHIRT", 1, "SM");
    constexpr int kMoves = 60;
    std::atomic<int> ready{0};
    auto worker = [&](double cellQty, std::string* failure) {
        LogService::logPath = logs.str() + "/";
        if ((*failure = openOnThisThread()) != "") return;
        ++ready;
        while (ready < 2) std::this_thread::yield();
        for (int i = 0; i < kMoves && failure->empty(); ++i) {
            DocRow r = row("SHIRT", 1, "A", "B", {cellQty == 0 ? 1.0 : 0.0, cellQty == 0 ? 0.0 : 1.0});
            *failure = InventoryLDAO::updateRow(r, 1);
        }
        closeOnThisThread();
    };
    std::string failureA, failureB;
    std::thread a(worker, 0.0, &failureA);
    std::thread b(worker, 1.0, &failureB);
    a.join();
    b.join();
    EXPECT_EQ(failureA, "");
    EXPECT_EQ(failureB, "");
    Inventory from = position("SHIRT", "A");
    Inventory to = position("SHIRT", "B");
    EXPECT_EQ(from.stockQtys, (std::vector<double>{kMoves, kMoves}));
    EXPECT_EQ(from.stockQty, 2 * kMoves);
    EXPECT_EQ(to.stockQtys, (std::vector<double>{-kMoves, -kMoves}));
    EXPECT_EQ(must(InventoryLDAO::countAll()), 2);  // neither worker made a second record of a key
}

}  // namespace
}  // namespace neska
