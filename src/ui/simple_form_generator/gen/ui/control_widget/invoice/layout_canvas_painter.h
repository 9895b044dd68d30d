#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <functional>
#include <optional>
#include <string>

#include "screens/simple_form_generator/layout_designer/layout_canvas.h"

class QPainter;

namespace neska {

// Measures wrapped text with the canvas's own screen font.
class QtCanvasTextMeasurer : public CanvasTextMeasurer {
public:
    double textHeight(const std::string& text, double fontSize, bool bold, double width) const override;
    static QFont fontFor(double fontSize, bool bold, bool italic);
};

// The picture of an image box, or none for the grey symbol.
using CanvasPictureLookup = std::function<const QImage*(const CanvasBox&)>;

// Paints the white page with its boxes and, when given, the red dashed outline.
void paintLayoutCanvas(QPainter& painter, const CanvasPage& page, const std::optional<CanvasRect>& outline,
                       const CanvasPictureLookup& pictures);

// The red dashes around a box of that size, from its top-left corner.
void paintDashedRect(QPainter& painter, const CanvasRect& rect);

// A dashed frame with rounded corners (radius 4) over the whole rectangle, 2 pixels wide in that
// colour, with the outline's dashes along the whole path: the hierarchy panel frames its nodes so.
void paintDashedRoundedFrame(QPainter& painter, const QRectF& rect, const QColor& color);

}  // namespace neska
