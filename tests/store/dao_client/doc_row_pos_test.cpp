/*
 * Runs the scan and edit calls of DocRowPosLDAO against a folder's store and checks what they
 * leave behind. The tests start from the journals, items, barcodes and batch that SetUp writes,
 * scan codes or edit a row on a ticket, then read everything back through the data access classes.
 * One scan touches three records that have to agree: the document row, the W1 inventory and the
 * ticket's total. The refusal tests therefore look for leftovers in those records, and some also
 * in the caller's Doc object. Faults go through StoreFaults, whose static state outlives a test
 * unless it is cleared.
 */
#include <optional>
#include <string>
#include <vector>

#include "logic/services/use.h"
#include "base/services/session_service.h"
#include "store/dao_client/barcode_ldao.h"
#include "store/dao_client/batch_serial_ldao.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/doc_row_pos_ldao.h"
#include "store/dao_client/inventory_ldao.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_sqlite/inventory_sdao.h"
#include "store/dao_sqlite/table_sdaos.h"
#include "store/objectdb_dao/inventory_idao.h"
#include "store/services/store_faults.h"
#include "support/doc_fixture.h"
#include "support/folder_test.h"
#include "support/must.h"

namespace neska {
namespace {

using test::must;

// A point-of-sale journal (customer, prices VAT included) and a delivery journal, both on W1;
// items plain, sized and coloured, kept by batch, and free; their barcodes and one batch.
class RowPosTest : public test::FolderTest {
protected:
    // The faults are cleared before the base class tears the folder down, so a write refusal armed
    // by one test reaches neither that teardown nor the next test.
    void TearDown() override {
        StoreFaults::clear();
        test::FolderTest::TearDown();
    }
    void SetUp() override {
        test::FolderTest::SetUp();
        for (const char* option : {"SIZE", "COLOR", "LOTSER"}) ASSERT_EQ(Use::saveSync(option, true), "");
        Journal pos;
        pos.journalId = "POS";
        pos.type = "CI";
        pos.isVatIncluded = true;
        pos.warehouseCode = "W1";
        pos.sysUId = "uid-jnl-POS";
        ASSERT_EQ(JournalLDAO::justSaveSync(pos), "");
        test::storeJournal("DLV", "CD");
        test::storeSizeGridG3();
        // A fatal assertion inside a called helper returns from that helper alone, so the failure
        // has to be looked up here before SetUp goes on with a half-filled store.
        if (HasFatalFailure()) return;

        // The first price is the final one, the second the sale price. POS has prices VAT
        // included, so its totals come from the first: one PLAIN makes 10, one SHIRT 20.
        rowPosItem("PLAIN", 10, 8);
        Item shirt = test::sizedShirtG3();
        rowPosItem("SHIRT", 20, 16, shirt);
        Item wine;
        wine.stockMethod = 3;
        rowPosItem("WINE", 15, 12, wine);
        rowPosItem("FREE", 0, 0);

        rowPosBarcode("5400000000011", "SHIRT", "R", "M");
        rowPosBarcode("5400000000012", "SHIRT", "B", "M");
        rowPosBarcode("5400000000028", "PLAIN");
        // No item GHOST is stored, so the barcode is found but leads nowhere: the scan reports -1
        // instead of an error.
        rowPosBarcode("5400000000035", "GHOST");
        rowPosBarcode("5400000000042", "SHIRT", "G", "M");  // a colour the shirt does not have
        rowPosBarcode("5400000000059", "FREE");
        BatchSerial lot = must(BatchSerialLDAO::create());
        lot.batchSerialNumber = "LOT-7";
        lot.itemId = "WINE";
        ASSERT_EQ(BatchSerialLDAO::justSaveSync(lot), "");
    }

