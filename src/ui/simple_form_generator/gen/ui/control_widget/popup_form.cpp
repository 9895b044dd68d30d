/*
 * Draws a one-line field that opens a pop-up holding a form of its own, and runs that pop-up from
 * tap to answer. A tap reaches PopUpWidgetFlows::clicked, which asks the optional select callback,
 * calls showPop and then waits for the dialog's single answered signal before it redraws the
 * field. OK and CANCEL go through press, which validates first and closes the dialog only when no
 * message is left. The flows are coroutines that hold QPointers and look at them again after a
 * wait before touching the widget, since the page may be rebuilt meanwhile. running_ and dialog_
 * together keep a second run from starting while one is under way.
 */
#include "ui/simple_form_generator/gen/ui/control_widget/popup_form.h"

#include <QFocusEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

#include "base/services/translation_service.h"
#include "logic/plugin/plugin_register.h"
#include "screens/simple_form_generator/plugin_validation.h"
#include "screens/simple_form_generator/app_text_style.h"
#include "screens/simple_form_generator/page_operations.h"
#include "screens/simple_form_generator/until_signal.h"
#include "ui/simple_form_generator/gen/layout/control_renderer.h"
#include "ui/simple_form_generator/gen/layout/form_layout_widget.h"
#include "ui/simple_form_generator/gen/ui/control_widget/field_support.h"
#include "ui/simple_form_generator/gen/ui/shared/app_text.h"
#include "ui/simple_form_generator/gen/ui/shared/buttons.h"
#include "ui/simple_form_generator/gen/ui/shared/frames.h"
#include "ui/simple_form_generator/gen/ui/shared/icon_font.h"
#include "ui/simple_form_generator/gen/ui/shared/widget_page.h"

