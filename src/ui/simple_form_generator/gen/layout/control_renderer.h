#pragma once

#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "screens/simple_form_generator/card_logic.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/gen_controller.h"
#include "screens/simple_form_generator/layout_plan.h"
#include "screens/simple_form_generator/page_commands.h"
#include "screens/simple_form_generator/page_host.h"

namespace neska {

// What the widgets of a laid-out page share: the services handed to the renderers, the page's
// command handler and form key, and the page their flows run on.
struct FormLayoutContext {
    std::shared_ptr<TranslationService> translation;
    std::shared_ptr<GenController> controller;
    GenFormKey formKey;
    // Renderers call it with the command texts of their callbacks; may be empty.
    GenCommandHandler onCommand;
    // The page the flows run on; none: the page of the page stack that holds the widget.
    std::optional<PageRef> page;
    // Saves the form around the controls before a list control opens a new child record: the
    // saved id, 0 when it was not saved. Set by the form page; absent elsewhere.
    std::function<Task<std::int64_t>()> saveForm;
    // The form's argument map for a control that opens a child form; absent: none.
    CardArgsOf argsOf;
    // A renderer calls it when the user changed its control's value; may be empty.
    std::function<void(GenControlPtr control)> onValueChanged;
};

// The page a widget's flows run on: the context's, else the one on the page stack holding it
// (an unmounted reference when there is none).
PageRef pageOfWidget(const QWidget* widget, const FormLayoutContext& context);

// The report of a flow started from a page that threw: logged with what it was, and shown to the
// user in a pop-up with OK on that page, which stays open.
FlowError reportFlowFailure(PageRef page, std::string what);

// The state a page's renderers read while they live: swapped, not copied, when the controls are
// taken in place, so that a renderer's callbacks always see the page's current controls.
struct FormLayoutState {
    FormLayoutContext context;
    std::shared_ptr<const LayoutPlan> plan;
};
using FormLayoutStatePtr = std::shared_ptr<FormLayoutState>;

// The visual element of one control. A renderer takes a newer record of its control in place
// (update), keeping its focus, caret and scroll.
class ControlRenderer : public QWidget {
    Q_OBJECT
public:
    ControlRenderer(GenControlPtr control, FormLayoutStatePtr state, QWidget* parent = nullptr);

    using QWidget::update;
    // Shows the newer record of its control (same kind and field name); the renderer keeps it.
    void update(GenControlPtr control);
    const GenControlPtr& control() const { return control_; }
    const std::string& fieldName() const { return fieldName_; }
    // The widget that takes the keyboard focus; null when the element takes none.
    virtual QWidget* focusTarget() const { return nullptr; }
    // Every widget of the element that takes Tab, in its own order, the focus target first (a
    // text field's "-" and "+" follow its text).
    virtual std::vector<QWidget*> focusChain() const;
    // The page was laid out again for another width and kept this element: it takes the width
    // of its new slot (the plan in the shared state is the new one). Most elements follow their
    // box by themselves.
    virtual void takeSlotWidth(const LayoutSlot& slot) { (void)slot; }

protected:
    // Draws the current record; called from update.
    virtual void updateFrom(const GenControl& control) { (void)control; }

    GenControlPtr control_;
    std::string fieldName_;
    FormLayoutStatePtr state_;
};

// What a renderer factory is handed: the control's slot in the plan and the page's shared state.
struct RendererInput {
    const LayoutSlot& slot;
    FormLayoutStatePtr state;
};

using RendererFactory = std::function<ControlRenderer*(const RendererInput& input, QWidget* parent)>;

// The one dispatch from a control kind to its renderer. Every kind starts with a placeholder;
// a kind's real renderer replaces its factory (set) without touching the others.
class RendererRegistry {
public:
    static RendererRegistry& instance();
    void set(GenControlType kind, RendererFactory factory);
    // The factory of the kind (the placeholder unless replaced).
    const RendererFactory& factory(GenControlType kind) const;
    // Back to the placeholders.
    void reset();

private:
    RendererRegistry();
    std::map<GenControlType, RendererFactory> factories_;
};

// The element of one laid-out control: an empty one for a marker and for a control neither
// visible nor about to show, else the registered renderer of its kind.
ControlRenderer* controlToFormWidget(const RendererInput& input, QWidget* parent);

// The placeholder renderers, by what they are made of (for the registry and for tests).
enum class PlaceholderKind { empty, label, lineEdit, checkBox, button, card };
PlaceholderKind placeholderKind(GenControlType kind);

// A value as a placeholder shows it: "" for no value.
std::string valueText(const GenValue& value);

// The key label of a key event as the shortcuts name keys ("Enter", "A", "F2", "Escape").
std::string keyLabelOf(int key);
// Whether the key with those modifiers is the shortcut (label compared without case).
bool matchesShortcut(const ShortCut& shortcut, int key, Qt::KeyboardModifiers modifiers);

}  // namespace neska
