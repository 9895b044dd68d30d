#pragma once

#include <QLocale>
#include <QMainWindow>
#include <vector>

#include "main/app_start.h"
#include "main/navigator.h"

namespace neska {

// The main window: owns the navigator and shows the first screen.
class MainPage : public QMainWindow {
    Q_OBJECT
public:
    explicit MainPage(const InitAppData& data, QWidget* parent = nullptr);
    ~MainPage() override;

    Navigator* navigator() const { return navigator_; }
    RouteObserver& routeObserver() { return observer_; }
    const std::vector<QLocale>& supportedLocales() const { return locales_; }
    const QLocale& platformLocale() const { return locale_; }
    const InitAppData& initAppData() const { return data_; }

    // The main window of the process, when one is shown (the navigator's key).
    static MainPage* current();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    InitAppData data_;
    RouteObserver observer_;
    Navigator* navigator_ = nullptr;
    QLocale locale_;
    std::vector<QLocale> locales_;
};

}  // namespace neska
