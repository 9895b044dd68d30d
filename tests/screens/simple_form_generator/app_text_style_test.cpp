/*
 * Checks how a text type, a screen's own style and a font size combine into one look, and how
 * trailing spaces turn into no-break spaces.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screens/simple_form_generator/app_text_style.h"

namespace neska {
namespace {

TEST(AppTextLook, KindsSizesAndAScreensOwnStyle) {
    struct Case {
        TextType type;
        std::optional<double> fontSize;
        AppTextLook look;
    };
    // With no size given the type's default shows, as 16 for primary and 12 for subTitle; a given
    // size replaces it, as 20 for error.
    const std::vector<Case> cases{
        {TextType::primary, std::nullopt, {0xFF1967D2, 300, 16, "", false}},
        {TextType::secondary, 12.0, {0xFFFFFFFF, 300, 12, "", false}},
        {TextType::secondaryDisabled, std::nullopt, {0xFF616161, 300, 14, "", false}},
        {TextType::subTitle, std::nullopt, {0xFF1967D2, 500, 12, "", false}},
        {TextType::fixedFont, std::nullopt, {0xFF1967D2, 300, 14, kFixedFontFamily, false}},
        {TextType::error, 20.0, {0xFFD32F2F, 300, 20, "", false}},
    };
    for (const Case& c : cases) EXPECT_EQ(appTextLook(c.type, std::nullopt, c.fontSize), c.look) << int(c.type);

    TextStyle own;
    own.color = 0xFF00FF00;
    own.fontWeight = 700;
    // Colour and weight come from the own style, while the size argument replaces primary's
    // default of 16.
    const AppTextLook looked = appTextLook(TextType::primary, own, 18.0);
    EXPECT_EQ(looked.color, 0xFF00FF00U);
    EXPECT_EQ(looked.weight, 700);
    EXPECT_EQ(looked.size, 18);
}

TEST(AppTextLook, OnlyTrailingBlanksBecomeNoBreakSpaces) {
    // U+00A0 takes two bytes in UTF-8, so a replaced blank makes the string one byte longer.
    const std::string nbsp = "\xC2\xA0";
    EXPECT_EQ(withNonBreakingTrailingSpaces("word  "), "word" + nbsp + nbsp);
    EXPECT_EQ(withNonBreakingTrailingSpaces("two words"), "two words");
    EXPECT_EQ(withNonBreakingTrailingSpaces("tab\t"), "tab\t");
    EXPECT_EQ(withNonBreakingTrailingSpaces(" "), nbsp);
    EXPECT_EQ(withNonBreakingTrailingSpaces(""), "");
}

}  // namespace
}  // namespace neska
