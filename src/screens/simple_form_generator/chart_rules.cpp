/*
 * Works out the numbers and texts a chart is drawn with, apart from any drawing: axis scale, label
 * choice, curve points, pie radii and legend texts. Results feed one another: yAxis comes before
 * yTicks and yLabel, seriesPoints supplies linePath, and pieTotal supplies the total for
 * percentText and pieLegendText. Nothing is kept between calls except the constant palette.
 */
#include "screens/simple_form_generator/chart_rules.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "base/tools/numeric_tools.h"

namespace neska::ChartRules {

const std::array<ArgbColor, 10>& palette() {
    static const std::array<ArgbColor, 10> colors = {0xFF2196F3, 0xFFF44336, 0xFF4CAF50, 0xFFFF9800, 0xFF9C27B0,
                                                     0xFF009688, 0xFFE91E63, 0xFFFFC107, 0xFF3F51B5, 0xFFCDDC39};
    return colors;
}

// Wraps round after ten colours: index 12 gives the colour at 2.
ArgbColor paletteColor(std::size_t index) { return palette()[index % palette().size()]; }

// The scale starts at 0, so negative values do not extend it, and its top is the largest value
// itself, not a rounded one. 45 over 6 divisions gives steps of 7.5. The clamp keeps the divisor
// at 1 or more.
YAxis yAxis(const std::vector<std::vector<double>>& series, int yAxisDivisions) {
    double largest = 0;
    for (const auto& s : series)
        for (double v : s)
            if (std::isfinite(v)) largest = std::max(largest, v);
    YAxis axis;
    axis.divisions = std::clamp(yAxisDivisions, 1, kMaxYAxisDivisions);
    if (!(largest > 0)) {
        // Nothing above 0: one step of 1, so the axis still has a height to draw in.
        axis.divisions = 1;
        axis.maxY = 1;
        axis.step = 1;
        return axis;
    }
    axis.maxY = largest;
    axis.step = largest / axis.divisions;
    return axis;
}

std::vector<double> yTicks(const YAxis& axis) {
    std::vector<double> ticks;
    ticks.reserve(static_cast<std::size_t>(axis.divisions) + 1);
    // Multiplying instead of adding the step repeatedly keeps rounding errors from piling up.
    for (int k = 0; k <= axis.divisions; ++k) ticks.push_back(k * axis.step);
    return ticks;
}

std::string yLabel(double v, const YAxis& axis) {
    if (!(axis.step > 0) || !std::isfinite(v)) return "";
    // Finds the nearest tick merely to decide whether `v` lies on the axis; the text is that of
    // `v` itself. With steps of 7.5 and 6 divisions, 48 rounds to tick 6 and is labelled, while 49
    // rounds to 7 and gets no text.
    const double k = std::round(v / axis.step);
    if (k < 0 || k > axis.divisions) return "";
    if (v == std::round(v)) return NumericTools::formatFixed(v, 0);
    return NumericTools::formatFixed(v, 1);
}

int xLabelSpacing(int labelCount, int xLabelInterval) {
    if (xLabelInterval >= 2) return xLabelInterval;
    if (labelCount <= 7) return 1;
    // Division rounded up, which leaves at most seven labels: 12 labels give a spacing of 2, 15
    // give 3.
    return (labelCount + 6) / 7;
}

bool shouldShowXLabel(int i, int labelCount, int xLabelInterval) {
    const int n = labelCount;
    if (i == 0 || i == n - 1 || i == n / 2 || i == n / 4 || i == (3 * n) / 4) return true;
    // The modulo has no meaning for 0: it counts as 1, and a negative interval by its size.
    long long interval = std::llabs(static_cast<long long>(xLabelInterval));
    if (interval == 0) interval = 1;
    return i % interval == 0;
}

// A label must pass both the spacing and shouldShowXLabel. With 12 labels and interval 2, the even
// positions remain; the last, 11, is not visited although the rule would show it. Hidden labels
// stay as empty texts, so an index still matches its point.
std::vector<std::string> xAxisLabels(const std::vector<std::string>& labels, int xLabelInterval) {
    const int n = static_cast<int>(labels.size());
    const int spacing = xLabelSpacing(n, xLabelInterval);
    std::vector<std::string> shown(labels.size());
    for (int x = 0; x < n; x += spacing)
        if (shouldShowXLabel(x, n, xLabelInterval)) shown[static_cast<std::size_t>(x)] = labels[static_cast<std::size_t>(x)];
    return shown;
}

std::vector<ChartPoint> seriesPoints(const std::vector<double>& values) {
    std::vector<ChartPoint> points;
    points.reserve(values.size());
    // A skipped value does not shift the others: {1, NaN, 3} gives points at x = 0 and x = 2.
    for (std::size_t j = 0; j < values.size(); ++j)
        if (std::isfinite(values[j])) points.push_back({static_cast<double>(j), values[j]});
    return points;
}

std::vector<ChartPoint> linePath(const std::vector<ChartPoint>& points, bool straight, int samples) {
    if (straight || points.size() < 3 || samples < 2) return points;
    constexpr double kSmoothness = 0.35;
    std::vector<ChartPoint> path;
    path.reserve((points.size() - 1) * static_cast<std::size_t>(samples) + 1);
    path.push_back(points.front());
    // The pull that leaves a point is the one that arrived there, mirrored: the curve stays smooth.
    ChartPoint pull;
    for (std::size_t i = 1; i < points.size(); ++i) {
        const ChartPoint& previous = points[i - 1];
        const ChartPoint& current = points[i];
        const ChartPoint& next = points[i + 1 < points.size() ? i + 1 : i];
        // Uses the pull of the previous round, so it must come before the next line replaces it.
        // For (0,0), (1,10), (2,10) the pull at the middle point is (0.35, 1.75); the curve
        // arrives through (0.65, 8.25) and leaves towards (1.35, 11.75), so it can rise above the
        // data.
        const ChartPoint c1{previous.x + pull.x, previous.y + pull.y};
        pull = {(next.x - previous.x) / 2 * kSmoothness, (next.y - previous.y) / 2 * kSmoothness};
        const ChartPoint c2{current.x - pull.x, current.y - pull.y};
        // Starts at 1 because the segment's first point is already in the path as the end of the
        // one before.
        for (int k = 1; k <= samples; ++k) {
            const double t = static_cast<double>(k) / samples;
            const double u = 1 - t;
            const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
            if (k == samples) {
                path.push_back(current);
                continue;
            }
            path.push_back({a * previous.x + b * c1.x + c * c2.x + d * current.x,
                            a * previous.y + b * c1.y + c * c2.y + d * current.y});
        }
    }
    return path;
}

PieRadii pieRadii(double height, double donutHoleRadius) {
    PieRadii r;
    r.hole = std::isfinite(donutHoleRadius) ? std::max(0.0, donutHoleRadius) : 0.0;
    // The hole keeps its size when the height is too small, and the ring shrinks to 0.
    const double ring = (std::isfinite(height) ? height : 0.0) / 2 - kPieMargin - r.hole;
    r.ring = ring > 0 ? ring : 0.0;
    return r;
}

namespace {

// What a segment weighs in the drawing: its value, none when below 0 or not finite.
double chartRulesShare(double v) { return std::isfinite(v) && v > 0 ? v : 0.0; }

}  // namespace

double pieTotal(const std::vector<double>& values) {
    double total = 0;
    // percentText weighs values by the same rule, so {3, -1, 1} totals 4 and reads 75.0%, 0.0% and
    // 25.0%.
    for (double v : values) total += chartRulesShare(v);
    return total;
}

std::string percentText(double value, double total) {
    if (!(total > 0) || !std::isfinite(total)) return "0.0%";
    return NumericTools::formatFixed(chartRulesShare(value) / total * 100, 1) + "%";
}

std::string realText(double value) {
    std::string s = NumericTools::formatShortest(value);
    // Marks a whole number as a real, "5" becoming "5.0"; the letters leave exponents, "nan" and
    // "inf" as they are.
    if (s.find_first_of(".eEnN") == std::string::npos) s += ".0";
    return s;
}

std::string pieLegendText(const std::string& name, double value, double total, bool showValues,
                          bool showPercentages) {
    if (!showValues) return name;
    return name + " (" + (showPercentages ? percentText(value, total) : realText(value)) + ")";
}

bool pieShowsTitles(bool showLegend, bool showPercentages) { return !showLegend || showPercentages; }

int pixels(double value) {
    if (!std::isfinite(value) || value < 0) return 0;
    // The cap comes before rounding so that the result fits an int; halves round up, 2.5 to 3.
    return static_cast<int>(std::lround(std::min(value, 100000.0)));
}

}  // namespace neska::ChartRules
