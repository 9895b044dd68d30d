/*
 * Checks page layout arithmetic and frame styling: which screens count as phones, how much padding
 * centres a column, the border constants, and the box built from a label. The first two tests walk
 * tables in which ordinary sizes sit beside negative, infinite and not-a-number ones. Results are
 * compared as whole structs, so a difference in one member that their equality covers fails the
 * row.
 */
#include "screens/simple_form_generator/page_primitives.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace neska {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(PagePrimitivesTest, PhoneIsAShortSideUnder600) {
    struct Case {
        ScreenMetrics screen;
        bool phone;
    };
    // The shorter side decides and its sign is ignored: -1600 by -900 is no phone because 900 is
    // not under 600. The limit itself, 600, is already large. A side that is not a number gives
    // false even beside a short one, while an infinite side leaves the decision to the other.
    const Case cases[] = {
        {{400, 800}, true},   {{800, 400}, true},     {{599.9, 2000}, true}, {{600, 600}, false},
        {{1600, 900}, false}, {{-400, 800}, true},    {{-1600, -900}, false}, {{kNaN, 400}, false},
        {{400, kNaN}, false}, {{kInf, 700}, false},   {{kInf, 300}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isPhone(c.screen), c.phone) << c.screen.width << " x " << c.screen.height;
}

TEST(PagePrimitivesTest, PaddingCentresTheColumnOnALargeScreenOnly) {
    struct Case {
        std::string what;
        AppPadding padding;
        ScreenMetrics screen;
        EdgeInsets expected;
    };
    // Insets run left, top, right, bottom. On a large screen the sides share what the column
    // leaves over, (1600 - 1000) / 2 = 300, and never go below zero. A negative maxWidth counts as
    // 0, hence 1600 / 2 = 800.
    const Case cases[] = {
        {"phone keeping a right padding", {false, true, true, 1000}, {400, 800}, {0, 0, 10, 0}},
        {"phone keeping a zero right padding", {false, true, false, 1000}, {400, 800}, {0, 0, 0, 0}},
        {"phone", {false, false, true, 1000}, {400, 800}, {0, 0, 0, 0}},
        {"large screen", {false, false, true, 1000}, {1600, 900}, {300, 10, 300, 10}},
        {"large screen, phone flags", {false, true, true, 1000}, {1600, 900}, {300, 10, 300, 10}},
        {"column wider than the screen", {false, false, false, 1000}, {800, 900}, {0, 10, 0, 10}},
        {"disabled", {true, true, true, 1000}, {1600, 900}, {0, 0, 0, 0}},
        {"disabled on a phone", {true, true, true, 1000}, {400, 800}, {0, 0, 0, 0}},
        {"width not a number", {false, false, false, 1000}, {kNaN, 900}, {0, 10, 0, 10}},
        {"height not a number", {false, false, false, 1000}, {1600, kNaN}, {300, 10, 300, 10}},
        {"endless width", {false, false, false, 1000}, {kInf, 900}, {0, 10, 0, 10}},
        {"maxWidth not a number", {false, false, false, kNaN}, {1600, 900}, {0, 10, 0, 10}},
        {"negative maxWidth", {false, false, false, -50}, {1600, 900}, {800, 10, 800, 10}},
    };
    for (const Case& c : cases) EXPECT_EQ(c.padding.getPadding(c.screen), c.expected) << c.what;
}

TEST(PagePrimitivesTest, BasePaddingsAndFrameConstants) {
    EXPECT_EQ(getBaseTopPadding(), 12);
    EXPECT_EQ(getBaseBottomPadding(), 12);

    EXPECT_EQ(internalBorder(), (BorderSide{0xFFDCDCDC, 0.5}));
    EXPECT_EQ(externalBorder(), (BorderSide{0xFFDCDCDC, 2}));
    EXPECT_EQ(borderInner(), (Border{internalBorder(), internalBorder(), internalBorder(), internalBorder()}));

    const Stick& none = stickNone();
    // The same object must come back on each call, so the addresses are compared as well as the
    // contents.
    EXPECT_EQ(&none, &stickNone());
    EXPECT_EQ(none, (Stick{false, false, false, false, false, false, false, false, BorderRadius{11, 11, 11, 11},
                           borderInner()}));
}

TEST(PagePrimitivesTest, CaptionBoxIsDarkerWhileFocusedAndRoundedOnTheLeft) {
    for (const bool focused : {false, true}) {
        // Four different radii make a mixed-up corner visible: the first and third, 11 and 5,
        // survive and the other two become 0.
        const LabelWidth caption{"Price", 120, focused, BorderRadius{11, 7, 5, 3}};
        CaptionBox expected;
        expected.width = 120;
        expected.text = "Price";
        expected.textStyle.color = 0xFFFFFFFF;
        expected.textStyle.fontSize = 14;
        expected.maxLines = 1;
        expected.align = GenTextAlign::left;
        expected.centredVertically = true;
        expected.padding = EdgeInsets{10, 0, 10, 0};
        expected.background = focused ? 0xFF262F63 : 0xFF1967D2;
        expected.borderRadius = BorderRadius{11, 0, 5, 0};
        EXPECT_EQ(caption.build(), expected) << "focused " << focused;
    }
}

}  // namespace
}  // namespace neska
