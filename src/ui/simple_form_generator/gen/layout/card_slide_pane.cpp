/*
 * Draws a band of action buttons that slides over a card from its right edge, and keeps one such
 * band open per thread. Opening a pane dismisses the one open before it, lays the buttons out for
 * the card, then lets an animation feed place(), which moves the whole band and reports how much
 * of it shows. follow() keeps an open band on a card that moves or changes width. A click, Escape,
 * another pane opening or the focus moving elsewhere all end in dismiss(), which runs once and
 * leaves the deletion to the event loop.
 */
#include "ui/simple_form_generator/gen/layout/card_slide_pane.h"

#include <QAbstractAnimation>
#include <QApplication>
#include <QFont>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>
#include <QPen>
#include <QPointer>
#include <QStringList>
#include <QTextLayout>
#include <QTextLine>
#include <QTextOption>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>
#include <utility>

#include "ui/simple_form_generator/gen/layout/card_painter.h"
#include "ui/simple_form_generator/gen/ui/shared/icon_font.h"

namespace neska {

namespace {

constexpr ArgbColor kSlideTextWhite = 0xFFFFFFFF;

// The one open band of the window thread.
QPointer<CardSlidePane>& openPane() {
    // A QPointer, so the entry turns null by itself if the pane is destroyed together with its
    // host.
    thread_local QPointer<CardSlidePane> pane;
    return pane;
}

// Only the family and size fall back to the base font; weight and slant are set from the style in
// either case. A size of 13.5 becomes 14 pixels, and 0.3 rounds to 0 and is lifted to 1, as
// setPixelSize accepts no zero.
QFont labelFont(const TextStyle& style, const QFont& base) {
    QFont font = base;
    if (style.fontFamily && !style.fontFamily->empty()) font.setFamily(QString::fromStdString(*style.fontFamily));
    if (style.fontSize && *style.fontSize > 0) font.setPixelSize(std::max(1, static_cast<int>(std::lround(*style.fontSize))));
    font.setBold(style.fontWeight.value_or(400) >= 600);
    font.setItalic(style.italic);
    return font;
}

// The label broken into at most maxLines lines of that width, the last cut with an ellipsis when
// more would follow; a line break of the label starts a line.
QStringList labelLines(const QString& label, const QFont& font, double width, int maxLines) {
    // With maxLines 2 and the label "a\nb\nc", "a" fills the first line; at "b" one line is
    // already stored, so "b c" is joined and cut to the width. A last line that fits comes back
    // whole, since elidedText shortens only what is too wide.
    QStringList lines;
    const QFontMetricsF metrics(font);
    const QStringList paragraphs = label.split('\n');
    for (int p = 0; p < paragraphs.size(); ++p) {
        QTextLayout layout(paragraphs[p], font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(std::max(1.0, width));
            const QString text = paragraphs[p].mid(line.textStart(), line.textLength()).trimmed();
            if (static_cast<int>(lines.size()) == maxLines - 1) {
                // The last line takes the rest, cut short.
                QString rest = paragraphs[p].mid(line.textStart());
                for (int q = p + 1; q < paragraphs.size(); ++q) rest += ' ' + paragraphs[q];
                lines << metrics.elidedText(rest.simplified(), Qt::ElideRight, width);
                layout.endLayout();
                return lines;
            }
            lines << text;
        }
        layout.endLayout();
    }
    return lines;
}

}  // namespace

// ---- CardSlideButton ----

CardSlideButton::CardSlideButton(CardActionLook look, QWidget* parent) : QAbstractButton(parent), look_(std::move(look)) {
    setFocusPolicy(Qt::StrongFocus);
    setText(QString::fromStdString(look_.label));
    setAccessibleName(QString(text()).replace('\n', ' '));
    setCursor(Qt::PointingHandCursor);
}

void CardSlideButton::keyPressEvent(QKeyEvent* event) {
    // The keypad's Enter carries KeypadModifier, so that one is masked out; with Ctrl, Shift or
    // Alt held the key goes to the base class.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        event->accept();
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void CardSlideButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRectF box(rect());
    QColor fill = cardColor(look_.background);
    if (isDown()) fill = fill.darker(115);
    p.fillRect(box, fill);
    const QColor ink = cardColor(look_.style.color.value_or(kSlideTextWhite));
    const QFont font = labelFont(look_.style, QApplication::font());
    const QFontMetricsF metrics(font);
    // Two pixels stay free on either side. The limit is kept at 1 or more because labelLines
    // compares with maxLines - 1: a limit of 0 would never match and the lines would go uncut.
    const QStringList lines = labelLines(text(), font, box.width() - 4, std::max(1, look_.maxLines));
    const bool hasIcon = look_.icon && !look_.icon->name.empty();
    const double iconSize = look_.iconSize;
    const double textHeight = metrics.lineSpacing() * static_cast<double>(lines.size());
    const double height = textHeight + (hasIcon ? iconSize + look_.iconGap : 0);
    // Icon, gap and lines are centred as one block: in a box 100 high, an icon of 24, a gap of 4
    // and two lines of 16 make 60, so drawing starts at 20. A block taller than the box starts at
    // its top.
    double y = box.top() + std::max(0.0, (box.height() - height) / 2);
    if (hasIcon) {
        p.setFont(iconFont(static_cast<int>(iconSize)));
        p.setPen(look_.icon->color ? cardColor(*look_.icon->color) : ink);
        p.drawText(QRectF(box.left(), y, box.width(), iconSize), Qt::AlignCenter,
                   QString::fromStdString(look_.icon->name));
        y += iconSize + look_.iconGap;
    }
    p.setFont(font);
    p.setPen(ink);
    for (const QString& line : lines) {
        p.drawText(QRectF(box.left(), y, box.width(), metrics.lineSpacing()), Qt::AlignHCenter | Qt::AlignVCenter,
                   line);
        y += metrics.lineSpacing();
    }
    if (hasFocus()) {
        // The keyboard's place, inside the button's own colour.
        QPen pen(ink);
        pen.setWidth(2);
        pen.setStyle(Qt::DotLine);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawRect(box.adjusted(2, 2, -2, -2));
    }
}

// ---- CardSlidePane ----

CardSlidePane::CardSlidePane(CardSlideLook look, QWidget* host) : QWidget(host), look_(std::move(look)) {
    setObjectName("cardSlidePane");
    // Mouse events that the band leaves unhandled end here instead of reaching the host beneath
    // it.
    setAttribute(Qt::WA_NoMousePropagation);
    setFocusPolicy(Qt::NoFocus);
    for (std::size_t i = 0; i < look_.actions.size(); ++i) {
        auto* button = new CardSlideButton(look_.actions[i], this);
        button->setObjectName(QString("cardAction%1").arg(i));
        connect(button, &QAbstractButton::clicked, this, [this, i] {
            // A dismissed pane lives on until its deferred deletion, so a late click must not fire
            // an action.
            if (dismissed_) return;
            // The band closes first: the action may rebuild the card it stood on.
            QPointer<CardSlidePane> self(this);
            // dismiss() emits signals, and their receivers may do anything; the action is reported
            // only if the pane still exists afterwards.
            dismiss();
            if (self) emit actionPressed(i);
        });
        buttons_.push_back(button);
    }
    motion_ = new QVariantAnimation(this);
    motion_->setDuration(kSlideMs);
    motion_->setEasingCurve(QEasingCurve::OutCubic);
    connect(motion_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) { place(value.toInt()); });
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* before, QWidget* now) {
        // The focus went elsewhere in the window: the band closes (a window losing the focus, now
        // null, keeps it open).
        if (dismissed_ || !now || !before) return;
        // Moving between two of the band's buttons counts as here on both sides and keeps it open.
        // Focus arriving from outside, as open() may cause, has wasHere false and does not close
        // it either.
        const bool wasHere = before == this || isAncestorOf(before);
        const bool isHere = now == this || isAncestorOf(now);
        if (wasHere && !isHere) dismiss();
    });
    // Without this the host's first show would show the band along with its other children.
    hide();
}

