/*
 * Shows and checks an editable field, as one line or several, with an optional caption box,
 * child-list arrow, step buttons and eye. Typed text passes the control's input rule, and changed
 * then stores it in the control's value and either re-runs the fixed checks or starts the
 * control's onChanged flow. Leaving the field, or Enter, starts the asynchronous check, whose
 * result applyCheck puts into check_. redraw derives the look from check_, focused_ and obscured_,
 * so code that changes one of these calls it afterwards. Flows hold the renderer by QPointer and
 * look at it again after each await.
 */
#include "ui/simple_form_generator/gen/ui/control_widget/text_field.h"

#include <QFocusEvent>
#include <QFont>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QSize>
#include <QString>
#include <QToolButton>
#include <QValidator>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <optional>

#include "base/services/translation_service.h"
#include "base/tools/string_tools.h"
#include "screens/simple_form_generator/app_text_style.h"
#include "screens/simple_form_generator/field_rules.h"
#include "screens/simple_form_generator/page_host.h"
#include "screens/simple_form_generator/page_operations.h"
#include "ui/simple_form_generator/gen/ui/control_widget/field_support.h"
#include "ui/simple_form_generator/gen/ui/shared/buttons.h"
#include "ui/simple_form_generator/gen/ui/shared/frames.h"
#include "ui/simple_form_generator/gen/ui/shared/icon_font.h"
#include "ui/simple_form_generator/gen/ui/shared/text_field_with_replacement.h"
#include "ui/simple_form_generator/gen/ui/shared/widget_page.h"

namespace neska {

namespace {

constexpr ArgbColor kLabelGrey = DefaultTemplateTheme::captionGrey;
constexpr ArgbColor kErrorRed = DefaultTemplateTheme::errorRed;

QColor textFieldColor(ArgbColor argb) { return QColor::fromRgba(argb); }

// A null value is shown as an empty text.
std::string textFieldValueText(const GenValue& v) { return v.isNull() ? std::string() : v.toText(); }

// A read-only field is as wide as what it shows, so that the narrow cells of a table keep to their
// row instead of taking two steps of it.
class ReadOnlyLineEdit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    // The width is the text plus 16, no more than QLineEdit's own hint and no less than 48. With a
    // hint of 150, a text 100 wide gives 116, one 10 wide gives 48 and one 400 wide gives 150.
    QSize sizeHint() const override {
        QSize hint = QLineEdit::sizeHint();
        const int content = fontMetrics().horizontalAdvance(text()) + 16;
        hint.setWidth(std::max(48, std::min(hint.width(), content)));
        return hint;
    }
};

// How many characters a text field's length limit takes off the text (0 for a number field, whose
// filter keeps a number, and for a field without limit).
int textFieldCutBy(const GenControl& c, const std::string& text) {
    if (c.isNumeric || c.maxLength <= 0) return 0;
    const int length = static_cast<int>(StringTools::length(text));
    // A text of 12 with a limit of 10 gives 2; a text of exactly 10 gives 0.
    return length > c.maxLength ? length - c.maxLength : 0;
}

// Keeps of what was typed or pasted what the control's input rule allows, and says what the length
// limit left out.
class TextFieldInputFilter : public QValidator {
public:
    // The control is asked for through a function, so each check uses the record the field has at
    // that moment, and gets null once the field is gone.
    TextFieldInputFilter(std::function<GenControlPtr()> control, std::function<void(int cut)> onCut, QObject* parent)
        : QValidator(parent), control_(std::move(control)), onCut_(std::move(onCut)) {}
    // Never refuses an input: it rewrites the text in place and answers Acceptable, so a paste
    // that is partly allowed keeps its allowed part.
    State validate(QString& input, int& pos) const override {
        const GenControlPtr c = control_();
        if (!c) return Acceptable;
        const std::string typed = input.toStdString();
        const QString kept = QString::fromStdString(FieldRules::filterInput(*c, typed));
        // Measured on the text as typed, before the filter's result replaces it. It is also called
        // with 0, which is how an earlier message gets cleared.
        if (onCut_) onCut_(textFieldCutBy(*c, typed));
        if (kept != input) {
            input = kept;
            // The caret may now lie beyond the shortened text, so it is brought back to its end at
            // most.
            pos = std::min(pos, int(kept.size()));
        }
        return Acceptable;
    }

private:
    std::function<GenControlPtr()> control_;
    std::function<void(int cut)> onCut_;
};

QToolButton* textFieldIconButton(const char* name, const QString& icon, int size, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setAutoRaise(true);
    // A click on the icon leaves the focus in the editor; otherwise it would count as leaving the
    // field and start a check.
    b->setFocusPolicy(Qt::NoFocus);
    b->setCursor(Qt::PointingHandCursor);
    b->setFont(iconFont(size));
    b->setText(icon);
    QPalette p = b->palette();
    p.setColor(QPalette::ButtonText, textFieldColor(kLabelGrey));
    b->setPalette(p);
    return b;
}

// The input is complete before the await, so the check itself does not need the field. The result
// is dropped if the field is gone by then.
Task<void> textFieldCheckFlow(QPointer<TextFieldRenderer> self, FieldCheckInput input) {
    const FieldCheck check = co_await ControlValidation::textField(std::move(input));
    if (!self) co_return;
    self->applyCheck(check, check.synchronise);
}

// Expects a control with an onChanged callback; changed makes sure of that. The control and its
// list are held by the flow itself, not reached through the field.
Task<void> textFieldChangeFlow(QPointer<TextFieldRenderer> self, GenControlPtr control, GenControls controls,
                               PageRef page, GenCommandHandler handler, std::int64_t objectId) {
    const std::optional<std::string> answer = co_await control->onChanged(controls, page);
    // An answer for a field that went is dropped.
    if (!self || !answer || answer->empty()) co_return;
    PageOperations::parseValidateText(*answer, handler, control, objectId);
}

}  // namespace

