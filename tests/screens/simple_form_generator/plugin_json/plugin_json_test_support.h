/*
 * Gives the plug-in JSON tests shared material: a collector for reader warnings, ready-made
 * controls, and validate functions that can be told apart. Tests identify a callback by the
 * address of the plain function it holds, so callbacks to be compared must be set from functions
 * such as validateA and not from lambdas.
 */
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/tools/date_time.h"
#include "model/sheet/neska_sheet.h"
#include "screens/simple_form_generator/gen_card.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/plugin_json/gen_control_from_json.h"
#include "screens/simple_form_generator/plugin_json/plugin_json.h"

namespace neska::plugin_json_test {

// Collects the readers' warning lines while alive.
struct WarningLines {
    std::vector<std::string> lines;
    WarningLines() {
        // The listener captures this, so the collector must stay where it was built. A copy would
        // not receive the lines, and its destructor would clear the listener for the first one.
        setPluginJsonWarningListener([this](const std::string& line) { lines.push_back(line); });
    }
    // Clearing is needed because the listener points into this object. It sets null and does not
    // put an earlier listener back, so collectors should not be nested.
    ~WarningLines() { setPluginJsonWarningListener(nullptr); }
    bool any(const std::string& start) const {
        // With position 0, rfind can match only at the very start, which makes this a prefix test:
        // "ab" matches the line "abc", "bc" does not. An empty start matches as soon as one line
        // was collected.
        for (const auto& l : lines)
            if (l.rfind(start, 0) == 0) return true;
        return false;
    }
};

inline PluginJson minimalControl(const std::string& fieldName = "f", const std::string& type = "text") {
    return PluginJson{{"fieldName", fieldName}, {"controlType", type}};
}

inline Task<std::string> validateA(GenControls, PageRef) { co_return "A"; }
inline Task<std::string> validateB(GenControls, PageRef) { co_return "B"; }
using ValidateFn = Task<std::string> (*)(GenControls, PageRef);

// The free function a callback holds, or null.
inline ValidateFn validateOf(const GenValidate& v) {
    // target gives a pointer only when the stored type is exactly ValidateFn. A lambda therefore
    // yields null just as an empty callback does, so null alone does not prove that nothing is
    // set.
    auto* p = v.target<ValidateFn>();
    return p ? *p : nullptr;
}

// A control with every one of its keys away from the reader's default, and no two keys of one
// kind holding the same value where the kind allows it: a reader or an update that mixes two
// keys up shows.
inline GenControlPtr fullControl(const std::string& fieldName = "full") {
    GenControl::Create c;
    c.controlType = GenControlType::textField;
    c.fieldName = fieldName;
    c.backColor = 0x80112233;
    auto style = std::make_shared<ButtonStyles>();
    // The style colours count upwards from 0xFF010101, so two swapped fields give a visible
    // difference. The two entries of backColorOver also show whether a list keeps its length and
    // order.
    style->backColor = {0xFF010101};
    style->backColorOver = {0xFF020202, 0xFF030303};
    style->backColorPressed = {0xFF040404};
    style->borderColor = {0xFF050505};
    style->borderColorOver = {0xFF060606};
    style->borderColorPressed = {0xFF070707};
    style->borderThickness = 2.5;
    style->foreColor = 0xFF080808;
    style->foreColorOver = 0xFF090909;
    style->foreColorPressed = 0xFF0A0A0A;
    style->padding = {1, 2, 3, 4};
    style->textStyle = TextStyle{.color = 0xFF0B0B0B, .fontSize = 11, .fontWeight = 300, .fontFamily = "Mono"};
    c.buttonStyle = style;
    c.buttonType = GenButtonType::edit;
    c.childTableName = "Lines";
    c.dropdownDisplayControl = GenDropdownDisplay::name;
    c.dropdownDisplayList = GenDropdownDisplay::codeAndName;
    c.dropdownItems = std::map<std::string, std::string>{{"A", "Alpha"}, {"B", "Beta"}};
    c.expand = true;
    c.expandIcons.emplace_back(GenIcon{"edit", 0xFF0C0C0C}, "camera", "Take a photo", GenValidate{}, "icon-1");
    c.format = "#,##0.00";
    // The function slot is null and the press is named by the text in pluginOnPressed, which JSON
    // can carry.
    GenCardAction action(0xFF00FF00, GenIcon{"delete", std::nullopt}, "Remove", nullptr,
                         {.pluginOnPressed = "onRemove",
                          .textStyle = TextStyle{.color = 0xFFFFFFFF, .fontSize = 14},
                          .uniqueId = "act-1"});
    // The nested styles are set in full: a style read with parts missing takes the reader's defaults.
    auto inner = GenControl::textField("inner", "Inner", {.textStyle = TextStyle{.color = 0xFF0F0F0F, .fontSize = 12}});
    c.genCard = GenCard::make({GenCardColumn({inner}, 70, WidthType::fixedPixels, "col-1")},
                              5, {.actions = {action}, .index = 2, .isDraggable = true, .uniqueId = "card-1"});
    auto sheet = NeskaSheet::create({.titles = {"Code", "Count"},
                                     .types = {SheetColumnType::String, SheetColumnType::Int},
                                     .data = {{"A", 1}, {"B", 2}},
                                     .uniqueId = "sheet-1"});
    // The rows above must keep fitting the two titles and types, because value() is taken here
    // without asking ok() first.
    c.neskaSheet = std::make_shared<NeskaSheet>(std::move(sheet).value());
    c.hasSearchBox = false;
    c.icon = GenIcon{"edit", 0xFF0D0D0D};
    c.initialValue = GenValue("start");
    c.iosStyle = true;
    c.isButtons = true;
    c.isEmail = true;
    c.isInt = true;
    c.isMultiline = true;
    c.isNotEmpty = true;
    c.isNumeric = true;
    c.isReadOnly = true;
    c.isSmall = true;
    c.isVisible = false;
    c.label = "Full label";
    c.labelWidth = 120.5;
    c.maxLength = 40;
    c.maxLines = 3;
    c.obscureText = true;
    c.parentId = 77;
    c.pdfFilePath = "/tmp/form.pdf";
    // initialValue, previousValue and value hold a text, a date and a number, so mixing them up
    // changes the kind as well as the content.
    c.previousValue = GenValue(DateTime::local(2025, 1, 2, 3, 4, 5));
    c.query = "SELECT 1";
    c.showLoadingForValidate = true;
    c.showPopupWidgets = true;
    c.subForm = "SubForm";
    c.textAlign = GenTextAlign::right;
    // Differs from the button's text style in each part that one sets, for example size 13.5
    // against 11 and weight 600 against 300.
    c.textStyle = TextStyle{.color = 0xFF0E0E0E, .fontSize = 13.5, .fontWeight = 600, .fontFamily = "Serif", .italic = true};
    c.value = GenValue(42.5);
    c.widthPercentage = 50;
    c.willShow = true;
    c.isTag = true;
    c.maxWidth = 320;
    auto control = GenControl::create(std::move(c));
    control->allowImageEditing = true;
    return control;
}

}  // namespace neska::plugin_json_test
