/*
 * Drives DocRowLDAO through its public calls and then reads rows, stock, logs and document heads
 * back, so a result counts only once it is in the store. A typical path stores items, size grids
 * and journals first, stores a document in one of those journals, builds a row from that document,
 * and saves it with or without a stock update. Later steps in a test often reuse the same row and
 * totals, so their order matters. Several cases inject store write failures to check that a row,
 * its stock and its document change together.
 */
#include "store/dao_client/doc_row_ldao.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "logic/services/use.h"
#include "model/om_api/base_convert.h"
#include "model/om_api/doc.h"
#include "model/om_api/inventory.h"
#include "model/om_api/record_json.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/inventory_ldao.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/order_ldao.h"
#include "store/dao_client/size_grid_ldao.h"
#include "store/dao_client/third_party_ldao.h"
#include "store/services/store_faults.h"
#include "support/doc_fixture.h"
#include "support/folder_test.h"
#include "support/must.h"

namespace neska {
namespace {

using test::must;

// Shared builders for the tests. They write through the DAOs' justSaveSync or the test support
// calls, so items, grids, journals and documents are already stored when a row that refers to them
// is built or saved.
class DocRowLDAOTest : public test::FolderTest {
protected:
    // The stock method decides how a row treats the item: the tests use 1 for an item that gets a
    // warehouse, 2 for one that gets none, and 3 for one that needs a batch/serial number when
    // LOTSER is on. An empty sizeGridId means the item has no sizes.
    static Item rowItem(const std::string& itemId, int64_t stockMethod = 1, const std::string& sizeGridId = "") {
        Item item;
        item.itemId = itemId;
        item.names = {"Name of " + itemId};
        item.stockMethod = stockMethod;
        item.sizeGridId = sizeGridId;
        item.sysUId = "uid-item-" + itemId;
        EXPECT_EQ(ItemLDAO::justSaveSync(item), "");
        return item;
    }
    // Sizes are positional: a row's qtys, unitPrices and dlvs line up with them by index, so a
    // blank entry between two sizes still takes a slot. The two flags choose, separately for sales
    // and purchases, whether a row may hold a different price for each size.
    static void rowGrid(const std::string& id, std::vector<std::string> sizes, bool salePerSize = false,
                        bool purchasePerSize = false) {
        SizeGrid grid;
        grid.sizeGridId = id;
        grid.sizes = std::move(sizes);
        grid.isSalePricePerSize = salePerSize;
        grid.isPurchasePricePerSize = purchasePerSize;
        grid.sysUId = "uid-grid-" + id;
        EXPECT_EQ(SizeGridLDAO::justSaveSync(grid), "");
    }
    static void rowJournal(const std::string& id, const std::string& type, const std::string& warehouse = "W1") {
        test::storeJournal(id, type, warehouse);
    }
    // A stored document of that journal (stored journal, or its type alone).
    static Doc rowDoc(const std::string& journalId, const std::string& type, const std::string& thirdPartyId = "") {
        return test::storeDoc(journalId, type, thirdPartyId);
    }
    // Builds the row in memory only; nothing is stored and no stock moves until the test saves it.
    // The document must already be stored for the row to link to it.
    static DocRow stockRow(const Doc& doc, const std::string& itemId, double qty, const std::string& warehouse = "W1") {
        DocRow row = must(DocRowLDAO::newWithDoc(doc));
        row.itemId = itemId;
        row.qty = qty;
        row.warehouseCode = warehouse;
        return row;
    }
    // Reads the count for an empty colour and an empty batch/serial number, so it suits items
    // without either. A warehouse the item never moved through reads as 0, which the stock tests
    // rely on for W2.
    static double stockOf(const std::string& itemId, const std::string& warehouse) {
        return must(InventoryLDAO::getByItemColorWarehouseBatchSerial(itemId, "", warehouse, "")).stockQty;
    }
    static DocRow storedRow(int64_t id) {
        // A missing row is reported with EXPECT and replaced by a blank one, because GoogleTest's
        // ASSERT macros cannot be used in a function that returns a value. The caller's own
        // comparisons then fail as well, without reading an empty optional.
        std::optional<DocRow> row = must(DocRowLDAO::getSync(id));
        EXPECT_TRUE(row.has_value());
        return row.value_or(DocRow());
    }
};

TEST_F(DocRowLDAOTest, TheRowsOfADocumentAreRenumberedWritingOnlyThoseThatMoved) {
    rowJournal("INV", "CI");
    Doc doc = rowDoc("INV", "CI");
    // Saved out of order and with a gap, so both sorting and renumbering are needed. The live
    // orders 1, 3, 4 must become 1, 2, 3.
    for (int64_t order : {4, 1, 3}) {
        DocRow row = must(DocRowLDAO::newWithDoc(doc));
        row.rowOrder = order;
        row.name = "at " + std::to_string(order);
        ASSERT_EQ(DocRowLDAO::justSaveSync(row), "");
    }
    // The deleted row fills the gap at 2. It must neither be listed nor hold its number, or the
    // live rows would not close up to 1, 2, 3.
    DocRow deleted = must(DocRowLDAO::newWithDoc(doc));
    deleted.rowOrder = 2;
    deleted.deleted = true;
    ASSERT_EQ(DocRowLDAO::justSaveSync(deleted), "");

    std::vector<DocRow> rows = must(DocRowLDAO::getListOfDocSync(doc));
    ASSERT_EQ(rows.size(), 3u);
    const char* names[] = {"at 1", "at 3", "at 4"};
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].rowOrder, static_cast<int64_t>(i + 1));
        EXPECT_EQ(rows[i].name, names[i]);
        // Checks the stored copy too, since renumbering only the returned list would satisfy the
        // two checks above.
        EXPECT_EQ(storedRow(rows[i].id).rowOrder, static_cast<int64_t>(i + 1));
    }
    // Order 1 stays put, while 3 becomes 2 and 4 becomes 3: two writes for three rows.
    EXPECT_EQ(countOf(logText(), "renumbered"), 2u);

    // Read again: in order, nothing written.
    rows = must(DocRowLDAO::getListOfDoc(doc));
    // The log accumulates over the test, so a count still at 2 means the second read wrote
    // nothing.
    EXPECT_EQ(countOf(logText(), "renumbered"), 2u);
    EXPECT_EQ(must(DocRowLDAO::countSync(doc)), 3);
    EXPECT_FALSE(must(DocRowLDAO::isEmptySync(doc)));
    EXPECT_TRUE(must(DocRowLDAO::isEmptySync(rowDoc("INV", "CI"))));
    // The next row goes after the last one.
    EXPECT_EQ(must(DocRowLDAO::newWithDoc(doc)).rowOrder, 4);
}

