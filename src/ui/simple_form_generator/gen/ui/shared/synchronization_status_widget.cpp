#include "ui/simple_form_generator/gen/ui/shared/synchronization_status_widget.h"

#include <QPainter>
#include <QPointer>

#include "store/dao_client/synchronization_ldao.h"
#include "store/services/sqlite_service.h"
#include "ui/simple_form_generator/gen/ui/shared/widget_page.h"
#include "ui/simple_form_generator/gen/ui/shared/app_text.h"
#include "screens/simple_form_generator/page_host.h"

namespace neska {

namespace {

Task<void> pushStatusList(PageRef page, RouteSettings route) {
    co_await page.push(std::move(route));
}

}  // namespace

SynchronizationStatusWidget::SynchronizationStatusWidget(bool hideSyncIcon, bool hideWarningIcon, QWidget* parent)
    : BarIconButton(QString(), QStringLiteral("syncStatus"), parent), hideSyncIcon_(hideSyncIcon),
      hideWarningIcon_(hideWarningIcon) {
    turn_.setStartValue(0.0);
    turn_.setEndValue(360.0);
    turn_.setDuration(kPollMilliseconds);
    turn_.setLoopCount(-1);
    connect(&turn_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        angle_ = value.toDouble();
        update();
    });
    connect(this, &QToolButton::clicked, this, &SynchronizationStatusWidget::openList);

    // The log tells this thread's listeners in place; the subscription ends with the widget.
    QPointer<SynchronizationStatusWidget> self(this);
    levels_ = AdminLogLDAO::subscribeHighestLevelNotSeen([self](std::int64_t level) {
        if (self) self->updateWarningLevel(level);
    });
    updateWarningLevel(AdminLogLDAO::getHighestLevelNotSeen());

    poll_.setInterval(kPollMilliseconds);
    connect(&poll_, &QTimer::timeout, this, &SynchronizationStatusWidget::tick);
    poll_.start();
    pollNow();
}

SynchronizationStatusWidget::~SynchronizationStatusWidget() {
    levels_.reset();
    poll_.stop();
    turn_.stop();
}

void SynchronizationStatusWidget::pollNow() {
    // Without a folder there is nothing to ask, and the failed ask would log twice a second.
    if (!SqliteService::isOpen()) {
        lastPollError_ = "no folder is open";
        return;
    }
    Result<std::optional<bool>> running = SynchronizationLDAO::pollAnySynchronizationRunning(lastPolled_);
    if (!running.ok()) {
        // Not logged: a log entry would raise the level that this very widget shows, twice a second.
        lastPollError_ = running.error();
        return;
    }
    lastPollError_.clear();
    if (running.value()) updateSyncStatus(*running.value());
}

void SynchronizationStatusWidget::tick() {
    if (isVisible()) pollNow();
}

void SynchronizationStatusWidget::showEvent(QShowEvent* event) {
    BarIconButton::showEvent(event);
    // Shown again (the page above it closed): the state of now, not of the last tick.
    pollNow();
}

void SynchronizationStatusWidget::updateWarningLevel(std::int64_t level) {
    const bool wasWarning = state_.warningLevel >= 4;
    state_.updateWarningLevel(level);
    // A run that started while the warning showed was taken as stopped: ask again.
    if (wasWarning && level < 4) lastPolled_.reset();
    refresh();
}

void SynchronizationStatusWidget::updateSyncStatus(bool running) {
    state_.updateSyncStatus(running);
    refresh();
}

void SynchronizationStatusWidget::refresh() {
    const SyncIndicatorLook l = look();
    setVisible(l.icon != SyncIndicatorIcon::none);
    setToolTip(l.icon == SyncIndicatorIcon::warning ? QStringLiteral("AdminLog") : QStringLiteral("Synchronization"));
    setAccessibleName(l.icon == SyncIndicatorIcon::warning ? QStringLiteral("warning") : QStringLiteral("sync"));
    if (l.turning) {
        if (turn_.state() == QAbstractAnimation::Paused) {
            turn_.resume();
        } else if (turn_.state() == QAbstractAnimation::Stopped) {
            turn_.start();
        }
    } else if (turn_.state() == QAbstractAnimation::Running) {
        turn_.pause();  // stays where it is
    }
    update();
}

void SynchronizationStatusWidget::openList() {
    GenListArguments args;
    args.tableName = state_.targetTable();
    startAction(this, [args](PageRef page) { return pushStatusList(page, RouteSettings{"/gen_list", args}); });
}

void SynchronizationStatusWidget::paintEvent(QPaintEvent* event) {
    const SyncIndicatorLook l = look();
    if (l.icon == SyncIndicatorIcon::none) return;
    // The hover and focus looks of the button (it has no text of its own).
    QToolButton::paintEvent(event);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(iconFont(24));
    p.setPen(AppText::colorOf(l.color));
    const QRectF r = rect();
    p.translate(r.center());
    if (l.icon == SyncIndicatorIcon::sync) p.rotate(angle_);
    p.translate(-r.center());
    p.drawText(r, Qt::AlignCenter, l.icon == SyncIndicatorIcon::sync ? QStringLiteral("sync") : QStringLiteral("warning"));
}

}  // namespace neska