    // Takes the item by value, so a caller can pass one with sizes or a stock method already set;
    // id, name, prices and sysUId are overwritten. A stock method of 0 becomes 1.
    static void rowPosItem(const std::string& itemId, double finalPrice, double salePrice, Item item = Item()) {
        item.itemId = itemId;
        item.names = {"Name of " + itemId};
        if (item.stockMethod == 0) item.stockMethod = 1;
        item.finalPrice = finalPrice;
        item.salePrice = salePrice;
        item.sysUId = "uid-item-" + itemId;
        ASSERT_EQ(ItemLDAO::justSaveSync(item), "");
    }
    static void rowPosBarcode(const std::string& text, const std::string& itemId, const std::string& colorId = "",
                              const std::string& size = "") {
        Barcode b = must(BarcodeLDAO::create());
        b.barcode = text;
        b.itemId = itemId;
        b.colorId = colorId;
        b.size = size;
        ASSERT_EQ(BarcodeLDAO::justSaveSync(b), "");
    }
    static Doc rowPosTicket(const std::string& journalId = "POS", const std::string& type = "CI") {
        return test::storeDoc(journalId, type, "", "", "PT");
    }
    // Reads the W1 record alone, the warehouse of both journals. The tests begin with no stock, so
    // one sold piece reads -1.
    static Inventory rowPosStock(const std::string& itemId, const std::string& colorId = "",
                                 const std::string& batch = "") {
        return must(InventoryLDAO::getByItemColorWarehouseBatchSerial(itemId, colorId, "W1", batch));
    }
    static std::vector<DocRow> rowPosRows(const Doc& ticket) { return must(DocRowLDAO::getListOfDocSync(ticket)); }
    // The first three size cells of a list (the store keeps no trailing zero cells).
    static std::vector<double> rowPosCells(std::vector<double> cells) {
        // Pads or cuts to three cells, so {0, 2} and {0, 2, 0} compare equal. A fourth cell would
        // be lost here, which is why the modify test checks the length of the list first.
        cells.resize(3, 0.0);
        return cells;
    }
    // Reads the total from the store, not from the ticket in memory. The expectation does not stop
    // the helper, so a missing document gives -1, which matches no total expected here.
    static double rowPosStoredTotal(const Doc& ticket) {
        std::optional<Doc> stored = must(DocLDAO::getSync(ticket.id));
        EXPECT_TRUE(stored.has_value());
        return stored ? stored->amountToPay : -1.0;
    }
    // The ticket's head made to refuse every write, as a full disk or a foreign lock would.
    static void rowPosRefuseTicketWrites() {
        // The fault covers updates of Doc records alone. Writes of rows and inventory are not
        // refused by it, so whatever a scan wrote there has to be undone when the head fails.
        StoreFaults::failPuts("Doc", "ticket refused", StoreFaults::Put::update);
    }
};

// Follows each code through the lookup order. An item id that still needs a size, colour or batch
// adds nothing, so SHIRT and WINE give -1 and an empty ticket.
TEST_F(RowPosTest, AScannedCodeIsABarcodeThenABatchThenAnItemId) {
    struct Case {
        const char* code;
        int64_t rowOrder;  // -1: nothing added
        const char* itemId;
        const char* colorId;
        const char* size;
        // Counts from 1, with 0 for an item without sizes: M is 2 in this grid and so stands in
        // cell 1 of the zero-based lists.
        int64_t indexOfSize;
        const char* batch;
        const char* logged;
    };
    const std::vector<Case> cases = {
        {"5400000000011", 1, "SHIRT", "R", "M", 2, "", "-> barcode '5400000000011' found"},
        {"LOT-7", 1, "WINE", "", "", 0, "LOT-7", "-> batchSerial 'LOT-7' found"},
        {"PLAIN", 1, "PLAIN", "", "", 0, "", "-> ItemId 'PLAIN' found"},
        {"SHIRT", -1, "", "", "", 0, "", "the item needs or size or color or batch/serial number => not added"},
        {"WINE", -1, "", "", "", 0, "", "the item needs or size or color or batch/serial number => not added"},
        {"NOPE", -1, "", "", "", 0, "", "-> no barcode or batchSerial or itemId 'NOPE' found"},
        {"5400000000035", -1, "", "", "", 0, "", "-> item 'GHOST' not found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // A fresh ticket per case makes each added row number 1, but the stock is shared, so the
        // checks after the loop see the sum of the cases.
        Doc ticket = rowPosTicket();
        EXPECT_EQ(must(DocRowPosLDAO::addScanned(ticket, c.code)), c.rowOrder);
        EXPECT_NE(logText().find(c.logged), std::string::npos);
        const std::vector<DocRow> rows = rowPosRows(ticket);
        if (c.rowOrder < 0) {
            EXPECT_TRUE(rows.empty());
            continue;
        }
        ASSERT_EQ(rows.size(), 1u);
        const DocRow& row = rows[0];
        EXPECT_EQ(row.itemId, c.itemId);
        EXPECT_EQ(row.colorId, c.colorId);
        EXPECT_EQ(row.size, c.size);
        EXPECT_EQ(row.indexOfSize, c.indexOfSize);
        EXPECT_EQ(row.batchSerialNumber, c.batch);
        EXPECT_EQ(row.qty, 1.0);
        EXPECT_TRUE(row.isStockApplied);
        EXPECT_TRUE(ticket.isEditing);
    }
    // One of each scanned item went out of W1, in its colour, size cell and batch.
    const Inventory shirt = rowPosStock("SHIRT", "R");
    EXPECT_EQ(shirt.stockQty, -1.0);
    ASSERT_GE(shirt.stockQtys.size(), 3u);
    EXPECT_EQ(shirt.stockQtys[1], -1.0);
    EXPECT_EQ(rowPosStock("WINE", "", "LOT-7").stockQty, -1.0);
    EXPECT_EQ(rowPosStock("PLAIN").stockQty, -1.0);
}

// The barcode names item, colour and size, so a repeat scan finds row 1 and raises it, while
// another colour gets row 2. The returned number is the row's position, not a count of scans.
TEST_F(RowPosTest, ScanningTheSameBarcodeAddsOneToItsRowAndTwoColoursMakeTwoRows) {
    Doc ticket = rowPosTicket();
    EXPECT_EQ(must(DocRowPosLDAO::addScanned(ticket, "5400000000011")), 1);
    EXPECT_EQ(must(DocRowPosLDAO::addScanned(ticket, "5400000000011")), 1);
    EXPECT_NE(logText().find("-> increments qty on row 1 = 2"), std::string::npos);
    EXPECT_EQ(must(DocRowPosLDAO::addScanned(ticket, "5400000000012")), 2);

    const std::vector<DocRow> rows = rowPosRows(ticket);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].qty, 2.0);
    EXPECT_EQ(rowPosCells(rows[0].qtys), (std::vector<double>{0, 2, 0}));
    EXPECT_EQ(rows[0].indexOfSize, 2);
    EXPECT_EQ(rows[0].amountVatIncluded, 40.0);
    EXPECT_EQ(rows[1].colorId, "B");
    EXPECT_EQ(rows[1].qty, 1.0);