// The "-" and "+" flow: the step, the validation sequence, then onChanged while the button lives.
Task<void> textFieldStep(QPointer<TextFieldRenderer> self, FormLayoutStatePtr state, PageRef page, int delta);

TextFieldRenderer::TextFieldRenderer(const RendererInput& input, QWidget* parent)
    : ControlRenderer(input.slot.control, input.state, parent), stick_(input.slot.stick) {
    // Taken once: the label width decides which widgets build creates, so a later change of it in
    // the control does not rearrange the field.
    labelWidth_ = control_->labelWidth;
    obscured_ = control_->obscureText;
    build(input.slot);
    // A state without a form is allowed; the field then works alone and takes no part in a
    // form-wide validation or save.
    if (std::shared_ptr<GenFormFields> form = FieldSupport::formOf(*state_)) {
        // The form keeps the callbacks below and may call them after this widget is gone, so they
        // hold a QPointer and test it first.
        QPointer<TextFieldRenderer> self(this);
        GenFormField field;
        field.validate = [self]() -> std::optional<std::string> {
            if (!self || !self->control()) return std::nullopt;
            // Looked up at each validation, so the rule fits the control as it is then. No control
            // or no rule counts as valid.
            const FieldRules::TextRule rule = FieldRules::textValidators(*self->control());
            if (!rule) return std::nullopt;
            return rule(self->text());
        };
        field.onSaved = [self] {
            if (self) self->setError();
        };
        field.focus = [self] {
            if (self && self->focusTarget()) self->focusTarget()->setFocus(Qt::OtherFocusReason);
        };
        registration_ = form->registerField(fieldName_, std::move(field));
    }
    FieldSupport::applyHidden(this, !control_->isVisible);
    // The first drawing, after build has made all the parts; it also shows an error that build
    // left in check_.
    redraw();
}

TextFieldRenderer::~TextFieldRenderer() = default;

