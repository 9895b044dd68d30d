/*
 * Checks how chart maps turn into typed pie and line records and how those records turn back into
 * maps. Most tests hand an ordered JSON map to ChartDataFactory::fromMap and read the Result in
 * two steps: ok() says whether the map was accepted, and the pointer inside says which record came
 * out, null meaning that the map describes no known chart. asPie and asLine fold both steps into
 * one pointer. Two filled sample records feed the tests of writing, reading back and record
 * values, and the closing test sends ready-made form controls through the same reader.
 */
#include "screens/simple_form_generator/chart_data.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "screens/simple_form_generator/chart_example.h"
#include "screens/simple_form_generator/chart_map.h"
#include "screens/simple_form_generator/gen_control.h"
#include "support/comma_locale.h"

namespace neska::chart_data_test {
namespace {

using Json = nlohmann::ordered_json;

// Alpha is the top byte, so 0xFF means opaque. The tables below use the same numbers in decimal:
// 0xFF2196F3 is 4280391411 and 0xFFF44336 is 4294198070.
constexpr ArgbColor kBlue = 0xFF2196F3;
constexpr ArgbColor kRed = 0xFFF44336;
constexpr ArgbColor kGreen = 0xFF4CAF50;

// Null covers three outcomes: a failed Result, an accepted map without data, and a record of
// another type. ok() is asked first so that value() is not called on a failure. The pointer
// borrows from the Result, which must therefore stay alive as a named variable while the pointer
// is used.
const PieChartData* asPie(const Result<ChartDataPtr>& r) {
    return r.ok() ? dynamic_cast<const PieChartData*>(r.value().get()) : nullptr;
}
// Works as asPie does, with the same borrowing rule. When asPie and asLine both give null, ok() is
// still needed to tell a refused map from one without data.
const LineChartData* asLine(const Result<ChartDataPtr>& r) {
    return r.ok() ? dynamic_cast<const LineChartData*>(r.value().get()) : nullptr;
}

TEST(ChartData, APieAloneReadsWithItsDefaults) {
    const Result<ChartDataPtr> r = ChartDataFactory::fromMap(Json{{"type", "pie"}});
    const PieChartData* pie = asPie(r);
    // This has to be an ASSERT, because the lines after it dereference the pointer. The error text
    // is streamed only when the check fails.
    ASSERT_NE(pie, nullptr) << r.error();
    EXPECT_TRUE(pie->pieData.empty());
    EXPECT_FALSE(pie->showLegend);
    EXPECT_EQ(pie->legendPosition, "bottom");
    EXPECT_FALSE(pie->showValuesInLegend);
    EXPECT_TRUE(pie->showPercentages);
    EXPECT_EQ(pie->donutHoleRadius, 40);
    EXPECT_EQ(pie->height, 300);
    // No width is a state of its own, kept apart from a width of 0.
    EXPECT_EQ(pie->width, std::nullopt);
    EXPECT_EQ(pie->alignment, "center");
}

TEST(ChartData, ALineWithOneSeriesReadsWithItsDefaults) {
    // The series mixes an integer and a real on purpose; both must arrive as doubles.
    const Result<ChartDataPtr> r = ChartDataFactory::fromMap(Json::parse(R"({"type": "line", "yValues": [[1, 2.5]]})"));
    const LineChartData* line = asLine(r);
    ASSERT_NE(line, nullptr) << r.error();
    EXPECT_EQ(line->yValues, (std::vector<std::vector<double>>{{1.0, 2.5}}));
    EXPECT_TRUE(line->xLabels.empty());
    EXPECT_TRUE(line->titles.empty());
    // The default list keeps its five colours although there is one series: it is not cut to the
    // number of series.
    EXPECT_EQ(line->colors, (std::vector<ArgbColor>{kBlue, kRed, kGreen, 0xFFFF9800, 0xFF9C27B0}));
    EXPECT_TRUE(line->useStraightLines);
    EXPECT_TRUE(line->showHorizontalLines);
    EXPECT_TRUE(line->showVerticalLines);
    EXPECT_FALSE(line->useDashedGridLines);
    EXPECT_TRUE(line->fillArea);
    EXPECT_EQ(line->yAxisDivisions, 6);
    EXPECT_EQ(line->xLabelInterval, 1);
    EXPECT_FALSE(line->showLegend);
    EXPECT_EQ(line->legendPosition, "bottom");
    EXPECT_EQ(line->height, 300);
    EXPECT_EQ(line->width, std::nullopt);
    EXPECT_EQ(line->alignment, "center");
}

// An unknown type is an accepted map with a null record, not an error. Errors are for maps whose
// type is known but whose other values are of the wrong kind.
TEST(ChartData, TheTypeChoosesTheRecordAndAnyOtherGivesNoData) {
    struct Case {
        Json map;
        const char* kind;  // "pie", "line" or "" for no data
    };
    // The type is compared exactly, so "Pie" and "LINE" find nothing. A type that is a number,
    // null or missing counts as unknown too, and so does a map that is no object at all. The last
    // row needs Json::array, which forces a list where braces alone could be taken for an object.
    const std::vector<Case> cases = {
        {{{"type", "pie"}}, "pie"},
        {{{"type", "line"}}, "line"},
        {{{"type", "Pie"}}, ""},
        {{{"type", "LINE"}}, ""},
        {{{"type", "bar"}}, ""},
        {{{"type", 5}}, ""},
        {{{"type", nullptr}}, ""},
        {{{"pieData", Json::array()}}, ""},
        {Json::array({"type", "pie"}), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.map.dump());
        const Result<ChartDataPtr> r = ChartDataFactory::fromMap(c.map);
        // Stops before value() is used below; a refusal here would mean that an unknown type was
        // treated as an error.
        ASSERT_TRUE(r.ok()) << r.error();
        EXPECT_EQ(asPie(r) != nullptr, std::string(c.kind) == "pie");
        EXPECT_EQ(asLine(r) != nullptr, std::string(c.kind) == "line");
        // Both helpers also give null for a record of some third type, so the pointer itself is
        // checked here.
        if (std::string(c.kind).empty()) EXPECT_EQ(r.value(), nullptr);
    }
}

// Runs one table through two routes, the colour reader itself and a segment that carries the
// colour, so the two cannot drift apart. A null colour is left out of the table because a segment
// takes it as no colour, which would break the rule that ties acceptance to a readable colour.
TEST(ChartData, ColoursAreReadAsArgbNumbersOrTheirTexts) {
    struct Case {
        Json value;
        std::optional<ArgbColor> color;
    };
    // Texts may be decimal or hexadecimal with either case of the prefix, with a plus sign or
    // spaces around them. For numbers the kind matters as well as the value: 4294198070.0 equals
    // kRed but is a real and gives no colour. In 0x1FFF44336 the leading 1 lies above bit 31 and
    // is dropped, which leaves 0xFFF44336.
    const std::vector<Case> cases = {
        {4294198070u, kRed},
        {"4294198070", kRed},
        {4280391411u, kBlue},
        {"0xFFF44336", kRed},
        {"0Xff2196f3", kBlue},
        {" 4294198070 ", kRed},
        {"+4294198070", kRed},
        {0x802196F3, 0x802196F3},
        // Only the low 32 bits count, as a negative number's two's complement.
        {-1, 0xFFFFFFFF},
        {0x1FFF44336LL, kRed},
        {"red", std::nullopt},
        {"", std::nullopt},
        {"0x", std::nullopt},
        {"12.5", std::nullopt},
        {4294198070.0, std::nullopt},
        {true, std::nullopt},
        {Json::array(), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.dump());
        EXPECT_EQ(chartColorFromValue(c.value), c.color);
        const Result<PieChartSegment> s = PieChartSegment::fromMap(Json{{"name", "a"}, {"value", 1}, {"color", c.value}});
        // An unreadable colour refuses the whole segment; it does not quietly become a segment
        // without colour.
        EXPECT_EQ(s.ok(), c.color.has_value()) << s.error();
        if (s.ok()) EXPECT_EQ(s.value().color, c.color);
    }
    // Colours are written in decimal without a prefix, one of the forms the table above shows
    // being read.
    EXPECT_EQ(chartColorText(kRed), "4294198070");
}

// A null must leave the default in place, not refuse the map or clear the field. The two maps name
// each key the writers produce apart from the type, so a new key with a default belongs here as
// well.
TEST(ChartData, NullCountsAsAbsentWhereAKeyHasADefault) {
    const Json pieMap = Json::parse(R"({"type": "pie", "pieData": null, "showLegend": null, "legendPosition": null,
        "showValuesInLegend": null, "showPercentages": null, "donutHoleRadius": null, "height": null, "width": null,
        "alignment": null})");
    const Result<ChartDataPtr> pie = ChartDataFactory::fromMap(pieMap);
    ASSERT_NE(asPie(pie), nullptr) << pie.error();
    // Comparing with a default-constructed record ties the reader's defaults to the record's own,
    // without repeating the values.
    EXPECT_TRUE(*asPie(pie) == PieChartData());

