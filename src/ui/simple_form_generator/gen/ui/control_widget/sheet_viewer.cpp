/*
 * Shows a sheet as a scrolling table with resizable columns and a menu button that exports it as a
 * Google sheet, a PDF or an Excel file. NeSkaDataSource offers the sheet as a Qt model, and
 * SheetGridView paints its cells from texts laid out once and kept. NeskaSheetViewerWidget::build
 * hands the sheet, widths, fonts and heights to both, and runs again on every update. The menu
 * opens a chooser whose callbacks store the format and start exportSheet, a coroutine that copies
 * what it needs on the window thread and writes in the background. Column widths set by dragging
 * are kept apart from the computed ones, so they outlast a rebuild.
 */
#include "ui/simple_form_generator/gen/ui/control_widget/sheet_viewer.h"

#include <QFileDialog>

#include <QDesktopServices>
#include <QDir>
#include <QEnterEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStandardPaths>
#include <QStringList>
#include <QPaintEvent>
#include <QVBoxLayout>
#include <atomic>
#include <climits>

#include "base/services/log_service.h"
#include "base/services/translation_service.h"
#include "logic/services/settings/saved_google_sign_in.h"
#include "screens/simple_form_generator/gen_control_sheet_cell.h"
#include "screens/simple_form_generator/grid_export.h"
#include "screens/simple_form_generator/until_signal.h"
#include "ui/simple_form_generator/gen/ui/control_widget/export_sheet_widget.h"
#include "ui/simple_form_generator/gen/ui/shared/icon_font.h"
#include "ui/simple_form_generator/gen/ui/shared/popups.h"

