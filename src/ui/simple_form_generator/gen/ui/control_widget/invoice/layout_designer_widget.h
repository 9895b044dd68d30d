#pragma once

#include <QElapsedTimer>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QTreeWidget>
#include <QWidget>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "screens/simple_form_generator/layout_designer/layout_properties.h"
#include "screens/simple_form_generator/page_host.h"
#include "screens/simple_form_generator/task.h"

class QLabel;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QVariantAnimation;
class QVBoxLayout;

namespace neska {

class LayoutCanvasWidget;
class LayoutDesignerWidget;

// The hierarchy: one item per node; a drop onto an item or between items is a drop onto the node
// or into the gap. A drag starts only after a press held for half a second.
class LayoutHierarchyTree : public QTreeWidget {
public:
    explicit LayoutHierarchyTree(LayoutDesignerWidget* designer);

    // The raised card that follows the pointer while the item is dragged, and the point of it the
    // pointer holds: where the node was pressed.
    QPixmap dragCard(QTreeWidgetItem* item) const;
    QPoint grabOffset(QTreeWidgetItem* item) const;
    // True for the node being dragged, drawn faded.
    bool isDragged(const QModelIndex& index) const;
    // During a drag, the gap under a viewport point opens when a drop is allowed there; the key of
    // the open gap, or empty.
    void hoverAt(const QPoint& pos);
    const std::string& hoveredGap() const { return gap_.key; }
    // The drop at a viewport point: into the gap there, onto the node's middle, else nothing; the
    // drag ends in every case.
    void dropAt(const QPoint& at);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void startDrag(Qt::DropActions actions) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // A gap before or after a node: its parent path, insertion index and key, and the line it
    // opens on. Empty key: over a node, or nowhere.
    struct Gap {
        std::string key;
        std::string parentPath;
        int index = 0;
        int lineY = 0;
        int left = 0;
    };
    Gap gapAt(const QPoint& pos) const;
    void setGap(Gap gap);

    LayoutDesignerWidget* designer_;
    QElapsedTimer pressed_;
    QPoint pressAt_;
    // The node whose label the last press was on, and whether it was the selected one; a press
    // beside every node; a drag begun since.
    std::string tapPath_;
    bool tapOnSelected_ = false;
    bool tapBeside_ = false;
    bool dragStarted_ = false;
    Gap gap_;
    QVariantAnimation* gapOpening_ = nullptr;
};

// The layout designer: hierarchy or palette on the left, toolbar and page in the middle,
// properties and variables on the right.
class LayoutDesignerWidget : public QWidget {
    Q_OBJECT
public:
    struct Options {
        bool fullScreen = false;
        bool imageEditingOnly = false;
        // The widest the designer grows outside full screen; unset, that of the "Layout Designer"
        // screen, read when the designer is made.
        std::optional<double> formMaxWidth;
    };
    LayoutDesignerWidget(const std::string& templateText, Options options,
                         std::function<void(const std::string&)> onTemplateChanged, QWidget* parent = nullptr);
    ~LayoutDesignerWidget() override;

    LayoutDesignerState& state() { return state_; }
    // The reason shown in place of the panels when the layout could not be read; hidden otherwise.
    QLabel* loadErrorLabel() const { return loadError_; }
    const Options& options() const { return options_; }
    QTreeWidget* hierarchy() const { return tree_; }
    LayoutCanvasWidget* canvas() const { return canvas_; }
    QTabWidget* rightTabs() const { return tabs_; }
    // The input of a property by its label, or null.
    QWidget* propertyInput(const std::string& label) const;
    DesignerSizes sizes() const;
    // Redraws every panel from the state.
    void refresh();
    // The hierarchy's items made again from the state.
    void rebuildHierarchy() { buildTree(); }
    void selectPath(const std::string& path, bool fromTree);
    // A tap in the hierarchy on the selected node or beside the nodes: nothing selected.
    void clearSelectionFromTree();
    // Told the preview's outcome: the text saying where the file is, or what went wrong (failed).
    std::function<void(const std::string& message, bool failed)> onPreview;
    // What a drop came to: a refused size check says so in a pop-up.
    void dropped(DropOutcome outcome);
    // The selected node's ancestors opened and, 300 ms later, its node scrolled to the top.
    void followSelected();
    // The page that opens the picture screen of "Select Picture" and the text editor screen of
    // "Text Content"; without it neither button is shown.
    std::function<PageRef()> pageOf;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class LayoutHierarchyTree;
    void buildTree();
    void buildPalette();
    void buildToolbar(QVBoxLayout* column);
    void buildProperties();
    void buildVariables();
    void applySizes();
    void propertyChanged(const std::string& key, const std::string& text);
    void afterEdit();
    void openVariableDialog(const std::string& name);
    void preview();
    static Task<void> showMessage(QPointer<LayoutDesignerWidget> self, PageRef page, std::string message);
    static Task<void> pickPicture(QPointer<LayoutDesignerWidget> self, PageRef page);
    // The text editor screen on the field's text; its saved text goes to the field of that key.
    static Task<void> editTextContent(QPointer<LayoutDesignerWidget> self, PageRef page, std::string key,
                                      std::string current);

    LayoutDesignerState state_;
    Options options_;
    DesignerPalette palette_;
    std::set<std::string> expanded_;
    QElapsedTimer treeTap_;
    bool followElement_ = false;

    QLabel* loadError_ = nullptr;
    QWidget* left_ = nullptr;
    QLabel* leftTitle_ = nullptr;
    QPushButton* addButton_ = nullptr;
    QPushButton* doneButton_ = nullptr;
    QPushButton* backButton_ = nullptr;
    QStackedWidget* leftStack_ = nullptr;
    LayoutHierarchyTree* tree_ = nullptr;
    QListWidget* paletteList_ = nullptr;
    QPushButton* undo_ = nullptr;
    QPushButton* redo_ = nullptr;
    QLabel* badge_ = nullptr;
    QPushButton* pdf_ = nullptr;
    QWidget* moveGroup_ = nullptr;
    QPushButton* delete_ = nullptr;
    LayoutCanvasWidget* canvas_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    QWidget* propertiesBody_ = nullptr;
    QWidget* variablesBody_ = nullptr;
    std::vector<PropertyRow> rows_;
    std::vector<std::string> rowKeys_;
    std::map<std::string, QWidget*> inputs_;
    bool filling_ = false;
    bool keepTree_ = false;
};

}  // namespace neska
