/*
 * Turns a form's controls into a tree of widgets that follows a LayoutPlan. setControls computes a
 * new plan; if its structure matches the current one, updateInPlace passes the new controls to the
 * existing renderers, otherwise build replaces the whole content. Each renderer sits in a
 * SlotFrame that gives it insets, width and tooltip, and rows wrap their items with a FlowLayout.
 * Renderers and drag groups receive the same FormLayoutState as the widget, which is overwritten
 * on a refresh and exchanged on a rebuild.
 */
#include "simple_form_generator/gen/layout/form_layout_widget.h"

#include <QApplication>
#include <QEvent>
#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "simple_form_generator/gen/layout/drag_n_drop_widget.h"
#include "simple_form_generator/gen/ui/shared/frames.h"

namespace neska {

// ---- FlowLayout

FlowLayout::FlowLayout(QWidget* parent) : QLayout(parent) {
    // doLayout reads neither margins nor spacing, so other values here would not move the items.
    setContentsMargins(0, 0, 0, 0);
    setSpacing(0);
}

// The layout owns the items it still holds; those given out by takeAt are no longer in the list.
FlowLayout::~FlowLayout() {
    for (QLayoutItem* item : items_) delete item;
}

void FlowLayout::addItem(QLayoutItem* item) { items_.push_back(item); }

// Qt walks a layout until it gets null, so an index out of range must give null.
QLayoutItem* FlowLayout::itemAt(int index) const {
    return index >= 0 && index < count() ? items_[static_cast<size_t>(index)] : nullptr;
}

// Ownership passes to the caller, and later items move down by one index.
QLayoutItem* FlowLayout::takeAt(int index) {
    if (index < 0 || index >= count()) return nullptr;
    QLayoutItem* item = items_[static_cast<size_t>(index)];
    items_.erase(items_.begin() + index);
    return item;
}

// A dry run that moves nothing: three items 40 wide and 20 high at width 100 take two lines, so
// the height is 40.
int FlowLayout::heightForWidth(int width) const { return doLayout(QRect(0, 0, width, 0), false); }

// The largest single minimum is enough, since each item can have a line to itself.
QSize FlowLayout::minimumSize() const {
    QSize size;
    for (QLayoutItem* item : items_) size = size.expandedTo(item->minimumSize());
    return size;
}

QSize FlowLayout::sizeHint() const {
    // On one line when nothing limits the width.
    int width = 0, height = 0;
    for (QLayoutItem* item : items_) {
        if (item->isEmpty()) continue;
        width += item->sizeHint().width();
        height = std::max(height, item->sizeHint().height());
    }
    return {width, height};
}

void FlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    doLayout(rect, true);
}

// Places the items line by line and returns the height used; apply false only measures. Each line
// is gathered first and placed afterwards, because centring an item needs the height of the whole
// line.
int FlowLayout::doLayout(const QRect& rect, bool apply) const {
    const int left = rect.x(), right = rect.x() + rect.width();
    int y = rect.y();
    size_t i = 0;
    while (i < items_.size()) {
        // One line: as many items as fit, at least one.
        size_t end = i;
        int x = left, lineHeight = 0;
        while (end < items_.size()) {
            QLayoutItem* item = items_[end];
            // An empty item, such as a hidden widget, takes no room but stays in the sequence.
            const QSize hint = item->isEmpty() ? QSize(0, 0) : item->sizeHint();
            // The first item of a line is accepted even when it is wider than the rect. Without
            // end > i such an item would leave the line empty, and the outer loop would never
            // advance.
            if (end > i && x + hint.width() > right) break;
            x += hint.width();
            lineHeight = std::max(lineHeight, hint.height());
            ++end;
        }
        if (apply) {
            x = left;
            for (size_t k = i; k < end; ++k) {
                QLayoutItem* item = items_[k];
                const QSize hint = item->isEmpty() ? QSize(0, 0) : item->sizeHint();
                item->setGeometry(QRect(QPoint(x, y + (lineHeight - hint.height()) / 2), hint));
                x += hint.width();
            }
        }
        y += lineHeight;
        i = end;
    }
    return y - rect.y();
}

// ---- The frame's pieces

namespace {

QColor colorOf(ArgbColor argb) { return QColor::fromRgba(static_cast<QRgb>(argb)); }

}  // namespace

