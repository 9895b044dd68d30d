#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "screens/simple_form_generator/gen_style.h"
#include "screens/simple_form_generator/gen_value.h"
#include "screens/simple_form_generator/page_host.h"
#include "screens/simple_form_generator/task.h"

namespace neska {

class NeskaSheet;
struct GenCard;
struct GenControl;

// The kinds of control, in this order (the names are also the plug-ins' texts).
enum class GenControlType {
    stick,
    row,
    startRow,
    endRow,
    popupForm,
    genCard,
    separator,
    horizontalSpace,
    text,
    textField,
    dropdown,
    dateTimePicker,
    switchBox,
    checkBox,
    button,
    image,
    assetImage,
    icon,
    circleAvatar,
    list,
    barcode,
    timer,
    neskaSheetViewer,
    pdf,
    chart,
    fileSync,
    progressBar,
    layout_designer,
};

// What a button does when clicked.
enum class GenButtonType { childTable, subForm, function, select, edit, save, cancel, duplicate, delete_ };

// How a drop-down shows an entry: the code, the name, or "code - name".
enum class GenDropdownDisplay { code, name, codeAndName };

// The width rule of a card column.
enum class WidthType { fixedPixels, variablePercentage };

// The kinds of text of the shared text element.
enum class TextType { primary, secondary, subTitle, hover, disabled, secondaryDisabled, fixedFont, error };

// What the date and time field asks for.
enum class InputTypeT { date, time, both };

// The kind of a general button.
enum class ButtonType { main, other };
// The kind of the tiny choice button.
enum class TinyButtonType { fill };

// The enum's name, a point and the value's name: "GenControlType.textField".
std::string enumToString(GenControlType v);
std::string enumToString(GenButtonType v);
std::string enumToString(GenDropdownDisplay v);
std::string enumToString(WidthType v);
std::string enumToString(TextType v);
std::string enumToString(InputTypeT v);
std::string enumToString(ButtonType v);
std::string enumToString(TinyButtonType v);
// The value's name alone ("textField", "delete"), and back; none for an unknown name.
std::string enumName(GenControlType v);
std::string enumName(GenButtonType v);
std::string enumName(GenDropdownDisplay v);
std::string enumName(WidthType v);
std::optional<GenControlType> genControlTypeFromName(const std::string& name);
std::optional<GenButtonType> genButtonTypeFromName(const std::string& name);
std::optional<GenDropdownDisplay> genDropdownDisplayFromName(const std::string& name);
std::optional<WidthType> widthTypeFromName(const std::string& name);

// A keyboard shortcut of a control: a key by its label ("Enter", "a") and four modifiers.
struct ShortCut {
    std::string keyLabel;
    bool control = false;
    bool shift = false;
    bool alt = false;
    bool meta = false;

    // The parts joined with " + ": the modifiers ("Ctrl", "Shift", "Alt", "Meta"), then the key:
    // "Unknown" for an empty label, a one-character label in upper case, else capitalised.
    std::string toDisplayString() const;
    std::string toString() const { return toDisplayString(); }
    bool operator==(const ShortCut&) const = default;
};

// The look of a button; the colour lists are drawn as left-to-right gradients.
struct ButtonStyles {
    double borderThickness = 0.7;
    std::vector<ArgbColor> backColor;
    std::vector<ArgbColor> backColorOver;
    std::vector<ArgbColor> backColorPressed;
    std::vector<ArgbColor> borderColor;
    std::vector<ArgbColor> borderColorOver;
    std::vector<ArgbColor> borderColorPressed;
    ArgbColor foreColor = 0;
    ArgbColor foreColorOver = 0;
    ArgbColor foreColorPressed = 0;
    TextStyle textStyle;
    EdgeInsets padding;

