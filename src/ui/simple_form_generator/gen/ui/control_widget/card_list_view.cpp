/*
 * Shows the cards of a fetch controller as a Qt list whose rows are measured, placed and painted
 * here. The model mirrors the controller through an observer: new cards become inserted rows, a
 * new list becomes a model reset, and a running load becomes one extra row at the end. The view
 * caches a height per row and sums the heights into row tops, and painting, hit tests, scrolling
 * and cursor moves read those sums. Scrolling and resizing report the visible rows to the model,
 * which lets go of cards on distant pages and reads them again when they come near. Clicks, keys
 * and slide-in actions fetch a row's logic and spawn its flow as a task. The current card is
 * remembered by record id, so it can be found again after a reload.
 */
#include "ui/simple_form_generator/gen/ui/control_widget/card_list_view.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QItemSelection>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMetaObject>
#include <QModelIndex>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <QPointer>
#include <QRect>
#include <QRegion>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTimerEvent>
#include <QToolTip>
#include <algorithm>
#include <climits>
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
// With the mark's 24 pixels this makes a loading or not yet measurable row 24 + 2 * 8 = 40 pixels
// high.
constexpr int kCardSpinnerPadding = 8;

// A card row's height before any card is loaded.
constexpr int kCardEmptyRowHeight = kCardSpinnerSize + 2 * kCardSpinnerPadding;

// A page's cards read again; the page is no longer in flight once the read ended, whatever came.
Task<void> cardPageAgain(std::shared_ptr<ListFetchController> controller, std::size_t first, std::size_t count,
                         std::shared_ptr<std::set<int>> inFlight, int page) {
    // The destructor clears the mark whether the read returns or throws. The guard shares
    // ownership of the set, so a read that outlasts a reset erases its page from the set it was
    // started with and leaves the new list's marks alone.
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
    // Cards that were fetched before the model existed are taken over as they stand, without
    // signals. The observer goes in last, once the counts it compares against are set.
    shownCards_ = static_cast<int>(controller_->size());
    loadingRow_ = controller_->loading();
    holdRows(0, shownCards_);
    controller_->setObserver(rowObserver());
}

// The callbacks hold a guarded pointer to the model, so the controller may outlive it: a notice
// that comes after the model is gone does nothing.
ListObserver CardListModel::rowObserver() {
    QPointer<CardListModel> self(this);
    ListObserver o;
    o.reset = [self] {
        if (self) self->cardsReset();
    };
    // The reported range is ignored. cardsAppended compares the controller's size with the rows
    // already announced, so a repeated notice inserts nothing twice.
    o.appended = [self](std::size_t, std::size_t) {
        if (self) self->cardsAppended();
    };
    o.changed = [self](std::size_t row) {
        // A row that has not been announced to the views yet is skipped; it is read afresh when it
        // is inserted.
        if (!self || static_cast<int>(row) >= self->shownCards_) return;
        // The first card decides whether the list can be reordered. The flag is stored because
        // card 0 may be let go while the user is far down the list.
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

// All the state changes between the begin and end calls, because handlers of the reset signal read
// the counts and cards at once.
void CardListModel::cardsReset() {
    beginResetModel();
    shownCards_ = static_cast<int>(controller_->size());
    loadingRow_ = controller_->loading();
    // No row count equals -1, so the new list can ask for its next page even when it is exactly as
    // long as the old one was.
    askedAt_ = -1;
    held_.clear();
    // Reads of the list before stay in flight, but what they bring is dropped (a new generation).
    refetching_ = std::make_shared<std::set<int>>();
    firstDraggable_ = false;
    holdRows(0, shownCards_);
    endResetModel();
}

// Marks the pages touched by the rows from first up to, but not including, end. If a page had 50
// rows, rows 40 to 119 would mark pages 0, 1 and 2; an empty range marks none. When card 0 is not
// at hand the draggable flag keeps its last value.
void CardListModel::holdRows(int first, int end) {
    for (int page = first / kPageRows; page * kPageRows < end; ++page) held_.insert(page);
    if (const GenCardPtr card = controller_->cardAt(0)) firstDraggable_ = card->isDraggable;
}

// Takes the first and last visible rows and the current row, drops the cards of pages too far from
// them and asks again for near pages that were dropped. The rows themselves stay in the model, so
// heights and scroll position do not jump.
void CardListModel::keepNear(int first, int last, int current) {
    if (shownCards_ == 0) return;
    // Rounded up so that a part-filled last page counts: with 50 rows a page, 101 cards make 3
    // pages.
    const int pages = (shownCards_ + kPageRows - 1) / kPageRows;
    first = std::clamp(first, 0, shownCards_ - 1);
    last = std::clamp(last, first, shownCards_ - 1);
    const int low = std::max(0, first / kPageRows - kPagesKept);
    const int high = std::min(pages - 1, last / kPageRows + kPagesKept);
    // The current card's page stays loaded however far the view has scrolled, since keys and focus
    // still act on that card. The value -1 matches no page.
    const int kept = current >= 0 && current < shownCards_ ? current / kPageRows : -1;
    for (auto it = held_.begin(); it != held_.end();) {
        const int page = *it;
        // A page still being read is kept as well. If it were dropped here, the answer would fill
        // rows that are no longer counted as held, and they would not be let go later.
        if ((page >= low && page <= high) || page == kept || refetching_->count(page)) {
            ++it;
            continue;
        }
        controller_->dropCards(std::size_t(page) * kPageRows, kPageRows);
        it = held_.erase(it);
    }
    // The pages shown first, then those around them.
    for (int page = first / kPageRows; page <= last / kPageRows; ++page) fetchPageAgain(page);
    // This range covers the visible pages again, which costs nothing: they are marked held as soon
    // as they are asked for, and fetchPageAgain passes over held pages.
    for (int page = low; page <= high; ++page) fetchPageAgain(page);
    if (kept >= 0) fetchPageAgain(kept);
}

// May be called freely for any page in range: it does nothing for a page that is held or in
// flight, or while the controller is detached.
void CardListModel::fetchPageAgain(int page) {
    if (held_.count(page) || refetching_->count(page) || !controller_->attached()) return;
    const int first = page * kPageRows;
    // The last page may be short: with 50 rows a page and 120 cards, page 2 asks for 20 rows.
    const int count = std::min(kPageRows, shownCards_ - first);
    if (count <= 0) return;
    // Held from the ask on: the read fills the rows as it answers.
    held_.insert(page);
    // Marked before the task starts, because the task's own guard removes the mark. Set
    // afterwards, a read that ended at once would leave its page in flight for good.
    refetching_->insert(page);
    spawn(cardPageAgain(controller_, std::size_t(first), std::size_t(count), refetching_, page),
          reportWidgetFailure(controller_->page(), "A page of the list failed"));
}

// Brings the announced rows up to the controller's size and decides by comparing counts: fewer
// cards is a new list, the same number is nothing to do, more is an insert.
void CardListModel::cardsAppended() {
    const int now = static_cast<int>(controller_->size());
    if (now < shownCards_) {
        cardsReset();
        return;
    }
    if (now == shownCards_) return;
    // With 20 cards shown and 30 now loaded, rows 20 to 29 are inserted and a loading row moves
    // from row 20 to row 30.
    const int before = shownCards_;
    // The rows go in before the loading row, which stays last.
    beginInsertRows({}, before, now - 1);
    shownCards_ = now;
    holdRows(before, now);
    endInsertRows();
    // The previous last card loses its bottom line.
    if (before > 0) emit dataChanged(index(before - 1), index(before - 1));
}

// The loading row has the number shownCards_, right behind the last card. A notice that repeats
// the present state is dropped, so the row cannot be inserted or removed twice.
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
        // Sent once the loading row is gone, whether or not the answer brought cards. The view
        // needs it to give up a held current card whose record did not come back.
        emit pageAnswered();
    }
}

int CardListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : shownCards_ + (loadingRow_ ? 1 : 0);
}

// A row past the present count gives an invalid index, so a stale row number from the view does
// not reach data as a valid one.
QModelIndex CardListModel::index(int row, int column, const QModelIndex& parent) const {
    if (column != 0 || parent.isValid() || row < 0 || row >= shownCards_ + (loadingRow_ ? 1 : 0)) return {};
    return createIndex(row, 0);
}

QVariant CardListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const int row = index.row();
    // Answered before the card is looked up: the loading row has no card, and neither has a row
    // whose card was let go, so a null card alone cannot tell them apart.
    if (role == LoadingRole) return isLoadingRow(row);
    const GenCardPtr card = cardAt(row);
    if (!card) return {};
    if (role == CardRole) return QVariant::fromValue(static_cast<qlonglong>(card->objectId));
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
        QStringList texts;
        for (const GenCardColumn& column : card->columns) {
            // Empty columns leave no stray comma and line breaks become spaces: the columns "Box",
            // "" and "Red\nsmall" read as "Box, Red small".
            const QString text = cardColumnText(column);
            if (!text.isEmpty()) texts << QString(text).replace('\n', ' ');
        }
        return texts.join(QStringLiteral(", "));
    }
    return {};
}

// The loading row is enabled but not selectable, so moveCursor, which looks for enabled rows, can
// step onto it.
Qt::ItemFlags CardListModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    if (isLoadingRow(index.row())) return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

// The first load is not started from here, hence the refusal while there are no cards. After an
// ask, askedAt_ equals the card count, so the next one has to wait until the list has grown or was
// reset. The gate adds the view's own condition on the scroll position.
bool CardListModel::canFetchMore(const QModelIndex& parent) const {
    if (parent.isValid() || !started_ || shownCards_ == 0) return false;
    if (fetchGate_ && !fetchGate_()) return false;
    return controller_->attached() && controller_->canFetchMore() && askedAt_ != shownCards_;
}

void CardListModel::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent)) return;
    // Noted before the load is spawned, so that further calls made while the view lays out are
    // refused at this card count.
    askedAt_ = shownCards_;
    spawn(ListFetchController::loadMore(controller_), reportWidgetFailure(controller_->page(), "The list's next page failed"));
}

// Serves a list that has reached its end mark, where more cards may have come up since. It does
// not check askedAt_, so each new scroll to the bottom may ask again at an unchanged card count,
// where canFetchMore would refuse.
void CardListModel::requestMore() {
    if (!started_ || shownCards_ == 0 || controller_->loading() || !controller_->attached()) return;
    // Before the end mark the view's own fetchMore asks for the page of this scroll: one page per
    // scroll to the end.
    if (!controller_->atEnd()) return;
    askedAt_ = shownCards_;
    spawn(ListFetchController::loadMore(controller_), reportWidgetFailure(controller_->page(), "The list's next page failed"));
}

// Null for the loading row, for a row outside the list and for a row whose card was let go, so
// callers that care check the row number first. The bound is the count announced to the views;
// cards the controller has but the model has not inserted yet stay out of sight.
GenCardPtr CardListModel::cardAt(int row) const {
    if (row < 0 || row >= shownCards_) return nullptr;
    return controller_->cardAt(std::size_t(row));
}

// With 20 cards the loading row, if there is one, is row 20.
bool CardListModel::isLoadingRow(int row) const { return loadingRow_ && row == shownCards_; }

// ---- CardDelegate ----

CardDelegate::CardDelegate(CardListView* view) : QStyledItemDelegate(view), view_(view) {}

