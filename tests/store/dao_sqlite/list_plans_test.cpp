// The plans of the list queries that the screens and the table browser run on a folder: each
// walks an index in its order (ties by local id in the direction of its last key included) and
// sorts nothing, whichever way its keys go.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/tools/dyn_value.h"
#include "model/dictionary/dic_table.h"
#include "model/dictionary/filter_grammar.h"
#include "model/dictionary/tables/tables.h"
#include "sdao_fixture.h"
#include "store/dao_sqlite/sql_filter.h"
#include "store/services/sqlite_service.h"
#include "support/must.h"

namespace neska {
namespace {

using test::must;

class ListPlansTest : public test::SdaoTest {
protected:
    // The plan's details of a list query of the table, as its store states it.
    static std::string planOf(const std::string& table, const SqlListQuery& query, std::string& sql) {
        Tables tables;
        const DicTable* dic = tables.find(table);
        if (!dic) return "no table " + table;
        SqlStatement st;
        if (std::string e = SqlFilter(*dic).listStatement(query, st); !e.empty()) return e;
        sql = st.sql;
        std::string details;
        for (const SqlRow& row : must(SqliteService::trySelectSqlSync("EXPLAIN QUERY PLAN " + st.sql, st.params)))
            details += row.text("detail") + "\n";
        return details;
    }
    static std::vector<SqlSortProperty> reversed(std::vector<SqlSortProperty> keys) {
        for (SqlSortProperty& k : keys) k.sort = k.sort == SqlSort::asc ? SqlSort::desc : SqlSort::asc;
        return keys;
    }
};

using PlanKeys = std::vector<SqlSortProperty>;
SqlSortProperty ascending(const char* field) { return SqlSortProperty::asc(field); }
SqlSortProperty descending(const char* field) { return SqlSortProperty::desc(field); }

// The lists with their default sort (the browser's page, the data access's list of a table)
// without a filter, with the live rows only and with the deleted ones only, each as written and with every key the other way;
// then the lists of the screens and the benchmarks with their own filters. (The browser's third
// parties by name alone, without their role's flags, and an item's rows by date are sorted, as
// they were before their ties were ordered.)
TEST_F(ListPlansTest, TheListsWalkTheirIndexesBothWays) {
    struct Case {
        const char* table;
        SqlFilterMap filters;
        PlanKeys keys;
    };
    const SqlFilterMap none;
    const SqlFilterMap live{{"deleted", DynValue(false)}};
    const SqlFilterMap gone{{"deleted", DynValue(true)}};
    std::vector<Case> cases;
    // The browser's switch shows the live rows or the deleted ones; the lists of the data access
    // read without a filter as well.
    for (const SqlFilterMap& f : {none, live, gone}) {
        cases.push_back({"DocRow", f, {descending("date")}});
        cases.push_back({"Doc", f, {descending("date"), descending("id")}});
        cases.push_back({"AdminLog", f, {descending("created"), descending("id")}});
        cases.push_back({"LookupCode", f, {ascending("lookupTableId"), ascending("code")}});
        cases.push_back({"Barcode", f, {ascending("itemId"), ascending("colorId"), ascending("size")}});
        cases.push_back({"Inventory", f, {ascending("itemId"), ascending("colorId"), ascending("warehouseCode"), ascending("batchSerialNumber")}});
        cases.push_back({"Attachment", f, {ascending("table"), ascending("key")}});
        cases.push_back({"Item", f, {ascending("itemId")}});
        cases.push_back({"Action", f, {ascending("actionId")}});
        cases.push_back({"AccessRight", f, {ascending("accessRightId")}});
        cases.push_back({"AgentPos", f, {ascending("agentPosId")}});
        cases.push_back({"ColorGrid", f, {ascending("colorGridId")}});
        cases.push_back({"SizeGrid", f, {ascending("sizeGridId")}});
        cases.push_back({"UserGroup", f, {ascending("userGroupId")}});
    }
    // The codes of one table (the filter list's pages), the rows of one item or one document, the
    // log from a date, a role's third parties by name, the items by code.
    cases.push_back({"LookupCode", {{"lookupTableId", DynValue(int64_t{5})}}, {ascending("lookupTableId"), ascending("code")}});
    cases.push_back({"DocRow", {{"doc_id", DynValue(int64_t{7})}, {"deleted", DynValue(false)}}, {ascending("rowOrder")}});
    // The browser's page by key: the rows of a date and older ones.
    for (const bool deleted : {false, true})
        cases.push_back({"DocRow", {{"deleted", DynValue(deleted)}, {"date<=", DynValue(int64_t{1640995200000})}}, {descending("date")}});
    cases.push_back({"AdminLog",
                     {{"deleted", DynValue(false)}, {"level>=", DynValue(int64_t{0})}, {"created>=", DynValue(int64_t{0})}},
                     {descending("created"), descending("id")}});
    cases.push_back({"ThirdParty",
                     {{"isCustomer", DynValue(true)}, {"deleted", DynValue(false)}, {"isHidden", DynValue(false)}},
                     {ascending("name"), ascending("id")}});
    cases.push_back({"ThirdParty", {{"deleted", DynValue(false)}, {"isHidden", DynValue(false)}}, {ascending("name"), ascending("id")}});
    cases.push_back({"Item", {{"deleted", DynValue(false)}, {"isHidden", DynValue(false)}}, {ascending("itemId"), ascending("id")}});
    cases.push_back({"Doc", {{"deleted", DynValue(false)}, {"journalId", DynValue(std::string("VF"))}}, {descending("date"), descending("id")}});
    for (const Case& c : cases) {
        for (const PlanKeys& keys : {c.keys, reversed(c.keys)}) {
            std::string sql;
            const std::string plan = planOf(c.table, {.count = 20, .filters = c.filters, .offset = 40, .sortProperties = keys}, sql);
            EXPECT_NE(plan.find("USING "), std::string::npos) << sql << "\n" << plan;
            EXPECT_EQ(plan.find("USE TEMP B-TREE"), std::string::npos) << sql << "\n" << plan;
        }
    }
}

// A document's rows, as the ticket and the document read them after each change: the live ones
// sought in their places, so that a list never walks the rows deleted from the document.
TEST_F(ListPlansTest, ADocumentsRowsAreSoughtAmongItsLiveOnes) {
    std::string sql;
    const std::string plan =
        planOf("DocRow", {.filters = {{"doc_id", DynValue(int64_t{7})}, {"deleted", DynValue(false)}},
                          .sortProperties = {ascending("rowOrder")}},
               sql);
    EXPECT_NE(plan.find("USING INDEX idx_docrow_doc_id_deleted_roworder (doc_id=? AND deleted=?)"), std::string::npos)
        << sql << "\n" << plan;
    EXPECT_EQ(plan.find("USE TEMP B-TREE"), std::string::npos) << sql << "\n" << plan;
}

}  // namespace
}  // namespace neska
