/*
 * Turns a flat list of controls and marker controls into a page plan in one forward walk. Stick
 * and row markers switch state on and off and pop-up controls enclose a group, while every other
 * control becomes a slot with its frame, insets, width and focus order. Slots sit in one vector,
 * and the entries, drag groups and focus data refer to them by index. The first focus is settled
 * before the walk because slots and pop-up groups take it up on the way. The structure key is
 * computed last, from the finished slots and entries.
 */
#include "screens/simple_form_generator/layout_plan.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/tools/string_tools.h"
#include "screens/simple_form_generator/gen_card.h"

namespace neska {

namespace {

using Type = GenControlType;

constexpr double kRowSidePadding = 8;
constexpr double kSidePadding = 8;
constexpr double kSplitCardSidePadding = 2;
constexpr double kTopRowPadding = 14;
constexpr double kTopPadding = 10;
constexpr double kCardTopPadding = 2;
constexpr double kStepPerCharacter = 16;
constexpr double kSplitShortSide = 600;

bool isRowMarker(Type kind) { return kind == Type::row || kind == Type::startRow || kind == Type::endRow; }

// Not the same set as focusableTypes(): a button counts here but cannot be the fallback first
// focus, while a switch, check box, image or sheet viewer can be that focus without joining the
// focus chain.
bool countsInFocusOrder(Type kind) {
    switch (kind) {
    case Type::textField:
    case Type::dropdown:
    case Type::dateTimePicker:
    case Type::button:
    case Type::popupForm:
    case Type::genCard: return true;
    default: return false;
    }
}

bool isFocusable(Type kind) {
    const auto& types = focusableTypes();
    return std::find(types.begin(), types.end(), kind) != types.end();
}

// The control at a position, or null outside the list (or for a missing entry).
const GenControl* at(const GenControls& controls, long j) {
    // Positions are signed so that callers can ask for j - 1 at the start or j + 1 at the end and
    // get null, which kindIs() takes as no match.
    if (j < 0 || j >= static_cast<long>(controls.size())) return nullptr;
    return controls[static_cast<std::size_t>(j)].get();
}

bool kindIs(const GenControl* control, Type kind) { return control && control->controlType == kind; }

bool isDraggableCard(const GenControl* control) {
    return kindIs(control, Type::genCard) && control->genCard && control->genCard->isDraggable;
}

// The closing marker of the pop-up group opened at j: the next shown pop-up control, or the end.
long popupClose(const GenControls& controls, long j) {
    const long n = static_cast<long>(controls.size());
    long k = j + 1;
    // A hidden pop-up control does not close the group. With pop-ups at 2, 4 (hidden) and 6, the
    // group opened at 2 closes at 6; without the one at 6 the result is the list size, which is
    // not a valid position.
    while (k < n && !(kindIs(at(controls, k), Type::popupForm) && controls[static_cast<std::size_t>(k)]->isVisible))
        ++k;
    return k;
}

// Visits the positions of the controls the walk lays out: no markers, nothing inside a pop-up group.
template <class F>
void forEachLaidOut(const GenControls& controls, F visit) {
    const long n = static_cast<long>(controls.size());
    for (long j = 0; j < n; ++j) {
        const GenControl* c = at(controls, j);
        if (!c || c->controlType == Type::stick || isRowMarker(c->controlType)) continue;
        if (!visit(j, *c)) return;
        // Lands on the closing marker, and the loop's increment then steps past it, just as the
        // main walk does.
        if (c->controlType == Type::popupForm) j = popupClose(controls, j);
    }
}

// Works out which outer edges and corners a control has from its neighbours in the list. The
// branches run from specific to general and the first match wins, so their order matters: a
// control between two endRow markers must be caught before the branches that look at one endRow
// only. Edges that are not set keep the inner border.
Stick frameStick(const GenControl* previous, const GenControl* next, bool inRow, const RowType& rowType) {
    Stick s;
    s.inStick = true;
    s.inRow = inRow;
    s.borderRadius = {};
    s.border = borderInner();
    const BorderSide& outline = externalBorder();
    constexpr double r = kStickRadius;
    if (inRow) {
        if (kindIs(previous, Type::startRow)) {
            s.borderRadius.topLeft = r;
            s.border.top = s.border.left = outline;
            s.isTop = s.isRowStart = s.isTopRow = true;
        } else if (kindIs(next, Type::startRow)) {
            s.borderRadius.topRight = r;
            s.border.top = s.border.right = outline;
            s.isTop = s.isRowEnd = s.isTopRow = true;
        } else if (kindIs(previous, Type::endRow) && kindIs(next, Type::endRow)) {
            s.borderRadius.bottomLeft = s.borderRadius.bottomRight = r;
            s.border.left = s.border.right = outline;
            s.isRowStart = s.isRowEnd = s.isBottomRow = true;
        } else if (kindIs(previous, Type::endRow)) {
            s.borderRadius.bottomLeft = r;
            s.border.bottom = s.border.left = outline;
            s.isRowStart = s.isBottomRow = true;
        } else if (kindIs(next, Type::endRow)) {
            s.borderRadius.bottomRight = r;
            s.border.bottom = s.border.right = outline;
            s.isRowEnd = s.isBottomRow = true;
        } else if (kindIs(previous, Type::row)) {
            s.border.left = outline;
            s.isRowStart = true;
        } else if (kindIs(next, Type::row)) {
            s.border.right = outline;
            s.isRowEnd = true;
        } else if (rowType.type == Type::startRow) {
            // Reached by a control with no row marker beside it. The carried row type tells which
            // row it is in, so the middle controls of a top row still get the top outline.
            s.border.top = outline;
            s.isTop = s.isTopRow = true;
        } else if (rowType.type == Type::endRow) {
            s.border.bottom = outline;
            s.isBottomRow = true;
        }
        return s;
    }
    // Outside rows a control spans the whole frame, so it has both side outlines, and a
    // neighbouring stick marker shows that it is the first or last one.
    if (kindIs(previous, Type::stick)) {
        s.borderRadius.topLeft = s.borderRadius.topRight = r;
        s.border.top = s.border.left = s.border.right = outline;
        s.isTop = true;
    } else if (kindIs(next, Type::stick)) {
        s.borderRadius.bottomLeft = s.borderRadius.bottomRight = r;
        s.border.bottom = s.border.left = s.border.right = outline;
        s.isBottom = true;
    } else {
        s.border.left = s.border.right = outline;
    }
    return s;
}

EdgeInsets slotInsets(Type kind, const Stick& stick, bool split, bool inCard) {
    EdgeInsets in;
    // Within a framed row only the outer ends are padded, so the cells between them touch.
    if (stick.inStick && stick.inRow) {
        in.left = stick.isRowStart ? kRowSidePadding : 0;
        in.right = stick.isRowEnd ? kRowSidePadding : 0;
    } else {
        const double side = kind == Type::genCard && split ? kSplitCardSidePadding : kSidePadding;
        in.left = in.right = side;
    }
    // Comes after the side padding on purpose: it overrides whatever was chosen above.
    if (kind == Type::horizontalSpace) in.left = in.right = 0;
    const double outside = inCard ? kCardTopPadding : kTopPadding;
    if (!stick.inStick)
        in.top = outside;
    else if (stick.inRow)
        in.top = stick.isTop && stick.isTopRow ? kTopRowPadding : 0;
    else
        in.top = stick.isTop ? outside : 0;
    return in;
}

// In developer mode the field name takes the place of a shortcut tooltip.
LayoutTooltip tooltipOf(const GenControl& c, bool developerMode) {
    if (developerMode) return {LayoutTooltip::Kind::fieldName, c.fieldName, kDeveloperTooltipColor};
    if (c.shortcut) return {LayoutTooltip::Kind::shortcut, c.shortcut->toDisplayString(), 0};
    return {};
}

LayoutStructureKey::Member memberKey(const GenControl& c) {
    return {c.controlType, c.fieldName, c.isVisible, c.willShow};
}

LayoutStructureKey structureOf(const LayoutPlan& plan) {
    const std::vector<LayoutSlot>& controlSlots = plan.controlSlots;
    const std::vector<LayoutEntry>& entries = plan.entries;
    LayoutStructureKey key;
    key.slotKeys.reserve(controlSlots.size());
    for (const LayoutSlot& s : controlSlots) {
        LayoutStructureKey::Slot k;
        // The control can be dereferenced because the walk skips null entries before it makes a
        // slot. Pop-up members are not filtered that way, so a null one becomes a default member
        // and keeps its position.
        k.control = memberKey(*s.control);
        k.index = s.index;
        k.stick = s.stick;
        k.insets = s.insets;
        k.width = s.width;
        k.step = s.step;
        k.box = s.box;
        k.focusOrder = s.focusOrder;
        k.tooltip = s.tooltip;
        k.isLast = s.isLast;
        k.popup.reserve(s.popupControls.size());
        for (const GenControlPtr& p : s.popupControls)
            k.popup.push_back(p ? memberKey(*p) : LayoutStructureKey::Member{});
        key.slotKeys.push_back(std::move(k));
    }
    key.entries.reserve(entries.size());
    for (const LayoutEntry& e : entries) {
        LayoutStructureKey::Entry k{e.kind, {}};
        for (const LayoutItem& i : e.items) k.items.push_back({i.isDragGroup, i.slotIndexes, i.box});
        key.entries.push_back(std::move(k));
    }
    return key;
}

// The key with every width taken out.
LayoutStructureKey withoutWidths(LayoutStructureKey key) {
    for (LayoutStructureKey::Slot& s : key.slotKeys) {
        s.width = 0;
        s.box.width = 0;
    }
    for (LayoutStructureKey::Entry& e : key.entries)
        for (LayoutStructureKey::Item& i : e.items) i.box.width = 0;
    return key;
}

}  // namespace

bool LayoutPlan::sameStructureButWidths(const LayoutPlan& other) const {
    return withoutWidths(structure) == withoutWidths(other.structure);
}

RowType createRow(const GenControl& control, std::optional<GenControlType> previousType) {
    RowType t;
    t.isRow = isRowMarker(control.controlType);
    // Controls after a marker inherit its kind until the next marker: startRow, text, button gives
    // startRow for all three.
    t.type = t.isRow || !previousType ? control.controlType : *previousType;
    return t;
}

// Only membership counts in this file: the fallback focus is the first match in page order, not in
// the order of this list.
const std::vector<GenControlType>& focusableTypes() {
    static const std::vector<GenControlType> types{Type::textField, Type::dropdown,         Type::dateTimePicker,
                                                   Type::genCard,   Type::switchBox,        Type::checkBox,
                                                   Type::image,     Type::neskaSheetViewer, Type::popupForm};
    return types;
}

// For a step of 80 and a width of -1, a text field gets an intrinsic step of 80, a drop-down a
// fixed 80 and a button stays unchanged. With a width of 300 the text field steps by 300 and the
// others are fixed at 300. Zero is a real width here; only negative values mean natural.
LayoutBox addToRowBox(GenControlType kind, double width, double step) {
    if (kind == Type::textField) return {LayoutBoxKind::intrinsicStep, width < 0 ? step : width};
    if (width < 0) return kind == Type::dropdown ? LayoutBox{LayoutBoxKind::fixedWidth, step} : LayoutBox{};
    return {LayoutBoxKind::fixedWidth, width};
}

double layoutAvailableWidth(const LayoutOptions& options, bool splitView) {
    // Page padding is not taken off in split view: a screen 1200 wide gives 600.
    if (splitView) return options.screen.width / 2;
    const EdgeInsets pagePadding = AppPadding{false, false, true, options.maxWidth}.getPadding(options.screen);
    return options.screen.width - pagePadding.left - pagePadding.right;
}

LayoutPlan layoutControls(GenControls controls, GenControls allControls, LayoutOptions options) {
    LayoutPlan plan;
    plan.controls = std::move(controls);
    plan.allControls = std::move(allControls);
    plan.options = std::move(options);
    // These refer to the plan's own members, since the parameters have been moved from by now.
    const GenControls& cs = plan.controls;
    const LayoutOptions& o = plan.options;
    const long n = static_cast<long>(cs.size());

    // The first focus: the first laid-out control of that name, else the first one that can take it.
    std::optional<long> focusAt;
    bool focusByName = false;
    // A requested name wins even if its control is hidden or read-only; those checks apply to the
    // fallback only. Names inside a pop-up group are not found here, because the visit skips its
    // members.
    if (!o.focusFieldName.empty()) {
        forEachLaidOut(cs, [&](long j, const GenControl& c) {
            if (c.fieldName != o.focusFieldName) return true;
            focusAt = j;
            return false;
        });
        focusByName = focusAt.has_value();
    }
    if (!focusAt) {
        forEachLaidOut(cs, [&](long j, const GenControl& c) {
            if (c.isReadOnly || !c.isVisible || !isFocusable(c.controlType)) return true;
            focusAt = j;
            return false;
        });
    }

    // The available width, shared with a preview (halved, no insets) or not.
    const ScreenMetrics screen = o.screen;
    const double fullWidth = layoutAvailableWidth(o, false);
    const double halfWidth = layoutAvailableWidth(o, true);
    // Judged by the shorter side, so 1024 by 768 is large and 800 by 500 is not.
    const bool largeScreen = std::min(std::abs(screen.width), std::abs(screen.height)) >= kSplitShortSide;

    bool inStick = false;
    bool inRow = false;
    std::optional<RowType> rowType;
    std::optional<LayoutEntry> openRow;
    std::optional<LayoutItem> dragGroup;
    std::string focusName = o.focusFieldName;
    bool split = o.splitView;
    int focusCounter = 1;

    // Puts an item into the open row, or makes it an entry of its own when no row is open.
    auto place = [&](LayoutItem item) {
        if (openRow) {
            openRow->items.push_back(std::move(item));
            return;
        }
        const LayoutEntryKind kind = item.isDragGroup ? LayoutEntryKind::dragGroup : LayoutEntryKind::slot;
        plan.entries.push_back({kind, {}});
        plan.entries.back().items.push_back(std::move(item));
    };

    plan.controlSlots.reserve(cs.size());
    for (long j = 0; j < n; ++j) {
        const GenControl* c = at(cs, j);
        if (!c) continue;
        const Type kind = c->controlType;
        if (kind == Type::stick) {
            // Opening and closing stick markers look the same; each one just flips the state.
            inStick = !inStick;
            continue;
        }

        const bool autofocus = !isRowMarker(kind) && focusAt == j;
        // From the fallback focus on, pop-up groups are handed that control's name; groups before
        // it get the name originally requested.
        if (autofocus && !focusByName) focusName = c->fieldName;

        long close = j;
        long next = j + 1;
        if (kind == Type::popupForm) {
            // For a pop-up at 3 closed at 7, controls 4 to 6 belong to the group, the next
            // neighbour is 8 and the walk goes on at 8.
            close = popupClose(cs, j);
            next = close + 1;
        }

        const RowType rt = createRow(*c, rowType ? std::optional(rowType->type) : std::nullopt);
        rowType = rt;
        if (rt.isRow) {
            // Any row marker flips the state, whatever its kind: the first opens a row and the
            // next closes it. Two adjacent markers give a row entry without items.
            inRow = !inRow;
            if (openRow) {
                plan.entries.push_back(std::move(*openRow));
                // Moving out of an optional leaves it engaged, so without the reset the next
                // marker would push this row again instead of opening a new one.
                openRow.reset();
            } else {
                openRow = LayoutEntry{LayoutEntryKind::row, {}};
            }
            continue;
        }

        // Taken before the slot is added, so it is the new slot's own position.
        const int slotIndex = static_cast<int>(plan.controlSlots.size());
        LayoutSlot& slot = plan.controlSlots.emplace_back();
        slot.control = cs[static_cast<std::size_t>(j)];
        slot.index = static_cast<int>(j);
        // For a group that is never closed, close equals the list size. With 5 controls and the
        // pop-up at 2, close is 5 and the renderer gets 4.
        slot.rendererIndex = static_cast<int>(kind == Type::popupForm ? std::min(close, n - 1) : j);
        if (kind == Type::popupForm) {
            slot.popupControls.assign(cs.begin() + j + 1, cs.begin() + close);
            slot.popupFocusFieldName = focusName;
        }
        // Uses the neighbour after the whole pop-up group; j + 1 would be a member that is not on
        // the page.
        slot.stick = inStick ? frameStick(at(cs, j - 1), at(cs, next), inRow, rt) : stickNone();

        slot.drawn = c->isVisible || c->willShow;
        if (slot.drawn && countsInFocusOrder(kind)) {
            ++focusCounter;
            plan.focusChain.push_back(slotIndex);
        }
        // Controls that do not count repeat the last number, and the first one that counts gets 2:
        // text, text field, check box, drop-down are numbered 1, 2, 2, 3.
        slot.focusOrder = focusCounter;
        slot.autofocus = autofocus;
        if (autofocus) plan.firstFocus = slotIndex;

        // On a small screen the first slot turns splitting off, and it stays off for the rest of
        // the walk, so widths and card padding then follow the full page.
        if (split) split = largeScreen;
        slot.splitView = split;
        slot.insets = slotInsets(kind, slot.stick, split, o.inCard);
        // A positive maxWidth wins over the percentage, but isSmall overrides both and gives the
        // natural width.
        double w = c->maxWidth > 0 ? c->maxWidth : c->widthPercentage / 100 * (split ? halfWidth : fullWidth);
        // A width that is no number would spread into every position of the row.
        if (c->isSmall || !std::isfinite(w) || w < 0) w = -1;
        slot.width = w;
        slot.step = kStepPerCharacter * static_cast<double>(StringTools::length(c->fieldName));
        if (slot.drawn) slot.tooltip = tooltipOf(*c, o.developerMode);
        // Looks at the very next list entry, so a marker between two cards ends the run as well.
        if (kind == Type::genCard) slot.isLast = !kindIs(at(cs, j + 1), Type::genCard);

        if (isDraggableCard(c)) {
            // A run of draggable cards is one reorderable column; it ends before anything that
            // is not a draggable card, so that no card is lost or put out of order.
            slot.box = w < 0 ? LayoutBox{} : LayoutBox{LayoutBoxKind::fixedWidth, w};
            if (!dragGroup) dragGroup = LayoutItem{true, {}, {}};
            dragGroup->slotIndexes.push_back(slotIndex);
            // A row marker is not a draggable card either, so the group is placed before the row
            // state changes and stays in the row it began in.
            if (!isDraggableCard(at(cs, j + 1))) {
                // The group takes the width of its last card: cards of 300 and 400 make a column
                // of 400.
                dragGroup->box = addToRowBox(Type::genCard, w, slot.step);
                place(std::move(*dragGroup));
                // The moved-from group would still count as open, and the next run of cards would
                // be added to it.
                dragGroup.reset();
            }
        } else {
            slot.box = addToRowBox(kind, w, slot.step);
            place(LayoutItem{false, {slotIndex}, slot.box});
        }
        // Skips the pop-up's members and its closing marker; for other kinds close is still j and
        // nothing changes.
        j = close;
    }
    // A row left open at the end still shows its controls.
    if (openRow) plan.entries.push_back(std::move(*openRow));
    // Has to follow the last change to slots and entries, including the row pushed just above, or
    // the key would not match the plan.
    plan.structure = structureOf(plan);
    return plan;
}

}  // namespace neska