namespace neska {

namespace {

constexpr QRgb kViewerLineColor = 0xFFDCDCDC;
constexpr QRgb kViewerHeaderColor = 0xFFEEEEEE;
constexpr QRgb kViewerHeaderHoverColor = 0xFFE0E0E0;
constexpr QRgb kViewerRowHoverColor = 0xFFEEEEEE;
constexpr int kViewerCellPadX = 8;
constexpr int kViewerCellPadY = 4;
constexpr int kViewerMenuLeft = 16;
constexpr int kViewerControlCellPadding = 4;

QString viewerQs(const std::string& s) { return QString::fromStdString(s); }

// Shared by the viewers of the whole program, so each takes a number of its own: the first grid
// key is sheetGrid#1.
std::atomic<int> sheetViewerGridKeys{0};

}  // namespace

// --- SheetHeaderView ---

QRect SheetHeaderView::titleRect(const QRect& section) const {
    // The title keeps clear of the section's edges by the padding at the sides and by 2 pixels
    // above and below.
    QRect inner = section.adjusted(padding, 2, -padding, -2);
    // A few pixels between the button and the title's first letter.
    constexpr int kGap = 4;
    // Only a section that starts under the menu button moves its title. With a padding of 8 and
    // coveredLeft at 44, a section starting at 0 has its title begin at 48 instead of 8, while one
    // starting at 100 is unchanged.
    if (section.left() < coveredLeft) inner.setLeft(std::max(inner.left(), coveredLeft + kGap));
    return inner;
}

QString SheetHeaderView::shownTitle(int logicalIndex, int width) const {
    const QString title = model() ? model()->headerData(logicalIndex, Qt::Horizontal).toString() : QString();
    // Line by line: eliding the whole would measure the lines end to end and cut the first.
    QStringList lines = title.split(QChar('\n'));
    // In a column narrower than its padding the width comes out negative, and it is taken as 0.
    for (QString& line : lines) line = fontMetrics().elidedText(line, Qt::ElideRight, std::max(0, width));
    return lines.join(QChar('\n'));
}

void SheetHeaderView::paintSection(QPainter* p, const QRect& r, int logicalIndex) const {
    // The hover is worked out from the cursor at each painting and stored nowhere. underMouse is
    // needed too, as the cursor may be over another widget that lies above the header.
    const bool hovered = hoverEnabled && r.contains(viewport()->mapFromGlobal(QCursor::pos())) && underMouse();
    p->fillRect(r, QColor::fromRgba(hovered ? kViewerHeaderHoverColor : kViewerHeaderColor));
    if (titlesShown) {
        const QRect inner = titleRect(r);
        p->setPen(palette().color(QPalette::Text));
        p->setFont(font());
        p->drawText(inner, Qt::AlignCenter, shownTitle(logicalIndex, inner.width()));
    }
    p->setPen(QPen(QColor::fromRgba(kViewerLineColor), 0.5));
    // Only the right and bottom edges are drawn, so neighbouring sections do not double their
    // line.
    p->drawLine(r.topRight(), r.bottomRight());
    p->drawLine(r.bottomLeft(), r.bottomRight());
}

// Repaints the whole header on each move and on leaving, because paintSection finds the hovered
// section only while it paints.
bool SheetHeaderView::viewportEvent(QEvent* e) {
    if (e->type() == QEvent::MouseMove || e->type() == QEvent::Leave) viewport()->update();
    return QHeaderView::viewportEvent(e);
}

// --- NeSkaDataSource ---

NeSkaDataSource::NeSkaDataSource(std::shared_ptr<NeskaSheet> sheet, QObject* parent)
    : QAbstractTableModel(parent), sheet_(std::move(sheet)) {}

void NeSkaDataSource::setSheet(std::shared_ptr<NeskaSheet> sheet) {
    // The reset tells the grid to drop all it knows of the old rows, including the widgets set
    // into control cells.
    beginResetModel();
    sheet_ = std::move(sheet);
    // Forgotten before endResetModel, since a view may ask for cells as soon as the reset ends and
    // the same row and column would still give the old sheet's text.
    cachedRow_ = -1;
    endResetModel();
}

int NeSkaDataSource::rowCount(const QModelIndex& parent) const {
    // A valid parent would be a cell, and cells have no children in a flat table.
    if (parent.isValid() || !sheet_) return 0;
    // Qt counts rows with int, so a longer sheet is cut off at the largest one.
    return static_cast<int>(std::min<size_t>(sheet_->rowCount(), INT32_MAX));
}

int NeSkaDataSource::columnCount(const QModelIndex& parent) const {
    if (parent.isValid() || !sheet_) return 0;
    // The titles decide the number of columns; the cells of a row may be fewer.
    return static_cast<int>(sheet_->titles().size());
}

SheetViewerCell NeSkaDataSource::cellAt(int row, int column) const {
    // Only the row is checked against its upper end here; the column is checked below against the
    // cells this row really has.
    if (!sheet_ || row < 0 || column < 0 || static_cast<size_t>(row) >= sheet_->rowCount()) return {};
    const SheetRow& cells = sheet_->data()[static_cast<size_t>(row)];
    const auto c = static_cast<size_t>(column);
    // A row shorter than the titles shows nothing in the missing cells.
    if (c >= cells.size()) return {};
    return SheetViewerRules::cell(*sheet_, c, cells[c]);
}

// The reference stays good only until another cell is asked for, as there is room for one. A
// change made inside the sheet without setSheet is not noticed for the cell held here.
const SheetViewerCell& NeSkaDataSource::cachedCell(int row, int column) const {
    // The painter asks for the text and then the side of the same cell: the rules run once.
    if (row != cachedRow_ || column != cachedColumn_) {
        cached_ = cellAt(row, column);
        cachedRow_ = row;
        cachedColumn_ = column;
    }
    return cached_;
}

QVariant NeSkaDataSource::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    if (role == Qt::DisplayRole) {
        const SheetViewerCell& c = cachedCell(index.row(), index.column());
        // A control cell has a widget lying over it, so any text behind it is left out.
        return c.isControl ? QString() : viewerQs(c.text);
    }
    if (role == Qt::TextAlignmentRole) {
        const SheetViewerCell& c = cachedCell(index.row(), index.column());
        return static_cast<int>((c.alignRight ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    }
    return {};
}

QVariant NeSkaDataSource::headerData(int section, Qt::Orientation orientation, int role) const {
    // Row headers and sections outside the titles have no data.
    if (orientation != Qt::Horizontal || !sheet_ || section < 0 ||
        static_cast<size_t>(section) >= sheet_->titles().size())
        return {};
    if (role == Qt::DisplayRole) return viewerQs(sheet_->titles()[static_cast<size_t>(section)]);
    if (role == Qt::TextAlignmentRole) return static_cast<int>(Qt::AlignCenter);
    return {};
}

Qt::ItemFlags NeSkaDataSource::flags(const QModelIndex& index) const {
    // Enabled only: cells can be neither selected nor edited.
    return index.isValid() ? Qt::ItemIsEnabled : Qt::NoItemFlags;
}

// --- SheetGridView ---

SheetGridView::SheetGridView(QWidget* parent) : QTableView(parent) {
    setObjectName("sheetGrid");
    // The grid stays out of the keyboard's path; the menu button is the viewer's only stop.
    setFocusPolicy(Qt::NoFocus);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(false);
    setShowGrid(false);
    setWordWrap(false);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Without tracking, moves arrive only while a button is held, and the row hover would not
    // follow the mouse.
    setMouseTracking(true);
    auto* header = new SheetHeaderView(this);
    setHorizontalHeader(header);
    header->setSectionResizeMode(QHeaderView::Interactive);
    // Lets a narrow width from the sheet or from a drag through, where the style's own minimum
    // would widen it.
    header->setMinimumSectionSize(1);
    header->setHighlightSections(false);
    header->setSectionsClickable(false);
    header->setMouseTracking(true);
    // Fixed heights: the grid never measures its rows.
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(1);
    QPalette pal = palette();
    pal.setColor(QPalette::Base, Qt::white);
    setPalette(pal);
}

void SheetGridView::setModel(QAbstractItemModel* model) {
    // Done while model() still returns the old one, so that its later signals no longer reach this
    // view.
    if (this->model()) disconnect(this->model(), nullptr, this, nullptr);
    // The kept texts belong to the old model's rows, and row numbers alone would match the new
    // ones.
    forgetShownRows();
    QTableView::setModel(model);
    if (!model) return;
    // Any change of the rows or their cells lays the shown texts out again.
    const auto forget = [this] { forgetShownRows(); };
    connect(model, &QAbstractItemModel::modelReset, this, forget);
    connect(model, &QAbstractItemModel::layoutChanged, this, forget);
    connect(model, &QAbstractItemModel::dataChanged, this, forget);
    connect(model, &QAbstractItemModel::rowsInserted, this, forget);
    connect(model, &QAbstractItemModel::rowsRemoved, this, forget);
    connect(model, &QAbstractItemModel::columnsInserted, this, forget);
    connect(model, &QAbstractItemModel::columnsRemoved, this, forget);
}

void SheetGridView::changeEvent(QEvent* event) {
    // The kept rows hold texts shaped and measured in the old font.
    if (event->type() == QEvent::FontChange) forgetShownRows();
    QTableView::changeEvent(event);
}

// Lays a row out on first use and then returns the kept result. The reference must not be held
// across keepShownRowsNear, which erases rows; paintEvent trims first and asks for rows
// afterwards.
const std::vector<SheetGridView::ShownText>& SheetGridView::shownRow(const NeSkaDataSource& source, int row) const {
    auto found = shownRows_.find(row);
    if (found != shownRows_.end()) return found->second;
    // One entry for each column in the model's order, so an empty or control cell keeps a blank
    // place and the indexes still match.
    std::vector<ShownText> cells(static_cast<size_t>(source.columnCount()));
    for (size_t c = 0; c < cells.size(); ++c) {
        const SheetViewerCell cell = source.cellAt(row, static_cast<int>(c));
        // A control cell's widget draws itself.
        if (cell.isControl || cell.text.empty()) continue;
        ShownText& shown = cells[c];
        shown.text = laidOut(viewerQs(cell.text));
        shown.width = shown.text.size().width();
        shown.height = shown.text.size().height();
        shown.alignRight = cell.alignRight;
    }
    return shownRows_.emplace(row, std::move(cells)).first->second;
}

// Layouts are kept by their text, so a value repeated in many cells is shaped once.
QStaticText SheetGridView::laidOut(const QString& text) const {
    auto found = laidOutTexts_.constFind(text);
    if (found != laidOutTexts_.constEnd()) return *found;
    // Bounded: a long scroll through unique texts starts the store afresh now and then.
    if (laidOutTexts_.size() > 20000) laidOutTexts_.clear();
    QStaticText shaped;
    shaped.setTextFormat(Qt::PlainText);
    shaped.setText(text);
    // Shaped now, in the font the viewport paints with; a painter using another font or transform
    // would make Qt lay the text out again.
    shaped.prepare(QTransform(), viewport()->font());
    laidOutTexts_.insert(text, shaped);
    return shaped;
}

void SheetGridView::keepShownRowsNear(int first, int last) const {
    // A few pages either side stay laid out; the rest of a long sheet is let go.
    constexpr size_t kKeptRows = 600;
    // Trimming starts only above 600 kept rows, so on most paints this returns at once.
    if (shownRows_.size() <= kKeptRows) return;
    // With rows 1000 to 1039 in view the reach is max(100, 40) * 2 = 200, and rows 800 to 1239 are
    // kept.
    const int reach = std::max(100, last - first + 1) * 2;
    for (auto it = shownRows_.begin(); it != shownRows_.end();)
        it = (it->first < first - reach || it->first > last + reach) ? shownRows_.erase(it) : std::next(it);
}

// Paints the cells in view straight from the sheet: the hover background, the texts with their
// padding and side (cut at the cell's edge only when they overflow it), then all the lines at once.
void SheetGridView::paintEvent(QPaintEvent* event) {
    const auto* source = qobject_cast<const NeSkaDataSource*>(model());
    // A model of another kind gets Qt's usual painting.
    if (!source) {
        QTableView::paintEvent(event);
        return;
    }
    const int rows = source->rowCount();
    const int columns = source->columnCount();
    if (rows == 0 || columns == 0) return;
    const QRect area = event->rect();
    QHeaderView* across = horizontalHeader();
    QHeaderView* down = verticalHeader();
    int firstRow = down->visualIndexAt(area.top());
    int lastRow = down->visualIndexAt(area.bottom());
    // An index of -1 means no section at that point. If the top of the area is already below the
    // last row there is nothing to draw; if only its bottom is, the next line takes the last row
    // instead.
    if (firstRow < 0) return;
    if (lastRow < 0) lastRow = rows - 1;
    int firstColumn = across->visualIndexAt(area.left());
    int lastColumn = across->visualIndexAt(area.right());
    // The same for columns: an area wholly right of the last column is left blank, and one
    // reaching past it ends at the last column.
    if (firstColumn < 0) return;
    if (lastColumn < 0) lastColumn = columns - 1;
    // Has to come before shownRow is called below, because it may erase the rows that call
    // returns.
    keepShownRowsNear(firstRow, lastRow);

    QPainter p(viewport());
    p.setPen(palette().color(QPalette::Text));
    const int rowHeight = down->defaultSectionSize();
    // The pair starts crossed over and stays so when no column was drawn, which is how the check
    // after the loop knows it.
    int left = INT_MAX;
    int right = INT_MIN;
    std::vector<QLine> lines;
    lines.reserve(static_cast<size_t>(lastRow - firstRow + 1 + lastColumn - firstColumn + 1));
    for (int r = firstRow; r <= lastRow; ++r) {
        const int y = rowViewportPosition(r);
        // A row without a size of its own is drawn at the default height.
        const int h = down->sectionSize(r) > 0 ? down->sectionSize(r) : rowHeight;
        const std::vector<ShownText>& texts = shownRow(*source, r);
        for (int v = firstColumn; v <= lastColumn; ++v) {
            // v counts columns as they stand on screen and c as the sheet has them; the texts are
            // stored by c.
            const int c = across->logicalIndex(v);
            if (c < 0 || across->isSectionHidden(c)) continue;
            const QRect cell(columnViewportPosition(c), y, across->sectionSize(c), h);
            // Filled before the text, which would be covered otherwise.
            if (hoverEnabled_ && r == hoveredRow_) p.fillRect(cell, QColor::fromRgba(kViewerRowHoverColor));
            if (static_cast<size_t>(c) < texts.size() && !texts[static_cast<size_t>(c)].text.text().isEmpty()) {
                const ShownText& t = texts[static_cast<size_t>(c)];
                const QRect inner = cell.adjusted(kViewerCellPadX, kViewerCellPadY, -kViewerCellPadX, -kViewerCellPadY);
                // In a cell of 100 at x = 0 the inner part is 84 wide from 8, so a right-aligned
                // text of 30 starts at 8 + 84 - 30 = 62. One of 100 starts at -8, so its beginning
                // is cut and its end stays readable.
                const qreal x = t.alignRight ? inner.x() + inner.width() - t.width : inner.x();
                const QPointF at(x, inner.y() + (inner.height() - t.height) / 2);
                if (t.width > inner.width() || t.height > inner.height()) {
                    p.save();
                    p.setClipRect(inner);
                    p.drawStaticText(at, t.text);
                    p.restore();
                } else {
                    p.drawStaticText(at, t.text);
                }
            }
            left = std::min(left, cell.left());
            right = std::max(right, cell.right());
        }
    }
    // Every column in the area was hidden, so there is nothing to rule lines around.
    if (left > right) return;
    // Each cell's right and bottom edges, drawn as one line a row and one a column.
    const int top = rowViewportPosition(firstRow);
    const int bottom = rowViewportPosition(lastRow) + std::max(1, down->sectionSize(lastRow)) - 1;
    for (int r = firstRow; r <= lastRow; ++r) {
        // The line lies on the row's last pixel: a row at 50 with a height of 25 gets it at 74. A
        // row of height 0 counts as 1 so that the line does not move up into the row before.
        const int y = rowViewportPosition(r) + std::max(1, down->sectionSize(r)) - 1;
        lines.emplace_back(left, y, right, y);
    }
    for (int v = firstColumn; v <= lastColumn; ++v) {
        const int c = across->logicalIndex(v);
        if (c < 0 || across->isSectionHidden(c) || across->sectionSize(c) <= 0) continue;
        const int x = columnViewportPosition(c) + across->sectionSize(c) - 1;
        lines.emplace_back(x, top, x, bottom);
    }
    p.setPen(QPen(QColor::fromRgba(kViewerLineColor), 0.5));
    p.drawLines(lines.data(), static_cast<int>(lines.size()));
}

void SheetGridView::setHoveredRow(int row) {
    // With hover off any row becomes -1, which also clears a highlight left from before.
    if (!hoverEnabled_) row = -1;
    // Moving within a row costs no repaint.
    if (row == hoveredRow_) return;
    hoveredRow_ = row;
    viewport()->update();
}

bool SheetGridView::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::MouseMove) {
        const auto* m = static_cast<QMouseEvent*>(event);
        // Outside the cells indexAt gives an invalid index whose row is -1, and that clears the
        // highlight.
        setHoveredRow(indexAt(m->position().toPoint()).row());
    } else if (event->type() == QEvent::Leave) {
        setHoveredRow(-1);
    }
    // The base class still gets the event, since this only watches it.
    return QTableView::viewportEvent(event);
}

