/*
 * Builds the layout designer: the hierarchy tree or element palette on the left, the toolbar over
 * the page canvas in the middle, properties and variables on the right. state_ holds the layout,
 * the selection and the dragged element; the panels change it and then call refresh, which brings
 * the widgets in line with it. filling_ marks changes made by code, so that their signals are not
 * taken for user input, and keepTree_ spares the tree when the choice came from it. Rebuilding is
 * put off to the event loop where it would destroy the widget whose signal is running, and delayed
 * or background work checks a QPointer first.
 */
#include "ui/simple_form_generator/gen/ui/control_widget/invoice/layout_designer_widget.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDrag>
#include <QDropEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidgetItemIterator>
#include <QVariantAnimation>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <system_error>
#include <utility>
#include <variant>

#include "base/services/background_worker.h"
#include "base/services/file_tools.h"
#include "base/services/session_service.h"
#include "base/services/translation_service.h"
#include "logic/layout/layout_template.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/simple_form_generator/layout_designer/layout_designer_preview.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "screens/ui_gen/doc/ui_gen_doc_preview.h"
#include "ui/simple_form_generator/gen/ui/control_widget/invoice/layout_canvas_painter.h"
#include "ui/simple_form_generator/gen/ui/control_widget/invoice/layout_canvas_widget.h"
#include "ui/simple_form_generator/gen/ui/shared/icon_font.h"

namespace neska {

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }
std::string s(const QString& t) { return t.toStdString(); }
// Item data slot for the element's path, such as root[0][2]. It links a tree item to the state:
// items are destroyed on each rebuild, so nothing keeps pointers to them.
constexpr int kPathRole = Qt::UserRole;
const QColor kNodeRed(0xF4, 0x43, 0x36);
const QColor kNodeBlue(0x19, 0x76, 0xD2);

// The picture of a node: its icon font name drawn in dark grey.
QIcon nodeIcon(const std::string& name) {
    // buildTree asks for an icon per node on each rebuild, so every name is drawn once per thread
    // and then reused.
    thread_local std::map<std::string, QIcon> made;
    auto it = made.find(name);
    if (it != made.end()) return it->second;
    QPixmap picture(18, 18);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setFont(iconFont(16));
    p.setPen(QColor(0x61, 0x61, 0x61));
    p.drawText(picture.rect(), Qt::AlignCenter, q(name));
    // The painter must let go of the pixmap before the pixmap is copied into the icon.
    p.end();
    return made.emplace(name, QIcon(picture)).first->second;
}

// The selected node is framed in red dashes over its whole box, its label in blue.
class HierarchyDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // Works on a copy with the selected and focus flags taken out, so the style draws neither
        // a band nor a focus rectangle. The selection is then shown by the text colour and the
        // frame alone.
        QStyleOptionViewItem o(option);
        const bool selected = o.state.testFlag(QStyle::State_Selected);
        o.state &= ~QStyle::State_Selected;
        o.state &= ~QStyle::State_HasFocus;
        if (selected) o.palette.setColor(QPalette::Text, kNodeBlue);
        // The delegate is created with the tree as its parent. Under another parent the cast gives
        // null and no node counts as dragged.
        const auto* tree = dynamic_cast<const LayoutHierarchyTree*>(parent());
        const bool dragged = tree && tree->isDragged(index);
        painter->save();
        if (dragged) painter->setOpacity(0.3);
        QStyledItemDelegate::paint(painter, o, index);
        painter->restore();
        // A dragged node is shown faded and without the frame, even when it is selected.
        if (!selected || dragged) return;
        painter->save();
        // The pen is 2 wide and centred on its path, so one pixel of inset keeps the frame inside
        // the node's rectangle.
        paintDashedRoundedFrame(*painter, QRectF(option.rect).adjusted(1, 1, -1, -1), kNodeRed);
        painter->restore();
    }
};

}  // namespace

LayoutHierarchyTree::LayoutHierarchyTree(LayoutDesignerWidget* designer) : QTreeWidget(designer), designer_(designer) {
    setObjectName("layoutHierarchy");
    setHeaderHidden(true);
    setIndentation(12);
    setDragDropMode(QAbstractItemView::InternalMove);
    setDefaultDropAction(Qt::MoveAction);
    // The gaps are drawn by the tree itself.
    setDropIndicatorShown(false);
    setItemDelegate(new HierarchyDelegate(this));
    // Runs from 0 to 1 as the opened share of the gap. Each step just asks for a repaint, and
    // paintEvent reads the current value.
    gapOpening_ = new QVariantAnimation(this);
    gapOpening_->setStartValue(0.0);
    gapOpening_->setEndValue(1.0);
    gapOpening_->setDuration(150);
    gapOpening_->setEasingCurve(QEasingCurve::InOutQuad);
    connect(gapOpening_, &QVariantAnimation::valueChanged, viewport(), [this] { viewport()->update(); });
    // The red frame marks the selection; no highlight band beside it.
    QPalette colours = palette();
    colours.setColor(QPalette::Highlight, Qt::transparent);
    setPalette(colours);
}

void LayoutHierarchyTree::mousePressEvent(QMouseEvent* event) {
    // startDrag measures from here how long the press has lasted.
    pressed_.start();
    pressAt_ = event->position().toPoint();
    dragStarted_ = false;
    // What the press is on, read before the press selects: the node's label and icon (not its
    // branch arrow), and whether that node is the selected one.
    QTreeWidgetItem* item = itemAt(pressAt_);
    const bool onLabel = item && visualItemRect(item).contains(pressAt_);
    const MapRef selected = designer_->state().selectedElement;
    // Empty when the press is beside the label, and mouseReleaseEvent takes an empty path as no
    // tap on a node.
    tapPath_ = onLabel ? s(item->data(0, kPathRole).toString()) : std::string();
    tapOnSelected_ = onLabel && selected && tapPath_ == designer_->state().pathOf(selected.get());
    // A press in the free area below the nodes, which may clear the selection on release.
    tapBeside_ = !item;
    QTreeWidget::mousePressEvent(event);
}

// Completes the tap that mousePressEvent recorded. Press and release must agree: both on the same
// node's label, or both beside the nodes. Sliding from one node to another therefore clears
// nothing.
void LayoutHierarchyTree::mouseReleaseEvent(QMouseEvent* event) {
    QTreeWidget::mouseReleaseEvent(event);
    // Once a drag has started, the release belongs to it and must not count as a tap.
    if (event->button() != Qt::LeftButton || dragStarted_ || designer_->state().draggedElement) return;
    const QPoint at = event->position().toPoint();
    QTreeWidgetItem* item = itemAt(at);
    const bool sameNode = item && !tapPath_.empty() && visualItemRect(item).contains(at) &&
                          s(item->data(0, kPathRole).toString()) == tapPath_;
    // A tap on the selected node, or beside every node, clears the selection.
    if ((tapOnSelected_ && sameNode) || (tapBeside_ && !item)) designer_->clearSelectionFromTree();
    tapOnSelected_ = tapBeside_ = false;
}

QPixmap LayoutHierarchyTree::dragCard(QTreeWidgetItem* item) const {
    QFont bold = font();
    bold.setWeight(QFont::DemiBold);
    const QFontMetrics metrics(bold);
    const QString label = metrics.elidedText(item->text(0), Qt::ElideRight, 220);
    constexpr int kIcon = 16;
    constexpr int kShadow = 3;
    // Room for the node's icon at 8, the drag handle at 28, and the text from 50 on (8 + 16 + 4 +
    // 16 + 6).
    const int textLeft = 8 + kIcon + 4 + kIcon + 6;
    const int w = textLeft + metrics.horizontalAdvance(label) + 10;
    // The taller of text and icon plus 6 above and below: a font height of 19 gives 31.
    const int h = std::max(metrics.height(), kIcon) + 12;
    const qreal ratio = devicePixelRatioF();
    // The pixmap is allocated in device pixels and then told its ratio, so the painting below
    // stays in logical units. At ratio 2, a card of 163 by 34 with its shadow takes 326 by 68
    // pixels.
    QPixmap card(QSize(w + kShadow, h + kShadow) * ratio);
    card.setDevicePixelRatio(ratio);
    card.fill(Qt::transparent);
    QPainter p(&card);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // The shadow goes first, shifted by 3 right and down, and the card then covers all but its
    // edge.
    p.setBrush(QColor(0, 0, 0, 45));
    p.drawRoundedRect(QRectF(kShadow, kShadow, w, h), 6, 6);
    p.setPen(QPen(kNodeRed, 1.5));
    p.setBrush(QColor(0xFF, 0xEB, 0xEE));
    // The inset is half the pen width of 1.5, so the border is not cut off at the pixmap's edge.
    p.drawRoundedRect(QRectF(0.75, 0.75, w - 1.5, h - 1.5), 6, 6);
    item->icon(0).paint(&p, QRect(8, (h - kIcon) / 2, kIcon, kIcon));
    nodeIcon("drag_indicator").paint(&p, QRect(8 + kIcon + 4, (h - kIcon) / 2, kIcon, kIcon));
    p.setFont(bold);
    p.setPen(QColor(0xC6, 0x28, 0x28));
    p.drawText(QRect(textLeft, 0, w - textLeft, h), Qt::AlignVCenter | Qt::AlignLeft, label);
    p.end();
    return card;
}