namespace neska {

namespace {

// The widest and the narrowest the pop-up gets; fitWidth clamps between them.
constexpr int kPopUpFormWidth = 500;
constexpr int kPopUpFormMinWidth = 240;
// Between the pop-up and its window's edges.
constexpr int kPopUpFormMargin = 8;
// Serves as the icon font's size and as the side of the square it is drawn in, so it also decides
// how much room the text leaves at the right.
constexpr int kPopUpArrowSize = 34;
constexpr ArgbColor kPopUpArrowColor = 0xFF898989;

// Without buttons of the dialog's own, the pop-up's button whose shortcut is Enter is pressed by
// Enter anywhere in the pop-up (a field passes Enter on), as the dialog's OK is. Found again each
// time the controls are drawn, which may draw that button anew.
void takeEnterButton(PopUpFormDialog& dialog, const GenControls& controls) {
    // With an OK button showPop has already settled who takes Enter, and without a form there are
    // no renderers to search.
    if (dialog.okButton() || !dialog.form()) return;
    // Cleared before the search, so that when no control matches any more the dialog does not go
    // on pressing a button from the previous drawing.
    dialog.setEnterButton(nullptr);
    for (const GenControlPtr& c : controls) {
        // Only plain Return counts here; a control whose shortcut is Return with a modifier is
        // passed over.
        if (!c || !c->shortcut || !matchesShortcut(*c->shortcut, Qt::Key_Return, Qt::NoModifier)) continue;
        ControlRenderer* renderer = dialog.form()->renderer(c->fieldName);
        // The first matching control that has a button wins. One that matches but is not drawn, or
        // has no button inside it, lets the search go on.
        if (auto* button = renderer ? renderer->findChild<Button*>() : nullptr) {
            dialog.setEnterButton(button);
            return;
        }
    }
}

}  // namespace

// The one-line field: the value's text cut with an ellipsis and the drop-down arrow at the right.
// Space and Enter open the pop-up; the focus is reported to the control.
class PopUpWidgetField : public QWidget {
public:
    // Takes focus by Tab and by click, as the keyboard opening needs, and keeps its height at 50
    // while the width follows the layout.
    explicit PopUpWidgetField(QWidget* parent) : QWidget(parent) {
        setObjectName("popUpWidgetField");
        setFocusPolicy(Qt::StrongFocus);
        setMinimumHeight(50);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    // Both are set by PopUpWidget and may be empty, so they are tested before each call.
    std::function<void()> onOpen;
    std::function<void(bool)> onFocus;

    // Replaces everything paintEvent draws from and asks for a repaint. PopUpWidget::redraw calls
    // it whenever the value, the style or the focus may have changed.
    void setLook(std::string text, std::optional<TextStyle> style, GenTextAlign align, ArgbColor background) {
        text_ = std::move(text);
        style_ = std::move(style);
        align_ = align;
        background_ = background;
        update();
    }
    const std::string& text() const { return text_; }
    ArgbColor background() const { return background_; }
    QSize sizeHint() const override { return {200, 50}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(rect().adjusted(1, 1, -1, -1), QColor::fromRgba(background_));
        QFont font = this->font();
        // Without a style, or with one that has no size, the text is 16 pixels high; a fractional
        // size is cut, so 14.7 becomes 14.
        font.setPixelSize(static_cast<int>(style_ && style_->fontSize ? *style_->fontSize : 16));
        if (style_ && style_->fontWeight) font.setWeight(static_cast<QFont::Weight>(*style_->fontWeight));
        font.setItalic(style_ && style_->italic);
        p.setFont(font);
        p.setPen(QColor::fromRgba(style_ && style_->color ? *style_->color : 0xFF000000));
        // Under the frame's title the text sits a little lower.
        const QRect textArea = rect().adjusted(10, 12, -(kPopUpArrowSize + 6), 0);
        // In a field 200 wide the text gets 200 - 10 - 40 = 150 pixels and ends at 160, and a
        // longer text is cut there with the ellipsis.
        const QString shown = QFontMetrics(font).elidedText(QString::fromStdString(text_), Qt::ElideRight,
                                                            textArea.width());
        // Alignments not named below stay at the left.
        Qt::Alignment h = Qt::AlignLeft;
        if (align_ == GenTextAlign::center) h = Qt::AlignHCenter;
        if (align_ == GenTextAlign::right || align_ == GenTextAlign::end) h = Qt::AlignRight;
        p.drawText(textArea, static_cast<int>(h | Qt::AlignVCenter), shown);
        p.setFont(iconFont(kPopUpArrowSize));
        p.setPen(QColor::fromRgba(kPopUpArrowColor));
        // In a field of 200 by 50 the square starts at x = 200 - 34 - 4 = 162, just right of the
        // text area, and at y = 8 + 4 = 12. The extra 4 lowers it along with the text.
        const QRect arrow(width() - kPopUpArrowSize - 4, (height() - kPopUpArrowSize) / 2 + 4, kPopUpArrowSize,
                          kPopUpArrowSize);
        p.drawText(arrow, Qt::AlignCenter, QStringLiteral("arrow_drop_down"));
    }
    void keyPressEvent(QKeyEvent* event) override {
        const int key = event->key();
        // The keypad modifier is masked out because the keypad's Enter carries it. With Ctrl,
        // Shift or Alt held the key goes to the base class, so such shortcuts stay free for the
        // widgets around the field.
        if ((key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) &&
            !(event->modifiers() & ~Qt::KeypadModifier)) {
            if (onOpen) onOpen();
            return;
        }
        QWidget::keyPressEvent(event);
    }
    // Opens on release and only while the pointer is still inside, so a press can be taken back by
    // dragging off the field.
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onOpen) onOpen();
    }
    void focusInEvent(QFocusEvent* event) override {
        QWidget::focusInEvent(event);
        if (onFocus) onFocus(true);
    }
    void focusOutEvent(QFocusEvent* event) override {
        QWidget::focusOutEvent(event);
        // Losing the keyboard to another window is not reported, so the control keeps its focused
        // look meanwhile. The focus reported on return is then no change for onFocusChanged.
        if (event->reason() != Qt::ActiveWindowFocusReason && onFocus) onFocus(false);
    }

private:
    std::string text_;
    std::optional<TextStyle> style_;
    GenTextAlign align_ = GenTextAlign::left;
    ArgbColor background_ = 0xFFFFFFFF;
};

