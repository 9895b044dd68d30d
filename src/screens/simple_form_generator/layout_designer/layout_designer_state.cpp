/*
 * Holds the editable tree of a layout together with its variables, the selection, the dragged
 * element and an undo history. Elements are addressed by paths such as root[2][0], which follow
 * the same child lists in the shared tree and in its JSON form. Edits change the tree in place,
 * and a JSON snapshot of the result goes into the history; undo and redo build a new tree from a
 * snapshot, so the selection has to be found again by content. setUp comes first, because it loads
 * the tree and variables that the other methods work on.
 */
#include "screens/simple_form_generator/layout_designer/layout_designer_state.h"

#include <algorithm>
#include <charconv>
#include <exception>
#include <filesystem>
#include <system_error>

#include "base/services/file_tools.h"
#include "base/services/log_service.h"
#include "base/services/session_service.h"
#include "base/tools/dyn_value.h"
#include "base/tools/string_tools.h"
#include "logic/services/settings/settings.h"
#include "logic/services/use.h"


namespace neska {

// Shift turns the undo key into redo. When the history has nothing to offer in that direction the
// answer is none, so a caller can act on any other value directly.
DesignerKeyAction designerKeyAction(int key, bool control, bool shift, bool canUndo, bool canRedo) {
    constexpr int kKeyZ = 122;
    if (key != kKeyZ || !control) return DesignerKeyAction::none;
    if (shift) return canRedo ? DesignerKeyAction::redo : DesignerKeyAction::none;
    return canUndo ? DesignerKeyAction::undo : DesignerKeyAction::none;
}

namespace {

// The list a path index selects in: children, else a grid's rows, else a row's cells.
ListRef pathList(const LayoutMap& m) {
    // Presence decides, not size: an empty children list still wins over rows and columns.
    if (ListRef l = m.list("children")) return l;
    if (m.text("type") == "datagrid") {
        if (ListRef r = m.list("rows")) return r;
    }
    return m.list("columns");
}

// Must choose the same list as pathList does, or one path would name different elements in the
// tree and in its JSON. Returns null for a leaf and for anything that is not an object.
const Json* jsonPathList(const Json& m) {
    if (!m.is_object()) return nullptr;
    auto it = m.find("children");
    if (it != m.end() && it->is_array()) return &*it;
    auto type = m.find("type");
    if (type != m.end() && *type == "datagrid") {
        auto rows = m.find("rows");
        if (rows != m.end() && rows->is_array()) return &*rows;
    }
    auto cells = m.find("columns");
    return cells != m.end() && cells->is_array() ? &*cells : nullptr;
}

// Turns root[2][0] into 2, 0 and plain root into an empty vector. Another prefix or a piece that
// is not a whole number gives nullopt. Negative numbers do parse, so callers check the range.
std::optional<std::vector<int>> pathIndexes(const std::string& path) {
    std::vector<int> out;
    size_t pos = path.find('[');
    // Without a bracket pos is npos and substr yields the whole path, which is how plain root gets
    // through.
    if (path.substr(0, pos) != "root") return std::nullopt;
    while (pos != std::string::npos) {
        const size_t next = path.find('[', pos + 1);
        std::string piece = path.substr(pos + 1, next == std::string::npos ? std::string::npos : next - pos - 1);
        piece.erase(std::remove(piece.begin(), piece.end(), ']'), piece.end());
        int v = 0;
        auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), v);
        // from_chars stops at the first foreign character, so only the comparison with the end
        // turns down a piece such as 2x.
        if (piece.empty() || ec != std::errc() || end != piece.data() + piece.size()) return std::nullopt;
        out.push_back(v);
        pos = next;
    }
    return out;
}

std::string withIndex(const std::string& path, int index) { return path + "[" + std::to_string(index) + "]"; }

// Searches depth first and compares addresses, not content, so two elements with equal fields keep
// distinct paths. A null list simply ends that branch.
bool findPath(const ListRef& list, const LayoutMap* target, const std::string& prefix, std::string& out) {
    if (!list) return false;
    for (size_t i = 0; i < list->items.size(); ++i) {
        const MapRef m = list->items[i].map();
        // Entries that are not maps are passed over but still count, so i stays the real position
        // in the list.
        if (!m) continue;
        const std::string here = withIndex(prefix, static_cast<int>(i));
        if (m.get() == target) {
            out = here;
            return true;
        }
        if (findPath(pathList(*m), target, here, out)) return true;
    }
    return false;
}

// An index outside the list lands on the nearest end: with three items, 7 inserts at 3 and -1 at
// 0. The list shares the element with the caller rather than copying it.
void insertClamped(LayoutList& list, const MapRef& element, int index) {
    const int at = std::clamp(index, 0, static_cast<int>(list.items.size()));
    list.items.insert(list.items.begin() + at, LayoutValue(element));
}

// Null and the number zero count as not set. A value of another kind, such as a string, counts as
// set whatever it says.
bool isNonZero(const Json& v) { return !v.is_null() && !(v.is_number() && v.get<double>() == 0); }

