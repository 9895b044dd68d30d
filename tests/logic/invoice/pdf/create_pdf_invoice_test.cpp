/*
 * Renders JSON layouts to real PDF files and reads them back with the command line tools pdfinfo,
 * pdftoppm, pdftotext and pdffonts, so the checks rest on what ends up on the page. Several tests
 * go through render(), which writes into the fixture's temporary folder and leaves the file's path
 * in a member; the reading helpers then turn that file into a page count, pixels or words.
 * Positions are in points from the corner of the content area, which lies 40 points inside the
 * page edges. A second fixture first stores a document with its rows and then prints it through
 * the document and template classes. An empty answer string means success.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <QBuffer>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/services/file_tools.h"
#include "logic/invoice/pdf/create_pdf_invoice.h"
#include "logic/layout/invoice_templates/classic_code_description_qty_price_amount.h"
#include "logic/layout/invoice_templates/classic_description_amount.h"
#include "logic/layout/invoice_templates/classic_description_qty_price_amount.h"
#include "logic/layout/invoice_templates/invoice_templates.h"
#include "logic/layout/invoice_templates/invoice_with_address_background_image.h"
#include "logic/layout/invoice_templates/invoice_with_address_on_blue_background.h"
#include "logic/layout/invoice_templates/template_receipt.h"
#include "logic/services/settings_service.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/doc_row_ldao.h"
#include "support/doc_fixture.h"
#include "support/folder_test.h"
#include "support/local_http_server.h"
#include "support/pdf_readback.h"
#include "support/temp_dir.h"

namespace neska {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;


// Reads the number after "Pages:" in the pdfinfo output; the 6 skips that label and atoi skips the
// blanks behind it. Output without the label, as for a file that cannot be opened, gives -1, which
// equals no expected count.
int pageCount(const std::string& pdf) {
    const std::string info = test::commandOutput("pdfinfo '" + pdf + "'");
    const size_t at = info.find("Pages:");
    return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
}

// The page rasterised at 2 pixels a point; dark(x, y) looks at a point of the content area.
struct Raster {
    // Null when the page could not be rasterised or loaded, so a test asks isNull() before it
    // probes points.
    QImage image;
    bool dark(double x, double y) const {
        // Adds the 40-point margin, then doubles to pixels: the point (100, 1.5) is pixel (280,
        // 83). A box edge at 1 point falls on pixel row 82, so probes at half points stay clear of
        // it on either side.
        const int px = static_cast<int>((40 + x) * 2);
        const int py = static_cast<int>((40 + y) * 2);
        return qGray(image.pixel(px, py)) < 128;
    }
};

// 144 dots an inch is twice the 72 points of an inch, which gives the 2 pixels a point that dark()
// counts on. Both numbers have to change together.
Raster rasterOf(const std::string& pdf, int page = 1) {
    const std::string out = pdf + ".p" + std::to_string(page);
    // With -singlefile the tool adds only ".png" to the output name, without a page number, so the
    // name to load is known. The page number is put into the name here instead.
    test::commandOutput("pdftoppm -r 144 -gray -png -singlefile -f " + std::to_string(page) + " -l " + std::to_string(page) +
             " '" + pdf + "' '" + out + "'");
    Raster r;
    r.image.load(QString::fromStdString(out + ".png"));
    return r;
}

// Words of a page with their boxes in points from the content area's corner.
struct Word {
    int page;
    std::string text;
    double xMin, yMin;
};

// Walks from one '<' to the next through the markup that pdftotext -bbox writes, where each word
// is an element inside its page element. Counting the page tags on the way numbers the pages from
// 1, and a word belongs to the page opened last.
std::vector<Word> wordsOf(const std::string& pdf) {
    const std::string html = test::commandOutput("pdftotext -bbox '" + pdf + "' -");
    std::vector<Word> words;
    int page = 0;
    for (size_t at = 0; (at = html.find('<', at)) != std::string::npos; ++at) {
        // The blank after the tag name belongs to the comparison, so closing tags and longer tag
        // names do not match.
        if (html.compare(at, 6, "<page ") == 0) ++page;
        if (html.compare(at, 6, "<word ") != 0) continue;
        // Finds the key from the current tag onwards and skips the key, the equals sign and the
        // opening quote; strtod stops at the closing quote. The tag must carry the key.
        auto attr = [&](const char* key) {
            const size_t k = html.find(std::string(key) + "=\"", at);
            return std::strtod(html.c_str() + k + std::strlen(key) + 2, nullptr);
        };
        // The word's text lies between the end of its opening tag and the next '<'. The 40 taken
        // off both coordinates is the page margin, so a word at the left edge of the content area
        // gets xMin 0.
        const size_t open = html.find('>', at) + 1;
        words.push_back({page, html.substr(open, html.find('<', open) - open), attr("xMin") - 40, attr("yMin") - 40});
    }
    return words;
}

// Compares the whole word, not a part of it, and answers the first match in the order pdftotext
// lists them, or nullptr when there is none.
const Word* findWord(const std::vector<Word>& words, const std::string& text) {
    for (const Word& w : words)
        if (w.text == text) return &w;
    return nullptr;
}

// Filling with pixel value 0 is black in RGB32. The PNG is made in memory through the buffer, so
// the server can answer without a file on disk.
QByteArray blackPng(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(0);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Takes its height from the layout and paints it in the given colour. With "ffffff" it takes up
// space without leaving a dark pixel, which lets a test move the cursor invisibly.
json box(double height, const char* color = "000000") {
    return json{{"type", "emptySpace"}, {"height", height}, {"color", color}};
}

// Keys in extra replace the defaults as whole values, not merged level by level. A caller that
// passes its own "textStyle" therefore has to repeat size and color, which a text cannot do
// without.
json text(const std::string& words, json extra = json::object()) {
    json t{{"type", "text"}, {"text", words}, {"textStyle", {{"size", 10}, {"color", "000000"}}}};
    t.update(extra);
    return t;
}

// Gives each test its own temporary folder and a local web server for pictures, so neither files
// nor downloads are shared between tests.
class CreatePdfTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::startGuiApplication();
        // The picture is twice as wide as high, so fitting it by width and fitting it by height
        // give different sizes. The routes are set before the server starts.
        server.get("/black300x150.png", [](const httplib::Request&, httplib::Response& res) {
            const QByteArray png = blackPng(300, 150);
            // The length is passed along because PNG data holds zero bytes, at which a plain C
            // string would end.
            res.set_content(std::string(png.constData(), static_cast<size_t>(png.size())), "image/png");
        });
        server.get("/missing.png", [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
        server.start();
    }
    // Names are given without a leading slash, as in url("missing.png").
    std::string url(const std::string& name) const { return server.baseUrl() + name; }

    // Renders on a worker, as callers do: downloads are refused on the window thread.
    std::string render(const json& layout, const std::string& name = "out.pdf") {
        // Kept in the member so that the test can read the file back after the call. Calls with
        // the default name write to the same path one after the other.
        path = (dir.path() / name).string();
        // Starts non-empty, so a worker that never assigns an answer cannot look like a success.
        std::string answer = "not run";
        std::thread worker([&] { answer = createPdfFromTemplate(layout.dump(), path); });
        // The lambda writes answer by reference, so the worker has to end before answer is
        // returned.
        worker.join();
        return answer;
    }

    test::TempDir dir;
    test::LocalHttpServer server;
    // The file of the latest render() call; empty until the first one.
    std::string path;
};

// Where boxes land: each case probes points of the content area of page 1 (dark or light).
TEST_F(CreatePdfTest, CursorRulesPlaceTheElements) {
    // One sample point with the shade expected there; a pair on either side of an edge pins that
    // edge to within a point.
    struct Probe {
        double x, y;
        bool dark;
    };
    struct Case {
        const char* what;
        json layout;
        std::vector<Probe> probes;
    };
    // The expected edges follow from a cursor that starts at 1. A box of 10 covers 1 to 11, so 1.5
    // and 10.5 are dark and 11.5 is light. In the column, a text of 22 puts the picture at 23 to
    // 83 and the box at 83 to 93. Headers of 30 and 20 put the body at 1 + 30 + 20 = 51. The
    // content area is 762 high, so a 22-point footer starts at 740. A filler of 755 ends at 756,
    // where the next box starts although only 6 points are left.
    const std::vector<Case> cases{
        {"the first element starts 1 point below the top", json::array({box(10)}),
         {{100, 0.5, false}, {100, 1.5, true}, {100, 10.5, true}, {100, 11.5, false}}},
        {"a top-level column does not move the cursor",
         json::array({json{{"type", "column"}, {"children", json::array({box(50, "ffffff")})}}, box(10)}),
         {{100, 1.5, true}, {100, 11.5, false}}},
        {"a row without heights is 0 high",
         json::array({json{{"type", "row"}, {"children", json::array({json{{"type", "emptySpace"}, {"width", 100}}})}},
                      box(10)}),
         {{100, 1.5, true}, {100, 11.5, false}}},
        {"in a column a text then an image of 60: 22 and 82",
         json::array({json{{"type", "column"},
                           {"children", json::array({text(""), json{{"type", "image"},
                                                                   {"width", 30},
                                                                   {"height", 60},
                                                                   {"color", "000000"},
                                                                   {"child", {{"width", 1}, {"height", 1}}}},
                                                     box(10)})}}}),
         {{10, 22.5, false}, {10, 23.5, true}, {10, 82.5, true}, {60, 82.5, false}, {60, 83.5, true},
          {60, 92.5, true}, {60, 93.5, false}}},
        {"a long text keeps its box",
         json::array({text(std::string(400, 'W') + " end", {{"width", 50}}), box(10)}),
         {{300, 22.5, false}, {300, 23.5, true}, {300, 32.5, true}}},
        {"elements below the page stay where they are", json::array({box(755, "ffffff"), box(20)}),
         {{100, 755.5, false}, {100, 756.5, true}, {100, 761.5, true}}},
        {"an unknown type draws nothing and keeps the cursor",
         json::array({json{{"type", "mystery"}, {"height", 50}, {"color", "000000"}}, json{{"height", 40}}, box(10)}),
         {{100, 1.5, true}, {100, 11.5, false}}},
        {"a footer of a text (22) and an empty space (0) is a 22-point band",
         json::array({text("", {{"pageFooter", true}, {"color", "000000"}}),
                      json{{"type", "emptySpace"}, {"pageFooter", true}, {"color", "000000"}}}),
         {{100, 739.5, false}, {100, 740.5, true}, {100, 761.5, true}}},
        {"documentHeader then pageHeader then body, in that order whatever the list order",
         json::array({box(10), json{{"type", "emptySpace"}, {"height", 20}, {"pageHeader", true}},
                      json{{"type", "emptySpace"}, {"height", 30}, {"documentHeader", true}}}),
         {{100, 50.5, false}, {100, 51.5, true}, {100, 60.5, true}, {100, 61.5, false}}},
    };
    int n = 0;
    for (const Case& c : cases) {
        // A file name for each case keeps the PDF and its PNG apart from those of the case before.
        ASSERT_EQ(render(c.layout, "case" + std::to_string(n++) + ".pdf"), "") << c.what;
        EXPECT_EQ(pageCount(path), 1) << c.what;
        const Raster r = rasterOf(path);
        // Stops here on a null image, since there would be no pixels for dark() to look at.
        ASSERT_FALSE(r.image.isNull()) << c.what;
        for (const Probe& p : c.probes) EXPECT_EQ(r.dark(p.x, p.y), p.dark) << c.what << " at " << p.x << "," << p.y;
    }
}

// A 300 x 150 picture: sizes by fit, and "bottom" raised by the footer in the body only.
TEST_F(CreatePdfTest, PicturesByFitAndAlignment) {
    // child holds what goes into the picture's own description, while flags are merged into the
    // surrounding element. That is how the header case differs from the body case with the same
    // child.
    struct Case {
        const char* what;
        json child;
        json flags;
        double left, top, right, bottom;  // the drawn picture in the content area
    };
    // Its text is empty, so it paints nothing dark, yet it takes 22 points. That is the 22 in the
    // raised "bottom" case below.
    const json footer = text("", {{"pageFooter", true}});
    // The picture of 300 x 150 goes into 60 x 60 inside an element of 200 x 100 that starts at 1.
    // Contain scales by 0.2 to 60 x 30; cover scales by 0.4 to 120 x 60 and is expected to run
    // past the 60 without being cut. Right puts it at 200 - 60 = 140, and center leaves (100 - 30)
    // / 2 = 35 above it. In the body, bottom ends at 101 - 4 - 22 = 75; in the header it ends at
    // 97.
    for (const Case& c : std::vector<Case>{
             {"contain", {{"width", 60}, {"height", 60}}, json::object(), 0, 1, 60, 31},
             {"cover", {{"width", 60}, {"height", 60}, {"fit", "cover"}}, json::object(), 0, 1, 120, 61},
             {"fill", {{"width", 60}, {"height", 60}, {"fit", "fill"}}, json::object(), 0, 1, 60, 61},
             {"right and center",
              {{"width", 60}, {"height", 60}, {"horizontalAlign", "right"}, {"verticalAlign", "center"}},
              json::object(), 140, 1 + 35, 200, 1 + 65},
             {"bottom in the body is raised by the footer height",
              {{"width", 60}, {"height", 60}, {"verticalAlign", "bottom"}, {"padding", {{"bottom", 4}}}},
              json::object(), 0, 1 + 100 - 30 - 4 - 22, 60, 1 + 100 - 4 - 22},
             {"bottom in the header sits on the box",
              {{"width", 60}, {"height", 60}, {"verticalAlign", "bottom"}, {"padding", {{"bottom", 4}}}},
              json{{"documentHeader", true}}, 0, 1 + 100 - 30 - 4, 60, 1 + 100 - 4},
         }) {
        // Works on a copy because the table is const; the address is added here since it comes
        // from the running server.
        json child = c.child;
        child["url"] = url("black300x150.png");
        json image{{"type", "image"}, {"width", 200}, {"height", 100}, {"child", child}};
        image.update(c.flags);
        ASSERT_EQ(render(json::array({image, footer})), "") << c.what;
        const Raster r = rasterOf(path);
        // Samples one point inside two opposite corners, then one point outside the right, bottom
        // and top edges. Together these catch a picture that is too small, too large or shifted
        // down.
        EXPECT_TRUE(r.dark(c.left + 1, c.top + 1)) << c.what;
        EXPECT_TRUE(r.dark(c.right - 1, c.bottom - 1)) << c.what;
        EXPECT_FALSE(r.dark(c.right + 1, c.bottom - 1)) << c.what;
        EXPECT_FALSE(r.dark(c.left + 1, c.bottom + 1)) << c.what;
        EXPECT_FALSE(r.dark(c.left + 1, c.top - 1)) << c.what;
    }
}

// The two ratios are 60 / 300 = 0.2 and 60 / 150 = 0.4; the min scale takes the smaller and the
// max scale the larger. A target side of 0 is left out of the choice, so 0 x 30 gives 30 / 150 =
// 0.2. With no usable side, or a picture of 0 x 0, the answer is 1, which keeps the natural size
// and avoids a division by zero.
TEST(PdfImageScales, ContainAndCover) {
    EXPECT_DOUBLE_EQ(_safeMinScale(60, 60, 300, 150), 0.2);
    EXPECT_DOUBLE_EQ(_safeMaxScale(60, 60, 300, 150), 0.4);
    EXPECT_DOUBLE_EQ(_safeMinScale(0, 0, 300, 150), 1);
    EXPECT_DOUBLE_EQ(_safeMinScale(0, 30, 300, 150), 0.2);
    EXPECT_DOUBLE_EQ(_safeMaxScale(0, 0, 300, 150), 1);
    EXPECT_DOUBLE_EQ(_safeMinScale(60, 60, 0, 0), 1);
}

TEST_F(CreatePdfTest, EmptyLayoutIsOneEmptyPageWithEmbeddedFonts) {
    ASSERT_EQ(render(json::array()), "");
    EXPECT_EQ(pageCount(path), 1);
    // pdftotext ends a page with a form feed even when it holds no text, so page breaks, line ends
    // and blanks are stripped before comparing with the empty string.
    EXPECT_EQ(test::commandOutput("pdftotext '" + path + "' - | tr -d '\\f\\n '"), "");

    // One text in the default font and one in bold "courier", which have to come out as two
    // different DejaVu faces.
    ASSERT_EQ(render(json::array({text("Plain", {{"textStyle", {{"size", 10}, {"color", "000000"}}}}),
                                  text("Fixed", {{"textStyle", {{"size", 10}, {"color", "000000"}, {"font", "courier"}, {"bold", true}}}})})),
              "");
    const std::string fonts = test::commandOutput("pdffonts '" + path + "'");
    for (const char* face : {"DejaVuSans", "DejaVuSansMono-Bold"}) EXPECT_NE(fonts.find(face), std::string::npos) << fonts;
    int listed = 0;
    std::istringstream lines(fonts);
    for (std::string line; std::getline(lines, line);) {
        // Keeps the lines that describe a DejaVu font and so passes over the table's heading.
        if (line.find("DejaVu") == std::string::npos) continue;
        std::vector<std::string> cells;
        std::istringstream split(line);
        for (std::string cell; split >> cell;) cells.push_back(cell);
        ASSERT_GE(cells.size(), 6u) << line;
        // Counted from the end, because the type column may hold a blank, as in "CID TrueType",
        // and shift the columns counted from the left. The last five cells are emb, sub, uni and
        // the two numbers of the object ID.
        EXPECT_EQ(cells[cells.size() - 5], "yes") << "embedded: " << line;
        ++listed;
    }
    // Without this the loop above could pass by finding no font line at all.
    EXPECT_GE(listed, 2) << fonts;
    const std::vector<Word> words = wordsOf(path);
    const Word* plain = findWord(words, "Plain");
    const Word* fixed = findWord(words, "Fixed");
    ASSERT_TRUE(plain && fixed);
    EXPECT_NEAR(fixed->yMin - plain->yMin, 22, 0.5);  // a text without height takes 22
    EXPECT_NEAR(plain->xMin, 0, 1);
}

// Covers a layout of the wrong shape, absent keys, values of the wrong type and a failed download.
// In each case the answer must name both the target and the reason, and the folder must stay
// empty.
TEST_F(CreatePdfTest, FailuresAnswerTheErrorAndLeaveNoFile) {
    struct Case {
        std::string layout;
        std::string reason;  // what {1} holds, or starts with
    };
    // Well formed as a layout, so it gets as far as the download and fails on the 404 only.
    const std::string image404 = json::array({json{{"type", "image"}, {"child", {{"url", url("missing.png")}}}}}).dump();
    for (const Case& c : std::vector<Case>{
             {R"({"type":"text"})", "The layout is not a JSON list"},
             {R"([1])", "An element of the layout is not an object"},
             {R"([{"type":"row","children":[]}])", "A row has no children"},
             {R"([{"type":"row"}])", "The row has no \"children\""},
             {R"([{"type":"column"}])", "The column has no \"children\""},
             {R"([{"type":"text","textStyle":{"size":10,"color":"000000"}}])", "The text has no \"text\""},
             {R"([{"type":"text","text":"a"}])", "The text has no \"textStyle\""},
             {R"([{"type":"text","text":"a","textStyle":{"color":"000000"}}])", "The text style has no \"size\""},
             {R"([{"type":"text","text":"a","textStyle":{"size":10}}])", "The text style has no \"color\""},
             {R"([{"type":"text","text":5,"textStyle":{"size":10,"color":"000000"}}])", "\"text\" is not a text"},
             {R"([{"type":"emptySpace","height":"12"}])", "\"height\" is not a number"},
             {R"([{"type":"emptySpace","height":12,"color":"red"}])", "is not hexadecimal"},
             {R"([{"type":"image"}])", "The image has no \"child\""},
             {R"([{"type":"datagrid","pageFooter":true,"rowHeights":[20,1.5]}])", "\"rowHeights\" holds a value that is not a whole number"},
             {image404, "Failed to load image"},
         }) {
        SCOPED_TRACE(c.layout);
        // The same target serves every case; this works because a failed call may not leave a file
        // behind.
        const std::string target = (dir.path() / "failed.pdf").string();
        std::string answer;
        // Runs on a worker like render(), since the picture case needs a download.
        std::thread worker([&] { answer = createPdfFromTemplate(c.layout, target); });
        worker.join();
        const std::string head = "Error creating PDF '" + target + "':\n";
        // rfind with position 0 tests whether the answer starts with the head.
        ASSERT_EQ(answer.rfind(head, 0), 0u) << answer;
        // The search starts behind the head, so the path printed there cannot match the reason by
        // chance.
        EXPECT_NE(answer.find(c.reason, head.size()), std::string::npos) << answer;
        EXPECT_FALSE(fs::exists(target));
        // Looks at the whole folder, so a partly written file under another name would show up
        // too.
        EXPECT_TRUE(fs::is_empty(dir.path()));
    }
    // Text that is not JSON at all also comes back as an answer rather than as an exception. It
    // holds nothing to download, so the test's own thread will do.
    EXPECT_EQ(createPdfFromTemplate("[{", (dir.path() / "x.pdf").string()).rfind("Error creating PDF", 0), 0u);
}

// The file layer's own words, without the PDF wording; an older file stays whole.
TEST_F(CreatePdfTest, UnwritablePathGivesTheFileError) {
    // A plain file takes the place of a folder in the path, so opening anything below it fails
    // whatever rights the user has.
    const fs::path blocker = dir.path() / "plain-file";
    { std::FILE* f = std::fopen(blocker.c_str(), "w"); std::fputs("x", f); std::fclose(f); }
    const std::string target = (blocker / "out.pdf").string();
    const std::string answer = createPdfFromTemplate("[]", target);
    EXPECT_EQ(answer.rfind("Cannot open '" + target + "'", 0), 0u) << answer;
    EXPECT_EQ(answer.find("Error creating PDF"), std::string::npos);

    // Now a folder that is not empty stands where the PDF should go. The expected message says
    // "Cannot write" instead of "Cannot open", and what is inside the folder must survive.
    const fs::path folderTarget = dir.path() / "a-folder.pdf";
    fs::create_directory(folderTarget);
    fs::create_directory(folderTarget / "inside");
    const std::string replaced = createPdfFromTemplate("[]", folderTarget.string());
    EXPECT_EQ(replaced.rfind("Cannot write '" + folderTarget.string() + "'", 0), 0u) << replaced;
    EXPECT_TRUE(fs::is_directory(folderTarget / "inside"));
    int files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path())) ++files;
    // The iterator does not go into subfolders, so the two entries are plain-file and
    // a-folder.pdf.
    EXPECT_EQ(files, 2);  // no scratch file left beside the target
}

// Needs the grid drawer: a long grid makes the second page.
TEST_F(CreatePdfTest, PageHeaderOnceAndFooterOnEveryPage) {
    // The head row and 50 more at 20 points make 51 x 20 = 1020 points, more than the 762 of one
    // page and less than two pages. The heights list gets one entry for each row, the head
    // included.
    json rows = json::array({json{{"columns", json::array({json{{"type", "text"}, {"text", "Head"}}})}}});
    json heights = json::array({20});
    for (int i = 0; i < 50; ++i) {
        rows.push_back(json{{"data", "R"}, {"columns", json::array({json{{"type", "text"}, {"text", "Line" + std::to_string(i)}}})}});
        heights.push_back(20);
    }
    const json layout = json::array({
        text("Masthead", {{"pageHeader", true}}),
        text("Bottomline", {{"pageFooter", true}}),
        json{{"type", "datagrid"}, {"columnWidths", {200}}, {"rowHeights", heights}, {"rows", rows}},
        text("After"),
    });
    const std::string answer = render(layout);
    ASSERT_EQ(answer, "");
    ASSERT_EQ(pageCount(path), 2);
    // Collects the page of every occurrence, so that comparing the lists checks both how often a
    // word is printed and where.
    std::vector<int> mastheads, footers;
    for (const Word& w : wordsOf(path)) {
        if (w.text == "Masthead") mastheads.push_back(w.page);
        if (w.text == "Bottomline") {
            footers.push_back(w.page);
            // The footer is a text of 22 points at the bottom of the 762-point content area, so
            // its word lies below 740; 1 point is allowed for rounding.
            EXPECT_GT(w.yMin, 762 - 22 - 1);
        }
        if (w.text == "Line49") EXPECT_EQ(w.page, 2);
    }
    EXPECT_EQ(mastheads, std::vector<int>{1});
    EXPECT_EQ(footers, (std::vector<int>{1, 2}));
    const Word* after = findWord(wordsOf(path), "After");
    ASSERT_TRUE(after);
    EXPECT_EQ(after->page, 2);
}

// The hook path of the program: a stored document and the default built-in layout.
class CreatePdfOfDocTest : public test::FolderTest {
protected:
    // Starts the application before the base class prepares its folder; the base SetUp has to be
    // called by name, as this override replaces it.
    void SetUp() override {
        test::startGuiApplication();
        test::FolderTest::SetUp();
    }
};

TEST_F(CreatePdfOfDocTest, DefaultLayoutHoldsNumberAndCustomer) {
    test::storeJournal("FAC", "CD");
    Doc doc = test::storeDoc("FAC", "CD", "CUST9");
    // Each row repeats the document's id, journal and number, which tie it to that document, and
    // gets ids of its own so that the second row does not collide with the first.
    for (int i = 1; i <= 2; ++i) {
        DocRow row;
        row.doc_id = doc.id;
        row.journalId = doc.journalId;
        row.number = doc.number;
        row.rowOrder = i;
        row.name = "Bolt" + std::to_string(i);
        row.docRowId = "pdf-row-" + std::to_string(i);
        row.sysUId = "uid-pdf-row-" + std::to_string(i);
        ASSERT_EQ(DocRowLDAO::justSaveSync(row), "");
    }
    const std::string answer = DocLDAO::createPdf(doc);
    ASSERT_EQ(answer, "");
    const std::string pdf = DocLDAO::getFileNamePdf(doc).value();
    ASSERT_TRUE(fs::exists(pdf));
    // With -layout, pieces printed side by side stay on one text line, so a label can be looked up
    // together with its value.
    const std::string words = test::commandOutput("pdftotext -layout '" + pdf + "' -");
    const size_t label = words.find("Number");
    ASSERT_NE(label, std::string::npos) << words;
    // Cuts from the label to the end of its line. The blanks are then removed because -layout pads
    // the gap between label and value by an amount that depends on the page.
    std::string line = words.substr(label, words.find('\n', label) - label);
    std::erase(line, ' ');
    EXPECT_EQ(line.rfind("Number:" + std::to_string(doc.number), 0), 0u) << line;
    EXPECT_NE(words.find("Name CUST9"), std::string::npos) << words;
    for (const char* row : {"Bolt1", "Bolt2"}) EXPECT_NE(words.find(row), std::string::npos) << words;
}

}  // namespace
}  // namespace neska

namespace neska {
namespace {

// Every built-in layout printed for a sale of three rows at 21 %: the rows, their amounts, the
// totals and the company read back from the PDF, on one page, in embedded fonts only.
TEST_F(CreatePdfOfDocTest, EachBuiltInLayoutPrintsTheSaleInEmbeddedFonts) {
    // The company settings are stored before any layout is filled, as the printed pages are
    // expected to show them.
    for (const auto& [key, value] : std::vector<std::pair<std::string, std::string>>{
             {"COMPANY_NAME", "Atelier Neska"}, {"COMPANY_CITY", "Liège"}, {"COMPANY_VAT", "BE0123456789"}})
        ASSERT_EQ(SettingsService::saveSettingIsolateSync(key, DynValue(value)), "");
    test::storeJournal("FAC", "CD");
    Doc doc = test::storeDoc("FAC", "CD", "CUST7");
    // The sums are chosen to be traced by hand: 2 x 12.50 = 25.00, 64.90 and 2 x 55 = 110.00 add
    // up to 199.90. VAT at 21 % is 41.979, printed as 41.98, and the total of 241.879 is printed
    // as 241.88.
    const struct {
        const char* name;
        double qty;
        double price;
    } sold[] = {{"Oil gasket", 2, 12.5}, {"Brake pads", 1, 64.9}, {"Labour", 2, 55}};
    int order = 0;
    for (const auto& s : sold) {
        DocRow row;
        row.doc_id = doc.id;
        row.journalId = doc.journalId;
        row.number = doc.number;
        row.rowOrder = ++order;
        row.name = s.name;
        row.qty = s.qty;
        row.unitPrice = s.price;
        row.amount = s.qty * s.price;
        row.vatCode = "21";
        row.vatPc = 21;
        // Left unrounded: 64.90 x 1.21 is stored as 78.529 and expected on the receipt as 78.53.
        row.amountVatIncluded = row.amount * 1.21;
        row.docRowId = "lay-row-" + std::to_string(order);
        row.sysUId = "uid-lay-row-" + std::to_string(order);
        ASSERT_EQ(DocRowLDAO::justSaveSync(row), "");
    }
    // Gets only the document, so the rows must be in the store by now. The document is saved
    // afterwards to keep the totals.
    ASSERT_EQ(DocLDAO::computeTotals(doc), "");
    ASSERT_EQ(DocLDAO::justSaveSync(doc), "");

    struct Case {
        // Owning pointers let layouts of different classes share one list. They also make a Case
        // movable but not copyable, which is why the cases are pushed one by one and not listed in
        // braces.
        std::unique_ptr<InvoiceTemplate> layout;
        std::vector<std::string> expected;
    };
    std::vector<Case> cases;
    const std::vector<std::string> rows = {"Oil gasket", "Brake pads", "Labour", "25.00", "64.90", "110.00"};
    // Takes its list by value and appends the row texts and net amounts, so that a case names only
    // what it expects beyond them.
    auto with = [&rows](std::vector<std::string> more) {
        more.insert(more.end(), rows.begin(), rows.end());
        return more;
    };
    cases.push_back({std::make_unique<TemplateClassicDescriptionQtyPriceAmount>(),
                     with({"199.90", "41.98", "241.88", "Atelier Neska", "Name CUST7"})});
    cases.push_back({std::make_unique<TemplateClassicCodeDescriptionQtyPriceAmount>(),
                     with({"199.90", "241.88", "Atelier Neska"})});
    cases.push_back({std::make_unique<TemplateClassicDescriptionAmount>(), with({"199.90", "241.88"})});
    // The escapes are the three UTF-8 bytes of the euro sign, which this layout prints behind its
    // amounts.
    cases.push_back({std::make_unique<TemplateInvoiceWithAddressOnBlueBackground>(),
                     with({"INVOICE", "199.90 \xE2\x82\xAC", "41.98 \xE2\x82\xAC", "241.88", "Atelier Neska"})});
    cases.push_back({std::make_unique<TemplateInvoiceWithAddressBackgroundImage>(),
                     with({"INVOICE", "199.90 \xE2\x82\xAC", "241.88", "Atelier Neska"})});
    // Does not use with(), because the receipt prints row amounts with VAT included: 25.00 x 1.21
    // = 30.25, 78.53 and 110.00 x 1.21 = 133.10.
    cases.push_back({std::make_unique<TemplateReceipt>(),
                     {"Atelier Neska", "Oil gasket", "Brake pads", "Labour", "30.25", "78.53", "133.10", "241.88"}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout->name);
        // Filling comes first and turns the layout's text into the layout of this document; only
        // the filled text is printed. An error here ends the test before a PDF is tried.
        Result<std::string> filled = InvoiceTemplates::fillTemplate(doc, std::string(c.layout->templateText()));
        ASSERT_TRUE(filled.ok()) << filled.error();
        // Named after the layout, so the layouts do not overwrite each other's file.
        const std::string pdf = (fs::path(FileTools::getDocumentsDir()) / (c.layout->name + ".pdf")).string();
        ASSERT_EQ(InvoiceTemplates::createPdfFromTemplate(filled.value(), pdf), "");
        EXPECT_EQ(pageCount(pdf), 1);
        const std::string words = test::commandOutput("pdftotext -layout '" + pdf + "' -");
        for (const std::string& text : c.expected) EXPECT_NE(words.find(text), std::string::npos) << text << "\n" << words;
        // Every font of the file is embedded (the "emb" column of each font line says yes).
        const std::string fonts = test::commandOutput("pdffonts '" + pdf + "'");
        std::istringstream lines(fonts);
        std::string line;
        int fontLines = 0;
        for (int n = 0; std::getline(lines, line); ++n) {
            // The first two lines of the pdffonts table are the column names and a rule of dashes.
            if (n < 2 || line.empty()) continue;
            ++fontLines;
            EXPECT_NE(line.find(" yes "), std::string::npos) << line;
            EXPECT_NE(line.find("DejaVu"), std::string::npos) << line;
        }
        // At least one font line must have been checked, or the loop would prove nothing.
        EXPECT_GT(fontLines, 0) << fonts;
    }
}

}  // namespace
}  // namespace neska