// ---- The pop-up

PopUpFormDialog::PopUpFormDialog(bool withButtons, QWidget* parent) : LookPopup(parent, !withButtons) {
    setObjectName("popup");
    // Two parts stacked: the scroll area with the message and the form, and below it the fixed row
    // of buttons when there is one.
    auto* outer = new QVBoxLayout(this);
    // The pop-up's border stays visible around the scrolled content.
    outer->setContentsMargins(1, 1, 1, 1);
    auto* scroll = new QScrollArea(this);
    scroll_ = scroll;
    scroll->setObjectName("popUpFormScroll");
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Nothing scrolls sideways: showPop lays the form out for the width inside the dialog.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(scroll);
    content->setObjectName("popUpFormContent");
    // The filled white background is set on the content itself; the same palette is used again for
    // the button row, so both parts look like one sheet.
    content->setAutoFillBackground(true);
    QPalette pal = content->palette();
    pal.setColor(QPalette::Window, Qt::white);
    content->setPalette(pal);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(0);

    // The message is the column's first item. showPop relies on that when it inserts the form at
    // index 1, and finds the column through this widget's parent.
    message_ = new AppText(TextType::primary, "",
                           AppText::Options{.textAlign = Qt::AlignCenter,
                                            .style = TextStyle{.color = DefaultTemplateTheme::errorRed},
                                            .maxLines = 10},
                           content);
    message_->setObjectName("popUpFormMessage");
    message_->hide();
    column->addWidget(message_);
    form_ = nullptr;  // set by the control, which knows the form's context
    column->addStretch(0);
    scroll->setWidget(content);
    outer->addWidget(scroll);
    if (withButtons) {
        // Below the scrolled controls, so that they are in sight however long the form is.
        buttons_ = new QWidget(this);
        buttons_->setObjectName("popUpFormButtons");
        buttons_->setAutoFillBackground(true);
        buttons_->setPalette(pal);
        auto* row = new QHBoxLayout(buttons_);
        row->setContentsMargins(10, 12, 10, 10);
        row->setSpacing(20);
        row->addStretch(1);
        // The buttons have no action yet. showPop adds onPressed, because the press needs the
        // control as well as the dialog.
        ok_ = new Button(Button::Options{.type = ButtonType::main, .name = "btnOk", .label = TS::l("377^OK")}, buttons_);
        cancel_ = new Button(Button::Options{.type = ButtonType::other, .name = "btnCancel", .label = TS::l("3132^CANCEL")},
                             buttons_);
        row->addWidget(ok_);
        row->addStretch(1);
        row->addWidget(cancel_);
        row->addStretch(1);
        outer->addWidget(buttons_);
    }
    // Adding both margins makes the clamp come out at the full 500 until showPop fits the dialog
    // to the real window.
    fitWidth(kPopUpFormWidth + kPopUpFormMargin * 2);
}

// A window 400 wide gives 400 - 16 = 384, one of 1000 gives 500, and one of 200 gives the minimum
// 240 although that is wider than the window. The result is kept in width_ for fitHeight.
void PopUpFormDialog::fitWidth(int windowWidth) {
    width_ = std::clamp(windowWidth - kPopUpFormMargin * 2, kPopUpFormMinWidth, kPopUpFormWidth);
    setFixedWidth(width_);
}

// Destroying an open dialog still emits answered, without which the run waiting in
// PopUpWidgetFlows::clicked would never resume. After a normal close this does nothing more.
PopUpFormDialog::~PopUpFormDialog() { answer(); }

// Showing or hiding the line changes the content's height, so the dialog is fitted again with the
// last limit given, which is 600 before the first fitHeight.
void PopUpFormDialog::setMessage(const std::string& message) {
    message_->setAppText(message);
    message_->setVisible(!message.empty());
    fitHeight(maxHeight_);
}

