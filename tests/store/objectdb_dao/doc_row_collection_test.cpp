// The collection of the document rows: its property table and indexes as the object database
// keeps them, a row read back whole, the walk of a document's rows and the values its entries
// carry, and rows stored before doc_id existed or before the entries carried values, on real
// files in a temporary folder.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/tools/date_time.h"
#include "base/tools/dyn_value.h"
#include "model/om_api/base_convert.h"
#include "model/om_api/doc_row.h"
#include "model/om_api/record_schema.h"
#include "store/objectdb_dao/collection_descriptor.h"
#include "store/objectdb_dao/object_db.h"
#include "store/objectdb_dao/record_codec.h"
#include "support/temp_dir.h"

namespace neska::test {
namespace {

const CollectionDescriptor& docRowCollection() {
    for (const auto& c : companyCollections())
        if (c->name == "DocRow") return *c;
    throw std::logic_error("no DocRow collection");
}

struct DocRowProperty {
    const char* name;
    StoredKind kind;
};

TEST(DocRowCollectionTest, ThePropertiesAndIndexesAreThoseTheStoresUse) {
    using K = StoredKind;
    // The record's own width: decimals as doubles, integers as 64 bits.
    const std::vector<DocRowProperty> table = {
        {"amount", K::Double}, {"amountVatIncluded", K::Double}, {"analyticsIds", K::ListText},
        {"archivedWarehouseCode", K::Text}, {"barcode", K::Text}, {"batchSerialNumber", K::Text},
        {"colorId", K::Text}, {"comment", K::OptText}, {"compositionLevel", K::Int},
        {"costAmount", K::Double}, {"customs", K::Text}, {"date", K::DateTime},
        {"deleted", K::Bool}, {"deliveryDate", K::DateTime}, {"discountPc", K::Double},
        {"discountPcs", K::ListDouble}, {"dlv", K::Double}, {"dlvs", K::ListDouble},
        {"docRowId", K::Text}, {"docRowId2", K::Text}, {"docRowId3", K::Text},
        {"doc_id", K::Int}, {"externalIntId", K::Int}, {"indexOfSize", K::Int},
        {"isDeletedWithDoc", K::Bool}, {"isStockApplied", K::Bool}, {"isToSynchronize", K::Bool},
        {"itemId", K::Text}, {"journalId", K::Text}, {"journalType", K::Text},
        {"name", K::Text}, {"number", K::Int}, {"options", K::Text},
        {"parentDocRowId", K::Text}, {"printStyle", K::Text}, {"purchaseVoucherId", K::Text},
        {"qty", K::Double}, {"qtyPack", K::Double}, {"qtys", K::ListDouble},
        {"rowOrder", K::Int}, {"size", K::Text}, {"status", K::Text},
        {"synchronizeError", K::Text}, {"sysCreationDateTime", K::DateTime}, {"sysCreationUserId", K::Text},
        {"sysModificationDateTime", K::DateTime}, {"sysModificationUserId", K::Text}, {"sysUId", K::Text},
        {"thirdPartyId", K::Text}, {"unit", K::Text}, {"unitPrice", K::Double},
        {"unitPrices", K::ListDouble}, {"updateType", K::Int}, {"vatCode", K::Text},
        {"vatPc", K::Double}, {"warehouseCode", K::Text}, {"warehouseCodeTo", K::Text},
    };
    const CollectionDescriptor& d = docRowCollection();
    ASSERT_EQ(d.properties.size(), table.size());
    for (size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(d.properties[i].name, table[i].name) << "#" << i;
        EXPECT_EQ(std::string(storedKindName(d.properties[i].kind)), storedKindName(table[i].kind)) << table[i].name;
        EXPECT_EQ(d.number(table[i].name), static_cast<int>(i)) << table[i].name;
    }
    EXPECT_EQ(d.number("id"), -1);

    // The twelve indexes, each component hashed (a text) or kept in order (a number).
    struct IndexCase {
        const char* name;
        std::vector<bool> hashed;
    };
    const std::vector<IndexCase> indexes = {
        {"externalIntId", {false}},
        {"isToSynchronize", {false}},
        {"sysUId", {true}},
        {"docRowId", {true}},
        {"doc_id_rowOrder", {false, false}},
        {"number_journalId", {false, true}},
        {"thirdPartyId", {true}},
        {"itemId_journalType_status", {true, true, true}},
        {"docRowId2", {true}},
        {"docRowId3", {true}},
        {"date", {false}},
        {"deleted", {false}},
    };
    ASSERT_EQ(d.indexes.size(), indexes.size());
    for (size_t i = 0; i < indexes.size(); ++i) {
        EXPECT_EQ(d.indexes[i].name, indexes[i].name);
        ASSERT_EQ(d.indexes[i].components.size(), indexes[i].hashed.size()) << indexes[i].name;
        for (size_t k = 0; k < indexes[i].hashed.size(); ++k)
            EXPECT_EQ(d.indexes[i].components[k].hashed, indexes[i].hashed[k]) << indexes[i].name << " #" << k;
    }
    // The walk of a document's rows carries what its count and its totals read of each row; the
    // browser's walk by date what its filters test (the deletion mark, the date of a known place).
    const IndexDescriptor* rows = d.findIndex("doc_id_rowOrder");
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->carriedNames, "deleted,vatCode,vatPc,amount,amountVatIncluded,rowOrder,date,journalType,thirdPartyId");
    const IndexDescriptor* byDate = d.findIndex("date");
    ASSERT_TRUE(byDate);
    EXPECT_EQ(byDate->carriedNames, "deleted,date");
    for (const IndexDescriptor& other : d.indexes)
        if (&other != rows && &other != byDate) EXPECT_TRUE(other.carried.empty()) << other.name;
}

// What the totals read of a document's rows not deleted, in the walk's order: through the
// values the walk's entries carry, or (`whole`) from the records read whole, or (`inPlace`)
// through the carried values read where they lie in the entries.
std::string rowsOfDoc(ObjectDb& db, int64_t docId, bool whole, bool inPlace = false) {
    ObjectDbQuery q = ObjectDbQuery::walk(IndexRange::equalTo("doc_id_rowOrder", {DynValue(docId)}));
    q.filter = ObjectDbFilter::andGroup(
        {ObjectDbFilter::where({"deleted", ObjectDbOp::equal, DynValue(false), true})});
    std::ostringstream out;
    auto add = [&](const DocRow& r) {
        out << r.id << ":" << r.rowOrder << " " << r.vatCode << "/" << r.vatPc << " " << r.amount << "/"
            << r.amountVatIncluded << " " << (r.date ? r.date->epochMicros() : -1) << " " << r.journalType << " "
            << r.thirdPartyId << "; ";
    };
    if (inPlace) {
        db.scanCarried("DocRow", *q.range,
                       {"deleted", "vatCode", "vatPc", "amount", "amountVatIncluded", "rowOrder", "date",
                        "journalType", "thirdPartyId"},
                       [&](const ObjectDb::CarriedEntry& e) {
                           if (e.flag(0)) return true;
                           DocRow r;
                           r.id = e.id();
                           r.vatCode = e.text(1);
                           r.vatPc = e.decimal(2);
                           r.amount = e.decimal(3);
                           r.amountVatIncluded = e.decimal(4);
                           r.rowOrder = e.integer(5);
                           r.date = e.dateTime(6);
                           r.journalType = e.text(7);
                           r.thirdPartyId = e.text(8);
                           add(r);
                           return true;
                       });
    } else if (whole) {
        for (const DocRow& r : db.find<DocRow>(q)) add(r);
    } else {
        DocRow row;
        db.scanMatches("DocRow", q,
                       {"vatCode", "vatPc", "amount", "amountVatIncluded", "rowOrder", "date", "journalType",
                        "thirdPartyId"},
                       row, [&](BaseConvert&) {
                           add(row);
                           return true;
                       });
    }
    return out.str();
}

// Each entry of a document's walk carries its row's values through every change of the row: a
// carried value changed, a value carried by none, deleted and undeleted, moved, removed.
TEST(DocRowCollectionTest, TheWalksEntriesCarryTheirRowsValuesThroughEveryChange) {
    TempDir dir;
    auto db = ObjectDb::open(dir.path(), "acme", companyCollections());
    std::vector<DocRow> rows;
    for (int i = 0; i < 3; ++i) {
        DocRow r;
        r.doc_id = 4;
        r.rowOrder = i + 1;
        r.vatCode = "21";
        r.vatPc = 21;
        r.amount = 10.0 * (i + 1);
        r.amountVatIncluded = r.amount * 1.21;
        r.date = DateTime::local(2026, 5, 2, 9, 30);
        r.journalType = "CI";
        r.thirdPartyId = "C1";
        db->put(r);
        rows.push_back(r);
    }
    struct Case {
        const char* what;
        std::function<void()> change;
    };
    auto putAgain = [&](size_t i, const std::function<void(DocRow&)>& edit) {
        edit(rows[i]);
        db->put(rows[i]);
    };
    const std::vector<Case> cases = {
        {"as written", [] {}},
        {"a carried amount and VAT",
         [&] {
             putAgain(1, [](DocRow& r) {
                 r.amount = 12.5;
                 r.vatPc = 6;
                 r.vatCode = "6";
             });
         }},
        {"a value carried by none", [&] { putAgain(1, [](DocRow& r) { r.qty = 4; }); }},
        {"the date, journal type and third party",
         [&] {
             putAgain(2, [](DocRow& r) {
                 r.date = DateTime::utc(2026, 5, 3, 8);
                 r.journalType = "CC";
                 r.thirdPartyId = "C2";
             });
         }},
        {"a row deleted", [&] { putAgain(0, [](DocRow& r) { r.deleted = true; }); }},
        {"the row undeleted", [&] { putAgain(0, [](DocRow& r) { r.deleted = false; }); }},
        {"a row moved", [&] { putAgain(0, [](DocRow& r) { r.rowOrder = 9; }); }},
        {"a row removed", [&] { ASSERT_TRUE(db->remove("DocRow", rows[1].id)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        EXPECT_EQ(rowsOfDoc(*db, 4, false), rowsOfDoc(*db, 4, true));
        EXPECT_EQ(rowsOfDoc(*db, 4, false, true), rowsOfDoc(*db, 4, true));
        EXPECT_EQ(db->checkIndexes("DocRow"), "");
    }
    EXPECT_EQ(rowsOfDoc(*db, 4, false),
              std::to_string(rows[2].id) + ":3 21/21 30/36.3 " + std::to_string(rows[2].date->epochMicros()) +
                  " CC C2; " + std::to_string(rows[0].id) + ":9 21/21 10/12.1 " +
                  std::to_string(rows[0].date->epochMicros()) + " CI C1; ");
    // A record changed beneath its entry: the check tells the entry's values are another's.
    DocRow changed = rows[2];
    changed.amount = 99;
    db->putRawForTest("DocRow", changed.id, RecordCodec::encode(changed, docRowCollection(), [&] {
                          bool grown = false;
                          return StoredLayout::merge(docRowCollection(), "", grown);
                      }()));
    EXPECT_EQ(db->checkIndexes("DocRow"), "DocRow: 0 index entries missing, 0 without their record, 1 carrying "
                                          "other values than their record's");
}

// A folder written while the walk's entries carried nothing gets them carrying their rows'
// values at its next opening.
TEST(DocRowCollectionTest, AnOlderFolderGetsTheCarriedValuesAtItsNextOpening) {
    TempDir dir;
    auto make = []() -> std::unique_ptr<BaseConvert> { return std::make_unique<DocRow>(); };
    auto older = std::make_shared<const CollectionDescriptor>(
        CollectionDescriptor::fromSchema(DocRow::recordSchema(), make, {{{"docRowId#"}}, {{"doc_id", "rowOrder"}}}));
    std::string expected;
    {
        auto db = ObjectDb::open(dir.path(), "acme", {older});
        for (int i = 0; i < 4; ++i) {
            DocRow r;
            r.doc_id = 2;
            r.rowOrder = 4 - i;
            r.amount = i + 0.5;
            r.vatCode = i % 2 ? "6" : "21";
            r.deleted = i == 1;
            db->put(r);
        }
        expected = rowsOfDoc(*db, 2, true);
        ASSERT_TRUE(db->close());
    }
    auto db = ObjectDb::open(dir.path(), "acme", companyCollections());
    EXPECT_EQ(rowsOfDoc(*db, 2, false), expected);
    EXPECT_EQ(rowsOfDoc(*db, 2, false, true), expected);
    EXPECT_EQ(db->checkIndexes("DocRow"), "");
}

// A scan of the values in place reads nothing the entries do not hold: a property they do not
// carry, an index of no such name, a value asked as another kind.
TEST(DocRowCollectionTest, AScanOfCarriedValuesRefusesWhatTheEntriesDoNotHold) {
    TempDir dir;
    auto db = ObjectDb::open(dir.path(), "acme", companyCollections());
    DocRow r;
    r.doc_id = 3;
    r.rowOrder = 1;
    r.vatCode = "21";
    db->put(r);
    struct Case {
        const char* what;
        const char* index;
        std::vector<std::string> properties;
        std::function<void(const ObjectDb::CarriedEntry&)> read;
        const char* error;
    };
    const std::vector<Case> cases = {
        {"a property not carried", "doc_id_rowOrder", {"vatCode", "qty"}, {}, "does not carry qty"},
        {"no such index", "doc_id", {"vatCode"}, {}, "no index doc_id"},
        {"a text asked as a decimal", "doc_id_rowOrder", {"vatCode"},
         [](const ObjectDb::CarriedEntry& e) { e.decimal(0); }, "vatCode is of another kind"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            db->scanCarried("DocRow", IndexRange::equalTo(c.index, {DynValue(int64_t{3})}), c.properties,
                            [&](const ObjectDb::CarriedEntry& e) {
                                if (c.read) c.read(e);
                                return true;
                            });
            ADD_FAILURE() << "no error";
        } catch (const ObjectDbError& e) {
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
        }
    }
    // What it holds reads as written.
    int seen = 0;
    db->scanCarried("DocRow", IndexRange::equalTo("doc_id_rowOrder", {DynValue(int64_t{3})}), {"vatCode", "rowOrder"},
                    [&](const ObjectDb::CarriedEntry& e) {
                        ++seen;
                        EXPECT_EQ(e.id(), r.id);
                        EXPECT_EQ(e.text(0), "21");
                        EXPECT_EQ(e.integer(1), 1);
                        return true;
                    });
    EXPECT_EQ(seen, 1);
}

TEST(DocRowCollectionTest, ARowReadsBackWholeAndADocumentsRowsComeByPositionThenLocalId) {
    TempDir dir;
    auto db = ObjectDb::open(dir.path(), "acme", companyCollections());
    DocRow row;
    row.doc_id = 7;
    row.rowOrder = 3;
    row.amount = 0.1;
    row.qtys = {1.0, 2.5};
    row.compositionLevel = 300;
    row.number = 5'000'000'000;
    row.date = DateTime::local(2026, 3, 1, 10, 30, 15, 250);
    db->put(row);
    ASSERT_GT(row.id, 0);
    const auto back = db->get<DocRow>(row.id);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->amount, 0.1);
    EXPECT_EQ(back->qtys, (std::vector<double>{1.0, 2.5}));
    EXPECT_FALSE(back->comment.has_value());
    EXPECT_EQ(back->name, "");
    EXPECT_EQ(back->compositionLevel, 300);
    EXPECT_EQ(back->number, 5'000'000'000);
    ASSERT_TRUE(back->date);
    EXPECT_EQ(back->date->epochMicros(), row.date->epochMicros());
    // Put again: the same record.
    db->put(row);
    EXPECT_EQ(db->count("DocRow"), 1);

    // Positions 1, 3 (already there), 2, and a second 2: by position, then local id.
    std::vector<int64_t> ids;
    for (int64_t order : {1, 2, 2}) {
        DocRow r;
        r.doc_id = 7;
        r.rowOrder = order;
        db->put(r);
        ids.push_back(r.id);
    }
    DocRow other;
    other.doc_id = 8;
    other.rowOrder = 1;
    db->put(other);
    std::vector<int64_t> walked =
        db->ids("DocRow", ObjectDbQuery::walk(IndexRange::equalTo("doc_id_rowOrder", {DynValue(int64_t{7})})));
    EXPECT_EQ(walked, (std::vector<int64_t>{ids[0], ids[1], ids[2], row.id}));
    EXPECT_EQ(db->checkIndexes("DocRow"), "");
}

// A row written before doc_id existed reads 0 (the record's default), never the smallest integer
// that a head never saved has as its id: such a row joins no document.
TEST(DocRowCollectionTest, ARowStoredWithoutDocIdReadsZero) {
    TempDir dir;
    auto db = ObjectDb::open(dir.path(), "acme", companyCollections());
    const CollectionDescriptor& full = docRowCollection();
    std::vector<FieldInfo> older;
    for (const FieldInfo& f : DocRow::recordSchema().fields)
        if (f.property != "doc_id") older.push_back(f);
    static const RecordSchema oldSchema("DocRow", "docdet", older, true);
    const CollectionDescriptor oldDescriptor = CollectionDescriptor::fromSchema(
        oldSchema, []() -> std::unique_ptr<BaseConvert> { return std::make_unique<DocRow>(); });
    // The file's slots, as a new file numbers them; the old writer knows all but doc_id.
    bool changed = false;
    const StoredLayout fileLayout = StoredLayout::merge(full, "", changed);
    StoredLayout oldLayout;
    oldLayout.slots = fileLayout.slots;
    for (const PropertyDescriptor& p : oldDescriptor.properties)
        oldLayout.slotOf.push_back(fileLayout.slotOf[static_cast<size_t>(full.number(p.name))]);
    oldLayout.embedded.resize(oldDescriptor.properties.size());

    DocRow row;
    row.name = "old";
    row.doc_id = 0;
    db->put(row);
    db->putRawForTest("DocRow", row.id, RecordCodec::encode(row, oldDescriptor, oldLayout));
    const auto back = db->get<DocRow>(row.id);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->name, "old");
    EXPECT_EQ(back->doc_id, 0);
    EXPECT_EQ(db->property("DocRow", row.id, full.number("doc_id")), FieldValue(int64_t{0}));
    for (const int64_t head : {std::numeric_limits<int64_t>::min(), int64_t{1}})
        EXPECT_TRUE(
            db->ids("DocRow", ObjectDbQuery::walk(IndexRange::equalTo("doc_id_rowOrder", {DynValue(head)}))).empty())
            << head;
}

// A folder written before the browser's indexes (the date, the deletion mark) existed, or with
// the date's index before its entries carried the values its filters test, gets them at its next
// opening, built from the rows it holds: the newest first, the deleted ones, and the live rows of a
// known place on, paged.
TEST(DocRowCollectionTest, AnOlderFolderGetsTheDateAndDeletedIndexesAtItsNextOpening) {
    const std::vector<IndexSpec> before = {{{"docRowId#"}}, {{"doc_id", "rowOrder"}}, {{"number", "journalId#"}},
                                           {{"thirdPartyId#"}}, {{"itemId#", "journalType#", "status#"}},
                                           {{"docRowId2#"}}, {{"docRowId3#"}}};
    std::vector<IndexSpec> withDate = before;
    withDate.push_back({{"date"}});
    withDate.push_back({{"deleted"}});
    const struct {
        const char* what;
        std::vector<IndexSpec> indexes;
    } cases[] = {{"without the two indexes", before}, {"with the date's index carrying nothing", withDate}};
    for (const auto& c : cases) {
        TempDir dir;
        auto make = []() -> std::unique_ptr<BaseConvert> { return std::make_unique<DocRow>(); };
        auto older = std::make_shared<const CollectionDescriptor>(
            CollectionDescriptor::fromSchema(DocRow::recordSchema(), make, c.indexes));
        std::vector<int64_t> newestFirst, deleted, ids;
        {
            auto db = ObjectDb::open(dir.path(), "acme", {older});
            // Dates 3, 1, 2, 3, 1 (then one without a date, walked by neither bound), every second
            // one deleted.
            for (int i = 0; i < 6; ++i) {
                DocRow r;
                r.docRowId = "R" + std::to_string(i);
                if (i < 5) r.date = DateTime::local(2025, 1, 1 + (i + 2) % 3, 9);
                r.deleted = i % 2 == 1;
                db->put(r);
                if (r.deleted) deleted.push_back(r.id);
                ids.push_back(r.id);
            }
            newestFirst = {ids[3], ids[0], ids[2], ids[4], ids[1]};
            ASSERT_TRUE(db->close()) << c.what;
        }
        auto db = ObjectDb::open(dir.path(), "acme", companyCollections());
        EXPECT_EQ(db->ids("DocRow", ObjectDbQuery::walk(IndexRange::equalTo("date").withValue().downwards())),
                  newestFirst)
            << c.what;
        EXPECT_EQ(db->ids("DocRow", ObjectDbQuery::walk(IndexRange::equalTo("deleted", {DynValue(true)}))), deleted)
            << c.what;
        EXPECT_EQ(db->checkIndexes("DocRow"), "") << c.what;
        // The live rows of January 2 and older, newest first, after the first: through the values
        // the entries carry, as the records give them.
        const DateTime second = DateTime::local(2025, 1, 2, 9);
        ObjectDbQuery live = ObjectDbQuery::walk(IndexRange::equalTo("date").withValue().upper(DynValue(second)).downwards());
        live.filter = ObjectDbFilter::andGroup(
            {ObjectDbFilter::where({"deleted", ObjectDbOp::equal, DynValue(false), true}),
             ObjectDbFilter::where({"date", ObjectDbOp::lessOrEqual, DynValue(second), true})});
        live.offset = 1;
        EXPECT_EQ(db->ids("DocRow", live), (std::vector<int64_t>{ids[4]})) << c.what;
        const std::vector<DocRow> rows = db->find<DocRow>(live);
        ASSERT_EQ(rows.size(), 1u) << c.what;
        EXPECT_EQ(rows[0].docRowId, "R4") << c.what;
    }
}

}  // namespace
}  // namespace neska::test