// Draws the whole row itself. Hover, press, open band and drop position come from the view's own
// state and not from the style option, so changing one of them needs a repaint of the rows
// concerned.
void CardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const CardListView* view = view_;
    if (!view) return;
    const int row = index.row();
    if (view->cardModel()->isLoadingRow(row)) {
        // A centred blue progress mark.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // In a row 300 pixels wide starting at 0 the centre is 149, so the mark spans 137 to 160.
        const QRect box(option.rect.center().x() - kCardSpinnerSize / 2, option.rect.top() + kCardSpinnerPadding,
                        kCardSpinnerSize, kCardSpinnerSize);
        QPen pen{QColor::fromRgba(kSpinnerColor)};
        pen.setWidthF(3);
        pen.setCapStyle(Qt::RoundCap);
        painter->setPen(pen);
        // Qt counts arc angles in sixteenths of a degree, with negative spans running clockwise:
        // three quarters of a circle from twelve o'clock. The inset of 2 keeps the 3 pixel wide
        // pen inside the box.
        painter->drawArc(box.adjusted(2, 2, -2, -2), 90 * 16, -270 * 16);
        painter->restore();
        return;
    }
    // A row whose card is not at hand stays blank until the card is read again and the row is
    // repainted.
    const std::shared_ptr<CardLogic> logic = view->paintLogicAt(row);
    if (!logic || !logic->card) return;
    const CardPointerState pointer{view->hoveredRow() == row, view->pressedRow() == row};
    const CardSlidePane* slide = view->slideRow() == row ? view->slidePane() : nullptr;
    if (slide && slide->revealed() > 0) {
        // The content moves aside for the band sliding in over its end.
        painter->save();
        // The shifted content starts left of the row, so it is clipped to the row's own rectangle.
        painter->setClipRect(option.rect);
        paintCard(*painter, QRectF(option.rect.translated(-slide->revealed(), 0)), *logic, pointer,
                  option.palette.color(QPalette::WindowText));
        painter->restore();
    } else {
        paintCard(*painter, QRectF(option.rect), *logic, pointer, option.palette.color(QPalette::WindowText));
        // Of several controls, the one Space presses.
        if (logic->isFocused && logic->columnControls().size() > 1) {
            // Asks the same keyedControl that pressOnCard asks, so the control ringed here is the
            // one Space acts on.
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
    // A drop position is a gap and is drawn at the top of the card under it. The gap after the
    // last card has no card below, so the last card draws it at its own bottom: with 5 cards,
    // position 5 is drawn by row 4.
    if (view->dropRow() == row || (view->dropRow() == row + 1 && row + 1 == view->cardModel()->cardCount())) {
        // Where a dragged card would land.
        painter->save();
        // The line is 2 pixels thick, so at the bottom it starts one pixel above the last one to
        // stay inside the row.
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
            // Given the card's rectangle, Qt hides the tooltip as soon as the mouse leaves the
            // card.
            QToolTip::showText(event->globalPos(), QString::fromStdString(*look.tooltip), view->viewport(),
                               option.rect);
            return true;
        }
        // A tooltip left over from another card is taken down. Returning true with the event
        // ignored keeps the base class from looking for a text of its own.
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
    // setModel connects the base class's slots, and Qt runs slots in the order they were
    // connected. The handlers connected below therefore run after the view's own rowsInserted and
    // reset.
    setModel(model_);
    setItemDelegate(new CardDelegate(this));
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The row tops and offsets are in pixels, and verticalOffset returns the scroll bar's value as
    // it stands, so the bar must count pixels too.
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::StrongFocus);
    setContextMenuPolicy(Qt::DefaultContextMenu);
    // Qt asks for more whenever the last row shows; the list asks only at the very end.
    model_->setFetchGate([this] {
        // A maximum of 0 means the cards do not fill the view yet. There is no scrolling to wait
        // for then, so the next page may be asked for at once.
        const QScrollBar* bar = verticalScrollBar();
        return bar->maximum() == 0 || bar->value() == bar->maximum();
    });
    connect(model_, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int first, int last) {
        // Measured first, because the held card may be among these rows and making it current can
        // scroll to it by its height and place.
        measureRows(first, last);
        restoreHeldCurrent();
    });
    connect(model_, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& from, const QModelIndex& to) { measureRows(from.row(), to.row()); });
    // The cards load again (a reload, a search): the current one is found again by its record
    // once it is back, and a key pressed meanwhile waits for it.
    connect(model_, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        // An id that is already held is kept, so a second reload before the card is back does not
        // lose it.
        if (!heldId_ && currentIndex().isValid() && currentId_ > 0) heldId_ = currentId_;
    });
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        // The band belongs to a card of the old list and the heights to its rows. Both go before
        // the current card is looked for, as restoring it may scroll by the new heights.
        closeActions();
        clearHeights();
        restoreHeldCurrent();
    });
    // The rows of the page answered go in later in the same turn: looked at once they are in.
    connect(model_, &CardListModel::pageAnswered, this,
            [this] { QMetaObject::invokeMethod(this, [this] { settleHeldCurrent(); }, Qt::QueuedConnection); });
    connect(model_, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this](const QModelIndex&, int first, int last) {
        // Checked before the removal, while the row numbers in the signal still match the cards.
        // Without a band slideRow is -1, which lies in no range.
        if (slideRow() >= first && slideRow() <= last) closeActions();
    });
    // The rows under those that went or moved are placed again.
    connect(model_, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex&, int first, int) { relayoutFrom(first); });
    connect(model_, &QAbstractItemModel::rowsMoved, this,
            [this](const QModelIndex&, int first, int, const QModelIndex&, int to) { relayoutFrom(std::min(first, to)); });
    connect(model_, &QAbstractItemModel::layoutChanged, this, [this] { relayoutFrom(0); });
}

// Returns a row's height and fills the cache on the way, although the method is const. Layout,
// size hints and measuring all come through here, so a card's text is laid out once until
// measureRows or clearHeights forgets its height.
int CardListView::rowHeight(int row, const QStyleOptionViewItem& option) const {
    const int count = model_->cardCount();
    if (row < 0 || row >= count) return kCardEmptyRowHeight;
    // Rows appended since the last call are added as unmeasured; the heights known so far stay.
    if (heights_.size() != std::size_t(count)) heights_.resize(std::size_t(count), kNoHeight);
    int& height = heights_[std::size_t(row)];
    // A negative entry means not measured. The guess returned below for a row without its card is
    // not stored, so that row gets its true height when the card is back.
    if (height >= 0) return height;
    // Only a card at hand is measured; a row that let go of its card before it was measured is
    // as tall as the last card measured, until its card is back.
    if (!model_->cardAt(row)) return lastHeight_ >= 0 ? lastHeight_ : kCardEmptyRowHeight;
    const std::shared_ptr<CardLogic> logic = logicAt(row);
    if (!logic || !logic->card) return kCardEmptyRowHeight;
    height = cardContentHeight(*logic, option.fontMetrics);
    lastHeight_ = height;
    // Tracks whether the measured cards agree: heights 48 and 48 keep it at 48, and a 60 after
    // them turns it to kMixedHeights. From there no further card brings it back; clearHeights
    // starts over.
    if (sharedHeight_ == kNoHeight) sharedHeight_ = height;
    else if (sharedHeight_ != height) sharedHeight_ = kMixedHeights;
    return height;
}

// Measures the rows from first to last again, whatever the cache holds, and lays out anew from the
// first row that changed. Rows above that one keep their tops.
void CardListView::measureRows(int first, int last) {
    const int count = model_->cardCount();
    if (heights_.size() != std::size_t(count)) heights_.resize(std::size_t(count), kNoHeight);
    // Cuts off the loading row, which has a fixed height: when it is inserted as row 20 behind 20
    // cards, last becomes 19 and nothing is measured.
    last = std::min(last, count - 1);
    if (first < 0 || first > last) return;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    int changed = -1;
    for (int row = first; row <= last; ++row) {
        // A row whose card was let go keeps the height it had: nothing of it changed.
        if (!model_->cardAt(row)) continue;
        // The old height is remembered and the entry cleared, since rowHeight would otherwise just
        // return the cached value. A row measured for the first time had kNoHeight and so counts
        // as changed.
        const int before = heights_[std::size_t(row)];
        heights_[std::size_t(row)] = kNoHeight;
        if (rowHeight(row, option) != before && changed < 0) changed = row;
    }
    // A card of a new height moves the rows under it; the scroll range follows.
    if (changed >= 0) {
        relayoutFrom(changed);
        scheduleDelayedItemsLayout();
    }
}

// For a new list: nothing of the old heights may survive, not even as the guess for rows without a
// card. A change of width goes through widthChanged instead, which keeps what it can.
void CardListView::clearHeights() {
    heights_.assign(std::size_t(model_->cardCount()), kNoHeight);
    sharedHeight_ = kNoHeight;
    lastHeight_ = kNoHeight;
    measureRows(0, model_->cardCount() - 1);
    relayoutFrom(0);
    scheduleDelayedItemsLayout();
}

void CardListView::widthChanged() {
    // The cards at hand are measured again; those let go keep their heights until they are back,
    // or take the one height all cards share.
    const bool mixed = sharedHeight_ == kMixedHeights;
    // Once heights are mixed they stay so, because the rows that were let go cannot be measured
    // now and no single height stands for them.
    if (!mixed) sharedHeight_ = kNoHeight;
    for (const int page : model_->heldPages())
        measureRows(page * CardListModel::kPageRows, (page + 1) * CardListModel::kPageRows - 1);
    // If cards that were all 48 high now all wrap to 64, the rows without a card take 64 too.
    // Otherwise the content height would mix both widths and the scroll position would shift as
    // pages come back.
    if (sharedHeight_ >= 0)
        for (int row = 0; row < static_cast<int>(heights_.size()); ++row)
            if (!model_->cardAt(row)) heights_[std::size_t(row)] = sharedHeight_;
    relayoutFrom(0);
    scheduleDelayedItemsLayout();
}

