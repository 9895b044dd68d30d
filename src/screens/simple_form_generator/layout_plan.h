#pragma once

#include <optional>
#include <string>
#include <vector>

#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/gen_form_arguments.h"
#include "screens/simple_form_generator/page_primitives.h"

namespace neska {

// The row state carried from one control to the next of a layout walk.
struct RowType {
    // The kind of the last row marker met; before any marker, the kind of the first control.
    GenControlType type = GenControlType::text;
    // The control itself is a row marker.
    bool isRow = false;

    bool operator==(const RowType&) const = default;
};

// The row state of a control: its own kind when it is a row marker or when there is no previous
// state, else the previous one's.
RowType createRow(const GenControl& control, std::optional<GenControlType> previousType);

// The kinds that can take the first keyboard focus of a page, in the order they are listed.
const std::vector<GenControlType>& focusableTypes();

// How an element is placed in its row (or in the page).
enum class LayoutBoxKind {
    // As it is, at its natural width.
    unchanged,
    // Its natural width rounded up to a multiple of the width (0: not rounded).
    intrinsicStep,
    // Exactly the width.
    fixedWidth,
};

struct LayoutBox {
    LayoutBoxKind kind = LayoutBoxKind::unchanged;
    double width = 0;

    bool operator==(const LayoutBox&) const = default;
};

// The box an element of this kind gets in its row, from its width W (-1: natural) and step S:
// a text field steps by W (S when natural), a natural drop-down is S wide, any other natural
// element is unchanged and any other element is W wide.
LayoutBox addToRowBox(GenControlType kind, double width, double step);

// The tooltip of a drawn control.
struct LayoutTooltip {
    enum class Kind { none, fieldName, shortcut };
    Kind kind = Kind::none;
    std::string text;
    // Transparent unless the developer tooltip.
    ArgbColor background = 0;

    bool operator==(const LayoutTooltip&) const = default;
};

// The developer tooltip's background.
inline constexpr ArgbColor kDeveloperTooltipColor = 0xFFFF7800;

// One control's place on the page: everything the renderer needs that the walk works out.
struct LayoutSlot {
    GenControlPtr control;
    // Position in the laid-out list.
    int index = 0;
    // The position handed to the renderer: the control's own, but for a pop-up group the
    // position of its closing marker (the last position when the group runs to the end).
    int rendererIndex = 0;
    Stick stick;
    // Left, top and right; the bottom is always 0.
    EdgeInsets insets;
    // W in logical pixels, -1 for the natural width.
    double width = -1;
    // S: 16 per character of the field name.
    double step = 0;
    // How the padded element is placed; the cards of a drag group get their own box (W, or
    // natural), the group as a whole is placed by its entry.
    LayoutBox box;
    // False: an empty box that still takes its padding and width.
    bool drawn = true;
    bool autofocus = false;
    int focusOrder = 1;
    // The controls of a pop-up group, shown by the pop-up and not on the page; empty for
    // other kinds.
    GenControls popupControls;
    // The focus field name a pop-up group's own layout starts from.
    std::string popupFocusFieldName;
    LayoutTooltip tooltip;
    // A card control that ends its run of cards (it draws its bottom line).
    bool isLast = false;
    // Whether the content still shares the width with a preview at this control.
    bool splitView = false;
};

// An element of the page or of a row: one slot, or a reorderable column of draggable cards.
struct LayoutItem {
    bool isDragGroup = false;
    // Into LayoutPlan::controlSlots: the one slot, or the group's cards in order.
    std::vector<int> slotIndexes;
    // How the element is placed in its row or the page.
    LayoutBox box;
};

enum class LayoutEntryKind { slot, row, dragGroup };

// One entry of the page, top to bottom.
struct LayoutEntry {
    LayoutEntryKind kind = LayoutEntryKind::slot;
    // One item for a slot or a drag group; a row's items wrap onto further lines when the width
    // runs out, centred vertically.
    std::vector<LayoutItem> items;
};

// What a page's layout is made from besides the controls.
struct LayoutOptions {
    GenFormArguments arguments;
    bool splitView = false;
    bool previewShown = false;
    // The control that takes the first focus; empty: the first focusable one.
    std::string focusFieldName;
    bool inCard = false;
    // The page's maximum content width.
    double maxWidth = 1000;
    ScreenMetrics screen;
    bool developerMode = false;
    // The content is a form page's own.
    bool embedded = false;
};

// What decides which widgets stand where: equal keys mean that the renderers of the previous
// layout can take the new controls in place. Control values, labels and the first focus are not
// part of it.
struct LayoutStructureKey {
    struct Member {
        GenControlType kind = GenControlType::text;
        std::string fieldName;
        bool isVisible = true;
        bool willShow = false;

        bool operator==(const Member&) const = default;
    };
    struct Slot {
        Member control;
        int index = 0;
        Stick stick;
        EdgeInsets insets;
        double width = 0;
        double step = 0;
        LayoutBox box;
        int focusOrder = 0;
        LayoutTooltip tooltip;
        bool isLast = false;
        std::vector<Member> popup;

        bool operator==(const Slot&) const = default;
    };
    struct Item {
        bool isDragGroup = false;
        std::vector<int> slotIndexes;
        LayoutBox box;

        bool operator==(const Item&) const = default;
    };
    struct Entry {
        LayoutEntryKind kind = LayoutEntryKind::slot;
        std::vector<Item> items;

        bool operator==(const Entry&) const = default;
    };
    std::vector<Entry> entries;
    std::vector<Slot> slotKeys;

    bool operator==(const LayoutStructureKey&) const = default;
};

// The layout of a control list: one walk over the controls, first to last, obeying the marker
// controls. It does not change the controls; a rebuild makes a new plan.
struct LayoutPlan {
    GenControls controls;
    GenControls allControls;
    LayoutOptions options;
    // Every laid-out control in walk order; the entries and the focus refer to them by position.
    std::vector<LayoutSlot> controlSlots;
    std::vector<LayoutEntry> entries;
    // The slot that takes the first keyboard focus, if any.
    std::optional<int> firstFocus;
    // The slots that count in the focus order, by increasing order (the tab order).
    std::vector<int> focusChain;

    // The list the renderers and callbacks get: allControls when not empty, else controls.
    const GenControls& callbackControls() const { return allControls.empty() ? controls : allControls; }

    // Taken when the plan is made: the controls are shared and change afterwards.
    const LayoutStructureKey& structureKey() const { return structure; }
    bool sameStructure(const LayoutPlan& other) const { return structure == other.structure; }
    // The same structure but for the widths of the controls and their boxes (a plan for another
    // screen width): the elements stand where they stood, only their boxes change.
    bool sameStructureButWidths(const LayoutPlan& other) const;

    LayoutStructureKey structure;
};

// The width the percentages of a control's width are taken of: the page's column (the screen less
// its page padding), or half the screen while the content shares it with a preview.
double layoutAvailableWidth(const LayoutOptions& options, bool splitView);

// Lays out `controls`; `allControls` (may be empty) is what the renderers hand to callbacks.
LayoutPlan layoutControls(GenControls controls, GenControls allControls, LayoutOptions options);

}  // namespace neska
