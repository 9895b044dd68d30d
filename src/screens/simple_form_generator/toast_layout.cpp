/*
 * Computes where a toast's box and text go from the window's size, the position and a text height
 * measured beforehand; that height should come from wrapping at toastTextWidth(), which the layout
 * uses again.
 */
#include "screens/simple_form_generator/toast_layout.h"

#include <algorithm>

namespace neska {

double toastTextWidth(double windowWidth) {
    // At least 1, so a very narrow window still gives a positive width.
    return std::max(1.0, windowWidth - 2 * (ToastLayout::kMargin + ToastLayout::kPaddingH));
}

ToastLayout toastLayout(ScreenMetrics window, ToastPosition position, double textHeight) {
    ToastLayout out;
    const double boxHeight = textHeight + 2 * ToastLayout::kPaddingV;
    out.box.x = ToastLayout::kMargin;
    out.box.width = std::max(0.0, window.width - 2 * ToastLayout::kMargin);
    out.box.height = boxHeight;
    switch (position) {
        case ToastPosition::top: out.box.y = ToastLayout::kBandOffset; break;
        // The box height is subtracted too, so the offset lies below the box's lower edge.
        case ToastPosition::bottom: out.box.y = window.height - ToastLayout::kBandOffset - boxHeight; break;
        case ToastPosition::center: out.box.y = (window.height - boxHeight) / 2; break;
    }
    out.text = {out.box.x + ToastLayout::kPaddingH, out.box.y + ToastLayout::kPaddingV, toastTextWidth(window.width),
                textHeight};
    return out;
}

}  // namespace neska