// The buttons' height is taken off the limit first. With a limit of 640 and buttons 60 high the
// scrolled part may reach 580: content of 300 gets 300, content of 900 gets 580 and scrolls. The
// 120 is a floor for that limit, not for the content, so a form of 80 still gets 80.
void PopUpFormDialog::fitHeight(int maxHeight) {
    maxHeight_ = maxHeight;
    QWidget* content = scroll_->widget();
    // Brings the layout up to date with a form or message just added; the size hints read below
    // would otherwise be those from before.
    content->layout()->activate();
    // The outer layout's margin of one pixel on each side is not available to the content.
    const int width = width_ - 2;
    // Wrapped text makes the height depend on the width, so the plain size hint is used only when
    // the content has no such dependence.
    const int wanted = content->hasHeightForWidth() ? content->heightForWidth(width) : content->sizeHint().height();
    const int below = buttons_ ? buttons_->sizeHint().height() : 0;
    scroll_->setMinimumHeight(
        std::min(std::max(wanted, content->minimumSizeHint().height()), std::max(120, maxHeight - below)));
    adjustSize();
}

// isVisible needs the dialog itself to be on screen, so a message set before it opens, or read
// after it closes, comes back as an empty string.
std::string PopUpFormDialog::message() const { return message_->isVisible() ? message_->text().toStdString() : ""; }

// The base class closes first, so whoever waits for answered goes on after the dialog has
// finished.
void PopUpFormDialog::done(int result) {
    LookPopup::done(result);
    answer();
}

// Pressing the button sends Escape the same way as a click on CANCEL, through
// PopUpWidgetFlows::press with 0. That path closes with done and not with reject, so it does not
// come back here.
void PopUpFormDialog::reject() {
    if (cancel_) {
        cancel_->press();
        return;
    }
    LookPopup::reject();
}

// The flag is set before the signal, so a receiver that closes or deletes the dialog cannot cause
// a second answer.
void PopUpFormDialog::answer() {
    if (answered_) return;
    answered_ = true;
    emit answered();
}

// ---- The flows

struct PopUpWidgetFlows {
    // The gate: the select callback's message stops the pop-up.
    static Task<void> clicked(QPointer<PopUpWidget> self) {
        if (!self) co_return;
        // popupClicked has set this already; a run started through tapped has not.
        self->running_ = true;
        // Read once before the first wait, so the gate works with the same control, page and
        // object id from start to end.
        const GenControlPtr control = self->control_;
        const PageRef page = pageOfWidget(self, self->state_->context);
        const GenCommandHandler onCommand = self->state_->context.onCommand;
        const std::int64_t objectId = FieldSupport::objectIdOf(*self->state_);
        if (control->select) {
            // A local copy keeps the function alive while it is suspended, even if the callback
            // puts another one in the control.
            const GenSelect select = control->select;
            const std::optional<std::string> answer = co_await select(page, 0);
            if (!self) co_return;
            // No answer is parsed as empty text. Text left after the parse is a message for the
            // user and ends the run before a pop-up is made.
            const std::string rest = PageOperations::parseValidateText(answer.value_or(""), onCommand, control, objectId);
            if (!rest.empty()) {
                // Released before the message is shown, because nothing after that wait touches
                // the widget.
                self->running_ = false;
                co_await FieldSupport::showMessage(page, rest, TS::l("377^OK"));
                co_return;
            }
        }
        PopUpFormDialog* dialog = self->showPop();
        // The receiver lives in this coroutine and is connected with no wait since showPop, so an
        // answer given by a later event cannot be missed.
        PopUpFormAnswer answer;
        QObject::connect(dialog, &PopUpFormDialog::answered, &answer, &PopUpFormAnswer::given);
        co_await untilSignal(&answer, &PopUpFormAnswer::given);
        if (!self) co_return;
        self->running_ = false;
        // The callbacks may have changed the shown value.
        self->redraw();
        self->field_->setFocus(Qt::OtherFocusReason);
    }

