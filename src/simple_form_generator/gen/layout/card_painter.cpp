/*
 * Measures a card and paints it from its CardLogic, which supplies the look, the column widths and
 * the card itself. cardColumnText turns a column's controls into lines of text, both for the
 * height and for the painting. A CardLogic without a card still gets a background and lines, but
 * no texts.
 */
#include "simple_form_generator/gen/layout/card_painter.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStringList>
#include <algorithm>

#include "simple_form_generator/gen/layout/control_renderer.h"
#include "simple_form_generator/gen_card.h"

namespace neska {

namespace {

// Above and below the band's texts, and before its first column.
constexpr double kCardPaintPadding = 8;

}  // namespace

// fromRgba keeps the alpha part, which QColor's plain QRgb constructor would ignore.
QColor cardColor(ArgbColor argb) { return QColor::fromRgba(static_cast<QRgb>(argb)); }

QString cardColumnText(const GenCardColumn& column) {
    QStringList lines;
    for (const GenControlPtr& c : column.controls) {
        if (!c || !c->isVisible) continue;
        const std::string value = valueText(c->value);
        const std::string text = !value.empty() ? value : c->label;
        if (!text.empty()) lines << QString::fromStdString(text);
    }
    return lines.join('\n');
}

// The count starts at one line, so a card without texts keeps a line's height. With two lines, a
// font height of 16 and a column padding of 2, the result is 2 * 16 + 2 * (8 + 2) = 52.
int cardContentHeight(const CardLogic& logic, const QFontMetrics& metrics) {
    double padding = 0;
    int lines = 1;
    if (logic.card) {
        for (const CardColumnBox& box : logic.widths().columns) padding = std::max(padding, box.verticalPadding);
        for (const GenCardColumn& column : logic.card->columns)
            lines = std::max(lines, static_cast<int>(cardColumnText(column).count('\n')) + 1);
    }
    return lines * metrics.height() + 2 * static_cast<int>(kCardPaintPadding + padding);
}

double cardContentWidth(const CardLogic& logic) {
    double width = 0;
    if (logic.card)
        for (const CardColumnBox& box : logic.widths().columns) width += std::max(0.0, box.width);
    return width;
}

void paintCard(QPainter& p, const QRectF& rect, const CardLogic& logic, CardPointerState pointer,
               const QColor& textColor) {
    // Paired with the restore at the end, so the caller's pen comes back unchanged.
    p.save();
    const CardLook look = logic.look();
    ArgbColor background = look.background;
    // Pressed wins over the other states; hovering shows only on a card that is neither focused
    // nor selected.
    if (pointer.pressed) background = look.pressed;
    else if (pointer.hovered && !logic.isFocused && !logic.isSelected) background = look.hover;
    p.fillRect(rect, cardColor(background));
    QPen line(cardColor(look.lineColor));
    line.setWidthF(look.lineWidth);
    p.setPen(line);
    const double left = rect.left(), right = rect.right() + 1, top = rect.top(), bottom = rect.bottom() + 1;
    // A pen is centred on its path, so half a pixel inwards a 1-px line fills the first pixel row
    // exactly.
    p.drawLine(QPointF(left, top + 0.5), QPointF(right, top + 0.5));
    if (look.bottomLine) p.drawLine(QPointF(left, bottom - 0.5), QPointF(right, bottom - 0.5));
    if (look.sideBorders) {
        p.drawLine(QPointF(left + 0.5, top), QPointF(left + 0.5, bottom));
        p.drawLine(QPointF(right - 0.5, top), QPointF(right - 0.5, bottom));
    }
    if (logic.card) {
        const CardWidths widths = logic.widths();
        const auto& columns = logic.card->columns;
        p.setPen(textColor);
        double x = left + kCardPaintPadding;
        // Stops at the shorter list, so a column without a box is not painted.
        for (size_t i = 0; i < columns.size() && i < widths.columns.size(); ++i) {
            const CardColumnBox& box = widths.columns[i];
            const double w = std::max(0.0, box.width);
            const double pad = kCardPaintPadding + box.verticalPadding;
            // The text is cut before the right padding: with right at 200 and x at 150, a width of
            // 60 becomes 42. x still moves on by the full width, so columns beyond the edge shrink
            // to nothing.
            const QRectF cell(x, top + pad, std::max(0.0, std::min(w, right - x - kCardPaintPadding)),
                              std::max(0.0, rect.height() - 2 * pad));
            p.drawText(cell, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, cardColumnText(columns[i]));
            x += w;
        }
    }
    p.restore();
}

}  // namespace neska