// Two levels of maps are copied, lists get new lists of the same items.
LayoutValue copyValue(const LayoutValue& v, int mapLevels) {
    if (const MapRef m = v.map()) {
        // Started with 2, a style map and a map inside it are new, while a map on the third level
        // is shared between copy and source.
        if (mapLevels <= 0) return v;
        auto copy = std::make_shared<LayoutMap>();
        for (const auto& [k, inner] : m->entries) copy->entries.emplace_back(k, copyValue(inner, mapLevels - 1));
        return copy;
    }
    if (const ListRef l = v.list()) {
        auto copy = std::make_shared<LayoutList>();
        copy->items = l->items;
        return copy;
    }
    return v;
}

// Parsed anew on each call, so every default cell owns its textStyle and padding, and styling one
// leaves the others alone.
MapRef defaultGridCell() {
    return layoutFromJson(Json::parse(R"({"type":"text","text":"","textStyle":{"font":"helvetica","size":10,
        "bold":false,"color":"#000000","textAlign":"left","verticalAlign":"top"},"padding":{"top":4}})")).map();
}

// A name that occurs twice ends up once in the object, with its later value.
Json variablesJson(const TemplateVariables& variables) {
    Json out = Json::object();
    for (const auto& [name, value] : variables) out[name] = value;
    return out;
}

// The element's own path wins over that of its child. The value is returned as dumped JSON, so
// strings come back in quotes and values of other types can be compared as well; the empty result
// means no path at all.
std::string imagePathOf(const LayoutMap& m) {
    if (m.has("path")) return m.scalar("path").dump();
    if (const MapRef child = m.map("child")) {
        if (child->has("path")) return child->scalar("path").dump();
    }
    return {};
}

bool hasImagePath(const LayoutMap& m) {
    if (m.has("path")) return true;
    const MapRef child = m.map("child");
    return child && child->has("path");
}

// Tests an element before its descendants, so the first match in document order wins. Children are
// searched before the rows of a grid.
MapRef findRecursively(const ListRef& elements, const std::function<bool(const LayoutMap&)>& test) {
    if (!elements) return nullptr;
    for (const auto& item : elements->items) {
        const MapRef e = item.map();
        if (!e) continue;
        if (test(*e)) return e;
        if (ListRef children = e->list("children")) {
            if (MapRef found = findRecursively(children, test)) return found;
        }
        // A grid keeps its content in rows and their columns, which the children branch above does
        // not reach. Rows and cells are offered to the test like any element.
        if (e->text("type") == "datagrid") {
            if (ListRef rows = e->list("rows")) {
                for (const auto& r : rows->items) {
                    const MapRef row = r.map();
                    if (!row) continue;
                    if (test(*row)) return row;
                    if (ListRef cells = row->list("columns")) {
                        for (const auto& c : cells->items) {
                            if (const MapRef cell = c.map(); cell && test(*cell)) return cell;
                        }
                    }
                }
            }
        }
    }
    return nullptr;
}

}  // namespace

// The inverse of jsonPathOf. The top level is a vector and not a Json array, so the first index is
// resolved apart from the loop. The result points into elements and is good only while that vector
// is left unchanged.
const Json* jsonAtPath(const std::vector<Json>& elements, const std::string& path) {
    const auto indexes = pathIndexes(path);
    // Plain root names the whole list and no single element, hence null.
    if (!indexes || indexes->empty()) return nullptr;
    const int first = (*indexes)[0];
    if (first < 0 || first >= static_cast<int>(elements.size())) return nullptr;
    const Json* at = &elements[first];
    for (size_t i = 1; i < indexes->size(); ++i) {
        const Json* list = jsonPathList(*at);
        const int idx = (*indexes)[i];
        // The list is null once the walk has reached a leaf, so a path that goes deeper than the
        // tree ends here.
        if (!list || idx < 0 || idx >= static_cast<int>(list->size())) return nullptr;
        at = &(*list)[idx];
    }
    return at;
}

namespace {

// Compares addresses, so target has to point into this very tree; an equal copy is not found.
bool findJsonPath(const Json& list, const Json* target, const std::string& prefix, std::string& out) {
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string here = withIndex(prefix, static_cast<int>(i));
        if (&list[i] == target) {
            out = here;
            return true;
        }
        if (const Json* inner = jsonPathList(list[i]); inner && findJsonPath(*inner, target, here, out)) return true;
    }
    return false;
}

}  // namespace

// For the second child of the first element this gives root[0][1]. An element that is not part of
// elements gives an empty string.
std::string jsonPathOf(const std::vector<Json>& elements, const Json* element) {
    std::string out;
    for (size_t i = 0; i < elements.size(); ++i) {
        const std::string here = withIndex("root", static_cast<int>(i));
        if (&elements[i] == element) return here;
        if (const Json* inner = jsonPathList(elements[i]); inner && findJsonPath(*inner, element, here, out)) return out;
    }
    return {};
}

