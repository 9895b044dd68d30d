#include "ui/simple_form_generator/gen/layout/control_renderer.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>

#include "base/services/log_service.h"
#include "base/services/translation_service.h"
#include "ui/simple_form_generator/gen/layout/card_band.h"
#include "ui/simple_form_generator/gen/ui/shared/widget_page.h"
#include "ui/simple_form_generator/gen/ui/shared/buttons.h"
#include "screens/simple_form_generator/page_operations.h"
#include "base/tools/string_tools.h"

namespace neska {

// The context's page wins without looking at the widget, so the widget's place on the page stack
// matters only when no page was given.
PageRef pageOfWidget(const QWidget* widget, const FormLayoutContext& context) {
    if (context.page) return *context.page;
    if (PageHost* host = widgetPage(widget)) return host->ref();
    return PageRef{};
}

namespace {

// The text is taken by value because the coroutine may still need it after the caller's string is
// gone. A page that is no longer mounted gets no pop-up; the log entry written by the caller
// remains.
Task<void> showFailure(PageRef page, std::string text) {
    if (!page.mounted()) co_return;
    co_await page.popup(okPopup(std::move(text)));
}

}  // namespace

FlowError reportFlowFailure(PageRef page, std::string what) {
    return [page = std::move(page), what = std::move(what)](const std::string& text) {
        LogService::error(what + ": " + text);
        // The pop-up is a flow of its own and can fail too. Its handler only logs, since reporting
        // through reportFlowFailure again could go round in circles.
        spawn(showFailure(page, text), [](const std::string& shown) {
            LogService::error("The failure could not be shown: " + shown);
        });
    };
}

ControlRenderer::ControlRenderer(GenControlPtr control, FormLayoutStatePtr state, QWidget* parent)
    : QWidget(parent), control_(std::move(control)), state_(std::move(state)) {
    // Reads control_, as the parameter was moved from in the initializer list. A null control is
    // allowed here and leaves the field name empty, which the empty renderer relies on.
    if (control_) fieldName_ = control_->fieldName;
    setObjectName(QString::fromStdString(fieldName_));
}

std::vector<QWidget*> ControlRenderer::focusChain() const {
    if (QWidget* target = focusTarget()) return {target};
    return {};
}

// A null record is ignored and the old one stays shown. The new record is stored before updateFrom
// runs, so callbacks that read control_ already see it. The field name and object name are not
// recomputed, hence the record must belong to the same field.
void ControlRenderer::update(GenControlPtr control) {
    if (!control) return;
    control_ = std::move(control);
    updateFrom(*control_);
}

namespace {

}  // namespace

std::string valueText(const GenValue& value) { return value.isNull() ? std::string() : value.toText(); }

namespace {

// The text a placeholder shows: the label, and the value when there is one.
QString captionOf(const GenControl& c) {
    // With label "Name" and value "Ann" the caption is "Name: Ann"; if either is empty the other
    // stands alone, without the colon.
    const std::string value = valueText(c.value);
    if (c.label.empty()) return QString::fromStdString(value);
    if (value.empty()) return QString::fromStdString(c.label);
    return QString::fromStdString(c.label + ": " + value);
}

// A marker, a hidden control: nothing drawn, the slot still takes its place.
class EmptyRenderer : public ControlRenderer {
public:
    using ControlRenderer::ControlRenderer;
    QSize sizeHint() const override { return {0, 0}; }
};

class LabelRenderer : public ControlRenderer {
public:
    LabelRenderer(GenControlPtr control, FormLayoutStatePtr state, QWidget* parent)
        : ControlRenderer(std::move(control), std::move(state), parent) {
        auto* box = new QHBoxLayout(this);
        box->setContentsMargins(6, 6, 6, 6);
        label_ = new QLabel(this);
        label_->setWordWrap(true);
        box->addWidget(label_);
        // The first fill happens here and not in the base constructor, where a virtual call would
        // not reach this class yet. It dereferences control_, so this renderer needs a non-null
        // control; controlToFormWidget sends null ones to the empty renderer.
        updateFrom(*control_);
    }

protected:
    void updateFrom(const GenControl& c) override { label_->setText(captionOf(c)); }

private:
    QLabel* label_;
};

// A text field, drop-down or date field until their renderers come: a line with the value.
class LineRenderer : public ControlRenderer {
public:
    LineRenderer(GenControlPtr control, FormLayoutStatePtr state, QWidget* parent)
        : ControlRenderer(std::move(control), std::move(state), parent) {
        auto* box = new QHBoxLayout(this);
        box->setContentsMargins(6, 4, 6, 4);
        caption_ = new QLabel(this);
        edit_ = new QLineEdit(this);
        edit_->setObjectName(objectName() + "_edit");
        box->addWidget(caption_);
        box->addWidget(edit_, 1);
        setFocusProxy(edit_);
        updateFrom(*control_);
    }
    QWidget* focusTarget() const override { return edit_; }

protected:
    void updateFrom(const GenControl& c) override {
        caption_->setText(QString::fromStdString(c.label));
        caption_->setVisible(!c.label.empty());
        // Typing is possible only in a real text field; a drop-down or date field shown by this
        // line stays read-only even when its record allows editing.
        edit_->setReadOnly(c.isReadOnly || c.controlType != GenControlType::textField);
        edit_->setEchoMode(c.obscureText ? QLineEdit::Password : QLineEdit::Normal);
        // The user's caret and selection stay where they were when the text is the same.
        const QString text = QString::fromStdString(valueText(c.value));
        if (edit_->text() != text) {
            // setText moves the caret to the end, so its position is saved first and then limited
            // to the new length: caret 5 with the new text "abc" ends at 3.
            const int caret = edit_->cursorPosition();
            edit_->setText(text);
            edit_->setCursorPosition(std::min(caret, static_cast<int>(text.size())));
        }
    }

private:
    QLabel* caption_;
    QLineEdit* edit_;
};

class CheckRenderer : public ControlRenderer {
public:
    CheckRenderer(GenControlPtr control, FormLayoutStatePtr state, QWidget* parent)
        : ControlRenderer(std::move(control), std::move(state), parent) {
        auto* box = new QHBoxLayout(this);
        box->setContentsMargins(6, 4, 6, 4);
        check_ = new QCheckBox(this);
        box->addWidget(check_);
        setFocusProxy(check_);
        updateFrom(*control_);
    }
    QWidget* focusTarget() const override { return check_; }

protected:
    void updateFrom(const GenControl& c) override {
        check_->setText(QString::fromStdString(c.label));
        // The type is tested before the value is read, so a missing value or one that isn't a bool
        // shows as unchecked.
        check_->setChecked(c.value.is<bool>() && c.value.get<bool>());
    }

private:
    QCheckBox* check_;
};

// State and button are by-value shared pointers kept in the coroutine frame, which also keeps the
// context reference valid. The plan gets its own pointer because the state may be given another
// plan while the click is suspended; this click finishes with the one it started on.
Task<void> clickButton(PageRef page, FormLayoutStatePtr state, GenControlPtr button) {
    const std::shared_ptr<const LayoutPlan> plan = state->plan;
    const FormLayoutContext& context = state->context;
    co_await PageOperations::onClickButton(page, context.translation, context.controller, plan->controls, button,
                                           plan->options.arguments, context.onCommand, context.formKey,
                                           plan->options.previewShown, plan->options.arguments.objectId);
}

// A finished task for callers that must return a Task but have nothing to run.
Task<void> nothingToClick() { co_return; }

// A button runs the page operations' click, which takes the page's busy token itself.
class ButtonRenderer : public ControlRenderer {
public:
    ButtonRenderer(GenControlPtr control, FormLayoutStatePtr state, QWidget* parent)
        : ControlRenderer(std::move(control), std::move(state), parent) {
        auto* box = new QHBoxLayout(this);
        box->setContentsMargins(0, 0, 0, 0);
        button_ = new Button(optionsOf(*control_), this);
        button_->setObjectName(objectName() + "_button");
        box->addWidget(button_);
        setFocusProxy(button_);
    }
    QWidget* focusTarget() const override { return button_; }

protected:
    void updateFrom(const GenControl& c) override {
        button_->setOptions(optionsOf(c));
        button_->setObjectName(objectName() + "_button");
    }

private:
    // Builds the complete option set, for the first display and for each later record. Name and
    // label stand in for each other: field name "save" with an empty label gives "save" for both.
    Button::Options optionsOf(const GenControl& c) {
        return {.type = ButtonType::main,
                .name = c.fieldName.empty() ? c.label : c.fieldName,
                .label = c.label.empty() ? c.fieldName : c.label,
                .onPressed = [self = QPointer<ButtonRenderer>(this)](PageRef page) {
                    // The guarded pointer turns null when the renderer is deleted, so a press
                    // arriving after that does nothing.
                    return self ? self->click(std::move(page)) : nothingToClick();
                },
                .enabled = !c.isReadOnly,
                .isVisible = c.isVisible,
                .isSmall = c.isSmall,
                .value = c.value.is<ButtonValue>() ? c.value.get<ButtonValue>() : ButtonValue{},
                .showLoadingForValidate = c.showLoadingForValidate,
                .buttonStyles = c.buttonStyle,
                .icon = c.icon,
                .page = state_->context.page,
                .actionTakesTheGuard = true};
    }