TEST_F(DocRowLDAOTest, RowsAreSizedToTheGridOfTheirItem) {
    // With SIZE off a new row has no per-size vectors at all. With it on, even a row without an
    // item has one slot in each, so code that walks the sizes finds at least one entry.
    ASSERT_EQ(Use::save("SIZE", false), "");
    DocRow plain = must(DocRowLDAO::createSync());
    EXPECT_FALSE(plain.docRowId.empty());
    EXPECT_FALSE(plain.sysUId.empty());
    EXPECT_TRUE(plain.unitPrices.empty());
    EXPECT_TRUE(plain.qtys.empty());
    EXPECT_TRUE(plain.dlvs.empty());

    ASSERT_EQ(Use::save("SIZE", true), "");
    plain = must(DocRowLDAO::createSync());
    EXPECT_EQ(plain.unitPrices.size(), 1u);
    EXPECT_EQ(plain.qtys.size(), 1u);
    EXPECT_EQ(plain.dlvs.size(), 1u);

    // Trailing blanks are dropped but inner ones count: S, M, blank, XL, blank gives 4 slots,
    // because XL must keep its position. A grid of blanks only still gives 1 slot, the same as an
    // item with no grid.
    rowGrid("GAPS", {"S", "M", "", "XL", ""});
    rowGrid("EMPTY", {"", "", ""});
    rowItem("SHIRT", 1, "GAPS");
    rowItem("CAP", 1, "EMPTY");
    rowItem("PEN");
    const struct {
        const char* itemId;
        size_t sizes;
    } cases[] = {{"SHIRT", 4}, {"CAP", 1}, {"PEN", 1}};
    for (const auto& c : cases) {
        DocRow row;
        row.itemId = c.itemId;
        row.qty = 3;
        ASSERT_EQ(DocRowLDAO::resizeSync(row), "") << c.itemId;
        EXPECT_EQ(row.qtys.size(), c.sizes) << c.itemId;
        EXPECT_EQ(row.unitPrices.size(), c.sizes) << c.itemId;
        EXPECT_EQ(row.dlvs.size(), c.sizes) << c.itemId;
    }
}

