// The count of the live rows of a table that keeps its deleted rows in an index of their own, and
// the indexes the long tool lists walk.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/services/folder_hooks.h"
#include "base/tools/date_time.h"
#include "base/tools/dyn_value.h"
#include "model/dictionary/filter_grammar.h"
#include "model/om_api/doc_row.h"
#include "sdao_fixture.h"
#include "store/dao_sqlite/doc_row_sdao.h"
#include "store/dao_sqlite/sql_filter.h"
#include "store/services/sqlite_service.h"
#include "support/must.h"

namespace neska {
namespace {

using test::must;

class LiveRowsCountTest : public test::SdaoTest {
protected:
    static int64_t plainCount(const std::string& where) {
        SqlRows rows = must(SqliteService::trySelectSqlSync("SELECT COUNT(*) AS n FROM [DocRow] WHERE " + where));
        return rows.at(0).integer("n");
    }
    // The plan's details of a statement on the main file.
    static std::string planOf(const std::string& sql, const SqlValues& values = {}) {
        std::string details;
        for (const SqlRow& row : must(SqliteService::trySelectSqlSync("EXPLAIN QUERY PLAN " + sql, values)))
            details += row.text("detail") + "\n";
        return details;
    }
};

// Whatever the flag holds (written by other programs than ours as well), the live count is that of
// "[deleted] = 0", and the other filters count as before.
TEST_F(LiveRowsCountTest, TheLiveCountIsThatOfTheFlagAtZeroWhateverTheFlagHolds) {
    std::vector<DocRow> rows;
    for (int i = 0; i < 9; ++i) {
        DocRow r;
        r.docRowId = "R" + std::to_string(i);
        r.sysUId = "uid-live-" + std::to_string(i);
        r.deleted = i % 3 == 0;
        rows.push_back(r);
    }
    ASSERT_EQ(DocRowSDAO().justSaveAllSync(rows), "");
    const DocRowSDAO store;
    EXPECT_EQ(must(store.getCountFilterSync({{"deleted", DynValue(false)}})), 6);
    EXPECT_EQ(must(store.getCountFilterSync({{"deleted", DynValue(true)}})), 3);

    // Flags that no save of ours writes, each given to another row: null, a decimal zero, other
    // numbers, texts.
    const std::vector<std::string> flags = {"NULL", "0.0", "2", "-1", "'x'", "'0'", "0.5"};
    for (size_t k = 0; k < flags.size(); ++k) {
        const std::string& flag = flags[k];
        ASSERT_EQ(SqliteService::tryExecuteSqlSync("UPDATE [DocRow] SET [deleted] = " + flag + " WHERE [id] = ?",
                                                   {rows[k].id}),
                  "")
            << flag;
        EXPECT_EQ(must(store.getCountFilterSync({{"deleted", DynValue(false)}})), plainCount("[deleted] = 0")) << flag;
        EXPECT_EQ(must(store.getCountFilterSync({{"deleted", DynValue(int64_t{0})}})), plainCount("[deleted] = 0"))
            << flag;
        EXPECT_EQ(must(store.getCountFilterSync({{"deleted", DynValue(true)}})), plainCount("[deleted] = 1")) << flag;
    }
    // Another filter beside the flag counts its own way.
    EXPECT_EQ(must(store.getCountFilterSync({{"deleted", DynValue(false)}, {"docRowId", DynValue(std::string("R4"))}})),
              plainCount("[deleted] = 0 AND [docRowId] = 'R4'"));
}

// The live count reads the table's page count and the deleted rows' index, never the live rows;
// the first page of the rows newest first, and of the log, walk their index instead of sorting.
TEST_F(LiveRowsCountTest, TheLongListsWalkTheirIndexes) {
    const std::string deleted = planOf("SELECT COUNT(*) FROM [DocRow] WHERE [deleted] IS NOT 0");
    EXPECT_NE(deleted.find("idx_docrow_deleted_partial"), std::string::npos) << deleted;

    const std::string rows = planOf("SELECT * FROM [DocRow] WHERE [deleted] = ? ORDER BY [date] DESC LIMIT 100 OFFSET 50",
                                    {int64_t{0}});
    EXPECT_NE(rows.find("idx_docrow_date_id_deleted"), std::string::npos) << rows;
    EXPECT_EQ(rows.find("TEMP B-TREE"), std::string::npos) << rows;

    // The table browser's pages of the rows, in the order newest first (then newest local id) or
    // in its exact reverse, from the start or from a date, either deleted switch: the same index
    // walked one way or the other, never sorted.
    const DocRowSDAO store;
    const SqlFilter filter(store.dicTable());
    struct Page {
        bool reversed;
        const char* fromKey;
    };
    for (const bool deleted : {false, true})
        for (const Page& page : {Page{false, ""}, Page{false, "date<="}, Page{true, ""}, Page{true, "date>"}}) {
            const SqlSort sort = page.reversed ? SqlSort::asc : SqlSort::desc;
            SqlListQuery query{.count = 100,
                               .filters = {{"deleted", DynValue(deleted)}},
                               .offset = 5000,
                               .sortProperties = {{"date", sort}, {"id", sort}}};
            if (*page.fromKey) query.filters.set(page.fromKey, DynValue(DateTime::local(2024, 6, 1)));
            SqlStatement statement;
            ASSERT_EQ(filter.listStatement(query, statement), "");
            const std::string plan = planOf(statement.sql, statement.params);
            EXPECT_NE(plan.find("idx_docrow_date_id_deleted"), std::string::npos) << statement.sql << "\n" << plan;
            EXPECT_EQ(plan.find("TEMP B-TREE"), std::string::npos) << statement.sql << "\n" << plan;
        }

    const std::string log = planOf(
        "SELECT * FROM [AdminLog] WHERE [deleted] = ? AND [level] >= ? AND [created] >= ? ORDER BY [created] DESC, [id] "
        "DESC LIMIT 20",
        {int64_t{0}, int64_t{0}, int64_t{0}});
    EXPECT_NE(log.find("idx_adminlog_created"), std::string::npos) << log;
    EXPECT_EQ(log.find("TEMP B-TREE"), std::string::npos) << log;

    std::string runs;
    for (const SqlRow& row : must(SqliteService::trySelectSqlSync(
             "EXPLAIN QUERY PLAN SELECT * FROM [Synchronization] ORDER BY [start] DESC LIMIT 20", {}, true)))
        runs += row.text("detail") + "\n";
    EXPECT_NE(runs.find("idx_Synchronization_start"), std::string::npos) << runs;
    EXPECT_EQ(runs.find("TEMP B-TREE"), std::string::npos) << runs;
}

// A key lookup beside "deleted = 0" keeps its key's index: neither new index of the rows leads
// with the flag.
TEST_F(LiveRowsCountTest, ALookupByItsKeyKeepsTheKeysIndex) {
    const std::string plan = planOf("SELECT * FROM [DocRow] WHERE [itemId] = ? AND [deleted] = ? ORDER BY [date] DESC",
                                    {std::string("IT1"), int64_t{0}});
    EXPECT_NE(plan.find("idx_docrow_itemid"), std::string::npos) << plan;
}

// A folder of the generation before gets the new indexes at its next open.
TEST_F(LiveRowsCountTest, AFolderOfTheGenerationBeforeGetsTheListIndexes) {
    for (const char* index : {"idx_docrow_date_id_deleted", "idx_docrow_deleted_partial", "idx_adminlog_created"})
        ASSERT_EQ(SqliteService::tryExecuteSqlSync(std::string("DROP INDEX [") + index + "]"), "") << index;
    ASSERT_EQ(SqliteService::tryExecuteSqlSync("DROP INDEX [idx_Synchronization_start]", {}, true), "");
    ASSERT_EQ(FolderHooks::saveSettingIsolate("sqlite_schema_version", DynValue(int64_t{10})), "");
    SqliteService::close();
    ASSERT_TRUE(SqliteService::open("acme"));
    std::string sql;
    for (const SqlRow& row : must(SqliteService::trySelectSqlSync(
             "SELECT [name], [sql] FROM sqlite_master WHERE [type] = 'index' AND [name] IN "
             "('idx_docrow_date_id_deleted', 'idx_docrow_deleted_partial', 'idx_adminlog_created')")))
        sql += row.text("name") + ": " + row.text("sql") + "\n";
    EXPECT_NE(sql.find("idx_docrow_date_id_deleted: CREATE INDEX"), std::string::npos) << sql;
    EXPECT_NE(sql.find("idx_adminlog_created: CREATE INDEX"), std::string::npos) << sql;
    EXPECT_NE(sql.find("idx_docrow_deleted_partial: CREATE INDEX [idx_docrow_deleted_partial] ON [DocRow] ([deleted]) "
                       "WHERE [deleted] IS NOT 0"),
              std::string::npos)
        << sql;
    EXPECT_EQ(must(SqliteService::trySelectSqlSync(
                       "SELECT COUNT(*) AS n FROM sqlite_master WHERE [name] = 'idx_Synchronization_start'", {}, true))
                  .at(0)
                  .integer("n"),
              1);
}

}  // namespace
}  // namespace neska