// --- SheetMenuButton ---

SheetMenuButton::SheetMenuButton(QWidget* parent) : QWidget(parent) {
    setObjectName("sheetMenu");
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(QStringLiteral("menu"));
    setFixedSize(sizeHint());
}

// Focus wins over hover, so a focused button keeps the stronger shade while the mouse is over it.
QColor SheetMenuButton::background() const {
    QColor c = QColor::fromRgba(0xFF9E9E9E);
    if (hasFocus()) c.setAlphaF(0.3f);
    else if (hovered_) c.setAlphaF(0.2f);
    else return Qt::transparent;
    return c;
}

void SheetMenuButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(background());
    p.drawRoundedRect(QRectF(rect()), 4, 4);
    p.setFont(iconFont(20));
    p.setPen(Qt::black);
    p.drawText(rect().adjusted(4, 4, -4, -4), Qt::AlignCenter, QStringLiteral("menu"));
}

void SheetMenuButton::keyPressEvent(QKeyEvent* event) {
    // A held key repeats, and only its first press counts as a tap. All other keys are ignored so
    // that they reach the parent widget.
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
        emit tapped();
        return;
    }
    event->ignore();
}

void SheetMenuButton::mouseReleaseEvent(QMouseEvent* event) {
    // Letting go outside the button cancels the tap.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit tapped();
}

