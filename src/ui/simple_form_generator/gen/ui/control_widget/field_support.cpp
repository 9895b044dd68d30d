#include "ui/simple_form_generator/gen/ui/control_widget/field_support.h"

#include <QPainter>

#include "ui/simple_form_generator/gen/ui/shared/frames.h"

#include "screens/simple_form_generator/app_text_style.h"
#include "screens/simple_form_generator/field_rules.h"
#include "screens/simple_form_generator/layout_plan.h"

namespace neska {

FieldBody::FieldBody(BorderRadius radius, const char* name, QWidget* parent) : QWidget(parent), radius_(radius) {
    setObjectName(name);
}

void FieldBody::setFill(ArgbColor fill) {
    if (fill_ == fill) return;
    fill_ = fill;
    update();
}

void FieldBody::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(roundedPath({toLookRect(QRectF(rect())), radius_}), QColor::fromRgba(fill_));
}

}  // namespace neska

namespace neska::FieldSupport {

std::shared_ptr<GenFormFields> formOf(const FormLayoutState& state) { return state.context.formKey.lock(); }

std::string tableNameOf(const FormLayoutState& state) {
    return state.plan ? state.plan->options.arguments.tableName : std::string();
}

std::int64_t objectIdOf(const FormLayoutState& state) {
    return state.plan ? state.plan->options.arguments.objectId : 0;
}

GenControls controlsOf(const FormLayoutState& state) {
    return state.plan ? state.plan->callbackControls() : GenControls{};
}

std::optional<std::string> verdictOf(const ControlRenderer* renderer, const FormLayoutState& state) {
    if (std::shared_ptr<GenFormFields> form = formOf(state)) return form->validateField(renderer->fieldName());
    const GenControlPtr& c = renderer->control();
    if (!c) return std::nullopt;
    // Laid out without a form (a card's columns): the control's own rules judge, rather than a
    // missing form putting every field in error.
    if (c->controlType == GenControlType::textField) {
        const FieldRules::TextRule rule = FieldRules::textValidators(*c);
        const std::string text = c->value.isNull() ? std::string() : c->value.toText();
        return rule ? rule(text).value_or(std::string()) : std::string();
    }
    if (!c->isNotEmpty) return std::string();
    return FieldRules::requiredValue(!c->value.isNull()).value_or(std::string());
}

FieldCheckInput checkInputOf(ControlRenderer* renderer, const FormLayoutStatePtr& state) {
    FieldCheckInput in;
    in.tableName = tableNameOf(*state);
    in.control = renderer->control();
    in.controls = controlsOf(*state);
    in.objectId = objectIdOf(*state);
    in.page = pageOfWidget(renderer, state->context);
    in.onCommand = state->context.onCommand;
    in.formVerdict = verdictOf(renderer, *state);
    QPointer<ControlRenderer> alive(renderer);
    in.onScreen = [alive] { return !alive.isNull(); };
    return in;
}

GenListArguments childListOf(const GenControlPtr& control, const FormLayoutState& state, std::string searchText) {
    const GenFormArguments arguments = state.plan ? state.plan->options.arguments : GenFormArguments{};
    GenListArguments list;
    list.tableName = control->childTableName;
    list.parentTableName = arguments.parentTableName;
    list.parentId = arguments.objectId;
    list.isSelect = true;
    list.hideMenu = false;
    list.searchText = std::move(searchText);
    list.control = control;
    return list;
}

Task<void> showMessage(PageRef page, std::string message, std::string caption) {
    if (!page.mounted() || message.empty()) co_return;
    co_await page.popup(PopupRequest{"", std::move(message), {std::move(caption)}, true});
}

ArgbColor backgroundOf(const GenControl& control, bool focused) {
    if (focused) return DefaultTemplateTheme::focusedField;
    return control.backColor.value_or(0xFFFFFFFF);
}

void applyHidden(QWidget* renderer, bool hidden) {
    if (hidden) {
        renderer->setFixedSize(1, 0);
    } else {
        renderer->setMinimumSize(0, 0);
        renderer->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
}

bool passFocusWhenHidden(QWidget* renderer, QWidget* focusTarget) {
    auto* r = qobject_cast<ControlRenderer*>(renderer);
    if (!r || !r->control() || r->control()->isVisible) return false;
    QWidget* from = focusTarget ? focusTarget : renderer;
    for (QWidget* next = from->nextInFocusChain(); next && next != from; next = next->nextInFocusChain()) {
        if (next == renderer || renderer->isAncestorOf(next)) continue;
        if (!next->isEnabled() || !next->isVisibleTo(next->window()) || !(next->focusPolicy() & Qt::TabFocus))
            continue;
        next->setFocus(Qt::TabFocusReason);
        break;
    }
    return true;
}

}  // namespace neska::FieldSupport
