/*
 * Draws a filled JSON layout as an A4 PDF and writes it to a path. render parses the text, splits
 * its elements into document header, page header, page footer and body, and draws them in memory;
 * writeReplacing then puts the bytes on disk. _drawChild picks a drawing function by the element's
 * type, and each of them takes a cursor and answers the one from which drawing goes on. The footer
 * must be set up before the body, because the body needs its height and may open pages that show
 * it. Inner failures are thrown and createPdfFromTemplate turns them into a returned text, empty
 * on success.
 */
#include "logic/invoice/pdf/create_pdf_invoice.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <atomic>
#include <cmath>
#include <exception>
#include <filesystem>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>
#include <unistd.h>
#include <vector>

#include "base/services/file_tools.h"
#include "base/services/log_service.h"
#include "base/services/session_service.h"
#include "base/services/translation_service.h"
#include "base/tools/stack_trace.h"
#include "logic/invoice/pdf/layout_depth.h"
#include "logic/invoice/pdf/pdf_page.h"
#include "logic/invoice/pdf/pdf_text.h"
#include "logic/invoice/pdf/styles/border_style.h"
#include "logic/invoice/pdf/styles/generic_style.h"
#include "logic/invoice/pdf/styles/image_style.h"
#include "logic/invoice/pdf/styles/text_style.h"

namespace neska {

namespace {

using json = nlohmann::ordered_json;

// In points, as the page layout is set in points and the writer runs at 72 units to the inch.
constexpr double kMargin = 40;
// Used for a text without a height and, in the footer, for elements whose height cannot be told
// otherwise.
constexpr double kDefaultHeight = 22;

// Ends the whole document: the exception passes through render, and createPdfFromTemplate reports
// its text.
[[noreturn]] void fail(const std::string& why) { throw std::runtime_error(why); }

const json& childrenOf(const json& element, const char* type) {
    auto it = element.find("children");
    if (it == element.end()) fail(std::string("The ") + type + " has no \"children\"");
    if (!it->is_array()) fail(std::string("The \"children\" of a ") + type + " are not a list");
    // Every child is checked here once, so the drawing functions can look up keys in a child
    // without testing its kind. The answer refers into `element` and lives no longer than it.
    for (const json& child : *it) {
        if (!child.is_object()) fail(std::string("A child of a ") + type + " is not an object");
    }
    return *it;
}

bool flagged(const json& element, const char* flag) {
    auto it = element.find(flag);
    // Only a JSON true counts; the text "true" or the number 1 reads as not set.
    return it != element.end() && it->is_boolean() && it->get<bool>();
}

// The document's pages, drawn forward only; each new page gets the footer band at its bottom.
class PageSurface final : public PdfSurface {
public:
    // Width and height are read once, so resolution and page layout must be set on the writer
    // before this is built. With A4 at 72 units to the inch and margins of 40, the content area is
    // about 515 by 762.
    PageSurface(QPdfWriter& writer, QPainter& painter, PdfImageCache& images)
        : writer_(writer), painter_(painter), images_(images), width_(writer.width()), height_(writer.height()) {}

    QPainter& painter() override { return painter_; }
    bool isBand() const override { return false; }
    int pageIndex() const override { return page_; }
    void newPage() override {
        if (!writer_.newPage()) fail("The PDF writer cannot add a page");
        ++page_;
        // Runs after the page is counted and before the caller goes on drawing there. It cannot
        // lead back here, since a BandSurface refuses new pages.
        if (footer) footer();
    }
    double contentWidth() const override { return width_; }
    double contentHeight() const override { return height_; }
    PdfImageCache& images() override { return images_; }

    // Empty until _drawPageFooter sets it; a document without a footer leaves it so, and newPage
    // then draws nothing extra.
    std::function<void()> footer;  // draws the band on the current page

private:
    QPdfWriter& writer_;
    QPainter& painter_;
    PdfImageCache& images_;
    double width_;
    double height_;
    // Counts from 0; the writer starts with its first page already open.
    int page_ = 0;
};

// The footer band: drawn through the page's painter moved to the bottom of the content area.
class BandSurface final : public PdfSurface {
public:
    // Everything but height, page index and page breaks is passed on to the page, so the footer
    // shares its painter and picture cache.
    BandSurface(PdfSurface& page, double height) : page_(page), height_(height) {}

