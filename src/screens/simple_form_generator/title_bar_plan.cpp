/*
 * Decides what the title bar shows without drawing it: planTitleBar() turns the page's options
 * into a leading item, an ordered row of pieces and a colour, and titleBarTitleWidth() gives the
 * room left for the title.
 */
#include "screens/simple_form_generator/title_bar_plan.h"

#include <algorithm>

namespace neska {

TitleBarPlan planTitleBar(const TitleBarOptions& o) {
    TitleBarPlan plan;
    plan.background = o.isDeveloperMode ? 0xFFFF7800 : 0xFF1967D2;
    if (o.showBack) {
        plan.leading = TitleBarLeading::back;
    } else if (o.showMenu) {
        plan.leading = TitleBarLeading::menu;
    }
    const EdgeInsets tenEachSide{10, 0, 10, 0};
    const TitleBarItem deleteItem{TitleBarItemKind::deleteAction, o.phone ? EdgeInsets{0, 0, 4, 0} : tenEachSide, 0};
    const TitleBarItem saveItem{TitleBarItemKind::saveAction, tenEachSide, 0};
    if (o.hasDelete && o.hasSave) {
        plan.right.push_back(deleteItem);
        // On a phone the gap stays in the row with width 0, so both layouts have the same pieces.
        plan.right.push_back({TitleBarItemKind::gap, {}, o.phone ? 0.0 : 20.0});
        plan.right.push_back(saveItem);
    } else if (o.hasDelete) {
        plan.right.push_back(deleteItem);
        plan.right.push_back({TitleBarItemKind::emptyBox, {}, 0});
    } else if (o.hasSave) {
        plan.right.push_back(saveItem);
    }
    if (o.hasClear) plan.right.push_back({TitleBarItemKind::clear, {}, 0});
    plan.right.push_back({TitleBarItemKind::syncIndicator, {}, 0});
    if (o.isDeveloperMode) {
        plan.right.push_back({TitleBarItemKind::developer, o.phone ? EdgeInsets{0, 0, 4, 0} : tenEachSide, 0});
    }
    return plan;
}

// The wider side counts twice because the title is centred: a bar of 400 with sides of 48 and 120
// leaves 160.
double titleBarTitleWidth(double barWidth, double leadingWidth, double actionsWidth) {
    return std::max(0.0, barWidth - 2 * std::max(leadingWidth, actionsWidth));
}

}  // namespace neska