namespace {

// The logo setting's path: its "path" when it holds a map, else its text; "" when unreadable.
std::string logoSettingPath() {
    try {
        const DynValue value = Settings::get("STANDARD_LAYOUT_LOGO_FILE_PATH");
        if (!value.isString()) return {};
        const std::string& text = value.asString();
        // With exceptions switched off, a plain file path that is no JSON yields a discarded value
        // instead of throwing, and the raw text is returned further down.
        const Json map = Json::parse(text, nullptr, false);
        if (map.is_object()) {
            auto it = map.find("path");
            // A map without a textual path means no logo; its raw JSON text is never taken for a
            // file name.
            return it != map.end() && it->is_string() ? it->get<std::string>() : std::string();
        }
        return text;
    } catch (const std::exception&) {
        // No setting: no logo.
        return {};
    }
}

// Whether file, with links and ".." resolved, lies inside dir.
bool isInside(const std::filesystem::path& file, const std::filesystem::path& dir) {
    std::error_code ec;
    // weakly_canonical also accepts paths whose last parts do not exist, so a missing file can
    // still be placed.
    const auto f = std::filesystem::weakly_canonical(file, ec);
    if (ec) return false;
    const auto d = std::filesystem::weakly_canonical(dir, ec);
    if (ec) return false;
    const auto inside = f.lexically_relative(d);
    // For the folder /a, the file /a/x.png gives x.png and passes, while /b/x.png gives ../b/x.png
    // and fails. The folder itself gives a single dot, and paths without a common root give an
    // empty result; both are refused.
    return !inside.empty() && inside != "." && *inside.begin() != "..";
}

}  // namespace

// The setting counts in the light version only. Elsewhere, or when the version cannot be
// determined, the path is empty, and setUp skips its logo step for an empty path.
std::string layoutDesignerLogoPath() {
    try {
        if (!Use::isLightVersion()) return {};
    } catch (const std::exception&) {
        return {};
    }
    return logoSettingPath();
}

CanvasPictureFolders canvasPictureFolders() {
    CanvasPictureFolders folders;
    folders.assets = Assets::assetsDir();
    const std::string dbName = SessionService::dbName();
    // Without a database name there are no per-database folders, and only the assets folder is
    // filled in.
    if (dbName.empty()) return folders;
    try {
        folders.attachments = FileTools::getDbDataAttachDir(dbName);
        folders.pictures = FileTools::getDbDataPicturesDir(dbName);
    } catch (const std::exception& e) {
        LogService::warning(std::string("No picture folders for the layout canvas: ") + e.what());
        // The first lookup may have succeeded before the second threw. Clearing both means the
        // caller gets the two folders together or neither.
        folders.attachments.clear();
        folders.pictures.clear();
        return folders;
    }
    const std::string logo = StringTools::trim(logoSettingPath());
    if (logo.empty()) return folders;
    const std::filesystem::path given = std::filesystem::u8path(logo);
    // A relative logo path is taken from the attachments folder.
    const std::filesystem::path file = given.is_absolute() ? given : folders.attachments / given;
    // An absolute path may lie in the attachments or in the documents folder. A relative one has
    // to stay inside the attachments, so ../x.png is refused, and logoFile and logoName then
    // remain unset.
    if (isInside(file, folders.attachments) || (given.is_absolute() && isInside(file, FileTools::getDocumentsDir()))) {
        folders.logoFile = file;
        // The name keeps the trimmed setting text, not the resolved file, so both forms are at
        // hand.
        folders.logoName = logo;
    }
    return folders;
}

// Loads the tree and variables from the template text and derives everything that depends on them.
// A parse error is kept in loadError while the setup goes on with what the parser returned.
void LayoutDesignerState::setUp(const std::string& initialTemplate, const std::string& logoPath) {
    TemplateParseResult parsed = InvoiceCanvasBuilder::parseInvoiceTemplateWithVariables(initialTemplate);
    loadError = std::move(parsed.error);
    invoiceData = layoutListFromJson(parsed.invoiceData);
    variables = std::move(parsed.variables);
    variableNames.clear();
    for (const auto& v : variables) variableNames.push_back(v.first);
    recomputeStyleVariables();
    // On the first setup isInitialized is still false here, so the starting entry goes into the
    // history without a call to onTemplateChanged.
    saveToHistory();
    isInitialized = true;
    if (logoPath.empty()) return;
    for (const auto& item : invoiceData->items) applyLogoPathIfNeeded(item.map(), logoPath);
}

// The change runs first, so the snapshot shows the state after it. Successive calls with the same
// non-empty mergeKey share one history entry and are undone in one step.
void LayoutDesignerState::updateState(const std::function<void()>& change, const std::string& mergeKey) {
    change();
    saveToHistory(mergeKey);
}

void LayoutDesignerState::saveToHistory(const std::string& mergeKey) {
    // One conversion of the tree serves the entry and the text the host is told.
    std::vector<Json> elements = elementsAsJson();
    std::string templateText;
    // Has to happen before the elements are moved into the entry below, which leaves them empty.
    if (isInitialized && onTemplateChanged)
        templateText = InvoiceCanvasBuilder::convertInvoiceDataToTemplateWithVariables(elements, variables);
    Json entry = Json::object();
    entry["invoiceData"] = Json::array();
    for (auto& e : elements) entry["invoiceData"].push_back(std::move(e));
    entry["variables"] = variablesJson(variables);
    // Invalid UTF-8 in a text is replaced instead of making dump throw, so an odd character cannot
    // stop an edit from being recorded.
    std::string text = entry.dump(-1, ' ', false, Json::error_handler_t::replace);
    const bool atEnd = historyIndex == static_cast<int>(history.size()) - 1;
    // Merging needs the same key twice running, no undone entries ahead, and an index above 0. The
    // last condition keeps the first entry from being overwritten, so there is still a state to go
    // back to.
    if (!mergeKey.empty() && mergeKey == lastMergeKey_ && atEnd && historyIndex > 0) {
        history.back() = std::move(text);
    } else {
        // A new edit after an undo discards the undone states: with five entries and index 2,
        // entries 3 and 4 go and the new one becomes 3.
        if (historyIndex < static_cast<int>(history.size()) - 1) history.resize(static_cast<size_t>(historyIndex + 1));
        history.push_back(std::move(text));
        ++historyIndex;
        if (history.size() > kMaxHistory) {
            history.erase(history.begin());
            // Dropping the oldest entry shifts the rest down by one, and the index has to follow
            // to keep naming the same state.
            --historyIndex;
        }
    }
    // An edit without a key stores the empty key, which ends a running merge.
    lastMergeKey_ = mergeKey;
    // Called last, when the history and its index already include this state.
    if (isInitialized && onTemplateChanged) onTemplateChanged(templateText);
}

