#include "ui/simple_form_generator/gen/layout/card_band.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "base/services/log_service.h"
#include "screens/simple_form_generator/gen_card.h"
#include "screens/simple_form_generator/page_operations.h"
#include "ui/simple_form_generator/gen/layout/card_painter.h"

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
    logic_->splitView = input.slot.splitView;
    logic_->previewShown = plan.options.previewShown;
    logic_->onCommand = context.onCommand;
    logic_->onPreview = [](GenControls, std::int64_t) {};
    logic_->padding = AppPadding{false, false, true, plan.options.maxWidth};
    logic_->isLast = input.slot.isLast;
    logic_->focusOrder = input.slot.focusOrder;
    logic_->allControls = plan.callbackControls();
    logic_->maxWidth = plan.options.maxWidth;
    logic_->noTapOnFocus = plan.options.previewShown;
    logic_->developerMode = plan.options.developerMode;
    logic_->embedded = plan.options.embedded;
    logic_->screen = plan.options.screen;
    // In a form the card's columns share its own box.
    if (input.slot.width > 0)
        logic_->viewportWidth = std::max(0.0, input.slot.width - input.slot.insets.left - input.slot.insets.right);
    logic_->readText = [](std::string text, GenCommandHandler onCommand, GenControlPtr control) {
        return PageOperations::parseValidateText(text, onCommand, control);
    };
    logic_->redraw = [this] { QWidget::update(); };
    updateFrom(*control_);
}

void CardBand::updateFrom(const GenControl& control) {
    logic_->ownerControl = control_;
    logic_->card = control.genCard;
    CardPicture picture = cardPictureOf(*logic_, font());
    // A newer record that draws the same leaves the band alone: when one line of a list changes,
    // only that line is laid out and painted again.
    if (picture_ && *picture_ == picture) return;
    setToolTip(picture.look.tooltip ? QString::fromStdString(*picture.look.tooltip) : QString());
    picture_ = std::move(picture);
    updateGeometry();
    QWidget::update();
}

QSize CardBand::sizeHint() const {
    return {static_cast<int>(cardContentWidth(*logic_)), cardContentHeight(*logic_, fontMetrics())};
}

void CardBand::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintCard(p, QRectF(rect()), *logic_, CardPointerState{hover_, false}, palette().color(QPalette::WindowText));
}

void CardBand::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) return;
    const PageRef page = pageOfWidget(this, state_->context);
    spawn(CardLogic::onTap(logic_, page, CardTapCause::tap), reportFlowFailure(page, "A card's flow failed"));
}

void CardBand::keyPressEvent(QKeyEvent* event) {
    std::optional<CardKey> key;
    if (event->key() == Qt::Key_Space) key = CardKey::space;
    if (event->key() == Qt::Key_Return) key = CardKey::enter;
    if (event->key() == Qt::Key_Enter) key = CardKey::numpadEnter;
    if (!key || (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        ControlRenderer::keyPressEvent(event);
        return;
    }
    const PageRef page = pageOfWidget(this, state_->context);
    spawn(CardLogic::onKey(logic_, page, *key), reportFlowFailure(page, "A card's flow failed"));
}

void CardBand::focusInEvent(QFocusEvent* event) {
    const CardFocusStep step = logic_->focusChanged(true);
    if (step.startTap) {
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
