/*
 * Runs the numbered developer menu tests through Example::main and checks what comes back, what
 * was printed and what the store holds afterwards. A test puts known records into a folder, starts
 * a run by its number, compares the returned text by means of expectRunResult or as a plain error,
 * and then reads the records back. Printed lines reach the test through ExampleConsole, which must
 * be alive during the run it listens to. The fixtures decide which store is in use:
 * ExampleStoreTest takes the engine of the run, ExampleObjectDbTest forces the object database,
 * and ExampleExportRunTest adds a REST server. Payment modes, session caches and the export
 * service keep state outside the fixtures, so it is reset around the tests that depend on it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "base/services/background_worker.h"
#include "base/services/session_service.h"
#include "base/tools/date_time.h"
#include "base/tools/string_tools.h"
#include "logic/business_logic/menu_tools/developer/example.h"
#include "logic/services/session_caches.h"
#include "logic/services/sync_service_export.h"
#include "logic/services/use.h"
#include "model/om_api/agent_pos.h"
#include "model/om_api/barcode.h"
#include "model/om_api/batch_serial.h"
#include "model/om_api/color_grid.h"
#include "model/om_api/doc.h"
#include "model/om_api/doc_payment.h"
#include "model/om_api/doc_row.h"
#include "model/om_api/inventory.h"
#include "model/om_api/item.h"
#include "model/om_api/journal.h"
#include "model/om_api/lookup_code.h"
#include "model/om_api/third_party.h"
#include "store/dao_client/agent_pos_ldao.h"
#include "store/dao_client/barcode_ldao.h"
#include "store/dao_client/batch_serial_ldao.h"
#include "store/dao_client/cash_drawer_ldao.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/doc_payment_ldao.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/dao_client/lookup_codes/payment_mode_ldao.h"
#include "store/dao_client/synchronization_ldao.h"
#include "store/dao_client/third_party_ldao.h"
#include "store/dao_sqlite/item_sdao.h"
#include "store/dao_sqlite/lookup_code_sdao.h"
#include "store/objectdb_dao/lookup_code_idao.h"
#include "store/objectdb_dao/object_db.h"
#include "store/services/sqlite_service.h"
#include "store/services/store/sync_and_store_service.h"
#include "support/doc_fixture.h"
#include "support/folder_test.h"
#include "support/must.h"
#include "support/rest_server.h"

namespace neska {
namespace {

using test::must;

// What the tests print on the debug console, caught while they run.
class ExampleConsole {
public:
    // Hands out the address of lines_, so the lines arrive in this object until the destructor
    // passes nullptr. There is one capture pointer: two consoles must not overlap, because the end
    // of either one stops the capture for both.
    ExampleConsole() { Example::setPrintCapture(&lines_); }
    ~ExampleConsole() { Example::setPrintCapture(nullptr); }
    // A copy would have its own empty vector while the capture still points to the first one, and
    // the copy's destructor would end the capture early.
    ExampleConsole(const ExampleConsole&) = delete;
    ExampleConsole& operator=(const ExampleConsole&) = delete;
    const std::vector<std::string>& lines() const { return lines_; }

private:
    std::vector<std::string> lines_;
};

bool hasLine(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}
// Returns the lines from the first one equal to `first` up to and including the next one equal to
// `last`. Without `first` the result is empty; without `last` it runs to the end. The search for
// `last` begins one line later, so both may be the same text, such as two rows of dashes.
std::vector<std::string> linesBetween(const std::vector<std::string>& lines, const std::string& first,
                                      const std::string& last) {
    auto from = std::find(lines.begin(), lines.end(), first);
    if (from == lines.end()) return {};
    auto to = std::find(from + 1, lines.end(), last);
    return std::vector<std::string>(from, to == lines.end() ? lines.end() : to + 1);
}

// The line `first` and those after it, count in all (fewer at the end).
std::vector<std::string> linesFrom(const std::vector<std::string>& lines, const std::string& first, size_t count) {
    // When `first` is not there, from is the end, left is 0 and the result is empty. With five
    // lines, `first` at index 3 and a count of 4, left is 2 and two lines come back, so the
    // iterator never passes the end.
    auto from = std::find(lines.begin(), lines.end(), first);
    const size_t left = static_cast<size_t>(lines.end() - from);
    return std::vector<std::string>(from, from + static_cast<std::ptrdiff_t>(std::min(count, left)));
}

// A result of the runner: the label line, the test's text, "Done in" with the milliseconds.
void expectRunResult(const std::string& result, const std::string& label, const std::string& text) {
    // An empty text still leaves its own line: "json" gives "json:\n\nDone in ". A text that ends
    // with a line break, as in test 29, is followed by a blank line in the same way. The duration
    // itself changes from run to run and is not compared. A result shorter than the head makes the
    // comparison fail without an exception, as substr cuts at the end.
    const std::string head = label + ":\n" + text + "\nDone in ";
    EXPECT_EQ(result.substr(0, head.size()), head) << result;
    EXPECT_TRUE(StringTools::endsWith(result, " milliseconds")) << result;
}

// A local-only folder on the engine of the run.
class ExampleStoreTest : public test::FolderTest {
protected:
    // The default follows the engine chosen for the run; a derived fixture passes its own engine
    // when its tests make sense on one store only.
    explicit ExampleStoreTest(test::Engine engine = test::runEngine()) : test::FolderTest(engine) {}
    void SetUp() override {
        test::FolderTest::SetUp();
        noAutomaticExport();
    }
    // Saves a third party whose id, code and sysUId all come from `id`, so records with different
    // ids do not clash. EXPECT_EQ is used because an ASSERT macro cannot stand in a function that
    // returns a value.
    static ThirdParty exampleParty(const std::string& id, const std::string& name, bool deleted = false,
                                   bool toSend = false) {
        ThirdParty t;
        t.thirdPartyId = id;
        t.thirdPartyCode = id;
        t.name = name;
        t.deleted = deleted;
        t.isToSynchronize = toSend;
        t.sysUId = "uid-ex-tp-" + id;
        EXPECT_EQ(ThirdPartyLDAO::justSaveSync(t), "") << id;
        return t;
    }
    // Reads the record back from the object database itself, so it fits tests whose folder is on
    // that engine. No match or a duplicate fails the test; with no match a default record is
    // returned, so that the caller's next checks do not touch an empty vector.
    static ThirdParty storedParty(const std::string& id) {
        std::vector<ThirdParty> found = SyncAndStoreService::get().find<ThirdParty>(
            ObjectDbQuery{.filter = ObjectDbFilter::where({"thirdPartyId", ObjectDbOp::equal, DynValue(id)})});
        EXPECT_EQ(found.size(), 1u) << id;
        return found.empty() ? ThirdParty() : found.front();
    }
};

// The tests that work on the object database whatever the engine flag: a folder on it.
class ExampleObjectDbTest : public ExampleStoreTest {
protected:
    // Passes the engine explicitly, so test::runEngine() has no say here and
    // SyncAndStoreService::get() can be used in the tests.
    ExampleObjectDbTest() : ExampleStoreTest(test::Engine::objectDb) {}
};

// --- Test 1: a point-of-sale day ---

class ExampleDocTest : public ExampleObjectDbTest {
protected:
    void SetUp() override {
        ExampleObjectDbTest::SetUp();
        // A fatal failure inside the base SetUp returns from that function alone. Without this
        // check the records below would be stored into a folder that was not set up.
        if (HasFatalFailure()) return;
        // The list of payment modes is reached through a static function and outlives a test. It
        // is reset before the new modes are stored, and again in TearDown, so that no test works
        // with the modes of another one.
        PaymentModeLDAO::paymentModes().reset();
        for (const char* option : {"SIZE", "COLOR", "LOTSER"}) ASSERT_EQ(Use::saveSync(option, true), "");
        // The day needs three modes: with VOUCH removed it ends with "Fewer than three
        // point-of-sale payment modes". The numbers 1 to 3 are stored as the modes' numeric value;
        // the expected totals use CASH and VOUCH and leave CARD without an amount.
        exampleDocMode("CASH", 1);
        exampleDocMode("CARD", 2);
        exampleDocMode("VOUCH", 3);
        test::storeDocThirdParty("CASH");
        Journal pos = must(JournalLDAO::create());
        pos.journalId = "POS";
        pos.name = "Counter";
        pos.names = {"Counter"};
        pos.type = "CD";
        pos.isVatIncluded = true;
        pos.isInputPayment = true;
        pos.warehouseCode = "W1";
        // Refers to the third party stored a few lines above, the same one that exampleDocStored
        // gives to its documents.
        pos.counterSaleThirdPartyId = "CASH";
        ASSERT_EQ(JournalLDAO::justSaveSync(pos), "");
        AgentPos agent = must(AgentPosLDAO::create());
        agent.agentCode = "AG1";
        agent.name = "Anna";
        ASSERT_EQ(AgentPosLDAO::justSaveSync(agent), "");
        test::storeSizeGridG3();

        exampleDocItem("PLAIN", 10, Item());
        // SHIRT is the item with both a size grid and a colour grid. Without it the day stops with
        // an error, as the last case of the missing-records test shows.
        exampleDocItem("SHIRT", 20, test::sizedShirtG3());
        Item wine;
        // Makes WINE the batch or serial item without a colour grid that the day looks for.
        // exampleDocItem replaces a stockMethod of 0 only, so this 3 is kept.
        wine.stockMethod = 3;
        exampleDocItem("WINE", 15, wine);
        exampleDocItem("TEA", 4, Item());
        BatchSerial lot = must(BatchSerialLDAO::create());
        lot.batchSerialNumber = "LOT-7";
        lot.itemId = "WINE";
        ASSERT_EQ(BatchSerialLDAO::justSaveSync(lot), "");
        // The first barcode in id order, then a lower text, then the first one above it.
        exampleDocBarcode("5400000000020", "PLAIN");
        exampleDocBarcode("5400000000010", "SHIRT");
        exampleDocBarcode("5400000000030", "TEA");
        // Two texts now lie above 5400000000020: ...030 for TEA and ...040 for WINE. The expected
        // total of 44.00 contains TEA's 4.00, so the nearer one has to be picked, not just any
        // higher one.
        exampleDocBarcode("5400000000040", "WINE");
        // Comes last, so that nothing cached while the records were being stored is still used by
        // the test.
        SessionCaches::clear();
    }
    void TearDown() override {
        PaymentModeLDAO::paymentModes().reset();
        SessionCaches::clear();
        ExampleObjectDbTest::TearDown();
    }

    // Stores one point-of-sale payment mode: valueAlphas holds the code and then a readable name,
    // valueNumerics holds the order.
    static void exampleDocMode(const std::string& code, double order) {
        LookupCode c = LookupCodeLDAO::create();
        c.code = code;
        c.valueAlphas = {code, "Mode " + code};
        c.valueNumerics = {order};
        ASSERT_EQ(LookupCodeLDAO("PAYMODE").save(c), "");
    }
    // Completes a template item and saves it. The item is taken by value, so the caller's copy
    // stays as it was.
    static void exampleDocItem(const std::string& itemId, double finalPrice, Item item) {
        item.itemId = itemId;
        item.names = {"Name of " + itemId};
        if (item.stockMethod == 0) item.stockMethod = 1;
        item.finalPrice = finalPrice;
        item.salePrice = finalPrice;
        // Only an item that already has a price list gets one here, with the same price three
        // times: SHIRT becomes {20, 20, 20}. PLAIN, WINE and TEA have no list and keep the single
        // price.
        if (!item.finalPrices.empty()) item.finalPrices = {finalPrice, finalPrice, finalPrice};
        item.sysUId = "uid-ex-item-" + itemId;
        ASSERT_EQ(ItemLDAO::justSaveSync(item), "");
    }
    static void exampleDocBarcode(const std::string& text, const std::string& itemId) {
        Barcode b = must(BarcodeLDAO::create());
        b.barcode = text;
        b.itemId = itemId;
        ASSERT_EQ(BarcodeLDAO::justSaveSync(b), "");
    }
    // A stored document with one row and one payment line.
    static Doc exampleDocStored(const std::string& posOperation, const std::string& prefix) {
        // The document is stored first because its id links the row and the payment line below to
        // it. Its posOperation tells the kinds apart in the tests: empty for a sale, FC for an
        // opening, CL for a closing and DD for an expense.
        Doc doc = test::storeDoc("POS", "CD", "CASH", "", prefix);
        doc.posOperation = posOperation;
        doc.isNew = false;
        EXPECT_EQ(DocLDAO::justSaveSync(doc), "");
        DocRow row;
        row.doc_id = doc.id;
        row.rowOrder = 1;
        row.itemId = "PLAIN";
        row.qty = 1;
        row.sysUId = "uid-ex-row-" + prefix;
        EXPECT_EQ(DocRowLDAO::justSaveSync(row), "");
        DocPayment line;
        line.doc_id = doc.id;
        line.paymentModeCode = "CASH";
        line.amount = 7;
        line.sysUId = "uid-ex-pay-" + prefix;
        EXPECT_EQ(DocPaymentLDAO::justSaveSync(line), "");
        return doc;
    }
    // The rows and payment lines whose document is not stored.
    static int64_t exampleDocOrphans() {
        // Gathers the ids of all stored documents, then counts the rows and payment lines whose
        // doc_id is not among them. If a document stored by exampleDocStored were deleted alone,
        // its row and its payment line would give 2.
        const ObjectDb& db = SyncAndStoreService::get();
        std::set<int64_t> heads;
        for (int64_t id : db.ids(ObjectDb::classNameOf<Doc>(), ObjectDbQuery{})) heads.insert(id);
        int64_t orphans = 0;
        for (const DocRow& r : db.find<DocRow>(ObjectDbQuery{})) orphans += heads.count(r.doc_id) ? 0 : 1;
        for (const DocPayment& p : db.find<DocPayment>(ObjectDbQuery{})) orphans += heads.count(p.doc_id) ? 0 : 1;
        return orphans;
    }
};

TEST_F(ExampleDocTest, ADayReplacesTheOldDocumentsWithTheirRowsAndPrintsTheTotalsAndTheClosing) {
    const Doc oldSale = exampleDocStored("", "OLDS");
    const Doc oldOpening = exampleDocStored("FC", "OLDF");
    const Doc oldClosing = exampleDocStored("CL", "OLDC");
    const Doc expense = exampleDocStored("DD", "OLDD");

    ExampleConsole console;
    // The four old documents are already in the store at this point, so the run has to sort out
    // which of them to replace. The console was created before it, otherwise the printed lines
    // would be missed.
    const std::string result = Example::main(1);
    const std::vector<std::string> lines = console.lines();
    expectRunResult(result, "exampleDoc", "");

    EXPECT_TRUE(hasLine(lines, "ExampleDoc"));
    EXPECT_TRUE(hasLine(lines, std::string(18, '-')));
    EXPECT_TRUE(hasLine(lines, "agent name Anna"));
    // Ticket B: PLAIN 10.00 in cash. Ticket A: SHIRT 20.00 and PLAIN 10.00, resumed with TEA
    // 4.00: 17.00 in cash and 17.00 in vouchers. The drawer: 1000 + 10 + 17 - 10.
    EXPECT_TRUE(hasLine(lines, "total = 44.00"));
    EXPECT_TRUE(hasLine(lines, "*** close cash drawer :  CASH=1017.00 VOUCH=17.00"));
    EXPECT_TRUE(hasLine(lines, std::string(22, '-')));

    // The old opening, sale and closing are gone with their rows and lines; the expense stays.
    for (const Doc& gone : {oldSale, oldOpening, oldClosing})
        EXPECT_FALSE(must(DocLDAO::getSync(gone.id)).has_value()) << gone.docId;
    EXPECT_TRUE(must(DocLDAO::getSync(expense.id)).has_value());
    // The expense that stays still has its row and payment line. They do not count as orphans
    // because their document is stored, so 0 proves that the removed documents took theirs along.
    EXPECT_EQ(exampleDocOrphans(), 0);

    // A new opening, the two tickets finished and numbered, one expense more; the drawer open.
    const std::vector<Doc> docs = SyncAndStoreService::get().find<Doc>(ObjectDbQuery{});
    // Ids and numbers are not known in advance, so a document is reduced to a short text: its
    // posOperation or, for a sale, whether it has a number. Sorting makes the comparison
    // independent of the order in which find returns them.
    std::vector<std::string> shapes;
    for (const Doc& d : docs)
        if (d.id != expense.id)
            shapes.push_back(d.posOperation.empty() ? (d.number > 0 ? "sale numbered" : "sale open") : d.posOperation);
    std::sort(shapes.begin(), shapes.end());
    // There is no CL among the new documents, although the run prints the closing totals. That
    // agrees with the next check, which finds the drawer still open.
    EXPECT_EQ(shapes, (std::vector<std::string>{"DD", "FC", "sale numbered", "sale numbered"}));
    EXPECT_TRUE(must(CashDrawerLDAO::cashDrawerIsOpen()));
    EXPECT_TRUE(must(DocLDAO::getSuspended()).empty());
}

TEST_F(ExampleDocTest, AFolderWithoutTheRecordsADayNeedsEndsItWithTheReasonAndNoOrphanRow) {
    // Each case takes away one more record, from what the day needs last to what it needs first.
    struct Case {
        const char* collection;  // "" for the third payment mode
        const char* itemId;
        std::string error;
    };
    // Nothing is put back between the cases, so they depend on their order. In the third one the
    // voucher mode, the barcodes and WINE are all missing, yet the error names the batch item: the
    // run checks the items before the barcodes, and the barcodes before the payment modes.
    const std::vector<Case> cases = {
        {"", "", "Error: Fewer than three point-of-sale payment modes"},
        {"Barcode", "", "Error: No barcode"},
        {"Item", "WINE", "Error: No batch or serial item without colour grid"},
        {"Item", "SHIRT", "Error: No item with a size grid and a colour grid"},
    };
    for (const Case& c : cases) {
        ObjectDb& db = SyncAndStoreService::get();
        const std::string collection = c.collection;
        if (collection.empty()) {
            std::optional<LookupCode> voucher = must(LookupCodeLDAO("PAYMODE").getByCode("VOUCH"));
            ASSERT_TRUE(voucher.has_value());
            // A removal that finds no record yields "none" instead of an empty text, so the case
            // stops here and does not go on with the record still in place.
            ASSERT_EQ(
                db.write([&] { return db.remove(ObjectDb::classNameOf<LookupCode>(), voucher->id) ? "" : "none"; }),
                "");
            // The record was removed directly in the object database. Without the reset the list
            // read in an earlier run could still contain the third mode.
            PaymentModeLDAO::paymentModes().reset();
        } else if (collection == "Barcode") {
            ASSERT_EQ(db.write([&] {
                db.clear(collection);
                return std::string();
            }),
                      "");
        } else {
            const std::optional<Item> item = must(ItemLDAO::getByItemIdSync(c.itemId));
            ASSERT_TRUE(item.has_value());
            ASSERT_EQ(db.write([&] { return db.remove(collection, item->id) ? "" : "none"; }), "");
        }
        // A run that fails returns the error text alone, without the label line and the "Done in"
        // line, so expectRunResult does not apply.
        EXPECT_EQ(Example::main(1), c.error) << c.error;
        // A day that ends with an error must not leave rows or payment lines behind, whichever
        // record was missing.
        EXPECT_EQ(exampleDocOrphans(), 0) << c.error;
    }
}

TEST_F(ExampleDocTest, TheCashDrawerFiguresOfTheDayShowNoOrdersAndNoDiscount) {
    // Test 6 reports on the day that test 1 creates, so this run has to come first. The console is
    // created after it, so that the captured lines belong to the report alone.
    expectRunResult(Example::main(1), "exampleDoc", "");
    ExampleConsole console;
    expectRunResult(Example::main(6), "cashDrawer", "");
    const std::vector<std::string> lines = console.lines();
    // The cash payments are 10.00 from one ticket and 17.00 from the other. The expected cash is
    // 1000.00 + 27.00 - 10.00 + 0.00 = 1017.00, and the net total is 27.00 + 17.00 = 44.00. CARD
    // has no line because no ticket was paid with it. The amounts end in the same column, so the
    // spaces are part of the check.
    const std::vector<std::string> expected = {
        "Cash drawer",
        std::string(11, '-'),
        "Starting cash           1000.00",
        "Cash payments             27.00",
        "Expense (cash OUT)       -10.00",
        "Income (cash IN)           0.00",
        "Expected cash           1017.00",
        "",
        "Sales (2)",
        std::string(11, '-'),
        "Mode CASH                 27.00",
        "Mode VOUCH                17.00",
        "NET TOTAL                 44.00",
    };
    // Lines are compared whole, so "Cash drawer opened by Anna on ..." is not mistaken for the
    // title "Cash drawer".
    EXPECT_EQ(linesBetween(lines, "Cash drawer", "NET TOTAL                 44.00"), expected);
    // The opening time is the moment of the run, so only its form is checked; regex_match needs
    // the whole line to fit.
    const std::regex openedBy("Cash drawer opened by Anna on \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d");
    EXPECT_EQ(
        std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return std::regex_match(l, openedBy); }),
        1);
    // Goes through all the captured lines, since a line about orders or discounts could also stand
    // outside the block compared above.
    for (const std::string& line : lines) {
        EXPECT_FALSE(StringTools::startsWith(line, "Orders")) << line;
        EXPECT_FALSE(StringTools::startsWith(line, "Discount")) << line;
    }
}

// --- Tests 8, 17 and 20: records put into the object database and the database emptied ---

TEST_F(ExampleObjectDbTest, CreateCustomerAndStoreCreateAddTheirRecordsAndDeleteDocsEmptiesTheDatabase) {
    ExampleConsole console;
    expectRunResult(Example::main(8), "createCustomer", "");
    expectRunResult(Example::main(20), "storeCreate", "");
    const std::vector<std::string> lines = console.lines();
    ObjectDb& db = SyncAndStoreService::get();
    const std::vector<ThirdParty> parties = db.find<ThirdParty>(ObjectDbQuery{});
    ASSERT_EQ(parties.size(), 1u);
    EXPECT_EQ(parties[0].thirdPartyCode, "TEST");
    EXPECT_EQ(parties[0].name, "Test SA");
    // The id and the uid are generated during the run, so the test can ask only that they are
    // filled in.
    EXPECT_FALSE(parties[0].thirdPartyId.empty());
    EXPECT_FALSE(parties[0].sysUId.empty());
    const std::string dashes(14, '-');
    // Six lines are the "added" line, a row of dashes, three entries and a closing row. A fixed
    // count is used because linesBetween would stop at the first of the two equal rows of dashes.
    EXPECT_EQ(linesFrom(lines, "added TEST12", 6),
              (std::vector<std::string>{"added TEST12", dashes, "TEST10 - Test 10", "TEST11 - Test 11",
                                        "TEST12 - Test 12", dashes}));
    // At this moment the list held one entry, hence four lines. Together with the list after
    // TEST12 this shows that the list is printed again as records are added.
    EXPECT_EQ(linesFrom(lines, "added TEST10", 4),
              (std::vector<std::string>{"added TEST10", dashes, "TEST10 - Test 10", dashes}));

    // Runs on the records left by tests 8 and 20, so the third party, the colour grids and the
    // lookup codes are there to be removed.
    expectRunResult(Example::main(17), "deleteDocs", "");
    for (const std::string& collection : {ObjectDb::classNameOf<ThirdParty>(), ObjectDb::classNameOf<ColorGrid>(),
                                          ObjectDb::classNameOf<LookupCode>(), ObjectDb::classNameOf<Doc>()})
        EXPECT_EQ(db.count(collection), 0) << collection;
}

// --- Test 9: the stock of up to three items ---

TEST_F(ExampleObjectDbTest, InventoryFindsADeletedItemInTheColourAndPlainRoundsOnly) {
    struct Case {
        const char* what;
        const char* batchItem;           // the item of the batch position; "" for none
        std::vector<std::string> shown;  // "Item id: ..." lines, then the stop line when one
    };
    // With no position the run reports the missing colour item. With LIVE in the batch position,
    // OLD is shown twice although it is deleted, once for the colour position and once for the
    // plain one. With OLD in the batch position the run stops at "not found" and shows nothing of
    // the other two.
    const std::vector<Case> cases = {
        {"no position", "", {"No items in inventory in color"}},
        {"live batch item", "LIVE", {"Item id: LIVE", "Item id: OLD", "Item id: OLD"}},
        {"deleted batch item", "OLD", {"Item 'OLD' not found"}},
    };
    ObjectDb& db = SyncAndStoreService::get();
    std::vector<Item> items(2);
    items[0].itemId = "LIVE";
    items[0].names = {"Live item"};
    items[1].itemId = "OLD";
    items[1].deleted = true;
    db.putAll(items);
    for (const Case& c : cases) {
        // The items stay for all the cases, while the positions are cleared so that a case sees
        // its own positions and none of the previous ones.
        ASSERT_EQ(db.write([&] {
            db.clear(ObjectDb::classNameOf<Inventory>());
            return std::string();
        }),
                  "");
        // Looks at the first character: for "" it is the terminating zero, so the case goes on
        // without positions.
        if (*c.batchItem) {
            // The three positions differ in what they carry: the first a batch number, the second
            // a colour, the third neither. That gives each round of the run one position to find.
            std::vector<Inventory> positions(3);
            positions[0].itemId = c.batchItem;
            positions[0].batchSerialNumber = "LOT-1";
            positions[1].itemId = "OLD";
            positions[1].colorId = "R";
            positions[2].itemId = "OLD";
            for (Inventory& p : positions) p.warehouseCode = "W1";
            db.putAll(positions);
        }
        ExampleConsole console;
        // Stopping on an item that is not found counts as a normal end: the label and the "Done
        // in" line are still there, and the reason is only printed.
        expectRunResult(Example::main(9), "inventory", "");
        std::vector<std::string> shown;
        for (const std::string& line : console.lines())
            if (StringTools::startsWith(line, "Item") || StringTools::startsWith(line, "No items"))
                shown.push_back(line);
        EXPECT_EQ(shown, c.shown) << c.what;
    }
}

// --- Tests 11 and 15: the newest document, the synchronisation runs ---

TEST_F(ExampleObjectDbTest, JsonPrintsTheNewestNormalDocumentAndSynchronizationCountsTheRuns) {
    struct Shape {
        const char* docId;
        const char* posOperation;
        int day;
        bool deleted;
    };
    // EXPENSE on day 9 and GONE on day 8 are both later than NEWEST on day 5, so choosing by date
    // alone would give the wrong document. OLDER on day 3 shows that the date decides among the
    // normal ones.
    const std::vector<Shape> shapes = {
        {"OLDER", "", 3, false}, {"NEWEST", "", 5, false}, {"EXPENSE", "DD", 9, false}, {"GONE", "", 8, true}};
    std::vector<Doc> docs;
    for (const Shape& shape : shapes) {
        Doc d;
        d.docId = shape.docId;
        d.posOperation = shape.posOperation;
        d.date = DateTime::local(2025, 3, shape.day, 10, 0);
        d.deleted = shape.deleted;
        docs.push_back(d);
    }
    SyncAndStoreService::get().putAll(docs);
    ExampleConsole console;
    expectRunResult(Example::main(11), "json", "");
    expectRunResult(Example::main(15), "synchronization", "");
    const std::vector<std::string> lines = console.lines();
    int json = 0;
    for (const std::string& line : lines) {
        // A printed document is recognised by its opening brace. The count after the loop matters
        // as much as the name, since a loop that met no such line would check nothing.
        if (!StringTools::startsWith(line, "{")) continue;
        ++json;
        EXPECT_NE(line.find("NEWEST"), std::string::npos) << line;
    }
    EXPECT_EQ(json, 1);
    // The folder holds no synchronisation runs, so the count printed by test 15 is zero.
    EXPECT_TRUE(hasLine(lines, "Length = 0"));
}

// --- Test 22: custom fields of one item ---

TEST_F(ExampleStoreTest, JsonDecodeWritesTheCustomFieldsWithTheYear20023) {
    {
        // The inner block ends this console before the second one is created. If both lived to the
        // end of the test, their captures would overlap.
        ExampleConsole console;
        expectRunResult(Example::main(22), "jsonDecode", "");
        EXPECT_TRUE(hasLine(console.lines(), "Item not found"));
    }
    Item kiki = must(ItemLDAO::create());
    kiki.itemId = "KIKI";
    kiki.names = {"Kiki"};
    ASSERT_EQ(ItemLDAO::justSaveSync(kiki), "");
    ExampleConsole console;
    expectRunResult(Example::main(22), "jsonDecode", "");
    const std::vector<std::string> lines = console.lines();
    std::vector<std::string> customs;
    for (const std::string& line : lines)
        if (StringTools::startsWith(line, "customs: ")) customs.push_back(line);
    ASSERT_EQ(customs.size(), 3u);
    // The third and last "customs: " line is the one that must show the date. The year has five
    // digits and has to survive being written as text and read back.
    EXPECT_NE(customs[2].find("20023-11-02T10:30:00"), std::string::npos) << customs[2];
    // Read again from the store, so the checks below concern what was saved and not what the run
    // held in memory.
    const Item stored = *must(ItemLDAO::getByItemIdSync("KIKI"));
    EXPECT_EQ(stored.getCustomFieldInt("c_entier"), 6);
    EXPECT_EQ(stored.getCustomFieldDouble("c_decimal"), 6.5);
    EXPECT_FALSE(stored.getCustomFieldBool("c_logic"));
    // The quotation marks belong to the value: they must come through the JSON text without ending
    // the string early.
    EXPECT_EQ(stored.getCustomFieldString("c_memo"), "Hello with \"quoted text\" inside");
    ASSERT_TRUE(stored.getCustomFieldDateTime("c_date").has_value());
    EXPECT_EQ(stored.getCustomFieldDateTime("c_date")->year(), 20023);
}

TEST_F(ExampleStoreTest, TheObjectDatabaseTestsReportAFolderWithoutIt) {
    // Closing the object database brings both engines to the same state. Tests 22, 32 and 36 are
    // not in the list below, as they are also run on a folder without it.
    SyncAndStoreService::close();
    for (int number : {1, 8, 9, 11, 15, 17, 18, 20, 29})
        EXPECT_EQ(Example::main(number), "Error: " + SyncAndStoreService::notOpenedText()) << number;
}

// --- Test 18: third parties changed and exported ---

TEST_F(ExampleObjectDbTest, ExportCustInALocalOnlyFolderWithoutThirdPartiesPrintsNoRun) {
    // The flag is static and keeps its value between tests, so the starting value is read here and
    // not assumed.
    const bool transactional = Example::exportCustTransactional.load();
    ExampleConsole console;
    const std::string result = Example::main(18);
    const std::vector<std::string> lines = console.lines();
    expectRunResult(result, "exportCust", "");
    const std::string dashes(41, '-');
    // The block runs from the first row of dashes to the next empty line. Nothing stands between
    // the rows except "sync == null", so no third party was listed and no export run was found.
    EXPECT_EQ(linesBetween(lines, dashes, ""), (std::vector<std::string>{dashes, "sync == null", dashes, ""}));
    // The next run asks for the other kind of export run.
    EXPECT_EQ(Example::exportCustTransactional.load(), !transactional);
    (void)Example::main(18);
    // Two runs flip the flag twice, which also leaves it as the test found it.
    EXPECT_EQ(Example::exportCustTransactional.load(), transactional);
}

TEST_F(ExampleObjectDbTest, ExportCustTogglesTheTrailingPointOfTheThirdPartiesInItsRange) {
    const std::string longName = "A name of forty-five characters, far too lon";
    // Makes sure the name is well above the 30 characters to which the run cuts it. The expected
    // result is those 30 characters and a point, 31 in all.
    ASSERT_EQ(StringTools::length(longName), 44);
    struct Case {
        const char* id;
        std::string name;
        bool deleted;
        std::string after;
        bool marked;
    };
    // A name without a final point gets one, and a name with one loses it: "Alpha" becomes
    // "Alpha." and "Beta." becomes "Beta". Ids compare as text: "PV0000001" has a 1 where
    // "PV00000001" still has a 0, so it is greater, and it is the beginning of "PV00000011", so it
    // is smaller. The deleted party and the one just past the range stay unchanged and unmarked.
    const std::vector<Case> cases = {
        {"PV00000001", "Alpha", false, "Alpha.", true},
        {"PV00000002", "Beta.", false, "Beta", true},
        {"PV00000003", longName, false, longName.substr(0, 30) + ".", true},
        {"PV00000004", "Gone", true, "Gone", false},
        {"PV00000011", "Last", false, "Last.", true},
        {"PV00000012", "Outside", false, "Outside", false},
        {"PV0000001", "Short id", false, "Short id.", true},  // "PV0000001" sorts between 1 and 11
    };
    // All the parties are saved without the export mark, so a mark found later was set by the run.
    for (const Case& c : cases) exampleParty(c.id, c.name, c.deleted);

    ExampleConsole console;
    expectRunResult(Example::main(18), "exportCust", "");
    const std::vector<std::string> lines = console.lines();
    for (const Case& c : cases) {
        const ThirdParty stored = storedParty(c.id);
        EXPECT_EQ(stored.name, c.after) << c.id;
        EXPECT_EQ(stored.isToSynchronize, c.marked) << c.id;
    }
    // Shown before (the third cut to 30) and after.
    EXPECT_TRUE(hasLine(lines, "PV00000001 'Alpha'"));
    EXPECT_TRUE(hasLine(lines, "PV00000001 'Alpha.'"));
    // The id is filled up to ten characters, which explains the two spaces after this
    // nine-character one.
    EXPECT_TRUE(hasLine(lines, "PV0000001  'Short id'"));
    EXPECT_TRUE(hasLine(lines, "sync == null"));
}

// A cloud folder whose server is the local REST test server.
class ExampleExportRunTest : public test::RestFolderTest {
protected:
    void SetUp() override {
        test::RestFolderTest::SetUp();
        rest.addTable("cust");
        SyncServiceExport::resetForTest();
        test::storeJournal("VF", "CI");  // stored unmarked: the folder has had its first import
    }
    void TearDown() override {
        // Waits for the background work first: a job still running would otherwise meet a reset
        // export service or a server that is already gone.
        BackgroundWorker::waitAll();
        SyncServiceExport::resetForTest();
        test::RestFolderTest::TearDown();
    }
};

TEST_F(ExampleExportRunTest, ExportCustWaitsForTheRunThatSendsTheChangedThirdParties) {
    // The test puts the third parties into the object database; the export reads the store of the
    // engine flag, so only a folder on the object database sends them.
    if (!onObjectDb()) GTEST_SKIP() << "the export reads the SQLite store here";
    setSetting("synchronize_export_automatic", DynValue(int64_t{9}), true);
    // The parties are saved without the export mark, so it is the run that marks them, by changing
    // their names, and thereby gives the export something to send.
    for (const char* id : {"PV00000001", "PV00000002"}) {
        ThirdParty t;
        t.thirdPartyId = id;
        t.thirdPartyCode = id;
        t.name = std::string("Party ") + id;
        t.sysUId = std::string("uid-ex-run-") + id;
        ASSERT_EQ(ThirdPartyLDAO::justSaveSync(t), "");
    }
    ExampleConsole console;
    expectRunResult(Example::main(18), "exportCust", "");
    const std::vector<std::string> lines = console.lines();
    // Unlike in a local-only folder, an export run must exist here, and the wait for it must come
    // to an end without the "break" line.
    EXPECT_FALSE(hasLine(lines, "sync == null"));
    EXPECT_FALSE(hasLine(lines, "break"));
    // The expected text is taken from the same function that names the statuses, so a change of
    // wording does not break the test.
    EXPECT_TRUE(hasLine(lines, SynchronizationLDAO::statusToString(2)));
    EXPECT_TRUE(hasLine(lines, "PV00000002 'Party PV00000002.'"));
    // The recorded requests are read once no background job is left that could still add to them.
    BackgroundWorker::waitAll();
    int64_t posts = 0;
    for (const auto& r : rest.recorded())
        if (r.method == "POST" && StringTools::startsWith(r.path, "cust")) {
            ++posts;
            EXPECT_NE(r.body.find("Party PV00000001."), std::string::npos) << r.body;
        }
    // A loop over no requests would pass without checking anything, so at least one POST is
    // required. The exact number is left open.
    EXPECT_GE(posts, 1);
    for (const char* id : {"PV00000001", "PV00000002"}) {
        const std::optional<ThirdParty> sent = must(ThirdPartyLDAO::getByThirdPartyIdSync(id));
        ASSERT_TRUE(sent.has_value()) << id;
        // The mark must be gone and a positive external id present, which shows that the answer of
        // the server was stored as well and not just the request sent.
        EXPECT_FALSE(sent->isToSynchronize) << id;
        EXPECT_GT(sent->externalIntId, 0) << id;
    }
}

// --- Test 29: the export mark of deleted records ---

TEST_F(ExampleObjectDbTest, UnSyncDeletedClearsOnlyDeletedRecordsMarkedForExport) {
    // Nothing to clear: the runner's result holds its label and "Done in" lines only.
    exampleParty("T1", "Live and marked", false, true);
    // T1 and T2 each meet one of the two conditions, marked and deleted, but not both, so the run
    // has nothing to change.
    exampleParty("T2", "Deleted, not marked", true, false);
    expectRunResult(Example::main(29), "unSyncDeleted", "");

    exampleParty("T3", "Deleted and marked", true, true);
    exampleParty("T4", "Deleted and marked too", true, true);
    Item item;
    item.itemId = "GONE";
    item.deleted = true;
    item.isToSynchronize = true;
    item.sysUId = "uid-ex-item-GONE";
    ASSERT_EQ(ItemLDAO::justSaveSync(item), "");
    // T3 and T4 give the 2 and the item GONE gives the 1. T1 and T2 are not counted, though they
    // are still in the store.
    expectRunResult(Example::main(29), "unSyncDeleted", "ThirdParty: 2\nItem: 1\n");
    const std::vector<std::pair<std::string, bool>> marks = {{"T1", true}, {"T2", false}, {"T3", false}, {"T4", false}};
    for (const auto& [id, marked] : marks) EXPECT_EQ(storedParty(id).isToSynchronize, marked) << id;
    // The marks were cleared by the run before, so a repeated run finds nothing. A class without a
    // cleared record gets no line at all, not a line with 0.
    expectRunResult(Example::main(29), "unSyncDeleted", "");
}

// --- Test 32: lookup codes on the store of the engine flag ---

TEST_F(ExampleStoreTest, AddCharsStoresOneCodePerCharacterOfTheFirstHundredOfTheAlphabet) {
    const SqlListQuery table9{.filters = {{"lookupTableId", int64_t{9}}}};
    // Test 32 writes to the store of the engine in use, so the check must read from the same one.
    // As a lambda it can be called both before and after the run.
    const auto codesOfTable9 = [&] {
        return onObjectDb() ? must(LookupCodeIDAO().getListFilterSync(table9))
                            : must(LookupCodeSDAO().getListFilterSync(table9));
    };
    // The table may already hold codes. Their ids are remembered so that the 100 counted later are
    // those added by the run.
    std::set<int64_t> before;
    for (const LookupCode& c : codesOfTable9()) before.insert(c.id);
    expectRunResult(Example::main(32), "addChars", "Added 100 chars to LookupCode");
    std::vector<LookupCode> codes;
    // The vector returned by the lambda lives until the loop ends, so its elements can be moved
    // out instead of copied.
    for (LookupCode& c : codesOfTable9())
        if (!before.count(c.id)) codes.push_back(std::move(c));
    ASSERT_EQ(codes.size(), 100u);
    // In UTF-16 one unit stands for one character here, so substr(i, 1) gives a whole character
    // even where its UTF-8 form takes several bytes.
    const std::u16string alphabet = StringTools::toUtf16(SessionService::idAlphabet());
    ASSERT_GE(alphabet.size(), 100u);
    std::set<std::string> expected;
    for (size_t i = 0; i < 100; ++i) expected.insert(StringTools::fromUtf16(alphabet.substr(i, 1)));
    std::set<std::string> stored;
    // A set drops duplicates, so a size of 100 at the end proves that no two codes share a uid.
    std::set<std::string> uids;
    for (const LookupCode& c : codes) {
        stored.insert(c.code);
        uids.insert(c.sysUId);
        EXPECT_EQ(c.lookupCodeId, c.code);
        ASSERT_FALSE(c.valueAlphas.empty());
        EXPECT_EQ(c.valueAlphas[0], c.code);
        EXPECT_TRUE(c.isToSynchronize);
        // The text form of a uid has 36 characters, and its version digit stands at index 14:
        // eight characters, a dash, four characters and a dash come before it.
        EXPECT_EQ(c.sysUId.size(), 36u);
        EXPECT_EQ(c.sysUId[14], '1') << c.sysUId;  // a version-1 uid
    }
    EXPECT_EQ(stored, expected);
    EXPECT_EQ(uids.size(), 100u);
}

// --- Test 36: an item renamed in the SQLite store ---

TEST_F(ExampleStoreTest, TestSqliteRenamesTheItemAndLeavesTheStoreAsItFoundIt) {
    struct Case {
        const char* what;
        bool storeOpen;
        bool withItem;
        std::string text;  // the start of the test's text
    };
    const std::vector<Case> cases = {
        {"open, item", true, true, "Item ANNEAUBASKET saved successfully in "},
        {"closed, item", false, true, "Item ANNEAUBASKET saved successfully in "},
        {"open, no item", true, false, "Item ANNEAUBASKET not found after save"},
        {"closed, no item", false, false, "Item ANNEAUBASKET not found after save"},
        // A session without a folder name: the opening fails, the open folder stays open.
        {"no folder name", true, false, "Error opening database: "},
    };
    for (const Case& c : cases) {
        // Opened anew for each case, because a case with storeOpen false leaves the store closed
        // behind it.
        ASSERT_TRUE(SqliteService::open("acme")) << SqliteService::lastError;
        ItemSDAO items;
        // An earlier case may have left the renamed item. It is deleted so that the cases without
        // an item really start without one and the others start with the old name.
        std::optional<Item> old = must(items.getByKeySync("ANNEAUBASKET"));
        if (old) items.deleteSync(old->id);
        if (c.withItem) {
            Item ring;
            ring.itemId = "ANNEAUBASKET";
            ring.names = {"Anneau de basket"};
            ring.sysUId = "uid-ex-ring";
            ASSERT_EQ(items.justSaveSync(ring), "");
        }
        // Closed only after the item has been prepared, since the preparation itself needs the
        // open store.
        if (!c.storeOpen) SqliteService::close();
        if (std::string(c.what) == "no folder name") {
            // The access data gets a type but no folder name, so the run has nothing it could
            // open.
            CloudDbAccess access;
            access.dbType = "local-only";
            SessionService::setCloudDbAccess(access);
        }

        const std::string result = Example::main(36);
        // Puts the session back right after the run, before the checks, so that the case without a
        // folder name does not affect what follows.
        setFolderKind("local-only");
        // The error of a failed opening comes back under the label, as the text of the test, so
        // one comparison serves all the cases. Only the start is compared because a successful
        // text goes on with the time taken.
        const std::string head = "testSqlite:\n" + c.text;
        EXPECT_EQ(result.substr(0, head.size()), head) << c.what << ": " << result;
        // The run must leave the store as it was: a store it opened itself is closed again, and
        // one that was already open stays open under the same name.
        EXPECT_EQ(SqliteService::isOpen(), c.storeOpen) << c.what;
        if (c.storeOpen) EXPECT_EQ(SqliteService::dbName(), "acme") << c.what;
        if (c.withItem) {
            // In the closed case the store has to be opened before the item can be read.
            ASSERT_TRUE(SqliteService::open("acme"));
            std::optional<Item> renamed = must(ItemSDAO().getByKeySync("ANNEAUBASKET"));
            ASSERT_TRUE(renamed.has_value()) << c.what;
            // The item was saved with one name and must now have two, so the run replaces the
            // whole list and does not just edit the first entry.
            EXPECT_EQ(renamed->names, (std::vector<std::string>{"Anneau de basket modifié", "Basket ring modified"}))
                << c.what;
        }
    }
}

}  // namespace
}  // namespace neska
