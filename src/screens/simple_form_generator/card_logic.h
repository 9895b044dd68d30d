#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "screens/simple_form_generator/gen_card.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/gen_controller.h"
#include "screens/simple_form_generator/gen_form_arguments.h"
#include "screens/simple_form_generator/page_commands.h"
#include "screens/simple_form_generator/page_host.h"
#include "screens/simple_form_generator/page_primitives.h"
#include "screens/simple_form_generator/task.h"

namespace neska {

// Reads a command text for a card: hands its "{CMD:...}" blocks to the command handler (with the
// issuing control) and answers the message that remains, "" when none. The page operations'
// reader is handed in, so that the card keeps no second grammar of its own.
using CardTextReader =
    std::function<std::string(std::string text, GenCommandHandler onCommand, GenControlPtr control)>;

// The page's argument map for a control that opens a child form ("GET_ARGS": the control's
// getArgs over the page's controls); none when the page has none to give.
using CardArgsOf = std::function<std::optional<GenArgs>(GenControlPtr control)>;

// Shows a record's preview controls beside the list.
using CardOnPreview = std::function<void(GenControls controls, std::int64_t objectId)>;

// The width box of one card column.
struct CardColumnBox {
    double width = 0;
    // Above and below the column's controls (4 for a percentage column).
    double verticalPadding = 0;
    bool fixed = false;
    bool operator==(const CardColumnBox&) const = default;
};

// The widths of a card: the fixed allowance F and one box per column, in column order.
struct CardWidths {
    double fixedAllowance = 0;
    std::vector<CardColumnBox> columns;
};

// The colours and lines of a card's band in its current state.
struct CardLook {
    ArgbColor background = 0;
    ArgbColor pressed = 0;
    ArgbColor hover = 0;
    // The 1-px lines: always one on top, one at the bottom for the last card, and left and right
    // sides when the card sits in a form page.
    ArgbColor lineColor = 0xFFDCDCDC;
    double lineWidth = 1;
    bool bottomLine = false;
    bool sideBorders = false;
    // Developer mode only: "objectId: N" on orange.
    std::optional<std::string> tooltip;
    ArgbColor tooltipBackground = 0xFFFF7800;

    bool operator==(const CardLook&) const = default;
};

// One button of the slide band.
struct CardActionLook {
    ArgbColor background = 0;
    std::optional<GenIcon> icon;
    double iconSize = 16;
    // Between the icon and the label.
    double iconGap = 2;
    std::string label;
    TextStyle style;
    // Centred, ellipsis after the last line.
    int maxLines = 3;
};

// The slide band of a card with actions, opened from the card's end side.
struct CardSlideLook {
    // The band is keyed by the card's record id.
    std::string key;
    // The share of the card's width the open band takes.
    double extentRatio = 0;
    std::vector<CardActionLook> actions;
};

// What gaining or losing keyboard focus asks of the view.
struct CardFocusStep {
    // The colour follows the focus.
    bool redraw = true;
    // Start onTap(focus): the focused record is previewed.
    bool startTap = false;
    // The owner control is hidden: hand the focus to the next element.
    bool moveFocusOn = false;
};

// Who started a tap: a click (or Space), Enter, the keyboard focus reaching the card, or a
// control of the card that changed its record. The last two only preview.
enum class CardTapCause { tap, key, focus, refresh };

// The keys a card answers.
enum class CardKey { space, enter, numpadEnter };

// The logic of one card of a list or of a genCard control, without any drawing: its widths and
// colours, and the flows of a tap, a selection, the record's form and the slide actions. The view
// keeps one in a shared_ptr and hands that to the flows, so that a flow keeps its inputs while it
// waits even when the view has gone.
struct CardLogic {
    // Inputs, filled by the list control or the form layout.
    std::shared_ptr<GenController> controller;
    // GenListArguments or GenFormArguments; read by field name.
    RouteArguments arguments;
    GenFormKey formKey;
    bool splitView = false;
    // The list shares the screen with a preview pane.
    bool previewShown = false;
    // The card belongs to a list control inside a form.
    bool inListControl = false;
    bool isSelected = false;
    GenCommandHandler onCommand;
    CardOnPreview onPreview;
    // Shared by the cards of one list: each preview read takes the next number and only the last
    // one asked for is shown, since a read that waits on a background job may end after a later
    // one. Absent: every preview is shown.
    std::shared_ptr<std::uint64_t> previewTurns;
    // The list control or genCard control that owns the card; null on a list page.
    GenControlPtr ownerControl;
    GenCardPtr card;
    // Where pop-ups go; the card's own page when none.
    std::optional<PageRef> pageContext;
    AppPadding padding;
    bool isLast = false;
    double focusOrder = 0;
    GenControls allControls;
    double maxWidth = 0;
    bool noTapOnFocus = false;
    bool developerMode = false;
    // The card is drawn inside a form page.
    bool embedded = false;
    // The window's size: the phone test and the page padding.
    ScreenMetrics screen;
    // The width of the list's viewport, once the view knows it: the columns share it as it is,
    // since the page padding and a preview pane already stand outside it. None: worked out from
    // the window's width.
    std::optional<double> viewportWidth;
    // Required where callbacks answer texts; absent: a text is shown as it is.
    CardTextReader readText;
    // Absent: the owner's getArgs over no controls.
    CardArgsOf argsOf;
    // Redraws the card's view; absent when nothing is drawn.
    std::function<void()> redraw;
    // Reads the card's record again into its place in the list; absent: the card is only redrawn.
    std::function<void()> reload;

