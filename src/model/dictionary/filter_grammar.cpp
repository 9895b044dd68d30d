/*
 * Filter keys such as "amount>=" are split into field and operator and, with their values, become
 * a list of conditions. conditions walks a SqlFilterMap and hands each entry to condition, which
 * has readKey take the key apart; searchConditions builds the same kind of list from one search
 * text. The other functions prepare values for comparison: bounds around a decimal, the text form
 * of a value and an escaped LIKE pattern.
 */
#include "model/dictionary/filter_grammar.h"

#include <fmt/format.h>

#include <array>
#include <cmath>
#include <limits>

#include "base/tools/string_tools.h"

namespace neska {

namespace {

// An operator as written at the end of a key. The view points to a literal, so it stays valid for
// the whole run.
struct Suffix {
    std::string_view text;
    FilterOp op;
};

// Two-character operators first, so that ">=" is not read as "=".
constexpr std::array<Suffix, 10> kSuffixes{{
    {">=", FilterOp::greaterOrEqual},
    {"<=", FilterOp::lessOrEqual},
    {"==", FilterOp::equal},
    {"!=", FilterOp::notEqual},
    {">", FilterOp::greater},
    {"<", FilterOp::less},
    {"=", FilterOp::equal},
    {"?", FilterOp::contains},
    {"[", FilterOp::startsWith},
    {"]", FilterOp::endsWith},
}};

}  // namespace

DecimalBounds FilterGrammar::decimalBounds(double v) {
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    // a + b rounded towards `towards`: the rounded sum, moved one double on when the exact sum lies
    // beyond it (its rounding error, exact by the two-sum of Knuth, says on which side).
    auto outward = [](double a, double b, double towards) {
        const double sum = a + b;
        const double bPart = sum - a;
        // Needs the operations in exactly this order: a build that lets the compiler regroup
        // floating-point sums could reduce the error to 0. For an infinite v it is NaN, both
        // comparisons fail and the infinite sum is returned.
        const double error = (a - (sum - bPart)) + (b - bPart);
        // Moves only when rounding fell short. If v is so large that adding the tolerance leaves
        // it unchanged, the error is the tolerance itself, and the upper bound becomes the next
        // double above v.
        return (towards > 0 ? error > 0 : error < 0) ? std::nextafter(sum, towards) : sum;
    };
    return {outward(v, -kFilterDecimalTolerance, -kInfinity), outward(v, kFilterDecimalTolerance, kInfinity)};
}

// --- SqlFilterMap ---

SqlFilterMap::SqlFilterMap(std::initializer_list<Entry> entries) {
    for (const Entry& e : entries) set(e.first, e.second);
}

// A key set again keeps its place and takes the new value. Keys are compared as written, so "a"
// and "a=" are two entries although readKey reads both alike.
void SqlFilterMap::set(std::string key, SqlFilterValue value) {
    for (Entry& e : entries_) {
        if (e.first == key) {
            e.second = std::move(value);
            return;
        }
    }
    entries_.emplace_back(std::move(key), std::move(value));
}

// The pointer leads into the map's own storage; do not hold it across a later set or erase.
const SqlFilterValue* SqlFilterMap::find(std::string_view key) const {
    for (const Entry& e : entries_)
        if (e.first == key) return &e.second;
    return nullptr;
}

void SqlFilterMap::erase(std::string_view key) {
    std::erase_if(entries_, [key](const Entry& e) { return e.first == key; });
}

// --- FilterGrammar ---

FilterKey FilterGrammar::readKey(std::string_view key) {
    // " amount >= " is trimmed to "amount >=", loses its operator and is trimmed again to
    // "amount". The second trim lets a blank stand before the operator.
    const std::string trimmed = StringTools::trim(key);
    for (const Suffix& s : kSuffixes) {
        if (StringTools::endsWith(trimmed, s.text))
            return {StringTools::trim(std::string_view(trimmed).substr(0, trimmed.size() - s.text.size())),
                    std::string(s.text), s.op};
    }
    return {trimmed, "=", FilterOp::equal};
}

FilterCondition FilterGrammar::condition(std::string_view key, const SqlFilterValue& value) {
    FilterKey k = readKey(key);
    FilterCondition c;
    c.field = std::move(k.field);
    // A list sets anyOf and leaves op at its initial value; an empty list gives a condition
    // without values.
    if (value.isList()) {
        c.anyOf = true;
        c.values = value.list();
        return c;
    }
    c.op = k.op;
    c.values = {value.value()};
    return c;
}

std::vector<FilterCondition> FilterGrammar::conditions(const SqlFilterMap& filters) {
    std::vector<FilterCondition> out;
    out.reserve(filters.size());
    for (const auto& [key, value] : filters) out.push_back(condition(key, value));
    return out;
}

std::vector<FilterCondition> FilterGrammar::searchConditions(std::string_view search,
                                                             const std::vector<std::string>& fields) {
    std::vector<FilterCondition> out;
    // Only an empty search gives no conditions; blanks are not trimmed and are searched for as
    // they are.
    if (search.empty()) return out;
    for (const std::string& f : fields) out.push_back({f, FilterOp::contains, false, {DynValue(std::string(search))}});
    return out;
}

std::string FilterGrammar::textForm(const DynValue& value) {
    if (value.isString()) return value.asString();
    if (value.isNull()) return "0";
    if (value.isBool()) return value.asBool() ? "1" : "0";
    if (value.isDateTime()) return fmt::format("{}", value.asDateTime().millisecondsSinceEpoch());
    if (value.isInt()) return fmt::format("{}", value.asInt());
    std::string text = fmt::format("{}", value.asDouble());
    // Keeps a double distinct from an integer: 5.0 may be formatted as "5" and becomes "5.0",
    // while "2.5" and "1e+20" hold another character and stay.
    if (text.find_first_not_of("-0123456789") == std::string::npos) text += ".0";
    return text;
}

// A user's text is matched as it stands: "%", "_" and the escape character itself are escaped,
// so that "50%" finds "50%" only and "A_B" never matches "AXB"; the wildcards that make a
// contains, starts-with or ends-with are added here, around the escaped text.
std::string FilterGrammar::likePattern(FilterOp op, std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size() + 2);
    for (char c : text) {
        if (c == '%' || c == '_' || c == kLikeEscape) escaped += kLikeEscape;
        escaped += c;
    }
    switch (op) {
        case FilterOp::startsWith:
            return escaped + "%";
        case FilterOp::endsWith:
            return "%" + escaped;
        // Contains and any other operator end here. An empty text gives "%%", which matches every
        // text that is not null.
        default:
            return "%" + escaped + "%";
    }
}

std::string FilterGrammar::unknownField(std::string_view field, std::string_view table) {
    return "Field " + std::string(field) + " not found in " + std::string(table);
}

}  // namespace neska