    // The lists matter most here: a null "colors" must bring back the five default colours, not an
    // empty list.
    const Json lineMap = Json::parse(R"({"type": "line", "xLabels": null, "yValues": null, "titles": null,
        "colors": null, "useStraightLines": null, "showHorizontalLines": null, "showVerticalLines": null,
        "xLabelInterval": null, "useDashedGridLines": null, "yAxisDivisions": null, "fillArea": null,
        "showLegend": null, "legendPosition": null, "showValuesInLegend": null, "height": null, "width": null,
        "alignment": null})");
    const Result<ChartDataPtr> line = ChartDataFactory::fromMap(lineMap);
    ASSERT_NE(asLine(line), nullptr) << line.error();
    EXPECT_TRUE(*asLine(line) == LineChartData());
}

// Whole numbers parse as JSON integers, so a reader that took reals alone would refuse a height of
// 250.
TEST(ChartData, NumbersMayBeIntegersOrReals) {
    const Json map = Json::parse(R"({"type": "pie", "height": 250, "width": 400.5, "donutHoleRadius": 0,
        "pieData": [{"name": "A", "value": 3}, {"name": "B", "value": 0.5}]})");
    const Result<ChartDataPtr> r = ChartDataFactory::fromMap(map);
    const PieChartData* pie = asPie(r);
    ASSERT_NE(pie, nullptr) << r.error();
    EXPECT_EQ(pie->height, 250.0);
    EXPECT_EQ(pie->width, 400.5);
    // A given 0 is a value and must not be replaced by the default of 40.
    EXPECT_EQ(pie->donutHoleRadius, 0.0);
    ASSERT_EQ(pie->pieData.size(), 2u);
    EXPECT_EQ(pie->pieData[0].value, 3.0);
    // A segment may omit its colour and is still accepted, unlike one without a name or a value.
    EXPECT_EQ(pie->pieData[0].color, std::nullopt);
    EXPECT_EQ(pie->pieData[1].value, 0.5);
}

