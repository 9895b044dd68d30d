/*
 * Checks the layout and state rules behind a window's title bar, its synchronization indicator and
 * its toast messages, with plain values and no window. The title bar and toast tests call pure
 * planning functions and compare the result with literal positions, colours and item orders. The
 * indicator tests drive a state object instead: levels and run states are fed in, then the look is
 * read back. One of them carries a single object through a whole sequence, so its steps depend on
 * their order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screens/simple_form_generator/sync_indicator_state.h"
#include "screens/simple_form_generator/title_bar_plan.h"
#include "screens/simple_form_generator/toast_layout.h"

namespace neska {
namespace {

using K = TitleBarItemKind;

// Drops paddings and widths, so a comparison covers which items stand on the right and in what
// order; the paddings test compares whole items instead.
std::vector<K> kindsOf(const TitleBarPlan& plan) {
    std::vector<K> out;
    for (const TitleBarItem& item : plan.right) out.push_back(item.kind);
    return out;
}

TEST(TitleBarPlanTest, ActionsLeadingItemAndColourByOptions) {
    struct Case {
        const char* name;
        TitleBarOptions options;
        TitleBarLeading leading;
        std::vector<K> right;
        ArgbColor background;
    };
    // The right-hand list is compared in order and in full, so a missing, extra or swapped item
    // fails. Delete alone is followed by an empty box, while delete with save has a gap between
    // the two.
    const std::vector<Case> cases = {
        {"plain", {}, TitleBarLeading::none, {K::syncIndicator}, 0xFF1967D2},
        {"save alone", {.hasSave = true}, TitleBarLeading::none, {K::saveAction, K::syncIndicator}, 0xFF1967D2},
        {"delete alone", {.hasDelete = true}, TitleBarLeading::none,
         {K::deleteAction, K::emptyBox, K::syncIndicator}, 0xFF1967D2},
        {"both", {.hasSave = true, .hasDelete = true}, TitleBarLeading::none,
         {K::deleteAction, K::gap, K::saveAction, K::syncIndicator}, 0xFF1967D2},
        {"clear", {.hasSave = true, .hasClear = true}, TitleBarLeading::none,
         {K::saveAction, K::clear, K::syncIndicator}, 0xFF1967D2},
        {"back wins over menu", {.showBack = true, .showMenu = true}, TitleBarLeading::back, {K::syncIndicator},
         0xFF1967D2},
        {"menu", {.showMenu = true}, TitleBarLeading::menu, {K::syncIndicator}, 0xFF1967D2},
        {"developer", {.isDeveloperMode = true, .showBack = true}, TitleBarLeading::back,
         {K::syncIndicator, K::developer}, 0xFFFF7800},
    };
    for (const Case& c : cases) {
        const TitleBarPlan plan = planTitleBar(c.options);
        EXPECT_EQ(plan.leading, c.leading) << c.name;
        EXPECT_EQ(kindsOf(plan), c.right) << c.name;
        EXPECT_EQ(plan.background, c.background) << c.name;
    }
}

TEST(TitleBarPlanTest, PaddingsAndGapOnAPhoneAndOff) {
    const TitleBarOptions all{.isDeveloperMode = true, .hasSave = true, .hasDelete = true};
    // A copy that differs in the phone flag alone, so every difference between the two expected
    // lists comes from it: delete and developer go from 10 on both sides to 4 on the right, and
    // the gap stays in the list with width 0. Save keeps its 10.
    TitleBarOptions phone = all;
    phone.phone = true;
    const EdgeInsets ten{10, 0, 10, 0};
    const EdgeInsets fourRight{0, 0, 4, 0};
    EXPECT_EQ(planTitleBar(all).right,
              (std::vector<TitleBarItem>{{K::deleteAction, ten, 0}, {K::gap, {}, 20}, {K::saveAction, ten, 0},
                                         {K::syncIndicator, {}, 0}, {K::developer, ten, 0}}));
    EXPECT_EQ(planTitleBar(phone).right,
              (std::vector<TitleBarItem>{{K::deleteAction, fourRight, 0}, {K::gap, {}, 0}, {K::saveAction, ten, 0},
                                         {K::syncIndicator, {}, 0}, {K::developer, fourRight, 0}}));
}

// The wider side is reserved twice, which keeps a centred title centred: 1000 - 2 * 100 = 800 and
// 599 - 2 * 200 = 199. For 300 the result would be -100, and it is held at 0.
TEST(TitleBarPlanTest, TheTitleStaysClearOfTheButtons) {
    EXPECT_EQ(titleBarTitleWidth(1000, 40, 100), 800);
    EXPECT_EQ(titleBarTitleWidth(599, 40, 200), 199);
    EXPECT_EQ(titleBarTitleWidth(300, 40, 200), 0);
}

// One step of the indicator: a level heard or a run state polled, then what it shows.
struct IndicatorStep {
    const char* what;
    // Empty means that the step brings no level; 0 is a real level, the one that marks warnings as
    // seen.
    std::optional<std::int64_t> level;
    std::optional<bool> running;
    SyncIndicatorLook look;
    const char* opens;
};

TEST(SyncIndicatorStateTest, LevelsAndRunsInTurn) {
    const SyncIndicatorLook none{};
    const SyncIndicatorLook still{SyncIndicatorIcon::sync, 0xFFFFFFFF, false};
    const SyncIndicatorLook turning{SyncIndicatorIcon::sync, 0xFFFFFFFF, true};
    // A run polled before any level shows nothing but is remembered, so level 3 turns the icon at
    // once. A run polled under a warning is not: after level 5 and a polled run, level 0 gives the
    // still icon. Moving or removing a step changes what the later ones must show.
    const std::vector<IndicatorStep> steps = {
        {"nothing heard", {}, {}, none, "Synchronization"},
        {"a run before any level", {}, true, none, "Synchronization"},
        {"level 3", 3, {}, turning, "Synchronization"},
        {"the run ends", {}, false, still, "Synchronization"},
        {"a run again", {}, true, turning, "Synchronization"},
        {"level 5 during the run", 5, {}, {SyncIndicatorIcon::warning, 0xFFF44336, false}, "AdminLog"},
        {"a run under a warning counts as none", {}, true, {SyncIndicatorIcon::warning, 0xFFF44336, false}, "AdminLog"},
        {"marked seen", 0, {}, still, "Synchronization"},
        {"level 4", 4, {}, {SyncIndicatorIcon::warning, 0xFFFF9800, false}, "AdminLog"},
        {"level 6", 6, {}, {SyncIndicatorIcon::warning, 0xFF9C27B0, false}, "AdminLog"},
        {"level 7", 7, {}, {SyncIndicatorIcon::warning, 0xFFFFFFFF, false}, "AdminLog"},
    };
    SyncIndicatorState state;
    for (const IndicatorStep& s : steps) {
        // These conditions test whether a value is present, not what it is, so level 0 and a run
        // state of false are still passed on.
        if (s.level) state.updateWarningLevel(*s.level);
        if (s.running) state.updateSyncStatus(*s.running);
        EXPECT_EQ(state.look(false, false), s.look) << s.what;
        EXPECT_EQ(state.targetTable(), s.opens) << s.what;
    }
}

TEST(SyncIndicatorStateTest, HiddenIconsOnTheirOwnLists) {
    struct Case {
        std::int64_t level;
        bool hideSync;
        bool hideWarning;
        SyncIndicatorIcon icon;
    };
    // Each flag hides its own icon: at level 6 hiding the sync icon leaves the warning, and at
    // level 0 hiding the warning leaves the sync icon. Level -1 shows no icon even with both flags
    // off.
    const std::vector<Case> cases = {
        {0, true, false, SyncIndicatorIcon::none},    {6, false, true, SyncIndicatorIcon::none},
        {6, true, false, SyncIndicatorIcon::warning}, {0, false, true, SyncIndicatorIcon::sync},
        {-1, false, false, SyncIndicatorIcon::none},
    };
    for (const Case& c : cases) {
        // A fresh state for each case, so no level carries over from the case before.
        SyncIndicatorState state;
        state.updateWarningLevel(c.level);
        EXPECT_EQ(state.look(c.hideSync, c.hideWarning).icon, c.icon) << c.level << c.hideSync << c.hideWarning;
    }
}

TEST(ToastLayoutTest, TheBoxByPosition) {
    const ScreenMetrics window{800, 600};
    struct Case {
        ToastPosition position;
        double boxY;
    };
    for (const Case& c : std::vector<Case>{{ToastPosition::top, 50},
                                            {ToastPosition::bottom, 600 - 50 - 44},
                                            {ToastPosition::center, (600 - 44) / 2.0}}) {
        // With a text height of 20 the box is 20 + 2 * 12 = 44 high and 800 - 2 * 24 = 752 wide.
        // The text is inset by another 24 on each side, which leaves 704. At the bottom the box
        // starts at 600 - 50 - 44 = 506 and its text at 518.
        const ToastLayout l = toastLayout(window, c.position, 20);
        EXPECT_EQ(l.box, (ToastRect{24, c.boxY, 752, 44}));
        EXPECT_EQ(l.text, (ToastRect{48, c.boxY + 12, 704, 20}));
    }
    // The margins and insets take 96 in all, more than the 60 given, so the width stops at 1
    // instead of going negative.
    EXPECT_EQ(toastTextWidth(60), 1);
}

}  // namespace
}  // namespace neska