QPoint LayoutHierarchyTree::grabOffset(QTreeWidgetItem* item) const {
    // Held where the node was pressed, kept on the card.
    const QPoint inNode = pressAt_ - visualItemRect(item).topLeft();
    // The card's logical size is needed here, because the press position is in logical units too.
    // A press 240 into a wide node is clamped to 162 on a card 163 wide, so the pointer stays on
    // the picture.
    const QSize card = dragCard(item).deviceIndependentSize().toSize();
    return {std::clamp(inNode.x(), 0, card.width() - 1), std::clamp(inNode.y(), 0, card.height() - 1)};
}

// Compares by path, so the answer stays right for items made anew while the drag runs.
bool LayoutHierarchyTree::isDragged(const QModelIndex& index) const {
    const auto& path = designer_->state().draggedPath;
    return designer_->state().draggedElement && path && index.data(kPathRole).toString() == q(*path);
}

// Reads a point as an insertion place between siblings. It returns an empty Gap, known by its
// empty key, beside the nodes, in the middle half of a node, for a path without an index, or where
// the parent takes no insertion. hoverAt and dropAt both use it.
LayoutHierarchyTree::Gap LayoutHierarchyTree::gapAt(const QPoint& pos) const {
    QTreeWidgetItem* item = itemAt(pos);
    if (!item) return {};
    const QRect box = visualItemRect(item);
    const std::string path = s(item->data(0, kPathRole).toString());
    const auto index = LayoutDesignerState::lastIndex(path);
    if (!index) return {};
    // The top and bottom quarters of a node are the gaps before and after it.
    const int band = std::max(2, box.height() / 4);
    Gap gap;
    // Above the node the new element takes the node's own index and pushes it down.
    if (pos.y() < box.top() + band) {
        gap.index = *index;
        gap.lineY = box.top();
    } else if (pos.y() > box.bottom() - band) {
        // Below the node the new element goes one place after it.
        gap.index = *index + 1;
        // QRect::bottom() is the last row inside the rectangle, so the edge itself lies one pixel
        // further down.
        gap.lineY = box.bottom() + 1;
    } else {
        return {};
    }
    gap.parentPath = LayoutDesignerState::parentPath(path);
    if (!designer_->state().canDropBetween(gap.parentPath)) return {};
    // The key names the place, not the node. The lower band of root[0][1] and the upper band of
    // root[0][2] both give root[0]_insert_2, so the gap does not close and reopen when the pointer
    // crosses between the two.
    gap.key = gap.parentPath + "_insert_" + std::to_string(gap.index);
    gap.left = box.left();
    return gap;
}

void LayoutHierarchyTree::setGap(Gap gap) {
    // Drag moves arrive many times over the same place; without this check each one would start
    // the opening again from 0.
    if (gap.key == gap_.key) return;
    gap_ = std::move(gap);
    // Stopped first, so that a change to another gap begins with a closed band; an empty gap
    // leaves the animation at rest.
    gapOpening_->stop();
    if (!gap_.key.empty()) gapOpening_->start();
    viewport()->update();
}

void LayoutHierarchyTree::hoverAt(const QPoint& pos) {
    // With no element of the state being dragged there is no place to show, and an open gap is
    // closed.
    setGap(designer_->state().draggedElement ? gapAt(pos) : Gap{});
}

void LayoutHierarchyTree::dragMoveEvent(QDragMoveEvent* event) {
    // The base class handles acceptance and scrolling near the edge first, so the gap is worked
    // out from where the nodes are after that.
    QTreeWidget::dragMoveEvent(event);
    hoverAt(event->position().toPoint());
}

void LayoutHierarchyTree::dragLeaveEvent(QDragLeaveEvent* event) {
    QTreeWidget::dragLeaveEvent(event);
    setGap({});
}

void LayoutHierarchyTree::paintEvent(QPaintEvent* event) {
    // The tree is painted first, so the band lies over the nodes; nothing is moved to make room
    // for it.
    QTreeWidget::paintEvent(event);
    if (gap_.key.empty()) return;
    // The open gap: a light-blue band growing to 12 high over the line, with "Drop here".
    const double opened = gapOpening_->state() == QAbstractAnimation::Running ? gapOpening_->currentValue().toDouble() : 1.0;
    // Grows from 2 through 7 at half time to 12, and the band below is centred on the line between
    // the nodes.
    const double height = 2 + 10 * opened;
    const QRectF band(gap_.left + 2, gap_.lineY - height / 2, viewport()->width() - gap_.left - 4, height);
    // A scroll area shows its content on the viewport, so the painter has to be opened there and
    // not on the tree.
    QPainter p(viewport());
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kNodeBlue, 1));
    p.setBrush(QColor(0xBB, 0xDE, 0xFB));
    p.drawRoundedRect(band, 3, 3);
    // The words wait until the band is high enough for them.
    if (opened < 0.99) return;
    QFont small = font();
    small.setPixelSize(9);
    p.setFont(small);
    p.setPen(QColor(0x0D, 0x47, 0xA1));
    p.drawText(band.adjusted(6, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, "+ Drop here");
}

// Replaces the base class's drag: the state is told which element moves, Qt carries the card, and
// the move itself is made in dropAt. Nothing happens when the press was too short, when there is
// no current node, or when the state refuses the start.
void LayoutHierarchyTree::startDrag(Qt::DropActions actions) {
    // A drag needs a press held long enough, and never moves elements in the image-only mode.
    if (designer_->options().imageEditingOnly || !pressed_.isValid() || pressed_.elapsed() < kHierarchyDragPressMs)
        return;
    QTreeWidgetItem* item = currentItem();
    if (!item) return;
    const std::string path = s(item->data(0, kPathRole).toString());
    LayoutDesignerState& state = designer_->state();
    if (!HierarchyDrag::canStart(state, false)) return;
    // Set before the drag runs, so that a release that still reaches the tree is not read as a
    // tap.
    dragStarted_ = true;
    // The state must know the dragged element before exec, because the drag events delivered
    // during exec read it for the gap and the fading.
    HierarchyDrag::start(state, state.findElementByPath(path), path);
    auto* drag = new QDrag(this);
    // The model's own data lets the base class recognise the drag as coming from this tree.
    drag->setMimeData(model()->mimeData({currentIndex()}));
    drag->setPixmap(dragCard(item));
    drag->setHotSpot(grabOffset(item));
    viewport()->update();  // the node fades while it is dragged
    // Blocks in a nested event loop until the button is released. A drop on this tree has then
    // already gone through dropAt, which ends the drag in the state.
    drag->exec(actions, Qt::MoveAction);
    setGap({});
    // Released elsewhere: the drag ends without a change.
    if (state.draggedElement) {
        HierarchyDrag::end(state);
        designer_->refresh();
    }
}

// Does not call the base class. With the action set to ignore, Qt moves no items itself; the state
// alone is changed and the tree is rebuilt from it.
void LayoutHierarchyTree::dropEvent(QDropEvent* event) {
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
    dropAt(event->position().toPoint());
}

