#pragma once

#include <QFont>

namespace neska {

// The Material Design icon font, named in this one place.
inline constexpr const char* kIconFontFamily = "Material Icons";

// The icon font at that pixel size: an icon's name drawn in it is the icon.
QFont iconFont(int pixelSize);

}  // namespace neska
