#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/tools/dyn_value.h"

namespace neska {

// The value of one filter entry: a single value, or a list that means "equal to any of these".
// A filter is written by the program's own code, so a plain DynValue covers every kind it
// compares with (null, boolean, integer, decimal, text, date-time); record field values are
// converted by the caller.
class SqlFilterValue {
public:
    SqlFilterValue() = default;  // null
    template <typename T>
    requires std::is_constructible_v<DynValue, T> &&
        (!std::is_same_v<std::decay_t<T>, SqlFilterValue>)SqlFilterValue(T&& value)
        : value_(std::forward<T>(value)) {}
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

// The filter map of a list search: keys are a field name with an optional operator suffix (see
// FilterGrammar), kept in insertion order, which is the order the conditions are written in.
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

// Both stores compare a decimal value of a filter within this tolerance: equal when the values
// differ by less (a computed 0.1 + 0.2 equals a stored 0.3, 19.990001 equals 19.99), greater or
// less only beyond it (FilterGrammar::decimalBounds).
inline constexpr double kFilterDecimalTolerance = 0.00001;

// The bounds of a decimal filter value v, the one rule of both stores: a stored number equals v
// when it lies strictly between them, is greater than v from `above` up and less than v from
// `below` down.
struct DecimalBounds {
    double below;
    double above;
};

// The comparisons of the filter grammar.
enum class FilterOp { equal, notEqual, greater, greaterOrEqual, less, lessOrEqual, contains, startsWith, endsWith };

// A filter key read: the field it names and its comparison.
struct FilterKey {
    std::string field;
    std::string suffix;  // the operator as written ("==" stays "=="), "=" when the key has none
    FilterOp op = FilterOp::equal;
};

// One condition of a filter: the field compared with one value, or (anyOf) equal to one of the
// values.
struct FilterCondition {
    std::string field;
    FilterOp op = FilterOp::equal;
    bool anyOf = false;
    std::vector<DynValue> values;  // one value unless anyOf

    const DynValue& value() const { return values.front(); }
};

// The one grammar of filter maps, read alike by the SQLite store and the object-database store;
// each only translates the conditions it gives. The meaning, the same on both:
//
// - A key is a field name and an optional operator suffix, blanks around either ignored. The
//   suffixes, tested in this order on the trimmed key: ">=", "<=", "==", "!=", ">", "<", "=",
//   "?" (contains), "[" (starts with), "]" (ends with); none is equality. "==" and "=" are
//   equality. There is no "<>": "code<>" is ">" on a field "code<", which no table has, so both
//   stores refuse it as an unknown field (use "!=").
// - Comparisons are exact: texts compare case-sensitively, byte for byte.
// - "?", "[" and "]" test the field's text for the value's text form (textForm) as a plain text:
//   "%" and "_" in it are characters like any other, and only the ASCII letters ignore case.
// - A list value means "equal to one of these", whatever the suffix; an empty list selects nothing.
// - The entries of a map are all required (AND); a free-text search adds one condition that any
//   of its fields contains the text (an OR group of contains, with the same rule).
class FilterGrammar {
public:
    static FilterKey readKey(std::string_view key);
    static FilterCondition condition(std::string_view key, const SqlFilterValue& value);
    // One condition per entry, in the map's order.
    static std::vector<FilterCondition> conditions(const SqlFilterMap& filters);
    // One contains per field; none when the text or the field list is empty.
    static std::vector<FilterCondition> searchConditions(std::string_view search,
                                                         const std::vector<std::string>& fields);

    static bool isTextTest(FilterOp op) {
        return op == FilterOp::contains || op == FilterOp::startsWith || op == FilterOp::endsWith;
    }
    // The text that "?", "[" and "]" look for, from a value of any kind: texts as they are,
    // integers in decimal, decimals in their shortest form (with ".0" when whole, as a stored real
    // reads), booleans "1" or "0", date-times their milliseconds since 1970-01-01 UTC, null "0".
    static std::string textForm(const DynValue& value);
    // The SQL LIKE pattern of a text test, to be used with ESCAPE '\' (kLikeEscape).
    static std::string likePattern(FilterOp op, std::string_view text);
    static constexpr char kLikeEscape = '\\';

    // v - kFilterDecimalTolerance and v + kFilterDecimalTolerance, each rounded away from v to a
    // double, so that the comparisons are those of the exact difference at every magnitude: where
    // the tolerance is lost in the rounding of a sum with v (from 2^37 on, where doubles lie more
    // than twice the tolerance apart) the bounds are the doubles next to v, only v itself equals
    // v, and the next doubles up and down are greater and less.
    static DecimalBounds decimalBounds(double v);

    // The text of a field that the table does not have, the same from both stores.
    static std::string unknownField(std::string_view field, std::string_view table);
};

}  // namespace neska