// The common way to a row's logic for painting, taps, keys and drags. It refreshes the width and
// the redraw callback at each call; null means a row that is no card or a card the controller has
// no logic for.
std::shared_ptr<CardLogic> CardListView::logicAt(int row) const {
    if (row < 0 || row >= model_->cardCount()) return nullptr;
    std::shared_ptr<CardLogic> logic = controller_->cardLogic(std::size_t(row));
    if (!logic) return nullptr;
    // A viewport that has no width yet must not overwrite the last good one.
    if (viewport()->width() > 0) logic->viewportWidth = viewport()->width();
    QPointer<const CardListView> self(this);
    // The callback keeps the card and not the logic: the logic owns the callback, and holding the
    // logic in it would keep both alive for good.
    const GenCardPtr card = logic->card;
    logic->redraw = [self, card] {
        if (!self || !card) return;
        // The row is looked up by record when the redraw is asked for, since a flow may end long
        // after cards were inserted or moved.
        if (const auto row = self->controller_->rowOf(card->objectId))
            self->viewport()->update(self->visualRect(self->model_->index(static_cast<int>(*row))));
    };
    return logic;
}

std::shared_ptr<CardLogic> CardListView::paintLogicAt(int row) const {
    std::shared_ptr<CardLogic> logic = logicAt(row);
    // The current card counts as focused only while the list has the keyboard focus, so it carries
    // no focus mark while the user works elsewhere.
    if (logic) logic->isFocused = hasFocus() && currentIndex().row() == row;
    return logic;
}

PageRef CardListView::page() const {
    // The controller's page may be gone or not there yet; then the page this widget sits in is
    // used, and failing that an empty reference.
    if (controller_->page().mounted()) return controller_->page();
    if (PageHost* host = widgetPage(this)) return host->ref();
    return PageRef{};
}

void CardListView::startTap(int row, CardTapCause cause) {
    std::shared_ptr<CardLogic> logic = logicAt(row);
    if (!logic) return;
    const PageRef at = page();
    // Moving the focus onto a card merely previews it, so the pop-ups are armed for a real tap and
    // not for a focus tap.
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

// The control the arrow keys have chosen inside a card, or its first one; null when the card has
// none.
GenControlPtr CardListView::keyedControl(int row) const {
    const std::shared_ptr<CardLogic> logic = logicAt(row);
    if (!logic || !logic->card) return nullptr;
    const GenControls controls = logic->columnControls();
    if (controls.empty()) return nullptr;
    // The choice belongs to one record, and any other card starts at its first control. If the
    // chosen card came back with fewer controls, the index is cut: index 2 of now two controls
    // gives the second.
    const std::size_t at = logic->card->objectId == keyedCardId_ ? std::min(keyedIndex_, controls.size() - 1) : 0;
    return controls[at];
}

bool CardListView::moveKeyedControl(int row, int step) {
    const std::shared_ptr<CardLogic> logic = logicAt(row);
    if (!logic || !logic->card) return false;
    const std::size_t count = logic->columnControls().size();
    // False lets the arrow key go on to the list view. With two or more controls the key counts as
    // used even at either end, where the choice stays put.
    if (count < 2) return false;
    std::size_t at = logic->card->objectId == keyedCardId_ ? std::min(keyedIndex_, count - 1) : 0;
    if (step < 0 && at > 0) --at;
    if (step > 0 && at + 1 < count) ++at;
    keyedCardId_ = logic->card->objectId;
    keyedIndex_ = at;
    viewport()->update(visualRect(model_->index(row)));
    return true;
}

// The target is a gap, not a row: 0 lies before the first card and the card count after the last,
// with the moved card still counted in its old place. Moving row 2 down by one is therefore from 2
// to 4.
void CardListView::startReorder(int from, int to) {
    if (!draggable() || from < 0 || to < 0 || from >= model_->cardCount()) return;
    const PageRef at = page();
    spawn(ListFetchController::onReorder(controller_, std::size_t(from), std::size_t(to)),
          reportWidgetFailure(at, "A card's drop failed"));
}

// The upper half of a card means the gap above it, the lower half the gap below. For row 3 drawn
// from 100 to 139, y = 110 gives 3 and y = 130 gives 4. The loading row and the room under the
// cards give the end of the list.
int CardListView::dropRowAt(QPoint point) const {
    const QModelIndex at = indexAt(point);
    if (!at.isValid() || at.row() >= model_->cardCount()) return model_->cardCount();
    const QRect r = visualRect(at);
    return point.y() < r.center().y() ? at.row() : at.row() + 1;
}

// Opens the band of actions over a card and returns false when the card has none, so that callers
// can treat the key, drag or menu event in the usual way.
bool CardListView::openActions(int row, bool focus) {
    // A negative row stands for the current card.
    if (row < 0) row = currentIndex().row();
    std::shared_ptr<CardLogic> logic = logicAt(row);
    const std::optional<CardSlideLook> slide = logic ? logic->slideLook() : std::nullopt;
    if (!slide) return false;
    // Reached once the new band is certain, so asking for a card without actions leaves an open
    // band alone.
    closeActions();
    auto* pane = new CardSlidePane(*slide, viewport());
    slide_ = pane;
    // The band is tied to the record, not to the row, so it stays with its card when rows are
    // inserted above it.
    slideId_ = logic->card->objectId;
    const QRect card = visualRect(model_->index(row));
    QPointer<CardListView> self(this);
    connect(pane, &CardSlidePane::revealedChanged, this, [self, pane](int) {
        if (self && self->slide_ == pane) self->viewport()->update(self->visualRect(self->model_->index(self->slideRow())));
    });
    connect(pane, &CardSlidePane::dismissed, this, [self, pane](bool hadFocus) {
        if (!self) return;
        // Asked before slide_ is cleared, since slideRow answers -1 when there is no band.
        const int row = self->slideRow();
        if (self->slide_ == pane) self->slide_ = nullptr;
        if (row >= 0) self->viewport()->update(self->visualRect(self->model_->index(row)));
        // This reason is not among those focusInEvent takes as entering the list, so closing the
        // band does not preview the card again.
        if (hadFocus) self->setFocus(Qt::OtherFocusReason);
    });
    // The logic is captured, so the action runs for the card the band was opened on even if that
    // card has changed its row since.
    connect(pane, &CardSlidePane::actionPressed, this, [self, logic](std::size_t i) {
        if (!self) return;
        const PageRef at = self->page();
        spawn(CardLogic::onActionPressed(logic, at, i), reportWidgetFailure(at, "A card's action failed"));
    });
    // Opened after the signals are connected, so that the first pixels revealed already repaint
    // the card.
    pane->open(card, focus);
    return true;
}

CardSlidePane* CardListView::slidePane() const {
    return slide_ && !slide_->isDismissed() ? slide_.data() : nullptr;
}

// Looks the record up at each call; -1 means no open band, or a card that has left the list.
int CardListView::slideRow() const {
    if (!slide_ || slide_->isDismissed()) return -1;
    const std::optional<std::size_t> row = controller_->rowOf(slideId_);
    return row ? static_cast<int>(*row) : -1;
}

void CardListView::closeActions() {
    if (slide_) slide_->dismiss();
    // Cleared here too, so that no band is reported from now on even while the pane itself still
    // exists.
    slide_ = nullptr;
}

// Translates the visible area into card rows for the model. It must follow each scroll and resize,
// or rows coming into view would stay blank.
void CardListView::keepPagesNearView() {
    // Dropping and reading pages changes rows the view is laying out: never inside itself.
    if (keeping_ || model_->cardCount() == 0) return;
    // indexAt may run a delayed layout and the model may change rows, and both can lead back here.
    // The flag stops that second entry.
    keeping_ = true;
    const QModelIndex top = indexAt(QPoint(1, 0));
    const QModelIndex bottom = indexAt(QPoint(1, viewport()->height() - 1));
    // The loading row is no card, so row numbers are cut to the last card. No row at the lower
    // edge means that the cards end above it.
    const int last = model_->cardCount() - 1;
    const int first = top.isValid() ? std::min(top.row(), last) : 0;
    model_->keepNear(first, bottom.isValid() ? std::min(bottom.row(), last) : last, currentIndex().row());
    keeping_ = false;
}

// Returns true when the key is one a card reacts to. Both a direct key press and a key that waited
// for a reload come through here and so behave alike.
bool CardListView::pressOnCard(int row, int key) {
    if (key == Qt::Key_Space) {
        // A control chosen past the first is pressed as a click on it would be.
        const GenControlPtr chosen = keyedControl(row);
        const std::shared_ptr<CardLogic> logic = logicAt(row);
        // The first control, or a card without any, is left to the card's own handling of Space.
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

// Collects what another view needs to go on at the same card through takeCardFocus. While the
// cards are loading again there is no current card, and the held id stands in for it.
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
    // An id of 0 means there was no current card. Otherwise the card is held like one lost in a
    // reload: if it is not loaded yet, a later insert or reset tries again.
    if (focus.currentId <= 0) return;
    heldId_ = focus.currentId;
    pendingKey_ = focus.pendingKey;
    restoreHeldCurrent();
}

// Makes the held record current again once its row is there. It is tried after inserts, resets and
// answered pages, and does nothing when no record is held or another card has become current.
void CardListView::restoreHeldCurrent() {
    if (!heldId_ || currentIndex().isValid()) return;
    const std::optional<std::size_t> found = controller_->rowOf(heldId_);
    // The controller may have the card before the model has announced its row; an index for it
    // would be invalid, so the insert that follows tries again.
    if (!found || static_cast<int>(*found) >= model_->cardCount()) return;
    const int row = static_cast<int>(*found);
    // Cleared before the card is made current, because currentChanged takes an id that is still
    // held as a sign that the user moved to a card.
    heldId_ = 0;
    // Tells currentChanged that this is the same card as before, so its preview is not started a
    // second time.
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
            // In the meantime the list may have changed or the user may have moved on. The key is
            // pressed only if the record it was meant for is still the current card.
            const std::optional<std::size_t> at = controller_->rowOf(id);
            if (at && currentIndex().row() == static_cast<int>(*at) && pressOnCard(currentIndex().row(), key)) return;
            // Put back because refusePendingKey shows its toast only when a key is waiting.
            pendingKey_ = key;
            refusePendingKey();
        },
        Qt::QueuedConnection);
}

