// The form's layout: lines of controls, each in the frame of its slot, the boxes' widths fitted to
// the width the widget gets.
//
// Fitting and the page around it must settle. The page's scroll area decides whether it needs its
// vertical bar from the content's height at the viewport's width, and resizes the content at once,
// from inside the content's own resize; a fit changes that height (boxes widened to the width
// without the bar make the content taller, which brings the bar back, whose width narrows the
// boxes, which makes it short enough to lose the bar, and so on). If every width were fitted as it
// came, the two would drive each other without end, each resize nested in the last, until the
// stack runs out. So:
// - a fit that would change nothing (the width already fitted) does nothing;
// - fitting only sets the widths of the boxes inside, never the widget's own size, and asks its
//   parent for a new layout through a posted request (updateGeometry), not from inside the resize;
// - a narrowing is always taken, so no box is ever wider than the widget;
// - a widening back to a width already fitted for the same content in the same frame (the scroll
//   area, or the window, at the same outer size) is not taken: the two widths are the content with
//   and without the bar, and the narrower stays. What is measured decides, not how fast the
//   passes come, so the page settles after a few passes however slow the machine is. The price is
//   at most a bar's width of blank at the right, until the frame's size or the content changes;
//   then every width is fitted again (a frame that grows gets its full width).
#include "ui/simple_form_generator/gen/layout/form_layout_widget.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <utility>

#include "ui/simple_form_generator/gen/layout/drag_n_drop_widget.h"
#include "ui/simple_form_generator/gen/ui/shared/frames.h"