// A map with a value of the wrong kind, or a segment without name or value, is refused with the
// key in the reason: never a chart drawn from half the map, never an exception.
TEST(ChartData, AMapWithAWrongKindIsRefusedWithTheKey) {
    // The key is a piece of text the error must contain, not the whole message, so the wording may
    // change as long as the key stays in it.
    struct Case {
        const char* json;
        const char* key;
    };
    // A null name or value is refused because those two have no default to fall back on. Integer
    // fields go by kind, so an interval of 1.0 fails although it is whole, and 99999999999 fails
    // because it is beyond 2147483647, the largest 32-bit integer, and must not be cut down. A
    // segment that is no object has no key to name, so its error must contain "segment" instead.
    const std::vector<Case> cases = {
        {R"({"type": "pie", "pieData": [{"value": 1}]})", "name"},
        {R"({"type": "pie", "pieData": [{"name": "A"}]})", "value"},
        {R"({"type": "pie", "pieData": [{"name": null, "value": 1}]})", "name"},
        {R"({"type": "pie", "pieData": [{"name": "A", "value": null}]})", "value"},
        {R"({"type": "pie", "pieData": [{"name": 7, "value": 1}]})", "name"},
        {R"({"type": "pie", "pieData": [{"name": "A", "value": "1"}]})", "value"},
        {R"({"type": "pie", "pieData": [{"name": "A", "value": 1, "color": "red"}]})", "color"},
        {R"({"type": "pie", "pieData": ["A"]})", "segment"},
        {R"({"type": "pie", "pieData": {"name": "A"}})", "pieData"},
        {R"({"type": "pie", "showLegend": "true"})", "showLegend"},
        {R"({"type": "pie", "showPercentages": 1})", "showPercentages"},
        {R"({"type": "pie", "donutHoleRadius": "40"})", "donutHoleRadius"},
        {R"({"type": "pie", "height": "300"})", "height"},
        {R"({"type": "pie", "width": "wide"})", "width"},
        {R"({"type": "pie", "alignment": 1})", "alignment"},
        {R"({"type": "pie", "legendPosition": false})", "legendPosition"},
        {R"({"type": "line", "xLabelInterval": 1.5})", "xLabelInterval"},
        {R"({"type": "line", "xLabelInterval": 1.0})", "xLabelInterval"},
        {R"({"type": "line", "yAxisDivisions": "6"})", "yAxisDivisions"},
        {R"({"type": "line", "yAxisDivisions": 99999999999})", "yAxisDivisions"},
        {R"({"type": "line", "xLabels": ["Jan", 2]})", "xLabels"},
        {R"({"type": "line", "xLabels": "Jan"})", "xLabels"},
        {R"({"type": "line", "yValues": [1, 2]})", "yValues"},
        {R"({"type": "line", "yValues": [["1"]]})", "yValues"},
        {R"({"type": "line", "titles": [null]})", "titles"},
        {R"({"type": "line", "colors": ["blue"]})", "colors"},
        {R"({"type": "line", "colors": "4280391411"})", "colors"},
        {R"({"type": "line", "fillArea": "no"})", "fillArea"},
        {R"({"type": "line", "useStraightLines": 0})", "useStraightLines"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        // Starts out as a success with a null record. If fromMap threw, this value would remain
        // and the ASSERT_FALSE below would fail too. It is declared outside the macro because
        // EXPECT_NO_THROW runs its statement in a block of its own.
        Result<ChartDataPtr> r = ChartDataPtr();
        EXPECT_NO_THROW(r = ChartDataFactory::fromMap(Json::parse(c.json)));
        ASSERT_FALSE(r.ok());
        EXPECT_NE(r.error().find(c.key), std::string::npos) << r.error();
    }
}

// The settings differ from the defaults, apart from the width, which stays unset. A key lost in
// writing or reading would bring its default back and make the comparison fail. The segments cover
// an opaque colour, no colour and a half-transparent one.
PieChartData chartDataTestPie() {
    PieChartData pie;
    pie.pieData = {{"Mobile", 0.45, kBlue}, {"Desktop", 0.35, std::nullopt}, {"Tablet", 0.2, 0x80FF0000}};
    pie.showLegend = true;
    pie.legendPosition = "left";
    pie.showValuesInLegend = true;
    pie.showPercentages = false;
    pie.donutHoleRadius = 80.5;
    pie.height = 320;
    pie.alignment = "right";
    return pie;
}

// Follows the same idea as the pie sample, this time with a width set so that both states of that
// field are covered. The list lengths differ on purpose: three series, two titles and two colours
// must be kept as they are.
LineChartData chartDataTestLine() {
    LineChartData line;
    line.xLabels = {"Q1", "Q2", "Q3"};
    // The rows are uneven and the middle one is empty. It has to survive, since dropping it would
    // move the third series to the second place.
    line.yValues = {{10, 25.5, -3}, {}, {1e-3, 2, 3}};
    line.titles = {"Actual", "Forecast"};
    // The second colour is 0, fully transparent; it must come back as a colour and not be mistaken
    // for a missing one.
    line.colors = {0xFF9C27B0, 0x00000000};
    line.useStraightLines = false;
    line.showHorizontalLines = false;
    line.showVerticalLines = false;
    // An interval of 0 is stored as given. The data layer does not correct it; the chart rules
    // decide what it means.
    line.xLabelInterval = 0;
    line.useDashedGridLines = true;
    line.yAxisDivisions = 7;
    line.fillArea = false;
    line.showLegend = true;
    line.legendPosition = "right";
    line.showValuesInLegend = true;
    line.height = 200;
    line.width = 400;
    line.alignment = "left";
    return line;
}

// Equality of the records is the measure, so a form may change on the way, as colours do when they
// become decimal texts, provided the reader undoes it.
TEST(ChartData, WrittenMapsReadBackToTheSameData) {
    const PieChartData pie = chartDataTestPie();
    const LineChartData line = chartDataTestLine();
    // Straight back, and through the JSON text that plug-ins exchange.
    for (bool throughText : {false, true}) {
        SCOPED_TRACE(throughText);
        Json pieMap = pie.toMap();
        Json lineMap = line.toMap();
        // The text round trip can change the kind of a number, which the in-memory map cannot
        // show. The library writes a whole real as 320.0, so it parses as a real again.
        if (throughText) {
            pieMap = Json::parse(pieMap.dump());
            lineMap = Json::parse(lineMap.dump());
        }
        const Result<ChartDataPtr> p = ChartDataFactory::fromMap(pieMap);
        ASSERT_NE(asPie(p), nullptr) << p.error();
        EXPECT_TRUE(*asPie(p) == pie);
        const Result<ChartDataPtr> l = ChartDataFactory::fromMap(lineMap);
        ASSERT_NE(asLine(l), nullptr) << l.error();
        EXPECT_TRUE(*asLine(l) == line);
    }
    // The defaults too: no width written as null and read back as none.
    const Result<ChartDataPtr> d = ChartDataFactory::fromMap(LineChartData().toMap());
    ASSERT_NE(asLine(d), nullptr);
    EXPECT_TRUE(*asLine(d) == LineChartData());
}

// Key order can be tested because ordered_json keeps the order of insertion; the library's default
// json type would sort the keys by name.
TEST(ChartData, TheWritersWriteEveryKeyInOrderWithColoursAsDecimalTexts) {
    const Json pie = chartDataTestPie().toMap();
    std::vector<std::string> keys;
    for (const auto& [k, v] : pie.items()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"type", "pieData", "showLegend", "legendPosition", "showValuesInLegend",
                                              "showPercentages", "donutHoleRadius", "height", "width", "alignment"}));
    EXPECT_EQ(pie["type"], "pie");
    // Comparing the dumped text checks key order, the number format and the quoting of the colour
    // at once: 0xFF2196F3 appears as the text 4280391411, not as a number.
    EXPECT_EQ(pie["pieData"][0].dump(), R"({"name":"Mobile","value":0.45,"color":"4280391411"})");
    // A segment without colour is written with a null colour.
    EXPECT_EQ(pie["pieData"][1].dump(), R"({"name":"Desktop","value":0.35,"color":null})");
    // An unset width is written as a null under its key; the key is not left out.
    EXPECT_TRUE(pie["width"].is_null());
    // The sample sets the height to 320, and it is still written as a real.
    EXPECT_TRUE(pie["height"].is_number_float());

    const Json line = chartDataTestLine().toMap();
    // The vector is used again, so without this the pie's keys would stand in front of the line's.
    keys.clear();
    for (const auto& [k, v] : line.items()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"type", "xLabels", "yValues", "titles", "colors", "useStraightLines",
                                              "showHorizontalLines", "showVerticalLines", "xLabelInterval",
                                              "useDashedGridLines", "yAxisDivisions", "fillArea", "showLegend",
                                              "legendPosition", "showValuesInLegend", "height", "width", "alignment"}));
    EXPECT_EQ(line["type"], "line");
    // 0xFF9C27B0 is 4288423856 in decimal. The transparent colour becomes a plain "0", without
    // padding.
    EXPECT_EQ(line["colors"].dump(), R"(["4288423856","0"])");
    EXPECT_TRUE(line["yValues"][0][0].is_number_float());
    // The kind is essential here: the reader refuses a real for this key, so an interval written
    // as 1.0 could not be read back.
    EXPECT_TRUE(line["xLabelInterval"].is_number_integer());
    EXPECT_EQ(line["width"], 400.0);
}