// While a load is still running the decision is left to the next answered page. Once it is idle, a
// record the controller does not have is given up and the waiting key refused.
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
    // Zero means that no key waits, so a held card that is given up without a key press shows no
    // toast.
    if (!std::exchange(pendingKey_, 0)) return;
    page().toast(TS::l("3600^The card is no longer in the list"));
}

void CardListView::keyPressEvent(QKeyEvent* event) {
    // Keys on the number pad carry a modifier of their own; without it the pad's Enter counts as
    // an unmodified key.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const int row = currentIndex().row();
    // False for the loading row, which can be current but has no card to act on.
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
        // The keys handled here must not reach the list view, which has its own use for some of
        // them. A key that finds nothing to do falls through to it at the end.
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
        // Accepted even at the first or last card, where nothing moves, so that the key does not
        // shift the current card instead.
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
        // Noted for cards alone, so a press on the loading row or on empty room starts neither a
        // tap nor a drag.
        pressedRow_ = at.row();
        pressPoint_ = event->position().toPoint();
        viewport()->update(visualRect(at));
    }
    // The list view scrolls the card pressed into view a moment later, unless the view scrolls first.
    autoScrollIndex_ = at;
    autoScrollStopped_ = false;
    // A press moves the current card without its focus tap: the click's own tap follows.
    mousePressing_ = true;
    QListView::mousePressEvent(event);
    mousePressing_ = false;
}

// Follows the hover and decides what a held button means. Past the drag distance, a sideways move
// opens the band and another move drags the card; until then the release can still be a tap.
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
    // Neither a reorder under way nor a band already opened by this press can turn into another
    // band.
    if (pressedRow_ >= 0 && (event->buttons() & Qt::LeftButton) && !dragging_ && !slid_) {
        // A drag towards the card's start side reveals its band at the end side; an upright one
        // moves a draggable card.
        const QPoint moved = point - pressPoint_;
        // Positive when the mouse moves towards the start side: in a left-to-right layout a move
        // from x = 200 to x = 170 gives 30.
        const int towardsStart = layoutDirection() == Qt::RightToLeft ? moved.x() : -moved.x();
        if (towardsStart >= QApplication::startDragDistance() && std::abs(moved.x()) > std::abs(moved.y()) &&
            openActions(pressedRow_, true)) {
            slid_ = true;
            const int pressed = pressedRow_;
            // The press is used up. With no pressed row left, further moves of the same drag
            // cannot start a reorder.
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
        // Direction counts only for starting the drag; once it runs, the card follows the mouse
        // wherever it goes.
        if (!dragging_ && moved.manhattanLength() >= QApplication::startDragDistance() && !sideways) {
            dragging_ = true;
            viewport()->setCursor(Qt::ClosedHandCursor);
        }
        if (dragging_) {
            dropRow_ = dropRowAt(point);
            // The drop line leaves one row and appears in another, so the whole viewport is
            // repainted.
            viewport()->update();
            event->accept();
            return;
        }
    }
    QListView::mouseMoveEvent(event);
}

// Settles what the press was: a drop, the end of a slide, the end of a double click or a tap. A
// tap needs the left button and a release on the card that was pressed, so moving off the card
// cancels it.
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
    // Read and cleared before the early returns below, so the mark cannot swallow the next click.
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
    // With its band open the card's content is drawn moved aside, so control boxes computed from
    // the unmoved row would not match what the user sees.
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
    // Qt sends this event in place of the second press, so the pressed row is set here. The first
    // click's release has already run its own tap.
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

