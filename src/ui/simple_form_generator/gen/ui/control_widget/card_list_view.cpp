#include "ui/simple_form_generator/gen/ui/control_widget/card_list_view.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QToolTip>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <set>
#include <utility>

#include "base/services/translation_service.h"
#include "ui/simple_form_generator/gen/layout/card_painter.h"
#include "ui/simple_form_generator/gen/layout/card_slide_pane.h"
#include "ui/simple_form_generator/gen/layout/control_renderer.h"
#include "screens/simple_form_generator/task.h"
#include "ui/simple_form_generator/gen/ui/shared/widget_page.h"

namespace neska {

namespace {

// The loading row: a progress mark of this size, with 8 pixels around it.
constexpr int kCardSpinnerSize = 24;
constexpr int kCardSpinnerPadding = 8;

// A card row's height before any card is loaded.
constexpr int kCardEmptyRowHeight = kCardSpinnerSize + 2 * kCardSpinnerPadding;

// A page's cards read again; the page is no longer in flight once the read ended, whatever came.
Task<void> cardPageAgain(std::shared_ptr<ListFetchController> controller, std::size_t first, std::size_t count,
                         std::shared_ptr<std::set<int>> inFlight, int page) {
    struct Done {
        std::shared_ptr<std::set<int>> pages;
        int page;
        ~Done() { pages->erase(page); }
    } done{std::move(inFlight), page};
    co_await ListFetchController::fetchAgain(std::move(controller), first, count);
}

}  // namespace

// ---- CardListModel ----

CardListModel::CardListModel(std::shared_ptr<ListFetchController> controller, QObject* parent)
    : QAbstractListModel(parent), controller_(std::move(controller)) {
    shownCards_ = static_cast<int>(controller_->size());
    loadingRow_ = controller_->loading();
    holdRows(0, shownCards_);
    controller_->setObserver(rowObserver());
}

ListObserver CardListModel::rowObserver() {
    QPointer<CardListModel> self(this);
    ListObserver o;
    o.reset = [self] {
        if (self) self->cardsReset();
    };
    o.appended = [self](std::size_t, std::size_t) {
        if (self) self->cardsAppended();
    };
    o.changed = [self](std::size_t row) {
        if (!self || static_cast<int>(row) >= self->shownCards_) return;
        if (row == 0)
            if (const GenCardPtr card = self->controller_->cardAt(0)) self->firstDraggable_ = card->isDraggable;
        const QModelIndex at = self->index(static_cast<int>(row));
        emit self->dataChanged(at, at);
    };
    o.loadingChanged = [self](bool loading) {
        if (self) self->loadingChanged(loading);
    };
    return o;
}

void CardListModel::cardsReset() {
    beginResetModel();
    shownCards_ = static_cast<int>(controller_->size());
    loadingRow_ = controller_->loading();
    askedAt_ = -1;
    held_.clear();
    // Reads of the list before stay in flight, but what they bring is dropped (a new generation).
    refetching_ = std::make_shared<std::set<int>>();
    firstDraggable_ = false;
    holdRows(0, shownCards_);
    endResetModel();
}

void CardListModel::holdRows(int first, int end) {
    for (int page = first / kPageRows; page * kPageRows < end; ++page) held_.insert(page);
    if (const GenCardPtr card = controller_->cardAt(0)) firstDraggable_ = card->isDraggable;
}

void CardListModel::keepNear(int first, int last, int current) {
    if (shownCards_ == 0) return;
    const int pages = (shownCards_ + kPageRows - 1) / kPageRows;
    first = std::clamp(first, 0, shownCards_ - 1);
    last = std::clamp(last, first, shownCards_ - 1);
    const int low = std::max(0, first / kPageRows - kPagesKept);
    const int high = std::min(pages - 1, last / kPageRows + kPagesKept);
    const int kept = current >= 0 && current < shownCards_ ? current / kPageRows : -1;
    for (auto it = held_.begin(); it != held_.end();) {
        const int page = *it;
        if ((page >= low && page <= high) || page == kept || refetching_->count(page)) {
            ++it;
            continue;
        }
        controller_->dropCards(std::size_t(page) * kPageRows, kPageRows);
        it = held_.erase(it);
    }
    // The pages shown first, then those around them.
    for (int page = first / kPageRows; page <= last / kPageRows; ++page) fetchPageAgain(page);
    for (int page = low; page <= high; ++page) fetchPageAgain(page);
    if (kept >= 0) fetchPageAgain(kept);
}

void CardListModel::fetchPageAgain(int page) {
    if (held_.count(page) || refetching_->count(page) || !controller_->attached()) return;
    const int first = page * kPageRows;
    const int count = std::min(kPageRows, shownCards_ - first);
    if (count <= 0) return;
    // Held from the ask on: the read fills the rows as it answers.
    held_.insert(page);
    refetching_->insert(page);
    spawn(cardPageAgain(controller_, std::size_t(first), std::size_t(count), refetching_, page),
          reportWidgetFailure(controller_->page(), "A page of the list failed"));
}

void CardListModel::cardsAppended() {
    const int now = static_cast<int>(controller_->size());
    if (now < shownCards_) {
        cardsReset();
        return;
    }
    if (now == shownCards_) return;
    const int before = shownCards_;
    // The rows go in before the loading row, which stays last.
    beginInsertRows({}, before, now - 1);
    shownCards_ = now;
    holdRows(before, now);
    endInsertRows();
    // The previous last card loses its bottom line.
    if (before > 0) emit dataChanged(index(before - 1), index(before - 1));
}

void CardListModel::loadingChanged(bool loading) {
    if (loading == loadingRow_) return;
    if (loading) {
        beginInsertRows({}, shownCards_, shownCards_);
        loadingRow_ = true;
        endInsertRows();
    } else {
        beginRemoveRows({}, shownCards_, shownCards_);
        loadingRow_ = false;
        endRemoveRows();
        emit pageAnswered();
    }
}

int CardListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : shownCards_ + (loadingRow_ ? 1 : 0);
}

