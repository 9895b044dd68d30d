#include "ui/simple_form_generator/gen/ui/shared/icon_font.h"
#include "ui/simple_form_generator/gen/ui/shared/buttons.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

#include "ui/simple_form_generator/gen/ui/shared/app_text.h"
#include "ui/simple_form_generator/gen/ui/shared/frames.h"
#include "ui/simple_form_generator/gen/ui/shared/widget_page.h"

namespace neska {

bool isPressKey(int key) { return key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter; }

namespace {

int buttonPx(double v) { return static_cast<int>(std::lround(v)); }

Qt::Alignment captionAlignment(const std::optional<Qt::Alignment>& align) {
    return align ? *align : Qt::AlignCenter;
}

QPainterPath buttonFacePath(const QRectF& rect) { return roundedPath({toLookRect(rect), BorderRadius::circular(kButtonRadius)}); }

// The frame, then the face inset by the frame's thickness.
void paintButtonFace(QPainter& p, const QRectF& rect, const std::vector<ArgbColor>& frame, const std::vector<ArgbColor>& face,
               double thickness) {
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(buttonFacePath(rect), gradientBrush(frame, rect));
    const QRectF inner = rect.adjusted(thickness, thickness, -thickness, -thickness);
    p.fillPath(buttonFacePath(inner), gradientBrush(face, inner));
}

// A press's frame: holds the page's (or the button's own) guard and the busy look until the
// action ends, returns or throws.
Task<void> runPress(std::optional<ActionGate::Busy> busy, Button::Loading loading, Button::Action action, PageRef page) {
    (void)busy;
    (void)loading;
    co_await action(page);
}

}  // namespace

// ---- BusyIndicator

BusyIndicator::BusyIndicator(QWidget* parent) : QWidget(parent) {
    setObjectName("busyIndicator");
    setFixedSize(16, 16);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void BusyIndicator::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(palette().color(QPalette::WindowText));
    pen.setWidthF(2);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    p.drawArc(QRectF(1, 1, 14, 14), -angle_ * 16, 270 * 16);
}

void BusyIndicator::showEvent(QShowEvent*) {
    if (!timer_) timer_ = startTimer(60);
}

void BusyIndicator::hideEvent(QHideEvent*) {
    if (timer_) killTimer(std::exchange(timer_, 0));
}

void BusyIndicator::timerEvent(QTimerEvent*) {
    angle_ = (angle_ + 30) % 360;
    update();
}

// ---- Button

Button::Loading::Loading(QPointer<Button> button) : button_(std::move(button)) {
    if (button_ && button_->options_.showLoadingForValidate) button_->setLoading(true);
    else button_.clear();
}

Button::Loading::~Loading() {
    if (button_) button_->setLoading(false);
}

Button::Button(Options options, QWidget* parent) : QPushButton(parent), options_(std::move(options)) {
    setAutoDefault(false);
    setDefault(false);
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    row_ = new QHBoxLayout(this);
    row_->setSpacing(6);
    caption_ = new AppText(TextType::primary, options_.label, this);
    caption_->setObjectName("buttonCaption");
    caption_->setAttribute(Qt::WA_TransparentForMouseEvents);
    row_->addWidget(caption_, 1);
    busy_ = new BusyIndicator(this);
    busy_->hide();
    row_->addWidget(busy_);
    // click() (from accessibility or code) presses as the pointer does.
    connect(this, &QAbstractButton::clicked, this, [this] { press(); });
    applyOptions();
    if (options_.autofocus && options_.enabled) setFocus(Qt::OtherFocusReason);
}

void Button::setOptions(Options options) {
    options_ = std::move(options);
    applyOptions();
}

void Button::applyOptions() {
    setObjectName(QString::fromStdString(options_.name));
    setText(QString::fromStdString(options_.label));
    setProperty("order", options_.order);
    caption_->setAppText(options_.label);
    if (options_.icon && !icon_) {
        icon_ = new QLabel(this);
        icon_->setObjectName("buttonIcon");
        icon_->setFont(iconFont(18));
        icon_->setAttribute(Qt::WA_TransparentForMouseEvents);
        row_->insertWidget(0, icon_);
    }
    if (icon_) {
        icon_->setVisible(options_.icon.has_value());
        icon_->setText(options_.icon ? QString::fromStdString(options_.icon->name) : QString());
    }
    // A disabled button takes no pointer, key or focus.
    setEnabled(options_.enabled);
    if (!options_.enabled) hovered_ = pressed_ = false;
    refresh();
}

ButtonLookState Button::lookState() const {
    return {.focused = focused_,
            .pressed = pressed_,
            .hovered = hovered_,
            .selected = options_.value.isSelected,
            .disabled = !options_.enabled};
}

void Button::refresh() {
    styles_ = options_.buttonStyles ? options_.buttonStyles
                                    : (options_.type == ButtonType::main ? ButtonStyles::mainStyle()
                                                                         : ButtonStyles::otherStyle());
    const ButtonLookState state = lookState();
    TextStyle style = styles_->textStyle;
    style.color = buttonCaptionColor(*styles_, state);
    caption_->restyle(buttonTextType(state), AppText::Options{.textAlign = captionAlignment(options_.textAlign),
                                                               .style = style,
                                                               .fontSize = options_.fontSize,
                                                               .maxLines = 1,
                                                               .isCompact = options_.isCompact});
    if (icon_ && options_.icon) {
        QPalette pal = icon_->palette();
        const ArgbColor c = options_.icon->color ? *options_.icon->color : *style.color;
        pal.setColor(QPalette::WindowText, QColor::fromRgba(c));
        icon_->setPalette(pal);
    }
    const EdgeInsets pad =
        buttonContentPadding(*styles_, options_.isSmall, options_.label, options_.isCompact, options_.padding);
    const double t = styles_->borderThickness;
    row_->setContentsMargins(buttonPx(pad.left + t), buttonPx(pad.top + t), buttonPx(pad.right + t), buttonPx(pad.bottom + t));
    // The indicator takes the caption's colour: a white one would vanish on a light face.
    QPalette busyPalette = busy_->palette();
    busyPalette.setColor(QPalette::WindowText, QColor::fromRgba(*style.color));
    busy_->setPalette(busyPalette);
    busy_->setVisible(loading_);
    updateGeometry();
    update();
}

QSize Button::sizeHint() const { return row_->sizeHint(); }

bool Button::press() {
    if (!options_.enabled || !options_.onPressed) return false;
    PageRef page;
    bool onPage = false;
    if (options_.page) {
        page = *options_.page;
        onPage = true;
    } else if (PageHost* host = widgetPage(this)) {
        page = host->ref();
        onPage = true;
    }
    // A button of a page that went does nothing; one on no page has its own guard.
    if (onPage && !page.mounted()) return false;
    std::optional<ActionGate::Busy> busy;
    if (!options_.actionTakesTheGuard) {
        busy = onPage ? page.tryBeginAction() : ownGate_.tryBegin();
        if (!busy) return false;
    }
    spawn(runPress(std::move(busy), Loading(QPointer<Button>(this)), options_.onPressed, page),
          reportWidgetFailure(page, "A button's action failed"));
    return true;
}

void Button::setLoading(bool loading) {
    if (loading_ == loading) return;
    loading_ = loading;
    refresh();
}

void Button::setValue(ButtonValue value) {
    options_.value = std::move(value);
    refresh();
}

void Button::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const ButtonLookState state = lookState();
    paintButtonFace(p, QRectF(rect()), buttonFrameColors(*styles_, state), buttonFaceColors(*styles_, state),
              styles_->borderThickness);
}

