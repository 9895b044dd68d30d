#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace neska {

using Json = nlohmann::ordered_json;

// Lays texts out for the canvas: the window side answers with its fonts, the tests with a fixed rule.
class CanvasTextMeasurer {
public:
    virtual ~CanvasTextMeasurer() = default;
    // The height of the text wrapped at width pixels.
    virtual double textHeight(const std::string& text, double fontSize, bool bold, double width) const = 0;
};

// One drawn side of a box; width in screen pixels.
struct CanvasLine {
    uint32_t color = 0;
    double width = 0;
};

enum class CanvasHAlign { left, center, right };
enum class CanvasVAlign { top, center, bottom };

// A box of the page in screen pixels, relative to the page's top-left corner.
struct CanvasBox {
    enum class Kind { plain, text, image, message };

    Kind kind = Kind::plain;
    double x = 0, y = 0, width = 0, height = 0;
    // The element map this box stands for; taps and the outline find it by identity.
    const Json* element = nullptr;
    bool selectable = false;
    std::optional<uint32_t> background;
    // left, top, right, bottom; drawn inside the box when set.
    std::array<std::optional<CanvasLine>, 4> lines;
    // Row bars are drawn over the children, not as the box's own lines.
    bool linesOverChildren = false;

    // Text and message: drawn in the content rectangle (the box less its padding).
    std::string text;
    double fontSize = 12;
    bool bold = false;
    bool italic = false;
    uint32_t textColor = 0xFF000000;
    CanvasHAlign hAlign = CanvasHAlign::left;
    CanvasVAlign vAlign = CanvasVAlign::top;
    bool elide = false;
    double padLeft = 0, padTop = 0, padRight = 0, padBottom = 0;

    // Image: the source (a web address wins over a name) and where it may be drawn.
    std::string url;
    std::string path;
    double imageAlignX = 0, imageAlignY = 0;  // -1 start .. +1 end
    uint32_t symbolColor = 0xFFBDBDBD;
    double symbolSize = 24;

    std::vector<CanvasBox> children;

    double right() const { return x + width; }
    double bottom() const { return y + height; }
};

struct CanvasRect {
    double x = 0, y = 0, width = 0, height = 0;
    bool operator==(const CanvasRect&) const = default;
};

// The page of a layout: white sheet, body from the top, footer at the bottom.
struct CanvasPage {
    double canvasWidth = 0;
    double canvasHeight = 0;
    double scaleX = 1;
    double scaleY = 1;
    double contentWidth = 0;
    std::vector<CanvasBox> body;
    std::vector<CanvasBox> footer;

    // The innermost selectable element under the point, or none.
    const Json* elementAt(double x, double y) const;
    // The box of the element (by identity), or none when it is not drawn.
    std::optional<CanvasRect> boxOf(const Json* element) const;
};

// The drawing half of the layout text's builder: element maps to boxes of measured geometry.
class LayoutCanvasGeometry {
public:
    // Width and height given to the canvas; the page is 80 pixels narrower.
    static CanvasPage buildPage(const std::vector<Json>& elements, double width, double height,
                                const CanvasTextMeasurer& measurer);

    // One element in a room of maxWidth pixels at (x, y); availableWidth as the builders pass it on.
    static CanvasBox buildElement(const Json& element, double x, double y, double maxWidth, double availableWidth,
                                  double scaleX, double scaleY, const CanvasTextMeasurer& measurer);

    static uint32_t parseColor(const Json& value);
    static double asDouble(const Json& value);
    static long long asInt(const Json& value);
    static double fontSize(const Json& value);
    // Left plus right width of the present sides (white ones too).
    static double lrBorder(const Json& borders);
    static double tbBorder(const Json& borders);
    static std::vector<double> fitWidthsToAvailable(std::vector<double> widths, double available);

    static long long totalColumnWidth(const Json& columnWidths);
    static bool isColumnWidthValid(const Json& columnWidths);
    static std::string columnWidthMessage(const Json& columnWidths);

    // The dashes of an edge of that length: 4 pixels drawn every 7, the last one cut at the end.
    static std::vector<std::pair<double, double>> dashes(double length);

    // Row heights in pixels of a grid with measured heights.
    static std::vector<double> measuredRowHeights(const Json& grid, const std::vector<double>& scaledWidths,
                                                  double scaleX, double scaleY, const CanvasTextMeasurer& measurer);
};

// Where the canvas may take a picture from. A full path is read from disk only when it lies under
// the folder's attachment or picture folders or is the logo setting's file; the logo setting's own
// text (what the designer writes into logo pictures, normally a name in the attachment folder)
// stands for that file; any other name is one of the program's own images. None: the grey symbol.
struct CanvasPictureFolders {
    std::filesystem::path attachments;
    std::filesystem::path pictures;
    std::filesystem::path logoFile;
    std::filesystem::path assets;
    std::string logoName;
};
std::optional<std::filesystem::path> canvasPictureFile(const std::string& path, const CanvasPictureFolders& folders);
// Only web addresses of http or https are fetched.
bool isCanvasPictureUrl(const std::string& url);

}  // namespace neska
