/*
 * Stores a small set of journals, parties and items, then moves documents to another journal or
 * third party through DocLDAO and checks what becomes of the head, the rows and the stock. A test
 * stores a head, adds rows with their stock already counted, calls changeJournal or
 * changeThirdParty, then compares both the document in memory and what is read back from the
 * store. An empty returned string means success, other text a refusal. Stock figures are absolute
 * and add up within a test, so the order of its steps and the item each uses matter.
 */
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/om_api/doc.h"
#include "model/om_api/journal.h"
#include "model/om_api/third_party.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/inventory_ldao.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/lookup_codes/vat_ldao.h"
#include "store/dao_client/third_party_ldao.h"
#include "store/dao_sqlite/table_sdaos.h"
#include "support/doc_fixture.h"
#include "support/folder_test.h"
#include "support/must.h"

namespace neska {
namespace {

using test::must;

// Customer journals with and without VAT-included prices (two of them with their own counter
// customer), a purchase journal, a stock transfer; warehouses as third parties; items priced
// differently for each side.
class DocChangeTest : public test::FolderTest {
protected:
    void SetUp() override {
        test::FolderTest::SetUp();
        Vat vat;
        vat.code = "21";
        vat.names = {"21"};
        vat.vatPcToPay = 21;
        // A failed ASSERT in SetUp is fatal, and GoogleTest then skips the test body, so no test
        // runs on half-stored records.
        ASSERT_EQ(VatLDAO::save(vat), "");
        struct JournalShape {
            const char* id;
            const char* type;
            bool vatIncluded;
            const char* warehouse;
            const char* counter;
        };
        // VI, AC and TR share W1, while VX and VY have a warehouse each. A test that moves between
        // two of those sharing W1 cannot tell the old warehouse from the new by its stock.
        for (const JournalShape& s : {JournalShape{"VI", "CI", true, "W1", "CASH1"},
                                     JournalShape{"VX", "CI", false, "W2", ""},
                                     JournalShape{"VY", "CI", false, "W3", "CASH2"},
                                     JournalShape{"AC", "SI", false, "W1", ""},
                                     JournalShape{"TR", "KT", false, "W1", ""}}) {
            Journal j;
            j.journalId = s.id;
            j.type = s.type;
            j.isVatIncluded = s.vatIncluded;
            j.warehouseCode = s.warehouse;
            j.counterSaleThirdPartyId = s.counter;
            j.sysUId = std::string("uid-chg-") + s.id;
            ASSERT_EQ(JournalLDAO::justSaveSync(j), "");
        }
        struct PartySpec {
            const char* id;
            double discountPc;
            const char* warehouse;
        };
        // Only CUST has a discount, so a 5 on a row shows that it was taken from the party. DEP2
        // and DEP3 share D2, which allows a change of party that leaves the destination as it was.
        for (const PartySpec& s : {PartySpec{"CUST", 5, ""}, PartySpec{"CASH1", 0, ""}, PartySpec{"CASH2", 0, ""},
                                   PartySpec{"DEP1", 0, "D1"}, PartySpec{"DEP2", 0, "D2"},
                                   PartySpec{"DEP3", 0, "D2"}}) {
            ThirdParty t;
            t.thirdPartyId = s.id;
            t.thirdPartyCode = s.id;
            t.name = std::string("Name ") + s.id;
            t.discountPc = s.discountPc;
            t.warehouseCode = s.warehouse;
            t.sysUId = std::string("uid-chg-tp-") + s.id;
            ASSERT_EQ(ThirdPartyLDAO::justSaveSync(t), "");
        }
        for (const char* id : {"BOX", "BOX2", "BOX3"}) {
            Item item;
            item.itemId = id;
            item.names = {std::string("Name of ") + id};
            item.stockMethod = 1;
            // Each price is different, so a row shows which one it was given: 10 for a sale
            // without VAT, 6 for a purchase. 12.1 is 10 plus 21%.
            item.salePrice = 10;
            item.finalPrice = 12.1;
            item.purchasePrice = 6;
            item.sysUId = std::string("uid-chg-item-") + id;
            ASSERT_EQ(ItemLDAO::justSaveSync(item), "");
        }
    }

