/*
 * Draws one card as a widget and turns mouse, keyboard and focus events into flows of the shared
 * CardLogic. The constructor fills the logic from the form's plan and context, updateFrom() gives
 * it the current card and compares the resulting picture with the last one, and paintEvent() draws
 * from the logic. Taps, keys and action presses are started with spawn() and report their failures
 * for the page they began on. The slide pane is a child widget, tracked by a guarded pointer,
 * whose signals lead back here.
 */
#include "ui/simple_form_generator/gen/layout/card_band.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <cstdlib>

#include "base/services/log_service.h"
#include "screens/simple_form_generator/gen_card.h"
#include "screens/simple_form_generator/page_operations.h"
#include "ui/simple_form_generator/gen/layout/card_painter.h"
#include "ui/simple_form_generator/gen/layout/card_slide_pane.h"

namespace neska {


CardBand::CardBand(const RendererInput& input, QWidget* parent)
    : ControlRenderer(input.slot.control, input.state, parent), logic_(std::make_shared<CardLogic>()) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    const LayoutPlan& plan = *state_->plan;
    const FormLayoutContext& context = state_->context;
    logic_->controller = context.controller;
    logic_->arguments = plan.options.arguments;
    logic_->formKey = context.formKey;
    logic_->previewShown = plan.options.previewShown;
    logic_->onCommand = context.onCommand;
    // A handler that does nothing, so the logic has a callable preview handler here.
    logic_->onPreview = [](GenControls, std::int64_t) {};
    logic_->padding = AppPadding{false, false, true, plan.options.maxWidth};
    logic_->isLast = input.slot.isLast;
    logic_->focusOrder = input.slot.focusOrder;
    logic_->allControls = plan.callbackControls();
    logic_->maxWidth = plan.options.maxWidth;
    logic_->noTapOnFocus = plan.options.previewShown;
    logic_->developerMode = plan.options.developerMode;
    logic_->embedded = plan.options.embedded;
    logic_->readText = [](std::string text, GenCommandHandler onCommand, GenControlPtr control) {
        return PageOperations::parseValidateText(text, onCommand, control);
    };
    logic_->redraw = [this] { QWidget::update(); };
    // Comes last because it runs updateFrom(), which measures the card from the logic's fields set
    // above.
    takeSlotWidth(input.slot);
}

void CardBand::takeSlotWidth(const LayoutSlot& slot) {
    // A slot 400 wide with insets of 10 on both sides gives the card a viewport of 380; a width of
    // zero or less keeps the earlier viewport.
    logic_->splitView = slot.splitView;
    logic_->screen = state_->plan->options.screen;
    // In a form the card's columns share its own box.
    if (slot.width > 0) logic_->viewportWidth = std::max(0.0, slot.width - slot.insets.left - slot.insets.right);
    // The control is the same, but its picture is worked out again with the new width.
    updateFrom(*control_);
}

void CardBand::updateFrom(const GenControl& control) {
    // The logic takes the new owner and card before the comparison below, so a tap works with the
    // newer record even when nothing is redrawn.
    logic_->ownerControl = control_;
    logic_->card = control.genCard;
    CardPicture picture = cardPictureOf(*logic_, font());
    // A newer record that draws the same leaves the band alone: when one line of a list changes,
    // only that line is laid out and painted again.
    if (picture_ && *picture_ == picture) return;
    // Another card stands here now: its band, if any, is opened anew.
    if (slide_) slide_->dismiss();
    setToolTip(picture.look.tooltip ? QString::fromStdString(*picture.look.tooltip) : QString());
    // Moved only after the tooltip was read from it.
    picture_ = std::move(picture);
    updateGeometry();
    QWidget::update();
}

QSize CardBand::sizeHint() const {
    return {static_cast<int>(cardContentWidth(*logic_)), cardContentHeight(*logic_, fontMetrics())};
}

void CardBand::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The content moves aside for the band sliding in over its end.
    const int aside = slidePane() ? slidePane()->revealed() : 0;
    // With 60 pixels of the pane revealed, the card is drawn 60 pixels to the left at its full
    // width. Once the pane is dismissed, slidePane() is null and the offset is back to 0.
    paintCard(p, QRectF(rect().translated(-aside, 0)), *logic_, CardPointerState{hover_, false},
              palette().color(QPalette::WindowText));
}

bool CardBand::openActions(bool focus) {
    // Asked first, so a card without actions returns false with nothing changed.
    const std::optional<CardSlideLook> look = logic_->slideLook();
    if (!look) return false;
    if (slide_) slide_->dismiss();
    auto* pane = new CardSlidePane(*look, this);
    slide_ = pane;
    QPointer<CardBand> self(this);
    connect(pane, &CardSlidePane::revealedChanged, this, [self](int) {
        if (self) self->QWidget::update();
    });
    connect(pane, &CardSlidePane::dismissed, this, [self, pane](bool hadFocus) {
        if (!self) return;
        // The signal may come from an older pane after a newer one took its place; the comparison
        // keeps the newer one.
        if (self->slide_ == pane) self->slide_ = nullptr;
        self->QWidget::update();
        if (!hadFocus) return;
        // The focus only comes back from the band: no preview is asked again.
        self->focusBack_ = true;
        self->setFocus(Qt::OtherFocusReason);
        self->focusBack_ = false;
    });
    // The handler holds its own share of the logic and a copy of the context, and hands the logic
    // to the flow it starts.
    std::shared_ptr<CardLogic> logic = logic_;
    const FormLayoutContext context = state_->context;
    connect(pane, &CardSlidePane::actionPressed, this, [self, logic, context](std::size_t i) {
        if (!self) return;
        const PageRef page = pageOfWidget(self, context);
        spawn(CardLogic::onActionPressed(logic, page, i), reportFlowFailure(page, "A card's action failed"));
    });
    // Opened after the connections are made, so signals sent while it opens are received.
    pane->open(rect(), focus);
    return true;
}

