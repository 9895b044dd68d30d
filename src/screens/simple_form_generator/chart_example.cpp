/*
 * Builds form controls filled with fixed sample data: line charts, pies and progress bars. Most of
 * the charts fill a record from chart_data.h, which a shared helper turns into its map form and
 * wraps in a control; one writes the map directly. The functions share nothing but the colour
 * constants and the two helpers, so they can be called in any order and as often as needed.
 */
#include "screens/simple_form_generator/chart_example.h"

#include <nlohmann/json.hpp>

#include "screens/simple_form_generator/chart_data.h"
#include "screens/simple_form_generator/chart_map.h"

namespace neska {

namespace {

// The colours are ARGB with alpha FF, fully opaque. The first five have the same values as
// LineChartData::defaultColors, but are separate constants, so a change there does not reach the
// samples.
constexpr ArgbColor kChartExampleBlue = 0xFF2196F3;
constexpr ArgbColor kChartExampleRed = 0xFFF44336;
constexpr ArgbColor kChartExampleGreen = 0xFF4CAF50;
constexpr ArgbColor kChartExampleOrange = 0xFFFF9800;
constexpr ArgbColor kChartExamplePurple = 0xFF9C27B0;
constexpr ArgbColor kChartExampleTeal = 0xFF009688;
constexpr ArgbColor kChartExampleAmber = 0xFFFFC107;
constexpr ArgbColor kChartExampleIndigo = 0xFF3F51B5;
constexpr ArgbColor kChartExampleDeepOrange = 0xFFFF5722;
constexpr ArgbColor kChartExampleGrey = 0xFF9E9E9E;

// toMap is virtual, so one helper serves line and pie records and the right "type" is written by
// the record itself. ChartMap::make keeps the map alone: unlike chartValueOf, the record does not
// travel with it, and `data` may be a local of the caller.
GenControlPtr chartExampleOf(const char* fieldName, const BaseChartData& data, const char* label) {
    return GenControl::chart(fieldName, ChartMap::make(data.toMap()), label);
}

// Width and alignment are not set, so pies from here have no width of their own and stay centred.
PieChartData chartExamplePie(std::vector<PieChartSegment> segments, std::string legendPosition, double hole,
                             double height) {
    PieChartData d;
    d.pieData = std::move(segments);
    d.showLegend = true;
    d.legendPosition = std::move(legendPosition);
    d.showValuesInLegend = true;
    d.showPercentages = true;
    d.donutHoleRadius = hole;
    d.height = height;
    return d;
}

}  // namespace

GenControlPtr ChartExample::lineChartExample() {
    LineChartData d;
    d.xLabels = {"Jan", "Feb", "Mar", "Apr", "May"};
    // Four rows of five: a row has one value per label, and row i goes with title i and colour i,
    // so the lists must grow together. The largest value is 45, which ChartRules::yAxis splits
    // over 6 divisions into steps of 7.5.
    d.yValues = {{1, 0, 0, 0, 0}, {3, 0, 0, 0, 0}, {1, 33, 45, 3, 1}, {8, 31, 3, 34, 22}};
    d.titles = {"Sales", "Revenue", "Target", "Forecast"};
    d.colors = {kChartExampleBlue, kChartExampleRed, kChartExampleGreen, kChartExamplePurple};
    // Several settings here repeat the record's defaults. Being written out, they hold the sample
    // steady if a default changes.
    d.useStraightLines = true;
    d.showHorizontalLines = true;
    d.showVerticalLines = true;
    d.xLabelInterval = 1;
    d.yAxisDivisions = 6;
    d.fillArea = true;
    d.showLegend = true;
    d.legendPosition = "bottom";
    d.height = 500;
    d.width = 600;
    d.alignment = "center";
    return chartExampleOf("lineChart", d, "Sales & Revenue");
}

GenControlPtr ChartExample::rightAlignedChartExample() {
    LineChartData d;
    d.xLabels = {"Q1", "Q2", "Q3", "Q4"};
    d.yValues = {{10, 25, 38, 42}, {15, 30, 40, 45}};
    d.titles = {"Actual", "Forecast"};
    d.colors = {kChartExamplePurple, kChartExampleOrange};
    d.useStraightLines = true;
    d.showHorizontalLines = true;
    d.showVerticalLines = true;
    d.xLabelInterval = 1;
    d.yAxisDivisions = 6;
    d.fillArea = true;
    // With the legend off the titles are still stored and written to the map.
    d.showLegend = false;
    d.height = 200;
    d.width = 400;
    d.alignment = "right";
    return chartExampleOf("rightAlignedChart", d, "Performance by Quarter");
}

GenControlPtr ChartExample::lineChartExample2() {
    // The JSON library makes an object of a braced list when all its entries are pairs that begin
    // with a text, and an array otherwise. The outer list therefore becomes the map, and the lists
    // of labels, numbers and colours become arrays. Keys left out, such as "width" and
    // "legendPosition", take their defaults when LineChartData::fromMap reads the map.
    nlohmann::ordered_json map = {
        {"type", "line"},
        {"xLabels", {"Jan", "11Feb11", "Mar", "Apr", "May1", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"}},
        {"yValues",
         {{10, 15, 25, 35, 55, 75, 82, 70, 60, 50, 40, 30},
          {12, 18, 30, 42, 60, 80, 85, 75, 62, 48, 35, 25},
          {8, 12, 20, 28, 45, 65, 70, 60, 50, 40, 30, 22}}},
        {"titles", {"Current Year", "Previous Year", "Target"}},
        {"colors", {chartColorText(kChartExampleBlue), chartColorText(kChartExampleRed), chartColorText(kChartExampleGreen)}},
        {"height", 350},
        {"alignment", "center"},
        {"showHorizontalLines", true},
        {"showVerticalLines", false},
        {"useStraightLines", false},
        {"fillArea", true},
        {"xLabelInterval", 2},
        {"yAxisDivisions", 7},
        {"showLegend", false},
    };
    return GenControl::chart("advancedLineChart", ChartMap::make(std::move(map)), "Annual Performance Comparison");
}

GenControlPtr ChartExample::basicPieChartExample() {
    // A hole of 0 makes this a full pie. The shares add up to 1 here, though pieTotal sums
    // whatever values it is given, so they need not.
    return chartExampleOf("basicPieChart",
                          chartExamplePie({{"January", 0.1, kChartExampleBlue},
                                           {"February", 0.5, kChartExampleRed},
                                           {"March", 0.3, kChartExampleGreen},
                                           {"April", 0.1, kChartExampleOrange}},
                                          "bottom", 0, 250),
                          "Monthly Distribution with Legend");
}

GenControlPtr ChartExample::complexPieChartExample() {
    return chartExampleOf("complexPieChart",
                          chartExamplePie({{"Product A", 0.35, kChartExampleIndigo},
                                           {"Product B", 0.25, kChartExampleTeal},
                                           {"Product C", 0.2, kChartExampleAmber},
                                           {"Product D", 0.15, kChartExampleDeepOrange},
                                           {"Others", 0.05, kChartExampleGrey}},
                                          "right", 40, 350),
                          "Product Revenue Distribution");
}

GenControlPtr ChartExample::donutChartExample() {
    // With a height of 300 and a hole of 80, ChartRules::pieRadii leaves 150 - 80 = 70 for the
    // ring, less kPieMargin.
    return chartExampleOf("donutChart",
                          chartExamplePie({{"Mobile", 0.45, kChartExampleBlue}, {"Desktop", 0.35, kChartExampleRed}, {"Tablet", 0.2, kChartExampleGreen}},
                                          "left", 80, 300),
                          "Web Traffic by Device");
}

GenControlPtr ChartExample::progressBarSmallExample() {
    // Designated initialisers must name the members in the order the struct declares them; those
    // not named keep their defaults.
    return GenControl::progressBar("taskProgress", "Task Completion", {.initialValue = 90, .widthPercentage = 50});
}

GenControlPtr ChartExample::progressBarWithCustomColorsExample() {
    TextStyle style;
    style.color = kChartExampleRed;
    style.fontSize = 14;
    style.fontWeight = 700;
    return GenControl::progressBar("downloadProgress", "Download Progress",
                                   {.backColor = 0xFFEEEEEE, .initialValue = 25, .textStyle = style});
}

}  // namespace neska