void Button::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    if (!loading_) {
        pressed_ = true;
        refresh();
    }
    event->accept();
}

void Button::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    const bool wasPressed = std::exchange(pressed_, false);
    refresh();
    event->accept();
    if (wasPressed && rect().contains(event->position().toPoint()) && !loading_) press();
}

void Button::keyPressEvent(QKeyEvent* event) {
    if (!isPressKey(event->key()) || event->modifiers() & ~Qt::KeypadModifier) return QWidget::keyPressEvent(event);
    event->accept();
    if (!event->isAutoRepeat()) press();
}

void Button::keyReleaseEvent(QKeyEvent* event) {
    if (isPressKey(event->key())) return event->accept();
    QWidget::keyReleaseEvent(event);
}

void Button::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    focused_ = true;
    refresh();
    // An invisible button passes the focus on.
    if (!options_.isVisible) focusNextChild();
}

void Button::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    focused_ = false;
    refresh();
}

bool Button::event(QEvent* event) {
    switch (event->type()) {
        case QEvent::HoverEnter: hovered_ = true; refresh(); break;
        case QEvent::HoverLeave: hovered_ = false; refresh(); break;
        default: break;
    }
    return QPushButton::event(event);
}

// ---- ClickableItem

ClickableItem::ClickableItem(QWidget* child, Options options, QWidget* parent)
    : QWidget(parent), options_(std::move(options)), taps_(options_.clock) {
    setObjectName("clickableItem");
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    auto* box = new QHBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    if (child) {
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
        box->addWidget(child);
    }
}

