/*
 * Reads colours, sizes and padding from layout json and gathers them, with text style and borders,
 * into a cell's style. An absent key falls back to a default or to no value, while a present key
 * of the wrong type throws PdfStyleError, so a bad layout stops the drawing instead of passing
 * unnoticed. setStyle is where the parts meet: it calls the readers here, PdfTextStyle and
 * BorderStyle for one cell.
 */
#include "logic/invoice/pdf/styles/generic_style.h"

#include "logic/invoice/pdf/styles/border_style.h"
#include "logic/invoice/pdf/styles/text_style.h"

#include <nlohmann/json.hpp>

#include <QPainter>

namespace neska {

using json = nlohmann::ordered_json;

namespace {

int colourHexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string colourShown(std::string_view text) { return "'" + std::string(text) + "'"; }

}  // namespace

// Shifts each digit in from the right and skips '#' wherever it stands. "#FF8000" gives 255, 128,
// 0; "1FF8000" gives the same, as its leading 1 is pushed out; a short "F00" is read as 0x000F00,
// which is 0, 15, 0.
QColor GenericStyle::getColorFromHex(std::string_view text) {
    uint32_t value = 0;
    bool any = false;
    for (char c : text) {
        if (c == '#') continue;
        const int d = colourHexDigit(c);
        if (d < 0) throw PdfStyleError("The colour " + colourShown(text) + " is not hexadecimal");
        // Digits above the six lowest fall out of the 24 bits.
        value = ((value << 4) | static_cast<uint32_t>(d)) & 0xFFFFFFu;
        any = true;
    }
    // An empty text, or one of '#' alone, has no digit and would otherwise come out as black.
    if (!any) throw PdfStyleError("The colour " + colourShown(text) + " is not hexadecimal");
    return QColor(static_cast<int>((value >> 16) & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                  static_cast<int>(value & 0xFF));
}

QBrush GenericStyle::getBrushFromHex(std::string_view text) { return QBrush(getColorFromHex(text), Qt::SolidPattern); }

std::optional<QBrush> GenericStyle::getColor(const json& object) {
    if (!object.is_object()) return std::nullopt;
    auto it = object.find("color");
    if (it == object.end()) return std::nullopt;
    // A JSON null lands here too and throws; only a missing key means no colour.
    if (!it->is_string()) throw PdfStyleError("\"color\" is not a text");
    return getBrushFromHex(it->get_ref<const std::string&>());
}

void GenericStyle::drawBackground(QPainter& painter, const QRectF& rect, const json& object) {
    if (auto brush = getColor(object)) painter.fillRect(rect, *brush);
}

double GenericStyle::numberOf(const json& object, const char* key) {
    // at() throws the json library's own exception for a missing key, so callers check contains()
    // first to keep their defaults.
    const json& v = object.at(key);
    if (!v.is_number()) throw PdfStyleError(std::string("\"") + key + "\" is not a number");
    return v.get<double>();
}

double GenericStyle::getWidth(const json& object, double defaultWidth) {
    return object.is_object() && object.contains("width") ? numberOf(object, "width") : defaultWidth;
}

double GenericStyle::getHeight(const json& object, double defaultHeight) {
    return object.is_object() && object.contains("height") ? numberOf(object, "height") : defaultHeight;
}

namespace {

PdfPadding paddingSidesOf(const json& object, double missing) {
    PdfPadding p{missing, missing, missing, missing};
    if (!object.is_object()) return p;
    auto it = object.find("padding");
    if (it == object.end()) return p;
    if (!it->is_object()) throw PdfStyleError("\"padding\" is not an object");
    auto side = [&](const char* key, double& target) {
        // Each side falls back on its own: {"left": 4} in a cell gives left 4 and 0.5 for the
        // other three.
        if (it->contains(key)) target = GenericStyle::numberOf(*it, key);
    };
    side("left", p.left);
    side("right", p.right);
    side("top", p.top);
    side("bottom", p.bottom);
    return p;
}

}  // namespace

PdfPadding GenericStyle::toPdfPadding(const json& cell) { return paddingSidesOf(cell, 0.5); }

PdfPadding GenericStyle::toPdfPaddingGeneric(const json& object) { return paddingSidesOf(object, 0); }

void GenericStyle::setStyle(PdfCellStyle& cell, const json& cellObject) {
    // Without "textStyle" the cell keeps the format, font and text colour it already had;
    // "padding" below works likewise. Background and borders are overwritten either way, so
    // nothing of an earlier style stays in them.
    if (cellObject.is_object() && cellObject.contains("textStyle")) {
        cell.format = PdfTextStyle::format(cellObject);
        cell.font = PdfTextStyle::getFont(cellObject);
        cell.textColor = PdfTextStyle::getTextColor(cellObject);
    }
    cell.background = getColor(cellObject);
    if (cellObject.is_object() && cellObject.contains("borders")) {
        PdfBorderPens pens = BorderStyle::toPdfBorders(cellObject);
        cell.left = pens.left;
        cell.right = pens.right;
        cell.top = pens.top;
        cell.bottom = pens.bottom;
    } else {
        cell.left = cell.right = cell.top = cell.bottom = BorderStyle::transparentPen();
    }
    if (cellObject.is_object() && cellObject.contains("padding")) cell.padding = toPdfPadding(cellObject);
}

}  // namespace neska