    EXPECT_EQ(rowPosStock("SHIRT", "R").stockQty, -2.0);
    EXPECT_EQ(rowPosStock("SHIRT", "B").stockQty, -1.0);
    // Row 1 gives 2 x 20 = 40 and row 2 gives 20. The ticket in memory and the stored head have to
    // carry the same 60.
    EXPECT_EQ(ticket.amountToPay, 60.0);
    EXPECT_EQ(rowPosStoredTotal(ticket), 60.0);
}

// On a delivery, three scans of FREE at price 0 give three rows of 1, and three of PLAIN give one
// row of 3. The stock falls by 3 either way.
TEST_F(RowPosTest, OutsideThePointOfSaleAFreeItemNeverMergesAndAPricedOneDoes) {
    struct Case {
        const char* code;
        size_t rows;
        double lastQty;
    };
    for (const Case& c : {Case{"5400000000059", 3, 1.0}, Case{"5400000000028", 1, 3.0}}) {
        SCOPED_TRACE(c.code);
        Doc delivery = rowPosTicket("DLV", "CD");
        for (int i = 0; i < 3; ++i) must(DocRowPosLDAO::addScanned(delivery, c.code));
        const std::vector<DocRow> rows = rowPosRows(delivery);
        ASSERT_EQ(rows.size(), c.rows);
        EXPECT_EQ(rows.back().qty, c.lastQty);
    }
    EXPECT_EQ(rowPosStock("FREE").stockQty, -3.0);
    EXPECT_EQ(rowPosStock("PLAIN").stockQty, -3.0);
    // On the point of sale even the free item merges.
    Doc ticket = rowPosTicket();
    must(DocRowPosLDAO::addScanned(ticket, "5400000000059"));
    must(DocRowPosLDAO::addScanned(ticket, "5400000000059"));
    EXPECT_EQ(rowPosRows(ticket).size(), 1u);
}

TEST_F(RowPosTest, ARowDerivedFromAnOrderRowNeverTakesAScan) {
    Doc ticket = rowPosTicket();
    must(DocRowPosLDAO::addScanned(ticket, "PLAIN"));
    DocRow first = rowPosRows(ticket).at(0);
    // A plain row save ties row 1 to another row without touching the stock. The next scan of the
    // same item must then open row 2 and leave the linked quantity at 1.
    first.docRowId2 = "ORDER-ROW";
    ASSERT_EQ(DocRowLDAO::justSaveSync(first), "");
    EXPECT_EQ(must(DocRowPosLDAO::addScanned(ticket, "PLAIN")), 2);
    const std::vector<DocRow> rows = rowPosRows(ticket);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].qty, 1.0);
    EXPECT_EQ(rows[1].qty, 1.0);
    EXPECT_EQ(rowPosStock("PLAIN").stockQty, -2.0);
}