// The mouse moves over the viewport, a child widget whose events come through here. Without this
// the card last hovered would stay lit after the mouse has left.
bool CardListView::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::Leave || event->type() == QEvent::HoverLeave) {
        if (hoveredRow_ >= 0) viewport()->update(visualRect(model_->index(hoveredRow_)));
        hoveredRow_ = -1;
    }
    return QListView::viewportEvent(event);
}

void CardListView::contextMenuEvent(QContextMenuEvent* event) {
    const QModelIndex at = indexAt(event->pos());
    // A right click means the card under the mouse, so that card is made current before its
    // actions open. The menu key keeps the card that is current.
    if (at.isValid() && at.row() < model_->cardCount() && event->reason() == QContextMenuEvent::Mouse)
        setCurrentIndex(at);
    if (openActions()) event->accept();
    else QListView::contextMenuEvent(event);
}

void CardListView::focusInEvent(QFocusEvent* event) {
    // The base class may choose a first current card while it takes the focus. That one is
    // previewed through currentChanged, so only a card that was current before is handled below.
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
    // The list view's own announcement asks its layout, which this view does not fill: the card
    // that takes the focus is announced here, by its row.
    QAbstractItemView::currentChanged(current, previous);
#if QT_CONFIG(accessibility)
    if (QAccessible::isActive() && current.isValid() && hasFocus()) {
        QAccessibleEvent focus(this, QAccessible::Focus);
        // The list has one column and no headers, so the accessible child number is the row
        // number.
        focus.setChild(current.row());
        QAccessible::updateAccessibility(&focus);
    }
#endif
    if (previous.isValid()) viewport()->update(visualRect(previous));
    const GenCardPtr card = model_->cardAt(current.row());
    // Set before the returns below, because restoreHeldCurrent reads it right after making the
    // card current. It is 0 when there is no card, as on the loading row.
    currentId_ = card ? card->objectId : 0;
    if (!current.isValid() || current.row() >= model_->cardCount()) return;
    viewport()->update(visualRect(current));
    // The card found again was current already: nothing new to preview.
    if (restoring_) return;
    if (heldId_) {
        // Another card made current meanwhile: the held record is let go, a key waiting for it
        // refused; the held record itself takes the key.
        const bool same = card && card->objectId == heldId_;
        // Cleared before the key is pressed or refused, so that nothing started from there finds
        // the old record still held.
        heldId_ = 0;
        if (!same) refusePendingKey();
        else if (const int key = std::exchange(pendingKey_, 0)) pressOnCard(current.row(), key);
    }
    // Without keyboard focus the current card was changed by code and not by the user, so nothing
    // is previewed.
    if (mousePressing_ || !hasFocus()) return;
    // The keyboard moved to this card: it is previewed, never opened or chosen.
    std::shared_ptr<CardLogic> logic = logicAt(current.row());
    if (logic && logic->focusChanged(true).startTap) startTap(current.row(), CardTapCause::focus);
}

void CardListView::resizeEvent(QResizeEvent* event) {
    QListView::resizeEvent(event);
    const int width = viewport()->width();
    // Wrapped texts depend on the width alone, so a change of height skips the costly measuring.
    if (width != lastViewportWidth_) {
        lastViewportWidth_ = width;
        controller_->source().viewportWidth = width;
        // The cards wrap their texts at the new width.
        closeActions();
        widthChanged();
        emit viewportWidthChanged(width);
    }
    // Needed for a change of height too: a taller view can show rows whose cards were let go.
    keepPagesNearView();
}

void CardListView::scrollContentsBy(int dx, int dy) {
    // The band stays with its card no further than the card stays put.
    if (dy != 0) closeActions();
    // A scroll cancels the scroll to the card pressed.
    autoScrollStopped_ = true;
    // In a right-to-left layout the horizontal bar runs the other way, so the shift changes its
    // sign.
    const int x = isRightToLeft() ? -dx : dx;
    // Regions already waiting for a repaint must move with the pixels, or the wrong places would
    // be repainted. After the scroll below, Qt repaints just the strip that came into view.
    scrollDirtyRegion(x, dy);
    viewport()->scroll(x, dy);
    keepPagesNearView();
    // A scroll that ends exactly at the bottom asks for one page more.
    const QScrollBar* bar = verticalScrollBar();
    // A negative dy means the content moved up, that is a scroll towards the end. Scrolling up, or
    // a list that fits the view, asks for nothing.
    if (dy < 0 && bar->maximum() > 0 && bar->value() == bar->maximum()) model_->requestMore();
}

void CardListView::timerEvent(QTimerEvent* event) {
    // Lets scrollTo recognise a call made from a Qt timer. It is a count rather than a flag, so a
    // timer event nested in another does not end the outer one's mark.
    ++timerDepth_;
    QListView::timerEvent(event);
    --timerDepth_;
}

// ---- The rows' layout ----

void CardListView::relayoutFrom(int first) const { laidOut_ = std::clamp(first, 0, laidOut_); }

// Brings tops_ up to date from the first row marked stale. Entry i is the top of row i, and one
// extra entry holds the total: heights 40, 60 and 40 give 0, 40, 100 and 140.
void CardListView::ensureLayout() const {
    const int rows = model_->rowCount();
    // The size is compared as well, because even an empty list needs its one entry of 0 for
    // contentHeight to read.
    if (laidOut_ == rows && tops_.size() == std::size_t(rows) + 1) return;
    const int from = std::min(laidOut_, rows);
    tops_.resize(std::size_t(rows) + 1);
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    for (int row = from; row < rows; ++row)
        tops_[std::size_t(row) + 1] = tops_[std::size_t(row)] + rowHeight(row, option);
    laidOut_ = rows;
}

// In content coordinates, which do not depend on scrolling; visualRect turns them into viewport
// ones. A row outside the layout gives an empty rectangle.
QRect CardListView::contentRect(int row) const {
    ensureLayout();
    if (row < 0 || row >= laidOut_) return {};
    const int top = tops_[std::size_t(row)];
    return QRect(0, top, viewport()->width(), tops_[std::size_t(row) + 1] - top);
}

int CardListView::contentHeight() const {
    ensureLayout();
    return tops_[std::size_t(laidOut_)];
}

// Gives the rows that touch an area of the content as a half-open range, found by binary search.
// With tops 0, 40, 100 and a total of 140, y from 50 to 110 gives {1, 3}, that is rows 1 and 2.
// Equal numbers mean no row.
std::pair<int, int> CardListView::rowsIn(const QRect& area) const {
    ensureLayout();
    const int rows = laidOut_;
    if (rows == 0 || area.right() < 0 || tops_[std::size_t(rows)] < area.top()) return {0, 0};
    const auto begin = tops_.begin();
    const auto end = begin + rows;
    const int first = std::max(0, static_cast<int>(std::upper_bound(begin, end, area.top()) - begin) - 1);
    const int last = static_cast<int>(std::upper_bound(begin, end, area.bottom()) - begin);
    return {first, std::max(first, last)};
}

