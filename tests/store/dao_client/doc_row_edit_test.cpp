/*
 * Runs the row edits of a stored document (find, insert, move, delete) and the queries over stored
 * rows, and checks what is left in the store. The helpers write documents and rows first; an edit
 * then takes the document object and a position counted from 1, changes the rows and saves the
 * document at the end. Results are read back in two ways: through the row list, which renumbers,
 * and directly from the store, which shows what was really written. Injected store faults prove
 * that a failed edit or query is reported. Tests that install a fault clear it before they end.
 */
#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/services/session_service.h"
#include "base/tools/date_time.h"
#include "model/om_api/doc_row.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/inventory_ldao.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_sqlite/doc_row_sdao.h"
#include "store/dao_sqlite/sql_filter.h"
#include "store/objectdb_dao/doc_row_idao.h"
#include "store/services/store_faults.h"
#include "support/doc_fixture.h"
#include "support/folder_test.h"
#include "support/must.h"

namespace neska {
namespace {

using test::must;

// Items A, B and C, an order journal and a delivery journal are stored for every test. The
// documents are made by the tests themselves, and the helpers are static because they keep all
// their state in the folder.
class RowEditTest : public test::FolderTest {
protected:
    void SetUp() override {
        test::FolderTest::SetUp();
        for (const char* id : {"A", "B", "C"}) rowEditItem(id);
        test::storeJournal("ORD", "CO");
        test::storeJournal("DLV", "CD");
    }
    static void rowEditItem(const std::string& itemId) {
        Item item;
        item.itemId = itemId;
        item.names = {"Name of " + itemId};
        item.stockMethod = 1;
        item.sysUId = "uid-item-" + itemId;
        ASSERT_EQ(ItemLDAO::justSaveSync(item), "");
    }
    // Each call stores another document, so a test can ask for a fresh one per case. By default it
    // is a delivery; orders have to name both journal and type.
    static Doc rowEditDoc(const std::string& journalId = "DLV", const std::string& type = "CD") {
        return test::storeDoc(journalId, type, "", "", "RE");
    }
    // A stored row at the end of the document, written as is (no stock effect).
    static DocRow rowEditPlain(const Doc& doc, const std::string& name, const std::string& itemId = "",
                               double qty = 0) {
        // The new row takes its link to the document from newWithDoc; successive calls give rows
        // in the order they were made. EXPECT is used because ASSERT cannot stand in a function
        // that returns a value.
        DocRow row = must(DocRowLDAO::newWithDoc(doc));
        row.name = name;
        row.itemId = itemId;
        row.qty = qty;
        row.journalType = doc.journalType;
        EXPECT_EQ(DocRowLDAO::justSaveSync(row), "");
        return row;
    }
    // A stored row that moves the stock of warehouse W1, as the row form saves it.
    static DocRow rowEditStocked(const Doc& doc, const std::string& itemId, double qty,
                                 const std::string& docRowId2 = "") {
        // docRowId2 holds the docRowId of the order row being delivered, and saving such a row
        // raises the delivered quantity of that order row. The document is const here, so the
        // caller's copy does not pick up what the save writes to the stored one.
        DocRow row = must(DocRowLDAO::newWithDoc(doc));
        row.name = "Name of " + itemId;
        row.itemId = itemId;
        row.qty = qty;
        row.warehouseCode = "W1";
        row.docRowId2 = docRowId2;
        EXPECT_EQ(DocRowLDAO::save(row, doc, true, true), "");
        return row;
    }
    // The names of the document's rows in row order ("_" for a blank row).
    static std::vector<std::string> rowEditNames(const Doc& doc) {
        std::vector<std::string> names;
        // This list renumbers the rows as it reads them, so it proves their sequence but not that
        // the edit stored the positions; rowEditStoredOrders is for that.
        for (const DocRow& row : must(DocRowLDAO::getListOfDocSync(doc)))
            names.push_back(row.name.empty() ? "_" : row.name);
        return names;
    }
    // The rowOrder of every not-deleted row as stored, in id order: the renumbering written.
    static std::vector<int64_t> rowEditStoredOrders(const Doc& doc) {
        std::vector<int64_t> orders;
        // Read by the store of the engine in use, past the data access that renumbers.
        const SqlListQuery query{.filters = {{"doc_id", doc.id}, {"deleted", false}},
                                 .sortProperties = {SqlSortProperty::asc("id")}};
        const std::vector<DocRow> rows =
            must(SessionService::isSqlite() ? DocRowSDAO().getListFilterSync(query) : DocRowIDAO().getListFilterSync(query));
        for (const DocRow& row : rows) orders.push_back(row.rowOrder);
        return orders;
    }
    static Doc rowEditFourRows() {
        Doc doc = rowEditDoc();
        for (const char* name : {"r1", "r2", "r3", "r4"}) rowEditPlain(doc, name);
        return doc;
    }
    static double rowEditStock(const std::string& itemId) {
        // Only stock without colour or batch in W1 is read, which is where rowEditStocked puts it.
        return must(InventoryLDAO::getByItemColorWarehouseBatchSerial(itemId, "", "W1", "")).stockQty;
    }
    // A row that does not exist comes back as a default DocRow, not as a failure. Rows marked as
    // deleted are still found here, since they stay in the store.
    static DocRow rowEditStoredRow(int64_t id) { return must(DocRowLDAO::getSync(id)).value_or(DocRow()); }
};

using Names = std::vector<std::string>;

TEST_F(RowEditTest, TheRowAtAPositionOrTheExactErrorWhenThereIsNone) {
    Doc doc = rowEditFourRows();
    EXPECT_EQ(must(DocRowLDAO::getByIndex(doc, 3)).name, "r3");

    // The positions just outside the four rows, one on each side.
    for (int64_t position : {0, 5}) {
        Result<DocRow> none = DocRowLDAO::getByIndex(doc, position);
        ASSERT_FALSE(none.ok());
        EXPECT_EQ(none.error(), "*** ERROR *** rowGetByIndex(" + doc.toString() + ", " + std::to_string(position) +
                                    ") : INDEX NOT FOUND");
    }
    EXPECT_NE(logText().find("INDEX NOT FOUND"), std::string::npos);
}

TEST_F(RowEditTest, ABlankRowIsInsertedAtAnyPositionFromOneToCountPlusOne) {
    struct Case {
        // With three rows, 4 appends and 1 to 3 push the row at that place and those after it down
        // by one.
        int64_t position;
        Names expected;
    };
    const std::vector<Case> cases = {
        {4, {"r1", "r2", "r3", "_"}},
        {1, {"_", "r1", "r2", "r3"}},
        {2, {"r1", "_", "r2", "r3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        // Every case starts from its own document, because the insert changes both the rows and
        // the document object.
        Doc doc = rowEditDoc();
        for (const char* name : {"r1", "r2", "r3"}) rowEditPlain(doc, name);
        const DocRow blank = must(DocRowLDAO::rowInsertBlank(doc, c.position));
        // The returned row is already stored: it has a real id and its own docRowId, and not only
        // a position.
        EXPECT_FALSE(isNewRecordId(blank.id));
        EXPECT_EQ(blank.rowOrder, c.position);
        EXPECT_EQ(blank.doc_id, doc.id);
        EXPECT_EQ(blank.journalId, doc.journalId);
        EXPECT_EQ(blank.number, doc.number);
        EXPECT_FALSE(blank.docRowId.empty());
        EXPECT_EQ(rowEditNames(doc), c.expected);
        EXPECT_EQ(must(DocRowLDAO::getByIndex(doc, c.position)).id, blank.id);
        EXPECT_TRUE(doc.isEditing);
    }
}

TEST_F(RowEditTest, InsertingOutOfBoundsIsTheErrorAndChangesNothing) {
    // With three rows 4 would still be accepted as an append, so 5 is the first position too high.
    for (int64_t position : {0, 5, -3}) {
        SCOPED_TRACE(position);
        Doc doc = rowEditDoc();
        for (const char* name : {"r1", "r2", "r3"}) rowEditPlain(doc, name);
        // The copy is compared in full at the end of the case, so a refused insert may not leave
        // any field of the document object changed.
        const Doc before = doc;
        Result<DocRow> refused = DocRowLDAO::rowInsertBlank(doc, position);
        ASSERT_FALSE(refused.ok());
        EXPECT_EQ(refused.error(),
                  "ERROR: rowInsertBlank(" + doc.toString() + ", " + std::to_string(position) + ") : INDEX OUT OF BOUNDS");
        EXPECT_EQ(rowEditNames(doc), (Names{"r1", "r2", "r3"}));
        EXPECT_FALSE(doc.isEditing);
        EXPECT_EQ(doc.toString(true), before.toString(true));
    }
    // A document without rows takes a first row at 1 only.
    Doc empty = rowEditDoc();
    EXPECT_FALSE(DocRowLDAO::rowInsertBlank(empty, 2).ok());
    EXPECT_EQ(must(DocRowLDAO::rowInsertBlank(empty, 1)).rowOrder, 1);
}

TEST_F(RowEditTest, MovingARowShiftsTheRowsBetweenAndStoresTheNewOrder) {
    // The row is taken out first and put back so that it ends at position "to". For 1 to 3, r2 and
    // r3 move up one place and r4 stays; for 4 to 2, r2 and r3 move down.
    struct Case {
        int64_t from;
        int64_t to;
        Names expected;
    };
    const std::vector<Case> cases = {
        {1, 3, {"r2", "r3", "r1", "r4"}},
        {4, 2, {"r1", "r4", "r2", "r3"}},
        {1, 4, {"r2", "r3", "r4", "r1"}},
        {4, 1, {"r4", "r1", "r2", "r3"}},
        {3, 3, {"r1", "r2", "r3", "r4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + "->" + std::to_string(c.to));
        Doc doc = rowEditFourRows();
        ASSERT_EQ(DocRowLDAO::rowMove(doc, c.from, c.to), "");
        // Read without the renumbering of the row list: the positions must be stored 1..4.
        Names atPositions;
        for (int64_t p = 1; p <= 4; ++p) atPositions.push_back(must(DocRowLDAO::getByIndex(doc, p)).name);
        EXPECT_EQ(atPositions, c.expected);
        // Moving a row onto itself succeeds but counts as no edit, so the document is not marked.
        EXPECT_EQ(doc.isEditing, c.from != c.to);
    }
}

TEST_F(RowEditTest, MovingFromOrToAPositionOutOfTheRowsIsTheErrorAndChangesNothing) {
    // Both positions have to lie within 1 to 4. Unlike an insert, a move does not accept count
    // plus one, as the row leaves its old place.
    const std::vector<std::pair<int64_t, int64_t>> cases = {{0, 2}, {2, 0}, {5, 1}, {1, 5}};
    for (const auto& [from, to] : cases) {
        Doc doc = rowEditFourRows();
        EXPECT_EQ(DocRowLDAO::rowMove(doc, from, to), "ERROR: rowMove(" + doc.toString() + ", " +
                                                          std::to_string(from) + ", " + std::to_string(to) +
                                                          ") : INDEX OUT OF BOUNDS");
        EXPECT_EQ(rowEditNames(doc), (Names{"r1", "r2", "r3", "r4"}));
        EXPECT_FALSE(doc.isEditing);
    }
}

TEST_F(RowEditTest, DeletingARowTakesItsStockOutOnceAndRenumbersTheOthers) {
    Doc doc = rowEditDoc();
    const DocRow first = rowEditStocked(doc, "A", 1);
    const DocRow second = rowEditStocked(doc, "B", 5);
    const DocRow third = rowEditStocked(doc, "C", 2);
    // A delivery takes goods out of the warehouse, so the 5 pieces show as -5. This is checked
    // first, so that the 0 after the delete is known to be a return of stock.
    ASSERT_EQ(rowEditStock("B"), -5);

    ASSERT_EQ(DocRowLDAO::rowDelete(doc, 2), "");
    EXPECT_EQ(rowEditStock("B"), 0);  // taken out once, not twice
    EXPECT_EQ(rowEditStock("A"), -1);
    EXPECT_EQ(rowEditStock("C"), -2);
    EXPECT_EQ(rowEditStoredOrders(doc), (std::vector<int64_t>{1, 2}));
    EXPECT_EQ(must(DocRowLDAO::getByIndex(doc, 2)).id, third.id);
    // Deleting only marks the row. Its stock flag has to be cleared too, because the row no longer
    // counts in the stock.
    const DocRow gone = rowEditStoredRow(second.id);
    EXPECT_TRUE(gone.deleted);
    EXPECT_FALSE(gone.isStockApplied);
    EXPECT_TRUE(doc.isEditing);

    // No row there: the exception's text, nothing moved.
    EXPECT_EQ(DocRowLDAO::rowDelete(doc, 3),
              "Exception: *** ERROR *** rowGetByIndex(" + doc.toString() + ", 3) : INDEX NOT FOUND");
    EXPECT_EQ(rowEditStock("C"), -2);
    // The failed delete must not disturb the numbering of the remaining rows either.
    EXPECT_EQ(rowEditStoredRow(first.id).rowOrder, 1);
}

TEST_F(RowEditTest, DeletingADeliveryRowRecountsTheOrderRowItDelivered) {
    // The order row asks for 10 and is delivered in three parts, 3 and 4 in one document and 2 in
    // another, which makes 9.
    Doc order = rowEditDoc("ORD", "CO");
    const DocRow ordered = rowEditStocked(order, "A", 10);
    Doc delivery = rowEditDoc();
    rowEditStocked(delivery, "A", 3, ordered.docRowId);
    rowEditStocked(delivery, "A", 4, ordered.docRowId);
    Doc other = rowEditDoc();
    rowEditStocked(other, "A", 2, ordered.docRowId);
    ASSERT_EQ(rowEditStoredRow(ordered.id).dlv, 9);

    delivery = must(DocLDAO::getSync(delivery.id)).value();  // the order's recounts wrote it
    // Removes the row with 3. The recount then gives 2 and not 6, because the 4 in the same
    // delivery is left out together with it.
    ASSERT_EQ(DocRowLDAO::rowDelete(delivery, 1), "");
    // The whole delivery is left out of the recount, as the deleting screen asks.
    EXPECT_EQ(rowEditStoredRow(ordered.id).dlv, 2);
    EXPECT_EQ(rowEditStoredRow(ordered.id).status, "");
    // The other row of the delivery is still there, although the recount did not include it.
    EXPECT_EQ(rowEditNames(delivery), (Names{"Name of A"}));
}

TEST_F(RowEditTest, AFailedDocumentSaveLeavesRowsStockAndDocumentAsTheyWere) {
    Doc order = rowEditDoc("ORD", "CO");
    const DocRow ordered = rowEditStocked(order, "A", 10);
    // All three edits are valid and would succeed if the document could be saved, so the injected
    // fault is the only cause of the error.
    struct Case {
        const char* what;
        std::function<std::string(Doc&)> edit;
    };
    const std::vector<Case> cases = {
        {"insert",
         [](Doc& d) {
             Result<DocRow> r = DocRowLDAO::rowInsertBlank(d, 1);
             return r.ok() ? std::string() : r.error();
         }},
        {"move", [](Doc& d) { return DocRowLDAO::rowMove(d, 1, 3); }},
        {"delete", [](Doc& d) { return DocRowLDAO::rowDelete(d, 2); }},
    };
    // One document serves all cases. This works only because each failed edit has to leave it
    // exactly as it was; a partial change would also break the cases after it.
    Doc doc = rowEditDoc();
    rowEditStocked(doc, "A", 1, ordered.docRowId);
    const DocRow second = rowEditStocked(doc, "B", 5, ordered.docRowId);
    rowEditStocked(doc, "C", 2);
    // Delivered quantities follow the link and not the item: the rows with A 1 and B 5 both point
    // to the same order row, so it counts 6.
    ASSERT_EQ(rowEditStoredRow(ordered.id).dlv, 6);
    // The document save at the end of every edit is refused by the store.
    StoreFaults::failPuts("Doc", "disk full", StoreFaults::Put::update);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Taken again in each case, to compare the document object with its state right before the
        // edit.
        const Doc before = doc;
        const std::string error = c.edit(doc);
        EXPECT_NE(error.find("disk full"), std::string::npos) << error;
        EXPECT_EQ(doc.toString(true), before.toString(true));
        EXPECT_FALSE(doc.isEditing);
        EXPECT_EQ(rowEditNames(doc), (Names{"Name of A", "Name of B", "Name of C"}));
        EXPECT_EQ(rowEditStoredOrders(doc), (std::vector<int64_t>{1, 2, 3}));
        EXPECT_EQ(rowEditStock("B"), -5);
        EXPECT_FALSE(rowEditStoredRow(second.id).deleted);
        // Checks that the delete was undone as a whole: the row is not marked, its stock is still
        // booked, and the order row keeps its count.
        EXPECT_TRUE(rowEditStoredRow(second.id).isStockApplied);
        EXPECT_EQ(rowEditStoredRow(ordered.id).dlv, 6);
    }
    // The loop uses EXPECT only, so this line is reached even after a failure and the fault does
    // not outlast the test.
    StoreFaults::clear();
}

TEST_F(RowEditTest, TheFirstRowsGiveTwoLinesThenAnEllipsis) {
    Doc doc = rowEditDoc();
    // Each line is quantity, item id, colour and size joined by spaces. Empty colour and size
    // leave their separators, hence the two spaces after A.
    rowEditPlain(doc, "Name of A", "A", 3);
    rowEditPlain(doc, "free text");  // no quantity: left out
    rowEditPlain(doc, "Name of B", "B", 1);
    rowEditPlain(doc, "Name of C", "C", 2);
    // The text row has no quantity and does not take up a line, so B is the second one. C would be
    // the third, which is why the ellipsis is added.
    EXPECT_EQ(must(DocRowLDAO::getFirstRows(doc)), "3 x A  \n1 x B   ...");

    Doc two = rowEditDoc();
    DocRow coloured = rowEditPlain(two, "Name of A", "A", 2);
    coloured.colorId = "RED";
    coloured.size = "M";
    ASSERT_EQ(DocRowLDAO::justSaveSync(coloured), "");
    rowEditPlain(two, "gift wrap", "", -1);  // a free-text row with a quantity shows its name
    rowEditPlain(two, "", "B", 4);           // no name: left out
    // No ellipsis here: the third row has no name and therefore does not count as a further one. A
    // negative quantity is shown like any other.
    EXPECT_EQ(must(DocRowLDAO::getFirstRows(two)), "2 x A RED M\n-1 x gift wrap  ");

    EXPECT_EQ(must(DocRowLDAO::getFirstRows(rowEditDoc())), "");

    Doc parts = rowEditDoc();  // quantities keep their decimals
    rowEditPlain(parts, "Coffee", "COF1", 1.5);
    rowEditPlain(parts, "Cheese", "CH", 0.125);
    EXPECT_EQ(must(DocRowLDAO::getFirstRows(parts)), "1.5 x COF1  \n0.125 x CH  ");
}

TEST_F(RowEditTest, TheOrderRowsOfADeliveryAreItsNonEmptyLinksInStorageOrder) {
    Doc delivery = rowEditDoc();
    // The repeated and unsorted links show that the result is neither made distinct nor sorted;
    // only the empty one drops out.
    for (const char* link : {"O2", "", "O1", "O2"}) {
        DocRow row = rowEditPlain(delivery, "x");
        row.docRowId2 = link;
        ASSERT_EQ(DocRowLDAO::justSaveSync(row), "");
    }
    DocRow gone = rowEditPlain(delivery, "x");
    gone.docRowId2 = "O3";
    gone.deleted = true;
    ASSERT_EQ(DocRowLDAO::justSaveSync(gone), "");
    DocRow elsewhere = rowEditPlain(rowEditDoc(), "x");
    elsewhere.docRowId2 = "O4";
    ASSERT_EQ(DocRowLDAO::justSaveSync(elsewhere), "");

    EXPECT_EQ(must(DocRowLDAO::getListRowId2(delivery.id)), (Names{"O2", "O1", "O2"}));
    EXPECT_TRUE(must(DocRowLDAO::getListRowId2(rowEditDoc().id)).empty());
}

TEST_F(RowEditTest, AQueryThatCannotRunIsAnErrorNotAnEmptyList) {
    // The fault is set once for all calls below. Each of them has to pass it on, since an empty
    // list would read as "nothing on order".
    StoreFaults::failReads("DocRow", "no such table: DocRow");
    EXPECT_FALSE(DocRowLDAO::getListRowId2(1).ok());
    EXPECT_FALSE(DocRowLDAO::getListItemIdInBackOrdersSync({"CO"}).ok());
    EXPECT_FALSE(DocRowLDAO::getItemTotalQtyBackOrdersSync("A", "CO").ok());
    EXPECT_FALSE(DocRowLDAO::getListForJournals({"DLV"}, DateTime::local(2025, 1, 1, 0, 0),
                                                DateTime::local(2025, 12, 31, 0, 0))
                     .ok());
    // No journal asked: answered without a query.
    EXPECT_TRUE(DocRowLDAO::getListForJournals({}, DateTime::local(2025, 1, 1, 0, 0),
                                               DateTime::local(2025, 12, 31, 0, 0))
                    .ok());
    StoreFaults::clear();
}

// Order rows stored as they are, with their delivered quantity and status.
class RowEditBackOrderTest : public RowEditTest {
protected:
    // The row is stored twice: first by rowEditPlain, then again with the values that the
    // back-order queries look at. No stock is moved, and the delivered quantity is written
    // directly instead of being counted from deliveries.
    static DocRow backOrderRow(const Doc& doc, const std::string& itemId, double qty, double dlv,
                               const std::string& colorId = "", const std::string& status = "",
                               const std::string& warehouse = "W1", bool deleted = false) {
        DocRow row = rowEditPlain(doc, "o", itemId, qty);
        row.dlv = dlv;
        row.colorId = colorId;
        row.status = status;
        row.warehouseCode = warehouse;
        row.deleted = deleted;
        EXPECT_EQ(DocRowLDAO::justSaveSync(row), "");
        return row;
    }
};

TEST_F(RowEditBackOrderTest, TheOpenQuantityCountsOnlyWhatIsStillToDeliver) {
    Doc order = rowEditDoc("ORD", "CO");
    backOrderRow(order, "A", 10, 4);
    backOrderRow(order, "A", 2, 5);  // over-delivered: counts nothing, takes nothing off
    backOrderRow(order, "A", 7, 0, "", "V");                   // closed
    backOrderRow(order, "A", 7, 0, "", "", "W1", true);        // deleted
    backOrderRow(order, "B", 7, 0);                            // another item
    backOrderRow(rowEditDoc(), "A", 7, 0);                     // a delivery, not an order
    backOrderRow(order, "A", 3, 1, "RED");
    // With a colour only the RED row counts: 3 - 1 = 2.
    EXPECT_EQ(must(DocRowLDAO::getItemTotalQtyBackOrdersSync("A", "CO", "RED")), 2);
    // Without a colour all colours are added up: 10 - 4 = 6, nothing for the row delivered beyond
    // its quantity, and 2 for RED, which gives 8. If the surplus were taken off, the sum would be
    // 5.
    EXPECT_EQ(must(DocRowLDAO::getItemTotalQtyBackOrdersSync("A", "CO")), 8);
    EXPECT_EQ(must(DocRowLDAO::getItemTotalQtyBackOrdersSync("A", "SO")), 0);
    // The over-delivered row adds nothing to the sum but is still listed, because its status is
    // not closed; so there are three rows and not two.
    EXPECT_EQ(must(DocRowLDAO::getItemBackOrdersSync("A", "CO")).size(), 3u);
}

TEST_F(RowEditBackOrderTest, JournalAndWarehouseListsRestrictEvenPastTheBoundVariableLimit) {
    test::storeJournal("ORD2", "CO");
    Doc order = rowEditDoc("ORD", "CO");
    Doc order2 = rowEditDoc("ORD2", "CO");
    const DocRow w1 = backOrderRow(order, "A", 5, 0, "", "", "W1");
    backOrderRow(order, "A", 5, 0, "", "", "W2");
    const DocRow other = backOrderRow(order2, "A", 5, 0, "", "", "W1");

    // Sorts the ids, so the checks do not depend on the order in which the rows are found.
    auto ids = [](const std::vector<DocRow>& rows) {
        std::vector<int64_t> out;
        for (const DocRow& r : rows) out.push_back(r.id);
        std::sort(out.begin(), out.end());
        return out;
    };
    // More codes than one statement may bind, the wanted ones at the far end.
    std::vector<std::string> journals;
    std::vector<std::string> warehouses;
    // SQLite normally binds at most 32766 values in one statement, so 33000 codes exceed it for
    // either list. A list cut off at the limit would lose the real codes and find nothing.
    for (int i = 0; i < 33000; ++i) {
        journals.push_back("J" + std::to_string(i));
        warehouses.push_back("X" + std::to_string(i));
    }
    journals.push_back("ORD");
    journals.push_back("ORD2");
    warehouses.push_back("W1");
    EXPECT_EQ(ids(must(DocRowLDAO::getItemBackOrdersSync("A", "CO", "", journals, warehouses))),
              (std::vector<int64_t>{w1.id, other.id}));
    EXPECT_EQ(ids(must(DocRowLDAO::getItemBackOrdersSync("A", "CO", "", {"ORD2"}))), (std::vector<int64_t>{other.id}));
    // An empty journal list means no restriction here, so only the warehouse narrows the result to
    // the W2 row.
    EXPECT_EQ(must(DocRowLDAO::getItemBackOrdersSync("A", "CO", "", {}, {"W2"})).size(), 1u);

    // Takes just the made-up codes, without the two real journals at the end, and uses them as
    // journal types; CO is the only one that can match.
    std::vector<std::string> types(journals.begin(), journals.begin() + 33000);
    types.push_back("CO");
    EXPECT_EQ(must(DocRowLDAO::getListItemIdInBackOrdersSync(types)), (Names{"A"}));
}

TEST_F(RowEditBackOrderTest, ItemsWithBackOrdersAreDistinctSortedAndNeverEmpty) {
    test::storeJournal("SUP", "SO");
    Doc order = rowEditDoc("ORD", "CO");
    Doc supplier = rowEditDoc("SUP", "SO");
    // C is stored before A and twice, so neither storage order nor repeated rows can give the
    // expected list by chance.
    backOrderRow(order, "C", 1, 0);
    backOrderRow(supplier, "A", 1, 0);
    backOrderRow(order, "C", 1, 0);
    backOrderRow(order, "", 1, 0);          // a text row
    backOrderRow(order, "B", 1, 1, "", "V");  // delivered
    backOrderRow(rowEditDoc(), "B", 1, 0);  // not an order
    EXPECT_EQ(must(DocRowLDAO::getListItemIdInBackOrdersSync({"CO", "SO", "FO"})), (Names{"A", "C"}));
    EXPECT_EQ(must(DocRowLDAO::getListItemIdInBackOrdersSync({"SO"})), (Names{"A"}));
    // For this query an empty list of types means no types at all, unlike the empty journal list
    // in getItemBackOrdersSync.
    EXPECT_TRUE(must(DocRowLDAO::getListItemIdInBackOrdersSync({})).empty());
}

TEST_F(RowEditTest, TheDocumentsUsingAnItemAreNamedOnceUpToThree) {
    Doc first = rowEditDoc();
    Doc second = rowEditDoc();
    Doc third = rowEditDoc("ORD", "CO");
    Doc fourth = rowEditDoc();
    rowEditPlain(first, "a", "A", 1);
    rowEditPlain(second, "a", "A", 1);
    // A second row in the first document, which must not name that document again or use up one of
    // the three places.
    rowEditPlain(first, "a", "A", 1);
    rowEditPlain(third, "a", "A", 1);
    rowEditPlain(fourth, "a", "A", 1);
    // Only a deleted row links the first document to B, so the document must not be named for it.
    DocRow deleted = rowEditPlain(first, "b", "B", 1);
    deleted.deleted = true;
    ASSERT_EQ(DocRowLDAO::justSaveSync(deleted), "");
    rowEditPlain(second, "b", "B", 1);
    rowEditPlain(second, "b", "B", 1);

    const auto name = [](const Doc& d) { return d.journalId + " - " + std::to_string(d.number); };
    Item item;
    item.itemId = "A";  // five rows in four documents
    EXPECT_EQ(must(DocRowLDAO::getDocUsingItem(item)), name(first) + ", " + name(second) + ", " + name(third) + ", ...");
    item.itemId = "B";
    // Two rows in the same document give one name and no ellipsis.
    EXPECT_EQ(must(DocRowLDAO::getDocUsingItem(item)), name(second));
    item.itemId = "C";
    EXPECT_EQ(must(DocRowLDAO::getDocUsingItem(item)), "");
    item.itemId = "";
    // A text row has an empty item id as well. Without a special case, the search for an item
    // without id would match rows like this one.
    rowEditPlain(first, "text");
    EXPECT_EQ(must(DocRowLDAO::getDocUsingItem(item)), "");
}

TEST_F(RowEditTest, RowsOfAnItemByColourThenNewestFirst) {
    Doc doc = rowEditDoc();
    auto dated = [&](const std::string& colorId, int day) {
        DocRow row = rowEditPlain(doc, colorId + std::to_string(day), "A", 1);
        row.colorId = colorId;
        row.date = DateTime::local(2025, 3, day, 10, 0);
        EXPECT_EQ(DocRowLDAO::justSaveSync(row), "");
    };
    // Stored from oldest to newest with the colours mixed, so the storage order matches neither of
    // the two expected lists.
    dated("RED", 1);
    dated("BLUE", 2);
    dated("RED", 3);
    dated("BLUE", 4);
    rowEditPlain(doc, "other", "B", 1);
    auto names = [](const std::vector<DocRow>& rows) {
        Names out;
        for (const DocRow& r : rows) out.push_back(r.name);
        return out;
    };
    EXPECT_EQ(names(must(DocRowLDAO::getDocRowsByItemIdSync("A"))), (Names{"BLUE4", "RED3", "BLUE2", "RED1"}));
    // With true the colour comes first: BLUE before RED, and within each colour the later date
    // first. The call above ignores colour and sorts by date alone.
    EXPECT_EQ(names(must(DocRowLDAO::getDocRowsByItemId("A", true))), (Names{"BLUE4", "BLUE2", "RED3", "RED1"}));
}

TEST_F(RowEditTest, RowsOfJournalsInAPeriodIncludeBothEnds) {
    test::storeJournal("INV", "CI");
    Doc delivery = rowEditDoc();
    Doc invoice = rowEditDoc("INV", "CI");
    Doc order = rowEditDoc("ORD", "CO");
    // The row is stored first without its date and then again with it, since rowEditPlain does not
    // take one.
    auto dated = [](const Doc& d, const std::string& name, const DateTime& date, bool deleted = false) {
        DocRow row = rowEditPlain(d, name);
        row.date = date;
        row.deleted = deleted;
        EXPECT_EQ(DocRowLDAO::justSaveSync(row), "");
    };
    const DateTime from = DateTime::local(2025, 3, 1, 0, 0);
    const DateTime to = DateTime::local(2025, 3, 31, 23, 59);
    dated(delivery, "at start", from);
    dated(invoice, "at end", to);
    // This row and the one below lie one minute outside the period on either side, so the limits
    // are tested exactly.
    dated(delivery, "before", DateTime::local(2025, 2, 28, 23, 59));
    dated(invoice, "after", DateTime::local(2025, 4, 1, 0, 0));
    dated(order, "other journal", DateTime::local(2025, 3, 10, 0, 0));
    dated(delivery, "deleted", DateTime::local(2025, 3, 10, 0, 0), true);

    Names found;
    for (const DocRow& r : must(DocRowLDAO::getListForJournals({"DLV", "INV"}, from, to))) found.push_back(r.name);
    // The order of the result is not part of this check; sorting puts "at end" before "at start".
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (Names{"at end", "at start"}));
    EXPECT_TRUE(must(DocRowLDAO::getListForJournals({}, from, to)).empty());
}

}  // namespace
}  // namespace neska
