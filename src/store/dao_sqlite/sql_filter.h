#pragma once

#include <cstdint>
#include <initializer_list>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/tools/dyn_value.h"
#include "model/dictionary/filter_grammar.h"

namespace neska {

class DicTable;

enum class SqlSort { asc, desc };

// "SqlSort." and the value's name.
std::string toString(SqlSort sort);

// One sort key of a list query.
struct SqlSortProperty {
    std::string property;
    SqlSort sort = SqlSort::asc;

    static SqlSortProperty asc(std::string property) { return {std::move(property), SqlSort::asc}; }
    static SqlSortProperty desc(std::string property) { return {std::move(property), SqlSort::desc}; }
    bool operator==(const SqlSortProperty&) const = default;
};

// A piece of SQL and its bound values, one per "?" in order. The values are only integers,
// decimals and texts: booleans, dates and nulls are already in their stored form.
struct SqlStatement {
    std::string sql;
    std::vector<DynValue> params;
};

// The arguments of a list search (count 0: no limit; an offset counts only with a count).
// columns names the stored columns read, every one when empty: a record read from fewer columns
// keeps its new-record values in the others.
struct SqlListQuery {
    int64_t count = 0;
    SqlFilterMap filters{};
    std::vector<std::string> listSearchProperties{};
    int64_t offset = 0;
    std::string search{};
    std::vector<SqlSortProperty> sortProperties{};
    std::vector<std::string> columns{};
};

// Turns filter maps, searches, sorts and pages into the text and parameters of one statement on
// one table; the maps and searches are read by FilterGrammar, and this only writes what it reads
// as SQL. Every value is a bound parameter (the limit and offset too); every field, search column
// and sort name must be a column of the table, and is written quoted, so a name that is not one
// gives an error text and never reaches the SQL. The text tests are LIKE ... ESCAPE '\' with the
// value escaped: "name?" with "a_c" matches "a_c" and not "abc".
//
// Failures are texts, empty meaning success; on failure the statement is left empty.
class SqlFilter {
public:
    explicit SqlFilter(const DicTable& table);

    const std::string& tableName() const { return tableName_; }
    // One of the table's stored columns (those the schema creates, SqliteSchema::columns).
    bool isColumn(std::string_view name) const { return columns_.find(name) != columns_.end(); }

    // The operator suffix of a key as FilterGrammar reads it, "=" when it has none.
    static std::string _getOperator(std::string_view key);
    // The field name of a key as FilterGrammar reads it.
    static std::string _removeOperator(std::string_view key);
    // The bound parameters of a value: one for a single value, one per element of a list.
    // null binds 0, a boolean 1 or 0, a date-time its milliseconds since 1970-01-01 UTC.
    static std::vector<DynValue> _getValue(const SqlFilterValue& value);

    // One condition, e.g. "[date] >= ?", "[journalId] IN (?, ?)", "[name] LIKE ? ESCAPE '\'".
    std::string _getFilterCondition(std::string_view key, const SqlFilterValue& value, SqlStatement& condition) const;
    // "WHERE " and the conditions of the map in order, then the search group (only when both the
    // text and the columns are given), joined with " AND "; empty when there is no condition.
    std::string _getWhereClause(const SqlFilterMap& filters, std::string_view search,
                                const std::vector<std::string>& searchColumns, SqlStatement& where) const;
    // "ORDER BY [a] ASC, [b] DESC"; empty for no sort key.
    std::string _getOrderBy(const std::vector<SqlSortProperty>& sortProperties, SqlStatement& order) const;
    // "LIMIT ?" (and " OFFSET ?" for an offset above 0) when the count is 1 or more; else empty.
    static SqlStatement getLimit(int64_t count, int64_t offset);

    // SELECT * FROM the table, the WHERE clause, the order and the limit.
    std::string listStatement(const SqlListQuery& query, SqlStatement& statement) const;
    // SELECT COUNT(id) as count FROM the table with the map's WHERE clause (no search), and
    // "LIMIT ?" when the count is 1 or more.
    std::string countStatement(const SqlFilterMap& filters, int64_t count, SqlStatement& statement) const;

private:
    [[nodiscard]] std::string checkColumn(std::string_view name) const;
    // One condition read by the grammar, written as SQL.
    std::string sqlCondition(const FilterCondition& c, SqlStatement& condition) const;

    std::string tableName_;
    std::set<std::string, std::less<>> columns_;
};

}  // namespace neska
