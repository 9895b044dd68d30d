#pragma once

#include <QAbstractListModel>
#include <QItemSelection>
#include <QItemSelectionModel>
#include <QListView>
#include <QModelIndex>
#include <QPersistentModelIndex>
#include <QPoint>
#include <QPointF>
#include <QPointer>
#include <QRect>
#include <QRegion>
#include <QStyledItemDelegate>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "screens/simple_form_generator/card_logic.h"
#include "screens/simple_form_generator/list_fetch_controller.h"
#include "ui/simple_form_generator/gen/ui/control_widget/card_popups.h"

namespace neska {

class CardSlidePane;

// The loaded cards of a list as rows, one per card, plus a last row with a progress indicator
// while a page loads. fetchMore asks the controller for the next page; the rows grow as its
// answers come. Only the pages of rows near the view keep their cards: the rows of a page let go
// stay (their heights too, so the scroll stays where it is) and their cards are read again when
// the view comes back to them.
class CardListModel : public QAbstractListModel {
    Q_OBJECT
public:
    // The card of a row (null for the loading row).
    static constexpr int CardRole = Qt::UserRole + 1;
    // True on the loading row.
    static constexpr int LoadingRole = Qt::UserRole + 2;

    explicit CardListModel(std::shared_ptr<ListFetchController> controller, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    // The view asks for the index of every row at each layout: answered without the generic checks.
    QModelIndex index(int row, int column = 0, const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    const std::shared_ptr<ListFetchController>& controller() const { return controller_; }
    // The loaded card at row (null for the loading row or out of range).
    GenCardPtr cardAt(int row) const;
    bool isLoadingRow(int row) const;
    // The number of card rows shown (the loading row left out).
    int cardCount() const { return shownCards_; }

    // The part of the controller's observer that moves the rows; the model installs it at first,
    // a host that listens to more hands the controller a copy extended with its own.
    ListObserver rowObserver();
    // The first load ran: until then the view never asks for a page by itself.
    void setStarted() { started_ = true; }
    // The user scrolled to the end: one page more, also after an empty page; ignored while a page
    // loads. The view's own asking (fetchMore) stops after an empty page.
    void requestMore();
    // Whether the view stands where it may ask for a page by itself (set by the view: at the very
    // end, or when the cards do not fill it); absent: always.
    void setFetchGate(std::function<bool()> gate) { fetchGate_ = std::move(gate); }

    // Rows of a page, as the store pages them.
    static constexpr int kPageRows = ListFetchController::kPageSize;
    // Pages kept on each side of those shown.
    static constexpr int kPagesKept = 2;
    // The view shows rows first to last (current: the current row, whose page stays too): pages
    // farther than kPagesKept let go of their cards, pages nearer that had let go read theirs again.
    void keepNear(int first, int last, int current);
    // The pages whose cards are held, in order.
    const std::set<int>& heldPages() const { return held_; }
    // Whether the first card of the list can be dragged (known once it was loaded).
    bool firstDraggable() const { return firstDraggable_; }

signals:
    // A page of cards was answered (emitted before its rows go in, which follow in the same turn).
    void pageAnswered();

private:
    void cardsReset();
    void cardsAppended();
    void loadingChanged(bool loading);
    void holdRows(int first, int end);
    void fetchPageAgain(int page);

    std::shared_ptr<ListFetchController> controller_;
    bool loadingRow_ = false;
    bool started_ = false;
    int shownCards_ = 0;
    // The card count at the last ask: the view does not ask again until the rows changed.
    int askedAt_ = -1;
    std::function<bool()> fetchGate_;
    std::set<int> held_;
    // Pages read again now; shared with the reads, which may end after the model.
    std::shared_ptr<std::set<int>> refetching_ = std::make_shared<std::set<int>>();
    bool firstDraggable_ = false;
};

// Paints a row of a CardListModel as its card: the band's colours by state (selected, focused,
// hovered, pressed), the 1-px lines, the columns' texts at the card's widths, the developer tooltip.
class CardListView;

class CardDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit CardDelegate(CardListView* view);
    // The colour of the loading row's progress mark.
    static constexpr QRgb kSpinnerColor = 0xFF1967D2;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

private:
    CardListView* view_ = nullptr;
};

// The card area of a list: one list view over the cards, never a widget per card. A click, Space or
// Enter acts on the current card through its CardLogic; a click on a control inside a card that has
// an action of its own (a tick) presses that control instead, as Space does for the card's first
// one, or for the one that Left and Right chose in a card with several (framed while the card has
// the focus); moving the current card (arrows, Tab into the list) only previews; a double click selects
// (not on a phone, not on such a control); a scroll that ends at the bottom asks for one page more;
// draggable cards can be moved with the mouse or Ctrl+Up / Ctrl+Down. A card with actions opens its
// slide band by a drag towards its start side, by a right click, or on the current card by the Menu
// key or Shift+F10. Each card takes its own height, measured once and kept until its card or the
// view's width changes. The view lays out its rows itself, one under the other at the heights
// rowHeight gives, over the whole width: rows appended are laid out alone, and a row of a new
// height moves only the rows under it (the list view's own layout places every row again at
// each insertion, which grew with the cards held).
class CardListView : public QListView {
    Q_OBJECT
public:
    // The current card, the control Space presses and a key still waiting for its card, all by
    // record: kept while the cards load again, and handed to the list made in this one's place.
    struct CardFocus {
        std::int64_t currentId = 0;
        std::int64_t keyedCardId = 0;
        std::size_t keyedIndex = 0;
        // Space, Return or Enter pressed while the current card was loading again; 0: none.
        int pendingKey = 0;
    };

