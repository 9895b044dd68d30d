/*
 * Pins down the arithmetic behind a drawn chart: label spacing, axis steps, pie radii, shares,
 * legend texts, colours, curve points and pixel sizes. The rules are called with plain values, so
 * nothing is drawn and the tests share no state. For the vertical axis the calls form a chain:
 * yAxis turns the series and a division count into an axis, yTicks lists its heights and yLabel
 * writes one of them. For the bottom axis, xAxisLabels gives the combined outcome of the spacing
 * and the filter, which are also tested on their own.
 */
#include "screens/simple_form_generator/chart_rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "support/comma_locale.h"

namespace neska::chart_rules_test {
namespace {

// Each text carries its index, so a label that lands in the wrong place is noticed. A count of 0
// gives an empty list.
std::vector<std::string> chartRulesTestLabels(int n) {
    std::vector<std::string> labels;
    for (int i = 0; i < n; ++i) labels.push_back("L" + std::to_string(i));
    return labels;
}

// Runs the chain from axis to texts, one label for each tick from the bottom up, so the tests can
// compare a whole axis at once.
std::vector<std::string> chartRulesTestYLabels(const ChartRules::YAxis& axis) {
    std::vector<std::string> labels;
    for (double v : ChartRules::yTicks(axis)) labels.push_back(ChartRules::yLabel(v, axis));
    return labels;
}

// The spacing is the distance between the positions considered for a label. 14 labels with
// interval 0 give 14 / 7 = 2, while 15 give a little over 2 and round up to 3. An interval of 2 or
// more is taken as it is, even 9 for 3 labels. No labels still give 1, so the spacing can serve as
// a step.
TEST(ChartRules, TheBottomLabelSpacing) {
    struct Case {
        int labels;
        int interval;
        int spacing;
    };
    // Below 2 the spacing follows the count: one label in 7 at most, rounded up.
    const std::vector<Case> cases = {{12, 1, 2}, {12, 4, 4}, {12, 2, 2}, {7, 1, 1}, {8, 1, 2},  {14, 0, 2},
                                     {15, 0, 3}, {5, 0, 1},  {0, 1, 1},  {14, -3, 2}, {3, 9, 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.labels) + " labels, interval " + std::to_string(c.interval));
        EXPECT_EQ(ChartRules::xLabelSpacing(c.labels, c.interval), c.spacing);
    }
}

// The fixed positions come from the count: for 12 labels, 11 is the last, 6 the middle, 3 and 9
// the quarters. With interval 5 they join the multiples 0, 5 and 10.
TEST(ChartRules, TheLabelFilterKeepsTheEndsTheMiddleAndTheQuarters) {
    struct Case {
        int interval;
        std::vector<int> shown;
    };
    // 12 labels: 0, 11, 6, 3 and 9 always; else the multiples of the interval. An interval of 0
    // counts as 1, a negative one by its size.
    const std::vector<Case> cases = {
        {4, {0, 3, 4, 6, 8, 9, 11}},
        {-4, {0, 3, 4, 6, 8, 9, 11}},
        {5, {0, 3, 5, 6, 9, 10, 11}},
        {1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.interval);
        std::vector<int> shown;
        // Asks about each position in turn, without any spacing; the next test shows what remains
        // once the spacing is applied first.
        for (int i = 0; i < 12; ++i)
            if (ChartRules::shouldShowXLabel(i, 12, c.interval)) shown.push_back(i);
        EXPECT_EQ(shown, c.shown);
    }
}

// The spacing picks the positions first, and the filter is asked about those alone. With interval
// 4 the filter would also let 3, 6, 9 and 11 through, but the spacing steps over them, so 0, 4 and
// 8 remain.
TEST(ChartRules, TheBottomAxisAsksEverySpacingAndFilters) {
    const std::vector<std::string> twelve = chartRulesTestLabels(12);
    struct Case {
        int interval;
        std::vector<int> drawn;
    };
    const std::vector<Case> cases = {
        // 12 / 7 rounded up: every second position, each let through.
        {1, {0, 2, 4, 6, 8, 10}},
        {0, {0, 2, 4, 6, 8, 10}},
        {4, {0, 4, 8}},
        {5, {0, 5, 10}},
        {2, {0, 2, 4, 6, 8, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.interval);
        const std::vector<std::string> labels = ChartRules::xAxisLabels(twelve, c.interval);
        // The result keeps one entry for each label, with an empty text where nothing is drawn, so
        // an index is still a position on the axis. The loop below indexes up to 11 and depends on
        // this size.
        ASSERT_EQ(labels.size(), 12u);
        std::vector<int> drawn;
        for (int i = 0; i < 12; ++i)
            if (!labels[static_cast<std::size_t>(i)].empty()) {
                drawn.push_back(i);
                EXPECT_EQ(labels[static_cast<std::size_t>(i)], twelve[static_cast<std::size_t>(i)]);
            }
        EXPECT_EQ(drawn, c.drawn);
    }
    // Four labels are fewer than seven, so the spacing is 1 and all of them are drawn.
    EXPECT_EQ(ChartRules::xAxisLabels({"Q1", "Q2", "Q3", "Q4"}, 1), (std::vector<std::string>{"Q1", "Q2", "Q3", "Q4"}));
    EXPECT_TRUE(ChartRules::xAxisLabels({}, 0).empty());
}

TEST(ChartRules, TheVerticalAxisRunsFromZeroToTheLargestValueInSteps) {
    // The top is the largest value over both series, 42 and not the 41 of the second one, and the
    // step is 42 / 6 = 7.
    const ChartRules::YAxis quarters = ChartRules::yAxis({{10, 25, 38, 42}, {15, 30, 40, 41}}, 6);
    EXPECT_EQ(quarters.maxY, 42);
    EXPECT_EQ(quarters.step, 7);
    EXPECT_EQ(quarters.divisions, 6);
    EXPECT_EQ(chartRulesTestYLabels(quarters), (std::vector<std::string>{"0", "7", "14", "21", "28", "35", "42"}));

    // A step that is not whole writes the heights that are not whole with one decimal.
    const ChartRules::YAxis ten = ChartRules::yAxis({{10, 2}}, 6);
    EXPECT_EQ(chartRulesTestYLabels(ten), (std::vector<std::string>{"0", "1.7", "3.3", "5", "6.7", "8.3", "10"}));

    // Heights outside 0 to the divisions have no label.
    EXPECT_EQ(ChartRules::yLabel(-7, quarters), "");
    EXPECT_EQ(ChartRules::yLabel(49, quarters), "");
    // The limit is counted in steps, not by the largest value: 45 is above 42 but less than a full
    // step past the top, so it keeps its label, whereas 49 is the seventh step of six.
    EXPECT_EQ(ChartRules::yLabel(45, quarters), "45");
    EXPECT_EQ(ChartRules::yLabel(std::numeric_limits<double>::quiet_NaN(), quarters), "");
}

// Nothing above 0, or no division at all, has no step: the axis then has one.
TEST(ChartRules, AnAxisWithoutAStepGetsOne) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        std::vector<std::vector<double>> series;
        int divisions;
        double maxY;
        double step;
        int steps;
    };
    // Values that are not finite or not above 0 do not count towards the top; if none is left, the
    // top becomes 1 with a single step. A division count below 1 becomes 1, so the step equals the
    // top. A huge count is held to the maximum, which bounds the number of ticks. In the last row
    // -20 is ignored and 12 / 6 gives 2.
    const std::vector<Case> cases = {
        {"all zero", {{0, 0, 0}}, 6, 1, 1, 1},
        {"no series", {}, 6, 1, 1, 1},
        {"empty series", {{}, {}}, 6, 1, 1, 1},
        {"below zero", {{-5, -1}}, 6, 1, 1, 1},
        {"not finite", {{nan, inf, -inf}}, 6, 1, 1, 1},
        {"no division", {{10, 42}}, 0, 42, 42, 1},
        {"negative divisions", {{42}}, -3, 42, 42, 1},
        {"too many divisions", {{100}}, 1000000, 100, 1, ChartRules::kMaxYAxisDivisions},
        {"below zero beside", {{-20, 12}}, 6, 12, 2, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ChartRules::YAxis axis = ChartRules::yAxis(c.series, c.divisions);
        EXPECT_EQ(axis.maxY, c.maxY);
        EXPECT_EQ(axis.step, c.step);
        EXPECT_EQ(axis.divisions, c.steps);
        // Both ends of the axis have a tick, hence one more than there are steps.
        EXPECT_EQ(ChartRules::yTicks(axis).size(), static_cast<std::size_t>(c.steps) + 1);
        // Heights are counted in steps, so a step of 0 or one that is not finite would leave the
        // ticks and labels without meaning.
        EXPECT_TRUE(std::isfinite(axis.step) && axis.step > 0);
    }
    EXPECT_EQ(chartRulesTestYLabels(ChartRules::yAxis({{0}}, 6)), (std::vector<std::string>{"0", "1"}));
    EXPECT_EQ(chartRulesTestYLabels(ChartRules::yAxis({{42}}, 0)), (std::vector<std::string>{"0", "42"}));
}

// Covers three separate formatters, for axis labels, percentages and plain reals; each must write
// a point by itself.
TEST(ChartRules, AxisLabelsUseAPointUnderACommaLocale) {
    const test::CommaDecimalLocale comma;
    ASSERT_EQ(comma.error(), "");
    EXPECT_EQ(ChartRules::yLabel(10.0 / 6, ChartRules::yAxis({{10}}, 6)), "1.7");
    EXPECT_EQ(ChartRules::percentText(1, 3), "33.3%");
    EXPECT_EQ(ChartRules::realText(0.35), "0.35");
}

// The ring is half the height less 30 less the hole: 350 gives 175 - 30 - 40 = 105. A height of 40
// would give 20 - 30 = -10 and is held at 0. A negative hole counts as 0, so 300 leaves 120. The
// hole keeps its size even when no ring fits around it, and a height that is not a number gives a
// ring of 0.
TEST(ChartRules, ThePieRingIsWhatTheHoleLeavesAndNeverBelowZero) {
    struct Case {
        double height;
        double hole;
        double holeRadius;
        double ring;
    };
    const std::vector<Case> cases = {
        {300, 40, 40, 80},   // 150 - 30 - 40
        {300, 0, 0, 120},    {350, 40, 40, 105}, {300, 80, 80, 40},
        {300, 120, 120, 0},  // exactly no room
        {100, 40, 40, 0},    // a hole wider than the ring: a ring of 0
        {40, 0, 0, 0},       {300, -10, 0, 120}, {std::nan(""), 40, 40, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.height) + " / " + std::to_string(c.hole));
        const ChartRules::PieRadii r = ChartRules::pieRadii(c.height, c.hole);
        EXPECT_EQ(r.hole, c.holeRadius);
        EXPECT_EQ(r.ring, c.ring);
        EXPECT_EQ(r.outer(), c.holeRadius + c.ring);
    }
}

