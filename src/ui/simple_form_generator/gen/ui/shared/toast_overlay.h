#pragma once

#include <QPointer>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>

#include "base/services/toast.h"

namespace neska {

// The notices of the window, one at a time, over the whole window: the next replaces the shown one
// at once and keeps its own full time. The overlay lets every pointer event through to the page
// beneath; a notice fades in over 300 ms and goes when its time is up or on hide().
class ToastOverlay : public QWidget {
    Q_OBJECT
public:
    explicit ToastOverlay(QWidget* window);

    // Makes this window's overlay the sink of Toast::show and Toast::hide, from any thread; the
    // sink lets go of the window when it goes.
    static ToastOverlay* install(QWidget* window);

    void showToast(const ToastRequest& request);
    void hideToast();

    bool isShown() const { return shown_; }
    const ToastRequest& request() const { return request_; }
    // How long the shown notice still stays, in milliseconds (-1: none shown).
    int remainingTime() const { return shown_ ? hideTimer_.remainingTime() : -1; }
    // The box of the shown notice, in the window's coordinates.
    QRect boxRect() const;
    double opacity() const { return opacity_; }

    static constexpr int kFadeMilliseconds = 300;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fitWindow();

    QPointer<QWidget> window_;
    ToastRequest request_;
    bool shown_ = false;
    QTimer hideTimer_;
    QVariantAnimation fade_;
    double opacity_ = 0;
};

}  // namespace neska
