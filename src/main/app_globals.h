#pragma once

#include <QSizeF>

namespace neska {

// Width and height of the main view in logical pixels (the main window once it exists, else the
// primary screen's available area).
QSizeF getScreenSize();
double getScreenHeight();
bool isNarrowScreen();
bool isNarrowPreview();

// Observes the window's metrics: isPhone is true while the shorter side is below 600.
class AppGlobals {
public:
    static AppGlobals& instance();
    static bool isPhone;

    static void init();
    void didChangeMetrics();

private:
    AppGlobals() = default;
    void updateIsPhone();
};

}  // namespace neska
