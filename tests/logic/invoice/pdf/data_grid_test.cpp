/*
 * Draws JSON grids on real A4 pages through a small surface class and reads the words, colours and
 * page numbers back from the finished PDF. DataGrid::draw() is the usual path: it opens a surface,
 * lets the test fill the picture cache, calls drawDataGrid, closes the file and only then reads
 * the words. Colour checks rasterise a page of that file afterwards. Other checks call the
 * measuring functions directly and compare them with each other or with what was drawn. Words
 * count their pages from 0, whereas rasterOf counts them from 1.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "logic/invoice/pdf/pdf_page.h"
#include "logic/invoice/pdf/styles/image_style.h"
#include "support/pdf_readback.h"
#include "support/temp_dir.h"

namespace neska::data_grid_test {
namespace {

using json = nlohmann::ordered_json;

// Rows have to end above 762 - 30 = 732, the top of this band.
constexpr double kFooter = 30;  // the test's footer band

// A4 pages with 40-point margins at 72 dpi; every page gets a footer line in its band.
class TestSurface : public PdfSurface {
public:
    // Resolution and page layout are set before the painter is created, since starting to paint
    // opens the first page with the settings of that moment.
    explicit TestSurface(std::string path, bool band = false) : path_(std::move(path)), band_(band) {
        writer_ = std::make_unique<QPdfWriter>(QString::fromStdString(path_));
        // At 72 dots an inch one painter unit is one point, so grid measures and painter
        // coordinates are the same numbers.
        writer_->setResolution(72);
        writer_->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(40, 40, 40, 40),
                                           QPageLayout::Point));
        painter_ = std::make_unique<QPainter>(writer_.get());
        // Marks the first page here and later pages in newPage(), which gives one FOOTER for each
        // page.
        footer();
    }
    QPainter& painter() override { return *painter_; }
    bool isBand() const override { return band_; }
    // Counts from 0; in the band there is no page to name and the answer is -1.
    int pageIndex() const override { return band_ ? -1 : page_; }
    void newPage() override {
        // A grid in the band that tried to break over pages would end the test here with an
        // exception.
        if (band_) throw std::runtime_error("The band has no pages");
        writer_->newPage();
        ++page_;
        footer();
    }
    // A4 is 595 x 842 points; less a margin of 40 on both sides this leaves 515 x 762.
    double contentWidth() const override { return 515; }
    double contentHeight() const override { return 762; }
    PdfImageCache& images() override { return images_; }
    // Ending the painter completes the PDF on disk, so this has to be called before the file is
    // read back.
    void finish() { painter_->end(); }
    int pages() const { return page_ + 1; }

private:
    void footer() {
        // The painter is shared with the code under test, which may have left another pen, so the
        // colour is set anew for each footer.
        painter_->setPen(Qt::black);
        // The baseline lies 12 points below the top of the band, at 762 - 30 + 12 = 744.
        painter_->drawText(QPointF(0, 762 - kFooter + 12), QStringLiteral("FOOTER"));
    }
    std::string path_;
    bool band_;
    int page_ = 0;
    PdfImageCache images_;
    std::unique_ptr<QPdfWriter> writer_;
    // Declared after the writer so that it is destroyed before it; a painter must not outlive the
    // device it paints on.
    std::unique_ptr<QPainter> painter_;
};

using Word = test::PdfWord;

// Passes the margin of 40 along, so that word positions compare directly with cursor and row
// positions.
std::vector<Word> wordsOf(const std::string& pdf) { return test::pdfWords(pdf, 40); }

// Answers the first word that matches in full, or nullptr. The pointer leads into the given list
// and is usable only as long as that list lives.
const Word* find(const std::vector<Word>& words, const std::string& text) {
    for (const Word& w : words)
        if (w.text == text) return &w;
    return nullptr;
}

// A page (from 1) at 4 pixels per point, to read colours and lines back.
QImage rasterOf(const std::string& pdf, int page = 1) {
    // 288 dots an inch is 4 x 72, the factor that at() multiplies by: the point (50, 110) is pixel
    // (360, 600). A tool that writes no file leads to a null image.
    const std::string n = std::to_string(page);
    const std::string out = pdf + "-page" + n;
    test::commandOutput("pdftoppm -r 288 -f " + n + " -l " + n + " -singlefile -png '" + pdf + "' '" + out + "'");
    return QImage(QString::fromStdString(out + ".png"));
}

// The colour at a point of the content area.
QColor at(const QImage& image, double x, double y) { return image.pixelColor(int((x + 40) * 4), int((y + 40) * 4)); }

// Texts are aligned to the top so that a word's y follows the top of its row, which the height
// checks rely on. A key in extra replaces the default as a whole, a given textStyle included.
json text(const std::string& t, json extra = json::object()) {
    json c = {{"type", "text"}, {"text", t}, {"textStyle", {{"size", 9}, {"color", "000000"}, {"verticalAlign", "top"}}}};
    for (auto& [k, v] : extra.items()) c[k] = v;
    return c;
}

// The cells come as a vector, so "columns" is a JSON array even for a single cell. Keys in extra
// go on the row itself, such as printWhen or borders.
json row(std::vector<json> cells, json extra = json::object()) {
    json r = {{"columns", cells}};
    for (auto& [k, v] : extra.items()) r[k] = v;
    return r;
}

// What is left of a drawing once its surface is closed. The result is empty for a grid drawn in
// the band, and pdf is the path to rasterise from.
struct Drawn {
    std::optional<PdfResult> result;
    std::vector<Word> words;
    std::string pdf;
    int pages = 0;
};

class DataGrid : public ::testing::Test {
protected:
    void SetUp() override { test::startGuiApplication(); }
    // By default the grid starts at the default cursor on a page surface; a test with its own
    // cursor gives the left position first and the top second.
    Drawn draw(const json& grid, PdfCursor cursor = {}, bool band = false, const std::string& name = "g.pdf",
               const std::function<void(PdfImageCache&)>& prepare = {}) {
        Drawn d;
        d.pdf = (dir_.path() / name).string();
        TestSurface surface(d.pdf, band);
        // Runs before the drawing, so a picture put into the cache is there when its cell asks for
        // it.
        if (prepare) prepare(surface.images());
        d.result = drawDataGrid(surface, grid, cursor, kFooter);
        d.pages = surface.pages();
        // The file is complete only after finish(), so the words are read behind it.
        surface.finish();
        d.words = wordsOf(d.pdf);
        return d;
    }
    test::TempDir dir_;
};

TEST_F(DataGrid, RowsPrintedAndTheirHeights) {
    const json head = row({text("Head"), text("H2")});
    struct Case {
        const char* name;
        json grid;
        std::vector<std::string> shown, hidden;
        std::vector<std::pair<std::string, double>> below;  // word and its distance under the header
    };
    // Row tops add up from the header's. With heights 20 and 15, R1 lies 20 below, R2 at 20 + 15 =
    // 35, and R3 at 35 + 12 = 47, as R2 has no entry and falls back to 12. When R1 is hidden its
    // 15 goes unused: R2 lies at 20 and R3 at 32. A header prints even with printWhen "false", and
    // "False " hides a row despite its capital and blank.
    const std::vector<Case> cases = {
        {"one row is the header only", {{"columnWidths", {100, 100}}, {"rows", {head}}}, {"Head", "H2"}, {}, {}},
        {"printWhen",
         {{"columnWidths", {100, 100}},
          {"rowHeights", {12}},
          {"rows",
           {row({text("Head")}, {{"printWhen", "false"}}), row({text("Afalse")}, {{"printWhen", "False "}}),
            row({text("Bzero")}, {{"printWhen", 0}}), row({text("Cyes")}, {{"printWhen", "yes"}}),
            row({text("Dnone")})}}},
         {"Head", "Cyes", "Dnone"},
         {"Afalse", "Bzero"},
         {{"Cyes", 12}, {"Dnone", 24}}},
        {"rowHeights by position",
         {{"columnWidths", {100}}, {"rowHeights", {20, 15}}, {"rows", {row({text("Head")}), row({text("R1")}), row({text("R2")}), row({text("R3")})}}},
         {"R1", "R2", "R3"},
         {},
         {{"R1", 20}, {"R2", 35}, {"R3", 47}}},
        {"a printWhen hole keeps each row's own entry",
         {{"columnWidths", {100}},
          {"rowHeights", {20, 15}},
          {"rows", {row({text("Head")}), row({text("R1")}, {{"printWhen", false}}), row({text("R2")}), row({text("R3")})}}},
         {"R2", "R3"},
         {"R1"},
         {{"R2", 20}, {"R3", 32}}},
        {"autoHeights over rowHeights",
         {{"columnWidths", {100}},
          {"autoHeights", true},
          {"rowHeights", {50, 50}},
          {"rows", {row({text("Head", {{"padding", {{"top", 4}, {"bottom", 6}}}})}), row({text("R1")})}}},
         {"R1"},
         {},
         {{"R1", -1}}},  // -1: the automatic height of the header
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts at left 0 and top 100, well above the end of the page, so that no case breaks
        // over to a second one.
        const Drawn d = draw(c.grid, {0, 100, 0, 0});
        ASSERT_TRUE(d.result);
        EXPECT_EQ(d.pages, 1);
        for (const auto& w : c.shown) EXPECT_TRUE(find(d.words, w)) << w;
        for (const auto& w : c.hidden) EXPECT_FALSE(find(d.words, w)) << w;
        const Word* header = find(d.words, "Head");
        ASSERT_TRUE(header);
        for (const auto& [w, distance] : c.below) {
            const Word* word = find(d.words, w);
            ASSERT_TRUE(word) << w;
            const double expected = distance >= 0 ? distance : calculateRowHeights(c.grid).at(0);
            // In the automatic case the header's word sits 4 points below its row top while R1's
            // does not, so the distance between the words is 4 less than the row height; the 4 is
            // added back.
            const double measured = word->y - header->y + (distance >= 0 ? 0 : 4);  // the header's top padding
            EXPECT_NEAR(measured, expected, 0.6) << w;
        }
    }
}

TEST_F(DataGrid, ColoursAndFixedRowBorders) {
    // Four rows of 20 from top 100, each showing another rule of precedence: the grid colour
    // alone, a row colour over cell colours, a cell colour over the grid colour, and a row whose
    // borders are drawn cell by cell.
    const json grid = {
        {"columnWidths", {100, 100, 100}},
        {"color", "00ff00"},
        {"rowHeights", {20, 20, 20, 20}},
        {"borders", {{"bottom", {{"color", "ff0000"}, {"width", 1}}}}},
        {"rows",
         {row({text("Head"), text("H2"), text("H3")}),
          // row colour over the cells' own; grid colour only on cells without one in rows without one
          row({text("a", {{"color", "0000ff"}}), text("b")}, {{"data", "R"}, {"color", "ffff00"}}),
          row({text("c", {{"color", "0000ff"}}), text("d")}, {{"data", "R"}}),
          // fixed row: left side on column 0 only; the last cell spans the last two columns
          row({text("e"), text("f", {{"colspan", 2}})},
              {{"borders",
                {{"left", {{"color", "ff00ff"}, {"width", 4}}},
                 {"right", {{"color", "ff00ff"}, {"width", 4}}},
                 {"bottom", {{"color", "00ffff"}, {"width", 4}}}}}})}}};
    const Drawn d = draw(grid, {0, 100, 0, 0});
    const QImage image = rasterOf(d.pdf);
    ASSERT_FALSE(image.isNull());
    // The header covers 100 to 120. Colours are sampled 15 points below a row top, away from the
    // text at the upper edge, and at x = 50, 150 and 250, the middles of the three columns.
    const double r1 = 120, r2 = 140, r3 = 160;  // row tops
    EXPECT_EQ(at(image, 50, 110), QColor(0, 255, 0)) << "header cell takes the grid colour";
    EXPECT_EQ(at(image, 50, r1 + 15), QColor(255, 255, 0)) << "row colour over the cell's own";
    EXPECT_EQ(at(image, 150, r1 + 15), QColor(255, 255, 0));
    EXPECT_EQ(at(image, 50, r2 + 15), QColor(0, 0, 255)) << "a cell's own colour";
    EXPECT_EQ(at(image, 150, r2 + 15), QColor(0, 255, 0)) << "the grid colour on a cell without one";
    EXPECT_EQ(at(image, 250, r2 + 15), QColor(255, 255, 255)) << "no cell there";
    // A pen of 4 is centred on the edge, so a left line at x = 0 also covers x = 1. In the same
    // way x = 101 and x = 299 would show a line on the edges at 100 and 300.
    EXPECT_EQ(at(image, 1, r3 + 10), QColor(255, 0, 255)) << "left side on the cell in column 0";
    EXPECT_NE(at(image, 101, r3 + 10), QColor(255, 0, 255)) << "no left side on the next cell";
    EXPECT_NE(at(image, 299, r3 + 10), QColor(255, 0, 255)) << "a spanning last cell gets no right side";
    EXPECT_EQ(at(image, 50, r3 + 20), QColor(255, 0, 0)) << "the grid's bottom line";
    // The grid's red line of 1 reaches 0.5 below the edge at 180, while a cyan line of 4 would
    // reach 2 below it. At 181.5 only the cyan one could show.
    EXPECT_NE(at(image, 50, r3 + 21.5), QColor(0, 255, 255)) << "the last fixed row has no bottom pen";
}

TEST_F(DataGrid, PictureCellPaddingsPlaceTheSource) {
    QImage black(40, 20, QImage::Format_RGB32);
    black.fill(Qt::black);
    // The cell is 100 x 30 and the picture 40 x 20, so centring leaves 30 points at the left and
    // right and 5 above and below. It covers x 30 to 70 and y 115 to 135.
    const json grid = {{"columnWidths", {100, 100}},
                       {"rowHeights", {10, 30}},
                       {"rows",
                        {row({text("Head")}),
                         row({json{{"type", "image"}, {"child", {{"url", "http://127.0.0.1:9/p.png"}, {"width", 40}, {"height", 20}}}},
                              text("x")},
                             {{"data", "R"}})}}};
    // The picture is cached under the same url the cell names, so nothing has to be fetched.
    const Drawn d = draw(grid, {0, 100, 0, 0}, false, "p.pdf",
                         [&](PdfImageCache& cache) { cache.put("http://127.0.0.1:9/p.png", black); });
    const QImage image = rasterOf(d.pdf);
    const double top = 110;
    EXPECT_EQ(at(image, 50, top + 15), QColor(0, 0, 0)) << "centre of the target box";
    EXPECT_EQ(at(image, 31, top + 6), QColor(0, 0, 0));
    EXPECT_EQ(at(image, 69, top + 24), QColor(0, 0, 0));
    // One point outside each of the four edges must still be white, which together with the dark
    // corners above fixes both size and place.
    for (auto [x, y] : std::vector<std::pair<double, double>>{{29, top + 15}, {71, top + 15}, {50, top + 4}, {50, top + 26}})
        EXPECT_EQ(at(image, x, y), QColor(255, 255, 255)) << x << "," << y;
}

TEST_F(DataGrid, InTheBandNoOuterLinesNoResult) {
    const json grid = {{"columnWidths", {100}},
                       {"borders", {{"left", {{"color", "ff0000"}, {"width", 4}}}}},
                       {"rows", {row({text("Head")}), row({text("Band1")})}}};
    // Same kind of left border as in the test of the outer border at the cursor, but on a band
    // surface.
    const Drawn d = draw(grid, {50, 200, 0, 0}, true);
    // In the band no cursor comes back, so the result is empty.
    EXPECT_FALSE(d.result);
    const Word* w = find(d.words, "Band1");
    ASSERT_TRUE(w);
    EXPECT_GE(w->x, 50);
    const QImage image = rasterOf(d.pdf);
    // The left outer line would run over x = 50 beside the header; white there shows that it was
    // not drawn.
    EXPECT_EQ(at(image, 50, 205), QColor(255, 255, 255));
}

TEST_F(DataGrid, OuterBorderAtTheCursor) {
    const json grid = {{"columnWidths", {100}},
                       {"borders", {{"left", {{"color", "ff0000"}, {"width", 4}}}, {"right", {{"color", "ff0000"}, {"width", 4}}}}},
                       {"rows", {row({text("Head")}), row({text("R1")})}}};
    // The grid is 100 wide from left 200, so its outer lines are expected at x = 200 and x = 300.
    const Drawn d = draw(grid, {200, 100, 0, 0});
    const QImage image = rasterOf(d.pdf);
    EXPECT_EQ(at(image, 200, 105), QColor(255, 0, 0));
    EXPECT_EQ(at(image, 300, 105), QColor(255, 0, 0));
    ASSERT_TRUE(d.result);
    // The returned cursor goes back to the left edge and does not keep the 200 the grid started
    // from.
    EXPECT_EQ(d.result->cursor.left, 0);
}

TEST_F(DataGrid, LinesDrawnAfterTheCells) {
    QImage black(10, 10, QImage::Format_RGB32);
    black.fill(Qt::black);
    const json cyan = {{"bottom", {{"color", "00ffff"}, {"width", 4}}}};
    // Here the url and the size sit on the cell itself, not in a "child" as in the picture test
    // above.
    const json picture = {{"type", "image"},
                          {"url", "http://127.0.0.1:9/q.png"},
                          {"width", 10},
                          {"height", 10},
                          {"borders", {{"right", {{"color", "ff0000"}, {"width", 4}}}}}};
    // Rows of 20 from top 100 put the lines at 120, 140, 160 and 180.
    const json grid = {{"columnWidths", {100, 100}},
                       {"rowHeights", {20, 20, 20, 20}},
                       {"rows",
                        {row({text("Head")}, {{"borders", {{"bottom", {{"color", "ff00ff"}, {"width", 4}}}}}}),
                         row({text("a"), picture}, {{"data", "R"}, {"borders", cyan}}),
                         row({text("b")}, {{"data", "R"}, {"borders", cyan}}),
                         row({text("c")}, {{"data", "R"}, {"borders", cyan}})}}};
    const Drawn d = draw(grid, {0, 100, 0, 0}, false, "l.pdf",
                         [&](PdfImageCache& cache) { cache.put("http://127.0.0.1:9/q.png", black); });
    const QImage image = rasterOf(d.pdf);
    // x = 150 lies in the second column, where the header and the row of "b" have no cell, so
    // these lines have to run over the whole width of the grid.
    EXPECT_EQ(at(image, 150, 120), QColor(255, 0, 255)) << "the header's bottom line";
    EXPECT_EQ(at(image, 150, 140), QColor(0, 255, 255)) << "between rows";
    EXPECT_EQ(at(image, 150, 160), QColor(0, 255, 255));
    EXPECT_EQ(at(image, 150, 180), QColor(255, 255, 255)) << "none under the last row";
    // The black picture cell ends at x = 200, where its own right line has to show.
    EXPECT_EQ(at(image, 200, 130), QColor(255, 0, 0)) << "the picture cell's right line";
}

TEST_F(DataGrid, AGridLineThatCannotBeDrawnIsLeftOut) {
    // A border colour that cannot be read on the grid costs only that line. A border without a
    // colour on a row, in contrast, makes the whole drawing throw.
    const json grid = {{"columnWidths", {100}},
                       {"borders", {{"top", {{"color", "not a colour"}}}}},
                       {"rows", {row({text("Head")}), row({text("Still")})}}};
    const Drawn d = draw(grid, {0, 100, 0, 0});
    ASSERT_TRUE(d.result);
    EXPECT_TRUE(find(d.words, "Still"));
    EXPECT_GT(d.result->cursor.top, 100);
}

TEST_F(DataGrid, LongGridBreaksOverPages) {
    json rows = json::array({row({text("Head"), text("Amount")})});
    // The first page offers 732 - 300 = 432 points and a later page 732, together 1164. So 200
    // rows need a third page as soon as a row is taller than about 6 points.
    for (int i = 1; i <= 200; ++i) rows.push_back(row({text("row" + std::to_string(i)), text("1")}, {{"data", "R"}}));
    const json grid = {{"columnWidths", {200, 100}},
                       {"borders", {{"left", {{"color", "ff0000"}, {"width", 4}}}}},
                       {"rows", rows}};
    const Drawn d = draw(grid, {0, 300, 0, 0});
    ASSERT_TRUE(d.result);
    EXPECT_GE(d.pages, 3);
    // The page in the result counts from 0, so the last of 3 pages is 2.
    EXPECT_EQ(*d.result->page, d.pages - 1);
    int heads = 0, footers = 0;
    std::vector<int> seen;
    const Word* last = nullptr;
    for (const Word& w : d.words) {
        if (w.text == "Head") ++heads;
        if (w.text == "FOOTER") ++footers;
        // The checks below concern the numbered rows; the header, the amounts and the footers are
        // passed over.
        if (w.text.rfind("row", 0) != 0) continue;
        seen.push_back(std::stoi(w.text.substr(3)));
        // The start at 300 applies to the first page only; on later pages rows may begin at the
        // top.
        EXPECT_GE(w.y, w.page == 0 ? 300 : 0) << w.text;
        EXPECT_LE(w.y2, 762 - kFooter) << w.text;
        last = &w;
    }
    EXPECT_EQ(heads, 1) << "the header is not repeated";
    EXPECT_EQ(footers, d.pages);
    ASSERT_EQ(seen.size(), 200u);
    // With 200 words found, this comparison shows that no row is lost, repeated or out of order at
    // a page break.
    for (int i = 0; i < 200; ++i) EXPECT_EQ(seen[i], i + 1);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->page, d.pages - 1);
    // The cursor must come to rest just under the last row: below its word, but less than 15
    // points from that word's top.
    EXPECT_GT(d.result->cursor.top, last->y2 - 1);
    EXPECT_LT(d.result->cursor.top, last->y + 15);
    // The outer border on the first and the last page only.
    EXPECT_EQ(at(rasterOf(d.pdf, 1), 0, 400), QColor(255, 0, 0));
    EXPECT_EQ(at(rasterOf(d.pdf, d.pages), 0, last->y), QColor(255, 0, 0));
    // With at least three pages, page 2 is a middle page and gets no outer line. On the last page
    // the line ends with the grid, so 20 points below the last row's word there is no red.
    EXPECT_NE(at(rasterOf(d.pdf, 2), 0, 400), QColor(255, 0, 0));
    EXPECT_NE(at(rasterOf(d.pdf, d.pages), 0, last->y + 20), QColor(255, 0, 0));
}

TEST_F(DataGrid, RowTallerThanThePageSplitsByLines) {
    std::string longText;
    // Numbered words make a loss, a repetition or a swap at the cut visible; the blank behind the
    // last one is removed afterwards.
    for (int i = 1; i <= 700; ++i) longText += "w" + std::to_string(i) + " ";
    longText.pop_back();
    const json grid = {{"columnWidths", {120, 80}},
                       {"rows", {row({text("Head")}), row({text(longText), text("side")}, {{"data", "R"}}), row({text("after")})}}};
    const Drawn d = draw(grid, {0, 200, 0, 0});
    ASSERT_TRUE(d.result);
    EXPECT_GE(d.pages, 2);
    std::vector<int> order;
    std::vector<int> perPage(d.pages, 0);
    for (const Word& w : d.words) {
        // Keeps the numbered words and passes over "side", "after", "Head" and the footers.
        if (w.text.size() < 2 || w.text[0] != 'w') continue;
        order.push_back(std::stoi(w.text.substr(1)));
        // Pages of words count from 0 and so index the list directly.
        ++perPage[w.page];
        EXPECT_LE(w.y2, 762 - kFooter + 0.5) << w.text;
    }
    ASSERT_EQ(order.size(), 700u) << "every word once: nothing lost, nothing repeated at the cut";
    for (int i = 0; i < 700; ++i) EXPECT_EQ(order[i], i + 1);
    // A row too tall for any page starts in the room that is left, since moving it to a fresh page
    // would not make it fit.
    EXPECT_GT(perPage[0], 0) << "the row starts on the page where there is room";
    const Word* after = find(d.words, "after");
    ASSERT_TRUE(after);
    // What follows the split row continues on the page where that row ends.
    EXPECT_EQ(after->page, d.pages - 1);
}

TEST_F(DataGrid, RowThatFitsAFreshPageMovesToIt) {
    // The header ends at 412, and 412 + 600 = 1012 passes the limit of 732. On a fresh page 600
    // fits, so the row moves there whole instead of being split.
    const json grid = {{"columnWidths", {100}},
                       {"rowHeights", {12, 600}},
                       {"rows", {row({text("Head")}), row({text("Tall")}, {{"data", "R"}})}}};
    const Drawn d = draw(grid, {0, 400, 0, 0});
    ASSERT_TRUE(d.result);
    EXPECT_EQ(d.pages, 2);
    const Word* tall = find(d.words, "Tall");
    ASSERT_TRUE(tall);
    EXPECT_EQ(tall->page, 1);
    EXPECT_LT(tall->y, 5);
    // On the new page the row starts at 0, so the cursor ends at exactly its height.
    EXPECT_NEAR(d.result->cursor.top, 600, 0.01);
}

TEST_F(DataGrid, GridsThatCannotBeDrawnThrow) {
    // A colspan has to be a whole number, so both 1.5 and the text "2" are refused. Cells may not
    // pass the last column: a cell of 1 and one of 2 need 3 columns where there are 2. The header
    // follows the same rule, with 2 cells over 1 column.
    const std::vector<std::pair<const char*, json>> cases = {
        {"no rows", {{"columnWidths", {100}}, {"rows", json::array()}}},
        {"no rows key", {{"columnWidths", {100}}}},
        {"text cell without text",
         {{"columnWidths", {100}}, {"rows", {row({text("Head")}), row({json{{"type", "text"}}})}}}},
        {"header cell without text", {{"columnWidths", {100}}, {"rows", {row({json{{"type", "text"}}})}}}},
        {"colspan not whole", {{"columnWidths", {100, 100}}, {"rows", {row({text("H")}), row({text("a", {{"colspan", 1.5}})})}}}},
        {"colspan a text", {{"columnWidths", {100, 100}}, {"rows", {row({text("H")}), row({text("a", {{"colspan", "2"}})})}}}},
        {"cells past the last column",
         {{"columnWidths", {100, 100}}, {"rows", {row({text("H")}), row({text("a"), text("b", {{"colspan", 2}})})}}}},
        {"header wider than the grid", {{"columnWidths", {100}}, {"rows", {row({text("H"), text("I")})}}}},
        {"rowHeights not whole", {{"columnWidths", {100}}, {"rowHeights", {12.5}}, {"rows", {row({text("H")})}}}},
        {"row border without colour",
         {{"columnWidths", {100}}, {"rows", {row({text("H")}), row({text("a")}, {{"borders", {{"top", {{"width", 1}}}}}})}}}},
    };
    for (const auto& [name, grid] : cases) {
        SCOPED_TRACE(name);
        TestSurface surface((dir_.path() / "bad.pdf").string());
        EXPECT_THROW(drawDataGrid(surface, grid, {}, kFooter), std::runtime_error);
        // The error must come before the grid has opened another page.
        EXPECT_EQ(surface.pages(), 1);
        surface.finish();
    }
}

// A word wider than its cell (a placeholder, a long code) goes on over the next lines: the row
// is measured with all of them, and every piece is printed inside the cell.
TEST_F(DataGrid, AWordWiderThanItsCellGoesOnOverTheNextLines) {
    // There is no blank in these 28 characters, so breaking between words cannot help and the word
    // itself has to be cut.
    const std::string word = "{{L.total}}totalBaseAmount}}";
    const json grid = {{"columnWidths", {40, 200}}, {"autoHeights", true}, {"rows", {row({text(word), text("Next")})}}};
    // The height of a single letter at the same size and width serves as the unit for one line, so
    // the check does not depend on the exact font measures.
    const double oneLine = calculateTextHeight("W", {{"size", 9}}, json::object(), 40);
    const std::vector<double> heights = calculateRowHeights(grid);
    ASSERT_EQ(heights.size(), 1u);
    EXPECT_GE(heights[0], 3 * oneLine);
    const Drawn d = draw(grid);
    std::vector<Word> pieces;
    for (const Word& w : d.words)
        if (w.text != "Next" && w.text != "FOOTER") pieces.push_back(w);
    // Sorted from top to bottom, the pieces can be joined in reading order whatever order the tool
    // lists them in.
    std::sort(pieces.begin(), pieces.end(), [](const Word& a, const Word& b) { return a.y < b.y; });
    std::string printed;
    for (const Word& w : pieces) {
        printed += w.text;
        // The cell ends at 40; half a point is left for the glyph boxes.
        EXPECT_LE(w.x2, 40.5) << w.text;
    }
    // The joined pieces must equal the word exactly, so a cut may neither drop a character nor add
    // a hyphen.
    EXPECT_EQ(printed, word);
    EXPECT_GE(pieces.size(), 3u);
    ASSERT_TRUE(d.result);
    // The default cursor starts at top 1, and a grid of one row moves it by that row's measured
    // height. Measuring and drawing thus have to agree.
    EXPECT_DOUBLE_EQ(d.result->cursor.top, 1 + heights[0]);
}

TEST_F(DataGrid, MeasuredHeights) {
    const json style = {{"size", 12}};
    const json pad = {{"padding", {{"top", 3}, {"bottom", 4}, {"left", 5}, {"right", 5}}}};
    // Only the paddings 3 + 4 = 7 count; the minimum of 22 does not apply to an empty text.
    EXPECT_EQ(calculateTextHeight("", style, pad, 100), 7) << "an empty text is its padding";
    // A width of 10 less paddings of 5 and 5 leaves nothing to wrap in.
    EXPECT_GE(calculateTextHeight("A", style, pad, 10), 22) << "no inner width: at least 22";
    EXPECT_GE(calculateTextHeight("A", style, json::object(), 0), 22);
    EXPECT_EQ(calculateTextHeight("Some words", json::object(), json::object(), 100),
              calculateTextHeight("Some words", style, json::object(), 100))
        << "size 12 when the style has none";
    const double one = calculateTextHeight("word", style, json::object(), 100);
    // Text heights are rounded up to whole points.
    EXPECT_EQ(one, std::ceil(one));
    // The paddings add 3 + 4 to the height. The 90 points left between the side paddings still
    // hold the word on one line.
    EXPECT_EQ(calculateTextHeight("word", style, pad, 100), one + 7);
    EXPECT_GT(calculateTextHeight("word word word word word word", style, json::object(), 40), 2 * one)
        << "wrapped at the width";

    // In order: a picture of 30 with paddings 5 + 5 gives 40, one without a height gives 22, and
    // an unknown type gives 0. A text over two columns is measured at 40 + 60 = 100 points wide. A
    // text cell without a text measures 0 here, although drawing such a cell throws.
    const json grid = {{"columnWidths", {40, 60}},
                       {"rows",
                        {row({json{{"type", "image"}, {"height", 30}, {"padding", {{"top", 5}, {"bottom", 5}}}}}),
                         row({json{{"type", "image"}}}),
                         row({json{{"type", "other"}}}),
                         row({json{{"type", "text"}, {"text", "word word word word"}, {"colspan", 2}}}),
                         row({json{{"type", "text"}}})}}};
    const std::vector<double> heights = calculateRowHeights(grid);
    // The list has an entry for each row, the header included, so its positions match those of the
    // rows.
    ASSERT_EQ(heights.size(), 5u);
    EXPECT_EQ(heights[0], 40);
    EXPECT_EQ(heights[1], 22);
    EXPECT_EQ(heights[2], 0);
    EXPECT_EQ(heights[3], calculateTextHeight("word word word word", json::object(), json::object(), 100));
    EXPECT_EQ(heights[4], 0);
}

}  // namespace
}  // namespace neska::data_grid_test
