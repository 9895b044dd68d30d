/*
 * Implements a button that unfolds a panel of icons beneath its face. OverlayButton owns a
 * TriggerWidget as its face and a region whose maximum height is animated; the icons inside are
 * built at each opening and dropped at each closing. A click on the face or a press key on the
 * button goes through toggleExpansion, which flips the state, builds or removes the icons and
 * turns the animation. Pressing an icon closes the panel first and then starts that icon's
 * callback as a coroutine, provided its page accepts another action.
 */
#include "ui/simple_form_generator/gen/ui/shared/icon_font.h"
#include "ui/simple_form_generator/gen/ui/shared/overlay_button.h"

#include <QEasingCurve>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <cmath>

#include "screens/simple_form_generator/page_operations.h"
#include "ui/simple_form_generator/gen/ui/shared/app_text.h"
#include "ui/simple_form_generator/gen/ui/shared/buttons.h"
#include "ui/simple_form_generator/gen/ui/shared/frames.h"
#include "ui/simple_form_generator/gen/ui/shared/popups.h"
#include "ui/simple_form_generator/gen/ui/shared/widget_page.h"

namespace neska {

namespace {

// Rounds to the nearest pixel, halves away from zero: 11.5 becomes 12.
int overlayPx(double v) { return static_cast<int>(std::lround(v)); }

// Returns the given styles, or one shared fallback created on first use. The result is a reference
// to the argument or to the static, so keep a copy if the argument may go away.
const std::shared_ptr<const ButtonStyles>& orOther(const std::shared_ptr<const ButtonStyles>& styles) {
    static const std::shared_ptr<const ButtonStyles> other = ButtonStyles::otherStyle();
    return styles ? styles : other;
}

// The face and the panel both take their shape from here, which keeps their corners alike.
QPainterPath overlayPanelPath(const QRectF& rect) { return roundedPath({toLookRect(rect), BorderRadius::circular(kButtonRadius)}); }

// An icon's run: its callback's answer steers the page, the rest is shown with OK.
Task<void> runExpandIcon(ActionGate::Busy busy, GenControlPtr control, GenExpandIcon icon, GenControls controls,
                         GenCommandHandler onCommand, PageRef page) {
    (void)busy;
    // busy is a parameter, so it lives in the coroutine's frame until the run ends, including the
    // time a pop-up is open. The run does nothing unless both the control and the icon have a
    // validate callback.
    if (!control || !control->validate || !icon.validate) co_return;
    const std::string answer = co_await icon.validate(controls, page);
    // The page may have gone while the callback was awaited; neither its commands nor a pop-up may
    // be started then.
    if (!page.mounted()) co_return;
    const std::string rest = PageOperations::parseValidateText(answer, onCommand, control);
    // Nothing is left to show once the answer held no more than what was handled as commands.
    if (rest.empty()) co_return;
    co_await page.popup(okPopup(rest));
}

}  // namespace

// ---- HoverIconButton

HoverIconButton::HoverIconButton(const GenIcon& icon, std::function<void()> onPressed, QWidget* parent)
    : QWidget(parent), onPressed_(std::move(onPressed)) {
    setObjectName(QString::fromStdString("icon_" + icon.name));
    setFixedSize(40, 40);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    auto* box = new QHBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    glyph_ = new QLabel(QString::fromStdString(icon.name), this);
    glyph_->setAlignment(Qt::AlignCenter);
    glyph_->setFont(iconFont(24));
    // The glyph covers the whole button, so it must let the mouse through for presses to reach the
    // button itself.
    glyph_->setAttribute(Qt::WA_TransparentForMouseEvents);
    QPalette pal = glyph_->palette();
    pal.setColor(QPalette::WindowText, QColor::fromRgba(icon.color.value_or(0xFF1967D2)));
    glyph_->setPalette(pal);
    box->addWidget(glyph_);
}

void HoverIconButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = Qt::white;
    // The highlight replaces the white instead of tinting it. Its alpha of 77 out of 255 is about
    // 30 %, so the panel shows through.
    if (isHighlighted()) fill = QColor(0x9E, 0x9E, 0x9E, 77);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(QRectF(rect()));
}

void HoverIconButton::mousePressEvent(QMouseEvent* event) {
    pressed_ = true;
    update();
    event->accept();
}

