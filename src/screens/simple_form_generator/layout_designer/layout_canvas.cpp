/*
 * Turns the JSON elements of a layout into a tree of boxes with absolute pixel positions, ready to
 * be painted and searched. buildPage works out the two scales and passes the elements to
 * Builder::element, which picks a builder by type; rows, columns and grids build their children in
 * turn and hold them in their own box. The boxes keep pointers into the JSON, and elementAt and
 * boxOf work with those pointers, so the elements must outlive the page and must not move. The
 * lenient readers of colours, numbers and widths are shared by all builders; the last functions
 * decide which file a picture name leads to.
 */
#include "screens/simple_form_generator/layout_designer/layout_canvas.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>
#include <utility>

#include "base/services/log_service.h"
#include "base/tools/string_tools.h"
#include "logic/invoice/pdf/layout_depth.h"
#include "logic/layout/layout_template.h"

namespace neska {

namespace {

// The readers below return references, so an absent member needs a null that outlives the call; a
// local one would dangle.
const Json kCanvasNull;
const Json kCanvasEmptyMap = Json::object();

// Gives null both for a map without the key and for a value that is no map, so lookups can be
// chained without checks in between. The result refers into map, which therefore must not be a
// temporary.
const Json& member(const Json& map, const char* key) {
    if (!map.is_object()) return kCanvasNull;
    auto it = map.find(key);
    return it == map.end() ? kCanvasNull : *it;
}

// A member of the wrong kind counts as absent: "borders": 5 reads as null, so callers need a
// single test.
const Json& mapMember(const Json& map, const char* key) {
    const Json& v = member(map, key);
    return v.is_object() ? v : kCanvasNull;
}

const Json& listMember(const Json& map, const char* key) {
    const Json& v = member(map, key);
    return v.is_array() ? v : kCanvasNull;
}

// Values other than text come out in their JSON form, 12 as "12" and true as "true"; null gives an
// empty text, not "null".
std::string textOf(const Json& value) {
    if (value.is_null()) return {};
    if (value.is_string()) return value.get<std::string>();
    return value.dump();
}

std::string trimmed(const Json& value) { return StringTools::trim(textOf(value)); }

std::string lower(std::string s) {
    // The cast to unsigned char is needed because std::tolower is undefined for negative values,
    // which non-ASCII bytes have where char is signed.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Backslash and "n" in the layout text stand for a line break.
std::string withLineBreaks(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            out += '\n';
            // Skips the "n" as well, so the four characters a, \, n, b come out as three. A
            // backslash before another character or at the end stays as it is.
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The whole trimmed text has to be a number: "12.5" and "+12.5" give 12.5, while "12.5 mm" gives
// none. from_chars ignores the locale, so the decimal point is "." everywhere.
std::optional<double> parseReal(const std::string& text) {
    const std::string t = StringTools::trim(text);
    if (t.empty()) return std::nullopt;
    double v = 0;
    const char* begin = t.data();
    // from_chars does not accept a leading plus sign, so it is stepped over.
    if (*begin == '+') ++begin;
    auto [end, ec] = std::from_chars(begin, t.data() + t.size(), v);
    if (ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
    return v;
}

// "50" gives 50, but "50.5" stops at the point and gives none, as does a number beyond the range
// of long long.
std::optional<long long> parseInteger(const std::string& text) {
    const std::string t = StringTools::trim(text);
    if (t.empty()) return std::nullopt;
    long long v = 0;
    const char* begin = t.data();
    if (*begin == '+') ++begin;
    auto [end, ec] = std::from_chars(begin, t.data() + t.size(), v);
    if (ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
    return v;
}

// How many columns a cell covers from pos: its whole "colspan" (1 when absent), never below 0
// nor beyond the row, so that a hand-written number cannot reach outside the column widths.
int spanOf(const Json& cell, int pos, int columns) {
    const Json& colspan = member(cell, "colspan");
    // A colspan written as text does not count; the cell then covers one column.
    if (!colspan.is_number()) return 1;
    const double span = std::trunc(colspan.get<double>());
    const int rest = std::max(columns - pos, 0);
    // The negated comparison also catches NaN, which must not reach the cast to int below.
    if (!(span > 0)) return 0;
    // Compared as double, so a huge number is replaced by rest before any cast. With 4 columns,
    // pos 3 and colspan 5, rest is 1 and so is the result.
    return span >= rest ? rest : static_cast<int>(span);
}

// A border side that counts: a map with a colour that is not blank.
std::optional<CanvasLine> presentSide(const Json& borders, const char* side) {
    const Json& s = mapMember(borders, side);
    if (s.is_null()) return std::nullopt;
    const Json& color = member(s, "color");
    // The colour decides whether a side exists: a width without a colour gives no side, a colour
    // without a width gives one of 1 pixel. Widths are used as they stand and are not scaled.
    if (trimmed(color).empty()) return std::nullopt;
    const Json& width = member(s, "width");
    return CanvasLine{LayoutCanvasGeometry::parseColor(color),
                      width.is_null() ? 1.0 : LayoutCanvasGeometry::asDouble(width)};
}

// The order is also the index order of a box's lines: gridCell relies on lines[0] being the left
// side and lines[1] the top.
constexpr const char* kSides[4] = {"left", "top", "right", "bottom"};

// The drawn lines: white sides and sides of no width take room but are not drawn.
std::array<std::optional<CanvasLine>, 4> drawnLines(const Json& borders) {
    std::array<std::optional<CanvasLine>, 4> out;
    for (int i = 0; i < 4; ++i) {
        auto side = presentSide(borders, kSides[i]);
        if (side && side->color != 0xFFFFFFFFu && side->width > 0) out[i] = side;
    }
    return out;
}

bool anyLine(const std::array<std::optional<CanvasLine>, 4>& lines) {
    return std::any_of(lines.begin(), lines.end(), [](const auto& l) { return l.has_value(); });
}

// Asks presentSide and not drawnLines, so a white side still pushes the content inwards by its
// width.
double sideWidth(const Json& borders, const char* side) {
    auto s = presentSide(borders, side);
    return s ? s->width : 0.0;
}

struct Padding {
    double left = 0, top = 0, right = 0, bottom = 0;
    bool any() const { return left != 0 || top != 0 || right != 0 || bottom != 0; }
};

// One factor serves all four sides. A side that is missing or unreadable is 0.
Padding scaledPadding(const Json& padding, double factor) {
    Padding p;
    if (!padding.is_object()) return p;
    p.left = LayoutCanvasGeometry::asDouble(member(padding, "left")) * factor;
    p.top = LayoutCanvasGeometry::asDouble(member(padding, "top")) * factor;
    p.right = LayoutCanvasGeometry::asDouble(member(padding, "right")) * factor;
    p.bottom = LayoutCanvasGeometry::asDouble(member(padding, "bottom")) * factor;
    return p;
}

// The fallback is in layout units like the stored size and is scaled with it: a missing height
// with fallback 20 and factor 1.5 gives 30. A size that is present but unreadable gives 0, not the
// fallback.
double sizeOf(const Json& element, const char* key, double fallback, double factor) {
    const Json& v = member(element, key);
    if (v.is_null()) return fallback * factor;
    return LayoutCanvasGeometry::asDouble(v) * factor;
}

// Case does not matter. An unknown or missing word means left here and top in verticalAlign.
CanvasHAlign textAlign(const Json& value) {
    const std::string a = lower(textOf(value));
    if (a == "center") return CanvasHAlign::center;
    if (a == "right") return CanvasHAlign::right;
    return CanvasHAlign::left;
}

CanvasVAlign verticalAlign(const Json& value) {
    const std::string a = lower(textOf(value));
    if (a == "bottom") return CanvasVAlign::bottom;
    if (a == "center") return CanvasVAlign::center;
    return CanvasVAlign::top;
}

// Gives -1 for left, 0 for the centre and 1 for right; unknown words mean the centre, unlike text,
// which goes left. gridCell works out a picture's offset from this number.
double imageAlignX(const std::string& h) {
    const std::string a = lower(h);
    return a == "left" ? -1 : a == "right" ? 1 : 0;
}

double imageAlignY(const std::string& v) {
    const std::string a = lower(v);
    return a == "top" ? -1 : a == "bottom" ? 1 : 0;
}

// style may be null: the readers then give size 12, not bold, black, left and top. Bold needs the
// JSON value true; the text "true" does not count.
void setTextStyle(CanvasBox& box, const Json& style, double scaleX) {
    box.fontSize = LayoutCanvasGeometry::fontSize(member(style, "size")) * scaleX;
    box.bold = member(style, "bold") == true;
    const Json& color = member(style, "color");
    box.textColor = color.is_null() ? 0xFF000000u : LayoutCanvasGeometry::parseColor(color);
    box.hAlign = textAlign(member(style, "textAlign"));
    box.vAlign = verticalAlign(member(style, "verticalAlign"));
}

// Positions are absolute, not relative to the parent, so moving a box has to move its whole
// subtree.
void shift(CanvasBox& box, double dx, double dy) {
    box.x += dx;
    box.y += dy;
    for (auto& c : box.children) shift(c, dx, dy);
}

// The room an element gets: at most maxWidth wide, or exactly a slot's size in a row.
struct Room {
    double maxWidth = 0;
    std::optional<double> width;
    std::optional<double> height;
    // A set width overrules the wanted one. The upper bound is raised to at least 0 because
    // std::clamp is undefined when it lies below the lower bound: a maxWidth of -5 gives 0.
    double fitWidth(double wanted) const { return width ? *width : std::clamp(wanted, 0.0, std::max(maxWidth, 0.0)); }
    double fitHeight(double wanted) const { return height ? *height : std::max(wanted, 0.0); }
};

// Lays out elements at two fixed scales. In its methods x and y are canvas pixels, sizes read from
// the JSON are layout units until scaled, room limits the box being built, and avail is handed
// down unchanged through rows and columns. The measurer is held by reference and must outlive the
// builder.
struct Builder {
    double scaleX;
    double scaleY;
    const CanvasTextMeasurer& measurer;

    CanvasBox element(const Json& el, double x, double y, const Room& room, double avail) const;
    CanvasBox text(const Json& el, double x, double y, const Room& room, double avail) const;
    CanvasBox image(const Json& el, double x, double y, const Room& room) const;
    CanvasBox emptySpace(const Json& el, double x, double y, const Room& room, double avail) const;
    CanvasBox row(const Json& el, double x, double y, const Room& room, double avail) const;
    CanvasBox column(const Json& el, double x, double y, const Room& room, double avail) const;
    CanvasBox grid(const Json& el, double x, double y, const Room& room, double avail) const;
    CanvasBox gridRow(bool autoHeights, const std::vector<double>& widths, bool gridLines, const Json& row, double x,
                      double y, double height) const;
    CanvasBox gridCell(bool autoHeights, const Json* cell, int firstColumn, int span, bool gridLines,
                       const Json& rowBorders, double x, double y, double height, double width, int columns) const;
};

CanvasBox emptyBox(double x, double y) {
    CanvasBox b;
    b.x = x;
    b.y = y;
    return b;
}

CanvasBox Builder::element(const Json& el, double x, double y, const Room& room, double avail) const {
    const std::string type = textOf(member(el, "type"));
    if (type == "text") return text(el, x, y, room, avail);
    if (type == "image") return image(el, x, y, room);
    if (type == "emptySpace") return emptySpace(el, x, y, room, avail);
    if (type == "datagrid") return grid(el, x, y, room, avail);
    if (type == "row") return row(el, x, y, room, avail);
    if (type == "column") return column(el, x, y, room, avail);
    // An unknown type gives a box without an element: it keeps the size of its slot in a row, but
    // is not marked selectable.
    CanvasBox b = emptyBox(x, y);
    if (room.width) b.width = *room.width;
    if (room.height) b.height = *room.height;
    return b;
}

// Makes two boxes for one element: the outer one has the size, background and border lines and is
// marked selectable, the inner one has the text. An outer box 100 wide with left and right borders
// of 1 gets an inner box 98 wide that starts at x + 1.
CanvasBox Builder::text(const Json& el, double x, double y, const Room& room, double avail) const {
    const Json& borders = mapMember(el, "borders");
    CanvasBox outer;
    outer.x = x;
    outer.y = y;
    outer.width = room.fitWidth(sizeOf(el, "width", avail, scaleX));
    outer.height = room.fitHeight(sizeOf(el, "height", 20, scaleY));
    outer.element = &el;
    outer.selectable = true;
    if (!member(el, "color").is_null()) outer.background = LayoutCanvasGeometry::parseColor(member(el, "color"));
    outer.lines = drawnLines(borders);

    CanvasBox inner;
    inner.kind = CanvasBox::Kind::text;
    inner.x = x + sideWidth(borders, "left");
    inner.y = y + sideWidth(borders, "top");
    inner.width = std::max(outer.width - LayoutCanvasGeometry::lrBorder(borders), 0.0);
    inner.height = std::max(outer.height - LayoutCanvasGeometry::tbBorder(borders), 0.0);
    inner.text = withLineBreaks(textOf(member(el, "text")));
    setTextStyle(inner, mapMember(el, "textStyle"), scaleX);
    // The padding goes to the inner box as four margins and is not taken off its size; the top and
    // bottom ones follow scaleX too.
    const Padding p = scaledPadding(mapMember(el, "padding"), scaleX);
    inner.padLeft = p.left;
    inner.padTop = p.top;
    inner.padRight = p.right;
    inner.padBottom = p.bottom;
    inner.element = &el;
    outer.children.push_back(std::move(inner));
    return outer;
}

CanvasBox Builder::image(const Json& el, double x, double y, const Room& room) const {
    const Json& child = mapMember(el, "child");
    if (child.is_null()) return emptyBox(x, y);
    // The element's borders replace the picture's as a whole; sides are not mixed from the two
    // maps.
    const Json& borders = mapMember(el, "borders").is_null() ? mapMember(child, "borders") : mapMember(el, "borders");
    // The element's own alignment comes before the picture's, and "center" applies when neither
    // has one.
    auto pick = [&](const char* key) {
        const Json& own = member(el, key);
        const Json& v = own.is_null() ? member(child, key) : own;
        return v.is_null() ? std::string("center") : textOf(v);
    };
    constexpr double kNoSize = 24;  // the symbol's room when the picture gives no size
    CanvasBox outer;
    outer.x = x;
    outer.y = y;
    outer.width = room.fitWidth(member(child, "width").is_null() ? kNoSize : LayoutCanvasGeometry::asDouble(member(child, "width")) * scaleX);
    // The height follows scaleX like the width, which keeps the proportions: 40 by 20 at scaleX
    // 1.5 asks for 60 by 30. The default of 24 is in pixels and is not scaled.
    outer.height = room.fitHeight(member(child, "height").is_null() ? kNoSize : LayoutCanvasGeometry::asDouble(member(child, "height")) * scaleX);
    outer.element = &el;
    outer.selectable = true;
    if (!member(el, "color").is_null()) outer.background = LayoutCanvasGeometry::parseColor(member(el, "color"));
    outer.lines = drawnLines(borders);

    const Padding p = scaledPadding(mapMember(child, "padding"), scaleX);
    CanvasBox pic;
    pic.kind = CanvasBox::Kind::image;
    pic.x = x + sideWidth(borders, "left") + p.left;
    pic.y = y + sideWidth(borders, "top") + p.top;
    // Borders and padding come off on both sides; a frame thicker than the box leaves 0, not a
    // negative size.
    pic.width = std::max(outer.width - LayoutCanvasGeometry::lrBorder(borders) - p.left - p.right, 0.0);
    pic.height = std::max(outer.height - LayoutCanvasGeometry::tbBorder(borders) - p.top - p.bottom, 0.0);
    const std::string url = trimmed(member(child, "url"));
    // A url wins over a path, which is filled in only when there is no url.
    if (!url.empty()) {
        pic.url = url;
    } else {
        pic.path = trimmed(member(child, "path"));
    }
    pic.imageAlignX = imageAlignX(pick("horizontalAlign"));
    pic.imageAlignY = imageAlignY(pick("verticalAlign"));
    pic.element = &el;
    outer.children.push_back(std::move(pic));
    return outer;
}

CanvasBox Builder::emptySpace(const Json& el, double x, double y, const Room& room, double avail) const {
    CanvasBox b;
    b.x = x;
    b.y = y;
    b.width = room.fitWidth(sizeOf(el, "width", avail, scaleX));
    // A missing height is 0, so the space then pushes nothing down, unless a row's slot sets its
    // height.
    b.height = room.fitHeight(sizeOf(el, "height", 0, scaleY));
    b.element = &el;
    b.selectable = true;
    if (!member(el, "color").is_null()) b.background = LayoutCanvasGeometry::parseColor(member(el, "color"));
    return b;
}

CanvasBox Builder::row(const Json& el, double x, double y, const Room& room, double avail) const {
    const Json& children = listMember(el, "children");
    const Json& borders = mapMember(el, "borders");
    const size_t n = children.is_array() ? children.size() : 0;
    std::vector<double> wanted;
    double rowHeight = 0;
    for (size_t i = 0; i < n; ++i) {
        // Sizes are read from the children's maps before any child is built, because the slots and
        // the row's height must be known first. A child without a width asks for 0.
        wanted.push_back(sizeOf(children[i], "width", 0, scaleX));
        rowHeight = std::max(rowHeight, sizeOf(children[i], "height", 0, scaleY));
    }
    // One pixel is taken off for each gap between neighbours: three children in 500 leave 498.
    const double roomWidth = std::max(avail - (n > 0 ? static_cast<double>(n - 1) : 0.0), 0.0);
    const std::vector<double> fitted = LayoutCanvasGeometry::fitWidthsToAvailable(wanted, roomWidth);
    const double h = LayoutCanvasGeometry::lrBorder(borders);

    CanvasBox box;
    box.x = x;
    box.y = y;
    // A row takes all the width it is offered, whatever its children ask for.
    box.width = room.fitWidth(room.maxWidth);
    box.height = room.fitHeight(rowHeight);
    box.element = &el;
    box.selectable = true;
    if (!member(el, "color").is_null()) box.background = LayoutCanvasGeometry::parseColor(member(el, "color"));
    box.lines = drawnLines(borders);
    double cx = x + sideWidth(borders, "left");
    const double cy = y + sideWidth(borders, "top");
    const double innerHeight = std::max(box.height - LayoutCanvasGeometry::tbBorder(borders), 0.0);
    for (size_t i = 0; i < n; ++i) {
        const Json& child = children[i];
        // The child's own borders come off its fitted width, and the row's borders are shared out
        // equally: with 3 children and row borders of 3 in all, each slot loses 1 more. Inside the
        // loop n is at least 1, so it can be a divisor.
        const double slot = std::max(fitted[i] - LayoutCanvasGeometry::lrBorder(mapMember(child, "borders")), 1.0) -
                            h / static_cast<double>(n);
        // Width and height are both set, so a child fills its slot whatever size it names itself.
        Room slotRoom{slot, slot, innerHeight};
        box.children.push_back(element(child, cx, cy, slotRoom, avail));
        cx += slot;
    }
    return box;
}

CanvasBox Builder::column(const Json& el, double x, double y, const Room& room, double avail) const {
    const Json& children = listMember(el, "children");
    const Json& borders = mapMember(el, "borders");
    const size_t n = children.is_array() ? children.size() : 0;
    const double ownHeight = sizeOf(el, "height", 0, scaleY);
    const double ownWidth = sizeOf(el, "width", 0, scaleX);
    std::string va = trimmed(member(el, "verticalAlign"));
    // A column without an alignment borrows that of its single child and, failing that, of the
    // picture inside the child. With several children it stays at the top.
    if (va.empty() && n == 1) {
        va = trimmed(member(children[0], "verticalAlign"));
        if (va.empty()) va = trimmed(member(mapMember(children[0], "child"), "verticalAlign"));
    }
    double contentHeight = 0, contentWidth = 0;
    for (size_t i = 0; i < n; ++i) {
        contentHeight += sizeOf(children[i], "height", 0, scaleY);
        contentWidth = std::max(contentWidth, sizeOf(children[i], "width", 0, scaleX));
    }
    CanvasBox box;
    box.x = x;
    box.y = y;
    // The column's own size counts when it is above 0; otherwise the widest child and the sum of
    // the children's heights decide.
    box.width = room.fitWidth(ownWidth > 0 ? ownWidth : contentWidth);
    box.height = room.fitHeight(ownHeight > 0 ? ownHeight : contentHeight);
    box.element = &el;
    box.selectable = true;
    if (!member(el, "color").is_null()) box.background = LayoutCanvasGeometry::parseColor(member(el, "color"));
    box.lines = drawnLines(borders);
    const double innerX = x + sideWidth(borders, "left");
    const double innerWidth = std::max(box.width - LayoutCanvasGeometry::lrBorder(borders), 0.0);
    const double innerHeight = std::max(box.height - LayoutCanvasGeometry::tbBorder(borders), 0.0);
    // Children are stacked from 0 and moved into place afterwards, because the free room is known
    // only when their built heights have been added up. Their x is final from the start.
    double cy = 0;
    for (size_t i = 0; i < n; ++i) {
        box.children.push_back(element(children[i], innerX, cy, Room{innerWidth, std::nullopt, std::nullopt}, avail));
        cy += box.children.back().height;
    }
    const std::string a = lower(va);
    // With an inner height of 100 and 60 of content, the children move down by 20 for "center" and
    // 40 for "bottom". Content taller than the column leaves no free room and runs over the lower
    // edge.
    const double free = std::max(innerHeight - cy, 0.0);
    const double top = y + sideWidth(borders, "top") + (a == "center" ? free / 2 : a == "bottom" ? free : 0.0);
    for (auto& c : box.children) shift(c, 0, top);
    return box;
}

CanvasBox Builder::grid(const Json& el, double x, double y, const Room& room, double avail) const {
    const Json& rows = listMember(el, "rows");
    const Json& columnWidths = listMember(el, "columnWidths");
    if (!rows.is_array() || rows.empty() || !columnWidths.is_array() || columnWidths.empty()) return emptyBox(x, y);
    const Json& rowHeights = listMember(el, "rowHeights");
    const Json& autoFlag = member(el, "autoHeights");
    // autoHeights wins whenever it is set, even to false; autoCalculateHeights is read only in its
    // absence.
    const bool autoHeights = autoFlag.is_null() ? member(el, "autoCalculateHeights") == true : autoFlag == true;
    const Json& borders = mapMember(el, "borders");
    const auto gridLines = drawnLines(borders);
    const bool hasLines = anyLine(gridLines);

    std::vector<double> widths;
    double sum = 0;
    for (const auto& w : columnWidths) {
        // Widths are cut to whole layout units before scaling, so 50.9 counts as 50, just as in
        // totalColumnWidth.
        widths.push_back(static_cast<double>(LayoutCanvasGeometry::asInt(w)) * scaleX);
        sum += widths.back();
    }
    std::vector<double> heights;
    if (autoHeights) {
        // Must give one height for each row, because the loop over the rows below indexes heights
        // without a check.
        heights = LayoutCanvasGeometry::measuredRowHeights(el, widths, scaleX, scaleY, measurer);
    } else {
        for (size_t i = 0; i < rows.size(); ++i) {
            // The list may be shorter than the rows; a row beyond its end gets 20 layout units.
            const bool listed = rowHeights.is_array() && i < rowHeights.size();
            heights.push_back(static_cast<double>(listed ? LayoutCanvasGeometry::asInt(rowHeights[i]) : 20) * scaleY);
        }
    }

    CanvasBox box;
    box.x = x;
    box.y = y;
    box.width = room.fitWidth(std::min(sum, avail));
    box.element = &el;
    box.selectable = true;
    box.lines = gridLines;
    if (!member(el, "color").is_null()) box.background = LayoutCanvasGeometry::parseColor(member(el, "color"));
    double cy = y + sideWidth(borders, "top");
    const double cx = x + sideWidth(borders, "left");
    for (size_t i = 0; i < rows.size(); ++i) {
        box.children.push_back(gridRow(autoHeights, widths, hasLines, rows[i], cx, cy, heights[i]));
        cy += heights[i];
    }
    // The height comes from the rows just placed; cy - y already contains the top border.
    box.height = room.fitHeight(cy - y + sideWidth(borders, "bottom"));
    // Judged on the unscaled widths, so the answer does not change with the size of the canvas.
    if (LayoutCanvasGeometry::isColumnWidthValid(columnWidths)) return box;

    CanvasBox message;
    message.kind = CanvasBox::Kind::message;
    message.text = LayoutCanvasGeometry::columnWidthMessage(columnWidths);
    message.fontSize = 10;
    message.italic = true;
    message.textColor = 0xFFE53935u;
    message.x = x;
    message.y = box.bottom() + 4;
    message.width = room.fitWidth(room.maxWidth);
    message.height = measurer.textHeight(message.text, 10, false, message.width);
    // The holder spans the grid and the message, so its height pushes the next element below the
    // message. It has no element itself; the grid's box inside stays the selectable one. Its sizes
    // are read before the two boxes are moved into it.
    CanvasBox holder = emptyBox(x, y);
    holder.width = std::max(box.width, message.width);
    holder.height = message.bottom() - y;
    holder.children.push_back(std::move(box));
    holder.children.push_back(std::move(message));
    return holder;
}

CanvasBox Builder::gridRow(bool autoHeights, const std::vector<double>& widths, bool gridLines, const Json& row,
                           double x, double y, double height) const {
    const Json& cells = listMember(row, "columns");
    const Json& borders = mapMember(row, "borders");
    double total = 0;
    for (double w : widths) total += w;
    CanvasBox box;
    box.x = x;
    box.y = y;
    box.width = total;
    box.height = height;
    // A row that is no map still takes its height, but is not marked selectable.
    if (row.is_object()) {
        box.element = &row;
        box.selectable = true;
    }
    const Json& color = member(row, "color");
    if (!trimmed(color).empty()) box.background = LayoutCanvasGeometry::parseColor(color);
    // Row bars: white sides are drawn too.
    if (borders.is_object()) {
        for (int s = 0; s < 4; ++s) {
            const Json& side = mapMember(borders, kSides[s]);
            if (trimmed(member(side, "color")).empty()) continue;
            const double w = member(side, "width").is_null() ? 1.0 : LayoutCanvasGeometry::asDouble(member(side, "width"));
            if (w > 0) box.lines[s] = CanvasLine{LayoutCanvasGeometry::parseColor(member(side, "color")), w};
        }
        box.linesOverChildren = true;
    }
    const int columns = static_cast<int>(widths.size());
    size_t i = 0;
    int pos = 0;
    // i counts the cells of the list and pos the columns they fill; the two part at the first
    // colspan. With widths 100, 50 and 50 and a first cell of colspan 2, that cell is 150 wide and
    // the next one starts at x + 150. Cells past the last column are dropped.
    while (cells.is_array() && i < cells.size() && pos < columns) {
        double cx = x;
        for (int c = 0; c < pos; ++c) cx += widths[c];
        const Json& entry = cells[i];
        const Json* cell = entry.is_null() ? nullptr : &entry;
        const int span = spanOf(entry, pos, columns);
        double width = 0;
        for (int c = pos; c < pos + span && c < columns; ++c) width += widths[c];
        // A span of 0 gives the cell the width of the column it stands on. pos does not move then,
        // and the loop still ends because i does.
        if (width == 0 && pos < columns) width = widths[pos];
        box.children.push_back(gridCell(autoHeights, cell, pos, span, gridLines, borders, cx, y, height, width, columns));
        ++i;
        pos += span;
    }
    return box;
}

CanvasBox Builder::gridCell(bool autoHeights, const Json* cell, int firstColumn, int span, bool gridLines,
                            const Json& rowBorders, double x, double y, double height, double width,
                            int columns) const {
    // A null cell is read as an empty map, so it becomes a text cell without text and still takes
    // over the row's borders.
    const Json& map = cell ? *cell : kCanvasEmptyMap;
    const Json& own = mapMember(map, "borders");
    // A cell without a borders map takes the row's; an empty map of its own is enough to keep them
    // off.
    const Json& borders = own.is_null() && rowBorders.is_object() ? rowBorders : own;
    CanvasBox box;
    box.x = x;
    box.y = y;
    // When the grid has drawn lines, a cell that reaches the last column is 2 pixels narrower.
    // With 3 columns, one at column 1 with span 2 does so: 1 + 2 - 1 = 2.
    box.width = std::max(width - (gridLines && firstColumn + span - 1 >= columns - 1 ? 2.0 : 0.0), 0.0);
    box.height = height;
    if (cell && cell->is_object()) {
        box.element = cell;
        box.selectable = true;
    }
    if (!member(map, "color").is_null()) box.background = LayoutCanvasGeometry::parseColor(member(map, "color"));
    box.lines = drawnLines(borders);
    const std::string type = member(map, "type").is_null() ? "text" : textOf(member(map, "type"));
    const Padding p = scaledPadding(mapMember(map, "padding"), scaleX);
    // A white side takes no room here, because it is absent from box.lines; in a text element
    // outside a grid it does.
    const double cx = x + sideWidth(borders, "left") * (box.lines[0] ? 1 : 0) + p.left;
    const double cy = y + sideWidth(borders, "top") * (box.lines[1] ? 1 : 0) + p.top;
    const double cw = std::max(box.width - p.left - p.right, 0.0);
    const double ch = std::max(height - p.top - p.bottom, 0.0);
    if (type == "text") {
        CanvasBox t;
        t.kind = CanvasBox::Kind::text;
        t.x = cx;
        t.y = cy;
        t.width = cw;
        t.height = ch;
        t.text = withLineBreaks(textOf(member(map, "text")));
        const Json& style = mapMember(map, "textStyle");
        setTextStyle(t, style, scaleX);
        // Fixed heights do not follow the text, so it may have to be cut short; measured heights
        // are made to suit it.
        t.elide = !autoHeights;
        t.element = cell;
        box.children.push_back(std::move(t));
    } else if (type == "image") {
        const Json& child = mapMember(map, "child");
        // Looks on the cell first, then in its picture map. The stated return type keeps the
        // result a reference; a deduced one would copy the value.
        auto read = [&](const char* key) -> const Json& {
            const Json& v = member(map, key);
            return v.is_null() ? member(child, key) : v;
        };
        const std::string path = trimmed(read("path"));
        const std::string url = trimmed(read("url"));
        if (!path.empty() || !url.empty()) {
            // A size on the cell or its picture is in layout units; the cell's own size is pixels already.
            const double w = read("width").is_number() ? read("width").get<double>() * scaleX : cw;
            const double h = read("height").is_number() ? read("height").get<double>() * scaleX : ch;
            CanvasBox pic;
            pic.kind = CanvasBox::Kind::image;
            pic.width = w;
            pic.height = h;
            pic.imageAlignX = imageAlignX(read("horizontalAlign").is_null() ? "center" : textOf(read("horizontalAlign")));
            pic.imageAlignY = imageAlignY(read("verticalAlign").is_null() ? "center" : textOf(read("verticalAlign")));
            // Turns -1, 0 and 1 into none, half and all of the spare room: with cw 100 and w 40
            // the offset is 0, 30 or 60.
            pic.x = cx + (cw - w) * (pic.imageAlignX + 1) / 2;
            pic.y = cy + (ch - h) * (pic.imageAlignY + 1) / 2;
            if (!url.empty()) pic.url = url;
            else pic.path = path;
            pic.symbolColor = 0xFFE0E0E0u;
            pic.symbolSize = 16 * scaleX;
            pic.element = cell;
            box.children.push_back(std::move(pic));
        }
    }
    return box;
}

bool containsPoint(const CanvasBox& b, double x, double y) {
    // The right and bottom edges lie outside, so a point on the edge shared by two adjoining boxes
    // belongs to one of them.
    return x >= b.x && x < b.right() && y >= b.y && y < b.bottom();
}

const Json* innermost(const CanvasBox& b, double x, double y) {
    // Children are tried before the box itself, which yields the deepest hit, and last to first,
    // so the later one wins where they overlap. The parent's bounds are not tested beforehand, so
    // a child reaching beyond them is still found.
    for (auto it = b.children.rbegin(); it != b.children.rend(); ++it) {
        if (const Json* hit = innermost(*it, x, y)) return hit;
    }
    return b.selectable && containsPoint(b, x, y) ? b.element : nullptr;
}

const CanvasBox* findBox(const CanvasBox& b, const Json* element) {
    // Compares addresses, not contents: two equal cells are told apart, and a copy of an element
    // is not found.
    if (b.selectable && b.element == element) return &b;
    for (const auto& c : b.children) {
        if (const CanvasBox* f = findBox(c, element)) return f;
    }
    return nullptr;
}

}  // namespace

const Json* CanvasPage::elementAt(double x, double y) const {
    // The footer is searched first, so it wins where body content runs into it.
    for (const auto* list : {&footer, &body}) {
        for (auto it = list->rbegin(); it != list->rend(); ++it) {
            if (const Json* hit = innermost(*it, x, y)) return hit;
        }
    }
    return nullptr;
}

std::optional<CanvasRect> CanvasPage::boxOf(const Json* element) const {
    if (!element) return std::nullopt;
    for (const auto* list : {&body, &footer}) {
        for (const auto& b : *list) {
            if (const CanvasBox* f = findBox(b, element)) return CanvasRect{f->x, f->y, f->width, f->height};
        }
    }
    return std::nullopt;
}

CanvasPage LayoutCanvasGeometry::buildPage(const std::vector<Json>& elements, double width, double height,
                                           const CanvasTextMeasurer& measurer) {
    CanvasPage page;
    page.canvasWidth = width - 80;
    page.canvasHeight = height;
    // A width of 628 leaves a canvas of 548 and gives scaleX 1, a content width of 510 and a left
    // margin of 19.
    page.scaleX = (width - 80) / 548;
    page.scaleY = (height - 90) / 671.5;
    // A page narrower than one pixel still lays its content out in one pixel.
    page.contentWidth = std::max(1.0, std::min(page.scaleX * 510, page.canvasWidth));
    const Builder builder{page.scaleX, page.scaleY, measurer};
    const double left = (page.canvasWidth - page.contentWidth) / 2;
    // The body starts 45 pixels down. The footer starts at 0, because its place depends on a total
    // height not known until the loop ends.
    double bodyY = 45, footerY = 0;
    for (const auto& el : elements) {
        // Deeper than a page shows: left out, not walked (the builders recurse).
        if (jsonNestedDeeperThan(el, kMaxLayoutDepth)) {
            LogService::warning("The layout canvas leaves an element out: " + layoutTooDeepText());
            continue;
        }
        const bool isFooter = member(el, "pageFooter") == true;
        // A reference, so adding the box's height below advances the list this element belongs to
        // and leaves the other alone.
        double& y = isFooter ? footerY : bodyY;
        CanvasBox box = builder.element(el, left, y, Room{page.contentWidth, std::nullopt, std::nullopt}, page.canvasWidth);
        y += box.height;
        (isFooter ? page.footer : page.body).push_back(std::move(box));
    }
    // Puts the footer's lower end 45 pixels above the bottom of the canvas: at a height of 761.5
    // with 60 of footer, its boxes move down by 656.5.
    const double footerTop = page.canvasHeight - 45 - footerY;
    for (auto& b : page.footer) shift(b, 0, footerTop);
    return page;
}

CanvasBox LayoutCanvasGeometry::buildElement(const Json& element, double x, double y, double maxWidth,
                                             double availableWidth, double scaleX, double scaleY,
                                             const CanvasTextMeasurer& measurer) {
    // Uses the same builder as buildPage, so equal scales and widths give equal boxes. The page's
    // margins and the placing of footers do not apply here.
    return Builder{scaleX, scaleY, measurer}.element(element, x, y, Room{maxWidth, std::nullopt, std::nullopt}, availableWidth);
}

uint32_t LayoutCanvasGeometry::parseColor(const Json& value) {
    constexpr uint32_t kBlack = 0xFF000000u;
    if (value.is_null()) return kBlack;
    // A JSON number is read by its written digits, so 123456 becomes the colour 0xFF123456.
    std::string t = trimmed(value);
    if (t.empty()) return kBlack;
    // Brings the spellings to one form with a "0x" prefix: "#E53935" and "E53935" become the
    // opaque 0xFFE53935, while "80E53935" keeps its own alpha of 80.
    if (t[0] == '#') t = "0xFF" + t.substr(1);
    else if (StringTools::startsWith(t, "0x") || StringTools::startsWith(t, "0X")) {
    } else if (t.size() == 6) t = "0xFF" + t;
    else t = "0x" + t;
    // Taken after the last change to t, because the view points into it. By now t begins with two
    // prefix characters on every branch.
    const std::string_view digits = std::string_view(t).substr(2);
    unsigned long long v = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v, 16);
    // One stray character turns the whole colour black; a value read in part is not used.
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size()) return kBlack;
    return static_cast<uint32_t>(v & 0xFFFFFFFFull);
}

// Has an answer for any value: text that is no number, booleans, lists and maps count as 0. The
// code for sizes, padding and borders relies on this and does no checks of its own.
double LayoutCanvasGeometry::asDouble(const Json& value) {
    if (value.is_number()) return value.get<double>();
    if (value.is_string()) return parseReal(value.get<std::string>()).value_or(0.0);
    return 0;
}

long long LayoutCanvasGeometry::asInt(const Json& value) {
    constexpr long long kMax = std::numeric_limits<long long>::max();
    constexpr long long kMin = std::numeric_limits<long long>::min();
    // Tested first because is_number_integer is also true for unsigned values, and those above the
    // signed maximum need the cap.
    if (value.is_number_unsigned()) {
        const auto u = value.get<unsigned long long>();
        return u > static_cast<unsigned long long>(kMax) ? kMax : static_cast<long long>(u);
    }
    if (value.is_number_integer()) return value.get<long long>();
    if (value.is_number()) {
        // Beyond the range the conversion is undefined: the nearest end of it instead (2^63 is exact).
        const double v = std::trunc(value.get<double>());
        if (std::isnan(v)) return 0;
        if (v >= 9223372036854775808.0) return kMax;
        if (v < -9223372036854775808.0) return kMin;
        return static_cast<long long>(v);
    }
    // Text has to be a whole number: "50.5" gives 0, whereas the number 50.5 gives 50.
    if (value.is_string()) return parseInteger(value.get<std::string>()).value_or(0);
    return 0;
}

// Falls back to 12 where asDouble would give 0, so an unreadable size does not shrink the text to
// nothing.
double LayoutCanvasGeometry::fontSize(const Json& value) {
    if (value.is_number()) return value.get<double>();
    if (value.is_string()) return parseReal(value.get<std::string>()).value_or(12.0);
    return 12;
}

double LayoutCanvasGeometry::lrBorder(const Json& borders) {
    return sideWidth(borders, "left") + sideWidth(borders, "right");
}

double LayoutCanvasGeometry::tbBorder(const Json& borders) {
    return sideWidth(borders, "top") + sideWidth(borders, "bottom");
}

// Narrows from the right; widths that already fit are returned as they are and not stretched. For
// {300, 300, 50} in 400 the excess is 250: the last gives 49, the middle one 201, and the result
// is {300, 99, 1}.
std::vector<double> LayoutCanvasGeometry::fitWidthsToAvailable(std::vector<double> widths, double available) {
    if (widths.empty()) return widths;
    auto sum = [&] {
        double s = 0;
        for (double w : widths) s += w;
        return s;
    };
    if (sum() <= available + 0.01) return widths;
    double excess = sum() - available;
    for (auto it = widths.rbegin(); it != widths.rend() && excess > 0; ++it) {
        // No width is reduced below 1, so the result can still exceed a very small room: five
        // widths of 10 in a room of 3 end with a sum of 5.
        const double give = std::max(*it - 1, 0.0);
        if (give == 0) continue;
        const double take = std::min(give, excess);
        *it -= take;
        excess -= take;
    }
    const double s = sum();
    if (s > available + 0.01) widths.back() = std::max(widths.back() - (s - available), 1.0);
    return widths;
}

long long LayoutCanvasGeometry::totalColumnWidth(const Json& columnWidths) {
    long long total = 0;
    if (!columnWidths.is_array()) return 0;
    for (const auto& w : columnWidths) {
        // The sum stops at the ends of the range rather than overflow.
        if (__builtin_add_overflow(total, asInt(w), &total))
            total = asInt(w) > 0 ? std::numeric_limits<long long>::max() : std::numeric_limits<long long>::min();
    }
    return total;
}

// 510 itself is still allowed. The number must stay in step with the one in columnWidthMessage and
// the content width in buildPage.
bool LayoutCanvasGeometry::isColumnWidthValid(const Json& columnWidths) { return totalColumnWidth(columnWidths) <= 510; }

std::string LayoutCanvasGeometry::columnWidthMessage(const Json& columnWidths) {
    const long long total = totalColumnWidth(columnWidths);
    return "Total width: " + std::to_string(total) + (total > 510 ? " (max: 510)" : "");
}

std::vector<std::pair<double, double>> LayoutCanvasGeometry::dashes(double length) {
    std::vector<std::pair<double, double>> out;
    // A dash of 4 and a gap of 3 repeat every 7, and the last dash is cut at the end: a length of
    // 16 gives 0 to 4, 7 to 11 and 14 to 16. A length of 0 or less gives none.
    for (double d = 0; d < length; d += 7) out.emplace_back(d, d + std::min(4.0, length - d));
    return out;
}

namespace {

// Whether path, with links and ".." resolved, lies inside dir.
bool isInsideFolder(const std::filesystem::path& path, const std::filesystem::path& dir) {
    if (dir.empty()) return false;
    std::error_code ec;
    // weakly_canonical also accepts a path whose last parts do not exist, so a positive answer
    // does not mean that the file is there. A path that cannot be resolved counts as outside.
    const auto p = std::filesystem::weakly_canonical(path, ec);
    if (ec) return false;
    const auto d = std::filesystem::weakly_canonical(dir, ec);
    if (ec) return false;
    // Compares whole path components, not characters, so /data/pics2 is not taken to lie inside
    // /data/pics.
    auto pi = p.begin();
    for (auto di = d.begin(); di != d.end(); ++di, ++pi) {
        if (di->empty()) continue;
        if (pi == p.end() || *pi != *di) return false;
    }
    // Something must remain after the folder's own components: a folder does not lie inside
    // itself.
    return pi != p.end();
}

}  // namespace

std::optional<std::filesystem::path> canvasPictureFile(const std::string& path, const CanvasPictureFolders& folders) {
    const std::string name = StringTools::trim(path);
    if (name.empty()) return std::nullopt;
    // Compared before anything else, so the logo's name leads to the logo file even when an image
    // of the same name exists among the assets.
    if (!folders.logoFile.empty() && name == StringTools::trim(folders.logoName)) return folders.logoFile;
    const std::filesystem::path p(name);
    if (p.is_relative()) {
        // A name of the program's own images, which stays inside them.
        const std::filesystem::path asset = folders.assets / p;
        // The joined path is checked, not the bare name, so ".." in a name is resolved from the
        // assets folder before it is judged.
        if (folders.assets.empty() || !isInsideFolder(asset, folders.assets)) return std::nullopt;
        return asset;
    }
    std::error_code ec;
    if (!folders.logoFile.empty() && std::filesystem::weakly_canonical(p, ec) ==
                                         std::filesystem::weakly_canonical(folders.logoFile, ec) && !ec)
        return p;
    // Other absolute paths count only within these two folders; a folder that is not set contains
    // nothing.
    if (isInsideFolder(p, folders.attachments) || isInsideFolder(p, folders.pictures)) return p;
    return std::nullopt;
}

bool isCanvasPictureUrl(const std::string& url) {
    const std::string u = lower(StringTools::trim(url));
    // The length tests ask for something after the scheme, so a scheme alone does not count.
    return (StringTools::startsWith(u, "http://") && u.size() > 7) || (StringTools::startsWith(u, "https://") && u.size() > 8);
}

std::vector<double> LayoutCanvasGeometry::measuredRowHeights(const Json& grid, const std::vector<double>& scaledWidths,
                                                             double scaleX, double scaleY,
                                                             const CanvasTextMeasurer& measurer) {
    // Steps through the cells as gridRow does, with spanOf and the same fallback for a width of 0.
    // The two loops must change together, or a cell would be measured for other columns than it is
    // drawn in.
    std::vector<double> out;
    const Json& rows = listMember(grid, "rows");
    if (!rows.is_array()) return out;
    const int columns = static_cast<int>(scaledWidths.size());
    for (const auto& row : rows) {
        double height = 16 * scaleY;
        const Json& cells = listMember(row, "columns");
        size_t i = 0;
        int pos = 0;
        while (cells.is_array() && i < cells.size() && pos < columns) {
            const Json& cell = cells[i];
            const int span = spanOf(cell, pos, columns);
            // A spanning cell wraps its text in all the columns it covers, as it is drawn.
            double width = 0;
            for (int c = pos; c < pos + span && c < columns; ++c) width += scaledWidths[c];
            if (width == 0) width = scaledWidths[pos];
            const std::string type = textOf(member(cell, "type"));
            if (type == "text") {
                const std::string text = withLineBreaks(textOf(member(cell, "text")));
                double h = 16 * scaleY;
                // An empty text keeps the minimum height, and its padding is not counted.
                if (!text.empty()) {
                    const Json& style = mapMember(cell, "textStyle");
                    const Padding p = scaledPadding(mapMember(cell, "padding"), 1.0);
                    const double roomWidth = std::max(width - (p.left + p.right) * scaleX, 0.0);
                    h = measurer.textHeight(text, fontSize(member(style, "size")) * scaleY,
                                            member(style, "bold") == true, roomWidth) +
                        (p.top + p.bottom) * scaleX;
                }
                height = std::max(height, h);
            } else if (type == "image") {
                // A picture without a height counts as 30 layout units: at scaleY 1.5 that is 45,
                // against a row minimum of 24.
                const Json& h = member(cell, "height");
                height = std::max(height, (h.is_null() ? 30.0 : asDouble(h)) * scaleY);
            }
            ++i;
            pos += span;
        }
        // Added for a row without cells too, so that the list matches the rows by index, as grid
        // requires.
        out.push_back(height);
    }
    return out;
}

}  // namespace neska