void paintStick(QPainter& painter, const QRectF& rect, const Stick& stick) {
    if (!stick.inStick) return;
    paintFramePiece(painter, rect, framePieceOf(stick, false));
}

// ---- SlotFrame

SlotFrame::SlotFrame(const LayoutSlot& slot, ControlRenderer* renderer, QWidget* parent)
    : QWidget(parent), renderer_(renderer), stick_(slot.stick) {
    setObjectName(QString::fromStdString("slot_" + (slot.control ? slot.control->fieldName : std::string())));
    auto* box = new QVBoxLayout(this);
    box->setSpacing(0);
    box->setContentsMargins(static_cast<int>(std::lround(slot.insets.left)), static_cast<int>(std::lround(slot.insets.top)),
                            static_cast<int>(std::lround(slot.insets.right)), 0);
    // The frame becomes the renderer's parent, so Qt deletes the renderer together with the frame.
    renderer_->setParent(this);
    box->addWidget(renderer_);
    if (slot.tooltip.kind != LayoutTooltip::Kind::none) {
        setToolTip(QString::fromStdString(slot.tooltip.text));
        tooltipBackground_ = slot.tooltip.background;
    }
    // A hidden control keeps its padding and width but no height.
    if (!slot.drawn) setFixedHeight(0);
}

// Fixes the frame's width as the plan's box asks. For intrinsicStep the natural width is rounded
// up to a multiple of box.width: 130 with a step of 50 becomes 150. A step of zero or less would
// not divide sensibly, so the natural width is used.
void SlotFrame::applyBox(const LayoutBox& box) {
    box_ = box;
    // Asks the base class, because the override returns the fixed width once one is set, and a
    // repeated call would then measure its own earlier result.
    const int natural = QWidget::sizeHint().width();
    switch (box.kind) {
        case LayoutBoxKind::fixedWidth: setFixedWidth(static_cast<int>(std::lround(box.width))); break;
        case LayoutBoxKind::intrinsicStep:
            if (box.width > 0)
                setFixedWidth(static_cast<int>(std::ceil(natural / box.width) * box.width));
            else
                setFixedWidth(natural);
            break;
        case LayoutBoxKind::unchanged: break;
    }
}

QSize SlotFrame::sizeHint() const {
    QSize hint = QWidget::sizeHint();
    // Equal minimum and maximum mean that the size was fixed, by applyBox or for an undrawn slot,
    // and the hint must then say the same.
    if (minimumWidth() == maximumWidth()) hint.setWidth(minimumWidth());
    if (minimumHeight() == maximumHeight()) hint.setHeight(minimumHeight());
    return hint;
}

void SlotFrame::paintEvent(QPaintEvent*) {
    if (!stick_.inStick) return;
    QPainter p(this);
    // Follows the renderer's geometry and not the frame's, so the insets stay outside the stick.
    paintStick(p, QRectF(renderer_->geometry()), stick_);
}

bool SlotFrame::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip && !toolTip().isEmpty()) {
        // The developer tooltip stands out on its own colour; the others keep the standard look.
        QPalette look = QApplication::palette("QTipLabel");
        if (tooltipBackground_ != 0) {
            look.setColor(QPalette::ToolTipBase, colorOf(tooltipBackground_));
            look.setColor(QPalette::ToolTipText, Qt::white);
        }
        // The tooltip palette is shared by the whole application, so it is set before each tip;
        // otherwise one slot's colour would carry over to the next tip.
        QToolTip::setPalette(look);
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), toolTip(), this);
        return true;
    }
    return QWidget::event(event);
}

// ---- FormLayoutWidget

FormLayoutWidget::FormLayoutWidget(FormLayoutContext context, LayoutOptions options, QWidget* parent)
    : QWidget(parent), options_(std::move(options)), state_(std::make_shared<FormLayoutState>()) {
    state_->context = std::move(context);
    // Starts with the plan of an empty form, because setControls and setOptions read state_->plan
    // before any controls have been given.
    state_->plan = std::make_shared<LayoutPlan>(layoutControls({}, {}, options_));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
}

FormLayoutWidget::~FormLayoutWidget() = default;