void HoverIconButton::mouseReleaseEvent(QMouseEvent* event) {
    const bool wasPressed = std::exchange(pressed_, false);
    update();
    event->accept();
    // The callback comes last because it can close the panel, which schedules this very button for
    // deletion. A release outside the circle's square does nothing.
    if (wasPressed && rect().contains(event->position().toPoint()) && onPressed_) onPressed_();
}

void HoverIconButton::keyPressEvent(QKeyEvent* event) {
    // Other keys go to the base class, which ignores them, so they can travel on to the parent
    // widgets.
    if (!isPressKey(event->key())) return QWidget::keyPressEvent(event);
    // Accepted even for auto-repeats, so that a held key neither fires again nor reaches the
    // OverlayButton around the icon.
    event->accept();
    if (!event->isAutoRepeat() && onPressed_) onPressed_();
}

bool HoverIconButton::event(QEvent* event) {
    switch (event->type()) {
        case QEvent::HoverEnter: hovered_ = true; update(); break;
        case QEvent::HoverLeave: hovered_ = false; update(); break;
        case QEvent::FocusIn:
        case QEvent::FocusOut: update(); break;
        default: break;
    }
    return QWidget::event(event);
}

// ---- TriggerWidget

TriggerWidget::TriggerWidget(Options options, QWidget* parent)
    : QWidget(parent), options_(std::move(options)), styles_(orOther(options_.buttonStyles)) {
    setObjectName(QString::fromStdString(options_.name.empty() ? "trigger" : options_.name));
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    row_ = new QHBoxLayout(this);
    row_->setSpacing(6);
    if (options_.icon) {
        icon_ = new QLabel(QString::fromStdString(options_.icon->name), this);
        icon_->setFont(iconFont(18));
        icon_->setAttribute(Qt::WA_TransparentForMouseEvents);
        row_->addWidget(icon_);
    }
    caption_ = new AppText(TextType::primary, options_.label, this);
    caption_->setObjectName("triggerCaption");
    caption_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The stretch gives the caption the spare width and keeps the chevron at the right edge.
    row_->addWidget(caption_, 1);
    chevronGlyph_ = new QLabel(QStringLiteral("chevron_right"));
    chevronGlyph_->setFont(iconFont(20));
    chevron_ = new Rotate(90, chevronGlyph_, this);
    chevron_->setObjectName("chevron");
    chevron_->hide();
    row_->addWidget(chevron_);
    // Runs last, since it colours the caption, icon and chevron created above.
    refresh();
}

// Computed afresh from the current flags at each call. Painting picks a change up by itself, but
// the palettes and margins follow only through refresh().
TriggerLook TriggerWidget::currentLook() const {
    return triggerLook(*styles_, highlighted_, hovered_, options_.value.isSelected, options_.isSmall, options_.label);
}

// isHidden() tells whether the chevron itself was hidden, so the answer is also right while the
// window or a parent is not on screen.
bool TriggerWidget::chevronShown() const { return !chevron_->isHidden(); }

void TriggerWidget::setExpanded(bool expanded) {
    expanded_ = expanded;
    refresh();
}

void TriggerWidget::setHighlighted(bool highlighted) {
    highlighted_ = highlighted;
    refresh();
}

// Brings the child widgets in line with the current look; every change of the hovered, highlighted
// or expanded flag ends here.
void TriggerWidget::refresh() {
    const TriggerLook look = currentLook();
    // A copy, because the styles object is shared and const; just the colour differs per state.
    TextStyle style = styles_->textStyle;
    style.color = look.captionColor;
    caption_->restyle(look.textType, AppText::Options{.textAlign = options_.textAlign, .style = style});
    QPalette pal = chevronGlyph_->palette();
    pal.setColor(QPalette::WindowText, QColor::fromRgba(look.captionColor));
    chevronGlyph_->setPalette(pal);
    if (icon_) {
        QPalette ip = icon_->palette();
        // An icon with a colour of its own keeps it in every state; one without follows the
        // caption.
        ip.setColor(QPalette::WindowText, QColor::fromRgba(options_.icon->color.value_or(look.captionColor)));
        icon_->setPalette(ip);
    }
    chevron_->setVisible(expanded_);
    chevron_->update();
    const double t = styles_->borderThickness;
    // The border thickness is added because paintEvent insets the face by the same amount. A
    // padding of 10 with a border of 1.5 gives 11.5, rounded to 12.
    row_->setContentsMargins(overlayPx(look.padding.left + t), overlayPx(look.padding.top + t), overlayPx(look.padding.right + t),
                             overlayPx(look.padding.bottom + t));
    update();
}

void TriggerWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double t = styles_->borderThickness;
    const QRectF face = QRectF(rect()).adjusted(t, t, -t, -t);
    p.fillPath(overlayPanelPath(face), gradientBrush(currentLook().face, face));
}

void TriggerWidget::mousePressEvent(QMouseEvent* event) {
    pressed_ = true;
    event->accept();
}

void TriggerWidget::mouseReleaseEvent(QMouseEvent* event) {
    const bool wasPressed = std::exchange(pressed_, false);
    event->accept();
    if (wasPressed && rect().contains(event->position().toPoint()) && options_.onPressed) options_.onPressed();
}

bool TriggerWidget::event(QEvent* event) {
    switch (event->type()) {
        case QEvent::HoverEnter: hovered_ = true; refresh(); break;
        case QEvent::HoverLeave: hovered_ = false; refresh(); break;
        default: break;
    }
    return QWidget::event(event);
}

// ---- OverlayButton

OverlayButton::OverlayButton(Options options, QWidget* parent)
    : QWidget(parent), options_(std::move(options)), styles_(orOther(options_.buttonStyles)) {
    setObjectName(QString::fromStdString(options_.name.empty() ? "overlayButton" : options_.name));
    setFixedWidth(static_cast<int>(kOverlayButtonWidth));
    setFocusPolicy(Qt::StrongFocus);
    auto* column = new QVBoxLayout(this);
    // Rounded up so that the face and the icons stay off a border of fractional width.
    const int edge = static_cast<int>(std::ceil(styles_->borderThickness));
    column->setContentsMargins(edge, edge, edge, edge);
    column->setSpacing(0);
    // The trigger is a child of this button, so the pointer captured in its callback stays valid
    // as long as the trigger exists.
    trigger_ = new TriggerWidget(TriggerWidget::Options{.name = options_.name + "_trigger",
                                                        .label = options_.label,
                                                        .onPressed = [this] { toggleExpansion(); },
                                                        .isSmall = options_.isSmall,
                                                        .value = options_.value,
                                                        .buttonStyles = options_.buttonStyles,
                                                        .icon = options_.icon,
                                                        .textAlign = options_.textAlign},
                                 this);
    column->addWidget(trigger_);
    region_ = new QWidget(this);
    region_->setObjectName("overlayRegion");
    auto* regionBox = new QVBoxLayout(region_);
    regionBox->setContentsMargins(0, 0, 0, 0);
    // Closed means a maximum height of 0: the region remains in the layout but takes no height.
    region_->setMaximumHeight(0);
    column->addWidget(region_);
    animation_ = new QVariantAnimation(this);
    animation_->setDuration(kOverlayAnimationMs);
    animation_->setStartValue(0.0);
    animation_->setEndValue(1.0);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        const double progress = value.toDouble();
        // The curve overshoots before it settles: at half way it is about 1.09, so an open height
        // of 60 gives a limit of 65. The lower bound guards against a negative height, which Qt
        // does not accept.
        region_->setMaximumHeight(
            std::max(0, overlayPx(openHeight_ * QEasingCurve(QEasingCurve::OutBack).valueForProgress(progress))));
        // No effect exists while closing or once the opening is complete, hence the check.
        if (opacity_) opacity_->setOpacity(overlayIconOpacity(progress));
    });
    // Open, the icons are drawn as they are: a widget painted through an opacity layer inside a
    // scrolled page is not drawn again after a scroll until something else repaints it.
    connect(animation_, &QVariantAnimation::finished, this, [this] {
        if (expanded_) dropOpacityLayer();
    });
    if (options_.autofocus) setFocus(Qt::OtherFocusReason);
}

// The pointer is cleared before the effect is deleted, so a later animation step finds null and
// not a deleted object. Calling it again does nothing.
void OverlayButton::dropOpacityLayer() {
    if (!content_ || !opacity_) return;
    opacity_ = nullptr;
    content_->setGraphicsEffect(nullptr);  // deletes the effect
}

