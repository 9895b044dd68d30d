/*
 * Checks how filter keys, filter maps and search texts become conditions, and how values become
 * the text that such conditions compare. The first test takes single keys apart, the second feeds
 * whole maps and search texts through, and the third covers pattern escaping and the text form of
 * each kind of value. The functions are called without an object on literal input, so no test
 * depends on another or on a stored folder.
 */
#include "model/dictionary/filter_grammar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/tools/date_time.h"

namespace neska {
namespace {

TEST(FilterGrammar, KeysAreAFieldAndATrailingOperator) {
    struct Case {
        const char* key;
        const char* field;
        const char* suffix;
        FilterOp op;
    };
    // "=" and "==" both give FilterOp::equal, yet the suffix keeps the spelling that was typed.
    // Spaces around the field and the operator are dropped: " date <= " gives the field "date" and
    // the suffix "<=". A key without an operator reports "=".
    const Case cases[] = {
        {"date>=", "date", ">=", FilterOp::greaterOrEqual},
        {" date <= ", "date", "<=", FilterOp::lessOrEqual},
        {"code==", "code", "==", FilterOp::equal},
        {"qty!=", "qty", "!=", FilterOp::notEqual},
        {"qty>", "qty", ">", FilterOp::greater},
        {"qty<", "qty", "<", FilterOp::less},
        {"code=", "code", "=", FilterOp::equal},
        {"name ?", "name", "?", FilterOp::contains},
        {"  code [ ", "code", "[", FilterOp::startsWith},
        {"x]", "x", "]", FilterOp::endsWith},
        {"name", "name", "=", FilterOp::equal},
        {"code<>", "code<", ">", FilterOp::greater},  // no "<>": a field that no table has
        {"code[]", "code[", "]", FilterOp::endsWith},
        {"name=>", "name=", ">", FilterOp::greater},
        {"qty>==", "qty>", "==", FilterOp::equal},  // one operator goes, the two-character one first
        {"", "", "=", FilterOp::equal},
    };
    for (const Case& c : cases) {
        // Puts the key into the message of a failed check, as the three comparisons alone would
        // not tell which row failed.
        SCOPED_TRACE(c.key);
        const FilterKey k = FilterGrammar::readKey(c.key);
        EXPECT_EQ(k.field, c.field);
        EXPECT_EQ(k.suffix, c.suffix);
        EXPECT_EQ(k.op, c.op);
    }
}

TEST(FilterGrammar, MapsBecomeConditionsInOrderAndListsAreOneOf) {
    const SqlFilterMap map{{"deleted", false}, {"type!=", {"CI", "SI"}}, {"name?", "an"}, {"journalId", std::vector<DynValue>{}}};
    const std::vector<FilterCondition> c = FilterGrammar::conditions(map);
    // Must stop the test here, because the lines below index c[0] to c[3] and a shorter list would
    // be read past its end.
    ASSERT_EQ(c.size(), 4u);
    EXPECT_EQ(c[0].field, "deleted");
    EXPECT_FALSE(c[0].anyOf);
    EXPECT_EQ(c[0].values, std::vector<DynValue>{DynValue(false)});
    EXPECT_EQ(c[1].field, "type");
    EXPECT_TRUE(c[1].anyOf) << "a list is one of, whatever the suffix";
    EXPECT_EQ(c[1].op, FilterOp::equal);
    EXPECT_EQ(c[1].values, (std::vector<DynValue>{"CI", "SI"}));
    EXPECT_EQ(c[2].op, FilterOp::contains);
    EXPECT_TRUE(c[3].anyOf);
    // An empty list still yields a condition, one without values, so four map entries give four
    // conditions.
    EXPECT_TRUE(c[3].values.empty());

    // One condition comes back for each field, in the order given. The "%" is still unescaped at
    // this stage; likePattern is what escapes it.
    const std::vector<FilterCondition> search = FilterGrammar::searchConditions("50%", {"name", "key"});
    ASSERT_EQ(search.size(), 2u);
    EXPECT_EQ(search[1].field, "key");
    EXPECT_EQ(search[1].op, FilterOp::contains);
    EXPECT_EQ(search[1].value(), DynValue("50%"));
    EXPECT_TRUE(FilterGrammar::searchConditions("", {"name"}).empty());
    EXPECT_TRUE(FilterGrammar::searchConditions("x", {}).empty());
}

TEST(FilterGrammar, TextTestsTakeTheUsersTextLiterally) {
    struct Case {
        FilterOp op;
        const char* text;
        const char* pattern;
    };
    // In the first row the pattern holds six characters, %50\%%: the outer two percent signs are
    // wildcards, and the one after the backslash is the user's own.
    const Case cases[] = {
        {FilterOp::contains, "50%", "%50\\%%"},
        {FilterOp::startsWith, "A_B", "A\\_B%"},
        {FilterOp::endsWith, "a\\b", "%a\\\\b"},
        {FilterOp::contains, "", "%%"},
        {FilterOp::contains, "plain", "%plain%"},
    };
    for (const Case& c : cases) EXPECT_EQ(FilterGrammar::likePattern(c.op, c.text), c.pattern) << c.text;

    EXPECT_EQ(FilterGrammar::textForm("x_%"), "x_%");
    EXPECT_EQ(FilterGrammar::textForm(int64_t{-12}), "-12");
    // A whole double keeps its ".0", which sets it apart from the integer form above.
    EXPECT_EQ(FilterGrammar::textForm(2.0), "2.0");
    EXPECT_EQ(FilterGrammar::textForm(-3.0), "-3.0");
    EXPECT_EQ(FilterGrammar::textForm(0.1), "0.1");
    EXPECT_EQ(FilterGrammar::textForm(true), "1");
    EXPECT_EQ(FilterGrammar::textForm(DynValue()), "0");
    // Dates are written as milliseconds since 1970 in UTC, so one second past the start gives
    // 1000.
    EXPECT_EQ(FilterGrammar::textForm(DateTime::utc(1970, 1, 1, 0, 0, 1)), "1000");
}

}  // namespace
}  // namespace neska
