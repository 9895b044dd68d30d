#include <gtest/gtest.h>

#include <QColor>
#include <QFontMetricsF>
#include <QEvent>
#include <QObject>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPoint>
#include <QBuffer>
#include <QByteArray>
#include <QTest>
#include <cmath>
#include <filesystem>
#include <memory>
#include <numeric>
#include <nlohmann/json.hpp>
#include <string>
#include <tuple>
#include <vector>

#include "base/services/file_tools.h"
#include "base/tools/dyn_value.h"
#include "logic/layout/invoice_templates/classic_code_description_qty_price_amount.h"
#include "logic/layout/invoice_templates/classic_description_amount.h"
#include "logic/layout/invoice_templates/classic_description_qty_price_amount.h"
#include "logic/layout/invoice_templates/invoice_with_address_background_image.h"
#include "logic/layout/invoice_templates/invoice_with_address_on_blue_background.h"
#include "logic/layout/invoice_templates/template_receipt.h"
#include "logic/layout/layout_template.h"
#include "screens/simple_form_generator/layout_designer/layout_designer_state.h"
#include "support/folder_test.h"
#include "support/local_http_server.h"
#include "support/temp_dir.h"
#include "support/widget_app.h"
#include "ui/simple_form_generator/gen/ui/control_widget/invoice/layout_canvas_painter.h"
#include "ui/simple_form_generator/gen/ui/control_widget/invoice/layout_canvas_widget.h"

namespace neska {
namespace {

constexpr QRgb kOutlineRed = 0xFFF44336u;

QImage shot(LayoutCanvasWidget& w) {
    QImage image(w.size(), QImage::Format_ARGB32);
    image.fill(Qt::black);
    w.render(&image);
    return image;
}

class LayoutCanvasWidgetTest : public ::testing::Test {
protected:
    void SetUp() override { test::ensureWidgetApplication(); }

