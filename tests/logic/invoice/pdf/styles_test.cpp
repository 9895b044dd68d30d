/*
 * Checks how the JSON keys of an invoice layout become Qt colours, pens, fonts, paddings and
 * pictures, and which inputs are refused with a PdfStyleError. Plain values are compared directly,
 * backgrounds and borders are painted onto small images whose pixels are read back, and fonts and
 * pictures are also drawn into PDF files that pdffonts and pdfimages then inspect. The text and
 * picture fixtures start the GUI application before each test. Picture tests go through a
 * PdfImageCache and take their input from a temporary folder with a stored logo setting, or from a
 * local HTTP server.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <QBuffer>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "base/services/file_tools.h"
#include "logic/invoice/pdf/styles/border_style.h"
#include "logic/invoice/pdf/styles/generic_style.h"
#include "logic/invoice/pdf/styles/image_style.h"
#include "logic/invoice/pdf/styles/text_style.h"
#include "support/folder_test.h"
#include "support/local_http_server.h"
#include "support/pdf_readback.h"
#include "support/temp_dir.h"

namespace neska {
namespace {

using json = nlohmann::ordered_json;

// Turns a refusal into its message so it can be compared as text. An empty result means nothing
// was thrown, so a test that expects a message fails when the call succeeds. Exceptions that are
// not a PdfStyleError pass through and fail the test.
std::string errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const PdfStyleError& e) {
        return e.what();
    }
    return "";
}

// Encodes a picture in memory, without a file. The tests recognise these pictures by their size,
// so each caller picks dimensions that differ from the placeholder's 400 x 160.
QByteArray pngBytes(int width, int height, QImage::Format format = QImage::Format_RGB32) {
    QImage image(width, height, format);
    // A new QImage has uninitialised pixels, so they are set before encoding.
    image.fill(0);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Creates the parent folders first because ofstream does not make them. The stream is a temporary
// that closes at the end of its statement, so the bytes are on disk when the function returns.
void writeFile(const std::filesystem::path& path, const QByteArray& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(bytes.constData(), bytes.size());
}

TEST(PdfStyleColours, HexTextsAndRefusals) {
    struct Case {
        const char* text;
        int r, g, b;
    };
    // A '#' is dropped wherever it stands, and the digits are read as one number whose low 24 bits
    // are the colour. "80FF0000" therefore loses its leading 80 and stays opaque, and "fff" is
    // 0x000FFF, giving 0, 15, 255 instead of the white that CSS shorthand would mean.
    for (const Case& c : std::vector<Case>{{"#ffffff", 255, 255, 255},
                                           {"ffffff", 255, 255, 255},
                                           {"#ff#ffff", 255, 255, 255},
                                           {"80FF0000", 255, 0, 0},
                                           {"fff", 0, 15, 255},
                                           {"#cecece", 206, 206, 206}}) {
        QColor colour = GenericStyle::getColorFromHex(c.text);
        EXPECT_EQ(colour, QColor(c.r, c.g, c.b)) << c.text;
        EXPECT_EQ(colour.alpha(), 255) << c.text;
        EXPECT_EQ(GenericStyle::getBrushFromHex(c.text).style(), Qt::SolidPattern) << c.text;
    }
    // Text with no digits left after removing '#' is refused just like text with wrong letters or
    // an inner space. If nothing is thrown, errorOf returns an empty string and the search for the
    // message fails.
    for (const char* bad : {"#gg0000", "red", "", "#", "12 34"})
        EXPECT_NE(errorOf([&] { GenericStyle::getColorFromHex(bad); }).find("is not hexadecimal"), std::string::npos)
            << bad;
}

TEST(PdfStyleColours, BackgroundOnlyWithColour) {
    // A missing colour is an empty result, not an error, which lets a background be optional.
    EXPECT_FALSE(GenericStyle::getColor(json::object()));
    for (const auto& [object, expected] : std::vector<std::pair<json, QColor>>{
             {json{{"color", "#ff0000"}}, QColor(255, 0, 0)}, {json::object(), QColor(Qt::white)}}) {
        // The filled rectangle covers the upper left 2 x 2 pixels of a 4 x 4 image, so (1, 1) lies
        // inside it and (3, 3) shows that nothing spills over.
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        GenericStyle::drawBackground(painter, QRectF(0, 0, 2, 2), object);
        // Painting has to be finished before the pixels are read.
        painter.end();
        EXPECT_EQ(image.pixelColor(1, 1), expected) << object.dump();
        EXPECT_EQ(image.pixelColor(3, 3), QColor(Qt::white)) << object.dump();
    }
}

TEST(PdfStyleSizes, WidthHeightAndPaddings) {
    // The second argument is the fallback for a missing key. A zero that is present counts as a
    // value: height 0 stays 0 and does not become 22.
    EXPECT_EQ(GenericStyle::getWidth(json::object(), 515), 515);
    EXPECT_EQ(GenericStyle::getWidth(json{{"width", 12.5}}, 515), 12.5);
    EXPECT_EQ(GenericStyle::getHeight(json{{"height", 0}}, 22), 0);
    // A null is not treated as a missing key, and a number written as text is not converted; both
    // are refused.
    for (const json& bad : {json{{"width", nullptr}}, json{{"width", "10"}}})
        EXPECT_EQ(errorOf([&] { GenericStyle::getWidth(bad, 1); }), "\"width\" is not a number") << bad.dump();

    // The two conversions differ in the sides that are not given: toPdfPadding fills them with
    // 0.5, toPdfPaddingGeneric with 0. With only left set to 5, the others come out as 0.5 or 0.
    const json left5{{"padding", {{"left", 5}}}};
    struct Case {
        PdfPadding got;
        PdfPadding want;
    };
    for (const Case& c : std::vector<Case>{{GenericStyle::toPdfPadding(left5), {5, 0.5, 0.5, 0.5}},
                                           {GenericStyle::toPdfPaddingGeneric(left5), {5, 0, 0, 0}},
                                           {GenericStyle::toPdfPaddingGeneric(json::object()), {0, 0, 0, 0}}}) {
        EXPECT_EQ(c.got.left, c.want.left);
        EXPECT_EQ(c.got.right, c.want.right);
        EXPECT_EQ(c.got.top, c.want.top);
        EXPECT_EQ(c.got.bottom, c.want.bottom);
    }
    // The message names the inner key "top", not the "padding" object around it.
    EXPECT_EQ(errorOf([] { GenericStyle::toPdfPaddingGeneric(json{{"padding", {{"top", "2"}}}}); }),
              "\"top\" is not a number");
}

TEST(PdfStyleBorders, PensOfCellSides) {
    struct Case {
        json side;
        bool visible;
        double width;
    };
    // The colour decides whether a side is visible: blank or missing gives a transparent pen of
    // width 0, even when a width of 2 is set. With a colour, the width defaults to 1.5. The text
    // "3" is ignored in favour of that default, unlike in getWidth, which refuses text, while a
    // numeric 0 is kept.
    for (const Case& c : std::vector<Case>{{json{{"color", "  "}}, false, 0},
                                           {json{{"color", "#000000"}}, true, 1.5},
                                           {json{{"color", "#000000"}, {"width", "3"}}, true, 1.5},
                                           {json{{"color", "#ff0000"}, {"width", 0}}, true, 0},
                                           {json{{"width", 2}}, false, 0}}) {
        const QPen pen = BorderStyle::createPenOrTransparent(&c.side);
        EXPECT_EQ(pen.color().alpha(), c.visible ? 255 : 0) << c.side.dump();
        EXPECT_EQ(pen.widthF(), c.width) << c.side.dump();
    }
    // The side is passed by pointer so that a null pointer can stand for a side that is absent; it
    // gives a transparent pen too.
    EXPECT_EQ(BorderStyle::createPenOrTransparent(nullptr).color().alpha(), 0);

    // Sides left out of "borders" still get a pen, a transparent one, so callers can use the four
    // pens without asking which were set.
    const PdfBorderPens pens =
        BorderStyle::toPdfBorders(json{{"borders", {{"top", {{"color", "#00ff00"}, {"width", 2}}}}}});
    EXPECT_EQ(pens.top.color(), QColor(0, 255, 0));
    EXPECT_EQ(pens.top.widthF(), 2);
    EXPECT_EQ(pens.left.color().alpha(), 0);
    EXPECT_EQ(pens.bottom.color().alpha(), 0);
}

TEST(PdfStyleBorders, ElementSidesDrawnOnlyWithAColour) {
    QImage image(20, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // One side for each case: a full definition, a blank colour with a width, a colour without a
    // width, and no right side at all. The pixels checked below sit mid-side, away from the
    // corners where two borders could meet.
    const json element{{"borders",
                        {{"left", {{"color", "#000000"}, {"width", 2}}},
                         {"top", {{"color", "  "}, {"width", 2}}},
                         {"bottom", {{"color", "#0000ff"}}}}}};
    BorderStyle::drawBorders(painter, QRectF(5, 5, 10, 10), element);
    painter.end();
    EXPECT_EQ(image.pixelColor(5, 10), QColor(Qt::black));          // left
    EXPECT_EQ(image.pixelColor(10, 5), QColor(Qt::white));          // blank top
    EXPECT_EQ(image.pixelColor(15, 10), QColor(Qt::white));         // no right side
    EXPECT_EQ(image.pixelColor(10, 15).blue(), 255);                // bottom, 1.5 wide
    EXPECT_LT(image.pixelColor(10, 15).red(), 128);
}

class PdfStyleText : public ::testing::Test {
protected:
    // Qt needs a QGuiApplication before fonts are used. This runs ahead of each test, so it is
    // called repeatedly in one process.
    void SetUp() override { test::startGuiApplication(); }
};

TEST_F(PdfStyleText, FontsAndFormats) {
    struct Case {
        json style;
        bool mono;
        bool bold;
    };
    // Matching is strict but lenient on failure: just the exact lower-case "courier" selects the
    // mono family, and other names fall back to sans. Bold needs a JSON true; the text "true"
    // leaves the font regular without an error.
    for (const Case& c : std::vector<Case>{{json{{"font", "courier"}}, true, false},
                                           {json{{"font", "Courier"}}, false, false},
                                           {json{{"font", "plain"}, {"bold", true}}, false, true},
                                           {json{{"font", "courier"}, {"bold", "true"}}, true, false},
                                           {json{{"bold", "true"}}, false, false}}) {
        json style = c.style;
        // Added to each case because getFont refuses a style without a size when no default is
        // passed.
        style["size"] = 9;
        const QFont font = PdfTextStyle::getFont(json{{"textStyle", style}});
        EXPECT_EQ(font.family(), c.mono ? PdfTextStyle::monoFamily() : PdfTextStyle::sansFamily()) << style.dump();
        EXPECT_EQ(font.bold(), c.bold) << style.dump();
        EXPECT_EQ(font.pointSizeF(), 9) << style.dump();
    }
    EXPECT_EQ(PdfTextStyle::sansFamily(), "DejaVu Sans");
    EXPECT_EQ(PdfTextStyle::monoFamily(), "DejaVu Sans Mono");

    struct Align {
        const char* h;
        const char* v;
        Qt::Alignment want;
    };
    // Unknown values fall back instead of failing: "justify" becomes left, and "sideways" becomes
    // vertically centred.
    for (const Align& a : std::vector<Align>{{"center", "center", Qt::AlignHCenter | Qt::AlignVCenter},
                                             {"right", "sideways", Qt::AlignRight | Qt::AlignVCenter},
                                             {"justify", "top", Qt::AlignLeft | Qt::AlignTop},
                                             {"left", "bottom", Qt::AlignLeft | Qt::AlignBottom}}) {
        const PdfTextFormat f = PdfTextStyle::format(json{{"textStyle", {{"textAlign", a.h}, {"verticalAlign", a.v}}}});
        EXPECT_EQ(f.alignment, a.want) << a.h << " " << a.v;
        // Wrapping does not depend on the alignment, so it is checked for each pair.
        EXPECT_TRUE(f.flags() & Qt::TextWordWrap);
    }
    EXPECT_EQ(PdfTextStyle::format(json{{"textStyle", {{"lineSpacing", 3}}}}).lineSpacing, 3);
    EXPECT_EQ(PdfTextStyle::format(json{{"textStyle", json::object()}}).lineSpacing, 0);

    EXPECT_EQ(errorOf([] { PdfTextStyle::getFont(json{{"textStyle", {{"color", "#000000"}}}}); }),
              "The text style has no \"size\"");
    // The second argument replaces a missing size, so the same empty style that would be refused
    // without it yields 12 points.
    EXPECT_EQ(PdfTextStyle::getFont(json{{"textStyle", json::object()}}, 12).pointSizeF(), 12);  // measuring
    // Text colour has no default here, unlike borders and backgrounds, where a missing colour
    // means nothing is drawn.
    EXPECT_EQ(errorOf([] { PdfTextStyle::getTextColor(json{{"textStyle", {{"size", 8}}}}); }),
              "The text style has no \"color\"");
    EXPECT_EQ(PdfTextStyle::getTextColor(json{{"textStyle", {{"color", "#0000ff"}}}}).color(), QColor(0, 0, 255));
}

TEST_F(PdfStyleText, CellStyleFromItsKeys) {
    PdfCellStyle cell;
    // The font and the red left pen are set beforehand to tell apart what setStyle keeps and what
    // it overwrites: with an empty object the font survives, but the border is reset to
    // transparent.
    cell.font = PdfTextStyle::font(false, 10, false);
    cell.left = QPen(Qt::red);
    GenericStyle::setStyle(cell, json::object());
    EXPECT_EQ(cell.font.pointSizeF(), 10);  // the grid's
    EXPECT_FALSE(cell.background);
    for (const QPen& pen : {cell.left, cell.right, cell.top, cell.bottom}) EXPECT_EQ(pen.color().alpha(), 0);
    // Cells take the 0.5 default of toPdfPadding, not the 0 of the generic variant.
    EXPECT_EQ(cell.padding.right, 0.5);

    // Applied to the same cell as before, so this also shows that keys which are present replace
    // the inherited values.
    GenericStyle::setStyle(cell, json{{"textStyle", {{"size", 7}, {"color", "#ff0000"}, {"font", "courier"},
                                                     {"textAlign", "right"}}},
                                      {"color", "#cecece"},
                                      {"borders", {{"right", {{"color", "#000000"}}}}},
                                      {"padding", {{"left", 5}}}});
    EXPECT_EQ(cell.font.pointSizeF(), 7);
    EXPECT_EQ(cell.font.family(), PdfTextStyle::monoFamily());
    EXPECT_EQ(cell.textColor.color(), QColor(255, 0, 0));
    EXPECT_TRUE(cell.format.alignment & Qt::AlignRight);
    // Stops the test here if there is no background, since the next check dereferences it.
    ASSERT_TRUE(cell.background);
    EXPECT_EQ(cell.background->color(), QColor(206, 206, 206));
    EXPECT_EQ(cell.right.widthF(), 1.5);
    EXPECT_EQ(cell.left.color().alpha(), 0);
    EXPECT_EQ(cell.padding.left, 5);
    EXPECT_EQ(cell.padding.top, 0.5);
}

// Each face drawn into a real PDF is embedded there.
TEST_F(PdfStyleText, FacesEmbeddedInThePdf) {
    test::TempDir dir;
    const std::string path = (dir.path() / "fonts.pdf").string();
    {
        // The inner block ends the painter and then the writer, in that order, so the PDF is
        // complete before pdffonts opens it.
        QPdfWriter writer(QString::fromStdString(path));
        // At 72 dots per inch one painter unit is one point.
        writer.setResolution(72);
        QPainter painter(&writer);
        double y = 20;
        for (bool mono : {false, true})
            for (bool bold : {false, true}) {
                painter.setFont(PdfTextStyle::font(mono, 11, bold));
                // Moves down before drawing, so the four lines sit at y = 40, 60, 80 and 100. The
                // text includes characters outside ASCII.
                painter.drawText(QPointF(20, y += 20), "Invoice 123 \u00e9\u20ac");
            }
    }
    const std::string fonts = test::commandOutput("pdffonts '" + path + "'");
    // The trailing space ends each name; without it "DejaVuSans" would also match the line of
    // "DejaVuSans-Bold".
    for (const char* face : {"DejaVuSans ", "DejaVuSans-Bold ", "DejaVuSansMono ", "DejaVuSansMono-Bold "}) {
        // The leading line break ties the name to the start of a line in the table.
        auto at = fonts.find(std::string("\n") + face);
        ASSERT_NE(at, std::string::npos) << face << "\n" << fonts;
        // The match begins at the line break, so the line starts at at + 1 and its length is the
        // next break's position minus at minus 1.
        const std::string line = fonts.substr(at + 1, fonts.find('\n', at + 1) - at - 1);
        EXPECT_NE(line.find(" yes "), std::string::npos) << line;  // embedded
    }
}

// Pictures from the folder's files and the user's documents.
class PdfStyleLogo : public test::FolderTest {
protected:
    // The base set-up is called explicitly because this override would otherwise replace it.
    void SetUp() override {
        test::FolderTest::SetUp();
        test::startGuiApplication();
    }
    // Stores the setting that fetchImage consults when its first argument is true.
    static void setLogo(const std::string& value) {
        setSetting("STANDARD_LAYOUT_LOGO_FILE_PATH", DynValue(value), true);
    }
    // The fixture is built anew for each test, so no picture carries over from one test to
    // another.
    PdfImageCache cache;
};

TEST_F(PdfStyleLogo, PlainNameUnderTheAttachmentFolder) {
    writeFile(FileTools::getDbDataAttachDir("acme") / "logo.png", pngBytes(30, 20));
    setLogo("logo.png");
    // The size 30 x 20 proves that the logo setting won over the "path" in the JSON, which names a
    // file that was not created.
    EXPECT_EQ(ImageStyle::fetchImage(true, json{{"path", "x.png"}}, cache).size(), QSize(30, 20));
    // Without the flag the setting is not read.
    EXPECT_EQ(ImageStyle::fetchImage(false, json{{"path", "x.png"}}, cache).size(), ImageStyle::placeholder().size());

    setLogo("gone.png");
    // A valid name whose file is absent is reported with the full path that was tried, which shows
    // where the name was resolved.
    const std::string missing = (FileTools::getDbDataAttachDir("acme") / "gone.png").string();
    EXPECT_EQ(errorOf([&] { ImageStyle::fetchImage(true, json::object(), cache); }),
              "Failed to load image: File '" + missing + "' not found");

    // Covers a step to the parent folder, a subfolder, a drive-style colon, a backslash, a control
    // character and the bare parent name. In "lo\x01go.png" the escape ends before the g, which is
    // not a hexadecimal digit.
    for (const std::string& bad : std::vector<std::string>{"../x.png", "a/b.png", "C:x", "\\x", "lo\x01go.png", ".."}) {
        setLogo(bad);
        const std::string error = errorOf([&] { ImageStyle::fetchImage(true, json::object(), cache); });
        EXPECT_NE(error.find("Failed to load image: "), std::string::npos) << bad;
        EXPECT_NE(error.find("not a plain file name"), std::string::npos) << bad << ": " << error;
    }

    setLogo("");  // falls back to the placeholder
    EXPECT_EQ(ImageStyle::fetchImage(true, json::object(), cache).size(), ImageStyle::placeholder().size());
}

TEST_F(PdfStyleLogo, FullPathOnlyInsideTheDocumentsFolder) {
    const std::filesystem::path docs = home.dir().path() / "Documents";
    // Set before the first fetch, and replaces any value already in the environment of the
    // process.
    setenv("NESKA_DOCUMENTS_DIR", docs.c_str(), 1);
    writeFile(docs / "logos" / "logo.png", pngBytes(12, 8));
    test::TempDir other;
    // This picture and the next are valid and also sit in a folder named "Documents", so a refusal
    // can come neither from a missing file nor from the folder's name, just from where it lies.
    writeFile(other.path() / "Documents" / "logo.png", pngBytes(12, 8));
    writeFile(home.dir().path() / "elsewhere" / "Documents" / "logo.png", pngBytes(12, 8));

    setLogo((docs / "logos" / "logo.png").string());
    EXPECT_EQ(ImageStyle::fetchImage(true, json::object(), cache).size(), QSize(12, 8));
    // The second path begins with the documents folder as text but leaves it through "..", so
    // comparing the start of the string would wrongly accept it. The message quotes the path as it
    // was set, with the ".." still in it.
    for (const std::string& outside : std::vector<std::string>{(other.path() / "Documents" / "logo.png").string(),
                                      (docs / ".." / "elsewhere" / "Documents" / "logo.png").string()}) {
        setLogo(outside);
        EXPECT_NE(errorOf([&] { ImageStyle::fetchImage(true, json::object(), cache); })
                      .find("Failed to load image: the logo '" + outside + "' is not inside the documents folder"),
                  std::string::npos)
            << outside;
    }
}

// Pictures from the web, against a real server on 127.0.0.1.
class PdfStyleDownload : public ::testing::Test {
protected:
    // Registers the routes first and starts the server last, so a request cannot arrive before its
    // handler exists.
    void SetUp() override {
        test::startGuiApplication();
        server.get("/ok.png", [](const httplib::Request&, httplib::Response& res) {
            const QByteArray png = pngBytes(40, 10);
            res.set_content(std::string(png.constData(), png.size()), "image/png");
        });
        server.get("/big", [](const httplib::Request&, httplib::Response& res) {
            // One byte over the limit, sent with its length known in advance.
            res.set_content(std::string(PdfImageCache::kDefaultMaxBytes + 1, 'x'), "image/png");
        });
        server.get("/big-chunked", [](const httplib::Request&, httplib::Response& res) {
            // Chunked answers carry no total length, so the limit has to be applied while the data
            // arrives. The provider stops once the offset exceeds 5242880: after 80 blocks of
            // 65536 the two are equal, so an 81st block is still sent.
            res.set_chunked_content_provider("image/png", [](size_t offset, httplib::DataSink& sink) {
                if (offset > static_cast<size_t>(PdfImageCache::kDefaultMaxBytes)) sink.done();
                else sink.write(std::string(64 * 1024, 'x').data(), 64 * 1024);
                return true;
            });
        });
        server.get("/huge.png", [](const httplib::Request&, httplib::Response& res) {
            // One bit per pixel keeps this below the byte limit: 1000 bytes a row times 5001 rows
            // is about 5.0 million before compression. The pixel limit is therefore the one that
            // is hit.
            const QByteArray png = pngBytes(8000, 5001, QImage::Format_Mono);  // 40,008,000 pixels
            res.set_content(std::string(png.constData(), png.size()), "image/png");
        });
        server.get("/text", [](const httplib::Request&, httplib::Response& res) { res.set_content("hello", "text/plain"); });
        server.get("/to-ok", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/ok.png"); });
        server.get("/to-file", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("file:///etc/hosts"); });
        // Reads the port inside the handler, at request time, when the server is already running.
        server.get("/to-ftp", [this](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("ftp://127.0.0.1:" + std::to_string(server.port()) + "/ok.png");
        });
        server.get("/slow.png", [this](const httplib::Request&, httplib::Response& res) {
            // Holds the answer back until the gate opens in TearDown, or for ten seconds at most,
            // which is well beyond the client's one second.
            gate.wait(std::chrono::seconds(10));
            res.set_content("late", "image/png");
        });
        server.start();
    }
    void TearDown() override {
        // Opened before the server stops, so that a handler still waiting in /slow.png can return
        // and does not hold up the shutdown.
        gate.open();
        server.stop();
    }
    // Paths are passed without a leading slash, since the base address supplies it: "ok.png"
    // reaches the route "/ok.png".
    std::string url(const std::string& path) const { return server.baseUrl() + path; }

    test::LocalHttpServer server;
    test::ReleaseGate gate;
};

TEST_F(PdfStyleDownload, AnswersAndLimits) {
    struct Case {
        std::string url;
        std::string error;  // empty: a 40 x 10 picture; else what the error starts with
    };
    // A redirect to another scheme fails differently from a direct address with that scheme: the
    // former ends in a SocketException message, while the latter is refused with a text naming
    // http and https.
    for (const Case& c : std::vector<Case>{
             {url("ok.png"), ""},
             {url("to-ok"), ""},
             {url("missing.png"), "Failed to load image"},
             {url("big"), "Failed to load image: the picture is larger than 5242880 bytes"},
             {url("big-chunked"), "Failed to load image: the picture is larger than 5242880 bytes"},
             {url("huge.png"), "Failed to load image: the picture has 8000 x 5001 pixels, more than 40000000"},
             {url("text"), "Failed to load image: the picture cannot be read"},
             {url("to-file"), "Failed to load image: SocketException: "},
             {url("to-ftp"), "Failed to load image: SocketException: "},
             {"file:///etc/hosts", "Failed to load image: only http and https addresses are read"},
         }) {
        // A new cache for each case, so that no answer can come from an earlier one.
        PdfImageCache cache;
        QImage image;
        const std::string error = errorOf([&] { image = ImageStyle::fetchImage(false, json{{"url", c.url}}, cache); });
        if (c.error.empty()) {
            EXPECT_EQ(error, "") << c.url;
            EXPECT_EQ(image.size(), QSize(40, 10)) << c.url;
        } else if (c.error == "Failed to load image") {
            // Compared as a whole, because the other messages in the table begin with the same
            // words and a prefix check would accept any of them.
            EXPECT_EQ(error, c.error) << c.url;
        } else {
            // Checks just the beginning, as the text after "SocketException: " is not fixed by the
            // table.
            EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.url << ": " << error;
        }
    }
}

TEST_F(PdfStyleDownload, SlowServerEndsAtTheTimeOut) {
    PdfImageCache cache;
    // Given in milliseconds but reported in seconds, so 1000 appears as "1 s" in the message.
    cache.timeoutMs = 1000;
    EXPECT_EQ(errorOf([&] { ImageStyle::downloadImage(url("slow.png"), cache); }),
              "Failed to load image: no answer within 1 s from " + url("slow.png"));
}

TEST_F(PdfStyleDownload, OneDownloadPerAddressAndTheUrlWinsOverThePath) {
    PdfImageCache cache;
    // The same address three times costs one download. The "path" beside it has no effect, since
    // the 40 x 10 picture comes back each time.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(ImageStyle::fetchImage(false, json{{"url", url("ok.png")}, {"path", "p.png"}}, cache).size(),
                  QSize(40, 10));
    // The cache goes by the address asked for, not by where it leads: /to-ok counts as a second
    // download, and its redirect requests ok.png from the server again although that picture is
    // already held.
    ImageStyle::fetchImage(false, json{{"url", url("to-ok")}}, cache);
    EXPECT_EQ(cache.downloads(), 2);
    EXPECT_EQ(server.requests().size(), 3u);  // ok.png, to-ok and its redirect
    EXPECT_EQ(ImageStyle::fetchImage(false, json{{"path", "p.png"}}, cache).size(), QSize(400, 160));  // placeholder
}

// A worker thread with no display fetches and draws into a PDF.
TEST_F(PdfStyleDownload, FetchAndDrawOnAWorkerThread) {
    test::TempDir dir;
    const std::string path = (dir.path() / "worker.pdf").string();
    // Carries a failure out of the worker, because an exception leaving a thread's function would
    // end the whole process.
    std::string error;
    std::thread worker([&] {
        try {
            PdfImageCache cache;
            QPdfWriter writer(QString::fromStdString(path));
            writer.setResolution(72);
            QPainter painter(&writer);
            painter.drawImage(QRectF(10, 10, 40, 10), ImageStyle::fetchImage(false, json{{"url", url("ok.png")}}, cache));
            // With neither a url nor the logo flag this yields the placeholder, scaled into 100 x
            // 40 units on the page.
            painter.drawImage(QRectF(10, 30, 100, 40), ImageStyle::fetchImage(false, json::object(), cache));
            const json text{{"textStyle", {{"size", 10}, {"color", "#333333"}, {"bold", true}}}};
            painter.setFont(PdfTextStyle::getFont(text));
            painter.setPen(PdfTextStyle::getTextColor(text).color());
            painter.drawText(QRectF(10, 80, 200, 22), PdfTextStyle::format(text).flags(), "Total 12,50");
        } catch (const std::exception& e) {
            error = e.what();
        }
    });
    // After the join the error text can be read without a race, and the painter and writer inside
    // the worker are gone, so the PDF is finished.
    worker.join();
    ASSERT_EQ(error, "");
    EXPECT_NE(test::commandOutput("pdffonts '" + path + "'").find("DejaVuSans-Bold"), std::string::npos);
    // The listing gives the stored pixel size, not the drawn one, so the placeholder appears as
    // 400 x 160. The spaces in the searched texts follow the column layout and keep 40 from
    // matching as part of a longer number.
    const std::string images = test::commandOutput("pdfimages -list '" + path + "'");
    EXPECT_NE(images.find("   40    10 "), std::string::npos) << images;
    EXPECT_NE(images.find("  400   160 "), std::string::npos) << images;
}

}  // namespace
}  // namespace neska
