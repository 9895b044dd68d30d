#pragma once

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QHash>
#include <QPointer>
#include <QRect>
#include <QStaticText>
#include <QString>
#include <QTableView>
#include <QUrl>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "model/sheet/google_sheets_writer.h"
#include "model/sheet/neska_sheet.h"
#include "screens/simple_form_generator/sheet_viewer_rules.h"
#include "screens/simple_form_generator/task.h"
#include "ui/simple_form_generator/gen/layout/control_renderer.h"
#include "ui/simple_form_generator/gen/ui/control_widget/export_sheet_widget.h"
#include "ui/simple_form_generator/gen/ui/shared/popups.h"

namespace neska {

// The rows and cells of a sheet for the grid: the titles as the horizontal header, each cell's
// text and side by the viewer's cell rules. Reads the sheet as it is asked (no copy of the rows).
class NeSkaDataSource : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit NeSkaDataSource(std::shared_ptr<NeskaSheet> sheet, QObject* parent = nullptr);
    // Shows that sheet (or the same one again after it changed).
    void setSheet(std::shared_ptr<NeskaSheet> sheet);
    const std::shared_ptr<NeskaSheet>& sheet() const { return sheet_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // _buildCell: what cell (row, column) shows.
    SheetViewerCell cellAt(int row, int column) const;

private:
    const SheetViewerCell& cachedCell(int row, int column) const;

    std::shared_ptr<NeskaSheet> sheet_;
    mutable int cachedRow_ = -1;
    mutable int cachedColumn_ = -1;
    mutable SheetViewerCell cached_;
};

// The title row: the header background, the hovered title's, and the lines.
class SheetHeaderView : public QHeaderView {
public:
    explicit SheetHeaderView(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}
    bool hoverEnabled = true;
    int padding = 28;
    // A hidden title row keeps its pixel and its lines but shows no title: a text cut to one
    // pixel would stand above the sheet as a grey smear.
    bool titlesShown = true;
    // The menu button covers the viewport left of this x: a title there is drawn right of it.
    int coveredLeft = 0;

    // Where the title of a section at that place (in the viewport) is drawn.
    QRect titleRect(const QRect& section) const;
    // The title of that column as drawn in that width.
    QString shownTitle(int logicalIndex, int width) const;

protected:
    void paintSection(QPainter* p, const QRect& r, int logicalIndex) const override;
    bool viewportEvent(QEvent* e) override;
};

// The grid of the viewer: fixed row heights, no selection, no editing, no sorting, no focus.
class SheetGridView : public QTableView {
    Q_OBJECT
public:
    explicit SheetGridView(QWidget* parent = nullptr);
    // The data row under the pointer; -1 when none (or hover is off).
    int hoveredRow() const { return hoveredRow_; }
    void setHoverEnabled(bool on) { hoverEnabled_ = on; }
    bool hoverEnabled() const { return hoverEnabled_; }

    void setModel(QAbstractItemModel* model) override;

protected:
    bool viewportEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // A cell's text laid out once: a scroll back or a column drag draws it again without shaping.
    struct ShownText {
        QStaticText text;
        qreal width = 0;
        qreal height = 0;
        bool alignRight = false;
    };
    const std::vector<ShownText>& shownRow(const NeSkaDataSource& source, int row) const;
    void keepShownRowsNear(int first, int last) const;
    QStaticText laidOut(const QString& text) const;
    void forgetShownRows() {
        shownRows_.clear();
        laidOutTexts_.clear();
    }