// The ticket exists in memory alone at first, and the first accepted scan stores head and row
// together. The same object is used for both scans, so the refusal must leave it fit to be saved
// later.
TEST_F(RowPosTest, ANewTicketIsStoredWithItsFirstRowAndARefusedItemStoresNothing) {
    test::storeDocThirdParty("TP");
    const Journal pos = must(JournalLDAO::getByJournalIdSync("POS")).value();
    Doc ticket = must(DocLDAO::createSale(pos, "AGENT", std::nullopt, false));
    ticket.thirdPartyId = "TP";
    ASSERT_TRUE(isNewRecordId(ticket.id));

    // A colour the item does not have: refused before anything is written.
    Result<int64_t> refused = DocRowPosLDAO::addScanned(ticket, "5400000000042");
    ASSERT_FALSE(refused.ok());
    EXPECT_NE(refused.error().find("does not have the color 'G'"), std::string::npos);
    EXPECT_TRUE(isNewRecordId(ticket.id));
    EXPECT_EQ(must(DocLDAO::countAll()), 0);
    EXPECT_EQ(must(DocRowLDAO::countAll()), 0);

    EXPECT_EQ(must(DocRowPosLDAO::addScanned(ticket, "5400000000028")), 1);
    EXPECT_FALSE(isNewRecordId(ticket.id));
    EXPECT_TRUE(ticket.date.has_value());
    EXPECT_EQ(rowPosStoredTotal(ticket), 10.0);
    EXPECT_EQ(rowPosStock("PLAIN").stockQty, -1.0);
}