std::vector<Json> LayoutDesignerState::elementsAsJson() const { return layoutListToJson(invoiceData); }

std::string LayoutDesignerState::getCurrentTemplateData() const {
    return InvoiceCanvasBuilder::convertInvoiceDataToTemplateWithVariables(elementsAsJson(), variables);
}

// Stays silent until setUp has finished, and when no listener is set.
void LayoutDesignerState::notifyTemplateDataChanged() {
    if (!isInitialized || !onTemplateChanged) return;
    onTemplateChanged(getCurrentTemplateData());
}

// styleVariables is derived data, so this has to run again whenever variables is replaced.
void LayoutDesignerState::recomputeStyleVariables() {
    styleVariables = InvoiceCanvasBuilder::extractStyleVariables(variables);
}

// Only the index moves; the entries stay in place so that redo can return to them until the next
// recorded edit cuts them off.
void LayoutDesignerState::undo() {
    if (!canUndo()) return;
    --historyIndex;
    loadFromHistory();
}

void LayoutDesignerState::redo() {
    if (!canRedo()) return;
    ++historyIndex;
    loadFromHistory();
}

// Makes the entry at historyIndex the current state. An index out of range or an entry that cannot
// be read leaves the tree, variables and selection as they are.
void LayoutDesignerState::loadFromHistory() {
    if (historyIndex < 0 || historyIndex >= static_cast<int>(history.size())) return;
    const Json entry = Json::parse(history[static_cast<size_t>(historyIndex)], nullptr, false);
    if (!entry.is_object()) return;
    std::vector<Json> elements;
    if (auto it = entry.find("invoiceData"); it != entry.end() && it->is_array()) {
        for (const auto& e : *it) elements.push_back(e);
    }
    ListRef restored = layoutListFromJson(elements);
    // The restored tree consists of new maps, so the selected one is not in it. The first element
    // of like type and content takes its place; without one nothing stays selected.
    MapRef counterpart = selectedElement ? findEquivalentElement(*selectedElement, restored) : nullptr;
    invoiceData = std::move(restored);
    selectedElement = std::move(counterpart);
    variables.clear();
    if (auto it = entry.find("variables"); it != entry.end() && it->is_object()) {
        for (auto v = it->begin(); v != it->end(); ++v) variables.emplace_back(v.key(), v.value());
    }
    // The names shown follow the restored variables.
    variableNames.clear();
    for (const auto& v : variables) variableNames.push_back(v.first);
    recomputeStyleVariables();
    ++treeVersion;
    // The next edit with the same key must start an entry of its own instead of overwriting the
    // state just restored.
    lastMergeKey_.clear();
    // The host stores what is shown: saving after an undo keeps the undone state.
    notifyTemplateDataChanged();
}

// Judges likeness by type plus one telling feature: the wording of a text, the path of an image,
// the number of rows of a grid. Of several candidates the first in document order is taken.
MapRef LayoutDesignerState::findEquivalentElement(const LayoutMap& old, const ListRef& elements) {
    const Json type = old.scalar("type");
    const bool hasType = old.has("type");
    const bool hasText = old.has("text");
    const Json text = old.scalar("text");
    const bool hasPath = hasImagePath(old);
    const std::string path = imagePathOf(old);
    const ListRef oldRows = old.list("rows");
    return findRecursively(elements, [&](const LayoutMap& m) {
        // Whether a type is present is compared too, so a grid row, which has none, is matched
        // only with other untyped maps.
        if (m.has("type") != hasType || m.scalar("type") != type) return false;
        if (type == "text" && hasText) return m.has("text") && m.scalar("text") == text;
        if (type == "image" && hasPath) return hasImagePath(m) && imagePathOf(m) == path;
        if (type == "datagrid") {
            const ListRef rows = m.list("rows");
            return (rows ? rows->items.size() : 0) == (oldRows ? oldRows->items.size() : 0);
        }
        // Remaining kinds, and texts or images that had nothing to compare, match on type alone.
        return true;
    });
}

// Walks children, grid rows and cells, and sets the path on every image marked as logo. It changes
// the maps in place and takes no snapshot.
void LayoutDesignerState::applyLogoPathIfNeeded(const MapRef& element, const std::string& path) {
    if (!element) return;
    // Only the boolean true marks a logo. When the image wraps a child, the path belongs to that
    // child.
    if (element->text("type") == "image" && element->scalar("isLogo") == true) {
        if (const MapRef child = element->map("child")) child->set("path", Json(path));
        else element->set("path", Json(path));
    }
    if (const ListRef children = element->list("children")) {
        for (const auto& c : children->items) applyLogoPathIfNeeded(c.map(), path);
    }
    if (const ListRef rows = element->list("rows")) {
        for (const auto& r : rows->items) {
            const MapRef row = r.map();
            if (!row) continue;
            applyLogoPathIfNeeded(row, path);
            if (const ListRef cells = row->list("columns")) {
                for (const auto& c : cells->items) applyLogoPathIfNeeded(c.map(), path);
            }
        }
    }
}

