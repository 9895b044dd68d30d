#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/gen_style.h"
#include "screens/simple_form_generator/page_primitives.h"

namespace neska {

// ---- Colours as text (the plug-ins' JSON form)

// "#"s are dropped; six digits are opaque, eight are #AARRGGBB. Text that is not a colour gives
// none and a warning, never a throw.
std::optional<ArgbColor> toColor(const std::string& text);
// Always "#AARRGGBB" in upper case, so that every colour, a transparent one too, reads back the same.
std::string toHex(ArgbColor color);

// ---- Frame pieces

// A rectangle by its four edges, in logical pixels.
struct LookRect {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
    bool operator==(const LookRect&) const = default;
};

// A rounded rectangle: the rectangle and its corner radii.
struct RoundedRect {
    LookRect rect;
    BorderRadius radius;
    bool operator==(const RoundedRect&) const = default;
};

// One stroke of a frame piece: a straight line from (x1, y1) to (x2, y2), or a quarter arc of the
// ellipse in the box between those two points, from startAngle (radians, clockwise from the
// right, y downwards) over sweepAngle.
struct FrameStroke {
    enum class Kind { line, arc };
    Kind kind = Kind::line;
    BorderSide side;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    double startAngle = 0;
    double sweepAngle = 0;
};

// One piece of a joined frame: four sides and four corner strokes, each its own colour and width,
// so that the pieces of a group of controls draw one outline side by side.
struct CustomRoundedRectangleBorder {
    BorderSide left;
    BorderSide right;
    BorderSide top;
    BorderSide bottom;
    BorderSide topLeftCorner;
    BorderSide topRightCorner;
    BorderSide bottomLeftCorner;
    BorderSide bottomRightCorner;
    BorderRadius borderRadius;

    // The room the sides take: each side's width.
    EdgeInsets dimensions() const;
    RoundedRect getOuterPath(const LookRect& rect) const;
    // The outer path shrunk by the widest of the eight strokes.
    RoundedRect getInnerPath(const LookRect& rect) const;
    // The strokes that paint the piece, in drawing order: top-left corner, top, top-right corner,
    // right, bottom-right corner, bottom, bottom-left corner, left (a corner of radius 0 has none).
    std::vector<FrameStroke> strokes(const LookRect& rect) const;
    // Every width and the radii times t.
    CustomRoundedRectangleBorder scale(double t) const;
    // From this piece towards b at t.
    CustomRoundedRectangleBorder lerpTo(const CustomRoundedRectangleBorder& b, double t) const;
    // From a towards this piece at t; no a gives scale(t).
    CustomRoundedRectangleBorder lerpFrom(const std::optional<CustomRoundedRectangleBorder>& a, double t) const;

    bool operator==(const CustomRoundedRectangleBorder&) const = default;
};

// The frame piece of a control in a group: its Stick's sides, the top corners as the top side, the
// bottom corners as the bottom side, all red when the control is in error.
CustomRoundedRectangleBorder framePieceOf(const Stick& stick, bool hasError);

// A one-pixel outline painted with a gradient: drawn only for a rectangle with rounded corners
// (the rounded rectangle shrunk by half a pixel), never for a circle.
struct GradientBoxBorder {
    std::vector<ArgbColor> gradient;
    double width = 1;

