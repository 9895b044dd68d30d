#include "screens/simple_form_generator/sheet_viewer_rules.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/gen_control_sheet_cell.h"

namespace neska {
void PrintTo(const SheetViewerCell& c, std::ostream* os) {
    *os << "{\"" << c.text << "\", " << (c.alignRight ? "right" : "left") << (c.isControl ? ", control}" : "}");
}
}  // namespace neska

namespace neska::sheet_viewer_rules_test {
namespace {


NeskaSheet sheetOfRows(int rows) {
    auto sheet = NeskaSheet::create({.titles = {"Item", "Qty"}, .types = {SheetColumnType::String, SheetColumnType::Int}});
    EXPECT_TRUE(sheet.ok());
    NeskaSheet s = std::move(sheet.value());
    for (int i = 0; i < rows; ++i) EXPECT_EQ(s.addData({"item " + std::to_string(i), i}), "");
    return s;
}

TEST(SheetViewerRules, BoxHeightsAndRowCounts) {
    NeskaSheet s = sheetOfRows(120);
    // Scrollable, titles shown, default heights: 50 rows without maxLines.
    EXPECT_EQ(SheetViewerRules::rowCount(s, std::nullopt), 50);
    EXPECT_EQ(SheetViewerRules::boxHeight(s, std::nullopt), 1550.0);
    EXPECT_EQ(SheetViewerRules::rowCount(s, 16), 16);
    EXPECT_EQ(SheetViewerRules::boxHeight(s, 16), 530.0);
    // maxLines beyond the rows shows the rows; a negative one none.
    EXPECT_EQ(SheetViewerRules::rowCount(s, 500), 120);
    EXPECT_EQ(SheetViewerRules::rowCount(s, -3), 0);
    // Hidden titles count 0 in the box, and the title row is 1 pixel.
    s.isHeaderVisible = false;
    EXPECT_EQ(SheetViewerRules::boxHeight(s, 16), 490.0);
    EXPECT_EQ(SheetViewerRules::titleRowHeight(s), 1.0);
    s.isHeaderVisible = true;
    EXPECT_EQ(SheetViewerRules::titleRowHeight(s), 40.0);
    // Not scrollable: every row, no fixed box; the full height holds them all.
    s.isScrollable = false;
    EXPECT_EQ(SheetViewerRules::rowCount(s, 16), 120);
    EXPECT_EQ(SheetViewerRules::boxHeight(s, 16), std::nullopt);
    EXPECT_EQ(SheetViewerRules::fullHeight(s), 40 + 30 * 120 + 8.0);
    // Fewer rows than the limit.
    NeskaSheet few = sheetOfRows(3);
    EXPECT_EQ(SheetViewerRules::boxHeight(few, std::nullopt), 40 + 90 + 10.0);
}

TEST(SheetViewerRules, ColumnNamesAndWidths) {
    NeskaSheet s = sheetOfRows(1);
    EXPECT_EQ(SheetViewerRules::columnNames(s), (std::vector<std::string>{"0^Item", "1^Qty"}));
    EXPECT_EQ(SheetViewerRules::columnName(12, "a^b"), "12^a^b");
    // Widths beyond the titles have no name; a user's width replaces the generated one.
    s.columnsPixelWidths = {100, 60, 77};
    const auto map = SheetViewerRules::generateColumnMap(s, {{"1^Qty", 140}, {"5^Gone", 9}});
    EXPECT_EQ(map.size(), 2u);
    EXPECT_EQ(map.at("0^Item"), 100);
    EXPECT_EQ(map.at("1^Qty"), 140);
    EXPECT_EQ(s.columnsPixelWidths, (std::vector<double>{100, 140}));
    EXPECT_EQ(SheetViewerRules::columnWidth(map, "1^Qty"), 140);
    EXPECT_EQ(SheetViewerRules::columnWidth(map, "7^None"), 10);
    // No widths yet: an empty map.
    NeskaSheet fresh = sheetOfRows(1);
    EXPECT_TRUE(SheetViewerRules::generateColumnMap(fresh, {}).empty());
}

TEST(SheetViewerRules, CellTextAndSideByColumnType) {
    auto made = NeskaSheet::create(
        {.titles = {"s", "i", "d", "t", "b"},
         .types = {SheetColumnType::String, SheetColumnType::Int, SheetColumnType::Double, SheetColumnType::DateTime,
                   SheetColumnType::Bool},
         .formats = {"", "#,###", "0.00"}});
    ASSERT_TRUE(made.ok());
    const NeskaSheet& s = made.value();
    struct Case {
        size_t column;
        SheetCell value;
        SheetViewerCell shown;
    };
    const Case cases[] = {
        // Text columns: numbers and number-like texts go right, others left; none is "null".
        {0, "abc", {"abc", false, false}},
        {0, "12.5", {"12.5", true, false}},
        {0, 7, {"7", true, false}},
        {0, SheetCell(), {"null", false, false}},
        {0, true, {"true", false, false}},
        // Integers by their format; a text read as an integer, 0 when it is not one.
        {1, 1234567, {"1,234,567", true, false}},
        {1, "42", {"42", true, false}},
        {1, "x", {"", true, false}},
        // Decimals; "0.00" keeps a 0, a text that is no number is 0.
        {2, 3.14159, {"3.14", true, false}},
        {2, "oops", {"0.00", true, false}},
        {2, "2.5", {"2.50", true, false}},
        // Date-times: right, "null" empty.
        {3, DateTime::local(2024, 3, 5, 14, 30), {"05/03/24 14:30", true, false}},
        {3, "2024-03-05T09:07:00", {"05/03/24 09:07", true, false}},
        {3, "null", {"", true, false}},
        {3, "not a date", {"", true, false}},
        // Booleans: a check mark on the right, else empty on the left.
        {4, true, {"\xE2\x9C\x93", true, false}},
        {4, "true", {"\xE2\x9C\x93", true, false}},
        {4, false, {"", false, false}},
        {4, "yes", {"", false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.value) + " in column " + std::to_string(c.column));
        EXPECT_EQ(SheetViewerRules::cell(s, c.column, c.value), c.shown);
    }
    // A column beyond the formats takes "#.##": a 0 is empty, on the right.
    auto noFormats =
        NeskaSheet::create({.titles = {"d"}, .types = {SheetColumnType::Double}});
    ASSERT_TRUE(noFormats.ok());
    EXPECT_EQ(SheetViewerRules::cell(noFormats.value(), 0, 0.0), (SheetViewerCell{"", true, false}));
    EXPECT_EQ(SheetViewerRules::cell(noFormats.value(), 0, 1.5), (SheetViewerCell{"1.50", true, false}));
    // An empty numeric cell shows nothing, on the right.
    EXPECT_EQ(SheetViewerRules::cell(noFormats.value(), 0, SheetCell()), (SheetViewerCell{"", true, false}));
    // A column beyond the types is a text column.
    EXPECT_EQ(SheetViewerRules::cell(noFormats.value(), 3, "x"), (SheetViewerCell{"x", false, false}));
}

TEST(SheetViewerRules, ControlCellsAndTheirLabels) {
    auto made = NeskaSheet::create({.titles = {"c", "s"}, .types = {SheetColumnType::Control, SheetColumnType::String}});
    ASSERT_TRUE(made.ok());
    NeskaSheet s = std::move(made.value());
    const SheetCell button = sheetCellOf(GenControl::text("Open"));
    EXPECT_EQ(SheetViewerRules::cell(s, 0, button), (SheetViewerCell{"Open", false, true}));
    // Outside a control column a control is its label as text.
    EXPECT_EQ(SheetViewerRules::cell(s, 1, button), (SheetViewerCell{"Open", false, false}));
    ASSERT_EQ(s.addData({button, "x"}), "");
    const GoogleSheetInput input = SheetViewerRules::googleSheetInput(s);
    ASSERT_EQ(input.rows.size(), 1u);
    EXPECT_EQ(input.rows[0][0], DynValue(std::string("Open")));
}

TEST(SheetViewerRules, GridSnapshotFollowsTheViewOrder) {
    auto made = NeskaSheet::create({.titles = {"a", "b", "c"},
                                    .types = {SheetColumnType::String, SheetColumnType::Int, SheetColumnType::Double},
                                    .formats = {"", "#", "0.0"}});
    ASSERT_TRUE(made.ok());
    NeskaSheet s = std::move(made.value());
    ASSERT_EQ(s.addData({"x", 1, 2.5}), "");
    ASSERT_EQ(s.addData({"y", 2}), "");
    const GridSnapshot g = SheetViewerRules::gridSnapshot(s, {2, 0, 1}, {50, 120, 80}, true);
    ASSERT_EQ(g.columns.size(), 3u);
    EXPECT_EQ(g.columns[0].name, "2^c");
    EXPECT_EQ(g.columns[0].width, 50);
    EXPECT_EQ(g.columns[1].name, "0^a");
    ASSERT_EQ(g.rows.size(), 2u);
    EXPECT_EQ(g.rows[0][0], GridCell(2.5));
    EXPECT_EQ(g.rows[0][1], GridCell(std::string("x")));
    EXPECT_EQ(g.rows[0][2], GridCell(int64_t{1}));
    // A short row gives empty cells.
    EXPECT_EQ(g.rows[1][0], GridCell(std::monostate{}));
    EXPECT_EQ(g.types, (std::vector<GridColumnType>{GridColumnType::text, GridColumnType::integer,
                                                    GridColumnType::decimal}));
    EXPECT_EQ(g.formats, s.formats);
    ASSERT_TRUE(g.header.has_value());
    EXPECT_DOUBLE_EQ(g.header->height, s.headerLayout.getEffectiveHeight() + NeskaSheet::headerLayoutSpacing);
    EXPECT_EQ(g.header->rows.size(), s.headerLayout.items.size());
    // No order: the sheet's own; no header for a workbook.
    const GridSnapshot plain = SheetViewerRules::gridSnapshot(s, {}, {}, false);
    EXPECT_EQ(plain.columns[1].name, "1^b");
    EXPECT_EQ(plain.columns[1].width, 10);
    EXPECT_FALSE(plain.header.has_value());
}

}  // namespace
}  // namespace neska::sheet_viewer_rules_test
