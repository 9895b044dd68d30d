/*
 * Turns filled label texts into PDF sheets and reads them back with outside tools, so that the
 * checks see what a reader of the paper would. The bytes from PdfLabels go to a file in a scratch
 * folder; from there pdfinfo, pdffonts and pdfWords give pages, fonts and word positions, while
 * pdftoppm gives a grey picture in which barcodes are decoded and dark pixels measured. Expected
 * places are worked out in points from the page settings and changed to pixels just before the
 * picture is read. The fixture keeps a decimal comma in force throughout. Other tests cover the
 * settings' JSON, the label parser and the filling from stored items.
 */
#include "logic/layout/label.h"
#include "logic/layout/pdf_labels.h"

// Has to stand before the ZXing headers: it makes Result::text() return a UTF-8 std::string, which
// the pair returned by sheetDecode needs.
#define ZX_USE_UTF8 1
#include <ZXing/BarcodeFormat.h>
#include <ZXing/DecodeHints.h>
#include <ZXing/ReadBarcode.h>

#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QImage>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "logic/invoice/pdf/pdf_text.h"
#include "logic/invoice/pdf/styles/text_style.h"
#include "model/om_api/item.h"
#include "store/dao_client/item_ldao.h"
#include "support/comma_locale.h"
#include "support/folder_test.h"
#include "support/pdf_readback.h"
#include "support/temp_dir.h"

namespace neska {
namespace {

using test::must;
using Pieces = std::vector<PdfLabels::Text>;

constexpr double kSheetDpi = 144;  // two pixels a point
// A point is 1/72 inch, so 144 / 72 gives 2. Keep kSheetDpi a whole number: it is cut to an int
// for pdftoppm, and a fraction would set the picture apart from this scale.
constexpr double kSheetScale = kSheetDpi / 72;

std::string sheetFile(const test::TempDir& dir, const std::vector<uint8_t>& bytes, const std::string& name) {
    const std::string path = (dir.path() / name).string();
    // The stream closes when the function returns, so the file is complete before a caller hands
    // its path to a tool. A second call with the same name overwrites the first file.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

int sheetPages(const std::string& pdf) {
    const std::string info = test::commandOutput("pdfinfo '" + pdf + "'");
    // Gives -1 when pdfinfo prints no page count, which matches none of the expected numbers. The
    // 6 skips "Pages:", and atoi passes over the blanks after it.
    const size_t at = info.find("Pages:");
    return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
}

// Page 1 of the PDF as the viewer shows it.
QImage sheetPageOne(const test::TempDir& dir, const std::string& pdf) {
    const std::string prefix = (dir.path() / "page").string();
    // With -singlefile the tool writes exactly prefix.png, without a page number, so later calls
    // replace the picture. If none is written the returned image is null, which callers can test.
    // One byte a pixel is what the two readers below count on.
    test::commandOutput("pdftoppm -r " + std::to_string(static_cast<int>(kSheetDpi)) + " -f 1 -l 1 -gray -png " +
                        "-singlefile '" + pdf + "' '" + prefix + "'");
    return QImage(QString::fromStdString(prefix + ".png")).convertToFormat(QImage::Format_Grayscale8);
}

QRect sheetPixels(double x, double y, double w, double h) {
    // Position and size are rounded separately. The first default label, at 4, 8 with a size of
    // 155.67 x 85 points, becomes 8, 16 with 311 x 170 pixels.
    return QRect(static_cast<int>(std::lround(x * kSheetScale)), static_cast<int>(std::lround(y * kSheetScale)),
                 static_cast<int>(std::lround(w * kSheetScale)), static_cast<int>(std::lround(h * kSheetScale)));
}

// The barcode found inside the rectangle of the page, as its format and text; none when none reads.
std::optional<std::pair<ZXing::BarcodeFormat, std::string>> sheetDecode(const QImage& page, const QRect& area) {
    // The view below only points into this copy, so the copy must live until the barcode is read.
    // QImage pads its lines to four bytes, a width of 311 taking 312, which is why the line length
    // is passed along.
    const QImage part = page.copy(area);
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::Code128 | ZXing::BarcodeFormat::EAN13);
    hints.setTryHarder(true);
    const ZXing::ImageView view(part.constBits(), part.width(), part.height(), ZXing::ImageFormat::Lum,
                                static_cast<int>(part.bytesPerLine()));
    const ZXing::Result result = ZXing::ReadBarcode(view, hints);
    if (!result.isValid()) return std::nullopt;
    return std::make_pair(result.format(), result.text());
}

// The box of the dark pixels inside the rectangle.
QRect sheetInk(const QImage& page, const QRect& area) {
    // Starts as a null rectangle, which a union ignores, so the first dark pixel sets the box.
    // With no ink it stays empty, and callers test for that.
    QRect box;
    // The area is cut to the page, because constScanLine must not be asked for a line outside the
    // picture.
    for (int y = std::max(0, area.top()); y <= std::min(page.height() - 1, area.bottom()); ++y) {
        const uchar* line = page.constScanLine(y);
        for (int x = std::max(0, area.left()); x <= std::min(page.width() - 1, area.right()); ++x)
            if (line[x] < 128) box |= QRect(x, y, 1, 1);
    }
    return box;
}

class LabelSheetTest : public test::FolderTest {
protected:
    // Numbers in the page settings, the PDF and the receipts never follow the decimal comma.
    test::CommaDecimalLocale comma;