TEST_F(DocRowLDAOTest, PerSizePricesGiveTheWeightedUnitPrice) {
    ASSERT_EQ(Use::save("SIZE", true), "");
    rowGrid("SALE", {"S", "M"}, true, false);
    rowItem("SHIRT", 1, "SALE");
    const struct {
        std::vector<double> qtys;
        double qty;
        double unitPrice;
    } cases[] = {{{2, 3}, 5, 16}, {{0, 0}, 0, 15}};
    for (const auto& c : cases) {
        DocRow row;
        row.itemId = "SHIRT";
        // Set by hand because the journal type selects which of the grid's two price flags
        // applies; for CI it is the sale flag, which is on here.
        row.journalType = "CI";
        row.qtys = c.qtys;
        row.unitPrices = {10, 20};
        ASSERT_EQ(DocRowLDAO::resizeSync(row), "");
        EXPECT_EQ(row.qty, c.qty);
        EXPECT_EQ(row.unitPrice, c.unitPrice);
        EXPECT_EQ(row.unitPrices, (std::vector<double>{10, 20}));
    }

    // Never saved, the row has no journal type: the purchase flag (off) applies, one price for all.
    rowJournal("INV", "CI");
    Doc doc = rowDoc("INV", "CI");
    DocRow row = must(DocRowLDAO::newWithDoc(doc));
    row.itemId = "SHIRT";
    // With one price for all sizes the unit price wins: 12 overwrites both 10 and 20. When prices
    // per size apply, the direction is reversed and the unit price is derived from them.
    row.unitPrice = 12;
    row.qtys = {2, 3};
    row.unitPrices = {10, 20};
    ASSERT_EQ(DocRowLDAO::resizeSync(row), "");
    EXPECT_EQ(row.unitPrices, (std::vector<double>{12, 12}));
    EXPECT_EQ(row.unitPrice, 12);

    // Saved in the customer journal: the sale flag applies from then on.
    row.unitPrices = {10, 20};
    ASSERT_EQ(DocRowLDAO::save(row, doc), "");
    EXPECT_EQ(row.journalType, "CI");
    DocRow stored = storedRow(row.id);
    EXPECT_EQ(stored.unitPrices, (std::vector<double>{10, 20}));
    EXPECT_EQ(stored.unitPrice, 16);
}

TEST_F(DocRowLDAOTest, ARowForAnItemTakesItsWarehousesFromTheJournalAndTheThirdParty) {
    ASSERT_EQ(Use::save("SIZE", true), "");
    rowGrid("SML", {"S", "M", "L"});
    const Item shirt = rowItem("SHIRT", 1, "SML");
    const Item service = rowItem("SERVICE", 2);
    rowJournal("DLV", "CD", "W1");
    rowJournal("TRF", "KT", "W1");
    // The shop's warehouse differs from the journal's, so each assertion shows which of the two a
    // code came from.
    ThirdParty shop;
    shop.thirdPartyId = "SHOP";
    shop.warehouseCode = "W2";
    shop.sysUId = "uid-shop";
    ASSERT_EQ(ThirdPartyLDAO::justSaveSync(shop), "");

    const Doc delivery = rowDoc("DLV", "CD", "SHOP");
    DocRow row = must(DocRowLDAO::createWithItemSizeColorBatchSerial(delivery, shirt, "RED", "M", "B1"));
    EXPECT_EQ(row.itemId, "SHIRT");
    EXPECT_EQ(row.name, "Name of SHIRT");
    // A CD row takes the journal's warehouse, and the third party's W2 is not used even though the
    // document names SHOP.
    EXPECT_EQ(row.warehouseCode, "W1");
    EXPECT_EQ(row.warehouseCodeTo, "");
    // The index counts from 1: M is the second of S, M, L, so it is 2, and the single piece lands
    // in the second slot of qtys. An index of 0 means no size, as for the service below.
    EXPECT_EQ(row.indexOfSize, 2);
    EXPECT_EQ(row.qtys, (std::vector<double>{0, 1, 0}));
    EXPECT_EQ(row.colorId, "RED");
    EXPECT_EQ(row.batchSerialNumber, "B1");
    EXPECT_EQ(row.doc_id, delivery.id);
    EXPECT_EQ(row.rowOrder, 1);

    row = must(DocRowLDAO::createWithItemSizeColorBatchSerial(delivery, service, "", "", ""));
    EXPECT_EQ(row.warehouseCode, "");
    EXPECT_EQ(row.indexOfSize, 0);
    EXPECT_EQ(row.qty, 1);

    const Doc transfer = rowDoc("TRF", "KT", "SHOP");
    row = must(DocRowLDAO::createWithItemSizeColorBatchSerial(transfer, shirt, "", "S", ""));
    EXPECT_EQ(row.warehouseCode, "W1");
    // Only the KT journal fills the destination, and it takes it from the third party. An item
    // with stock method 2 gets neither warehouse, even in that journal.
    EXPECT_EQ(row.warehouseCodeTo, "W2");
    row = must(DocRowLDAO::createWithItemSizeColorBatchSerial(transfer, service, "", "", ""));
    EXPECT_EQ(row.warehouseCode, "");
    EXPECT_EQ(row.warehouseCodeTo, "");
}