    void setHoveredRow(int row);
    int hoveredRow_ = -1;
    bool hoverEnabled_ = true;
    mutable std::unordered_map<int, std::vector<ShownText>> shownRows_;
    // Reports repeat their texts (families, colours, zeros): each distinct text is shaped once.
    mutable QHash<QString, QStaticText> laidOutTexts_;
};

// The menu button over the left end of the title row: a menu icon that a click, or Space while
// it has the focus, presses.
class SheetMenuButton : public QWidget {
    Q_OBJECT
public:
    explicit SheetMenuButton(QWidget* parent = nullptr);
    bool isHovered() const { return hovered_; }
    // The background as drawn now: grey at 30 % with the focus, 20 % under the pointer, else none.
    QColor background() const;
    QSize sizeHint() const override { return {28, 28}; }

signals:
    void tapped();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool hovered_ = false;
};

// What the save dialog answered, kept by the flow that waits on it (the dialog may be gone by then).
class ExportPathAnswer : public QObject {
    Q_OBJECT
public:
    std::string path;
signals:
    void given();
};

// The `neskaSheetViewer` control: the control's sheet as a grid in a box of the rows it shows,
// with the export chooser behind the menu button of the title row.
class NeskaSheetViewerWidget : public ControlRenderer {
    Q_OBJECT
public:
    // What the exports reach outside the program; tests put their own in place.
    struct Services {
        // The file an export of that name goes to, asked over the widget; "" when there is none
        // (cancelled: nothing is written).
        std::function<Task<std::string>(QPointer<QWidget> over, std::string fileName)> exportPath;
        // Opens a file or a web address with the system (QDesktopServices::openUrl).
        std::function<bool(const QUrl& url)> openUrl;
        // Writes the sheet to Google Sheets; blocking, run on a worker.
        std::function<GoogleSheetResponse(const GoogleSheetInput& input)> writeGoogleSheet;
    };
    static Services& services();
    // The services as the program uses them.
    static Services defaultServices();
    // A free file name in that folder: name, else "stem (2).ext", "stem (3).ext", ...
    static std::string freeFilePath(const std::string& folder, const std::string& fileName);
    // The save-file dialog, opened over the widget and awaited: the chosen path, "" when cancelled.
    // It proposes a free name in the documents folder.
    static Task<std::string> askExportPath(QPointer<QWidget> over, std::string fileName);

    NeskaSheetViewerWidget(const RendererInput& input, QWidget* parent);
    ~NeskaSheetViewerWidget() override;

    QWidget* focusTarget() const override;
    std::vector<QWidget*> focusChain() const override;

    const std::shared_ptr<NeskaSheet>& sheet() const { return sheet_; }
    SheetGridView* grid() const { return grid_; }
    NeSkaDataSource* dataSource() const { return model_; }
    // Null when the titles are hidden or the control is not visible.
    SheetMenuButton* menuButton() const { return menuButton_; }
    // The rows the box shows.
    int rowCount() const;
    // The width of each column by its name: generated from the sheet, or as the user dragged it.
    const std::map<std::string, double>& columnWidths() const { return columnWidths_; }
    const std::map<std::string, double>& userColumnWidths() const { return userWidths_; }
    const std::string& gridKey() const { return gridKey_; }
    bool menuHasFocus() const { return hasFocus_; }
    double horizontalPadding() const { return horizontalPadding_; }
    const std::string& exportedPath() const { return exportedPath_; }
    const std::string& format() const { return format_; }
    bool sendFlag() const { return send_; }
    // The open chooser and its pop-up; null when closed.
    ExportSheetWidget* chooser() const { return chooser_; }
    LookPopup* popup() const { return popup_; }
    // Whether an export is running.
    bool isExporting() const { return exporting_; }

    // onTap: opens the export chooser in a pop-up.
    void onTap();
    // Draws the control again (widths generated again, the grid refilled).
    void redraw();

protected:
    void updateFrom(const GenControl& control) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void applyColumnWidths();
    void updateHeight();
    void placeMenuButton();
    void setControlCells();
    void columnResized(int logicalIndex, int oldSize, int newSize);
    void exportRequested();
    static Task<void> exportSheet(QPointer<NeskaSheetViewerWidget> self, std::string format, bool send);
    void exportEnded(const std::string& message);

    std::shared_ptr<NeskaSheet> sheet_;
    std::optional<int> maxLines_;
    bool visible_ = true;
    double formWidth_ = 0;
    std::string gridKey_;
    bool hasFocus_ = false;
    double horizontalPadding_ = 28;
    std::map<std::string, double> columnWidths_;
    std::map<std::string, double> userWidths_;
    std::string exportedPath_;
    bool send_ = false;
    std::string format_;
    bool exporting_ = false;
    bool applyingWidths_ = false;

    SheetGridView* grid_ = nullptr;
    NeSkaDataSource* model_ = nullptr;
    SheetMenuButton* menuButton_ = nullptr;
    QPointer<ExportSheetWidget> chooser_;
    QPointer<LookPopup> popup_;
};

// The top-level builder the form engine calls for a `neskaSheetViewer` control.
ControlRenderer* neskaSheetViewer(const RendererInput& input, QWidget* parent);

// Installs the renderer in the renderer registry.
void registerSheetViewerControl();

}  // namespace neska