TEST_F(RowPosTest, ARefusedTicketSaveLeavesStockRowsAndTicketAsTheyWere) {
    // A new ticket the document rules refuse (no customer): nothing stored, nothing moved.
    const Journal pos = must(JournalLDAO::getByJournalIdSync("POS")).value();
    Doc fresh = must(DocLDAO::createSale(pos, "AGENT", std::nullopt, false));
    ASSERT_TRUE(fresh.thirdPartyId.empty());
    // Copied first, so the date of the caller's object can be compared with its old value after
    // the failure.
    const Doc freshBefore = fresh;
    ASSERT_FALSE(DocRowPosLDAO::addScanned(fresh, "PLAIN").ok());
    EXPECT_TRUE(isNewRecordId(fresh.id));
    EXPECT_EQ(fresh.date, freshBefore.date);
    EXPECT_EQ(must(DocRowLDAO::countAll()), 0);
    EXPECT_EQ(rowPosStock("PLAIN").stockQty, 0.0);

    // A stored ticket whose head the store refuses: neither the new row, nor the merge, nor
    // a row edit stays.
    Doc ticket = rowPosTicket();
    // This scan runs before the fault is armed, so the refusals start from one SHIRT row, stock -1
    // and total 20.
    must(DocRowPosLDAO::addScanned(ticket, "5400000000011"));
    rowPosRefuseTicketWrites();
    const Doc before = ticket;
    // The two codes take the two paths of a scan: the shirt's barcode would raise row 1 to 2, and
    // PLAIN would add row 2.
    for (const char* code : {"5400000000011", "PLAIN"}) {
        SCOPED_TRACE(code);
        Result<int64_t> failed = DocRowPosLDAO::addScanned(ticket, code);
        ASSERT_FALSE(failed.ok());
        EXPECT_NE(failed.error().find("ticket refused"), std::string::npos);
    }
    DocRowPosLDAO::RowChanges more;
    more.qty = 5;
    EXPECT_NE(DocRowPosLDAO::modify(1, ticket, more).find("ticket refused"), std::string::npos);

    // The caller's object has to be put back too, or it would show a total that the stored rows do
    // not have.
    EXPECT_EQ(ticket.amountToPay, before.amountToPay);
    EXPECT_EQ(ticket.isEditing, before.isEditing);
    const std::vector<DocRow> rows = rowPosRows(ticket);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].qty, 1.0);
    EXPECT_EQ(rowPosStock("SHIRT", "R").stockQty, -1.0);
    EXPECT_EQ(rowPosStock("PLAIN").stockQty, 0.0);
    EXPECT_EQ(rowPosStoredTotal(ticket), 20.0);
}

