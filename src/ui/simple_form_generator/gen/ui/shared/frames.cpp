/*
 * Turns computed look values into Qt geometry and paints the decoration of form controls with
 * them: frames, shadows, avatars and caption boxes. The free functions convert rectangles, build
 * rounded paths and gradient brushes, and stroke outlines; the widgets below them share these.
 * Each widget with a look keeps it as a member and paints from that copy, so a state change has to
 * refresh the copy before it asks for a repaint. In BorderDecorator that path is setOptions, then
 * apply, which also lays out the margins and the caption.
 */
#include "ui/simple_form_generator/gen/ui/shared/frames.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "screens/simple_form_generator/app_text_style.h"
#include "ui/simple_form_generator/gen/ui/shared/app_text.h"

namespace neska {

QRectF toQRect(const LookRect& r) { return QRectF(QPointF(r.left, r.top), QPointF(r.right, r.bottom)); }

// QRectF's right() is x plus width, not one less as in the integer QRect, so converting there and
// back keeps the edges.
LookRect toLookRect(const QRectF& r) { return {r.left(), r.top(), r.right(), r.bottom()}; }

// Walks the outline clockwise from just after the top-left corner. Each corner arc lies in a box
// twice its radius wide and sweeps -90 because Qt counts angles counter-clockwise. On a 100-wide
// rectangle at the origin, a top-right radius of 8 gives a box from x 84 to 100 and an arc from
// (92, 0) to (100, 8). Radii are used as given: two on one side must not add up to more than that
// side.
QPainterPath roundedPath(const RoundedRect& shape) {
    const QRectF r = toQRect(shape.rect);
    const BorderRadius& k = shape.radius;
    QPainterPath path;
    path.moveTo(r.left() + k.topLeft, r.top());
    path.lineTo(r.right() - k.topRight, r.top());
    path.arcTo(QRectF(r.right() - 2 * k.topRight, r.top(), 2 * k.topRight, 2 * k.topRight), 90, -90);
    path.lineTo(r.right(), r.bottom() - k.bottomRight);
    path.arcTo(QRectF(r.right() - 2 * k.bottomRight, r.bottom() - 2 * k.bottomRight, 2 * k.bottomRight,
                      2 * k.bottomRight),
               0, -90);
    path.lineTo(r.left() + k.bottomLeft, r.bottom());
    path.arcTo(QRectF(r.left(), r.bottom() - 2 * k.bottomLeft, 2 * k.bottomLeft, 2 * k.bottomLeft), 270, -90);
    path.lineTo(r.left(), r.top() + k.topLeft);
    path.arcTo(QRectF(r.left(), r.top(), 2 * k.topLeft, 2 * k.topLeft), 180, -90);
    path.closeSubpath();
    return path;
}

// The gradient is laid in painter coordinates, so rect should be the area being painted; another
// rectangle would shift the colours.
QBrush gradientBrush(const std::vector<ArgbColor>& colors, const QRectF& rect) {
    if (colors.empty()) return Qt::NoBrush;
    // This case must leave early, since the stops below divide by the number of colours minus one.
    // Three colours land at 0, 0.5 and 1.
    if (colors.size() == 1) return QColor::fromRgba(colors.front());
    QLinearGradient gradient(rect.topLeft(), rect.topRight());
    for (size_t i = 0; i < colors.size(); ++i)
        gradient.setColorAt(static_cast<double>(i) / static_cast<double>(colors.size() - 1),
                            QColor::fromRgba(colors[i]));
    return gradient;
}

void paintFramePiece(QPainter& painter, const QRectF& rect, const CustomRoundedRectangleBorder& piece) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    constexpr double kDegrees = 180 / std::numbers::pi;
    for (const FrameStroke& s : piece.strokes(toLookRect(rect))) {
        // Qt draws a pen of width 0 as a one-pixel line, so an absent side has to be skipped, not
        // stroked.
        if (s.side.width <= 0) continue;
        QPen pen(QColor::fromRgba(s.side.color));
        pen.setWidthF(s.side.width);
        // Flat caps end a stroke exactly at its end point, so it does not run into the
        // neighbouring piece.
        pen.setCapStyle(Qt::FlatCap);
        painter.setPen(pen);
        if (s.kind == FrameStroke::Kind::line) {
            painter.drawLine(QPointF(s.x1, s.y1), QPointF(s.x2, s.y2));
            continue;
        }
        // Angles run clockwise on the screen; Qt counts them the other way, in sixteenths of a degree.
        const QRectF box = QRectF(QPointF(s.x1, s.y1), QPointF(s.x2, s.y2)).normalized();
        // Radians become sixteenths of a degree with the sign turned: a start of pi gives -2880,
        // and a sweep of pi/2 gives -1440, a clockwise quarter turn.
        painter.drawArc(box, static_cast<int>(std::lround(-s.startAngle * kDegrees * 16)),
                        static_cast<int>(std::lround(-s.sweepAngle * kDegrees * 16)));
    }
    painter.restore();
}