// Makes the widgets once, from inside to outside: the editor, then the extras in the row, then the
// frame around body_. updateFrom adjusts these widgets later but does not add or remove any.
void TextFieldRenderer::build(const LayoutSlot& slot) {
    (void)slot;
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    body_ = new FieldBody(stick_.inStick ? stick_.borderRadius : BorderRadius::circular(kStickRadius), "textFieldBody");
    auto* row = new QHBoxLayout(body_);
    row->setSpacing(0);
    QWidget* textColumn = body_;
    QVBoxLayout* column = nullptr;
    // A label width other than 0 gives a caption box at the side and a column of editor and error
    // line. With 0 there is neither, and the frame's label carries both the name and the error.
    if (labelWidth_ != 0) {
        caption_ = new CaptionBoxWidget(
            LabelWidth{control_->label, labelWidth_, false,
                       stick_.inStick ? stick_.borderRadius : BorderRadius::circular(kStickRadius)},
            body_);
        row->setContentsMargins(0, 0, 6, 0);
        row->addWidget(caption_);
        textColumn = new QWidget(body_);
        column = new QVBoxLayout(textColumn);
        column->setContentsMargins(13, 16, 0, 4);
        column->setSpacing(2);
        row->addWidget(textColumn, 1);
    } else {
        row->setContentsMargins(13, 24, 6, 8);
    }

    // Both settings are needed: isMultiline with maxLines unset or 1 still gives the one-line
    // editor. One of plain_ and line_ is set from here on, and the other stays null.
    const bool multiline = control_->isMultiline && control_->maxLines.value_or(1) > 1;
    QPointer<TextFieldRenderer> self(this);
    TextReplacementDriver::Options options;
    options.enabled = !control_->obscureText;
    options.onChanged = [self](const std::string& text) {
        if (self) self->changed(text);
    };
    FormLayoutStatePtr state = state_;
    // The page is looked up when it is asked for, since the widget is not yet placed in its page
    // while it is being built.
    options.page = [self, state]() -> PageRef { return self ? pageOfWidget(self, state->context) : PageRef{}; };
    if (multiline) {
        plain_ = new QPlainTextEdit(textColumn);
        plain_->setObjectName(QString::fromStdString(fieldName_ + "_edit"));
        plain_->setFrameShape(QFrame::NoFrame);
        // Tab moves on to the next field instead of being typed into the text.
        plain_->setTabChangesFocus(true);
        // The viewport stays unpainted, so the fill of body_ shows through.
        plain_->viewport()->setAutoFillBackground(false);
        plain_->setBackgroundVisible(false);
        // Set before the handler below is connected, so filling in the first value does not run
        // it.
        plain_->setPlainText(QString::fromStdString(textFieldValueText(control_->value)));
        // A length limit cuts what goes over it before anyone hears of the change.
        connect(plain_, &QPlainTextEdit::textChanged, this, [self] {
            if (!self || !self->plain_ || !self->control()) return;
            const QString now = self->plain_->toPlainText();
            const std::string typed = now.toStdString();
            const QString kept = QString::fromStdString(FieldRules::filterInput(*self->control(), typed));
            self->lengthCut(textFieldCutBy(*self->control(), typed));
            // Without this return each key would reset the text and send the caret to its end.
            if (kept == now) return;
            // setPlainText would emit textChanged again and re-enter this handler. The blocker
            // lasts until the lambda ends, so it covers the caret move too.
            const QSignalBlocker quiet(self->plain_);
            self->plain_->setPlainText(kept);
            self->plain_->moveCursor(QTextCursor::End);
        });
        // Created after the connection above: Qt calls slots in the order they were connected, so
        // the cut comes before any slot the driver connects to the same signal.
        driver_ = new TextReplacementDriver(plain_, std::move(options));
        plain_->installEventFilter(this);
    } else {
        // The kind of line edit is chosen once. A control that changes its read-only state later
        // is only enabled or disabled by setEditorLook.
        line_ = control_->isReadOnly ? new ReadOnlyLineEdit(textColumn) : new QLineEdit(textColumn);
        line_->setObjectName(QString::fromStdString(fieldName_ + "_edit"));
        line_->setFrame(false);
        line_->setAttribute(Qt::WA_MacShowFocusRect, false);
        line_->setValidator(new TextFieldInputFilter(
            [self]() -> GenControlPtr { return self ? self->control() : nullptr; },
            [self](int cut) {
                if (self) self->lengthCut(cut);
            },
            line_));
        // The validator is already in place, so the first value is filtered too. A cut reported
        // here arrives while frame_ is still null, which lengthCut provides for.
        line_->setText(QString::fromStdString(textFieldValueText(control_->value)));
        line_->setEchoMode(obscured_ ? QLineEdit::Password : QLineEdit::Normal);
        driver_ = new TextReplacementDriver(line_, std::move(options));
        line_->installEventFilter(this);
    }
    QWidget* ed = editor();
    // These are hints for on-screen keyboards and limit nothing; the input filter does that.
    switch (FieldRules::keyboardKind(*control_)) {
        case FieldRules::KeyboardKind::number: ed->setInputMethodHints(Qt::ImhDigitsOnly); break;
        case FieldRules::KeyboardKind::decimal: ed->setInputMethodHints(Qt::ImhFormattedNumbersOnly); break;
        case FieldRules::KeyboardKind::multiline: ed->setInputMethodHints(Qt::ImhMultiLine); break;
        case FieldRules::KeyboardKind::text: break;
    }
    // Focus given to the renderer lands in the editor.
    setFocusProxy(ed);
    if (column) {
        column->addWidget(ed);
        errorLine_ = new QLabel(textColumn);
        errorLine_->setObjectName("textFieldError");
        QFont f = errorLine_->font();
        f.setPixelSize(12);
        errorLine_->setFont(f);
        errorLine_->setContentsMargins(2, 0, 0, 0);
        column->addWidget(errorLine_);
    } else {
        row->addWidget(ed, 1);
    }

    if (!control_->childTableName.empty()) {
        arrow_ = textFieldIconButton("textFieldArrow", QStringLiteral("arrow_drop_down"), 36, body_);
        // As high as the text, so that a field with its arrow lines up with its row's others.
        arrow_->setFixedSize(36, 24);
        connect(arrow_, &QToolButton::clicked, this, [self] {
            if (self) self->goToCards();
        });
        row->addWidget(arrow_, 0, Qt::AlignVCenter);
    }
    if (control_->isNumeric && control_->isButtons) {
        // Makes one step button. The caption is also the end of its name: a field called qty gets
        // qty- and qty+.
        const auto make = [&](const char* caption, int delta) {
            Button::Options o;
            o.type = ButtonType::main;
            o.name = fieldName_ + caption;
            o.label = caption;
            o.isSmall = true;
            o.page = state_->context.page;
            // Like the click of a button control, this returns the task of a function with
            // arguments by value, so the captures need not outlive the call.
            o.onPressed = [self, state, delta](PageRef page) -> Task<void> {
                return textFieldStep(self, state, std::move(page), delta);
            };
            auto* b = new Button(std::move(o), body_);
            b->setObjectName(QString::fromStdString(fieldName_ + caption));
            return b;
        };
        minus_ = make("-", -1);
        plus_ = make("+", 1);
        row->addWidget(minus_, 0, Qt::AlignVCenter);
        row->addSpacing(6);
        row->addWidget(plus_, 0, Qt::AlignVCenter);
    }
    if (control_->obscureText) {
        // Made without an icon; redraw sets it by obscured_.
        eye_ = textFieldIconButton("textFieldEye", QString(), 22, body_);
        eye_->setFixedSize(32, 24);
        connect(eye_, &QToolButton::clicked, this, [self] {
            // The eye works on the one-line editor alone, as QPlainTextEdit has no echo mode.
            if (!self || !self->line_) return;
            self->obscured_ = !self->obscured_;
            self->line_->setEchoMode(self->obscured_ ? QLineEdit::Password : QLineEdit::Normal);
            self->redraw();
        });
        row->addWidget(eye_, 0, Qt::AlignVCenter);
    }
    // Made last of the widgets: until then frame_ is null, and lengthCut takes that as the sign
    // that the field is still being built.
    frame_ = new BorderDecorator(body_, BorderDecorator::Options{}, this);
    driver_->setAnchor(frame_);
    frame_->setCursor(Qt::IBeamCursor);
    outer->addWidget(frame_);
    setEditorLook();
}

