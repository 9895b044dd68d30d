#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

class QPainter;

namespace neska {

class PdfImageCache;

// Where the next element goes, in points from the top-left of the content area. Only left and top
// place it; right and bottom are carried along.
struct PdfCursor {
    double left = 0;
    double top = 1;
    double right = 0;
    double bottom = 0;
};

// What drawing an element gives back: the page where it ended (none inside the footer band) and
// the cursor after it.
struct PdfResult {
    std::optional<int> page;
    PdfCursor cursor;
};

// What one rendering draws on: the document's A4 pages, drawn forward only, or the footer band.
// Coordinates are points with the origin at the content area's top-left corner.
class PdfSurface {
public:
    virtual ~PdfSurface() = default;
    virtual QPainter& painter() = 0;
    // The footer band has no pages: it is drawn once and repeated at the bottom of every page.
    virtual bool isBand() const = 0;
    // The current page, from 0; -1 for the band.
    virtual int pageIndex() const = 0;
    // Ends the current page and starts the next one (with the footer band at its bottom), which
    // becomes current. Only data grids call it. The band throws.
    virtual void newPage() = 0;
    // 515 x 762 on an A4 page with 40-point margins.
    virtual double contentWidth() const = 0;
    virtual double contentHeight() const = 0;
    // The pictures of this rendering, each address downloaded once.
    virtual PdfImageCache& images() = 0;
};

// A "datagrid" element of a filled layout, drawn at the cursor. On a page it answers where the
// grid ended (its page, and the cursor at left 0 below it), adding pages as it needs them; in the
// band it answers none and draws into (cursor, width, reservedHeight). Throws on a grid that
// cannot be drawn (PdfStyleError or std::runtime_error with the reason).
std::optional<PdfResult> drawDataGrid(PdfSurface& surface, const nlohmann::ordered_json& grid, PdfCursor cursor,
                                      double reservedHeight);

// The height of each row of a grid's "rows" from its cells (texts measured, pictures by their
// "height" and padding); the footer band and grids with "autoHeights" use it.
std::vector<double> calculateRowHeights(const nlohmann::ordered_json& grid);

// The height of a text in a style ("size" 12 when absent) wrapped at width less the cell's
// padding, rounded up to a whole point, plus the top and bottom padding.
double calculateTextHeight(const std::string& text, const nlohmann::ordered_json& textStyle,
                           const nlohmann::ordered_json& cell, double width);

}  // namespace neska
