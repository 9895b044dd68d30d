// The stores of the document rows on both engines (SQLite's DocRowSDAO and DocRowPosSDAO, the
// object database's DocRowIDAO and DocRowPosIDAO): the same questions, the same answers, on the
// folder's real databases. The rows name their document by a local id; no head is stored.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "base/tools/date_time.h"
#include "base/tools/record_id.h"
#include "model/dictionary/tables/dic_doc_row.h"
#include "model/om_api/doc.h"
#include "model/om_api/doc_row.h"
#include "model/om_api/item.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/doc_row_pos_ldao.h"
#include "store/dao_client/unit_of_work.h"
#include "store/dao_sqlite/doc_row_pos_sdao.h"
#include "store/dao_sqlite/doc_row_sdao.h"
#include "store/objectdb_dao/collection_descriptor.h"
#include "store/objectdb_dao/doc_row_idao.h"
#include "store/objectdb_dao/doc_row_pos_idao.h"
#include "store/objectdb_dao/object_db.h"
#include "store/objectdb_dao/record_codec.h"
#include "store/objectdb_dao/thread_object_db.h"
#include "store/services/sqlite_service.h"
#include "support/folder_test.h"
#include "support/must.h"

namespace neska {
namespace {

using test::must;

// What a row is made of in these tests; the rest keeps its default.
struct RowSpec {
    // Document 5 is the default, so a spec that leaves docId out lands on the document that the
    // queries below ask for.
    int64_t docId = 5;
    int64_t rowOrder = 1;
    std::string name;
    std::string itemId;
    double qty = 0.0;
    bool deleted = false;
};

class DocRowStoreTest : public test::FolderTest {
protected:
    // f(store) with the row store of the run's engine.
    template <typename F>
    auto onRows(F&& f) const {
        // f has to accept either store type, hence the generic lambdas at the calls. Both returns
        // must deduce the same type, so the two stores have to answer a question with the same
        // result type or the helper does not compile.
        if (onObjectDb()) return f(DocRowIDAO());
        return f(DocRowSDAO());
    }
    template <typename F>
    auto onPosRows(F&& f) const {
        // The same choice of engine for the point-of-sale store, which answers findExistingRow.
        if (onObjectDb()) return f(DocRowPosIDAO());
        return f(DocRowPosSDAO());
    }

    // Takes a copy and gives back the saved one, which carries the local id. A test that changes a
    // row later must start from the returned row, so that saving it updates the stored record.
    // Keys already filled in are kept; empty ones come from the counter.
    static DocRow saved(DocRow row) {
        if (row.docRowId.empty()) row.docRowId = "R" + std::to_string(++made_);
        if (row.sysUId.empty()) row.sysUId = "uid-row-" + row.docRowId;
        EXPECT_EQ(DocRowLDAO::justSaveSync(row), "");
        return row;
    }
    // Rows get their local ids in the order of the calls, and the tests depend on that wherever a
    // tie is decided by local id.
    static DocRow savedSpec(const RowSpec& s) {
        DocRow row;
        row.doc_id = s.docId;
        row.rowOrder = s.rowOrder;
        row.name = s.name;
        row.itemId = s.itemId;
        row.qty = s.qty;
        row.deleted = s.deleted;
        return saved(row);
    }
    static std::vector<std::string> namesOf(const std::vector<DocRow>& rows) {
        std::vector<std::string> out;
        for (const DocRow& r : rows) out.push_back(r.name);
        return out;
    }
    // An id is enough for the row queries, which find their rows by it, so no document has to be
    // stored.
    static Doc headWithId(int64_t id) {
        Doc doc;
        doc.id = id;
        return doc;
    }

    // The row's doc_id taken out of its stored form, as a row written before the field existed.
    void storeWithoutDocId(const DocRow& row) const {
        // On SQLite the old state is a NULL in the column. The object database needs more work:
        // the record is encoded again with a schema that lacks the field and is written over the
        // stored one.
        if (!onObjectDb()) {
            ASSERT_EQ(SqliteService::tryExecuteSqlSync("UPDATE [" + DicDocRow().name +
                                                       "] SET [doc_id] = NULL WHERE [id] = " + std::to_string(row.id)),
                      "");
            return;
        }
        const CollectionDescriptor* full = nullptr;
        for (const auto& c : companyCollections())
            if (c->name == "DocRow") full = c.get();
        // The steps below follow this pointer, so a failed lookup has to end the helper here.
        ASSERT_TRUE(full);
        std::vector<FieldInfo> older;
        for (const FieldInfo& f : DocRow::recordSchema().fields)
            if (f.property != "doc_id") older.push_back(f);
        // Being static, it is built from the field list of the first call and outlives the
        // descriptor made from it. Later calls reuse it, which works because the list comes out
        // the same each time.
        static const RecordSchema oldSchema("DocRow", "docdet", older, true);
        const CollectionDescriptor oldDescriptor = CollectionDescriptor::fromSchema(
            oldSchema, []() -> std::unique_ptr<BaseConvert> { return std::make_unique<DocRow>(); });
        // The folder's file is new: its slots are the properties in their order.
        bool changed = false;
        const StoredLayout fileLayout = StoredLayout::merge(*full, "", changed);
        StoredLayout oldLayout;
        oldLayout.slots = fileLayout.slots;
        // Each remaining property keeps the slot it has in the full layout, looked up by name.
        // Numbering the shorter list anew would shift the properties after doc_id, and a read with
        // the full layout would take values from the wrong fields.
        for (const PropertyDescriptor& p : oldDescriptor.properties)
            oldLayout.slotOf.push_back(fileLayout.slotOf[static_cast<size_t>(full->number(p.name))]);
        // One empty entry for each property, so that this list lines up with slotOf.
        oldLayout.embedded.resize(oldDescriptor.properties.size());
        // Goes straight to the store under the row's own id and replaces the record that
        // justSaveSync wrote, so a later read by that id meets the shorter form.
        ThreadObjectDb::get().putRawForTest("DocRow", row.id, RecordCodec::encode(row, oldDescriptor, oldLayout));
    }

