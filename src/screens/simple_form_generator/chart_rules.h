#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "screens/simple_form_generator/gen_style.h"

namespace neska {

// The drawing rules of the chart control that need no window: axis steps, label spacing, the
// ring of a pie, the texts and the palette. Every rule here is total: no input divides by zero
// or asks for an unbounded number of labels.
namespace ChartRules {

// The texts shown in place of a chart.
inline constexpr const char* kNoChartData = "No chart data provided";
inline constexpr const char* kInvalidChartType = "Invalid chart data type";
inline constexpr const char* kNoPieData = "No data for pie chart";

// Space around the chart box, on every side.
inline constexpr double kBoxPadding = 16;
// Between the outer edge of a pie and the half height of its box.
inline constexpr double kPieMargin = 30;
inline constexpr double kLeftAxisWidth = 42;
inline constexpr double kBottomAxisHeight = 30;
inline constexpr double kLegendSideSpace = 20;
inline constexpr double kLineLegendHeightCut = 100;
inline constexpr int kAnimationMs = 150;
// More divisions than this draw no readable axis: a larger count is cut to it.
inline constexpr int kMaxYAxisDivisions = 100;

inline constexpr ArgbColor kGridColor = 0xFF666666;
inline constexpr ArgbColor kBorderColor = 0xFF37434D;
// The share of opacity of the area below a line.
inline constexpr double kFillOpacity = 0.2;

// Blue, red, green, orange, purple, teal, pink, amber, indigo, lime.
const std::array<ArgbColor, 10>& palette();
// The colour of an item without a colour of its own: entry index modulo 10.
ArgbColor paletteColor(std::size_t index);

// The vertical axis of a line chart: from 0 to maxY in `divisions` steps of `step`.
struct YAxis {
    double maxY = 1;
    double step = 1;
    int divisions = 1;
};
// The largest of 0 and every finite value; the step is that over the divisions. A largest value
// of 0 (or below) gives one step of 1; divisions of 0 or below give one step over the largest
// value; more than kMaxYAxisDivisions are cut to that.
YAxis yAxis(const std::vector<std::vector<double>>& series, int yAxisDivisions);
// The heights of the axis labels: k times the step for k from 0 to the divisions.
std::vector<double> yTicks(const YAxis& axis);
// The label of height v: empty when v / step, rounded, is below 0 or above the divisions; v as
// a whole number when it is one, else with one decimal.
std::string yLabel(double v, const YAxis& axis);

// The spacing of the bottom labels: xLabelInterval when 2 or more, else 1 up to 7 labels and
// the count over 7 rounded up beyond.
int xLabelSpacing(int labelCount, int xLabelInterval);
// Whether label i of n shows: the first, the last, the middle and the quarters always; else
// when i is a multiple of the interval (0 counts as 1, a negative one by its size).
bool shouldShowXLabel(int i, int labelCount, int xLabelInterval);
// The bottom labels as drawn: for every whole x from 0 to n - 1, the label when x is a multiple
// of the spacing and the filter lets it through, else "".
std::vector<std::string> xAxisLabels(const std::vector<std::string>& labels, int xLabelInterval);

// A point of a series in the chart's own units.
struct ChartPoint {
    double x = 0;
    double y = 0;
    bool operator==(const ChartPoint&) const = default;
};
// The points of series i of a line chart: (j, yValues[i][j]); a value that is not finite is left out.
std::vector<ChartPoint> seriesPoints(const std::vector<double>& values);
// The line drawn through the points: the points themselves for straight lines; for curves each
// gap is a cubic through its two ends, bent toward the neighbours by a smoothness of 0.35, cut
// into `samples` straight pieces (so that a filled area follows the same curve as its line).
std::vector<ChartPoint> linePath(const std::vector<ChartPoint>& points, bool straight, int samples = 16);

// The radii of a pie: the empty centre and the ring's thickness outside it. The ring is
// height / 2 - 30 - hole, never below 0 (a hole wider than that leaves a ring of 0); a hole
// below 0 counts as 0.
struct PieRadii {
    double hole = 0;
    double ring = 0;
    double outer() const { return hole + ring; }
};
PieRadii pieRadii(double height, double donutHoleRadius);

// The sum of the values (those below 0 or not finite count as 0).
double pieTotal(const std::vector<double>& values);
// value / total x 100 with one decimal and "%": "35.0%"; "0.0%" when the total is 0.
std::string percentText(double value, double total);
// A value as a real number: 3 gives "3.0", 0.35 gives "0.35".
std::string realText(double value);
// A pie legend entry: the name, then with values " (" + the percentage or the value + ")".
std::string pieLegendText(const std::string& name, double value, double total, bool showValues,
                          bool showPercentages);
// Whether the segments carry their percentage: legend off, or percentages on.
bool pieShowsTitles(bool showLegend, bool showPercentages);

// A size from the data as whole pixels: not finite or below 0 gives 0, at most 100,000.
int pixels(double value);

}  // namespace ChartRules

}  // namespace neska