// Picks the row in the range whose centre lies nearest to the target's centre; of two equally near
// the upper one wins. An empty range gives an invalid index, which the page moves take as a reason
// to go on searching.
QModelIndex CardListView::closestRow(const QRect& target, std::pair<int, int> rows) const {
    int shortest = INT_MAX;
    QModelIndex closest;
    const QPoint aim = target.center();
    for (int row = rows.first; row < rows.second; ++row) {
        const QRect r = contentRect(row);
        const QPoint centre = r.center();
        int distance = 0;
        if ((aim.x() >= r.x() && aim.x() < r.right()) || (centre.x() >= target.x() && centre.x() < target.right()))
            distance = std::abs(centre.y() - aim.y());
        else if ((aim.y() >= r.y() && aim.y() < r.bottom()) || (centre.y() >= target.y() && centre.y() < target.bottom()))
            distance = std::abs(centre.x() - aim.x());
        else
            distance = (centre - aim).manhattanLength();
        if (distance < shortest) {
            shortest = distance;
            closest = model_->index(row);
        }
    }
    return closest;
}

QRect CardListView::visualRect(const QModelIndex& index) const {
    // An invalid index gives an empty rectangle, and a repaint of that does nothing. Callers can
    // therefore pass a row that may have gone.
    if (!index.isValid() || index.model() != model_ || index.column() != 0) return {};
    // As the list view does, a layout the view still owes runs first.
    const_cast<CardListView*>(this)->executeDelayedItemsLayout();
    const QRect r = contentRect(index.row());
    if (!r.isValid()) return r;
    return r.translated(-horizontalOffset(), -verticalOffset());
}

QModelIndex CardListView::indexAt(const QPoint& point) const {
    const_cast<CardListView*>(this)->executeDelayedItemsLayout();
    // Points come in viewport coordinates; with the offsets added they become content coordinates,
    // as rowsIn expects.
    const std::pair<int, int> rows = rowsIn(QRect(point.x() + horizontalOffset(), point.y() + verticalOffset(), 1, 1));
    if (rows.first == rows.second) return {};
    const QModelIndex index = model_->index(rows.second - 1);
    // rowsIn still names the last row for a point exactly at the content's end and does not look
    // at the row's width, so the rectangle has the last word.
    return visualRect(index).contains(point) ? index : QModelIndex();
}

int CardListView::horizontalOffset() const {
    const QScrollBar* bar = horizontalScrollBar();
    // updateGeometries leaves the horizontal range at 0, so this comes out as 0 in either
    // direction.
    return isRightToLeft() ? bar->maximum() - bar->value() : bar->value();
}

int CardListView::verticalOffset() const { return verticalScrollBar()->value(); }

// Reserves room below the last card for something that floats over the list. updateGeometries adds
// it to the scroll range, and scrollTo keeps the last card above it.
void CardListView::setRoomUnder(int pixels) {
    pixels = std::max(0, pixels);
    if (pixels == roomUnder_) return;
    roomUnder_ = pixels;
    updateGeometries();
}

void CardListView::scrollTo(const QModelIndex& index, ScrollHint hint) {
    if (!index.isValid() || index.model() != model_ || index.column() != 0) return;
    // Only the base class's delayed scroll to the pressed card is meant: it comes from a timer,
    // for that index and with this hint. Other calls scroll as asked.
    if (timerDepth_ > 0 && hint == EnsureVisible && index == autoScrollIndex_) {
        // The delayed scroll to the card pressed: dropped once the view scrolled since the press.
        autoScrollIndex_ = QPersistentModelIndex();
        if (autoScrollStopped_) return;
    }
    const QRect rect = visualRect(index);
    if (!rect.isValid()) return;
    QRect area = viewport()->rect();
    // The last card is shown clear of what floats over the list's lower edge.
    if (index.row() + 1 == laidOut_ && roomUnder_ > 0 && area.height() > roomUnder_ + rect.height())
        area.setBottom(area.bottom() - roomUnder_);
    // A card in full view is just repainted, so moving through visible cards does not shift the
    // list.
    if (hint == EnsureVisible && area.contains(rect)) {
        viewport()->update(rect);
        return;
    }
    const bool above = hint == EnsureVisible && rect.top() < area.top();
    const bool below = hint == EnsureVisible && rect.bottom() > area.bottom();
    int value = verticalScrollBar()->value();
    // The rectangle is relative to the viewport, so adding its top to the value brings the card to
    // the upper edge. For a card below, with a view of 400 and a card from 380 to 459, the value
    // grows by 459 - 400 + 1 = 60. The smaller of the two shifts keeps the top of a card taller
    // than the view visible.
    if (hint == PositionAtTop || above) value += rect.top();
    else if (hint == PositionAtBottom || below) value += std::min(rect.top(), rect.bottom() - area.height() + 1);
    else if (hint == PositionAtCenter) value += rect.top() - (area.height() - rect.height()) / 2;
    verticalScrollBar()->setValue(value);
}

QModelIndex CardListView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    executeDelayedItemsLayout();
    const int rows = model_->rowCount();
    const auto enabled = [this](int row) { return (model_->flags(model_->index(row)) & Qt::ItemIsEnabled) != 0; };
    const QModelIndex current = currentIndex();
    // Without a current card, whichever key was pressed leads to the first enabled row.
    if (!current.isValid()) {
        int row = 0;
        while (row < rows && !enabled(row)) ++row;
        return row < rows ? model_->index(row) : QModelIndex();
    }
    // One card up or down: the next enabled one, else the current stays.
    if (action == MoveUp || action == MovePrevious) {
        int row = current.row() - 1;
        while (row >= 0 && !enabled(row)) --row;
        return row >= 0 ? model_->index(row) : current;
    }
    if (action == MoveDown || action == MoveNext) {
        int row = current.row() + 1;
        while (row < rows && !enabled(row)) ++row;
        return row < rows ? model_->index(row) : current;
    }
    const QRect initial = contentRect(current.row());
    // A current row without height gives the page moves nothing to measure from, so the cursor
    // goes to the first row.
    if (initial.isEmpty()) return model_->index(0);
    const int page = viewport()->height();
    const int height = contentHeight();
    const auto rectOf = [this](const QModelIndex& index) { return index.isValid() ? contentRect(index.row()) : QRect(); };
    QRect rect = initial;
    std::pair<int, int> found{0, 0};
    switch (action) {
    case MoveLeft:
    case MoveRight:
        // The rows fill the width: nothing beside the current card.
        return current;
    case MovePageUp: {
        // The highest card whose top is still within a view's height above the current card's bottom.
        if (rect.height() >= page) return moveCursor(MoveUp, modifiers);
        // With cards 40 high, a view of 100 and row 5 current at 200 to 239, the search starts at
        // 101. It moves down by single pixels while the found row nearest to row 5 has its top at
        // 239 - 100 = 139 or less, and ends at row 4, whose top is 160.
        rect.moveTop(rect.top() - page + 1);
        // Less than one card from the top, the search shrinks to a thin strip at the very start,
        // so that the first card can be found.
        if (rect.top() < rect.height()) {
            rect.setTop(0);
            rect.setBottom(1);
        }
        QModelIndex to = current;
        while (found.first == found.second || rectOf(to).top() <= initial.bottom() - page || rect.top() <= 0) {
            rect.translate(0, 1);
            if (rect.bottom() <= 0) return current;
            found = rowsIn(rect);
            to = closestRow(initial, found);
        }
        return to;
    }
    case MovePageDown: {
        // The lowest card whose bottom is still within a view's height below the current card's top.
        if (rect.height() >= page) return moveCursor(MoveDown, modifiers);
        // The mirror of the page up: with cards 40 high, a view of 100 and row 0 current, the
        // search starts at 99 and moves up. Row 2 ends at 119, beyond 100, so it stops at row 1,
        // which ends at 79.
        rect.moveTop(rect.top() + page - 1);
        if (rect.bottom() > height - rect.height()) {
            rect.setTop(height - 1);
            rect.setBottom(height);
        }
        QModelIndex to = current;
        while (found.first == found.second || rectOf(to).bottom() >= page + initial.top() || rect.bottom() > height) {
            rect.translate(0, -1);
            if (rect.top() >= height) return current;
            found = rowsIn(rect);
            to = closestRow(initial, found);
        }
        return to;
    }
    case MoveHome:
        return model_->index(0);
    case MoveEnd:
        // The call to contentRect above has brought laidOut_ up to date. It counts the loading
        // row, so during a load End goes to that row.
        return model_->index(laidOut_ - 1);
    default:
        return current;
    }
}

