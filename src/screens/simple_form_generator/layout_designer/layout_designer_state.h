#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "logic/layout/layout_template.h"
#include "screens/simple_form_generator/layout_designer/layout_canvas.h"
#include "screens/simple_form_generator/layout_designer/layout_tree.h"

namespace neska {

// What a key press does to the designer's history.
enum class DesignerKeyAction { none, undo, redo };

// Control+Z undoes, Control+Shift+Z redoes; key is the logical key (122 for Z).
DesignerKeyAction designerKeyAction(int key, bool control, bool shift, bool canUndo, bool canRedo);

// The element tree, variables, selection and undo history that every panel of the designer edits.
class LayoutDesignerState {
public:
    static constexpr size_t kMaxHistory = 50;

    ListRef invoiceData = std::make_shared<LayoutList>();
    TemplateVariables variables;
    std::vector<StyleVariable> styleVariables;
    std::vector<std::string> variableNames;
    MapRef selectedElement;
    MapRef draggedElement;
    std::optional<std::string> draggedPath;
    int treeVersion = 0;

    std::vector<std::string> history;
    int historyIndex = -1;
    bool isInitialized = false;
    // Why setUp started from an empty layout when its template could not be read, else "".
    std::string loadError;

    // Told the template text after each recorded change, and after an undo or redo.
    std::function<void(const std::string&)> onTemplateChanged;

    // Reads the template, records the first entry; logoPath (given only in local-only and
    // DBF-bridged folders) goes into the logo images without being recorded.
    void setUp(const std::string& initialTemplate, const std::string& logoPath = "");

    // Applies the change and records it. Consecutive changes with the same non-empty mergeKey
    // (typing into one field) replace the last entry instead of adding one.
    void updateState(const std::function<void()>& change, const std::string& mergeKey = "");
    void saveToHistory(const std::string& mergeKey = "");
    std::string getCurrentTemplateData() const;
    std::vector<Json> elementsAsJson() const;
    bool canUndo() const { return historyIndex > 0; }
    bool canRedo() const { return historyIndex < static_cast<int>(history.size()) - 1; }
    void undo();
    void redo();

    static MapRef findEquivalentElement(const LayoutMap& old, const ListRef& elements);
    static void applyLogoPathIfNeeded(const MapRef& element, const std::string& path);

    // Paths: "root", then "[i]" per level (children, else a grid's rows, else a row's cells).
    MapRef findElementByPath(const std::string& path) const;
    // The path of this very map, or "" when it is not in the tree.
    std::string pathOf(const LayoutMap* element) const;
    static bool isDescendantOf(const std::string& path, const std::string& ancestorPath);
    static bool isDataGridRow(const LayoutMap& element);
    static bool canElementBeChildOf(const LayoutMap& child, const LayoutMap& parent);
    static std::string parentPath(const std::string& path);
    static std::optional<int> lastIndex(const std::string& path);
    bool canDropOn(const std::string& targetPath, const LayoutMap& target) const;
    bool canDropBetween(const std::string& parentPath) const;
    bool validateElementDimensions(const LayoutMap& element, const std::string& targetPath) const;

    bool addElementToPath(const MapRef& element, const std::string& targetPath);
    static bool insertIntoParent(LayoutMap& parent, const MapRef& element, int index);
    bool insertElementAtIndex(const MapRef& element, const std::string& parentPath, int index);
    bool removeElementFromPath(const LayoutMap* element, const std::string& path);
    static bool removeFromParent(LayoutMap& parent, const LayoutMap* element, int index);
    bool moveElement(const MapRef& element, const std::string& fromPath, const std::string& toPath);
    bool moveElementToIndex(const MapRef& element, const std::string& fromPath, const std::string& parentPath,
                            int index);
    // Searches the list at any depth: cells (with their column), grid rows (with their height), elements.
    static bool removeElementFromData(LayoutList& list, const LayoutMap* element);
    void deleteSelectedElement();
    void moveSelectedElementUp();
    void moveSelectedElementDown();
    static void setRowColumnCount(LayoutMap& row, int count);
    static void setDataRowCount(LayoutMap& grid, int count);
    static MapRef deepCopyColumn(const LayoutMap& cell);
    static MapRef deepCopyRow(const LayoutMap& row);

private:
    std::string lastMergeKey_;
    void loadFromHistory();
    void recomputeStyleVariables();
    void notifyTemplateDataChanged();
    void moveSelected(int delta);
};

// The logo file the designer writes into the logo images: only in a local-only or DBF-bridged
// folder, from the logo setting (its "path" when it holds a map); "" otherwise or when unreadable.
std::string layoutDesignerLogoPath();

// Where the canvas of the open folder takes its pictures from: the folder's attachment and picture
// folders, the logo setting's file and the program's own images. The logo setting names a file
// of the attachment folder, or a full path inside it or inside the user's documents folder; any
// other logo is left out. No folder open: the program's images alone.
CanvasPictureFolders canvasPictureFolders();

// The element at a path of a JSON element list, by the same path rule.
const Json* jsonAtPath(const std::vector<Json>& elements, const std::string& path);
// The path of this very JSON value in the list, or "".
std::string jsonPathOf(const std::vector<Json>& elements, const Json* element);

}  // namespace neska