QWidget* TextFieldRenderer::editor() const {
    if (line_) return line_;
    return plain_;
}

QWidget* TextFieldRenderer::focusTarget() const { return editor(); }

// The order in which the focus moves inside the field. Arrow and eye are left out because they
// never take the focus.
std::vector<QWidget*> TextFieldRenderer::focusChain() const {
    std::vector<QWidget*> chain{editor()};
    if (minus_) chain.push_back(minus_);
    if (plus_) chain.push_back(plus_);
    return chain;
}

std::string TextFieldRenderer::text() const {
    if (line_) return line_->text().toStdString();
    if (plain_) return plain_->toPlainText().toStdString();
    return {};
}

// For the layout without a caption box: the error, when there is one, is worked into the label
// text.
std::string TextFieldRenderer::labelShown() const {
    return FieldRules::labelText(control_->label, check_.hasError, check_.errorText);
}

void TextFieldRenderer::setEditorLook() {
    QWidget* ed = editor();
    const TextStyle style = control_->textStyle.value_or(TextStyle{});
    QFont f = ed->font();
    // Sizes are rounded to whole pixels: 15.6 becomes 16, and no size at all gives 16.
    f.setPixelSize(int(std::lround(style.fontSize.value_or(16))));
    // Weights are reduced to two steps: 500 is shown as normal, 600 and 700 as bold. Without a
    // weight the font keeps the one it has.
    if (style.fontWeight) f.setWeight(*style.fontWeight >= 600 ? QFont::Bold : QFont::Normal);
    f.setItalic(style.italic);
    // A source or template text asks for a fixed font.
    if (style.fontFamily && !style.fontFamily->empty()) f.setFamily(QString::fromStdString(*style.fontFamily));
    ed->setFont(f);
    QPalette p = ed->palette();
    p.setColor(QPalette::Text, textFieldColor(style.color.value_or(0xFF000000)));
    // The editor paints no ground of its own, so the fill set on body_ by redraw stays visible.
    p.setColor(QPalette::Base, Qt::transparent);
    ed->setPalette(p);
    if (line_) {
        const GenTextAlign align = control_->textAlign;
        line_->setAlignment(align == GenTextAlign::right    ? Qt::AlignRight | Qt::AlignVCenter
                            : align == GenTextAlign::center ? Qt::AlignHCenter | Qt::AlignVCenter
                                                            : Qt::AlignLeft | Qt::AlignVCenter);
    }
    if (plain_) {
        const int lines = std::max(1, control_->maxLines.value_or(1));
        // Three lines with a spacing of 19 give 3 * 19 + 10 = 67 pixels. This must follow setFont,
        // because the height comes from the new font.
        plain_->setFixedHeight(plain_->fontMetrics().lineSpacing() * lines + 10);
    }
    // Read-only means disabled here, so such a field takes no focus and starts no check by being
    // left.
    ed->setEnabled(!control_->isReadOnly);
}

