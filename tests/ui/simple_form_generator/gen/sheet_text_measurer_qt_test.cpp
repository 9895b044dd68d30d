/*
 * Checks the sheet's Qt text measurer at three levels: single widths against QFontMetricsF, its
 * upper bound against the measure itself, and the column widths that a whole sheet computes with
 * it. A sheet skips cells on the strength of the bound, so a bound that came out too low would
 * leave a column too narrow; computing the same sheet with and without bounds guards that. Further
 * checks cover calls from several threads at once and the way of a control into a sheet cell and
 * back.
 */
#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetricsF>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "model/sheet/neska_sheet.h"
#include "screens/simple_form_generator/gen_control_sheet_cell.h"
#include "screens/simple_form_generator/sheet_text_measurer_qt.h"
#include "support/must.h"
#include "support/widget_app.h"

namespace neska {
namespace sheet_text_measurer_qt_test {

using test::must;

// The Qt measure without its bounds: the sheet must then measure every cell it meets.
class WithoutBounds : public SheetTextMeasurer {
public:
    explicit WithoutBounds(std::shared_ptr<const SheetTextMeasurer> inner) : inner_(std::move(inner)) {}
    // Only the measure is passed on; the inner measurer's upperBound cannot be reached through
    // this class.
    double measure(std::string_view text, const SheetTextStyle& style, double maxWidth) const override {
        return inner_->measure(text, style, maxWidth);
    }

private:
    std::shared_ptr<const SheetTextMeasurer> inner_;
};

class SheetTextMeasurerQtTest : public ::testing::Test {
protected:
    // Font metrics need a QGuiApplication, so it is made before the first test builds its
    // measurer.
    static void SetUpTestSuite() { test::ensureWidgetApplication(); }
    const SheetTextStyle title;  // 16, bold: the sheet's default
    const std::shared_ptr<const SheetTextMeasurerQt> qt = std::make_shared<const SheetTextMeasurerQt>();
};

// The cast gives null when another measurer, or none, is installed.
TEST_F(SheetTextMeasurerQtTest, TheStartUpInstallsIt) {
    EXPECT_TRUE(std::dynamic_pointer_cast<const SheetTextMeasurerQt>(SheetTextMeasurer::installed()));
}

TEST_F(SheetTextMeasurerQtTest, WidthsInTheWindowsFont) {
    QFont font("DejaVu Sans");
    font.setPixelSize(16);
    font.setWeight(QFont::Bold);
    // Without kerning the expected width is a plain sum of glyph advances; pairs drawn closer
    // together could move it out of the 0.5 tolerance.
    font.setKerning(false);
    const double expected = QFontMetricsF(font).horizontalAdvance("Amount 12,50");
    EXPECT_NEAR(qt->measure("Amount 12,50", title, 400), expected, 0.5);
    EXPECT_EQ(qt->measure("", title, 400), 0);

    SheetTextStyle normal = title;
    normal.bold = false;
    EXPECT_LT(qt->measure("Amount", normal, 400), qt->measure("Amount", title, 400));
    SheetTextStyle big = title;
    big.fontSize = 24;
    EXPECT_GT(qt->measure("Amount", big, 400), qt->measure("Amount", title, 400));
    EXPECT_LT(qt->measure("iiii", title, 400), qt->measure("WWWW", title, 400));

    // The longest line; a long one wraps, so that nothing is wider than the limit.
    EXPECT_NEAR(qt->measure("ab\nlonger line\nc", title, 400), qt->measure("longer line", title, 400), 1e-9);
    const std::string words = "a long line of many words that cannot fit in four hundred pixels at all";
    // The answer is the widest line after wrapping: at most 400, yet above 200, which breaking
    // after each word would not reach.
    const double wrapped = qt->measure(words, title, 400);
    EXPECT_LE(wrapped, 400);
    EXPECT_GT(wrapped, 200);
    EXPECT_LE(qt->measure(std::string(200, 'W'), title, 400), 400);  // no blank: cut anywhere
    const double narrow = qt->measure("Amount 12,50", title, 40);
    EXPECT_LE(narrow, 40);
    EXPECT_GT(narrow, 20);

    // Texts of other scripts, marks and tabs are laid out; Greek, Cyrillic and signs take the table.
    for (const char* text : {"\xd8\xb3\xd9\x84\xd8\xa7\xd9\x85", "e\xcc\x81t\xc3\xa9", "a\tb", "\xe2\x9c\x93",
                             "\xce\xb1\xce\xb2\xce\xb3 \xd0\xb6\xd0\xb7 \xe2\x82\xac 5"}) {
        const double m = qt->measure(text, title, 400);
        EXPECT_GT(m, 0) << text;
        EXPECT_LE(m, 400) << text;
    }
}

// The bound is never below the measure (the sheet skips cells on it), and is the measure itself
// for the texts the table covers.
TEST_F(SheetTextMeasurerQtTest, TheBoundIsNeverBelowTheMeasure) {
    // The bytes ff fe are not valid UTF-8: malformed text must get a measure and a bound too.
    const std::vector<std::string> texts = {
        "", "x", "1234.5", "Amount 12,50", "ab\ncdef", std::string(60, 'W'), "a long line of many words that wrap",
        "\xd8\xb3\xd9\x84\xd8\xa7\xd9\x85", "e\xcc\x81", "a\tb", "\xe2\x9c\x93", "\xce\xb1\xce\xb2 \xd0\xb6 \xe2\x82\xac",
        "\xff\xfe", "\xf0\x9f\x98\x80 emoji"};
    for (const std::string& text : texts) {
        for (double max : {400.0, 50.0}) {
            const double m = qt->measure(text, title, max);
            // The bound has to lie between the measure and the limit. At 50 the longer texts wrap,
            // so the pair is also compared on lines that the limit cut.
            const double bound = qt->upperBound(text, title, max);
            EXPECT_GE(bound, m) << text << " at " << max;
            EXPECT_LE(bound, max) << text;
        }
    }
    EXPECT_NEAR(qt->upperBound("1234.5", title, 400), qt->measure("1234.5", title, 400), 1e-9);
    EXPECT_EQ(qt->upperBound("\xd8\xb3\xd9\x84", title, 400), 400);  // not in the table: no bound
}

TEST_F(SheetTextMeasurerQtTest, SheetWidthsWithAndWithoutBoundsAgree) {
    auto button = GenControl::buttonFunction("Open the document", nullptr);
    button->fieldName = "btnOpen";
    std::vector<SheetRow> rows;
    // 7919 shares no factor with 1000, so the item numbers run through 1000 values in mixed order
    // (0, 919, 838, ...) and then repeat. One row in ten holds the button and the others a plain
    // number in the same control column. Days stop at 28, which is valid in any month.
    for (int i = 0; i < 2000; ++i)
        rows.push_back({"item " + std::to_string(i * 7919 % 1000), i * 1.25, i % 10 == 0 ? sheetCellOf(button) : SheetCell(i),
                        DateTime::local(2024, 1 + i % 12, 1 + i % 28, i % 24, i % 60)});
    auto make = [&] {
        return must(NeskaSheet::create({.titles = {"Item", "Amount", "Action", "When"},
                                        .types = {SheetColumnType::String, SheetColumnType::Double,
                                                  SheetColumnType::Control, SheetColumnType::DateTime},
                                        .data = rows}));
    };
    // Two sheets of the same rows, because computing the widths stores them in the sheet itself.
    NeskaSheet pruned = make();
    NeskaSheet whole = make();
    pruned.computeColumnsPixelWidths(qt);
    whole.computeColumnsPixelWidths(std::make_shared<const WithoutBounds>(qt));
    // Compared exactly, without a tolerance: skipping a cell may not change a width at all.
    EXPECT_EQ(pruned.columnsPixelWidths, whole.columnsPixelWidths);
    ASSERT_EQ(pruned.columnsPixelWidths.size(), 4u);
    // The column takes the larger of two widths: the label with four more characters, plus 42,
    // times 0.7 and 0.95, or the title plus 42, times 0.95. With measures of 200 and 60 that is
    // 160.93 against 96.9, so the button would decide.
    const double action = (qt->measure("Open the document1234", title, 400) + 42) * 0.7 * 0.95;
    EXPECT_NEAR(pruned.columnsPixelWidths[2], std::max(action, (qt->measure("Action", title, 400) + 42) * 0.95), 1e-9);

    // Measures from several threads at once agree with the window thread's.
    std::vector<double> answers(4, 0);
    std::vector<std::thread> threads;
    // Each thread writes its own slot of a vector that is not resized meanwhile, so no lock is
    // needed; t is captured by value because the loop goes on changing it.
    for (size_t t = 0; t < answers.size(); ++t)
        threads.emplace_back([&, t] {
            // The last turn is i = 199 and 199 % 3 = 1, so the answer kept is that of "Amount 1";
            // comparing it with "Amount 2" relies on the font giving both digits the same width.
            for (int i = 0; i < 200; ++i) answers[t] = qt->measure("Amount " + std::to_string(i % 3), title, 400);
        });
    for (std::thread& t : threads) t.join();
    for (double a : answers) EXPECT_NEAR(a, qt->measure("Amount 2", title, 400), 1e-9);
}

// A control cell holds the screens' control: the sheet reads its label and fieldName, the viewer
// gets it back.
TEST_F(SheetTextMeasurerQtTest, ControlCellsCarryTheirControl) {
    auto button = GenControl::buttonFunction("Open", nullptr);
    button->fieldName = "btnOpen";
    const SheetCell cell = sheetCellOf(button);
    ASSERT_TRUE(cell.isControl());
    // Pointer equality: the cell gives back the same control, not a copy of it.
    EXPECT_EQ(genControlOf(cell), button);
    EXPECT_EQ(genControlOf(SheetCell("Open")), nullptr);
    EXPECT_TRUE(sheetCellOf(nullptr).isNull());
    NeskaSheet s = must(NeskaSheet::create({.titles = {"a"}, .types = {SheetColumnType::Control}, .data = {{cell}}}));
    // A control prints as fieldName, a dash and its label. The column is four characters wide
    // here, and the twelve of the cell are written uncut.
    EXPECT_EQ(s.toString(), "a    \n---- \nbtnOpen-Open\n");
}

}  // namespace sheet_text_measurer_qt_test
}  // namespace neska