QModelIndex CardListModel::index(int row, int column, const QModelIndex& parent) const {
    if (column != 0 || parent.isValid() || row < 0 || row >= shownCards_ + (loadingRow_ ? 1 : 0)) return {};
    return createIndex(row, 0);
}

QVariant CardListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const int row = index.row();
    if (role == LoadingRole) return isLoadingRow(row);
    const GenCardPtr card = cardAt(row);
    if (!card) return {};
    if (role == CardRole) return QVariant::fromValue(static_cast<qlonglong>(card->objectId));
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
        QStringList texts;
        for (const GenCardColumn& column : card->columns) {
            const QString text = cardColumnText(column);
            if (!text.isEmpty()) texts << QString(text).replace('\n', ' ');
        }
        return texts.join(QStringLiteral(", "));
    }
    return {};
}

Qt::ItemFlags CardListModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    if (isLoadingRow(index.row())) return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

bool CardListModel::canFetchMore(const QModelIndex& parent) const {
    if (parent.isValid() || !started_ || shownCards_ == 0) return false;
    if (fetchGate_ && !fetchGate_()) return false;
    return controller_->attached() && controller_->canFetchMore() && askedAt_ != shownCards_;
}

void CardListModel::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent)) return;
    askedAt_ = shownCards_;
    spawn(ListFetchController::loadMore(controller_), reportWidgetFailure(controller_->page(), "The list's next page failed"));
}

void CardListModel::requestMore() {
    if (!started_ || shownCards_ == 0 || controller_->loading() || !controller_->attached()) return;
    // Before the end mark the view's own fetchMore asks for the page of this scroll: one page per
    // scroll to the end.
    if (!controller_->atEnd()) return;
    askedAt_ = shownCards_;
    spawn(ListFetchController::loadMore(controller_), reportWidgetFailure(controller_->page(), "The list's next page failed"));
}

GenCardPtr CardListModel::cardAt(int row) const {
    if (row < 0 || row >= shownCards_) return nullptr;
    return controller_->cardAt(std::size_t(row));
}

bool CardListModel::isLoadingRow(int row) const { return loadingRow_ && row == shownCards_; }

// ---- CardDelegate ----

CardDelegate::CardDelegate(CardListView* view) : QStyledItemDelegate(view), view_(view) {}

void CardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const CardListView* view = view_;
    if (!view) return;
    const int row = index.row();
    if (view->cardModel()->isLoadingRow(row)) {
        // A centred blue progress mark.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QRect box(option.rect.center().x() - kCardSpinnerSize / 2, option.rect.top() + kCardSpinnerPadding,
                        kCardSpinnerSize, kCardSpinnerSize);
        QPen pen{QColor::fromRgba(kSpinnerColor)};
        pen.setWidthF(3);
        pen.setCapStyle(Qt::RoundCap);
        painter->setPen(pen);
        painter->drawArc(box.adjusted(2, 2, -2, -2), 90 * 16, -270 * 16);
        painter->restore();
        return;
    }
    const std::shared_ptr<CardLogic> logic = view->paintLogicAt(row);
    if (!logic || !logic->card) return;
    const CardPointerState pointer{view->hoveredRow() == row, view->pressedRow() == row};
    const CardSlidePane* slide = view->slideRow() == row ? view->slidePane() : nullptr;
    if (slide && slide->revealed() > 0) {
        // The content moves aside for the band sliding in over its end.
        painter->save();
        painter->setClipRect(option.rect);
        paintCard(*painter, QRectF(option.rect.translated(-slide->revealed(), 0)), *logic, pointer,
                  option.palette.color(QPalette::WindowText));
        painter->restore();
    } else {
        paintCard(*painter, QRectF(option.rect), *logic, pointer, option.palette.color(QPalette::WindowText));
        // Of several controls, the one Space presses.
        if (logic->isFocused && logic->columnControls().size() > 1) {
            const QRectF box = cardControlBox(*logic, QRectF(option.rect), view->keyedControl(row), view->viewport()->font());
            if (!box.isEmpty()) {
                painter->save();
                painter->setRenderHint(QPainter::Antialiasing);
                QPen pen(option.palette.color(QPalette::Highlight));
                pen.setWidthF(2);
                painter->setPen(pen);
                painter->setBrush(Qt::NoBrush);
                painter->drawRoundedRect(box.adjusted(-2, -2, 2, 2), 3, 3);
                painter->restore();
            }
        }
    }
    if (view->dropRow() == row || (view->dropRow() == row + 1 && row + 1 == view->cardModel()->cardCount())) {
        // Where a dragged card would land.
        painter->save();
        const int y = view->dropRow() == row ? option.rect.top() : option.rect.bottom() - 1;
        painter->fillRect(QRect(option.rect.left(), y, option.rect.width(), 2), QColor::fromRgba(kSpinnerColor));
        painter->restore();
    }
}

QSize CardDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // Asked for every row at each layout of the view: the height comes from the view's cache.
    const CardListView* view = view_;
    const int width = option.rect.width() > 0 ? option.rect.width() : (view ? view->viewport()->width() : 0);
    if (!view) return {width, kCardEmptyRowHeight};
    return {width, view->rowHeight(index.row(), option)};
}

bool CardDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                             const QModelIndex& index) {
    auto* cards = qobject_cast<CardListView*>(view);
    if (event && cards && event->type() == QEvent::ToolTip && index.isValid()) {
        const std::shared_ptr<CardLogic> logic = cards->paintLogicAt(index.row());
        const CardLook look = logic ? logic->look() : CardLook{};
        if (look.tooltip) {
            // The developer tooltip stands out on its own colour.
            QPalette tip = QApplication::palette("QTipLabel");
            tip.setColor(QPalette::ToolTipBase, cardColor(look.tooltipBackground));
            tip.setColor(QPalette::ToolTipText, Qt::white);
            QToolTip::setPalette(tip);
            QToolTip::showText(event->globalPos(), QString::fromStdString(*look.tooltip), view->viewport(),
                               option.rect);
            return true;
        }
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

// ---- CardListView ----

CardListView::CardListView(std::shared_ptr<ListFetchController> controller, QWidget* parent)
    : QListView(parent), controller_(std::move(controller)), model_(new CardListModel(controller_, this)) {
    popups_ = std::make_unique<CardPopups>(this, controller_->source().controller, controller_->source().translation);
    setObjectName("cardList");
    setModel(model_);
    setItemDelegate(new CardDelegate(this));
    // While every card measured shares one height the view lays out any number of rows at once;
    // a card of another height turns this off (measureRows).
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::StrongFocus);
    setContextMenuPolicy(Qt::DefaultContextMenu);
    // Qt asks for more whenever the last row shows; the list asks only at the very end.
    model_->setFetchGate([this] {
        const QScrollBar* bar = verticalScrollBar();
        return bar->maximum() == 0 || bar->value() == bar->maximum();
    });
    connect(model_, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int first, int last) {
        measureRows(first, last);
        restoreHeldCurrent();
    });
    connect(model_, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& from, const QModelIndex& to) { measureRows(from.row(), to.row()); });
    // The cards load again (a reload, a search): the current one is found again by its record
    // once it is back, and a key pressed meanwhile waits for it.
    connect(model_, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        if (!heldId_ && currentIndex().isValid() && currentId_ > 0) heldId_ = currentId_;
    });
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        closeActions();
        clearHeights();
        restoreHeldCurrent();
    });
    // The rows of the page answered go in later in the same turn: looked at once they are in.
    connect(model_, &CardListModel::pageAnswered, this,
            [this] { QMetaObject::invokeMethod(this, [this] { settleHeldCurrent(); }, Qt::QueuedConnection); });
    connect(model_, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this](const QModelIndex&, int first, int last) {
        if (slideRow() >= first && slideRow() <= last) closeActions();
    });
}

