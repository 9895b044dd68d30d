#pragma once

#include <QAbstractListModel>
#include <QListView>
#include <QStyledItemDelegate>
#include <cstddef>
#include <functional>
#include <memory>

#include "screens/simple_form_generator/card_logic.h"
#include "screens/simple_form_generator/list_fetch_controller.h"

class QMenu;

namespace neska {

// The loaded cards of a list as rows, one per card, plus a last row with a progress indicator
// while a page loads. fetchMore asks the controller for the next page; the rows grow as its
// answers come.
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

private:
    void cardsReset();
    void cardsAppended();
    void loadingChanged(bool loading);

    std::shared_ptr<ListFetchController> controller_;
    bool loadingRow_ = false;
    bool started_ = false;
    int shownCards_ = 0;
    // The card count at the last ask: the view does not ask again until the rows changed.
    int askedAt_ = -1;
    std::function<bool()> fetchGate_;
};

// Paints a row of a CardListModel as its card: the band's colours by state (selected, focused,
// hovered, pressed), the 1-px lines, the columns' texts at the card's widths, the developer tooltip.
class CardDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit CardDelegate(QObject* parent = nullptr);
    // The colour of the loading row's progress mark.
    static constexpr QRgb kSpinnerColor = 0xFF1967D2;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
};

// The card area of a list: one QListView over the cards, never a widget per card. A click, Space or
// Enter acts on the current card through its CardLogic; moving the current card (arrows, Tab into
// the list) only previews; a double click selects (not on a phone); a scroll that ends at the bottom
// asks for one page more; draggable cards can be moved with the mouse or Ctrl+Up / Ctrl+Down.
class CardListView : public QListView {
    Q_OBJECT
public:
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
    // Opens the menu of the current card's slide actions (the Menu key, a right click); false
    // when the card has none.
    bool openActions();
    QMenu* actionMenu() const { return actionMenu_; }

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

private:
    void startTap(int row, CardTapCause cause);
    void startKey(int row, CardKey key);
    void startReorder(int from, int to);
    // The row in front of which a drop at the point lands (the count after the last card).
    int dropRowAt(QPoint point) const;
    bool draggable() const;

    std::shared_ptr<ListFetchController> controller_;
    CardListModel* model_ = nullptr;
    QMenu* actionMenu_ = nullptr;
    int pressedRow_ = -1;
    int hoveredRow_ = -1;
    bool mousePressing_ = false;
    bool afterDoubleClick_ = false;
    QPoint pressPoint_;
    bool dragging_ = false;
    int dropRow_ = -1;
    int lastViewportWidth_ = -1;
};

}  // namespace neska
