#include "screens/simple_form_generator/app_text_style.h"

namespace neska {

namespace {

constexpr ArgbColor kTextWhite = 0xFFFFFFFF;
constexpr ArgbColor kTextBlack = 0xFF000000;

AppTextLook kindLook(TextType type) {
    const ArgbColor blue = DefaultTemplateTheme::primaryBlue;
    switch (type) {
        case TextType::primary: return {blue, 300, 16, "", false};
        case TextType::hover: return {kTextWhite, 300, 16, "", false};
        case TextType::disabled: return {blue, 300, 16, "", false};
        case TextType::secondary: return {kTextWhite, 300, 14, "", false};
        case TextType::secondaryDisabled: return {AppColors::disabledText, 300, 14, "", false};
        case TextType::fixedFont: return {blue, 300, 14, kFixedFontFamily, false};
        case TextType::error: return {DefaultTemplateTheme::errorRed, 300, 16, "", false};
        case TextType::subTitle: return {blue, 500, 12, "", false};
    }
    return {};
}

}  // namespace

AppTextLook appTextLook(TextType type, const std::optional<TextStyle>& style, std::optional<double> fontSize) {
    AppTextLook look;
    if (style) {
        if (style->color) look.color = *style->color;
        if (style->fontWeight) look.weight = *style->fontWeight;
        if (style->fontSize) look.size = *style->fontSize;
        if (style->fontFamily) look.family = *style->fontFamily;
        look.italic = style->italic;
        look.underline = style->underline;
    } else {
        look = kindLook(type);
    }
    if (fontSize) look.size = *fontSize;
    return look;
}

std::string withNonBreakingTrailingSpaces(std::string text) {
    size_t end = text.size();
    while (end > 0 && text[end - 1] == ' ') --end;
    const size_t blanks = text.size() - end;
    if (blanks == 0) return text;
    text.resize(end);
    for (size_t i = 0; i < blanks; ++i) text += "\xC2\xA0";
    return text;
}

AppTextLook ThemeConstants::textStyleFixedFont() { return {kTextBlack, 400, 16, kFixedFontFamily, false}; }
AppTextLook ThemeConstants::textStyleFixedFontSmall() { return {kTextBlack, 400, 11, kFixedFontFamily, false}; }
AppTextLook ThemeConstants::textStyleFixedFontSmallBold() { return {kTextBlack, 700, 11, kFixedFontFamily, false}; }

}  // namespace neska