// Goes one list deeper for each index, choosing it with pathList. Returns null for plain root, for
// an index out of range and for an entry that is no map, so callers treat root separately.
MapRef LayoutDesignerState::findElementByPath(const std::string& path) const {
    const auto indexes = pathIndexes(path);
    if (!indexes || indexes->empty()) return nullptr;
    ListRef list = invoiceData;
    MapRef at;
    for (const int idx : *indexes) {
        if (!list || idx < 0 || idx >= static_cast<int>(list->items.size())) return nullptr;
        at = list->items[static_cast<size_t>(idx)].map();
        if (!at) return nullptr;
        list = pathList(*at);
    }
    return at;
}

// Finds the element by identity, so it needs the map held in the current tree; one from before an
// undo gives an empty string.
std::string LayoutDesignerState::pathOf(const LayoutMap* element) const {
    std::string out;
    return findPath(invoiceData, element, "root", out) ? out : std::string();
}

// Works on the text alone: root[1][0] lies under root[1], but root[10] does not, since the closing
// bracket belongs to the compared prefix. A path is not its own descendant.
bool LayoutDesignerState::isDescendantOf(const std::string& path, const std::string& ancestorPath) {
    return path.size() > ancestorPath.size() + 1 && path.compare(0, ancestorPath.size(), ancestorPath) == 0 &&
           path[ancestorPath.size()] == '[';
}

// Rows of a grid carry no type and are recognised by their columns list, unlike layout elements of
// type row.
bool LayoutDesignerState::isDataGridRow(const LayoutMap& element) {
    return !element.has("type") && element.list("columns") != nullptr;
}

// Rows and columns accept anything, a grid accepts only rows of either kind, and all other types
// accept nothing.
bool LayoutDesignerState::canElementBeChildOf(const LayoutMap& child, const LayoutMap& parent) {
    const std::string type = parent.text("type");
    if (type == "row" || type == "column") return true;
    if (type == "datagrid") return child.text("type") == "row" || isDataGridRow(child);
    return false;
}

// Gives root[2] for root[2][0] and root for root[2]. Plain root is its own parent.
std::string LayoutDesignerState::parentPath(const std::string& path) {
    const size_t pos = path.rfind('[');
    return pos == std::string::npos ? path : path.substr(0, pos);
}

// Gives 0 for root[2][0]. A path without a bracket, or with something other than a whole number in
// the last one, gives nullopt.
std::optional<int> LayoutDesignerState::lastIndex(const std::string& path) {
    const size_t pos = path.rfind('[');
    if (pos == std::string::npos) return std::nullopt;
    std::string piece = path.substr(pos + 1);
    piece.erase(std::remove(piece.begin(), piece.end(), ']'), piece.end());
    int v = 0;
    auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), v);
    if (piece.empty() || ec != std::errc() || end != piece.data() + piece.size()) return std::nullopt;
    return v;
}

bool LayoutDesignerState::canDropOn(const std::string& targetPath, const LayoutMap& target) const {
    if (!draggedPath || !draggedElement) return false;
    // An element dropped on itself or into its own subtree would lose its target as soon as it is
    // taken out of the tree.
    if (targetPath == *draggedPath || isDescendantOf(targetPath, *draggedPath)) return false;
    const std::string type = target.text("type");
    if (type == "row" || type == "column") return true;
    if (type == "datagrid") return draggedElement->text("type") == "row" || isDataGridRow(*draggedElement);
    const std::string parent = parentPath(targetPath);
    // Siblings may be reordered whatever types their parent accepts. Otherwise the drop puts the
    // element beside the target, so the target's parent has to accept it.
    if (parent == parentPath(*draggedPath)) return true;
    const MapRef p = findElementByPath(parent);
    return p && canElementBeChildOf(*draggedElement, *p);
}

bool LayoutDesignerState::canDropBetween(const std::string& parent) const {
    if (!draggedPath || !draggedElement) return false;
    if (parent == *draggedPath || isDescendantOf(parent, *draggedPath)) return false;
    // Checked before the lookup, because root names the top-level list and findElementByPath
    // returns null for it.
    if (parent == "root") return true;
    const MapRef p = findElementByPath(parent);
    return p && canElementBeChildOf(*draggedElement, *p);
}

// Only a row as target makes demands: a text or image placed in it needs a width or a height.
// Other targets, unknown paths and other element types pass.
bool LayoutDesignerState::validateElementDimensions(const LayoutMap& element, const std::string& targetPath) const {
    const MapRef target = findElementByPath(targetPath);
    if (!target || target->text("type") != "row") return true;
    const std::string type = element.text("type");
    if (type == "text") return isNonZero(element.scalar("width")) || isNonZero(element.scalar("height"));
    if (type == "image") {
        if (isNonZero(element.scalar("width")) || isNonZero(element.scalar("height"))) return true;
        // An image may carry its size on its child, so one with width 0 and a child of height 40
        // is accepted.
        const MapRef child = element.map("child");
        return child && (isNonZero(child->scalar("width")) || isNonZero(child->scalar("height")));
    }
    return true;
}