    // The two standard records: light blue (main) and white with a blue border (other).
    static std::shared_ptr<const ButtonStyles> mainStyle();
    static std::shared_ptr<const ButtonStyles> otherStyle();
    bool operator==(const ButtonStyles&) const = default;
};

using GenControls = std::vector<std::shared_ptr<GenControl>>;
using GenControlPtr = std::shared_ptr<GenControl>;
using GenCardPtr = std::shared_ptr<GenCard>;

// The callbacks of controls, cards and actions. A callback is a plain lambda that hands its
// screen's shared_ptr by value to a coroutine; the context is the page the control is shown on.
// Their texts are command texts: "{CMD:...}" blocks steer the page, the rest is shown.
using GenOnChanged = std::function<Task<std::optional<std::string>>(GenControls controls, PageRef context)>;
using GenValidate = std::function<Task<std::string>(GenControls controls, PageRef context)>;
using GenSelect = std::function<Task<std::optional<std::string>>(PageRef context, std::int64_t objectId)>;
using GenGetArgs = std::function<std::optional<GenArgs>(const GenControls& controls)>;
using GenRefresh = std::function<Task<std::optional<std::string>>(std::int64_t objectId)>;

// One icon of an expandable button.
struct GenExpandIcon {
    std::string uniqueId;
    std::string text;
    // A short key naming the entry: "camera", "photo", "file".
    std::string iconTextKey;
    GenIcon icon;
    GenValidate validate;

    // uniqueId empty: a new random version-4 UUID.
    GenExpandIcon(GenIcon icon, std::string iconTextKey, std::string text, GenValidate validate,
                  std::string uniqueId = {});
};

// A new random version-4 UUID text, lower case with hyphens.
std::string newUuidV4();

// The named arguments of GenControl's constructor, factory and builders, each with its default.
namespace GenControlArgs {

// The named arguments of the constructor, each with the field's default.
struct Init {
    GenButtonType buttonType = GenButtonType::childTable;
    std::string fieldName;
    std::string label;
    double labelWidth = 0;
    std::string format;
    GenValue initialValue;
    std::optional<TextStyle> textStyle;
    GenTextAlign textAlign = GenTextAlign::left;
    std::string childTableName;
    std::string subForm;
    std::int64_t parentId = 0;
    std::optional<int> maxLines;
    GenOnChanged onChanged;
    GenValidate validate;
    std::optional<ArgbColor> backColor;
    std::shared_ptr<const ButtonStyles> buttonStyle;
    std::optional<std::map<std::string, std::string>> dropdownItems;
    bool isButtons = false;
    GenDropdownDisplay dropdownDisplayControl = GenDropdownDisplay::codeAndName;
    GenDropdownDisplay dropdownDisplayList = GenDropdownDisplay::codeAndName;
    bool isMultiline = false;
    bool isReadOnly = false;
    bool isNotEmpty = false;
    bool isEmail = false;
    bool isNumeric = false;
    bool isInt = false;
    bool isSmall = false;
    bool isVisible = true;
    bool showLoadingForValidate = false;
    int maxLength = 0;
    double widthPercentage = 100;
    GenCardPtr genCard;
    std::string pdfFilePath;
    bool isTag = false;
};

// Every data field, by name, as the plug-in JSON form carries them. value and previousValue
// absent take initialValue.
struct Create : Init {
    GenControlType controlType = GenControlType::text;
    std::optional<GenValue> value;
    std::optional<GenValue> previousValue;
    bool expand = false;
    std::vector<GenExpandIcon> expandIcons;
    std::string query;
    bool hasSearchBox = true;
    bool willShow = false;
    std::optional<GenIcon> icon;
    std::shared_ptr<NeskaSheet> neskaSheet;
    bool iosStyle = false;
    bool showPopupWidgets = false;
    bool obscureText = false;
    double maxWidth = 0;
};

struct PopupForm {
    GenValue initialValue;
    bool isVisible = true;
    std::optional<std::string> key;
    double labelWidth = 0;
    GenRefresh refresh;
    GenSelect select;
    GenValidate validate;
    bool showPopupWidgets = true;
};

struct Text {
    std::string fieldName;
    GenTextAlign textAlign = GenTextAlign::left;
    std::optional<TextStyle> textStyle;
    double widthPercentage = 100;
};

struct Tag {
    bool isSmall = false;
    GenTextAlign textAlign = GenTextAlign::left;
};

struct TextField {
    std::string childTableName;
    GenGetArgs getArgs;
    GenRefresh refresh;
    GenValue initialValue;
    bool isEmail = false;
    bool isInt = false;
    bool isMultiline = false;
    bool isNotEmpty = false;
    bool isNumeric = false;
    bool isReadOnly = false;
    bool obscureText = false;
    double labelWidth = 0;
    int maxLength = 0;
    std::optional<int> maxLines;
    std::optional<TextStyle> textStyle;
    double widthPercentage = 100;
    bool willShow = false;
};

struct Dropdown {
    std::string childTableName;
    GenDropdownDisplay dropdownDisplayControl = GenDropdownDisplay::codeAndName;
    GenDropdownDisplay dropdownDisplayList = GenDropdownDisplay::codeAndName;
    std::optional<std::map<std::string, std::string>> dropdownItems;
    GenValue initialValue;
    bool isButtons = false;
    double labelWidth = 0;
    GenValidate validate;
    double widthPercentage = 100;
    bool willShow = false;
};

struct Switch {
    GenValidate validate;
    double widthPercentage = 100;
};

struct ButtonFunction {
    std::string fieldName;
    std::optional<GenIcon> icon;
    bool isSmall = false;
    std::optional<ShortCut> shortcut;
    bool showLoadingForValidate = false;
    double widthPercentage = 100;
};

struct ButtonChildTable {
    std::string fieldName;
    GenGetArgs getArgs;
    std::int64_t parentId = 0;
};

// The standard page buttons: field name and translated caption fixed; an icon unless isIcon
// is false.
struct PageButton {
    bool isIcon = true;
    double widthPercentage = 100;
};

struct CancelButton {
    std::string fieldName = "btnCancel";
    bool isIcon = true;
    double widthPercentage = 100;
};

struct ProgressBar {
    std::optional<ArgbColor> backColor;
    double initialValue = 0.0;
    std::optional<TextStyle> textStyle;
    double widthPercentage = 100;
};

}  // namespace GenControlArgs

// The one record that describes a control of a generated screen. Mutable and shared: the page,
// the renderer and the screen that built it hold the same instance for the life of the page.
struct GenControl {
    using Init = GenControlArgs::Init;