void LayoutHierarchyTree::dropAt(const QPoint& at) {
    LayoutDesignerState& state = designer_->state();
    QTreeWidgetItem* target = itemAt(at);
    // Stays at nothing when the drop is beside the nodes or no element is being dragged.
    DropOutcome outcome = DropOutcome::nothing;
    if (target && state.draggedElement) {
        // The same reading of the point as the open gap, so the drop lands where it showed.
        const Gap gap = gapAt(at);
        if (!gap.key.empty()) {
            outcome = HierarchyDrag::dropBetween(state, gap.parentPath, gap.index);
        } else {
            const QRect box = visualItemRect(target);
            // The band is checked again because an empty gap has two causes: the middle of the
            // node, or a band whose parent refuses insertion. The second must not turn into a drop
            // onto the node. With top 40 and height 20, the node itself takes y from 45 to 54.
            const int band = std::max(2, box.height() / 4);
            if (at.y() >= box.top() + band && at.y() <= box.bottom() - band)
                outcome = HierarchyDrag::dropOn(state, s(target->data(0, kPathRole).toString()));
        }
    }
    setGap({});
    // The drag is over whatever the outcome, so the node is no longer drawn faded.
    HierarchyDrag::end(state);
    // dropped() rebuilds the tree and may open a message, so it runs from the event loop and not
    // inside the drop event. The designer may be closed before that, hence the QPointer.
    QTimer::singleShot(0, designer_, [d = QPointer<LayoutDesignerWidget>(designer_), outcome] {
        if (d) d->dropped(outcome);
    });
}

// Sets up the state first, then the panels, then the connections, and fills everything with one
// refresh at the end. The widgets are also built for a refused layout, just hidden, so the other
// methods need no null checks for them.
LayoutDesignerWidget::LayoutDesignerWidget(const std::string& templateText, Options options,
                                           std::function<void(const std::string&)> onTemplateChanged, QWidget* parent)
    : QWidget(parent), options_(options) {
    setObjectName("layoutDesigner");
    // Only the screen's width is read, not the screen opened: the user's rights to it (developer
    // mode) do not change how wide the designer is on the settings pages.
    if (!options_.formMaxWidth)
        options_.formMaxWidth = GenListForm::get(GenListForms::layoutDesignerForm)->genGetProperty().formMaxWidth;
    state_.setUp(templateText, layoutDesignerLogoPath());
    // A layout the reader refused opens as its reason alone, over panels that stay hidden: the
    // empty tree in its place is never edited, and its text never reaches the host to be stored
    // over the layout.
    const bool readable = state_.loadError.empty();
    if (readable) state_.onTemplateChanged = std::move(onTemplateChanged);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    loadError_ = new QLabel(this);
    loadError_->setObjectName("layoutLoadError");
    loadError_->setWordWrap(true);
    loadError_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    loadError_->setTextFormat(Qt::PlainText);
    loadError_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    loadError_->setStyleSheet("color: #F44336; font-weight: bold; padding: 12px;");
    if (!readable) loadError_->setText(q(unreadableLayoutText(state_.loadError)));
    loadError_->setVisible(!readable);
    // The stretch factor gives the reason the free height when the layout was refused, and none
    // when it opened.
    outer->addWidget(loadError_, readable ? 0 : 1);
    auto* editor = new QWidget(this);
    editor->setObjectName("layoutEditor");
    editor->setVisible(readable);
    outer->addWidget(editor, 1);
    auto* row = new QHBoxLayout(editor);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    left_ = new QWidget(this);
    auto* leftColumn = new QVBoxLayout(left_);
    leftColumn->setContentsMargins(4, 4, 4, 4);
    auto* header = new QHBoxLayout();
    backButton_ = new QPushButton("←", left_);
    backButton_->setObjectName("layoutPaletteBack");
    leftTitle_ = new QLabel(left_);
    leftTitle_->setStyleSheet("font-weight: bold;");
    addButton_ = new QPushButton("+", left_);
    addButton_->setObjectName("layoutAddElement");
    doneButton_ = new QPushButton(q(TS::l("2724^Done")), left_);
    doneButton_->setObjectName("layoutPaletteDone");
    header->addWidget(backButton_);
    header->addWidget(leftTitle_, 1);
    header->addWidget(addButton_);
    header->addWidget(doneButton_);
    leftColumn->addLayout(header);
    auto* treeBar = new QHBoxLayout();
    auto* collapse = new QPushButton(q(TS::l("2820^Collapse")), left_);
    collapse->setObjectName("layoutCollapse");
    auto* follow = new QPushButton(q(TS::l("2821^Follow")), left_);
    follow->setObjectName("layoutFollow");
    follow->setCheckable(true);
    treeBar->addWidget(collapse);
    treeBar->addWidget(follow);
    leftStack_ = new QStackedWidget(left_);
    auto* treePage = new QWidget(leftStack_);
    auto* treeColumn = new QVBoxLayout(treePage);
    treeColumn->setContentsMargins(0, 0, 0, 0);
    treeColumn->addLayout(treeBar);
    tree_ = new LayoutHierarchyTree(this);
    treeColumn->addWidget(tree_, 1);
    paletteList_ = new QListWidget(leftStack_);
    paletteList_->setObjectName("layoutPalette");
    // The rows keep the order of elementTemplates(), because the row number is what
    // palette_.choose receives.
    for (const auto& entry : elementTemplates())
        paletteList_->addItem(q(entry.name + "\n" + entry.description));
    // Page 0 is the tree and page 1 the palette; refresh switches by these numbers.
    leftStack_->addWidget(treePage);
    leftStack_->addWidget(paletteList_);
    leftColumn->addWidget(leftStack_, 1);
    row->addWidget(left_);

    auto* middle = new QWidget(this);
    auto* middleColumn = new QVBoxLayout(middle);
    middleColumn->setContentsMargins(4, 4, 4, 4);
    buildToolbar(middleColumn);
    auto* scroll = new QScrollArea(middle);
    scroll->setObjectName("layoutPageScroll");
    canvas_ = new LayoutCanvasWidget(scroll);
    // A click on the page leaves the focus where it is, so a property input keeps its caret and
    // the undo keys still reach the designer.
    canvas_->setFocusPolicy(Qt::NoFocus);
    scroll->setWidget(canvas_);
    scroll->setFocusPolicy(Qt::NoFocus);
    middleColumn->addWidget(scroll, 1);
    row->addWidget(middle, 1);

    tabs_ = new QTabWidget(this);
    tabs_->setObjectName("layoutRightTabs");
    auto* propScroll = new QScrollArea(tabs_);
    propScroll->setWidgetResizable(true);
    propertiesBody_ = new QWidget(propScroll);
    // buildProperties takes this layout back with a static_cast, so it has to remain a
    // QVBoxLayout. The same goes for the variables body.
    new QVBoxLayout(propertiesBody_);
    propScroll->setWidget(propertiesBody_);
    tabs_->addTab(propScroll, q(TS::l("1584^Properties")));
    // In the image-only mode the Variables tab is not made, and buildVariables leaves at once
    // without its body.
    if (!options_.imageEditingOnly) {
        auto* varScroll = new QScrollArea(tabs_);
        varScroll->setWidgetResizable(true);
        variablesBody_ = new QWidget(varScroll);
        new QVBoxLayout(variablesBody_);
        varScroll->setWidget(variablesBody_);
        tabs_->addTab(varScroll, q(TS::l("2827^Variables")));
    }
    row->addWidget(tabs_);

    addButton_->setText("");
    addButton_->setIcon(nodeIcon("add_circle"));
    addButton_->setToolTip(q(TS::l("2822^Elements")));
    backButton_->setText("");
    backButton_->setIcon(nodeIcon("arrow_back"));
    collapse->setIcon(nodeIcon("unfold_less"));
    follow->setIcon(nodeIcon("visibility"));
    connect(addButton_, &QPushButton::clicked, this, [this] {
        palette_.show(state_);
        refresh();
    });
    connect(backButton_, &QPushButton::clicked, this, [this] {
        palette_.hide(state_);
        refresh();
    });
    connect(doneButton_, &QPushButton::clicked, this, [this] {
        palette_.add(state_);
        refresh();
    });
    connect(paletteList_, &QListWidget::currentRowChanged, this, [this](int index) {
        // -1 means no row, and filling_ is set while refresh marks the chosen row itself.
        if (index < 0 || filling_) return;
        palette_.choose(state_, index);
        refresh();
    });
    connect(collapse, &QPushButton::clicked, this, [this] {
        // buildTree opens just the nodes whose paths are in expanded_, so emptying it and
        // refreshing collapses the tree.
        expanded_.clear();
        refresh();
    });
    connect(follow, &QPushButton::toggled, this, [this](bool on) {
        followElement_ = on;
        if (on) followSelected();
    });
    connect(tree_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item, QTreeWidgetItem*) {
        // Rebuilding the tree and clearing the selection move the current item as well; those
        // changes are not a user's choice. During a drag the selection stays as it is.
        if (filling_ || !item || state_.draggedElement) return;
        selectPath(s(item->data(0, kPathRole).toString()), true);
    });
    // Open nodes are remembered by path, since the items do not survive a rebuild.
    connect(tree_, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
        if (!filling_) expanded_.insert(s(item->data(0, kPathRole).toString()));
    });
    connect(tree_, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* item) {
        if (!filling_) expanded_.erase(s(item->data(0, kPathRole).toString()));
    });
    canvas_->onSelect = [this](const std::string& path) {
        // A tap in the hierarchy owns the selection for a moment.
        if (treeTap_.isValid() && treeTap_.elapsed() < kTreeSelectionGuardMs) return;
        // Not from the tree, so the tree is rebuilt and marks the element chosen on the page.
        selectPath(path, false);
        if (followElement_)
            QTimer::singleShot(50, this, [self = QPointer<LayoutDesignerWidget>(this)] {
                if (self) self->followSelected();
            });
    };
    // Key presses go to whichever input has the focus. A filter on the application sees them
    // before that input does, which eventFilter needs in order to take undo and redo away from it.
    qApp->installEventFilter(this);
    refresh();
}

