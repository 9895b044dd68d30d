/*
 * Supplies shared borders, page paddings and the caption style as plain values, without drawing
 * anything. Paddings depend on the screen: isPhone() picks between the phone rules and a centred
 * column.
 */
#include "simple_form_generator/page_primitives.h"

#include <algorithm>
#include <cmath>

namespace neska {

namespace {

constexpr ArgbColor kFrameGrey = 0xFFDCDCDC;
constexpr double kPhoneShortSide = 600;
constexpr double kPhoneRightPadding = 10;
constexpr double kPageVerticalPadding = 10;
constexpr double kThemeVerticalPadding = 10;

constexpr ArgbColor kCaptionFocused = 0xFF262F63;
constexpr ArgbColor kCaption = 0xFF1967D2;
constexpr ArgbColor kCaptionText = 0xFFFFFFFF;
constexpr double kCaptionFontSize = 14;
constexpr double kCaptionHorizontalPadding = 10;

}  // namespace

const BorderSide& internalBorder() {
    static const BorderSide side{kFrameGrey, 0.5};
    return side;
}

const BorderSide& externalBorder() {
    static const BorderSide side{kFrameGrey, 2};
    return side;
}

// The reference stays valid for the rest of the program, and building it through internalBorder()
// makes the order of first use irrelevant.
const Border& borderInner() {
    static const Border border = Border::all(internalBorder());
    return border;
}

const Stick& stickNone() {
    static const Stick stick;
    return stick;
}

bool isPhone(ScreenMetrics screen) {
    if (std::isnan(screen.width) || std::isnan(screen.height)) return false;
    // The shorter side decides, so turning the device changes nothing: 900 by 599 is a phone, 900
    // by 600 is not.
    return std::min(std::abs(screen.width), std::abs(screen.height)) < kPhoneShortSide;
}

EdgeInsets AppPadding::getPadding(ScreenMetrics screen) const {
    if (isDisabled) return {};
    if (isPhone(screen)) {
        if (!keepOnPhone) return {};
        return {0, 0, rightOnPhone ? kPhoneRightPadding : 0, 0};
    }
    const double w = screen.width;
    double side = 0;
    // NaN or infinite sides would spread into every position of the page.
    if (std::isfinite(w) && w > 0) {
        // clamp holds the column between 0 and the screen width, so side is never negative: width
        // 1000 with maxWidth 600 gives 200 on both sides, and maxWidth 1200 gives 0. A NaN
        // maxWidth means the full width.
        const double column = std::isnan(maxWidth) ? w : std::clamp(maxWidth, 0.0, w);
        side = (w - column) / 2;
    }
    return {side, kPageVerticalPadding, side, kPageVerticalPadding};
}

double getBaseTopPadding() { return kThemeVerticalPadding + 2; }

double getBaseBottomPadding() { return kThemeVerticalPadding + 2; }

CaptionBox LabelWidth::build() const {
    CaptionBox box;
    box.width = width;
    box.text = label;
    box.textStyle.color = kCaptionText;
    box.textStyle.fontSize = kCaptionFontSize;
    box.padding = EdgeInsets::symmetric(kCaptionHorizontalPadding, 0);
    box.background = hasFocus ? kCaptionFocused : kCaption;
    box.borderRadius = {borderRadius.topLeft, 0, borderRadius.bottomLeft, 0};
    return box;
}

}  // namespace neska