    using Create = GenControlArgs::Create;

    GenControl(GenControlType controlType, Init init = {});

    GenControlType controlType;
    GenButtonType buttonType = GenButtonType::childTable;
    std::string fieldName;
    std::string label;
    bool expand = false;
    std::vector<GenExpandIcon> expandIcons;
    double labelWidth = 0;
    std::string format;
    GenValue initialValue;
    GenValue previousValue;
    GenValue value;
    std::optional<TextStyle> textStyle;
    GenTextAlign textAlign = GenTextAlign::left;
    std::string childTableName;
    std::string subForm;
    std::string query;
    bool hasSearchBox = true;
    bool willShow = false;
    std::int64_t parentId = 0;
    GenOnChanged onChanged;
    GenValidate validate;
    GenSelect select;
    GenGetArgs getArgs;
    GenRefresh refresh;
    std::optional<ArgbColor> backColor;
    std::shared_ptr<const ButtonStyles> buttonStyle;
    std::optional<std::map<std::string, std::string>> dropdownItems;
    // The codes of dropdownItems in the order they are offered, where that is not the codes'
    // order (the sizes of a grid); codes it leaves out follow in code order.
    std::vector<std::string> dropdownOrder;
    GenDropdownDisplay dropdownDisplayList = GenDropdownDisplay::codeAndName;
    GenDropdownDisplay dropdownDisplayControl = GenDropdownDisplay::codeAndName;
    std::optional<ShortCut> shortcut;
    bool isMultiline = false;
    std::optional<int> maxLines;
    bool showPopupWidgets = false;
    bool isReadOnly = false;
    bool isNotEmpty = false;
    bool isEmail = false;
    bool isNumeric = false;
    bool isInt = false;
    bool isButtons = false;
    bool isSmall = false;
    bool isVisible = true;
    bool isTag = false;
    bool showLoadingForValidate = false;
    int maxLength = 0;
    bool obscureText = false;
    double widthPercentage = 100;
    GenCardPtr genCard;
    std::shared_ptr<NeskaSheet> neskaSheet;
    std::optional<std::string> key;
    std::string pdfFilePath;
    std::optional<GenIcon> icon;
    bool iosStyle = false;
    std::string layoutJson;
    bool allowImageEditing = false;
    double maxWidth = 0;
    // A decimal field's decimals, so that a number set from code is written as its builder wrote
    // it; absent for every other control.
    std::optional<int> decimals;
    // The number a number field was last given from code: while its text is still that number's
    // text, the field reads back as this number exactly.
    std::optional<double> shownNumber;