LayoutDesignerWidget::~LayoutDesignerWidget() { qApp->removeEventFilter(this); }

void LayoutDesignerWidget::buildToolbar(QVBoxLayout* column) {
    auto* bar = new QHBoxLayout();
    undo_ = new QPushButton(q(TS::l("2824^Undo")), this);
    undo_->setObjectName("layoutUndo");
    undo_->setToolTip(q(TS::l("2824^Undo")));
    redo_ = new QPushButton(q(TS::l("2825^Redo")), this);
    redo_->setObjectName("layoutRedo");
    redo_->setToolTip(q(TS::l("2825^Redo")));
    badge_ = new QLabel(this);
    badge_->setObjectName("layoutHistoryBadge");
    pdf_ = new QPushButton("PDF", this);
    pdf_->setObjectName("layoutDesignerPdf");
    pdf_->setStyleSheet("color: #2E7D32;");
    // Label and arrows share one parent, so that refresh can show or hide them together.
    moveGroup_ = new QWidget(this);
    auto* move = new QHBoxLayout(moveGroup_);
    move->setContentsMargins(0, 0, 0, 0);
    move->addWidget(new QLabel(q(TS::l("2826^Move")), moveGroup_));
    auto* up = new QPushButton("↑", moveGroup_);
    up->setObjectName("layoutMoveUp");
    auto* down = new QPushButton("↓", moveGroup_);
    down->setObjectName("layoutMoveDown");
    move->addWidget(up);
    move->addWidget(down);
    delete_ = new QPushButton(q(TS::l("6^Delete")), this);
    delete_->setObjectName("layoutDelete");
    delete_->setStyleSheet("color: #F44336;");
    // These buttons can be reached with Tab but do not take the focus on a click, so a click on
    // Undo does not pull the caret out of a property input.
    for (QWidget* w : std::initializer_list<QWidget*>{undo_, redo_, pdf_, up, down, delete_}) w->setFocusPolicy(Qt::TabFocus);
    undo_->setIcon(nodeIcon("undo"));
    redo_->setIcon(nodeIcon("redo"));
    pdf_->setIcon(nodeIcon("picture_as_pdf"));
    up->setText("");
    up->setIcon(nodeIcon("arrow_upward"));
    down->setText("");
    down->setIcon(nodeIcon("arrow_downward"));
    delete_->setIcon(nodeIcon("delete"));
    bar->addWidget(undo_);
    bar->addWidget(redo_);
    bar->addWidget(badge_);
    bar->addWidget(pdf_);
    bar->addWidget(moveGroup_);
    bar->addStretch(1);
    bar->addWidget(delete_);
    column->addLayout(bar);
    connect(undo_, &QPushButton::clicked, this, [this] {
        state_.undo();
        refresh();
    });
    connect(redo_, &QPushButton::clicked, this, [this] {
        state_.redo();
        refresh();
    });
    connect(up, &QPushButton::clicked, this, [this] {
        state_.moveSelectedElementUp();
        refresh();
    });
    connect(down, &QPushButton::clicked, this, [this] {
        state_.moveSelectedElementDown();
        refresh();
    });
    connect(delete_, &QPushButton::clicked, this, [this] {
        state_.deleteSelectedElement();
        refresh();
    });
    connect(pdf_, &QPushButton::clicked, this, [this] { preview(); });
}

// Works out the column widths from the window's width, since the layout depends on the room of the
// whole window. The designer's own width is used when it is the window itself. formMaxWidth is
// dereferenced here and must be set, which the constructor sees to.
DesignerSizes LayoutDesignerWidget::sizes() const {
    const QWidget* w = window();
    const double windowWidth = w && w != this ? w->width() : width();
    return designerSizes(windowWidth, options_.fullScreen, *options_.formMaxWidth, options_.imageEditingOnly,
                         state_.selectedElement.get());
}

void LayoutDesignerWidget::applySizes() {
    const DesignerSizes z = sizes();
    left_->setFixedWidth(static_cast<int>(z.left));
    tabs_->setVisible(z.rightShown);
    // The width is left alone while the tabs are hidden.
    if (z.rightShown) tabs_->setFixedWidth(static_cast<int>(z.right));
    // A new size reaches the canvas as a resize event, which drops its geometry and lays the page
    // out again for that width.
    canvas_->setFixedSize(static_cast<int>(z.canvas), static_cast<int>(z.height));
}

void LayoutDesignerWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    applySizes();
}

// Common way in for choices from the tree and from the page. An element is compared by identity,
// and choosing the selected one again causes no refresh.
void LayoutDesignerWidget::selectPath(const std::string& path, bool fromTree) {
    const MapRef element = state_.findElementByPath(path);
    // Started before the comparison, so that a repeated tap in the tree also holds off the page's
    // selection for a moment.
    if (fromTree) treeTap_.start();
    if (element == state_.selectedElement) return;
    state_.selectedElement = element;
    // The tree that reported the choice keeps its items; the other panels follow.
    keepTree_ = fromTree;
    refresh();
    // Put back at once: the next refresh, after an edit for instance, must rebuild the tree.
    keepTree_ = false;
}

void LayoutDesignerWidget::clearSelectionFromTree() {
    // As in selectPath, the tree owns the selection for a moment, even when there is nothing to
    // clear.
    treeTap_.start();
    if (!state_.selectedElement) return;
    state_.selectedElement = nullptr;
    // Clearing the current item reports a change, which must not lead back into selectPath.
    filling_ = true;
    tree_->setCurrentItem(nullptr);
    tree_->clearSelection();
    filling_ = false;
    // The tree has just been brought up to date by hand, so refresh need only redo the other
    // panels.
    keepTree_ = true;
    refresh();
    keepTree_ = false;
}