// Focus counts when it is on the button itself; moving on to one of its icons takes the focused
// look away.
OverlayPanelLook OverlayButton::currentLook() const {
    return overlayPanelLook(*styles_, hasFocus(), options_.value.isSelected);
}

// Empty while the panel is closed. The buttons come in the order they were added, left to right,
// and the tab order is built on that.
std::vector<HoverIconButton*> OverlayButton::iconButtons() const {
    std::vector<HoverIconButton*> out;
    if (!content_) return out;
    for (HoverIconButton* b : content_->findChildren<HoverIconButton*>()) out.push_back(b);
    return out;
}

void OverlayButton::toggleExpansion() {
    // Flipped first, because the finished handler and the branches below read the new state.
    expanded_ = !expanded_;
    trigger_->setExpanded(expanded_);
    if (expanded_) {
        buildExpandedContent();
        animation_->setDirection(QAbstractAnimation::Forward);
    } else {
        // The icons go at once; the panel then shrinks.
        if (content_) {
            // Focus on an icon is brought back to the face before the icons are hidden; otherwise
            // Qt would pass it to some other widget.
            if (content_->isAncestorOf(focusWidget())) setFocus(Qt::OtherFocusReason);
            content_->hide();
            // Deletion waits for the event loop, since this often runs inside the press handler of
            // one of these icons, whose button and callback are still in use.
            content_->deleteLater();
            // Cleared at once, so that iconButtons() and the animation steps no longer reach the
            // outgoing icons and the next opening starts from nothing.
            content_ = nullptr;
            opacity_ = nullptr;
        }
        animation_->setDirection(QAbstractAnimation::Backward);
    }
    // A running animation just turns round at its present height, so a second press half way
    // through opening shrinks from there. A stopped one starts from the end that fits its
    // direction.
    if (animation_->state() != QAbstractAnimation::Running) animation_->start();
    update();
}

// Jumps to the end state of the current direction. stop() does not emit finished(), so the final
// height, the opacity and the removal of the effect are done here.
void OverlayButton::finishAnimation() {
    animation_->stop();
    const double progress = expanded_ ? 1.0 : 0.0;
    region_->setMaximumHeight(expanded_ ? openHeight_ : 0);
    if (opacity_) opacity_->setOpacity(overlayIconOpacity(progress));
    if (expanded_) dropOpacityLayer();
}

void OverlayButton::buildExpandedContent() {
    content_ = new QWidget(region_);
    content_->setObjectName("overlayIcons");
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(4, 6, 4, 6);
    auto* strip = new QWidget();
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // Equal stretches on both sides centre a row that is narrower than the panel.
    row->addStretch(1);
    if (options_.expandIcons.empty()) {
        row->addWidget(defaultCell());
    } else {
        for (const GenExpandIcon& icon : options_.expandIcons) row->addWidget(iconCell(icon));
    }
    row->addStretch(1);
    // A row wider than the panel scrolls sideways.
    auto* scroll = new QScrollArea(content_);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidget(strip);
    // The panel shows through (setWidget makes the row paint its own background).
    scroll->viewport()->setAutoFillBackground(false);
    strip->setAutoFillBackground(false);
    // Fixes the scroll area to the height of the row, so only the width can be short and need
    // scrolling.
    scroll->setFixedHeight(strip->sizeHint().height());
    column->addWidget(scroll);
    opacity_ = new QGraphicsOpacityEffect(content_);
    // Starts invisible, so the icons do not flash before the first animation step.
    opacity_->setOpacity(0);
    content_->setGraphicsEffect(opacity_);
    region_->layout()->addWidget(content_);
    // Measured once the cells are in place; the animation scales this height.
    openHeight_ = content_->sizeHint().height();
    // The region may already be on screen, and a child added to a visible widget has to be shown
    // explicitly.
    content_->show();
    // Tab from the face reaches the first icon.
    QWidget* previous = this;
    // Each button is chained after the one before it: with icons A and B the order becomes face,
    // A, B.
    for (HoverIconButton* b : iconButtons()) {
        QWidget::setTabOrder(previous, b);
        previous = b;
    }
}