    EdgeInsets dimensions() const { return EdgeInsets::all(1); }
    std::optional<RoundedRect> strokePath(const LookRect& rect, const std::optional<BorderRadius>& radius,
                                          bool circle) const;
};

// What a control's frame (BorderDecorator) draws.
struct FrameLook {
    // Part of a group of controls: the piece; else a one-pixel outline in outlineColors.
    bool joined = false;
    CustomRoundedRectangleBorder piece;
    std::array<ArgbColor, 2> outlineColors{};
    BorderRadius radius;
    // The inset of the white inner box: 1 on each side for the outline, the piece's dimensions else.
    EdgeInsets inset;
    // "label suffix" (one blank between, also when the suffix is empty); none without a label.
    std::optional<std::string> caption;
    ArgbColor captionColor = 0;
    double captionSize = 12;
    int captionWeight = 400;
    double captionPaddingLeft = 13;
};
FrameLook frameLookOf(const Stick& stick, bool hasError, const std::string& label, const std::string& labelSuffix);

// ---- Buttons

// What a button's look depends on.
struct ButtonLookState {
    bool focused = false;
    bool pressed = false;
    bool hovered = false;
    bool selected = false;
    bool disabled = false;
};

inline constexpr ArgbColor kButtonGrey = 0xFF9E9E9E;
inline constexpr double kButtonRadius = 11;

// The style a button of that kind takes when it is given none.
const ButtonStyles& defaultButtonStyles(ButtonType type);
// The face, the frame, the caption's colour and the caption's kind of text.
std::vector<ArgbColor> buttonFaceColors(const ButtonStyles& style, ButtonLookState state);
std::vector<ArgbColor> buttonFrameColors(const ButtonStyles& style, ButtonLookState state);
ArgbColor buttonCaptionColor(const ButtonStyles& style, ButtonLookState state);
TextType buttonTextType(ButtonLookState state);
// The padding around the content.
EdgeInsets buttonContentPadding(const ButtonStyles& style, bool isSmall, const std::string& label, bool isCompact,
                                const std::optional<EdgeInsets>& padding);

// A surface's colour with each of red, green and blue times factor (truncated), the alpha kept.
ArgbColor darker(ArgbColor color, double factor);
// A clickable surface's colour: pressed, else hovered, else its own.
ArgbColor clickableItemColor(ArgbColor color, std::optional<ArgbColor> colorPressed, std::optional<ArgbColor> colorOver,
                             bool pressed, bool hovered);

// Tells a tap from a double tap: a tap at most 500 ms after the one before is a double tap;
// each tap is measured against the one before it. The clock answers microseconds.
class DoubleTapWindow {
public:
    using Clock = std::function<std::int64_t()>;
    static constexpr std::int64_t kWindowMs = 500;

    explicit DoubleTapWindow(Clock clock = {});
    // True when this tap is the second of a double tap.
    bool tap();

private:
    Clock clock_;
    std::optional<std::int64_t> lastTap_;
};

// The small choice button of a drop-down shown as buttons.
struct TinyButtonLook {
    std::vector<ArgbColor> frame;
    std::vector<ArgbColor> face;
    EdgeInsets padding;
    TextType textType = TextType::primary;
    double frameWidth = 2;
};
TinyButtonLook tinyButtonLook(const std::vector<ArgbColor>& colors, const std::string& label, bool highlighted);

// ---- The expandable button

inline constexpr double kOverlayButtonWidth = 200;
inline constexpr int kOverlayAnimationMs = 300;

// The panel around the face and its icons; hover leaves it as it is.
struct OverlayPanelLook {
    std::vector<ArgbColor> face;
    ArgbColor outline = 0;
    double outlineWidth = 0.7;
};
OverlayPanelLook overlayPanelLook(const ButtonStyles& style, bool focused, bool selected);

// The face of the expandable button; it has no frame of its own.
struct TriggerLook {
    std::vector<ArgbColor> face;
    ArgbColor captionColor = 0;
    TextType textType = TextType::primary;
    EdgeInsets padding;
};
TriggerLook triggerLook(const ButtonStyles& style, bool highlighted, bool hovered, bool selected, bool isSmall,
                        const std::string& label);

// The icons' opacity at that point of the opening (0 to 1): nothing during the first 30 %, then
// eased in and out to full.
double overlayIconOpacity(double progress);

// ---- The circle avatar

struct CircleAvatarLook {
    double radius = 20;
    // The picture file, when the control names one that exists in the folder's pictures.
    std::optional<std::string> picture;
    ArgbColor background = 0xFFFFFFFF;
    std::string label;
    std::optional<TextStyle> textStyle;
};
// The picture is a plain file name under the pictures folder of the folder dbName; anything else
// (a path, "..", a name of no file) shows no picture.
CircleAvatarLook circleAvatarLook(const GenControl& control, const std::string& dbName);

// ---- The image control

// The picture file an image control's path names in the folder dbName: a plain file name of its
// pictures folder (as the avatar reads it), or a full path of a file inside its attachment folder
// (a picture card's copy; "\" counts as a separator there). None for anything else: another
// folder, a path that leaves the attachment folder, a missing file.
std::optional<std::string> imageControlPicture(const std::string& path, const std::string& dbName);

}  // namespace neska