// Needs frame_ and body_, so it must not run before build is through. It changes no state of the
// check or focus and can be called as often as needed.
void TextFieldRenderer::redraw() {
    const ArgbColor fill = FieldSupport::backgroundOf(*control_, focused_);
    // build creates body_ as a FieldBody and nothing here replaces it, which makes the cast valid.
    static_cast<FieldBody*>(body_)->setFill(fill);
    BorderDecorator::Options o;
    o.hasError = check_.hasError;
    o.stick = stick_;
    o.hasFocus = focused_;
    o.isVisible = true;
    // With a caption box the frame gets no label, as the name would otherwise appear twice.
    if (labelWidth_ == 0) o.label = labelShown();
    QPointer<TextFieldRenderer> self(this);
    o.onTap = [self] {
        if (self && self->editor()) self->editor()->setFocus(Qt::MouseFocusReason);
    };
    frame_->setOptions(std::move(o));
    if (caption_) caption_->setHasFocus(focused_);
    if (errorLine_) {
        errorLine_->setText(QString::fromStdString(check_.hasError ? check_.errorText : std::string()));
        QPalette p = errorLine_->palette();
        p.setColor(QPalette::WindowText, textFieldColor(check_.labelRed ? kErrorRed : kLabelGrey));
        errorLine_->setPalette(p);
        // An empty error line is hidden, so it takes no height in the column.
        errorLine_->setVisible(!errorLine_->text().isEmpty());
    }
    if (eye_) eye_->setText(obscured_ ? QStringLiteral("visibility") : QStringLiteral("visibility_off"));
}

