#pragma once

#include <QTimer>
#include <QVariantAnimation>
#include <optional>
#include <string>

#include "screens/simple_form_generator/sync_indicator_state.h"
#include "store/dao_client/admin_log_ldao.h"
#include "ui/simple_form_generator/gen/ui/shared/bar_icon_button.h"

namespace neska {

// The sync icon that turns while a synchronisation runs, or a warning coloured by the highest
// unseen level of the administrator log; pressing it opens the synchronisation list or the log.
// The store sends no change news of its runs, so a 500 ms timer asks it; the level comes from the
// log's own news on this thread. Nothing is heard once the widget has gone.
class SynchronizationStatusWidget : public BarIconButton {
    Q_OBJECT
public:
    SynchronizationStatusWidget(bool hideSyncIcon, bool hideWarningIcon, QWidget* parent = nullptr);
    ~SynchronizationStatusWidget() override;

    // One ask of the store, as the timer does it.
    void pollNow();
    void updateWarningLevel(std::int64_t level);
    void updateSyncStatus(bool running);

    const SyncIndicatorState& state() const { return state_; }
    SyncIndicatorLook look() const { return state_.look(hideSyncIcon_, hideWarningIcon_); }
    bool isTurning() const { return turn_.state() == QAbstractAnimation::Running; }
    double angle() const { return angle_; }
    // Why the last ask of the store failed; "" when it answered.
    const std::string& lastPollError() const { return lastPollError_; }

    static constexpr int kPollMilliseconds = 500;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    // The timer's tick: a page under another one does not ask.
    void tick();
    void openList();

    bool hideSyncIcon_;
    bool hideWarningIcon_;
    SyncIndicatorState state_;
    std::optional<bool> lastPolled_;
    std::string lastPollError_;
    QTimer poll_;
    QVariantAnimation turn_;
    double angle_ = 0;
    AdminLogLDAO::Subscription levels_;
};

}  // namespace neska
