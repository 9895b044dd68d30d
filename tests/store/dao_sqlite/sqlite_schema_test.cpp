/*
 * These tests check how the SQLite schema is written as text and which indexes an opened folder
 * really gets. The `SqliteSchemaText` tests call `SqliteSchema` with dictionary tables and compare
 * the returned strings, so they run no SQL of their own. The `SqliteIndexTest` tests open a
 * database first and read the index names back from SQLite's own catalogue. Both halves meet in
 * `indexName`, which the second half also uses to work out the names it expects.
 */
#include "store/dao_sqlite/sqlite_schema.h"

#include <gtest/gtest.h>

#include <set>

#include "base/services/log_service.h"
#include "base/services/session_service.h"
#include "model/dictionary/dic_table.h"
#include "model/dictionary/tables/dic_admin_log.h"
#include "model/dictionary/tables/dic_color.h"
#include "model/dictionary/tables/dic_doc.h"
#include "model/dictionary/tables/dic_process_data.h"
#include "model/dictionary/tables/dic_size_grid.h"
#include "model/dictionary/tables/tables.h"
#include "store/services/sqlite_service.h"
#include "support/folder_state.h"
#include "support/temp_dir.h"

namespace neska {
namespace {

// The size test has to come first: the sizes are unsigned, so a shorter `s` would make the
// subtraction wrap to a huge position and `compare` would throw `std::out_of_range`.
bool endsWith(const std::string& s, const std::string& end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

TEST(SqliteSchemaText, TableStatementsStartWithTheIdAndEndWithTheirLastColumn) {
    const std::string local = SqliteSchema::createTableSql(DicProcessData());
    // `rfind` with position 0 can match at the very start only, so a result of 0 means "starts
    // with" and anything else gives `npos`.
    EXPECT_EQ(local.rfind("CREATE TABLE IF NOT EXISTS [ProcessData] (\n  [id] INTEGER PRIMARY KEY AUTOINCREMENT,\n", 0),
              0u);
    EXPECT_TRUE(endsWith(local, "  [columns] TEXT DEFAULT ''\n)")) << local;
    EXPECT_TRUE(endsWith(SqliteSchema::createTableSql(DicColor()), ",\n  [sysUId] TEXT DEFAULT ''\n)"));
    // The administration log has no `sysUId` column, so its statement closes with `modifiedBy`
    // where the colour table closes with `sysUId`.
    const std::string admin = SqliteSchema::createTableSql(DicAdminLog());
    EXPECT_TRUE(endsWith(admin, ",\n  [modifiedBy] TEXT DEFAULT ''\n)")) << admin;
    EXPECT_EQ(admin.find("[sysUId]"), std::string::npos);
}

TEST(SqliteSchemaText, ColumnTypesFollowTheFieldType) {
    DicSizeGrid grid;
    ASSERT_TRUE(grid.field("copyQtyToIndexs"));  // a list of integers
    // A list is kept in one text column, whatever the type of its elements, so this one does not
    // become INTEGER.
    EXPECT_EQ(SqliteSchema::columnDefinition(*grid.field("copyQtyToIndexs")), "TEXT DEFAULT ''");
    struct Case {
        const char* type;
        const char* definition;
    };
    for (const Case& c : {Case{"C", "TEXT DEFAULT ''"}, Case{"M", "TEXT DEFAULT ''"}, Case{"I", "INTEGER DEFAULT 0"},
                          Case{"F", "REAL DEFAULT 0.0"}, Case{"D", "INTEGER DEFAULT 0"}, Case{"T", "INTEGER DEFAULT 0"},
                          Case{"L", "INTEGER DEFAULT 0"}}) {
        DicField f;
        f.name = "x";
        f.type = c.type;
        EXPECT_EQ(SqliteSchema::columnDefinition(f), c.definition) << c.type;
    }
    DicField n;
    n.type = "N";
    // Caught by hand because the message is checked too, which `EXPECT_THROW` cannot do. `FAIL()`
    // ends the test if nothing is thrown.
    try {
        SqliteSchema::columnDefinition(n);
        FAIL();
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Unsupported field type N");
    }
}

TEST(SqliteSchemaText, ComputedFieldsHaveNoColumn) {
    // The document's computed fields join its map once the folder's database is ready.
    test::SandboxHome home;
    test::FolderState state;
    // This must come before `DicDoc` is constructed, or the map would lack the computed fields the
    // test is about.
    SessionService::setDbReady(true);
    DicDoc doc;
    std::vector<std::string> computed;
    for (const DicField& f : doc.fields())
        if (f.isComputed()) computed.push_back(f.name);
    const std::string sql = SqliteSchema::createTableSql(doc);
    const auto columns = SqliteSchema::columns(doc);
    // Without a computed field the loop below would check nothing and still pass.
    ASSERT_FALSE(computed.empty());
    for (const auto& name : computed) {
        // The brackets make this a search for the whole column name, so a computed name that is
        // merely part of a longer column name does not count.
        EXPECT_EQ(sql.find("[" + name + "]"), std::string::npos) << name;
        EXPECT_EQ(std::count(columns.begin(), columns.end(), name), 0) << name;
    }
}

TEST(SqliteSchemaText, OnlyPlainNamesAreWrittenIntoStatements) {
    // `order` is an SQL keyword and works as a column name only inside the brackets. A name that
    // could close the bracket early, such as `a]b`, is refused rather than escaped.
    EXPECT_EQ(SqliteSchema::quote("order"), "[order]");
    EXPECT_EQ(SqliteSchema::quote("doc_id"), "[doc_id]");
    for (const char* bad : {"", "a]b", "a b", "1a", "x;DROP", "a\"b"})
        EXPECT_THROW(SqliteSchema::quote(bad), std::invalid_argument) << bad;
    // Table and columns are lower-cased and joined by underscores; an underscore already in a
    // column name stays.
    EXPECT_EQ(SqliteSchema::indexName("DocRow", {"doc_id", "rowOrder"}), "idx_docrow_doc_id_roworder");
    // The key column is the table name with a small first letter and `Id` added.
    EXPECT_EQ(SqliteSchema::keyColumn("ThirdParty"), "thirdPartyId");
}

// Opens the folder "acme" anew for each test. The sandbox and the folder state are members, so
// they are in place before `SetUp` opens the database, and they are destroyed in reverse order,
// the state before the home.
class SqliteIndexTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(SqliteService::open("acme")) << SqliteService::lastError; }
    static std::set<std::string> indexes() {
        std::set<std::string> out;
        // SQLite names the indexes it makes by itself `sqlite_autoindex_...`, so the `idx_`
        // pattern leaves them out. A failed query gives an empty set, which the checks for
        // expected names then report.
        auto rows = SqliteService::trySelectSqlSync(
            "SELECT name FROM sqlite_master WHERE type = 'index' AND name LIKE 'idx_%'");
        if (rows.ok())
            for (const auto& r : rows.value()) out.insert(r.text("name"));
        return out;
    }

