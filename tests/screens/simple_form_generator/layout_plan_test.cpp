/*
 * Checks how a flat list of form controls becomes a layout plan: slots with size, padding and
 * frame, page entries that group slots into rows and drag columns, and the order of focus. Marker
 * controls such as stick, row and popupFormBegin steer the grouping and get no entry under a name.
 * Most tests run a table of cases through plan() and read the result by field name with slotOf,
 * names and shape, so the helpers depend on the names being distinct within a case. No widget is
 * created; the plan is plain data.
 */
#include "screens/simple_form_generator/layout_plan.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "screens/simple_form_generator/gen_card.h"

namespace neska {
namespace {

using Type = GenControlType;

// 1600 x 900 with a 1000-wide column: 1000 logical pixels for the content.
constexpr ScreenMetrics kLarge{1600, 900};
// Narrow enough that a requested split view is not applied.
constexpr ScreenMetrics kPhone{400, 800};

// The name is given twice, so the text that sizes are measured from is the same as the name a test
// looks the slot up by.
GenControlPtr tf(const std::string& name, GenControlArgs::TextField args = {}) {
    return GenControl::textField(name, name, std::move(args));
}
// The field name has to be set through the arguments here, otherwise slotOf and the focus cases
// could not find the button.
GenControlPtr button(const std::string& name, std::optional<ShortCut> shortcut = std::nullopt) {
    return GenControl::buttonFunction(name, {}, {.fieldName = name, .shortcut = std::move(shortcut)});
}
GenControlPtr card(const std::string& name, bool draggable = true) {
    return GenControl::genCardControl(GenCard::make({}, 1, {.isDraggable = draggable}), name);
}
// Changes the control it is given and returns the same pointer, so it can wrap a control inside a
// list.
GenControlPtr hidden(GenControlPtr c, bool willShow = false) {
    c->isVisible = false;
    c->willShow = willShow;
    return c;
}

LayoutPlan plan(GenControls controls, LayoutOptions options = {}) {
    // A zero width means the case did not choose a screen. Cases can then name just the options
    // they are about and still get the large screen.
    if (options.screen.width == 0) options.screen = kLarge;
    return layoutControls(std::move(controls), {}, std::move(options));
}

// Returns the first slot with that name, or null. The pointer leads into the plan, so the plan
// must outlive it.
const LayoutSlot* slotOf(const LayoutPlan& p, const std::string& name) {
    for (const LayoutSlot& s : p.controlSlots)
        if (s.control->fieldName == name) return &s;
    return nullptr;
}

std::vector<std::string> names(const LayoutPlan& p, const std::vector<int>& list) {
    std::vector<std::string> out;
    // at() throws on an index outside the slots, so a wrong index in a plan fails the test instead
    // of reading stray memory.
    for (int i : list) out.push_back(p.controlSlots.at(static_cast<std::size_t>(i)).control->fieldName);
    return out;
}

// The page's entries as text: "A", "row(A B)", "drag(A B)", "row(drag(A B) C)".
std::string shape(const LayoutPlan& p) {
    auto item = [&](const LayoutItem& i) {
        std::string t;
        // A control without a field name adds just the separating space, which is why a row of A
        // and a space control is written "row(A )" in the cases.
        for (const std::string& n : names(p, i.slotIndexes)) t += (t.empty() ? "" : " ") + n;
        return i.isDragGroup ? "drag(" + t + ")" : t;
    };
    std::string out;
    for (const LayoutEntry& e : p.entries) {
        std::string t;
        for (const LayoutItem& i : e.items) t += (t.empty() ? "" : " ") + item(i);
        // Entries are separated by a comma and items by a space, so "a, b" is two entries while
        // "row(a b)" is one.
        out += (out.empty() ? "" : ", ") + (e.kind == LayoutEntryKind::row ? "row(" + t + ")" : t);
    }
    return out;
}

// A frame piece: corners from "tl tr bl br", outline sides from "top right bottom left", flags by name.
Stick framed(bool inRow, const std::string& corners, const std::string& outline, const std::string& flags) {
    Stick s;
    s.inStick = true;
    s.inRow = inRow;
    // Starts from square corners and inner borders on all sides, so a case lists just the parts
    // where the piece touches the outside of its frame.
    s.borderRadius = {};
    s.border = borderInner();
    std::istringstream cs(corners), os(outline), fs(flags);
    for (std::string w; cs >> w;) {
        // The last branch takes any word that is not matched before it, here and in the two loops
        // below. A misspelled corner would silently round the bottom right one.
        double& r = w == "tl" ? s.borderRadius.topLeft
                    : w == "tr" ? s.borderRadius.topRight
                    : w == "bl" ? s.borderRadius.bottomLeft
                                : s.borderRadius.bottomRight;
        r = kStickRadius;
    }
    for (std::string w; os >> w;) {
        BorderSide& side = w == "top" ? s.border.top : w == "right" ? s.border.right : w == "bottom" ? s.border.bottom
                                                                                                    : s.border.left;
        side = externalBorder();
    }
    for (std::string w; fs >> w;) {
        bool& f = w == "isTop"         ? s.isTop
                  : w == "isBottom"    ? s.isBottom
                  : w == "isRowStart"  ? s.isRowStart
                  : w == "isRowEnd"    ? s.isRowEnd
                  : w == "isTopRow"    ? s.isTopRow
                                       : s.isBottomRow;
        f = true;
    }
    return s;
}

TEST(LayoutPlanTest, RowStateAndFocusableKinds) {
    // An ordinary control takes over the row state passed in, or its own type when there is none.
    // A row marker replaces the state with its own type, and the second value is true for it.
    EXPECT_EQ(createRow(*tf("a"), std::nullopt), (RowType{Type::textField, false}));
    EXPECT_EQ(createRow(*tf("a"), Type::startRow), (RowType{Type::startRow, false}));
    EXPECT_EQ(createRow(*GenControl::endRow(), Type::startRow), (RowType{Type::endRow, true}));
    EXPECT_EQ(createRow(*GenControl::row(), std::nullopt), (RowType{Type::row, true}));
    const std::vector<Type> order{Type::textField, Type::dropdown,  Type::dateTimePicker,   Type::genCard,  Type::switchBox,
                                  Type::checkBox,  Type::image,     Type::neskaSheetViewer, Type::popupForm};
    // The vectors are compared element by element, so the order of the kinds counts as well as the
    // set.
    EXPECT_EQ(focusableTypes(), order);
}

TEST(LayoutPlanTest, FramePiecesAndTheirTopPadding) {
    struct Expect {
        std::string name;
        Stick stick;
        EdgeInsets insets;
    };
    struct Case {
        std::string what;
        GenControls controls;
        std::string shape;
        std::vector<Expect> expect;
    };
    // Short names for the marker factories, so a case reads like the control list it describes.
    auto S = GenControl::stick;
    auto R = GenControl::row;
    auto SR = GenControl::startRow;
    auto ER = GenControl::endRow;
    // Insets are left, top, right, bottom. In a framed row the left 8 goes to the first control
    // and the right 8 to the last, so a middle piece has neither, and 14 on top goes to the first
    // row alone. In the first case A starts the top row and gets 8, 14, 0, 0, while F ends the
    // bottom row and gets 0, 0, 8, 0. Without rows each piece has both side paddings and the first
    // one has 10 on top.
    const Case cases[] = {
        {"frame with rows",
         {S(), SR(), tf("A"), tf("B"), SR(), R(), tf("C"), tf("D"), R(), ER(), tf("E"), tf("F"), ER(), S()},
         "row(A B), row(C D), row(E F)",
         {{"A", framed(true, "tl", "top left", "isTop isRowStart isTopRow"), {8, 14, 0, 0}},
          {"B", framed(true, "tr", "top right", "isTop isRowEnd isTopRow"), {0, 14, 8, 0}},
          {"C", framed(true, "", "left", "isRowStart"), {8, 0, 0, 0}},
          {"D", framed(true, "", "right", "isRowEnd"), {0, 0, 8, 0}},
          {"E", framed(true, "bl", "bottom left", "isRowStart isBottomRow"), {8, 0, 0, 0}},
          {"F", framed(true, "br", "bottom right", "isRowEnd isBottomRow"), {0, 0, 8, 0}}}},
        {"middle pieces of the top and bottom rows",
         {S(), SR(), tf("A"), tf("M"), tf("B"), SR(), ER(), tf("E"), tf("N"), tf("F"), ER(), S()},
         "row(A M B), row(E N F)",
         {{"M", framed(true, "", "top", "isTop isTopRow"), {0, 14, 0, 0}},
          {"N", framed(true, "", "bottom", "isBottomRow"), {0, 0, 0, 0}}}},
        {"frame without rows",
         {S(), tf("A"), tf("B"), tf("C"), S()},
         "A, B, C",
         {{"A", framed(false, "tl tr", "top left right", "isTop"), {8, 10, 8, 0}},
          {"B", framed(false, "", "left right", ""), {8, 0, 8, 0}},
          {"C", framed(false, "bl br", "bottom left right", "isBottom"), {8, 0, 8, 0}}}},
        {"lone control of the bottom row",
         {S(), ER(), tf("X"), ER(), S()},
         "row(X)",
         {{"X", framed(true, "bl br", "left right", "isRowStart isRowEnd isBottomRow"), {8, 0, 8, 0}}}},
        {"a pop-up control's next is the one after its closing marker",
         {S(), tf("A"), GenControl::popupFormBegin("P", "Pop"), tf("x"), GenControl::popupFormEnd(), S()},
         "A, P",
         {{"P", framed(false, "bl br", "bottom left right", "isBottom"), {8, 0, 8, 0}}}},
        {"outside a frame", {R(), tf("A"), GenControl::horizontalSpace(), R(), tf("B")}, "row(A ), B",
         {{"A", stickNone(), {8, 10, 8, 0}}, {"B", stickNone(), {8, 10, 8, 0}}}},
    };
    for (const Case& c : cases) {
        // All cases fail on the same source lines, so the trace is what tells which one it was.
        SCOPED_TRACE(c.what);
        const LayoutPlan p = plan(c.controls);
        EXPECT_EQ(shape(p), c.shape);
        for (const Expect& e : c.expect) {
            SCOPED_TRACE(e.name);
            const LayoutSlot* s = slotOf(p, e.name);
            // The slot is dereferenced next, so a missing one has to end the test here.
            ASSERT_NE(s, nullptr);
            EXPECT_TRUE(s->stick == e.stick);
            EXPECT_EQ(s->insets, e.insets);
        }
    }
    // The space between controls has no side padding; a card column's controls sit 2 below.
    const LayoutPlan p = plan({GenControl::horizontalSpace(), tf("A")}, {.inCard = true});
    EXPECT_EQ(p.controlSlots[0].insets, (EdgeInsets{0, 2, 0, 0}));
    EXPECT_EQ(p.controlSlots[1].insets, (EdgeInsets{8, 2, 8, 0}));
}

TEST(LayoutPlanTest, HiddenControlsKeepTheirSlot) {
    const LayoutPlan p = plan({hidden(tf("gone")), hidden(tf("later"), true), tf("shown")}, {.developerMode = true});
    // Leaving hidden controls out would shift the later slots; keeping them means slot i still
    // belongs to control i of this list.
    ASSERT_EQ(p.controlSlots.size(), 3u);
    EXPECT_FALSE(p.controlSlots[0].drawn);
    EXPECT_EQ(p.controlSlots[0].insets, (EdgeInsets{8, 10, 8, 0}));
    // The width is worked out even for a control that is not drawn.
    EXPECT_EQ(p.controlSlots[0].box, (LayoutBox{LayoutBoxKind::intrinsicStep, 1000}));
    EXPECT_EQ(p.controlSlots[0].tooltip, LayoutTooltip{});
    // The control marked willShow is drawn in this developer-mode plan, and it gets the tooltip
    // with its field name like a visible one.
    EXPECT_TRUE(p.controlSlots[1].drawn);
    EXPECT_EQ(p.controlSlots[1].tooltip.text, "later");
    EXPECT_TRUE(p.controlSlots[2].drawn);
    EXPECT_EQ(shape(p), "gone, later, shown");
    // The chain follows what is drawn, so the undrawn control is missing from it while the one
    // marked willShow is included.
    EXPECT_EQ(names(p, p.focusChain), (std::vector<std::string>{"later", "shown"}));
    // Only a visible control takes the first focus by itself.
    EXPECT_EQ(p.firstFocus, 2);
}

TEST(LayoutPlanTest, FirstFocusAndFocusOrder) {
    struct Case {
        std::string what;
        GenControls controls;
        std::string focusFieldName;
        std::string first;
        // One number per slot, including slots that cannot take the focus.
        std::vector<int> orders;
        std::vector<std::string> chain;
    };
    // The number starts at 1 and rises at a text field, button or drop-down; other kinds repeat
    // the current one. For text, go, ro, s, d this gives 1, 2, 3, 3, 4. First focus is a separate
    // choice: the switch s gets it although it is not in the chain, because the button is not
    // named and ro is read-only. A name found inside a pop-up group selects the pop-up itself.
    const Case cases[] = {
        {"the named third control", {tf("a"), tf("b"), GenControl::switchBox("c", false, "C")}, "c", "c",
         {2, 3, 3}, {"a", "b"}},
        {"no name", {tf("a"), tf("b"), GenControl::switchBox("c", false, "C")}, "", "a", {2, 3, 3}, {"a", "b"}},
        {"a name no control bears", {tf("a"), tf("b")}, "zz", "a", {2, 3}, {"a", "b"}},
        {"buttons count but are not first unless named",
         {GenControl::text("t"), button("go"), tf("ro", {.isReadOnly = true}), GenControl::switchBox("s", false, "S"),
          GenControl::dropdown("d", "D")},
         "", "s", {1, 2, 3, 3, 4}, {"go", "ro", "d"}},
        {"a named button", {button("go"), tf("a")}, "go", "go", {2, 3}, {"go", "a"}},
        {"a hidden field neither counts nor takes the focus", {hidden(tf("a")), tf("b")}, "", "b", {1, 2}, {"b"}},
        {"nothing can take it", {GenControl::text("t"), button("go")}, "", "", {1, 2}, {"go"}},
        {"a name inside a pop-up group is the pop-up's to use",
         {GenControl::popupFormBegin("p", "P"), tf("x"), GenControl::popupFormEnd(), tf("y")}, "x", "p", {2, 3},
         {"p", "y"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const LayoutPlan p = plan(c.controls, {.focusFieldName = c.focusFieldName});
        std::vector<int> orders;
        int focused = 0;
        for (const LayoutSlot& s : p.controlSlots) {
            orders.push_back(s.focusOrder);
            // Counted over all slots, to show that the flag is set on one slot at most and on none
            // when nothing can take the focus.
            focused += s.autofocus ? 1 : 0;
        }
        EXPECT_EQ(orders, c.orders);
        EXPECT_EQ(names(p, p.focusChain), c.chain);
        EXPECT_EQ(focused, c.first.empty() ? 0 : 1);
        // firstFocus is a slot index, not a focus number, and is empty when no control qualifies.
        EXPECT_EQ(p.firstFocus ? p.controlSlots[static_cast<std::size_t>(*p.firstFocus)].control->fieldName : "", c.first);
    }
}

TEST(LayoutPlanTest, PopupGroupsAreTheirPopupsControls) {
    // A new control for each case, so that the cases do not share one object.
    auto begin = [] { return GenControl::popupFormBegin("P", "Pop"); };
    struct Case {
        std::string what;
        GenControls controls;
        std::string shape;
        std::vector<std::string> group;
        int rendererIndex;
    };
    // The controls between the markers move into the pop-up's slot and get no page entry. The
    // renderer index is the position of the closing marker in the given list: begin, A, B, end
    // makes 3, and a hidden pop-up inside makes it 4. With no closing marker it is the last
    // control, again 3 for C, begin, A, B.
    const Case cases[] = {
        {"closed group", {begin(), tf("A"), tf("B"), GenControl::popupFormEnd(), tf("C")}, "P, C", {"A", "B"}, 3},
        {"a hidden pop-up control does not close it",
         {begin(), tf("A"), hidden(GenControl::popupFormBegin("H", "")), tf("B"), GenControl::popupFormEnd(), tf("C")},
         "P, C", {"A", "H", "B"}, 4},
        {"group running to the end", {tf("C"), begin(), tf("A"), tf("B")}, "C, P", {"A", "B"}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const LayoutPlan p = plan(c.controls, {.focusFieldName = "C"});
        EXPECT_EQ(shape(p), c.shape);
        const LayoutSlot* s = slotOf(p, "P");
        ASSERT_NE(s, nullptr);
        std::vector<std::string> group;
        for (const GenControlPtr& g : s->popupControls) group.push_back(g->fieldName);
        EXPECT_EQ(group, c.group);
        EXPECT_EQ(s->rendererIndex, c.rendererIndex);
        // The requested name is handed on even though C lies outside the group, so the pop-up must
        // cope with a name it does not contain.
        EXPECT_EQ(s->popupFocusFieldName, "C");
        EXPECT_TRUE(slotOf(p, "C")->popupControls.empty());
    }
}

TEST(LayoutPlanTest, RunsOfDraggableCardsAreOneColumn) {
    struct Case {
        std::string what;
        GenControls controls;
        std::string shape;
        std::vector<std::string> last;
    };
    // Neighbouring draggable cards join into one drag column, and any other control between them
    // ends the run: c1, p, c2 gives two columns of one card each. The last mark goes to the final
    // card of the list, draggable or not, even when a text field follows it.
    const Case cases[] = {
        {"at the end", {tf("a"), card("c1"), card("c2"), card("c3")}, "a, drag(c1 c2 c3)", {"c3"}},
        {"at the start", {card("c1"), card("c2"), card("c3"), tf("a")}, "drag(c1 c2 c3), a", {"c3"}},
        {"plain cards stay apart", {card("p1", false), card("p2", false), tf("a")}, "p1, p2, a", {"p2"}},
        {"a plain card between draggable ones keeps its place",
         {card("c1"), card("p", false), card("c2"), tf("a")}, "drag(c1), p, drag(c2), a", {"c2"}},
        {"in a row", {GenControl::row(), card("c1"), card("c2"), tf("a"), GenControl::row()},
         "row(drag(c1 c2) a)", {"c2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const LayoutPlan p = plan(c.controls);
        EXPECT_EQ(shape(p), c.shape);
        std::vector<std::string> last;
        for (const LayoutSlot& s : p.controlSlots)
            if (s.isLast) last.push_back(s.control->fieldName);
        EXPECT_EQ(last, c.last);
    }
    const LayoutPlan p = plan({card("c1"), card("c2")});
    // The card's slot and the group around it are both given the full column width of 1000.
    EXPECT_EQ(p.controlSlots[0].box, (LayoutBox{LayoutBoxKind::fixedWidth, 1000}));
    EXPECT_EQ(p.entries.at(0).items.at(0).box, (LayoutBox{LayoutBoxKind::fixedWidth, 1000}));
}

TEST(LayoutPlanTest, WidthsAndBoxes) {
    struct Case {
        std::string what;
        GenControlPtr control;
        LayoutOptions options;
        // A value of -1 means no width was set; the box then takes the step as its width or stays
        // at its default.
        double width;
        double step;
        LayoutBox box;
        EdgeInsets insets;
    };
    // Both helpers change the control they are given and hand it back, so a case can adjust a
    // control in place.
    auto small = [](GenControlPtr c) {
        c->isSmall = true;
        return c;
    };
    auto wide = [](GenControlPtr c, double maxWidth) {
        c->maxWidth = maxWidth;
        return c;
    };
    using K = LayoutBoxKind;
    // The step is 16 per character: ab gives 32 and abcd 64, and two characters stored in five
    // bytes still give 32. Half of the 1000 column is 500, but maxWidth 240 wins over it. In a
    // split view the 1600 screen is halved to 800, so 50 percent is 400. On the phone the split is
    // dropped and the card gets the full 400 with normal side padding. A percentage that is not a
    // number leaves the width unset instead of spreading into the box.
    const Case cases[] = {
        {"half of the column", tf("ab", {.widthPercentage = 50}), {}, 500, 32, {K::intrinsicStep, 500}, {8, 10, 8, 0}},
        {"maxWidth over the percentage", wide(tf("ab", {.widthPercentage = 50}), 240), {}, 240, 32,
         {K::intrinsicStep, 240}, {8, 10, 8, 0}},
        {"maxWidth of a button", wide(button("go"), 240), {}, 240, 32, {K::fixedWidth, 240}, {8, 10, 8, 0}},
        {"small text field steps by its name", small(tf("abcd")), {}, -1, 64, {K::intrinsicStep, 64}, {8, 10, 8, 0}},
        {"small drop-down", small(GenControl::dropdown("ab", "AB")), {}, -1, 32, {K::fixedWidth, 32}, {8, 10, 8, 0}},
        {"small button", small(button("go")), {}, -1, 32, {}, {8, 10, 8, 0}},
        {"characters, not bytes", small(tf("\xC3\xA9\xE2\x82\xAC")), {}, -1, 32, {K::intrinsicStep, 32},
         {8, 10, 8, 0}},
        {"split view halves the screen", tf("ab", {.widthPercentage = 50}), {.splitView = true}, 400, 32,
         {K::intrinsicStep, 400}, {8, 10, 8, 0}},
        {"split view: a card's side padding", card("c", false), {.splitView = true}, 800, 16, {K::fixedWidth, 800},
         {2, 10, 2, 0}},
        {"no split on a phone", card("c", false), {.splitView = true, .screen = kPhone}, 400, 16,
         {K::fixedWidth, 400}, {8, 10, 8, 0}},
        {"a narrow page column", tf("ab"), {.maxWidth = 600}, 600, 32, {K::intrinsicStep, 600}, {8, 10, 8, 0}},
        {"a width that is no number", tf("ab", {.widthPercentage = std::nan("")}), {}, -1, 32,
         {K::intrinsicStep, 32}, {8, 10, 8, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const LayoutPlan p = plan({c.control}, c.options);
        ASSERT_EQ(p.controlSlots.size(), 1u);
        const LayoutSlot& s = p.controlSlots[0];
        // Exact comparison is fine here, as the expected widths and steps are whole numbers that a
        // double holds exactly.
        EXPECT_EQ(s.width, c.width);
        EXPECT_EQ(s.step, c.step);
        EXPECT_EQ(s.box, c.box);
        EXPECT_EQ(s.insets, c.insets);
    }
    // The split ends at the first control on a phone: the renderer is told so.
    const LayoutPlan phone = plan({tf("a"), tf("b")}, {.splitView = true, .screen = kPhone});
    EXPECT_FALSE(phone.controlSlots[0].splitView);
    const LayoutPlan large = plan({tf("a"), tf("b")}, {.splitView = true});
    EXPECT_TRUE(large.controlSlots[1].splitView);
}

TEST(LayoutPlanTest, Tooltips) {
    // The flag adds the Ctrl part and the key is shown in upper case, giving "Ctrl + S" in the
    // tooltip.
    const ShortCut save{"s", true};
    using K = LayoutTooltip::Kind;
    struct Case {
        std::string what;
        bool developerMode;
        LayoutTooltip withShortcut;
        LayoutTooltip without;
    };
    // Field names take precedence in developer mode, so the button loses its shortcut text there.
    // Otherwise a control without a shortcut has an empty tooltip.
    const Case cases[] = {
        {"developer mode shows field names", true, {K::fieldName, "go", kDeveloperTooltipColor},
         {K::fieldName, "a", kDeveloperTooltipColor}},
        {"else the shortcut", false, {K::shortcut, "Ctrl + S", 0}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const LayoutPlan p = plan({button("go", save), tf("a")}, {.developerMode = c.developerMode});
        EXPECT_EQ(p.controlSlots[0].tooltip, c.withShortcut);
        EXPECT_EQ(p.controlSlots[1].tooltip, c.without);
    }
}

TEST(LayoutPlanTest, ARowLeftOpenAtTheEndIsShown) {
    // A row is normally put out when its second marker arrives. Here the list ends first, and b
    // and c would be lost if the open row were not added at the end.
    const LayoutPlan p = plan({tf("a"), GenControl::row(), tf("b"), tf("c")});
    EXPECT_EQ(shape(p), "a, row(b c)");
    EXPECT_EQ(p.entries.at(1).kind, LayoutEntryKind::row);
}

TEST(LayoutPlanTest, CallbacksGetTheWholeListWhenGiven) {
    const GenControls shown{tf("a")};
    const GenControls whole{tf("a"), tf("b")};
    // An empty second list means that no wider list was given, so callbacks receive the planned
    // controls themselves.
    const LayoutPlan own = layoutControls(shown, {}, {.screen = kLarge});
    EXPECT_EQ(own.callbackControls(), shown);
    // A column shows part of a form, but its callbacks need the fields of the other parts too,
    // here b.
    const LayoutPlan column = layoutControls(shown, whole, {.screen = kLarge});
    EXPECT_EQ(column.callbackControls(), whole);
}

TEST(LayoutPlanTest, StructureKeyFollowsWhatIsShownNotValues) {
    auto name = tf("name");
    auto code = tf("code");
    auto pop = GenControl::popupFormBegin("P", "Pop");
    auto inPopup = tf("x");
    // The list holds pointers, so the edits made below through name, code and inPopup reach each
    // later plan.
    const GenControls controls{GenControl::stick(), name,    code, GenControl::stick(), pop,
                               inPopup,             GenControl::popupFormEnd(), card("c1"), card("c2")};
    // This plan has to record its structure when it is made. If it read the controls again on
    // comparison, hiding a field would change both sides and the difference would go unnoticed.
    const LayoutPlan before = plan(controls);
    EXPECT_TRUE(before.sameStructure(plan(controls)));

    name->value = std::string("Chair");
    name->label = "Name";
    EXPECT_TRUE(before.sameStructure(plan(controls))) << "a value or label change keeps the widgets";

    code->isVisible = false;
    EXPECT_FALSE(before.sameStructure(plan(controls))) << "a field was hidden";
    // Visibility is restored after each check, so that the next one differs from the first plan in
    // a single respect.
    code->isVisible = true;

    inPopup->isVisible = false;
    // The pop-up's fields have no slot of their own, so the comparison has to look into the slot's
    // group as well.
    EXPECT_FALSE(before.sameStructure(plan(controls))) << "a field of the pop-up was hidden";
    inPopup->isVisible = true;

    GenControls unframed = controls;
    // The closing stick at position 3 is erased before the opening one. The other way round it
    // would have moved to 2 and the pop-up would be erased instead.
    unframed.erase(unframed.begin() + 3);
    unframed.erase(unframed.begin());
    EXPECT_FALSE(before.sameStructure(plan(unframed))) << "the frame went";
    EXPECT_FALSE(before.sameStructure(plan(controls, {.screen = kPhone}))) << "the widths changed";
    // Confirms that everything was restored, so the differences above came from the named changes
    // and not from something left over.
    EXPECT_TRUE(before.sameStructure(plan(controls)));
}

}  // namespace
}  // namespace neska