void CardListView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) {
    if (!selectionModel()) return;
    // The rectangle is given in viewport coordinates, possibly drawn from bottom to top; rowsIn
    // needs it upright and in content coordinates.
    const QRect area = rect.normalized().translated(horizontalOffset(), verticalOffset());
    QItemSelection selection;
    if (rect.width() == 1 && rect.height() == 1) {
        // A press: only the card under it.
        const std::pair<int, int> rows = rowsIn(area);
        const QModelIndex at = rows.first < rows.second ? model_->index(rows.second - 1) : QModelIndex();
        if (at.isValid() && (model_->flags(at) & Qt::ItemIsEnabled)) selection.select(at, at);
    } else {
        const std::pair<int, int> rows = rowsIn(area);
        if (rows.first < rows.second) selection.select(model_->index(rows.first), model_->index(rows.second - 1));
    }
    selectionModel()->select(selection, command);
}

QRegion CardListView::visualRegionForSelection(const QItemSelection& selection) const {
    QRegion region;
    const QRect area = viewport()->rect();
    for (const QItemSelectionRange& range : selection) {
        if (!range.isValid() || range.parent().isValid()) continue;
        // The rows lie one under the other at full width, so the first and last row's corners
        // enclose the whole range.
        const QRect rect(visualRect(model_->index(range.top())).topLeft(), visualRect(model_->index(range.bottom())).bottomRight());
        if (area.intersects(rect)) region += rect;
    }
    return region;
}

void CardListView::doItemsLayout() {
    // Showing the scroll bar resizes the viewport: no layout of its own meanwhile.
    const State was = state();
    setState(ExpandingState);
    // The rows are placed by this class, so the base of QListView is called below instead of
    // QListView's own layout, which would place the items a second time.
    ensureLayout();
    QAbstractItemView::doItemsLayout();
    setState(was);
}

void CardListView::reset() {
    relayoutFrom(0);
    QListView::reset();
}

void CardListView::rowsInserted(const QModelIndex& parent, int start, int end) {
    // Only the rows from the first inserted on are placed again: rows appended cost no more than
    // their own number.
    if (!parent.isValid()) relayoutFrom(start);
    scheduleDelayedItemsLayout();
    QAbstractItemView::rowsInserted(parent, start, end);
}

void CardListView::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) {
    // The rowsRemoved handler marks the rows stale once more, because a layout asked for between
    // the two signals would still count the rows that are going.
    if (!parent.isValid()) relayoutFrom(start);
    QListView::rowsAboutToBeRemoved(parent, start, end);
}

// Derives the scroll ranges from the summed heights. It has to run again whenever the content
// height, the room under the cards or the viewport changes.
void CardListView::updateGeometries() {
    QScrollBar* vertical = verticalScrollBar();
    QScrollBar* horizontal = horizontalScrollBar();
    if (geometry().isEmpty() || model_->rowCount() <= 0) {
        horizontal->setRange(0, 0);
        vertical->setRange(0, 0);
    } else {
        // A wheel's step is the first card's height; a page the viewport's.
        const QRect first = contentRect(0);
        horizontal->setSingleStep(first.width());
        horizontal->setPageStep(viewport()->width());
        vertical->setSingleStep(first.height());
        vertical->setPageStep(viewport()->height());
        // With 1000 pixels of cards, 60 of room and a view of 400 the bar ends at 660; a content
        // that fits gives 0.
        vertical->setRange(0, std::max(0, contentHeight() + roomUnder_ - viewport()->height()));
    }
    QAbstractItemView::updateGeometries();
    // The scroll bar shown or hidden by the new range takes its place now, so that the viewport
    // has its width before anything is drawn; the cards are as wide as the viewport.
    setViewportMargins(viewportMargins());
    // The rows are as wide as the viewport, so nothing scrolls sideways whatever range the base
    // class has worked out.
    horizontal->setRange(0, 0);
}

void CardListView::paintEvent(QPaintEvent* event) {
    const QAbstractItemDelegate* delegate = itemDelegate();
    if (!delegate) return;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    QPainter painter(viewport());
    // Only the rows touched by the exposed area are painted, so the cost depends on the view and
    // not on the length of the list.
    const std::pair<int, int> rows = rowsIn(event->rect().translated(horizontalOffset(), verticalOffset()));
    const QModelIndex current = currentIndex();
    const QItemSelectionModel* selections = selectionModel();
    const bool focus = (hasFocus() || viewport()->hasFocus()) && current.isValid();
    const QStyle::State state = option.state;
    const bool enabled = (state & QStyle::State_Enabled) != 0;
    // The local variable named state hides the view's method, hence the explicit this.
    const bool editing = this->state() == EditingState;
    const int width = viewport()->width();
    for (int row = rows.first; row < rows.second; ++row) {
        const QModelIndex index = model_->index(row);
        option.rect = visualRect(index);
        option.rect.setWidth(std::min(width, option.rect.width()));
        // One option object serves all the rows, so its state starts afresh for each; otherwise
        // the focus or selection of one row would carry over to the next.
        option.state = state;
        if (selections && selections->isSelected(index)) option.state |= QStyle::State_Selected;
        if (enabled) {
            const bool on = (model_->flags(index) & Qt::ItemIsEnabled) != 0;
            if (!on) option.state &= ~QStyle::State_Enabled;
            option.palette.setCurrentColorGroup(on ? QPalette::Normal : QPalette::Disabled);
        }
        if (focus && current == index) {
            option.state |= QStyle::State_HasFocus;
            if (editing) option.state |= QStyle::State_Editing;
        }
        // Taken from the tracked row, the same one the delegate asks for, so that both agree on
        // which card is hovered.
        option.state.setFlag(QStyle::State_MouseOver, row == hoveredRow_);
        itemDelegateForIndex(index)->paint(&painter, option, index);
    }
}

}  // namespace neska