// Makes the items anew from the state and restores what the old ones showed: open nodes from
// expanded_, the current node from selectedElement. filling_ is on throughout, so that clearing,
// expanding and selecting here do not write back into the state.
void LayoutDesignerWidget::buildTree() {
    filling_ = true;
    tree_->clear();
    QTreeWidgetItem* current = nullptr;
    // Every node is made, collapsed ones too, so that the arrow keys open them.
    std::function<void(QTreeWidgetItem*, const MapRef&, const std::string&)> add =
        [&](QTreeWidgetItem* item, const MapRef& element, const std::string& path) {
            item->setText(0, q(labelForNode(*element)));
            item->setIcon(0, nodeIcon(layoutIconName(LayoutDesignerState::isDataGridRow(*element)
                                                         ? LayoutIcon::tableRows
                                                         : iconForType(element->text("type")))));
            item->setData(0, kPathRole, q(path));
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled);
            // Compared by identity, so two elements with equal content are still told apart.
            if (element == state_.selectedElement) current = item;
            // The index comes paired with the child from hierarchyChildren and becomes part of its
            // path: child 2 of root[0] gets root[0][2], which findElementByPath must be able to
            // resolve.
            for (const auto& [i, child] : hierarchyChildren(*element))
                add(new QTreeWidgetItem(item), child, path + "[" + std::to_string(i) + "]");
            if (expanded_.count(path)) item->setExpanded(true);
        };
    // An entry that is not a map gets no node but still uses up its number: with a map at 0 and 2
    // and something else at 1, the nodes are root[0] and root[2], matching the places in the list.
    for (size_t i = 0; i < state_.invoiceData->items.size(); ++i) {
        if (const MapRef m = state_.invoiceData->items[i].map())
            add(new QTreeWidgetItem(tree_), m, "root[" + std::to_string(i) + "]");
    }
    if (current) {
        for (QTreeWidgetItem* up = current->parent(); up; up = up->parent()) {
            if (!up->isExpanded()) break;
        }
        tree_->setCurrentItem(current);
    }
    filling_ = false;
}

// Finds an input by the label the user sees. The first row with that label decides, and rows
// without an input, such as captions, give null.
QWidget* LayoutDesignerWidget::propertyInput(const std::string& label) const {
    for (size_t i = 0; i < rows_.size(); ++i) {
        if (rows_[i].label == label) {
            auto it = inputs_.find(rows_[i].fieldKey);
            return it == inputs_.end() ? nullptr : it->second;
        }
    }
    return nullptr;
}

// Every property input reports here with its field key and its value as text. The row is looked up
// at that moment, so a key that the current panel does not have changes nothing.
void LayoutDesignerWidget::propertyChanged(const std::string& key, const std::string& text) {
    // textChanged and toggled also fire when buildProperties writes the stored values; without
    // this check that would come back as an edit.
    if (filling_) return;
    for (const auto& row : rows_) {
        if (row.fieldKey != key) continue;
        // A copy, so that the row stays whole should rows_ be replaced while the change is
        // applied.
        const PropertyRow copy = row;
        // Refreshes just when the change was taken.
        if (applyPropertyChange(state_, copy, text)) afterEdit();
        return;
    }
}

void LayoutDesignerWidget::afterEdit() {
    // Later, so that the input that reported the change is not rebuilt under its own signal.
    QTimer::singleShot(0, this, [self = QPointer<LayoutDesignerWidget>(this)] {
        if (self) self->refresh();
    });
}

// Shows the rows of the selected element. When the rows are the same in key, kind and order, the
// existing inputs are kept and updated; otherwise the whole sheet is replaced. Keeping them
// matters while typing, because each accepted keystroke leads to a refresh.
void LayoutDesignerWidget::buildProperties() {
    const PropertiesPanel panel = buildPropertiesPanel(state_, options_.imageEditingOnly, layoutDesignerLogoPath());
    std::vector<std::string> keys;
    // A row's signature joins its field key and kind: key size with kind value 1 gives size|1. The
    // kind belongs in it because another kind needs another widget.
    for (const auto& section : panel.sections)
        for (const auto& row : section.rows) keys.push_back(row.fieldKey + "|" + std::to_string(static_cast<int>(row.kind)));
    std::vector<PropertyRow> rows;
    for (const auto& section : panel.sections)
        for (const auto& row : section.rows) rows.push_back(row);
    filling_ = true;
    // An empty panel is built anew each time, since its hint may differ even though the lists are
    // equal.
    if (keys == rowKeys_ && !keys.empty()) {
        // The same inputs: their texts follow the stored values, the caret stays where it is.
        rows_ = std::move(rows);
        for (const auto& row : rows_) {
            auto it = inputs_.find(row.fieldKey);
            if (it == inputs_.end()) continue;
            if (auto* line = qobject_cast<QLineEdit*>(it->second)) {
                // Setting the text moves the caret to the end, so it is done just when the stored
                // value differs from what the field shows.
                if (s(line->text()) != row.shown) line->setText(q(row.shown));
            } else if (auto* text = qobject_cast<QPlainTextEdit*>(it->second)) {
                if (s(text->toPlainText()) != row.shown) text->setPlainText(q(row.shown));
            } else if (auto* box = qobject_cast<QCheckBox*>(it->second)) {
                box->setChecked(row.on);
            } else if (auto* combo = qobject_cast<QComboBox*>(it->second)) {
                combo->setCurrentText(q(row.shown));
            }
        }
        filling_ = false;
        return;
    }
    rowKeys_ = keys;
    rows_ = std::move(rows);
    // Emptied before the old widgets go, so that propertyInput cannot hand out one that is about
    // to be deleted.
    inputs_.clear();
    // A new sheet of inputs; the old one goes out of the Tab chain at once.
    auto* outer = static_cast<QVBoxLayout*>(propertiesBody_->layout());
    // Takes the items out one by one until none is left. A layout item does not own its widget, so
    // the two are deleted separately. deleteLater leaves the widget alive until control is back in
    // the event loop, in case one of its signals is still running.
    while (QLayoutItem* item = outer->takeAt(0)) {
        if (QWidget* old = item->widget()) {
            old->hide();
            old->deleteLater();
        }
        delete item;
    }
    auto* sheet = new QWidget(propertiesBody_);
    outer->addWidget(sheet);
    auto* column = new QVBoxLayout(sheet);
    column->setContentsMargins(0, 0, 0, 0);
    QWidget* const body = sheet;
    if (!panel.hint.empty()) {
        auto* hint = new QLabel(q(panel.hint), body);
        hint->setStyleSheet("color: grey;");
        hint->setAlignment(Qt::AlignCenter);
        column->addWidget(hint);
    }
    if (!panel.headerText.empty() && !panel.sections.empty()) {
        auto* header = new QLabel(q(panel.headerText), body);
        header->setObjectName("layoutPropertiesHeader");
        column->addWidget(header);
    }
    for (const auto& section : panel.sections) {
        auto* title = new QLabel(q(section.title), body);
        title->setStyleSheet("font-weight: bold;");
        column->addWidget(title);
        for (const auto& row : section.rows) {
            const std::string key = row.fieldKey;
            QWidget* input = nullptr;
            switch (row.kind) {
                case PropertyRow::Kind::number:
                case PropertyRow::Kind::text:
                case PropertyRow::Kind::color: {
                    column->addWidget(new QLabel(q(row.label), body));
                    auto* line = new QLineEdit(q(row.shown), body);
                    // Lets through digits or nothing. An empty field is thus possible while typing
                    // and reaches propertyChanged as an empty text.
                    if (row.kind == PropertyRow::Kind::number)
                        line->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), line));
                    // textEdited reports typing but not setText, so updates from the state do not
                    // come back through it.
                    connect(line, &QLineEdit::textEdited, this, [this, key](const QString& t) { propertyChanged(key, s(t)); });
                    if (row.kind == PropertyRow::Kind::color) {
                        auto* line2 = new QHBoxLayout();
                        auto* swatch = new QPushButton(body);
                        swatch->setFixedSize(24, 24);
                        swatch->setFocusPolicy(Qt::TabFocus);
                        const uint32_t c = parseColorOrBlack(row.shown);
                        // The alpha byte is masked off and the rest padded to six digits:
                        // 0xFF0000FF becomes 0000ff, where unpadded hex would give just ff.
                        swatch->setStyleSheet(QString("background: #%1; border: 1px solid #BDBDBD; border-radius: 4px;")
                                                  .arg(c & 0xFFFFFF, 6, 16, QChar('0')));
                        connect(swatch, &QPushButton::clicked, this, [this, key, c] {
                            // The dialog is opened without blocking and deletes itself on closing.
                            // The chosen colour takes the same way as a typed one, as a hex text
                            // through propertyChanged.
                            auto* dialog = new QColorDialog(QColor::fromRgba(c), this);
                            dialog->setAttribute(Qt::WA_DeleteOnClose);
                            dialog->setWindowTitle(q(TS::l("2871^Pick a color")));
                            connect(dialog, &QColorDialog::colorSelected, this, [this, key](const QColor& picked) {
                                propertyChanged(key, colorToHex6(picked.rgba()));
                            });
                            dialog->open();
                        });
                        line2->addWidget(swatch);
                        line2->addWidget(line, 1);
                        column->addLayout(line2);
                    } else {
                        column->addWidget(line);
                    }
                    input = line;
                    break;
                }
                case PropertyRow::Kind::multiline: {
                    auto* labelRow = new QHBoxLayout();
                    labelRow->addWidget(new QLabel(q(row.label), body), 1);
                    auto* text = new QPlainTextEdit(q(row.shown), body);
                    // Tab moves on to the next input instead of writing a tab character into the
                    // text.
                    text->setTabChangesFocus(true);
                    // Five lines of text plus 12 for the frame: a line spacing of 16 gives 160 / 2
                    // + 12 = 92.
                    text->setFixedHeight(10 * text->fontMetrics().lineSpacing() / 2 + 12);
                    // The larger editor is a form of its own and needs a page to open on, so
                    // without pageOf there is no button.
                    if (row.editButton && pageOf) {
                        auto* edit = new QPushButton("✎", body);
                        edit->setObjectName("layoutEditTextContent");
                        edit->setToolTip("Edit Text Content");
                        edit->setFocusPolicy(Qt::TabFocus);
                        connect(edit, &QPushButton::clicked, this, [this, key, text] {
                            spawn(editTextContent(QPointer<LayoutDesignerWidget>(this), pageOf(), key,
                                                  s(text->toPlainText())),
                                  [](const std::string&) {});
                        });
                        labelRow->addWidget(edit);
                    }
                    column->addLayout(labelRow);
                    // This signal also fires for setPlainText; the filling_ check in
                    // propertyChanged tells the two apart.
                    connect(text, &QPlainTextEdit::textChanged, this,
                            [this, key, text] { propertyChanged(key, s(text->toPlainText())); });
                    column->addWidget(text);
                    input = text;
                    break;
                }
                case PropertyRow::Kind::toggle: {
                    auto* box = new QCheckBox(q(row.label), body);
                    box->setChecked(row.on);
                    connect(box, &QCheckBox::toggled, this, [this, key](bool on) { propertyChanged(key, on ? "true" : "false"); });
                    column->addWidget(box);
                    input = box;
                    break;
                }
                case PropertyRow::Kind::choice: {
                    column->addWidget(new QLabel(q(row.label), body));
                    auto* combo = new QComboBox(body);
                    for (const auto& c : row.choices) combo->addItem(q(c));
                    // A stored value that is not among the choices is added, since the box could
                    // not show it otherwise and would stand on a different entry.
                    if (combo->findText(q(row.shown)) < 0) combo->addItem(q(row.shown));
                    combo->setCurrentText(q(row.shown));
                    // textActivated reports a choice by the user, not a change made by
                    // setCurrentText.
                    connect(combo, &QComboBox::textActivated, this, [this, key](const QString& t) { propertyChanged(key, s(t)); });
                    column->addWidget(combo);
                    input = combo;
                    break;
                }
                case PropertyRow::Kind::button: {
                    // Leaves the switch with input still null, so the row has no button when there
                    // is no page to open the picture form on.
                    if (row.action == "selectPicture" && !pageOf) break;
                    auto* button = new QPushButton(q(row.label), body);
                    if (row.action == "selectPicture") {
                        connect(button, &QPushButton::clicked, this, [this] {
                            spawn(pickPicture(QPointer<LayoutDesignerWidget>(this), pageOf()), [](const std::string&) {});
                        });
                    } else {
                        // The other buttons have no value to report; the key alone says which one
                        // was pressed.
                        connect(button, &QPushButton::clicked, this, [this, key] { propertyChanged(key, ""); });
                    }
                    column->addWidget(button);
                    input = button;
                    break;
                }
                case PropertyRow::Kind::caption: {
                    auto* caption = new QLabel(q(row.label), body);
                    caption->setStyleSheet("font-weight: bold;");
                    column->addWidget(caption);
                    break;
                }
                case PropertyRow::Kind::message: {
                    auto* message = new QLabel(q(row.label), body);
                    message->setObjectName("layoutWidthMessage");
                    message->setWordWrap(true);
                    message->setStyleSheet(QString("color: #%1;").arg(row.messageColor & 0xFFFFFF, 6, 16, QChar('0')));
                    column->addWidget(message);
                    break;
                }
            }
            // Captions and messages leave input null and are not registered. The object name is
            // the label, while inputs_ goes by the field key.
            if (input) {
                input->setObjectName(q(row.label));
                inputs_[key] = input;
            }
        }
    }
    column->addStretch(1);
    filling_ = false;
}