// Uses pathList, so index counts in the same list that paths through this parent count in. Fails
// when the parent has no such list.
bool LayoutDesignerState::insertIntoParent(LayoutMap& parent, const MapRef& element, int index) {
    const ListRef list = pathList(parent);
    if (!list) return false;
    insertClamped(*list, element, index);
    return true;
}

bool LayoutDesignerState::insertElementAtIndex(const MapRef& element, const std::string& parent, int index) {
    if (parent == "root") {
        insertClamped(*invoiceData, element, index);
        return true;
    }
    const MapRef p = findElementByPath(parent);
    return p && insertIntoParent(*p, element, index);
}

// Appends to a target that is a container, and otherwise places the element right behind the
// target in the same list.
bool LayoutDesignerState::addElementToPath(const MapRef& element, const std::string& targetPath) {
    if (const MapRef target = findElementByPath(targetPath)) {
        const std::string type = target->text("type");
        const char* key = type == "row" || type == "column" ? "children" : type == "datagrid" ? "rows" : nullptr;
        if (key) {
            ListRef list = target->list(key);
            // A container that has never held anything may lack its list, so one is created and
            // attached before the element is added.
            if (!list) {
                list = std::make_shared<LayoutList>();
                target->set(key, list);
            }
            list->items.emplace_back(element);
            return true;
        }
    }
    // For a leaf at root[1][0] the element goes into the list of root[1] at index 1.
    const auto i = lastIndex(targetPath);
    if (!i) return false;
    const std::string parent = parentPath(targetPath);
    if (parent == "root") {
        insertClamped(*invoiceData, element, *i + 1);
        return true;
    }
    const MapRef p = findElementByPath(parent);
    return p && insertIntoParent(*p, element, *i + 1);
}

// Removes only when the entry at the path is the very element passed in. A stale path therefore
// returns false and leaves the tree untouched.
bool LayoutDesignerState::removeElementFromPath(const LayoutMap* element, const std::string& path) {
    // A path without an index says nothing about the position, so the top level is searched for
    // the element instead.
    if (path.find('[') == std::string::npos) {
        const int at = invoiceData->indexOf(element);
        if (at < 0) return false;
        invoiceData->items.erase(invoiceData->items.begin() + at);
        return true;
    }
    const auto i = lastIndex(path);
    if (!i) return false;
    const std::string parent = parentPath(path);
    if (parent == "root") {
        if (*i < 0 || *i >= static_cast<int>(invoiceData->items.size()) ||
            invoiceData->items[static_cast<size_t>(*i)].map().get() != element)
            return false;
        invoiceData->items.erase(invoiceData->items.begin() + *i);
        return true;
    }
    const MapRef p = findElementByPath(parent);
    return p && removeFromParent(*p, element, *i);
}

bool LayoutDesignerState::removeFromParent(LayoutMap& parent, const LayoutMap* element, int index) {
    // An element may hold several of these lists, so each is tried until one has this element at
    // this index.
    std::vector<ListRef> lists = {parent.list("children")};
    if (parent.text("type") == "datagrid") lists.push_back(parent.list("rows"));
    lists.push_back(parent.list("columns"));
    for (const auto& list : lists) {
        if (!list || index < 0 || index >= static_cast<int>(list->items.size())) continue;
        if (list->items[static_cast<size_t>(index)].map().get() != element) continue;
        list->items.erase(list->items.begin() + index);
        return true;
    }
    return false;
}

namespace {

// Lowers the index that follows parent in path when it stands after the removed entry k.
std::string correctedPath(const std::string& path, const std::string& parent, int k) {
    // After the removal of root[1], root[3][0] becomes root[2][0], while root[0] and paths outside
    // this parent stay as they are.
    if (path.compare(0, parent.size() + 1, parent + "[") != 0) return path;
    const size_t start = parent.size() + 1;
    const size_t close = path.find(']', start);
    if (close == std::string::npos) return path;
    int v = 0;
    auto [end, ec] = std::from_chars(path.data() + start, path.data() + close, v);
    if (ec != std::errc() || end != path.data() + close || v <= k) return path;
    return path.substr(0, start) + std::to_string(v - 1) + path.substr(close);
}

}  // namespace

// Both paths describe the tree before the move. No snapshot is taken here, so recording the move
// is left to the caller.
bool LayoutDesignerState::moveElement(const MapRef& element, const std::string& fromPath, const std::string& toPath) {
    const std::string from = parentPath(fromPath);
    const auto k = lastIndex(fromPath);
    // The old list is fetched before the removal, so that a failed insertion can put the element
    // back.
    const ListRef oldList = from == "root" ? invoiceData : [&] {
        const MapRef p = findElementByPath(from);
        return p ? pathList(*p) : ListRef();
    }();
    if (!k || !removeElementFromPath(element.get(), fromPath)) return false;
    // Taking the element out may have shifted the target, so its path is adjusted first.
    if (addElementToPath(element, correctedPath(toPath, from, *k))) return true;
    // Back to its old index, so that a refused move does not lose the element.
    if (oldList) insertClamped(*oldList, element, *k);
    return false;
}