    // Shared by the tests of the class and not reset between them, so keys made from it do not
    // repeat within a run.
    static inline int made_ = 0;
};

// Rows are saved out of order, with position 2 taken twice. The list goes by position and then by
// local id, so "two" stands before "two again". The deleted row is in neither the list nor the
// count of 4.
TEST_F(DocRowStoreTest, ADocumentsRowsComeByPositionAndItsCountsLeaveTheDeletedOut) {
    savedSpec({.rowOrder = 1, .name = "one"});
    DocRow three = savedSpec({.rowOrder = 3, .name = "three"});
    savedSpec({.rowOrder = 2, .name = "two"});
    savedSpec({.rowOrder = 2, .name = "two again"});
    DocRow gone = savedSpec({.rowOrder = 4, .name = "gone", .deleted = true});
    // A document whose one row is deleted has to count as empty, not merely as having a hidden
    // row.
    savedSpec({.docId = 6, .rowOrder = 1, .name = "deleted alone", .deleted = true});

    EXPECT_EQ(namesOf(must(onRows([](const auto& s) { return s.getListOfDocSync(5); }))),
              (std::vector<std::string>{"one", "two", "two again", "three"}));
    EXPECT_EQ(must(onRows([](const auto& s) { return s.countSync(5); })), 4);
    EXPECT_FALSE(must(onRows([](const auto& s) { return s.isEmptySync(5); })));
    EXPECT_EQ(must(onRows([](const auto& s) { return s.countSync(6); })), 0);
    EXPECT_TRUE(must(onRows([](const auto& s) { return s.isEmptySync(6); })));
    EXPECT_TRUE(must(onRows([](const auto& s) { return s.getListOfDocSync(7); })).empty());

    // The row at a position: the first by local id; none where only a deleted row stands.
    struct PositionCase {
        int64_t position;
        std::optional<std::string> name;
    };
    // Position 2 gives "two", the lower local id of the pair. Position 4 holds a deleted row and 9
    // holds none; both answer with no value rather than an error.
    for (const PositionCase& c : std::vector<PositionCase>{{1, "one"}, {2, "two"}, {3, "three"}, {4, std::nullopt}, {9, std::nullopt}}) {
        const std::optional<DocRow> row = must(onRows([&](const auto& s) { return s.getByIndexSync(5, c.position); }));
        EXPECT_EQ(row ? std::optional<std::string>(row->name) : std::nullopt, c.name) << c.position;
    }
    // By key: the deleted row only through its server id.
    gone.externalIntId = 77;
    saved(gone);
    EXPECT_FALSE(must(onRows([&](const auto& s) { return s.getByKeySync(gone.docRowId); })).has_value());
    EXPECT_EQ(must(onRows([&](const auto& s) { return s.getByKeySync(three.docRowId); }))->name, "three");
    EXPECT_EQ(must(onRows([](const auto& s) { return s.getByExternalIdSync(77); }))->name, "gone");
    // The key of a deleted row still counts as taken, though a read by that key finds nothing. A
    // new row therefore cannot be told that the key is free.
    EXPECT_TRUE(must(onRows([&](const auto& s) { return s.idExists(gone.docRowId); })));
}

TEST_F(DocRowStoreTest, TheLinkedRowKeysComeByLocalIdAndTheDerivedRowsSkipTheDeleted) {
    // The order of saving differs from the positions: by position the keys would read ORD-A,
    // ORD-B, ORD-A, by local id they read ORD-B, ORD-A, ORD-A. The empty link drops out, and a key
    // used by two rows is listed twice.
    std::vector<std::pair<int64_t, std::string>> links = {{3, "ORD-B"}, {1, "ORD-A"}, {2, ""}, {4, "ORD-A"}};
    for (const auto& [order, link] : links) {
        DocRow row;
        row.doc_id = 5;
        row.rowOrder = order;
        row.name = "at " + std::to_string(order);
        row.docRowId2 = link;
        saved(row);
    }
    // ORD-C is carried by this deleted row alone, so neither the list of keys nor the search by
    // key may show it.
    DocRow deleted;
    deleted.doc_id = 5;
    deleted.docRowId2 = "ORD-C";
    deleted.deleted = true;
    deleted.name = "deleted";
    saved(deleted);
    EXPECT_EQ(must(onRows([](const auto& s) { return s.getListRowId2(5); })),
              (std::vector<std::string>{"ORD-B", "ORD-A", "ORD-A"}));
    EXPECT_EQ(namesOf(must(onRows([](const auto& s) { return s.getByDocRowId2Sync("ORD-A"); }))),
              (std::vector<std::string>{"at 1", "at 4"}));
    EXPECT_TRUE(must(onRows([](const auto& s) { return s.getByDocRowId2Sync("ORD-C"); })).empty());
}

// A head never saved (local id below 1) has no rows: the data access answers without a read, so
// even a closed store answers; a stored head's read then fails with the store's text.
TEST_F(DocRowStoreTest, AHeadNeverSavedHasNoRowsAndNoReadIsMade) {
    // This row has doc_id 0, the same as one of the heads asked below, yet that head must be
    // answered as having no rows.
    savedSpec({.docId = 0, .rowOrder = 1, .name = "unlinked", .qty = 1});
    closeStore();
    // Three kinds of unsaved id are tried: the new-record id, 0 and a negative one. With the store
    // closed, a call that did read would come back with an error instead of these empty answers.
    for (const int64_t id : {kNewRecordId, int64_t{0}, int64_t{-3}}) {
        const Doc head = headWithId(id);
        SCOPED_TRACE(id);
        EXPECT_TRUE(must(DocRowLDAO::getListOfDocSync(head)).empty());
        EXPECT_EQ(must(DocRowLDAO::countSync(head)), 0);
        EXPECT_TRUE(must(DocRowLDAO::isEmptySync(head)));
        EXPECT_EQ(must(DocRowLDAO::getFirstRows(head)), "");
        EXPECT_TRUE(must(DocRowLDAO::getListRowId2(id)).empty());
        EXPECT_TRUE(must(DocRowLDAO::getVatSumsOfDoc(head)).empty());
        EXPECT_TRUE(must(DocRowLDAO::getQtyByItemOfDoc(head)).empty());
        EXPECT_TRUE(must(DocRowLDAO::getRowTotalsOfDoc(head)).inPlace);
        EXPECT_TRUE(must(DocRowLDAO::getLineFieldsOfDoc(head)).empty());
        EXPECT_TRUE(must(DocRowLDAO::getRowsToAlignOfDoc(head)).empty());
        // Having no rows is an error here, unlike in the calls above, since one particular row was
        // asked for.
        Result<DocRow> at = DocRowLDAO::getByIndex(head, 1);
        ASSERT_FALSE(at.ok());
        EXPECT_NE(at.error().find("INDEX NOT FOUND"), std::string::npos);
    }
    // Id 5 may have rows, so this call does read, and the failure has to reach the caller rather
    // than turn into a count of 0.
    Result<int64_t> stored = DocRowLDAO::countSync(headWithId(5));
    ASSERT_FALSE(stored.ok());
    EXPECT_EQ(stored.error(), closedStoreText());
    reopenStore();
}

// An older row without doc_id reads 0, never the smallest integer: it joins no new document.
TEST_F(DocRowStoreTest, AnOldRowWithoutDocIdReadsZeroAndStaysOutOfANewDocument) {
    // Item and quantity are set so that the row would show up in getQtyByItemOfDoc if it joined a
    // document by mistake.
    DocRow old = savedSpec({.docId = 0, .rowOrder = 1, .name = "old", .itemId = "A", .qty = 2});
    storeWithoutDocId(old);
    const std::optional<DocRow> back = must(DocRowLDAO::getSync(old.id));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->doc_id, 0);
    EXPECT_EQ(back->name, "old");
    // Asked of the store itself, past the answer DocRowLDAO gives for unsaved heads, so the query
    // has to leave the old row out by its own condition.
    EXPECT_TRUE(must(onRows([](const auto& s) { return s.getListOfDocSync(kNewRecordId); })).empty());
    EXPECT_EQ(must(onRows([](const auto& s) { return s.countSync(kNewRecordId); })), 0);
    // A new head, then the same head stored (its first local id): no row of its own either way.
    for (const int64_t id : {kNewRecordId, int64_t{1}}) {
        const Doc head = headWithId(id);
        EXPECT_TRUE(must(DocRowLDAO::getListOfDocSync(head)).empty()) << id;
        EXPECT_EQ(must(DocRowLDAO::countSync(head)), 0) << id;
        EXPECT_TRUE(must(DocRowLDAO::getQtyByItemOfDoc(head)).empty()) << id;
        // A first row takes place 1, the count of 0 plus one. If the old row were counted, it
        // would be 2.
        EXPECT_EQ(must(DocRowLDAO::newWithDoc(head)).rowOrder, 1) << id;
    }
}

// The count a row added to a document takes its place from, asked after the document's totals
// (as adding a row runs): each change since is seen, whether this thread's write, a unit of work
// (inside it its own row too; after a rollback nothing of it) or another thread's.
TEST_F(DocRowStoreTest, TheCountAfterTheTotalsSeesEveryChangeSince) {
    const Doc head = headWithId(5);
    std::vector<DocRow> rows;
    for (int64_t order = 1; order <= 3; ++order)
        rows.push_back(savedSpec({.rowOrder = order, .name = "r" + std::to_string(order), .qty = 1}));
    // With three live rows the count is 3, so the next row goes to place 4 even though this
    // deleted row has that position.
    savedSpec({.rowOrder = 4, .name = "gone", .deleted = true});
    // Position 9 leaves a gap, which shows that a new place comes from the count and not from the
    // highest position: with four live rows it is 5, not 10.
    auto added = [] { return savedSpec({.rowOrder = 9, .name = "added", .qty = 1}); };
    struct ChangeCase {
        const char* what;
        std::function<void()> change;
        // Expected after the change. The cases run on the same rows, so each count builds on the
        // one before: 3, 4, 3, 2, 3, 3, 4.
        int64_t count;
    };
    const std::vector<ChangeCase> cases = {
        {"nothing", [] {}, 3},
        {"a row added", [&] { rows.push_back(added()); }, 4},
        {"a row deleted", [&] {
             rows[0].deleted = true;
             saved(rows[0]);
         }, 3},
        {"a row moved to another document", [&] {
             rows[1].doc_id = 6;
             saved(rows[1]);
         }, 2},
        {"a unit of work that adds a row, counting inside it", [&] {
             // An empty text lets the unit of work stand, while another text rolls it back and
             // comes out as the result. Inside, the count must already include the new row: 2 + 1
             // = 3.
             EXPECT_EQ(UnitOfWork::run([&]() -> std::string {
                           rows.push_back(added());
                           EXPECT_EQ(must(DocRowLDAO::countSync(head)), 3);
                           return "";
                       }), "");
         }, 3},
        {"a unit of work rolled back after adding a row", [&] {
             // Inside, the count is 3 + 1 = 4; after the rollback it has to be 3 again, so a
             // figure remembered from inside the unit must not survive it. The row is not put in
             // rows, since it does not last.
             EXPECT_EQ(UnitOfWork::run([&]() -> std::string {
                           added();
                           EXPECT_EQ(must(DocRowLDAO::countSync(head)), 4);
                           return "rolled back";
                       }), "rolled back");
         }, 3},
        {"another thread's row", [&] {
             // The worker opens and closes the store for its own thread. The join makes sure its
             // row is saved before this thread counts.
             std::thread worker([&] {
                 ASSERT_EQ(openOnThisThread(), "");
                 added();
                 closeOnThisThread();
             });
             worker.join();
         }, 4},
    };
    for (const ChangeCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Asked before each change, so that anything kept from the totals is in place when the
        // change comes and would show as a wrong count if it were not renewed.
        must(DocRowLDAO::getRowTotalsOfDoc(head));
        c.change();
        EXPECT_EQ(must(DocRowLDAO::countSync(head)), c.count);
        EXPECT_EQ(must(DocRowLDAO::newWithDoc(head)).rowOrder, c.count + 1);
    }
    // The row moved away earlier is not lost: it now counts on its new document.
    EXPECT_EQ(must(DocRowLDAO::countSync(headWithId(6))), 1);
}

// 0.000005 is 0 on SQLite (the quantity's three decimals), kept as it is on the object database,
// whose query then counts it as 0 (within 0.00001): out on both.
TEST_F(DocRowStoreTest, TheFirstRowsLeaveOutRowsWithoutNameOrWithAQuantityWithin0_00001Of0) {
    struct FirstRowCase {
        const char* name;
        double qty;
        bool deleted;
        bool listed;
    };
    // E at 0.001 and F at -2 stay in, since what matters is the distance from 0 and not the sign.
    // The row with an empty name is out in spite of its quantity of 3.
    const std::vector<FirstRowCase> cases = {
        {"A", 1.0, false, true},      {"zero", 0.0, false, false},   {"tiny", 0.000005, false, false},
        {"-tiny", -0.000005, false, false}, {"E", 0.001, false, true}, {"", 3.0, false, false},
        {"F", -2.0, false, true},     {"deleted", 1.0, true, false},
    };
    int64_t order = 0;
    std::vector<std::string> listed;
    for (const FirstRowCase& c : cases) {
        savedSpec({.rowOrder = ++order, .name = c.name, .qty = c.qty, .deleted = c.deleted});
        // Collected in position order, which is also the order the query has to give.
        if (c.listed) listed.push_back(c.name);
    }
    EXPECT_EQ(namesOf(must(onRows([](const auto& s) { return s.getFirstRowsSync(5, 10); }))), listed);
    // The limit applies after the filter: the three rows near 0 stand between A and E and use up
    // none of the 2.
    EXPECT_EQ(namesOf(must(onRows([](const auto& s) { return s.getFirstRowsSync(5, 2); }))),
              (std::vector<std::string>{"A", "E"}));
    // Two rows are written out, and the dots tell that there is more, here F.
    EXPECT_EQ(must(DocRowLDAO::getFirstRows(headWithId(5))), "1 x A  \n0.001 x E   ...");
}

TEST_F(DocRowStoreTest, TheRowsOfAnItemItsOpenRowsAndTheDocumentsThatUseIt) {
    struct ItemRowCase {
        const char* name;
        const char* itemId;
        const char* journalType;
        const char* status;
        const char* journalId;
        int64_t number;
        const char* colorId;
        const char* warehouse;
        double qty;
        double dlv;
        int day;
        bool deleted;
    };
    const std::vector<ItemRowCase> cases = {
        {"r1", "X", "CO", "", "J1", 1, "red", "W1", 5, 2, 1, false},
        {"r2", "X", "CO", "D", "J1", 9, "", "W1", 1, 0, 2, false},
        {"r3", "X", "CO", "", "J2", 2, "blue", "W2", 1, 3, 3, false},
        {"r4", "X", "SO", "", "S1", 3, "", "W1", 4, 0, 4, false},
        {"r5", "Y", "CO", "", "J1", 4, "", "W1", 1, 0, 5, false},
        {"r6", "X", "CO", "", "J1", 5, "red", "W1", 8, 0, 6, true},
        {"r7", "", "CO", "", "J1", 6, "", "W1", 1, 0, 7, false},
        {"r8", "X", "CO", "", "J1", 1, "red", "W1", 1, 0, 8, false},
    };
    for (const ItemRowCase& c : cases) {
        DocRow row;
        // r1 and r8 both have number 1 and so share document 11; the query that lists each
        // document once relies on that pair.
        row.doc_id = 10 + c.number;
        row.name = c.name;
        row.itemId = c.itemId;
        row.journalType = c.journalType;
        row.status = c.status;
        row.journalId = c.journalId;
        row.number = c.number;
        row.colorId = c.colorId;
        row.warehouseCode = c.warehouse;
        row.qty = c.qty;
        row.dlv = c.dlv;
        // One day per row, so sorting by date gives the order of the table.
        row.date = DateTime::local(2026, 5, c.day, 9);
        row.deleted = c.deleted;
        saved(row);
    }
    struct BackOrderCase {
        const char* journalType;
        std::string colorId;
        std::vector<std::string> journals;
        std::vector<std::string> warehouses;
        std::vector<std::string> names;
    };
    // r2 is left out by its status D, r6 as deleted. r3 stays although more was delivered (3) than
    // ordered (1), so being open does not depend on what is left. An empty colour, journal list or
    // warehouse list sets no limit.
    for (const BackOrderCase& c : std::vector<BackOrderCase>{
             {"CO", "", {}, {}, {"r1", "r3", "r8"}},
             {"CO", "red", {}, {}, {"r1", "r8"}},
             {"CO", "", {"J2", "J9"}, {}, {"r3"}},
             {"CO", "", {}, {"W1"}, {"r1", "r8"}},
             {"SO", "", {}, {}, {"r4"}},
             {"FO", "", {}, {}, {}},
         }) {
        EXPECT_EQ(namesOf(must(onRows([&](const auto& s) {
                      return s.getItemBackOrdersSync("X", c.journalType, c.colorId, c.journals, c.warehouses);
                  }))),
                  c.names)
            << c.journalType << " " << c.colorId;
    }
    using Codes = std::vector<std::string>;
    // Each item comes once, and r7 with its empty item id is skipped. The empty list of journal
    // types further down gives no items rather than all of them.
    EXPECT_EQ(must(onRows([](const auto& s) { return s.getListItemIdInBackOrdersSync({"CO", "SO", "FO"}); })),
              (Codes{"X", "Y"}));
    EXPECT_EQ(must(onRows([](const auto& s) { return s.getListItemIdInBackOrdersSync({"SO"}); })), (Codes{"X"}));
    EXPECT_TRUE(must(onRows([](const auto& s) { return s.getListItemIdInBackOrdersSync({}); })).empty());

    using Open = std::map<std::string, double>;
    // For CO, r1 leaves 5 - 2 = 3, r8 leaves 1, and r3 counts as 0 instead of 1 - 3 = -2, which
    // makes 4. Letting r3 go negative would give 2.
    EXPECT_EQ(must(onRows([](const auto& s) { return s.getItemOpenQtyByTypeSync("X", {"CO", "SO"}, ""); })),
              (Open{{"CO", 4.0}, {"SO", 4.0}}));
    // A type whose open rows have nothing left to deliver is there with 0.
    EXPECT_EQ(must(onRows([](const auto& s) { return s.getItemOpenQtyByTypeSync("X", {"CO", "SO"}, "blue"); })),
              (Open{{"CO", 0.0}}));
    EXPECT_EQ(must(DocRowLDAO::getItemTotalQtyBackOrdersSync("X", "CO")), 4.0);

    // Newest first; by colour first when asked ("" before the others).
    EXPECT_EQ(namesOf(must(onRows([](const auto& s) { return s.getDocRowsByItemIdSync("X", false); }))),
              (Codes{"r8", "r4", "r3", "r2", "r1"}));
    // Within one colour the newest comes first: r4 and r2 have no colour, then comes blue r3, then
    // red r8 and r1.
    EXPECT_EQ(namesOf(must(onRows([](const auto& s) { return s.getDocRowsByItemIdSync("X", true); }))),
              (Codes{"r4", "r2", "r3", "r8", "r1"}));
    std::vector<std::string> history;
    // The scan hands over one row at a time and returns how many it gave. Its order is that of the
    // list by colour, so r4 comes first as S1-3.
    EXPECT_EQ(must(onRows([&](const auto& s) {
                  return s.scanItemHistorySync("X", nullptr, [&](const DocRowSDAO::HistoryRow& h) {
                      history.push_back(h.journalId + "-" + std::to_string(h.number));
                  });
              })),
              5);
    EXPECT_EQ(history, (Codes{"S1-3", "J1-9", "J2-2", "J1-1", "J1-1"}));

    // Each document once, the oldest first.
    EXPECT_EQ(namesOf(must(onRows([](const auto& s) { return s.getDocUsingItemSync("X", 4); }))),
              (Codes{"r1", "r2", "r3", "r4"}));
    // The limit keeps the oldest documents. In neither list does r8 appear, because its document
    // already stands there through r1.
    EXPECT_EQ(namesOf(must(onRows([](const auto& s) { return s.getDocUsingItemSync("X", 2); }))), (Codes{"r1", "r2"}));
    Item x;
    x.itemId = "X";
    // Three documents are named, and the dots stand for the fourth, that of r4.
    EXPECT_EQ(must(DocRowLDAO::getDocUsingItem(x)), "J1 - 1, J1 - 9, J2 - 2, ...");
    Item y;
    y.itemId = "Y";
    EXPECT_EQ(must(DocRowLDAO::getDocUsingItem(y)), "J1 - 4");
}

TEST_F(DocRowStoreTest, TheRowsOfJournalsInADateRangeTakeBothEndsToTheMillisecond) {
    const DateTime from = DateTime::local(2026, 6, 1, 0, 0, 0);
    const DateTime to = DateTime::local(2026, 6, 30, 12, 0, 0);
    struct RangeCase {
        const char* name;
        const char* journalId;
        DateTime date;
        bool deleted;
        bool in;
    };
    // "last" lies on the upper end itself, and "last ms" is 400 microseconds past it but in the
    // same millisecond, so both are in. "after" is a full millisecond later and is out, as is
    // "before", one millisecond ahead of the start.
    const std::vector<RangeCase> cases = {
        {"before", "J1", DateTime::local(2026, 5, 31, 23, 59, 59, 999), false, false},
        {"first", "J1", from, false, true},
        {"mid", "J1", DateTime::local(2026, 6, 15, 8), false, true},
        {"last", "J1", to, false, true},
        {"last ms", "J1", DateTime::local(2026, 6, 30, 12, 0, 0, 0, 400), false, true},
        {"after", "J1", DateTime::local(2026, 6, 30, 12, 0, 0, 1), false, false},
        {"other", "J2", DateTime::local(2026, 6, 15, 8), false, true},
        {"unlisted", "J3", DateTime::local(2026, 6, 15, 8), false, false},
        {"deleted", "J1", DateTime::local(2026, 6, 15, 8), true, false},
    };
    int64_t doc = 20;
    std::vector<std::string> in;
    for (const RangeCase& c : cases) {
        DocRow row;
        row.doc_id = doc--;  // later rows on lower documents: the scan goes by document
        row.name = c.name;
        row.itemId = std::string("I-") + c.journalId;
        row.journalId = c.journalId;
        row.date = c.date;
        row.deleted = c.deleted;
        saved(row);
        // The document numbers count down from 20, so a later row comes earlier in a scan by
        // document. Putting each name in front builds that order.
        if (c.in) in.insert(in.begin(), c.name);
    }
    const std::vector<std::string> journals = {"J1", "J2"};
    // The order of this list is not part of the check, so both sides are sorted. The scan further
    // down is compared in its own order.
    std::vector<std::string> listed = namesOf(must(onRows([&](const auto& s) { return s.getListForJournalsSync(journals, from, to); })));
    std::sort(listed.begin(), listed.end());
    std::vector<std::string> sortedIn = in;
    std::sort(sortedIn.begin(), sortedIn.end());
    EXPECT_EQ(listed, sortedIn);
    EXPECT_EQ(must(onRows([&](const auto& s) { return s.countForJournalsSync(journals, from, to); })),
              static_cast<int64_t>(in.size()));
    const DocRowSDAO::RowsAndItems items =
        must(onRows([&](const auto& s) { return s.getItemIdsForJournalsSync(journals, from, to); }));
    // rowCount counts the rows, 5 here, while itemIds holds each item once, so four J1 rows give a
    // single I-J1.
    EXPECT_EQ(items.rowCount, static_cast<int64_t>(in.size()));
    EXPECT_EQ(items.itemIds, (std::vector<std::string>{"I-J1", "I-J2"}));
    std::vector<std::string> scanned;
    // The callback returns true for each row, and the scan then reports the number of rows it
    // handed over.
    EXPECT_EQ(must(onRows([&](const auto& s) {
                  return s.scanForJournalsSync(journals, from, to, nullptr, [&](DocRow& r) {
                      scanned.push_back(r.name);
                      return true;
                  });
              })),
              static_cast<int64_t>(in.size()));
    EXPECT_EQ(scanned, in);
    // No journals means no rows, not the rows of every journal.
    EXPECT_TRUE(must(DocRowLDAO::getListForJournals({}, from, to)).empty());
}

TEST_F(DocRowStoreTest, TheTotalsOfADocumentComeFromOneWalkOfItsRows) {
    const DateTime date = DateTime::local(2026, 7, 1, 10, 0, 0, 250);
    struct TotalRowCase {
        int64_t rowOrder;
        const char* itemId;
        const char* vatCode;
        double vatPc;
        double amount;
        double qty;
        bool deleted;
    };
    // The row of position 2 is saved ahead of the one of position 1, so results in row order can
    // be told from results in saving order. The deleted row would add a V0 group if it were
    // counted.
    const std::vector<TotalRowCase> cases = {
        {2, "A", "V21", 21, 10.0, 2, false}, {1, "", "V6", 6, 5.0, 1, false},   {3, "A", "V21", 21, 0.1, 3, false},
        {4, "B", "V21", 21, 0.2, 0, false},  {5, "C", "V0", 0, 99.0, 7, true},
    };
    for (const TotalRowCase& c : cases) {
        DocRow row;
        row.doc_id = 5;
        row.rowOrder = c.rowOrder;
        row.itemId = c.itemId;
        row.name = std::string("n") + c.itemId;
        row.vatCode = c.vatCode;
        row.vatPc = c.vatPc;
        row.amount = c.amount;
        row.amountVatIncluded = c.amount * (1 + c.vatPc / 100);
        row.qty = c.qty;
        row.deleted = c.deleted;
        row.date = date;
        row.journalType = "CI";
        row.thirdPartyId = "TP";
        saved(row);
    }
    const std::vector<DocRowSDAO::VatSum> sums = must(onRows([](const auto& s) { return s.getVatSumsSync(5); }));
    // The groups stand in the order in which their first rows come on the document: V6 at place 1
    // is ahead of V21 at place 2.
    ASSERT_EQ(sums.size(), 2u);
    EXPECT_EQ(sums[0].vatCode, "V6");
    EXPECT_EQ(sums[0].amount, 5.0);
    EXPECT_EQ(sums[1].vatCode, "V21");
    EXPECT_EQ(sums[1].vatPc, 21.0);
    // The sum of 10.0, 0.1 and 0.2. It is compared with a small tolerance because these decimals
    // have no exact binary form.
    EXPECT_DOUBLE_EQ(sums[1].amount, 10.3);
    // A has 2 + 3 = 5, and the row without an item is listed under an empty id. B has quantity 0
    // and does not appear.
    EXPECT_EQ(must(onRows([](const auto& s) { return s.getQtyByItemSync(5); })),
              (std::vector<std::pair<std::string, double>>{{"", 1.0}, {"A", 5.0}}));

    // In place: every row follows the head and the places are 1..4.
    auto totals = [&](const std::string& thirdPartyId) {
        // Asks for a head with the date and type of the rows, so the customer is the one thing the
        // calls below vary.
        return must(onRows([&](const auto& s) { return s.getRowTotalsSync(5, date, "CI", thirdPartyId); }));
    };
    EXPECT_TRUE(totals("TP").inPlace);
    EXPECT_EQ(totals("TP").vatSums.size(), 2u);
    EXPECT_TRUE(must(onRows([&](const auto& s) { return s.getRowsToAlignSync(5, date, "CI", "TP"); })).empty());
    EXPECT_FALSE(totals("OTHER").inPlace);
    // Another customer on the head puts all four live rows out of line with it, although their
    // places are right.
    EXPECT_EQ(must(onRows([&](const auto& s) { return s.getRowsToAlignSync(5, date, "CI", "OTHER"); })).size(), 4u);
    // The rows have a date, so they do not follow a head without one.
    EXPECT_FALSE(must(onRows([&](const auto& s) { return s.getRowTotalsSync(5, std::nullopt, "CI", "TP"); })).inPlace);

    // A row out of its place: it, at the place it takes (ties by local id).
    DocRow far;
    far.doc_id = 5;
    far.rowOrder = 9;
    far.name = "far";
    far.date = date;
    far.journalType = "CI";
    far.thirdPartyId = "TP";
    saved(far);
    EXPECT_FALSE(totals("TP").inPlace);
    const auto align = must(onRows([&](const auto& s) { return s.getRowsToAlignSync(5, date, "CI", "TP"); }));
    // The four other rows already stand at 1 to 4, so one row is returned: the fifth live one,
    // which has to go from 9 to 5.
    ASSERT_EQ(align.size(), 1u);
    EXPECT_EQ(align[0].row.name, "far");
    EXPECT_EQ(align[0].position, 5);

    // The line fields, in row order; the other fields keep their defaults.
    const std::vector<DocRow> lines = must(onRows([](const auto& s) { return s.getLineFieldsSync(5); }));
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0].vatCode, "V6");
    EXPECT_EQ(lines[1].amount, 10.0);
    EXPECT_EQ(lines[4].name, "far");
    // Type and date were stored with values, so the defaults here show that the query leaves such
    // fields unread. Rows from it must not be saved back, or those stored values would be lost.
    EXPECT_EQ(lines[1].journalType, "");
    EXPECT_FALSE(lines[1].date.has_value());
}