    // Each call builds a new Journal object, even for the same id. The test of the document's own
    // journal relies on this to get an equal code in a different object.
    static std::shared_ptr<const Journal> journalOf(const std::string& id) {
        std::optional<Journal> j = must(JournalLDAO::getByJournalIdSync(id));
        EXPECT_TRUE(j.has_value()) << id;
        // A missing record is reported above without ending the test, so an empty Journal stands
        // in here rather than reading an empty optional.
        return std::make_shared<const Journal>(j.value_or(Journal()));
    }
    static ThirdParty partyOf(const std::string& id) {
        std::optional<ThirdParty> t = must(ThirdPartyLDAO::getByThirdPartyIdSync(id));
        EXPECT_TRUE(t.has_value()) << id;
        return t.value_or(ThirdParty());
    }
    // A row typed by hand (its price is not the item's), stored with its stock counted.
    static DocRow countedRow(const Doc& doc, const std::string& itemId, double qty, const std::string& warehouse,
                             const std::string& warehouseTo = "") {
        DocRow row = must(DocRowLDAO::newWithDoc(doc));
        row.itemId = itemId;
        row.qty = qty;
        // 99 matches none of the item prices, so a row that still has 99 was not repriced. The
        // discount of 0 serves the same end against the 5 of CUST.
        row.unitPrice = 99;
        row.amount = qty * 99;
        row.discountPc = 0;
        row.vatCode = "21";
        row.vatPc = 21;
        row.warehouseCode = warehouse;
        row.warehouseCodeTo = warehouseTo;
        EXPECT_EQ(DocRowLDAO::save(row, doc, false, true), "");
        // Callers count on this starting point: a change of journal or party has to take this
        // stock back before counting it anew.
        EXPECT_TRUE(row.isStockApplied);
        return row;
    }
    // A warehouse where the item has not moved is expected to read as 0, as D1 does for BOX after
    // a plain sale. The tests therefore do not tell a missing stock record from an emptied one.
    static double stockOf(const std::string& itemId, const std::string& warehouse) {
        return must(InventoryLDAO::getByItemColorWarehouseBatchSerial(itemId, "", warehouse, "")).stockQty;
    }
    static std::vector<DocRow> rowsOf(const Doc& doc) { return must(DocRowLDAO::getListOfDoc(doc)); }
    // Reads the head back by id, so a change made only in the caller's object does not pass for a
    // saved one.
    static Doc storedDoc(const Doc& doc) {
        std::optional<Doc> back = must(DocLDAO::getSync(doc.id));
        EXPECT_TRUE(back.has_value());
        return back.value_or(Doc());
    }
};

TEST_F(DocChangeTest, PricesAreRecomputedWhenTheVatFlagOrTheSideDiffers) {
    // The answer is true when the VAT flags differ or the types are on different sides. CI, CO and
    // CD count as one side, SI and SD as another; KT and an empty type each differ from CI.
    const struct {
        const char* oldType;
        bool oldVat;
        const char* newType;
        bool newVat;
        bool expected;
    } cases[] = {
        {"CI", true, "CI", false, true},   // with VAT to without
        {"CI", false, "CI", true, true},   // and back
        {"CI", false, "CD", false, false}, // another customer type, same flag
        {"CO", true, "CI", true, false},
        {"CI", false, "SI", false, true},  // customer to supplier
        {"SD", false, "SI", false, false},
        {"CI", false, "KT", false, true},
        {"", false, "CI", false, true},    // no type before
        {"", false, "", false, false},
    };
    // The two journals are never stored: the decision needs nothing but the type and the flag set
    // here.
    for (const auto& c : cases) {
        Journal a;
        a.type = c.oldType;
        a.isVatIncluded = c.oldVat;
        Journal b;
        b.type = c.newType;
        b.isVatIncluded = c.newVat;
        EXPECT_EQ(DocLDAO::_isPriceNeedUpdate(a, b), c.expected) << c.oldType << " " << c.oldVat << " -> " << c.newType
                                                                 << " " << c.newVat;
    }
}

TEST_F(DocChangeTest, MovingToAnotherJournalMovesTheStockAndRepricesOnlyWhenTheJournalsPriceDifferently) {
    // Each case has its own item because the stock stays from one to the next. The first leaves
    // BOX at -3 in W2; a second case selling BOX from W2 would start there and reach -6. The
    // purchase amount is 3 x 6 x 0.95 = 17.1, and the unrepriced one 3 x 99 = 297.
    const struct {
        const char* name;
        const char* item;
        const char* from;
        const char* fromWarehouse;
        const char* to;
        const char* toWarehouse;
        double unitPrice;
        double discountPc;
        double amount;
        double stockFrom;  // after the change
        double stockTo;
    } cases[] = {
        // 3 x 10 x 0.95, the customer's discount taken up again.
        {"VAT included to not included", "BOX", "VI", "W1", "VX", "W2", 10, 5, 28.5, 0, -3},
        {"two customer journals without VAT", "BOX2", "VX", "W2", "VY", "W3", 99, 0, 297, 0, -3},
        // A purchase brings the stock in: what the sale took out comes back, and 3 more.
        {"customer to supplier", "BOX3", "VX", "W2", "AC", "W1", 6, 5, 17.1, 0, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Doc doc = test::storeDoc(c.from, "CI", "CUST");
        countedRow(doc, c.item, 3, c.fromWarehouse);
        // A row without item and one whose item is gone keep what was typed.
        DocRow note = countedRow(doc, "", 1, c.fromWarehouse);
        DocRow gone = countedRow(doc, "GONE", 2, c.fromWarehouse);
        // Confirms the sale was counted, so that the later 0 proves it was taken back. The other
        // two rows do not touch this item's figure.
        ASSERT_EQ(stockOf(c.item, c.fromWarehouse), -3);

        ASSERT_EQ(DocLDAO::changeJournal(doc, journalOf(c.to)), "");
        EXPECT_EQ(doc.journalId, c.to);
        const Doc back = storedDoc(doc);
        EXPECT_EQ(back.journalId, c.to);
        EXPECT_EQ(back.journalType, journalOf(c.to)->type);
        EXPECT_EQ(back.thirdPartyId, "CUST");

        const std::vector<DocRow> rows = rowsOf(doc);
        // Fatal, because the rows are indexed below. The indexes also assume that the list comes
        // back in the order the rows were added.
        ASSERT_EQ(rows.size(), 3u);
        for (const DocRow& row : rows) {
            EXPECT_EQ(row.journalId, c.to);
            EXPECT_EQ(row.journalType, journalOf(c.to)->type);
            EXPECT_EQ(row.warehouseCodeTo, "");
            EXPECT_TRUE(row.isStockApplied);
        }
        EXPECT_EQ(rows[0].unitPrice, c.unitPrice);
        EXPECT_EQ(rows[0].discountPc, c.discountPc);
        // EXPECT_EQ compares doubles exactly, so a change in how amounts are rounded can fail here
        // even if the difference is too small to see.
        EXPECT_EQ(rows[0].amount, c.amount);
        EXPECT_EQ(rows[0].warehouseCode, c.toWarehouse);
        // The note and the row with the unknown item keep 99 even in the cases where the first row
        // is repriced.
        EXPECT_EQ(rows[1].unitPrice, 99);
        EXPECT_EQ(rows[2].unitPrice, 99);
        EXPECT_EQ(stockOf(c.item, c.fromWarehouse), c.stockFrom);
        EXPECT_EQ(stockOf(c.item, c.toWarehouse), c.stockTo);
    }
}

TEST_F(DocChangeTest, ATransferGivesTheRowsItsDestinationAndAnyOtherJournalTakesItAway) {
    // DEP1 has the warehouse D1, but it plays no part while the document is a sale. It becomes the
    // destination once the journal is a transfer.
    Doc doc = test::storeDoc("VX", "CI", "DEP1");
    countedRow(doc, "BOX", 4, "W2");
    countedRow(doc, "BOX2", 1, "W2");

    ASSERT_EQ(DocLDAO::changeJournal(doc, journalOf("TR")), "");
    for (const DocRow& row : rowsOf(doc)) {
        EXPECT_EQ(row.journalType, "KT");
        EXPECT_EQ(row.warehouseCode, "W1");
        EXPECT_EQ(row.warehouseCodeTo, "D1");
    }
    // The sale's 4 go back to W2, then the transfer takes 4 out of W1 and puts 4 into D1.
    EXPECT_EQ(stockOf("BOX", "W2"), 0);
    EXPECT_EQ(stockOf("BOX", "W1"), -4);
    EXPECT_EQ(stockOf("BOX", "D1"), 4);
    EXPECT_EQ(stockOf("BOX2", "D1"), 1);

    // Starts from the transfer just made, so both its legs must be undone: W1 from -4 to 0 and D1
    // from 4 to 0, before the new sale takes 4 out of W3.
    ASSERT_EQ(DocLDAO::changeJournal(doc, journalOf("VY")), "");
    for (const DocRow& row : rowsOf(doc)) {
        EXPECT_EQ(row.warehouseCode, "W3");
        EXPECT_EQ(row.warehouseCodeTo, "");
    }
    EXPECT_EQ(stockOf("BOX", "W1"), 0);
    EXPECT_EQ(stockOf("BOX", "D1"), 0);
    EXPECT_EQ(stockOf("BOX2", "D1"), 0);
    EXPECT_EQ(stockOf("BOX", "W3"), -4);
    EXPECT_EQ(stockOf("BOX2", "W3"), -1);
}

TEST_F(DocChangeTest, WithoutRowsOnlyTheHeadAndTheCounterCustomerChange) {
    // CASH1 is the counter customer of VI, where each document starts, so it is replaced by that
    // of the new journal. CUST is not, and stays.
    const struct {
        const char* name;
        const char* party;
        const char* posOperation;
        const char* to;
        const char* expectedParty;
    } cases[] = {
        {"counter customer to the new journal's", "CASH1", "", "VY", "CASH2"},
        {"another customer is kept", "CUST", "", "VY", "CUST"},
        // A ticket may go without a customer: the new journal has none.
        {"counter customer to none", "CASH1", "TB", "VX", ""},
        {"a supplier document keeps its party", "CUST", "", "AC", "CUST"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Doc doc = test::storeDoc("VI", "CI", c.party);
        doc.posOperation = c.posOperation;
        // Stored before the change, so the move starts from a saved head that already has its
        // posOperation. With it empty, a CASH1 sale going to VX is refused, as the last test
        // shows.
        ASSERT_EQ(DocLDAO::justSaveSync(doc), "");

        ASSERT_EQ(DocLDAO::changeJournal(doc, journalOf(c.to)), "");
        EXPECT_EQ(doc.thirdPartyId, c.expectedParty);
        const Doc back = storedDoc(doc);
        EXPECT_EQ(back.journalId, c.to);
        EXPECT_EQ(back.journalType, journalOf(c.to)->type);
        EXPECT_EQ(back.thirdPartyId, c.expectedParty);
        EXPECT_TRUE(rowsOf(doc).empty());
    }
}

TEST_F(DocChangeTest, TheDocumentsOwnJournalObjectChangesNothingAndAnotherObjectOfItIsSaved) {
    Doc doc = test::storeDoc("VX", "CI", "CUST");
    countedRow(doc, "BOX", 2, "W2");
    // Set in memory only, as a marker: it reaches the store only if a later call saves the head.
    doc.comment = "typed";

    // The match is on the object, not on the journal code: passing the pointer the document
    // already holds succeeds without a save.
    ASSERT_EQ(DocLDAO::changeJournal(doc, doc.journal()), "");
    EXPECT_EQ(storedDoc(doc).comment, std::nullopt);  // as stored: "typed" was not written
    EXPECT_EQ(rowsOf(doc)[0].unitPrice, 99);

    // The same code in another object goes through: saved, and the stock counted once.
    ASSERT_EQ(DocLDAO::changeJournal(doc, journalOf("VX")), "");
    EXPECT_EQ(storedDoc(doc).comment, "typed");
    EXPECT_EQ(rowsOf(doc)[0].unitPrice, 99);
    // Still -2: the old count is taken back before the new one. Counting again without that would
    // give -4.
    EXPECT_EQ(stockOf("BOX", "W2"), -2);

    // A null journal gives an error text and leaves the head as it was.
    EXPECT_NE(DocLDAO::changeJournal(doc, nullptr), "");
    EXPECT_EQ(doc.journalId, "VX");
}

TEST_F(DocChangeTest, ANewThirdPartyMovesStockOnlyForATransferToAnotherDestination) {
    Doc sale = test::storeDoc("VX", "CI", "CUST");
    countedRow(sale, "BOX", 2, "W2");
    ASSERT_EQ(DocLDAO::changeThirdParty(sale, partyOf("DEP1")), "");
    EXPECT_EQ(storedDoc(sale).thirdPartyId, "DEP1");
    EXPECT_EQ(storedDoc(sale).thirdPartyName, "Name DEP1");
    // DEP1 has a warehouse, yet the row gets no destination, since the document is a sale.
    EXPECT_EQ(rowsOf(sale)[0].warehouseCodeTo, "");
    EXPECT_EQ(stockOf("BOX", "W2"), -2);
    EXPECT_EQ(stockOf("BOX", "D1"), 0);

    Doc transfer = test::storeDoc("TR", "KT", "DEP1");
    // The destination is given by hand because countedRow does not take it from the party.
    countedRow(transfer, "BOX3", 4, "W1", "D1");
    countedRow(transfer, "BOX2", 1, "W1", "D1");
    ASSERT_EQ(stockOf("BOX3", "D1"), 4);

    // The steps run in turn on one document, each starting from the stock the previous one left.
    // The last returns to DEP1 and so must restore the first figures.
    const struct {
        const char* party;
        const char* destination;
        double d1;
        double d2;
    } steps[] = {
        {"DEP2", "D2", 0, 4},
        {"DEP3", "D2", 0, 4},  // the same destination: nothing moves
        {"DEP1", "D1", 4, 0},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.party);
        ASSERT_EQ(DocLDAO::changeThirdParty(transfer, partyOf(s.party)), "");
        EXPECT_EQ(storedDoc(transfer).thirdPartyId, s.party);
        for (const DocRow& row : rowsOf(transfer)) {
            EXPECT_EQ(row.warehouseCodeTo, s.destination);
            EXPECT_EQ(row.thirdPartyId, s.party);
            EXPECT_TRUE(row.isStockApplied);
        }
        // The source stays at -4 throughout, as only the receiving side changes with the party.
        EXPECT_EQ(stockOf("BOX3", "W1"), -4);
        EXPECT_EQ(stockOf("BOX3", "D1"), s.d1);
        EXPECT_EQ(stockOf("BOX3", "D2"), s.d2);
        // BOX2 was moved with a quantity of 1 against 4 of BOX3, so a quarter of each expected
        // figure applies: 4 / 4 = 1, or 0.
        EXPECT_EQ(stockOf("BOX2", "D1"), s.d1 / 4);
        EXPECT_EQ(stockOf("BOX2", "D2"), s.d2 / 4);
    }

    // A transfer without rows is stored with its new destination too.
    Doc empty = test::storeDoc("TR", "KT", "DEP1");
    // There is no row or stock to move here, so the head has to be saved regardless of them.
    ASSERT_EQ(DocLDAO::changeThirdParty(empty, partyOf("DEP2")), "");
    EXPECT_EQ(storedDoc(empty).thirdPartyId, "DEP2");
}

TEST_F(DocChangeTest, ARefusedFinalSaveLeavesRowsStockAndHeadAsTheyWere) {
    // The counter customer of VI follows into VX, which has none: a sale needs a customer.
    Doc sale = test::storeDoc("VI", "CI", "CASH1");
    countedRow(sale, "BOX", 3, "W1");
    // Copied beforehand because changeJournal works on the object it is given; the text comparison
    // below then covers more than the two fields checked by name.
    const Doc saleBefore = sale;
    const std::string refused = DocLDAO::changeJournal(sale, journalOf("VX"));
    EXPECT_NE(refused, "");
    EXPECT_EQ(sale.journalId, "VI");
    EXPECT_EQ(sale.thirdPartyId, "CASH1");
    EXPECT_EQ(sale.toString(), saleBefore.toString());
    EXPECT_EQ(storedDoc(sale).journalId, "VI");
    EXPECT_EQ(storedDoc(sale).thirdPartyId, "CASH1");
    for (const DocRow& row : rowsOf(sale)) {
        EXPECT_EQ(row.journalId, "VI");
        EXPECT_EQ(row.warehouseCode, "W1");
        // VI and VX differ in their VAT flag, so an accepted change would have repriced this row
        // to 10. Still reading 99 shows that nothing of the attempt stayed.
        EXPECT_EQ(row.unitPrice, 99);
        EXPECT_TRUE(row.isStockApplied);
    }
    EXPECT_EQ(stockOf("BOX", "W1"), -3);
    EXPECT_EQ(stockOf("BOX", "W2"), 0);
    // Once refused, the same change with a customer goes through and counts the stock once.
    sale.thirdPartyId = "CUST";
    // Anything left over from the refused attempt would show in these figures, for instance -6 in
    // W2 if the 3 had been counted twice.
    ASSERT_EQ(DocLDAO::changeJournal(sale, journalOf("VX")), "");
    EXPECT_EQ(stockOf("BOX", "W1"), 0);
    EXPECT_EQ(stockOf("BOX", "W2"), -3);

    // A transfer needs its destination.
    Doc transfer = test::storeDoc("TR", "KT", "DEP1");
    countedRow(transfer, "BOX2", 4, "W1", "D1");
    // Changed in memory only and different from the party's own "Name DEP1". A refusal must
    // therefore give back the caller's unsaved values, not a fresh read of the store or the party.
    transfer.thirdPartyName = "Depot one";
    EXPECT_NE(DocLDAO::changeThirdParty(transfer, std::nullopt), "");
    EXPECT_EQ(transfer.thirdPartyId, "DEP1");
    EXPECT_EQ(transfer.thirdPartyName, "Depot one");
    EXPECT_EQ(storedDoc(transfer).thirdPartyId, "DEP1");
    for (const DocRow& row : rowsOf(transfer)) {
        EXPECT_EQ(row.warehouseCodeTo, "D1");
        EXPECT_TRUE(row.isStockApplied);
    }
    // Both legs must still stand: 4 out of W1 and 4 into D1.
    EXPECT_EQ(stockOf("BOX2", "W1"), -4);
    EXPECT_EQ(stockOf("BOX2", "D1"), 4);
}

}  // namespace
}  // namespace neska