void TextFieldRenderer::updateFrom(const GenControl& c) {
    setEditorLook();
    // Skipped only when the value is null and the field is already empty. A null value over a
    // shown text does clear it.
    if (!c.value.isNull() || !text().empty()) driver_->setTextFromOutside(textFieldValueText(c.value));
    driver_->setEnabled(!c.obscureText);
    FieldSupport::applyHidden(this, !c.isVisible);
    redraw();
}

// Takes the text from the driver after a change. The value is stored first, so both the fixed
// checks and the onChanged callback see the new text.
void TextFieldRenderer::changed(const std::string& text) {
    // Every change reaches the value at once.
    // (Not the list header's change notice: a text field steers its list through the commands of
    // its own callbacks, never at each key.)
    control_->value = GenValue(text);
    if (!FieldRules::reachesOnChanged(*control_, text)) {
        // A text that onChanged is not to hear of still gets the fixed checks, so its mark is up
        // to date at each key.
        setError();
        // What the limit left out stays said over the fixed checks' outcome.
        if (!cutMessage_.empty()) setErrorText(cutMessage_);
        return;
    }
    if (!control_->onChanged) return;
    const PageRef page = pageOfWidget(this, state_->context);
    // The flow gets the control and the list of controls as they are now, and the field itself
    // only as a QPointer.
    spawn(textFieldChangeFlow(QPointer<TextFieldRenderer>(this), control_, FieldSupport::controlsOf(*state_), page,
                              state_->context.onCommand, FieldSupport::objectIdOf(*state_)),
          reportFlowFailure(page, "The change of " + fieldName_ + " was not taken"));
}

void TextFieldRenderer::setError() {
    // Example: the check on leaving marks "A1", which the fixed rules accept. Another call with
    // "A1" still shown keeps the mark; once the text is "A12" the fixed result replaces it.
    FieldCheck fixed = ControlValidation::fromVerdict(FieldSupport::verdictOf(this, *state_));
    // The field's own check found what the fixed rules do not see, on the text still shown: its
    // mark stays until the text changes and is checked again.
    if (!fixed.hasError && check_.hasError && checkedText_ && *checkedText_ == text()) return redraw();
    check_ = std::move(fixed);
    redraw();
}

void TextFieldRenderer::validateText() {
    // Collected before the flow starts. It is passed on as a copy, because the failure report in
    // the same call reads its page as well.
    const FieldCheckInput input = FieldSupport::checkInputOf(this, state_);
    spawn(textFieldCheckFlow(QPointer<TextFieldRenderer>(this), input),
          reportFlowFailure(input.page, "The check of " + fieldName_ + " failed"));
}