// Each case starts from one red SHIRT, size M, at 20 and changes a single field, then compares the
// row, its size cells, the stock and the totals.
TEST_F(RowPosTest, ModifyingARowMovesTheStockAndTheTotalsAsItsValuesChange) {
    struct Case {
        const char* what;
        DocRowPosLDAO::RowChanges changes;
        double qty;
        std::vector<double> qtys;  // the row's size cells
        std::vector<double> stockM_L;
        double total;
        const char* logged;
    };
    using Changes = DocRowPosLDAO::RowChanges;
    // A quantity of 3 gives 3 x 20 = 60, and 50 % off gives 10. A new size moves the piece: M goes
    // back from -1 to 0 and L goes to -1. Price, discount and name leave the stock alone.
    const std::vector<Case> cases = {
        {"qty", Changes{.qty = 3.0}, 3, {0, 3, 0}, {-3, 0}, 60, "-> qty changed, save = true, recompute stock = true"},
        {"price", Changes{.unitPrice = 25.0}, 1, {0, 1, 0}, {-1, 0}, 25,
         "-> price changed, save = true, recompute stock = false"},
        {"size", Changes{.size = std::string("L")}, 1, {0, 0, 1}, {0, -1}, 20,
         "-> size changed, save = true, recompute stock = true, update order = true"},
        {"discount", Changes{.discountPc = 50.0}, 1, {0, 1, 0}, {-1, 0}, 10, "-> % changed"},
        {"name", Changes{.name = std::string("Gift")}, 1, {0, 1, 0}, {-1, 0}, 20,
         "-> name changed, save = true, recompute stock = false, update order = false"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removed from the store of the engine in use.
        if (SessionService::isSqlite()) InventorySDAO().deleteAllSync();
        else InventoryIDAO().deleteAllSync();
        // The inventory has just been emptied because the ticket of the case before also sold a
        // red shirt; otherwise the stock figures would add up across cases.
        Doc ticket = rowPosTicket();
        must(DocRowPosLDAO::addScanned(ticket, "5400000000011"));
        ASSERT_EQ(DocRowPosLDAO::modify(1, ticket, c.changes), "");
        EXPECT_NE(logText().find(c.logged), std::string::npos);

        const DocRow row = rowPosRows(ticket).at(0);
        EXPECT_EQ(row.qty, c.qty);
        EXPECT_LE(row.qtys.size(), 3u);
        EXPECT_EQ(rowPosCells(row.qtys), c.qtys);
        const Inventory stock = rowPosStock("SHIRT", "R");
        ASSERT_GE(stock.stockQtys.size(), 3u);
        EXPECT_EQ(stock.stockQtys[1], c.stockM_L[0]);
        EXPECT_EQ(stock.stockQtys[2], c.stockM_L[1]);
        EXPECT_EQ(stock.stockQty, -c.qty);
        EXPECT_EQ(row.amountVatIncluded, c.total);
        EXPECT_EQ(ticket.amountToPay, c.total);
        EXPECT_EQ(rowPosStoredTotal(ticket), c.total);
        if (c.changes.name) {
            EXPECT_EQ(row.name, "Gift");
        }
    }
}

// Where a valid quantity of 4 comes with a faulty field, the quantity must not be applied either:
// an edit is taken whole or not at all.
TEST_F(RowPosTest, ARefusedEditChangesNothing) {
    Doc ticket = rowPosTicket();
    must(DocRowPosLDAO::addScanned(ticket, "5400000000011"));
    struct Case {
        const char* what;
        int64_t position;
        DocRowPosLDAO::RowChanges changes;
        const char* error;
    };
    const std::vector<Case> cases = {
        {"discount above 100", 1, {.discountPc = 101.0, .qty = 4.0}, "Discount can't be negative or greater than 100"},
        {"discount below 0", 1, {.discountPc = -1.0}, "Discount can't be negative or greater than 100"},
        {"unknown size", 1, {.qty = 4.0, .size = std::string("XL")}, "does not have the size 'XL'"},
        {"no such row", 2, {.qty = 4.0}, "INDEX NOT FOUND"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NE(DocRowPosLDAO::modify(c.position, ticket, c.changes).find(c.error), std::string::npos);
        const DocRow row = rowPosRows(ticket).at(0);
        EXPECT_EQ(row.qty, 1.0);
        EXPECT_EQ(row.discountPc, 0.0);
        EXPECT_EQ(row.size, "M");
        EXPECT_EQ(rowPosStock("SHIRT", "R").stockQty, -1.0);
        EXPECT_EQ(rowPosStoredTotal(ticket), 20.0);
    }
}

// Works on a row in memory without storing it. indexOfSize 3 turns the cells into {0, 0, 4}; 0 and
// 1 both give the single cell {4}, so a row without a size still has its quantity in one cell.
TEST_F(RowPosTest, TheSizeCellHoldsOnlyTheQuantityAndPriceOfTheRowsSize) {
    DocRow row;
    row.qty = 4;
    row.unitPrice = 7;
    row.qtys = {1, 1, 2};
    row.unitPrices = {7, 7, 7};
    // The row is not reset between cases: the second starts with the three cells of the first, so
    // the lists have to shrink as well as be overwritten.
    for (auto [indexOfSize, cells] : {std::pair<int64_t, size_t>{3, 3}, {0, 1}, {1, 1}}) {
        SCOPED_TRACE(indexOfSize);
        row.indexOfSize = indexOfSize;
        DocRowPosLDAO::_addQtyPriceInSizes(row);
        ASSERT_EQ(row.qtys.size(), cells);
        EXPECT_EQ(row.qtys.back(), 4.0);
        EXPECT_EQ(row.unitPrices.back(), 7.0);
        for (size_t i = 0; i + 1 < cells; ++i) EXPECT_EQ(row.qtys[i] + row.unitPrices[i], 0.0);
    }
    // With sizes switched off the lists keep what they had, even though {1, 2} does not add up to
    // the row's quantity of 4.
    ASSERT_EQ(Use::saveSync("SIZE", false), "");
    row.qtys = {1, 2};
    DocRowPosLDAO::_addQtyPriceInSizes(row);
    EXPECT_EQ(row.qtys, (std::vector<double>{1, 2}));
}

}  // namespace
}  // namespace neska