void SheetMenuButton::enterEvent(QEnterEvent*) {
    hovered_ = true;
    update();
}

void SheetMenuButton::leaveEvent(QEvent*) {
    hovered_ = false;
    update();
}

void SheetMenuButton::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    // The background depends on the focus, so a change of focus needs a repaint.
    update();
}

void SheetMenuButton::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

// --- NeskaSheetViewerWidget ---

NeskaSheetViewerWidget::Services& NeskaSheetViewerWidget::services() {
    // Made on first use and handed out by reference, so replacing an entry changes what later
    // exports do. exportSheet takes a copy before its first wait, and a run under way keeps the
    // ones it started with.
    static Services s = defaultServices();
    return s;
}

// When grid.pdf is taken the next tries are grid (2).pdf, grid (3).pdf and so on, ending with
// (9999). Only the last suffix is set apart: a.tar.gz becomes a.tar (2).gz.
std::string NeskaSheetViewerWidget::freeFilePath(const std::string& folder, const std::string& fileName) {
    const QDir dir(viewerQs(folder));
    const QFileInfo name(viewerQs(fileName));
    // Only the last part of the name is used, so a folder written into fileName has no effect.
    QString candidate = dir.filePath(name.fileName());
    for (int n = 2; QFileInfo::exists(candidate) && n < 10000; ++n)
        candidate = dir.filePath(QStringLiteral("%1 (%2).%3").arg(name.completeBaseName()).arg(n).arg(name.suffix()));
    return QDir::toNativeSeparators(candidate).toStdString();
}