TEST_F(DocRowLDAOTest, TheStockFollowsTheStoredRowExactlyOnce) {
    rowItem("BOX");
    rowJournal("DLV", "CD");
    Doc doc = rowDoc("DLV", "CD");
    DocRow row = stockRow(doc, "BOX", 5);

    // One row goes through these steps in turn, so each expected count is the total after all
    // steps so far. Going from 5 to 8 takes out only 3 more; moving to W2 gives 8 back to W1 and
    // takes 8 from W2.
    const struct {
        const char* step;
        std::function<void(DocRow&)> change;
        double w1;
        double w2;
    } steps[] = {
        {"new row applied once", [](DocRow&) {}, -5, 0},
        {"saved again unchanged", [](DocRow&) {}, -5, 0},
        {"the name changed only", [](DocRow& r) { r.name = "other"; }, -5, 0},
        {"quantity 5 -> 8", [](DocRow& r) { r.qty = 8; }, -8, 0},
        {"moved to W2", [](DocRow& r) { r.warehouseCode = "W2"; }, 0, -8},
    };
    for (const auto& s : steps) {
        s.change(row);
        ASSERT_EQ(DocRowLDAO::save(row, doc, true, true), "") << s.step;
        EXPECT_TRUE(row.isStockApplied) << s.step;
        // The mark must be stored and not just set on the object, because a row read back later
        // relies on it to avoid being counted again.
        EXPECT_TRUE(storedRow(row.id).isStockApplied) << s.step;
        EXPECT_EQ(stockOf("BOX", "W1"), s.w1) << s.step;
        EXPECT_EQ(stockOf("BOX", "W2"), s.w2) << s.step;
    }

    // The row object read back saves to the same count.
    DocRow read = storedRow(row.id);
    ASSERT_EQ(DocRowLDAO::save(read, doc, true, true), "");
    EXPECT_EQ(stockOf("BOX", "W2"), -8);

    // Deleted: taken out once, kept in the table, not to export.
    ASSERT_EQ(DocRowLDAO::delete_(read), "");
    DocRow deleted = storedRow(read.id);
    EXPECT_TRUE(deleted.deleted);
    EXPECT_FALSE(deleted.isToSynchronize);
    EXPECT_FALSE(deleted.isStockApplied);
    EXPECT_EQ(stockOf("BOX", "W2"), 0);
    // Deleting again must not return the 8 pieces twice. The first deletion cleared the applied
    // mark, so a second return would show here as 8 in W2.
    ASSERT_EQ(DocRowLDAO::delete_(deleted), "");
    EXPECT_EQ(stockOf("BOX", "W2"), 0);
    EXPECT_EQ(must(DocRowLDAO::countSync(doc)), 0);

    // A plain save never moves stock.
    DocRow plain = stockRow(doc, "BOX", 2);
    ASSERT_EQ(DocRowLDAO::save(plain, doc), "");
    // The unset mark records that these 2 pieces are still to be counted, which lets the later
    // save with stock update take them out.
    EXPECT_FALSE(storedRow(plain.id).isStockApplied);
    EXPECT_EQ(stockOf("BOX", "W1"), 0);
    // ... and the stock update then applies it once.
    ASSERT_EQ(DocRowLDAO::save(plain, doc, true, true), "");
    EXPECT_EQ(stockOf("BOX", "W1"), -2);
}

