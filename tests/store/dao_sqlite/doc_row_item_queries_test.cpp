// The reads of one item's rows: the open quantity per journal type and the history.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/tools/date_time.h"
#include "base/tools/result.h"
#include "model/om_api/doc_row.h"
#include "sdao_fixture.h"
#include "store/dao_sqlite/doc_row_sdao.h"
#include "store/services/sqlite_service.h"
#include "support/must.h"

namespace neska {
namespace {

// Checks the reads of one item's stored rows against small hand-made sets: the open quantity
// summed per journal type, the index that serves the queries on open rows, and the history scan
// beside the record read. Each test builds rows with row(), stores them with save() and calls
// DocRowSDAO; SQL run directly puts in values such as NULL or text in a number column. The running
// number ties a stored row back to the one that made it, so the order of the row() calls matters.
class DocRowItemQueriesTest : public test::SdaoTest {
protected:
    DocRow row(const std::string& item, const std::string& type, double qty, double dlv, const std::string& color,
               const std::string& status = "", bool deleted = false) {
        DocRow r;
        r.itemId = item;
        r.journalType = type;
        r.journalId = type + "1";
        // Incremented before use, so the first row of a test is number 1. GoogleTest builds a new
        // fixture for each test, which restarts the count; sysUId takes its distinct value from
        // it.
        r.number = ++number;
        r.qty = qty;
        r.dlv = dlv;
        r.colorId = color;
        r.status = status;
        r.deleted = deleted;
        r.sysUId = "uid-" + std::to_string(number);
        return r;
    }
    // A fatal assertion needs a function returning void, and it leaves only this helper, not the
    // test that called it.
    void save(std::vector<DocRow> rows) { ASSERT_EQ(DocRowSDAO().justSaveAllSync(rows), ""); }

