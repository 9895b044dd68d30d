/*
 * Holds the logic behind the layout designer's side panels and works on a shared
 * LayoutDesignerState. The element tree is flattened into hierarchy rows whose text paths, such as
 * root[0][2], double as keys for expansion and as drop targets. Drags, palette insertions and
 * variable edits change that state, and the first two raise treeVersion once the tree has changed.
 * In the palette an element is chosen first and added afterwards, with the draft kept as the
 * selection in between. Style variables are copied into elements, which keep the variable's name
 * as a link so that a later save can find and restyle them.
 */
#include "screens/simple_form_generator/layout_designer/layout_designer_panels.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <nlohmann/json.hpp>
#include <system_error>
#include <utility>

#include "base/tools/string_tools.h"

namespace neska {

LayoutIcon iconForType(const std::string& type) {
    if (type == "row") return LayoutIcon::row;
    if (type == "column") return LayoutIcon::column;
    if (type == "text") return LayoutIcon::text;
    if (type == "image") return LayoutIcon::image;
    if (type == "emptySpace") return LayoutIcon::emptySpace;
    if (type == "datagrid") return LayoutIcon::datagrid;
    return LayoutIcon::gear;
}

std::string layoutIconName(LayoutIcon icon) {
    switch (icon) {
        case LayoutIcon::row: return "view_column";
        case LayoutIcon::column: return "view_agenda";
        case LayoutIcon::text: return "text_fields";
        case LayoutIcon::image: return "image";
        case LayoutIcon::emptySpace: return "space_bar";
        case LayoutIcon::datagrid: return "table_chart";
        case LayoutIcon::tableRows: return "table_rows";
        // The gear shares the name returned after the switch, which also covers a value outside
        // the enum.
        case LayoutIcon::gear: break;
    }
    return "settings";
}

namespace {

size_t listSize(const LayoutMap& m, const std::string& key) {
    const ListRef l = m.list(key);
    return l ? l->items.size() : 0;
}

// A scalar as the label shows it: a text as it stands, anything else as JSON.
std::string scalarText(const Json& v) {
    if (v.is_null()) return "";
    return v.is_string() ? v.get<std::string>() : v.dump();
}

}  // namespace

// Grid rows are recognised before the type is looked at, so they get their own wording. A text or
// image with nothing to show falls through to the last line and is labelled with its bare type,
// and an element without a type is called "element".
std::string labelForNode(const LayoutMap& element) {
    const std::string type = element.text("type");
    if (LayoutDesignerState::isDataGridRow(element)) {
        std::string label = "row (" + std::to_string(listSize(element, "columns")) + ") - ";
        // The comparison holds only for a JSON true; a text "true" or the number 1 leaves the row
        // labelled by its data.
        if (element.scalar("header") == true) return label + "header";
        const std::string data = scalarText(element.scalar("data"));
        return label + (data.empty() ? std::string("row") : "data: " + data);
    }
    if (type == "text") {
        const std::string text = element.text("text");
        if (!text.empty()) {
            // The mark comes on top of the 20 kept characters: a text of length 25 shows its first
            // 20 and then "…", while one of exactly 20 is shown whole.
            return "text: " + (StringTools::length(text) > 20 ? StringTools::left(text, 20) + "…" : text);
        }
    }
    if (type == "image") {
        if (const MapRef child = element.map("child")) {
            const std::string path = child->text("path");
            if (!path.empty()) {
                const size_t slash = path.rfind('/');
                // Only the part after the last slash is shown: "a/b/logo.png" gives "image:
                // logo.png".
                return "image: " + (slash == std::string::npos ? path : path.substr(slash + 1));
            }
        }
    }
    if (type == "datagrid") {
        return "datagrid (" + std::to_string(listSize(element, "rows")) + " x " +
               std::to_string(listSize(element, "columnWidths")) + ")";
    }
    if (type == "row" || type == "column") return type + " (" + std::to_string(listSize(element, "children")) + ")";
    if (type == "emptySpace") {
        const std::string h = element.has("height") ? scalarText(element.scalar("height")) : std::string();
        return h.empty() ? type : type + " (h: " + h + ")";
    }
    return type.empty() ? std::string("element") : type;
}

// Pairs each child map with its index in the stored list. Entries that are not maps are left out
// but still count, so with maps at 0 and 2 the result carries 0 and 2, and paths built from these
// indexes keep pointing at the right entries.
std::vector<std::pair<int, MapRef>> hierarchyChildren(const LayoutMap& element) {
    std::vector<std::pair<int, MapRef>> out;
    auto addAll = [&out](const ListRef& list) {
        if (!list) return;
        for (size_t i = 0; i < list->items.size(); ++i) {
            if (MapRef m = list->items[i].map()) out.emplace_back(static_cast<int>(i), std::move(m));
        }
    };
    addAll(element.list("children"));
    if (element.text("type") == "datagrid") addAll(element.list("rows"));
    else if (LayoutDesignerState::isDataGridRow(element)) addAll(element.list("columns"));
    return out;
}

namespace {

std::string panelPathAt(const std::string& path, int index) { return path + "[" + std::to_string(index) + "]"; }

// A gap's path is that of the list's owner, not of a neighbouring node, and its index is the place
// where a dropped element would go. The key joins both, as in "root[1]_insert_2", so gaps of
// different lists or places differ.
void addGap(std::vector<HierarchyRow>& rows, const std::string& parent, int index, int depth) {
    HierarchyRow gap;
    gap.kind = HierarchyRow::Kind::gap;
    gap.depth = depth;
    gap.path = parent;
    gap.index = index;
    gap.gapKey = parent + "_insert_" + std::to_string(index);
    rows.push_back(std::move(gap));
}

// Emits the rows depth first, with a gap before the first node and one after each node's subtree.
// Two entries at 0 and 1 give gap 0, node 0, gap 1, node 1, gap 2. Children of a collapsed node
// are not emitted at all, so the result holds only what is visible.
void addList(std::vector<HierarchyRow>& rows, const std::vector<std::pair<int, MapRef>>& entries,
             const std::string& parent, int depth, const std::set<std::string>& expanded) {
    // An empty list still gets one gap, which gives an empty layout a place to drop on. Nested
    // lists do not reach this branch, since only a node with children can be open.
    if (entries.empty()) {
        addGap(rows, parent, 0, depth);
        return;
    }
    bool first = true;
    for (const auto& [i, element] : entries) {
        if (first) addGap(rows, parent, 0, depth);
        first = false;
        HierarchyRow node;
        node.depth = depth;
        node.path = panelPathAt(parent, i);
        node.element = element;
        node.label = labelForNode(*element);
        node.icon = LayoutDesignerState::isDataGridRow(*element) ? LayoutIcon::tableRows
                                                                 : iconForType(element->text("type"));
        const auto children = hierarchyChildren(*element);
        node.expandable = !children.empty();
        // A path left in the expanded set by a node that has since lost its children has no
        // effect.
        node.expanded = node.expandable && expanded.count(node.path) > 0;
        // Path and open state are copied out first because the node is moved into rows before the
        // recursion needs them.
        const std::string path = node.path;
        const bool open = node.expanded;
        rows.push_back(std::move(node));
        if (open) addList(rows, children, path, depth + 1, expanded);
        // The index follows the stored position, not the count of nodes emitted: after an entry at
        // 2 the gap says 3, even when the entry at 1 was skipped.
        addGap(rows, parent, i + 1, depth);
    }
}

}  // namespace

// Top-level nodes get paths of the form "root[i]" at depth 0. The expanded set must hold paths in
// exactly this form, and a null list is treated as an empty one.
std::vector<HierarchyRow> hierarchyRows(const ListRef& elements, const std::set<std::string>& expanded) {
    std::vector<HierarchyRow> rows;
    std::vector<std::pair<int, MapRef>> top;
    if (elements) {
        for (size_t i = 0; i < elements->items.size(); ++i) {
            if (MapRef m = elements->items[i].map()) top.emplace_back(static_cast<int>(i), std::move(m));
        }
    }
    addList(rows, top, "root", 0, expanded);
    return rows;
}

// Adds the proper ancestors of a path and leaves out the path itself. For "root[0][1][2]" it adds
// "root[0]" and "root[0][1]"; for "root[0]" it adds nothing, as a top-level node needs no opened
// parent.
void addAllIntermediatePaths(const std::string& path, std::set<std::string>& paths) {
    const size_t first = path.find(']');
    if (first == std::string::npos) return;
    std::string running = path.substr(0, first + 1);
    size_t pos = first + 1;
    while (pos < path.size()) {
        const size_t close = path.find(']', pos);
        if (close == std::string::npos) break;
        // The insertion comes before running is extended, so what goes in is the prefix that still
        // has a segment after it.
        paths.insert(running);
        running += path.substr(pos, close - pos + 1);
        pos = close + 1;
    }
}

namespace {

// Searches depth first for the element by pointer identity, so an equal copy elsewhere is not
// taken for it. Only the level that matches writes the paths; the outer levels just pass true up,
// which ends the search at the first match.
bool collectIn(const LayoutMap* element, const std::vector<std::pair<int, MapRef>>& entries, const std::string& parent,
               std::set<std::string>& paths) {
    for (const auto& [i, m] : entries) {
        const std::string here = panelPathAt(parent, i);
        if (m.get() == element || collectIn(element, hierarchyChildren(*m), here, paths)) {
            if (m.get() == element) addAllIntermediatePaths(here, paths);
            return true;
        }
    }
    return false;
}

}  // namespace

// Gives the paths that have to be in the expanded set for the element's row to appear in
// hierarchyRows. The result is empty for a null element or list, for an element not in the tree
// and for a top-level one.
std::set<std::string> collectAllParentPaths(const LayoutMap* element, const ListRef& elements) {
    std::set<std::string> paths;
    if (!element || !elements) return paths;
    std::vector<std::pair<int, MapRef>> top;
    for (size_t i = 0; i < elements->items.size(); ++i) {
        if (MapRef m = elements->items[i].map()) top.emplace_back(static_cast<int>(i), std::move(m));
    }
    collectIn(element, top, "root", paths);
    return paths;
}

bool HierarchyDrag::canStart(const LayoutDesignerState& state, bool imageEditingOnly) {
    return !imageEditingOnly && !state.draggedElement;
}

// The element and its path are set together and cleared together by end; the drop methods do
// nothing unless both are there. Starting a drag also selects the element.
void HierarchyDrag::start(LayoutDesignerState& state, const MapRef& element, const std::string& path) {
    state.selectedElement = element;
    state.draggedElement = element;
    state.draggedPath = path;
}

void HierarchyDrag::end(LayoutDesignerState& state) {
    state.draggedElement = nullptr;
    state.draggedPath.reset();
}

namespace {

// Shared end of both kinds of drop. The size check runs before the history is touched, so a
// refused drop adds no history entry. Every way out ends the drag. The caller must have made sure
// that draggedElement is set.
DropOutcome finishDrop(LayoutDesignerState& state, const std::string& sizePath, const std::function<bool()>& move) {
    // An own reference is kept because the element is still needed for the selection after the
    // move.
    const MapRef dragged = state.draggedElement;
    if (!state.validateElementDimensions(*dragged, sizePath)) {
        HierarchyDrag::end(state);
        return DropOutcome::refusedSize;
    }
    state.saveToHistory();
    // The state before the move has been saved above and the state after it is saved below, so
    // both are in the history for undo.
    const bool moved = move();
    if (moved) {
        ++state.treeVersion;
        state.selectedElement = dragged;
        state.saveToHistory();
    }
    HierarchyDrag::end(state);
    return moved ? DropOutcome::moved : DropOutcome::failed;
}

}  // namespace

// Drops the dragged element into the target itself, while dropBetween puts it at a given index of
// the parent's list. A target that cannot be found or does not accept the drop ends the drag
// without touching the tree or the history.
DropOutcome HierarchyDrag::dropOn(LayoutDesignerState& state, const std::string& targetPath) {
    if (!state.draggedElement || !state.draggedPath) return DropOutcome::nothing;
    const MapRef target = state.findElementByPath(targetPath);
    if (!target || !state.canDropOn(targetPath, *target)) {
        end(state);
        return DropOutcome::nothing;
    }
    const MapRef dragged = state.draggedElement;
    const std::string from = *state.draggedPath;
    return finishDrop(state, targetPath, [&] { return state.moveElement(dragged, from, targetPath); });
}

// The parent path and index are those a gap row carries. The index is handed on as it stands,
// counted while the dragged element is still in its old place.
DropOutcome HierarchyDrag::dropBetween(LayoutDesignerState& state, const std::string& parentPath, int index) {
    if (!state.draggedElement || !state.draggedPath) return DropOutcome::nothing;
    if (!state.canDropBetween(parentPath)) {
        end(state);
        return DropOutcome::nothing;
    }
    const MapRef dragged = state.draggedElement;
    const std::string from = *state.draggedPath;
    return finishDrop(state, parentPath,
                      [&] { return state.moveElementToIndex(dragged, from, parentPath, index); });
}

// Shares the width out between left panel, canvas and right panel; the canvas gets what the other
// two leave. With a window of 1000 and a form limit of 918, not full screen, the width is 900,
// left 198, right 162, canvas 540 and height 761.4.
DesignerSizes designerSizes(double windowWidth, bool fullScreen, double formMaxWidth, bool imageEditingOnly,
                            const LayoutMap* selected) {
    DesignerSizes s;
    s.width = fullScreen ? windowWidth - 2 : std::min(windowWidth, formMaxWidth) - 18;
    // A very narrow window would make the width negative, and all the other sizes are derived from
    // it.
    s.width = std::max(0.0, s.width);
    // While only images may be edited, the right panel shows just for a selected image. When it is
    // hidden its share goes to the canvas, so 540 in the example above becomes 702.
    s.rightShown = !imageEditingOnly || (selected && selected->text("type") == "image");
    s.right = s.rightShown ? (fullScreen ? 0.25 : 0.18) * s.width : 0;
    s.left = 0.22 * s.width;
    s.canvas = s.width - s.left - s.right;
    s.height = 1.41 * s.canvas;
    return s;
}

// DesignerPalette::chosen is an index into this list, so the order here decides which type a
// choice creates.
const std::vector<PaletteEntry>& elementTemplates() {
    static const std::vector<PaletteEntry> entries = {
        {"row", "Row", "Horizontal container for elements", LayoutIcon::row},
        {"column", "Column", "Vertical container for elements", LayoutIcon::column},
        {"text", "Text", "Text element with styling", LayoutIcon::text},
        {"image", "Image", "Image element", LayoutIcon::image},
        {"emptySpace", "Empty Space", "Vertical spacing", LayoutIcon::emptySpace},
        {"datagrid", "Data Grid", "Table with data", LayoutIcon::datagrid},
    };
    return entries;
}

// Builds the element as JSON and converts it at the end, so each call gives a fresh tree. An
// unknown type gets only its type and the white colour.
MapRef createElementFromTemplate(const std::string& type) {
    Json e = Json::object();
    e["type"] = type;
    if (type == "text") {
        e["text"] = "New Text";
        e["textStyle"] = Json::parse(R"({"size":14,"color":"#000000","textAlign":"left","verticalAlign":"top","bold":false})");
    } else if (type == "image") {
        e["child"] = Json::parse(
            R"({"path":"","url":"","width":100,"height":100,"horizontalAlign":"center","verticalAlign":"center"})");
    } else if (type == "row" || type == "column") {
        e["children"] = Json::array();
    } else if (type == "emptySpace") {
        e["height"] = 20;
    } else if (type == "datagrid") {
        e["rows"] = Json::array();
        e["columnWidths"] = Json::array({100, 100});
        e["rowHeights"] = Json::array({30});
        e["autoHeights"] = false;
    }
    e["color"] = "#FFFFFF";
    return layoutFromJson(e).map();
}

// Recurses through maps and lists together with deepCopyElement. A scalar is handed back as it is;
// only containers are rebuilt, since those are held by reference and an edit of one holder would
// show in the other.
LayoutValue deepCopyValue(const LayoutValue& value) {
    if (const MapRef m = value.map()) return deepCopyElement(*m);
    if (const ListRef l = value.list()) {
        auto copy = std::make_shared<LayoutList>();
        for (const auto& item : l->items) copy->items.push_back(deepCopyValue(item));
        return copy;
    }
    return value;
}

MapRef deepCopyElement(const LayoutMap& element) {
    auto copy = std::make_shared<LayoutMap>();
    for (const auto& [k, v] : element.entries) copy->entries.emplace_back(k, deepCopyValue(v));
    return copy;
}

namespace {

bool presentNotNull(const LayoutMap& m, const std::string& key) {
    const LayoutValue* v = m.find(key);
    return v && !v->isNull();
}

}  // namespace

// Starts from the template and takes over the look of the selected element, not its content: text,
// picture path, children and grid rows stay as the template has them. The selected element may be
// of another type; whatever it lacks keeps the template's default.
MapRef createElementFromTemplateWithProperties(const std::string& type, const LayoutMap* selected) {
    MapRef e = createElementFromTemplate(type);
    if (!selected) return e;
    for (const char* key : {"width", "height", "color", "borders", "padding"}) {
        // A null property counts as absent, so it cannot wipe out a default such as the height of
        // 20 of an empty space.
        if (presentNotNull(*selected, key)) e->set(key, deepCopyValue(*selected->find(key)));
    }
    if (type == "text") {
        if (const MapRef style = selected->map("textStyle")) e->set("textStyle", deepCopyElement(*style));
    } else if (type == "image") {
        if (const MapRef from = selected->map("child")) {
            const MapRef child = e->map("child");
            for (const char* key : {"width", "height", "horizontalAlign", "verticalAlign"}) {
                if (presentNotNull(*from, key)) child->set(key, deepCopyValue(*from->find(key)));
            }
        }
        if (presentNotNull(*selected, "isLogo")) e->set("isLogo", deepCopyValue(*selected->find("isLogo")));
    } else if (type == "datagrid") {
        for (const char* key : {"columnWidths", "rowHeights"}) {
            if (const ListRef list = selected->list(key)) {
                auto copy = std::make_shared<LayoutList>();
                for (const auto& item : list->items) {
                    const Json& v = item.scalar();
                    // Sizes are cut to whole numbers, and an entry that is not a number becomes 0
                    // instead of being dropped, which keeps the following entries at their column
                    // or row. So 72.9, "x", 50 becomes 72, 0, 50.
                    copy->items.emplace_back(Json(v.is_number() ? static_cast<long long>(v.get<double>()) : 0LL));
                }
                e->set(key, copy);
            }
        }
        if (selected->has("autoHeights")) e->set("autoHeights", *selected->find("autoHeights"));
        if (const MapRef style = selected->map("style")) e->set("style", deepCopyElement(*style));
    }
    return e;
}

void DesignerPalette::show(LayoutDesignerState&) {
    showing = true;
    chosen = -1;
}

// After a choice the selection is a draft that is not part of the layout, so closing the palette
// clears it.
void DesignerPalette::hide(LayoutDesignerState& state) {
    showing = false;
    chosen = -1;
    state.selectedElement = nullptr;
}

// Makes the draft for the chosen template and selects it without putting it into the layout; add
// does that. The properties come from the current selection, so a second choice inherits from the
// first draft, including changes made to it in the meantime. An index out of range leaves
// everything as it was.
void DesignerPalette::choose(LayoutDesignerState& state, int index) {
    if (index < 0 || index >= static_cast<int>(elementTemplates().size())) return;
    chosen = index;
    state.selectedElement =
        createElementFromTemplateWithProperties(elementTemplates()[static_cast<size_t>(index)].type,
                                                state.selectedElement.get());
}

// Inserts at the top of the layout, before all other elements. The draft is read from the
// selection, so edits made to it after choose are included; if the selection was cleared, a plain
// template is used. Needs a choice made beforehand and state.invoiceData to be set.
void DesignerPalette::add(LayoutDesignerState& state) {
    if (chosen < 0) return;
    state.saveToHistory();
    // A deep copy: the new element shares no style map or list with a selected layout element.
    const MapRef inserted =
        state.selectedElement
            ? deepCopyElement(*state.selectedElement)
            : createElementFromTemplateWithProperties(elementTemplates()[static_cast<size_t>(chosen)].type, nullptr);
    state.invoiceData->items.insert(state.invoiceData->items.begin(), LayoutValue(inserted));
    state.selectedElement = inserted;
    showing = false;
    chosen = -1;
    ++state.treeVersion;
    state.saveToHistory();
}

// The index is counted from 0 and shown from 1: index 2 in a history of 5 gives "3/5".
std::string historyBadge(const LayoutDesignerState& state) {
    if (state.history.empty()) return "";
    return std::to_string(state.historyIndex + 1) + "/" + std::to_string(state.history.size());
}

// ---- Style variables ----

std::optional<Json> parseVariableToMap(const Json& value) {
    // A variable may be stored as a map or as the inside of one, without its outer braces: the
    // text "color":"#FF0000" is wrapped and read as an object. A text that brings its own braces
    // would end up with two pairs and fails to parse. The last argument turns exceptions off, so
    // bad text gives a discarded value, which is no object, and ends in none.
    if (value.is_object()) return value;
    if (!value.is_string()) return std::nullopt;
    const Json read = Json::parse("{" + StringTools::trim(value.get<std::string>()) + "}", nullptr, false);
    if (read.is_object()) return read;
    return std::nullopt;
}

// Each key that is present replaces the element's whole value, without merging: a textStyle
// holding just a size drops the element's old font. Absent keys leave the element alone.
void applyVarMapToElement(LayoutMap& element, const Json& variableMap) {
    if (!variableMap.is_object()) return;
    for (const char* key : {"textStyle", "color", "padding", "borders"}) {
        auto it = variableMap.find(key);
        if (it != variableMap.end()) element.set(key, layoutFromJson(*it));
    }
}

namespace {

// Visits a parent before its descendants and reads the child lists after the visit, so it walks
// what the visitor has left in place.
void walkElements(const ListRef& list, const std::function<void(LayoutMap&)>& visit) {
    if (!list) return;
    for (const auto& item : list->items) {
        const MapRef e = item.map();
        if (!e) continue;
        visit(*e);
        walkElements(e->list("children"), visit);
        walkElements(e->list("columns"), visit);
        walkElements(e->list("rows"), visit);
    }
}

}  // namespace

// Relinks and restyles every element tied to the variable. Matching the new name as well as the
// old one means that elements already carrying the new name get the new values too.
void updateElementsUsingVariable(LayoutDesignerState& state, const std::string& oldName, const std::string& newName,
                                 const Json& variableMap) {
    walkElements(state.invoiceData, [&](LayoutMap& e) {
        const std::string linked = e.text("variable");
        if (linked != oldName && linked != newName) return;
        e.set("variable", Json(newName));
        applyVarMapToElement(e, variableMap);
    });
}

// Accepts RRGGBB and AARRGGBB, with an optional # or 0x; six digits are taken as opaque. "#1A2B3C"
// gives 0xFF1A2B3C, and "0x80FF0000" keeps its alpha of 80. Other lengths, such as "#FFF", give
// black.
uint32_t parseColorOrBlack(const std::optional<std::string>& text) {
    constexpr uint32_t kBlack = 0xFF000000;
    std::string t = StringTools::trim(text.value_or(""));
    if (t.empty()) return kBlack;
    if (t[0] == '#') t.erase(0, 1);
    if (t.size() >= 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) t.erase(0, 2);
    if (t.size() == 6) t = "FF" + t;
    if (t.size() != 8) return kBlack;
    uint32_t v = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v, 16);
    // from_chars stops at the first character that is no hex digit and still reports success, so
    // the end has to be checked: "12345G" would otherwise be taken as a shorter number.
    if (ec != std::errc() || end != t.data() + t.size()) return kBlack;
    return v;
}

std::string colorToHex6(uint32_t argb) {
    static const char* kDigits = "0123456789ABCDEF";
    std::string out = "#";
    // Starting at bit 20 leaves the alpha out: 0x80FF8000 becomes "#FF8000".
    for (int shift = 20; shift >= 0; shift -= 4) out += kDigits[(argb >> shift) & 0xF];
    return out;
}

std::string styleVariableDisplayName(const StyleVariable& variable) {
    switch (variable.type) {
        case StyleVariableType::textStyle: return variable.name + " (Text Style)";
        case StyleVariableType::color: return variable.name + " (Color)";
        case StyleVariableType::padding: return variable.name + " (Padding)";
        case StyleVariableType::borders: return variable.name + " (Borders)";
        case StyleVariableType::type: return variable.name + " (Type)";
    }
    return variable.name;
}

namespace {

std::string jsonText(const Json& v) {
    if (v.is_null()) return "";
    return v.is_string() ? v.get<std::string>() : v.dump();
}

// A whole number of the dialog; a real is cut, anything else keeps the fallback.
int wholeNumber(const Json& v, int fallback) {
    if (v.is_number_integer()) return static_cast<int>(v.get<long long>());
    if (v.is_number()) return static_cast<int>(v.get<double>());
    return fallback;
}

// Gives null for a missing key and also when the map is no object, so calls can be nested, as for
// borders, then top, then color, without checking each level.
Json varMember(const Json& map, const char* key) {
    if (!map.is_object()) return Json();
    auto it = map.find(key);
    return it == map.end() ? Json() : *it;
}

}  // namespace

// Fills the dialog from a stored variable. A value that cannot be read counts as an empty map,
// which leaves the switches off. The switches follow the presence of a key, and fields without a
// stored value keep their defaults or the fallbacks given here.
VariableDialogValues VariableDialogValues::forEdit(const std::string& name, const Json& value) {
    VariableDialogValues v;
    const Json map = parseVariableToMap(value).value_or(Json::object());
    const Json style = varMember(map, "textStyle");
    v.name = name;
    v.elementType = varMember(map, "type").is_null() ? "text" : jsonText(varMember(map, "type"));
    v.textStyleOn = map.contains("textStyle");
    v.colorOn = map.contains("color");
    v.paddingOn = map.contains("padding");
    v.bordersOn = map.contains("borders");
    if (map.contains("color")) v.color = jsonText(map["color"]);
    const Json padding = varMember(map, "padding");
    v.padLeft = wholeNumber(varMember(padding, "left"), 0);
    v.padRight = wholeNumber(varMember(padding, "right"), 0);
    v.padTop = wholeNumber(varMember(padding, "top"), 0);
    v.padBottom = wholeNumber(varMember(padding, "bottom"), 0);
    const Json borders = varMember(map, "borders");
    v.borderTop = jsonText(varMember(varMember(borders, "top"), "color"));
    v.borderRight = jsonText(varMember(varMember(borders, "right"), "color"));
    v.borderBottom = jsonText(varMember(varMember(borders, "bottom"), "color"));
    v.borderLeft = jsonText(varMember(varMember(borders, "left"), "color"));
    if (!varMember(style, "font").is_null()) v.font = jsonText(varMember(style, "font"));
    v.size = wholeNumber(varMember(style, "size"), 8);
    v.bold = varMember(style, "bold") == true;
    if (!varMember(style, "color").is_null()) v.textColor = jsonText(varMember(style, "color"));
    if (!varMember(style, "textAlign").is_null()) v.textAlign = jsonText(varMember(style, "textAlign"));
    if (!varMember(style, "verticalAlign").is_null()) v.verticalAlign = jsonText(varMember(style, "verticalAlign"));
    // Runs last because it may switch off the text style or padding that was switched on above,
    // when the element type does not offer them.
    v.setElementType(v.elementType);
    return v;
}

void VariableDialogValues::setElementType(const std::string& type) {
    elementType = type.empty() ? "text" : type;
    if (!textStyleShown()) textStyleOn = false;
    if (!paddingShown()) paddingOn = false;
}

// Builds the stored form from the switched-on parts only. A part that is off is left out
// altogether, so applyVarMapToElement will not touch that property on linked elements.
Json VariableDialogValues::variableMap() const {
    Json out = Json::object();
    if (textStyleOn && elementType == "text") {
        Json style = Json::object();
        style["font"] = font;
        style["size"] = size;
        style["bold"] = bold;
        style["color"] = textColor;
        style["textAlign"] = textAlign;
        style["verticalAlign"] = verticalAlign;
        out["textStyle"] = std::move(style);
    }
    if (colorOn) out["color"] = color;
    if (paddingOn && paddingShown()) {
        out["padding"] = Json{{"left", padLeft}, {"right", padRight}, {"top", padTop}, {"bottom", padBottom}};
    }
    if (bordersOn) {
        Json borders = Json::object();
        const std::pair<const char*, const std::string*> sides[] = {
            {"top", &borderTop}, {"right", &borderRight}, {"bottom", &borderBottom}, {"left", &borderLeft}};
        for (const auto& [side, colour] : sides) {
            // A side without a colour is left out. With all four empty, borders is still written
            // as an empty object, and applying it replaces the borders an element had.
            if (!colour->empty()) borders[side] = Json{{"color", *colour}};
        }
        out["borders"] = std::move(borders);
    }
    return out;
}

namespace {

const StyleVariable* styleVariableNamed(const LayoutDesignerState& state, const std::string& name) {
    for (const auto& v : state.styleVariables) {
        if (v.name == name) return &v;
    }
    return nullptr;
}

// Looks in both the values and the list of names, because a name may stand in just one of them and
// would still clash.
bool hasVariable(const LayoutDesignerState& state, const std::string& name) {
    for (const auto& [n, value] : state.variables) {
        if (n == name) return true;
    }
    return std::find(state.variableNames.begin(), state.variableNames.end(), name) != state.variableNames.end();
}

// styleVariables is derived from variables, so this has to follow every change to them. It
// replaces the whole list, which makes pointers obtained earlier from styleVariableNamed invalid.
void recompute(LayoutDesignerState& state) {
    state.styleVariables = InvoiceCanvasBuilder::extractStyleVariables(state.variables);
}

}  // namespace

// The stored names decide rows and order; the style variables' names stand in only when there are
// none. A name without a matching style variable still gets a row, but no display name and no
// permission to apply.
std::vector<VariableRow> variableRows(const LayoutDesignerState& state) {
    std::vector<std::string> names = state.variableNames;
    if (names.empty()) {
        for (const auto& v : state.styleVariables) names.push_back(v.name);
    }
    std::vector<VariableRow> rows;
    for (const auto& name : names) {
        VariableRow row;
        row.name = name;
        if (const StyleVariable* v = styleVariableNamed(state, name)) {
            row.displayName = styleVariableDisplayName(*v);
            row.canApply = state.selectedElement != nullptr;
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// Puts the new variable first in both the values and the names. The result is an error text for
// the user, or empty when there is nothing to report; a blank name adds nothing and reports
// nothing.
std::string addVariable(LayoutDesignerState& state, const VariableDialogValues& values) {
    const std::string name = StringTools::trim(values.name);
    if (name.empty()) return "";
    if (hasVariable(state, name)) return "A variable of that name exists already.";
    state.updateState([&] {
        TemplateVariables next;
        next.emplace_back(name, values.variableMap());
        for (auto& v : state.variables) next.push_back(std::move(v));
        state.variables = std::move(next);
        state.variableNames.insert(state.variableNames.begin(), name);
        recompute(state);
    });
    return "";
}

// Saving under the unchanged name overwrites the value in place. On a rename the old value is
// erased and the new one appended, while the name keeps its position in variableNames: renaming a
// to d in a, b, c gives values b, c, d but names d, b, c. Linked elements then receive the new
// name and values.
std::string saveVariable(LayoutDesignerState& state, const std::string& oldName, const VariableDialogValues& values) {
    const std::string name = StringTools::trim(values.name);
    if (name.empty()) return "The name is empty.";
    if (name != oldName && hasVariable(state, name)) return "A variable of that name exists already.";
    const Json map = values.variableMap();
    state.updateState([&] {
        if (name != oldName) {
            std::erase_if(state.variables, [&](const auto& v) { return v.first == oldName; });
            auto at = std::find(state.variableNames.begin(), state.variableNames.end(), oldName);
            if (at != state.variableNames.end()) *at = name;
        }
        auto it = std::find_if(state.variables.begin(), state.variables.end(),
                               [&](const auto& v) { return v.first == name; });
        if (it != state.variables.end()) it->second = map;
        else state.variables.emplace_back(name, map);
        updateElementsUsingVariable(state, oldName, name, map);
        recompute(state);
    });
    return "";
}

// Elements that used the variable are not visited: they keep the values copied into them and the
// name in their link.
void deleteVariable(LayoutDesignerState& state, const std::string& name) {
    state.updateState([&] {
        std::erase_if(state.variables, [&](const auto& v) { return v.first == name; });
        auto at = std::find(state.variableNames.begin(), state.variableNames.end(), name);
        if (at != state.variableNames.end()) state.variableNames.erase(at);
        recompute(state);
    });
}

bool applyVariable(LayoutDesignerState& state, const std::string& name) {
    const StyleVariable* found = styleVariableNamed(state, name);
    if (!found || !state.selectedElement) return false;
    // A copy is taken because found points into state.styleVariables, and the change below must
    // not depend on that list staying in place.
    const StyleVariable v = *found;
    LayoutMap& e = *state.selectedElement;
    state.updateState([&] {
        const Json& value = v.value.get();
        switch (v.type) {
            // For a text style the value is itself the style map, whereas the other kinds carry
            // theirs under the key of the same name, so it has to be taken out first.
            case StyleVariableType::textStyle: e.set("textStyle", layoutFromJson(value)); break;
            case StyleVariableType::color: e.set("color", layoutFromJson(varMember(value, "color"))); break;
            case StyleVariableType::padding: e.set("padding", layoutFromJson(varMember(value, "padding"))); break;
            case StyleVariableType::borders: e.set("borders", layoutFromJson(varMember(value, "borders"))); break;
            case StyleVariableType::type: e.set("type", layoutFromJson(varMember(value, "type"))); break;
        }
        // The link is what lets updateElementsUsingVariable find this element when the variable is
        // saved again.
        e.set("variable", Json(v.name));
    });
    return true;
}

}  // namespace neska
