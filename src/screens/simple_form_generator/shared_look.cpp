/*
 * Works out how the form's controls look and hands the result back as plain values: colours,
 * strokes, paddings, opacities and picture paths, without drawing anything. Frames start from a
 * Stick, which frameLookOf turns into either a joined piece or a simple outline; strokes then
 * breaks a piece into lines and arcs. The button functions choose from a style by state flags, and
 * the order of their checks decides which flag wins. DoubleTapWindow keeps the last tap between
 * calls, and the picture functions consult the file system.
 */
#include "screens/simple_form_generator/shared_look.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <exception>
#include <filesystem>
#include <numbers>
#include <stdexcept>

#include "base/services/file_tools.h"
#include "base/services/log_service.h"
#include "base/tools/string_tools.h"
#include "screens/simple_form_generator/app_text_style.h"

namespace neska {

// ---- Colours as text

std::optional<ArgbColor> toColor(const std::string& text) {
    std::string digits;
    for (char c : text)
        if (c != '#') digits += c;
    // Six digits get a full alpha in front: "#1A2B3C" becomes FF1A2B3C. Other lengths up to eight
    // are parsed as they stand.
    if (digits.size() == 6) digits = "FF" + digits;
    // This check must precede stoul, which throws on text without digits and would silently stop
    // at a later bad character. At most eight digits keep the number within 32 bits. The cast is
    // needed because isxdigit is undefined for negative char values.
    const bool hex = !digits.empty() && digits.size() <= 8 &&
                     std::all_of(digits.begin(), digits.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
    if (!hex) {
        LogService::warning("Not a colour: \"" + text + "\"");
        return std::nullopt;
    }
    return static_cast<ArgbColor>(std::stoul(digits, nullptr, 16));
}

std::string toHex(ArgbColor color) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out = "#";
    // Going down from the top four bits always writes eight digits, leading zeros included:
    // 0x00FF0000 gives "#00FF0000".
    for (int shift = 28; shift >= 0; shift -= 4) out += kDigits[(color >> shift) & 0xF];
    return out;
}

// ---- Frame pieces

namespace {

constexpr double kPi = std::numbers::pi;

double lerpValue(double a, double b, double t) { return a + (b - a) * t; }

// Mixes alpha, red, green and blue separately, so that no channel carries into its neighbour.
// Halfway from 0x00 to 0xFF is 127.5, which rounds to 0x80; the clamp matters when t lies outside
// 0 to 1.
ArgbColor lerpColor(ArgbColor a, ArgbColor b, double t) {
    ArgbColor out = 0;
    for (int shift = 0; shift <= 24; shift += 8) {
        const double v = lerpValue((a >> shift) & 0xFF, (b >> shift) & 0xFF, t);
        out |= static_cast<ArgbColor>(std::clamp(std::lround(v), 0L, 255L)) << shift;
    }
    return out;
}

BorderSide lerpSide(const BorderSide& a, const BorderSide& b, double t) {
    // An overshooting t could make the width negative, so it stops at 0.
    return {lerpColor(a.color, b.color, t), std::max(0.0, lerpValue(a.width, b.width, t))};
}

BorderRadius lerpRadius(const BorderRadius& a, const BorderRadius& b, double t) {
    return {lerpValue(a.topLeft, b.topLeft, t), lerpValue(a.topRight, b.topRight, t),
            lerpValue(a.bottomLeft, b.bottomLeft, t), lerpValue(a.bottomRight, b.bottomRight, t)};
}

CustomRoundedRectangleBorder lerpPiece(const CustomRoundedRectangleBorder& a, const CustomRoundedRectangleBorder& b,
                                       double t) {
    return {lerpSide(a.left, b.left, t),
            lerpSide(a.right, b.right, t),
            lerpSide(a.top, b.top, t),
            lerpSide(a.bottom, b.bottom, t),
            lerpSide(a.topLeftCorner, b.topLeftCorner, t),
            lerpSide(a.topRightCorner, b.topRightCorner, t),
            lerpSide(a.bottomLeftCorner, b.bottomLeftCorner, t),
            lerpSide(a.bottomRightCorner, b.bottomRightCorner, t),
            lerpRadius(a.borderRadius, b.borderRadius, t)};
}

BorderSide scaled(const BorderSide& side, double t) { return {side.color, std::max(0.0, side.width * t)}; }

}  // namespace

EdgeInsets CustomRoundedRectangleBorder::dimensions() const { return {left.width, top.width, right.width, bottom.width}; }

RoundedRect CustomRoundedRectangleBorder::getOuterPath(const LookRect& rect) const { return {rect, borderRadius}; }

RoundedRect CustomRoundedRectangleBorder::getInnerPath(const LookRect& rect) const {
    const double widest = std::max({left.width, right.width, top.width, bottom.width, topLeftCorner.width,
                                    topRightCorner.width, bottomLeftCorner.width, bottomRightCorner.width});
    // The same inset applies to all four edges: with a widest stroke of 3, the rectangle 0, 0,
    // 100, 40 becomes 3, 3, 97, 37. The radii are passed on unreduced.
    return {{rect.left + widest, rect.top + widest, rect.right - widest, rect.bottom - widest}, borderRadius};
}

// Walks clockwise around the rectangle, with each stroke placed on its centre line, half its width
// inside the edge. A line runs from the end of one corner to the start of the next.
std::vector<FrameStroke> CustomRoundedRectangleBorder::strokes(const LookRect& r) const {
    using K = FrameStroke::Kind;
    const double L = r.left, T = r.top, R = r.right, B = r.bottom;
    const BorderRadius& rad = borderRadius;
    std::vector<FrameStroke> out;
    const auto arc = [&](const BorderSide& s, double x1, double y1, double x2, double y2, double start) {
        out.push_back({K::arc, s, x1, y1, x2, y2, start, kPi / 2});
    };
    const auto line = [&](const BorderSide& s, double x1, double y1, double x2, double y2) {
        out.push_back({K::line, s, x1, y1, x2, y2, 0, 0});
    };
    if (rad.topLeft != 0) {
        // The arc's box lies half a stroke inside the edge, and k is the radius of the stroke's
        // centre line. With radius 11 and width 2, k is 10 and the box spans L + 1 to L + 21,
        // which puts the arc's centre at L + 11.
        const double w = topLeftCorner.width, k = rad.topLeft - w / 2;
        arc(topLeftCorner, L + w / 2, T + w / 2, L + w / 2 + 2 * k, T + w / 2 + 2 * k, kPi);
    }
    // At a square corner the line starts behind the width of the side that ends there, so the
    // corner is painted once. With a left width of 2 the top starts at L + 2, and the left side
    // itself runs up to T. The other three sides follow the same pattern.
    line(top, L + rad.topLeft + (rad.topLeft == 0 ? left.width : 0), T + top.width / 2, R - rad.topRight,
         T + top.width / 2);
    if (rad.topRight != 0) {
        const double w = topRightCorner.width, k = rad.topRight - w / 2;
        arc(topRightCorner, R - w / 2, T + w / 2, R - w / 2 - 2 * k, T + w / 2 + 2 * k, 3 * kPi / 2);
    }
    line(right, R - right.width / 2, T + rad.topRight + (rad.topRight == 0 ? top.width : 0), R - right.width / 2,
         B - rad.bottomRight);
    if (rad.bottomRight != 0) {
        const double w = bottomRightCorner.width, k = rad.bottomRight - w / 2;
        // On the right and bottom edges the box grows inwards, so the second point is smaller than
        // the first. Whoever draws the arc must accept the two points in either order.
        arc(bottomRightCorner, R - w / 2, B - w / 2, R - w / 2 - 2 * k, B - w / 2 - 2 * k, 0);
    }
    line(bottom, R - rad.bottomRight - (rad.bottomRight == 0 ? right.width : 0), B - bottom.width / 2,
         L + rad.bottomLeft, B - bottom.width / 2);
    if (rad.bottomLeft != 0) {
        const double w = bottomLeftCorner.width, k = rad.bottomLeft - w / 2;
        arc(bottomLeftCorner, L + w / 2, B - w / 2, L + w / 2 + 2 * k, B - w / 2 - 2 * k, kPi / 2);
    }
    line(left, L + left.width / 2, B - rad.bottomLeft - (rad.bottomLeft == 0 ? bottom.width : 0), L + left.width / 2,
         T + rad.topLeft);
    return out;
}

CustomRoundedRectangleBorder CustomRoundedRectangleBorder::scale(double t) const {
    // Colours stay as they are, and only the widths are held at 0 or above.
    return {scaled(left, t),
            scaled(right, t),
            scaled(top, t),
            scaled(bottom, t),
            scaled(topLeftCorner, t),
            scaled(topRightCorner, t),
            scaled(bottomLeftCorner, t),
            scaled(bottomRightCorner, t),
            {borderRadius.topLeft * t, borderRadius.topRight * t, borderRadius.bottomLeft * t,
             borderRadius.bottomRight * t}};
}

CustomRoundedRectangleBorder CustomRoundedRectangleBorder::lerpTo(const CustomRoundedRectangleBorder& b,
                                                                  double t) const {
    return lerpPiece(*this, b, t);
}

CustomRoundedRectangleBorder CustomRoundedRectangleBorder::lerpFrom(
    const std::optional<CustomRoundedRectangleBorder>& a, double t) const {
    // Without a starting piece this one grows from nothing: at t = 0.5 a width of 2 gives 1 and a
    // radius of 11 gives 5.5.
    return a ? lerpPiece(*a, *this, t) : scale(t);
}

CustomRoundedRectangleBorder framePieceOf(const Stick& stick, bool hasError) {
    // The side is a copy, so the Stick keeps its colours. An error changes the colour only, and a
    // side of width 0 stays without width.
    const auto paint = [hasError](BorderSide side) {
        if (hasError) side.color = DefaultTemplateTheme::errorRed;
        return side;
    };
    const Border& b = stick.border;
    // The values are matched by position and must follow the struct's member order: left, right,
    // top, bottom, then the corners top-left, top-right, bottom-left, bottom-right.
    return {paint(b.left),   paint(b.right), paint(b.top),    paint(b.bottom),      paint(b.top),
            paint(b.top),    paint(b.bottom), paint(b.bottom), stick.borderRadius};
}

std::optional<RoundedRect> GradientBoxBorder::strokePath(const LookRect& rect, const std::optional<BorderRadius>& radius,
                                                         bool circle) const {
    if (circle || !radius) return std::nullopt;
    // Half a pixel inwards puts a one-pixel stroke wholly inside the rectangle: edges 0 and 100
    // become 0.5 and 99.5.
    return RoundedRect{{rect.left + 0.5, rect.top + 0.5, rect.right - 0.5, rect.bottom - 0.5}, *radius};
}

FrameLook frameLookOf(const Stick& stick, bool hasError, const std::string& label, const std::string& labelSuffix) {
    FrameLook look;
    look.joined = stick.inStick;
    look.radius = stick.borderRadius;
    if (look.joined) {
        look.piece = framePieceOf(stick, hasError);
        look.inset = look.piece.dimensions();
    } else {
        const ArgbColor c = hasError ? DefaultTemplateTheme::errorRed : DefaultTemplateTheme::frameGrey;
        // Both ends of the gradient are the same colour, which gives a plain outline.
        look.outlineColors = {c, c};
        look.inset = EdgeInsets::all(1);
    }
    if (!label.empty()) look.caption = label + " " + labelSuffix;
    look.captionColor = hasError ? DefaultTemplateTheme::errorRed : DefaultTemplateTheme::captionGrey;
    look.captionPaddingLeft = DefaultTemplateTheme::captionPaddingLeft;
    return look;
}

// ---- Buttons

const ButtonStyles& defaultButtonStyles(ButtonType type) {
    return type == ButtonType::main ? *ButtonStyles::mainStyle() : *ButtonStyles::otherStyle();
}

namespace {

// Returns a reference to one of its arguments, so both must outlive the use of the result.
const std::vector<ArgbColor>& orElse(const std::vector<ArgbColor>& a, const std::vector<ArgbColor>& b) {
    return a.empty() ? b : a;
}

const std::vector<ArgbColor>& greyPair() {
    static const std::vector<ArgbColor> grey{kButtonGrey, kButtonGrey};
    return grey;
}

}  // namespace

// The first matching flag wins. Focus, hover and selection stand before pressed here, so the
// pressed colours show only when none of those three is set.
std::vector<ArgbColor> buttonFaceColors(const ButtonStyles& s, ButtonLookState st) {
    if (st.focused || st.hovered || st.selected) return s.backColorOver;
    if (st.pressed) return s.backColorPressed;
    if (st.disabled) return greyPair();
    return s.backColor;
}

// Pressed ranks above hover here, unlike for the face. A style without frame colours for a state
// borrows the face colours of that state.
std::vector<ArgbColor> buttonFrameColors(const ButtonStyles& s, ButtonLookState st) {
    if (st.focused) return orElse(s.borderColorOver, s.backColorOver);
    if (st.pressed) return orElse(s.borderColorPressed, s.backColorPressed);
    if (st.hovered || st.selected) return orElse(s.borderColorOver, s.backColorOver);
    if (st.disabled) return greyPair();
    return orElse(s.borderColor, s.backColor);
}

ArgbColor buttonCaptionColor(const ButtonStyles& s, ButtonLookState st) {
    if (st.focused) return s.foreColorOver;
    if (st.pressed) return s.foreColorPressed;
    if (st.hovered) return s.foreColorOver;
    // A selected button has the over face, so its caption takes the over colour too: the plain
    // one is the face's own colour and would vanish.
    if (st.selected && !st.disabled) return s.foreColorOver;
    if (st.disabled) return 0xFFFFFFFF;
    return s.foreColor;
}

TextType buttonTextType(ButtonLookState st) {
    // Disabled outranks the other flags here, whereas the colour functions test focus first.
    if (st.disabled) return TextType::disabled;
    if (st.focused || st.hovered || st.selected) return TextType::hover;
    return TextType::primary;
}

EdgeInsets buttonContentPadding(const ButtonStyles& style, bool isSmall, const std::string& label, bool isCompact,
                                const std::optional<EdgeInsets>& padding) {
    // A button that is not small takes the given padding or else the style's. For a small one the
    // label's length decides: "OK" has two characters and gets 4 and 7 whatever padding was given,
    // while "+" gets 14 and 7 unless the button is compact.
    if (!isSmall) return padding ? *padding : style.padding;
    const std::int64_t length = StringTools::length(label);
    if (length >= 2) return EdgeInsets::symmetric(4, 7);
    if (isCompact) return padding ? *padding : EdgeInsets{};
    return EdgeInsets::symmetric(14, 7);
}

ArgbColor darker(ArgbColor color, double factor) {
    ArgbColor out = color & 0xFF000000;
    for (int shift = 0; shift <= 16; shift += 8) {
        // The cast cuts the fraction off: 255 at factor 0.7 is 178.5 and becomes 178. The cap at
        // 255 keeps a factor above 1 from spilling into the next channel.
        const auto channel = static_cast<ArgbColor>(((color >> shift) & 0xFF) * factor);
        out |= std::min<ArgbColor>(channel, 255) << shift;
    }
    return out;
}

ArgbColor clickableItemColor(ArgbColor color, std::optional<ArgbColor> colorPressed, std::optional<ArgbColor> colorOver,
                             bool pressed, bool hovered) {
    // Pressed is tested first because a surface is usually hovered as well while it is pressed.
    if (pressed) return colorPressed ? *colorPressed : darker(color, 0.7);
    if (hovered) return colorOver ? *colorOver : darker(color, 0.93);
    return color;
}

DoubleTapWindow::DoubleTapWindow(Clock clock) : clock_(std::move(clock)) {
    if (!clock_) {
        // An empty clock is replaced by the steady one, which does not jump when the system time
        // is changed.
        clock_ = [] {
            return std::chrono::duration_cast<std::chrono::microseconds>(
                       std::chrono::steady_clock::now().time_since_epoch())
                .count();
        };
    }
}

bool DoubleTapWindow::tap() {
    const std::int64_t now = clock_();
    // The first tap has nothing to be measured against and is never a double. The division drops
    // the rest, so 500,999 microseconds still count as 500 ms.
    const bool isDouble = lastTap_ && (now - *lastTap_) / 1000 <= kWindowMs;
    // The time is stored after a double tap too, so three quick taps answer false, true, true.
    lastTap_ = now;
    return isDouble;
}

TinyButtonLook tinyButtonLook(const std::vector<ArgbColor>& colors, const std::string& label, bool highlighted) {
    TinyButtonLook look;
    look.frame = colors;
    // Without the highlight the face is white and the given colours show only in the frame.
    look.face = highlighted ? colors : std::vector<ArgbColor>{0xFFFFFFFF, 0xFFFFFFFF};
    look.padding = StringTools::length(label) < 2 ? EdgeInsets::symmetric(14, 1) : EdgeInsets::symmetric(4, 1);
    look.textType = highlighted ? TextType::hover : TextType::primary;
    return look;
}

// ---- The expandable button

OverlayPanelLook overlayPanelLook(const ButtonStyles& style, bool focused, bool selected) {
    OverlayPanelLook look;
    const bool over = focused || selected;
    look.face = over ? style.backColorOver : style.backColor;
    const std::vector<ArgbColor>& outline =
        over ? orElse(style.borderColorOver, style.backColorOver) : orElse(style.borderColor, style.backColor);
    // The panel's outline has a single colour, the first of the list; an empty list gives 0, which
    // is fully transparent.
    look.outline = outline.empty() ? 0 : outline.front();
    look.outlineWidth = style.borderThickness;
    return look;
}

TriggerLook triggerLook(const ButtonStyles& style, bool highlighted, bool hovered, bool selected, bool isSmall,
                        const std::string& label) {
    TriggerLook look;
    look.face = highlighted || hovered || selected ? style.backColorOver : style.backColor;
    // The caption follows the face, so that it never takes the face's own colour.
    look.captionColor = highlighted || hovered || selected ? style.foreColorOver : style.foreColor;
    look.textType = highlighted || hovered || selected ? TextType::hover : TextType::primary;
    if (isSmall)
        look.padding = StringTools::length(label) >= 2 ? EdgeInsets::symmetric(4, 7) : EdgeInsets::symmetric(14, 7);
    else
        look.padding = style.padding;
    return look;
}

double overlayIconOpacity(double progress) {
    // Maps the last 70 % of the opening onto 0 to 1: progress 0.3 gives 0, 0.65 gives 0.5 and 1
    // gives 1.
    const double t = std::clamp((progress - 0.3) / 0.7, 0.0, 1.0);
    if (t == 0 || t == 1) return t;
    // The standard ease-in-out cubic (0.42, 0, 0.58, 1): find the curve's parameter for x = t.
    const auto bezier = [](double a, double b, double u) {
        return 3 * a * (1 - u) * (1 - u) * u + 3 * b * (1 - u) * u * u + u * u * u;
    };
    double lo = 0, hi = 1;
    // x rises steadily with the parameter, so halving the interval finds it; 40 rounds narrow it
    // to about 1e-12. For t = 0.5 the parameter is 0.5 and the opacity 0.5.
    for (int i = 0; i < 40; ++i) {
        const double mid = (lo + hi) / 2;
        (bezier(0.42, 0.58, mid) < t ? lo : hi) = mid;
    }
    return std::clamp(bezier(0.0, 1.0, (lo + hi) / 2), 0.0, 1.0);
}

// ---- The circle avatar

CircleAvatarLook circleAvatarLook(const GenControl& control, const std::string& dbName) {
    CircleAvatarLook look;
    // The control's maxLength serves as the radius here, with 0 standing for the default of 20.
    look.radius = control.maxLength == 0 ? 20 : static_cast<double>(control.maxLength);
    look.background = control.backColor ? *control.backColor : DefaultTemplateTheme::avatarBackground;
    look.label = control.label;
    look.textStyle = control.textStyle;
    if (control.value.is<std::string>()) {
        const std::string& name = control.value.get<std::string>();
        // The name is checked before it is joined to the folder, since a path in its place could
        // lead elsewhere.
        if (FileTools::isPlainName(name)) {
            try {
                const fs::path file = FileTools::getDbDataPicturesDir(dbName) / fs::u8path(name);
                if (FileTools::fileExists(file.string())) look.picture = file.string();
            } catch (const std::exception& e) {
                // A failure while looking for the file costs only the picture; the rest of the
                // look is still returned.
                LogService::warning(std::string("No pictures folder for the avatar: ") + e.what());
            }
        }
    }
    return look;
}

std::optional<std::string> imageControlPicture(const std::string& path, const std::string& dbName) {
    if (path.empty() || dbName.empty()) return std::nullopt;
    GenControl probe(GenControlType::circleAvatar);
    probe.value = path;
    if (std::optional<std::string> picture = circleAvatarLook(probe, dbName).picture) return picture;
    try {
        std::string written = path;
        std::replace(written.begin(), written.end(), '\\', '/');
        const fs::path given = fs::u8path(written);
        // A relative path is refused here because resolving it would depend on the process's
        // current directory.
        if (!given.is_absolute()) return std::nullopt;
        // Both resolved, so that neither ".." nor a link leads out of the folder unseen.
        const fs::path dir = fs::weakly_canonical(FileTools::getDbDataAttachDir(dbName));
        const fs::path file = fs::weakly_canonical(given);
        // With the folder /d/att, the file /d/att/a/b.png gives a/b.png and passes, while
        // /d/other/b.png gives ../other/b.png and is refused. An empty result means that no
        // relative path exists, as between two drives, and it must be tested before begin() is
        // read; "." is the folder itself.
        const fs::path inside = file.lexically_relative(dir);
        if (inside.empty() || inside == "." || *inside.begin() == "..") return std::nullopt;
        if (!fs::is_regular_file(file)) return std::nullopt;
        return file.string();
    } catch (const std::exception& e) {
        LogService::warning(std::string("No attachment folder for the picture: ") + e.what());
        return std::nullopt;
    }
}

}  // namespace neska