// 80.5 is used because it has a fraction. A conversion that followed the locale would write 80,5,
// or stop reading at the point and return 80.
TEST(ChartData, MapsAreWrittenAndReadWithAPointUnderACommaLocale) {
    const test::CommaDecimalLocale comma;
    // Without the comma locale in place the checks below would prove nothing, so an error while
    // setting it up ends the test.
    ASSERT_EQ(comma.error(), "");
    const Json map = chartDataTestPie().toMap();
    EXPECT_NE(map.dump().find("80.5"), std::string::npos);
    const Result<ChartDataPtr> r = ChartDataFactory::fromMap(Json::parse(map.dump()));
    ASSERT_NE(asPie(r), nullptr) << r.error();
    EXPECT_EQ(asPie(r)->donutHoleRadius, 80.5);
}

// A record value carries both the typed record and its map. Its equality is tested against a value
// made from the map alone, which shows that the record beside it plays no part in comparing.
TEST(ChartData, AValueInRecordFormKeepsTheRecordBesideItsMap) {
    auto line = std::make_shared<const LineChartData>(chartDataTestLine());
    const ChartMapPtr value = chartValueOf(line);
    ASSERT_NE(value, nullptr);
    // Comparing shared pointers compares addresses, so this demands the very same record and not
    // an equal copy.
    EXPECT_EQ(value->data, line);
    EXPECT_EQ(value->map, line->toMap());
    // It compares and prints as its map.
    EXPECT_TRUE(GenValue(value) == GenValue(ChartMap::make(line->toMap())));
    EXPECT_EQ(GenValue(value).toText(), line->toMap().dump());
    // Even without a record there is a value to dereference; just its data is null.
    EXPECT_EQ(chartValueOf(nullptr)->data, nullptr);
}