    // A tap from code: as a tap on the frame, awaited to the pop-up's end.
    static Task<void> tapped(QPointer<PopUpWidget> self) {
        if (!self || self->running_ || self->dialog_) co_return;
        // A failure is passed on to the caller, but running_ has to be released first or the
        // control would ignore every later tap. popupClicked does the same in its error handler.
        try {
            co_await clicked(self);
        } catch (...) {
            if (self) self->running_ = false;
            throw;
        }
    }

    // The before hook, then the control's validate with the button's number in initialValue; the
    // message left, "" when none.
    static Task<std::string> validate(QPointer<PopUpWidget> self, int button) {
        if (!self) co_return std::string();
        const GenControlPtr control = self->control_;
        const PageRef page = pageOfWidget(self, self->state_->context);
        const GenCommandHandler onCommand = self->state_->context.onCommand;
        const std::string tableName = FieldSupport::tableNameOf(*self->state_);
        const std::int64_t objectId = FieldSupport::objectIdOf(*self->state_);
        // Collected once, so the hook and the validate callback are given the same list.
        const GenControls controls = FieldSupport::controlsOf(*self->state_);
        if (PluginRegister::isRegisteredValidate(tableName, control->fieldName, true)) {
            const std::string hook =
                co_await PluginValidation::call(tableName, control->fieldName, controls, objectId, true);
            if (!self) co_return std::string();
            // The text left after this parse is dropped; only the control's own validate can give
            // the message that keeps the pop-up open.
            PageOperations::parseValidateText(hook, onCommand, control, objectId);
        }
        // Without a validate callback there is no message, so either button closes the pop-up.
        if (!control->validate) co_return std::string();
        // The callback receives only the controls and the page, so the record carries the button
        // to it: 1 for OK, 0 for CANCEL. The number stays in the record afterwards.
        control->initialValue = GenValue(button);
        const GenValidate callback = control->validate;
        const std::string answer = co_await callback(controls, page);
        if (!self) co_return std::string();
        co_return PageOperations::parseValidateText(answer, onCommand, control, objectId);
    }

    // A command of a control inside the pop-up: the controls it changed are drawn again in the
    // pop-up, which stays open; any other command is the page's.
    static Task<void> command(QPointer<PopUpWidget> self, QPointer<PopUpFormDialog> dialog,
                              std::optional<std::int64_t> objectId, std::optional<std::string> command,
                              GenControlPtr control) {
        if (!self) co_return;
        if (command && *command == "UPDATE_CONTROLS") {
            if (dialog && dialog->form()) {
                // Read anew rather than kept from showPop, because an update in place may have put
                // newer records in the plan.
                const GenControls controls = self->popupControls();
                dialog->form()->setControls(controls, FieldSupport::controlsOf(*self->state_));
                takeEnterButton(*dialog, controls);
            }
            co_return;
        }
        // A field of the pop-up takes the keyboard, its text selected: a message shown next gives
        // the focus back to it when it closes.
        if (command && command->rfind("FOCUS=", 0) == 0 && dialog && dialog->form()) {
            // "FOCUS=amount" gives the field name "amount". When no such field is drawn here, or
            // it takes no focus, the command goes on to the page like any other.
            ControlRenderer* field = dialog->form()->renderer(command->substr(6));
            if (QWidget* target = field ? field->focusTarget() : nullptr) {
                target->setFocus(Qt::OtherFocusReason);
                if (auto* line = qobject_cast<QLineEdit*>(target)) line->selectAll();
                co_return;
            }
        }
        // Copied out of the widget, which may be destroyed while the page handles the command.
        const GenCommandHandler page = self->state_->context.onCommand;
        if (page) co_await page(objectId, std::move(command), std::move(control));
    }