// The totals asked again after each change are those of a walk of all the rows: after a row added
// at the end (the object database sums it alone onto what it knew), and after every change that
// it must walk the rows again for.
TEST_F(DocRowStoreTest, TheTotalsAfterEachChangeAreThoseOfAWalkOfAllTheRows) {
    const DateTime date = DateTime::local(2026, 7, 1, 10);
    // Builds a row that follows the head asked about: same date, type CI, customer TP. Unless a
    // step changes one of these, place and amounts decide the result.
    auto row = [&](int64_t docId, int64_t rowOrder, const char* vatCode, double vatPc, double amount) {
        DocRow r;
        r.doc_id = docId;
        r.rowOrder = rowOrder;
        r.vatCode = vatCode;
        r.vatPc = vatPc;
        r.amount = amount;
        r.amountVatIncluded = amount * (1 + vatPc / 100);
        r.date = date;
        r.journalType = "CI";
        r.thirdPartyId = "TP";
        return r;
    };
    std::vector<DocRow> kept;
    DocRow other;
    // Three rows of 0.1, 0.2 and 0.3, the second with V6 and the others with V21. kept holds the
    // saved copies, so later steps can update them.
    for (int i = 1; i <= 3; ++i) kept.push_back(saved(row(5, i, i == 2 ? "V6" : "V21", i == 2 ? 6 : 21, 0.1 * i)));
    auto asked = [&](const std::string& thirdPartyId) {
        return must(onRows([&](const auto& s) { return s.getRowTotalsSync(5, date, "CI", thirdPartyId); }));
    };
    // Amounts are compared exactly, without a tolerance: a sum reached by adding one row must
    // equal, to the last bit, the sum of a full walk.
    auto same = [](const DocRowSDAO::RowTotals& a, const DocRowSDAO::RowTotals& b) {
        if (a.inPlace != b.inPlace || a.vatSums.size() != b.vatSums.size()) return false;
        for (size_t i = 0; i < a.vatSums.size(); ++i)
            if (a.vatSums[i].vatCode != b.vatSums[i].vatCode || a.vatSums[i].vatPc != b.vatSums[i].vatPc ||
                a.vatSums[i].amount != b.vatSums[i].amount ||
                a.vatSums[i].amountVatIncluded != b.vatSums[i].amountVatIncluded)
                return false;
        return true;
    };
    struct Step {
        const char* what;
        std::function<void()> change;
    };
    // The steps run in this order on one document and lean on each other. The deleted row, for
    // instance, leaves place 5 to the next one, and later steps pick rows by their index in kept.
    const std::vector<Step> steps = {
        {"a row at the end", [&] { kept.push_back(saved(row(5, 4, "V21", 21, 0.7))); }},
        {"a deleted row at the end",
         [&] {
             DocRow r = row(5, 5, "V0", 0, 9);
             r.deleted = true;
             kept.push_back(saved(r));
         }},
        {"a row of the last place", [&] { kept.push_back(saved(row(5, 5, "V12", 12, 0.3))); }},
        {"two rows at the end in one save",
         [&] {
             std::vector<DocRow> two{row(5, 6, "V6", 6, 0.05), row(5, 7, "V21", 21, 1e-3)};
             // justSaveAllSync is called directly here, past saved() and the keys it fills in, so
             // they are taken from the same counter.
             for (DocRow& r : two) r.docRowId = "R" + std::to_string(++made_);
             ASSERT_EQ(DocRowLDAO::justSaveAllSync(two), "");
             kept.insert(kept.end(), two.begin(), two.end());
         }},
        {"a row of another document", [&] { other = saved(row(6, 1, "V21", 21, 5)); }},
        {"that row moved to the end of this one",
         [&] {
             // This updates an existing record rather than adding one, yet document 5 gains a row
             // with an amount of 5.
             other.doc_id = 5;
             other.rowOrder = 20;
             kept.push_back(saved(other));
         }},
        {"a row at the first place", [&] { kept.push_back(saved(row(5, 1, "V21", 21, 0.2))); }},
        {"a row's amount changed",
         [&] {
             // The amount with VAT stays as it was, so one of the group's two sums changes and the
             // other does not.
             kept[0].amount = 0.35;
             kept[0] = saved(kept[0]);
         }},
        {"a row marked deleted",
         [&] {
             kept[1].deleted = true;
             kept[1] = saved(kept[1]);
         }},
        {"a row removed", [&] { DocRowLDAO::deleteSync(kept[2].id); }},
        {"a row out of the head's journal type at the end",
         [&] {
             DocRow r = row(5, 9, "V21", 21, 0.4);
             r.journalType = "CO";
             kept.push_back(saved(r));
         }},
        {"the last row moved to another document",
         [&] {
             // kept.back() is the CO row of the step before. Moving it away has to take it out of
             // the sums of document 5.
             kept.back().doc_id = 6;
             kept.back() = saved(kept.back());
         }},
    };
    // Asked once before the steps, so that the first change already meets totals worked out
    // earlier.
    asked("TP");
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        // This answer may rest on earlier totals brought up to date; walked, further down, is the
        // reference it is held against.
        const DocRowSDAO::RowTotals after = asked("TP");
        // Taken right after the totals and compared below with the count given once the other
        // question has been asked.
        const int64_t count = must(onRows([](const auto& s) { return s.countSync(5); }));
        // Another question first: the object database then walks the rows for this one.
        asked("OTHER");
        const DocRowSDAO::RowTotals walked = asked("TP");
        EXPECT_TRUE(same(after, walked));
        asked("OTHER");
        EXPECT_EQ(count, must(onRows([](const auto& s) { return s.countSync(5); })));
        // Makes TP the last question again, so that the next step's change meets totals known for
        // TP and not for OTHER.
        asked("TP");
    }
}