namespace neska {

// ---- FlowLayout

FlowLayout::FlowLayout(QWidget* parent) : QLayout(parent) {
    setContentsMargins(0, 0, 0, 0);
    setSpacing(0);
}

FlowLayout::~FlowLayout() {
    for (QLayoutItem* item : items_) delete item;
}

void FlowLayout::addItem(QLayoutItem* item) { items_.push_back(item); }

QLayoutItem* FlowLayout::itemAt(int index) const {
    return index >= 0 && index < count() ? items_[static_cast<size_t>(index)] : nullptr;
}

QLayoutItem* FlowLayout::takeAt(int index) {
    if (index < 0 || index >= count()) return nullptr;
    QLayoutItem* item = items_[static_cast<size_t>(index)];
    items_.erase(items_.begin() + index);
    return item;
}

int FlowLayout::heightForWidth(int width) const { return doLayout(QRect(0, 0, width, 0), false); }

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

namespace {

// An item's size on its line: its width, and the height it needs at that width. An item that
// wraps (a text) and is wider than the room left on the line (room) is narrowed to that room,
// down to its minimum width; it then wraps there rather than going under what stands before it.
QSize flowSizeOf(const QLayoutItem* item, int room) {
    if (item->isEmpty()) return {0, 0};
    QSize hint = item->sizeHint();
    if (item->hasHeightForWidth()) {
        if (room > 0 && hint.width() > room) hint.setWidth(std::max(room, item->minimumSize().width()));
        hint.setHeight(item->heightForWidth(hint.width()));
    }
    return hint;
}

}  // namespace

int FlowLayout::doLayout(const QRect& rect, bool apply) const {
    const int left = rect.x(), right = rect.x() + rect.width();
    int y = rect.y();
    size_t i = 0;
    while (i < items_.size()) {
        // One line: as many items as fit, at least one.
        size_t end = i;
        int x = left, lineHeight = 0;
        while (end < items_.size()) {
            const QSize size = flowSizeOf(items_[end], right - x);
            if (end > i && x + size.width() > right) break;
            x += size.width();
            lineHeight = std::max(lineHeight, size.height());
            ++end;
        }
        if (apply) {
            x = left;
            for (size_t k = i; k < end; ++k) {
                const QSize size = flowSizeOf(items_[k], right - x);
                items_[k]->setGeometry(QRect(QPoint(x, y + (lineHeight - size.height()) / 2), size));
                x += size.width();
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
    renderer_->setParent(this);
    box->addWidget(renderer_);
    if (slot.tooltip.kind != LayoutTooltip::Kind::none) {
        setToolTip(QString::fromStdString(slot.tooltip.text));
        tooltipBackground_ = slot.tooltip.background;
    }
    // A hidden control keeps its padding and width but no height.
    if (!slot.drawn) setFixedHeight(0);
}

int SlotFrame::boxWidth(const LayoutBox& box) const {
    const int natural = QWidget::sizeHint().width();
    switch (box.kind) {
        case LayoutBoxKind::fixedWidth: return static_cast<int>(std::lround(box.width));
        case LayoutBoxKind::intrinsicStep:
            return box.width > 0 ? static_cast<int>(std::ceil(natural / box.width) * box.width) : natural;
        case LayoutBoxKind::unchanged: break;
    }
    return natural;
}

void SlotFrame::applyBox(const LayoutBox& box, int room) {
    if (box.kind == LayoutBoxKind::unchanged) return;
    const int width = boxWidth(box);
    const int fitted = room > 0 ? std::min(width, room) : width;
    if (minimumWidth() == fitted && maximumWidth() == fitted) return;
    setFixedWidth(fitted);
}

QSize SlotFrame::sizeHint() const {
    QSize hint = QWidget::sizeHint();
    if (minimumWidth() == maximumWidth()) hint.setWidth(minimumWidth());
    if (minimumHeight() == maximumHeight()) hint.setHeight(minimumHeight());
    return hint;
}

void SlotFrame::paintEvent(QPaintEvent*) {
    if (!stick_.inStick) return;
    QPainter p(this);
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
    state_->plan = std::make_shared<LayoutPlan>(layoutControls({}, {}, options_));
    // Its content stands at the top left, as its page's: see the content widget.
    setAttribute(Qt::WA_StaticContents);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
}

FormLayoutWidget::~FormLayoutWidget() = default;

void FormLayoutWidget::setOptions(LayoutOptions options) {
    setControls(state_->plan->controls, state_->plan->allControls, std::move(options));
}

void FormLayoutWidget::setControls(GenControls controls, GenControls allControls, LayoutOptions options) {
    options_ = std::move(options);
    setControls(std::move(controls), std::move(allControls));
}

void FormLayoutWidget::setScreen(ScreenMetrics screen) {
    if (options_.screen.width == screen.width && options_.screen.height == screen.height) return;
    LayoutOptions options = options_;
    options.screen = screen;
    const LayoutPlan& before = *state_->plan;
    auto plan = std::make_shared<LayoutPlan>(layoutControls(before.controls, before.allControls, options));
    if (!content_ || !plan->sameStructureButWidths(before)) {
        setControls(before.controls, before.allControls, std::move(options));
        return;
    }
    options_ = std::move(options);
    // The renderers' flows read the plan through the shared state; a flow still running keeps
    // the plan it started with.
    std::shared_ptr<const LayoutPlan> old = std::exchange(state_->plan, std::move(plan));
    const LayoutPlan& after = *state_->plan;
    for (size_t i = 0; i < frames_.size() && i < after.controlSlots.size(); ++i) {
        const LayoutSlot& slot = after.controlSlots[i];
        const LayoutSlot& was = old->controlSlots[i];
        if (frames_[i] && (slot.width != was.width || slot.splitView != was.splitView || !(slot.box == was.box)))
            frames_[i]->renderer()->takeSlotWidth(slot);
    }
    // The boxes take the new rule at the width the widget has now.
    newContent();
    if (width() > 0 && width() != fittedTo_) {
        fittedTo_ = width();
        ++fits_;
    }
    fitBoxes();
    fittedWidths_.push_back(fittedTo_);
}

FormLayoutWidget::FitGround FormLayoutWidget::currentGround() const {
    QWidget* frame = fitFrame();
    return FitGround{contentGeneration_, frame, frame ? frame->size() : QSize()};
}

void FormLayoutWidget::newContent() {
    ++contentGeneration_;
    ground_ = currentGround();
    fittedWidths_.clear();
}

void FormLayoutWidget::setControls(GenControls controls, GenControls allControls) {
    // New content may well need another width: every width may be fitted again.
    newContent();
    auto plan = std::make_shared<LayoutPlan>(layoutControls(std::move(controls), std::move(allControls), options_));
    const bool inPlace = content_ && plan->sameStructure(*state_->plan);
    // The renderers' flows read the plan through the shared state; a flow still running keeps
    // the plan it started with.
    auto fresh = std::make_shared<FormLayoutState>();
    fresh->context = state_->context;
    fresh->plan = std::move(plan);
    if (inPlace) {
        *state_ = *fresh;
        updateInPlace();
        return;
    }
    if (content_ && spliceInPlace(fresh)) return;
    state_ = std::move(fresh);
    build();
}

namespace {

using StructureSlot = LayoutStructureKey::Slot;

// The place in the list and in the focus order move with the lines before: the tab order is
// made again from the new plan.
bool sameSlotKey(const StructureSlot& a, const StructureSlot& b) {
    if (a.index == b.index && a.focusOrder == b.focusOrder) return a == b;
    StructureSlot moved = b;
    moved.index = a.index;
    moved.focusOrder = a.focusOrder;
    return a == moved;
}

// Entries compared by what they hold, wherever their slots stand in the list.
bool sameEntry(const LayoutStructureKey& a, const LayoutEntry& ea, const LayoutStructureKey& b, const LayoutEntry& eb) {
    if (ea.kind != eb.kind || ea.items.size() != eb.items.size()) return false;
    for (size_t i = 0; i < ea.items.size(); ++i) {
        const LayoutItem& ia = ea.items[i];
        const LayoutItem& ib = eb.items[i];
        if (ia.isDragGroup != ib.isDragGroup || !(ia.box == ib.box) || ia.slotIndexes.size() != ib.slotIndexes.size())
            return false;
        for (size_t k = 0; k < ia.slotIndexes.size(); ++k)
            if (!sameSlotKey(a.slotKeys[static_cast<size_t>(ia.slotIndexes[k])],
                             b.slotKeys[static_cast<size_t>(ib.slotIndexes[k])]))
                return false;
    }
    return true;
}

// A line of a card list standing alone in the page's column.
bool isLoneCard(const LayoutPlan& plan, const LayoutEntry& e) {
    if (e.kind != LayoutEntryKind::slot || e.items.size() != 1 || e.items[0].isDragGroup ||
        e.items[0].slotIndexes.size() != 1)
        return false;
    const GenControlPtr& c = plan.controlSlots[static_cast<size_t>(e.items[0].slotIndexes[0])].control;
    return c && c->controlType == GenControlType::genCard;
}

// The widgets an entry puts in the page's column.
int columnWidgetsOf(const LayoutEntry& e) { return e.kind == LayoutEntryKind::row ? 1 : static_cast<int>(e.items.size()); }

}  // namespace

bool FormLayoutWidget::spliceInPlace(const FormLayoutStatePtr& fresh) {
    const LayoutPlan& before = *state_->plan;
    const LayoutPlan& after = *fresh->plan;
    const LayoutStructureKey& ka = before.structure;
    const LayoutStructureKey& kb = after.structure;
    const size_t na = before.entries.size();
    const size_t nb = after.entries.size();
    size_t head = 0;
    while (head < na && head < nb && sameEntry(ka, before.entries[head], kb, after.entries[head])) ++head;
    size_t tail = 0;
    while (tail < na - head && tail < nb - head &&
           sameEntry(ka, before.entries[na - 1 - tail], kb, after.entries[nb - 1 - tail]))
        ++tail;
    // Only lines of a card list are put in or taken out; anything else is built again.
    for (size_t e = head; e < na - tail; ++e)
        if (!isLoneCard(before, before.entries[e])) return false;
    for (size_t e = head; e < nb - tail; ++e)
        if (!isLoneCard(after, after.entries[e])) return false;
    auto* column = qobject_cast<QVBoxLayout*>(content_->layout());
    if (!column) return false;
    int at = 0;
    for (size_t e = 0; e < head; ++e) at += columnWidgetsOf(before.entries[e]);

    // Slot i of the old plan becomes slot i + shift of the new one, past the changed part.
    std::vector<SlotFrame*> kept(after.controlSlots.size(), nullptr);
    auto keepEntries = [&](size_t from, size_t to, size_t newFrom) {
        for (size_t e = from; e < to; ++e) {
            const LayoutEntry& ea = before.entries[e];
            const LayoutEntry& eb = after.entries[newFrom + (e - from)];
            for (size_t i = 0; i < ea.items.size(); ++i)
                for (size_t k = 0; k < ea.items[i].slotIndexes.size(); ++k)
                    kept[static_cast<size_t>(eb.items[i].slotIndexes[k])] =
                        frames_[static_cast<size_t>(ea.items[i].slotIndexes[k])];
        }
    };
    keepEntries(0, head, 0);
    keepEntries(na - tail, na, nb - tail);

    // The old part goes: hidden at once, deleted later (the change may come from one of its widgets).
    for (size_t e = head; e < na - tail; ++e) {
        SlotFrame* frame = frames_[static_cast<size_t>(before.entries[e].items[0].slotIndexes[0])];
        if (!frame) continue;
        column->removeWidget(frame);
        frame->hide();
        frame->deleteLater();
    }
    *state_ = *fresh;
    frames_ = std::move(kept);
    // Each new element is placed where the layout will put it before it shows: shown at its
    // first geometry, it would have the page painted again under it.
    int y = 0;
    if (at > 0)
        if (QLayoutItem* previous = column->itemAt(at - 1); previous && previous->widget())
            y = previous->widget()->geometry().bottom() + 1;
    for (size_t e = head; e < nb - tail; ++e) {
        const LayoutItem& item = after.entries[e].items[0];
        QWidget* w = makeItem(item, content_);
        // Fitted now, so that its first geometry has its width.
        fitItem(item, w);
        w->setGeometry(QRect(QPoint(0, y), w->sizeHint()));
        y += w->height();
        column->insertWidget(at++, w, 0, Qt::AlignLeft);
        // Shown at once rather than by the layout's later call: a layout pass in between would
        // spread the new element's room over the others and move them all twice.
        w->show();
    }
    updateInPlace();
    fitBoxes();
    applyTabOrder();
    return true;
}

void FormLayoutWidget::updateInPlace() {
    const LayoutPlan& plan = *state_->plan;
    for (size_t i = 0; i < frames_.size() && i < plan.controlSlots.size(); ++i)
        if (frames_[i]) frames_[i]->renderer()->update(plan.controlSlots[i].control);
    for (DragNDropWidget* group : content_->findChildren<DragNDropWidget*>()) {
        GenControls cards;
        for (int k = 0; k < group->count(); ++k) {
            auto* frame = qobject_cast<SlotFrame*>(group->child(k));
            cards.push_back(frame ? frame->renderer()->control() : nullptr);
        }
        group->setControls(std::move(cards));
    }
}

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

SlotFrame* FormLayoutWidget::makeSlot(int slotIndex, QWidget* parent) {
    const LayoutSlot& slot = state_->plan->controlSlots[static_cast<size_t>(slotIndex)];
    ControlRenderer* renderer = controlToFormWidget(RendererInput{slot, state_}, nullptr);
    auto* frame = new SlotFrame(slot, renderer, parent);
    frames_[static_cast<size_t>(slotIndex)] = frame;
    return frame;
}

QWidget* FormLayoutWidget::makeItem(const LayoutItem& item, QWidget* parent) {
    if (!item.isDragGroup) {
        // Its width is set by fitItem, once it stands in the content.
        return makeSlot(item.slotIndexes.front(), parent);
    }
    std::vector<QWidget*> cards;
    GenControls controls;
    for (int index : item.slotIndexes) {
        SlotFrame* frame = makeSlot(index, nullptr);
        cards.push_back(frame);
        controls.push_back(frame->renderer()->control());
    }
    auto* group = new DragNDropWidget(std::move(cards), std::move(controls), state_, parent);
    group->setObjectName("dragGroup");
    return group;
}

namespace {

// The rule's box in a room narrower than the rule's width: a share of the page becomes the same
// share of the room (scale below 1); a width of its own stays, the room caps it.
LayoutBox scaledBox(LayoutBox box, const LayoutSlot& slot, double scale) {
    const bool share = slot.width > 0 && !(slot.control && slot.control->maxWidth > 0);
    if (share && box.kind != LayoutBoxKind::unchanged) box.width *= scale;
    return box;
}

}  // namespace

int FormLayoutWidget::fitItem(const LayoutItem& item, QWidget* element) {
    const LayoutPlan& plan = *state_->plan;
    const int room = fittedTo_;
    auto scaleOf = [&](const LayoutSlot& slot) {
        const double rule = layoutAvailableWidth(plan.options, slot.splitView);
        return room > 0 && rule > room ? room / rule : 1.0;
    };
    auto slotOf = [&](int index) -> const LayoutSlot& { return plan.controlSlots[static_cast<size_t>(index)]; };
    if (!item.isDragGroup) {
        auto* frame = qobject_cast<SlotFrame*>(element);
        if (!frame) return 0;
        const LayoutSlot& slot = slotOf(item.slotIndexes.front());
        frame->applyBox(scaledBox(item.box, slot, scaleOf(slot)), room);
        return frame->boxWidth(item.box);
    }
    int ruleWidth = 0;
    int cardRoom = room;
    const LayoutSlot& first = slotOf(item.slotIndexes.front());
    if (item.box.kind == LayoutBoxKind::fixedWidth) {
        ruleWidth = static_cast<int>(std::lround(item.box.width));
        cardRoom = static_cast<int>(std::lround(scaledBox(item.box, first, scaleOf(first)).width));
        if (room > 0) cardRoom = std::min(cardRoom, room);
        element->setFixedWidth(cardRoom);
    }
    for (int index : item.slotIndexes) {
        SlotFrame* frame = frames_[static_cast<size_t>(index)];
        if (!frame) continue;
        const LayoutSlot& slot = slotOf(index);
        frame->applyBox(scaledBox(slot.box, slot, scaleOf(slot)), cardRoom);
        ruleWidth = std::max(ruleWidth, frame->boxWidth(slot.box));
    }
    return ruleWidth;
}

void FormLayoutWidget::fitBoxes() {
    if (!content_) return;
    const LayoutPlan& plan = *state_->plan;
    int widest = 0;
    for (const LayoutEntry& entry : plan.entries) {
        // A row's elements stand on one line as far as the rule goes.
        int line = 0;
        for (const LayoutItem& item : entry.items) {
            SlotFrame* frame = frames_[static_cast<size_t>(item.slotIndexes.front())];
            QWidget* element = frame;
            if (item.isDragGroup)
                while (element && !qobject_cast<DragNDropWidget*>(element)) element = element->parentWidget();
            if (!element) continue;
            const int width = fitItem(item, element);
            line = entry.kind == LayoutEntryKind::row ? line + width : std::max(line, width);
        }
        widest = std::max(widest, line);
    }
    if (widest != ruleWidth_) {
        ruleWidth_ = widest;
        updateGeometry();
    }
}

QSize FormLayoutWidget::sizeHint() const {
    QSize hint = QWidget::sizeHint();
    hint.setWidth(std::max(hint.width(), ruleWidth_));
    return hint;
}

QSize FormLayoutWidget::minimumSizeHint() const {
    // Its boxes narrow to the width it gets: the fixed widths they have now hold nothing.
    QSize least = QWidget::minimumSizeHint();
    least.setWidth(0);
    return least;
}

void FormLayoutWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitToWidth();
}

QWidget* FormLayoutWidget::fitFrame() const {
    for (QWidget* p = parentWidget(); p; p = p->parentWidget())
        if (auto* scroll = qobject_cast<QAbstractScrollArea*>(p)) return scroll;
    return window();
}

void FormLayoutWidget::fitToWidth() {
    const int width = this->width();
    if (width == fittedTo_) return;
    const FitGround ground = currentGround();
    if (!(ground == ground_)) {
        ground_ = ground;
        fittedWidths_.clear();
    }
    // Back to a width fitted for this content in this frame: the bar's see-saw; the narrower stays.
    const bool widening = fittedTo_ > 0 && width > fittedTo_;
    if (widening && std::find(fittedWidths_.begin(), fittedWidths_.end(), width) != fittedWidths_.end()) return;
    // Only the widths change: the widgets, the focus and what is typed stay.
    fittedTo_ = width;
    ++fits_;
    fitBoxes();
    fittedWidths_.push_back(width);
}

void FormLayoutWidget::build() {
    // The keyboard was on one of the old widgets: it stays at the same place of the Tab order
    // (a tab bar rebuilt with its new content keeps its icon), rather than on no widget at all.
    std::optional<std::size_t> focusedStop;
    if (QWidget* focus = QApplication::focusWidget(); focus && content_ && content_->isAncestorOf(focus)) {
        for (std::size_t i = 0; i < tabOrder_.size(); ++i)
            if (tabOrder_[i] && (tabOrder_[i] == focus || tabOrder_[i]->isAncestorOf(focus))) focusedStop = i;
    }
    clear();
    ++builds_;
    const LayoutPlan& plan = *state_->plan;
    frames_.assign(plan.controlSlots.size(), nullptr);
    content_ = new QWidget(this);
    content_->setObjectName("formLayoutContent");
    // Laid out from the top left: when it grows (a line added) only the new part is painted,
    // and the elements that move paint themselves.
    content_->setAttribute(Qt::WA_StaticContents);
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // No alignment of the column itself: an aligned layout takes its one-line height, which
    // would squeeze the rows whose items wrap. Rows take the whole width to wrap in; single
    // elements stand at the left; the stretch at the end keeps them all at the top.
    for (const LayoutEntry& entry : plan.entries) {
        if (entry.kind == LayoutEntryKind::row) {
            auto* row = new QWidget(content_);
            row->setObjectName("row");
            auto* flow = new FlowLayout(row);
            for (const LayoutItem& item : entry.items) flow->addWidget(makeItem(item, row));
            QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
            policy.setHeightForWidth(true);
            row->setSizePolicy(policy);
            column->addWidget(row);
            continue;
        }
        for (const LayoutItem& item : entry.items) column->addWidget(makeItem(item, content_), 0, Qt::AlignLeft);
    }
    column->addStretch(1);
    layout()->addWidget(content_);
    fitBoxes();
    applyTabOrder();
    content_->show();
    focusPending_ = plan.firstFocus.has_value();
    if (focusedStop && !focusPending_ && !tabOrder_.empty())
        tabOrder_[std::min(*focusedStop, tabOrder_.size() - 1)]->setFocus(Qt::OtherFocusReason);
    if (isVisible()) applyFirstFocus();
}

void FormLayoutWidget::applyTabOrder() {
    const LayoutPlan& plan = *state_->plan;
    // Tab follows the focus order; controls that do not count share the order before them.
    std::vector<std::pair<std::pair<int, int>, QWidget*>> order;
    for (size_t i = 0; i < frames_.size(); ++i) {
        if (!frames_[i]) continue;
        for (QWidget* target : frames_[i]->renderer()->focusChain())
            if (target && target->focusPolicy() & Qt::TabFocus)
                order.push_back({{plan.controlSlots[i].focusOrder, static_cast<int>(i)}, target});
    }
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    tabOrder_.clear();
    for (const auto& entry : order) tabOrder_.push_back(entry.second);
    for (size_t i = 1; i < tabOrder_.size(); ++i) QWidget::setTabOrder(tabOrder_[i - 1], tabOrder_[i]);
}

void FormLayoutWidget::applyFirstFocus() {
    if (!focusPending_) return;
    focusPending_ = false;
    const LayoutPlan& plan = *state_->plan;
    if (!plan.firstFocus) return;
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

SlotFrame* FormLayoutWidget::slotFrame(const std::string& fieldName) const {
    for (SlotFrame* frame : frames_)
        if (frame && frame->renderer()->fieldName() == fieldName) return frame;
    return nullptr;
}

std::vector<ControlRenderer*> FormLayoutWidget::renderers() const {
    std::vector<ControlRenderer*> out;
    for (SlotFrame* frame : frames_)
        if (frame) out.push_back(frame->renderer());
    return out;
}

}  // namespace neska
