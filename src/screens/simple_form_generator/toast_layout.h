#pragma once

#include "base/services/toast.h"
#include "screens/simple_form_generator/page_primitives.h"

namespace neska {

struct ToastRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    bool operator==(const ToastRect&) const = default;
};

// Where a notice sits in its window: a box 24 px in from either side, its text padded 24 by 12,
// 50 px below the top, 50 px above the bottom or in the middle.
struct ToastLayout {
    static constexpr double kBandOffset = 50;
    static constexpr double kMargin = 24;
    static constexpr double kPaddingH = 24;
    static constexpr double kPaddingV = 12;
    static constexpr double kRadius = 25;
    static constexpr double kTextSize = 16;

    ToastRect box;
    ToastRect text;
};

// The width the message may take in a window that wide (never below one pixel).
double toastTextWidth(double windowWidth);
// The box and its text for a message of that height.
ToastLayout toastLayout(ScreenMetrics window, ToastPosition position, double textHeight);

}  // namespace neska