// A row follows its head's date to the millisecond, the head's in either frame; a row without a
// date follows no dated head.
TEST_F(DocRowStoreTest, TheTotalsSeeARowFollowItsHeadsDateToTheMillisecond) {
    // Carries 250 milliseconds and 400 microseconds, so that a case can differ from it in the
    // microseconds alone.
    const DateTime rowDate = DateTime::local(2026, 7, 1, 10, 0, 0, 250, 400);
    DocRow dated;
    dated.doc_id = 6;
    dated.rowOrder = 1;
    dated.date = rowDate;
    dated.journalType = "CI";
    saved(dated);
    // It has a document of its own, since one undated row would put all of document 6 out of
    // place.
    DocRow undated;
    undated.doc_id = 7;
    undated.rowOrder = 1;
    undated.journalType = "CI";
    saved(undated);
    struct Case {
        const char* what;
        int64_t docId;
        std::optional<DateTime> head;
        bool inPlace;
    };
    // The UTC case names the same instant on another clock and has to match. A shift of a single
    // millisecond, either way and in either frame, must not.
    const std::vector<Case> cases = {
        {"the same wall clock", 6, rowDate, true},
        {"another microsecond of the millisecond", 6, DateTime::local(2026, 7, 1, 10, 0, 0, 250, 999), true},
        {"the same instant in UTC", 6, rowDate.toUtc(), true},
        {"a millisecond later", 6, rowDate.addMilliseconds(1), false},
        {"a millisecond earlier", 6, rowDate.addMilliseconds(-1), false},
        {"a millisecond later in UTC", 6, rowDate.toUtc().addMilliseconds(1), false},
        {"a head without a date", 6, std::nullopt, false},
        {"a row without a date", 7, rowDate, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Type and customer agree with the rows, whose customer is empty, and each row stands at
        // place 1, so the date alone decides.
        EXPECT_EQ(must(onRows([&](const auto& s) { return s.getRowTotalsSync(c.docId, c.head, "CI", ""); })).inPlace,
                  c.inPlace);
    }
}

TEST_F(DocRowStoreTest, AScanAddsToTheFirstRowOfTheTicketWithTheSameItemColourSizeAndBatch) {
    struct PosRowCase {
        const char* name;
        int64_t docId;
        const char* colorId;
        const char* size;
        int64_t indexOfSize;
        const char* batch;
        const char* docRowId2;
        bool deleted;
    };
    // "linked" has the lowest local id but takes no scan because of its docRowId2, and "deleted"
    // is skipped too. That leaves "first" ahead of "second", which is alike in item, colour, size
    // and batch.
    const std::vector<PosRowCase> rows = {
        {"linked", 5, "red", "M", 2, "", "ORD", false}, {"deleted", 5, "red", "M", 2, "", "", true},
        {"first", 5, "red", "M", 2, "", "", false},     {"second", 5, "red", "M", 2, "", "", false},
        {"batch", 5, "red", "M", 2, "B1", "", false},   {"other ticket", 6, "", "", 0, "", "", false},
    };
    // Counting down puts "first" at 8 and "second" at 7, so a choice by position would wrongly
    // pick "second".
    int64_t order = 10;
    for (const PosRowCase& c : rows) {
        DocRow row;
        row.doc_id = c.docId;
        row.rowOrder = order--;  // the later rows stand first on the ticket: the lowest local id wins
        row.name = c.name;
        row.itemId = "X";
        row.colorId = c.colorId;
        row.size = c.size;
        row.indexOfSize = c.indexOfSize;
        row.batchSerialNumber = c.batch;
        row.docRowId2 = c.docRowId2;
        row.deleted = c.deleted;
        saved(row);
    }
    struct ScanCase {
        int64_t docId;
        const char* colorId;
        const char* size;
        int64_t indexOfSize;
        const char* batch;
        std::optional<std::string> found;
    };
    // Each part of the key has to match: size L, a missing colour, or index 3 with the same size
    // text M finds nothing. Document 6 shows that empty colour, size and batch match a row where
    // they are empty, and document 7 has no rows.
    for (const ScanCase& c : std::vector<ScanCase>{
             {5, "red", "M", 2, "", "first"},
             {5, "red", "M", 2, "B1", "batch"},
             {5, "red", "L", 2, "", std::nullopt},
             {5, "", "M", 2, "", std::nullopt},
             {5, "red", "M", 3, "", std::nullopt},
             {6, "", "", 0, "", "other ticket"},
             {7, "", "", 0, "", std::nullopt},
         }) {
        const std::optional<DocRow> row = must(onPosRows(
            [&](const auto& s) { return s.findExistingRow(c.docId, "X", c.colorId, c.size, c.indexOfSize, c.batch); }));
        EXPECT_EQ(row ? std::optional<std::string>(row->name) : std::nullopt, c.found)
            << c.docId << " " << c.colorId << " " << c.size << " " << c.indexOfSize << " " << c.batch;
    }
}

}  // namespace
}  // namespace neska