int CardListView::rowHeight(int row, const QStyleOptionViewItem& option) const {
    const int count = model_->cardCount();
    if (row < 0 || row >= count) return kCardEmptyRowHeight;
    if (heights_.size() != std::size_t(count)) heights_.resize(std::size_t(count), kNoHeight);
    int& height = heights_[std::size_t(row)];
    if (height >= 0) return height;
    // Only a card at hand is measured; a row that let go of its card before it was measured is
    // as tall as the last card measured, until its card is back.
    if (!model_->cardAt(row)) return lastHeight_ >= 0 ? lastHeight_ : kCardEmptyRowHeight;
    const std::shared_ptr<CardLogic> logic = logicAt(row);
    if (!logic || !logic->card) return kCardEmptyRowHeight;
    height = cardContentHeight(*logic, option.fontMetrics);
    lastHeight_ = height;
    if (sharedHeight_ == kNoHeight) sharedHeight_ = height;
    else if (sharedHeight_ != height) sharedHeight_ = kMixedHeights;
    return height;
}

void CardListView::measureRows(int first, int last) {
    const int count = model_->cardCount();
    if (heights_.size() != std::size_t(count)) heights_.resize(std::size_t(count), kNoHeight);
    last = std::min(last, count - 1);
    if (first < 0 || first > last) return;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    bool changed = false;
    for (int row = first; row <= last; ++row) {
        // A row whose card was let go keeps the height it had: nothing of it changed.
        if (!model_->cardAt(row)) continue;
        const int before = heights_[std::size_t(row)];
        heights_[std::size_t(row)] = kNoHeight;
        changed = rowHeight(row, option) != before || changed;
    }
    const bool uniform = sharedHeight_ != kMixedHeights;
    if (uniform != uniformItemSizes()) {
        setUniformItemSizes(uniform);
        changed = true;
    }
    // The view lays out again by itself after new rows, not after a card of a new height.
    if (changed) scheduleDelayedItemsLayout();
}

void CardListView::clearHeights() {
    heights_.assign(std::size_t(model_->cardCount()), kNoHeight);
    sharedHeight_ = kNoHeight;
    lastHeight_ = kNoHeight;
    setUniformItemSizes(true);
    measureRows(0, model_->cardCount() - 1);
    scheduleDelayedItemsLayout();
}

void CardListView::widthChanged() {
    // The cards at hand are measured again; those let go keep their heights until they are back,
    // or take the one height all cards share.
    const bool mixed = sharedHeight_ == kMixedHeights;
    if (!mixed) sharedHeight_ = kNoHeight;
    for (const int page : model_->heldPages())
        measureRows(page * CardListModel::kPageRows, (page + 1) * CardListModel::kPageRows - 1);
    if (sharedHeight_ >= 0)
        for (int row = 0; row < static_cast<int>(heights_.size()); ++row)
            if (!model_->cardAt(row)) heights_[std::size_t(row)] = sharedHeight_;
    scheduleDelayedItemsLayout();
}

std::shared_ptr<CardLogic> CardListView::logicAt(int row) const {
    if (row < 0 || row >= model_->cardCount()) return nullptr;
    std::shared_ptr<CardLogic> logic = controller_->cardLogic(std::size_t(row));
    if (!logic) return nullptr;
    if (viewport()->width() > 0) logic->viewportWidth = viewport()->width();
    QPointer<const CardListView> self(this);
    const GenCardPtr card = logic->card;
    logic->redraw = [self, card] {
        if (!self || !card) return;
        if (const auto row = self->controller_->rowOf(card->objectId))
            self->viewport()->update(self->visualRect(self->model_->index(static_cast<int>(*row))));
    };
    return logic;
}

std::shared_ptr<CardLogic> CardListView::paintLogicAt(int row) const {
    std::shared_ptr<CardLogic> logic = logicAt(row);
    if (logic) logic->isFocused = hasFocus() && currentIndex().row() == row;
    return logic;
}

PageRef CardListView::page() const {
    if (controller_->page().mounted()) return controller_->page();
    if (PageHost* host = widgetPage(this)) return host->ref();
    return PageRef{};
}

void CardListView::startTap(int row, CardTapCause cause) {
    std::shared_ptr<CardLogic> logic = logicAt(row);
    if (!logic) return;
    const PageRef at = page();
    if (cause == CardTapCause::tap && logic->card) popups_->arm(*logic->card, at);
    spawn(CardLogic::onTap(logic, at, cause), reportWidgetFailure(at, "A card's flow failed"));
}