    static std::vector<Json> parsed(const std::string& text) {
        return InvoiceCanvasBuilder::parseInvoiceTemplate(text);
    }
};

TEST_F(LayoutCanvasWidgetTest, BuiltInLayoutsPaintWithinThePage) {
    std::vector<std::unique_ptr<InvoiceTemplate>> layouts;
    layouts.push_back(std::make_unique<TemplateClassicCodeDescriptionQtyPriceAmount>());
    layouts.push_back(std::make_unique<TemplateClassicDescriptionAmount>());
    layouts.push_back(std::make_unique<TemplateClassicDescriptionQtyPriceAmount>());
    layouts.push_back(std::make_unique<TemplateInvoiceWithAddressBackgroundImage>());
    layouts.push_back(std::make_unique<TemplateInvoiceWithAddressOnBlueBackground>());
    layouts.push_back(std::make_unique<TemplateReceipt>());
    for (const auto& layout : layouts) {
        LayoutCanvasWidget w;
        w.resize(628, 885);
        w.setElements(parsed(std::string(layout->templateText())));
        const QImage image = shot(w);
        EXPECT_EQ(w.page().contentWidth, 510) << layout->name;
        // The sheet is white at its corner and something is drawn in the content column.
        EXPECT_EQ(image.pixel(2, 2), 0xFFFFFFFFu) << layout->name;
        int inked = 0;
        for (int y = 45; y < 885 - 45; y += 3)
            for (int x = 19; x < 529; x += 3) inked += image.pixel(x, y) != 0xFFFFFFFFu;
        EXPECT_GT(inked, 50) << layout->name;
    }
}

TEST_F(LayoutCanvasWidgetTest, TapsSelectTheInnermostAndTheOutlineFollows) {
    LayoutCanvasWidget w;
    w.resize(628, 761);
    std::string tapped;
    w.onSelect = [&](const std::string& p) { tapped = p; };
    std::vector<Json> elements = parsed(R"([{"type":"row","children":[{"type":"text","text":"a","width":100,"height":20},
        {"type":"text","text":"b","width":100,"height":20}]},
        {"type":"datagrid","columnWidths":[100,100],"rows":[{"columns":[{"text":"c"},{"text":"d"}]},{"columns":[{"text":"e"}]}]}])");
    w.setElements(elements);
    QTest::mouseClick(&w, Qt::LeftButton, {}, QPoint(19 + 110, 50));
    EXPECT_EQ(tapped, "root[0][1]");
    QTest::mouseClick(&w, Qt::LeftButton, {}, QPoint(19 + 400, 50));
    EXPECT_EQ(tapped, "root[0]");
    QTest::mouseClick(&w, Qt::LeftButton, {}, QPoint(19 + 150, 86));
    EXPECT_EQ(tapped, "root[1][1]");

    const std::vector<std::string> selections = {"root[0][1]", "root[1][0][1]", "root[1][1]"};
    for (const auto& path : selections) {
        w.setSelectedPath(path);
        const auto box = w.outline();
        ASSERT_TRUE(box) << path;
        const QImage image = shot(w);
        // A dash from the corner, then a gap from 4 to 7 pixels along the top edge.
        const int y = static_cast<int>(box->y);
        EXPECT_EQ(image.pixel(static_cast<int>(box->x) + 1, y), kOutlineRed) << path;
        EXPECT_NE(image.pixel(static_cast<int>(box->x) + 5, y), kOutlineRed) << path;
    }

    // An element added after the first paint is outlined too.
    elements.push_back(parsed(R"([{"type":"emptySpace","height":10,"color":"#FFFFFF"}])")[0]);
    w.setElements(elements);
    w.setSelectedPath("root[2]");
    ASSERT_TRUE(w.outline());
    EXPECT_EQ(shot(w).pixel(19 + 1, static_cast<int>(w.outline()->y)), kOutlineRed);
}

TEST_F(LayoutCanvasWidgetTest, TooWideGridShowsItsMessage) {
    // A column far beyond any page, and a span beyond the row, are drawn cut like any other.
    for (const char* widths : {"[300,300]", "[1e300,50]"}) {
        LayoutCanvasWidget w;
        w.resize(628, 885);
        w.setElements(parsed(std::string(R"([{"type":"datagrid","columnWidths":)") + widths +
                             R"(,"rows":[{"columns":[{"text":"a","colspan":1e12},{"text":"b"}]}]}])"));
        const QImage image = shot(w);
        const CanvasBox& holder = w.page().body.at(0);
        ASSERT_EQ(holder.children.size(), 2u) << widths;
        const CanvasBox& message = holder.children[1];
        int red = 0;
        for (int y = static_cast<int>(message.y); y < static_cast<int>(message.bottom()); ++y)
            for (int x = static_cast<int>(message.x); x < static_cast<int>(message.x) + 200; ++x) {
                const QColor c = QColor::fromRgba(image.pixel(x, y));
                red += c.red() > 180 && c.green() < 140;
            }
        EXPECT_GT(red, 20) << widths;
    }
}

const CanvasBox* textBox(const CanvasBox& box, const std::string& text) {
    if (box.kind == CanvasBox::Kind::text && box.text == text) return &box;
    for (const CanvasBox& c : box.children)
        if (const CanvasBox* found = textBox(c, text)) return found;
    return nullptr;
}

// A placeholder wider than its cell goes on over the next lines, as in the PDF: the row of a grid
// with measured heights holds all its lines, and all of them are painted, with as much ink as the
// word has on one line of a wide cell.
TEST_F(LayoutCanvasWidgetTest, AWordWiderThanItsCellGoesOnOverTheNextLines) {
    const std::string word = "{{L.total}}totalBaseAmount}}";
    const QtCanvasTextMeasurer measurer;
    const double natural =
        QFontMetricsF(QtCanvasTextMeasurer::fontFor(12, false, false)).horizontalAdvance(QString::fromStdString(word));
    const double oneLine = measurer.textHeight("W", 12, false, 500);
    const int lines = static_cast<int>(std::ceil(natural / 60));
    ASSERT_GE(lines, 3);
    EXPECT_GE(measurer.textHeight(word, 12, false, 60), lines * oneLine);

    std::vector<double> ink;
    for (const int width : {60, 480}) {
        SCOPED_TRACE(width);
        const Json cell = {{"type", "text"}, {"text", word}, {"textStyle", {{"size", 12}, {"color", "#000000"}}}};
        const Json grid = {{"type", "datagrid"},
                           {"columnWidths", {width, 500 - width}},
                           {"autoHeights", true},
                           {"rows", {{{"columns", {cell}}}}}};
        // At 628 by 762 a layout unit is a pixel.
        LayoutCanvasWidget w;
        w.resize(628, 762);
        w.setElements({grid});
        const QImage image = shot(w);
        ASSERT_EQ(w.page().body.size(), 1u);
        const CanvasBox* box = textBox(w.page().body[0], word);
        ASSERT_NE(box, nullptr);
        const int expected = width == 60 ? lines : 1;
        EXPECT_GE(box->height, expected * oneLine);
        std::vector<int> rows;  // the dark pixels of each pixel row of the cell
        for (int y = static_cast<int>(box->y); y < static_cast<int>(box->bottom()); ++y) {
            int dark = 0;
            for (int x = static_cast<int>(box->x); x < static_cast<int>(box->right()); ++x)
                dark += qGray(image.pixel(x, y)) < 160;
            rows.push_back(dark);
        }
        for (int line = 0; line < expected; ++line) {
            int inLine = 0;
            for (int y = static_cast<int>(line * oneLine); y < static_cast<int>((line + 1) * oneLine) && y < int(rows.size()); ++y)
                inLine += rows[y];
            EXPECT_GT(inLine, 0) << "line " << line;
        }
        ink.push_back(std::accumulate(rows.begin(), rows.end(), 0.0));
    }
    ASSERT_GT(ink[1], 0);
    EXPECT_NEAR(ink[0] / ink[1], 1.0, 0.15);
}

TEST_F(LayoutCanvasWidgetTest, DashedRoundedFrameFollowsItsPath) {
    const QRectF frame(10, 10, 60, 30);
    const QColor blue(0x1E, 0x88, 0xE5);
    QImage image(80, 50, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        paintDashedRoundedFrame(painter, frame, blue);
    }
    const auto inked = [&](int x, int y) { return image.pixel(x, y) != 0xFFFFFFFFu; };
    // Along the straight parts of the path: the caller's colour in the middle of every dash, white
    // in the middle of every gap, 4 on and 3 off from the path's start.
    QPainterPath path;
    path.addRoundedRect(frame, 4, 4);
    const auto onStraightPart = [&](const QPointF& p) {
        const bool across = p.x() >= frame.left() + 6 && p.x() <= frame.right() - 6;
        const bool down = p.y() >= frame.top() + 6 && p.y() <= frame.bottom() - 6;
        return ((p.y() == frame.top() || p.y() == frame.bottom()) && across) ||
               ((p.x() == frame.left() || p.x() == frame.right()) && down);
    };
    // The pixel that the 2-pixel line covers whole at a point of the path: the one just inside.
    const auto pixelAt = [&](const QPointF& p) {
        const int x = static_cast<int>(p.x()) - (p.x() == frame.right() ? 1 : 0);
        const int y = static_cast<int>(p.y()) - (p.y() == frame.bottom() ? 1 : 0);
        return QPoint(x, y);
    };
    int dashes = 0, gaps = 0;
    for (const auto& [from, to] : LayoutCanvasGeometry::dashes(path.length())) {
        const QPointF mid = path.pointAtPercent(path.percentAtLength((from + to) / 2));
        if (onStraightPart(mid)) {
            ++dashes;
            EXPECT_EQ(image.pixelColor(pixelAt(mid)), blue) << mid.x() << "," << mid.y();
        }
        const QPointF gap = path.pointAtPercent(path.percentAtLength(from + 5.5));
        if (from + 7 < path.length() && onStraightPart(gap)) {
            ++gaps;
            EXPECT_FALSE(inked(pixelAt(gap).x(), pixelAt(gap).y())) << gap.x() << "," << gap.y();
        }
    }
    EXPECT_GE(dashes, 15);
    EXPECT_GE(gaps, 15);
    // Over the 52 straight pixels of the top and bottom edges, 4 of every 7 are covered: 28 to 31.
    for (const int y : {10, 39}) {
        double covered = 0;
        for (int x = 14; x < 66; ++x) covered += (255.0 - image.pixelColor(x, y).red()) / (255.0 - blue.red());
        EXPECT_GT(covered, 27.5) << y;
        EXPECT_LT(covered, 31.5) << y;
    }
    // Rounded: the outer corner pixels stay white, and ink reaches inside the corners' squares
    // where only an arc can draw; nothing is filled and nothing is drawn far off the frame.
    int arcInk = 0;
    for (const auto& [cx, cy, dx, dy] : std::vector<std::tuple<int, int, int, int>>{
             {10, 10, 1, 1}, {69, 10, -1, 1}, {10, 39, 1, -1}, {69, 39, -1, -1}}) {
        EXPECT_FALSE(inked(cx - dx, cy - dy)) << cx << "," << cy;
        EXPECT_FALSE(inked(cx, cy - dy)) << cx << "," << cy;
        EXPECT_FALSE(inked(cx - dx, cy)) << cx << "," << cy;
        for (int i = 1; i <= 2; ++i)
            for (int j = 1; j <= 2; ++j) arcInk += inked(cx + dx * i, cy + dy * j);
    }
    EXPECT_GT(arcInk, 0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const bool far = x < 8 || x > 71 || y < 8 || y > 41;
            const bool inside = x > 12 && x < 67 && y > 12 && y < 37;
            if (far || inside) EXPECT_FALSE(inked(x, y)) << x << "," << y;
        }
    // An empty box draws nothing.
    QImage blank(20, 20, QImage::Format_ARGB32);
    blank.fill(Qt::white);
    {
        QPainter painter(&blank);
        paintDashedRoundedFrame(painter, QRectF(5, 5, 0, 10), blue);
    }
    EXPECT_EQ(blank.pixel(5, 10), 0xFFFFFFFFu);
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

TEST_F(LayoutCanvasWidgetTest, WebPicturesComeInTheBackgroundWithinTheirLimits) {
    QImage green(8, 8, QImage::Format_ARGB32);
    green.fill(QColor(0, 200, 0));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    green.save(&buffer, "PNG");
    test::LocalHttpServer server;
    server.get("/green.png", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(png.toStdString(), "image/png");
    });
    server.get("/huge.png", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(png.toStdString() + std::string(6 * 1024 * 1024, char(0)), "image/png");
    });
    // A picture in the body of a failure is no picture.
    server.get("/missing.png", [&](const httplib::Request&, httplib::Response& res) {
        res.status = 404;
        res.set_content(png.toStdString(), "image/png");
    });
    server.start();
    Json elements = Json::array();
    for (const char* name : {"green.png", "huge.png", "missing.png"}) {
        elements.push_back({{"type", "image"}, {"child", {{"url", server.baseUrl() + name}, {"width", 40}, {"height", 40}}}});
    }
    const auto asked = [&](const std::string& path) {
        int n = 0;
        for (const auto& r : server.requests()) n += r.path == path;
        return n;
    };
    // Two canvases of the same pictures, both on screen.
    LayoutCanvasWidget w, other;
    for (LayoutCanvasWidget* c : {&w, &other}) {
        c->resize(628, 761);
        c->setElements({elements[0], elements[1], elements[2]});
        c->show();
    }
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    const QImage first = shot(w);
    // Until it comes, the grey symbol: no green.
    EXPECT_NE(first.pixel(19 + 20, 45 + 20), qRgb(0, 200, 0));
    PaintCounter counter;
    other.installEventFilter(&counter);
    EXPECT_TRUE(QTest::qWaitFor([&] { return shot(w).pixel(19 + 20, 45 + 20) == qRgb(0, 200, 0); }, 5000));
    // The other canvas is redrawn when it comes, without being asked to.
    EXPECT_TRUE(QTest::qWaitFor([&] { return counter.paints > 0; }, 2000));
    EXPECT_EQ(shot(other).pixel(19 + 20, 45 + 20), qRgb(0, 200, 0));
    // Above 5 MB, or a failure: never drawn, the grey symbol stays.
    QTest::qWait(1500);
    for (int i = 0; i < 3; ++i) {
        for (LayoutCanvasWidget* c : {&w, &other}) {
            const QImage image = shot(*c);
            EXPECT_NE(image.pixel(19 + 20, 85 + 20), qRgb(0, 200, 0));
            int grey = 0;
            for (int y = 125; y < 165; ++y)
                for (int x = 19; x < 59; ++x) {
                    EXPECT_NE(image.pixel(x, y), qRgb(0, 200, 0));
                    grey += image.pixel(x, y) == 0xFFBDBDBDu;
                }
            EXPECT_GT(grey, 20);
        }
    }
    // Each address was fetched once for both canvases and all their paints, failures too.
    EXPECT_EQ(asked("/green.png"), 1);
    EXPECT_EQ(asked("/huge.png"), 1);
    EXPECT_EQ(asked("/missing.png"), 1);
    // A canvas made later takes the picture kept for the run.
    LayoutCanvasWidget later;
    later.resize(628, 761);
    later.setElements({elements[0]});
    EXPECT_EQ(shot(later).pixel(19 + 20, 45 + 20), qRgb(0, 200, 0));
    EXPECT_EQ(asked("/green.png"), 1);
    server.stop();
}