    explicit CardListView(std::shared_ptr<ListFetchController> controller, QWidget* parent = nullptr);

    CardListModel* cardModel() const { return model_; }
    // The logic of the card at row, as the list fills it (with this view's page).
    std::shared_ptr<CardLogic> logicAt(int row) const;
    // The logic of the card at row with this view's state (focus, viewport width) for drawing.
    std::shared_ptr<CardLogic> paintLogicAt(int row) const;
    // The page the cards' flows run on: the controller's when it has one, else the view's.
    PageRef page() const;
    int pressedRow() const { return pressedRow_; }
    int hoveredRow() const { return hoveredRow_; }
    // The row a drag would drop in front of while one runs, else -1.
    int dropRow() const { return dragging_ ? dropRow_ : -1; }
    // Opens the slide band of the card at row (the current one when -1); focus: its first button
    // takes the keyboard focus. False when the card has no actions.
    bool openActions(int row = -1, bool focus = true);
    // The open slide band, else null.
    CardSlidePane* slidePane() const;
    const CardPopups& popups() const { return *popups_; }
    // The row whose slide band is open, else -1.
    int slideRow() const;
    // The height of the card at row at the view's width: measured once, kept until the card or the
    // width changes; a row whose card was let go keeps the height it had.
    int rowHeight(int row, const QStyleOptionViewItem& option) const;
    // The control of the card at row that Space presses: the one Left and Right chose, else the
    // first; null when the card has none.
    GenControlPtr keyedControl(int row) const;
    CardFocus cardFocus() const;
    // Takes over what the list this one replaces had: the record's card becomes current again
    // once it is loaded, and a key that waited for it is pressed on it then.
    void takeCardFocus(const CardFocus& focus);
    // Room kept under the last card, scrolled into like the cards, so that a button floating over
    // the list's lower edge (the "+") never hides the last card; 0: none.
    void setRoomUnder(int pixels);
    int roomUnder() const { return roomUnder_; }
    // The record whose card becomes current again once loaded (the cards load again); 0: none.
    std::int64_t heldCurrentId() const { return heldId_; }

    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;
    void doItemsLayout() override;
    void reset() override;

signals:
    // The view's viewport width changed (the cards' columns share it).
    void viewportWidthChanged(int width);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void timerEvent(QTimerEvent* event) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    void updateGeometries() override;
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;

private:
    void startTap(int row, CardTapCause cause);
    void startKey(int row, CardKey key);
    // Space, Return or Enter on the card at row; false for any other key.
    bool pressOnCard(int row, int key);
    // The held record's card is loaded: it becomes current again (not previewed anew: it was
    // current), and the key that waited is pressed on it.
    void restoreHeldCurrent();
    // A page was answered without the held record: it is current no more, and the key that
    // waited for it is refused.
    void settleHeldCurrent();
    void refusePendingKey();
    // The control with an action under point in the card at row (not while its band is open).
    GenControlPtr columnControlAt(int row, QPointF point) const;
    void startColumnControl(int row, GenControlPtr control);
    // Left (-1) or Right (+1) on the card at row: the next of its controls is chosen; false when
    // it has fewer than two.
    bool moveKeyedControl(int row, int step);
    void startReorder(int from, int to);
    void closeActions();
    void keepPagesNearView();
    // Heights: measured again for the rows given (their cards changed), all forgotten (new cards),
    // or measured again at a new width.
    void measureRows(int first, int last);
    void clearHeights();
    void widthChanged();
    // The row in front of which a drop at the point lands (the count after the last card).
    int dropRowAt(QPoint point) const;
    bool draggable() const;
    // The layout of the rows: rows from first on are placed again when next asked for.
    void relayoutFrom(int first) const;
    // Places the rows not placed yet (cheap when nothing changed).
    void ensureLayout() const;
    // The rectangle of the row in the contents (the view scrolled to its top).
    QRect contentRect(int row) const;
    int contentHeight() const;
    // The rows [first, end) that an area of the contents meets: from the row at its top (the first
    // row when the area starts above the contents) to the last row that starts above its bottom;
    // none when the area lies left of the rows or below them.
    std::pair<int, int> rowsIn(const QRect& area) const;
    // Of the rows [first, end), the one whose centre lies nearest to target's.
    QModelIndex closestRow(const QRect& target, std::pair<int, int> rows) const;