TEST_F(DocRowLDAOTest, ARefusedOrFailedSaveMovesNothing) {
    // Turned on so that stock method 3 demands a batch/serial number; the WINE row leaves it
    // empty.
    ASSERT_EQ(Use::save("LOTSER", true), "");
    rowItem("BOX");
    rowItem("WINE", 3);
    rowJournal("DLV", "CD");
    Doc doc = rowDoc("DLV", "CD");

    DocRow wine = stockRow(doc, "WINE", 3);
    EXPECT_EQ(DocRowLDAO::save(wine, doc, true, true), "A batch/serial number is required for the item WINE");
    // A refused row keeps its new-record id, so the caller can correct it and save it again as an
    // insert.
    EXPECT_TRUE(isNewRecordId(wine.id));
    DocRow ghost = stockRow(doc, "GHOST", 3);
    EXPECT_EQ(DocRowLDAO::save(ghost, doc, true, true), "RowLDAO.canSave(): item 'GHOST' not found");
    // An otherwise valid row, so the refusal can only come from the cleared docRowId.
    DocRow noKey = stockRow(doc, "BOX", 3);
    noKey.docRowId.clear();
    EXPECT_TRUE(DocRowLDAO::save(noKey, doc, true, true).starts_with("ERROR: RowLDAO.save("));

    // Saved before the failure is armed, because its first save is itself an insert into DocRow.
    // Later saves of this row are updates, which the insert rule does not touch.
    DocRow box = stockRow(doc, "BOX", 4);
    ASSERT_EQ(DocRowLDAO::save(box, doc, true, true), "");
    StoreFaults::failPuts("DocRow", "rows closed", StoreFaults::Put::insert);
    DocRow refused = stockRow(doc, "BOX", 7);
    EXPECT_NE(DocRowLDAO::save(refused, doc, true, true), "");
    EXPECT_TRUE(isNewRecordId(refused.id));
    // The applied mark must stay off when the insert fails. If it were left on, a later retry
    // would treat the 7 pieces as already counted.
    EXPECT_FALSE(refused.isStockApplied);
    EXPECT_EQ(stockOf("BOX", "W1"), -4);

    // A stock write that fails takes the row change back with it.
    StoreFaults::failPuts("Inventory", "closed", StoreFaults::Put::insert, [](const BaseConvert& r) {
        return static_cast<const Inventory&>(r).warehouseCode == "W9";
    });
    box.qty = 9;
    box.warehouseCode = "W9";
    EXPECT_NE(DocRowLDAO::save(box, doc, true, true), "");
    // The caller's object keeps the edit (9 in W9) while the store keeps the old state (4 in W1).
    // What was typed is not lost when the save fails.
    EXPECT_EQ(box.qty, 9);
    DocRow stored = storedRow(box.id);
    EXPECT_EQ(stored.qty, 4);
    EXPECT_EQ(stored.warehouseCode, "W1");
    EXPECT_EQ(stockOf("BOX", "W1"), -4);
    StoreFaults::clear();
}

