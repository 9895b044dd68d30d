#pragma once

#include <functional>
#include <optional>
#include <string>

#include "screens/simple_form_generator/gen_style.h"

namespace neska {

// One side of a frame.
struct BorderSide {
    ArgbColor color = 0xFF000000;
    double width = 1;

    // No line at all.
    static BorderSide none() { return {0x00000000, 0}; }
    bool operator==(const BorderSide&) const = default;
};

// The four sides of a frame; a default border draws nothing.
struct Border {
    BorderSide top = BorderSide::none();
    BorderSide right = BorderSide::none();
    BorderSide bottom = BorderSide::none();
    BorderSide left = BorderSide::none();

    static Border all(BorderSide side) { return {side, side, side, side}; }
    bool operator==(const Border&) const = default;
};

// Corner radii in logical pixels; 0 is a square corner.
struct BorderRadius {
    double topLeft = 0;
    double topRight = 0;
    double bottomLeft = 0;
    double bottomRight = 0;

    static BorderRadius circular(double r) { return {r, r, r, r}; }
    bool operator==(const BorderRadius&) const = default;
};

// Every rounded corner of a frame of controls has this radius.
inline constexpr double kStickRadius = 11;

// The thin line between the pieces of a frame: 0xFFDCDCDC, 0.5 wide.
const BorderSide& internalBorder();
// The outline of a frame: 0xFFDCDCDC, 2 wide.
const BorderSide& externalBorder();
// internalBorder on all four sides.
const Border& borderInner();

// Where a control sits in a framed group of controls; the layout fills it and the renderers draw
// the control's piece of the frame from it, so that the pieces of a group join into one frame.
// A default Stick is the one of a control outside any frame (stickNone).
struct Stick {
    // Between two stick markers.
    bool inStick = false;
    // Touches the top edge of the frame.
    bool isTop = false;
    // Touches the bottom edge (set only for a control outside rows).
    bool isBottom = false;
    bool inRow = false;
    // First of its row: touches the left edge.
    bool isRowStart = false;
    // Last of its row: touches the right edge.
    bool isRowEnd = false;
    bool isTopRow = false;
    bool isBottomRow = false;
    BorderRadius borderRadius = BorderRadius::circular(kStickRadius);
    Border border = borderInner();

    bool operator==(const Stick&) const = default;
};

// The Stick of every control outside a frame.
const Stick& stickNone();

// The window's size in logical pixels.
struct ScreenMetrics {
    double width = 0;
    double height = 0;
};

// The shorter side is under 600 logical pixels; a side that is not a number answers false.
bool isPhone(ScreenMetrics screen);

// Where the window's size comes from: the program registers its main view at start-up, so that
// the screens can ask without knowing the window. An empty function unregisters.
void setScreenMetricsSource(std::function<ScreenMetrics()> source);
// isPhone of the registered window's size; false while no window is registered.
bool isNarrowScreen();
// The registered window's size; none while no window is registered.
std::optional<ScreenMetrics> currentScreenMetrics();

// The padding that centres a page's content in a column of at most maxWidth on a large screen.
struct AppPadding {
    // No padding at all.
    bool isDisabled = false;
    // On a phone keep a right padding instead of none...
    bool keepOnPhone = false;
    // ...of 10 rather than 0.
    bool rightOnPhone = false;
    double maxWidth = 1000;

    // A width that is not a positive finite number gets no side padding (nothing to centre in);
    // a maxWidth that is not a number, or above the width, leaves the whole width to the content.
    EdgeInsets getPadding(ScreenMetrics screen) const;
};

// The vertical base padding of the look (10) plus 2.
double getBaseTopPadding();
double getBaseBottomPadding();

// What the caption box at the left of a text field or drop-down looks like; the shell draws it.
struct CaptionBox {
    double width = 0;
    std::string text;
    // White, 14 px.
    TextStyle textStyle;
    int maxLines = 1;
    // Left in the box, centred vertically.
    GenTextAlign align = GenTextAlign::left;
    bool centredVertically = true;
    EdgeInsets padding;
    ArgbColor background = 0;
    // Only the left corners are rounded.
    BorderRadius borderRadius;

    bool operator==(const CaptionBox&) const = default;
};

// The caption box of a field with a label width.
struct LabelWidth {
    std::string label;
    // Logical pixels.
    double width = 0;
    // The field has the keyboard focus.
    bool hasFocus = false;
    // The field's corner radii; the box takes the left two.
    BorderRadius borderRadius;

    CaptionBox build() const;
};

}  // namespace neska