// Like moveElement, but with an explicit position that counts in the target list as it was before
// the removal.
bool LayoutDesignerState::moveElementToIndex(const MapRef& element, const std::string& fromPath,
                                             const std::string& parent, int index) {
    const std::string from = parentPath(fromPath);
    const auto k = lastIndex(fromPath);
    const ListRef oldList = from == "root" ? invoiceData : [&] {
        const MapRef p = findElementByPath(from);
        return p ? pathList(*p) : ListRef();
    }();
    if (!k || !removeElementFromPath(element.get(), fromPath)) return false;
    // In A B C D, moving B to index 3 means in front of D. Once B is out, D stands at 2, so the
    // insertion has to use 2.
    const int at = parent == from && index > *k ? index - 1 : index;
    // The parent may have moved as well: taking out root[0] turns the target root[2] into root[1].
    if (insertElementAtIndex(element, correctedPath(parent, from, *k), at)) return true;
    if (oldList) insertClamped(*oldList, element, *k);
    return false;
}

// Searches the whole tree for the element by identity, with no path needed. Each removal returns
// at once, so no loop goes on over a list that was just shortened.
bool LayoutDesignerState::removeElementFromData(LayoutList& list, const LayoutMap* element) {
    if (const int at = list.indexOf(element); at >= 0) {
        list.items.erase(list.items.begin() + at);
        return true;
    }
    for (const auto& item : list.items) {
        const MapRef e = item.map();
        if (!e) continue;
        if (e->text("type") == "datagrid") {
            if (const ListRef rows = e->list("rows")) {
                // A selected grid row goes with its height.
                if (const int r = rows->indexOf(element); r >= 0) {
                    rows->items.erase(rows->items.begin() + r);
                    if (const ListRef heights = e->list("rowHeights"); heights && r < static_cast<int>(heights->items.size()))
                        heights->items.erase(heights->items.begin() + r);
                    return true;
                }
                for (const auto& rv : rows->items) {
                    const MapRef row = rv.map();
                    const ListRef cells = row ? row->list("columns") : nullptr;
                    if (!cells) continue;
                    // Removing a cell removes its entire column: the same index goes from the
                    // widths and from the other rows, which keeps the grid's columns aligned.
                    const int c = cells->indexOf(element);
                    if (c >= 0) {
                        cells->items.erase(cells->items.begin() + c);
                        if (const ListRef widths = e->list("columnWidths"); widths && c < static_cast<int>(widths->items.size()))
                            widths->items.erase(widths->items.begin() + c);
                        for (const auto& other : rows->items) {
                            const MapRef o = other.map();
                            // The row that held the cell is skipped, since erasing there again
                            // would take the next column too. Rows too short to have this column
                            // are left alone.
                            const ListRef oc = o && o != row ? o->list("columns") : nullptr;
                            if (oc && c < static_cast<int>(oc->items.size())) oc->items.erase(oc->items.begin() + c);
                        }
                        return true;
                    }
                    // The element may also sit deeper, among the children of a cell.
                    for (const auto& cv : cells->items) {
                        const MapRef cell = cv.map();
                        const ListRef children = cell ? cell->list("children") : nullptr;
                        if (children && removeElementFromData(*children, element)) return true;
                    }
                }
            }
        }
        if (const ListRef children = e->list("children")) {
            if (removeElementFromData(*children, element)) return true;
        }
    }
    return false;
}

void LayoutDesignerState::deleteSelectedElement() {
    if (!selectedElement) return;
    // One snapshot is taken before the removal and one after it, so undo returns to the tree
    // exactly as it stood before the deletion, even if its last change had not been recorded.
    saveToHistory();
    if (!removeElementFromData(*invoiceData, selectedElement.get())) return;
    selectedElement = nullptr;
    ++treeVersion;
    saveToHistory();
}

// Works on top-level elements only; a nested selection is not found in this list and stays where
// it is. A step beyond either end does nothing.
void LayoutDesignerState::moveSelected(int delta) {
    const int at = invoiceData->indexOf(selectedElement.get());
    if (at < 0) return;
    const int to = at + delta;
    if (to < 0 || to >= static_cast<int>(invoiceData->items.size())) return;
    LayoutValue moved = invoiceData->items[static_cast<size_t>(at)];
    invoiceData->items.erase(invoiceData->items.begin() + at);
    // The target index fits the shortened list: in A B C, moving B by 1 leaves A C and inserts at
    // 2, giving A C B.
    invoiceData->items.insert(invoiceData->items.begin() + to, std::move(moved));
    ++treeVersion;
    // Recorded like any edit, so that undo and redo keep it.
    saveToHistory();
}

void LayoutDesignerState::moveSelectedElementUp() { moveSelected(-1); }
void LayoutDesignerState::moveSelectedElementDown() { moveSelected(1); }

// Gives the new cell its own style maps, so that restyling it does not restyle the source.
MapRef LayoutDesignerState::deepCopyColumn(const LayoutMap& cell) {
    auto copy = std::make_shared<LayoutMap>();
    for (const auto& [k, v] : cell.entries) copy->entries.emplace_back(k, copyValue(v, 2));
    return copy;
}

