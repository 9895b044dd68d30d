#pragma once

#include <QFont>
#include <QPalette>
#include <QString>

namespace neska {

// The family of the program's text.
inline constexpr const char* kAppFontFamily = "DejaVu Sans";
inline constexpr const char* kAppFallbackFontFamily = "Droid Sans Fallback";
// The size of plain text, as the pictures of the screens show it.
inline constexpr int kAppFontPointSize = 9;

// The look the program has on every desktop, whatever the desktop's own: the Fusion style, the
// theme's colours as palette and DejaVu Sans. The program and the screen pictures both set it
// once the application is made, before any window. The icon font is not touched.
void applyAppLook();

// The theme's colours in the window toolkit's palette roles.
QPalette appPalette();
// DejaVu Sans when it is installed; else the platform's own family, a sans-serif one when the
// platform names none.
QString appFontFamily(bool dejaVuInstalled, const QString& platformFamily);
QFont appFont();

}  // namespace neska