// Lays out the controls of the current plan again under the new options.
void FormLayoutWidget::setOptions(LayoutOptions options) {
    setControls(state_->plan->controls, state_->plan->allControls, std::move(options));
}

void FormLayoutWidget::setControls(GenControls controls, GenControls allControls, LayoutOptions options) {
    options_ = std::move(options);
    setControls(std::move(controls), std::move(allControls));
}

void FormLayoutWidget::setControls(GenControls controls, GenControls allControls) {
    auto plan = std::make_shared<LayoutPlan>(layoutControls(std::move(controls), std::move(allControls), options_));
    // content_ is null before the first build, so the first call builds even if its plan matches
    // the constructor's empty one.
    const bool inPlace = content_ && plan->sameStructure(*state_->plan);
    // The renderers' flows read the plan through the shared state; a flow still running keeps
    // the plan it started with.
    auto fresh = std::make_shared<FormLayoutState>();
    fresh->context = state_->context;
    fresh->plan = std::move(plan);
    // Assigning through the pointer reaches all holders of this state object. A rebuild makes a
    // new object instead, so old widgets that wait for their deletion keep the plan they were
    // built from.
    if (inPlace) {
        *state_ = *fresh;
        updateInPlace();
        return;
    }
    state_ = std::move(fresh);
    build();
}

// Frames and slots are matched by index, which holds because the caller has found both plans to
// have the same structure.
void FormLayoutWidget::updateInPlace() {
    const LayoutPlan& plan = *state_->plan;
    for (size_t i = 0; i < frames_.size() && i < plan.controlSlots.size(); ++i)
        if (frames_[i]) frames_[i]->renderer()->update(plan.controlSlots[i].control);
    // Drag groups are given their own list of controls. It is read back from the renderers, so
    // this must come after they have been updated.
    for (DragNDropWidget* group : content_->findChildren<DragNDropWidget*>()) {
        GenControls cards;
        for (int k = 0; k < group->count(); ++k) {
            auto* frame = qobject_cast<SlotFrame*>(group->child(k));
            // A child that is no SlotFrame adds a null, so that list positions still match the
            // group's children.
            cards.push_back(frame ? frame->renderer()->control() : nullptr);
        }
        group->setControls(std::move(cards));
    }
}

// The frame and tab lists hold plain pointers into content_, so they are emptied along with it.
void FormLayoutWidget::clear() {
    frames_.clear();
    tabOrder_.clear();
    if (content_) {
        layout()->removeWidget(content_);
        // Hidden at once, so that nothing of the old page takes a key or a click from now on, and
        // deleted later: the rebuild may come from inside one of its own widgets' signals.
        content_->hide();
        content_->deleteLater();
        content_ = nullptr;
    }
}

// Writes into frames_ by slot index, so build must have sized the list beforehand.
SlotFrame* FormLayoutWidget::makeSlot(int slotIndex, QWidget* parent) {
    const LayoutSlot& slot = state_->plan->controlSlots[static_cast<size_t>(slotIndex)];
    // Created without a parent; the SlotFrame constructor adopts it.
    ControlRenderer* renderer = controlToFormWidget(RendererInput{slot, state_}, nullptr);
    auto* frame = new SlotFrame(slot, renderer, parent);
    frames_[static_cast<size_t>(slotIndex)] = frame;
    return frame;
}

// A plain item uses its first slot index and takes the item's own box. In a drag group each card
// takes the box of its slot, while the item's box applies to the group as a whole. slotIndexes
// must not be empty for a plain item.
QWidget* FormLayoutWidget::makeItem(const LayoutItem& item, QWidget* parent) {
    if (!item.isDragGroup) {
        SlotFrame* frame = makeSlot(item.slotIndexes.front(), parent);
        frame->applyBox(item.box);
        return frame;
    }
    std::vector<QWidget*> cards;
    GenControls controls;
    for (int index : item.slotIndexes) {
        SlotFrame* frame = makeSlot(index, nullptr);
        frame->applyBox(state_->plan->controlSlots[static_cast<size_t>(index)].box);
        cards.push_back(frame);
        controls.push_back(frame->renderer()->control());
    }
    auto* group = new DragNDropWidget(std::move(cards), std::move(controls), state_, parent);
    group->setObjectName("dragGroup");
    switch (item.box.kind) {
        case LayoutBoxKind::fixedWidth: group->setFixedWidth(static_cast<int>(std::lround(item.box.width))); break;
        default: break;
    }
    return group;
}