TEST_F(DocRowLDAOTest, ImportedRowsAreCountedByTheServerStockAndMatchedToTheirLocalRow) {
    rowItem("BOX");
    rowJournal("DLV", "CD");
    Doc doc = rowDoc("DLV", "CD");

    DocRow imported;
    imported.docRowId = "R-SRV";
    imported.externalIntId = 77;
    imported.sysUId = "uid-srv";
    imported.journalId = "DLV";
    imported.number = doc.number;
    imported.itemId = "BOX";
    imported.qty = 6;
    imported.warehouseCode = "W1";
    ASSERT_FALSE(must(DocRowLDAO::getLocalObject(imported)).has_value());
    // The incoming row carries only a journal id and a number; the document's local id and the
    // journal type are looked up from them. Passing nullopt says that no local row matched.
    EXPECT_EQ(DocRowLDAO::importBeforeSave(imported, std::nullopt), "");
    EXPECT_EQ(imported.doc_id, doc.id);
    EXPECT_EQ(imported.journalType, "CD");
    std::vector<DocRow> batch{imported};
    ASSERT_EQ(DocRowLDAO::justSaveAllSync(batch), "");
    // The 6 pieces are not taken out here, because the server's stock already includes them. The
    // row ends up marked as applied, so later local saves compare against 6.
    EXPECT_EQ(stockOf("BOX", "W1"), 0);

    // Saved locally unchanged: still nothing; a change moves only the difference.
    DocRow local = must(DocRowLDAO::getByDocRowIdSync("R-SRV")).value();
    EXPECT_TRUE(local.isStockApplied);
    ASSERT_EQ(DocRowLDAO::save(local, doc, true, true), "");
    EXPECT_EQ(stockOf("BOX", "W1"), 0);
    // From 6 to 8 moves 2 pieces. A result of -8 would mean the imported quantity had been counted
    // again.
    local.qty = 8;
    ASSERT_EQ(DocRowLDAO::save(local, doc, true, true), "");
    EXPECT_EQ(stockOf("BOX", "W1"), -2);

    // The mark is the folder's own: never sent, never taken from the server.
    EXPECT_FALSE(recordToJson(local).contains("isStockApplied"));
    EXPECT_FALSE(fromJson<DocRow>(Json::parse(R"({"isStockApplied":true})")).isStockApplied);

    // Matching: by server id when the sysUId agrees; else by key.
    const struct {
        const char* why;
        int64_t externalIntId;
        const char* sysUId;
        const char* docRowId;
        // A deleted probe follows a stricter path: server id 77 matches even with a foreign
        // sysUId, but an unknown id 99 finds nothing although both sysUId and docRowId agree.
        bool deleted;
        bool found;
    } cases[] = {
        {"server id and sysUId", 77, "uid-srv", "OTHER", false, true},
        {"server id of another sysUId, same key", 77, "uid-else", "R-SRV", false, true},
        {"server id of another sysUId, other key", 77, "uid-else", "OTHER", false, false},
        {"unknown server id, same key", 99, "uid-else", "R-SRV", false, true},
        {"deleted: server id alone", 77, "uid-else", "OTHER", true, true},
        {"deleted: no key match", 99, "uid-srv", "R-SRV", true, false},
    };
    for (const auto& c : cases) {
        DocRow probe;
        probe.externalIntId = c.externalIntId;
        probe.sysUId = c.sysUId;
        probe.docRowId = c.docRowId;
        probe.deleted = c.deleted;
        std::optional<DocRow> match = must(DocRowLDAO::getLocalObject(probe));
        EXPECT_EQ(match.has_value(), c.found) << c.why;
        if (match) {
            EXPECT_EQ(match->id, local.id) << c.why;
        }
    }
}

TEST_F(DocRowLDAOTest, ImportedTransfersAndAdjustmentsLinkTheirWarehouses) {
    rowJournal("TRF", "KT");
    rowJournal("ADJ", "KM");
    Doc transferDoc = rowDoc("TRF", "KT");
    Doc adjustDoc = rowDoc("ADJ", "KM");
    DocRow transfer = must(DocRowLDAO::newWithDoc(transferDoc));
    transfer.warehouseCode = "W1";
    ASSERT_EQ(DocRowLDAO::save(transfer, transferDoc), "");

    DocRow adjustment;
    adjustment.docRowId = "ADJ-1";
    adjustment.sysUId = "uid-adj-1";
    adjustment.journalId = "ADJ";
    adjustment.number = adjustDoc.number;
    // The KM row points back at the KT row it completes. Importing it writes its own warehouse,
    // W2, into the stored KT row as the destination.
    adjustment.docRowId2 = transfer.docRowId;
    adjustment.warehouseCode = "W2";
    EXPECT_EQ(DocRowLDAO::importBeforeSave(adjustment, std::nullopt), "");
    EXPECT_EQ(adjustment.journalType, "KM");
    EXPECT_EQ(storedRow(transfer.id).warehouseCodeTo, "W2");
    // The import step prepares the row without storing it. It is saved here so that the opposite
    // direction, importing the transfer after its adjustment, has a stored row to find.
    ASSERT_EQ(DocRowLDAO::justSaveSync(adjustment), "");

    DocRow transferAgain = storedRow(transfer.id);
    // Cleared on the incoming row, which is also passed as the existing local one, so W2 cannot be
    // taken from either argument.
    transferAgain.warehouseCodeTo.clear();
    EXPECT_EQ(DocRowLDAO::importBeforeSave(transferAgain, transferAgain), "");
    EXPECT_EQ(transferAgain.warehouseCodeTo, "W2");
    EXPECT_EQ(storedRow(transfer.id).warehouseCodeTo, "W2");

    DocRow orphan;
    orphan.docRowId = "LOST";
    orphan.journalId = "NOPE";
    orphan.number = 5;
    // A row whose document is unknown does not stop the import: the call returns no error and
    // leaves only a log line.
    EXPECT_EQ(DocRowLDAO::importBeforeSave(orphan, std::nullopt), "");
    EXPECT_TRUE(logText().find("doc NOPE-5 not found.") != std::string::npos);
}