void paintGradientBoxBorder(QPainter& painter, const QRectF& rect, const GradientBoxBorder& border,
                            const std::optional<BorderRadius>& radius, bool circle) {
    const std::optional<RoundedRect> path = border.strokePath(toLookRect(rect), radius, circle);
    if (!path) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    // The pen takes the gradient as its brush. The colours span the whole rect, not just the path
    // that is stroked.
    painter.setPen(QPen(gradientBrush(border.gradient, rect), border.width));
    painter.drawPath(roundedPath(*path));
    painter.restore();
}

// ---- BorderDecorator

BorderDecorator::BorderDecorator(QWidget* child, Options options, QWidget* parent)
    : QWidget(parent), child_(child), options_(std::move(options)) {
    setObjectName("borderDecorator");
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    auto* box = new QVBoxLayout(this);
    box->setSpacing(0);
    // The layout makes the child a Qt child of the frame, which then owns it. A null child leaves
    // an empty frame.
    if (child_) box->addWidget(child_);
    // The caption stays outside the layout, so it takes no room from the child; resizeEvent places
    // it by hand. It lets the mouse through, so a tap on it counts as a tap on the frame. It must
    // exist before apply(), which restyles it.
    caption_ = new AppText(TextType::primary, "", this);
    caption_->setObjectName("frameCaption");
    caption_->setAttribute(Qt::WA_TransparentForMouseEvents);
    apply();
}

void BorderDecorator::setOptions(Options options) {
    options_ = std::move(options);
    apply();
}

void BorderDecorator::apply() {
    look_ = frameLookOf(options_.stick, options_.hasError, options_.label, options_.labelSuffix);
    // Insets are rounded up so that the child never covers part of the outline: an inset of 0.5
    // reserves a whole pixel.
    const auto px = [](double v) { return static_cast<int>(std::ceil(v)); };
    layout()->setContentsMargins(px(look_.inset.left), px(look_.inset.top), px(look_.inset.right),
                                 px(look_.inset.bottom));
    // Hidden: no room taken, no tap reaches it.
    setVisible(options_.isVisible);
    if (look_.caption) {
        TextStyle style;
        style.color = look_.captionColor;
        style.fontSize = look_.captionSize;
        style.fontWeight = look_.captionWeight;
        caption_->restyle(TextType::primary, AppText::Options{.style = style, .isCompact = true});
        caption_->setAppText(*look_.caption);
        caption_->show();
        // The caption overlaps the child's area and must lie above it to be seen.
        caption_->raise();
    } else {
        caption_->hide();
    }
    // New text or padding moves the caption without any resize of the frame, so the placement is
    // run directly. The handler does not read its event, which is why null will do.
    resizeEvent(nullptr);
    update();
}

void BorderDecorator::resizeEvent(QResizeEvent*) {
    if (!caption_ || !look_.caption) return;
    const int left = static_cast<int>(look_.captionPaddingLeft);
    // A frame narrower than the caption's left padding gives a width of 0 instead of a negative
    // one: 8 wide with a padding of 12 would otherwise be -4.
    caption_->setGeometry(left, 0, std::max(0, width() - left), caption_->sizeHint().height());
}

void BorderDecorator::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF outer(rect());
    const EdgeInsets& in = look_.inset;
    const QRectF inner = outer.adjusted(in.left, in.top, -in.right, -in.bottom);
    // A joined frame fills the inside first and strokes its piece over it; the order matters, or
    // the white would cover the strokes.
    if (look_.joined) {
        p.fillPath(roundedPath({toLookRect(inner), look_.radius}), Qt::white);
        paintFramePiece(p, outer, look_.piece);
        return;
    }
    // The lone outline is not stroked: the full shape is filled with the outline colours, then the
    // inner one with white, and the ring left between them is the outline. With insets of 1, a 100
    // by 40 frame keeps a 98 by 38 white inside.
    p.fillPath(roundedPath({toLookRect(outer), look_.radius}),
               gradientBrush({look_.outlineColors[0], look_.outlineColors[1]}, outer));
    p.fillPath(roundedPath({toLookRect(inner), look_.radius}), Qt::white);
}

void BorderDecorator::mousePressEvent(QMouseEvent* event) {
    pressed_ = true;
    update();
    event->accept();
}

void BorderDecorator::mouseReleaseEvent(QMouseEvent* event) {
    const bool wasPressed = std::exchange(pressed_, false);
    update();
    // A tap needs press and release on the frame; sliding off before the release cancels it. The
    // flag is already reset when the callback runs, and nothing of the frame is touched after it.
    if (wasPressed && rect().contains(event->position().toPoint()) && options_.onTap) options_.onTap();
}

bool BorderDecorator::event(QEvent* event) {
    if (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverLeave) {
        hovered_ = event->type() == QEvent::HoverEnter;
        update();
    }
    // The base class still gets the event, because it hands painting, resizing and mouse events to
    // their handlers.
    return QWidget::event(event);
}

