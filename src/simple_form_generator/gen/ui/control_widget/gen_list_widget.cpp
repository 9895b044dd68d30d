/*
 * Builds a card list from a ListSource: GenList fills the source from its arguments, and
 * GenListWidget makes the controller from it and shares that with a CardListView. A selected id
 * takes the same way down, from GenList through GenListWidget to the controller.
 */
#include "simple_form_generator/gen/ui/control_widget/gen_list_widget.h"

#include <QVBoxLayout>

#include "simple_form_generator/gen/ui/control_widget/card_list_view.h"

// Placeholder bodies until the list's views land.

namespace neska {

GenListWidget::GenListWidget(ListSource source, QWidget* parent)
    : QWidget(parent), controller_(std::make_shared<ListFetchController>(std::move(source))) {
    auto* layout = new QVBoxLayout(this);
    cards_ = new CardListView(controller_, this);
    layout->addWidget(cards_);
}
// Runs while the card view still exists, since child widgets are deleted later, in the QWidget
// destructor. The view's own shared_ptr keeps the controller alive until then.
GenListWidget::~GenListWidget() { controller_->detach(); }
void GenListWidget::setSelectedId(std::int64_t objectId) { controller_->setSelectedId(objectId); }
void GenListWidget::setPreviewFlags(bool, bool) {}
void GenListWidget::setFixedQuery(std::string) {}
void GenListWidget::listenTo(std::shared_ptr<CardRefreshNotifier>) {}
void GenListWidget::showEvent(QShowEvent* event) { QWidget::showEvent(event); }
void GenListWidget::resizeEvent(QResizeEvent* event) { QWidget::resizeEvent(event); }
bool GenListWidget::eventFilter(QObject* watched, QEvent* event) { return QWidget::eventFilter(watched, event); }

// makeList() reads args_, so it is called from the body, once the member is filled. It must run
// once only, as a widget takes a single layout.
GenList::GenList(Args args, QWidget* parent) : QWidget(parent), args_(std::move(args)) { makeList(); }
void GenList::makeList() {
    auto* layout = new QVBoxLayout(this);
    ListSource source;
    source.controller = args_.controller;
    source.translation = args_.translation;
    source.arguments = args_.arguments;
    list_ = new GenListWidget(source, this);
    layout->addWidget(list_);
}
void GenList::setSelectedId(std::int64_t objectId) { list_->setSelectedId(objectId); }
void GenList::setPreviewFlags(bool a, bool b) { list_->setPreviewFlags(a, b); }

void registerListControl() {}

}  // namespace neska