void TextFieldRenderer::applyCheck(const FieldCheck& check, bool synchronise) {
    check_ = check;
    // A check may have changed the control's value, for instance its form. The shown text follows
    // when asked to, but only if the value is a string that differs, so the caret is not moved for
    // nothing.
    if (synchronise && control_->value.is<std::string>() && control_->value.get<std::string>() != text())
        takeValueAsText(true);
    // Noted after the text may have been replaced, so that setError compares with what is really
    // shown.
    checkedText_ = text();
    redraw();
}

// Called for each filtered input. A count of 0 drops the stored message but leaves check_ alone;
// the mark itself goes with the next setError or applied check.
void TextFieldRenderer::lengthCut(int cut) {
    if (cut <= 0) {
        cutMessage_.clear();
        return;
    }
    // Nothing is cut without a word: the field says how much it holds and what it left out.
    cutMessage_ = TS::lArgs(kLengthCut, {DynValue(std::to_string(control_->maxLength)), DynValue(std::to_string(cut))});
    // A value too long for the field, shown while the field is being built: said once it is drawn.
    if (!frame_) {
        // Writes the state only, since setErrorText would call redraw, which uses the frame that
        // does not exist yet.
        check_.hasError = true;
        check_.errorText = cutMessage_;
        check_.labelRed = true;
        return;
    }
    setErrorText(cutMessage_);
}

void TextFieldRenderer::setErrorText(const std::string& text) {
    if (!text.empty()) {
        check_.hasError = true;
        check_.errorText = text;
        check_.labelRed = true;
    } else {
        // An empty text does not remove an error already set. It only settles the colour again:
        // red stays for an error on a null value in a field with a caption box.
        check_.labelRed = check_.hasError && control_->value.isNull() && labelWidth_ != 0;
    }
    redraw();
}

void TextFieldRenderer::takeValueAsText(bool caretAtEnd) {
    driver_->setTextFromOutside(textFieldValueText(control_->value), caretAtEnd);
}

bool TextFieldRenderer::eventFilter(QObject* watched, QEvent* event) {
    // Returning false lets the editor handle the event as usual. The shortcut that opens the child
    // list is the one event kept from it.
    if (watched != editor()) return false;
    switch (event->type()) {
        case QEvent::FocusIn: {
            // A hidden field hands the focus on, and is then neither marked as focused nor given a
            // previous value.
            if (FieldSupport::passFocusWhenHidden(this, editor())) return false;
            focused_ = true;
            // Remembers the value from the moment of entry, before any key changes it.
            control_->previousValue = control_->value;
            redraw();
            break;
        }
        case QEvent::FocusOut: {
            focused_ = false;
            redraw();
            // A context menu or a pop-up of the field's own does not leave it.
            if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason && control_->isVisible) {
                // Compares texts, not just the fact of an Enter: Enter on "4006" and then leaving
                // starts no second check, but typing on to "40061" before leaving does. The note
                // is cleared either way and so counts for one leaving.
                const bool confirmed = confirmedByEnter_ && *confirmedByEnter_ == text();
                confirmedByEnter_.reset();
                if (!confirmed) validateText();
            }
            break;
        }
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            // Enter confirms a one-line entry with a validate at once (a barcode scanner ends its
            // code with it), once: the focus leaving later does not confirm it again.
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && line_ && control_->validate &&
                control_->isVisible && !control_->isReadOnly &&
                (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
                // The key is not consumed here; the editor still receives the Enter after the
                // check has been started.
                confirmedByEnter_ = text();
                validateText();
            }
            // The keyboard's way to the child table's list: Alt+Down or F4, as a drop-down opens.
            if (arrow_ && ((key->key() == Qt::Key_Down && key->modifiers() == Qt::AltModifier) || key->key() == Qt::Key_F4)) {
                goToCards();
                return true;
            }
            break;
        }
        default: break;
    }
    return false;
}

Task<void> textFieldPickFlow(QPointer<TextFieldRenderer> self, FormLayoutStatePtr state, PageRef page);