    // A plain function, not a coroutine: the members are read during the call, and the returned
    // task owns copies of the state and control pointers. Without a plan there are no controls or
    // arguments to hand over, so nothing runs.
    Task<void> click(PageRef page) {
        // A pop-up group's own renderer opens its group; its placeholder opens nothing.
        if (!state_->plan || control_->controlType == GenControlType::popupForm) return nothingToClick();
        return clickButton(std::move(page), state_, control_);
    }
    Button* button_;
};

// The new widget is handed its parent, which then owns it under Qt's rules; with a null parent the
// caller does.
template <typename R>
RendererFactory factoryOf() {
    return [](const RendererInput& input, QWidget* parent) -> ControlRenderer* {
        return new R(input.slot.control, input.state, parent);
    };
}

RendererFactory placeholderFactory(GenControlType kind) {
    switch (placeholderKind(kind)) {
        case PlaceholderKind::empty: return factoryOf<EmptyRenderer>();
        case PlaceholderKind::lineEdit: return factoryOf<LineRenderer>();
        case PlaceholderKind::checkBox: return factoryOf<CheckRenderer>();
        case PlaceholderKind::button: return factoryOf<ButtonRenderer>();
        case PlaceholderKind::card:
            return [](const RendererInput& input, QWidget* parent) -> ControlRenderer* {
                return makeCardBand(input, parent);
            };
        case PlaceholderKind::label: break;
    }
    return factoryOf<LabelRenderer>();
}

// Upper bound of the loop in reset. It has to be the highest enumerator, since a kind above it
// would get no entry and factory would throw.
constexpr GenControlType kLastKind = GenControlType::layout_designer;

}  // namespace

PlaceholderKind placeholderKind(GenControlType kind) {
    switch (kind) {
        case GenControlType::stick:
        case GenControlType::row:
        case GenControlType::startRow:
        case GenControlType::endRow: return PlaceholderKind::empty;
        case GenControlType::textField:
        case GenControlType::dropdown:
        case GenControlType::dateTimePicker: return PlaceholderKind::lineEdit;
        case GenControlType::switchBox:
        case GenControlType::checkBox: return PlaceholderKind::checkBox;
        case GenControlType::button:
        case GenControlType::popupForm: return PlaceholderKind::button;
        case GenControlType::genCard: return PlaceholderKind::card;
        // Kinds not listed above, including ones added later, fall back to a label.
        default: return PlaceholderKind::label;
    }
}

RendererRegistry::RendererRegistry() { reset(); }

RendererRegistry& RendererRegistry::instance() {
    static RendererRegistry registry;
    return registry;
}

// Drops every factory registered with set. References obtained from factory before this call are
// invalid afterwards, because the map entries are destroyed.
void RendererRegistry::reset() {
    factories_.clear();
    // Walks the numeric values of the enum from 0, so that each kind up to the last has an entry
    // and the lookup with at succeeds.
    for (int k = 0; k <= static_cast<int>(kLastKind); ++k) {
        const auto kind = static_cast<GenControlType>(k);
        factories_[kind] = placeholderFactory(kind);
    }
}

void RendererRegistry::set(GenControlType kind, RendererFactory factory) {
    // An empty factory restores the kind's placeholder; stored as it is, it would throw when
    // called.
    factories_[kind] = factory ? std::move(factory) : placeholderFactory(kind);
}

const RendererFactory& RendererRegistry::factory(GenControlType kind) const { return factories_.at(kind); }

ControlRenderer* controlToFormWidget(const RendererInput& input, QWidget* parent) {
    const GenControlPtr& c = input.slot.control;
    // The null test comes first because the last test reads the control. Kinds with an empty
    // placeholder never reach the registry from here, so a factory set for one of them is not used
    // by this function.
    if (!c || !input.slot.drawn || placeholderKind(c->controlType) == PlaceholderKind::empty)
        return new EmptyRenderer(c, input.state, parent);
    return RendererRegistry::instance().factory(c->controlType)(input, parent);
}

std::string keyLabelOf(int key) {
    // The two Enter keys get different labels, so a shortcut on "Enter" does not react to the
    // numeric pad. Letters are computed from their distance to Key_A: Key_C is 2 further, giving
    // "C". Other keys take Qt's portable, untranslated name.
    switch (key) {
        case Qt::Key_Return: return "Enter";
        case Qt::Key_Enter: return "Numpad Enter";
        case Qt::Key_Escape: return "Escape";
        case Qt::Key_Space: return " ";
        default: break;
    }
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return std::string(1, static_cast<char>('A' + (key - Qt::Key_A)));
    return QKeySequence(key).toString(QKeySequence::PortableText).toStdString();
}

bool matchesShortcut(const ShortCut& shortcut, int key, Qt::KeyboardModifiers modifiers) {
    if (StringTools::toUpper(keyLabelOf(key)) != StringTools::toUpper(shortcut.keyLabel)) return false;
    // Each of the four modifiers must agree in both directions: a shortcut for Ctrl+S does not
    // match Ctrl+Shift+S. Other flags, such as the keypad one, are not compared.
    return modifiers.testFlag(Qt::AltModifier) == shortcut.alt &&
           modifiers.testFlag(Qt::ControlModifier) == shortcut.control &&
           modifiers.testFlag(Qt::ShiftModifier) == shortcut.shift &&
           modifiers.testFlag(Qt::MetaModifier) == shortcut.meta;
}

}  // namespace neska