void CardListView::startKey(int row, CardKey key) {
    std::shared_ptr<CardLogic> logic = logicAt(row);
    if (!logic) return;
    const PageRef at = page();
    if (logic->card) popups_->arm(*logic->card, at);
    spawn(CardLogic::onKey(logic, at, key), reportWidgetFailure(at, "A card's flow failed"));
}

bool CardListView::draggable() const { return model_->cardCount() > 0 && model_->firstDraggable(); }

GenControlPtr CardListView::keyedControl(int row) const {
    const std::shared_ptr<CardLogic> logic = logicAt(row);
    if (!logic || !logic->card) return nullptr;
    const GenControls controls = logic->columnControls();
    if (controls.empty()) return nullptr;
    const std::size_t at = logic->card->objectId == keyedCardId_ ? std::min(keyedIndex_, controls.size() - 1) : 0;
    return controls[at];
}

bool CardListView::moveKeyedControl(int row, int step) {
    const std::shared_ptr<CardLogic> logic = logicAt(row);
    if (!logic || !logic->card) return false;
    const std::size_t count = logic->columnControls().size();
    if (count < 2) return false;
    std::size_t at = logic->card->objectId == keyedCardId_ ? std::min(keyedIndex_, count - 1) : 0;
    if (step < 0 && at > 0) --at;
    if (step > 0 && at + 1 < count) ++at;
    keyedCardId_ = logic->card->objectId;
    keyedIndex_ = at;
    viewport()->update(visualRect(model_->index(row)));
    return true;
}

void CardListView::startReorder(int from, int to) {
    if (!draggable() || from < 0 || to < 0 || from >= model_->cardCount()) return;
    const PageRef at = page();
    spawn(ListFetchController::onReorder(controller_, std::size_t(from), std::size_t(to)),
          reportWidgetFailure(at, "A card's drop failed"));
}

int CardListView::dropRowAt(QPoint point) const {
    const QModelIndex at = indexAt(point);
    if (!at.isValid() || at.row() >= model_->cardCount()) return model_->cardCount();
    const QRect r = visualRect(at);
    return point.y() < r.center().y() ? at.row() : at.row() + 1;
}

bool CardListView::openActions(int row, bool focus) {
    if (row < 0) row = currentIndex().row();
    std::shared_ptr<CardLogic> logic = logicAt(row);
    const std::optional<CardSlideLook> slide = logic ? logic->slideLook() : std::nullopt;
    if (!slide) return false;
    closeActions();
    auto* pane = new CardSlidePane(*slide, viewport());
    slide_ = pane;
    slideId_ = logic->card->objectId;
    const QRect card = visualRect(model_->index(row));
    QPointer<CardListView> self(this);
    connect(pane, &CardSlidePane::revealedChanged, this, [self, pane](int) {
        if (self && self->slide_ == pane) self->viewport()->update(self->visualRect(self->model_->index(self->slideRow())));
    });
    connect(pane, &CardSlidePane::dismissed, this, [self, pane](bool hadFocus) {
        if (!self) return;
        const int row = self->slideRow();
        if (self->slide_ == pane) self->slide_ = nullptr;
        if (row >= 0) self->viewport()->update(self->visualRect(self->model_->index(row)));
        if (hadFocus) self->setFocus(Qt::OtherFocusReason);
    });
    connect(pane, &CardSlidePane::actionPressed, this, [self, logic](std::size_t i) {
        if (!self) return;
        const PageRef at = self->page();
        spawn(CardLogic::onActionPressed(logic, at, i), reportWidgetFailure(at, "A card's action failed"));
    });
    pane->open(card, focus);
    return true;
}

CardSlidePane* CardListView::slidePane() const {
    return slide_ && !slide_->isDismissed() ? slide_.data() : nullptr;
}

int CardListView::slideRow() const {
    if (!slide_ || slide_->isDismissed()) return -1;
    const std::optional<std::size_t> row = controller_->rowOf(slideId_);
    return row ? static_cast<int>(*row) : -1;
}

void CardListView::closeActions() {
    if (slide_) slide_->dismiss();
    slide_ = nullptr;
}

