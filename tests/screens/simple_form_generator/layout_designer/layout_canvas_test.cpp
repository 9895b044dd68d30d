/*
 * Turns small pieces of layout JSON, and the built-in invoice layouts, into canvas boxes and
 * checks their positions, sizes, colours and links back to the JSON. Single elements go through
 * build() at the origin, while whole pages go through buildPage(), which adds margins and scales.
 * Both take their text heights from one fixed measurer, so expected numbers can be worked out by
 * hand without real fonts. Boxes point at the JSON nodes they were made from, so the JSON has to
 * outlive a box whose element is compared or looked up. The last tests cover edge dashes and which
 * picture paths and addresses are accepted.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <optional>
#include <utility>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "logic/layout/invoice_templates/classic_code_description_qty_price_amount.h"
#include "logic/layout/invoice_templates/classic_description_amount.h"
#include "logic/layout/invoice_templates/classic_description_qty_price_amount.h"
#include "logic/layout/invoice_templates/invoice_with_address_background_image.h"
#include "logic/layout/invoice_templates/invoice_with_address_on_blue_background.h"
#include "logic/layout/invoice_templates/template_receipt.h"
#include "logic/layout/layout_template.h"
#include "screens/simple_form_generator/layout_designer/layout_canvas.h"

namespace neska {
namespace {

// Half the font size per character, 1.2 times it per line: enough to tell wrapped from single lines.
class FixedMeasurer : public CanvasTextMeasurer {
public:
    // Splits the text at each newline and counts the wrapped lines of every piece. An empty piece
    // still counts as one line, so "" is one line high and a trailing newline adds another. Length
    // is counted in bytes, so the expected heights only fit ASCII text.
    double textHeight(const std::string& text, double fontSize, bool, double width) const override {
        double lines = 0;
        size_t start = 0;
        while (true) {
            const size_t end = text.find('\n', start);
            const double chars = static_cast<double>((end == std::string::npos ? text.size() : end) - start);
            // Whole characters per line: at font size 12 a character is 6 wide, so 100 pixels hold
            // 16, not 16.67. A width of zero or below, or one narrower than a character, gives 0
            // here, and the next line then counts one line instead of dividing by zero.
            const double perLine = width > 0 ? std::floor(width / (fontSize * 0.5)) : 0;
            lines += perLine > 0 ? std::max(1.0, std::ceil(chars / perLine)) : 1;
            // The last piece has no newline after it, so the exit comes after its lines are
            // counted; leaving earlier would lose them.
            if (end == std::string::npos) break;
            start = end + 1;
        }
        return lines * fontSize * 1.2;
    }
};

// Shared by all tests here; it keeps no state, so their order does not matter.
const FixedMeasurer kMeasurer;

// Builds one element at the origin in a square room, so x and y in the expectations are plain
// offsets. Scales default to 1, which lets layout units and pixels be read as the same number. The
// box refers to nodes inside el, so el must stay alive while those pointers are compared.
CanvasBox build(const Json& el, double room, double scaleX = 1, double scaleY = 1) {
    return LayoutCanvasGeometry::buildElement(el, 0, 0, room, room, scaleX, scaleY, kMeasurer);
}

// Shows how a row shares its room among its children. In the second case two children of 300 meet
// a room of 401: the first keeps 300 and the last shrinks to 100, so the slots add up to 400, one
// less than the room. In the third, ten children of one pixel keep their pixel although the room
// is only 5, so a row may run past its room.
TEST(LayoutCanvasGeometry, RowSlots) {
    struct Case {
        const char* name;
        Json children;
        double room;
        std::vector<double> slots;
    };
    const std::vector<Case> cases = {
        {"unsized children get a pixel", Json::parse(R"([{"type":"text"},{"type":"text"}])"), 300, {1, 1}},
        {"the last child gives", Json::parse(R"([{"type":"text","width":300},{"type":"text","width":300}])"), 401,
         {300, 100}},
        {"no child can give", Json::parse(R"([{"type":"text","width":1},{"type":"text","width":1},
            {"type":"text","width":1},{"type":"text","width":1},{"type":"text","width":1},{"type":"text","width":1},
            {"type":"text","width":1},{"type":"text","width":1},{"type":"text","width":1},{"type":"text","width":1}])"),
         5, std::vector<double>(10, 1.0)},
    };
    for (const auto& c : cases) {
        Json row = {{"type", "row"}, {"children", c.children}};
        const CanvasBox box = build(row, c.room);
        // Stops the test on a wrong count, because the loop below indexes both lists by the same
        // number.
        ASSERT_EQ(box.children.size(), c.slots.size()) << c.name;
        for (size_t i = 0; i < c.slots.size(); ++i) EXPECT_DOUBLE_EQ(box.children[i].width, c.slots[i]) << c.name << " " << i;
        // Compares addresses, not contents: the box must point at the very node in the row, since
        // that is how a box is matched to its element later.
        EXPECT_EQ(box.children[0].element, &row["children"][0]) << c.name;
    }
}

// Separates the room a side takes from the line it draws. Two white sides of 1 leave 98 of 100 for
// the content and no line, while a side with an empty or blank colour loses its width too.
TEST(LayoutCanvasGeometry, BordersOfText) {
    // White sides take room without being drawn; blank colours are no side at all.
    const Json white = Json::parse(R"({"type":"text","width":100,"height":20,
        "borders":{"left":{"color":"#ffffff","width":1},"right":{"color":"#FFFFFF","width":1}}})");
    const CanvasBox w = build(white, 510);
    EXPECT_DOUBLE_EQ(w.width, 100);
    EXPECT_DOUBLE_EQ(w.children.at(0).width, 98);
    for (const auto& l : w.lines) EXPECT_FALSE(l.has_value());

    const Json blank = Json::parse(R"({"type":"text","width":100,"height":20,
        "borders":{"left":{"color":"","width":3},"top":{"color":"   ","width":3},"bottom":{"color":"#cecece","width":2}}})");
    const CanvasBox b = build(blank, 510);
    EXPECT_DOUBLE_EQ(b.children.at(0).width, 100);
    // Only the bottom side counts: 20 less its 2 leaves 18. The blank top side of 3 takes nothing
    // off.
    EXPECT_DOUBLE_EQ(b.children.at(0).height, 18);
    EXPECT_FALSE(b.lines[0].has_value());
    EXPECT_FALSE(b.lines[1].has_value());
    // Index 3 is the bottom side. The check comes first because the colour on the next line is
    // read through the optional.
    ASSERT_TRUE(b.lines[3].has_value());
    EXPECT_EQ(b.lines[3]->color, 0xFFCECECEu);
}

// Six digits get an opaque alpha of FF, eight digits bring their own. A JSON number is read by its
// decimal digits as if they were hex text, so 255 becomes 0x255 with no alpha added. Null, blank
// and unreadable values fall back to opaque black.
TEST(LayoutCanvasGeometry, ParseColor) {
    const std::vector<std::pair<Json, uint32_t>> cases = {
        {"#015B99", 0xFF015B99u}, {"015B99", 0xFF015B99u}, {"0xFF015B99", 0xFF015B99u},
        {"FF015B99", 0xFF015B99u}, {"#80015B99", 0x80015B99u}, {255, 0x00000255u},
        {nullptr, 0xFF000000u}, {"  ", 0xFF000000u}, {"#zz", 0xFF000000u},
    };
    for (const auto& [value, argb] : cases) EXPECT_EQ(LayoutCanvasGeometry::parseColor(value), argb) << value.dump();
}

TEST(LayoutCanvasGeometry, ElementCases) {
    // A column with one image follows the picture's own placement; with two children it starts at the top.
    Json one = Json::parse(R"({"type":"column","height":100,"width":100,
        "children":[{"type":"image","child":{"path":"logo.png","width":40,"height":40,"verticalAlign":"bottom"}}]})");
    // The picture is 40 high in a column of 100, so bottom alignment puts it at 100 - 40 = 60.
    EXPECT_DOUBLE_EQ(build(one, 510).children.at(0).y, 60);
    Json two = one;
    two["children"].push_back(two["children"][0]);
    EXPECT_DOUBLE_EQ(build(two, 510).children.at(0).y, 0);

    // With both a url and a path the url wins: it is trimmed, and the box's path stays empty so
    // that only one source is left.
    const Json both = Json::parse(R"({"type":"image","child":{"url":" https://example.com/a.png ","path":"logo.png","width":10,"height":10}})");
    const CanvasBox pic = build(both, 510).children.at(0);
    EXPECT_EQ(pic.url, "https://example.com/a.png");
    EXPECT_EQ(pic.path, "");

    // An image without a child takes no width, whatever size it gives itself, and cannot be
    // selected.
    const Json noChild = Json::parse(R"({"type":"image","width":50,"height":50})");
    EXPECT_FALSE(build(noChild, 510).selectable);
    EXPECT_DOUBLE_EQ(build(noChild, 510).width, 0);

    // An empty space without a width fills the room. Its white is kept as a real background,
    // unlike the white sides of a text, which are not drawn.
    const Json space = Json::parse(R"({"type":"emptySpace","height":10,"color":"#FFFFFF"})");
    const CanvasBox s = build(space, 510);
    EXPECT_TRUE(s.selectable);
    EXPECT_EQ(s.element, &space);
    EXPECT_EQ(s.background, 0xFFFFFFFFu);
    EXPECT_DOUBLE_EQ(s.width, 510);

    // A missing type and an unknown type end the same way: a box comes back, but it cannot be
    // selected.
    for (const char* text : {R"({"text":"x"})", R"({"type":"barcode","width":20})"}) {
        const Json unknown = Json::parse(text);
        EXPECT_FALSE(build(unknown, 510).selectable) << text;
    }
}

// Pastes the pieces together as text before parsing. Extra comes straight after the rows, so it
// must begin with a comma, as in ,"autoHeights":true.
Json grid(const char* columnWidths, const char* rows, const char* extra = "") {
    return Json::parse(std::string(R"({"type":"datagrid","columnWidths":)") + columnWidths + R"(,"rows":)" + rows + extra + "}");
}

// Widths are added as whole numbers: a string holding a number counts, and a fraction is dropped
// before adding, so "100" and 50.9 give 150. The limit is inclusive, 510 passes and 511 does not,
// and only a total above it adds the "max" part to the message. A negative total passes, however
// low.
TEST(LayoutCanvasGeometry, ColumnWidthCheck) {
    constexpr long long kMaxWidth = std::numeric_limits<long long>::max();
    constexpr long long kMinWidth = std::numeric_limits<long long>::min();
    const std::vector<std::tuple<const char*, long long, std::string>> cases = {
        {"[280,65,65,40,60]", 510, "Total width: 510"},
        {"[300,300]", 600, "Total width: 600 (max: 510)"},
        {R"(["100",50.9])", 150, "Total width: 150"},
        {"[]", 0, "Total width: 0"},
        {"[509,1]", 510, "Total width: 510"},
        {"[510,1]", 511, "Total width: 511 (max: 510)"},
        // Beyond what a whole number holds: the most it holds, and the sum stops there too.
        {"[1e300]", kMaxWidth, "Total width: 9223372036854775807 (max: 510)"},
        {"[1e300,1e300]", kMaxWidth, "Total width: 9223372036854775807 (max: 510)"},
        {"[18446744073709551615]", kMaxWidth, "Total width: 9223372036854775807 (max: 510)"},
        {"[-1e300,-1e300]", kMinWidth, "Total width: -9223372036854775808"},
    };
    for (const auto& [widths, total, message] : cases) {
        const Json w = Json::parse(widths);
        EXPECT_EQ(LayoutCanvasGeometry::totalColumnWidth(w), total) << widths;
        EXPECT_EQ(LayoutCanvasGeometry::columnWidthMessage(w), message) << widths;
        // The verdict must follow from the same total as the message; if the two were worked out
        // differently, a grid could be refused without the text saying why.
        EXPECT_EQ(LayoutCanvasGeometry::isColumnWidthValid(w), total <= 510) << widths;
    }
    // 510 is the most a grid may have: drawn alone, without the message.
    for (const char* widths : {"[280,65,65,40,60]", "[509,1]"}) {
        const CanvasBox fits = build(grid(widths, R"([{"columns":[{"text":"a"}]}])"), 510);
        EXPECT_NE(fits.element, nullptr) << widths;
        for (const auto& child : fits.children) EXPECT_NE(child.kind, CanvasBox::Kind::message) << widths;
    }
    // A column of 1e300 is drawn cut to the room, with its message.
    const CanvasBox huge = build(grid("[1e300]", R"([{"columns":[{"text":"a"}]}])"), 510);
    // Two children are the one row and the message. The count is asserted first because both are
    // read by index.
    ASSERT_EQ(huge.children.size(), 2u);
    EXPECT_DOUBLE_EQ(huge.children[0].width, 510);
    EXPECT_EQ(huge.children[1].kind, CanvasBox::Kind::message);
    // Too wide: still drawn, cut to the room, with the red message under it.
    const Json wide = grid("[300,300]", R"([{"columns":[{"text":"a"},{"text":"b"}]}])");
    const CanvasBox box = build(wide, 510);
    ASSERT_EQ(box.children.size(), 2u);
    EXPECT_DOUBLE_EQ(box.children[0].width, 510);
    EXPECT_EQ(box.children[1].kind, CanvasBox::Kind::message);
    EXPECT_EQ(box.children[1].text, "Total width: 600 (max: 510)");
    EXPECT_EQ(box.children[1].textColor, 0xFFE53935u);
    // The message hangs 4 pixels below the last row, so it moves down with the rows' height.
    EXPECT_DOUBLE_EQ(box.children[1].y, box.children[0].bottom() + 4);
}

// Follows the column position through a row of cells. A span of 3 is 100 + 50 + 30 = 180 wide, and
// with grid lines it starts at 1 and is 178 wide. A span of 0 takes its own column's width but
// does not move on, so the next cell lands on the same x. Once the columns are used up, further
// cells get no box: after a span of 5 from the second column, "c" is gone.
TEST(LayoutCanvasGeometry, GridCells) {
    const char* lines = R"(,"borders":{"left":{"color":"#000000","width":1},"right":{"color":"#000000","width":1}})";
    // Spans: one cell over three columns, 2 pixels narrower with grid lines; span 0 keeps the position.
    struct Case {
        const char* name;
        Json grid;
        std::vector<std::pair<double, double>> cells;  // x, width
    };
    const std::vector<Case> cases = {
        {"colspan 3", grid("[100,50,30]", R"([{"columns":[{"text":"a","colspan":3}]}])"), {{0, 180}}},
        {"colspan 3 with lines", grid("[100,50,30]", R"([{"columns":[{"text":"a","colspan":3}]}])", lines), {{1, 178}}},
        {"colspan 0", grid("[100,50,30]", R"([{"columns":[{"text":"a","colspan":0},{"text":"b"},{"text":"c"}]}])"),
         {{0, 100}, {0, 100}, {100, 50}}},
        {"null entry and extra cells", grid("[100,50]", R"([{"columns":[null,{"text":"b"},{"text":"c"}]}])"),
         {{0, 100}, {100, 50}}},
        // A hand-written span never reaches outside the columns: below 0 it counts as 0, beyond
        // the row as the rest of it, a fraction as its whole part.
        {"colspan -3", grid("[100,50,30]", R"([{"columns":[{"text":"a","colspan":-3},{"text":"b"},{"text":"c"}]}])"),
         {{0, 100}, {0, 100}, {100, 50}}},
        {"colspan 1e12", grid("[100,50,30]", R"([{"columns":[{"text":"a","colspan":1e12},{"text":"b"}]}])"), {{0, 180}}},
        {"colspan 5 from the second column",
         grid("[100,50,30]", R"([{"columns":[{"text":"a"},{"text":"b","colspan":5},{"text":"c"}]}])"), {{0, 100}, {100, 80}}},
        {"colspan 2.7", grid("[100,50,30]", R"([{"columns":[{"text":"a","colspan":2.7},{"text":"b"}]}])"),
         {{0, 150}, {150, 30}}},
    };
    for (const auto& c : cases) {
        // Measured heights walk the cells by the same rule.
        for (const bool autoHeights : {false, true}) {
            // Works on a copy, so the shared case stays as written for the other pass.
            Json g = c.grid;
            g["autoHeights"] = autoHeights;
            const CanvasBox box = build(g, 510);
            const CanvasBox& row = box.children.at(0);
            ASSERT_EQ(row.children.size(), c.cells.size()) << c.name;
            for (size_t i = 0; i < c.cells.size(); ++i) {
                EXPECT_DOUBLE_EQ(row.children[i].x, c.cells[i].first) << c.name << " " << i;
                EXPECT_DOUBLE_EQ(row.children[i].width, c.cells[i].second) << c.name << " " << i;
            }
        }
    }
    // A null entry keeps its column, so "b" stays in the second one, but its box cannot be
    // selected.
    const Json nullCell = grid("[100,50]", R"([{"columns":[null,{"text":"b"}]}])");
    EXPECT_FALSE(build(nullCell, 510).children.at(0).children.at(0).selectable);
}

// Covers fixed rows, bars set on a row, and rows whose height is measured from their text.
TEST(LayoutCanvasGeometry, GridRowsAndHeights) {
    // Three rows without heights: 20 each, times scaleY.
    const Json three = grid("[100]", R"([{"columns":[{"text":"a"}]},{"columns":[{"text":"b"}]},{"columns":[{"text":"c"}]}])");
    EXPECT_DOUBLE_EQ(build(three, 510, 1, 1.5).height, 90);

    // Row bars: the bottom one grey, the white one drawn too; cells without own lines take the row's.
    const Json barred = grid("[100]", R"([{"borders":{"bottom":{"color":"#cecece","width":1},"top":{"color":"#ffffff"}},
        "columns":[{"text":"a"}]}])");
    // The bars belong to the row and are painted after its cells, so a cell's background cannot
    // hide them. A white bar on a row is a line, though a white side of a text is not, and it
    // needs no width to count.
    const CanvasBox row = build(barred, 510).children.at(0);
    EXPECT_TRUE(row.linesOverChildren);
    ASSERT_TRUE(row.lines[3] && row.lines[1]);
    EXPECT_EQ(row.lines[3]->color, 0xFFCECECEu);
    EXPECT_EQ(row.lines[1]->color, 0xFFFFFFFFu);
    const CanvasBox& cell = row.children.at(0);
    // The cell takes over the grey bottom bar but not the white top one.
    ASSERT_TRUE(cell.lines[3].has_value());
    EXPECT_FALSE(cell.lines[1].has_value());

    // Measured: a cell over three columns wraps in their width, the next cell in its own column
    // (the fourth, 100 pixels), not in the second column its place in the list would give.
    const Json measured = grid("[40,40,40,100]",
        R"([{"columns":[{"type":"text","text":"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa","colspan":3},
                        {"type":"text","text":"bbbbbbbbbbbbbbbbbbbb"}]}])",
        R"(,"autoHeights":true)");
    const std::vector<double> widths = {40, 40, 40, 100};
    // 6 pixels a character: 30 in 120 pixels and 20 in 100 pixels both take two lines of 14.4
    // pixels; in one column of 40 they would take five and four.
    const auto heights = LayoutCanvasGeometry::measuredRowHeights(measured, widths, 1, 1, kMeasurer);
    ASSERT_EQ(heights.size(), 1u);
    EXPECT_NEAR(heights[0], 28.8, 1e-9);
    const CanvasBox m = build(measured, 510);
    EXPECT_NEAR(m.height, 28.8, 1e-9);
    const CanvasBox& measuredRow = m.children.at(0);
    ASSERT_EQ(measuredRow.children.size(), 2u);
    EXPECT_DOUBLE_EQ(measuredRow.children[1].x, 120);
    EXPECT_DOUBLE_EQ(measuredRow.children[1].width, 100);
    EXPECT_NEAR(measuredRow.children[1].height, 28.8, 1e-9);
    // The row has grown to hold every line, so the text is not shortened with an ellipsis.
    EXPECT_FALSE(measuredRow.children.at(0).children.at(0).elide);
}

TEST(LayoutCanvasGeometry, ImageCellSizes) {
    // The cell's own size is pixels already: not scaled again; a given size is in layout units.
    const Json g = grid("[100]", R"([{"columns":[{"type":"image","path":"logo.png"}]}])");
    // The three steps down are row, cell and the picture inside the cell. The scales differ on
    // purpose, 1.2 across and 1 down, to show which one each size uses.
    const CanvasBox pic = build(g, 510, 1.2, 1).children.at(0).children.at(0).children.at(0);
    EXPECT_DOUBLE_EQ(pic.width, 120);  // column 100 at scale 1.2
    EXPECT_DOUBLE_EQ(pic.height, 20);
    EXPECT_EQ(pic.symbolColor, 0xFFE0E0E0u);
    const Json sized = grid("[100]", R"([{"columns":[{"type":"image","child":{"path":"logo.png","width":50,"height":10}}]}])");
    const CanvasBox s = build(sized, 510, 1.2, 1).children.at(0).children.at(0).children.at(0);
    EXPECT_DOUBLE_EQ(s.width, 60);
    // The height follows the horizontal scale, 10 * 1.2 = 12, although the vertical scale is 1, so
    // a sized picture keeps its proportions.
    EXPECT_DOUBLE_EQ(s.height, 12);
    const Json blank = grid("[100]", R"([{"columns":[{"type":"image","path":"  "}]}])");
    // A blank path leaves the cell in place but puts no picture box in it.
    EXPECT_TRUE(build(blank, 510).children.at(0).children.at(0).children.empty());
}

// A new built-in layout has to be added here to be covered by the page test below.
std::vector<std::unique_ptr<InvoiceTemplate>> builtInLayouts() {
    std::vector<std::unique_ptr<InvoiceTemplate>> out;
    out.push_back(std::make_unique<TemplateClassicCodeDescriptionQtyPriceAmount>());
    out.push_back(std::make_unique<TemplateClassicDescriptionAmount>());
    out.push_back(std::make_unique<TemplateClassicDescriptionQtyPriceAmount>());
    out.push_back(std::make_unique<TemplateInvoiceWithAddressBackgroundImage>());
    out.push_back(std::make_unique<TemplateInvoiceWithAddressOnBlueBackground>());
    out.push_back(std::make_unique<TemplateReceipt>());
    return out;
}

// The canvas is the page width less 80, and its scale is taken against 548: a page of 700 gives
// 620, a scale of 620 / 548 and a content column of 510 times that. Vertically 90 is taken off and
// the rest measured against 671.5, so a page of 628 by 761.5 has scale 1 both ways, which the
// tests below rely on.
TEST(LayoutCanvasPage, ScaleAndPlacement) {
    const std::vector<std::tuple<double, double, double, double, double>> cases = {
        {628, 885.48, 548, 1.0, 510},
        {700, 987, 620, 620.0 / 548, 620.0 / 548 * 510},
    };
    for (const auto& [w, h, canvas, scaleX, content] : cases) {
        const CanvasPage page = LayoutCanvasGeometry::buildPage({}, w, h, kMeasurer);
        EXPECT_DOUBLE_EQ(page.canvasWidth, canvas);
        EXPECT_DOUBLE_EQ(page.scaleX, scaleX);
        EXPECT_DOUBLE_EQ(page.contentWidth, content);
        EXPECT_DOUBLE_EQ(page.scaleY, (h - 90) / 671.5);
    }
    // Footer elements only: nothing from the top, everything ending 45 pixels above the bottom.
    const std::vector<Json> footer = {Json::parse(R"({"type":"text","text":"a","height":20,"pageFooter":true})"),
                                      Json::parse(R"({"type":"text","text":"b","height":30,"pageFooter":true})")};
    const CanvasPage page = LayoutCanvasGeometry::buildPage(footer, 628, 761.5, kMeasurer);
    EXPECT_TRUE(page.body.empty());
    ASSERT_EQ(page.footer.size(), 2u);
    // The footer is stacked upwards from the bottom margin but keeps its order: 20 and 30 high,
    // the first starts at 666.5 and the second ends at 716.5.
    EXPECT_DOUBLE_EQ(page.footer[1].bottom(), 761.5 - 45);
    EXPECT_DOUBLE_EQ(page.footer[0].y, 761.5 - 45 - 50);
    // At scale 1 the content of 510 is centred in the canvas of 548, leaving 19 on the left.
    EXPECT_DOUBLE_EQ(page.footer[0].x, 19);
}

// The page keeps pointers into this list, so the list must not grow or change while the page is in
// use.
TEST(LayoutCanvasPage, TapsAndOutlineFindTheInnermostElement) {
    std::vector<Json> elements = {Json::parse(R"({"type":"row","children":[
        {"type":"text","text":"left","width":100,"height":20},{"type":"text","text":"right","width":100,"height":20}]})"),
        grid("[100,100]", R"([{"columns":[{"text":"a"},{"text":"b"}]},{"columns":[{"text":"c"}]}])")};
    const CanvasPage page = LayoutCanvasGeometry::buildPage(elements, 628, 761.5, kMeasurer);
    const Json& row = elements[0];
    EXPECT_EQ(page.elementAt(19 + 5, 50), &row["children"][0]);
    // Past both children the tap still lies inside the row, which spans the content width, so the
    // row itself is found.
    EXPECT_EQ(page.elementAt(19 + 400, 50), &row);
    // The grid starts at 45 + 20; its second row holds one cell of 100 pixels.
    const Json& g = elements[1];
    EXPECT_EQ(page.elementAt(19 + 150, 65 + 5), &g["rows"][0]["columns"][1]);
    // The second row starts at 85 and its only cell ends 100 pixels in, so a tap at 150 falls
    // through to the row.
    EXPECT_EQ(page.elementAt(19 + 150, 65 + 25), &g["rows"][1]);
    EXPECT_EQ(page.boxOf(&g["rows"][1]["columns"][0]), (CanvasRect{19, 85, 100, 20}));
    // The row is as wide as both columns, 200, even though only one of them has a cell.
    EXPECT_EQ(page.boxOf(&g["rows"][1]), (CanvasRect{19, 85, 200, 20}));
    EXPECT_FALSE(page.boxOf(nullptr).has_value());
}

TEST(LayoutCanvasPage, BuiltInLayoutsFitTheirPage) {
    for (const auto& layout : builtInLayouts()) {
        // The parsed data has to live as long as the page, because boxOf() below looks boxes up by
        // the addresses of its nodes.
        const auto parsed = InvoiceCanvasBuilder::parseInvoiceTemplateWithVariables(std::string(layout->templateText()));
        ASSERT_FALSE(parsed.invoiceData.empty()) << layout->name;
        // A width of 628 gives a horizontal scale of 1, so the content column runs from 19 to 529
        // in the checks below.
        const CanvasPage page = LayoutCanvasGeometry::buildPage(parsed.invoiceData, 628, 628 * 1.41, kMeasurer);
        // Every top-level element is drawn within the content column and can be found again.
        for (const auto* list : {&page.body, &page.footer}) {
            for (const auto& box : *list) {
                // The small slack absorbs rounding in sums of fractional widths.
                EXPECT_GE(box.x, 19 - 1e-9) << layout->name;
                EXPECT_LE(box.right(), 19 + 510 + 1e-9) << layout->name;
                if (box.selectable) EXPECT_TRUE(page.boxOf(box.element).has_value()) << layout->name;
            }
        }
    }
}

}  // namespace
}  // namespace neska

namespace neska {
namespace {

// Dashes of 4 with gaps of 3, the last one cut at the edge's end: on a length of 10 the second
// would run from 7 to 11 and stops at 10. A length of 15 ends in a dash of a single pixel, and a
// length of 0 has none.
TEST(LayoutCanvasGeometry, DashesOfAnEdge) {
    using Dashes = std::vector<std::pair<double, double>>;
    EXPECT_EQ(LayoutCanvasGeometry::dashes(10), (Dashes{{0, 4}, {7, 10}}));
    EXPECT_EQ(LayoutCanvasGeometry::dashes(0), Dashes{});
    EXPECT_EQ(LayoutCanvasGeometry::dashes(15), (Dashes{{0, 4}, {7, 11}, {14, 15}}));
}

// Relative paths are looked up under the assets folder, absolute ones must lie in the attachment
// or picture folder or be the logo file itself. A path that climbs with ".." is refused even where
// it would end in an allowed folder, as "../attach/a.png" would. The bare logo name stands for the
// logo file, but "images/logo.png" does not.
TEST(LayoutCanvasPictures, OnlyKnownFoldersAndWebAddresses) {
    // None of these files is created, so a returned path does not promise that a picture exists
    // there.
    const std::filesystem::path root = std::filesystem::temp_directory_path() / "canvas_pictures";
    const CanvasPictureFolders folders{root / "attach", root / "pictures", root / "docs" / "logo.png", root / "assets",
                                       "logo.png"};
    const std::vector<std::pair<std::string, std::optional<std::filesystem::path>>> files = {
        {"images/your_logo.jpg", root / "assets" / "images" / "your_logo.jpg"},
        {"../attach/a.png", std::nullopt},
        {(root / "attach" / "a.png").string(), root / "attach" / "a.png"},
        {(root / "pictures" / "items" / "b.png").string(), root / "pictures" / "items" / "b.png"},
        {(root / "docs" / "logo.png").string(), root / "docs" / "logo.png"},
        {" logo.png ", root / "docs" / "logo.png"},
        {"images/logo.png", root / "assets" / "images" / "logo.png"},
        {(root / "docs" / "other.png").string(), std::nullopt},
        {(root / "attach" / ".." / "secret.png").string(), std::nullopt},
        {"/etc/passwd", std::nullopt},
        {"  ", std::nullopt},
        {"..", std::nullopt},
    };
    for (const auto& [path, expected] : files) EXPECT_EQ(canvasPictureFile(path, folders), expected) << path;
    // Only http and https count, in upper or lower case and with spaces around them, and something
    // must follow the "//".
    const std::vector<std::pair<std::string, bool>> urls = {
        {"https://example.com/a.png", true}, {" HTTP://example.com/a.png", true}, {"file:///etc/passwd", false},
        {"ftp://example.com/a.png", false}, {"https://", false}, {"", false},
    };
    for (const auto& [url, ok] : urls) EXPECT_EQ(isCanvasPictureUrl(url), ok) << url;
}

}  // namespace
}  // namespace neska
