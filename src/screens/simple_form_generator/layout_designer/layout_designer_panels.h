#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "screens/simple_form_generator/layout_designer/layout_designer_state.h"

namespace neska {

// The pictures of element kinds, shared by the palette, the hierarchy and the properties header.
enum class LayoutIcon { row, column, text, image, emptySpace, datagrid, gear, tableRows };
LayoutIcon iconForType(const std::string& type);
// The icon font's name of the picture.
std::string layoutIconName(LayoutIcon icon);

// ---- Hierarchy panel ----

// The label of a node: "text: Total", "datagrid (2 x 3)", "row (3) - header" and so on.
std::string labelForNode(const LayoutMap& element);

// One line of the hierarchy: a node, or a gap (a drop place before, between or after nodes).
struct HierarchyRow {
    enum class Kind { node, gap };
    Kind kind = Kind::node;
    int depth = 0;
    // A node's path, or a gap's parent path.
    std::string path;
    // A gap's key (parent path, "_insert_", index); a node's is empty.
    std::string gapKey;
    // A gap's insertion index.
    int index = 0;
    MapRef element;
    std::string label;
    LayoutIcon icon = LayoutIcon::gear;
    bool expandable = false;
    bool expanded = false;
};

// The children of a node with their indexes in the node's list: "children", then a grid's rows or a
// row's cells. Entries that are no map get no node and keep the indexes of the others.
std::vector<std::pair<int, MapRef>> hierarchyChildren(const LayoutMap& element);

// Every row of the panel in display order: the nodes of shown lists, and the gaps of each shown
// list. Only expanded nodes show their children.
std::vector<HierarchyRow> hierarchyRows(const ListRef& elements, const std::set<std::string>& expanded);

// The paths of the nodes from the top level down to the element's parent; empty when it is not
// in the tree.
std::set<std::string> collectAllParentPaths(const LayoutMap* element, const ListRef& elements);
// Adds every proper ancestor of path: root[0][2][1] adds root[0] and root[0][2].
void addAllIntermediatePaths(const std::string& path, std::set<std::string>& paths);

enum class DropOutcome { nothing, refusedSize, failed, moved };

// The drags of the hierarchy, over the designer state. A successful drop records the state before
// and after (two entries) and selects the moved element; a refused size check records nothing.
struct HierarchyDrag {
    static bool canStart(const LayoutDesignerState& state, bool imageEditingOnly);
    static void start(LayoutDesignerState& state, const MapRef& element, const std::string& path);
    static void end(LayoutDesignerState& state);
    static DropOutcome dropOn(LayoutDesignerState& state, const std::string& targetPath);
    static DropOutcome dropBetween(LayoutDesignerState& state, const std::string& parentPath, int index);
};

// The press a drag needs, and the time after a tree tap during which canvas taps are ignored.
constexpr int kHierarchyDragPressMs = 500;
constexpr int kTreeSelectionGuardMs = 100;

// ---- Designer screen ----

struct DesignerSizes {
    double width = 0;   // W
    double left = 0;    // 0.22 W
    double right = 0;   // 0 when the right panel is not shown
    double canvas = 0;  // C
    double height = 0;  // 1.41 C
    bool rightShown = false;
};
DesignerSizes designerSizes(double windowWidth, bool fullScreen, double formMaxWidth, bool imageEditingOnly,
                            const LayoutMap* selected);

struct PaletteEntry {
    std::string type;
    std::string name;
    std::string description;
    LayoutIcon icon;
};
const std::vector<PaletteEntry>& elementTemplates();

MapRef createElementFromTemplate(const std::string& type);
// The default element, with the size, colour, borders, padding and the kind's own style of the
// selected element carried over (as copies).
MapRef createElementFromTemplateWithProperties(const std::string& type, const LayoutMap* selected);
// A copy that shares no map or list with the original.
MapRef deepCopyElement(const LayoutMap& element);
LayoutValue deepCopyValue(const LayoutValue& value);

// The palette and its "Done": the chosen entry, the element being made, and the insertion.
struct DesignerPalette {
    bool showing = false;
    int chosen = -1;  // index in elementTemplates()

    void show(LayoutDesignerState& state);
    void hide(LayoutDesignerState& state);
    void choose(LayoutDesignerState& state, int index);
    bool canAdd() const { return chosen >= 0; }
    // Records the state before and after; the new element (a deep copy of the one being made) goes
    // first in the top-level list and is selected.
    void add(LayoutDesignerState& state);
};

// The toolbar's position badge ("3/7"), empty when there is no history.
std::string historyBadge(const LayoutDesignerState& state);

// ---- Style variables ----

std::optional<Json> parseVariableToMap(const Json& value);
// Sets each group the variable map holds (text style, colour, padding, borders) on the element, as copies.
void applyVarMapToElement(LayoutMap& element, const Json& variableMap);
// Re-applies the map to the elements linked to either name, and links them to the new name.
void updateElementsUsingVariable(LayoutDesignerState& state, const std::string& oldName, const std::string& newName,
                                 const Json& variableMap);
// 0xAARRGGBB; opaque black when the text does not read.
uint32_t parseColorOrBlack(const std::optional<std::string>& text);
// "#RRGGBB" in upper case; opacity is dropped.
std::string colorToHex6(uint32_t argb);
std::string styleVariableDisplayName(const StyleVariable& variable);

// The working values of the add and edit dialogs.
struct VariableDialogValues {
    std::string name;
    std::string elementType = "text";
    bool textStyleOn = true, colorOn = false, paddingOn = false, bordersOn = false;
    std::string color = "#000000";
    int padLeft = 0, padRight = 0, padTop = 0, padBottom = 0;
    std::string borderTop, borderRight, borderBottom, borderLeft;
    std::string font = "helvetica";
    int size = 8;
    bool bold = false;
    std::string textColor = "#000000";
    std::string textAlign = "left";
    std::string verticalAlign = "top";

    static VariableDialogValues forEdit(const std::string& name, const Json& value);
    // The element type switches hidden groups off: text style only for "text", padding not for "emptySpace".
    void setElementType(const std::string& type);
    bool textStyleShown() const { return elementType == "text"; }
    bool paddingShown() const { return elementType != "emptySpace"; }
    Json variableMap() const;
};

// One row of the Variables tab; each concerns the one variable of its name.
struct VariableRow {
    std::string name;
    std::string displayName;  // "" when the name is no style variable
    bool canApply = false;    // a style variable of that name, and an element selected
};
std::vector<VariableRow> variableRows(const LayoutDesignerState& state);

// "" when done, else why not (the dialog stays open).
std::string addVariable(LayoutDesignerState& state, const VariableDialogValues& values);
std::string saveVariable(LayoutDesignerState& state, const std::string& oldName, const VariableDialogValues& values);
void deleteVariable(LayoutDesignerState& state, const std::string& name);
// Applies the group of the style variable of that name to the selected element, linking it.
bool applyVariable(LayoutDesignerState& state, const std::string& name);

}  // namespace neska
