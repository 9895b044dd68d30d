#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "screens/simple_form_generator/gen_card.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/task.h"

namespace neska {

struct BaseOM;

// The named arguments of the builders, each with its default.
namespace FieldArgs {

struct Float {
    int decimals = 2;
    double labelWidth = 0;
    double widthPercentage = 100;
};

struct CodeDropdown {
    GenDropdownDisplay displayControl = GenDropdownDisplay::codeAndName;
    GenDropdownDisplay displayList = GenDropdownDisplay::codeAndName;
    double widthPercentage = 100;
};

struct Text {
    std::string fieldName;
    GenTextAlign textAlign = GenTextAlign::left;
    std::optional<TextStyle> textStyle;
};

struct IconText {
    ArgbColor color = 0xFF1967D2;
    TextStyle textStyle = TextStyle{.color = 0xFF000000, .fontSize = 16};
};

struct Card {
    std::string body;
    GenControls controlsUnderBody;
    std::string rightButtonText;
    std::shared_ptr<const ButtonStyles> rightButtonStyle;
    TextStyle titleStyle = TextStyle{.color = 0xFF000000, .fontSize = 16, .fontWeight = 700};
};

struct FinishRow {
    std::string label;
    std::string prefix;
    bool resizeWidthPc = true;
};

}  // namespace FieldArgs

// The builders through which every screen makes its controls, the row and stick markers that
// group them, and the readers and setters of a control list by fieldName. Builders leave every
// field they do not name at the GenControl defaults; value, initialValue and previousValue start
// alike. A reader never fails on an absent control, and never throws: a value of the wrong kind
// is logged and read as the empty value of the reader.
//
// Numbers are held as their text ("" for 0). A number control remembers the number it was given
// from code with its decimals, so that a reading of its unchanged text gives that number back
// exactly (a stored 0.1235 shown with 3 decimals saves as 0.1235, not 0.124).
class Field {
public:
    using Items = std::map<std::string, std::string>;

    // --- Value builders ---

    // A text field; maxLength 0 means no limit.
    static GenControlPtr stringControl(std::string fieldName, std::string label, int maxLength, std::string value,
                                       double widthPercentage = 100);
    // A whole-number text field (numeric, integer), maxLength 10.
    static GenControlPtr integerControl(std::string fieldName, std::string label, std::int64_t value,
                                        double widthPercentage = 100);
    using FloatArgs = FieldArgs::Float;
    // A decimal text field showing exactly `decimals` decimals, maxLength decimals + 11.
    static GenControlPtr floatControl(std::string fieldName, std::string label, double value, FloatArgs args);
    static GenControlPtr floatControl(std::string fieldName, std::string label, double value) {
        return floatControl(std::move(fieldName), std::move(label), value, FloatArgs{});
    }
    static GenControlPtr dateControl(std::optional<DateTime> value, std::string fieldName, std::string label,
                                     double widthPercentage = 100);
    // A switch.
    static GenControlPtr booleanControl(bool value, std::string fieldName, std::string label,
                                        double widthPercentage = 100);
    // A drop-down over the items (code to label), showing `display` in its list and its field.
    static GenControlPtr dropdownControl(std::string value, GenDropdownDisplay display, std::string fieldName,
                                         Items items, std::string label, double widthPercentage = 100);
    static GenControlPtr dropdownCodeControl(std::string value, std::string fieldName, Items items, std::string label);
    static GenControlPtr dropdownNameControl(std::string value, std::string fieldName, Items items, std::string label);
    static GenControlPtr dropdownCodeNameControl(std::string value, std::string fieldName, Items items,
                                                 std::string label);
    using CodeDropdownArgs = FieldArgs::CodeDropdown;
    // A drop-down over the codes of the named lookup table, with an empty code first.
    static GenControlPtr codeDropdownControl(std::string value, std::string fieldName, std::string label,
                                             std::string lookupTableName, CodeDropdownArgs args);
    static GenControlPtr codeDropdownControl(std::string value, std::string fieldName, std::string label,
                                             std::string lookupTableName) {
        return codeDropdownControl(std::move(value), std::move(fieldName), std::move(label),
                                   std::move(lookupTableName), CodeDropdownArgs{});
    }
    // A drop-down bound to the child table, holding the local id of the chosen record (0: none).
    static GenControlPtr lookupControl(std::string fieldName, std::int64_t id, std::string label,
                                       std::string childTableName, double widthPercentage = 100);
    // The developer sample: code "01" of lookup table "PAYMODE".
    static GenControlPtr codeLookupControl();
    static GenControlPtr fileSyncControl();

    // --- Text and decoration builders ---