ArgbColor ClickableItem::currentColor() const {
    return clickableItemColor(options_.color, options_.colorPressed, options_.colorOver, pressed_,
                              hovered_ || hasFocus());
}

void ClickableItem::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor::fromRgba(currentColor()));
}

void ClickableItem::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    pressed_ = true;
    update();
    event->accept();
}

void ClickableItem::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    const bool wasPressed = std::exchange(pressed_, false);
    update();
    event->accept();
    if (wasPressed && rect().contains(event->position().toPoint())) handleTap();
}

void ClickableItem::keyPressEvent(QKeyEvent* event) {
    if (!isPressKey(event->key()) || event->modifiers() & ~Qt::KeypadModifier) return QWidget::keyPressEvent(event);
    event->accept();
    // A held key taps once: a repeat would read as a double tap.
    if (!event->isAutoRepeat()) handleTap();
}

void ClickableItem::handleTap() {
    if (!taps_.tap()) {
        if (options_.onTap) options_.onTap();
    } else if (options_.onDoubleTap) {
        options_.onDoubleTap();
    }
}

bool ClickableItem::event(QEvent* event) {
    switch (event->type()) {
        case QEvent::HoverEnter: hovered_ = true; update(); break;
        case QEvent::HoverLeave: hovered_ = false; update(); break;
        case QEvent::FocusIn:
        case QEvent::FocusOut: update(); break;
        default: break;
    }
    return QWidget::event(event);
}

// ---- TinyButton

TinyButton::TinyButton(Options options, QWidget* parent) : QPushButton(parent), options_(std::move(options)) {
    setObjectName(QString::fromStdString(options_.name));
    setText(QString::fromStdString(options_.label));
    setAutoDefault(false);
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setProperty("order", options_.order);
    row_ = new QHBoxLayout(this);
    caption_ = new AppText(TextType::primary, options_.label,
                           AppText::Options{.textAlign = options_.textAlign, .maxLines = 2}, this);
    caption_->setObjectName("tinyCaption");
    caption_->setAttribute(Qt::WA_TransparentForMouseEvents);
    row_->addWidget(caption_);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (options_.onPressed) options_.onPressed();
    });
    refresh();
}

TinyButtonLook TinyButton::currentLook() const {
    return tinyButtonLook(options_.colors, options_.label, focused_ || hovered_ || options_.isSelected);
}

void TinyButton::setSelected(bool selected) {
    options_.isSelected = selected;
    refresh();
}

void TinyButton::refresh() {
    const TinyButtonLook look = currentLook();
    caption_->restyle(look.textType, AppText::Options{.textAlign = options_.textAlign, .maxLines = 2});
    const double f = look.frameWidth;
    row_->setContentsMargins(buttonPx(look.padding.left + f), buttonPx(look.padding.top + f), buttonPx(look.padding.right + f),
                             buttonPx(look.padding.bottom + f));
    updateGeometry();
    update();
}

QSize TinyButton::sizeHint() const { return row_->sizeHint(); }

void TinyButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const TinyButtonLook look = currentLook();
    paintButtonFace(p, QRectF(rect()), look.frame, look.face, look.frameWidth);
}

void TinyButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    pressed_ = true;
    event->accept();
}

void TinyButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    const bool wasPressed = std::exchange(pressed_, false);
    event->accept();
    if (wasPressed && rect().contains(event->position().toPoint()) && options_.onPressed) options_.onPressed();
}

void TinyButton::keyPressEvent(QKeyEvent* event) {
    if (!isPressKey(event->key()) || event->modifiers() & ~Qt::KeypadModifier) return QWidget::keyPressEvent(event);
    event->accept();
    if (!event->isAutoRepeat() && options_.onPressed) options_.onPressed();
}

void TinyButton::keyReleaseEvent(QKeyEvent* event) {
    if (isPressKey(event->key())) return event->accept();
    QWidget::keyReleaseEvent(event);
}

void TinyButton::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    focused_ = true;
    refresh();
}

void TinyButton::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    focused_ = false;
    refresh();
}

bool TinyButton::event(QEvent* event) {
    switch (event->type()) {
        case QEvent::HoverEnter: hovered_ = true; refresh(); break;
        case QEvent::HoverLeave: hovered_ = false; refresh(); break;
        default: break;
    }
    return QPushButton::event(event);
}

}  // namespace neska
