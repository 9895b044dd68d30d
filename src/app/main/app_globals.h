#pragma once

#include <QSizeF>

// isNarrowScreen lives with the screens' core, which asks this window through a registered source.
#include "screens/simple_form_generator/page_primitives.h"

namespace neska {

// Width and height of the main view in logical pixels (the main window once it exists, else the
// primary screen's available area).
QSizeF getScreenSize();
double getScreenHeight();
bool isNarrowPreview();

// Observes the window's metrics: isPhone is true while the shorter side is below 600.
class AppGlobals {
public:
    static AppGlobals& instance();
    static bool isPhone;

    // Registers the main view as the screens' source of the window size.
    static void init();
    void didChangeMetrics();

private:
    AppGlobals();
    void updateIsPhone();
};

}  // namespace neska
