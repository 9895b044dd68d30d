/*
 * Turns the "borders" of an element or grid cell into pens, either four at once for a cell or side
 * by side as lines on a painter. Both ways look a side up with borderSideOf and let borderSidePen
 * decide whether it shows; a hidden side becomes a transparent pen in the first and no drawing in
 * the second. A side or colour that is missing or of the wrong type hides the side, but a colour
 * text that is not hexadecimal throws PdfStyleError.
 */
#include "logic/invoice/pdf/styles/border_style.h"

#include "base/tools/string_tools.h"
#include "logic/invoice/pdf/styles/generic_style.h"

#include <nlohmann/json.hpp>

#include <QPainter>

#include <optional>

namespace neska {

using json = nlohmann::ordered_json;

namespace {

// The pen of a side that shows, else none.
std::optional<QPen> borderSidePen(const json* side) {
    if (!side || !side->is_object()) return std::nullopt;
    auto color = side->find("color");
    if (color == side->end() || !color->is_string()) return std::nullopt;
    const std::string text = StringTools::trim(color->get_ref<const std::string&>());
    if (text.empty()) return std::nullopt;
    auto width = side->find("width");
    const double w = width != side->end() && width->is_number() ? width->get<double>() : 1.5;
    QPen pen(GenericStyle::getColorFromHex(text));
    pen.setWidthF(w);
    return pen;
}

// The pointer aims into borders, so it holds only while that json lives unchanged. A JSON null
// side counts as absent.
const json* borderSideOf(const json& borders, const char* key) {
    if (!borders.is_object()) return nullptr;
    auto it = borders.find(key);
    return it == borders.end() || it->is_null() ? nullptr : &*it;
}

const json& bordersObjectOf(const json& object) {
    // Static, so that the returned reference outlives the call; being a JSON null, it makes
    // borderSideOf find no side.
    static const json none;
    if (!object.is_object()) return none;
    auto it = object.find("borders");
    return it == object.end() ? none : *it;
}

}  // namespace

QPen BorderStyle::transparentPen() {
    // Alpha 0 does the hiding: Qt draws a pen of width 0 as a one-pixel line, not as nothing.
    QPen pen(QColor(0, 0, 0, 0));
    pen.setWidthF(0);
    return pen;
}

QPen BorderStyle::createPenOrTransparent(const json* side) {
    std::optional<QPen> pen = borderSidePen(side);
    return pen ? *pen : transparentPen();
}

PdfBorderPens BorderStyle::toPdfBorders(const json& cell) {
    const json& borders = bordersObjectOf(cell);
    PdfBorderPens pens;
    pens.left = createPenOrTransparent(borderSideOf(borders, "left"));
    pens.right = createPenOrTransparent(borderSideOf(borders, "right"));
    pens.top = createPenOrTransparent(borderSideOf(borders, "top"));
    pens.bottom = createPenOrTransparent(borderSideOf(borders, "bottom"));
    return pens;
}

void BorderStyle::drawBorders(QPainter& painter, const QRectF& rect, const json& element) {
    const json& borders = bordersObjectOf(element);
    drawLine(painter, borderSideOf(borders, "left"), rect.topLeft(), rect.bottomLeft());
    drawLine(painter, borderSideOf(borders, "right"), rect.topRight(), rect.bottomRight());
    drawLine(painter, borderSideOf(borders, "top"), rect.topLeft(), rect.topRight());
    drawLine(painter, borderSideOf(borders, "bottom"), rect.bottomLeft(), rect.bottomRight());
}

void BorderStyle::drawLine(QPainter& painter, const json* side, const QPointF& start, const QPointF& end) {
    std::optional<QPen> pen = borderSidePen(side);
    if (!pen) return;
    painter.save();
    painter.setPen(*pen);
    painter.drawLine(start, end);
    painter.restore();
}

}  // namespace neska