    void SetUp() override {
        test::FolderTest::SetUp();
        ASSERT_EQ(comma.error(), "");
        // Qt needs a GUI application before fonts can be used, and the tests measure text with
        // QFontMetricsF.
        test::startGuiApplication();
    }

    static void storeItem(const std::string& itemId, const std::string& name, double price,
                          std::vector<double> prices) {
        Item item;
        item.itemId = itemId;
        item.names = {name};
        item.finalPrice = price;
        item.finalPrices = std::move(prices);
        item.sysUId = "uid-label-item-" + itemId;
        // A failed ASSERT leaves only this helper; the calling test records the failure and goes
        // on.
        ASSERT_EQ(ItemLDAO::justSaveSync(item), "");
    }

    // The barcode is only built here, not stored. The defaults, index 0 and an empty size, stand
    // for an item without sizes.
    static Barcode barcodeOf(const std::string& itemId, const std::string& code, int64_t sizeIndex = 0,
                             const std::string& size = "") {
        Barcode b;
        b.itemId = itemId;
        b.barcode = code;
        b.colorId = "RED";
        b.size = size;
        b.indexOfSize = sizeIndex;
        return b;
    }

    // n labels of the default markup, already filled: code, name, price and barcode.
    static std::vector<std::string> filledLabels(int n) {
        std::vector<std::string> labels;
        // Label 4 holds the code IT4, the name "Shirt 4" and the barcode 100004. Code and barcode
        // differ from label to label, so one printed in the wrong place shows up; RED is the same
        // in all of them and has to be found by its position.
        for (int i = 0; i < n; ++i)
            labels.push_back("{{IT" + std::to_string(i) + "^font8}} {{RED^font8}} {{L^font8}}\n{{Shirt " +
                             std::to_string(i) + "^font12}}\n{{12.50^font12}} \xE2\x82\xAC\n{{" +
                             std::to_string(100000 + i) + "^barcode_image}}\n");
        return labels;
    }