MapRef LayoutDesignerState::deepCopyRow(const LayoutMap& row) {
    auto copy = std::make_shared<LayoutMap>();
    for (const auto& [k, v] : row.entries) {
        // copyValue would make a new list holding the same cell maps, so the cells are copied one
        // by one here.
        if (k == "columns" && v.list()) {
            auto cells = std::make_shared<LayoutList>();
            for (const auto& c : v.list()->items) {
                if (const MapRef cell = c.map()) cells->items.emplace_back(deepCopyColumn(*cell));
                else cells->items.push_back(c);
            }
            copy->entries.emplace_back(k, cells);
        } else {
            copy->entries.emplace_back(k, copyValue(v, 2));
        }
    }
    return copy;
}

// Adjusts a single row; the grid's columnWidths and its other rows are not touched. count must be
// zero or more.
void LayoutDesignerState::setRowColumnCount(LayoutMap& row, int count) {
    ListRef cells = row.list("columns");
    cells = cells ? cells : std::make_shared<LayoutList>();
    const int n = static_cast<int>(cells->items.size());
    if (n < count) {
        // New cells take the look of the last one. A row without cells, or whose last entry is no
        // map, gets default cells.
        const MapRef last = n > 0 ? cells->items.back().map() : nullptr;
        const MapRef templ = last ? deepCopyColumn(*last) : nullptr;
        for (int i = n; i < count; ++i) {
            // Each new cell is a separate copy, so the added cells share no style maps among
            // themselves.
            MapRef cell = templ ? deepCopyColumn(*templ) : defaultGridCell();
            // The look is inherited but the wording is not. A null or missing text is left as it
            // is.
            if (templ && cell->has("text") && !cell->find("text")->isNull()) cell->set("text", Json(""));
            cells->items.emplace_back(cell);
        }
    } else if (count < n) {
        // The shorter list is a new one, so anything still holding the old list sees it unchanged.
        auto cut = std::make_shared<LayoutList>();
        cut->items.assign(cells->items.begin(), cells->items.begin() + count);
        cells = cut;
    }
    row.set("columns", cells);
}

// count covers data rows only and must be zero or more. With one header, two data rows and a count
// of 4, two rows are added and the grid ends up with five.
void LayoutDesignerState::setDataRowCount(LayoutMap& grid, int count) {
    std::vector<LayoutValue> headers, data;
    if (const ListRef rows = grid.list("rows")) {
        for (const auto& r : rows->items) {
            const MapRef row = r.map();
            if (!row) continue;
            (row->scalar("header") == true ? headers : data).push_back(r);
        }
    }
    const int n = static_cast<int>(data.size());
    if (n < count) {
        const ListRef widths = grid.list("columnWidths");
        // Without columnWidths a new row gets two cells; otherwise it gets one for each width.
        // This matters only when there is no data row to copy.
        const size_t cellCount = grid.has("columnWidths") ? (widths ? widths->items.size() : 0) : 2;
        const MapRef first = n > 0 ? data.front().map() : nullptr;
        // Added rows join the group of the first data row, or item when it names none.
        const Json group = first && !first->scalar("rowGroup").is_null() ? first->scalar("rowGroup") : Json("item");
        MapRef templ;
        if (first) {
            templ = deepCopyRow(*first);
            templ->erase("rowGroup");
        }
        for (int i = n; i < count; ++i) {
            MapRef row;
            if (templ) {
                row = deepCopyRow(*templ);
                row->set("rowGroup", group);
                const LayoutValue* d = row->find("data");
                // A copied row keeps plain, null or absent data. Any other value is set to R, the
                // same value that rows built from scratch receive.
                if (d && !d->isNull() && d->scalar() != "plain") row->set("data", Json("R"));
            } else {
                row = std::make_shared<LayoutMap>();
                row->set("data", Json("R"));
                row->set("rowGroup", group);
                row->set("borders", layoutFromJson(Json::parse(R"({"bottom":{"color":"#cecece","width":1}})")));
                auto cells = std::make_shared<LayoutList>();
                for (size_t c = 0; c < cellCount; ++c) cells->items.emplace_back(defaultGridCell());
                row->set("columns", cells);
            }
            data.emplace_back(row);
        }
    } else if (count < n) {
        // Surplus rows are dropped from the end, so the first data row, which serves as the
        // pattern for later growth, is the last to go.
        data.resize(static_cast<size_t>(count));
    }
    auto rows = std::make_shared<LayoutList>();
    // Headers always come first in the rebuilt list, even if they stood between data rows before.
    rows->items = headers;
    rows->items.insert(rows->items.end(), data.begin(), data.end());
    const size_t total = rows->items.size();
    grid.set("rows", rows);
    const ListRef oldHeights = grid.list("rowHeights");
    auto heights = std::make_shared<LayoutList>();
    if (oldHeights) heights->items = oldHeights->items;
    if (heights->items.size() < total) {
        // Missing heights repeat the first one, or 20 when there are none: heights of 30 and 18
        // for four rows become 30, 18, 30, 30.
        const LayoutValue fill = heights->items.empty() ? LayoutValue(Json(20)) : heights->items.front();
        heights->items.resize(total, fill);
        grid.set("rowHeights", heights);
    } else if (heights->items.size() > total) {
        // Heights are cut from the end, as the data rows are, so there is one height for each row
        // again.
        heights->items.resize(total);
        grid.set("rowHeights", heights);
    }
}

}  // namespace neska
