/*
 * Checks the drop-downs in which the analytics codes of a record are chosen level by level: how
 * many there are, how they share a row, which codes they offer, and how the chosen codes are read
 * back. The fixture stores levels and codes, built() asks FieldAnalytics for the controls, and a
 * test may then change a value and call validate to refresh the level below. The number of levels
 * comes from a cached setting and the layout from a shared window source, so both are set before
 * the controls are built. The reading test at the end needs no store and makes its controls by
 * hand.
 */
#include "screens/ui_gen/field/field_analytics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "logic/services/count.h"
#include "screens/simple_form_generator/page_primitives.h"
#include "screens/ui_gen/field/field.h"
#include "store/dao_client/analytics_ldao.h"
#include "store/dao_client/analytics_structure_ldao.h"
#include "store/dao_client/base_ldao.h"
#include "store/objectdb_dao/thread_object_db.h"
#include "store/services/sqlite_service.h"
#include "support/answer_of.h"
#include "support/folder_test.h"
#include "support/must.h"

namespace neska {
namespace field_analytics_test {

using test::must;

using test::answerOf;

// The window the screens see while it lives; none registered again afterwards.
struct ScreenOf {
    ScreenOf(double width, double height) {
        // The lambda copies the two numbers and does not refer to this object, so the source
        // remains usable for as long as it is registered.
        setScreenMetricsSource([width, height] { return ScreenMetrics{width, height}; });
    }
    ~ScreenOf() { setScreenMetricsSource({}); }
};

// Row markers as brackets, each drop-down as L<level>=<width>, anything else by its type.
std::string shapeOf(const GenControls& controls) {
    // Turns a list of controls into one line that a test can compare: three levels on a wide
    // screen give "( L0=50 L1=50 ) L2=100".
    std::string out;
    for (const GenControlPtr& c : controls) {
        if (!out.empty()) out += " ";
        if (c->controlType == GenControlType::row) {
            // Both markers have the same control type and differ in their field name alone; a
            // marker without "beginRow_" counts as the closing one.
            out += c->fieldName.find("beginRow_") != std::string::npos ? "(" : ")";
        } else if (c->controlType == GenControlType::dropdown) {
            // The field names end in an open bracket and a number, as in "@analyticsIds[0", so
            // what follows the last bracket is the index.
            const auto at = c->fieldName.rfind('[');
            // The cast cuts off the fraction, so a third of the width reads as 33.
            out += "L" + c->fieldName.substr(at + 1) + "=" + std::to_string(static_cast<int>(c->widthPercentage));
        } else {
            out += enumName(c->controlType) + ":" + c->label;
        }
    }
    return out;
}

std::vector<std::string> codesOf(const GenControlPtr& dropdown) {
    std::vector<std::string> out;
    // A missing control or one without items gives an empty list, which makes the comparison in
    // the test fail instead of crashing it.
    if (!dropdown || !dropdown->dropdownItems) return out;
    // The items sit in a map, so the codes come out sorted, with the empty choice first.
    for (const auto& [code, label] : *dropdown->dropdownItems) {
        EXPECT_EQ(label, code) << "a code is shown as itself";
        out.push_back(code);
    }
    return out;
}

// Documents with three levels: 1 "Region", 2 "City" under the region, 3 not defined.
class FieldAnalyticsTest : public test::FolderTest {
protected:
    void SetUp() override {
        test::FolderTest::SetUp();
        // The flag on the second level ties its codes to the region chosen above it; the first
        // level has nothing above it.
        addLevel("D", "1", "Region", false);
        addLevel("D", "2", "City", true);
        for (const char* region : {"EU", "US"}) addCode("D", "1", region);
        addCode("D", "2", "BRU", "EU");
        addCode("D", "2", "PAR", "EU");
        addCode("D", "2", "NYC", "US");
        // The third level has codes but no record that names it, which is the case where its label
        // must be made up from its number.
        addCode("D", "3", "Q1");
        addCode("D", "3", "Q2");
        setLevels("DOC_ANA", 3);
    }
    void TearDown() override {
        // The cached records outlive the folder, so they are dropped to keep these levels and
        // codes out of the next test.
        BaseLDAO::clearCache();
        test::FolderTest::TearDown();
    }