    QPainter& painter() override { return page_.painter(); }
    bool isBand() const override { return true; }
    int pageIndex() const override { return -1; }
    // A break here would open a page whose footer breaks again, without end. Content too tall for
    // the band thus fails the document.
    void newPage() override { fail("The page footer cannot add a page"); }
    double contentWidth() const override { return page_.contentWidth(); }
    double contentHeight() const override { return height_; }
    PdfImageCache& images() override { return page_.images(); }

private:
    PdfSurface& page_;
    double height_;
};

PdfResult resultOf(const PdfSurface& surface, const PdfCursor& cursor) {
    PdfResult r;
    // A band belongs to no single page, so the result's page keeps its default and -1 is never
    // handed out as a page.
    if (!surface.isBand()) r.page = surface.pageIndex();
    r.cursor = cursor;
    return r;
}

// Declared ahead because rows and columns draw their children through it, while it calls them in
// turn.
PdfResult _drawChild(PdfSurface& surface, const json& element, PdfCursor cursor, double reservedHeight, bool inRow);

void _drawBorder(QPainter& painter, const QRectF& box, const json& element) {
    if (element.contains("borders")) BorderStyle::drawBorders(painter, box, element);
}

// Measures all children first, since background and border must be painted before the children to
// lie beneath them. The size comes from the children alone: widths 100 and 50 with heights 20 and
// 30 give a box of 150 by 30, the second child starts 100 to the right, and the cursor moves down
// by 30.
PdfResult _drawRow(PdfSurface& surface, const json& row, PdfCursor cursor, double reservedHeight) {
    const json& children = childrenOf(row, "row");
    if (children.empty()) fail("A row has no children");
    double height = 0;
    double width = 0;
    for (const json& child : children) {
        height = std::max(height, GenericStyle::getHeight(child, 0));
        width += GenericStyle::getWidth(child, 0);
    }
    const QRectF box(cursor.left, cursor.top, width, height);
    GenericStyle::drawBackground(surface.painter(), box, row);
    _drawBorder(surface.painter(), box, row);
    double x = cursor.left;
    for (const json& child : children) {
        // Every child starts at the row's top, and its returned cursor is ignored, as siblings
        // stand side by side. A child without a width moves x by nothing, so the next one starts
        // at the same place.
        PdfCursor at = cursor;
        at.left = x;
        _drawChild(surface, child, at, reservedHeight, true);
        x += GenericStyle::getWidth(child, 0);
    }
    PdfCursor after = cursor;
    after.top = cursor.top + height;
    return resultOf(surface, after);
}

PdfResult _drawColumn(PdfSurface& surface, const json& column, PdfCursor cursor, double reservedHeight, bool inRow) {
    const json& children = childrenOf(column, "column");
    double widest = 0;
    double sum = 0;
    for (const json& child : children) {
        widest = std::max(widest, GenericStyle::getWidth(child, 0));
        sum += GenericStyle::getHeight(child, 0);
    }
    // The column's own width comes first, then that of its widest child, then the full content
    // width when no child states one.
    const double width = GenericStyle::getWidth(column, widest > 0 ? widest : surface.contentWidth());
    const double height = GenericStyle::getHeight(column, sum);
    if (width > 0 && height > 0) {
        GenericStyle::drawBackground(surface.painter(), QRectF(cursor.left, cursor.top, width, height), column);
    } else {
        GenericStyle::getColor(column);  // a bad colour fails even when nothing is filled
    }
    PdfCursor at = cursor;
    for (const json& child : children) {
        const PdfResult r = _drawChild(surface, child, at, reservedHeight, inRow);
        // Only the top is taken over. A text outside a row answers a left of 0, which would pull
        // the next child away from the column's left edge.
        at.top = r.cursor.top;
    }
    return resultOf(surface, cursor);
}

PdfResult _drawText(PdfSurface& surface, const json& element, PdfCursor cursor, bool inRow) {
    auto text = element.find("text");
    if (text == element.end()) fail("The text has no \"text\"");
    if (!text->is_string()) fail("\"text\" is not a text");
    // Checked first so that a missing style is reported by name, before font, colour and format
    // are read from the element.
    if (!element.contains("textStyle")) fail("The text has no \"textStyle\"");
    const QFont font = PdfTextStyle::getFont(element);
    const QBrush color = PdfTextStyle::getTextColor(element);
    const PdfTextFormat format = PdfTextStyle::format(element);
    const double width = GenericStyle::getWidth(element, surface.contentWidth());
    const double height = GenericStyle::getHeight(element, kDefaultHeight);
    const QRectF box(cursor.left, cursor.top, width, height);
    QPainter& painter = surface.painter();
    GenericStyle::drawBackground(painter, box, element);
    _drawBorder(painter, box, element);
    const PdfPadding p = GenericStyle::toPdfPaddingGeneric(element);
    // Padding larger than the box gives an empty area, not a negative one: a height of 10 with 6
    // above and 6 below ends at 0. The background and border still cover the full box.
    const QRectF inner(box.left() + p.left, box.top() + p.top, std::max(0.0, width - p.left - p.right),
                       std::max(0.0, height - p.top - p.bottom));
    PdfText::draw(painter, inner, text->get_ref<const std::string&>(), font, color, format);
    PdfCursor after = cursor;
    // In a row the cursor goes to the right edge of the box, otherwise back to the left edge of
    // the content area.
    after.left = inRow ? box.right() : 0;
    after.top = cursor.top + height;
    return resultOf(surface, after);
}

}  // namespace

// Scales of a picture into a target; 1 where a side is unknown or the result is unusable.
double _safeMinScale(double tw, double th, double iw, double ih) {
    // Infinity stands for a side that cannot be scaled, so min() ignores it. A picture of 200 by
    // 200 in a target of 100 by 50 gives 0.5 and 0.25, so 0.25; with the target's height unknown
    // it gives 0.5.
    constexpr double inf = std::numeric_limits<double>::infinity();
    const double sx = tw > 0 && iw > 0 ? tw / iw : inf;
    const double sy = th > 0 && ih > 0 ? th / ih : inf;
    const double s = std::isinf(sx) && std::isinf(sy) ? 1 : std::min(sx, sy);
    return std::isfinite(s) && s > 0 ? s : 1;
}

double _safeMaxScale(double tw, double th, double iw, double ih) {
    // An unknown side counts as 1 here, not as infinity, which max() would pick. A picture 200
    // wide for a target 100 wide and of unknown height thus keeps its scale of 1.
    const double sx = tw > 0 && iw > 0 ? tw / iw : 1;
    const double sy = th > 0 && ih > 0 ? th / ih : 1;
    const double s = std::max(sx, sy);
    return std::isfinite(s) && s > 0 ? s : 1;
}

namespace {

std::string textOf(const json& object, const char* key) {
    // A missing key and a value that is not a text both read as empty, so callers fall into their
    // default branch and do not fail.
    auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

PdfResult _drawImage(PdfSurface& surface, const json& element, PdfCursor cursor, double reservedHeight, bool inRow) {
    auto childIt = element.find("child");
    if (childIt == element.end() || childIt->is_null()) fail("The image has no \"child\"");
    if (!childIt->is_object()) fail("The \"child\" of an image is not an object");
    const json& child = *childIt;
    // The flag alone is not enough: it counts only in a session with a local-only or DBF database.
    const bool logo =
        flagged(element, "isLogo") && (SessionService::isDbLocalOnly() || SessionService::isDbDbf());
    // The cache belongs to the document and is handed to each fetch, also for pictures in the
    // footer.
    const QImage picture = ImageStyle::fetchImage(logo, child, surface.images());

    // The element's own size wins, then its child's, then 0. This box places the picture and moves
    // the cursor.
    const double w = GenericStyle::getWidth(element, GenericStyle::getWidth(child, 0));
    const double h = GenericStyle::getHeight(element, GenericStyle::getHeight(child, 0));
    QPainter& painter = surface.painter();
    GenericStyle::drawBackground(painter, QRectF(cursor.left, cursor.top, w, h), element);
    _drawBorder(painter,
                QRectF(cursor.left, cursor.top, GenericStyle::getWidth(element, surface.contentWidth()),
                       GenericStyle::getHeight(element, kDefaultHeight)),
                element);

    const double childW = GenericStyle::getWidth(child, 0);
    const double childH = GenericStyle::getHeight(child, 0);
    // The picture is scaled to the child's size where given, and otherwise to the element's box.
    const double tw = childW > 0 ? childW : w;
    const double th = childH > 0 ? childH : h;
    const double iw = picture.width();
    const double ih = picture.height();
    const std::string fit = textOf(child, "fit");
    double dw = 0;
    double dh = 0;
    // "fill" stretches each side on its own and may distort the picture; an unknown side keeps the
    // picture's own size.
    if (fit == "fill") {
        dw = tw > 0 ? tw : iw;
        dh = th > 0 ? th : ih;
    } else {
        // "cover" takes the larger scale, any other value the smaller. A picture of 200 by 100 in
        // a target of 50 by 50 becomes 100 by 50 with "cover" and 50 by 25 otherwise.
        const double s = fit == "cover" ? _safeMaxScale(tw, th, iw, ih) : _safeMinScale(tw, th, iw, ih);
        dw = iw * s;
        dh = ih * s;
    }

    const PdfPadding p = GenericStyle::toPdfPaddingGeneric(child);
    const double x = cursor.left;
    const double y = cursor.top;
    const std::string vertical = textOf(child, "verticalAlign");
    double top = y + p.top;
    // Centres in what the padding leaves: a box of 100, a picture of 40 and 10 of padding above
    // give (100 - 40 - 10) / 2 + 10 = 35 below the box's top. Without a known alignment the
    // picture sits at the top, after the padding.
    if (vertical == "center") top = y + (h - dh - p.top - p.bottom) / 2 + p.top;
    else if (vertical == "bottom") top = y + h - dh - p.bottom - reservedHeight;
    const std::string horizontal = textOf(child, "horizontalAlign");
    double left = x + p.left;
    if (horizontal == "center") left = x + (w - dw - p.left - p.right) / 2 + p.left;
    else if (horizontal == "right") left = x + w - dw - p.right;
    painter.drawImage(QRectF(left, top, dw, dh), picture);

    PdfCursor after = cursor;
    after.left = inRow ? x + w : 0;
    // Moves by the box's height, not by the drawn one, so what follows does not depend on the
    // picture's proportions.
    after.top = y + h;
    return resultOf(surface, after);
}

PdfResult _drawEmptySpace(PdfSurface& surface, const json& element, PdfCursor cursor) {
    const double width = GenericStyle::getWidth(element, surface.contentWidth());
    // Without a height the space takes no room and the cursor keeps its top.
    const double height = GenericStyle::getHeight(element, 0);
    GenericStyle::drawBackground(surface.painter(), QRectF(cursor.left, cursor.top, width, height), element);
    PdfCursor after = cursor;
    after.left = 0;
    after.top = cursor.top + height;
    return resultOf(surface, after);
}

PdfResult _drawChild(PdfSurface& surface, const json& element, PdfCursor cursor, double reservedHeight, bool inRow) {
    // A missing or unknown type is no error: nothing is drawn and the cursor comes back unchanged.
    const std::string type = textOf(element, "type");
    if (type == "row") return _drawRow(surface, element, cursor, reservedHeight);
    if (type == "column") return _drawColumn(surface, element, cursor, reservedHeight, inRow);
    if (type == "text") return _drawText(surface, element, cursor, inRow);
    if (type == "image") return _drawImage(surface, element, cursor, reservedHeight, inRow);
    if (type == "emptySpace") return _drawEmptySpace(surface, element, cursor);
    if (type == "datagrid") {
        // The grid may answer no result; it is then treated like an unknown type, and the cursor
        // stays where it was.
        if (std::optional<PdfResult> r = drawDataGrid(surface, element, cursor, reservedHeight)) return *r;
    }
    return resultOf(surface, cursor);
}

// Takes the elements of one section out of the list, in their order.
std::vector<json> takeSection(std::vector<json>& elements, const char* flag, const std::vector<const char*>& before) {
    std::vector<json> taken;
    std::vector<json> rest;
    for (json& element : elements) {
        bool earlier = false;
        // An element with several flags belongs to the section named first, so one marked both
        // documentHeader and pageFooter is never drawn as a footer.
        for (const char* f : before) earlier = earlier || flagged(element, f);
        (flagged(element, flag) && !earlier ? taken : rest).push_back(std::move(element));
    }
    // What was not taken stays in its order for the next call; after the last section this
    // remainder is the body.
    elements = std::move(rest);
    return taken;
}

PdfCursor _drawHeader(PdfSurface& page, const std::vector<json>& section, PdfCursor cursor) {
    // Each element starts where the previous one ended. The reserved height is 0 because the
    // footer is not measured yet.
    for (const json& element : section) cursor = _drawChild(page, element, cursor, 0, false).cursor;
    return cursor;
}

double wholeSum(const json& list, const char* key) {
    if (!list.is_array()) fail(std::string("\"") + key + "\" is not a list");
    double sum = 0;
    for (const json& v : list) {
        // Compared by value, not by JSON type: 7.0 is accepted, 7.5 is refused.
        if (!v.is_number() || std::floor(v.get<double>()) != v.get<double>()) {
            fail(std::string("\"") + key + "\" holds a value that is not a whole number");
        }
        sum += v.get<double>();
    }
    return sum;
}

double footerHeightOf(const json& element) {
    if (element.contains("height")) {
        // A height that is present but null means the default, while a missing one goes on to the
        // rules by type below.
        return element.at("height").is_null() ? kDefaultHeight : GenericStyle::getHeight(element, kDefaultHeight);
    }
    const std::string type = textOf(element, "type");
    if (type == "datagrid") {
        // For a grid, listed row heights win over automatic ones: [20, 15, 15] gives 50. A grid
        // with neither counts as one default height.
        if (element.contains("rowHeights")) return wholeSum(element.at("rowHeights"), "rowHeights");
        if (flagged(element, "autoHeights")) {
            double sum = 0;
            for (double h : calculateRowHeights(element)) sum += h;
            return sum;
        }
        return kDefaultHeight;
    }
    if (type == "emptySpace") return 0;
    return kDefaultHeight;
}

// Measures the footer band and answers its height; page.footer then draws it on every page.
double _drawPageFooter(PageSurface& page, const std::vector<json>& section) {
    // Without a footer the body gets a reserved height of 0 and page.footer stays empty.
    if (section.empty()) return 0;
    std::vector<double> heights;
    double total = 0;
    for (const json& element : section) {
        heights.push_back(footerHeightOf(element));
        total += heights.back();
    }
    // Section, heights and total are captured by copy, because this runs again on later pages,
    // after this function has returned. The page is held by reference, which is sound as the
    // function is stored in that page.
    page.footer = [&page, section, heights, total] {
        BandSurface band(page, total);
        QPainter& painter = page.painter();
        // The painter is shared with the body, which may be in the middle of a grid when a page
        // opens. Without save and restore the shift and the clipping change would carry over into
        // the body.
        painter.save();
        painter.resetTransform();
        painter.setClipping(false);
        // From here 0 is the top of the band: with a content height of 762 and a total of 60 it
        // starts at 702.
        painter.translate(0, page.contentHeight() - total);
        double y = 0;
        for (size_t i = 0; i < section.size(); ++i) {
            // Each element is placed by the measured heights, not by the cursor the previous one
            // answered, so the band always fits the height that was reserved.
            _drawChild(band, section[i], PdfCursor{0, y, 0, 0}, heights[i], false);
            y += heights[i];
        }
        painter.restore();
    };
    // newPage draws the footer only on pages it opens, and the first page is open already, so it
    // is drawn here once by hand.
    page.footer();
    return total;
}

void _drawBody(PdfSurface& page, const std::vector<json>& section, PdfCursor cursor, double footerHeight) {
    // The footer's height goes along with every element as the room to keep free at the bottom of
    // the page.
    for (const json& element : section) cursor = _drawChild(page, element, cursor, footerHeight, false).cursor;
}

QByteArray render(const std::string& filledText) {
    // Fonts need a QGuiApplication. The cast also gives null when there is no application at all
    // or only a console one, so both end in this message.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        fail("The PDF output needs the GUI application (the offscreen platform will do)");
    }
    // Refused before anything is built: the drawing recurses once a level.
    if (layoutTextTooDeep(filledText)) fail(layoutTooDeepText());
    // Malformed text throws here and is reported like any other failure, before a writer exists.
    json layout = json::parse(filledText);
    if (!layout.is_array()) fail("The layout is not a JSON list");
    std::vector<json> elements;
    elements.reserve(layout.size());
    for (json& element : layout) {
        // Checked for the top level as childrenOf does for nested elements, so flags and types can
        // be looked up freely.
        if (!element.is_object()) fail("An element of the layout is not an object");
        elements.push_back(std::move(element));
    }
    // Each text is laid out once for its measure and its drawing, and once for all the rows that
    // print it.
    PdfTextLayouts layouts;

    QByteArray bytes;
    // Must outlive the writer, which writes into it until it is done; the inner block ends painter
    // and writer before the buffer is closed.
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly)) fail("The PDF buffer cannot be opened");
    PdfImageCache images;
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(72);  // a unit is a point, as PdfText measures
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(kMargin, kMargin, kMargin, kMargin), QPageLayout::Point));
        writer.setCreator(QStringLiteral("Neska"));
        QPainter painter;
        if (!painter.begin(&writer)) fail("The PDF writer cannot start");
        try {
            PageSurface page(writer, painter, images);
            // The sections are taken in this order so that each call finds only what the earlier
            // ones left; `elements` then holds the body.
            std::vector<json> documentHeader = takeSection(elements, "documentHeader", {});
            std::vector<json> pageHeader = takeSection(elements, "pageHeader", {"documentHeader"});
            std::vector<json> pageFooter = takeSection(elements, "pageFooter", {"documentHeader", "pageHeader"});
            PdfCursor cursor = _drawHeader(page, documentHeader, PdfCursor{});
            cursor = _drawHeader(page, pageHeader, cursor);
            // Must stand between headers and body: the body needs this height, and the pages it
            // opens need page.footer to be set.
            const double footerHeight = _drawPageFooter(page, pageFooter);
            _drawBody(page, elements, cursor, footerHeight);
        } catch (...) {
            // Painting is ended before the exception goes on. The bytes written so far are dropped
            // with this function and never reach the disk.
            painter.end();
            throw;
        }
        // A false answer means the document is not complete, so it is a failure and not a shorter
        // PDF.
        if (!painter.end()) fail("The PDF writer cannot finish the document");
    }
    buffer.close();
    return bytes;
}

