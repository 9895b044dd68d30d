#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <random>

#include "base/tools/string_tools.h"
#include "model/sheet/neska_sheet.h"
#include "support/must.h"

namespace neska {
namespace sheet_widths_test {

using test::must;

// 10 pixels a character of the longest line (11 in bold), cut at maxWidth; counts what it is asked.
class CountingMeasurer : public SheetTextMeasurer {
public:
    explicit CountingMeasurer(bool bounds = true) : bounds_(bounds) {}
    double measure(std::string_view text, const SheetTextStyle& style, double maxWidth) const override {
        std::lock_guard lock(mutex_);
        ++measured[std::string(text)];
        return width(text, style, maxWidth);
    }
    double upperBound(std::string_view text, const SheetTextStyle& style, double maxWidth) const override {
        // Without bounds, the sheet must measure every cell.
        return bounds_ ? width(text, style, maxWidth) : maxWidth;
    }
    static double width(std::string_view text, const SheetTextStyle& style, double maxWidth) {
        int64_t longest = 0;
        for (const std::string& line : StringTools::split(text, "\n"))
            longest = std::max(longest, StringTools::length(line));
        return std::min(maxWidth, static_cast<double>(longest) * (style.bold ? 11 : 10));
    }
    int calls() const {
        int n = 0;
        for (const auto& [text, count] : measured) n += count;
        return n;
    }
    mutable std::map<std::string, int> measured;

private:
    bool bounds_;
    mutable std::mutex mutex_;
};

struct Label : SheetControl {
    std::string text;
    explicit Label(std::string t) : text(std::move(t)) {}
    std::string label() const override { return text; }
    std::string fieldName() const override { return "f"; }
};

NeskaSheet sheetOf(std::vector<std::string> titles, std::vector<SheetRow> rows) {
    std::vector<SheetColumnType> types(titles.size(), SheetColumnType::String);
    return must(NeskaSheet::create({.titles = std::move(titles), .types = std::move(types), .data = std::move(rows)}));
}

// Each width: 0.95 x (measure + 2 x 12 + 18), and 36 more in the first column; controls at 70 %.
TEST(SheetWidthsTest, TitlesAndCellsOfEveryKind) {
    auto m = std::make_shared<CountingMeasurer>();
    const SheetCell control(SheetCell::Control(std::make_shared<const Label>("Edit")));
    NeskaSheet s = sheetOf({"code", "qty", "price", "when", "ok", "btn"},
                           {{"ab", 12345, 3.0, DateTime::local(2024, 3, 5, 9, 7), true, control},
                            {"a", 1, 0.1, SheetCell(), false, SheetCell()}});
    s.titleTextStyle.bold = false;  // 10 pixels a character
    s.computeColumnsPixelWidths(m);
    const std::vector<double> expected = {
        0.95 * (40 + 42 + 36),   // "code" is wider than "ab"
        0.95 * (50 + 42),        // "12345"
        0.95 * (50 + 42),        // the title "price"; "3.0" and "0.1" are shorter
        0.95 * (230 + 42),       // "2024-03-05 09:07:00.000"
        0.95 * (50 + 42),        // "false"
        0.95 * ((80 + 42) * 0.7) // "Edit1234" at 70 %, wider than the title at 72
    };
    ASSERT_EQ(s.columnsPixelWidths.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(s.columnsPixelWidths[i], expected[i], 1e-9) << i;

    // The default style (bold): a title alone gives 0.95 x (its measure + 24 + 18), 36 x 0.95 more
    // in the first column.
    NeskaSheet titles = sheetOf({"abc", "abc"}, {{"", ""}});
    titles.computeColumnsPixelWidths(m);
    EXPECT_NEAR(titles.columnsPixelWidths[0], 0.95 * (33 + 24 + 18) + 36 * 0.95, 1e-9);
    EXPECT_NEAR(titles.columnsPixelWidths[1], 0.95 * (33 + 24 + 18), 1e-9);
}

TEST(SheetWidthsTest, ColumnsCountTitlesOrTheFirstRowAndTextsStopAt400) {
    auto m = std::make_shared<CountingMeasurer>();
    NeskaSheet s = sheetOf({"a"}, {{"x", "yyyy", "z"}, {std::string(100, 'w'), "w", "w", "beyond"}});
    s.titleTextStyle.bold = false;
    s.computeColumnsPixelWidths(m);
    ASSERT_EQ(s.columnsPixelWidths.size(), 3u);  // the first row's cells; "beyond" has no column
    EXPECT_NEAR(s.columnsPixelWidths[0], 0.95 * (400 + 42 + 36), 1e-9);
    EXPECT_NEAR(s.columnsPixelWidths[1], 0.95 * (40 + 42), 1e-9);
    EXPECT_NEAR(s.columnsPixelWidths[2], 0.95 * (10 + 42), 1e-9);
    EXPECT_EQ(m->measured.count("beyond"), 0u);

    // Without titles, rows, or with an empty first row: no widths.
    for (NeskaSheet empty : {sheetOf({}, {{"x"}}), sheetOf({"a"}, {}), sheetOf({"a"}, {{}, {"x"}})}) {
        empty.columnsPixelWidths = {1, 2};
        empty.computeColumnsPixelWidths(m);
        EXPECT_TRUE(empty.columnsPixelWidths.empty());
    }
}

TEST(SheetWidthsTest, FixedWidthsAreKeptWhenAutomaticWidthsAreOff) {
    auto m = std::make_shared<CountingMeasurer>();
    NeskaSheet s = sheetOf({"a", "b", "c", "d"}, {{"x", "x", "x", "x"}});
    s.fixColumnsPixelWidths({80, 90});
    EXPECT_EQ(s.columnsPixelWidths, (std::vector<double>{80, 90, 90, 90}));
    EXPECT_TRUE(s.autoColumnsPixelWidths);  // left as it was
    s.fixColumnsPixelWidths({});            // nothing without a width
    EXPECT_EQ(s.columnsPixelWidths, (std::vector<double>{80, 90, 90, 90}));

    s.autoColumnsPixelWidths = false;
    s.computeColumnsPixelWidths(m);
    EXPECT_EQ(s.columnsPixelWidths, (std::vector<double>{80, 90, 90, 90}));
    EXPECT_EQ(m->calls(), 0);
    // A set of another size is computed again.
    s.fixColumnsPixelWidths({80});
    s.columnsPixelWidths.pop_back();
    s.computeColumnsPixelWidths(m);
    EXPECT_EQ(s.columnsPixelWidths.size(), 4u);
    EXPECT_NE(s.columnsPixelWidths[0], 80);
}

// Widths are measured again only when something they depend on changed; a viewer's writes to
// columnsPixelWidths are replaced by the computed widths.
TEST(SheetWidthsTest, ComputedAgainOnlyWhenTheSheetChanged) {
    auto m = std::make_shared<CountingMeasurer>();
    NeskaSheet s = sheetOf({"k", "n"}, {{"a", 1}, {"bb", 2}});
    s.computeColumnsPixelWidths(m);
    const std::vector<double> first = s.columnsPixelWidths;
    const int calls = m->calls();
    s.columnsPixelWidths[0] = 5;
    s.computeColumnsPixelWidths(m);
    EXPECT_EQ(s.columnsPixelWidths, first);
    EXPECT_EQ(m->calls(), calls);

    ASSERT_EQ(s.addData({"cccccccc", 3}), "");
    s.computeColumnsPixelWidths(m);
    EXPECT_GT(s.columnsPixelWidths[0], first[0]);
    EXPECT_GT(m->calls(), calls);

    const std::vector<double> afterAdd = s.columnsPixelWidths;
    const int callsAfterAdd = m->calls();
    s.horizontalPadding = 20;
    s.computeColumnsPixelWidths(m);
    EXPECT_NEAR(s.columnsPixelWidths[1] - afterAdd[1], 0.95 * 16, 1e-9);
    EXPECT_GT(m->calls(), callsAfterAdd);

    const int callsAfterPadding = m->calls();
    s.titleTextStyle.fontSize = 20;
    s.computeColumnsPixelWidths(m);
    EXPECT_GT(m->calls(), callsAfterPadding);

    const int callsAfterStyle = m->calls();
    ASSERT_EQ(s.setColumns({"key", "number"}, {SheetColumnType::String, SheetColumnType::Int}), "");
    s.computeColumnsPixelWidths(m);
    EXPECT_GT(m->calls(), callsAfterStyle);

    // Another measurer measures afresh.
    auto other = std::make_shared<CountingMeasurer>();
    s.computeColumnsPixelWidths(other);
    EXPECT_GT(other->calls(), 0);
}

// A text is measured once however many cells hold it, a cell whose bound cannot widen its column
// is not measured, and neither changes the widths: they equal those of a measurer without bounds.
TEST(SheetWidthsTest, EachTextMeasuredOnceAndCellsThatCannotWidenSkipped) {
    std::mt19937 random(11);
    std::vector<SheetRow> rows;
    const SheetCell control(SheetCell::Control(std::make_shared<const Label>("Go")));
    for (int i = 0; i < 3000; ++i)
        rows.push_back({std::string(1 + random() % 30, 'x'), static_cast<int>(random() % 100000), random() % 7 / 4.0,
                        i % 3 == 0 ? control : SheetCell("n" + std::to_string(random() % 10)), "same"});
    NeskaSheet pruned = sheetOf({"a", "b", "c", "d", "e"}, rows);
    NeskaSheet whole = sheetOf({"a", "b", "c", "d", "e"}, rows);
    auto bounded = std::make_shared<CountingMeasurer>(true);
    auto unbounded = std::make_shared<CountingMeasurer>(false);
    pruned.computeColumnsPixelWidths(bounded);
    whole.computeColumnsPixelWidths(unbounded);
    EXPECT_EQ(pruned.columnsPixelWidths, whole.columnsPixelWidths);
    for (const auto& [text, count] : unbounded->measured) EXPECT_EQ(count, 1) << text;
    EXPECT_EQ(unbounded->measured.count("same"), 1u);
    EXPECT_LT(bounded->calls(), 200);  // of 15,000 cells
}

TEST(SheetWidthsTest, WithoutAMeasurerTheInstalledOneOrAnEstimate) {
    NeskaSheet s = sheetOf({"abcd"}, {{"x"}});
    s.computeColumnsPixelWidths(SheetTextMeasurer::estimate());
    EXPECT_NEAR(s.columnsPixelWidths[0], 0.95 * (4 * 16 * 0.65 + 42 + 36), 1e-9);

    auto m = std::make_shared<CountingMeasurer>();
    const auto before = SheetTextMeasurer::installed();
    SheetTextMeasurer::install(m);
    NeskaSheet t = sheetOf({"abcd"}, {{"x"}});
    t.computeColumnsPixelWidths();
    SheetTextMeasurer::install(before);
    EXPECT_EQ(m->measured.count("abcd"), 1u);
    EXPECT_NEAR(t.columnsPixelWidths[0], 0.95 * (44 + 42 + 36), 1e-9);
}

}  // namespace sheet_widths_test
}  // namespace neska
