/*
 * Supplies the borders, page padding and caption look that the generic pages draw with, and tells
 * a phone from a larger screen. The window's size comes from one process-wide callback, set by
 * setScreenMetricsSource and read by isNarrowScreen and currentScreenMetrics. getPadding does not
 * use that callback: its caller passes the size in.
 */
#include "screens/simple_form_generator/page_primitives.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <utility>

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

const Border& borderInner() {
    static const Border border = Border::all(internalBorder());
    return border;
}

const Stick& stickNone() {
    static const Stick stick;
    return stick;
}

bool isPhone(ScreenMetrics screen) {
    // Tested first because std::min keeps its first argument when the second is not a number, so a
    // NaN height beside a width of 400 would count as a phone.
    if (std::isnan(screen.width) || std::isnan(screen.height)) return false;
    return std::min(std::abs(screen.width), std::abs(screen.height)) < kPhoneShortSide;
}

namespace {

// Registered once by the program on the window thread; the lock keeps a late registration from
// racing a reader on another thread.
std::mutex& screenMetricsSourceLock() {
    static std::mutex lock;
    return lock;
}

std::function<ScreenMetrics()>& screenMetricsSource() {
    static std::function<ScreenMetrics()> source;
    return source;
}

}  // namespace

void setScreenMetricsSource(std::function<ScreenMetrics()> source) {
    std::lock_guard<std::mutex> guard(screenMetricsSourceLock());
    screenMetricsSource() = std::move(source);
}

bool isNarrowScreen() {
    std::function<ScreenMetrics()> source;
    {
        // Only the copy is made under the lock. The callback runs after it is released, so a
        // callback that itself sets or asks for the source does not block on this non-recursive
        // mutex.
        std::lock_guard<std::mutex> guard(screenMetricsSourceLock());
        source = screenMetricsSource();
    }
    return source && isPhone(source());
}

std::optional<ScreenMetrics> currentScreenMetrics() {
    std::function<ScreenMetrics()> source;
    {
        std::lock_guard<std::mutex> guard(screenMetricsSourceLock());
        source = screenMetricsSource();
    }
    if (!source) return std::nullopt;
    return source();
}

EdgeInsets AppPadding::getPadding(ScreenMetrics screen) const {
    if (isDisabled) return {};
    if (isPhone(screen)) {
        if (!keepOnPhone) return {};
        // Only the right side is padded here; the vertical padding of large screens is left out on
        // a phone.
        return {0, 0, rightOnPhone ? kPhoneRightPadding : 0, 0};
    }
    const double w = screen.width;
    double side = 0;
    // NaN or infinite sides would spread into every position of the page.
    if (std::isfinite(w) && w > 0) {
        // With a width of 1400 and a maxWidth of 1000 the column is 1000 and each side gets 200.
        // With a width of 800 the clamp gives 800 and the sides are 0.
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
    // The order is top left, top right, bottom left, bottom right, so the zeros square the right
    // corners.
    box.borderRadius = {borderRadius.topLeft, 0, borderRadius.bottomLeft, 0};
    return box;
}

}  // namespace neska
