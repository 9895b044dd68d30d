/*
 * Turns the page geometry of the invoice layout canvas into QPainter calls. paintLayoutCanvas
 * fills the white page, sends the body boxes and then the footer boxes through paintBox, and lays
 * the selection outline on top. paintBox recurses into the children and hands text and pictures to
 * their own helpers. Measuring and drawing share one font factory and one line breaker,
 * PdfText::layOutLines, so both wrap text by the same rule. Changes of clip, pen or font sit
 * between save and restore, so they do not leak into the next box.
 */
#include "ui/simple_form_generator/gen/ui/control_widget/invoice/layout_canvas_painter.h"

#include <QColor>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QPen>
#include <QRectF>
#include <QString>
#include <QLineF>
#include <QTextLayout>
#include <algorithm>
#include <vector>
#include <cmath>

#include "logic/invoice/pdf/pdf_text.h"

namespace neska {

QFont QtCanvasTextMeasurer::fontFor(double fontSize, bool bold, bool italic) {
    QFont font;
    // Qt takes whole pixel sizes above zero, so 7.6 becomes 8 and 0.3, which rounds to 0, is
    // lifted to 1. Pixels rather than points keep the text in scale with the page, whatever the
    // screen's DPI.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(fontSize))));
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

double QtCanvasTextMeasurer::textHeight(const std::string& text, double fontSize, bool bold, double width) const {
    // Broken into lines as the canvas draws it, and as the PDF prints it.
    QTextLayout layout;
    // A column without width is measured as 1 wide, so the line breaker still gets a positive
    // width to work with.
    return PdfText::layOutLines(layout, text, fontFor(fontSize, bold, false), Qt::AlignLeft, 0, std::max(width, 1.0));
}

namespace {

// fromRgba keeps the alpha byte; the plain QColor(QRgb) constructor would ignore it and paint
// translucent colours solid.
QColor colorOf(uint32_t argb) { return QColor::fromRgba(argb); }

QRectF rectOf(const CanvasBox& b) { return QRectF(b.x, b.y, b.width, b.height); }

void paintLines(QPainter& p, const CanvasBox& b) {
    const auto& l = b.lines;
    if (l[0]) p.fillRect(QRectF(b.x, b.y, l[0]->width, b.height), colorOf(l[0]->color));
    if (l[1]) p.fillRect(QRectF(b.x, b.y, b.width, l[1]->width), colorOf(l[1]->color));
    if (l[2]) p.fillRect(QRectF(b.right() - l[2]->width, b.y, l[2]->width, b.height), colorOf(l[2]->color));
    if (l[3]) p.fillRect(QRectF(b.x, b.bottom() - l[3]->width, b.width, l[3]->width), colorOf(l[3]->color));
}

// Both directions travel in one flag set; paintText masks the horizontal part out again for the
// line breaker and tests the vertical flags itself.
Qt::Alignment alignmentOf(const CanvasBox& b) {
    Qt::Alignment a = b.hAlign == CanvasHAlign::center  ? Qt::AlignHCenter
                      : b.hAlign == CanvasHAlign::right ? Qt::AlignRight
                                                        : Qt::AlignLeft;
    a |= b.vAlign == CanvasVAlign::center   ? Qt::AlignVCenter
         : b.vAlign == CanvasVAlign::bottom ? Qt::AlignBottom
                                            : Qt::AlignTop;
    return a;
}

void paintText(QPainter& p, const CanvasBox& b) {
    // Padding larger than the box gives a room of 0 rather than a negative size, and the check
    // below then leaves without drawing.
    const QRectF room(b.x + b.padLeft, b.y + b.padTop, std::max(b.width - b.padLeft - b.padRight, 0.0),
                      std::max(b.height - b.padTop - b.padBottom, 0.0));
    if (b.text.empty() || room.width() <= 0 || room.height() <= 0) return;
    const QFont font = QtCanvasTextMeasurer::fontFor(b.fontSize, b.bold, b.italic);
    const Qt::Alignment alignment = alignmentOf(b);
    // The lines of the measure: a word wider than the room goes on over the next lines.
    QTextLayout layout;
    double used = PdfText::layOutLines(layout, b.text, font, alignment & Qt::AlignHorizontal_Mask, 0, room.width());
    int shown = layout.lineCount();
    // Half a pixel of tolerance keeps fractional font heights from causing a cut: in a room 20
    // high, text of 20.4 is drawn whole and text of 20.6 is cut.
    const bool cut = b.elide && used > room.height() + 0.5;
    // The first line counts as shown even when it is higher than the room, so there is a line to
    // put the ellipsis on. In a room 30 high, lines ending at 12, 24 and 36 leave shown at 2 and
    // used at 24, which then serves the vertical alignment.
    if (cut) {
        // A fixed height shows the lines that fit and marks the cut with an ellipsis.
        shown = 1;
        while (shown < layout.lineCount() && layout.lineAt(shown).rect().bottom() <= room.height() + 0.5) ++shown;
        used = layout.lineAt(shown - 1).rect().bottom();
    }
    // Text that is not elided may be higher than the room; bottom or centre alignment then starts
    // it above the room and the clip hides what sticks out.
    double top = room.top();
    if (alignment & Qt::AlignBottom) top = room.bottom() - used;
    else if (alignment & Qt::AlignVCenter) top = room.top() + (room.height() - used) / 2;
    p.save();
    // Intersecting keeps the clips of the enclosing boxes in force; replacing the clip would let
    // text show outside a parent.
    p.setClipRect(room, Qt::IntersectClip);
    p.setFont(font);
    p.setPen(colorOf(b.textColor));
    const QPointF origin(room.left(), top);
    // When cut, the last visible line is left out here because it is drawn again below with its
    // ellipsis.
    for (int i = 0; i < shown - (cut ? 1 : 0); ++i) layout.lineAt(i).draw(&p, origin);
    if (cut) {
        const QTextLine last = layout.lineAt(shown - 1);
        // Takes the text from the start of the last visible line to the very end, not just that
        // line, so that it is too long for the width and gets an ellipsis. Separators become
        // spaces because the result must stay on one line.
        const QString rest = layout.text().mid(last.textStart()).replace(QChar::LineSeparator, QChar(' '));
        const QString elided = QFontMetricsF(font).elidedText(rest.simplified(), Qt::ElideRight, room.width());
        p.drawText(QRectF(room.left(), top + last.y(), room.width(), last.height()),
                   static_cast<int>((alignment & Qt::AlignHorizontal_Mask) | Qt::AlignTop), elided);
    }
    p.restore();
}

void paintImage(QPainter& p, const CanvasBox& b, const CanvasPictureLookup& pictures) {
    // An empty lookup function is allowed and leads to the grey symbol, as does a null pointer or
    // a null image.
    const QImage* image = pictures ? pictures(b) : nullptr;
    if (image && !image->isNull() && b.width > 0 && b.height > 0) {
        // Scales to the largest size that fits with the proportions kept: a 200 by 100 picture in
        // a 100 by 100 box becomes 100 by 50.
        const QSizeF fitted = QSizeF(image->size()).scaled(QSizeF(b.width, b.height), Qt::KeepAspectRatio);
        // The alignment runs from -1 (left or top) over 0 (centre) to 1 (right or bottom). With 50
        // pixels to spare, 0 gives an offset of 50 * 1 / 2 = 25.
        const double x = b.x + (b.width - fitted.width()) * (b.imageAlignX + 1) / 2;
        const double y = b.y + (b.height - fitted.height()) * (b.imageAlignY + 1) / 2;
        p.drawImage(QRectF(QPointF(x, y), fitted), *image);
        return;
    }
    // The grey symbol: a framed picture with a hill, centred in the box.
    const double s = std::min({b.symbolSize, b.width, b.height});
    if (s <= 0) return;
    const QRectF r(b.x + (b.width - s) / 2, b.y + (b.height - s) / 2, s, s);
    p.save();
    // The stroke grows with the symbol, 2 wide at a size of 24, and does not go below 1.
    p.setPen(QPen(colorOf(b.symbolColor), std::max(1.0, s / 12)));
    p.setBrush(Qt::NoBrush);
    p.drawRect(r.adjusted(s * 0.1, s * 0.2, -s * 0.1, -s * 0.2));
    p.drawLine(QPointF(r.left() + s * 0.15, r.bottom() - s * 0.25), QPointF(r.center().x(), r.top() + s * 0.45));
    p.drawLine(QPointF(r.center().x(), r.top() + s * 0.45), QPointF(r.right() - s * 0.15, r.bottom() - s * 0.25));
    p.restore();
}

// Paints in a fixed order: background, lines, own content, children. linesOverChildren moves the
// lines to the end, so that the children's backgrounds cannot cover them.
void paintBox(QPainter& p, const CanvasBox& b, const CanvasPictureLookup& pictures) {
    p.save();
    // A box never shows beyond its room: a row's slot, a cell, the page's column.
    if (b.width > 0 && b.height > 0) p.setClipRect(rectOf(b), Qt::IntersectClip);
    if (b.background) p.fillRect(rectOf(b), colorOf(*b.background));
    if (!b.linesOverChildren) paintLines(p, b);
    switch (b.kind) {
        case CanvasBox::Kind::text:
        case CanvasBox::Kind::message: paintText(p, b); break;
        case CanvasBox::Kind::image: paintImage(p, b, pictures); break;
        case CanvasBox::Kind::plain: break;
    }
    // The children are drawn before restore, so they inherit this box's clip. Nothing is
    // translated, so their coordinates count from the page and not from the parent.
    for (const auto& c : b.children) paintBox(p, c, pictures);
    if (b.linesOverChildren) paintLines(p, b);
    p.restore();
}

}  // namespace

void paintDashedRect(QPainter& painter, const CanvasRect& rect) {
    painter.save();
    QPen pen(QColor::fromRgba(0xFFF44336u), 2);
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    // The first corner is repeated at the end, so the loop closes the rectangle with its fourth
    // side.
    const QPointF corners[5] = {{rect.x, rect.y}, {rect.x + rect.width, rect.y}, {rect.x + rect.width, rect.y + rect.height},
                                {rect.x, rect.y + rect.height}, {rect.x, rect.y}};
    for (int i = 0; i < 4; ++i) {
        const QPointF a = corners[i], bEnd = corners[i + 1];
        const double length = std::hypot(bEnd.x() - a.x(), bEnd.y() - a.y());
        // A side without length has no direction, and dividing by it below would give invalid
        // points.
        if (length <= 0) continue;
        // A vector one pixel long turns distances into points: on the side from (10,10) to
        // (110,10) a dash from 5 to 9 runs from (15,10) to (19,10). The pattern starts anew at
        // each corner.
        const QPointF dir = (bEnd - a) / length;
        for (const auto& [from, to] : LayoutCanvasGeometry::dashes(length)) painter.drawLine(a + dir * from, a + dir * to);
    }
    painter.restore();
}

void paintDashedRoundedFrame(QPainter& painter, const QRectF& rect, const QColor& color) {
    if (rect.width() <= 0 || rect.height() <= 0) return;
    QPainterPath path;
    path.addRoundedRect(rect, 4, 4);
    // The outline flattened once, with the length run up to each point: a walk along it is linear
    // (a search of the path for every pixel of every dash made a frame cost milliseconds).
    const QList<QPolygonF> parts = path.toSubpathPolygons();
    if (parts.isEmpty() || parts.front().size() < 2) return;
    const QPolygonF& line = parts.front();
    // run[i] is the distance along the outline up to point i: steps of 3 and 4 give 0, 3, 7.
    std::vector<double> run(static_cast<size_t>(line.size()), 0.0);
    for (qsizetype i = 1; i < line.size(); ++i)
        run[static_cast<size_t>(i)] = run[static_cast<size_t>(i - 1)] + QLineF(line[i - 1], line[i]).length();
    const double length = run.back();
    if (length <= 0) return;
    // Finds the point at distance d by interpolating within one segment. The cursor moves forward
    // only, so distances must be asked in rising order; its bound keeps segment + 1 a valid index.
    // With run 0, 3, 7 and d = 5, it stops at segment 1 and takes (5 - 3) / 4 = half of it.
    const auto pointAt = [&](double d, size_t& segment) {
        while (segment + 2 < run.size() && run[segment + 1] < d) ++segment;
        const double span = run[segment + 1] - run[segment];
        const double f = span > 0 ? std::clamp((d - run[segment]) / span, 0.0, 1.0) : 0.0;
        const QPointF a = line[static_cast<qsizetype>(segment)];
        const QPointF b = line[static_cast<qsizetype>(segment + 1)];
        return a + (b - a) * f;
    };
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPen pen(color, 2);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // Each dash follows the path through the corners: its start, the outline's points inside it, its end.
    QPolygonF dash;
    size_t segment = 0;
    for (const auto& [from, to] : LayoutCanvasGeometry::dashes(length)) {
        dash.clear();
        dash << pointAt(from, segment);
        for (size_t i = segment + 1; i + 1 < run.size() && run[i] < to; ++i) dash << line[static_cast<qsizetype>(i)];
        // The end is searched with a copy, so the cursor stays at the dash's start and the next
        // dash moves it on from there.
        size_t end = segment;
        dash << pointAt(to, end);
        painter.drawPolyline(dash);
    }
    painter.restore();
}

void paintLayoutCanvas(QPainter& painter, const CanvasPage& page, const std::optional<CanvasRect>& outline,
                       const CanvasPictureLookup& pictures) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.fillRect(QRectF(0, 0, page.canvasWidth, page.canvasHeight), Qt::white);
    // This clip replaces the one in force, and the boxes then narrow it by intersection. The
    // outline drawn last is held to the page by it too.
    painter.setClipRect(QRectF(0, 0, page.canvasWidth, page.canvasHeight));
    for (const auto& b : page.body) paintBox(painter, b, pictures);
    for (const auto& b : page.footer) paintBox(painter, b, pictures);
    if (outline) paintDashedRect(painter, *outline);
    painter.restore();
}

}  // namespace neska