NeskaSheetViewerWidget::Services NeskaSheetViewerWidget::defaultServices() {
    Services s;
    s.exportPath = [](QPointer<QWidget> over, std::string fileName) {
        return askExportPath(std::move(over), std::move(fileName));
    };
    s.openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    // exportSheet runs this in the background, so it must not touch widgets; failures come back in
    // the response.
    s.writeGoogleSheet = [](const GoogleSheetInput& input) {
        // The client of the mail sign-in, whose saved token this renews.
        const GoogleApiConfig config = SavedGoogleSignIn::config();
        GoogleSheetResponse response;
        if (std::string bad = config.check(); !bad.empty()) {
            // error is the translated text for the user and reason is the detail that exportSheet
            // logs.
            response.error = TS::l("2307^Failed to create Google Sheet");
            response.reason = bad;
            return response;
        }
        auto provider = SavedGoogleSignIn::provider(config);
        // No provider for the saved sign-in ends the export here, before the sheet is written.
        if (!provider) {
            response.error = TS::l("2307^Failed to create Google Sheet");
            response.reason = "no Google sign-in";
            return response;
        }
        return GoogleSheet::write(input, *provider, config);
    };
    return s;
}

// An empty result means there is no path to write to: the dialog was cancelled or destroyed, or
// there was no window to open it over.
Task<std::string> NeskaSheetViewerWidget::askExportPath(QPointer<QWidget> over, std::string fileName) {
    if (!over) co_return std::string();
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The temporary folder stands in when there is no documents folder or it cannot be made.
    if (folder.isEmpty() || !QDir().mkpath(folder)) folder = QDir::tempPath();
    auto* dialog = new QFileDialog(over, viewerQs(TS::l("2891^Please select an output file:")));
    // The dialog deletes itself, so the chosen path is kept in answer, which belongs to this
    // coroutine.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    // The suggestion is a name not yet in use, so accepting it as it stands does not overwrite an
    // earlier export.
    dialog->selectFile(viewerQs(freeFilePath(folder.toStdString(), fileName)));
    ExportPathAnswer answer;
    QObject::connect(dialog, &QFileDialog::fileSelected, &answer,
                     [&answer](const QString& file) { answer.path = file.toStdString(); });
    QObject::connect(dialog, &QDialog::finished, &answer, &ExportPathAnswer::given);
    // A dialog destroyed still open (its window went) answers nothing.
    QObject::connect(dialog, &QObject::destroyed, &answer, &ExportPathAnswer::given);
    dialog->open();
    co_await untilSignal(&answer, &ExportPathAnswer::given);
    co_return answer.path;
}

NeskaSheetViewerWidget::NeskaSheetViewerWidget(const RendererInput& input, QWidget* parent)
    : ControlRenderer(input.slot.control, input.state, parent) {
    setObjectName(viewerQs(fieldName_));
    if (state_ && state_->plan) formWidth_ = state_->plan->options.maxWidth;
    gridKey_ = "sheetGrid#" + std::to_string(++sheetViewerGridKeys);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(static_cast<int>(SheetViewerRules::kGridPadding), 0,
                               static_cast<int>(SheetViewerRules::kGridPadding),
                               static_cast<int>(SheetViewerRules::kGridPadding));
    grid_ = new SheetGridView(this);
    // Starts without a sheet; build hands over the real one.
    model_ = new NeSkaDataSource(nullptr, this);
    grid_->setModel(model_);
    layout->addWidget(grid_);
    // This signal also comes when the program sets a width, which is why applyColumnWidths raises
    // a flag that columnResized checks.
    connect(grid_->horizontalHeader(), &QHeaderView::sectionResized, this, &NeskaSheetViewerWidget::columnResized);
    sheet_ = control_ ? control_->neskaSheet : nullptr;
    // The viewer starts with the sheet's own padding.
    if (sheet_) horizontalPadding_ = sheet_->horizontalPadding;
    // Comes last, as it needs the grid, the model and the sheet in place.
    build();
}

NeskaSheetViewerWidget::~NeskaSheetViewerWidget() {
    // The chooser would otherwise stay open with nothing left to export.
    if (popup_) popup_->close();
}

// Null while the header row or the whole viewer is hidden, as the button exists only with them.
QWidget* NeskaSheetViewerWidget::focusTarget() const { return menuButton_; }

std::vector<QWidget*> NeskaSheetViewerWidget::focusChain() const {
    if (!menuButton_) return {};
    return {menuButton_};
}

int NeskaSheetViewerWidget::rowCount() const {
    return sheet_ ? SheetViewerRules::rowCount(*sheet_, maxLines_) : 0;
}

void NeskaSheetViewerWidget::updateFrom(const GenControl& control) {
    // The sheet may be a different one in the new record; the remaining settings are read again by
    // build.
    sheet_ = control.neskaSheet;
    build();
}

