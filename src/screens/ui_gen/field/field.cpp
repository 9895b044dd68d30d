/*
 * Builds the controls of generated forms, frames them in rows and sticks, and reads and writes
 * their values in a control list. Controls are found by field name, so the builders, setters and
 * readers must agree on the name and on the type of value: numbers are kept as text, lookups as
 * integer ids, dates as dates or null. Layout is made with numbered marker controls: beginRow or
 * beginStick first, then the content, then the matching finish call, which searches backwards for
 * its start. Rows must be finished before the stick around them. Misuse puts a red text into the
 * form instead of throwing.
 */
#include "screens/ui_gen/field/field.h"

#include <atomic>
#include <set>
#include <utility>

#include "base/services/log_service.h"
#include "base/services/translation_service.h"
#include "base/tools/numeric_tools.h"
#include "base/tools/string_tools.h"
#include "model/om_api/base_om.h"
#include "screens/simple_form_generator/tap_targets.h"
#include "store/dao_client/lookup_code_ldao.h"

namespace neska {

namespace {

constexpr ArgbColor kFieldErrorRed = 0xFFFF0000;
constexpr ArgbColor kFieldSyncRed = 0xFFD32F2F;
constexpr ArgbColor kFieldBlue = 0xFF1967D2;
constexpr ArgbColor kFieldGrey = 0xFF898989;
constexpr double kFieldIconSize = 20;

// Tells markers apart across every list of the program; only the window thread builds lists,
// the atomic keeps a stray caller from making two markers of one number.
std::atomic<std::int64_t> gFieldMarkerCounter{1};

std::int64_t nextFieldMarker() { return gFieldMarkerCounter.fetch_add(1); }

// The start and end types count too: finishStick turns plain row markers into them, and a later
// backward search must still see them as rows.
bool isFieldRowMarker(GenControlType type) {
    return type == GenControlType::row || type == GenControlType::startRow || type == GenControlType::endRow;
}

// Looks anywhere in the name, since a marker's name may begin with a prefix chosen by the caller.
bool fieldNameHas(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// The whole number after the last "_" of a marker's fieldName.
std::optional<std::int64_t> fieldMarkerIndex(const std::string& fieldName) {
    // Searching from the end lets a prefix contain underscores: "my_beginRow_12" gives 12. Without
    // an underscore, or without a number after it, there is no index.
    const auto at = fieldName.rfind('_');
    if (at == std::string::npos) return std::nullopt;
    return NumericTools::parseInt(std::string_view(fieldName).substr(at + 1));
}

GenControlPtr fieldErrorText(std::string text) {
    return GenControl::text(std::move(text), {.textStyle = TextStyle{.color = kFieldErrorRed}});
}

GenControlPtr fieldIcon(std::string name, ArgbColor color, std::string fieldName = {}) {
    auto c = GenControl::iconControl(GenIcon{std::move(name), color}, std::move(fieldName));
    c->textStyle = TextStyle{.color = color, .fontSize = kFieldIconSize};
    return c;
}

Task<std::string> fieldAnswer(std::string text) { co_return text; }

// Answers an empty text inside a filled optional, which is different from answering nothing.
Task<std::optional<std::string>> fieldSelectNothing() { co_return std::string(); }

// Collects the codes of the switches that are on, in switch order, into the selection's control.
Task<std::string> rebuildCodeSelection(std::string fieldName, GenValidate then, GenControls controls, PageRef context) {
    // Reads back what multiCodeSelectControl laid out: switches named fieldName#0, fieldName#1 and
    // so on, labelled "code - name". With "01 - Cash" and "03 - Card" on and "02 - Bank" off, the
    // selection becomes "01, 03". The caller's own handler runs afterwards and so sees the new
    // selection.
    std::vector<std::string> codes;
    for (int i = 0;; ++i) {
        const GenControlPtr item = Field::getControl(controls, fieldName + "#" + std::to_string(i));
        // The first missing number ends the search, so the switches must be numbered without gaps.
        if (!item) break;
        if (!item->value.is<bool>() || !item->value.get<bool>()) continue;
        // The code is what stands before the first separator, so a code must not contain " - "
        // itself.
        const auto dash = item->label.find(" - ");
        if (dash == std::string::npos) continue;
        std::string code = item->label.substr(0, dash);
        if (!code.empty()) codes.push_back(std::move(code));
    }
    Field::stringSet(controls, StringTools::join(codes, ", "), fieldName);
    if (!then) co_return std::string();
    co_return co_await then(std::move(controls), std::move(context));
}

std::string fieldValueText(const GenValue& value) { return value.toText(); }

}  // namespace

// --- Number texts ---

std::string Field::numberText(double value, int decimals) {
    // Just an exact zero gives an empty field. A small value such as 0.001 is still formatted,
    // whatever the rounding leaves of it.
    if (value == 0) return {};
    return NumericTools::formatFixed(value, decimals < 0 ? 0 : decimals);
}

std::string Field::integerText(std::int64_t value) { return value == 0 ? std::string() : std::to_string(value); }

// --- Value builders ---

GenControlPtr Field::stringControl(std::string fieldName, std::string label, int maxLength, std::string value,
                                   double widthPercentage) {
    return GenControl::textField(std::move(fieldName), std::move(label),
                                 {.initialValue = std::move(value),
                                  .maxLength = maxLength < 0 ? 0 : maxLength,
                                  .widthPercentage = widthPercentage});
}

// The value is held as text, with zero as an empty field; integerGet turns both back into a
// number.
GenControlPtr Field::integerControl(std::string fieldName, std::string label, std::int64_t value,
                                    double widthPercentage) {
    return GenControl::textField(std::move(fieldName), std::move(label),
                                 {.initialValue = integerText(value),
                                  .isInt = true,
                                  .isNumeric = true,
                                  .maxLength = 10,
                                  .widthPercentage = widthPercentage});
}

// The text is rounded to the decimals asked for, and the exact value is kept beside it. The
// permitted length grows with the decimals: 2 decimals give 13 characters. A negative number of
// decimals counts as 0.
GenControlPtr Field::floatControl(std::string fieldName, std::string label, double value, FloatArgs args) {
    const int decimals = args.decimals < 0 ? 0 : args.decimals;
    auto c = GenControl::textField(std::move(fieldName), std::move(label),
                                   {.initialValue = numberText(value, decimals),
                                    .isNumeric = true,
                                    .labelWidth = args.labelWidth,
                                    .maxLength = decimals + 11,
                                    .widthPercentage = args.widthPercentage});
    c->decimals = decimals;
    // Lets floatGet return 1.23456 for a field that shows two decimals, as long as the user has
    // not changed the text. Without it, opening and saving a form would round the stored value.
    c->shownNumber = value;
    return c;
}

GenControlPtr Field::dateControl(std::optional<DateTime> value, std::string fieldName, std::string label,
                                 double widthPercentage) {
    return GenControl::dateTimePicker(std::move(fieldName), value, std::move(label), widthPercentage);
}

GenControlPtr Field::booleanControl(bool value, std::string fieldName, std::string label, double widthPercentage) {
    return GenControl::switchBox(std::move(fieldName), value, std::move(label), {.widthPercentage = widthPercentage});
}

// Uses one display for both the closed control and the open list; codeDropdownControl can set the
// two apart.
GenControlPtr Field::dropdownControl(std::string value, GenDropdownDisplay display, std::string fieldName, Items items,
                                     std::string label, double widthPercentage) {
    return GenControl::dropdown(std::move(fieldName), std::move(label),
                                {.dropdownDisplayControl = display,
                                 .dropdownDisplayList = display,
                                 .dropdownItems = std::move(items),
                                 .initialValue = std::move(value),
                                 .widthPercentage = widthPercentage});
}

GenControlPtr Field::dropdownCodeControl(std::string value, std::string fieldName, Items items, std::string label) {
    return dropdownControl(std::move(value), GenDropdownDisplay::code, std::move(fieldName), std::move(items),
                           std::move(label));
}

GenControlPtr Field::dropdownNameControl(std::string value, std::string fieldName, Items items, std::string label) {
    return dropdownControl(std::move(value), GenDropdownDisplay::name, std::move(fieldName), std::move(items),
                           std::move(label));
}

GenControlPtr Field::dropdownCodeNameControl(std::string value, std::string fieldName, Items items,
                                             std::string label) {
    return dropdownControl(std::move(value), GenDropdownDisplay::codeAndName, std::move(fieldName), std::move(items),
                           std::move(label));
}

GenControlPtr Field::codeDropdownControl(std::string value, std::string fieldName, std::string label,
                                         std::string lookupTableName, CodeDropdownArgs args) {
    // A missing table gives the one error entry of the lookup codes, shown in the list.
    Items items;
    for (auto& [code, name] : LookupCodeLDAO(std::move(lookupTableName), false).getMap(true))
        items.emplace(std::move(code), std::move(name));
    return GenControl::dropdown(std::move(fieldName), std::move(label),
                                {.dropdownDisplayControl = args.displayControl,
                                 .dropdownDisplayList = args.displayList,
                                 .dropdownItems = std::move(items),
                                 .initialValue = std::move(value),
                                 .widthPercentage = args.widthPercentage});
}

// The initial value is an integer id, not a text, because lookupGet accepts nothing else.
GenControlPtr Field::lookupControl(std::string fieldName, std::int64_t id, std::string label,
                                   std::string childTableName, double widthPercentage) {
    return GenControl::dropdown(std::move(fieldName), std::move(label),
                                {.childTableName = std::move(childTableName),
                                 .initialValue = GenValue(id),
                                 .widthPercentage = widthPercentage});
}

GenControlPtr Field::codeLookupControl() {
    // The id stays 0 when the code is not found or the read fails; the control is built either
    // way, and just the failure is logged.
    std::int64_t id = 0;
    Result<std::optional<LookupCode>> code = LookupCodeLDAO("PAYMODE", false).getByCode("01");
    if (!code.ok()) LogService::error("codeLookupControl() : " + code.error());
    else if (code.value()) id = code.value()->id;
    return lookupControl("lookuppaymode1", id, "lookup paymodes", "PAYMODE");
}

GenControlPtr Field::fileSyncControl() {
    return std::make_shared<GenControl>(GenControlType::fileSync,
                                        GenControl::Init{.fieldName = "fileSyncField", .initialValue = std::string()});
}

// --- Text and decoration builders ---

GenControlPtr Field::textControl(std::string text, TextArgs args) {
    return GenControl::text(std::move(text), {.fieldName = std::move(args.fieldName),
                                              .textAlign = args.textAlign,
                                              .textStyle = std::move(args.textStyle)});
}

GenControlPtr Field::textTitle(std::string text, TextArgs args) {
    // A style given by the caller replaces the bold one as a whole: a style with just a colour is
    // not made bold as well.
    if (!args.textStyle) args.textStyle = TextStyle{.fontWeight = 700};
    return textControl(std::move(text), std::move(args));
}

GenControlPtr Field::explanations(std::string text, std::string fieldName) {
    return textControl(std::move(text), {.fieldName = std::move(fieldName), .textStyle = TextStyle{.fontSize = 12}});
}

GenControlPtr Field::separator(std::string fieldName, std::string label) {
    return GenControl::separator(std::move(label), std::move(fieldName));
}

GenControls Field::iconText(std::string icon, std::string text, IconTextArgs args) {
    std::string trimmed = StringTools::trim(text);
    // No text means no controls at all, so the two row markers around the icon and caption do not
    // leave an empty row behind.
    if (trimmed.empty()) return {};
    auto image = GenControl::iconControl(GenIcon{std::move(icon), args.color});
    auto caption = textControl(std::move(trimmed), {.textStyle = args.textStyle});
    caption->isSmall = true;
    return {row(), std::move(image), std::move(caption), row()};
}

GenControlPtr Field::isLinkedIcon() { return fieldIcon("link", kFieldBlue); }
GenControlPtr Field::isClosedIcon() { return fieldIcon("close", kFieldBlue); }
GenControlPtr Field::isEditingIcon() { return fieldIcon("edit", kFieldBlue); }
GenControlPtr Field::isNewIcon() { return fieldIcon("mode_edit", kFieldBlue); }

// Without an error this is a plain blue icon. With one it turns red and can be tapped, and the tap
// answers the error text.
GenControlPtr Field::toSynchronizeIcon(std::string synchronizeError) {
    if (synchronizeError.empty()) return fieldIcon("sync", kFieldBlue);
    auto c = GenControl::iconFunction(
        GenIcon{"sync", kFieldSyncRed},
        [error = std::move(synchronizeError)](GenControls, PageRef) { return fieldAnswer(error); }, "synchronizeIcon");
    c->textStyle = TextStyle{.color = kFieldSyncRed, .fontSize = kFieldIconSize};
    return c;
}

// The resting, over and pressed states get the same colours, so the button looks the same in each.
// Each call makes a new style object.
std::shared_ptr<const ButtonStyles> Field::buttonStyleSmall(ArgbColor color) {
    auto style = std::make_shared<ButtonStyles>();
    style->borderThickness = 0;
    style->backColor = {color, color};
    style->backColorOver = {color, color};
    style->backColorPressed = {color, color};
    style->borderColor = {color, color};
    style->borderColorOver = {color, color};
    style->borderColorPressed = {color, color};
    style->foreColor = 0xFFFFFFFF;
    style->foreColorOver = 0xFFFFFFFF;
    style->foreColorPressed = 0xFFFFFFFF;
    style->textStyle = TextStyle{.fontSize = 12};
    style->padding = EdgeInsets::symmetric(5, 2);
    return style;
}

// The left column holds the title, the body when there is one and the extra controls. The right
// column exists when the record waits for synchronisation or a button text is given, so other
// cards use the full width.
GenCardPtr Field::card(const BaseOM& record, std::string title, CardArgs args) {
    GenControls left{textControl(std::move(title), {.textStyle = args.titleStyle})};
    if (!args.body.empty())
        left.push_back(textControl(std::move(args.body), {.textStyle = TextStyle{.color = kFieldGrey, .fontSize = 14}}));
    for (auto& c : args.controlsUnderBody) left.push_back(std::move(c));
    std::vector<GenCardColumn> columns{GenCardColumn::variableWidth(std::move(left), 100)};

    GenControls right;
    if (record.isToSynchronize) right.push_back(toSynchronizeIcon(record.synchronizeError));
    const bool hasButton = !args.rightButtonText.empty();
    if (hasButton) {
        // The button's own handler answers an empty text and does nothing else.
        auto button = GenControl::buttonFunction(std::move(args.rightButtonText),
                                                 [](GenControls, PageRef) { return fieldAnswer({}); });
        if (args.rightButtonStyle) button->buttonStyle = std::move(args.rightButtonStyle);
        right.push_back(std::move(button));
    }
    // The column is 60 wide as soon as there is a button, and 22 when it holds the icon alone.
    if (!right.empty()) columns.push_back(GenCardColumn::fixedWidth(std::move(right), hasButton ? 60 : 22));
    return GenCard::make(std::move(columns), record.id);
}

// Returns a run of controls that must stay together: the popup's begin, a heading, one switch per
// item or a note that there are none, and the popup's end. The selection is the begin control's
// value, a text such as "01, 03", and is rebuilt from the switches by rebuildCodeSelection.
GenControls Field::multiCodeSelectControl(std::string fieldName, std::string value, Items items, std::string label,
                                          GenValidate validate) {
    std::set<std::string> chosen;
    // Split on the same ", " that the rebuild joins with. A chosen code that has no item gets no
    // switch, and so drops out at the next rebuild.
    for (std::string& part : StringTools::split(value, ", ")) chosen.insert(std::move(part));

    GenControls out;
    out.push_back(GenControl::popupFormBegin(
        fieldName, label,
        {.initialValue = value,
         .select = [](PageRef, std::int64_t) { return fieldSelectNothing(); },
         .validate = [fieldName, validate](GenControls controls, PageRef context) {
             return rebuildCodeSelection(fieldName, validate, std::move(controls), std::move(context));
         }}));
    out.push_back(textControl(label));
    if (items.empty()) {
        out.push_back(textControl(TS::l("292^No items found")));
    } else {
        int i = 0;
        for (const auto& [code, name] : items) {
            // The "#" numbering from 0 and the " - " in the label are what rebuildCodeSelection
            // searches for; change them in both places. The numbers follow the items, so the codes
            // come back in item order.
            out.push_back(booleanControl(chosen.count(code) > 0, fieldName + "#" + std::to_string(i++),
                                         code + " - " + name));
        }
    }
    auto end = GenControl::popupFormEnd();
    end->fieldName = fieldName + "-popupEnd";
    out.push_back(std::move(end));
    return out;
}

// --- Layout markers ---

GenControlPtr Field::row(std::string fieldName) {
    auto c = GenControl::row();
    c->fieldName = std::move(fieldName);
    return c;
}

GenControlPtr Field::stick(std::string fieldName) {
    auto c = GenControl::stick();
    c->fieldName = std::move(fieldName);
    return c;
}

GenControlPtr Field::startRow() { return GenControl::startRow(); }
GenControlPtr Field::endRow() { return GenControl::endRow(); }

// The number in the name is what finishRow copies into its own marker, so that the two can be
// recognised as a pair.
void Field::beginRow(GenControls& controls, const std::string& prefix) {
    controls.push_back(row(prefix + "beginRow_" + std::to_string(nextFieldMarker())));
}

// Walks back to the nearest row marker, which must be a beginRow, and closes the row there. With
// beginRow_5, a, b the list becomes beginRow_5, a, b, finishRow_5. Controls between the two are
// left alone unless a resize was asked for.
void Field::finishRow(GenControls& controls, const FinishRowArgs& args) {
    const std::string head = "Error finishRow(" + args.label + ") : ";
    std::string error;
    std::optional<std::int64_t> index;
    bool stopped = false;
    for (std::size_t i = controls.size(); i-- > 0;) {
        const GenControlPtr& c = controls[i];
        // Noted as an error, but the search goes on, so that the start of the row can still be
        // found and its number reused.
        if (c->controlType == GenControlType::stick) {
            error = head + "there is a GenControl.stick() between beginRow and finishRow";
            continue;
        }
        if (!isFieldRowMarker(c->controlType)) continue;
        stopped = true;
        if (!fieldNameHas(c->fieldName, "beginRow_")) {
            error = head + "the previous row '" + c->fieldName + "' is not a 'beginRow_'";
            break;
        }
        const std::optional<std::int64_t> n = fieldMarkerIndex(c->fieldName);
        if (!n) {
            error = head + "the previous row '" + c->fieldName + "' does not end with a valid index";
            break;
        }
        // The controls after the marker: with 6 in the list and the marker at 2, the row holds 3.
        const std::size_t count = controls.size() - 1 - i;
        if (args.resizeWidthPc && count > 0) {
            // A whole-number division: three controls get 33 each, which keeps the sum at or below
            // 100.
            const double width = static_cast<double>(100 / count);
            for (std::size_t k = i + 1; k < controls.size(); ++k) controls[k]->widthPercentage = width;
        }
        // One control or none needs no row. The begin marker is taken out again and no finish
        // marker is added, so the control stands in the list by itself.
        if (count < 2) {
            controls.erase(controls.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
        index = n;
        break;
    }
    if (!stopped && error.empty()) error = head + "no beginRow found";
    // A row whose start was not usable gets a fresh number, so that its marker does not pair with
    // another row by accident.
    const std::int64_t n = index ? *index : nextFieldMarker();
    // Added after an error too, so that a stick around this row still finds a finishRow where it
    // expects one. The red text follows it.
    controls.push_back(row(args.prefix + "finishRow_" + std::to_string(n)));
    if (!error.empty()) controls.push_back(fieldErrorText(std::move(error)));
}

void Field::beginStick(GenControls& controls, const std::string& prefix) {
    controls.push_back(stick(prefix + "beginStick_" + std::to_string(nextFieldMarker())));
}

// Walks back to the beginStick, counting a whole row as one item and a control outside rows as
// one. Take beginStick_7, beginRow_8, a, b, finishRow_8, c: c makes one item and the row the
// second, so the stick is kept and finishStick_7 is added. The row comes first and its markers
// become startRow; c is last and is no row, so nothing becomes endRow.
void Field::finishStick(GenControls& controls, const std::string& prefix) {
    const std::string head = "Error finishStick() : ";
    std::string error;
    std::optional<std::int64_t> index;
    bool stopped = false;
    int items = 0;
    bool inRow = false;
    // Going backwards, a row's finish is met before its begin. This flag tells which of the two
    // must come next, so an unclosed row, or one without a begin, is noticed.
    bool rowEndExpected = true;
    // The markers of the stick's last row; they become endRow only once the stick is kept.
    std::vector<GenControlPtr> lastRow;
    for (std::size_t i = controls.size(); i-- > 0;) {
        const GenControlPtr& c = controls[i];
        const GenControlType type = c->controlType;
        if (isFieldRowMarker(type)) {
            if (rowEndExpected) {
                if (!fieldNameHas(c->fieldName, "finishRow_")) {
                    error = head + "expecting a finishRow() above the finishStick() and not a row '" + c->fieldName + "'";
                    stopped = true;
                    break;
                }
                // No item counted yet means that this row touches the end of the stick. Once
                // anything stands below it, its markers stay plain.
                if (items == 0) lastRow.push_back(c);
                inRow = true;
                rowEndExpected = false;
            } else {
                if (!fieldNameHas(c->fieldName, "beginRow_")) {
                    error = head + "expecting a beginRow() before a finishRow() and not a row '" + c->fieldName + "'";
                    stopped = true;
                    break;
                }
                if (items == 0) lastRow.push_back(c);
                // Counted at the begin marker, when the row is complete; the controls inside were
                // skipped while inRow was set.
                ++items;
                inRow = false;
                rowEndExpected = true;
            }
            continue;
        }
        if (type != GenControlType::stick) {
            if (!inRow) ++items;
            continue;
        }
        stopped = true;
        if (!fieldNameHas(c->fieldName, "beginStick_")) {
            error = head + "the previous stick '" + c->fieldName + "' is not a 'beginStick_'";
            break;
        }
        const std::optional<std::int64_t> n = fieldMarkerIndex(c->fieldName);
        if (!n) {
            error = head + "the previous stick '" + c->fieldName + "' does not end with a valid index";
            break;
        }
        if (items < 2) {
            // Too small to frame: dissolved, its rows left as they were.
            controls.erase(controls.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
        // Just a row that directly follows the beginStick is the first row of the frame. A kept
        // stick has at least two items, so this row cannot also be the last one, and no marker is
        // wanted as both start and end.
        if (i + 1 < controls.size() && isFieldRowMarker(controls[i + 1]->controlType) &&
            fieldNameHas(controls[i + 1]->fieldName, "beginRow_")) {
            controls[i + 1]->controlType = GenControlType::startRow;
            // The first finishRow after it closes this same row, as rows do not nest.
            for (std::size_t k = i + 2; k < controls.size(); ++k) {
                if (fieldNameHas(controls[k]->fieldName, "finishRow_")) {
                    controls[k]->controlType = GenControlType::startRow;
                    break;
                }
            }
        }
        index = n;
        break;
    }
    // Done after the walk, because a stick that is dissolved returns earlier and must leave its
    // rows as plain rows.
    for (const GenControlPtr& marker : lastRow) marker->controlType = GenControlType::endRow;
    if (!stopped && error.empty()) error = head + "no beginStick found";
    const std::int64_t n = index ? *index : nextFieldMarker();
    controls.push_back(stick(prefix + "finishStick_" + std::to_string(n)));
    if (!error.empty()) controls.push_back(fieldErrorText(std::move(error)));
}

void Field::addSeparator(GenControls& controls, std::string label, const std::string& prefix) {
    // A separator directly above is replaced, so a section that turned out empty leaves no heading
    // behind and two separators do not follow each other.
    if (!controls.empty() && controls.back()->controlType == GenControlType::separator) controls.pop_back();
    controls.push_back(GenControl::separator(std::move(label), prefix + "beginRow_" + std::to_string(nextFieldMarker())));
}

// --- List operations ---

GenControlPtr Field::getControl(const GenControls& controls, const std::string& fieldName, bool startsWith) {
    for (const GenControlPtr& c : controls) {
        if (!c) continue;
        if (startsWith ? StringTools::startsWith(c->fieldName, fieldName) : c->fieldName == fieldName) return c;
    }
    return nullptr;
}

GenValue Field::getControlValue(const GenControls& controls, const std::string& fieldName) {
    const GenControlPtr c = getControl(controls, fieldName);
    // A missing control reads as an empty text, not as null, so a caller cannot tell it from an
    // empty field.
    return c ? c->value : GenValue(std::string());
}

std::optional<std::size_t> Field::getControlIndex(const GenControls& controls, const std::string& fieldName) {
    for (std::size_t i = 0; i < controls.size(); ++i)
        if (controls[i] && controls[i]->fieldName == fieldName) return i;
    return std::nullopt;
}

// Takes out the first control of that name; an unknown name changes nothing.
void Field::removeControl(GenControls& controls, const std::string& fieldName) {
    if (auto i = getControlIndex(controls, fieldName)) controls.erase(controls.begin() + static_cast<std::ptrdiff_t>(*i));
}

// The list is constant but its controls are shared pointers, so the control itself can be changed.
// The same holds for the other setters.
void Field::setVisible(const GenControls& controls, const std::string& fieldName, bool visible) {
    if (auto c = getControl(controls, fieldName)) c->isVisible = visible;
}

void Field::setLabel(const GenControls& controls, std::string label, const std::string& fieldName) {
    if (auto c = getControl(controls, fieldName)) c->label = std::move(label);
}

void Field::setControlValue(const GenControls& controls, GenValue value, const std::string& fieldName) {
    if (auto c = getControl(controls, fieldName)) {
        // Both are set to the same value, so that a value set by the program leaves no difference
        // between them. The copy has to come before the move.
        c->previousValue = value;
        c->value = std::move(value);
    }
}

void Field::stringSet(const GenControls& controls, std::string text, const std::string& fieldName) {
    setControlValue(controls, GenValue(std::move(text)), fieldName);
}

// Stored as text, as integerGet expects, so setting 0 empties the field.
void Field::integerSet(const GenControls& controls, std::int64_t value, const std::string& fieldName) {
    setControlValue(controls, GenValue(integerText(value)), fieldName);
}

// Text, decimals and exact number are renewed together. If the old number stayed,
// isNumberUnchanged would compare the new text with it, and the exact value would be lost on
// reading.
void Field::floatSet(const GenControls& controls, double value, const std::string& fieldName) {
    const GenControlPtr c = getControl(controls, fieldName);
    if (!c) return;
    const int decimals = c->decimals.value_or(2);
    c->value = numberText(value, decimals);
    c->previousValue = c->value;
    c->decimals = decimals;
    c->shownNumber = value;
}

void Field::dateSet(const GenControls& controls, std::optional<DateTime> value, const std::string& fieldName) {
    // No date is stored as null, which dateGet reads as no date without logging an error.
    setControlValue(controls, value ? GenValue(*value) : GenValue(), fieldName);
}

void Field::lookupSet(const GenControls& controls, std::int64_t id, const std::string& fieldName) {
    setControlValue(controls, GenValue(id), fieldName);
}

// Runs the action registered under the control's key, as if the user had tapped it. An unknown
// name, a control without a key or a key without an action does nothing.
Task<void> Field::tap(GenControls controls, std::string fieldName) {
    std::optional<std::string> key;
    bool found = false;
    for (const GenControlPtr& c : controls) {
        // Does not stop at a match, so the last control of that name counts, unlike in getControl.
        if (c && c->fieldName == fieldName) {
            key = c->key;
            found = true;
        }
    }
    if (!found || !key) co_return;
    const TapTargets::Action action = TapTargets::find(*key);
    if (!action) co_return;
    co_await action();
}

// --- Readers ---

std::string Field::stringGet(const GenControls& controls, const std::string& fieldName) {
    const GenControlPtr c = getControl(controls, fieldName);
    if (!c) return {};
    if (!c->value.is<std::string>()) {
        LogService::error("stringGet(" + fieldName + ") : control.value " + fieldValueText(c->value) + " is not a String");
        return {};
    }
    return StringTools::trim(c->value.get<std::string>());
}

bool Field::booleanGet(const GenControls& controls, const std::string& fieldName) {
    const GenControlPtr c = getControl(controls, fieldName);
    if (!c) return false;
    if (!c->value.is<bool>()) {
        LogService::error("booleanGet(" + fieldName + ") : control.value " + fieldValueText(c->value) + " is not a boolean");
        return false;
    }
    return c->value.get<bool>();
}

std::optional<DateTime> Field::dateGet(const GenControls& controls, const std::string& fieldName) {
    const GenControlPtr c = getControl(controls, fieldName);
    // A missing control and a null value both mean no date; another type is logged before it gives
    // the same answer.
    if (!c || c->value.isNull()) return std::nullopt;
    if (!c->value.is<DateTime>()) {
        LogService::error("dateGet(" + fieldName + ") : control.value " + fieldValueText(c->value) + " is not a DateTime?");
        return std::nullopt;
    }
    return c->value.get<DateTime>();
}

std::int64_t Field::lookupGet(const GenControls& controls, const std::string& fieldName) {
    const GenControlPtr c = getControl(controls, fieldName);
    if (!c) return 0;
    if (!c->value.is<std::int64_t>()) {
        LogService::exception("lookupGet(" + fieldName + ") : control.value " + fieldValueText(c->value) + " is not an int");
        return 0;
    }
    return c->value.get<std::int64_t>();
}

std::int64_t Field::integerGet(const GenControls& controls, const std::string& fieldName) {
    const GenControlPtr c = getControl(controls, fieldName);
    return c ? integerGetControl(*c, fieldName) : 0;
}

double Field::floatGet(const GenControls& controls, const std::string& fieldName) {
    const GenControlPtr c = getControl(controls, fieldName);
    return c ? floatGetFromControl(*c) : 0;
}

// Like stringGet but without trimming, so that the code comes back exactly as it is in the items.
std::string Field::dropdownGet(const GenControls& controls, const std::string& fieldName) {
    const GenControlPtr c = getControl(controls, fieldName);
    if (!c) return {};
    if (!c->value.is<std::string>()) {
        LogService::error("dropdownGet(" + fieldName + ") : control.value " + fieldValueText(c->value) + " is not a String");
        return {};
    }
    return c->value.get<std::string>();
}

std::string Field::codeDropdownGet(const GenControls& controls, const std::string& fieldName) {
    return dropdownGet(controls, fieldName);
}

std::int64_t Field::integerGetControl(const GenControl& control, const std::string& fieldName) {
    const GenValue& v = control.value;
    if (!v.is<std::string>()) {
        LogService::error("integerGet(" + fieldName + ") : control.value " + fieldValueText(v) + " is not a String");
        // The wrong type is logged, but a number is still used: an integer as it is, a double
        // turned into a whole number.
        if (v.is<std::int64_t>()) return v.get<std::int64_t>();
        if (v.is<double>()) return NumericTools::toInt(v.get<double>());
        return 0;
    }
    const std::string text = StringTools::trim(v.get<std::string>());
    if (text.empty() || text == "null") return 0;
    // Cuts at the point instead of rounding: "12.75" gives 12. Without a point the whole text is
    // taken.
    const std::string whole = text.substr(0, text.find('.'));
    if (std::optional<std::int64_t> n = NumericTools::parseInt(whole)) return *n;
    LogService::error("integerGet(" + fieldName + ") : control.value " + text + " cannot be parsed to int");
    return 0;
}

// True while the field still holds exactly the text made from shownNumber. It needs both the
// number and its decimals, which floatControl and floatSet provide; a control without them counts
// as changed.
bool Field::isNumberUnchanged(const GenControl& control) {
    return control.shownNumber && control.decimals && control.value.is<std::string>() &&
           control.value.get<std::string>() == numberText(*control.shownNumber, *control.decimals);
}

// Reading can change the control: a text the user edited is replaced by its normalised form, so
// the control is not constant here.
double Field::floatGetFromControl(GenControl& control) {
    const GenValue& v = control.value;
    if (!v.is<std::string>()) {
        LogService::error("floatGet(" + control.fieldName + ") : control.value " + fieldValueText(v) + " is not a String");
        if (v.is<double>()) return v.get<double>();
        if (v.is<std::int64_t>()) return static_cast<double>(v.get<std::int64_t>());
        return 0;
    }
    const std::string& text = v.get<std::string>();
    if (text.empty() || text == "null") return 0;
    // Comes before the normalising, which could alter the text and so break the comparison. A
    // field showing 1.23456 with two decimals gives back all five here.
    if (isNumberUnchanged(control)) return *control.shownNumber;
    std::string normalised = NumericTools::formatToDouble(text);
    // The variable text refers into this value, so it must not be used after this assignment; the
    // lines below use the normalised copy.
    control.value = normalised;
    if (std::optional<double> d = NumericTools::parseDouble(normalised)) return *d;
    LogService::error("floatGet(" + control.fieldName + ") : control.value " + normalised +
                      " cannot be parsed to double");
    return 0;
}

}  // namespace neska
