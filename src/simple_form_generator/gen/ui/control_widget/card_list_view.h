#pragma once

#include <QAbstractListModel>
#include <QListView>
#include <QStyledItemDelegate>
#include <cstddef>
#include <memory>

#include "simple_form_generator/card_logic.h"
#include "simple_form_generator/list_fetch_controller.h"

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
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    const std::shared_ptr<ListFetchController>& controller() const { return controller_; }
    // The loaded card at row (null for the loading row or out of range).
    GenCardPtr cardAt(int row) const;
    bool isLoadingRow(int row) const;

private:
    std::shared_ptr<ListFetchController> controller_;
    bool loadingRow_ = false;
};

// Paints a row of a CardListModel as its card: the band's colours by state (selected, focused,
// hovered, pressed), the 1-px lines, the columns' texts at the card's widths, the developer tooltip.
class CardDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit CardDelegate(QObject* parent = nullptr);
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

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    std::shared_ptr<ListFetchController> controller_;
    CardListModel* model_ = nullptr;
};

}  // namespace neska
