#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "screens/simple_form_generator/layout_designer/layout_designer_panels.h"

namespace neska {

// One input of the properties panel as data: what it shows and what a change records.
struct PropertyRow {
    enum class Kind { number, text, multiline, color, toggle, choice, button, caption, message };
    Kind kind = Kind::text;
    std::string label;
    std::string shown;
    bool on = false;
    std::vector<std::string> choices;
    // Identifies the input and its text controller: label (or list and index) and the element's identity.
    std::string fieldKey;
    // "2842^Text Content" has an edit button; the buttons name what they do ("selectPicture", "clearBorders").
    bool editButton = false;
    std::string action;
    uint32_t messageColor = 0;
    // Writes the change into the element; false when nothing is to be recorded (then nothing was written).
    std::function<bool(const std::string&)> change;
    // A follow-up change recorded as an entry of its own (the company logo's file path).
    std::function<bool()> second;
};

struct PropertySection {
    std::string title;
    std::vector<PropertyRow> rows;
};

struct PropertiesPanel {
    // Shown alone when set: "2829^Select an image to edit" in the image-only mode.
    std::string hint;
    bool empty = true;
    LayoutIcon headerIcon = LayoutIcon::gear;
    std::string headerText;
    std::vector<PropertySection> sections;
};

// The panel of the selected element. logoPath is what the company logo switch writes into the
// picture (given only in local-only and DBF-bridged folders).
PropertiesPanel buildPropertiesPanel(LayoutDesignerState& state, bool imageEditingOnly, const std::string& logoPath);

// Runs a row's change and records it: typing into one field merges into one entry until another
// field or element is edited; toggles, choices and buttons are an entry each.
bool applyPropertyChange(LayoutDesignerState& state, const PropertyRow& row, const std::string& text);

std::string elementIdentity(const LayoutMap* element);
bool isInsideDataGrid(const LayoutDesignerState& state, const LayoutMap* element);
bool mapContains(const LayoutMap& element, const Json& variableMap);
std::optional<std::string> detectAppliedStyleVariableName(const LayoutDesignerState& state, const LayoutMap& element);
std::string unifiedBorderWidth(const LayoutMap& element);
std::string unifiedBorderColor(const LayoutMap& element);
int dataRowCount(const LayoutMap& grid);
// The map where an image keeps its picture: its "child" map, else the element itself.
MapRef imageTarget(const MapRef& element);
// A picture of the choice is taken only as a file inside the folder's attachment folder.
bool isAttachmentPicture(const std::string& path, const std::string& attachmentDir);
// The path of the picture screen's answer ({"path": ..., "sub_path": ...}) when it names a file
// inside the attachment folder; "" for any other answer.
std::string chosenPicturePath(const std::string& answer, const std::string& attachmentDir);
// Sets the chosen path in the image target of the element selected now, one history entry;
// false (nothing recorded) without a selection or with an empty path.
bool applyChosenPicture(LayoutDesignerState& state, const std::string& path);

}  // namespace neska
