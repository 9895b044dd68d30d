/*
 * Carries out a plug-in answer that replaces the form's control list. updateControls cuts the JSON
 * list out of the answer, has it parsed, puts the callbacks back from the current controls and
 * only then lets updateControlsFromMap rebuild the list. A control whose field name is already
 * known lives on as the same object, so whoever holds a pointer to it sees the new properties.
 */
#include "screens/simple_form_generator/plugin_json/update_controls_map.h"

#include <string_view>
#include <unordered_map>
#include <utility>

#include "screens/simple_form_generator/plugin_json/gen_control_from_json.h"
#include "screens/simple_form_generator/plugin_json/re_add_functions.h"

namespace neska {
namespace {

constexpr std::string_view kMarker = "{CMD:UPDATE_CONTROLS_MAP:";

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The end (one past) of the JSON list starting at begin; npos when it never closes.
size_t endOfList(std::string_view s, size_t begin) {
    // Brackets and braces share one count, without a check that they pair up. In [{"a":"]"}] the
    // depth goes 1, 2, the bracket inside the string is passed over, then 1 and 0, which gives
    // begin + 11.
    int depth = 0;
    bool inString = false;
    for (size_t i = begin; i < s.size(); ++i) {
        char c = s[i];
        if (inString) {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string.
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            ++depth;
        } else if (c == ']' || c == '}') {
            if (--depth == 0) return i + 1;
        }
    }
    return std::string_view::npos;
}

}  // namespace

Result<std::string> updateControls(const std::string& answer, GenControls& controls) {
    size_t marker = answer.find(kMarker);
    if (marker == std::string::npos) return answer;
    size_t begin = marker + kMarker.size();
    while (begin < answer.size() && isBlank(answer[begin])) ++begin;
    if (begin >= answer.size() || answer[begin] != '[') return answer;
    size_t end = endOfList(answer, begin);
    if (end == std::string_view::npos) return answer;

    auto read = controlsFromJsonString(std::string_view(answer).substr(begin, end - begin));
    if (!read.ok()) return failure(read.error());
    // This has to run while controls still holds the old list, since the callbacks are taken from
    // there.
    GenControls newControls = reAddFunctions(read.value(), controls);
    updateControlsFromMap(controls, newControls);

    size_t rest = end;
    while (rest < answer.size() && isBlank(answer[rest])) ++rest;
    // Blanks after the list are dropped only together with a closing brace; without one the text
    // continues right behind the list. "Hi {CMD:UPDATE_CONTROLS_MAP:[] } ok" becomes
    // "{CMD:UPDATE_CONTROLS}Hi  ok".
    if (rest < answer.size() && answer[rest] == '}') ++rest;
    else rest = end;
    return "{CMD:UPDATE_CONTROLS}" + answer.substr(0, marker) + answer.substr(rest);
}

void updateControlsFromMap(GenControls& controls, const GenControls& newControls) {
    std::unordered_map<std::string, GenControlPtr> existing;
    existing.reserve(controls.size());
    // Of two controls of one field name the later one is updated.
    for (const GenControlPtr& c : controls)
        if (c) existing[c->fieldName] = c;
    // The map's copies of the pointers keep the old controls alive past this point. Those the
    // update does not name are released with the map, unless someone else holds them.
    controls.clear();
    // The entries are used without a null check; a list built by reAddFunctions has no null
    // entries.
    for (const GenControlPtr& n : newControls) {
        auto it = existing.find(n->fieldName);
        if (it == existing.end()) {
            controls.push_back(n);
        } else {
            updateControlProperties(*it->second, *n);
            controls.push_back(it->second);
        }
    }
}

// The fields are copied one by one because assigning the whole object would also overwrite what
// must stay the target's. A property added to GenControl reaches the form through an update only
// if it is added here. The card, the sheet and the expand icons come from the source, so their
// callbacks must already be in place there.
void updateControlProperties(GenControl& t, const GenControl& s) {
    t.backColor = s.backColor;
    t.buttonStyle = s.buttonStyle;
    t.buttonType = s.buttonType;
    t.childTableName = s.childTableName;
    t.controlType = s.controlType;
    t.dropdownDisplayControl = s.dropdownDisplayControl;
    t.dropdownDisplayList = s.dropdownDisplayList;
    t.dropdownItems = s.dropdownItems;
    t.expand = s.expand;
    t.expandIcons = s.expandIcons;
    t.fieldName = s.fieldName;
    t.format = s.format;
    t.genCard = s.genCard;
    t.neskaSheet = s.neskaSheet;
    t.hasSearchBox = s.hasSearchBox;
    t.icon = s.icon;
    t.initialValue = s.initialValue;
    t.iosStyle = s.iosStyle;
    t.isButtons = s.isButtons;
    t.isEmail = s.isEmail;
    t.isInt = s.isInt;
    t.isMultiline = s.isMultiline;
    t.isNotEmpty = s.isNotEmpty;
    t.isNumeric = s.isNumeric;
    t.isReadOnly = s.isReadOnly;
    t.isSmall = s.isSmall;
    t.isVisible = s.isVisible;
    t.label = s.label;
    t.labelWidth = s.labelWidth;
    t.maxLength = s.maxLength;
    t.maxLines = s.maxLines;
    t.obscureText = s.obscureText;
    t.parentId = s.parentId;
    t.pdfFilePath = s.pdfFilePath;
    t.previousValue = s.previousValue;
    t.query = s.query;
    t.showLoadingForValidate = s.showLoadingForValidate;
    t.showPopupWidgets = s.showPopupWidgets;
    t.subForm = s.subForm;
    t.textAlign = s.textAlign;
    t.textStyle = s.textStyle;
    t.value = s.value;
    t.widthPercentage = s.widthPercentage;
    t.willShow = s.willShow;
}

}  // namespace neska