    static void addLevel(const std::string& entity, const std::string& level, const std::string& name, bool isChild) {
        AnalyticsStructure s = must(AnalyticsStructureLDAO::create());
        s.entity = entity;
        s.level = level;
        s.names.front() = name;
        s.isChildOfPreviousLevel = isChild;
        std::vector<AnalyticsStructure> one{s};
        ASSERT_EQ(AnalyticsStructureLDAO::justSaveAllSync(one), "");
    }
    static void addCode(const std::string& entity, const std::string& level, const std::string& id,
                        const std::string& parent = "") {
        Analytics a = must(AnalyticsLDAO::create());
        a.entity = entity;
        a.level = level;
        a.analyticsId = id;
        a.parentId = parent;
        // The name differs from the code on purpose: a drop-down that showed names would give
        // "Name EU" and fail the check in codesOf.
        a.names = {"Name " + id};
        ASSERT_EQ(AnalyticsLDAO::save(a), "") << id;
    }
    static void setLevels(const std::string& countKey, int64_t levels) {
        setSetting("COUNT_" + countKey, DynValue(levels));
        // The counts are cached, so without this a test that changes the number of levels would go
        // on with the old one.
        Count::clearCache();
    }
    static GenControls built(const std::string& entity, std::vector<std::string> codes,
                             FieldAnalytics::ControlsArgs args = {}) {
        // The controls are appended to a list handed in by the caller, so each build starts from
        // an empty one.
        GenControls controls;
        FieldAnalytics::controls(controls, entity, std::move(codes), args);
        return controls;
    }
};

TEST_F(FieldAnalyticsTest, LevelsPairUpInRowsOnAWideScreenButNeverInAStickOrANarrowRowOfOne) {
    struct Case {
        const char* what;
        int64_t levels;
        bool narrow;
        FieldAnalytics::ControlsArgs args;
        const char* shape;
    };
    // On a wide screen levels go two by two, and one left over takes the full width without
    // markers. A stick puts them all below each other, as does a narrow screen unless more than
    // one a row is asked for. A limit of 0 acts like 1, and a single level never gets markers.
    const std::vector<Case> cases = {
        {"no level", 0, false, {}, ""},
        {"one level", 1, false, {}, "L0=100"},
        {"two levels", 2, false, {}, "( L0=50 L1=50 )"},
        {"three levels", 3, false, {}, "( L0=50 L1=50 ) L2=100"},
        {"four levels", 4, false, {}, "( L0=50 L1=50 ) ( L2=50 L3=50 )"},
        {"three levels in a stick", 3, false, {.inStick = true}, "L0=100 L1=100 L2=100"},
        {"three levels narrow", 3, true, {}, "L0=100 L1=100 L2=100"},
        {"three levels narrow, three a row", 3, true, {.maxCountByRowNarrow = 3}, "( L0=33 L1=33 L2=33 )"},
        {"one level narrow, two a row", 1, true, {.maxCountByRowNarrow = 2}, "L0=100"},
        {"three levels narrow, none a row", 3, true, {.maxCountByRowNarrow = 0}, "L0=100 L1=100 L2=100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setLevels("DOC_ANA", c.levels);
        ScreenOf screen(c.narrow ? 400 : 1200, 800);
        // Two codes are passed whatever the number of levels, which shows that the setting and not
        // the record decides how many drop-downs appear.
        const GenControls controls = built("D", {"EU", "BRU"}, c.args);
        EXPECT_EQ(shapeOf(controls), c.shape);
        // A closing marker carries the number of the marker it closes.
        for (size_t i = 0; i < controls.size(); ++i) {
            const std::string& name = controls[i]->fieldName;
            if (name.rfind("beginRow_", 0) != 0) continue;
            const auto close =
                std::find_if(controls.begin() + static_cast<std::ptrdiff_t>(i), controls.end(),
                             [](const GenControlPtr& x) { return x->fieldName.rfind("finishRow_", 0) == 0; });
            ASSERT_NE(close, controls.end());
            // The prefixes "finishRow_" and "beginRow_" have 10 and 9 characters; what remains of
            // both names is the row's number, which must agree.
            EXPECT_EQ((*close)->fieldName.substr(10), name.substr(9));
        }
    }
}

TEST_F(FieldAnalyticsTest, WithoutARegisteredWindowTheScreenIsWide) {
    setScreenMetricsSource({});
    EXPECT_FALSE(isNarrowScreen());
    EXPECT_EQ(shapeOf(built("D", {})), "( L0=50 L1=50 ) L2=100");
    {
        // The window lives in a block of its own, so that its destructor has run before the last
        // check and the screen counts as wide again.
        ScreenOf phone(800, 599);
        EXPECT_TRUE(isNarrowScreen());
    }
    EXPECT_FALSE(isNarrowScreen());
}

TEST_F(FieldAnalyticsTest, EachLevelShowsItsNameItsCodesAndTheRecordsCode) {
    ScreenOf screen(1200, 800);
    const GenControls controls = built("D", {"EU", "PAR"}, {.inStick = true});
    ASSERT_EQ(controls.size(), 3u);
    // Levels count from one and field indexes from zero, so the unnamed level at index 2 is
    // labelled "Analytics 3".
    const std::vector<std::string> labels = {"Region", "City", "Analytics 3"};
    const std::vector<std::string> values = {"EU", "PAR", ""};
    // The cities are those of the record's region: with "EU" chosen, "NYC" is not offered. An
    // empty choice comes first, and the record has no code for the third level, which therefore
    // starts empty.
    const std::vector<std::vector<std::string>> codes = {{"", "EU", "US"}, {"", "BRU", "PAR"}, {"", "Q1", "Q2"}};
    for (size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const GenControl& c = *controls[k];
        EXPECT_EQ(c.fieldName, "@analyticsIds[" + std::to_string(k));
        EXPECT_EQ(c.controlType, GenControlType::dropdown);
        EXPECT_EQ(c.label, labels[k]);
        EXPECT_EQ(c.value, GenValue(values[k]));
        EXPECT_EQ(c.initialValue, GenValue(values[k]));
        EXPECT_EQ(codesOf(controls[k]), codes[k]);
        EXPECT_EQ(c.dropdownDisplayList, GenDropdownDisplay::code);
        EXPECT_EQ(c.dropdownDisplayControl, GenDropdownDisplay::code);
        EXPECT_TRUE(c.validate);
    }

    // More codes than levels: the extra ones are not shown; a prefix goes before every name.
    const GenControls prefixed = built("D", {"US", "NYC", "Q2", "extra"}, {.inStick = true, .prefix = "-"});
    ASSERT_EQ(prefixed.size(), 3u);
    EXPECT_EQ(prefixed[0]->fieldName, "-@analyticsIds[0");
    EXPECT_EQ(codesOf(prefixed[1]), (std::vector<std::string>{"", "NYC"}));
    // Reading needs the same prefix as building. With "-" the three codes are found and "extra" is
    // gone, while the read without a prefix below finds nothing.
    EXPECT_EQ(FieldAnalytics::get(prefixed, {.prefix = "-"}), "US/NYC/Q2");
    EXPECT_EQ(FieldAnalytics::getList(prefixed), std::vector<std::string>{});
}

TEST_F(FieldAnalyticsTest, EachEntityTakesItsOwnCount) {
    setLevels("ART_ANA", 1);
    setLevels("CUST_ANA", 2);
    setLevels("DOC_ANA", 3);
    setLevels("LINE_ANA", 4);
    // An entity takes its count from its own setting, even when it has no codes stored. An unknown
    // or empty entity has no levels and so gets no controls.
    const std::map<std::string, int64_t> expected = {{"A", 1}, {"C", 2}, {"D", 3}, {"L", 4}, {"X", 0}, {"", 0}};
    for (const auto& [entity, levels] : expected) {
        EXPECT_EQ(FieldAnalytics::levelCount(entity), levels) << entity;
        const GenControls controls = built(entity, {}, {.inStick = true});
        EXPECT_EQ(static_cast<int64_t>(controls.size()), levels) << entity;
    }
}

TEST_F(FieldAnalyticsTest, ANewCodeAtALevelRefreshesTheChildLevelBelowIt) {
    struct Case {
        const char* what;
        std::string prefix;
        std::string region;  // chosen at level 1
        std::string city;    // held at level 2 before
        std::vector<std::string> cities;
        std::string cityAfter;
    };
    const std::vector<Case> cases = {
        {"another region drops a city it lacks", "", "US", "PAR", {"", "NYC"}, ""},
        {"the same region keeps the city", "", "EU", "BRU", {"", "BRU", "PAR"}, "BRU"},
        {"no region offers every city", "", "", "NYC", {"", "BRU", "NYC", "PAR"}, "NYC"},
        {"an empty city stays empty", "", "US", "", {"", "NYC"}, ""},
        {"with a prefix", "+", "US", "BRU", {"", "NYC"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const GenControls controls = built("D", {"EU", c.city, "Q1"}, {.inStick = true, .prefix = c.prefix});
        ASSERT_EQ(controls.size(), 3u);
        // Setting the value does not touch the next level by itself; it is the validate call below
        // that reads the new region and refreshes the cities.
        Field::stringSet(controls, c.region, c.prefix + "@analyticsIds[0");
        EXPECT_EQ(answerOf(controls[0]->validate(controls, PageRef())), "");
        // With "US" chosen while "PAR" is held, the list becomes the empty choice and "NYC", and
        // "PAR" is cleared because it is no longer offered. With "BRU" held under "EU" the list is
        // rebuilt but the city stays.
        EXPECT_EQ(codesOf(controls[1]), c.cities);
        EXPECT_EQ(controls[1]->value, GenValue(c.cityAfter));
        EXPECT_EQ(controls[1]->initialValue, GenValue(c.cityAfter));
        // Level 3 is not a child: untouched.
        EXPECT_EQ(codesOf(controls[2]), (std::vector<std::string>{"", "Q1", "Q2"}));
        EXPECT_EQ(controls[2]->value, GenValue("Q1"));
    }

    // Only the next level, and only when it is a child; the last level has no next one.
    const GenControls controls = built("D", {"EU", "BRU", "Q1"});
    const GenControlPtr city = Field::getControl(controls, "@analyticsIds[1");
    const GenControlPtr quarter = Field::getControl(controls, "@analyticsIds[2");
    // The list is cut down to one code as a marker: a refresh of this level would bring "Q2" back,
    // so finding "Q1" alone proves that it was left alone.
    quarter->dropdownItems = std::map<std::string, std::string>{{"Q1", "Q1"}};
    city->value = std::string("PAR");
    EXPECT_EQ(answerOf(city->validate(controls, PageRef())), "");
    EXPECT_EQ(answerOf(quarter->validate(controls, PageRef())), "");
    EXPECT_EQ(codesOf(quarter), std::vector<std::string>{"Q1"});
    EXPECT_EQ(quarter->value, GenValue("Q1"));
}

TEST_F(FieldAnalyticsTest, UnreadableCodesShowTheirFailureAndKeepTheRecordsCode) {
    int64_t paris = 0;
    // The id is looked up because the damage below is done directly in the store, where the record
    // is addressed by id and not by code.
    for (const Analytics& a : must(AnalyticsLDAO::getList("D", "2")))
        if (a.analyticsId == "PAR") paris = a.id;
    ASSERT_NE(paris, 0);
    // The stored code made unreadable: a column of the wrong kind, or bytes no record has.
    if (onObjectDb())
        ThreadObjectDb::get().putRawForTest("Analytics", paris, "not a record");
    else
        ASSERT_EQ(SqliteService::tryExecuteSqlSync("UPDATE [Analytics] SET [isHiddenInPos] = ? WHERE [id] = ?",
                                                   {DynValue("many"), paris}),
                  "");
    const GenControls controls = built("D", {"EU", "PAR", "Q1"}, {.inStick = true});
    ASSERT_EQ(controls.size(), 3u);
    // The failure stays within its own level: the regions are read separately and must still be
    // complete.
    EXPECT_EQ(codesOf(controls[0]), (std::vector<std::string>{"", "EU", "US"}));
    ASSERT_TRUE(controls[1]->dropdownItems);
    ASSERT_EQ(controls[1]->dropdownItems->size(), 1u);
    EXPECT_EQ(controls[1]->dropdownItems->begin()->first, "ERROR");
    // The value must survive although the list can't show it, or saving the form afterwards would
    // wipe the record's code.
    EXPECT_EQ(controls[1]->value, GenValue("PAR"));
    EXPECT_NE(logText().find("analytics D level 2 : "), std::string::npos);

    // The refresh answers the failure and leaves the next level as it was.
    controls[1]->dropdownItems = std::map<std::string, std::string>{{"", ""}, {"PAR", "PAR"}};
    const std::string answer = answerOf(controls[0]->validate(controls, PageRef()));
    EXPECT_NE(answer.find("analytics D level 2 : "), std::string::npos) << answer;
    EXPECT_EQ(controls[1]->value, GenValue("PAR"));
    EXPECT_EQ(codesOf(controls[1]), (std::vector<std::string>{"", "PAR"}));
}

TEST(FieldAnalyticsReadTest, TheCodesAreReadInLevelOrderUpToTheFirstMissingLevel) {
    // Makes a drop-down whose only code is also its value, under the field name a real level would
    // have.
    auto level = [](const std::string& name, const std::string& code) {
        return Field::dropdownCodeControl(code, name, {{code, code}}, "");
    };
    const GenControls three = {level("@analyticsIds[0", "A1"), level("@analyticsIds[1", "B2"),
                               level("@analyticsIds[2", "C3")};
    const GenControls none;
    // Index 1 is missing here, so reading in order ends after "A1", although index 2 exists and
    // can still be asked for directly.
    const GenControls gap = {level("@analyticsIds[0", "A1"), level("@analyticsIds[2", "C3")};
    const GenControls otherField = {level("@analyticsIds[0", "A1"), level("@itemAnalytics[0", "X9"),
                                    level("@itemAnalytics[1", "Y8")};
    struct Case {
        const char* what;
        // A reference, so the lists above have to outlive the table of cases.
        const GenControls& controls;
        FieldAnalytics::GetArgs args;
        std::string text;
    };
    // Without an index the codes are joined with "/" from index 0 on; with one, just that level is
    // read. A missing index, another prefix or an empty list gives an empty text and no error.
    const std::vector<Case> cases = {
        {"all levels", three, {}, "A1/B2/C3"},
        {"no level", none, {}, ""},
        {"one index", three, {.index = 1}, "B2"},
        {"an absent index", three, {.index = 5}, ""},
        {"a gap stops the chain", gap, {}, "A1"},
        {"the index after the gap", gap, {.index = 2}, "C3"},
        {"another field name", otherField, {.fieldName = "itemAnalytics"}, "X9/Y8"},
        {"a prefix nobody has", three, {.prefix = "-"}, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(FieldAnalytics::get(c.controls, c.args), c.text) << c.what;

    EXPECT_EQ(FieldAnalytics::getList(three), (std::vector<std::string>{"A1", "B2", "C3"}));
    EXPECT_EQ(FieldAnalytics::getList(gap), std::vector<std::string>{"A1"});
    EXPECT_EQ(FieldAnalytics::getList({}), std::vector<std::string>{});
    // Nine levels at most.
    GenControls ten;
    // The indexes run from 0 to 9 without a gap, so it is the limit that ends the reading and not
    // a missing level.
    for (int i = 0; i < 10; ++i) ten.push_back(level("@analyticsIds[" + std::to_string(i), std::to_string(i)));
    EXPECT_EQ(FieldAnalytics::getList(ten).size(), 9u);
}

}  // namespace field_analytics_test
}  // namespace neska