CardSlidePane::~CardSlidePane() {
    // A newer pane may already be registered while this one awaits deletion; its entry must stay.
    if (openPane() == this) openPane() = nullptr;
}

CardSlidePane* CardSlidePane::current() { return openPane().data(); }

int CardSlidePane::extentFor(const CardSlideLook& look, int cardWidth) {
    return static_cast<int>(std::lround(look.extentRatio * static_cast<double>(std::max(0, cardWidth))));
}

void CardSlidePane::open(const QRect& card, bool focusFirst) {
    if (CardSlidePane* other = openPane().data(); other && other != this) other->dismiss();
    openPane() = this;
    // layOut() comes first because place() works from card_ and extent_. place(0) then puts the
    // band wholly beyond the card's right edge before it is shown, so it does not flash up at its
    // old position.
    layOut(card);
    place(0);
    show();
    raise();
    if (focusFirst && !buttons_.empty()) buttons_.front()->setFocus(Qt::PopupFocusReason);
    motion_->stop();
    motion_->setStartValue(0);
    motion_->setEndValue(extent_);
    motion_->start();
}

void CardSlidePane::layOut(const QRect& card) {
    card_ = card;
    extent_ = extentFor(look_, card.width());
    const int count = static_cast<int>(buttons_.size());
    // Every button an equal share of the band.
    for (int i = 0; i < count; ++i) {
        // Taking both edges from the same formula leaves no gap and loses no pixel: an extent of
        // 100 for three buttons gives edges 0, 33, 66 and 100.
        const int left = extent_ * i / std::max(1, count);
        const int right = extent_ * (i + 1) / std::max(1, count);
        buttons_[static_cast<std::size_t>(i)]->setGeometry(left, 0, right - left, card.height());
    }
}

