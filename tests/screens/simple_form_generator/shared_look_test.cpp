/*
 * Checks the look of form controls as plain values, without painting anything: colours and their
 * text form, frame pieces and their strokes, button colours and padding, the double tap window and
 * the avatar. Most tests are tables of cases run through one loop, with the case's text in the
 * failure message where it has one. The frame tests take their group positions from the real
 * layout, so they also depend on how layoutControls divides a group. Colours are written with
 * alpha first, as 0xAARRGGBB.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "base/services/file_tools.h"
#include "screens/simple_form_generator/layout_plan.h"
#include "screens/simple_form_generator/shared_look.h"
#include "support/folder_test.h"

namespace neska {
namespace {

TEST(SharedLookColours, TextToColourAndBack) {
    struct Case {
        std::string text;
        std::optional<ArgbColor> color;
    };
    // Six digits get the alpha FF, eight digits bring their own alpha first, and the leading # may
    // be missing. The refused texts include ones that a lenient number parser would take:
    // "0x1967D2" has eight characters but x is no hex digit, and a sign or a blank between digits
    // is refused too.
    const std::vector<Case> cases{
        {"#1967D2", 0xFF1967D2}, {"1967D2", 0xFF1967D2},  {"FF1967D2", 0xFF1967D2}, {"#801967D2", 0x801967D2},
        {"#FF0000", 0xFFFF0000}, {"80FF0000", 0x80FF0000}, {"#1967d2", 0xFF1967D2}, {"#00FF0000", 0x00FF0000},
        // Not a colour: none, and no throw.
        {"", std::nullopt},      {"#", std::nullopt},      {"red", std::nullopt},   {"#GG0000", std::nullopt},
        {"0x1967D2", std::nullopt}, {"123456789", std::nullopt}, {"-1967D2", std::nullopt}, {"#12 456", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(toColor(c.text), c.color) << c.text;

    struct Hex {
        ArgbColor color;
        std::string text;
    };
    // The text has all eight digits, in capitals and with leading zeros, as 0x0A0B0C0D shows.
    // Without the alpha digits, 0x00FF0000 would read back as the opaque 0xFFFF0000.
    const std::vector<Hex> hexes{{0xFFFF0000, "#FFFF0000"}, {0x00FF0000, "#00FF0000"}, {0x00000000, "#00000000"},
                                 {0x801967D2, "#801967D2"}, {0x0A0B0C0D, "#0A0B0C0D"}};
    for (const Hex& h : hexes) {
        EXPECT_EQ(toHex(h.color), h.text);
        // Every colour reads back as itself, a transparent one too.
        EXPECT_EQ(toColor(toHex(h.color)), h.color) << h.text;
    }
}

// The three pieces of a framed group of three controls without rows, from the real layout.
std::vector<Stick> groupOfThree() {
    // The two stick() controls enclose the group, and the three text fields between them become
    // its first, middle and last piece.
    const LayoutPlan plan = layoutControls(
        {GenControl::stick(), GenControl::textField("A", "A"), GenControl::textField("B", "B"),
         GenControl::textField("C", "C"), GenControl::stick()},
        {}, {.screen = {1600, 900}});
    std::vector<Stick> sticks;
    // Slots can be without a control, and the enclosing sticks are controls as well, so the filter
    // keeps just the text fields in layout order.
    for (const LayoutSlot& slot : plan.controlSlots)
        if (slot.control && slot.control->controlType == GenControlType::textField) sticks.push_back(slot.stick);
    return sticks;
}

TEST(SharedLookFrames, PiecesOfAGroupWithTheMiddleOneInError) {
    const std::vector<Stick> sticks = groupOfThree();
    // Stops the test here if the layout gives another number of pieces, since the cases index the
    // list up to 2.
    ASSERT_EQ(sticks.size(), 3U);
    constexpr ArgbColor grey = 0xFFDCDCDC, red = 0xFFD32F2F;
    struct Case {
        const char* what;
        int index;
        bool hasError;
        EdgeInsets dimensions;  // left, top, right, bottom
        BorderRadius radius;    // tl, tr, bl, br
        ArgbColor color;
    };
    // Outer edges are 2 wide, while an edge shared by two pieces is 0.5 on each side, so
    // neighbours together draw a line of 1. Only the outer corners of the group are rounded: the
    // top ones of the first piece and the bottom ones of the last.
    const Case cases[] = {
        {"first", 0, false, {2, 2, 2, 0.5}, {11, 11, 0, 0}, grey},
        {"middle in error", 1, true, {2, 0.5, 2, 0.5}, {0, 0, 0, 0}, red},
        {"last", 2, false, {2, 0.5, 2, 2}, {0, 0, 11, 11}, grey},
    };
    for (const Case& c : cases) {
        // The error changes the colour of this one piece, not its widths or radii, and the pieces
        // beside it stay grey.
        const CustomRoundedRectangleBorder piece = framePieceOf(sticks[c.index], c.hasError);
        EXPECT_EQ(piece.dimensions(), c.dimensions) << c.what;
        EXPECT_EQ(piece.borderRadius, c.radius) << c.what;
        for (const BorderSide* s : {&piece.left, &piece.right, &piece.top, &piece.bottom, &piece.topLeftCorner,
                                    &piece.topRightCorner, &piece.bottomLeftCorner, &piece.bottomRightCorner})
            EXPECT_EQ(s->color, c.color) << c.what;
        // The corners take the widths of the top and bottom sides.
        EXPECT_EQ(piece.topLeftCorner.width, piece.top.width) << c.what;
        EXPECT_EQ(piece.bottomRightCorner.width, piece.bottom.width) << c.what;
        const FrameLook look = frameLookOf(sticks[c.index], c.hasError, "Name", "");
        EXPECT_TRUE(look.joined);
        // Without an error the caption has its own grey, darker than that of the frame. With an
        // error both take the same red.
        EXPECT_EQ(look.captionColor, c.hasError ? red : 0xFF898989) << c.what;
        EXPECT_EQ(look.caption, std::optional<std::string>("Name ")) << c.what;
    }
}

TEST(SharedLookFrames, PlainOutlineAndCaption) {
    struct Case {
        bool hasError;
        std::string label;
        std::string suffix;
        ArgbColor outline;
        std::optional<std::string> caption;
    };
    // The caption is the label, a blank and the suffix, so an empty suffix still leaves the blank
    // at the end. Without a label there is no caption at all, even if a suffix is given.
    const Case cases[] = {{false, "Code", "", 0xFFDCDCDC, "Code "},
                          {true, "Code", "*", 0xFFD32F2F, "Code *"},
                          {false, "", "*", 0xFFDCDCDC, std::nullopt}};
    for (const Case& c : cases) {
        // A control outside any group gets a closed outline with all corners rounded, in place of
        // a joined piece.
        const FrameLook look = frameLookOf(stickNone(), c.hasError, c.label, c.suffix);
        EXPECT_FALSE(look.joined);
        EXPECT_EQ(look.outlineColors[0], c.outline);
        EXPECT_EQ(look.outlineColors[1], c.outline);
        EXPECT_EQ(look.radius, BorderRadius::circular(11));
        EXPECT_EQ(look.inset, EdgeInsets::all(1));
        EXPECT_EQ(look.caption, c.caption);
    }
}

TEST(SharedLookFrames, StrokesScaleAndLerp) {
    const BorderSide thick{0xFF000000, 2}, thin{0xFF000000, 0.5};
    // Everything is 2 wide except the bottom side and its two corners at 0.5, and only the top
    // corners have a radius. The unequal widths make a mixed-up side visible in the numbers below.
    CustomRoundedRectangleBorder piece{thick, thick, thick, thin, thick, thick, thin, thin, {11, 11, 0, 0}};
    const std::vector<FrameStroke> strokes = piece.strokes({0, 0, 100, 40});
    // Two arcs for the rounded top corners, four lines: none for the square bottom corners.
    ASSERT_EQ(strokes.size(), 6U);
    // The strokes are checked by position, so their order matters: the top left arc comes first,
    // then the top line, with the bottom and the left line at the end.
    const FrameStroke& tl = strokes[0];
    EXPECT_EQ(tl.kind, FrameStroke::Kind::arc);
    // A stroke is centred on its path, so the arc's box begins half the width of 2 inside the
    // edge.
    EXPECT_DOUBLE_EQ(tl.x1, 1);
    // The radius along the middle of the stroke is 11 - 1 = 10, so the box is 20 wide and ends at
    // 21.
    EXPECT_DOUBLE_EQ(tl.x2, 1 + 2 * (11 - 1));
    // With y pointing down, pi is the leftmost point of the circle, and the quarter turn from
    // there runs clockwise up to the start of the top line.
    EXPECT_DOUBLE_EQ(tl.startAngle, std::numbers::pi);
    EXPECT_DOUBLE_EQ(tl.sweepAngle, std::numbers::pi / 2);
    const FrameStroke& top = strokes[1];
    EXPECT_DOUBLE_EQ(top.y1, 1);
    // The straight part lies between the two rounded corners, from 11 to 100 - 11 = 89.
    EXPECT_DOUBLE_EQ(top.x1, 11);
    EXPECT_DOUBLE_EQ(top.x2, 89);
    // The bottom corners are square: the bottom line runs in to the sides' widths, the left one too.
    const FrameStroke& bottom = strokes[4];
    // The line's middle is half of 0.5 above the lower edge. It runs from right to left, starting
    // at 100 - 2 = 98, inside the right side's width.
    EXPECT_DOUBLE_EQ(bottom.y1, 40 - 0.25);
    EXPECT_DOUBLE_EQ(bottom.x1, 98);
    EXPECT_DOUBLE_EQ(bottom.x2, 0);
    const FrameStroke& left = strokes[5];
    EXPECT_DOUBLE_EQ(left.x1, 1);
    // The left line runs upwards. It starts above the bottom side's 0.5, at 39.5, and ends at 11,
    // where the top left arc begins.
    EXPECT_DOUBLE_EQ(left.y1, 40 - 0.5);
    EXPECT_DOUBLE_EQ(left.y2, 11);

    // The inner rectangle is 2 in from each edge, the lower one included (40 - 2 = 38), although
    // the bottom side is only 0.5 wide.
    EXPECT_EQ(piece.getInnerPath({0, 0, 100, 40}).rect, (LookRect{2, 2, 98, 38}));
    EXPECT_EQ(piece.getOuterPath({0, 0, 100, 40}).radius, piece.borderRadius);

    // Scaling multiplies widths and radii alike: the bottom goes from 0.5 to 1 and the radius from
    // 11 to 22.
    const CustomRoundedRectangleBorder twice = piece.scale(2);
    EXPECT_EQ(twice.right.width, 4);
    EXPECT_EQ(twice.bottom.width, 1);
    EXPECT_EQ(twice.borderRadius, (BorderRadius{22, 22, 0, 0}));
    // Coming from no border at all is the same as scaling by the progress.
    EXPECT_EQ(piece.lerpFrom(std::nullopt, 0.5), piece.scale(0.5));

    CustomRoundedRectangleBorder red = piece;
    for (BorderSide* s : {&red.left, &red.right, &red.top, &red.bottom, &red.topLeftCorner, &red.topRightCorner,
                          &red.bottomLeftCorner, &red.bottomRightCorner})
        *s = {0xFFFF0000, 4};
    red.borderRadius = BorderRadius::circular(0);
    // Halfway, the width is (2 + 4) / 2 = 3 and the radius 11 / 2 = 5.5. The red channel lies
    // between 0 and 255 at 127.5, which gives 0x80.
    const CustomRoundedRectangleBorder half = piece.lerpTo(red, 0.5);
    EXPECT_EQ(half.left.width, 3);
    EXPECT_EQ(half.left.color, 0xFF800000U);
    EXPECT_EQ(half.borderRadius, (BorderRadius{5.5, 5.5, 0, 0}));
    // The same transition asked of its target instead of its start must give the same border.
    EXPECT_EQ(red.lerpFrom(piece, 0.5), half);

    const GradientBoxBorder gradient{{0xFF000000, 0xFFFFFFFF}};
    EXPECT_EQ(gradient.dimensions(), EdgeInsets::all(1));
    // There is no path without a radius, and none when the last argument is true, even with a
    // radius.
    EXPECT_FALSE(gradient.strokePath({0, 0, 10, 10}, std::nullopt, false));
    EXPECT_FALSE(gradient.strokePath({0, 0, 10, 10}, BorderRadius::circular(4), true));
    // The stroke is 1 wide, so its path lies 0.5 inside the rectangle on each side.
    EXPECT_EQ(gradient.strokePath({0, 0, 10, 10}, BorderRadius::circular(4), false)->rect,
              (LookRect{0.5, 0.5, 9.5, 9.5}));
}

TEST(SharedLookButtons, ColourTable) {
    using S = ButtonLookState;
    const ButtonStyles& main = defaultButtonStyles(ButtonType::main);
    const ButtonStyles& other = defaultButtonStyles(ButtonType::other);
    using V = std::vector<ArgbColor>;
    constexpr ArgbColor blue = 0xFF1967D2, white = 0xFFFFFFFF, light = 0xFFE8F0FE, edge = 0xFFC4D6F6,
                        grey = 0xFF9E9E9E;
    struct Case {
        const char* what;
        const ButtonStyles* style;
        S state;
        ArgbColor face, frame, caption;
        TextType type;
    };
    // Flags that a case does not name are false. Pressed differs from hovered for the main style:
    // the face is blue in both, but the frame stays at its light edge colour and the text type
    // stays primary. When pressed and hovered come together, the hover look is the one expected.
    const Case cases[] = {
        {"main normal", &main, {}, light, edge, blue, TextType::primary},
        {"main hovered", &main, {.hovered = true}, blue, white, white, TextType::hover},
        {"main focused", &main, {.focused = true}, blue, white, white, TextType::hover},
        {"main pressed", &main, {.pressed = true}, blue, edge, white, TextType::primary},
        {"main selected", &main, {.selected = true}, blue, white, white, TextType::hover},
        {"other selected", &other, {.selected = true}, blue, blue, white, TextType::hover},
        {"main disabled", &main, {.disabled = true}, grey, grey, white, TextType::disabled},
        {"other normal", &other, {}, white, blue, blue, TextType::primary},
        {"other hovered", &other, {.hovered = true}, blue, blue, white, TextType::hover},
        {"other pressed and hovered", &other, {.pressed = true, .hovered = true}, blue, blue, white, TextType::hover},
        {"other disabled", &other, {.disabled = true}, grey, grey, white, TextType::disabled},
    };
    for (const Case& c : cases) {
        // Faces and frames are lists of two colours, here equal, so the button looks evenly
        // filled.
        EXPECT_EQ(buttonFaceColors(*c.style, c.state), (V{c.face, c.face})) << c.what;
        EXPECT_EQ(buttonFrameColors(*c.style, c.state), (V{c.frame, c.frame})) << c.what;
        EXPECT_EQ(buttonCaptionColor(*c.style, c.state), c.caption) << c.what;
        // The text type depends on the state alone, so both styles share the same expectation for
        // a state.
        EXPECT_EQ(buttonTextType(c.state), c.type) << c.what;
    }
    // A style without frame colours takes its face colours for the frame.
    ButtonStyles bare = main;
    // bare is a copy, so clearing its lists leaves the default style as it is.
    bare.borderColor.clear();
    bare.borderColorOver.clear();
    EXPECT_EQ(buttonFrameColors(bare, {}), bare.backColor);
    EXPECT_EQ(buttonFrameColors(bare, {.hovered = true}), bare.backColorOver);
}

TEST(SharedLookButtons, PaddingTable) {
    const ButtonStyles& main = defaultButtonStyles(ButtonType::main);
    const EdgeInsets own{1, 2, 3, 4};
    struct Case {
        bool isSmall;
        std::string label;
        bool isCompact;
        std::optional<EdgeInsets> padding;
        EdgeInsets expected;
    };
    // A normal button takes the given padding, or else 24 and 8. A small one ignores the given
    // padding and goes by its label: 14 at the sides for one character, 4 for "OK". A small
    // compact one takes the given padding, or none at all. The last case has a label of one
    // character but two bytes in UTF-8, so the length must be counted in characters.
    const Case cases[] = {
        {false, "Save", false, std::nullopt, EdgeInsets::symmetric(24, 8)},
        {false, "Save", false, own, own},
        {true, "+", false, std::nullopt, EdgeInsets::symmetric(14, 7)},
        {true, "OK", false, own, EdgeInsets::symmetric(4, 7)},
        {true, "+", true, own, own},
        {true, "+", true, std::nullopt, EdgeInsets{}},
        {true, "é", false, std::nullopt, EdgeInsets::symmetric(14, 7)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(buttonContentPadding(main, c.isSmall, c.label, c.isCompact, c.padding), c.expected) << c.label;
}

TEST(SharedLookButtons, ClickableColoursAndTheDoubleTapWindow) {
    // With no colours given, the shade is worked out from the base: white's 255 becomes 237 here,
    // and 178 when the fourth argument is true.
    EXPECT_EQ(clickableItemColor(0xFFFFFFFF, {}, {}, false, true), 0xFFEDEDEDU);
    EXPECT_EQ(clickableItemColor(0xFFFFFFFF, {}, {}, true, true), 0xFFB2B2B2U);
    // Both flags are true here, and the fourth argument's colour wins over the fifth's.
    EXPECT_EQ(clickableItemColor(0xFFFFFFFF, 0xFF000001, 0xFF000002, true, true), 0xFF000001U);
    EXPECT_EQ(clickableItemColor(0xFFFFFFFF, 0xFF000001, 0xFF000002, false, true), 0xFF000002U);
    // Only the colour channels are darkened, 0x64 = 100 to 50 = 0x32, while the alpha 0x80 stays.
    EXPECT_EQ(darker(0x80646464, 0.5), 0x80323232U);

    // Gaps between taps in milliseconds (one microsecond more or less at the edge) and which
    // taps are double.
    struct Case {
        std::vector<std::int64_t> gapsUs;
        std::vector<bool> doubles;
    };
    // The gap counts in whole milliseconds and 500 is still inside the window: 500'999
    // microseconds count as 500 and make a double tap, 501'000 count as 501 and do not.
    const Case cases[] = {
        {{400'000}, {false, true}},
        {{500'000}, {false, true}},
        {{500'999}, {false, true}},
        {{501'000}, {false, false}},
        {{600'000}, {false, false}},
        // Each tap against the one before: a third quick tap is again double.
        {{100'000, 100'000}, {false, true, true}},
    };
    for (const Case& c : cases) {
        std::int64_t now = 1'000'000;
        // The window asks this function for the time, so the test moves the clock by changing now
        // instead of waiting. The lambda holds a reference, so now has to outlive the window.
        DoubleTapWindow window([&now] { return now; });
        // The first tap has none before it and is never double, so doubles has one entry more than
        // there are gaps.
        std::vector<bool> seen{window.tap()};
        for (std::int64_t gap : c.gapsUs) {
            now += gap;
            seen.push_back(window.tap());
        }
        EXPECT_EQ(seen, c.doubles) << c.gapsUs.front();
    }
}

TEST(SharedLookButtons, TinyAndExpandableLooks) {
    const std::vector<ArgbColor> pair{0xFF146EA1, 0xFF262F63};
    const TinyButtonLook plain = tinyButtonLook(pair, "A", false);
    // Unselected, the given pair colours the frame around a white face. Selected, the pair fills
    // the face.
    EXPECT_EQ(plain.face, (std::vector<ArgbColor>{0xFFFFFFFF, 0xFFFFFFFF}));
    EXPECT_EQ(plain.frame, pair);
    // As with small buttons, one character gets 14 at the sides and two get 4, but only 1 above
    // and below.
    EXPECT_EQ(plain.padding, EdgeInsets::symmetric(14, 1));
    EXPECT_EQ(plain.textType, TextType::primary);
    const TinyButtonLook chosen = tinyButtonLook(pair, "AB", true);
    EXPECT_EQ(chosen.face, pair);
    EXPECT_EQ(chosen.padding, EdgeInsets::symmetric(4, 1));
    EXPECT_EQ(chosen.textType, TextType::hover);

    const ButtonStyles& other = defaultButtonStyles(ButtonType::other);
    EXPECT_EQ(overlayPanelLook(other, false, false).face, other.backColor);
    EXPECT_EQ(overlayPanelLook(other, true, false).face, other.backColorOver);
    EXPECT_EQ(overlayPanelLook(other, false, false).outline, 0xFF1967D2U);
    // Being hovered or being selected is enough for the highlighted look. The fifth argument
    // chooses the small padding by label length, 14 and 7 for "+". Without it the style's own
    // padding applies, as the second trigger shows.
    const TriggerLook hovered = triggerLook(other, false, true, false, true, "+");
    EXPECT_EQ(hovered.face, other.backColorOver);
    EXPECT_EQ(hovered.captionColor, 0xFFFFFFFFU);
    EXPECT_EQ(hovered.padding, EdgeInsets::symmetric(14, 7));
    const TriggerLook selected = triggerLook(other, false, false, true, false, "Add");
    EXPECT_EQ(selected.textType, TextType::hover);
    EXPECT_EQ(selected.captionColor, other.foreColorOver);
    EXPECT_EQ(selected.padding, other.padding);
    // Nothing shows during the first 30 % of the opening.
    EXPECT_EQ(overlayIconOpacity(0.29), 0);
    // The remaining 70 % of the opening carries the whole fade: (0.65 - 0.3) / 0.7 = 0.5. The
    // quotient need not be exact in floating point, hence the tolerance.
    EXPECT_NEAR(overlayIconOpacity(0.65), 0.5, 1e-6);
    EXPECT_EQ(overlayIconOpacity(1), 1);
}

// TEST_F names the test group after its fixture class, so this empty class gives the avatar test a
// group of its own.
class SharedLookAvatar : public test::FolderTest {};

TEST_F(SharedLookAvatar, RadiusColourAndAPictureOnlyByPlainName) {
    const std::string db = "acme";
    const fs::path pictures = FileTools::getDbDataPicturesDir(db);
    fs::create_directories(pictures);
    ASSERT_EQ(FileTools::stringToFile("png", (pictures / "face.png").string()), "");
    // This file really exists, one folder above the pictures. If the look finds no picture for it,
    // the reason is the path in the value and not a missing file.
    const fs::path outside = pictures.parent_path() / "secret.png";
    ASSERT_EQ(FileTools::stringToFile("png", outside.string()), "");

    struct Case {
        std::string value;
        int maxLength;
        std::optional<std::string> picture;
        double radius;
    };
    // A maxLength of 0 gives the radius 20, any other value here is the radius itself. The file
    // outside the folder is tried by a relative and by an absolute path, and both must give no
    // picture, just as a missing file or an empty value does. The radius does not depend on
    // whether a picture was found.
    const Case cases[] = {
        {"face.png", 0, (pictures / "face.png").string(), 20},
        {"face.png", 30, (pictures / "face.png").string(), 30},
        {"missing.png", 0, std::nullopt, 20},
        {"../secret.png", 0, std::nullopt, 20},
        {outside.string(), 0, std::nullopt, 20},
        {"", 0, std::nullopt, 20},
    };
    for (const Case& c : cases) {
        GenControl control(GenControlType::circleAvatar);
        control.value = c.value;
        control.maxLength = c.maxLength;
        control.label = "JD";
        const CircleAvatarLook look = circleAvatarLook(control, db);
        EXPECT_EQ(look.picture, c.picture) << c.value;
        EXPECT_EQ(look.radius, c.radius) << c.value;
        // White is the background as long as the control has no backColor of its own.
        EXPECT_EQ(look.background, 0xFFFFFFFFU);
        EXPECT_EQ(look.label, "JD");
    }
    GenControl coloured(GenControlType::circleAvatar);
    coloured.backColor = 0xFF00FF00;
    EXPECT_EQ(circleAvatarLook(coloured, db).background, 0xFF00FF00U);
}

}  // namespace
}  // namespace neska
