/*
 * Turns mouse drags and Ctrl+arrow presses on a column of cards into calls of the target card's
 * drop callback. An event filter on the cards and their inner widgets follows a press through its
 * moves to its release, keeping the card's index and the drag state in members between events.
 * Mouse and keyboard both end in moveCard, which pairs two positions with their controls and
 * starts dropFlow as a coroutine. Cards and controls are matched by index, so both lists must keep
 * the same order and length.
 */
#include "ui/simple_form_generator/gen/layout/drag_n_drop_widget.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <cstdlib>

#include "base/services/log_service.h"
#include "base/services/translation_service.h"
#include "screens/simple_form_generator/gen_card.h"
#include "screens/simple_form_generator/page_operations.h"
#include "ui/simple_form_generator/gen/layout/card_band.h"

namespace neska {

namespace {

// The arguments are taken by value because the coroutine outlives the call that starts it; a later
// setControls does not change the pair it works on.
Task<void> dropFlow(PageRef page, GenControlPtr target, GenControlPtr dropped, GenCommandHandler onCommand) {
    if (!target || !target->genCard || !target->genCard->onDrop || !dropped) co_return;
    const std::string answer = co_await target->genCard->onDrop(dropped->genCard);
    // The page can go away while the callback is awaited, so it is checked before the answer is
    // used, and again before the popup.
    if (!page.mounted()) co_return;
    const std::string message = PageOperations::parseValidateText(answer, onCommand, target);
    if (message.empty() || !page.mounted()) co_return;
    co_await page.popup(okPopup(message));
}

}  // namespace

DragNDropWidget::DragNDropWidget(std::vector<QWidget*> children, GenControls controls, FormLayoutStatePtr state,
                                 QWidget* parent)
    : QWidget(parent), children_(std::move(children)), controls_(std::move(controls)), state_(std::move(state)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (QWidget* child : children_) {
        child->setParent(this);
        column->addWidget(child, 0, Qt::AlignLeft);
        child->installEventFilter(this);
        // Qt delivers a mouse event to the innermost widget first, and one accepted there never
        // reaches the card, so the inner widgets need the filter too.
        for (QWidget* inner : child->findChildren<QWidget*>()) inner->installEventFilter(this);
    }
}

// Gives -1 for null or for a widget outside the cards. The equality test is needed because
// isAncestorOf does not count a widget as its own ancestor.
int DragNDropWidget::indexHolding(const QWidget* widget) const {
    for (size_t i = 0; i < children_.size(); ++i)
        if (widget && (widget == children_[i] || children_[i]->isAncestorOf(widget))) return static_cast<int>(i);
    return -1;
}

bool DragNDropWidget::hasActions(int index) const {
    if (index < 0 || index >= count()) return false;
    QWidget* child = children_[static_cast<size_t>(index)];
    auto* band = qobject_cast<CardBand*>(child);
    if (!band) band = child->findChild<CardBand*>();
    return band && band->logic()->card && !band->logic()->card->actions.empty();
}

// Only y counts. With two touching cards 50 high from y 0, y 49 gives 0 and y 50 gives 1; above
// the column gives the first card, below it the last, and an empty column gives -1.
int DragNDropWidget::indexAt(QPoint position) const {
    for (size_t i = 0; i < children_.size(); ++i) {
        const QRect g = children_[i]->geometry();
        if (position.y() < g.bottom() + 1) return static_cast<int>(i);
    }
    return count() - 1;
}

void DragNDropWidget::moveCard(int from, int to) {
    // Callers pass unchecked positions: a drop on the card itself or a step past either end stops
    // here.
    if (from < 0 || to < 0 || from >= count() || to >= count() || from == to) return;
    const GenControlPtr target = controls_.at(static_cast<size_t>(to));
    const GenControlPtr dropped = controls_.at(static_cast<size_t>(from));
    const PageRef page = pageOfWidget(this, state_->context);
    spawn(dropFlow(page, target, dropped, state_->context.onCommand), reportFlowFailure(page, "A card's drop failed"));
}

bool DragNDropWidget::eventFilter(QObject* watched, QEvent* event) {
    if (!watched->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(watched);
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* e = static_cast<QMouseEvent*>(event);
            if (e->button() != Qt::LeftButton) break;
            pressed_ = indexHolding(widget);
            dragging_ = false;
            // Positions are mapped to the column, since each event arrives in the coordinates of
            // whichever widget received it.
            pressPosition_ = widget->mapTo(this, e->position().toPoint());
            break;
        }
        case QEvent::MouseMove: {
            auto* e = static_cast<QMouseEvent*>(event);
            if (pressed_ < 0 || !(e->buttons() & Qt::LeftButton)) break;
            const QPoint at = widget->mapTo(this, e->position().toPoint());
            if (!dragging_ && (at - pressPosition_).manhattanLength() >= QApplication::startDragDistance()) {
                // A sideways drag on a card with actions is the card's own (its slide band).
                const QPoint moved = at - pressPosition_;
                if (std::abs(moved.x()) > std::abs(moved.y()) && hasActions(pressed_)) {
                    // Forgetting the press leaves the rest of this gesture to the card. A move of
                    // (12, 5) ends up here if the card has actions; (8, 8) is not sideways and
                    // starts a drag.
                    pressed_ = -1;
                    break;
                }
                dragging_ = true;
                setCursor(Qt::ClosedHandCursor);
            }
            if (dragging_) return true;
            break;
        }
        case QEvent::MouseButtonRelease: {
            auto* e = static_cast<QMouseEvent*>(event);
            // Releasing any button ends the gesture, but only the left one drops the card.
            const bool wasDragging = dragging_ && e->button() == Qt::LeftButton;
            const int from = pressed_;
            pressed_ = -1;
            dragging_ = false;
            unsetCursor();
            if (!wasDragging) break;
            // The drag ends where the pointer is let go; the card's own click does not follow.
            moveCard(from, indexAt(widget->mapTo(this, e->position().toPoint())));
            return true;
        }
        default: break;
    }
    return false;
}

void DragNDropWidget::keyPressEvent(QKeyEvent* event) {
    const bool up = event->key() == Qt::Key_Up, down = event->key() == Qt::Key_Down;
    if ((up || down) && event->modifiers() == Qt::ControlModifier) {
        const int from = indexHolding(QApplication::focusWidget());
        if (from >= 0) {
            moveCard(from, up ? from - 1 : from + 1);
            // Accepted even when the card is already at the end and nothing moves, so the key does
            // not travel on to the parents.
            event->accept();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

}  // namespace neska