    test::SandboxHome home;
    test::FolderState state;
};

TEST_F(SqliteIndexTest, EveryMainTableGetsItsCommonIndexes) {
    const auto built = indexes();
    Tables tables;
    for (const auto& t : tables.tables()) {
        // The closing underscore keeps tables with a common beginning apart: `idx_doc_` is no
        // prefix of `idx_docrow_itemid`.
        const std::string prefix = SqliteSchema::indexName(t->name, {});  // "idx_<table>_"
        // A table without a server code must have no `idx_` index at all, so the whole set is
        // searched for its prefix.
        if (t->apiName.empty()) {
            for (const auto& i : built) EXPECT_NE(i.rfind(prefix, 0), 0u) << i;
            continue;
        }
        EXPECT_TRUE(built.count(prefix + "externalintid")) << t->name;
        EXPECT_FALSE(built.count(prefix + "istosynchronize")) << t->name;  // not a cloud folder
        const bool admin = t->name.rfind("Admin", 0) == 0;
        EXPECT_EQ(built.count(prefix + "sysuid"), admin ? 0u : 1u) << t->name;
        // The key index is expected only where `keyIsTableNameId` says the table follows the
        // naming rule; the tables named at the end of this test have none.
        if (!admin && SqliteService::keyIsTableNameId(t->name)) {
            // The key rule must meet a real column of the dictionary.
            const std::string key = SqliteSchema::keyColumn(t->name);
            EXPECT_TRUE(t->field(key)) << t->name << " has no " << key;
            EXPECT_TRUE(built.count(SqliteSchema::indexName(t->name, {key}))) << t->name;
        }
    }
    // Of the common indexes the administration log has its server id alone (beside it, its own by
    // date, for its list); tables without a key column get none.
    std::set<std::string> adminLog;
    for (const auto& i : built)
        if (i.rfind("idx_adminlog_", 0) == 0) adminLog.insert(i);
    // Comparing whole sets also catches an index too many, which single lookups would miss.
    EXPECT_EQ(adminLog, (std::set<std::string>{"idx_adminlog_externalintid", "idx_adminlog_created"}));
    for (const char* none : {"idx_status_statusid", "idx_color_colorid", "idx_inventory_inventoryid"})
        EXPECT_FALSE(built.count(none)) << none;
}

TEST_F(SqliteIndexTest, TheLookupsOfTheStoresAreIndexed) {
    const auto built = indexes();
    // The order of columns in a name is the order in the index, and SQLite searches an index from
    // its leftmost column. That is why both `number_journalid` and `journalid_number` are listed
    // for `Doc`. The long `DocRow` name is one string split over two lines; a comma between the
    // halves would turn it into two names.
    for (const char* i : {"idx_action_docnumber_docjournalid", "idx_action_actionfolderid", "idx_doc_date_id_deleted",
                          "idx_doc_number_journalid", "idx_docpayment_number_journalid", "idx_docpayment_doc_id",
                          "idx_docrow_number_journalid", "idx_docrow_doc_id_deleted_roworder", "idx_thirdparty_thirdpartyid",
                          // beside those: what the counter, deliveries and journals look up
                          "idx_barcode_barcode", "idx_batchserial_batchserialnumber", "idx_docrow_docrowid2",
                          "idx_docrow_itemid", "idx_doc_journalid_number", "idx_doc_journalid_date",
                          "idx_lookupcode_lookuptableid_code", "idx_doc_sysuid",
                          // the colours of a grid and the till's agents in their list orders
                          "idx_color_colorgridid_colorid_id", "idx_agentpos_displayorder_agentcode_id",
                          // what a document's save reads of its rows, and the row a scan adds to
                          "idx_docrow_doc_id_deleted_roworder_itemid_vatcode_vatpc_amount_amountvatincluded_date_"
                          "journaltype_thirdpartyid",
                          // the open order rows of an item, per journal type and colour
                          "idx_docrow_itemid_journaltype_colorid_qty_dlv_partial"})
        EXPECT_TRUE(built.count(i)) << i;
}

TEST_F(SqliteIndexTest, ACloudFolderAlsoIndexesTheExportMarkAndBuildingAgainChangesNothing) {
    CloudDbAccess access;
    access.dbType = "logistics";
    access.dbName = "acme";
    // `SetUp` built the indexes while the folder was not yet a cloud folder, so the access has to
    // be set before the next call for the export mark to be indexed.
    SessionService::setCloudDbAccess(access);
    EXPECT_EQ(SqliteService::createIndexes(), "");
    const auto once = indexes();
    EXPECT_TRUE(once.count("idx_doc_istosynchronize"));
    EXPECT_FALSE(once.count("idx_adminlog_istosynchronize"));
    // An empty text means success, so existing indexes are no error on a second run.
    EXPECT_EQ(SqliteService::createIndexes(), "");
    EXPECT_EQ(indexes(), once);
}

TEST_F(SqliteIndexTest, AFailingIndexIsReportedWithItsName) {
    EXPECT_EQ(SqliteService::createOneIndex("Color", {"nothing"}), "Error creating index idx_color_nothing");
    // A column name that cannot be quoted also comes back as an error text, not as an exception,
    // and the text carries the name as it was given.
    EXPECT_EQ(SqliteService::createOneIndex("Color", {"a]b"}), "Error creating index idx_color_a]b");
    // Closing comes last: with no open database the call answers with this general message and
    // names no index.
    SqliteService::close();
    EXPECT_EQ(SqliteService::createOneIndex("Color", {"colorId"}), "Database is not open");
}

}  // namespace
}  // namespace neska