TEST(ChartRules, PiePercentagesAndLegendTexts) {
    const std::vector<double> values = {0.35, 0.25, 0.2, 0.15, 0.05};
    const double total = ChartRules::pieTotal(values);
    // Compared with a tolerance because fractions such as 0.35 are not exact in binary and their
    // sum may miss 1 by a rounding error.
    EXPECT_DOUBLE_EQ(total, 1.0);
    EXPECT_EQ(ChartRules::percentText(0.35, total), "35.0%");
    EXPECT_EQ(ChartRules::percentText(0.05, total), "5.0%");
    EXPECT_EQ(ChartRules::percentText(1, 3), "33.3%");
    EXPECT_EQ(ChartRules::percentText(2, 3), "66.7%");
    // A total of 0 divides nothing; a share below 0 is not drawn and weighs nothing.
    EXPECT_EQ(ChartRules::percentText(0, 0), "0.0%");
    EXPECT_EQ(ChartRules::pieTotal({3, -1, 1}), 4);
    EXPECT_EQ(ChartRules::percentText(-1, 4), "0.0%");
    // One value that is not a number is left out of the sum; otherwise it would make the total,
    // and with it each share, not a number either.
    EXPECT_EQ(ChartRules::pieTotal({std::nan(""), 2}), 2);

    struct Case {
        double value;
        bool showValues;
        bool showPercentages;
        const char* text;
    };
    // showValues decides whether there are brackets at all, and showPercentages then chooses
    // between the share and the raw value. With a total of 1.0, 0.45 becomes 45.0%. A whole raw
    // value keeps one decimal, so 3 is written as 3.0.
    const std::vector<Case> cases = {
        {0.45, true, true, "Mobile (45.0%)"},
        {3, true, false, "Mobile (3.0)"},
        {0.45, true, false, "Mobile (0.45)"},
        {0.45, false, true, "Mobile"},
        {0.45, false, false, "Mobile"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ChartRules::pieLegendText("Mobile", c.value, 1.0, c.showValues, c.showPercentages), c.text);
    }
    // Titles on the segments: legend off, or percentages on.
    EXPECT_TRUE(ChartRules::pieShowsTitles(false, false));
    EXPECT_TRUE(ChartRules::pieShowsTitles(false, true));
    EXPECT_TRUE(ChartRules::pieShowsTitles(true, true));
    EXPECT_FALSE(ChartRules::pieShowsTitles(true, false));
}

