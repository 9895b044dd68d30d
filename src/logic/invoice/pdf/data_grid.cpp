/*
 * Turns one JSON data grid into painted cells, either inside a band or across as many pages as it
 * needs. drawDataGrid first builds a Row with its Cells for the header and for each row that is to
 * be printed, settling widths, styles, pictures and heights before any painting. On a band the
 * rows are then painted straight down; on a page they are first cut into Slices collected per
 * PageOfGrid, because the surface can't go back to an earlier page. Rows and cells keep pointers
 * into the caller's JSON, so the grid must stay alive and unchanged during the call. A malformed
 * grid, row or cell throws std::runtime_error.
 */
#include <nlohmann/json.hpp>

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/services/session_service.h"
#include "base/tools/string_tools.h"
#include "logic/invoice/pdf/pdf_page.h"
#include "logic/invoice/pdf/pdf_text.h"
#include "logic/invoice/pdf/styles/border_style.h"
#include "logic/invoice/pdf/styles/generic_style.h"
#include "logic/invoice/pdf/styles/image_style.h"
#include "logic/invoice/pdf/styles/text_style.h"

namespace neska {

using json = nlohmann::ordered_json;

namespace datagrid {
namespace {

// Used when a list of heights is given but is shorter than the rows: with "rowHeights" [20, 15],
// the row at position 2 gets 12. With no list at all the rows are measured instead.
constexpr double kDefaultRowHeight = 12;
// Stands in for a picture that gives no height of its own, both in rowHeightsOf and where
// drawDataGrid measures a row.
constexpr double kDefaultPictureHeight = 22;

// Accepts 3 and also 3.0, since a whole number may arrive as a float; 3.5, null and the text "3"
// throw. The key is passed in so that the message can name it.
int wholeNumber(const json& value, const char* what) {
    if (value.is_number_integer()) return value.get<int>();
    if (value.is_number_float()) {
        const double d = value.get<double>();
        if (std::isfinite(d) && d == std::floor(d)) return static_cast<int>(d);
    }
    throw std::runtime_error(std::string("\"") + what + "\" is not a whole number");
}

// A missing or null key gives an empty list instead of an error. drawDataGrid relies on that: no
// "rowHeights" means that the rows are measured.
std::vector<int> wholeNumbers(const json& grid, const char* key) {
    std::vector<int> out;
    auto it = grid.find(key);
    if (it == grid.end() || it->is_null()) return out;
    if (!it->is_array()) throw std::runtime_error(std::string("\"") + key + "\" is not a list");
    for (const json& v : *it) out.push_back(wholeNumber(v, key));
    return out;
}

// Throws unless there is at least one row, so callers may take the header at position 0 without a
// test. The reference points into grid.
const json& rowsOf(const json& grid) {
    if (!grid.is_object()) throw std::runtime_error("The data grid is not an object");
    auto it = grid.find("rows");
    if (it == grid.end() || !it->is_array() || it->empty()) throw std::runtime_error("The data grid has no rows");
    return *it;
}

const json& cellsOf(const json& row) {
    // Static, so that a row without "columns" can be answered with a reference that outlives the
    // call.
    static const json empty = json::array();
    if (!row.is_object()) throw std::runtime_error("A row of the data grid is not an object");
    auto it = row.find("columns");
    if (it == row.end() || it->is_null()) return empty;
    if (!it->is_array()) throw std::runtime_error("The \"columns\" of a grid row is not a list");
    return *it;
}

// A missing or non-text type gives "", which matches neither "text" nor "image": in a body row
// such a cell takes up its columns and shows its background and borders, but no content.
std::string typeOf(const json& cell) {
    auto it = cell.find("type");
    return it != cell.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// A missing colspan is 1, and 0 or a negative number is raised to 1, so each cell moves the column
// on by at least one.
int colspanOf(const json& cell) {
    auto it = cell.find("colspan");
    return it == cell.end() ? 1 : std::max(1, wholeNumber(*it, "colspan"));
}

// Stricter than rowHeightsOf, which takes a missing or null text as empty: here both throw. The
// reference points into the cell.
const std::string& textOf(const json& cell) {
    auto it = cell.find("text");
    if (it == cell.end()) throw std::runtime_error("A cell of the data grid has no \"text\"");
    if (!it->is_string()) throw std::runtime_error("The \"text\" of a grid cell is not a text");
    return it->get_ref<const std::string&>();
}

// Returns null for a side that is missing or null, or when "borders" is not an object. A side that
// is returned may still be something other than an object, which drawSide tests for itself.
const json* sideOf(const json& object, const char* side) {
    auto b = object.find("borders");
    if (b == object.end() || !b->is_object()) return nullptr;
    auto s = b->find(side);
    return s == b->end() || s->is_null() ? nullptr : &*s;
}

double sideWidth(const json& side) {
    auto w = side.find("width");
    return w != side.end() && w->is_number() ? w->get<double>() : 1.0;
}

// A colour made of blanks counts as none. drawDataGrid asks the same question about the grid's
// bottom side, to know whether drawSide would find a colour there.
bool hasColour(const json& side) {
    auto c = side.find("color");
    return c != side.end() && c->is_string() && !StringTools::trim(c->get_ref<const std::string&>()).empty();
}

// A side of a row's "borders" as a cell pen: width 1 by default; its colour must be one.
QPen rowSidePen(const json* side) {
    // A side that is left out gives an invisible pen, but a side without a colour is an error
    // here, while drawSide quietly draws nothing for it.
    if (!side) return BorderStyle::transparentPen();
    auto c = side->find("color");
    if (c == side->end() || !c->is_string()) throw PdfStyleError("A side of the row's \"borders\" has no \"color\"");
    QPen pen(GenericStyle::getColorFromHex(c->get_ref<const std::string&>()), sideWidth(*side));
    // Qt's default square cap would lengthen a line by half its width at both ends; a flat cap
    // stops exactly at the cell's corners.
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

// One border line of the grid's own lines: only a side with a colour and a width above 0.
void drawSide(QPainter& painter, const json* side, QPointF start, QPointF end) {
    if (!side || !side->is_object() || !hasColour(*side)) return;
    const double width = sideWidth(*side);
    // Qt draws a pen of width 0 as a one pixel line, so a zero width has to end here to stay
    // invisible.
    if (!(width > 0)) return;
    QPen pen(GenericStyle::getColorFromHex(side->at("color").get_ref<const std::string&>()), width);
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    painter.drawLine(start, end);
}

// Works on the value's text, so false, 0, " FALSE " and "" all hide the row. No "printWhen" prints
// it, and so does null, whose dump is "null". The header is never asked.
bool printed(const json& row) {
    auto it = row.find("printWhen");
    if (it == row.end()) return true;
    const std::string text = StringTools::trim(StringTools::toLower(it->is_string() ? it->get<std::string>() : it->dump()));
    return !(text == "false" || text == "0" || text.empty());
}

// Fonts, colours and formats of the text styles of one grid, made once per distinct style.
class StyleCache {
public:
    struct Entry {
        PdfTextFormat format;
        QFont font;
        QBrush color;
    };
    // The key is the dump of "textStyle" alone although the whole cell is passed on, so whatever
    // is stored here must depend on that style and nothing else in the cell. The same style with
    // its keys in another order makes a second entry, which costs time but changes nothing.
    const Entry& forCell(const json& cell) {
        const json& style = cell.at("textStyle");
        std::string key = style.dump();
        auto it = entries_.find(key);
        if (it != entries_.end()) return it->second;
        Entry e{PdfTextStyle::format(cell), PdfTextStyle::getFont(cell), PdfTextStyle::getTextColor(cell)};
        // A std::map keeps its elements in place when others are added, so the returned reference
        // stays valid while the cache lives.
        return entries_.emplace(std::move(key), std::move(e)).first->second;
    }
    // Kept apart from entries_ because this font is made with an extra argument of 12.0, and so
    // may differ from the one forCell stores for the same style.
    const QFont& measureFont(const json& textStyle) {
        std::string key = textStyle.dump();
        auto it = measureFonts_.find(key);
        if (it != measureFonts_.end()) return it->second;
        const json holder = {{"textStyle", textStyle}};
        return measureFonts_.emplace(std::move(key), PdfTextStyle::getFont(holder, 12.0)).first->second;
    }

private:
    std::map<std::string, Entry> entries_;
    std::map<std::string, QFont> measureFonts_;
};

// setStyle with the cell's text style taken from the cache.
void styleCell(PdfCellStyle& style, const json& cell, StyleCache& cache) {
    // Without a text style there is nothing to look up, and setStyle handles the whole cell.
    if (!cell.is_object() || !cell.contains("textStyle") || cell.at("textStyle").is_null()) {
        GenericStyle::setStyle(style, cell);
        return;
    }
    const StyleCache::Entry& e = cache.forCell(cell);
    // Passes on only the parts that differ from cell to cell, without the text style, so that
    // setStyle does not build the font again. The cached values are assigned afterwards, so that
    // they have the last word.
    json rest = json::object();
    for (const char* key : {"color", "borders", "padding"})
        if (auto it = cell.find(key); it != cell.end()) rest[key] = *it;
    GenericStyle::setStyle(style, rest);
    style.format = e.format;
    style.font = e.font;
    style.textColor = e.color;
}

double textHeight(const std::string& text, const QFont& font, const PdfTextFormat& format, const PdfPadding& p,
                  double width) {
    // An empty text takes no line, only its paddings. The measure step in drawDataGrid differs:
    // there an empty cell still counts one line of its font.
    if (text.empty()) return p.top + p.bottom;
    const double inner = std::max(0.0, width - p.left - p.right);
    // The paddings use up the whole width, so there is nothing to wrap the text into. One letter's
    // height plus paddings is taken instead, and at least 22.
    if (inner <= 0) {
        const double a = QFontMetricsF(font, PdfText::measureDevice()).boundingRect(QStringLiteral("A")).height();
        return std::max(22.0, a + p.top + p.bottom);
    }
    // Only the text is rounded up: a text of 18.3 with paddings of 0.5 above and below gives 19 +
    // 1 = 20.
    return std::ceil(PdfText::height(text, font, format, inner)) + p.top + p.bottom;
}

// Gives one height per source row, the header and rows that will not be printed included, so that
// a height is found by the row's position in "rows".
std::vector<double> rowHeightsOf(const json& grid, StyleCache& cache) {
    const json& rows = rowsOf(grid);
    const std::vector<int> widths = wholeNumbers(grid, "columnWidths");
    std::vector<double> heights;
    heights.reserve(rows.size());
    for (const json& row : rows) {
        double height = 0;
        size_t column = 0;
        for (const json& cell : cellsOf(row)) {
            if (!cell.is_object()) continue;
            const int span = colspanOf(cell);
            double width = 0;
            // Adds up the widths the cell spans: with widths 30, 40 and 50, a cell at column 1
            // with colspan 2 gets 90. Columns beyond the list add nothing, where drawDataGrid
            // would throw.
            for (size_t c = column; c < column + span && c < widths.size(); ++c) width += widths[c];
            column += span;
            const std::string type = typeOf(cell);
            if (type == "text") {
                auto t = cell.find("text");
                std::string text;
                if (t != cell.end() && !t->is_null()) {
                    if (!t->is_string()) throw std::runtime_error("The \"text\" of a grid cell is not a text");
                    text = t->get<std::string>();
                }
                static const json noStyle = json::object();
                auto s = cell.find("textStyle");
                const json& style = s != cell.end() && s->is_object() ? *s : noStyle;
                // Measured with the paddings the cell is drawn with (a side it leaves out is 0.5
                // there), or its text would not fit the height found for it.
                const PdfPadding p = cell.contains("padding") ? GenericStyle::toPdfPadding(cell)
                                                              : GenericStyle::toPdfPaddingGeneric(cell);
                if (text.empty()) {
                    height = std::max(height, p.top + p.bottom);
                    continue;
                }
                const json holder = {{"textStyle", style}};
                height = std::max(height, textHeight(text, cache.measureFont(style), PdfTextStyle::format(holder), p,
                                                     width));
            } else if (type == "image") {
                const PdfPadding p = GenericStyle::toPdfPaddingGeneric(cell);
                height = std::max(height, GenericStyle::getHeight(cell, kDefaultPictureHeight) + p.top + p.bottom);
            }
        }
        // A row with no text or picture cell gets 0, and drawDataGrid then uses that 0 as a given
        // height and not the default.
        heights.push_back(height);
    }
    return heights;
}

// One laid-out cell of the grid.
struct Cell {
    double x = 0;  // from the grid's left edge
    size_t column = 0;  // where it starts
    double width = 0;
    bool picture = false;
    std::string text;
    QImage image;
    PdfCellStyle style;
    const json* pictureRight = nullptr;  // drawn after the grid
};

// background holds the row's own colour only; the fallback to the cell's or the grid's colour is
// stored in each cell's style.
struct Row {
    const json* source = nullptr;
    double height = 0;
    std::optional<QBrush> background;
    std::vector<Cell> cells;
};

// A piece of a row on one page: the whole row, or part of a row taller than a page.
struct Slice {
    // Index into the rows that are laid out, not into the JSON rows. The header is added first, so
    // 0 means the header.
    size_t row = 0;
    double top = 0;  // on its page
    double height = 0;
    bool whole = true;
    bool first = true;  // the row starts in this slice
    bool last = true;   // the row ends in this slice
    // Runs parallel to the row's cells, with an empty entry for a picture, so that one index
    // serves both lists.
    std::vector<std::string> texts;  // per cell, for a split row
};

// top and bottom enclose what the grid covers on this page; bottom grows with each slice and is
// where the next one starts.
struct PageOfGrid {
    double top = 0;
    double bottom = 0;
    std::vector<Slice> slices;
};

// The words of text that fit into height at width, and what remains for the next page.
std::pair<std::string, std::string> splitText(const std::string& text, const Cell& cell, double height) {
    const PdfPadding& p = cell.style.padding;
    const double inner = std::max(0.0, cell.width - p.left - p.right);
    const double room = height - p.top - p.bottom;
    std::vector<size_t> ends;  // the end of every word
    // A run of blanks ends one word, not several: "ab  cd" gives the ends 2 and 6, the last one
    // being the text's size.
    for (size_t i = 0; i < text.size(); ++i)
        if ((text[i] == ' ' || text[i] == '\n') && i > 0 && text[i - 1] != ' ' && text[i - 1] != '\n') ends.push_back(i);
    ends.push_back(text.size());
    // Binary search that holds to this: the first lo words fit, and more than hi do not. It relies
    // on the height never shrinking as words are added. mid is rounded up, or lo = mid would loop
    // forever once hi is lo + 1.
    size_t lo = 0, hi = ends.size();  // the count of words that fit
    while (lo < hi) {
        const size_t mid = (lo + hi + 1) / 2;
        if (PdfText::height(text.substr(0, ends[mid - 1]), cell.style.font, cell.style.format, inner) <= room) lo = mid;
        else hi = mid - 1;
    }
    // Not even the first word fits. The whole text goes back as the rest, and the caller chooses
    // between a new page and drawing it cut.
    if (lo == 0) return {std::string(), text};
    // The blanks at the cut belong to neither part, or the next page could start with an empty
    // line: "ab  cd" cut after one word gives "ab" and "cd".
    size_t rest = ends[lo - 1];
    while (rest < text.size() && (text[rest] == ' ' || text[rest] == '\n')) ++rest;
    return {text.substr(0, ends[lo - 1]), text.substr(rest)};
}

void drawCells(QPainter& painter, const Row& row, const Slice& slice, double left) {
    // All fills are painted before any content or border. A line lies centred on its cell's edge,
    // so the fill of the next cell would otherwise cover half of it.
    if (row.background) {
        double right = 0;
        // The row colour reaches as far as the rightmost cell, which may be short of the grid's
        // full width.
        for (const Cell& c : row.cells) right = std::max(right, c.x + c.width);
        painter.fillRect(QRectF(left, slice.top, right, slice.height), *row.background);
    }
    for (const Cell& c : row.cells)
        if (c.style.background) painter.fillRect(QRectF(left + c.x, slice.top, c.width, slice.height), *c.style.background);
    for (size_t i = 0; i < row.cells.size(); ++i) {
        const Cell& c = row.cells[i];
        const QRectF box(left + c.x, slice.top, c.width, slice.height);
        const PdfPadding& p = c.style.padding;
        const QRectF inner(box.left() + p.left, box.top() + p.top, std::max(0.0, box.width() - p.left - p.right),
                           std::max(0.0, box.height() - p.top - p.bottom));
        if (c.picture) {
            // In a row split over pages the picture appears once, in the slice where the row
            // starts.
            if (slice.first) {
                painter.save();
                painter.setClipRect(box);
                if (!c.image.isNull() && inner.width() > 0 && inner.height() > 0) painter.drawImage(inner, c.image);
                painter.restore();
            }
        } else {
            const std::string& text = slice.whole ? c.text : slice.texts[i];
            PdfTextFormat format = c.style.format;
            // A text that goes on over the page is set to the top of its slice, so that it reads
            // on without a gap in front; the last slice keeps the cell's own vertical alignment.
            if (!slice.last) format.alignment = (format.alignment & Qt::AlignHorizontal_Mask) | Qt::AlignTop;
            PdfText::draw(painter, inner, text, c.style.font, c.style.textColor, format);
        }
        auto line = [&](const QPen& pen, QPointF a, QPointF b) {
            if (pen.color().alpha() == 0 || !(pen.widthF() > 0)) return;
            painter.setPen(pen);
            painter.drawLine(a, b);
        };
        line(c.style.left, box.topLeft(), box.bottomLeft());
        line(c.style.right, box.topRight(), box.bottomRight());
        line(c.style.top, box.topLeft(), box.topRight());
        line(c.style.bottom, box.bottomLeft(), box.bottomRight());
    }
}

// The grid's own lines of one page: outer border (first and last page), the header's bottom line,
// the right lines of picture cells, and the row bottom lines between the rows of the page.
void drawExtraLines(QPainter& painter, const json& grid, const std::vector<Row>& rows, const PageOfGrid& page,
                    bool outer, double left, double width) {
    // Spans only this page's part of the grid. On three pages the middle one gets no outer border;
    // a grid on a single page gets it once.
    if (outer) {
        const double top = page.top, bottom = page.bottom;
        drawSide(painter, sideOf(grid, "left"), {left, top}, {left, bottom});
        drawSide(painter, sideOf(grid, "right"), {left + width, top}, {left + width, bottom});
        drawSide(painter, sideOf(grid, "top"), {left, top}, {left + width, top});
        drawSide(painter, sideOf(grid, "bottom"), {left, bottom}, {left + width, bottom});
    }
    for (size_t i = 0; i < page.slices.size(); ++i) {
        const Slice& s = page.slices[i];
        const Row& row = rows[s.row];
        const double bottom = s.top + s.height;
        if (s.row == 0) {
            // The header's line is drawn even when no row follows it on the page, unlike the row
            // lines below.
            if (s.last) drawSide(painter, sideOf(*row.source, "bottom"), {left, bottom}, {left + width, bottom});
            continue;
        }
        for (const Cell& c : row.cells)
            if (c.pictureRight)
                drawSide(painter, c.pictureRight, {left + c.x + c.width, s.top}, {left + c.x + c.width, bottom});
        // Skipped under the last slice of a page, since it separates rows and there is none below
        // it here, and skipped where a split row goes on.
        if (s.last && i + 1 < page.slices.size())
            drawSide(painter, sideOf(*row.source, "bottom"), {left, bottom}, {left + width, bottom});
    }
}

}  // namespace
}  // namespace datagrid

using namespace datagrid;

// Gives the heights that drawDataGrid would use with "autoHeights", so a caller can learn them
// without a surface.
std::vector<double> calculateRowHeights(const json& grid) {
    StyleCache cache;
    return rowHeightsOf(grid, cache);
}

// Measures one text on its own; a style that is not an object counts as an empty one. An empty
// text returns before any font is made.
double calculateTextHeight(const std::string& text, const json& textStyle, const json& cell, double width) {
    const PdfPadding p = GenericStyle::toPdfPaddingGeneric(cell);
    if (text.empty()) return p.top + p.bottom;
    const json holder = {{"textStyle", textStyle.is_object() ? textStyle : json::object()}};
    return textHeight(text, PdfTextStyle::getFont(holder, 12.0), PdfTextStyle::format(holder), p, width);
}

// reservedHeight has two uses: on a band it is the height the grid may show in, on a page it is
// the space kept free at the bottom. A band gives no result, since the grid never leaves it;
// otherwise the result tells the page and the height where the grid ended.
std::optional<PdfResult> drawDataGrid(PdfSurface& surface, const json& grid, PdfCursor cursor,
                                      double reservedHeight) {
    const json& sourceRows = rowsOf(grid);
    if (!grid.contains("columnWidths")) throw std::runtime_error("The data grid has no \"columnWidths\"");
    const std::vector<int> columnWidths = wholeNumbers(grid, "columnWidths");
    const size_t columns = columnWidths.size();
    // Left edges of the columns, with the right end of the grid as one extra entry: widths 30, 40
    // and 50 give 0, 30, 70 and 120. A cell's width is then the difference of two entries, as 120
    // - 30 = 90 for columns 1 and 2.
    std::vector<double> columnX(columns + 1, 0);
    for (size_t c = 0; c < columns; ++c) columnX[c + 1] = columnX[c] + columnWidths[c];
    double gridWidth = columnX[columns];
    // A width above 0 replaces the sum for the grid's own lines and the clip of a band; the cells
    // keep to "columnWidths".
    if (grid.contains("width") && GenericStyle::getWidth(grid, 0) > 0) gridWidth = GenericStyle::getWidth(grid, 0);

    StyleCache cache;
    // Must be the boolean true; the text "true" does not count. It wins over "rowHeights", which
    // is then not read.
    const bool autoHeights = grid.contains("autoHeights") && grid.at("autoHeights").is_boolean() &&
                             grid.at("autoHeights").get<bool>();
    std::vector<double> heights;
    if (autoHeights) heights = rowHeightsOf(grid, cache);
    else for (int h : wholeNumbers(grid, "rowHeights")) heights.push_back(h);
    // Takes the position in the JSON rows, so a row that is not printed still uses up its height.
    auto heightAt = [&](size_t position) {
        return position < heights.size() ? heights[position] : kDefaultRowHeight;
    };
    const std::optional<QBrush> gridColour = GenericStyle::getColor(grid);

    PdfCellStyle defaults;
    defaults.font = PdfTextStyle::font(false, 8, false);
    defaults.format.alignment = Qt::AlignLeft | Qt::AlignTop;
    defaults.padding = PdfPadding{0, 0, 0, 0};
    defaults.left = defaults.right = defaults.top = defaults.bottom = BorderStyle::transparentPen();

    // A row without a height of its own is as high as its tallest cell.
    auto measure = [](Row& row) {
        double h = 0;
        for (const Cell& c : row.cells) {
            const PdfPadding& p = c.style.padding;
            // Pictures are left out here because their height depends on their source object; it
            // is added after this step.
            if (c.picture) continue;
            const double inner = std::max(0.0, c.width - p.left - p.right);
            const double text = c.text.empty() ? QFontMetricsF(c.style.font, PdfText::measureDevice()).height()
                                               : PdfText::height(c.text, c.style.font, c.style.format, inner);
            h = std::max(h, std::ceil(text) + p.top + p.bottom);
        }
        return h;
    };

    std::vector<Row> rows;
    // The header row.
    {
        const json& first = sourceRows.at(0);
        const json& cells = cellsOf(first);
        // Header cells match the columns one to one: neither colspan nor type is read, and each
        // cell must have a "text".
        if (cells.size() > columns) throw std::runtime_error("The header row has more cells than the grid has columns");
        Row row;
        row.source = &first;
        const std::optional<QBrush> rowColour = GenericStyle::getColor(first);
        for (size_t i = 0; i < cells.size(); ++i) {
            const json& cell = cells[i];
            if (!cell.is_object()) throw std::runtime_error("A cell of the data grid is not an object");
            Cell c;
            c.x = columnX[i];
            c.column = i;
            c.width = columnWidths[i];
            c.text = textOf(cell);
            c.style = defaults;
            styleCell(c.style, cell, cache);
            // The row's colour wins over the cell's, and the grid's colour fills in when neither
            // is set. Body rows follow the same order, and it has to come after styleCell, which
            // may set a colour.
            if (rowColour) c.style.background = rowColour;
            else if (!c.style.background) c.style.background = gridColour;
            row.cells.push_back(std::move(c));
        }
        row.background = rowColour;
        row.height = heights.empty() ? measure(row) : heights[0];
        rows.push_back(std::move(row));
    }

    std::vector<size_t> printedPositions;
    // Keeps the original positions so that heights still line up: with "rowHeights" [20, 15, 30]
    // and row 1 hidden, row 2 still gets 30.
    for (size_t i = 1; i < sourceRows.size(); ++i)
        if (printed(sourceRows[i])) printedPositions.push_back(i);
    const bool gridHasBottom = [&] {
        const json* side = sideOf(grid, "bottom");
        return side && side->is_object() && hasColour(*side);
    }();
    // A cell's "isLogo" counts only when one of these two session checks holds; otherwise the
    // picture is fetched like any other.
    const bool logoAllowed = SessionService::isDbLocalOnly() || SessionService::isDbDbf();

    for (size_t n = 0; n < printedPositions.size(); ++n) {
        const size_t position = printedPositions[n];
        const json& source = sourceRows[position];
        const json& cells = cellsOf(source);
        const bool fixed = !source.contains("data");
        const bool lastPrinted = n + 1 == printedPositions.size();
        const std::optional<QBrush> rowColour = GenericStyle::getColor(source);
        const bool rowBorders = fixed && source.contains("borders") && source.at("borders").is_object();
        Row row;
        row.source = &source;
        row.background = rowColour;
        const bool fixedHeight = !heights.empty();
        row.height = heightAt(position);
        size_t column = 0;
        std::vector<const json*> pictureSources;
        for (const json& cell : cells) {
            if (!cell.is_object()) throw std::runtime_error("A cell of the data grid is not an object");
            const size_t span = static_cast<size_t>(colspanOf(cell));
            // Tested before columnX is read at column + span, which would otherwise lie past its
            // end.
            if (column + span > columns) throw std::runtime_error("The cells of a grid row run past its last column");
            Cell c;
            c.x = columnX[column];
            c.column = column;
            c.width = columnX[column + span] - columnX[column];
            c.style = defaults;
            const std::string type = typeOf(cell);
            const json* pictureSource = nullptr;
            if (type == "text") {
                c.text = textOf(cell);
            } else if (type == "image") {
                c.picture = true;
                auto child = cell.find("child");
                // The picture's size and alignment come from "child" when that is an object, else
                // from the cell itself. The choice is remembered in pictureSources, at the same
                // index as the cell, with null for cells that are not pictures.
                pictureSource = child != cell.end() && child->is_object() ? &*child : &cell;
                auto logo = cell.find("isLogo");
                const bool isLogo = logoAllowed && logo != cell.end() && logo->is_boolean() && logo->get<bool>();
                c.image = ImageStyle::fetchImage(isLogo, *pictureSource, surface.images());
                auto align = [&](const char* key) {
                    auto it = pictureSource->find(key);
                    return it != pictureSource->end() && it->is_string() ? it->get<std::string>() : std::string();
                };
                const std::string h = align("horizontalAlign"), v = align("verticalAlign");
                c.style.format.alignment = (h == "left" ? Qt::AlignLeft : h == "right" ? Qt::AlignRight : Qt::AlignHCenter) |
                                           (v == "top" ? Qt::AlignTop : v == "bottom" ? Qt::AlignBottom : Qt::AlignVCenter);
            }
            styleCell(c.style, cell, cache);
            if (c.picture) {
                // The right line of a picture is taken off the cell's pen and left to
                // drawExtraLines, which runs after the page's cells, so that it is not drawn
                // twice.
                if (const json* right = sideOf(cell, "right")) {
                    c.style.right = BorderStyle::transparentPen();
                    c.pictureRight = right;
                }
            }
            if (rowColour) c.style.background = rowColour;
            else if (!c.style.background) c.style.background = gridColour;
            // A row's own borders replace those of its cells, so this must follow styleCell. They
            // apply only to rows without "data".
            if (rowBorders) {
                c.style.left = column == 0 ? rowSidePen(sideOf(source, "left")) : BorderStyle::transparentPen();
                c.style.right = column == columns - 1 ? rowSidePen(sideOf(source, "right")) : BorderStyle::transparentPen();
                c.style.top = rowSidePen(sideOf(source, "top"));
                // The last printed row leaves its bottom line to the grid's own border when that
                // has a colour, so that two lines do not lie on each other.
                c.style.bottom = lastPrinted && gridHasBottom ? BorderStyle::transparentPen()
                                                              : rowSidePen(sideOf(source, "bottom"));
            }
            column += span;
            pictureSources.push_back(pictureSource);
            row.cells.push_back(std::move(c));
        }
        // With no heights given, the texts set the row's height first and the pictures may raise
        // it: a picture 40 high with paddings of 2 and 2 needs at least 44.
        if (!fixedHeight) {
            row.height = measure(row);
            for (size_t i = 0; i < row.cells.size(); ++i)
                if (row.cells[i].picture) {
                    const PdfPadding& p = row.cells[i].style.padding;
                    const json& src = *pictureSources[i];
                    const double target = src.contains("height") && src.at("height").is_number() &&
                                                  src.at("height").get<double>() > 0
                                              ? src.at("height").get<double>()
                                              : kDefaultPictureHeight;
                    row.height = std::max(row.height, target + p.top + p.bottom);
                }
        }
        // The picture fills the cell's content area: the paddings put the target box in place.
        for (size_t i = 0; i < row.cells.size(); ++i) {
            Cell& c = row.cells[i];
            if (!c.picture) continue;
            const json& src = *pictureSources[i];
            PdfPadding& p = c.style.padding;
            const double columnWidth = columnWidths[c.column];
            const double w0 = std::max(0.0, columnWidth - p.left - p.right);
            const double h0 = std::max(0.0, row.height - p.top - p.bottom);
            auto positive = [&](const char* key, double otherwise) {
                auto it = src.find(key);
                return it != src.end() && it->is_number() && it->get<double>() > 0 ? it->get<double>() : otherwise;
            };
            const double fw = std::max(0.0, w0 - positive("width", w0));
            // Turns the free room around the picture into padding, so drawCells can simply fill
            // the inner box. With a row height of 50, paddings of 2 and 2 and a picture height of
            // 30, h0 is 46 and fh 16; centred, both paddings become 10, which leaves 30. A picture
            // larger than the area adds nothing and is squeezed into it. The row's height must be
            // final by now.
            const double fh = std::max(0.0, h0 - positive("height", h0));
            const Qt::Alignment a = c.style.format.alignment;
            if (a & Qt::AlignLeft) p.right += fw;
            else if (a & Qt::AlignRight) p.left += fw;
            else p.left += fw / 2, p.right += fw / 2;
            if (a & Qt::AlignTop) p.bottom += fh;
            else if (a & Qt::AlignBottom) p.top += fh;
            else p.top += fh / 2, p.bottom += fh / 2;
        }
        rows.push_back(std::move(row));
    }

    QPainter& painter = surface.painter();
    const double left = cursor.left;
    // A band never breaks: the rows run on from the cursor and whatever passes reservedHeight is
    // clipped. A default Slice stands for a whole row, so only its place is filled in. The restore
    // takes the clip off again for what is painted next.
    if (surface.isBand()) {
        painter.save();
        painter.setClipRect(QRectF(left, cursor.top, gridWidth, reservedHeight));
        double y = cursor.top;
        for (size_t r = 0; r < rows.size(); ++r) {
            Slice s;
            s.row = r;
            s.top = y;
            s.height = rows[r].height;
            drawCells(painter, rows[r], s, left);
            y += rows[r].height;
        }
        painter.restore();
        return std::nullopt;
    }

    // Lay the grid out on pages first: pages are drawn forward only.
    const double pageBottom = surface.contentHeight() - reservedHeight;
    const double freshRoom = pageBottom;  // a new page's content starts at 0
    // The first entry is the page the surface is already on, starting at the cursor, and so it
    // needs no newPage.
    std::vector<PageOfGrid> pages(1);
    pages[0].top = pages[0].bottom = cursor.top;
    for (size_t r = 0; r < rows.size(); ++r) {
        const Row& row = rows[r];
        double room = pageBottom - pages.back().bottom;
        // A row moves to a new page only when it fits there whole. With a page bottom of 800 and
        // 40 left, a row of 60 moves, while a row of 900 starts here and is cut. The 1e-9 absorbs
        // rounding in the summed heights.
        if (row.height > room + 1e-9 && row.height <= freshRoom + 1e-9) {
            pages.push_back(PageOfGrid{});
            room = freshRoom;
        }
        if (row.height <= room + 1e-9) {
            Slice s;
            s.row = r;
            s.top = pages.back().bottom;
            s.height = row.height;
            pages.back().slices.push_back(std::move(s));
            pages.back().bottom += row.height;
            continue;
        }
        // Taller than a page: cut at the page's end, the remaining lines go on the next page.
        std::vector<std::string> remaining;
        for (const Cell& c : row.cells) remaining.push_back(c.text);
        double lastHeight = row.height;
        bool firstSlice = true;
        while (true) {
            room = pageBottom - pages.back().bottom;
            // True only for a page added by this layout that is still empty. The page the grid
            // starts on never counts, so a text that does not fit there gets one try on an empty
            // page; on that one it is drawn cut, which keeps the loop from adding pages without
            // end.
            const bool fresh = pages.size() > 1 && pages.back().slices.empty();
            Slice s;
            s.row = r;
            s.whole = false;
            s.first = firstSlice;
            s.top = pages.back().bottom;
            std::vector<std::string> rests;
            bool more = false, anyPart = false;
            for (size_t i = 0; i < row.cells.size(); ++i) {
                const Cell& c = row.cells[i];
                if (c.picture) {
                    s.texts.emplace_back();
                    rests.emplace_back();
                    continue;
                }
                auto [part, rest] = splitText(remaining[i], c, room);
                if (part.empty() && !rest.empty() && fresh) {
                    // Not one line fits a whole page: it is drawn cut.
                    part = rest;
                    rest.clear();
                }
                anyPart = anyPart || !part.empty();
                more = more || !rest.empty();
                s.texts.push_back(std::move(part));
                rests.push_back(std::move(rest));
            }
            // Nothing fits in what is left of this page, so the row starts on the next one. No
            // slice is stored and firstSlice stays true, so the pictures move along with the text.
            if (!anyPart && more && !fresh) {
                pages.push_back(PageOfGrid{});
                continue;
            }
            // Measures what is left of the texts; it becomes the height of the next slice if the
            // row ends there.
            double needed = 0;
            for (size_t i = 0; i < row.cells.size(); ++i) {
                const Cell& c = row.cells[i];
                if (rests[i].empty()) continue;
                const PdfPadding& p = c.style.padding;
                const double inner = std::max(0.0, c.width - p.left - p.right);
                needed = std::max(needed, std::ceil(PdfText::height(rests[i], c.style.font, c.style.format, inner)) +
                                              p.top + p.bottom);
            }
            remaining = std::move(rests);
            s.last = !more;
            firstSlice = false;
            // A slice that goes on takes all the room, the last one only what it needs. With 40
            // left on this page and pages of 800, a rest measured at 850 fills the next page, and
            // if 55 then remain, the third slice is 55 high.
            s.height = more ? room : std::max(0.0, std::min(room, lastHeight));
            pages.back().bottom += s.height;
            pages.back().slices.push_back(std::move(s));
            if (!more) break;
            lastHeight = std::max(needed, 1.0);
            pages.push_back(PageOfGrid{});
        }
    }

    // Painting starts only now that all pages are known, since the outer border depends on which
    // page is the last. The lines follow the page's cells, so no fill covers them.
    for (size_t pg = 0; pg < pages.size(); ++pg) {
        if (pg > 0) surface.newPage();
        for (const Slice& s : pages[pg].slices) drawCells(painter, rows[s.row], s, left);
        try {
            const bool outer = pg == 0 || pg + 1 == pages.size();
            drawExtraLines(painter, grid, rows, pages[pg], outer, left, gridWidth);
        } catch (const std::exception&) {
            // A line that cannot be drawn leaves the grid as it is.
        }
    }
    PdfResult result;
    // Read after the last newPage, so that the page index and the bottom of the last part belong
    // together.
    result.page = surface.pageIndex();
    result.cursor = PdfCursor{0, pages.back().bottom, 0, 0};
    return result;
}

}  // namespace neska