// The sample charts read back to the data the chart examples screen shows.
TEST(ChartData, TheSampleChartsReadBackAsTheirData) {
    // Holds the control's own fields together with what its map must read back to. A width of
    // nullopt means that the sample leaves the width unset.
    struct Case {
        GenControlPtr control;
        const char* fieldName;
        const char* label;
        ChartType type;
        double height;
        std::optional<double> width;
        const char* alignment;
        bool legend;
        const char* legendPosition;
    };
    const std::vector<Case> cases = {
        {ChartExample::lineChartExample(), "lineChart", "Sales & Revenue", ChartType::line, 500, 600, "center", true,
         "bottom"},
        {ChartExample::rightAlignedChartExample(), "rightAlignedChart", "Performance by Quarter", ChartType::line, 200,
         400, "right", false, "bottom"},
        {ChartExample::lineChartExample2(), "advancedLineChart", "Annual Performance Comparison", ChartType::line, 350,
         std::nullopt, "center", false, "bottom"},
        {ChartExample::basicPieChartExample(), "basicPieChart", "Monthly Distribution with Legend", ChartType::pie, 250,
         std::nullopt, "center", true, "bottom"},
        {ChartExample::complexPieChartExample(), "complexPieChart", "Product Revenue Distribution", ChartType::pie, 350,
         std::nullopt, "center", true, "right"},
        {ChartExample::donutChartExample(), "donutChart", "Web Traffic by Device", ChartType::pie, 300, std::nullopt,
         "center", true, "left"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fieldName);
        EXPECT_EQ(c.control->controlType, GenControlType::chart);
        EXPECT_EQ(c.control->fieldName, c.fieldName);
        EXPECT_EQ(c.control->label, c.label);
        // get<ChartMapPtr>() below relies on the value being of this kind, so a mismatch has to
        // end the test here.
        ASSERT_TRUE(c.control->value.is<ChartMapPtr>());
        // Reads the map and not the record that may sit beside it, so that the sample goes through
        // the whole reader.
        const Result<ChartDataPtr> r = ChartDataFactory::fromMap(c.control->value.get<ChartMapPtr>()->map);
        ASSERT_TRUE(r.ok()) << r.error();
        // Being accepted is not enough: a misspelt type would also be ok, but with a null record,
        // and the next line dereferences it.
        ASSERT_NE(r.value(), nullptr);
        // Height, width and alignment are shared by both chart types and are reached through the
        // base. The reference is valid as long as r is.
        const BaseChartData& d = *r.value();
        EXPECT_EQ(asPie(r) != nullptr, c.type == ChartType::pie);
        EXPECT_EQ(d.height, c.height);
        EXPECT_EQ(d.width, c.width);
        EXPECT_EQ(d.alignment, c.alignment);
        // The legend fields are read through the concrete records. In the else branch the record
        // is known to exist and not to be a pie, which leaves the line record.
        if (const PieChartData* pie = asPie(r)) {
            EXPECT_EQ(pie->showLegend, c.legend);
            EXPECT_EQ(pie->legendPosition, c.legendPosition);
            EXPECT_TRUE(pie->showPercentages);
        } else {
            EXPECT_EQ(asLine(r)->showLegend, c.legend);
            EXPECT_EQ(asLine(r)->legendPosition, c.legendPosition);
        }
    }
    // The temporary control lives until the end of this statement, which covers the call that
    // reads its map.
    const Result<ChartDataPtr> advanced =
        ChartDataFactory::fromMap(ChartExample::lineChartExample2()->value.get<ChartMapPtr>()->map);
    const LineChartData* line = asLine(advanced);
    ASSERT_NE(line, nullptr);
    // This sample sets three colours of its own for its three series, so the default list of five
    // must not appear.
    EXPECT_EQ(line->colors, (std::vector<ArgbColor>{kBlue, kRed, kGreen}));
    EXPECT_EQ(line->xLabels.size(), 12u);
    EXPECT_EQ(line->xLabels[1], "11Feb11");
    EXPECT_EQ(line->yValues.size(), 3u);
    EXPECT_EQ(line->xLabelInterval, 2);
    EXPECT_EQ(line->yAxisDivisions, 7);
    EXPECT_FALSE(line->useStraightLines);
    EXPECT_TRUE(line->showHorizontalLines);
    EXPECT_FALSE(line->showVerticalLines);

    const Result<ChartDataPtr> donut =
        ChartDataFactory::fromMap(ChartExample::donutChartExample()->value.get<ChartMapPtr>()->map);
    ASSERT_NE(asPie(donut), nullptr);
    EXPECT_EQ(asPie(donut)->donutHoleRadius, 80);
    // Segments compare by name, value and colour and in order, so swapped slices would fail as
    // well.
    EXPECT_EQ(asPie(donut)->pieData,
              (std::vector<PieChartSegment>{{"Mobile", 0.45, kBlue}, {"Desktop", 0.35, kRed}, {"Tablet", 0.2, kGreen}}));

    // Progress bars hold a plain number as their value, so they are compared directly and do not
    // pass through the chart reader.
    const GenControlPtr small = ChartExample::progressBarSmallExample();
    EXPECT_EQ(small->controlType, GenControlType::progressBar);
    EXPECT_EQ(small->fieldName, "taskProgress");
    EXPECT_EQ(small->label, "Task Completion");
    EXPECT_EQ(small->widthPercentage, 50);
    EXPECT_TRUE(small->value == GenValue(90.0));
    const GenControlPtr custom = ChartExample::progressBarWithCustomColorsExample();
    EXPECT_EQ(custom->fieldName, "downloadProgress");
    EXPECT_EQ(custom->label, "Download Progress");
    EXPECT_EQ(custom->widthPercentage, 100);
    EXPECT_EQ(custom->backColor, 0xFFEEEEEEu);
    // The text style is optional and is dereferenced below, so its presence must be settled first.
    ASSERT_TRUE(custom->textStyle.has_value());
    EXPECT_EQ(custom->textStyle->color, kRed);
    EXPECT_EQ(custom->textStyle->fontSize, 14);
    EXPECT_EQ(custom->textStyle->fontWeight, 700);
    EXPECT_TRUE(custom->value == GenValue(25.0));
}

}  // namespace
}  // namespace neska::chart_data_test
