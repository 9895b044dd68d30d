#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <numeric>
#include <string>
#include <vector>

#include "screens/simple_form_generator/grid_export.h"
#include "support/comma_locale.h"
#include "support/temp_dir.h"
#include "support/xlsx_readback.h"

namespace neska::grid_export_test {
namespace {

using test::readWorkbook;
using test::Workbook;

TEST(GridExport, FormatNumberTable) {
    struct Case {
        double number;
        const char* format;
        const char* text;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {1234567.891, "#,###.##", "1,234,567.89"},
        {1234.4, "# ###", "1 234"},
        {-1234.5, "#,##0.0", "-1,234.5"},
        {0, "#.##", ""},
        {-0.0, "#,###", ""},
        {0, "0.00", "0.00"},
        {12.5, "0", "13"},
        // Exact halves away from zero, on the double's exact value.
        {0.125, "0.00", "0.13"},
        {-0.125, "0.00", "-0.13"},
        {2.675, "0.00", "2.67"},
        // Only the text between the first "." and a further one counts.
        {1.23456, "0.00.0000", "1.23"},
        {-999999, "#,###", "-999,999"},
        {100, "#,###", "100"},
        {123456, "# ###.#", "123 456.0"},
        {5, "", "5"},
        {nan, "#,##0.00", "NaN"},
        {inf, "#,##0.00", "Infinity"},
        {-inf, "0", "-Infinity"},
        {1e21, "#,###", "1e+21"},
        {-2.5e22, "0.00", "-2.5e+22"},
        // Decimals beyond what a double holds are capped.
        {1.5, "0.0000000000000000000000000", "1.50000000000000000000"},
    };
    for (const Case& c : cases) EXPECT_EQ(formatNumber(c.number, c.format), c.text) << c.number << " " << c.format;
}

TEST(GridExport, ColumnNames) {
    EXPECT_EQ(gridColumnIndex("3^Amount"), 3);
    EXPECT_EQ(gridColumnIndex("12^A^B"), 12);
    EXPECT_EQ(gridColumnIndex("Amount"), std::nullopt);
    EXPECT_EQ(gridColumnIndex("x3^Amount"), std::nullopt);
    EXPECT_EQ(gridColumnIndex("^Amount"), std::nullopt);
    EXPECT_EQ(gridColumnIndex("3 ^Amount"), std::nullopt);
    EXPECT_EQ(gridColumnTitle("3^Amount"), "Amount");
    EXPECT_EQ(gridColumnTitle("3^Amount^note"), "Amount");
    EXPECT_EQ(gridColumnTitle("3^"), "");
    EXPECT_EQ(gridColumnTitle("Amount"), "Amount");
}

double sum(const std::vector<double>& v) { return std::accumulate(v.begin(), v.end(), 0.0); }

TEST(GridExport, PdfColumnWidths) {
    // Narrow columns fill the client width less 1 in their proportions.
    std::vector<double> w = gridPdfColumnWidths({50, 100, 50}, 515);
    ASSERT_EQ(w.size(), 3u);
    EXPECT_NEAR(w[0], 128.5, 1e-9);
    EXPECT_NEAR(w[1], 257, 1e-9);
    EXPECT_NEAR(sum(w), 514, 1e-9);

    // One very wide column is held to 300; the narrower ones share what it gives up.
    w = gridPdfColumnWidths({1000, 50, 50}, 515);
    EXPECT_DOUBLE_EQ(w[0], 300);
    EXPECT_NEAR(w[1], 107, 1e-9);
    EXPECT_NEAR(w[2], 107, 1e-9);
    EXPECT_NEAR(sum(w), 514, 1e-9);

    // A column exactly at 300 counts among the sharers but is not widened itself.
    w = gridPdfColumnWidths({450, 300, 150}, 901);
    EXPECT_DOUBLE_EQ(w[0], 300);
    EXPECT_DOUBLE_EQ(w[1], 300);
    EXPECT_DOUBLE_EQ(w[2], 225);

    // All capped: nobody to widen, the grid stays narrower than the page.
    w = gridPdfColumnWidths({1, 1}, 1001);
    EXPECT_EQ(w, (std::vector<double>{300, 300}));

    // No width on screen (or none that is a number): equal shares.
    w = gridPdfColumnWidths({0, 0}, 515);
    EXPECT_EQ(w, (std::vector<double>{257, 257}));
    w = gridPdfColumnWidths({std::nan(""), 100, -5}, 515);
    EXPECT_EQ(w, (std::vector<double>{107, 300, 107}));

    EXPECT_TRUE(gridPdfColumnWidths({}, 515).empty());
}

TEST(GridExport, HeaderCellWidthsAndColours) {
    GridHeaderRow row;
    row.cells.resize(4);
    row.cells[0].width = 100;
    row.cells[2].width = 100;
    EXPECT_EQ(gridHeaderCellWidths(row, 500), (std::vector<double>{100, 150, 100, 150}));
    // Given widths beyond the row leave nothing to share.
    EXPECT_EQ(gridHeaderCellWidths(row, 150), (std::vector<double>{100, 0, 100, 0}));
    row.cells[1].width = 50;
    row.cells[3].width = 50;
    EXPECT_EQ(gridHeaderCellWidths(row, 500), (std::vector<double>{100, 50, 100, 50}));

    EXPECT_EQ(gridHeaderColor("#abc"), 0xFFAABBCCu);
    EXPECT_EQ(gridHeaderColor("#d0ecf4"), 0xFFD0ECF4u);
    EXPECT_EQ(gridHeaderColor("D0ECF4"), 0xFFD0ECF4u);
    EXPECT_EQ(gridHeaderColor("##d0#ecf4"), 0xFFD0ECF4u);
    for (const char* black : {"#12345678", "#12", "", "#ggg", "#12 456", "#+12345"})
        EXPECT_EQ(gridHeaderColor(black), 0xFF000000u) << black;
}

// --- The workbook, read back from its worksheet and styles ---

// A sheet of every kind of cell: a text column that holds a number, numeric columns with their
// formats, a column beyond the formats and one whose name has no index.
GridSnapshot everyKind() {
    GridSnapshot g;
    g.columns = {{"0^Name", 120}, {"1^Qty", 60},   {"2^Price", 80},  {"3^Note", 100},
                 {"4^When", 110}, {"5^Done", 40.6}, {"6^Action", 70}, {"Plain", 0}};
    g.types = {GridColumnType::text,    GridColumnType::integer, GridColumnType::decimal,
               GridColumnType::text,    GridColumnType::dateTime, GridColumnType::boolean,
               GridColumnType::control};
    g.formats = {"0.000", "#,##0", "#,##0.00"};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    g.rows.push_back({std::string("Ελληνικά Кириллица € ✓"), int64_t{1234}, 1234.5, 7.25,
                      DateTime::local(2024, 3, 5, 14, 30, 59), true, GridControlCell{"Open"}, int64_t{3}});
    g.rows.push_back({12.5, nan, inf, std::string("a<b & \"c\"\x01 'd'"), std::monostate{}, false, std::monostate{},
                      std::string("x")});
    g.rows.push_back({std::string(40000, 'z')});
    g.rows.push_back({std::string("\xC3(broken"), -inf});
    return g;
}

TEST(GridExport, ExcelCellsAndFormatsReadBack) {
    // Written as a Belgian user's program writes it: the file's numbers keep their point.
    const test::CommaDecimalLocale comma;
    ASSERT_EQ(comma.error(), "");
    test::TempDir dir;
    const std::string path = (dir.path() / "NeskaSheet.xlsx").string();
    const GridExportResult r = exportToExcel(everyKind(), path);
    ASSERT_TRUE(r.written()) << r.error;
    EXPECT_EQ(r.path, path);
    EXPECT_EQ(r.error, "");
    EXPECT_FALSE(r.cancelled);
    const Workbook book = readWorkbook(path);
    ASSERT_EQ(book.xmlError, "");

    auto text = [&](const std::string& ref) {
        auto it = book.cells.find(ref);
        if (it == book.cells.end()) return std::string("(none)");
        EXPECT_EQ(it->second.type, "inlineStr") << ref;
        return it->second.value;
    };
    auto number = [&](const std::string& ref, const std::string& value, const std::string& format) {
        auto it = book.cells.find(ref);
        ASSERT_NE(it, book.cells.end()) << ref;
        EXPECT_EQ(it->second.type, "") << ref;
        EXPECT_EQ(it->second.value, value) << ref;
        ASSERT_LT(static_cast<size_t>(it->second.style), book.styles.size()) << ref;
        EXPECT_EQ(book.styles[it->second.style].numberFormat, format) << ref;
        EXPECT_EQ(book.styles[it->second.style].align, "right") << ref;
    };

    // Titles without their index; a name without "^" as it is.
    EXPECT_EQ(text("A1"), "Name");
    EXPECT_EQ(text("B1"), "Qty");
    EXPECT_EQ(text("G1"), "Action");
    EXPECT_EQ(text("H1"), "Plain");

    EXPECT_EQ(text("A2"), "Ελληνικά Кириллица € ✓");
    number("B2", "1234", "#,##0");
    number("C2", "1234.5", "#,##0.00");
    // Beyond the formats, and without an index: "0.00".
    number("D2", "7.25", "0.00");
    number("H2", "3", "0.00");
    // A date-time and a boolean as the grid shows them.
    EXPECT_EQ(text("E2"), "05/03/24 14:30");
    EXPECT_EQ(text("F2"), "✓");
    EXPECT_EQ(text("G2"), "Open");

    // A number in a text column takes that column's format all the same.
    number("A3", "12.5", "0.000");
    // Numbers the workbook cannot hold go out as texts.
    EXPECT_EQ(text("B3"), "NaN");
    EXPECT_EQ(text("C3"), "Infinity");
    EXPECT_EQ(text("D3").substr(0, 9), "a<b & \"c\"");
    EXPECT_EQ(text("E3"), "(none)");
    // False shows nothing.
    EXPECT_EQ(text("F3"), "(none)");
    EXPECT_EQ(text("G3"), "(none)");

    // A text longer than a cell holds is cut, not refused.
    EXPECT_EQ(text("A4"), std::string(32767, 'z'));
    // A damaged UTF-8 sequence is replaced.
    EXPECT_EQ(text("A5"), "\xEF\xBF\xBD(broken");
    EXPECT_EQ(text("B5"), "-Infinity");

    // The screen widths become the columns' widths; a column without one keeps the default.
    EXPECT_NE(book.columns.find("1:"), std::string::npos) << book.columns;
    EXPECT_EQ(book.columns.find("8:"), std::string::npos) << book.columns;
    EXPECT_EQ(book.columns.find(','), std::string::npos) << book.columns;  // widths with a point
}

TEST(GridExport, ExcelOfAnEmptyGrid) {
    test::TempDir dir;
    const std::string path = (dir.path() / "empty.xlsx").string();
    GridSnapshot g;
    g.columns = {{"0^Only", 50}};
    const GridExportResult r = exportToExcel(g, path);
    ASSERT_TRUE(r.written()) << r.error;
    const Workbook book = readWorkbook(path);
    EXPECT_EQ(book.xmlError, "");
    EXPECT_EQ(book.cells.size(), 1u);
    EXPECT_EQ(book.cells.at("A1").value, "Only");
}

std::vector<std::string> filesIn(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
    return names;
}

TEST(GridExport, ExcelThatWritesNothing) {
    test::TempDir dir;
    const std::filesystem::path existing = dir.path() / "kept.xlsx";
    std::ofstream(existing) << "before";

    // Cancelled: no file, no reason, the earlier file as it was, no scratch file left.
    std::atomic<bool> cancel{true};
    GridExportResult r = exportToExcel(everyKind(), existing.string(), &cancel);
    EXPECT_FALSE(r.written());
    EXPECT_TRUE(r.cancelled);
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"kept.xlsx"});
    std::ifstream in(existing);
    std::string content;
    std::getline(in, content);
    EXPECT_EQ(content, "before");

    // A folder that is not there: the reason names the file.
    const std::string missing = (dir.path() / "no" / "such.xlsx").string();
    r = exportToExcel(everyKind(), missing);
    EXPECT_FALSE(r.written());
    EXPECT_FALSE(r.cancelled);
    EXPECT_NE(r.error.find(missing), std::string::npos) << r.error;

    // More columns than a worksheet holds.
    GridSnapshot wide;
    wide.columns.resize(16385, GridColumn{"0^c", 10});
    r = exportToExcel(wide, (dir.path() / "wide.xlsx").string());
    EXPECT_FALSE(r.written());
    EXPECT_NE(r.error.find("16384 columns"), std::string::npos) << r.error;

    r = exportToExcel(everyKind(), "");
    EXPECT_FALSE(r.written());
    EXPECT_NE(r.error, "");
    EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"kept.xlsx"});
}

}  // namespace
}  // namespace neska::grid_export_test
