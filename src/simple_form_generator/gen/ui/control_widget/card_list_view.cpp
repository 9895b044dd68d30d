/*
 * Puts the cards of a ListFetchController into a QListView. The view and its model share one
 * controller through shared_ptr, and row counts and cards are read from it on each call, with no
 * copy kept here. Painting, sizing, keys, mouse and scrolling go to the Qt base classes.
 */
#include "simple_form_generator/gen/ui/control_widget/card_list_view.h"

// Placeholder bodies until the list's views land.

namespace neska {

CardListModel::CardListModel(std::shared_ptr<ListFetchController> controller, QObject* parent)
    : QAbstractListModel(parent), controller_(std::move(controller)) {}
int CardListModel::rowCount(const QModelIndex& parent) const {
    // The list is flat: a valid parent is itself a card row and has no children.
    return parent.isValid() ? 0 : static_cast<int>(controller_->size());
}
QVariant CardListModel::data(const QModelIndex&, int) const { return {}; }
Qt::ItemFlags CardListModel::flags(const QModelIndex& index) const { return QAbstractListModel::flags(index); }
bool CardListModel::canFetchMore(const QModelIndex&) const { return false; }
void CardListModel::fetchMore(const QModelIndex&) {}
// A negative row, such as the -1 of an invalid index, has to be caught before the cast, which
// would turn it into a huge std::size_t.
GenCardPtr CardListModel::cardAt(int row) const { return row < 0 ? nullptr : controller_->cardAt(std::size_t(row)); }
bool CardListModel::isLoadingRow(int) const { return false; }

CardDelegate::CardDelegate(QObject* parent) : QStyledItemDelegate(parent) {}
void CardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QStyledItemDelegate::paint(painter, option, index);
}
QSize CardDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    return QStyledItemDelegate::sizeHint(option, index);
}
bool CardDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                             const QModelIndex& index) {
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

// The model gets controller_ and not the parameter, which is already moved from at that point.
// This needs controller_ to stay declared before model_ in the class.
CardListView::CardListView(std::shared_ptr<ListFetchController> controller, QWidget* parent)
    : QListView(parent), controller_(std::move(controller)), model_(new CardListModel(controller_, this)) {
    // Neither setModel nor setItemDelegate takes ownership; the model and the delegate are deleted
    // with the view because it is their parent.
    setModel(model_);
    setItemDelegate(new CardDelegate(this));
}
std::shared_ptr<CardLogic> CardListView::logicAt(int row) const { return controller_->cardLogic(std::size_t(row)); }
void CardListView::keyPressEvent(QKeyEvent* event) { QListView::keyPressEvent(event); }
void CardListView::mouseReleaseEvent(QMouseEvent* event) { QListView::mouseReleaseEvent(event); }
void CardListView::mouseDoubleClickEvent(QMouseEvent* event) { QListView::mouseDoubleClickEvent(event); }
void CardListView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QListView::currentChanged(current, previous);
}
void CardListView::resizeEvent(QResizeEvent* event) { QListView::resizeEvent(event); }
void CardListView::scrollContentsBy(int dx, int dy) { QListView::scrollContentsBy(dx, dy); }

}  // namespace neska
