/*
 * Collects from a form's layout state what a field's check needs, and helps renderers show
 * messages, hide and pass on focus. checkInputOf joins the small getters, which fall back to empty
 * values or 0 when the state has no plan.
 */
#include "simple_form_generator/gen/ui/control_widget/field_support.h"

#include "simple_form_generator/layout_plan.h"

namespace neska::FieldSupport {

// formKey does not keep the form alive: the result is null once the form is gone, so test it
// before use.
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

FieldCheckInput checkInputOf(ControlRenderer* renderer, const FormLayoutStatePtr& state) {
    FieldCheckInput in;
    in.tableName = tableNameOf(*state);
    in.control = renderer->control();
    in.controls = controlsOf(*state);
    in.objectId = objectIdOf(*state);
    in.page = pageOfWidget(renderer, state->context);
    in.onCommand = state->context.onCommand;
    if (std::shared_ptr<GenFormFields> form = formOf(*state)) in.formVerdict = form->validateField(renderer->fieldName());
    // The callback can be called after the renderer is destroyed. The QPointer turns null then,
    // where a raw pointer would dangle. onScreen therefore tells that the renderer exists, not
    // that it is visible.
    QPointer<ControlRenderer> alive(renderer);
    in.onScreen = [alive] { return !alive.isNull(); };
    return in;
}

Task<void> showMessage(PageRef page, std::string message, std::string caption) {
    if (!page.mounted() || message.empty()) co_return;
    co_await page.popup(PopupRequest{"", std::move(message), {std::move(caption)}, true});
}

void applyHidden(QWidget* renderer, bool hidden) {
    if (hidden) {
        // setFixedSize sets both the minimum and the maximum size, so showing the renderer again
        // has to reset both.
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
    // The focus chain is a ring, so the walk ends when it is back at from. The renderer's own
    // children are passed over, or focus would stay inside the hidden control.
    for (QWidget* next = from->nextInFocusChain(); next && next != from; next = next->nextInFocusChain()) {
        if (next == renderer || renderer->isAncestorOf(next)) continue;
        if (!next->isEnabled() || !next->isVisibleTo(next->window()) || !(next->focusPolicy() & Qt::TabFocus))
            continue;
        next->setFocus(Qt::TabFocusReason);
        break;
    }
    // True means the control is hidden, even if no other widget could take the focus.
    return true;
}

}  // namespace neska::FieldSupport