    // State.
    bool isFocused = false;

    bool phone() const { return isPhone(screen); }

    // The column widths on this screen.
    CardWidths widths() const;
    // The first colour of backColorOver when focused or selected, else of backColor.
    ArgbColor backgroundColor() const;
    CardLook look() const;
    // None when the card has no actions.
    std::optional<CardSlideLook> slideLook() const;
    // Sets isFocused and says what follows.
    CardFocusStep focusChanged(bool hasFocus);

    // The arguments' fields, read by name (empty for other arguments).
    std::string tableName() const;
    std::string parentTableName() const;
    std::int64_t parentId() const;
    bool isSelect() const;
    std::optional<GenArgs> getArgs() const;
    // The control that opened a list to pick a value.
    GenControlPtr listControl() const;
    // The shown controls of the card's columns that can be pressed (they have an action), in
    // column order.
    GenControls columnControls() const;
    // The first of them, else null.
    GenControlPtr firstColumnControl() const;
    // The column that holds the control (its controls go to the control's action); null when none.
    const GenCardColumn* columnOf(const GenControlPtr& control) const;

    // The flows, each on the card's own page. Each holds the page's busy token and is ignored
    // while another action of the page runs, except a tap by focus or refresh: it only previews
    // (it never opens a form, closes the page with the card's id or runs a select callback), so
    // it holds nothing and a key pressed while its preview is read is not dropped.
    static Task<void> onTap(std::shared_ptr<CardLogic> self, PageRef page, CardTapCause cause = CardTapCause::tap);
    // Answers whether a selection was made; false as well when ignored.
    static Task<bool> onSelect(std::shared_ptr<CardLogic> self, PageRef page);
    static Task<void> onNextForm(std::shared_ptr<CardLogic> self, PageRef page, std::optional<GenArgs> args);
    // Space presses the card's first column control when it has one, else taps; Enter taps and then, outside a form page with a preview shown, selects, unless
    // the tap did more than preview (the choice is never made twice).
    static Task<void> onKey(std::shared_ptr<CardLogic> self, PageRef page, CardKey key);
    // A second tap within the double-tap window: selects, except on a phone.
    static Task<void> onDoubleTap(std::shared_ptr<CardLogic> self, PageRef page);
    // The press of the slide action at index.
    static Task<void> onActionPressed(std::shared_ptr<CardLogic> self, PageRef page, std::size_t index);
    // The press of a control of one of the card's columns (not the card's tap): runs its action
    // and obeys the commands it answers through onColumnCommand; the rest of the answer shows with
    // an OK button. Ignored while another action of the page runs.
    static Task<void> onColumnControl(std::shared_ptr<CardLogic> self, PageRef page, GenControlPtr control);
    // A command from a control of a fixed column: "UPDATE_SINGLE_GEN_CARD" previews the card's
    // record again (a tap by refresh: the control changed the record, it asked for nothing more)
    // and reads the card again, then the command goes to the page's handler (no id where it
    // carries none) and the card redraws. Answers false: the column shows no preview of its own.
    static Task<bool> onColumnCommand(std::shared_ptr<CardLogic> self, PageRef page,
                                      std::optional<std::int64_t> objectId, std::optional<std::string> command);

private:
    // The steps of the flows, run under a busy token already held.
    // Whether the tap did more than preview: chose the record, ran the card's select or the
    // owner's refusing check, closed the page or opened the form.
    static Task<bool> tapSteps(std::shared_ptr<CardLogic> self, PageRef page, CardTapCause cause);
    static Task<bool> selectSteps(std::shared_ptr<CardLogic> self, PageRef page);
    static Task<void> columnControlSteps(std::shared_ptr<CardLogic> self, PageRef page, GenControlPtr control);
    static Task<void> nextFormSteps(std::shared_ptr<CardLogic> self, PageRef page, std::optional<GenArgs> args);
    // A callback's answer: its commands to the handler, what remains shown with an OK button.
    static Task<void> handleResult(std::shared_ptr<CardLogic> self, PageRef page, std::optional<std::string> answer);
};

}  // namespace neska
