#pragma once

#include <optional>
#include <string>

#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/gen_style.h"

namespace neska {

// The fixed-width font of the whole window, named in this one place.
inline constexpr const char* kFixedFontFamily = "DejaVu Sans Mono";

// A text look resolved to what is drawn: colour, weight (100 to 900), size and family ("" is the
// window's font).
struct AppTextLook {
    ArgbColor color = 0xDD000000;
    int weight = 400;
    double size = 14;
    std::string family;
    bool italic = false;
    bool underline = false;

    bool operator==(const AppTextLook&) const = default;
};

// The look of a text of that kind; a screen's own style replaces the kind's (its absent parts
// take the window's plain text look), and fontSize, when given, is the size whatever the kind.
AppTextLook appTextLook(TextType type, const std::optional<TextStyle>& style = std::nullopt,
                        std::optional<double> fontSize = std::nullopt);

// Trailing blanks (U+0020 only) become no-break spaces, so that they keep their width; any other
// text comes back unchanged.
std::string withNonBreakingTrailingSpaces(std::string text);

// The fixed looks the shared views take.
struct ThemeConstants {
    static AppTextLook textStyleFixedFont();          // black, 16
    static AppTextLook textStyleFixedFontSmall();     // black, 11
    static AppTextLook textStyleFixedFontSmallBold(); // black, 11, bold
};

struct AppColors {
    static constexpr ArgbColor disabledText = 0xFF616161;
};

struct DefaultTemplateTheme {
    static constexpr ArgbColor pageBackground = 0xFFF8FAFD;
    static constexpr ArgbColor frameGrey = 0xFFDCDCDC;
    static constexpr ArgbColor captionGrey = 0xFF898989;
    static constexpr ArgbColor errorRed = 0xFFD32F2F;
    // The fill of a field that has the keyboard focus.
    static constexpr ArgbColor focusedField = 0xFFE8F0FF;
    static constexpr ArgbColor primaryBlue = 0xFF1967D2;
    static constexpr ArgbColor developerOrange = 0xFFFF7800;
    static constexpr ArgbColor avatarBackground = 0xFFFFFFFF;
    static constexpr double frameRadius = 11;
    static constexpr double captionPaddingLeft = 13;
    static constexpr double basePaddingHorizontal = 13;
    static constexpr double basePaddingVertical = 10;
};

}  // namespace neska
