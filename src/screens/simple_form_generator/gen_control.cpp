/*
 * Builds the controls of generated forms and converts their enum values to and from text. Each
 * factory gathers the common settings in an Init, the constructor moves them into a new shared
 * GenControl, and settings outside Init are assigned to the finished object before it is returned.
 * Buttons take a longer path through newButton, and the standard page buttons go through
 * newPageButton before that. A control holds its value three times, as initialValue, previousValue
 * and value, and factories that need them to differ adjust them after construction. The two button
 * styles are shared by the buttons that use them, while random ids come from a generator kept per
 * thread.
 */
#include "screens/simple_form_generator/gen_control.h"

#include <uuid/uuid.h>

#include <array>
#include <cstdint>
#include <iterator>
#include <random>
#include <string_view>

#include "base/services/translation_service.h"
#include "base/tools/string_tools.h"

namespace neska {

namespace {

// The position in the table is the numeric value of the enumerator, so the order here must follow
// the declaration of GenControlType exactly. Swapping two entries still compiles, but both lookup
// directions would then give the wrong control. The same index rule holds for the other name
// tables below.
constexpr std::array<std::string_view, 28> kControlTypeNames = {
    "stick",        "row",   "startRow",  "endRow",         "popupForm",       "genCard",    "separator",
    "horizontalSpace", "text", "textField", "dropdown",     "dateTimePicker",  "switchBox",  "checkBox",
    "button",       "image", "assetImage", "icon",          "circleAvatar",    "list",       "barcode",
    "timer",        "neskaSheetViewer", "pdf", "chart",     "fileSync",        "progressBar", "layout_designer"};
// Stops the build when an enumerator is inserted without its name. It takes layout_designer as the
// last enumerator: that one has value 27, and 27 + 1 matches the 28 names. An enumerator appended
// after it must take its place in this line, or the check no longer covers the end of the enum.
static_assert(kControlTypeNames.size() == static_cast<std::size_t>(GenControlType::layout_designer) + 1);
// The last text is delete although its enumerator is spelled delete_, because delete is a C++
// keyword. Code that reads or writes these names must use the text without the underscore.
constexpr std::array<std::string_view, 9> kButtonTypeNames = {"childTable", "subForm", "function", "select", "edit",
                                                              "save",       "cancel",  "duplicate", "delete"};
constexpr std::array<std::string_view, 3> kDropdownDisplayNames = {"code", "name", "codeAndName"};
constexpr std::array<std::string_view, 2> kWidthTypeNames = {"fixedPixels", "variablePercentage"};
constexpr std::array<std::string_view, 8> kTextTypeNames = {"primary",  "secondary",         "subTitle",  "hover",
                                                            "disabled", "secondaryDisabled", "fixedFont", "error"};
constexpr std::array<std::string_view, 3> kInputTypeNames = {"date", "time", "both"};
constexpr std::array<std::string_view, 2> kButtonKindNames = {"main", "other"};
constexpr std::array<std::string_view, 1> kTinyButtonKindNames = {"fill"};

// Uses the enum value as an index into its name table. A value beyond the table, such as a number
// cast to the enum, gives an empty string instead of a read past the end; a negative one wraps to
// a huge index and fails the same test.
template <typename E, std::size_t N>
std::string enumNameAt(const std::array<std::string_view, N>& names, E v) {
    const auto i = static_cast<std::size_t>(v);
    return i < N ? std::string(names[i]) : std::string();
}

// The reverse of enumNameAt: a linear search whose hit position becomes the enum value. The
// comparison is exact and case-sensitive, so "textField" is found and "textfield" gives nullopt. E
// occurs only in the return type and cannot be deduced, which is why callers spell it out.
template <typename E, std::size_t N>
std::optional<E> enumFromName(const std::array<std::string_view, N>& names, const std::string& name) {
    for (std::size_t i = 0; i < N; ++i)
        if (names[i] == name) return static_cast<E>(i);
    return std::nullopt;
}

// Colours are written as alpha, red, green, blue, one byte each; the leading FF makes them fully
// opaque.
constexpr ArgbColor kControlWhite = 0xFFFFFFFF;
constexpr ArgbColor kControlBlue = 0xFF1967D2;

// The shared look of both standard records; only the resting face and border differ.
ButtonStyles standardButtonStyle(std::vector<ArgbColor> back, std::vector<ArgbColor> border,
                           std::vector<ArgbColor> borderOver, std::vector<ArgbColor> borderPressed) {
    // Under the pointer and while pressed, the face turns solid blue and the text white, the
    // reverse of blue text on a light resting face. Face and text colours must change together,
    // since blue text on the blue face could not be read.
    ButtonStyles s;
    s.borderThickness = 0.7;
    s.backColor = std::move(back);
    s.backColorOver = {kControlBlue, kControlBlue};
    s.backColorPressed = {kControlBlue, kControlBlue};
    s.borderColor = std::move(border);
    s.borderColorOver = std::move(borderOver);
    s.borderColorPressed = std::move(borderPressed);
    s.foreColor = kControlBlue;
    s.foreColorOver = kControlWhite;
    s.foreColorPressed = kControlWhite;
    s.textStyle = TextStyle{.fontSize = 16.0, .fontWeight = 300};
    s.padding = EdgeInsets::symmetric(24, 8);
    return s;
}

}  // namespace

// Gives the bare name, the form that the FromName functions accept. A value without a table entry
// gives an empty string.
std::string enumName(GenControlType v) { return enumNameAt(kControlTypeNames, v); }
std::string enumName(GenButtonType v) { return enumNameAt(kButtonTypeNames, v); }
std::string enumName(GenDropdownDisplay v) { return enumNameAt(kDropdownDisplayNames, v); }
std::string enumName(WidthType v) { return enumNameAt(kWidthTypeNames, v); }

// Gives the name with its type in front, for instance "GenControlType.text". This form does not go
// back through genControlTypeFromName, which knows bare names only. For a value without a name,
// the text ends after the dot.
std::string enumToString(GenControlType v) { return "GenControlType." + enumName(v); }
std::string enumToString(GenButtonType v) { return "GenButtonType." + enumName(v); }
std::string enumToString(GenDropdownDisplay v) { return "GenDropdownDisplay." + enumName(v); }
std::string enumToString(WidthType v) { return "WidthType." + enumName(v); }
std::string enumToString(TextType v) { return "TextType." + enumNameAt(kTextTypeNames, v); }
std::string enumToString(InputTypeT v) { return "InputTypeT." + enumNameAt(kInputTypeNames, v); }
// Both button kinds are named Type where they are declared, so their texts say so.
std::string enumToString(ButtonType v) { return "Type." + enumNameAt(kButtonKindNames, v); }
// Since the prefix is the same for both button kinds, the text alone does not tell which enum it
// came from; only the part after the dot differs, as in "Type.main" and "Type.fill".
std::string enumToString(TinyButtonType v) { return "Type." + enumNameAt(kTinyButtonKindNames, v); }

// Returns nullopt for an unknown name, so the caller has to decide what an unrecognised control
// type means before it uses the result.
std::optional<GenControlType> genControlTypeFromName(const std::string& name) {
    return enumFromName<GenControlType>(kControlTypeNames, name);
}
std::optional<GenButtonType> genButtonTypeFromName(const std::string& name) {
    return enumFromName<GenButtonType>(kButtonTypeNames, name);
}
std::optional<GenDropdownDisplay> genDropdownDisplayFromName(const std::string& name) {
    return enumFromName<GenDropdownDisplay>(kDropdownDisplayNames, name);
}
std::optional<WidthType> widthTypeFromName(const std::string& name) {
    return enumFromName<WidthType>(kWidthTypeNames, name);
}

// Lists the held modifiers in a fixed order, whatever order they were set in, and puts the key
// last. With control and shift set and the key label "enter", the parts are Ctrl, Shift and Enter,
// joined as "Ctrl + Shift + Enter". An empty label shows as Unknown.
std::string ShortCut::toDisplayString() const {
    std::vector<std::string> parts;
    if (control) parts.emplace_back("Ctrl");
    if (shift) parts.emplace_back("Shift");
    if (alt) parts.emplace_back("Alt");
    if (meta) parts.emplace_back("Meta");
    // The label is split in UTF-16 units because cutting the UTF-8 text after its first byte could
    // break a non-ASCII letter in two.
    const std::u16string key = StringTools::toUtf16(keyLabel);
    // A character outside the basic plane is two code units and still one character.
    const bool pair = key.size() >= 2 && key[0] >= 0xD800 && key[0] < 0xDC00;
    // Number of code units in the first character. For "f5" it is 1, so "F" and "5" are cased
    // separately and joined as "F5"; for a label made of one surrogate pair it is 2, equal to the
    // size, and the label counts as a single character.
    const std::size_t first = pair ? 2 : 1;
    if (key.empty())
        parts.emplace_back("Unknown");
    else if (key.size() == first)
        parts.push_back(StringTools::toUpper(keyLabel));
    else
        parts.push_back(StringTools::toUpper(StringTools::fromUtf16(key.substr(0, first))) +
                        StringTools::toLower(StringTools::fromUtf16(key.substr(first))));
    return StringTools::join(parts, " + ");
}

// The style is built on the first call and then handed out again, so buttons share one object
// instead of each holding a copy. C++ makes the initialisation of a local static thread-safe, and
// the const pointee keeps one button from restyling the others. A different look needs its own
// ButtonStyles object.
std::shared_ptr<const ButtonStyles> ButtonStyles::mainStyle() {
    static const auto style = std::make_shared<const ButtonStyles>(
        standardButtonStyle({0xFFE8F0FE, 0xFFE8F0FE}, {0xFFC4D6F6, 0xFFC4D6F6}, {kControlWhite, kControlWhite},
                            {0xFFC4D6F6, 0xFFC4D6F6}));
    return style;
}

// Shared in the same way as mainStyle. Here the border is blue in all three states and the resting
// face is white, so the outline alone marks the button until the pointer reaches it.
std::shared_ptr<const ButtonStyles> ButtonStyles::otherStyle() {
    static const auto style = std::make_shared<const ButtonStyles>(
        standardButtonStyle({kControlWhite, kControlWhite}, {kControlBlue, kControlBlue}, {kControlBlue, kControlBlue},
                            {kControlBlue, kControlBlue}));
    return style;
}

// Returns 36 lower-case characters, hyphens included. No lock is needed, because each thread draws
// from its own generator.
std::string newUuidV4() {
    // Screen objects only need ids unique within the program: a generator per thread, seeded
    // once from the system, spares the system call a fresh random UUID costs (a ticket's
    // controls are built again on every scan).
    thread_local std::mt19937_64 generator = [] {
        // Runs once per thread, on its first call. The random 16 bytes give each thread a
        // different starting point; a fixed seed would make threads produce the same series of
        // ids.
        uuid_t seed;
        uuid_generate_random(seed);
        // seed_seq takes each of the 16 bytes as one input number and spreads them over the whole
        // generator state, which is far larger than the seed.
        std::seed_seq sequence(std::begin(seed), std::end(seed));
        return std::mt19937_64(sequence);
    }();
    uuid_t id;
    // One id needs 128 bits and the generator yields 64 per draw, hence two draws.
    const std::uint64_t high = generator();
    const std::uint64_t low = generator();
    // Writes both numbers with the highest byte first: high fills bytes 0 to 7 and low fills bytes
    // 8 to 15. For i = 0 the shift is 56 and takes the top byte; for i = 7 it is 0 and takes the
    // lowest.
    for (int i = 0; i < 8; ++i) {
        id[i] = static_cast<unsigned char>(high >> (56 - 8 * i));
        id[8 + i] = static_cast<unsigned char>(low >> (56 - 8 * i));
    }
    // Keeps the low four bits and replaces the high four with the version: 0xA7 becomes 0x07 and
    // then 0x47. This has to come after the loop, which would overwrite it.
    id[6] = static_cast<unsigned char>((id[6] & 0x0F) | 0x40);  // version 4
    // Sets the top two bits to binary 10, so the byte ends up between 0x80 and 0xBF; 0xFF, for
    // example, becomes 0xBF. With the version, six bits are fixed and 122 stay random.
    id[8] = static_cast<unsigned char>((id[8] & 0x3F) | 0x80);  // RFC 4122 variant
    // 36 characters of text plus the terminating zero that uuid_unparse_lower writes.
    char text[37];
    uuid_unparse_lower(id, text);
    return text;
}

// The parameters have the same names as the members. Inside the parentheses a name means the
// parameter, so uniqueId.empty() tests what the caller passed, and an empty id is replaced by a
// new random one.
GenExpandIcon::GenExpandIcon(GenIcon icon, std::string iconTextKey, std::string text, GenValidate validate,
                             std::string uniqueId)
    : uniqueId(uniqueId.empty() ? newUuidV4() : std::move(uniqueId)),
      text(std::move(text)),
      iconTextKey(std::move(iconTextKey)),
      icon(std::move(icon)),
      validate(std::move(validate)) {}

// A new control starts unchanged: initialValue, previousValue and value all get the same content.
// The first two are copies and the last takes the original by move, so value has to be declared
// after the other two in the class. Members are initialised in declaration order, not in the order
// of this list, and a copy made after the move would find an emptied source.
GenControl::GenControl(GenControlType controlType, Init init)
    : controlType(controlType),
      buttonType(init.buttonType),
      fieldName(std::move(init.fieldName)),
      label(std::move(init.label)),
      labelWidth(init.labelWidth),
      format(std::move(init.format)),
      initialValue(init.initialValue),
      previousValue(init.initialValue),
      value(std::move(init.initialValue)),
      textStyle(std::move(init.textStyle)),
      textAlign(init.textAlign),
      childTableName(std::move(init.childTableName)),
      subForm(std::move(init.subForm)),
      parentId(init.parentId),
      onChanged(std::move(init.onChanged)),
      validate(std::move(init.validate)),
      backColor(init.backColor),
      buttonStyle(std::move(init.buttonStyle)),
      dropdownItems(std::move(init.dropdownItems)),
      dropdownDisplayList(init.dropdownDisplayList),
      dropdownDisplayControl(init.dropdownDisplayControl),
      isMultiline(init.isMultiline),
      maxLines(init.maxLines),
      isReadOnly(init.isReadOnly),
      isNotEmpty(init.isNotEmpty),
      isEmail(init.isEmail),
      isNumeric(init.isNumeric),
      isInt(init.isInt),
      isButtons(init.isButtons),
      isSmall(init.isSmall),
      isVisible(init.isVisible),
      isTag(init.isTag),
      showLoadingForValidate(init.showLoadingForValidate),
      maxLength(init.maxLength),
      widthPercentage(init.widthPercentage),
      genCard(std::move(init.genCard)),
      pdfFilePath(std::move(init.pdfFilePath)) {}

// The label carries the text to show, and no value is passed, so initialValue, previousValue and
// value keep the default of Init.
GenControlPtr GenControl::text(std::string label, TextArgs args) {
    return std::make_shared<GenControl>(GenControlType::text, Init{.fieldName = std::move(args.fieldName),
                                                                   .label = std::move(label),
                                                                   .textStyle = std::move(args.textStyle),
                                                                   .textAlign = args.textAlign,
                                                                   .widthPercentage = args.widthPercentage});
}

// Builds a control from a full set of fields, including a current and a previous value that may
// differ from the initial one. The fields are taken by value, so clearing and moving them leaves
// the caller's own object alone unless the caller moved it in.
GenControlPtr GenControl::create(Create fields) {
    // Plug-in controls come without callbacks; the runtime attaches them afterwards.
    fields.onChanged = nullptr;
    // Must happen before the constructor call below, which moves the callbacks into the control.
    // No factory in this file passes onChanged either.
    fields.validate = nullptr;
    // Both values are taken out before fields is handed over, and applied once the constructor has
    // filled the members from initialValue.
    std::optional<GenValue> value = std::move(fields.value);
    std::optional<GenValue> previousValue = std::move(fields.previousValue);
    // The cast passes on only the Init part of fields. The members that Create adds are not
    // touched by that move, which is why expand, query, icon and the rest can still be read from
    // fields afterwards.
    auto c = std::make_shared<GenControl>(fields.controlType, static_cast<Init&&>(std::move(fields)));
    // An absent value leaves the copy of initialValue in place. With initialValue "a", value "b"
    // and no previousValue, the control ends up with value "b" and previousValue "a", so it
    // already counts as different from its earlier state.
    if (value) c->value = std::move(*value);
    if (previousValue) c->previousValue = std::move(*previousValue);
    c->expand = fields.expand;
    c->expandIcons = std::move(fields.expandIcons);
    c->query = std::move(fields.query);
    c->hasSearchBox = fields.hasSearchBox;
    c->willShow = fields.willShow;
    c->icon = std::move(fields.icon);
    c->neskaSheet = std::move(fields.neskaSheet);
    c->iosStyle = fields.iosStyle;
    c->showPopupWidgets = fields.showPopupWidgets;
    c->obscureText = fields.obscureText;
    c->maxWidth = fields.maxWidth;
    return c;
}

// One line for traces: the field name in quotes, the type, the label and the value. A field named
// pin with obscureText set gives "'pin' textField PIN ***"; its name and label stay readable.
std::string GenControl::toString() const {
    // What a password field holds stays out of every trace.
    return "'" + fieldName + "' " + enumName(controlType) + " " + label + " " + (obscureText ? "***" : value.toText());
}

namespace {

GenControlPtr newControl(GenControlType type, GenControl::Init init = {}) {
    return std::make_shared<GenControl>(type, std::move(init));
}

// The common part of every button: kind, action, look and a not-selected value.
GenControlPtr newButton(GenButtonType type, std::shared_ptr<const ButtonStyles> style, GenControl::Init init) {
    // These three assignments replace whatever the caller put into init, so button type, style and
    // starting value cannot be set through init. A factory that needs another value changes it on
    // the returned control.
    init.buttonType = type;
    init.buttonStyle = std::move(style);
    init.initialValue = ButtonValue{};
    return newControl(GenControlType::button, std::move(init));
}

// The part of a page button that is fixed per kind. The caption is a key for the translation
// service, not the final label, and iconName and iconColor matter only when the button is asked
// for with an icon.
struct PageButtonSpec {
    GenButtonType type;
    const char* caption;
    bool mainStyle;
    const char* iconName;
    ArgbColor iconColor;
};

// The caption is translated here, while the button is being built, and the result is stored as the
// label. The icon comes in addition to the label, which is set in both cases, so a button with an
// icon still has its text available.
GenControlPtr newPageButton(const PageButtonSpec& spec, std::string fieldName, bool isIcon, double widthPercentage) {
    auto c = newButton(spec.type, spec.mainStyle ? ButtonStyles::mainStyle() : ButtonStyles::otherStyle(),
                        {.fieldName = std::move(fieldName),
                         .label = TS::l(spec.caption),
                         .widthPercentage = widthPercentage});
    if (isIcon) c->icon = GenIcon{spec.iconName, spec.iconColor};
    return c;
}

// Save and Select start "selected" so that a change check that skips buttons never counts them.
void startSelected(GenControl& c) { c.initialValue = ButtonValue{.isSelected = true}; }

}  // namespace

// Like row, startRow and endRow, this control carries nothing but its type; all other settings are
// the defaults of Init.
GenControlPtr GenControl::stick() { return newControl(GenControlType::stick); }
GenControlPtr GenControl::row() { return newControl(GenControlType::row); }
GenControlPtr GenControl::startRow() { return newControl(GenControlType::startRow); }
GenControlPtr GenControl::endRow() { return newControl(GenControlType::endRow); }

// Opens a popup group that popupFormEnd closes. The members set after newControl are not passed
// through Init, so they have to be assigned on the finished control.
GenControlPtr GenControl::popupFormBegin(std::string fieldName, std::string label, PopupFormArgs args) {
    auto c = newControl(GenControlType::popupForm, {.fieldName = std::move(fieldName),
                                              .label = std::move(label),
                                              .labelWidth = args.labelWidth,
                                              .initialValue = std::move(args.initialValue),
                                              .validate = std::move(args.validate),
                                              .isVisible = args.isVisible});
    c->key = std::move(args.key);
    c->refresh = std::move(args.refresh);
    c->select = std::move(args.select);
    c->showPopupWidgets = args.showPopupWidgets;
    // The group is built even while hidden, so that it can be shown later.
    c->willShow = true;
    return c;
}

// The end marker has the same controlType as the beginning. The two differ only in their other
// fields, so code that tests the type alone meets both.
GenControlPtr GenControl::popupFormEnd() { return newControl(GenControlType::popupForm); }

GenControlPtr GenControl::genCardControl(GenCardPtr card, std::string fieldName) {
    // A card control without a name gets a random one, so that several unnamed cards on a form do
    // not end up under the same field name.
    return newControl(GenControlType::genCard,
                {.fieldName = fieldName.empty() ? newUuidV4() : std::move(fieldName), .genCard = std::move(card)});
}

GenControlPtr GenControl::separator(std::string label, std::string fieldName) {
    return newControl(GenControlType::separator, {.fieldName = std::move(fieldName), .label = std::move(label)});
}

// The 10.0 is kept in initialValue alone. The constructor has copied it into value and
// previousValue as well, so both are reset here, and the control holds no value of its own.
GenControlPtr GenControl::horizontalSpace() {
    auto c = newControl(GenControlType::horizontalSpace, {.initialValue = 10.0, .isSmall = true});
    c->value = GenValue();
    c->previousValue = GenValue();
    return c;
}

// A tag is a text control with isTag set, so code that handles GenControlType::text also gets tags
// and has to test the flag to tell them apart. It is given no field name.
GenControlPtr GenControl::tag(std::string label, std::optional<TextStyle> textStyle, TagArgs args) {
    return newControl(GenControlType::text, {.label = std::move(label),
                                       .textStyle = std::move(textStyle),
                                       .textAlign = args.textAlign,
                                       .isSmall = args.isSmall,
                                       .isTag = true});
}

// The value given in args becomes the initial, previous and current value alike, so the field
// starts unchanged. obscureText also decides whether toString shows that value or masks it.
GenControlPtr GenControl::textField(std::string fieldName, std::string label, TextFieldArgs args) {
    auto c = newControl(GenControlType::textField, {.fieldName = std::move(fieldName),
                                              .label = std::move(label),
                                              .labelWidth = args.labelWidth,
                                              .initialValue = std::move(args.initialValue),
                                              .textStyle = std::move(args.textStyle),
                                              .childTableName = std::move(args.childTableName),
                                              .maxLines = args.maxLines,
                                              .isMultiline = args.isMultiline,
                                              .isReadOnly = args.isReadOnly,
                                              .isNotEmpty = args.isNotEmpty,
                                              .isEmail = args.isEmail,
                                              .isNumeric = args.isNumeric,
                                              .isInt = args.isInt,
                                              .maxLength = args.maxLength,
                                              .widthPercentage = args.widthPercentage});
    c->getArgs = std::move(args.getArgs);
    c->refresh = std::move(args.refresh);
    c->obscureText = args.obscureText;
    c->willShow = args.willShow;
    return c;
}

// dropdownDisplayControl and dropdownDisplayList are separate settings, so the closed control and
// its open list can show an item differently, for instance the code in one and the code with the
// name in the other.
GenControlPtr GenControl::dropdown(std::string fieldName, std::string label, DropdownArgs args) {
    auto c = newControl(GenControlType::dropdown, {.fieldName = std::move(fieldName),
                                             .label = std::move(label),
                                             .labelWidth = args.labelWidth,
                                             .initialValue = std::move(args.initialValue),
                                             .childTableName = std::move(args.childTableName),
                                             .validate = std::move(args.validate),
                                             .dropdownItems = std::move(args.dropdownItems),
                                             .isButtons = args.isButtons,
                                             .dropdownDisplayControl = args.dropdownDisplayControl,
                                             .dropdownDisplayList = args.dropdownDisplayList,
                                             .widthPercentage = args.widthPercentage});
    c->willShow = args.willShow;
    return c;
}

GenControlPtr GenControl::dateTimePicker(std::string fieldName, std::optional<DateTime> date, std::string label,
                                         double widthPercentage) {
    // Without a date the control starts with an empty GenValue rather than some default day, so
    // "no date chosen" stays distinct from a real date.
    return newControl(GenControlType::dateTimePicker, {.fieldName = std::move(fieldName),
                                                 .label = std::move(label),
                                                 .initialValue = date ? GenValue(*date) : GenValue(),
                                                 .widthPercentage = widthPercentage});
}

GenControlPtr GenControl::switchBox(std::string fieldName, bool initialValue, std::string label, SwitchArgs args) {
    return newControl(GenControlType::switchBox, {.fieldName = std::move(fieldName),
                                            .label = std::move(label),
                                            .initialValue = initialValue,
                                            .validate = std::move(args.validate),
                                            .widthPercentage = args.widthPercentage});
}

// Takes the same arguments as switchBox and differs in the control type only; a change to the
// common settings usually belongs in both.
GenControlPtr GenControl::checkBox(std::string fieldName, bool initialValue, std::string label, SwitchArgs args) {
    return newControl(GenControlType::checkBox, {.fieldName = std::move(fieldName),
                                           .label = std::move(label),
                                           .initialValue = initialValue,
                                           .validate = std::move(args.validate),
                                           .widthPercentage = args.widthPercentage});
}

// The callback is stored in validate, the same member that input controls use for their checks.
// showLoadingForValidate therefore applies to this callback.
GenControlPtr GenControl::buttonFunction(std::string label, GenValidate validate, ButtonFunctionArgs args) {
    auto c = newButton(GenButtonType::function, ButtonStyles::otherStyle(),
                        {.fieldName = std::move(args.fieldName),
                         .label = std::move(label),
                         .validate = std::move(validate),
                         .isSmall = args.isSmall,
                         .showLoadingForValidate = args.showLoadingForValidate,
                         .widthPercentage = args.widthPercentage});
    c->icon = std::move(args.icon);
    c->shortcut = std::move(args.shortcut);
    return c;
}

// The table name and parentId together say which child rows the button is about: those of
// childTableName that belong to this parent.
GenControlPtr GenControl::buttonChildTable(std::string childTableName, std::string label, ButtonChildTableArgs args) {
    auto c = newButton(GenButtonType::childTable, ButtonStyles::otherStyle(),
                        {.fieldName = std::move(args.fieldName),
                         .label = std::move(label),
                         .childTableName = std::move(childTableName),
                         .parentId = args.parentId});
    c->getArgs = std::move(args.getArgs);
    return c;
}

GenControlPtr GenControl::buttonSubForm(std::string label, std::string subForm, GenRefresh refresh) {
    auto c = newButton(GenButtonType::subForm, ButtonStyles::otherStyle(),
                        {.label = std::move(label), .textAlign = GenTextAlign::center, .subForm = std::move(subForm)});
    c->refresh = std::move(refresh);
    return c;
}

// The field name is fixed, as it is for Select, Save and Delete, so two Edit buttons on one form
// would share the name btnEdit.
GenControlPtr GenControl::buttonEdit(PageButtonArgs args) {
    return newPageButton({GenButtonType::edit, "2^Edit", false, "edit", kControlBlue}, "btnEdit", args.isIcon,
                          args.widthPercentage);
}

GenControlPtr GenControl::buttonSelect(PageButtonArgs args) {
    auto c = newPageButton({GenButtonType::select, "1^Select", true, "check", kControlWhite}, "btnSelect",
                            args.isIcon, args.widthPercentage);
    // Only initialValue becomes selected; value and previousValue keep the not-selected state that
    // newButton gave them.
    startSelected(*c);
    return c;
}

GenControlPtr GenControl::buttonSave(PageButtonArgs args) {
    auto c = newPageButton({GenButtonType::save, "3^Save", true, "save", kControlBlue}, "btnSave", args.isIcon,
                            args.widthPercentage);
    startSelected(*c);
    return c;
}

// The one page button whose field name comes from its arguments, which lets a form hold several
// Cancel buttons under different names.
GenControlPtr GenControl::buttonCancel(CancelButtonArgs args) {
    return newPageButton({GenButtonType::cancel, "4^Cancel", false, "cancel", kControlBlue},
                          std::move(args.fieldName), args.isIcon, args.widthPercentage);
}

GenControlPtr GenControl::buttonDelete(PageButtonArgs args) {
    auto c = newPageButton({GenButtonType::delete_, "6^Delete", false, "delete", kControlBlue}, "btnDelete",
                            args.isIcon, args.widthPercentage);
    // Set after construction because PageButtonSpec has no field for it; the other page buttons
    // keep the default.
    c->showLoadingForValidate = true;
    return c;
}

// Here the icon is the value of the control, not its icon member as with buttons. Replacing the
// shown icon therefore means setting value, and previousValue can tell that it changed.
GenControlPtr GenControl::iconControl(GenIcon icon, std::string fieldName) {
    return newControl(GenControlType::icon, {.fieldName = std::move(fieldName),
                                       .initialValue = std::move(icon),
                                       .textAlign = GenTextAlign::end,
                                       .isSmall = true});
}

GenControlPtr GenControl::iconFunction(GenIcon icon, GenValidate validate, std::string fieldName,
                                       double widthPercentage) {
    return newControl(GenControlType::icon, {.fieldName = std::move(fieldName),
                                       .initialValue = std::move(icon),
                                       .textAlign = GenTextAlign::end,
                                       .validate = std::move(validate),
                                       .isSmall = true,
                                       .widthPercentage = widthPercentage});
}

GenControlPtr GenControl::image(std::string picture, GenValidate validate, std::string fieldName) {
    return newControl(GenControlType::image, {.fieldName = std::move(fieldName),
                                        .initialValue = std::move(picture),
                                        .validate = std::move(validate)});
}

GenControlPtr GenControl::assetImage(std::string fieldName, std::string assetPath) {
    return newControl(GenControlType::assetImage, {.fieldName = std::move(fieldName), .initialValue = std::move(assetPath)});
}

GenControlPtr GenControl::circleAvatar(std::optional<ArgbColor> backColor, std::string fieldName, std::string label,
                                       std::optional<TextStyle> textStyle) {
    return newControl(GenControlType::circleAvatar, {.fieldName = std::move(fieldName),
                                               .label = std::move(label),
                                               .initialValue = std::string(),
                                               .textStyle = std::move(textStyle),
                                               .textAlign = GenTextAlign::center,
                                               .maxLines = 20,
                                               .backColor = backColor,
                                               .isSmall = true});
}

GenControlPtr GenControl::list(std::string childTableName, std::int64_t parentId, GenSelect select) {
    auto c = newControl(GenControlType::list, {.childTableName = std::move(childTableName), .parentId = parentId});
    c->select = std::move(select);
    c->hasSearchBox = false;
    return c;
}

// The period in milliseconds is the control's value, so 5000 stands for five seconds. The
// constructor copies it to value and previousValue too.
GenControlPtr GenControl::timer(std::string fieldName, std::int64_t periodMs, std::string label, GenValidate validate) {
    return newControl(GenControlType::timer, {.fieldName = std::move(fieldName),
                                        .label = std::move(label),
                                        .initialValue = GenValue(periodMs),
                                        .validate = std::move(validate)});
}

GenControlPtr GenControl::progressBar(std::string fieldName, std::string label, ProgressBarArgs args) {
    return newControl(GenControlType::progressBar, {.fieldName = std::move(fieldName),
                                              .label = std::move(label),
                                              .initialValue = args.initialValue,
                                              .textStyle = std::move(args.textStyle),
                                              .textAlign = GenTextAlign::center,
                                              .backColor = args.backColor,
                                              .widthPercentage = args.widthPercentage});
}

GenControlPtr GenControl::chart(std::string fieldName, ChartMapPtr map, std::string label) {
    auto c = newControl(GenControlType::chart,
                  {.fieldName = std::move(fieldName), .label = std::move(label), .initialValue = std::move(map)});
    // No earlier look at the data: a validator sees the first map as a change.
    c->previousValue = GenValue();
    return c;
}

// The sheet is held through a shared pointer, so it lives at least as long as the control, and
// edits made through another pointer to it reach the same object. It is not stored as the
// control's value.
GenControlPtr GenControl::neskaSheetViewer(std::shared_ptr<NeskaSheet> sheet, std::string label,
                                           std::string fieldName) {
    auto c = newControl(GenControlType::neskaSheetViewer, {.fieldName = std::move(fieldName), .label = std::move(label)});
    c->neskaSheet = std::move(sheet);
    return c;
}

GenControlPtr GenControl::layoutDesigner(std::string fieldName, std::string layoutText, std::string label) {
    auto c = newControl(GenControlType::layout_designer, {.fieldName = std::move(fieldName), .label = std::move(label)});
    // value and previousValue start equal, so the layout counts as unchanged until it is edited;
    // initialValue does not receive the text. Both copies must be made before the move into
    // layoutJson, which leaves layoutText without its content.
    c->value = layoutText;
    c->previousValue = layoutText;
    c->layoutJson = std::move(layoutText);
    return c;
}

}  // namespace neska