// Replaces the whole list on each refresh. The rows hold buttons and no inputs, so unlike in the
// properties there is no caret to keep.
void LayoutDesignerWidget::buildVariables() {
    if (!variablesBody_) return;
    auto* outer = static_cast<QVBoxLayout*>(variablesBody_->layout());
    while (QLayoutItem* item = outer->takeAt(0)) {
        if (QWidget* old = item->widget()) {
            old->hide();
            old->deleteLater();
        }
        delete item;
    }
    auto* sheet = new QWidget(variablesBody_);
    outer->addWidget(sheet);
    auto* column = new QVBoxLayout(sheet);
    column->setContentsMargins(0, 0, 0, 0);
    QWidget* const variablesSheet = sheet;
    auto* add = new QPushButton("+ " + q(TS::l("2872^Add Variable")), variablesSheet);
    add->setObjectName("layoutAddVariable");
    connect(add, &QPushButton::clicked, this, [this] { openVariableDialog(""); });
    column->addWidget(add);
    for (const auto& row : variableRows(state_)) {
        auto* line = new QWidget(variablesSheet);
        auto* h = new QHBoxLayout(line);
        h->setContentsMargins(0, 0, 0, 0);
        auto* del = new QPushButton("✕", line);
        del->setToolTip(q(TS::l("6^Delete")));
        del->setStyleSheet("color: #F44336;");
        del->setFixedWidth(28);
        // Copied for the handlers below, which run long after this loop's row is gone.
        const std::string name = row.name;
        connect(del, &QPushButton::clicked, this, [this, name] {
            // The refresh that follows removes the very button that was clicked, so it goes
            // through afterEdit.
            deleteVariable(state_, name);
            afterEdit();
        });
        auto* open = new QPushButton(q(row.name + (row.displayName.empty() ? "" : "\n" + row.displayName)), line);
        open->setFlat(true);
        open->setStyleSheet("text-align: left;");
        connect(open, &QPushButton::clicked, this, [this, name] { openVariableDialog(name); });
        h->addWidget(del);
        h->addWidget(open, 1);
        if (row.canApply) {
            auto* apply = new QPushButton(q(TS::l("2879^Apply")), line);
            connect(apply, &QPushButton::clicked, this, [this, name] {
                if (applyVariable(state_, name)) afterEdit();
            });
            h->addWidget(apply);
        }
        column->addWidget(line);
    }
    column->addStretch(1);
}

