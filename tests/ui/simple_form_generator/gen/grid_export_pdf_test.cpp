/*
 * Exports small grids to PDF files and reads the files back with the pdfinfo, pdftoppm and
 * pdffonts command line tools and a word list with positions. A test fills a GridSnapshot, the
 * fixture's write exports it into a temporary folder, and wordsOf and find give the placed words
 * that are compared with positions worked out from column widths and padding. Positions are in
 * points from the corner of the client area, inside the page margin, and pages count from 0. The
 * last tests cover exports that are cancelled, cannot be written or run on another thread.
 */
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "screens/simple_form_generator/grid_export.h"
#include "support/pdf_readback.h"
#include "support/temp_dir.h"
#include "support/widget_app.h"

namespace neska::grid_export_pdf_test {
namespace {

constexpr double kMargin = 40;
constexpr double kPortraitClient = 595 - 2 * kMargin;  // A4 in whole points

using Word = test::PdfWord;

// Passing the margin takes it off the positions, so a text with padding 3 in the first column
// starts near x 3 and not 43.
std::vector<Word> wordsOf(const std::string& pdf) { return test::pdfWords(pdf, kMargin); }

// Matches whole words and gives the first in list order. The result points into words, so that
// vector must outlive it; a negative page searches them all.
const Word* find(const std::vector<Word>& words, const std::string& text, int page = -1) {
    for (const Word& w : words)
        if (w.text == text && (page < 0 || w.page == page)) return &w;
    return nullptr;
}

int pagesOf(const std::string& pdf) {
    const std::string info = test::commandOutput("pdfinfo '" + pdf + "'");
    std::smatch m;
    return std::regex_search(info, m, std::regex(R"(Pages:\s+(\d+))")) ? std::stoi(m.str(1)) : -1;
}

// The colour at a point of the client area of page 1, at 4 pixels per point.
QColor colourAt(const std::string& pdf, double x, double y) {
    // 288 dots per inch over 72 points per inch gives the 4 pixels per point: the point (200, 8)
    // becomes pixel (960, 192). With -singlefile the picture's name gets no page number.
    const std::string out = pdf + "-page1";
    test::commandOutput("pdftoppm -r 288 -f 1 -l 1 -singlefile -png '" + pdf + "' '" + out + "'");
    return QImage(QString::fromStdString(out + ".png")).pixelColor(int((x + kMargin) * 4), int((y + kMargin) * 4));
}

// Columns of every kind: a text column that receives a number, numeric columns with formats, a
// column beyond the formats and one whose name has no index.
GridSnapshot everyKind() {
    GridSnapshot g;
    g.columns = {{"0^Name", 150}, {"1^Qty", 60}, {"2^Price", 80}, {"3^Note", 60}, {"4^When", 100}, {"Plain", 50}};
    // Five types and three formats for six columns: Plain has no type, and Note, When and Plain
    // have no format.
    g.types = {GridColumnType::text, GridColumnType::integer, GridColumnType::decimal, GridColumnType::text,
               GridColumnType::dateTime};
    g.formats = {"0.000", "#,##0", "#,##0.00"};
    g.rows.push_back({std::string("Ελληνικά Кириллица €"), int64_t{1234}, 1234.5, 7.25,
                      DateTime::local(2024, 3, 5, 14, 30), int64_t{3}});
    g.rows.push_back({12.5, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                      std::string("\u2713"), true, GridControlCell{"Open"}});
    // Shorter than the column list: When and Plain get no cell in this row.
    g.rows.push_back({-2.5e22, int64_t{0}, 0.0, 0.0});
    return g;
}

class GridExportPdf : public ::testing::Test {
protected:
    void SetUp() override { test::ensureWidgetApplication(); }
    std::string write(const GridSnapshot& g, bool portrait = true, const std::string& name = "grid.pdf") {
        const std::string path = (dir_.path() / name).string();
        const GridExportResult r = exportToPdf(g, path, portrait);
        // An EXPECT, since ASSERT needs a function that returns void; the path comes back even
        // after a failed export.
        EXPECT_TRUE(r.written()) << r.error;
        EXPECT_EQ(r.path, path);
        return path;
    }
    test::TempDir dir_;
};

TEST_F(GridExportPdf, CellTextsAlignmentAndOneUnicodeFont) {
    const GridSnapshot g = everyKind();
    const std::string pdf = write(g);
    const std::vector<Word> words = wordsOf(pdf);
    std::vector<double> screen;
    for (const GridColumn& c : g.columns) screen.push_back(c.width);
    const std::vector<double> widths = gridPdfColumnWidths(screen, kPortraitClient);
    // Running sum of the widths: left[c] is the left edge of column c and left[c + 1] its right
    // edge. Widths 100 and 50 would give 0, 100, 150.
    std::vector<double> left{0};
    for (double w : widths) left.push_back(left.back() + w);

    // Titles without their index.
    for (const char* title : {"Name", "Qty", "Price", "Note", "When", "Plain"}) EXPECT_TRUE(find(words, title)) << title;
    EXPECT_FALSE(find(words, "1^Qty"));
    for (const char* t : {"Ελληνικά", "Кириллица", "€", "\u2713", "05/03/24", "14:30", "Open", "NaN"})
        EXPECT_TRUE(find(words, t)) << t;
    // A boolean as the grid shows it: a tick (beside the text that holds one), never "true".
    EXPECT_EQ(std::count_if(words.begin(), words.end(), [](const Word& w) { return w.text == "\u2713"; }), 2);
    EXPECT_FALSE(find(words, "true"));
    EXPECT_FALSE(find(words, "05/03/2024"));
    // Numeric columns by their format; numbers elsewhere with 2 decimals.
    for (const char* t : {"1,234", "1,234.50", "Infinity", "7.25", "12.50", "3.00"}) EXPECT_TRUE(find(words, t)) << t;
    EXPECT_FALSE(find(words, "12.500"));
    // From 1e21 in exponent form; 0 under a format that begins with "#" is empty, not "0".
    EXPECT_TRUE(find(words, "-2.5e+22"));
    for (const Word& w : words) EXPECT_NE(w.text, "0") << w.x;
    EXPECT_TRUE(find(words, "0.00"));

    // Numeric columns (their titles too) are right-aligned at the cell's right padding; others left.
    const struct {
        const char* text;
        size_t column;
        bool right;
    } placed[] = {{"Qty", 1, true},   {"1,234", 1, true}, {"Price", 2, true}, {"1,234.50", 2, true},
                  {"Name", 0, false}, {"12.50", 0, false}, {"Note", 3, false}, {"7.25", 3, false}};
    for (const auto& p : placed) {
        const Word* w = find(words, p.text);
        ASSERT_TRUE(w) << p.text;
        if (p.right) EXPECT_NEAR(w->x2, left[p.column + 1] - 3, 0.8) << p.text;
        else EXPECT_NEAR(w->x, left[p.column] + 3, 0.8) << p.text;
    }

    // One embedded font for every cell.
    const std::string fonts = test::commandOutput("pdffonts '" + pdf + "'");
    std::istringstream lines(fonts);
    std::string line;
    int listed = 0;
    for (int n = 0; std::getline(lines, line); ++n) {
        if (n < 2 || line.empty()) continue;  // the table's heading
        ++listed;
        EXPECT_NE(line.find("DejaVuSans"), std::string::npos) << line;
        EXPECT_EQ(line.find("Bold"), std::string::npos) << line;
        EXPECT_NE(line.find(" yes "), std::string::npos) << line;
    }
    // With no font listed, the checks in the loop would not have run at all.
    EXPECT_GE(listed, 1) << fonts;

    // The check mark is drawn larger than the other cells.
    const Word* check = find(words, "\u2713");
    const Word* open = find(words, "Open");
    ASSERT_TRUE(check && open);
    EXPECT_GT(check->y2 - check->y, (open->y2 - open->y) * 1.3);
}

TEST_F(GridExportPdf, PagesRepeatTheHeaderRowAndKeepTheRowOrder) {
    GridSnapshot g;
    g.columns = {{"0^Code", 100}, {"1^Amount", 100}};
    g.types = {GridColumnType::text, GridColumnType::decimal};
    for (int i = 1; i <= 150; ++i) {
        char code[8];
        // Zero-padded to five characters, which with the terminator fits the buffer of 8 and lets
        // the loop below pick the codes out by length and first letter.
        std::snprintf(code, sizeof code, "R%04d", i);
        g.rows.push_back({std::string(code), i * 1.5});
    }
    const std::string pdf = write(g);
    const int pages = pagesOf(pdf);
    ASSERT_GE(pages, 2);
    const std::vector<Word> words = wordsOf(pdf);
    int expected = 1;
    for (const Word& w : words) {
        if (w.text.size() != 5 || w.text[0] != 'R') continue;
        // The code must be the next number, so a row lost, repeated or out of order across a page
        // break fails here; 150 rows leave expected at 151.
        EXPECT_EQ(w.text, std::string("R") + (expected < 10 ? "000" : expected < 100 ? "00" : "0") + std::to_string(expected));
        ++expected;
    }
    EXPECT_EQ(expected, 151);
    for (int p = 0; p < pages; ++p) {
        const Word* title = find(words, "Code", p);
        ASSERT_TRUE(title) << "page " << p + 1;
        // Every page but the first starts at the top; the first 2 points below it.
        const Word* page2 = find(words, "Code", 1);
        // Page index 1, the second page, sets the reference height; the ASSERT_GE on pages makes
        // sure that it exists.
        EXPECT_NEAR(title->y - page2->y, p == 0 ? 2 : 0, 0.05) << "page " << p + 1;
        // Nothing above the header row.
        for (const Word& w : words)
            if (w.page == p) EXPECT_GE(w.y + 0.01, title->y) << w.text;
    }
    // The amounts' format: none given, so "#.##".
    EXPECT_TRUE(find(words, "1.50"));
    EXPECT_TRUE(find(words, "225.00"));

    // Landscape pages are wider and lower.
    const std::string wide = write(g, false, "landscape.pdf");
    EXPECT_NE(test::commandOutput("pdfinfo '" + wide + "'").find("842 x 595 pts"), std::string::npos);
    EXPECT_GT(pagesOf(wide), pages);
    const std::vector<Word> across = wordsOf(wide);
    const Word* amount = find(across, "1.50");
    ASSERT_TRUE(amount);
    // Both columns would be wider than 300 there: held to 300, with nobody to widen.
    EXPECT_NEAR(amount->x2, 600 - 3, 0.8);
    const Word* portraitAmount = find(words, "1.50");
    ASSERT_TRUE(portraitAmount);
    // Here a column gets (515 - 1) / 2 = 257, below the limit of 300, so the text ends at 515 - 1
    // - 3 = 511.
    EXPECT_NEAR(portraitAmount->x2, kPortraitClient - 1 - 3, 0.8);
}

TEST_F(GridExportPdf, HeaderBlockAboveTheGrid) {
    GridHeaderCell company;
    company.fontSize = 8;
    company.fontStyle = "BOLD";
    company.backgroundColor = "#d0ecf4";
    company.paddingTop = company.paddingRight = company.paddingBottom = company.paddingLeft = 4;
    company.data = "Acme";
    // The copies carry the font size, background and padding of 4 along, and the positions below
    // count on that padding.
    GridHeaderCell date = company;
    date.textAlign = "right";
    date.data = "05/03/26 14:30";
    GridHeaderCell title = company;
    title.textAlign = "center";
    title.verticalAlignment = "bottom";
    title.fontStyle = "italic";
    title.data = "Stock\nreport";
    GridHeaderBlock block;
    block.rows = {{{company, date}, 17.6}, {{title}, 40}};
    block.height = 57.6;

    GridSnapshot g;
    g.columns = {{"0^Code", 100}};
    // Enough rows to reach a second page, which the check of the header block's height needs.
    for (int i = 0; i < 120; ++i) g.rows.push_back({std::string("row")});
    g.header = block;
    const std::string pdf = write(g);
    const std::vector<Word> words = wordsOf(pdf);

    const Word* acme = find(words, "Acme");
    const Word* time = find(words, "14:30");
    const Word* stock = find(words, "Stock");
    const Word* report = find(words, "report");
    ASSERT_TRUE(acme && time && stock && report);
    EXPECT_EQ(acme->page, 0);
    EXPECT_NEAR(acme->x, 4, 0.8);
    EXPECT_NEAR(time->x2, kPortraitClient - 4, 0.8);
    // The title is alone in its row, so its cell spans the client width and its centre is at
    // 257.5.
    EXPECT_NEAR((stock->x + stock->x2) / 2, kPortraitClient / 2, 0.8);
    // Bottom-aligned: the last line ends at the bottom padding of its 40-point row.
    EXPECT_GT(report->y, stock->y + 8);
    // The row ends at 57.6 and the padding takes 4, so the text should end near 53.6; 50.6 to 54.1
    // is accepted.
    EXPECT_LT(report->y2, 17.6 + 40 - 4 + 0.5);
    EXPECT_GT(report->y2, 17.6 + 40 - 4 - 3);
    // The header block is on the first page only; the grid starts its height and 2 points below.
    EXPECT_EQ(std::count_if(words.begin(), words.end(), [](const Word& w) { return w.text == "Acme"; }), 1);
    const Word* first = find(words, "Code", 0);
    const Word* second = find(words, "Code", 1);
    ASSERT_TRUE(first && second);
    // The second page's header row starts at the top, so the difference is the block's height plus
    // the gap, 59.6.
    EXPECT_NEAR(first->y - second->y, 57.6 + 2, 0.05);

    // A spot inside the first row, 17.6 high, between the text on the left and the one on the
    // right, so that it hits plain background.
    const QColor background = colourAt(pdf, 200, 8);
    EXPECT_EQ(background, QColor(0xd0, 0xec, 0xf4)) << background.name().toStdString();
}

TEST_F(GridExportPdf, LongTextsWrapInsideTheirColumn) {
    GridSnapshot g;
    g.columns = {{"0^Text", 100}, {"1^Next", 100}};
    g.rows.push_back({std::string("one two three four five six seven eight nine ten eleven twelve thirteen fourteen "
                                  "fifteen sixteen seventeen eighteen nineteen twenty"),
                      std::string("after")});
    g.rows.push_back({std::string("first\nsecond"), std::string("below")});
    const std::string pdf = write(g);
    const std::vector<Word> words = wordsOf(pdf);
    const double columnRight = (kPortraitClient - 1) / 2;
    const Word* one = find(words, "one");
    const Word* twenty = find(words, "twenty");
    const Word* after = find(words, "after");
    const Word* first = find(words, "first");
    const Word* second = find(words, "second");
    ASSERT_TRUE(one && twenty && after && first && second);
    EXPECT_GT(twenty->y, one->y + 8);
    // Picks out the wrapped cell's words by height, between its first and last line; "after" can
    // share those lines but belongs to the second column.
    for (const Word& w : words)
        if (w.y >= one->y - 0.5 && w.y <= twenty->y + 0.5 && w.text != "after") EXPECT_LT(w.x2, columnRight) << w.text;
    // The next row starts below the wrapped one; a line feed breaks the line.
    EXPECT_GT(first->y, twenty->y2);
    EXPECT_GT(second->y, first->y + 8);
    EXPECT_NEAR(after->x, columnRight + 3, 0.8);
}

TEST_F(GridExportPdf, ExportThatWritesNothing) {
    const std::filesystem::path kept = dir_.path() / "kept.pdf";
    // The temporary stream closes at the end of this statement, so the content is in the file
    // before the export starts.
    std::ofstream(kept) << "before";
    std::atomic<bool> cancel{true};
    GridExportResult r = exportToPdf(everyKind(), kept.string(), true, &cancel);
    EXPECT_FALSE(r.written());
    EXPECT_TRUE(r.cancelled);
    // Cancelling does not count as a failure: the error text stays empty, unlike for the missing
    // folder below.
    EXPECT_EQ(r.error, "");
    std::ifstream in(kept);
    std::string content;
    std::getline(in, content);
    EXPECT_EQ(content, "before");
    size_t files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir_.path())) ++files;
    // Just kept.pdf: no partly written file is left beside it.
    EXPECT_EQ(files, 1u);

    const std::string missing = (dir_.path() / "no" / "such.pdf").string();
    r = exportToPdf(everyKind(), missing, true);
    EXPECT_FALSE(r.written());
    EXPECT_FALSE(r.cancelled);
    EXPECT_NE(r.error.find(missing), std::string::npos) << r.error;
    EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST_F(GridExportPdf, RunsOnAWorkerThread) {
    const std::string path = (dir_.path() / "worker.pdf").string();
    GridExportResult r;
    std::thread worker([&] { r = exportToPdf(everyKind(), path, false); });
    // The worker writes r through a reference, so the join must come before r and the file are
    // read.
    worker.join();
    ASSERT_TRUE(r.written()) << r.error;
    EXPECT_TRUE(find(wordsOf(path), "Кириллица"));
}

}  // namespace
}  // namespace neska::grid_export_pdf_test