// A canvas in a real company folder: file pictures come from where the open folder keeps them.
class LayoutCanvasFolderTest : public test::FolderTest {
protected:
    void SetUp() override {
        test::FolderTest::SetUp();
        test::ensureWidgetApplication();
    }

    static void writePicture(const std::filesystem::path& file, const QColor& color) {
        std::filesystem::create_directories(file.parent_path());
        QImage image(8, 8, QImage::Format_ARGB32);
        image.fill(color);
        ASSERT_TRUE(image.save(QString::fromStdString(file.string()), "PNG")) << file;
    }
};

TEST_F(LayoutCanvasFolderTest, FilePicturesComeFromTheOpenFolder) {
    const QColor green(0, 200, 0), blue(0, 0, 220), red(220, 0, 0), violet(150, 0, 150);
    const std::filesystem::path attach = FileTools::getDbDataAttachDir("acme");
    writePicture(attach / "green.png", green);
    writePicture(attach / "logo.png", blue);
    writePicture(FileTools::getDbDataPicturesDir("acme") / "ART" / "item.png", violet);
    const test::TempDir outside;
    writePicture(outside.path() / "red.png", red);
    setSetting("STANDARD_LAYOUT_LOGO_FILE_PATH", DynValue(std::string("logo.png")), true);

    Json layout = Json::array();
    const auto image = [](const std::string& path) {
        return Json{{"type", "image"}, {"child", {{"path", path}, {"width", 40}, {"height", 40}}}};
    };
    layout.push_back(image((attach / "green.png").string()));
    layout.push_back(image((outside.path() / "red.png").string()));
    layout.push_back(Json{{"type", "image"}, {"isLogo", true}, {"child", {{"path", ""}, {"width", 40}, {"height", 40}}}});
    layout.push_back(image((FileTools::getDbDataPicturesDir("acme") / "ART" / "item.png").string()));
    layout.push_back(image("images/your_logo.jpg"));
    // As the designer opens it: the logo setting's name goes into the logo picture.
    LayoutDesignerState state;
    state.setUp(layout.dump(), layoutDesignerLogoPath());

    LayoutCanvasWidget w;
    w.resize(628, 761);
    w.setElements(state.elementsAsJson());
    const QImage page = shot(w);
    ASSERT_EQ(w.page().body.size(), 5u);
    const auto centre = [&](size_t i) {
        const CanvasBox& b = w.page().body[i];
        return page.pixelColor(static_cast<int>(b.x + b.width / 2), static_cast<int>(b.y + b.height / 2));
    };
    EXPECT_EQ(centre(0), green);
    // Outside the folder's own folders: the grey symbol, never the file.
    EXPECT_NE(centre(1), red);
    int grey = 0;
    for (int y = 85; y < 125; ++y)
        for (int x = 19; x < 59; ++x) {
            EXPECT_NE(page.pixelColor(x, y), red);
            grey += page.pixel(x, y) == 0xFFBDBDBDu;
        }
    EXPECT_GT(grey, 20);
    EXPECT_EQ(centre(2), blue);
    EXPECT_EQ(centre(3), violet);
    // The program's own picture: colours that are neither the sheet's white nor the symbol's grey.
    const CanvasBox& asset = w.page().body[4];
    int drawn = 0;
    for (int y = static_cast<int>(asset.y); y < static_cast<int>(asset.bottom()); ++y)
        for (int x = static_cast<int>(asset.x); x < static_cast<int>(asset.right()); ++x)
            drawn += page.pixel(x, y) != 0xFFFFFFFFu && page.pixel(x, y) != 0xFFBDBDBDu;
    EXPECT_GT(drawn, 50);
}

}  // namespace
}  // namespace neska
