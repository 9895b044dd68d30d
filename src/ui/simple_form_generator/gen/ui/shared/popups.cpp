/*
 * Builds modal dialogs from an optional title row and a content widget, and paints a child widget
 * turned by an angle. showSimplePopup makes its button first, passes it to showPopup as the
 * content, then registers it so that Enter presses it too. That press ends in accept(), which
 * bypasses the reject() override and so closes even a dialog that refuses dismissal. Rotate stands
 * apart and keeps its child hidden, drawing a picture of it instead.
 */
#include "ui/simple_form_generator/gen/ui/shared/icon_font.h"
#include "ui/simple_form_generator/gen/ui/shared/popups.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QRegion>
#include <QTransform>
#include <QVBoxLayout>

#include "ui/simple_form_generator/gen/ui/shared/app_text.h"
#include "ui/simple_form_generator/gen/ui/shared/buttons.h"
#include "ui/simple_form_generator/gen/ui/shared/frames.h"

namespace neska {

LookPopup::LookPopup(QWidget* parent, bool dismissible) : QDialog(parent), dismissible_(dismissible) {
    setObjectName("popup");
    setModal(true);
    setAttribute(Qt::WA_DeleteOnClose);
    setStyleSheet("QDialog#popup { background: white; border: 1px solid #dcdcdc; }");
    // A short message stays on one line.
    setMinimumWidth(320);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
}

Button* LookPopup::enterButton() const { return enterButton_; }

void LookPopup::setEnterButton(Button* button) { enterButton_ = button; }

void LookPopup::reject() {
    // QDialog sends both Escape and a close request here; doing nothing leaves the dialog visible,
    // and the close is then ignored.
    if (dismissible_) QDialog::reject();
}

void LookPopup::keyPressEvent(QKeyEvent* event) {
    // The pointer is null when no button was set or the button is gone; the key then gets
    // QDialog's own handling.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && enterButton_) {
        // Auto-repeats are swallowed too, so a held key presses once and QDialog never sees the
        // rest.
        event->accept();
        if (!event->isAutoRepeat()) enterButton_->press();
        return;
    }
    QDialog::keyPressEvent(event);
}

LookPopup* showPopup(QWidget* parent, const std::optional<std::string>& title, QWidget* content,
                     const std::optional<GenIcon>& icon, bool dismissible) {
    auto* dialog = new LookPopup(parent, dismissible);
    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(16);
    if (title || icon) {
        auto* row = new QHBoxLayout();
        auto* glyph = new QLabel(icon ? QString::fromStdString(icon->name) : QString(), dialog);
        glyph->setObjectName("popupIcon");
        if (icon) {
            glyph->setFont(iconFont(24));
            QPalette pal = glyph->palette();
            pal.setColor(QPalette::WindowText, QColor::fromRgba(icon->color.value_or(0xFF1967D2)));
            glyph->setPalette(pal);
        }
        row->addWidget(glyph);
        if (title) {
            auto* text = new AppText(TextType::primary, *title,
                                     AppText::Options{.textAlign = Qt::AlignCenter, .maxLines = 10}, dialog);
            text->setObjectName("popupTitle");
            row->addWidget(text, 1);
        }
        column->addLayout(row);
    }
    if (content) {
        // From here on the dialog owns the content and destroys it with itself.
        content->setParent(dialog);
        column->addWidget(content, 0, Qt::AlignHCenter);
    }
    dialog->open();
    return dialog;
}

namespace {

Task<void> acceptPopup(std::shared_ptr<QPointer<LookPopup>> dialog) {
    if (*dialog) (*dialog)->accept();
    co_return;
}

}  // namespace

LookPopup* showSimplePopup(QWidget* parent, const std::string& message, const std::string& buttonText,
                           const std::optional<GenIcon>& icon) {
    // The button's callback needs a dialog that is made only after the button, so this shared
    // holder is filled later. Its QPointer turns null with the dialog, and a late press does
    // nothing.
    auto dialog = std::make_shared<QPointer<LookPopup>>();
    auto* ok = new Button(Button::Options{.type = ButtonType::other,
                                          .name = "btnOk",
                                          .label = buttonText,
                                          .onPressed = [dialog](PageRef) { return acceptPopup(dialog); },
                                          .autofocus = true});
    *dialog = showPopup(parent, message, ok, icon);
    (*dialog)->setEnterButton(ok);
    ok->setFocus(Qt::OtherFocusReason);
    return *dialog;
}

// ---- Rotate

Rotate::Rotate(int angle, QWidget* child, QWidget* parent) : QWidget(parent), angle_(angle), child_(child) {
    setObjectName("rotate");
    if (child_) {
        child_->setParent(this);
        child_->hide();
    }
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QSize Rotate::sizeHint() const {
    if (!child_) return {0, 0};
    const QSize s = child_->sizeHint();
    // The bounding box of the turned child: 24 by 10 at 90 degrees gives 10 by 24.
    const QRect turned = QTransform().rotate(angle_).mapRect(QRect(QPoint(0, 0), s));
    return turned.size();
}

void Rotate::paintEvent(QPaintEvent*) {
    if (!child_) return;
    child_->resize(child_->sizeHint());
    // The child alone, on a transparent ground: a window's background would stand as a square.
    const qreal ratio = devicePixelRatioF();
    // Sized in device pixels to stay sharp: a 24 by 10 child at ratio 2 gives 48 by 20, which the
    // division below turns back into 24 by 10.
    QPixmap picture(child_->size() * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    child_->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // With the origin at the widget's centre, the picture turns about its own middle when drawn
    // from minus half its size, (-12, -5) for 24 by 10.
    p.translate(width() / 2.0, height() / 2.0);
    p.rotate(angle_);
    const QSizeF s = QSizeF(picture.size()) / picture.devicePixelRatio();
    p.drawPixmap(QRectF(QPointF(-s.width() / 2, -s.height() / 2), s), picture, QRectF(picture.rect()));
}

}  // namespace neska
