#include "app/main/app_globals.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

#include "app/main/main_page.h"

namespace neska {

bool AppGlobals::isPhone = false;

QSizeF getScreenSize() {
    if (MainPage* w = MainPage::current()) return QSizeF(w->size());
    if (QScreen* s = QGuiApplication::primaryScreen()) return QSizeF(s->availableSize());
    return QSizeF(0, 0);
}

double getScreenHeight() { return getScreenSize().height(); }

bool isNarrowPreview() { return getScreenSize().width() < 1200; }

namespace {

ScreenMetrics mainViewMetrics() {
    const QSizeF s = getScreenSize();
    return ScreenMetrics{s.width(), s.height()};
}

}  // namespace

// The main page reaches the instance on its first change of size, even where init() did not run.
AppGlobals::AppGlobals() { setScreenMetricsSource(&mainViewMetrics); }

AppGlobals& AppGlobals::instance() {
    static AppGlobals g;
    return g;
}

void AppGlobals::init() {
    setScreenMetricsSource(&mainViewMetrics);
    instance().updateIsPhone();
}

void AppGlobals::didChangeMetrics() { updateIsPhone(); }

void AppGlobals::updateIsPhone() {
    QSizeF s = getScreenSize();
    isPhone = std::min(std::abs(s.width()), std::abs(s.height())) < 600;
}

}  // namespace neska
