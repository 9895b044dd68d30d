#pragma once

#include <QPen>
#include <QPointF>
#include <QRectF>

#include <nlohmann/json_fwd.hpp>

class QPainter;

namespace neska {

// The four pens of a grid cell's sides.
struct PdfBorderPens {
    QPen left, right, top, bottom;
};

// Border sides of elements and grid cells: "borders" holds "left", "right", "top", "bottom",
// each {"color": colour text, "width": number}.
class BorderStyle {
public:
    // A side shows when its "color" is a text that is not blank; its width is "width", 1.5 when
    // that is absent or no number.
    static PdfBorderPens toPdfBorders(const nlohmann::ordered_json& cell);
    // side may be null (no such side): the transparent pen.
    static QPen createPenOrTransparent(const nlohmann::ordered_json* side);
    // Black, alpha 0, width 0: a side that shows nothing.
    static QPen transparentPen();

    // The element's sides around rect: left, right, top, bottom.
    static void drawBorders(QPainter& painter, const QRectF& rect, const nlohmann::ordered_json& element);
    // One side from start to end; nothing for a null or blank side.
    static void drawLine(QPainter& painter, const nlohmann::ordered_json* side, const QPointF& start,
                         const QPointF& end);
};

}  // namespace neska