    int64_t number = 0;
};

TEST_F(DocRowItemQueriesTest, TheOpenQuantityPerTypeCountsOnlyTheOpenRowsOfTheItemAndColour) {
    save({row("A", "CO", 5, 2, "R"),                // 3 open
          row("A", "CO", 4, 0, "G"),                // 4 open, other colour
          row("A", "CO", 10, 0, "R", "C"),          // closed
          row("A", "CO", 6, 0, "R", "", true),      // deleted
          row("A", "CO", 1, 3, "R"),                // more delivered than ordered: 0, not -2
          row("A", "SO", 7, 0, "R"),                // 7 open
          row("A", "SO", 2, 0, "G", "N"),           // its status set to NULL below: open
          row("A", "INV", 9, 0, "R"),               // invoiced
          row("B", "CO", 100, 0, "R")});            // another item
    // "N" only marks the row to change. With it, both forms of an open status are covered, the
    // empty text and NULL.
    ASSERT_EQ(SqliteService::tryExecuteSqlSync("UPDATE [DocRow] SET [status] = NULL WHERE [status] = 'N'"), "");

    struct Case {
        std::vector<std::string> types;
        std::string color;
        std::map<std::string, double> open;
    };
    // Without a colour, CO gives 3 + 4 + 0 = 7: the surplus delivery counts as 0 in its own row,
    // since taking -2 into the sum would give 5. SO gives 7 + 2 = 9. A type or colour without open
    // rows has no entry at all, not an entry of 0, and an empty list of types gives an empty map.
    const Case cases[] = {
        {{"CO", "SO"}, "", {{"CO", 7.0}, {"SO", 9.0}}},
        {{"CO", "SO"}, "R", {{"CO", 3.0}, {"SO", 7.0}}},
        {{"CO"}, "G", {{"CO", 4.0}}},
        {{"INV", "SO"}, "R", {{"INV", 9.0}, {"SO", 7.0}}},
        {{"SO"}, "B", {}},
        {{}, "", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(test::must(DocRowSDAO().getItemOpenQtyByTypeSync("A", c.types, c.color)), c.open)
            << c.types.size() << " types, colour '" << c.color << "'";
}

TEST_F(DocRowItemQueriesTest, TheOpenRowsOfAnItemAreFoundThroughTheirOwnIndex) {
    // The terms as the reads of open rows state them; the index serves a query only when they match.
    const std::string open = " AND IFNULL([status], '') = '' AND [deleted] = 0";
    struct Case {
        std::string sql;
        SqlValues values;
    };
    // The first query sums over two types without naming a colour, the second fixes item, type and
    // colour; both must be served by the same index.
    const Case cases[] = {
        {"SELECT [journalType], SUM([qty] - [dlv]) FROM [DocRow] WHERE [itemId] = ?" + open +
             " AND [journalType] IN (?, ?) GROUP BY [journalType]",
         {"A", "CO", "SO"}},
        {"SELECT * FROM [DocRow] WHERE [itemId] = ? AND [journalType] = ?" + open + " AND [colorId] = ?",
         {"A", "CO", "R"}},
    };
    for (const Case& c : cases) {
        std::string plan;
        // EXPLAIN QUERY PLAN returns the steps SQLite would take without running the query, so the
        // test needs no rows.
        const SqlRows rows = test::must(SqliteService::trySelectSqlSync("EXPLAIN QUERY PLAN " + c.sql, c.values));
        for (const SqlRow& r : rows) plan += r.text("detail") + "\n";
        EXPECT_NE(plan.find("idx_docrow_itemid_journaltype_colorid_qty_dlv_partial"), std::string::npos)
            << c.sql << "\n" << plan;
    }
}

TEST_F(DocRowItemQueriesTest, TheHistoryScanHandsTheRowsTheRecordReadGives) {
    // A braced list is evaluated from left to right, so rows[0] to rows[5] carry the numbers 1 to
    // 6. The deleted row and the one of item B must stay out, which leaves four.
    std::vector<DocRow> rows = {row("A", "INV", 2.5, 0, "R"), row("A", "CO", 1, 0, ""), row("A", "SO", 3, 0, "G"),
                                row("A", "INV", 4, 0, "R"), row("A", "INV", 8, 0, "R", "", true),
                                row("B", "INV", 6, 0, "R")};
    rows[0].date = DateTime::local(2024, 3, 1, 10, 0, 0);
    rows[0].qtys = {1, 0, 1.5};
    rows[0].size = "S|M";  // a bar inside a text is stored escaped
    rows[0].warehouseCode = "W1";
    rows[2].date = DateTime::local(2023, 12, 31, 23, 30, 0);
    rows[2].qtys = {0, 0, 0, 3};
    rows[3].date = DateTime::local(2024, 5, 2, 8, 0, 0);  // no date on the others
    save(rows);

    const std::vector<DocRow> records = test::must(DocRowSDAO().getItemHistorySync("A"));
    ASSERT_EQ(records.size(), 4u);
    std::vector<DocRowSDAO::HistoryRow> scanned;
    // The first callback empties the list, so rows collected before a restart of the scan would
    // not appear twice.
    const Result<int64_t> count = DocRowSDAO().scanItemHistorySync(
        "A", [&] { scanned.clear(); }, [&](const DocRowSDAO::HistoryRow& r) { scanned.push_back(r); });
    ASSERT_TRUE(count.ok()) << count.error();
    EXPECT_EQ(count.value(), 4);
    // Must hold before the loop, which uses one index for both lists.
    ASSERT_EQ(scanned.size(), records.size());
    for (size_t i = 0; i < records.size(); ++i) {
        const DocRow& want = records[i];
        const DocRowSDAO::HistoryRow& got = scanned[i];
        EXPECT_EQ(got.colorId, want.colorId) << i;
        EXPECT_EQ(got.date.has_value(), want.date.has_value()) << i;
        // Reads the dates only when both are there; a date missing on one side is already reported
        // by the check before.
        if (got.date && want.date) EXPECT_EQ(got.date->millisecondsSinceEpoch(), want.date->millisecondsSinceEpoch()) << i;
        EXPECT_EQ(got.journalId, want.journalId) << i;
        EXPECT_EQ(got.number, want.number) << i;
        EXPECT_EQ(got.size, want.size) << i;
        EXPECT_EQ(got.qty, want.qty) << i;
        EXPECT_EQ(got.warehouseCode, want.warehouseCode) << i;
        // The record pads its list to the folder's size count; the scan gives what is stored.
        for (size_t j = 0; j < want.qtys.size(); ++j)
            EXPECT_EQ(j < got.qtys.size() ? got.qtys[j] : 0.0, want.qtys[j]) << i << " size " << j;
    }
    // By colour, then newest first.
    EXPECT_EQ(scanned[0].number, rows[1].number);
    // The empty colour came first, then G. Within R, 2 May 2024 (rows[3]) goes before 1 March 2024
    // (rows[0]), although it was saved later.
    EXPECT_EQ(scanned[1].number, rows[2].number);
    EXPECT_EQ(scanned[2].number, rows[3].number);
    EXPECT_EQ(scanned[3].number, rows[0].number);
    EXPECT_EQ(scanned[3].size, "S|M");
    // Exactly the three values saved, with no zeros added behind them.
    EXPECT_EQ(scanned[3].qtys, (std::vector<double>{1, 0, 1.5}));
}

TEST_F(DocRowItemQueriesTest, AnUnreadableValueFailsTheHistoryScanNamingItsColumn) {
    save({row("A", "INV", 1, 0, "R"), row("A", "INV", 2, 0, "R")});
    struct Case {
        const char* set;
        const char* column;
    };
    // The column names are matched with their quotes, so an error about 'qtys' cannot pass for one
    // about 'qty'.
    const Case cases[] = {
        {"[qtys] = '1|x'", "'qtys'"},
        {"[qty] = 'many'", "'qty'"},
        {"[date] = 'yesterday'", "'date'"},
        {"[number] = 2.5", "'number'"},
    };
    for (const Case& c : cases) {
        // Each case spoils the row inside a savepoint, so the next one starts from the two rows as
        // saved. The last case needs this too: it changes the very number that the UPDATE looks
        // for.
        ASSERT_EQ(SqliteService::tryExecuteSqlSync("SAVEPOINT bad"), "");
        ASSERT_EQ(SqliteService::tryExecuteSqlSync(std::string("UPDATE [DocRow] SET ") + c.set + " WHERE [number] = 2"),
                  "");
        int handed = 0;
        const Result<int64_t> read =
            DocRowSDAO().scanItemHistorySync("A", nullptr, [&](const DocRowSDAO::HistoryRow&) { ++handed; });
        ASSERT_FALSE(read.ok()) << c.set;
        EXPECT_NE(read.error().find(c.column), std::string::npos) << read.error();
        // The record read refuses the same value.
        EXPECT_FALSE(DocRowSDAO().getItemHistorySync("A").ok()) << c.set;
        // Row 1 is readable and may be handed before the scan meets row 2; the spoiled row itself
        // must not be.
        EXPECT_LE(handed, 1) << c.set;
        // ROLLBACK TO undoes the change but keeps the savepoint open; RELEASE then closes it, so
        // the next case can open its own.
        ASSERT_EQ(SqliteService::tryExecuteSqlSync("ROLLBACK TO bad; RELEASE bad"), "");
    }
}

}  // namespace
}  // namespace neska