TEST_F(DocRowLDAOTest, ADeliveryRowMovedToAnotherOrderRowRecountsBoth) {
    rowItem("BOX");
    rowJournal("ORD", "CO");
    rowJournal("DLV", "CD");
    Doc order = rowDoc("ORD", "CO");
    DocRow orderA = stockRow(order, "BOX", 10);
    ASSERT_EQ(DocRowLDAO::save(orderA, order), "");
    DocRow orderB = stockRow(order, "BOX", 4);
    ASSERT_EQ(DocRowLDAO::save(orderB, order), "");

    Doc other = rowDoc("DLV", "CD");
    DocRow earlier = stockRow(other, "BOX", 3);
    // An earlier delivery from a different document, so the delivered quantity of order row A has
    // to be summed across documents: 3 + 4 = 7 of 10.
    earlier.docRowId2 = orderA.docRowId;
    ASSERT_EQ(DocRowLDAO::save(earlier, other, true, true), "");

    Doc delivery = rowDoc("DLV", "CD");
    DocRow row = stockRow(delivery, "BOX", 4);
    row.docRowId2 = orderA.docRowId;
    ASSERT_EQ(DocRowLDAO::save(row, delivery, true, true), "");
    EXPECT_EQ(storedRow(orderA.id).dlv, 7);
    EXPECT_EQ(storedRow(orderA.id).status, "");

    // Both ends of the move must be recounted: A drops from 7 to 3, and B rises to 4 of 4, which
    // gives it status V. Updating only the new link would leave A at 7.
    row.docRowId2 = orderB.docRowId;
    ASSERT_EQ(DocRowLDAO::save(row, delivery, true, true), "");
    const DocRow a = storedRow(orderA.id);
    const DocRow b = storedRow(orderB.id);
    EXPECT_EQ(a.dlv, 3);
    EXPECT_EQ(a.status, "");
    EXPECT_EQ(b.dlv, 4);
    EXPECT_EQ(b.status, "V");
    EXPECT_EQ(b.updateType, 1);
    // Changing the order link moves no goods, so stock stays at the two deliveries, 3 + 4.
    EXPECT_EQ(stockOf("BOX", "W1"), -7);

    // A link to no row is logged and changes nothing.
    DocRow lost = stockRow(delivery, "BOX", 1);
    lost.docRowId2 = "NOWHERE";
    ASSERT_EQ(DocRowLDAO::save(lost, delivery, true, true), "");
    EXPECT_TRUE(logText().find("order row id NOWHERE not found") != std::string::npos);
}