    // The factory of the plug-in JSON form: no callbacks, key, shortcut or layout text.
    static GenControlPtr create(Create fields);

    // "'fieldName' kind label value": the kind without "GenControlType.", the value's text form.
    std::string toString() const;

    // Builders: the kind and the settings every control of that kind shares (named arguments in
    // their structs, with the defaults given).
    static GenControlPtr stick();
    static GenControlPtr row();
    static GenControlPtr startRow();
    static GenControlPtr endRow();

    using PopupFormArgs = GenControlArgs::PopupForm;
    static GenControlPtr popupFormBegin(std::string fieldName, std::string label, PopupFormArgs args = {});
    static GenControlPtr popupFormEnd();

    // fieldName empty: a new random UUID.
    static GenControlPtr genCardControl(GenCardPtr card, std::string fieldName = {});
    static GenControlPtr separator(std::string label, std::string fieldName = {});
    static GenControlPtr horizontalSpace();

    using TextArgs = GenControlArgs::Text;
    static GenControlPtr text(std::string label, TextArgs args = {});
    using TagArgs = GenControlArgs::Tag;
    static GenControlPtr tag(std::string label, std::optional<TextStyle> textStyle, TagArgs args = {});

    using TextFieldArgs = GenControlArgs::TextField;
    static GenControlPtr textField(std::string fieldName, std::string label, TextFieldArgs args = {});

    using DropdownArgs = GenControlArgs::Dropdown;
    static GenControlPtr dropdown(std::string fieldName, std::string label, DropdownArgs args = {});

    static GenControlPtr dateTimePicker(std::string fieldName, std::optional<DateTime> date, std::string label,
                                        double widthPercentage = 100);

    using SwitchArgs = GenControlArgs::Switch;
    static GenControlPtr switchBox(std::string fieldName, bool initialValue, std::string label, SwitchArgs args = {});
    static GenControlPtr checkBox(std::string fieldName, bool initialValue, std::string label, SwitchArgs args = {});

    using ButtonFunctionArgs = GenControlArgs::ButtonFunction;
    static GenControlPtr buttonFunction(std::string label, GenValidate validate, ButtonFunctionArgs args = {});
    using ButtonChildTableArgs = GenControlArgs::ButtonChildTable;
    static GenControlPtr buttonChildTable(std::string childTableName, std::string label,
                                          ButtonChildTableArgs args = {});
    static GenControlPtr buttonSubForm(std::string label, std::string subForm, GenRefresh refresh);

    using PageButtonArgs = GenControlArgs::PageButton;
    static GenControlPtr buttonEdit(PageButtonArgs args = {});
    static GenControlPtr buttonSelect(PageButtonArgs args = {});
    static GenControlPtr buttonSave(PageButtonArgs args = {});
    static GenControlPtr buttonDelete(PageButtonArgs args = {});
    using CancelButtonArgs = GenControlArgs::CancelButton;
    static GenControlPtr buttonCancel(CancelButtonArgs args = {});

    static GenControlPtr iconControl(GenIcon icon, std::string fieldName = {});
    static GenControlPtr iconFunction(GenIcon icon, GenValidate validate, std::string fieldName = {},
                                      double widthPercentage = 100);
    static GenControlPtr image(std::string picture, GenValidate validate, std::string fieldName = {});
    static GenControlPtr assetImage(std::string fieldName, std::string assetPath);
    static GenControlPtr circleAvatar(std::optional<ArgbColor> backColor, std::string fieldName, std::string label,
                                      std::optional<TextStyle> textStyle);
    static GenControlPtr list(std::string childTableName, std::int64_t parentId, GenSelect select = {});
    static GenControlPtr timer(std::string fieldName, std::int64_t periodMs, std::string label, GenValidate validate);

    using ProgressBarArgs = GenControlArgs::ProgressBar;
    static GenControlPtr progressBar(std::string fieldName, std::string label, ProgressBarArgs args = {});
    static GenControlPtr chart(std::string fieldName, ChartMapPtr map, std::string label);
    static GenControlPtr neskaSheetViewer(std::shared_ptr<NeskaSheet> sheet, std::string label,
                                          std::string fieldName = {});
    static GenControlPtr layoutDesigner(std::string fieldName, std::string layoutText, std::string label);
};

}  // namespace neska