void CardListView::keepPagesNearView() {
    // Dropping and reading pages changes rows the view is laying out: never inside itself.
    if (keeping_ || model_->cardCount() == 0) return;
    keeping_ = true;
    const QModelIndex top = indexAt(QPoint(1, 0));
    const QModelIndex bottom = indexAt(QPoint(1, viewport()->height() - 1));
    const int last = model_->cardCount() - 1;
    const int first = top.isValid() ? std::min(top.row(), last) : 0;
    model_->keepNear(first, bottom.isValid() ? std::min(bottom.row(), last) : last, currentIndex().row());
    keeping_ = false;
}

bool CardListView::pressOnCard(int row, int key) {
    if (key == Qt::Key_Space) {
        // A control chosen past the first is pressed as a click on it would be.
        const GenControlPtr chosen = keyedControl(row);
        const std::shared_ptr<CardLogic> logic = logicAt(row);
        if (chosen && logic && chosen != logic->firstColumnControl()) startColumnControl(row, chosen);
        else startKey(row, CardKey::space);
        return true;
    }
    if (key == Qt::Key_Return) {
        startKey(row, CardKey::enter);
        return true;
    }
    if (key == Qt::Key_Enter) {
        startKey(row, CardKey::numpadEnter);
        return true;
    }
    return false;
}

CardListView::CardFocus CardListView::cardFocus() const {
    CardFocus focus;
    const GenCardPtr card = model_->cardAt(currentIndex().row());
    focus.currentId = card ? card->objectId : heldId_;
    focus.keyedCardId = keyedCardId_;
    focus.keyedIndex = keyedIndex_;
    focus.pendingKey = pendingKey_;
    return focus;
}

void CardListView::takeCardFocus(const CardFocus& focus) {
    keyedCardId_ = focus.keyedCardId;
    keyedIndex_ = focus.keyedIndex;
    if (focus.currentId <= 0) return;
    heldId_ = focus.currentId;
    pendingKey_ = focus.pendingKey;
    restoreHeldCurrent();
}

void CardListView::restoreHeldCurrent() {
    if (!heldId_ || currentIndex().isValid()) return;
    const std::optional<std::size_t> found = controller_->rowOf(heldId_);
    if (!found || static_cast<int>(*found) >= model_->cardCount()) return;
    const int row = static_cast<int>(*found);
    heldId_ = 0;
    restoring_ = true;
    // The view scrolls to it only while the cards have the focus (not under a search being typed).
    const bool scroll = hasAutoScroll();
    setAutoScroll(scroll && hasFocus());
    setCurrentIndex(model_->index(row));
    setAutoScroll(scroll);
    restoring_ = false;
    const int key = std::exchange(pendingKey_, 0);
    if (!key) return;
    // Pressed on the next turn, not inside the rows going in; on the same record, or refused.
    const std::int64_t id = currentId_;
    QMetaObject::invokeMethod(
        this,
        [this, id, key] {
            const std::optional<std::size_t> at = controller_->rowOf(id);
            if (at && currentIndex().row() == static_cast<int>(*at) && pressOnCard(currentIndex().row(), key)) return;
            pendingKey_ = key;
            refusePendingKey();
        },
        Qt::QueuedConnection);
}

void CardListView::settleHeldCurrent() {
    if (!heldId_ || controller_->loading()) return;
    if (controller_->rowOf(heldId_)) {
        restoreHeldCurrent();
        return;
    }
    heldId_ = 0;
    refusePendingKey();
}

void CardListView::refusePendingKey() {
    if (!std::exchange(pendingKey_, 0)) return;
    page().toast(TS::l("The card is no longer in the list"));
}