void CardSlidePane::follow(const QRect& card) {
    if (dismissed_ || card == card_) return;
    const int before = extent_;
    layOut(card);
    if (motion_->state() == QAbstractAnimation::Running) {
        // A running slide just gets a new goal; its next value places the band on the new card.
        motion_->setEndValue(extent_);
        return;
    }
    // At rest the shown share is kept: 200 of 200 becomes 150 of 150. A band that had no width
    // before opens fully.
    place(before > 0 ? revealed_ * extent_ / before : extent_);
}

void CardSlidePane::place(int revealed) {
    // For a card at 10 with width 300, an extent of 120 and 30 revealed, the band's left edge lies
    // at 280, so 30 pixels overlap the card. The clamp needs an extent that is not negative.
    revealed_ = std::clamp(revealed, 0, extent_);
    // The whole band, with only its revealed part inside the card: it slides in from the end side.
    setGeometry(card_.left() + card_.width() - revealed_, card_.top(), extent_, card_.height());
    emit revealedChanged(revealed_);
}

bool CardSlidePane::holdsFocus() const {
    const QWidget* focus = QApplication::focusWidget();
    return focus && (focus == this || isAncestorOf(focus));
}

void CardSlidePane::dismiss() {
    if (dismissed_) return;
    // Set before anything else, because hide() can move the focus and so call the focus handler,
    // which would dismiss again.
    dismissed_ = true;
    // Read before hide(), which takes the focus away from the buttons; receivers learn from it
    // whether the focus was in the band.
    const bool hadFocus = holdsFocus();
    motion_->stop();
    if (openPane() == this) openPane() = nullptr;
    revealed_ = 0;
    emit revealedChanged(0);
    emit dismissed(hadFocus);
    hide();
    // Deferred, since this may run inside a button's own click, and deleting now would destroy
    // that button under its handler.
    deleteLater();
}

void CardSlidePane::moveFocus(int step) {
    const int count = static_cast<int>(buttons_.size());
    if (count == 0) return;
    int at = 0;
    for (int i = 0; i < count; ++i)
        if (buttons_[static_cast<std::size_t>(i)]->hasFocus()) at = i;
    // Adding count keeps the remainder from going negative: from button 0 of 3, a step of -1 gives
    // 2. With no button focused, at stays 0 and a step of 1 lands on the second.
    at = (at + step + count) % count;
    buttons_[static_cast<std::size_t>(at)]->setFocus(step > 0 ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

void CardSlidePane::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Escape: dismiss(); break;
        case Qt::Key_Left: moveFocus(-1); break;
        case Qt::Key_Right: moveFocus(1); break;
        // Returns before the accept below, so that QWidget decides about keys the band has no use
        // for.
        default: QWidget::keyPressEvent(event); return;
    }
    event->accept();
}

// QWidget passes a child's Tab up to its parent, so Tab pressed on a button arrives here.
bool CardSlidePane::focusNextPrevChild(bool next) {
    // While the band is open, Tab stays on its buttons.
    moveFocus(next ? 1 : -1);
    return true;
}

}  // namespace neska