    // OK (1) or CANCEL (0): a message stays above the controls with the pop-up open; none closes it.
    static Task<void> press(QPointer<PopUpWidget> self, QPointer<PopUpFormDialog> dialog, int button) {
        const std::string message = co_await validate(self, button);
        if (!self || !dialog) co_return;
        // Set even when empty, which takes away the message of an earlier press.
        dialog->setMessage(message);
        if (message.empty()) dialog->done(button == 1 ? QDialog::Accepted : QDialog::Rejected);
    }
};

// ---- The control

PopUpWidget::PopUpWidget(const RendererInput& input, QWidget* parent)
    : ControlRenderer(input.slot.control, input.state, parent),
      stick_(input.slot.stick),
      popupControls_(input.slot.popupControls),
      popupFocusFieldName_(input.slot.popupFocusFieldName) {
    // The field sits inside the frame, and the frame alone fills this widget.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    field_ = new PopUpWidgetField(nullptr);
    QPointer<PopUpWidget> self(this);
    // The callbacks hold a QPointer instead of this, so a call that comes after the widget is gone
    // does nothing.
    field_->onOpen = [self] {
        if (self) self->popupClicked();
    };
    field_->onFocus = [self](bool focused) {
        if (self) self->onFocusChanged(focused);
    };
    frame_ = new BorderDecorator(field_, BorderDecorator::Options{.stick = stick_}, this);
    // Only a control with a key can be tapped from code. The registration is kept in tapTarget_
    // for as long as the widget lives.
    if (control_->key) {
        frame_->setObjectName(QString::fromStdString(*control_->key));
        tapTarget_ = TapTargets::add(*control_->key, [self = QPointer<PopUpWidget>(this)] {
            return PopUpWidgetFlows::tapped(self);
        });
    }
    column->addWidget(frame_);
    // Focus given to the control as a whole lands on the field, which handles the keys.
    setFocusProxy(field_);
    FieldSupport::applyHidden(this, !control_->isVisible);
    redraw();
}

PopUpWidget::~PopUpWidget() = default;

QWidget* PopUpWidget::focusTarget() const { return field_; }
QWidget* PopUpWidget::field() const { return field_; }

// A value that is not a string is not converted: a number, for example, shows as an empty field.
std::string PopUpWidget::shownText() const {
    return control_->value.is<std::string>() ? control_->value.get<std::string>() : std::string();
}

ArgbColor PopUpWidget::getBackgroundColor() const { return FieldSupport::backgroundOf(*control_, hasFocus_); }

void PopUpWidget::updateFrom(const GenControl& c) {
    FieldSupport::applyHidden(this, !c.isVisible);
    redraw();
}

// The frame's options are replaced as a whole, so the tap handler is given again each time along
// with the label and the focus.
void PopUpWidget::redraw() {
    frame_->setOptions(BorderDecorator::Options{.label = control_->label,
                                                .stick = stick_,
                                                .onTap =
                                                    [self = QPointer<PopUpWidget>(this)] {
                                                        if (self) self->popupClicked();
                                                    },
                                                .hasFocus = hasFocus_,
                                                .isVisible = control_->isVisible});
    field_->setLook(shownText(), control_->textStyle, control_->textAlign, getBackgroundColor());
}

// A hidden control hands the focus on without recording it, and a repeated report changes nothing,
// so the field is redrawn only on a real change.
void PopUpWidget::onFocusChanged(bool focused) {
    if (focused && FieldSupport::passFocusWhenHidden(this, field_)) return;
    if (hasFocus_ == focused) return;
    hasFocus_ = focused;
    redraw();
}

// running_ is set here, before the coroutine starts, and is cleared by the run itself or, when it
// throws, by the handler below. A failure is reported to the page found before the run.
void PopUpWidget::popupClicked() {
    if (running_ || dialog_) return;
    const PageRef page = pageOfWidget(this, state_->context);
    running_ = true;
    const FlowError report = reportWidgetFailure(page, "The pop-up form failed");
    spawn(PopUpWidgetFlows::clicked(QPointer<PopUpWidget>(this)),
          [self = QPointer<PopUpWidget>(this), report](const std::string& text) {
              if (self) self->running_ = false;
              report(text);
          });
}

