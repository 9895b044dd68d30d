#pragma once

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <optional>
#include <vector>

#include "screens/simple_form_generator/card_logic.h"

class QFont;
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

// One control's part of a card line.
struct CardPiece {
    QString text;
    // Into the fonts of one paint; 0: the plain font.
    int font = 0;
    // None: the card's text colour.
    std::optional<QColor> color;
    Qt::Alignment align = Qt::AlignLeft;
    bool isIcon = false;
    // A tag's pill, or a text's own background, behind the text; none: nothing behind it.
    std::optional<QColor> tagFill;
    bool pill = false;
    // An avatar's disc, its initials centred on it; none: no disc.
    std::optional<QColor> discFill;
    double discRadius = 0;
    bool wrap = false;
    std::optional<int> maxLines;
    // An image control: its picture file (imageControlPicture), fitted into a box of the form's
    // picture height; empty: the empty picture.
    bool isImage = false;
    QString imageFile;

    bool operator==(const CardPiece&) const = default;
};

// What a paint of a card in its current state shows: its look, its widths and each piece of
// text or glyph with its font and place. Two equal pictures paint alike.
struct CardPicture {
    struct Piece {
        int column = 0;
        int line = 0;
        QString font;
        CardPiece piece;

        bool operator==(const Piece&) const = default;
    };
    CardLook look;
    double fixedAllowance = 0;
    std::vector<CardColumnBox> widths;
    std::vector<Piece> pieces;

    bool operator==(const CardPicture&) const = default;
};

// plain: the font of the controls without a text style (the widget's).
CardPicture cardPictureOf(const CardLogic& logic, const QFont& plain);

// Paints one card into rect: the background by state (pressed, then hovered unless focused, then
// the look's own), the 1-px lines, and the columns' controls at the card's widths: texts in their
// style and alignment, icons as glyphs of the icon font, image controls as their pictures. Shared
// by the list view's delegate and the form's card control, so that both draw a card alike.
void paintCard(QPainter& painter, const QRectF& rect, const CardLogic& logic, CardPointerState pointer,
               const QColor& textColor);

// The control with an action (a validate) whose part of the card painted into rect lies under
// point, as paintCard places it; null where the point falls on no such control.
GenControlPtr cardControlAt(const CardLogic& logic, const QRectF& rect, QPointF point, const QFont& plain);

// The box that the control's pieces take in the card painted into rect; empty when none shows.
QRectF cardControlBox(const CardLogic& logic, const QRectF& rect, const GenControlPtr& control, const QFont& plain);

}  // namespace neska