void CardListView::keyPressEvent(QKeyEvent* event) {
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const int row = currentIndex().row();
    const bool onCard = row >= 0 && row < model_->cardCount();
    const int pressed = event->key();
    const bool cardKey = pressed == Qt::Key_Space || pressed == Qt::Key_Return || pressed == Qt::Key_Enter;
    if (!onCard && heldId_ && mods == Qt::NoModifier && cardKey) {
        // The current card is loading again: the key waits for it (the last one pressed).
        pendingKey_ = pressed;
        event->accept();
        return;
    }
    if (onCard && mods == Qt::NoModifier) {
        if (cardKey && pressOnCard(row, pressed)) {
            event->accept();
            return;
        }
        if ((event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) &&
            moveKeyedControl(row, event->key() == Qt::Key_Right ? 1 : -1)) {
            event->accept();
            return;
        }
        if (event->key() == Qt::Key_Menu && openActions()) {
            event->accept();
            return;
        }
    }
    if (onCard && mods == Qt::ControlModifier && (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) &&
        draggable()) {
        // As a drag reports it: moving down counts the card's old place.
        const bool up = event->key() == Qt::Key_Up;
        if (up && row > 0) startReorder(row, row - 1);
        if (!up && row + 1 < model_->cardCount()) startReorder(row, row + 2);
        event->accept();
        return;
    }
    if (onCard && mods == Qt::ShiftModifier && event->key() == Qt::Key_F10 && openActions()) {
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

void CardListView::mousePressEvent(QMouseEvent* event) {
    // A press beside an open band closes it (a press on the band is the band's).
    closeActions();
    slid_ = false;
    const QModelIndex at = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && at.isValid() && at.row() < model_->cardCount()) {
        pressedRow_ = at.row();
        pressPoint_ = event->position().toPoint();
        viewport()->update(visualRect(at));
    }
    // A press moves the current card without its focus tap: the click's own tap follows.
    mousePressing_ = true;
    QListView::mousePressEvent(event);
    mousePressing_ = false;
}

void CardListView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    const QModelIndex at = indexAt(point);
    const int hovered = at.isValid() && at.row() < model_->cardCount() ? at.row() : -1;
    if (hovered != hoveredRow_) {
        const int before = hoveredRow_;
        hoveredRow_ = hovered;
        if (before >= 0) viewport()->update(visualRect(model_->index(before)));
        if (hovered >= 0) viewport()->update(visualRect(at));
    }
    if (pressedRow_ >= 0 && (event->buttons() & Qt::LeftButton) && !dragging_ && !slid_) {
        // A drag towards the card's start side reveals its band at the end side; an upright one
        // moves a draggable card.
        const QPoint moved = point - pressPoint_;
        const int towardsStart = layoutDirection() == Qt::RightToLeft ? moved.x() : -moved.x();
        if (towardsStart >= QApplication::startDragDistance() && std::abs(moved.x()) > std::abs(moved.y()) &&
            openActions(pressedRow_, true)) {
            slid_ = true;
            const int pressed = pressedRow_;
            pressedRow_ = -1;
            viewport()->update(visualRect(model_->index(pressed)));
            event->accept();
            return;
        }
    }
    if (pressedRow_ >= 0 && (event->buttons() & Qt::LeftButton) && draggable()) {
        const QPoint moved = point - pressPoint_;
        // A card with actions moves by an upright drag only: a sideways one is its band's.
        const GenCardPtr card = model_->cardAt(pressedRow_);
        const bool sideways = card && !card->actions.empty() && std::abs(moved.x()) > std::abs(moved.y());
        if (!dragging_ && moved.manhattanLength() >= QApplication::startDragDistance() && !sideways) {
            dragging_ = true;
            viewport()->setCursor(Qt::ClosedHandCursor);
        }
        if (dragging_) {
            dropRow_ = dropRowAt(point);
            viewport()->update();
            event->accept();
            return;
        }
    }
    QListView::mouseMoveEvent(event);
}

void CardListView::mouseReleaseEvent(QMouseEvent* event) {
    const int pressed = pressedRow_;
    pressedRow_ = -1;
    if (pressed >= 0) viewport()->update(visualRect(model_->index(pressed)));
    if (dragging_) {
        dragging_ = false;
        viewport()->unsetCursor();
        viewport()->update();
        const int target = dropRowAt(event->position().toPoint());
        startReorder(pressed, target);
        event->accept();
        return;
    }
    QListView::mouseReleaseEvent(event);
    const bool second = afterDoubleClick_;
    afterDoubleClick_ = false;
    // The drag that opened the band taps nothing.
    if (slid_) {
        slid_ = false;
        return;
    }
    if (event->button() != Qt::LeftButton || second) return;
    const QModelIndex at = indexAt(event->position().toPoint());
    if (!at.isValid() || at.row() != pressed) return;
    // A control inside the card with an action of its own takes the click, not the card.
    if (GenControlPtr control = columnControlAt(pressed, event->position())) {
        startColumnControl(pressed, std::move(control));
        return;
    }
    startTap(pressed, CardTapCause::tap);
}

GenControlPtr CardListView::columnControlAt(int row, QPointF point) const {
    const std::shared_ptr<CardLogic> logic = logicAt(row);
    if (!logic || slideRow() == row) return nullptr;
    return cardControlAt(*logic, QRectF(visualRect(model_->index(row))), point, viewport()->font());
}

void CardListView::startColumnControl(int row, GenControlPtr control) {
    std::shared_ptr<CardLogic> logic = logicAt(row);
    if (!logic) return;
    const PageRef at = page();
    spawn(CardLogic::onColumnControl(logic, at, std::move(control)), reportWidgetFailure(at, "A card's control failed"));
}