GenControls PopUpWidget::popupControls() const {
    // After an update in place the plan holds the newer records of the gathered controls.
    if (state_->plan)
        for (const LayoutSlot& slot : state_->plan->controlSlots)
            if (slot.control == control_) return slot.popupControls;
    // The controls given at construction serve when there is no plan or it has no slot for this
    // control.
    return popupControls_;
}

// The order matters: the width comes first because the form is laid out for it, then the form, the
// buttons and the Enter button, and the height last because it measures all of them.
PopUpFormDialog* PopUpWidget::showPop() {
    auto* dialog = new PopUpFormDialog(control_->showPopupWidgets, this);
    dialog_ = dialog;
    // A copy of the page's context with three things changed: the fields register in popupForm_,
    // the page is looked up from this widget, and commands pass through PopUpWidgetFlows::command
    // before the page sees them.
    FormLayoutContext context = state_->context;
    context.formKey = popupForm_;
    context.page = pageOfWidget(this, state_->context);
    QPointer<PopUpWidget> owner(this);
    QPointer<PopUpFormDialog> shown(dialog);
    context.onCommand = [owner, shown](std::optional<std::int64_t> objectId, std::optional<std::string> command,
                                       GenControlPtr control) {
        return PopUpWidgetFlows::command(owner, shown, objectId, std::move(command), std::move(control));
    };
    LayoutOptions options = state_->plan ? state_->plan->options : LayoutOptions{};
    options.focusFieldName = popupFocusFieldName_;
    dialog->fitWidth(window() ? window()->width() : kPopUpFormWidth);
    // The content's margins of 10 on each side come off: in a window 400 wide the dialog is 384
    // and the form gets 364.
    options.maxWidth = dialog->width() - 20;
    // The options come from the page's plan; these three are switched off for the form inside the
    // pop-up.
    options.embedded = false;
    options.splitView = false;
    options.previewShown = false;
    auto* form = new FormLayoutWidget(std::move(context), options, nullptr);
    form->setObjectName("popUpFormLayout");
    const GenControls shownControls = popupControls();
    form->setControls(shownControls, FieldSupport::controlsOf(*state_));
    // This is the column made in the dialog's constructor. Index 1 puts the form under the message
    // line and above the stretch.
    auto* column = static_cast<QVBoxLayout*>(dialog->message_->parentWidget()->layout());
    column->insertWidget(1, form);
    dialog->form_ = form;
    QPointer<PopUpWidget> self(this);
    QPointer<PopUpFormDialog> open(dialog);
    if (dialog->ok_) {
        // Starts from the button's present options and changes only the action, so its type, name
        // and label are kept.
        dialog->ok_->setOptions([&] {
            Button::Options o = dialog->ok_->options();
            o.onPressed = [self, open](PageRef) { return PopUpWidgetFlows::press(self, open, 1); };
            return o;
        }());
        dialog->cancel_->setOptions([&] {
            Button::Options o = dialog->cancel_->options();
            o.onPressed = [self, open](PageRef) { return PopUpWidgetFlows::press(self, open, 0); };
            return o;
        }());
        dialog->setEnterButton(dialog->ok_);
    }
    // Does nothing when there is an OK button; otherwise a gathered control with Enter as its
    // shortcut takes the key.
    takeEnterButton(*dialog, shownControls);
    dialog->fitHeight(window() ? window()->height() - 60 : 600);
    // Returns at once without blocking; the caller waits for answered.
    dialog->open();
    return dialog;
}

void registerPopupFormControl() {
    RendererRegistry::instance().set(GenControlType::popupForm,
                                     [](const RendererInput& input, QWidget* parent) -> ControlRenderer* {
                                         return new PopUpWidget(input, parent);
                                     });
}

}  // namespace neska
