#pragma once

#include <string>
#include <vector>

#include "screens/simple_form_generator/gen_style.h"

namespace neska {

// The bar at the top of the list, form and menu pages is this high; the page frame reserves it.
inline constexpr double kTitleBarHeight = 40;

// What the bar shows at its start.
enum class TitleBarLeading { none, back, menu };

// The pieces at the bar's end, from left to right.
enum class TitleBarItemKind { deleteAction, saveAction, gap, emptyBox, clear, syncIndicator, developer };

struct TitleBarItem {
    TitleBarItemKind kind = TitleBarItemKind::emptyBox;
    // Around the piece; a gap is only its width.
    EdgeInsets padding;
    double width = 0;

    bool operator==(const TitleBarItem&) const = default;
};

// Which actions the page offers, and the window's kind.
struct TitleBarOptions {
    bool isDeveloperMode = false;
    bool showBack = false;
    bool showMenu = false;
    bool hasSave = false;
    bool hasDelete = false;
    bool hasClear = false;
    bool phone = false;
};

struct TitleBarPlan {
    TitleBarLeading leading = TitleBarLeading::none;
    std::vector<TitleBarItem> right;
    // The bar's colour: orange in developer mode, else blue.
    ArgbColor background = 0xFF1967D2;

    bool operator==(const TitleBarPlan&) const = default;
};

// The back arrow wins over the menu button; delete, a gap (none on a phone) and save; the clear
// icon; the indicator always; the developer button only in developer mode.
TitleBarPlan planTitleBar(const TitleBarOptions& options);

// The width of the centred title: as wide as it may be without reaching under the leading item
// or the actions (never below 0).
double titleBarTitleWidth(double barWidth, double leadingWidth, double actionsWidth);

}  // namespace neska