// Opens the form for one variable: an empty name adds a new one, any other edits the variable of
// that name. The dialog does not block, so the method returns while it is open, and the result is
// written to the state by the accept handler.
void LayoutDesignerWidget::openVariableDialog(const std::string& name) {
    Json value;
    for (const auto& [n, v] : state_.variables)
        if (n == name) value = v;
    // Shared, because the handlers use the values after this method has returned; the last handler
    // to go frees them.
    auto values = std::make_shared<VariableDialogValues>(name.empty() ? VariableDialogValues()
                                                                      : VariableDialogValues::forEdit(name, value));
    auto* dialog = new QDialog(this);
    dialog->setObjectName("layoutVariableDialog");
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(q(TS::l(name.empty() ? "2872^Add Variable" : "2877^Edit Variable")));
    dialog->setMinimumWidth(460);
    auto* form = new QFormLayout(dialog);
    auto* nameEdit = new QLineEdit(q(values->name), dialog);
    form->addRow(q(TS::l("140^Name")), nameEdit);
    auto* type = new QComboBox(dialog);
    for (const char* t : {"text", "image", "row", "column", "datagrid", "emptySpace"}) type->addItem(t);
    // As with the property choices, a stored type outside the list is added so that it can be
    // shown and kept.
    if (type->findText(q(values->elementType)) < 0) type->addItem(q(values->elementType));
    type->setCurrentText(q(values->elementType));
    form->addRow(q(TS::l("2873^Element Type")), type);
    auto* textStyle = new QCheckBox("textStyle", dialog);
    auto* colour = new QCheckBox("color", dialog);
    auto* padding = new QCheckBox("padding", dialog);
    auto* borders = new QCheckBox("borders", dialog);
    auto* chips = new QHBoxLayout();
    for (QCheckBox* c : {textStyle, colour, padding, borders}) chips->addWidget(c);
    form->addRow(chips);
    auto* font = new QComboBox(dialog);
    for (const char* f : {"helvetica", "noto_sans", "arial"}) font->addItem(f);
    if (font->findText(q(values->font)) < 0) font->addItem(q(values->font));
    font->setCurrentText(q(values->font));
    auto* size = new QLineEdit(QString::number(values->size), dialog);
    size->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), size));
    auto* bold = new QCheckBox(dialog);
    bold->setChecked(values->bold);
    auto* textColour = new QLineEdit(q(values->textColor), dialog);
    auto* colourText = new QLineEdit(q(values->color), dialog);
    std::vector<QLineEdit*> pads;
    // The order left, right, top, bottom is repeated in padNames and padValues below. The three
    // lists are joined by index alone and have to change together.
    for (int p : {values->padLeft, values->padRight, values->padTop, values->padBottom}) {
        pads.push_back(new QLineEdit(QString::number(p), dialog));
        pads.back()->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), pads.back()));
    }
    std::vector<QLineEdit*> sides;
    // Borders go top, right, bottom, left, again matched by index with sideNames and sideValues;
    // note that this differs from the padding order.
    for (const std::string* b : {&values->borderTop, &values->borderRight, &values->borderBottom, &values->borderLeft})
        sides.push_back(new QLineEdit(q(*b), dialog));
    form->addRow("Font", font);
    form->addRow("Size", size);
    form->addRow("Bold", bold);
    form->addRow("Color", textColour);
    form->addRow(q(TS::l("283^Color")), colourText);
    const char* padNames[] = {"Left", "Right", "Top", "Bottom"};
    for (size_t i = 0; i < pads.size(); ++i) form->addRow(padNames[i], pads[i]);
    const char* sideNames[] = {"Top Color", "Right Color", "Bottom Color", "Left Color"};
    for (size_t i = 0; i < sides.size(); ++i) form->addRow(sideNames[i], sides[i]);
    auto* error = new QLabel(dialog);
    error->setStyleSheet("color: #F44336;");
    form->addRow(error);
    // Brings the check boxes and field rows in line with values. It captures by copy, that is
    // pointers and the shared values, so the handlers below can hold it after the method has
    // ended.
    auto show = [=] {
        textStyle->setVisible(values->textStyleShown());
        padding->setVisible(values->paddingShown());
        textStyle->setChecked(values->textStyleOn);
        colour->setChecked(values->colorOn);
        padding->setChecked(values->paddingOn);
        borders->setChecked(values->bordersOn);
        // The font fields need both: the style switched on and an element type that offers it.
        const bool ts = values->textStyleOn && values->textStyleShown();
        for (QWidget* w : std::initializer_list<QWidget*>{font, size, bold, textColour}) {
            w->setVisible(ts);
            // The form layout made the labels itself, so they have to be looked up by their field
            // and hidden along with it.
            if (auto* l = form->labelForField(w)) l->setVisible(ts);
        }
        colourText->setVisible(values->colorOn);
        if (auto* l = form->labelForField(colourText)) l->setVisible(values->colorOn);
        for (QLineEdit* p : pads) {
            p->setVisible(values->paddingOn);
            if (auto* l = form->labelForField(p)) l->setVisible(values->paddingOn);
        }
        for (QLineEdit* b : sides) {
            b->setVisible(values->bordersOn);
            if (auto* l = form->labelForField(b)) l->setVisible(values->bordersOn);
        }
    };
    show();
    connect(type, &QComboBox::textActivated, dialog, [=](const QString& t) {
        // The type decides which options are on offer, so the form is brought up to date right
        // after it.
        values->setElementType(s(t));
        show();
    });
    // clicked and not toggled: show() sets the boxes with setChecked, which would emit toggled and
    // run the handler again.
    connect(textStyle, &QCheckBox::clicked, dialog, [=](bool on) { values->textStyleOn = on; show(); });
    connect(colour, &QCheckBox::clicked, dialog, [=](bool on) { values->colorOn = on; show(); });
    connect(padding, &QCheckBox::clicked, dialog, [=](bool on) { values->paddingOn = on; show(); });
    connect(borders, &QCheckBox::clicked, dialog, [=](bool on) { values->bordersOn = on; show(); });
    auto* buttons = new QDialogButtonBox(dialog);
    buttons->addButton(q(TS::l("4^Cancel")), QDialogButtonBox::RejectRole);
    buttons->addButton(q(TS::l(name.empty() ? "114^Add" : "3^Save")), QDialogButtonBox::AcceptRole);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::accepted, dialog, [=] {
        // Reads a whole number, or gives the fallback when the field is empty or the number does
        // not fit an int.
        auto whole = [](QLineEdit* e, int fallback) {
            bool ok = false;
            const int v = e->text().toInt(&ok);
            return ok ? v : fallback;
        };
        values->name = s(nameEdit->text());
        values->font = s(font->currentText());
        // An emptied size becomes 8 for a new variable and keeps the stored size for an edited
        // one. The paddings below work the same way with 0.
        values->size = whole(size, name.empty() ? 8 : values->size);
        values->bold = bold->isChecked();
        // An empty text colour keeps the value from before, while the element's own colour on the
        // next line is taken as typed, even when empty.
        values->textColor = s(textColour->text()).empty() ? values->textColor : s(textColour->text());
        values->color = s(colourText->text());
        int* padValues[] = {&values->padLeft, &values->padRight, &values->padTop, &values->padBottom};
        for (size_t i = 0; i < pads.size(); ++i) *padValues[i] = whole(pads[i], name.empty() ? 0 : *padValues[i]);
        std::string* sideValues[] = {&values->borderTop, &values->borderRight, &values->borderBottom, &values->borderLeft};
        for (size_t i = 0; i < sides.size(); ++i) *sideValues[i] = s(sides[i]->text().trimmed());
        // An empty answer means stored. Otherwise the reason is shown and the dialog stays open
        // with what was typed, so the user can correct it and try again.
        const std::string refused = name.empty() ? addVariable(state_, *values) : saveVariable(state_, name, *values);
        if (!refused.empty()) {
            error->setText(q(refused));
            return;
        }
        dialog->accept();
        afterEdit();
    });
    dialog->open();
}

// Brings the panels in line with state_ and the palette, and is called after each change to them.
// It must not run directly from a signal of a property input, whose widget it may replace;
// afterEdit is there for that.
void LayoutDesignerWidget::refresh() {
    const bool palette = palette_.showing;
    leftStack_->setCurrentIndex(palette ? 1 : 0);
    leftTitle_->setText(q(TS::l(palette ? "2822^Elements" : "2823^Hierarchy")));
    backButton_->setVisible(palette);
    addButton_->setVisible(!palette && !options_.imageEditingOnly);
    doneButton_->setVisible(palette && !options_.imageEditingOnly);
    doneButton_->setEnabled(palette_.canAdd());
    if (palette) {
        filling_ = true;
        // Marking the row reports a row change, which filling_ keeps from being taken as a new
        // choice.
        paletteList_->setCurrentRow(palette_.chosen);
        filling_ = false;
    }
    if (!keepTree_) buildTree();
    undo_->setEnabled(state_.canUndo());
    redo_->setEnabled(state_.canRedo());
    badge_->setText(q(historyBadge(state_)));
    const bool selected = state_.selectedElement != nullptr && !options_.imageEditingOnly;
    moveGroup_->setVisible(selected);
    delete_->setVisible(selected);
    // The elements go before the path, because the selection is a path within that list.
    canvas_->setElements(state_.elementsAsJson());
    canvas_->setSelectedPath(state_.selectedElement ? state_.pathOf(state_.selectedElement.get()) : "");
    buildProperties();
    buildVariables();
    // Last, because the widths depend on the selected element.
    applySizes();
}