    std::shared_ptr<ListFetchController> controller_;
    CardListModel* model_ = nullptr;
    QPointer<CardSlidePane> slide_;
    // The record whose band is open (its row may move).
    std::int64_t slideId_ = 0;
    // The control chosen by Left and Right, by its place among the controls of that record's card.
    std::int64_t keyedCardId_ = 0;
    std::size_t keyedIndex_ = 0;
    // The record of the current card, as currentChanged saw it (the cards go before the view
    // hears of a reset).
    std::int64_t currentId_ = 0;
    // The record to make current again once its card is loaded, and the key waiting for it.
    std::int64_t heldId_ = 0;
    int pendingKey_ = 0;
    bool restoring_ = false;
    // The height of each row, -1 when not measured; mutable: measured when the view asks.
    mutable std::vector<int> heights_;
    // The height every measured card shares; kMixedHeights once two differ.
    mutable int sharedHeight_ = kNoHeight;
    mutable int lastHeight_ = kNoHeight;
    static constexpr int kNoHeight = -1;
    static constexpr int kMixedHeights = -2;
    bool keeping_ = false;
    int pressedRow_ = -1;
    int hoveredRow_ = -1;
    bool mousePressing_ = false;
    bool afterDoubleClick_ = false;
    QPoint pressPoint_;
    bool dragging_ = false;
    // The press's drag opened the band: its release taps nothing.
    bool slid_ = false;
    int dropRow_ = -1;
    int lastViewportWidth_ = -1;
    // The cards' hidden pop-up forms, made when their card is tapped.
    std::unique_ptr<CardPopups> popups_;
    // The top of each row in the contents and, last, the height of all; rows below laidOut_ are
    // placed, those from it on are not yet.
    mutable std::vector<int> tops_ = {0};
    mutable int laidOut_ = 0;
    int roomUnder_ = 0;
    // A press on a card scrolls it into view a moment later unless the view scrolls meanwhile:
    // the card pressed, whether the view scrolled since, and whether a timer of the view runs.
    QPersistentModelIndex autoScrollIndex_;
    bool autoScrollStopped_ = false;
    int timerDepth_ = 0;
};

}  // namespace neska
