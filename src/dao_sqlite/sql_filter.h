#pragma once

#include <cstdint>
#include <initializer_list>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "tools/dyn_value.h"

namespace neska {

class DicTable;

// The value of one filter entry: a single value, or a list that means "equal to any of these".
// A filter is written by the program's own code, so a plain DynValue covers every kind it
// compares with (null, boolean, integer, decimal, text, date-time); record field values are
// converted by the caller.
class SqlFilterValue {
public:
    SqlFilterValue() = default;  // null
    template <typename T>
        requires std::is_constructible_v<DynValue, T> && (!std::is_same_v<std::decay_t<T>, SqlFilterValue>)
    SqlFilterValue(T&& value) : value_(std::forward<T>(value)) {}
    SqlFilterValue(std::initializer_list<DynValue> list) : list_(list), isList_(true) {}
    SqlFilterValue(std::vector<DynValue> list) : list_(std::move(list)), isList_(true) {}
    SqlFilterValue(const std::vector<std::string>& list) : list_(list.begin(), list.end()), isList_(true) {}

    bool isList() const { return isList_; }
    const DynValue& value() const { return value_; }
    const std::vector<DynValue>& list() const { return list_; }

private:
    DynValue value_;
    std::vector<DynValue> list_;
    bool isList_ = false;
};

// The filter map of a list search: keys are a field name with an optional operator suffix
// (">=", "<=", "==", "!=", ">", "<", "=", "?" contains, "[" starts with, "]" ends with),
// kept in insertion order, which is the order the conditions are written in.
class SqlFilterMap {
public:
    using Entry = std::pair<std::string, SqlFilterValue>;

    SqlFilterMap() = default;
    // A repeated key keeps its first place and takes the last value, as an assignment would.
    SqlFilterMap(std::initializer_list<Entry> entries);

    void set(std::string key, SqlFilterValue value);
    const SqlFilterValue* find(std::string_view key) const;
    bool contains(std::string_view key) const { return find(key) != nullptr; }
    void erase(std::string_view key);

    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    std::vector<Entry>::const_iterator begin() const { return entries_.begin(); }
    std::vector<Entry>::const_iterator end() const { return entries_.end(); }

private:
    std::vector<Entry> entries_;
};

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
struct SqlListQuery {
    int64_t count = 0;
    SqlFilterMap filters{};
    std::vector<std::string> listSearchProperties{};
    int64_t offset = 0;
    std::string search{};
    std::vector<SqlSortProperty> sortProperties{};
};

// Turns filter maps, searches, sorts and pages into the text and parameters of one statement on
// one table. Every value is a bound parameter (the limit and offset too); every field, search
// column and sort name must be a column of the table, and is written quoted, so a name that is
// not one gives an error text and never reaches the SQL. The LIKE operators keep "%" and "_" of
// the value as wildcards: "name?" with "a_c" matches "abc".
//
// Failures are texts, empty meaning success; on failure the statement is left empty.
class SqlFilter {
public:
    explicit SqlFilter(const DicTable& table);

    const std::string& tableName() const { return tableName_; }
    // One of the table's stored columns (those the schema creates, SqliteSchema::columns).
    bool isColumn(std::string_view name) const { return columns_.find(name) != columns_.end(); }

    // The operator suffix of a key (the first of the suffixes, two-character ones first, that the
    // trimmed key ends with), "=" when it has none.
    static std::string _getOperator(std::string_view key);
    // The trimmed key without its operator suffix, trimmed again.
    static std::string _removeOperator(std::string_view key);
    // The bound parameters of a value: one for a single value, one per element of a list.
    // null binds 0, a boolean 1 or 0, a date-time its milliseconds since 1970-01-01 UTC.
    static std::vector<DynValue> _getValue(const SqlFilterValue& value);

    // One condition, e.g. "[date] >= ?", "[journalId] IN (?, ?)", "[name] LIKE ?".
    std::string _getFilterCondition(std::string_view key, const SqlFilterValue& value, SqlStatement& condition) const;
    // "WHERE " and the conditions of the map in order, then the search group (only when both the
    // text and the columns are given), joined with " AND "; empty when there is no condition.
    std::string _getWhereClause(const SqlFilterMap& filters, std::string_view search,
                                const std::vector<std::string>& searchColumns, SqlStatement& where) const;
    // "ORDER BY [a] ASC, [b] DESC"; empty for no sort key.
    std::string _getOrderBy(const std::vector<SqlSortProperty>& sortProperties, SqlStatement& order) const;
    // "LIMIT ?" (and " OFFSET ?" for an offset above 0) when the count is 1 or more; else empty.
    static SqlStatement _getLimit(int64_t count, int64_t offset);

    // SELECT * FROM the table, the WHERE clause, the order and the limit.
    std::string listStatement(const SqlListQuery& query, SqlStatement& statement) const;
    // SELECT COUNT(id) as count FROM the table with the map's WHERE clause (no search), and
    // "LIMIT ?" when the count is 1 or more.
    std::string countStatement(const SqlFilterMap& filters, int64_t count, SqlStatement& statement) const;

private:
    std::string checkColumn(std::string_view name) const;

    std::string tableName_;
    std::set<std::string, std::less<>> columns_;
};

}  // namespace neska
