#include "ui/simple_form_generator/gen/ui/shared/app_text.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPalette>
#include <QResizeEvent>
#include <algorithm>
#include <cmath>

namespace neska {

namespace {

// A look's weight (100 to 900) as Qt's.
QFont::Weight qtWeight(int weight) {
    return static_cast<QFont::Weight>(std::clamp(weight, 100, 900));
}

}  // namespace

AppText::AppText(TextType type, const std::string& text, Options options, QWidget* parent)
    : QLabel(parent), type_(type), text_(text) {
    setTextFormat(Qt::PlainText);
    // Its own colour, also inside a button (whose children would draw in the button's text role).
    setForegroundRole(QPalette::WindowText);
    restyle(type, std::move(options));
}

void AppText::restyle(TextType type, Options options) {
    type_ = type;
    options_ = std::move(options);
    look_ = appTextLook(type_, options_.style, options_.fontSize);
    setFont(fontOf(look_, QFont()));
    QPalette p = palette();
    p.setColor(QPalette::WindowText, colorOf(look_.color));
    setPalette(p);
    setAlignment(options_.textAlign);
    const int vertical = options_.isCompact ? 0 : 2;
    setContentsMargins(2, vertical, 2, vertical);
    setWordWrap(options_.maxLines > 1);
    if (options_.maxLines <= 1) setMaximumHeight(QWIDGETSIZE_MAX);
    applyText();
}

AppText::AppText(TextType type, const std::string& text, QWidget* parent) : AppText(type, text, Options{}, parent) {}

void AppText::setAppText(const std::string& text) {
    text_ = text;
    applyText();
}

QFont AppText::fontOf(const AppTextLook& look, const QFont& base) {
    QFont f = base;
    if (!look.family.empty()) f.setFamily(QString::fromStdString(look.family));
    f.setPixelSize(std::max(1, static_cast<int>(look.size + 0.5)));
    // The window's font has no light face, only an extra-light one that reads too faintly for
    // captions on colour: light looks are drawn with the regular face.
    f.setWeight(qtWeight(std::max(look.weight, 400)));
    f.setItalic(look.italic);
    f.setUnderline(look.underline);
    return f;
}

QColor AppText::colorOf(ArgbColor argb) { return QColor::fromRgba(argb); }

QSize AppText::sizeHint() const {
    QSize hint = QLabel::sizeHint();
    if (options_.maxLines > 1) {
        // As wide as its longest line unbroken (a name, an e-mail address, a sentence): the
        // layout narrows it to the room there is, and only then does it wrap.
        const QMargins m = contentsMargins();
        const QFontMetricsF metrics(font());
        double widest = 0;
        for (const QString& line : QLabel::text().split(QLatin1Char('\n')))
            widest = std::max(widest, metrics.horizontalAdvance(line));
        const int width = static_cast<int>(std::ceil(widest)) + m.left() + m.right() + 2 * margin();
        if (width <= 0) return hint;
        hint.setWidth(width);
        hint.setHeight(std::min(heightForWidth(width), maximumHeight()));
        return hint;
    }
    const QString whole = QString::fromStdString(withNonBreakingTrailingSpaces(text_));
    const QMargins m = contentsMargins();
    // Rounded up: the cut below measures in fractions, and a hint a fraction short cuts the last letters.
    const int advance = static_cast<int>(std::ceil(QFontMetricsF(font()).horizontalAdvance(whole)));
    hint.setWidth(std::max(hint.width(), advance + m.left() + m.right() + 2 * margin()));
    return hint;
}

void AppText::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    if (options_.maxLines <= 1) applyText();
}

void AppText::applyText() {
    const QString shown = QString::fromStdString(withNonBreakingTrailingSpaces(text_));
    const QFontMetrics metrics(font());
    if (options_.maxLines <= 1) {
        // One line: cut with an ellipsis when the room runs out.
        const int room = contentsRect().width();
        QLabel::setText(room > 0 ? metrics.elidedText(shown, Qt::ElideRight, room) : shown);
        setToolTip(metrics.horizontalAdvance(shown) > room && room > 0 ? shown : QString());
        return;
    }
    QLabel::setText(shown);
    const QMargins m = contentsMargins();
    setMaximumHeight(metrics.lineSpacing() * options_.maxLines + m.top() + m.bottom());
}

}  // namespace neska