// The index wraps after ten colours, so item 10 gets the colour of item 0 and item 13 that of item
// 3. More than ten series or slices therefore share colours.
TEST(ChartRules, ThePaletteRepeatsEveryTenItems) {
    EXPECT_EQ(ChartRules::paletteColor(0), 0xFF2196F3u);
    EXPECT_EQ(ChartRules::paletteColor(1), 0xFFF44336u);
    EXPECT_EQ(ChartRules::paletteColor(2), 0xFF4CAF50u);
    EXPECT_EQ(ChartRules::paletteColor(9), 0xFFCDDC39u);
    EXPECT_EQ(ChartRules::paletteColor(10), 0xFF2196F3u);
    EXPECT_EQ(ChartRules::paletteColor(13), 0xFFFF9800u);
    // Shifting by 24 bits leaves the alpha byte, so this requires all palette colours to be
    // opaque.
    for (ArgbColor c : ChartRules::palette()) EXPECT_EQ(c >> 24, 0xFFu);
}

// The value that is not a number is dropped, but the points after it keep their original index as
// x. That is why the fourth point has x 4, and the line spans the gap without moving later values
// to the left.
TEST(ChartRules, LinesPassThroughEveryPoint) {
    const std::vector<ChartRules::ChartPoint> points = ChartRules::seriesPoints({10, 25, 38, std::nan(""), 42});
    ASSERT_EQ(points.size(), 4u);
    EXPECT_EQ(points[3], (ChartRules::ChartPoint{4, 42}));
    EXPECT_EQ(ChartRules::linePath(points, true), points);
    const std::vector<ChartRules::ChartPoint> curve = ChartRules::linePath(points, false, 16);
    // Four points make three pieces of 16 samples, plus the final point: 49 in all. Original point
    // i then sits at index i * 16, where the loop demands exact equality.
    ASSERT_EQ(curve.size(), 3u * 16 + 1);
    for (std::size_t i = 0; i < points.size(); ++i) EXPECT_EQ(curve[i * 16], points[i]);
    // A curve between two equal neighbours stays level; two points stay a straight piece.
    const std::vector<ChartRules::ChartPoint> level = ChartRules::linePath({{0, 5}, {1, 5}, {2, 5}}, false, 8);
    for (const auto& p : level) EXPECT_DOUBLE_EQ(p.y, 5);
    // With two points there is nothing to bend, so the two come back unchanged even though a curve
    // was asked for.
    EXPECT_EQ(ChartRules::linePath({{0, 1}, {1, 2}}, false).size(), 2u);
}

// Sizes become whole pixels from 0 to 100000. Infinity gives 0 and not the upper bound, because a
// size that is not finite counts as no size, while a finite 1e12 is held at the bound.
TEST(ChartRules, SizesFromTheDataAreBoundedPixels) {
    EXPECT_EQ(ChartRules::pixels(250.4), 250);
    EXPECT_EQ(ChartRules::pixels(-5), 0);
    EXPECT_EQ(ChartRules::pixels(std::nan("")), 0);
    EXPECT_EQ(ChartRules::pixels(std::numeric_limits<double>::infinity()), 0);
    EXPECT_EQ(ChartRules::pixels(1e12), 100000);
}

}  // namespace
}  // namespace neska::chart_rules_test