// Handles undo and redo for the whole designer, whichever of its widgets has the focus. Returning
// false lets a key go on as usual, and returning true ends it here.
bool LayoutDesignerWidget::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    auto* w = qobject_cast<QWidget*>(watched);
    // The filter sees the keys of the whole application. This leaves those outside the designer
    // alone, and also the repeats Qt sends to the parents of a widget that ignored a key, so one
    // press is not handled twice.
    if (!w || (w != this && !isAncestorOf(w)) || w != QApplication::focusWidget()) return false;
    // Key_Z has the code of the capital letter, 90, while designerKeyAction is given 122, the code
    // of the small z. Other keys pass unchanged.
    const int logical = key->key() == Qt::Key_Z ? 122 : key->key();
    const DesignerKeyAction action =
        designerKeyAction(logical, key->modifiers().testFlag(Qt::ControlModifier),
                          key->modifiers().testFlag(Qt::ShiftModifier), state_.canUndo(), state_.canRedo());
    if (action == DesignerKeyAction::none) return false;
    if (action == DesignerKeyAction::undo) state_.undo();
    else state_.redo();
    refresh();
    // The restored selection may have other inputs: the keys stay in the designer.
    QWidget* focus = QApplication::focusWidget();
    // The refresh may have hidden or replaced the input that had the focus. Without a focus inside
    // the designer the next key press would fail the check above, and a series of undo steps would
    // stop after the first.
    if (!focus || !focus->isVisible() || !isAncestorOf(focus)) {
        // The tree taking the focus makes its first node current: that selects nothing.
        filling_ = true;
        tree_->setFocus(Qt::OtherFocusReason);
        filling_ = false;
    }
    // Taken here: an input's own undo would fight the restored value.
    return true;
}

// Lets the user choose a logo in the picture form and puts it on the selected element. It takes
// the designer as a QPointer because the form can stay open longer than the designer lives.
Task<void> LayoutDesignerWidget::pickPicture(QPointer<LayoutDesignerWidget> self, PageRef page) {
    GenListForm::OpenFormArgs args;
    args.args = GenArgs{{"itemId", DynValue("COMPANY_LOGO")}};
    const PageResult answer = co_await GenListForm::openForm(page, GenListForms::logoPicture, args);
    // After the wait nothing is certain: the designer or page may be gone, and an answer other
    // than a string means that no picture was chosen.
    if (!self || !page.mounted() || !std::holds_alternative<std::string>(answer)) co_return;
    std::string attachments;
    try {
        // Without an attachments folder there is nothing to check the choice against, so it is
        // dropped without a message.
        attachments = FileTools::getDbDataAttachDir(SessionService::dbName()).string();
    } catch (const std::exception&) {
        co_return;
    }
    // A picture outside the folder's attachments is not taken.
    if (applyChosenPicture(self->state_, chosenPicturePath(std::get<std::string>(answer), attachments))) self->refresh();
}

// key and current are taken by value, because the coroutine outlives the click handler that starts
// it and references would be left dangling.
Task<void> LayoutDesignerWidget::editTextContent(QPointer<LayoutDesignerWidget> self, PageRef page, std::string key,
                                                 std::string current) {
    GenListForm::OpenFormArgs args;
    args.title = "Edit Text Content";
    args.parentTableName = GenListForms::doc;
    args.args = GenArgs{{"currentTextContent", DynValue(std::move(current))}};
    const PageResult answer = co_await GenListForm::openForm(page, GenListForms::textContentEditorForm, args);
    // Saved: the text as the field's own change; closed without a text: nothing.
    if (!self || !std::holds_alternative<std::string>(answer)) co_return;
    self->propertyChanged(key, std::get<std::string>(answer));
}

void LayoutDesignerWidget::followSelected() {
    if (!state_.selectedElement) return;
    // Opens the way down to the selected element by adding its parents to expanded_; the refresh
    // then builds the tree with them open. Paths already there do no harm in a set.
    for (const auto& p : collectAllParentPaths(state_.selectedElement.get(), state_.invoiceData)) expanded_.insert(p);
    refresh();
    // Scrolling waits until the rebuilt tree has been laid out. The path is read again at that
    // time, because the selection may have changed or been cleared in the meantime.
    QTimer::singleShot(300, this, [self = QPointer<LayoutDesignerWidget>(this)] {
        if (!self || !self->state_.selectedElement) return;
        const QString path = q(self->state_.pathOf(self->state_.selectedElement.get()));
        // The iterator visits the items in closed branches as well, and the search ends at the
        // first path that matches.
        for (QTreeWidgetItemIterator it(self->tree_); *it; ++it) {
            if ((*it)->data(0, kPathRole).toString() != path) continue;
            self->tree_->scrollToItem(*it, QAbstractItemView::PositionAtTop);
            return;
        }
    });
}

// Second half of a drop, run from the event loop. The refresh comes in any case and clears the
// faded look of the dragged node; the message follows for an element refused over its size,
// provided there is a page and the designer is visible.
void LayoutDesignerWidget::dropped(DropOutcome outcome) {
    refresh();
    if (outcome != DropOutcome::refusedSize || !pageOf || !isVisible()) return;
    spawn(showMessage(QPointer<LayoutDesignerWidget>(this), pageOf(),
                      "Please add height/width to your text/image element"),
          [](const std::string&) {});
}

Task<void> LayoutDesignerWidget::showMessage(QPointer<LayoutDesignerWidget> self, PageRef page, std::string message) {
    // The coroutine works on page and message alone, which it holds by value, so the designer may
    // close while the popup is open.
    if (!self) co_return;
    co_await page.popup(PopupRequest{"", std::move(message), {"OK"}, true});
}

// Writes the current layout to a PDF in the background and opens it when that worked. The outcome,
// good or bad, goes to onPreview together with a flag that tells whether it is an error.
void LayoutDesignerWidget::preview() {
    // Read here on the window thread, so the worker gets a finished text and does not touch the
    // state while the user goes on editing.
    const std::string text = state_.getCurrentTemplateData();
    std::string path;
    try {
        const auto dir = FileTools::getDbPdfDir("NESKA");
        std::error_code ec;
        // The form with an error code does not throw when the folder cannot be made, so execution
        // goes on to the writing step.
        std::filesystem::create_directories(dir, ec);
        path = (dir / "layout_designer_preview.pdf").string();
    } catch (const std::exception& e) {
        if (onPreview) onPreview(TS::lArgs("2819^Unexpected error:\n{0}", {std::string(e.what())}), true);
        return;
    }
    // The file name is fixed, so the button stays off until the run is over; otherwise a second
    // run could write to the same file.
    pdf_->setEnabled(false);
    QPointer<LayoutDesignerWidget> self(this);
    BackgroundWorker::start("layout preview", [self, text, path] {
        const DesignerPreviewOutcome out = writeDesignerPreviewPdf(text, path);
        // The worker merely carries self along; it is checked and used back on the window thread,
        // where the designer is also destroyed.
        QMetaObject::invokeMethod(
            qApp,
            [self, out, path] {
                if (!self) return;  // closed meanwhile: nothing shown or opened
                self->pdf_->setEnabled(true);
                const std::string message =
                    out.error.empty() ? TS::lArgs("2817^PDF generated at:\n{0}", {path})
                    : out.unexpected  ? TS::lArgs("2819^Unexpected error:\n{0}", {out.error})
                                      : TS::lArgs("2818^Error generating PDF:\n{0}", {out.error});
                // The message is handed over before the file is opened, so it is there even if the
                // viewer covers the window.
                if (self->onPreview) self->onPreview(message, !out.error.empty());
                if (out.error.empty()) UiGenDocPreview::openFile(path);
            },
            Qt::QueuedConnection);
    });
}

}  // namespace neska