TEST_F(DocRowLDAOTest, SavingFromTheRowFormChecksTheDocumentTheRowAndItsItem) {
    ASSERT_EQ(Use::save("SIZE", true), "");
    rowGrid("SML", {"S", "M", "L"});
    const Item shirt = rowItem("SHIRT", 1, "SML");
    rowJournal("DLV", "CD");
    rowJournal("ADJ", "KM");

    Doc noJournal;
    noJournal.journalId = "NONE";
    DocRow row = must(DocRowLDAO::newWithDoc(noJournal));
    EXPECT_EQ(DocRowLDAO::saveDocAndRow(noJournal, row, &shirt), "Journal is not defined");
    // The journal exists now, so the check gets as far as the third party. The document is still
    // unsaved afterwards, which shows that this check comes before any write.
    Doc noThirdParty;
    noThirdParty.journalId = "DLV";
    EXPECT_EQ(DocRowLDAO::saveDocAndRow(noThirdParty, row, &shirt), "Third party is mandatory");
    EXPECT_TRUE(isNewRecordId(noThirdParty.id));

    Doc stored = rowDoc("DLV", "CD", "C1");
    DocRow elsewhere = must(DocRowLDAO::newWithDoc(stored));
    // A KM document passes without a third party, so the refusal comes from the row, which already
    // belongs to the other stored document.
    Doc adjustment;
    adjustment.journalId = "ADJ";
    adjustment.journalType = "KM";
    adjustment.sysUId = "uid-adj-doc";
    adjustment.docId = "ADJ1";
    adjustment.date = DateTime::local(2025, 3, 4, 10, 0);
    // Counted after the setup documents are stored, so any difference later can only come from the
    // refused call.
    const int64_t docs = must(DocLDAO::countAll());
    EXPECT_EQ(DocRowLDAO::saveDocAndRow(adjustment, elsewhere, &shirt), "Row is already linked to another document");
    // The new document stored first goes with the refusal.
    EXPECT_TRUE(isNewRecordId(adjustment.id));
    EXPECT_EQ(must(DocLDAO::countAll()), docs);

    // A sized item without a size is checked with "*" and accepted; a wrong size is refused.
    DocRow sized = must(DocRowLDAO::newWithDoc(stored, &shirt));
    sized.size = "XXL";
    EXPECT_TRUE(DocRowLDAO::saveDocAndRow(stored, sized, &shirt).starts_with("Exception: "));
    sized.size.clear();
    sized.warehouseCode = "W1";
    // Only the per-size quantities are given; the row total 1 + 2 + 0 = 3 is derived from them. At
    // a price of 10 that makes 30.00, and with 21 percent VAT 36.30.
    sized.qtys = {1, 2, 0};
    // The typed price stays; the amounts follow it.
    sized.unitPrice = 10;
    sized.vatCode = "21";
    sized.vatPc = 21;
    ASSERT_EQ(DocRowLDAO::saveDocAndRow(stored, sized, &shirt), "");
    const DocRow back = storedRow(sized.id);
    EXPECT_DOUBLE_EQ(back.qty, 3);
    EXPECT_DOUBLE_EQ(back.amount, 30.00);
    EXPECT_DOUBLE_EQ(back.amountVatIncluded, 36.30);
    EXPECT_EQ(back.doc_id, stored.id);
    EXPECT_EQ(back.journalType, "CD");
    EXPECT_TRUE(back.isStockApplied);
    EXPECT_EQ(stockOf("SHIRT", "W1"), -3);
}

// The row, its stock and the head totals are one unit of work: a head save that fails after the
// row was written keeps neither, for a new row and for an edited one.
TEST_F(DocRowLDAOTest, ARowAndTheHeadItChangesAreSavedTogetherOrNotAtAll) {
    const Item box = rowItem("BOX");
    rowJournal("DLV", "CD");
    Doc doc = rowDoc("DLV", "CD", "C1");
    DocRow first = stockRow(doc, "BOX", 2);
    first.unitPrice = 10;
    ASSERT_EQ(DocRowLDAO::saveDocAndRow(doc, first, &box), "");
    const Doc head = must(DocLDAO::getSync(doc.id)).value();
    ASSERT_DOUBLE_EQ(head.amountToPay, 24.2);  // 2 x 10 and VAT
    ASSERT_EQ(stockOf("BOX", "W1"), -2);

    // A head whose total changes is refused.
    StoreFaults::failPuts("Doc", "head refused", StoreFaults::Put::update,
                          [](const BaseConvert& r) { return static_cast<const Doc&>(r).amountToPay != 24.2; });
    DocRow added = stockRow(doc, "BOX", 5);
    added.unitPrice = 10;
    DocRow edited = storedRow(first.id);
    edited.qty = 7;
    for (DocRow* row : {&added, &edited}) {
        // Labels a failure with the quantity: 5 is the added row, 7 the edited one.
        SCOPED_TRACE(row->qty);
        const DocRow given = *row;
        // The head is read afresh for each pass, so the second does not start from an object
        // already handed to a failed save.
        Doc work = must(DocLDAO::getSync(doc.id)).value();
        const std::string error = DocRowLDAO::saveDocAndRow(work, *row, &box);
        EXPECT_NE(error.find("head refused"), std::string::npos) << error;
        // For the added row this means its new-record id is restored; for the edited row, that it
        // still points at its stored record.
        EXPECT_EQ(row->id, given.id);
        EXPECT_DOUBLE_EQ(row->qty, given.qty);
        const std::vector<DocRow> rows = must(DocRowLDAO::getListOfDoc(work));
        // One row with quantity 2 covers both cases: the added row left nothing behind, and the
        // edited one went back from 7 to 2.
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_DOUBLE_EQ(rows[0].qty, 2);
        EXPECT_EQ(stockOf("BOX", "W1"), -2);
        EXPECT_DOUBLE_EQ(must(DocLDAO::getSync(doc.id))->amountToPay, 24.2);
    }
    StoreFaults::clear();
}

}  // namespace
}  // namespace neska