void NeskaSheetViewerWidget::redraw() { build(); }

// Brings every part into line with the control and the sheet, and may run as often as needed. A
// hidden control or a missing sheet takes the short way out, with an empty model and no size.
void NeskaSheetViewerWidget::build() {
    if (control_) {
        maxLines_ = control_->maxLines;
        visible_ = control_->isVisible;
        // Written on each build, since an update may have changed the record.
        control_->key = gridKey_;
    }
    if (sheet_) {
        // Computed before the map is made (not after it), so that the first drawing already has
        // the sheet's widths; the sheet skips the work when nothing changed.
        sheet_->computeColumnsPixelWidths();
        // Dragged widths are passed in beside the computed ones, so a rebuild does not undo what
        // the user set.
        columnWidths_ = SheetViewerRules::generateColumnMap(*sheet_, userWidths_);
    } else {
        columnWidths_.clear();
    }
    const bool shown = visible_ && sheet_;
    grid_->setVisible(shown);
    if (!shown) {
        // Emptying the model lets go of the old sheet and of the widgets in its control cells.
        model_->setSheet(nullptr);
        delete menuButton_;
        menuButton_ = nullptr;
        // A hidden viewer takes up no room in the form.
        setFixedSize(0, 0);
        return;
    }
    // Undoes the fixed zero width of an earlier hidden state; the height is set again by
    // updateHeight at the end.
    setMinimumWidth(0);
    setMaximumWidth(QWIDGETSIZE_MAX);
    grid_->setHoverEnabled(sheet_->isHoverEnabled);
    auto* header = static_cast<SheetHeaderView*>(grid_->horizontalHeader());
    header->hoverEnabled = sheet_->isHoverEnabled;
    header->titlesShown = sheet_->isHeaderVisible;
    header->padding = static_cast<int>(horizontalPadding_);
    QFont titleFont = font();
    const SheetTextStyle& style = sheet_->titleTextStyle;
    if (!style.fontFamily.empty()) titleFont.setFamily(viewerQs(style.fontFamily));
    if (style.fontSize > 0) titleFont.setPixelSize(static_cast<int>(style.fontSize));
    titleFont.setBold(style.bold);
    titleFont.setItalic(style.italic);
    header->setFont(titleFont);
    const int titleRow = static_cast<int>(SheetViewerRules::titleRowHeight(*sheet_));
    header->setFixedHeight(titleRow);
    // A row height of 0 or a fraction below 1 would leave rows that cannot be seen, so 1 is the
    // least.
    grid_->verticalHeader()->setDefaultSectionSize(std::max(1, static_cast<int>(sheet_->rowHeight)));
    grid_->setVerticalScrollBarPolicy(sheet_->isScrollable ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    grid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The reset creates the columns and drops old cell widgets, so the widths and the control
    // cells have to be set after it.
    model_->setSheet(sheet_);
    applyColumnWidths();
    setControlCells();

    if (sheet_->isHeaderVisible) {
        // The button is kept from one build to the next, so it does not lose the focus when the
        // sheet is only refreshed.
        if (!menuButton_) {
            menuButton_ = new SheetMenuButton(this);
            connect(menuButton_, &SheetMenuButton::tapped, this, &NeskaSheetViewerWidget::onTap);
            menuButton_->installEventFilter(this);
        }
        menuButton_->show();
        // The button lies over the grid's header, not inside it, so it has to be on top.
        menuButton_->raise();
    } else {
        delete menuButton_;
        menuButton_ = nullptr;
        // A deleted button reports no loss of focus through the event filter, so the flag is
        // cleared by hand.
        hasFocus_ = false;
    }
    // Needs the title row's height and the button, both settled above.
    placeMenuButton();
    updateHeight();
}

void NeskaSheetViewerWidget::applyColumnWidths() {
    // While this is set columnResized ignores the signals, or every computed width would be stored
    // as if the user had dragged it.
    applyingWidths_ = true;
    const auto names = SheetViewerRules::columnNames(*sheet_);
    auto* header = grid_->horizontalHeader();
    for (size_t i = 0; i < names.size(); ++i)
        header->resizeSection(static_cast<int>(i),
                              static_cast<int>(std::lround(SheetViewerRules::columnWidth(columnWidths_, names[i]))));
    applyingWidths_ = false;
}

// Puts a live renderer into each control cell, for all rows at once and not just those in view, so
// the work grows with the number of rows.
void NeskaSheetViewerWidget::setControlCells() {
    const auto& types = sheet_->types();
    std::vector<int> controlColumns;
    for (size_t i = 0; i < types.size() && i < sheet_->titles().size(); ++i)
        if (types[i] == SheetColumnType::Control) controlColumns.push_back(static_cast<int>(i));
    // A sheet without control columns skips the walk through its rows.
    if (controlColumns.empty()) return;
    const int rows = model_->rowCount();
    for (int r = 0; r < rows; ++r) {
        const SheetRow& cells = sheet_->data()[static_cast<size_t>(r)];
        for (int c : controlColumns) {
            // A row may be shorter than the titles and then has no cell here.
            if (static_cast<size_t>(c) >= cells.size()) continue;
            GenControlPtr cellControl = genControlOf(cells[static_cast<size_t>(c)]);
            // A cell in a control column may hold no control and is then left as it is.
            if (!cellControl) continue;
            LayoutSlot slot;
            slot.control = cellControl;
            slot.width = 0;
            slot.index = 0;
            slot.rendererIndex = 0;
            auto* box = new QWidget;
            auto* boxLayout = new QVBoxLayout(box);
            boxLayout->setContentsMargins(kViewerControlCellPadding, kViewerControlCellPadding, kViewerControlCellPadding,
                                          kViewerControlCellPadding);
            // The renderer shares the page's state, so a control in a cell works as part of the
            // same form.
            boxLayout->addWidget(controlToFormWidget(RendererInput{slot, state_}, box));
            // The grid takes ownership of the box and deletes it at the next reset.
            grid_->setIndexWidget(model_->index(r, c), box);
        }
    }
}

void NeskaSheetViewerWidget::updateHeight() {
    if (!sheet_ || !visible_) return;
    // Without a box height the viewer grows to the full height of the sheet.
    const auto box = SheetViewerRules::boxHeight(*sheet_, maxLines_);
    double height = box ? *box : SheetViewerRules::fullHeight(*sheet_);
    // Room for the horizontal scroll bar when the columns do not fit, scrolling or not: it would
    // cover the last row shown. Taken from the box's own width, which a resize has already set
    // when the grid's viewport has not yet followed.
    int across = width() - 2 * static_cast<int>(SheetViewerRules::kGridPadding);
    if (grid_->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn) across -= grid_->verticalScrollBar()->sizeHint().width();
    // With 380 pixels for the columns and 450 needed, the height grows by that of the scroll bar;
    // at 380 or less nothing is added.
    if (grid_->horizontalHeader()->length() > across) height += grid_->horizontalScrollBar()->sizeHint().height();
    const int h = static_cast<int>(std::lround(height));
    // Setting the height causes another resize, which calls this again; the comparison ends the
    // circle once the height is right.
    if (minimumHeight() != h || maximumHeight() != h) setFixedHeight(h);
}

void NeskaSheetViewerWidget::placeMenuButton() {
    auto* header = static_cast<SheetHeaderView*>(grid_->horizontalHeader());
    if (!menuButton_ || !sheet_) {
        // Without a button the titles may use their whole section again.
        header->coveredLeft = 0;
        return;
    }
    const int titleRow = static_cast<int>(SheetViewerRules::titleRowHeight(*sheet_));
    // Centred in the title row: a button 28 high in a row of 40 sits at 6. In a lower row it stays
    // at the top edge.
    menuButton_->move(kViewerMenuLeft, std::max(0, (titleRow - menuButton_->height()) / 2));
    // Measured in the header viewport's coordinates, which paintSection's rectangles use as well,
    // so the comparison stays right when the grid is scrolled sideways. topRight is the last pixel
    // covered, so the first free one is a step further.
    const int covered = header->viewport()->mapFrom(this, menuButton_->geometry().topRight()).x() + 1;
    if (covered != header->coveredLeft) {
        header->coveredLeft = covered;
        header->viewport()->update();
    }
}

void NeskaSheetViewerWidget::resizeEvent(QResizeEvent* event) {
    ControlRenderer::resizeEvent(event);
    // The covered part of the header and the need for a scroll bar both depend on the size.
    placeMenuButton();
    updateHeight();
}

void NeskaSheetViewerWidget::columnResized(int logicalIndex, int, int newSize) {
    if (applyingWidths_ || !sheet_ || logicalIndex < 0 || static_cast<size_t>(logicalIndex) >= sheet_->titles().size())
        return;
    // The dragged width holds on later drawings; the other columns keep theirs.
    const std::string name = SheetViewerRules::columnName(static_cast<size_t>(logicalIndex),
                                                          sheet_->titles()[static_cast<size_t>(logicalIndex)]);
    // Stored by the column's name, which is how the next build finds it again.
    userWidths_[name] = newSize;
    columnWidths_[name] = newSize;
    // The sheet keeps its own list, which is brought into line when it has an entry for this
    // column.
    if (static_cast<size_t>(logicalIndex) < sheet_->columnsPixelWidths.size())
        sheet_->columnsPixelWidths[static_cast<size_t>(logicalIndex)] = newSize;
    // A wider column may bring up the horizontal scroll bar, which needs room.
    updateHeight();
}

bool NeskaSheetViewerWidget::eventFilter(QObject* watched, QEvent* event) {
    // Only notes the focus; the event still goes on to the button.
    if (watched == menuButton_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        hasFocus_ = event->type() == QEvent::FocusIn;
    return ControlRenderer::eventFilter(watched, event);
}

void NeskaSheetViewerWidget::onTap() {
    // One chooser at a time: further taps are ignored while it is open.
    if (popup_) return;
    ExportSheetWidget::Callbacks callbacks;
    QPointer<NeskaSheetViewerWidget> self(this);
    // The choice is stored in the viewer, and exportRequested reads it when the export starts.
    callbacks.onFormatSelected = [self](const std::string& format) {
        if (self) self->format_ = format;
    };
    callbacks.onShareSelected = [self](bool send) {
        if (self) self->send_ = send;
    };
    callbacks.onExport = [self] {
        if (self) self->exportRequested();
    };
    auto* chooser = new ExportSheetWidget(std::move(callbacks));
    chooser_ = chooser;
    popup_ = showPopup(this, std::nullopt, chooser);
    // Back on the menu button when the chooser closes, for the keyboard's next step.
    connect(popup_, &QDialog::finished, this, [self] {
        if (self && self->menuButton_) self->menuButton_->setFocus(Qt::PopupFocusReason);
    });
    // Focus starts on the first format, so the chooser can be used from the keyboard at once.
    if (auto* first = chooser->formatButton(ExportSheetWidget::formatCodes().front()))
        first->setFocus(Qt::OtherFocusReason);
}

void NeskaSheetViewerWidget::exportRequested() {
    // A second request during an export, or one without a format, is dropped.
    if (exporting_ || format_.empty()) return;
    exporting_ = true;
    QPointer<NeskaSheetViewerWidget> self(this);
    // A failure is logged even when the viewer is gone; only a living one also shows it in the
    // chooser.
    spawn(exportSheet(self, format_, send_), [self](const std::string& text) {
        LogService::error("Sheet export: " + text);
        if (self) self->exportEnded(text);
    });
}

// Makes the next export possible and passes the message to the chooser if it is still there; an
// empty message means there is nothing to tell.
void NeskaSheetViewerWidget::exportEnded(const std::string& message) {
    exporting_ = false;
    if (chooser_) chooser_->finishProcessing(message);
}

// The viewer comes as a QPointer and the choices by value, because the user may close the page or
// choose again while this is suspended.
Task<void> NeskaSheetViewerWidget::exportSheet(QPointer<NeskaSheetViewerWidget> self, std::string format, bool send) {
    if (!self || !self->sheet_) co_return;
    const Services services = NeskaSheetViewerWidget::services();
    if (format == "google-sheet") {
        // Taken from the sheet on the window thread; the background work gets its own copy and
        // never reads the sheet itself.
        const GoogleSheetInput input = SheetViewerRules::googleSheetInput(*self->sheet_);
        const auto write = services.writeGoogleSheet;
        const GoogleSheetResponse response =
            co_await background<GoogleSheetResponse>([write, input] { return write(input); });
        LogService::verbose("Response googleSheetUrl: " + response.googleSheetUrl);
        LogService::verbose("Response error: " + response.error);
        if (!response.reason.empty()) LogService::warning("Google Sheets: " + response.reason);
        if (!self) co_return;
        // No address means the sheet was not created, and the user sees the response's error or,
        // if that is empty, the general text.
        if (response.googleSheetUrl.empty()) {
            self->exportEnded(response.error.empty() ? TS::l("2307^Failed to create Google Sheet") : response.error);
            co_return;
        }
        self->exportEnded("");
        if (self->popup_) self->popup_->close();
        services.openUrl(QUrl(viewerQs(response.googleSheetUrl)));
        co_return;
    }

    // Both PDF formats go the same way; they differ only in the page's orientation further down.
    const bool pdf = format == "pdf" || format == "pdf-landscape";
    // Any other format ends the run without a message, which also frees the chooser.
    if (!pdf && format != "excel") {
        self->exportEnded("");
        co_return;
    }
    const std::string path = co_await services.exportPath(QPointer<QWidget>(self), pdf ? kGridPdfFileName : kGridXlsxFileName);
    if (!self) co_return;
    // The user gave no path, which is not an error, so there is no message.
    if (path.empty()) {
        self->exportEnded("");
        co_return;
    }
    // The grid as shown: columns in view order with their widths, taken here on the window thread.
    auto* header = self->grid_->horizontalHeader();
    // The logical columns in the order they stand on screen, with widths in the same places: if
    // column 2 has been moved to the front of three, the order is 2, 0, 1.
    std::vector<size_t> order;
    std::vector<double> widths;
    for (int v = 0; v < header->count(); ++v) {
        const int logical = header->logicalIndex(v);
        order.push_back(static_cast<size_t>(logical));
        widths.push_back(header->sectionSize(logical));
    }
    // The snapshot is shared and constant, so the background work is not disturbed when the user
    // resizes columns or the page is rebuilt.
    auto grid = std::make_shared<const GridSnapshot>(SheetViewerRules::gridSnapshot(*self->sheet_, order, widths, pdf));
    const bool portrait = format != "pdf-landscape";
    const GridExportResult result = co_await background<GridExportResult>([grid, path, pdf, portrait] {
        return pdf ? exportToPdf(*grid, path, portrait) : exportToExcel(*grid, path);
    });
    if (!self) co_return;
    self->exportedPath_ = result.path;
    if (!result.written()) {
        if (!result.error.empty()) LogService::warning("Sheet export: " + result.error);
        // A cancelled export ends without a text, a failed one shows its error.
        self->exportEnded(result.cancelled ? std::string() : result.error);
        co_return;
    }
    const QUrl file = QUrl::fromLocalFile(viewerQs(result.path));
    // Not sent: the chooser closes and the file is opened in whatever program the system uses for
    // it.
    if (!send) {
        self->exportEnded("");
        if (self->popup_) self->popup_->close();
        services.openUrl(file);
        co_return;
    }
    // Sent: the chooser says where the file went; a PDF is also shown.
    self->exportEnded(result.path);
    if (pdf) services.openUrl(file);
}

ControlRenderer* neskaSheetViewer(const RendererInput& input, QWidget* parent) {
    return new NeskaSheetViewerWidget(input, parent);
}

// From here on the registry makes this viewer for controls of the neskaSheetViewer type.
void registerSheetViewerControl() {
    RendererRegistry::instance().set(GenControlType::neskaSheetViewer, &neskaSheetViewer);
}

}  // namespace neska
