#pragma once

#include <QColor>
#include <QRectF>
#include <QString>

#include "simple_form_generator/card_logic.h"

class QFontMetrics;
class QPainter;

namespace neska {

// The pointer's state over a card, as its view tracks it.
struct CardPointerState {
    bool hovered = false;
    bool pressed = false;
};

QColor cardColor(ArgbColor argb);

// The texts of a card column: each visible control's value, else its label, one line each.
QString cardColumnText(const GenCardColumn& column);

// The height a card's content takes: its tallest column, one line per control (controls between
// row markers share one) in each control's own font, and the band's padding. metrics is the font
// of the controls without a text style.
int cardContentHeight(const CardLogic& logic, const QFontMetrics& metrics);

// The width of a card's columns side by side, as CardLogic::widths gives them.
double cardContentWidth(const CardLogic& logic);

// Paints one card into rect: the background by state (pressed, then hovered unless focused, then
// the look's own), the 1-px lines, and the columns' controls at the card's widths: texts in their
// style and alignment, icons as glyphs of the icon font. Shared by the list view's delegate and the
// form's card control, so that both draw a card alike.
void paintCard(QPainter& painter, const QRectF& rect, const CardLogic& logic, CardPointerState pointer,
               const QColor& textColor);

}  // namespace neska