// Writes beside the target first, so that a failure never leaves half a file at the path.
std::string writeReplacing(const QByteArray& bytes, const std::string& path) {
    // Process id and counter keep names apart between processes and between threads of one
    // process, as in "a.pdf.123-0.tmp" and "a.pdf.123-1.tmp".
    static std::atomic<unsigned> counter{0};
    const std::string temporary =
        path + "." + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1)) + ".tmp";
    const std::vector<uint8_t> data(bytes.begin(), bytes.end());
    std::string error = FileTools::bytesToFile(data, temporary);
    if (error.empty()) {
        std::error_code ec;
        // The temporary file lies in the target's own directory, so this is a rename in place and
        // not a copy. An existing file at the path is replaced.
        std::filesystem::rename(temporary, path, ec);
        if (!ec) return "";
        error = "Cannot write '" + path + "': " + ec.message();
    }
    std::error_code ignored;
    // The temporary file may never have come into being, so a failure here is ignored and the
    // first error is the one reported.
    std::filesystem::remove(temporary, ignored);
    // The reader knows the target, not our scratch name.
    for (size_t at = error.find(temporary); at != std::string::npos; at = error.find(temporary, at + path.size())) {
        // The search goes on behind the inserted path, so the text just put in is not looked at
        // again.
        error.replace(at, temporary.size(), path);
    }
    return error;
}

}  // namespace

std::string createPdfFromTemplate(const std::string& filledText, const std::string& pdfPath) {
    QByteArray bytes;
    try {
        // Everything is drawn in memory first, so a faulty layout leaves a file already at the
        // path untouched.
        bytes = render(filledText);
    } catch (const std::exception& e) {
        const std::string message = TS::lArgs("2790^Error creating PDF '{0}':\n{1}", {pdfPath, std::string(e.what())});
        LogService::exception(message, currentStackTrace());
        return message;
    } catch (...) {
        // Something thrown that is not a std::exception has no text of its own, so the same
        // message gets a fixed reason.
        const std::string message = TS::lArgs("2790^Error creating PDF '{0}':\n{1}", {pdfPath, std::string("unknown failure")});
        LogService::exception(message, currentStackTrace());
        return message;
    }
    try {
        // The writer's own text is passed on, empty when the file is in place; an exception on the
        // way also comes back as text.
        return writeReplacing(bytes, pdfPath);
    } catch (const std::exception& e) {
        return e.what();
    }
}

}  // namespace neska