// A dismissed pane can still exist for a while; it counts as no pane.
CardSlidePane* CardBand::slidePane() const { return slide_ && !slide_->isDismissed() ? slide_.data() : nullptr; }

void CardBand::mousePressEvent(QMouseEvent* event) {
    // A press on the card beside its open band closes the band.
    if (slide_) slide_->dismiss();
    slid_ = false;
    pressing_ = event->button() == Qt::LeftButton;
    pressAt_ = event->position().toPoint();
    ControlRenderer::mousePressEvent(event);
}

void CardBand::mouseMoveEvent(QMouseEvent* event) {
    if (pressing_ && !slid_ && (event->buttons() & Qt::LeftButton)) {
        const QPoint moved = event->position().toPoint() - pressAt_;
        // Positive towards the start side: moving from x 100 to 80 gives 20 in a left-to-right
        // layout and -20 in a right-to-left one.
        const int towardsStart = layoutDirection() == Qt::RightToLeft ? moved.x() : -moved.x();
        // With a start distance of 10, a move of 20 towards the start and 5 down opens the pane,
        // while 20 and 25 down does not. openActions() stands last because it acts, and its false
        // lets the move go on to the base class.
        if (towardsStart >= QApplication::startDragDistance() && std::abs(moved.x()) > std::abs(moved.y()) &&
            openActions(true)) {
            slid_ = true;
            event->accept();
            return;
        }
    }
    ControlRenderer::mouseMoveEvent(event);
}

void CardBand::contextMenuEvent(QContextMenuEvent* event) {
    if (openActions(true)) event->accept();
    else ControlRenderer::contextMenuEvent(event);
}

void CardBand::resizeEvent(QResizeEvent* event) {
    ControlRenderer::resizeEvent(event);
    // The page laid out again: the band stays over the card's end.
    if (slide_) slide_->follow(rect());
}

void CardBand::mouseReleaseEvent(QMouseEvent* event) {
    pressing_ = false;
    // The flag is cleared here and also at the next press, so one drag swallows only its own
    // release.
    if (slid_) {
        slid_ = false;
        return;
    }
    // Letting go outside the card cancels the tap.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) return;
    const PageRef page = pageOfWidget(this, state_->context);
    spawn(CardLogic::onTap(logic_, page, CardTapCause::tap), reportFlowFailure(page, "A card's flow failed"));
}

void CardBand::keyPressEvent(QKeyEvent* event) {
    // The keypad flag is dropped so that it does not spoil the exact comparisons below.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (((event->key() == Qt::Key_Menu && mods == Qt::NoModifier) ||
         (event->key() == Qt::Key_F10 && mods == Qt::ShiftModifier)) &&
        openActions(true)) {
        event->accept();
        return;
    }
    std::optional<CardKey> key;
    if (event->key() == Qt::Key_Space) key = CardKey::space;
    if (event->key() == Qt::Key_Return) key = CardKey::enter;
    if (event->key() == Qt::Key_Enter) key = CardKey::numpadEnter;
    // Only these four modifiers are refused, so the keypad's Enter passes although Qt marks it
    // with the keypad modifier. Shift+Space goes to the base class.
    if (!key || (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        ControlRenderer::keyPressEvent(event);
        return;
    }
    const PageRef page = pageOfWidget(this, state_->context);
    spawn(CardLogic::onKey(logic_, page, *key), reportFlowFailure(page, "A card's flow failed"));
}

void CardBand::focusInEvent(QFocusEvent* event) {
    // The logic learns of the focus even when it comes back from the slide pane; only the tap is
    // left out then.
    const CardFocusStep step = logic_->focusChanged(true);
    if (step.startTap && !focusBack_) {
        const PageRef page = pageOfWidget(this, state_->context);
        spawn(CardLogic::onTap(logic_, page, CardTapCause::focus), reportFlowFailure(page, "A card's flow failed"));
    }
    QWidget::update();
    ControlRenderer::focusInEvent(event);
}

void CardBand::focusOutEvent(QFocusEvent* event) {
    logic_->focusChanged(false);
    QWidget::update();
    ControlRenderer::focusOutEvent(event);
}

void CardBand::enterEvent(QEnterEvent* event) {
    // paintEvent() passes this on as the pointer state, hence the repaint here and in
    // leaveEvent().
    hover_ = true;
    QWidget::update();
    ControlRenderer::enterEvent(event);
}

void CardBand::leaveEvent(QEvent* event) {
    hover_ = false;
    QWidget::update();
    ControlRenderer::leaveEvent(event);
}

ControlRenderer* makeCardBand(const RendererInput& input, QWidget* parent) { return new CardBand(input, parent); }

}  // namespace neska
