/*
 * Checks the static helpers of BaseLDAO that turn search input into filters and sort keys, and
 * those that watch for duplicate ids. A filter key such as "qty>=" is split into a field name and
 * a comparison, and getFilterGroupAnd joins the conditions of a map into one filter, which is
 * tried on records in memory. Text-only helpers run as plain tests, while those that touch the log
 * or the folder settings use the fixture. The duplicate checks are kept in static state between
 * calls, so the fixture clears them around each of its tests.
 */
#include "store/dao_client/base_ldao.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/services/file_tools.h"
#include "logic/services/settings_service.h"
#include "model/om_api/lookup_code.h"
#include "store/dao_sqlite/sdao_fixture.h"

namespace neska {
namespace {

// A folder "acme" opened in a sandbox, the log in a temporary folder, the kept checks forgotten.
class BaseLDAOTest : public test::SdaoTest {
protected:
    void SetUp() override {
        test::SdaoTest::SetUp();
        BaseLDAO::clearCache();
    }
    // Clears again while the folder is still set up, so values read from this test's settings
    // cannot reach a later test in the same process.
    void TearDown() override {
        BaseLDAO::clearCache();
        test::SdaoTest::TearDown();
    }
    // The whole text of the day's log. Tests compare it before and after a call to prove what was
    // logged, or that nothing was.
    static std::string daily() { return FileTools::fileToString(LogService::dailyLogFilePath()).first; }
};

// Gives readable names in failure messages. The switch has no default, so a compiler can warn when
// an enumerator is added without a name here.
const char* opName(ObjectDbOp op) {
    switch (op) {
        case ObjectDbOp::equal: return "equal";
        case ObjectDbOp::notEqual: return "notEqual";
        case ObjectDbOp::greater: return "greater";
        case ObjectDbOp::greaterOrEqual: return "greaterOrEqual";
        case ObjectDbOp::less: return "less";
        case ObjectDbOp::lessOrEqual: return "lessOrEqual";
        case ObjectDbOp::contains: return "contains";
        case ObjectDbOp::startsWith: return "startsWith";
        case ObjectDbOp::endsWith: return "endsWith";
    }
    return "?";
}

// Blanks are trimmed around the key and again after the operator is cut, so " date <= " gives
// "date". A two-character ending is tried before a single one, and cutting happens once: "qty>=="
// loses "==" and keeps ">".
TEST(BaseLDAORemoveOperator, KeepsTheFieldNameOfEveryKeyForm) {
    const std::pair<const char*, const char*> cases[] = {
        {"code", "code"},        {"  code  ", "code"},  {"date>=", "date"}, {" date <= ", "date"},
        {"code==", "code"},      {"code!=", "code"},
        // No "<>" or "[]": the last character is the operator, as in the SQLite store.
        {"code<>", "code<"},     {"code[]", "code["},
        {"qty>", "qty"},         {"qty<", "qty"},       {"code=", "code"},  {"name?", "name"},
        {"name[", "name"},       {"name]", "name"},
        {"qty>==", "qty>"},  // only one ending goes, the two-character one first
        {"", ""},
    };
    for (const auto& [key, field] : cases) EXPECT_EQ(BaseLDAO::_removeOperator(key), field) << "'" << key << "'";
}

// The keys are read by the grammar that the SQLite store reads: every suffix has its comparison,
// whatever the value's kind, and none is refused or logged.
TEST_F(BaseLDAOTest, EachKeySuffixGivesTheConditionOfTheSharedGrammar) {
    struct Case {
        const char* key;
        DynValue value;
        ObjectDbOp op;
        bool textTest = false;       // case ignored for ASCII letters, any field by its text form
        // Null stands for "same as value". It is set only where a text test turns a number into
        // its text, such as 5 into "5".
        DynValue tested = DynValue();  // the value tested, when not the value given
    };
    const Case cases[] = {
        {"qty>=", 5, ObjectDbOp::greaterOrEqual},
        {"isHidden>=", true, ObjectDbOp::greaterOrEqual},
        {"qty<=", 5, ObjectDbOp::lessOrEqual},
        {"isHidden<=", true, ObjectDbOp::lessOrEqual},
        {"code==", "A", ObjectDbOp::equal},
        {"code!=", "A", ObjectDbOp::notEqual},
        {"code<>", "A", ObjectDbOp::greater},  // on a field "code<"
        {"code[]", "A", ObjectDbOp::endsWith, true},  // on a field "code["
        {"qty>", 5, ObjectDbOp::greater},
        {"isHidden>", true, ObjectDbOp::greater},
        {"qty<", 2.5, ObjectDbOp::less},
        {"isHidden<", false, ObjectDbOp::less},
        {"code=", "A", ObjectDbOp::equal},
        {"name?", "AB", ObjectDbOp::contains, true},
        {"qty?", 5, ObjectDbOp::contains, true, "5"},
        {"name[", "A", ObjectDbOp::startsWith, true},
        {"name]", "Z", ObjectDbOp::endsWith, true},
        {"name]", 1.5, ObjectDbOp::endsWith, true, "1.5"},
        {"code", "A", ObjectDbOp::equal},
        {" date >= ", DateTime::local(2024, 1, 1), ObjectDbOp::greaterOrEqual},
    };
    // Taken before the loop so the comparison at the end proves that no key caused a log line.
    const std::string before = daily();
    for (const Case& c : cases) {
        const ObjectDbFilter f = BaseLDAO::_getFilterCondition(c.key, c.value);
        ASSERT_EQ(f.kind, ObjectDbFilter::Kind::condition) << c.key;
        EXPECT_EQ(f.condition.field, BaseLDAO::_removeOperator(c.key)) << c.key;
        // Both stores must read the same field out of a key; otherwise one filter map would select
        // differently in each.
        EXPECT_EQ(f.condition.field, SqlFilter::_removeOperator(c.key)) << c.key;
        // One side is made a std::string so that the texts are compared and not two pointers.
        EXPECT_EQ(opName(f.condition.op), std::string(opName(c.op))) << c.key;
        // A text test switches two flags together: case sensitivity goes off and grammarText goes
        // on. The other comparisons leave them the opposite way.
        EXPECT_EQ(f.condition.caseSensitive, !c.textTest) << c.key;
        EXPECT_EQ(f.condition.grammarText, c.textTest) << c.key;
        EXPECT_EQ(f.condition.value, c.tested.isNull() ? c.value : c.tested) << c.key;
    }
    EXPECT_EQ(daily(), before);
}

// Builds a record in memory only; the filters are run on it without a database.
LookupCode code(const std::string& text, int64_t table, std::vector<double> numerics, bool deleted,
                std::optional<DateTime> created) {
    LookupCode c;
    c.code = text;
    c.lookupTableId = table;
    c.valueNumerics = std::move(numerics);
    c.deleted = deleted;
    c.sysCreationDateTime = created;
    return c;
}

TEST_F(BaseLDAOTest, FilterMapsSelectRecordsOnTheObjectDatabase) {
    // The records differ in letter case, table number, list values and deleted flag, and the last
    // has no creation date, so each expected string below singles out a definite subset.
    const std::vector<LookupCode> records = {
        code("ABC", 1, {1.0, 2.5}, false, DateTime::local(2024, 1, 10)),
        code("xaby", 2, {}, true, DateTime::local(2024, 2, 10)),
        code("Zed", 3, {0.3}, false, std::nullopt),
    };
    // Returns either the error text or the codes of the matching records in their stored order,
    // which lets one table expect both kinds of outcome. An unset filter means no restriction, so
    // every record is taken.
    auto selected = [&](const SqlFilterMap* map) {
        std::optional<ObjectDbFilter> f;
        if (std::string error = BaseLDAO::getFilterGroupAnd(map, LookupCode::recordSchema(), f); !error.empty())
            return error;
        std::string out;
        for (const LookupCode& r : records)
            if (!f || f->matches(r)) out += (out.empty() ? "" : ",") + r.code;
        return out;
    };
    struct Case {
        const char* what;
        SqlFilterMap map;
        const char* expected;
    };
    // An empty map selects everything but an empty list selects nothing. A list ignores its
    // operator and means equality with one of its elements, so "code!=" with Zed and ABC selects
    // those two. The sum 0.1 + 0.2 is slightly above 0.3 as a double and still has to match. One
    // unknown field makes the whole map fail, even beside a valid key.
    const Case cases[] = {
        {"empty map", {}, "ABC,xaby,Zed"},
        {"contains ignoring case", {{"code?", "AB"}}, "ABC,xaby"},
        {"nothing is above true", {{"deleted>", true}}, ""},
        {"booleans order false first", {{"deleted<=", false}}, "ABC,Zed"},
        {"not equal", {{"code!=", "ABC"}}, "xaby,Zed"},
        {"list on a plain field: any of", {{"lookupTableId", {1, 3}}}, "ABC,Zed"},
        {"empty list selects nothing", {{"lookupTableId", std::vector<DynValue>{}}}, ""},
        {"= is exact", {{"code=", "abc"}}, ""},
        {"== is case-sensitive", {{"code==", "abc"}}, ""},
        {"plain key is case-sensitive", {{"code", "zed"}}, ""},
        {"keys are AND-ed", {{"lookupTableId>=", 2}, {"code[", "X"}}, "xaby"},
        {"list field: any element", {{"valueNumerics", 2.5}}, "ABC"},
        {"decimal with tolerance", {{"valueNumerics", 0.1 + 0.2}}, "Zed"},
        {"a list is one of, whatever the suffix", {{"code]", {"c", "ED"}}}, ""},
        {"a list with a suffix, equal elements", {{"code!=", {"Zed", "ABC"}}}, "ABC,Zed"},
        {"date-time, absent dates excluded", {{"sysCreationDateTime<", DateTime::local(2024, 2, 1)}}, "ABC"},
        {"a number by its text", {{"lookupTableId[", 3}}, "Zed"},
        {"unknown field: the SQLite store's text", {{"nothere", "ABC"}}, "Field nothere not found in LookupCode"},
        {"no <> operator", {{"deleted", false}, {"code<>", "ABC"}}, "Field code< not found in LookupCode"},
    };
    // A null map behaves like an empty one.
    EXPECT_EQ(selected(nullptr), "ABC,xaby,Zed");
    for (const Case& c : cases) EXPECT_EQ(selected(&c.map), c.expected) << c.what;
    // Starts from a filled filter to show that an empty map resets the output instead of leaving
    // an old filter in place. This relies on the empty map staying first in the table.
    std::optional<ObjectDbFilter> kept = ObjectDbFilter::andGroup({});
    EXPECT_EQ(BaseLDAO::getFilterGroupAnd(&cases[0].map, LookupCode::recordSchema(), kept), "");
    EXPECT_FALSE(kept);
}

// The text is lower-cased, and runs of blanks become one space even when no keyword is found. In
// ":d deleted :d" the first ":d" and "deleted" are taken out, and the second ":d" stays as a
// search word.
TEST(BaseLDAOKeywords, KeywordsAreTakenOutOfTheSearchText) {
    struct Case {
        std::string text;
        std::vector<std::string> keywords;
        bool found;
        std::string rest;
    };
    const Case cases[] = {
        {"", {":d"}, false, ""},
        {"   ", {":d"}, false, ""},
        {"  Red   :D  Shoes ", {":d", "deleted"}, true, "red shoes"},
        {"Red Shoes", {":d", "deleted"}, false, "red shoes"},
        // One occurrence per listed keyword.
        {"deleted x deleted", {":d", "deleted"}, true, "x deleted"},
        {":d deleted :d", {":d", "deleted"}, true, ":d"},
        // A keyword written with capitals still meets the lower-cased words.
        {"Supprimé x", {"Supprimé"}, true, "x"},
    };
    // The quotes in the message make leading and trailing blanks visible.
    for (const Case& c : cases) {
        auto [found, rest] = BaseLDAO::getKeyword(c.text, c.keywords);
        EXPECT_EQ(found, c.found) << "'" << c.text << "'";
        EXPECT_EQ(rest, c.rest) << "'" << c.text << "'";
    }
}

// Both the short and the long form of each keyword are known, in either letter case and at any
// place in the text. A repeated ":h" sets the flag once and leaves the second one in the rest.
TEST(BaseLDAOKeywords, DeletedAndHiddenKeywords) {
    struct Case {
        std::string text;
        bool deleted;
        bool hidden;
        std::string rest;
    };
    const Case cases[] = {
        {":h :d word", true, true, "word"},
        {"Word", false, false, "word"},
        {"HIDDEN boots :D", true, true, "boots"},
        {":h :h", false, true, ":h"},
        {"deleted", true, false, ""},
    };
    for (const Case& c : cases) {
        const BaseLDAO::DeletedSleepFilter f = BaseLDAO::getDeletedSleepFilter(c.text);
        EXPECT_EQ(f.showDeleted, c.deleted) << c.text;
        EXPECT_EQ(f.showHidden, c.hidden) << c.text;
        EXPECT_EQ(f.rest, c.rest) << c.text;
    }
    // The deleted-only variant does not know the hidden keywords, so ":h" remains part of the
    // search text.
    EXPECT_EQ(BaseLDAO::getDeletedFilter(":h :D x"), std::make_pair(true, std::string(":h x")));
}

// The flag true in a pair means descending. Order has to be kept because the first key sorts
// before the second: by date from the latest, then by docId within a date.
TEST(BaseLDAOSort, ObjectDatabaseSortKeysBecomeSqlSortKeysInOrder) {
    const std::vector<SqlSortProperty> expected = {BaseLDAO::sqlSortDesc("date"), BaseLDAO::sqlSortAsc("docId")};
    EXPECT_EQ(BaseLDAO::toSqlSortProperties({{"date", true}, {"docId", false}}), expected);
    EXPECT_TRUE(BaseLDAO::toSqlSortProperties({}).empty());
}

TEST_F(BaseLDAOTest, DuplicateIdsAreLoggedAsOneErrorEntry) {
    // The comparison below starts after this length, so only the two entries written by this test
    // are looked at.
    const size_t opened = daily().size();  // the open's own lines
    BaseLDAO::doubleUIdExists("6f1c-uuid", "colors");
    BaseLDAO::doubleIdExists("AB123", "agentPos");
    // Compared as a whole, which also fixes the leading newline, the order of the entries and that
    // each call writes exactly one.
    EXPECT_EQ(daily().substr(opened),
              "\nERR:Double UId found in collection 'colors' with UId '6f1c-uuid'\n"
              "The problem was corrected but it should not happen. Please report this issue.\n"
              "\nERR:Double Id found in collection 'agentPos' with Id 'AB123'\n"
              "The problem was corrected but it should not happen. Please report this issue.\n");
}

TEST_F(BaseLDAOTest, DuplicateChecksAreReadOnceFromTheFolderSettings) {
    // Closed: the default, and nothing kept that would hide the folder's setting later.
    SqliteService::close();
    // Without an open folder there is no setting to read, so the answer is true.
    EXPECT_TRUE(BaseLDAO::checkDoubleUId());
    ASSERT_TRUE(SqliteService::open("acme")) << SqliteService::lastError;

    ASSERT_EQ(SettingsService::saveSettingIsolateSync("CHECK_DOUBLE_UID", false), "");
    EXPECT_FALSE(BaseLDAO::checkDoubleUId());
    // This call matters for the next step: it reads CHECK_DOUBLE_ID while it is still unset, and
    // that true is then kept.
    EXPECT_TRUE(BaseLDAO::checkDoubleId());

    // Kept for the worker's life: a later change is not seen until the values are forgotten.
    ASSERT_EQ(SettingsService::saveSettingIsolateSync("CHECK_DOUBLE_UID", true), "");
    // The two settings now hold the opposite of the kept values, so the checks below can tell a
    // kept value from a fresh read.
    ASSERT_EQ(SettingsService::saveSettingIsolateSync("CHECK_DOUBLE_ID", false), "");
    EXPECT_FALSE(BaseLDAO::checkDoubleUId());
    EXPECT_TRUE(BaseLDAO::checkDoubleId());
    BaseLDAO::clearCache();
    // After clearing, both answers flip, and in opposite directions, which ties each check to its
    // own setting.
    EXPECT_TRUE(BaseLDAO::checkDoubleUId());
    EXPECT_FALSE(BaseLDAO::checkDoubleId());
}

}  // namespace
}  // namespace neska