    using TextArgs = FieldArgs::Text;
    static GenControlPtr textControl(std::string text, TextArgs args = {});
    // Bold (700) unless a style is given.
    static GenControlPtr textTitle(std::string text, TextArgs args = {});
    // Font size 12.
    static GenControlPtr explanations(std::string text, std::string fieldName = {});
    static GenControlPtr separator(std::string fieldName = {}, std::string label = {});
    using IconTextArgs = FieldArgs::IconText;
    // A row marker, a small icon, the trimmed text, a row marker; nothing for a blank text.
    static GenControls iconText(std::string icon, std::string text, IconTextArgs args = {});
    static GenControlPtr isLinkedIcon();
    static GenControlPtr isClosedIcon();
    static GenControlPtr isEditingIcon();
    static GenControlPtr isNewIcon();
    // Red with an action that answers the error when there is one; blue without action otherwise.
    static GenControlPtr toSynchronizeIcon(std::string synchronizeError);
    static std::shared_ptr<const ButtonStyles> buttonStyleSmall(ArgbColor color);
    using CardArgs = FieldArgs::Card;
    // The standard list card of a stored record.
    static GenCardPtr card(const BaseOM& record, std::string title, CardArgs args = {});
    // A pop-up of one switch per item; its validate writes the chosen codes, joined by ", ", into
    // the control named fieldName, then runs the caller's validate.
    static GenControls multiCodeSelectControl(std::string fieldName, std::string value, Items items, std::string label,
                                              GenValidate validate = {});

    // --- Layout markers ---

    static GenControlPtr row(std::string fieldName = {});
    static GenControlPtr stick(std::string fieldName = {});
    static GenControlPtr startRow();
    static GenControlPtr endRow();
    static void beginRow(GenControls& controls, const std::string& prefix = {});
    using FinishRowArgs = FieldArgs::FinishRow;
    // Closes the last open row; a row of fewer than two controls is dissolved. A misplaced or
    // missing marker is shown as a red text after the closing marker, never thrown.
    static void finishRow(GenControls& controls, const FinishRowArgs& args);
    static void finishRow(GenControls& controls) { finishRow(controls, FinishRowArgs{}); }
    static void beginStick(GenControls& controls, const std::string& prefix = {});
    // Closes the last open stick; a stick of fewer than two items is dissolved. The first row of
    // the stick becomes startRow, its last row endRow.
    static void finishStick(GenControls& controls, const std::string& prefix = {});
    // Appends a separator, replacing one that ends the list.
    static void addSeparator(GenControls& controls, std::string label, const std::string& prefix = {});

    // --- List operations ---

    static GenControlPtr getControl(const GenControls& controls, const std::string& fieldName,
                                    bool startsWith = false);
    static GenValue getControlValue(const GenControls& controls, const std::string& fieldName);
    static std::optional<std::size_t> getControlIndex(const GenControls& controls, const std::string& fieldName);
    static void removeControl(GenControls& controls, const std::string& fieldName);
    static void setVisible(const GenControls& controls, const std::string& fieldName, bool visible);
    static void setLabel(const GenControls& controls, std::string label, const std::string& fieldName);
    // The setters set value and previousValue.
    static void setControlValue(const GenControls& controls, GenValue value, const std::string& fieldName);
    static void stringSet(const GenControls& controls, std::string text, const std::string& fieldName);
    static void integerSet(const GenControls& controls, std::int64_t value, const std::string& fieldName);
    // With the control's own decimals (those of its builder), 2 for a control that has none.
    static void floatSet(const GenControls& controls, double value, const std::string& fieldName);
    static void dateSet(const GenControls& controls, std::optional<DateTime> value, const std::string& fieldName);
    static void lookupSet(const GenControls& controls, std::int64_t id, const std::string& fieldName);
    // Runs the tap action that the renderer registered for the key of the last control of that
    // fieldName; nothing when there is none.
    static Task<void> tap(GenControls controls, std::string fieldName);

    // --- Readers ---

    static std::string stringGet(const GenControls& controls, const std::string& fieldName);
    static bool booleanGet(const GenControls& controls, const std::string& fieldName);
    static std::optional<DateTime> dateGet(const GenControls& controls, const std::string& fieldName);
    static std::int64_t lookupGet(const GenControls& controls, const std::string& fieldName);
    static std::int64_t integerGet(const GenControls& controls, const std::string& fieldName);
    static double floatGet(const GenControls& controls, const std::string& fieldName);
    static std::string dropdownGet(const GenControls& controls, const std::string& fieldName);
    static std::string codeDropdownGet(const GenControls& controls, const std::string& fieldName);
    // "" and "null" give 0; otherwise the text up to its first "." read as a whole number; a
    // text that is no whole number gives 0 (logged).
    static std::int64_t integerGetControl(const GenControl& control, const std::string& fieldName);
    // "" and "null" give 0; an unchanged number text gives the number it was built or set with;
    // otherwise the normalised text is written back into value and read (0 when it does not
    // read, logged).
    static double floatGetFromControl(GenControl& control);
    // Whether the control still shows the number it was given from code (see floatGetFromControl).
    static bool isNumberUnchanged(const GenControl& control);

    // The text of a number as the builders write it: "" for 0, else exactly `decimals` decimals
    // (a whole number for decimals 0).
    static std::string numberText(double value, int decimals);
    static std::string integerText(std::int64_t value);
};

}  // namespace neska