// Replaces the content with new widgets for the current plan. The old content goes first, then
// frames_ gets one empty place for each slot, since makeItem fills them by index; the tab order
// can be collected only after that.
void FormLayoutWidget::build() {
    clear();
    ++builds_;
    const LayoutPlan& plan = *state_->plan;
    frames_.assign(plan.controlSlots.size(), nullptr);
    content_ = new QWidget(this);
    content_->setObjectName("formLayoutContent");
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    for (const LayoutEntry& entry : plan.entries) {
        if (entry.kind == LayoutEntryKind::row) {
            auto* row = new QWidget(content_);
            row->setObjectName("row");
            auto* flow = new FlowLayout(row);
            for (const LayoutItem& item : entry.items) flow->addWidget(makeItem(item, row));
            QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
            // The height of a row depends on how many lines its items wrap into at the given
            // width.
            policy.setHeightForWidth(true);
            row->setSizePolicy(policy);
            column->addWidget(row);
            continue;
        }
        for (const LayoutItem& item : entry.items) column->addWidget(makeItem(item, content_), 0, Qt::AlignLeft);
    }
    layout()->addWidget(content_);

    // Tab follows the focus order; controls that do not count share the order before them.
    std::vector<std::pair<std::pair<int, int>, QWidget*>> order;
    for (size_t i = 0; i < frames_.size(); ++i) {
        if (!frames_[i]) continue;
        // One renderer can offer several widgets to focus; those that Tab cannot reach are left
        // out.
        for (QWidget* target : frames_[i]->renderer()->focusChain())
            if (target && target->focusPolicy() & Qt::TabFocus)
                order.push_back({{plan.controlSlots[i].focusOrder, static_cast<int>(i)}, target});
    }
    // Sorts by focus order, then by slot index: slots 0, 1 and 2 with orders 2, 1 and 1 are
    // visited as 1, 2, 0. The stable sort keeps the widgets of one slot in the sequence of their
    // focus chain.
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& entry : order) tabOrder_.push_back(entry.second);
    for (size_t i = 1; i < tabOrder_.size(); ++i) QWidget::setTabOrder(tabOrder_[i - 1], tabOrder_[i]);
    content_->show();
    focusPending_ = plan.firstFocus.has_value();
    // If the widget is not visible yet, the focus stays pending and showEvent applies it.
    if (isVisible()) applyFirstFocus();
}

void FormLayoutWidget::applyFirstFocus() {
    if (!focusPending_) return;
    // Cleared before anything else, so that hiding and showing the form again does not pull the
    // focus away from where the user left it.
    focusPending_ = false;
    const LayoutPlan& plan = *state_->plan;
    if (!plan.firstFocus) return;
    // The index fits because build sized frames_ from the plan's slots; the frame or its focus
    // target may still be null, and then the focus stays where it is.
    SlotFrame* frame = frames_[static_cast<size_t>(*plan.firstFocus)];
    if (QWidget* target = frame ? frame->renderer()->focusTarget() : nullptr) target->setFocus(Qt::OtherFocusReason);
}

void FormLayoutWidget::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    applyFirstFocus();
}

ControlRenderer* FormLayoutWidget::renderer(const std::string& fieldName) const {
    SlotFrame* frame = slotFrame(fieldName);
    return frame ? frame->renderer() : nullptr;
}

// Searches in slot order, so with a repeated field name the first frame wins; an unknown name
// gives null, which renderer passes on.
SlotFrame* FormLayoutWidget::slotFrame(const std::string& fieldName) const {
    for (SlotFrame* frame : frames_)
        if (frame && frame->renderer()->fieldName() == fieldName) return frame;
    return nullptr;
}

// Returns the renderers in slot order, leaving out slots without a frame, so positions here need
// not equal slot indexes.
std::vector<ControlRenderer*> FormLayoutWidget::renderers() const {
    std::vector<ControlRenderer*> out;
    for (SlotFrame* frame : frames_)
        if (frame) out.push_back(frame->renderer());
    return out;
}

}  // namespace neska