void TextFieldRenderer::goToCards() {
    const PageRef page = pageOfWidget(this, state_->context);
    // The list is pushed on the page's route, so a page that is no longer shown gets none.
    if (!page.mounted()) return;
    spawn(textFieldPickFlow(QPointer<TextFieldRenderer>(this), state_, page),
          reportFlowFailure(page, "The list of " + control_->childTableName + " did not open"));
}

Task<void> textFieldPickFlow(QPointer<TextFieldRenderer> self, FormLayoutStatePtr state, PageRef page) {
    // The pick is the form's action until the chosen value is taken in (see the drop-down's).
    std::optional<ActionGate::Busy> busy = page.tryBeginAction();
    // No action is obtained while the page refuses one, and the pick is then dropped. Otherwise
    // busy lives in the coroutine and ends with it, on each of the returns below.
    if (!busy || !self) co_return;
    GenControlPtr control = self->control();
    // Copied before the first await, so that a later change of the plan does not alter the
    // arguments in the middle of a pick.
    const GenFormArguments arguments = state->plan ? state->plan->options.arguments : GenFormArguments{};
    GenListArguments list = FieldSupport::childListOf(control, *state);
    if (control->getArgs) list.getArgs = control->getArgs(FieldSupport::controlsOf(*state));
    const PageResult result = co_await page.push(RouteSettings{"/gen_list", std::move(list)});
    if (!self || !page.mounted()) co_return;
    // Any other result means that no row was chosen, and the field keeps its text.
    if (std::holds_alternative<std::int64_t>(result)) {
        const std::int64_t id = std::get<std::int64_t>(result);
        // Without a refresh callback the chosen id is turned into the row's search code by the
        // controller; without a controller the code stays empty. With a callback, that one
        // receives the id, its commands are obeyed and the rest is shown as the error.
        if (!control->refresh) {
            GenRequest r;
            r.args = arguments.getArgs;
            r.objectId = id;
            r.context = page;
            std::string code;
            if (state->context.controller)
                code = co_await state->context.controller->genGetSearchCode(control->childTableName, r);
            if (!self) co_return;
            control->value = GenValue(code);
        } else {
            const std::optional<std::string> answer = co_await control->refresh(id);
            if (!self) co_return;
            const std::string rest =
                PageOperations::parseValidateText(answer.value_or(""), state->context.onCommand, control, arguments.objectId);
            self->setErrorText(rest);
        }
        // Both ways leave their outcome in the control's value, and here it becomes the shown
        // text.
        self->takeValueAsText(true);
    }
}

// One press of a step button. The new number is stored and shown first, then checked, and
// onChanged comes last, so the callback finds the value as the check left it.
Task<void> textFieldStep(QPointer<TextFieldRenderer> self, FormLayoutStatePtr state, PageRef page, int delta) {
    if (!self) co_return;
    GenControlPtr control = self->control();
    if (!control || control->isReadOnly) co_return;
    // Counts from the text now shown, so a number typed but not yet checked is the starting point.
    control->value = GenValue(FieldRules::stepNumber(*control, self->text(), delta));
    self->takeValueAsText(true);
    const FieldCheck check = co_await ControlValidation::textField(FieldSupport::checkInputOf(self, state));
    if (!self) co_return;
    self->applyCheck(check, check.synchronise);
    if (!control->onChanged) co_return;
    // Called whatever the check found; an error does not hold the callback back.
    const std::optional<std::string> answer = co_await control->onChanged(FieldSupport::controlsOf(*state), page);
    if (!self || !answer || answer->empty()) co_return;
    PageOperations::parseValidateText(*answer, state->context.onCommand, control, FieldSupport::objectIdOf(*state));
}

void registerTextFieldControl() {
    RendererRegistry::instance().set(GenControlType::textField, [](const RendererInput& input, QWidget* parent) {
        // The cast gives the lambda the return type ControlRenderer pointer, as it names none
        // itself.
        return static_cast<ControlRenderer*>(new TextFieldRenderer(input, parent));
    });
}

}  // namespace neska