// ---- DropShadow, Separator

namespace {
// Both the margins and the painting use these two, so the card painted and the room left for the
// child stay in step.
constexpr int kShadowOffset = 6;
constexpr int kShadowBlur = 3;
}  // namespace

DropShadow::DropShadow(QWidget* child, EdgeInsets padding, QWidget* parent) : QWidget(parent) {
    setObjectName("dropShadow");
    auto* box = new QVBoxLayout(this);
    // Room for the shadow below and beside the card.
    box->setContentsMargins(static_cast<int>(padding.left) + kShadowBlur, static_cast<int>(padding.top),
                            static_cast<int>(padding.right) + kShadowBlur,
                            static_cast<int>(padding.bottom) + kShadowOffset + kShadowBlur);
    if (child) box->addWidget(child);
}

void DropShadow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(kShadowBlur, 0, -kShadowBlur, -(kShadowOffset + kShadowBlur));
    // Grey at 30 %, spread 1, blurred over 3 pixels by fading rings.
    const QRectF shadow = card.translated(0, kShadowOffset).adjusted(-1, -1, 1, 1);
    for (int ring = kShadowBlur; ring >= 0; --ring) {
        QColor grey(0x9E, 0x9E, 0x9E);
        // Four nested rings share the opacity, 7.5 % each. Where they all overlap they add up to
        // about 27 %, and the outermost edge has a single layer, which makes the fade.
        grey.setAlphaF(0.3 / (kShadowBlur + 1));
        p.fillPath(roundedPath({toLookRect(shadow.adjusted(-ring, -ring, ring, ring)), BorderRadius::circular(8 + ring)}),
                   grey);
    }
    // The card goes on last and hides the shadow's middle.
    p.fillPath(roundedPath({toLookRect(card), BorderRadius::circular(8)}), Qt::white);
}

Separator::Separator(QWidget* parent) : QWidget(parent) {
    setObjectName("separator");
    setFixedHeight(10);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// ---- CircleAvatar

CircleAvatar::CircleAvatar(const GenControl& control, const std::string& dbName, QWidget* parent)
    : QWidget(parent), look_(circleAvatarLook(control, dbName)) {
    setObjectName(QString::fromStdString(control.fieldName.empty() ? "circleAvatar" : control.fieldName));
    // A picture that fails to load leaves the pixmap null, and paintEvent then shows the plain
    // background.
    if (look_.picture) picture_.load(QString::fromStdString(*look_.picture));
    // Rounded after doubling: a radius of 20.3 gives 41 pixels, where rounding the radius first
    // would give 40.
    const int side = static_cast<int>(std::lround(2 * look_.radius));
    setFixedSize(side, side);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    auto* caption = new AppText(TextType::primary, look_.label,
                                AppText::Options{.textAlign = Qt::AlignCenter, .style = look_.textStyle, .maxLines = 2},
                                this);
    caption->setObjectName("avatarCaption");
    box->addWidget(caption);
}

QSize CircleAvatar::sizeHint() const {
    const int side = static_cast<int>(std::lround(2 * look_.radius));
    return {side, side};
}

void CircleAvatar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath circle;
    circle.addEllipse(QRectF(rect()));
    p.fillPath(circle, QColor::fromRgba(look_.background));
    if (!picture_.isNull()) {
        // Clipping keeps the picture inside the circle. The background painted before it shows
        // through transparent parts.
        p.setClipPath(circle);
        p.drawPixmap(rect(), picture_.scaled(size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
    }
}

// Without a parent the caller owns the new widget.
CircleAvatar* circleAvatar(const GenControl& control, const std::string& dbName, QWidget* parent) {
    return new CircleAvatar(control, dbName, parent);
}

// ---- CaptionBoxWidget

CaptionBoxWidget::CaptionBoxWidget(const LabelWidth& label, QWidget* parent)
    : QWidget(parent), label_(label), box_(label.build()) {
    setObjectName("captionBox");
    setFixedWidth(static_cast<int>(std::lround(box_.width)));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(static_cast<int>(box_.padding.left), 0, static_cast<int>(box_.padding.right), 0);
    text_ = new AppText(TextType::primary, box_.text,
                        AppText::Options{.textAlign = Qt::AlignLeft | Qt::AlignVCenter, .style = box_.textStyle,
                                         .maxLines = box_.maxLines, .isCompact = true},
                        this);
    row->addWidget(text_);
}

// The stored label is built again with the new focus state, and paintEvent takes its background
// and corners from the result. Width, padding and text stay as the constructor set them.
void CaptionBoxWidget::setHasFocus(bool hasFocus) {
    label_.hasFocus = hasFocus;
    box_ = label_.build();
    update();
}

void CaptionBoxWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(roundedPath({toLookRect(QRectF(rect())), box_.borderRadius}), QColor::fromRgba(box_.background));
}

}  // namespace neska
