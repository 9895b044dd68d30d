#include "dao_sqlite/sql_filter.h"

#include <fmt/format.h>

#include <array>

#include "dao_sqlite/sqlite_schema.h"
#include "dictionary/dic_table.h"
#include "tools/string_tools.h"

namespace neska {

namespace {

// Two-character operators first, so that ">=" is not read as "=".
constexpr std::array<std::string_view, 10> kOperators{">=", "<=", "==", "!=", ">", "<", "=", "?", "[", "]"};

// Column names come from the dictionary only; quoting keeps SQL words (order, date, ...) usable.
std::string bracketed(std::string_view name) { return "[" + std::string(name) + "]"; }

// The stored form of a value: what a column of its kind holds.
DynValue toParam(const DynValue& value) {
    if (value.isNull()) return DynValue(int64_t{0});
    if (value.isBool()) return DynValue(int64_t{value.asBool() ? 1 : 0});
    if (value.isDateTime()) return DynValue(value.asDateTime().millisecondsSinceEpoch());
    return value;
}

// The text a LIKE pattern is built from: that of the stored form, a decimal written as the
// database writes a real (shortest form, with ".0" when it is whole).
std::string likeText(const DynValue& value) {
    const DynValue p = toParam(value);
    if (p.isString()) return p.asString();
    if (p.isInt()) return std::to_string(p.asInt());
    std::string text = fmt::format("{}", p.asDouble());
    if (text.find_first_not_of("-0123456789") == std::string::npos) text += ".0";
    return text;
}

std::string joined(const std::vector<std::string>& parts, std::string_view separator) {
    return StringTools::join(parts, separator);
}

void append(std::vector<DynValue>& to, const std::vector<DynValue>& from) {
    to.insert(to.end(), from.begin(), from.end());
}

}  // namespace

// --- SqlFilterMap ---

SqlFilterMap::SqlFilterMap(std::initializer_list<Entry> entries) {
    for (const Entry& e : entries) set(e.first, e.second);
}

void SqlFilterMap::set(std::string key, SqlFilterValue value) {
    for (Entry& e : entries_) {
        if (e.first == key) {
            e.second = std::move(value);
            return;
        }
    }
    entries_.emplace_back(std::move(key), std::move(value));
}

const SqlFilterValue* SqlFilterMap::find(std::string_view key) const {
    for (const Entry& e : entries_)
        if (e.first == key) return &e.second;
    return nullptr;
}

void SqlFilterMap::erase(std::string_view key) {
    std::erase_if(entries_, [key](const Entry& e) { return e.first == key; });
}

std::string toString(SqlSort sort) { return sort == SqlSort::asc ? "SqlSort.asc" : "SqlSort.desc"; }

// --- SqlFilter ---

SqlFilter::SqlFilter(const DicTable& table) : tableName_(table.name) {
    for (std::string& c : SqliteSchema::columns(table)) columns_.insert(std::move(c));
}

std::string SqlFilter::checkColumn(std::string_view name) const {
    if (isColumn(name)) return {};
    return "Field " + std::string(name) + " not found in " + tableName_;
}

std::string SqlFilter::_getOperator(std::string_view key) {
    const std::string trimmed = StringTools::trim(key);
    for (std::string_view op : kOperators)
        if (StringTools::endsWith(trimmed, op)) return std::string(op);
    return "=";
}

std::string SqlFilter::_removeOperator(std::string_view key) {
    const std::string trimmed = StringTools::trim(key);
    for (std::string_view op : kOperators)
        if (StringTools::endsWith(trimmed, op))
            return StringTools::trim(std::string_view(trimmed).substr(0, trimmed.size() - op.size()));
    return trimmed;
}

std::vector<DynValue> SqlFilter::_getValue(const SqlFilterValue& value) {
    if (!value.isList()) return {toParam(value.value())};
    std::vector<DynValue> out;
    out.reserve(value.list().size());
    for (const DynValue& v : value.list()) out.push_back(toParam(v));
    return out;
}

std::string SqlFilter::_getFilterCondition(std::string_view key, const SqlFilterValue& value,
                                           SqlStatement& condition) const {
    condition = {};
    const std::string fieldName = _removeOperator(key);
    if (std::string error = checkColumn(fieldName); !error.empty()) return error;
    const std::string field = bracketed(fieldName);

    // A list always means "one of", whatever the suffix; an empty list matches nothing.
    if (value.isList()) {
        condition.params = _getValue(value);
        std::vector<std::string> marks(condition.params.size(), "?");
        condition.sql = field + " IN (" + joined(marks, ", ") + ")";
        return {};
    }

    std::string op = _getOperator(key);
    if (op == "==") op = "=";
    if (op == "?" || op == "[" || op == "]") {
        const std::string text = likeText(value.value());
        condition.sql = field + " LIKE ?";
        condition.params.emplace_back(op == "?" ? "%" + text + "%" : op == "[" ? text + "%" : "%" + text);
        return {};
    }
    condition.sql = field + " " + op + " ?";
    condition.params = _getValue(value);
    return {};
}

std::string SqlFilter::_getWhereClause(const SqlFilterMap& filters, std::string_view search,
                                       const std::vector<std::string>& searchColumns, SqlStatement& where) const {
    where = {};
    for (const std::string& column : searchColumns)
        if (std::string error = checkColumn(column); !error.empty()) return error;

    SqlStatement out;
    std::vector<std::string> conditions;
    for (const auto& [key, value] : filters) {
        SqlStatement condition;
        if (std::string error = _getFilterCondition(key, value, condition); !error.empty()) return error;
        conditions.push_back(std::move(condition.sql));
        append(out.params, condition.params);
    }
    if (!search.empty() && !searchColumns.empty()) {
        std::vector<std::string> likes;
        const std::string pattern = "%" + std::string(search) + "%";
        for (const std::string& column : searchColumns) {
            likes.push_back(bracketed(column) + " LIKE ?");
            out.params.emplace_back(pattern);
        }
        conditions.push_back("(" + joined(likes, " OR ") + ")");
    }
    if (conditions.empty()) return {};
    out.sql = "WHERE " + joined(conditions, " AND ");
    where = std::move(out);
    return {};
}

std::string SqlFilter::_getOrderBy(const std::vector<SqlSortProperty>& sortProperties, SqlStatement& order) const {
    order = {};
    if (sortProperties.empty()) return {};
    std::vector<std::string> keys;
    for (const SqlSortProperty& s : sortProperties) {
        if (std::string error = checkColumn(s.property); !error.empty()) return error;
        keys.push_back(bracketed(s.property) + (s.sort == SqlSort::desc ? " DESC" : " ASC"));
    }
    order.sql = "ORDER BY " + joined(keys, ", ");
    return {};
}

SqlStatement SqlFilter::_getLimit(int64_t count, int64_t offset) {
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
    const SqlStatement limit = _getLimit(query.count, query.offset);

    SqlStatement out{"SELECT * FROM " + bracketed(tableName_), {}};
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
    const SqlStatement limit = _getLimit(count, 0);
    if (!limit.sql.empty()) {
        out.sql += " " + limit.sql;
        append(out.params, limit.params);
    }
    statement = std::move(out);
    return {};
}

}  // namespace neska
