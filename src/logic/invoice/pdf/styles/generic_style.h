#pragma once

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QPen>
#include <QRectF>

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

class QPainter;

namespace neska {

// A style key of a layout element that cannot be used; ends the rendering of the document.
class PdfStyleError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Insets in points.
struct PdfPadding {
    double left = 0;
    double right = 0;
    double top = 0;
    double bottom = 0;
};

// How a text sits in its rectangle: Qt alignment flags (one horizontal, one vertical) and the
// extra space between lines in points. Texts always wrap at word boundaries.
struct PdfTextFormat {
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    double lineSpacing = 0;
    // The flags for QPainter::drawText and QFontMetricsF::boundingRect.
    int flags() const { return static_cast<int>(alignment) | Qt::TextWordWrap; }
};

// The look of one grid cell. The grid fills it with its own defaults; setStyle then overrides
// what the cell object names.
struct PdfCellStyle {
    PdfTextFormat format;
    QFont font;
    QBrush textColor{Qt::black};
    std::optional<QBrush> background;  // none: the cell is not filled
    QPen left, right, top, bottom;
    PdfPadding padding{0.5, 0.5, 0.5, 0.5};
};

// Colours, sizes, paddings and backgrounds of layout elements (JSON objects of a filled layout).
// Stateless; safe on any thread.
class GenericStyle {
public:
    // Hexadecimal RGB digits, every "#" removed first; only the six lowest digits count and the
    // colour is opaque ("fff" is 0, 15, 255). Throws PdfStyleError for any other text.
    static QColor getColorFromHex(std::string_view text);
    static QBrush getBrushFromHex(std::string_view text);
    // The solid brush of the object's "color"; none without that key.
    static std::optional<QBrush> getColor(const nlohmann::ordered_json& object);
    // Fills the rectangle with the object's "color"; nothing without one.
    static void drawBackground(QPainter& painter, const QRectF& rect, const nlohmann::ordered_json& object);

    // The key's number, or the default when the key is absent; a present key that holds no
    // number throws.
    static double getWidth(const nlohmann::ordered_json& object, double defaultWidth);
    static double getHeight(const nlohmann::ordered_json& object, double defaultHeight);

    // Grid cells: a side missing from "padding" keeps the library's cell padding of 0.5.
    static PdfPadding toPdfPadding(const nlohmann::ordered_json& cell);
    // Elements and measuring: no "padding", or a side missing from it, is 0.
    static PdfPadding toPdfPaddingGeneric(const nlohmann::ordered_json& object);

    // Text format, font and colour when the cell has "textStyle"; background from "color";
    // the four pens from "borders" (all transparent without); padding when it has "padding".
    static void setStyle(PdfCellStyle& cell, const nlohmann::ordered_json& cellObject);

    // The number under key, which must be one; for the readers above.
    static double numberOf(const nlohmann::ordered_json& object, const char* key);
};

}  // namespace neska