    test::TempDir scratch;
};

TEST_F(LabelSheetTest, PageSettingsGoToJsonInOrderAndComeBackOnlyWhenWellFormed) {
    const PdfParameters defaults;
    // The whole text is compared, so key order counts, and so does the form of the numbers: reals
    // carry ".0", counts do not.
    EXPECT_EQ(defaults.toJsonText(),
              "{\"height\":762.0,\"width\":515.0,\"pagePaddingVertical\":8.0,\"pagePaddingHorizontal\":4.0,"
              "\"labelPaddingVertical\":7.0,\"labelPaddingHorizontal\":20.0,\"labelHeight\":85,\"columns\":3,"
              "\"barcodeHeight\":40,\"paddingBetweenRows\":2.0}");
    // The width left for labels is 515 less two page paddings of 4 and two gaps of 20, that is
    // 467, shared by three columns.
    EXPECT_NEAR(defaults.labelWidth(), 467.0 / 3, 1e-9);

    struct Case {
        const char* name;
        std::string edit;  // applied to the default JSON: key, then the raw value or "" to drop it
        std::string value;
        bool ok;
    };
    const std::vector<Case> cases = {
        {"as written", "", "", true},
        {"a real as a whole number", "height", "700", true},
        {"a real with a fraction", "paddingBetweenRows", "2.5", true},
        {"a count with a fraction", "labelHeight", "85.5", false},
        {"a count written as a real", "columns", "3.0", false},
        {"a real as text", "width", "\"515\"", false},
        {"a missing key", "barcodeHeight", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts from the defaults again, so that only one key differs in a case. Parsing the raw
        // value keeps the kind of number: 3.0 stays a real and is refused as a count, while 700 is
        // a whole number and is taken as a real.
        nlohmann::ordered_json j = defaults.toJson();
        if (!c.edit.empty()) {
            if (c.value.empty()) j.erase(c.edit);
            else j[c.edit] = nlohmann::ordered_json::parse(c.value);
        }
        const Result<PdfParameters> back = PdfParameters::fromJsonText(j.dump());
        EXPECT_EQ(back.ok(), c.ok) << back.error();
        if (back.ok() && c.edit == "height") EXPECT_EQ(back->height, 700);
        if (back.ok() && c.edit == "paddingBetweenRows") EXPECT_EQ(back->paddingBetweenRows, 2.5);
    }
    EXPECT_FALSE(PdfParameters::fromJsonText("not json").ok());
    EXPECT_FALSE(PdfParameters::fromJsonText("[1, 2]").ok());
    // Values other than the defaults show that the reader takes them from the text; a reader that
    // fell back on defaults would fail the comparison.
    PdfParameters custom;
    custom.columns = 2;
    custom.height = 841.89;
    const Result<PdfParameters> back = PdfParameters::fromJsonText(custom.toJsonText());
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(back->toJsonText(), custom.toJsonText());
}

// Text outside double braces is cut into words of font12, with a blank as a piece of its own,
// while a tab parts words and leaves no piece. Inside double braces the part after ^ is the
// marker, font12 if absent, and a third part is dropped. A line break at the end gives one more,
// empty line, and stray or unclosed braces vanish.
TEST_F(LabelSheetTest, AFilledLabelReadsAsLinesOfPieces) {
    struct Case {
        const char* label;
        std::vector<Pieces> lines;
    };
    const std::vector<Case> cases = {
        {"two words", {{{"two", "font12"}, {" ", "font12"}, {"words", "font12"}}}},
        {"tab\tdropped", {{{"tab", "font12"}, {"dropped", "font12"}}}},
        {"{{IT1^font8}} {{12.50}} \xE2\x82\xAC",
         {{{"IT1", "font8"}, {" ", "font12"}, {"12.50", "font12"}, {" ", "font12"}, {"\xE2\x82\xAC", "font12"}}}},
        {"{{123^barcode_image}}\n", {{{"123", "barcode_image"}}, {}}},
        {"a\n\nb", {{{"a", "font12"}}, {}, {{"b", "font12"}}}},
        {"{x} {{a^b^c}}", {{{"x", "font12"}, {" ", "font12"}, {"a", "b"}}}},
        {"{{}} {{open", {{{" ", "font12"}, {"open", "font12"}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(parseInput(c.label), c.lines);
    }
    EXPECT_EQ(PdfLabels::Text({"12", "font8"}).toString(), "Text(\"12\", metadata: \"font8\")");
}

TEST_F(LabelSheetTest, LabelsAreFilledFromTheBarcodeAndItsItem) {
    storeItem("SHIRT", "Shirt", 9.99, {10.25, 11.25, 12.75});
    ReportLabel report;
    const std::vector<Barcode> barcodes = {barcodeOf("SHIRT", "100001", 3, "L"), barcodeOf("GONE", "100002"),
                                           barcodeOf("SHIRT", "100003", 0)};
    const std::string layout =
        "{{B.itemId^font8}} {{B.colorId^font8}} {{B.size}}\n{{I.names#0^font12}}\n"
        "{{I.finalPrices#index_SIZE^font12}} \xE2\x82\xAC\n{{B.barcode^barcode_image}}\n";
    const std::vector<std::string> labels = must(report.getLabels(barcodes, layout));
    // The barcode of a missing item gives no label; the others keep their order.
    ASSERT_EQ(labels.size(), 2u);
    // The filled label keeps its braces and markers, because the sheet printer reads them later to
    // choose the font or draw a barcode. {{L}} has no marker since the layout gave none.
    EXPECT_EQ(labels[0].rfind("{{SHIRT^font8}} {{RED^font8}} {{L}}\n{{Shirt^font12}}\n{{", 0), 0u) << labels[0];
    EXPECT_NE(labels[0].find("{{100001^barcode_image}}\n"), std::string::npos);
    // Size index 3 is the third price; no size is the single price.
    EXPECT_NE(labels[0].find("12.75"), std::string::npos) << labels[0];
    EXPECT_NE(labels[1].find("9.99"), std::string::npos) << labels[1];
    EXPECT_EQ(labels[1].find("12.75"), std::string::npos);

    struct Case {
        const char* text;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"a}b {c}", "a}b {c}"},
        {"x {{B.barcode^font9}} {{B.barcode", "x {{100003^font9}} "},
        {"{{B.barcode^barcode_image^extra}}", "{{100003^barcode_image}}"},
    };
    // The report still holds the last barcode that getLabels handled, hence 100003; these calls
    // would not give that number before it. Single braces stay, an unclosed expression is cut off
    // together with all that follows, and a third part after ^ is dropped.
    for (const Case& c : cases) EXPECT_EQ(report.replaceExpression(c.text), c.expected) << c.text;
    EXPECT_TRUE(must(ReportLabel().getLabels({}, layout)).empty());
}

TEST_F(LabelSheetTest, ASheetPlacesLabelsInTheGridAndAFullPageEndsTheDocument) {
    const PdfParameters p;
    struct Case {
        int labels;
        int pages;
    };
    // 24 labels fill one page exactly: no empty page follows.
    for (const Case c : {Case{1, 1}, Case{24, 1}, Case{25, 2}, Case{48, 2}}) {
        // A page takes 3 columns and 8 rows. Eight rows need 8 + 8 * 85 + 7 * 7 = 737 points of
        // the 762, and a ninth would bring that to 829.
        SCOPED_TRACE(c.labels);
        const std::string pdf = sheetFile(scratch, must(PdfLabels::_generate(p, filledLabels(c.labels))),
                                          "sheet" + std::to_string(c.labels) + ".pdf");
        EXPECT_EQ(sheetPages(pdf), c.pages);
    }

    const std::string pdf = sheetFile(scratch, must(PdfLabels::_generate(p, filledLabels(25))), "grid.pdf");
    EXPECT_NE(test::commandOutput("pdffonts '" + pdf + "'").find("DejaVuSans"), std::string::npos);
    // The bars are drawn as vector shapes: no picture, so nothing is stored with loss.
    const std::string images = test::commandOutput("pdfimages -list '" + pdf + "'");
    // pdfimages prints two heading lines even when it finds no picture, so exactly two line breaks
    // mean an empty list.
    EXPECT_EQ(std::count(images.begin(), images.end(), '\n'), 2) << images;

    const std::vector<test::PdfWord> words = test::pdfWords(pdf, 0);
    const double w = p.labelWidth();
    QFont font8 = PdfTextStyle::font(false, 8, false);
    // Measured on the device that PdfText provides, since widths taken for a screen could differ
    // from those in the PDF.
    const double codeWidth = QFontMetricsF(font8, PdfText::measureDevice()).horizontalAdvance("IT4");
    const double blankWidth = QFontMetricsF(PdfTextStyle::font(false, 12, false), PdfText::measureDevice())
                              .horizontalAdvance("A");
    for (int i = 0; i < 25; ++i) {
        SCOPED_TRACE(i);
        // Pages, rows and columns count from 0. Label 4 falls in row 1, column 1, and is expected
        // at x = 155.67 + 4 + 20 = 179.67 and y = 85 + 8 + 7 = 100. Label 24 is back at row 0,
        // column 0, on page 1.
        const int page = i / 24, r = (i % 24) / 3, c = i % 3;
        const double x0 = c * w + 4 + c * 20.0;
        const double top = r * 85.0 + 8 + r * 7.0;
        const std::string code = "IT" + std::to_string(i);
        // The whole word is compared, so IT1 is not mistaken for IT10.
        const auto at = std::find_if(words.begin(), words.end(), [&](const test::PdfWord& x) { return x.text == code; });
        ASSERT_NE(at, words.end());
        EXPECT_EQ(at->page, page);
        EXPECT_NEAR(at->x, x0, 0.5);
        EXPECT_NEAR(at->y, top, 1.5);
        if (i == 4) {
            // A single blank moves the pen by the width of "A" in size 12.
            const auto colour = std::find_if(words.begin(), words.end(), [&](const test::PdfWord& x) {
                return x.text == "RED" && x.page == 0 && std::abs(x.y - at->y) < 1 && x.x > at->x && x.x < at->x + w;
            });
            ASSERT_NE(colour, words.end());
            EXPECT_NEAR(colour->x - at->x, codeWidth + blankWidth, 0.5);
        }
    }

    // Every barcode of page 1 reads back, as Code 128, inside its own label.
    const QImage page = sheetPageOne(scratch, pdf);
    ASSERT_FALSE(page.isNull());
    for (int i = 0; i < 24; ++i) {
        SCOPED_TRACE(i);
        const int r = i / 3, c = i % 3;
        // The row step of 92 is the label height of 85 plus the padding of 7. As the decoder sees
        // only this cell, a barcode drawn in a neighbouring label is not accepted in its place.
        const QRect cell = sheetPixels(c * w + 4 + c * 20.0, r * 92.0 + 8, w, 85);
        const auto read = sheetDecode(page, cell);
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(read->first, ZXing::BarcodeFormat::Code128);
        EXPECT_EQ(read->second, std::to_string(100000 + i));
    }
}

TEST_F(LabelSheetTest, TextSizesComeFromFontMarkers) {
    // A marker "font" without a usable number prints in size 12; a text higher than the label is
    // not laid out and the pen stays where it was.
    const std::string pdf = sheetFile(
        scratch,
        must(PdfLabels::_generate(PdfParameters(),
                                  {"plain {{Big^font20}} {{Odd^fontX}} {{Zero^font0}} {{Huge^font200}}{{after^font12}}"})),
        "sizes.pdf");
    const std::vector<test::PdfWord> words = test::pdfWords(pdf, 0);
    const auto word = [&](const std::string& text) -> std::optional<test::PdfWord> {
        for (const test::PdfWord& w : words)
            if (w.text == text) return w;
        return std::nullopt;
    };
    ASSERT_TRUE(word("plain") && word("Big") && word("Odd") && word("Zero") && word("after"));
    // The height of a word's box stands for its font size. Comparing the ratio, 20 / 12 for Big,
    // avoids having to know how high the font makes a box.
    const double plain = word("plain")->y2 - word("plain")->y;
    EXPECT_NEAR((word("Big")->y2 - word("Big")->y) / plain, 20.0 / 12, 0.05);
    EXPECT_NEAR(word("Odd")->y2 - word("Odd")->y, plain, 0.2);
    EXPECT_NEAR(word("Zero")->y2 - word("Zero")->y, plain, 0.2);
    EXPECT_FALSE(word("Huge").has_value());
    const QFontMetricsF twelve(PdfTextStyle::font(false, 12, false), PdfText::measureDevice());
    // The blank before Huge still moves the pen, by the width of "A". Huge itself adds nothing, so
    // the next word starts right after that blank.
    EXPECT_NEAR(word("after")->x, word("Zero")->x + twelve.horizontalAdvance("Zero") + twelve.horizontalAdvance("A"),
                0.5);
}

TEST_F(LabelSheetTest, ABarcodeFillsTheLabelWidthLessFourAndItsHeight) {
    // A barcode alone on its label starts at the label's top; 0 as its height draws it 50 high.
    for (const int64_t height : {int64_t{40}, int64_t{0}}) {
        SCOPED_TRACE(height);
        PdfParameters p;
        p.barcodeHeight = height;
        const std::vector<std::string> labels = {"{{ABC-123^barcode_image}}", "{{ABC-124^barcode_image}}",
                                                 "{{ABC-125^barcode_image}}", "{{ABC-126^barcode_image}}"};
        const std::string pdf = sheetFile(scratch, must(PdfLabels::_generate(p, labels)), "bars.pdf");
        const QImage page = sheetPageOne(scratch, pdf);
        ASSERT_FALSE(page.isNull());
        const double w = p.labelWidth();
        const double b = height == 0 ? 50 : static_cast<double>(height);
        // The fourth label wraps to column 0 of the second row, so its top is 92 + 8 = 100 and the
        // row step is tested too.
        for (int i = 0; i < 4; ++i) {
            const int r = i / 3, c = i % 3;
            const double left = c * w + 4 + c * 20.0 + 2;
            const double top = r * 92.0 + 8;
            // Begins 3 points above the expected top, so that ink drawn too high is seen and not
            // cut away. rect below is narrower by 2 points on either side and has the barcode's
            // height.
            const QRect cell = sheetPixels(left - 2, top - 3, w, 85);
            const QRect ink = sheetInk(page, cell);
            ASSERT_FALSE(ink.isEmpty());
            const QRect rect = sheetPixels(left, top, w - 4, b);
            // Inside the drawn rectangle, the bars centred in it, from its top to its bottom.
            EXPECT_TRUE(rect.adjusted(-1, -1, 1, 1).contains(ink)) << i;
            EXPECT_NEAR(ink.left() - rect.left(), rect.right() - ink.right(), 3) << i;
            EXPECT_NEAR(ink.top(), rect.top(), 1) << i;
            // For a height of 40 the rectangle is 80 pixels high, and the ink has to reach more
            // than 64 pixels below its top.
            EXPECT_GT(ink.bottom(), rect.top() + rect.height() * 0.8) << i;
            // substr(2, 7) takes the seven characters after the opening braces, "ABC-123" for the
            // first label.
            EXPECT_EQ(sheetDecode(page, cell)->second, labels[static_cast<size_t>(i)].substr(2, 7));
        }
    }
}

TEST_F(LabelSheetTest, AnEan13BarcodeGetsItsCheckDigitAndAWrongOneIsRefused) {
    const PdfParameters p;
    const std::string pdf = sheetFile(
        scratch,
        must(PdfLabels::_generate(p, {"{{400638133393^barcode_image}}", "{{5901234123457^barcode_image}}"},
                                  BarcodeKind::ean13)),
        "ean.pdf");
    const QImage page = sheetPageOne(scratch, pdf);
    const double w = p.labelWidth();
    // The first code is given with 12 digits and gains its check digit. Digits in odd places add
    // up to 20, those in even places to 23, counted three times: 20 + 69 = 89, and 1 is missing to
    // the next ten. The second already ends in its right digit, 7, and stays as it is.
    const std::vector<std::string> expected = {"4006381333931", "5901234123457"};
    for (int c = 0; c < 2; ++c) {
        const auto read = sheetDecode(page, sheetPixels(c * w + 4 + c * 20.0, 8, w, 85));
        ASSERT_TRUE(read.has_value()) << c;
        EXPECT_EQ(read->first, ZXing::BarcodeFormat::EAN13);
        EXPECT_EQ(read->second, expected[static_cast<size_t>(c)]);
    }

    struct Case {
        const char* data;
        const char* message;
    };
    const std::vector<Case> refused = {
        {"5901234123458", "wrong EAN-13 check digit: it should end with 7"},
        {"59012341234", "must be 12 or 13 digits"},
        {"59012341234AB", "must be 12 or 13 digits"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.data);
        const Result<std::vector<uint8_t>> sheet =
            PdfLabels::_generate(p, {"Fine", std::string("{{") + c.data + "^barcode_image}}"}, BarcodeKind::ean13);
        ASSERT_FALSE(sheet.ok());
        EXPECT_NE(sheet.error().find(c.message), std::string::npos) << sheet.error();
        EXPECT_NE(sheet.error().find(c.data), std::string::npos);
    }
    EXPECT_EQ(must(BarcodePicture::ean13Digits("400638133393")), "4006381333931");
}

TEST_F(LabelSheetTest, PrintingSavesLabelsPdfInTheFoldersBarcodeKind) {
    const std::filesystem::path saved = home.documents() / "labels.pdf";
    // A free numbering prints Code 128, an EAN-13 numbering EAN-13; each sheet replaces the last.
    struct Case {
        int64_t type;
        ZXing::BarcodeFormat format;
        const char* text;
    };
    for (const Case c : {Case{1, ZXing::BarcodeFormat::Code128, "400638133393"},
                         Case{2, ZXing::BarcodeFormat::EAN13, "4006381333931"}}) {
        SCOPED_TRACE(c.type);
        // printLabel takes no barcode kind, so the setting has to be in place before the call.
        // Both cases print the same twelve digits, which leaves the setting as the only cause of a
        // different format and of the added check digit.
        setSetting("BARCODE_TYPE", DynValue(c.type), true);
        const std::string path = must(PdfLabels::printLabel({"{{400638133393^barcode_image}}"}, PdfParameters()));
        EXPECT_EQ(std::filesystem::path(path), saved);
        const auto read = sheetDecode(sheetPageOne(scratch, path), sheetPixels(4, 8, PdfParameters().labelWidth(), 85));
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(read->first, c.format);
        EXPECT_EQ(read->second, c.text);
    }
    // A refused sheet leaves the last one as it was.
    const auto before = std::filesystem::last_write_time(saved);
    // Set again here so that the check does not depend on which case ran last. The code ends in 0
    // where 1 is right, and the unchanged write time shows that the refusal came before the file
    // was touched.
    setSetting("BARCODE_TYPE", DynValue(int64_t{2}), true);
    EXPECT_FALSE(PdfLabels::printLabel({"{{4006381333930^barcode_image}}"}, PdfParameters()).ok());
    EXPECT_EQ(std::filesystem::last_write_time(saved), before);

    PdfParameters noColumns;
    // The label width is a division by the number of columns, so 0 must come back as an error and
    // not as a sheet.
    noColumns.columns = 0;
    EXPECT_FALSE(PdfLabels::_generate(noColumns, {"a"}).ok());
    // The barcode picture alone: a PNG of 300 x 120.
    const std::vector<uint8_t> png = must(PdfLabels::generateBarcodeImage("100001"));
    const QImage picture = QImage::fromData(png.data(), static_cast<int>(png.size()), "PNG");
    EXPECT_EQ(picture.size(), QSize(300, 120));
    // An empty text gives an error, not a blank picture.
    EXPECT_FALSE(PdfLabels::generateBarcodeImage("").ok());
}

}  // namespace
}  // namespace neska