void CardListView::mouseDoubleClickEvent(QMouseEvent* event) {
    const QModelIndex at = indexAt(event->position().toPoint());
    QListView::mouseDoubleClickEvent(event);
    if (event->button() != Qt::LeftButton || !at.isValid() || at.row() >= model_->cardCount()) return;
    // The release that ends the double click taps no more.
    afterDoubleClick_ = true;
    pressedRow_ = at.row();
    // A double click on a control inside the card chooses nothing.
    if (columnControlAt(at.row(), event->position())) return;
    std::shared_ptr<CardLogic> logic = logicAt(at.row());
    const PageRef here = page();
    spawn(CardLogic::onDoubleTap(logic, here), reportWidgetFailure(here, "A card's flow failed"));
}

void CardListView::leaveEvent(QEvent* event) {
    if (hoveredRow_ >= 0) viewport()->update(visualRect(model_->index(hoveredRow_)));
    hoveredRow_ = -1;
    QListView::leaveEvent(event);
}

bool CardListView::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::Leave || event->type() == QEvent::HoverLeave) {
        if (hoveredRow_ >= 0) viewport()->update(visualRect(model_->index(hoveredRow_)));
        hoveredRow_ = -1;
    }
    return QListView::viewportEvent(event);
}

void CardListView::contextMenuEvent(QContextMenuEvent* event) {
    const QModelIndex at = indexAt(event->pos());
    if (at.isValid() && at.row() < model_->cardCount() && event->reason() == QContextMenuEvent::Mouse)
        setCurrentIndex(at);
    if (openActions()) event->accept();
    else QListView::contextMenuEvent(event);
}

void CardListView::focusInEvent(QFocusEvent* event) {
    const QModelIndex before = currentIndex();
    QListView::focusInEvent(event);
    // Entering the list with a current card already there previews it again (a new current card
    // is previewed by currentChanged). Only the user entering it by key does: the focus handed
    // back by the window (the preview just redrawn, a pop-up closed) would redraw the preview,
    // which hands the focus back again, without end.
    const Qt::FocusReason reason = event->reason();
    const bool entered = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
    if (before.isValid() && currentIndex() == before && entered) {
        std::shared_ptr<CardLogic> logic = logicAt(before.row());
        if (logic && logic->focusChanged(true).startTap) startTap(before.row(), CardTapCause::focus);
    }
    viewport()->update();
}

void CardListView::focusOutEvent(QFocusEvent* event) {
    QListView::focusOutEvent(event);
    viewport()->update();
}

void CardListView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QListView::currentChanged(current, previous);
    if (previous.isValid()) viewport()->update(visualRect(previous));
    const GenCardPtr card = model_->cardAt(current.row());
    currentId_ = card ? card->objectId : 0;
    if (!current.isValid() || current.row() >= model_->cardCount()) return;
    viewport()->update(visualRect(current));
    // The card found again was current already: nothing new to preview.
    if (restoring_) return;
    if (heldId_) {
        // Another card made current meanwhile: the held record is let go, a key waiting for it
        // refused; the held record itself takes the key.
        const bool same = card && card->objectId == heldId_;
        heldId_ = 0;
        if (!same) refusePendingKey();
        else if (const int key = std::exchange(pendingKey_, 0)) pressOnCard(current.row(), key);
    }
    if (mousePressing_ || !hasFocus()) return;
    // The keyboard moved to this card: it is previewed, never opened or chosen.
    std::shared_ptr<CardLogic> logic = logicAt(current.row());
    if (logic && logic->focusChanged(true).startTap) startTap(current.row(), CardTapCause::focus);
}

void CardListView::resizeEvent(QResizeEvent* event) {
    QListView::resizeEvent(event);
    const int width = viewport()->width();
    if (width != lastViewportWidth_) {
        lastViewportWidth_ = width;
        controller_->source().viewportWidth = width;
        // The cards wrap their texts at the new width.
        closeActions();
        widthChanged();
        emit viewportWidthChanged(width);
    }
    keepPagesNearView();
}

void CardListView::scrollContentsBy(int dx, int dy) {
    // The band stays with its card no further than the card stays put.
    if (dy != 0) closeActions();
    QListView::scrollContentsBy(dx, dy);
    keepPagesNearView();
    // A scroll that ends exactly at the bottom asks for one page more.
    const QScrollBar* bar = verticalScrollBar();
    if (dy < 0 && bar->maximum() > 0 && bar->value() == bar->maximum()) model_->requestMore();
}

void CardListView::paintEvent(QPaintEvent* event) { QListView::paintEvent(event); }

}  // namespace neska