QWidget* OverlayButton::iconCell(const GenExpandIcon& icon) {
    auto* cell = new QWidget();
    auto* column = new QVBoxLayout(cell);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    // The callback holds its own copy of the icon. The panel is closed before the action runs, so
    // it closes even when the page then drops the action.
    auto* button = new HoverIconButton(icon.icon, [this, icon] {
        toggleExpansion();
        runIcon(icon);
    });
    column->addWidget(button, 0, Qt::AlignHCenter);
    TextStyle style;
    style.fontSize = 12;
    style.color = 0xFF1967D2;
    auto* text = new AppText(TextType::primary, icon.text,
                             AppText::Options{.textAlign = Qt::AlignCenter, .style = style, .isCompact = true});
    column->addWidget(text, 0, Qt::AlignHCenter);
    return cell;
}

QWidget* OverlayButton::defaultCell() {
    auto* cell = new QWidget();
    auto* column = new QVBoxLayout(cell);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    // This placeholder stands in for an empty icon list; pressing it only closes the panel.
    auto* button = new HoverIconButton(GenIcon{"local_florist", 0xFF000000}, [this] { toggleExpansion(); });
    column->addWidget(button, 0, Qt::AlignHCenter);
    TextStyle style;
    style.fontSize = 12;
    style.color = 0xFF000000;
    auto* text = new AppText(TextType::primary, "NO ICONS",
                             AppText::Options{.textAlign = Qt::AlignCenter, .style = style, .isCompact = true});
    text->setObjectName("noIcons");
    column->addWidget(text, 0, Qt::AlignHCenter);
    return cell;
}

// The page named in the options wins; otherwise the one hosting this widget is used. If neither
// exists, page stays empty and no action begins.
void OverlayButton::runIcon(const GenExpandIcon& icon) {
    PageRef page;
    if (options_.page) {
        page = *options_.page;
    } else if (PageHost* host = widgetPage(this)) {
        page = host->ref();
    }
    std::optional<ActionGate::Busy> busy = page.tryBeginAction();
    // Another action of the page runs, or there is no page: the press is dropped.
    if (!busy) return;
    // The coroutine receives everything by value, not a pointer to this button, so the run can
    // outlast it. The busy token is moved in and with it the hold on the page.
    spawn(runExpandIcon(std::move(*busy), options_.control, icon, options_.controls, options_.onCommand, page),
          reportWidgetFailure(page, "An icon's action failed"));
}

void OverlayButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const OverlayPanelLook look = currentLook();
    const double w = look.outlineWidth;
    // A stroke is centred on its path, so the path is moved in by half the width: an outline of 3
    // is inset by 1.5 and ends exactly at the widget's edge.
    const QRectF panel = QRectF(rect()).adjusted(w / 2, w / 2, -w / 2, -w / 2);
    p.fillPath(overlayPanelPath(panel), gradientBrush(look.face, panel));
    QPen pen(QColor::fromRgba(look.outline));
    pen.setWidthF(w);
    p.setPen(pen);
    // Without this, drawPath would use whatever brush is set to fill the panel again.
    p.setBrush(Qt::NoBrush);
    p.drawPath(overlayPanelPath(panel));
}

void OverlayButton::keyPressEvent(QKeyEvent* event) {
    // The keypad flag is masked out, so a press key on the numeric keypad works too. With Ctrl,
    // Shift or Alt held, the key goes to the base class.
    if (isPressKey(event->key()) && !(event->modifiers() & ~Qt::KeypadModifier)) {
        event->accept();
        // Closing from an icon by key moves the focus here while the key may still be down;
        // ignoring repeats keeps the panel from opening again at once.
        if (!event->isAutoRepeat()) toggleExpansion();
        return;
    }
    QWidget::keyPressEvent(event);
}

void OverlayButton::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    trigger_->setHighlighted(true);
    update();
    // A button marked as not visible does not keep the focus but hands it to the next widget in
    // the tab order.
    if (!options_.isVisible) {
        // Passed on after this frame, if the button is still there.
        QTimer::singleShot(0, this, [self = QPointer<OverlayButton>(this)] {
            // Focus may have moved elsewhere before the timer fires; pushing it on then would take
            // it from another widget.
            if (self && self->hasFocus()) self->focusNextChild();
        });
    }
}

// Only the look changes: an open panel stays open, which lets Tab move from the face into the
// icons.
void OverlayButton::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    trigger_->setHighlighted(false);
    update();
}

}  // namespace neska
