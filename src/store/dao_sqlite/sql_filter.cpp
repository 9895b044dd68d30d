/*
 * Turns filter maps, search texts, sort keys and page limits into SQLite statements with question
 * marks and a separate list of parameters. FilterGrammar reads the filters into conditions, each
 * condition becomes SQL, and the WHERE, ORDER BY and LIMIT parts are then joined. Values go into
 * the parameters, but column names go into the text, so they are first checked against the table's
 * columns. Marks are bound by position, so text and parameters must be added in the same order.
 * Methods that can fail return the error text, empty on success, and leave their output statement
 * empty on failure.
 */
#include "store/dao_sqlite/sql_filter.h"

#include <algorithm>
#include <cmath>

#include "base/tools/string_tools.h"
#include "model/dictionary/dic_table.h"
#include "model/dictionary/filter_grammar.h"
#include "store/dao_sqlite/sqlite_schema.h"

namespace neska {

namespace {

// Column names come from the dictionary only; quoting keeps SQL words (order, date, ...) usable.
std::string bracketed(std::string_view name) { return "[" + std::string(name) + "]"; }

// The stored form of a value: what a column of its kind holds.
DynValue toParam(const DynValue& value) {
    // Null is compared as 0, because in SQL a comparison with NULL is true for no row.
    if (value.isNull()) return DynValue(int64_t{0});
    if (value.isBool()) return DynValue(int64_t{value.asBool() ? 1 : 0});
    if (value.isDateTime()) return DynValue(value.asDateTime().millisecondsSinceEpoch());
    return value;
}

// The text tests are LIKE with this escape character; FilterGrammar::likePattern escapes the value.
constexpr const char* kLike = " LIKE ? ESCAPE '\\'";

// The text tests do not reach this: sqlCondition turns them into LIKE first. What has no case of
// its own becomes an equality.
const char* sqlOperator(FilterOp op) {
    switch (op) {
        case FilterOp::notEqual: return "!=";
        case FilterOp::greater: return ">";
        case FilterOp::greaterOrEqual: return ">=";
        case FilterOp::less: return "<";
        case FilterOp::lessOrEqual: return "<=";
        default: return "=";
    }
}

// A comparison with a decimal value: equal strictly between its bounds, greater or less from them
// on (FilterGrammar::decimalBounds, as the object-database store compares).
void decimalCondition(const std::string& field, FilterOp op, double v, SqlStatement& condition) {
    // Say the bounds of 2 were 1.9 and 2.1: equal is then above 1.9 and below 2.1, less is up to
    // and including 1.9, and greater is from 2.1 on. A stored number thus meets exactly one of the
    // three, and greaterOrEqual (above 1.9) is equal and greater together. Changing one of these
    // operators from strict to inclusive would make two of them overlap or leave a gap.
    const auto [below, above] = FilterGrammar::decimalBounds(v);
    switch (op) {
        case FilterOp::greater:
            condition.sql = field + " >= ?";
            condition.params.emplace_back(above);
            return;
        case FilterOp::greaterOrEqual:
            condition.sql = field + " > ?";
            condition.params.emplace_back(below);
            return;
        case FilterOp::less:
            condition.sql = field + " <= ?";
            condition.params.emplace_back(below);
            return;
        case FilterOp::lessOrEqual:
            condition.sql = field + " < ?";
            condition.params.emplace_back(above);
            return;
        case FilterOp::notEqual:
            // The exact opposite of the equality below, with the same two marks in the same order.
            condition.sql = "NOT (" + field + " > ? AND " + field + " < ?)";
            break;
        default: condition.sql = "(" + field + " > ? AND " + field + " < ?)"; break;
    }
    // Only equal and notEqual get here, the one-sided cases having returned with their single
    // parameter. The lower bound goes first, as its mark does.
    condition.params.emplace_back(below);
    condition.params.emplace_back(above);
}

std::string joined(const std::vector<std::string>& parts, std::string_view separator) {
    return StringTools::join(parts, separator);
}

void append(std::vector<DynValue>& to, const std::vector<DynValue>& from) {
    to.insert(to.end(), from.begin(), from.end());
}

}  // namespace

std::string toString(SqlSort sort) { return sort == SqlSort::asc ? "SqlSort.asc" : "SqlSort.desc"; }

// --- SqlFilter ---

SqlFilter::SqlFilter(const DicTable& table) : tableName_(table.name) {
    for (std::string& c : SqliteSchema::columns(table)) columns_.insert(std::move(c));
}

// The gate for names on their way into SQL text: empty for a known column, otherwise the error.
// Every method that puts a caller's column name in brackets must call this first.
std::string SqlFilter::checkColumn(std::string_view name) const {
    if (isColumn(name)) return {};
    return FilterGrammar::unknownField(name, tableName_);
}

std::string SqlFilter::_getOperator(std::string_view key) { return FilterGrammar::readKey(key).suffix; }

std::string SqlFilter::_removeOperator(std::string_view key) { return FilterGrammar::readKey(key).field; }

// A single value comes back as a list of one, each element in its stored form.
std::vector<DynValue> SqlFilter::_getValue(const SqlFilterValue& value) {
    if (!value.isList()) return {toParam(value.value())};
    std::vector<DynValue> out;
    out.reserve(value.list().size());
    for (const DynValue& v : value.list()) out.push_back(toParam(v));
    return out;
}

std::string SqlFilter::_getFilterCondition(std::string_view key, const SqlFilterValue& value,
                                           SqlStatement& condition) const {
    return sqlCondition(FilterGrammar::condition(key, value), condition);
}

// Chooses the SQL form in a fixed order: list, text test, decimal, plain comparison. The text test
// has to come before the decimal one, so that a decimal value under a LIKE operator is matched as
// text and not against its bounds.
std::string SqlFilter::sqlCondition(const FilterCondition& c, SqlStatement& condition) const {
    condition = {};
    if (std::string error = checkColumn(c.field); !error.empty()) return error;
    const std::string field = bracketed(c.field);

    if (c.anyOf) {
        // A list with decimals: one equality within the tolerance per element.
        if (std::any_of(c.values.begin(), c.values.end(), [](const DynValue& v) { return v.isDouble(); })) {
            // For a field qty and the list 2.5, 7 this gives (([qty] > ? AND [qty] < ?) OR [qty] =
            // ?) with three parameters: the two bounds, then 7. The outer brackets keep the OR in
            // one piece when the caller adds further conditions with AND.
            std::vector<std::string> parts;
            for (const DynValue& v : c.values) {
                SqlStatement one;
                if (v.isDouble()) {
                    decimalCondition(field, FilterOp::equal, v.asDouble(), one);
                } else {
                    one.sql = field + " = ?";
                    one.params.push_back(toParam(v));
                }
                parts.push_back(std::move(one.sql));
                append(condition.params, one.params);
            }
            condition.sql = "(" + joined(parts, " OR ") + ")";
            return {};
        }
        // An empty list ends as IN (), which SQLite accepts and which matches no row.
        for (const DynValue& v : c.values) condition.params.push_back(toParam(v));
        std::vector<std::string> marks(condition.params.size(), "?");
        condition.sql = field + " IN (" + joined(marks, ", ") + ")";
        return {};
    }
    if (FilterGrammar::isTextTest(c.op)) {
        condition.sql = field + kLike;
        condition.params.emplace_back(FilterGrammar::likePattern(c.op, FilterGrammar::textForm(c.value())));
        return {};
    }
    // A NaN has no neighbourhood to lie within, so it is left to the plain comparison below.
    if (c.value().isDouble() && !std::isnan(c.value().asDouble())) {
        decimalCondition(field, c.op, c.value().asDouble(), condition);
        return {};
    }
    condition.sql = field + " " + sqlOperator(c.op) + " ?";
    condition.params.push_back(toParam(c.value()));
    return {};
}

std::string SqlFilter::_getWhereClause(const SqlFilterMap& filters, std::string_view search,
                                       const std::vector<std::string>& searchColumns, SqlStatement& where) const {
    where = {};
    // The search columns are checked up front, whatever the search text is, so a wrong name fails
    // on the first call and not just when somebody searches.
    for (const std::string& column : searchColumns)
        if (std::string error = checkColumn(column); !error.empty()) return error;

    // The clause is built apart and handed over at the end, so an error halfway leaves the
    // caller's statement empty.
    SqlStatement out;
    std::vector<std::string> conditions;
    for (const FilterCondition& c : FilterGrammar::conditions(filters)) {
        SqlStatement condition;
        if (std::string error = sqlCondition(c, condition); !error.empty()) return error;
        conditions.push_back(std::move(condition.sql));
        // Parameters are added right after their condition's text; filters come first and the
        // search after them, as in the final clause.
        append(out.params, condition.params);
    }
    std::vector<std::string> likes;
    for (const FilterCondition& c : FilterGrammar::searchConditions(search, searchColumns)) {
        SqlStatement condition;
        if (std::string error = sqlCondition(c, condition); !error.empty()) return error;
        likes.push_back(std::move(condition.sql));
        append(out.params, condition.params);
    }
    // A filter f and two search conditions a and b give WHERE f AND (a OR b). Without the brackets
    // AND would bind tighter, and a match of b alone would bring in rows that f excludes.
    if (!likes.empty()) conditions.push_back("(" + joined(likes, " OR ") + ")");
    // With no filter and no search there is no WHERE at all, and the statement covers every row of
    // the table.
    if (conditions.empty()) return {};
    out.sql = "WHERE " + joined(conditions, " AND ");
    where = std::move(out);
    return {};
}

std::string SqlFilter::_getOrderBy(const std::vector<SqlSortProperty>& sortProperties, SqlStatement& order) const {
    order = {};
    // Without sort keys the id is not added either, and SQLite is free to choose the order; a
    // caller that reads page by page needs at least one key.
    if (sortProperties.empty()) return {};
    std::vector<std::string> keys;
    bool byId = false;
    for (const SqlSortProperty& s : sortProperties) {
        if (std::string error = checkColumn(s.property); !error.empty()) return error;
        keys.push_back(bracketed(s.property) + (s.sort == SqlSort::desc ? " DESC" : " ASC"));
        // Once the id is among the keys there are no ties left to settle, so it is not added
        // again.
        byId = byId || s.property == "id";
    }
    // Ties by local id in the direction of the last key, as an index walked that way gives them
    // (the indexes of the long lists end with the id where another column would come first) and
    // as the object database orders them: both engines give the same pages.
    if (!byId && isColumn("id"))
        keys.emplace_back(sortProperties.back().sort == SqlSort::desc ? "[id] DESC" : "[id] ASC");
    // A sort by code descending becomes ORDER BY [code] DESC, [id] DESC.
    order.sql = "ORDER BY " + joined(keys, ", ");
    return {};
}

// A count below 1 means no limit, and the offset is dropped with it, since SQLite takes OFFSET
// only after a LIMIT. Count 50 and offset 100 give LIMIT ? OFFSET ? with 50, then 100; an offset
// of 0 or less is left out.
SqlStatement SqlFilter::getLimit(int64_t count, int64_t offset) {
    SqlStatement limit;
    if (count < 1) return limit;
    limit.sql = "LIMIT ?";
    limit.params.emplace_back(count);
    if (offset > 0) {
        limit.sql += " OFFSET ?";
        limit.params.emplace_back(offset);
    }
    return limit;
}

std::string SqlFilter::listStatement(const SqlListQuery& query, SqlStatement& statement) const {
    statement = {};
    SqlStatement where, order;
    if (std::string error = _getWhereClause(query.filters, query.search, query.listSearchProperties, where);
        !error.empty())
        return error;
    if (std::string error = _getOrderBy(query.sortProperties, order); !error.empty()) return error;
    const SqlStatement limit = getLimit(query.count, query.offset);

    // Starts as the star only when no columns are asked for, in which case the loop adds nothing;
    // otherwise it starts empty, and the comma goes in from the second column on.
    std::string selected = query.columns.empty() ? "*" : "";
    for (const std::string& column : query.columns) {
        if (std::string error = checkColumn(column); !error.empty()) return error;
        if (!selected.empty()) selected += ", ";
        selected += bracketed(column);
    }
    SqlStatement out{"SELECT " + selected + " FROM " + bracketed(tableName_), {}};
    // This is the order SQL demands of the clauses and also the order of their parameters: with a
    // filter on deleted and a count of 20, the deleted value is bound first and 20 last. Parts
    // without text are skipped.
    for (const SqlStatement* part : std::initializer_list<const SqlStatement*>{&where, &order, &limit}) {
        if (part->sql.empty()) continue;
        out.sql += " " + part->sql;
        append(out.params, part->params);
    }
    statement = std::move(out);
    return {};
}

std::string SqlFilter::countStatement(const SqlFilterMap& filters, int64_t count, SqlStatement& statement) const {
    statement = {};
    SqlStatement where;
    if (std::string error = _getWhereClause(filters, {}, {}, where); !error.empty()) return error;
    SqlStatement out{"SELECT COUNT(id) as count FROM " + bracketed(tableName_), {}};
    if (!where.sql.empty()) {
        out.sql += " " + where.sql;
        out.params = std::move(where.params);
    }
    // COUNT gives a single row and the LIMIT applies to that row, not to the rows counted: seven
    // matches with a count of 1 still give 7.
    const SqlStatement limit = getLimit(count, 0);
    if (!limit.sql.empty()) {
        out.sql += " " + limit.sql;
        append(out.params, limit.params);
    }
    statement = std::move(out);
    return {};
}

}  // namespace neska
