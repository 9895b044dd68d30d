#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/tools/dyn_value.h"

namespace neska {

class BaseConvert;
class SqlFilterMap;
struct FilterCondition;
struct RecordSchema;

// The comparisons of the object-database store's query conditions.
enum class ObjectDbOp { equal, notEqual, greater, greaterOrEqual, less, lessOrEqual, contains, startsWith, endsWith };

// One condition on one field of a record, by the field's property name.
struct ObjectDbCondition {
    std::string field;
    ObjectDbOp op = ObjectDbOp::equal;
    DynValue value;
    bool caseSensitive = true;
    // contains / startsWith / endsWith as the filter grammar defines them: a field of another
    // kind is tested by its text form (FilterGrammar::textForm), and without case sensitivity
    // only the ASCII letters fold, as in the SQLite store. A comparison (equal ...) with it and
    // without case sensitivity folds the ASCII letters only as well (SQLite's NOCASE).
    bool grammarText = false;

    bool operator==(const ObjectDbCondition&) const = default;
};

// A query filter of the object-database store: one condition, or an AND / OR group of filters.
//
// How a record is tested (matches):
// - the field is read through the record's field table (own fields, then the common stored
//   fields); a name that the record does not have matches nothing;
// - texts compare byte for byte (code point order); without case sensitivity both sides are
//   lower-cased first. contains / startsWith / endsWith apply to texts only;
// - integers and decimals compare as numbers; against a decimal value two numbers count as equal
//   when their exact difference is less than 0.00001 (greater or less only beyond it), so that
//   computed amounts such as 0.1 + 0.2 equal 0.3, and from 2^37 on, where doubles lie further
//   apart, only the same double is equal (the bounds of FilterGrammar::decimalBounds, as the
//   SQLite store compares); against an integer value exactly. A NaN matches nothing;
// - booleans compare with false before true; date-times by instant;
// - an absent value (empty optional field, no date) equals only a null value and is neither
//   greater nor less than anything;
// - values of different kinds (a text against a number, a boolean against 0/1) never match;
// - notEqual matches whatever equal does not, but a NaN, which matches nothing;
// - a list field matches when any of its elements matches, so an empty list matches nothing.
// An empty AND group matches every record; an empty OR group matches none, like an "any of"
// with nothing to choose from (the SQLite engine's "IN ()" selects nothing as well).
struct ObjectDbFilter {
    enum class Kind { condition, andGroup, orGroup };

    Kind kind = Kind::andGroup;
    ObjectDbCondition condition;           // for Kind::condition
    std::vector<ObjectDbFilter> children;  // for the groups

    static ObjectDbFilter where(ObjectDbCondition condition);
    static ObjectDbFilter andGroup(std::vector<ObjectDbFilter> children);
    static ObjectDbFilter orGroup(std::vector<ObjectDbFilter> children);

    // The object-database reading of one condition of the filter grammar (dictionary/filter_grammar.h):
    // comparisons case-sensitive, the text tests with grammarText, a list an OR group of equalities.
    static ObjectDbFilter fromCondition(const FilterCondition& condition);
    // The AND group of the map's conditions and, for a search text with its fields, the OR group
    // of their contains. Empty text on success; a field the records of `schema` do not have is
    // refused with the text of the SQLite store, and the filter is left as it was.
    [[nodiscard]] static std::string fromFilters(const SqlFilterMap& filters, std::string_view search,
                                   const std::vector<std::string>& searchFields, const RecordSchema& schema,
                                   ObjectDbFilter& filter);

    bool matches(const BaseConvert& record) const;

    bool operator==(const ObjectDbFilter&) const = default;
};

// One sort key of an object-database query.
struct ObjectDbSort {
    std::string field;
    bool descending = false;

    bool operator==(const ObjectDbSort&) const = default;
};

}  // namespace neska
