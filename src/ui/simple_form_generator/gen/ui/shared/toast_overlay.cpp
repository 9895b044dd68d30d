/*
 * Shows a short text notice above the contents of a window, fades it in and hides it when its time
 * runs out. Requests from Toast are posted to the application's event loop and reach showToast or
 * hideToast there. showToast stores the request and starts two clocks: the fade, which drives
 * opacity_, and the single-shot timer, which ends in hideToast. The box is not stored: painting
 * and boxRect both work it out from request_ and the present size of the overlay, so shown_ has to
 * be true before either gives a result.
 */
#include "ui/simple_form_generator/gen/ui/shared/toast_overlay.h"

#include <QCoreApplication>
#include <QEasingCurve>
#include <QEvent>
#include <QFontMetricsF>
#include <QMetaObject>
#include <QPainter>
#include <QPainterPath>

#include "screens/simple_form_generator/toast_layout.h"
#include "ui/simple_form_generator/gen/ui/shared/app_text.h"

namespace neska {

namespace {

// Measuring and painting both take their font from here; with two different fonts the text could
// wrap into more lines than the box was sized for.
QFont toastFont(const QFont& base) {
    QFont f = base;
    f.setPixelSize(int(ToastLayout::kTextSize));
    return f;
}

ToastLayout toastLayoutFor(const QWidget& overlay, const ToastRequest& request) {
    const QFontMetricsF metrics(toastFont(overlay.font()));
    const double textWidth = toastTextWidth(overlay.width());
    // The height of 1e6 leaves the wrapped text unbounded, so the result is the height it really
    // needs. Alignment and wrapping have to match the drawText call in paintEvent.
    const QRectF needed = metrics.boundingRect(QRectF(0, 0, textWidth, 1e6), Qt::AlignHCenter | Qt::TextWordWrap,
                                               QString::fromStdString(request.message));
    // An empty message still gets the height of one line.
    return toastLayout({double(overlay.width()), double(overlay.height())}, request.position,
                       std::max(needed.height(), metrics.height()));
}

}  // namespace

ToastOverlay::ToastOverlay(QWidget* window) : QWidget(window), window_(window) {
    setObjectName(QStringLiteral("toastOverlay"));
    // Clicks reach the page beneath, and clicking the notice does not close it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    hideTimer_.setSingleShot(true);
    connect(&hideTimer_, &QTimer::timeout, this, &ToastOverlay::hideToast);
    // Cubic curve with the control points (0.42, 0) and (1, 1): the fade starts slowly and gathers
    // speed.
    QEasingCurve easeIn(QEasingCurve::BezierSpline);
    easeIn.addCubicBezierSegment(QPointF(0.42, 0), QPointF(1, 1), QPointF(1, 1));
    fade_.setEasingCurve(easeIn);
    fade_.setStartValue(0.0);
    fade_.setEndValue(1.0);
    fade_.setDuration(kFadeMilliseconds);
    connect(&fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        opacity_ = v.toDouble();
        update();
    });
    // The overlay is a child without a layout, so it learns of a new window size through this
    // filter.
    if (window) window->installEventFilter(this);
    fitWindow();
    hide();
}

// The window owns the overlay as its parent. The sink outlives this call and holds just a
// QPointer, which turns null when the overlay is destroyed; it is tested inside the queued call,
// at the moment of use.
ToastOverlay* ToastOverlay::install(QWidget* window) {
    auto* overlay = new ToastOverlay(window);
    QPointer<ToastOverlay> target(overlay);
    Toast::setSink(
        [target](const ToastRequest& request) {
            // Queued on the overlay: the window thread shows it, whichever thread asked.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [target, request] {
                    if (target) target->showToast(request);
                },
                Qt::QueuedConnection);
        },
        [target] {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [target] {
                    if (target) target->hideToast();
                },
                Qt::QueuedConnection);
        });
    return overlay;
}

void ToastOverlay::showToast(const ToastRequest& request) {
    // The shown notice goes at once; its timer with it.
    hideToast();
    request_ = request;
    shown_ = true;
    fitWindow();
    // Reset before show(), or the first paint could use the opacity the last notice ended with.
    opacity_ = 0;
    show();
    raise();
    fade_.stop();
    fade_.start();
    // The time counts from the start of the fade: a notice of 2000 ms is at full strength for
    // about 1700. A negative duration becomes 0 and the notice goes on the next turn of the event
    // loop.
    hideTimer_.start(int(std::max<std::chrono::milliseconds::rep>(0, request.duration.count())));
    update();
}

void ToastOverlay::hideToast() {
    hideTimer_.stop();
    fade_.stop();
    if (!shown_) return;
    shown_ = false;
    hide();
}

QRect ToastOverlay::boxRect() const {
    if (!shown_) return {};
    const ToastRect b = toastLayoutFor(*this, request_).box;
    // Rounds outwards to whole pixels: x 10.4 with width 100.2 becomes x 10 with width 101. pos()
    // then moves the box from overlay to window coordinates.
    return QRectF(b.x, b.y, b.width, b.height).toAlignedRect().translated(pos());
}

void ToastOverlay::fitWindow() {
    if (!window_) return;
    setGeometry(window_->rect());
    if (shown_) raise();
}

bool ToastOverlay::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_) {
        if (event->type() == QEvent::Resize) fitWindow();
        // A child added later (a new central page) would lie over the notice.
        if (event->type() == QEvent::ChildAdded && shown_) QMetaObject::invokeMethod(this, [this] { raise(); }, Qt::QueuedConnection);
    }
    // The window still gets the event; the filter merely watches.
    return QWidget::eventFilter(watched, event);
}

void ToastOverlay::paintEvent(QPaintEvent*) {
    if (!shown_) return;
    const ToastLayout layout = toastLayoutFor(*this, request_);
    const QRectF box(layout.box.x, layout.box.y, layout.box.width, layout.box.height);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(opacity_);
    p.setPen(Qt::NoPen);
    // A soft shadow 3 px down: rings of falling strength stand for the blur.
    for (int i = 5; i >= 1; --i) {
        // Each ring is a filled rectangle of alpha 15 (0.3 * 255 / 5 = 15.3, cut). The largest
        // reaches 2.5 px out and the smallest 0.5 px, so the layers add up towards the box and
        // thin out at the edge.
        p.setBrush(QColor(0, 0, 0, int(0.3 * 255 / 5)));
        p.drawRoundedRect(box.translated(0, 3).adjusted(-i / 2.0, -i / 2.0, i / 2.0, i / 2.0), ToastLayout::kRadius,
                          ToastLayout::kRadius);
    }
    p.setBrush(AppText::colorOf(request_.backgroundColor));
    p.drawRoundedRect(box, ToastLayout::kRadius, ToastLayout::kRadius);
    p.setPen(Qt::white);
    p.setFont(toastFont(font()));
    p.drawText(QRectF(layout.text.x, layout.text.y, layout.text.width, layout.text.height),
               Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextWordWrap, QString::fromStdString(request_.message));
}

}  // namespace neska
