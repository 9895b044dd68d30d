/*
 * Draws a date control as a framed field and keeps the record, the date field and the error look
 * in step. A pick writes the record's value and starts setError; the check runs as a coroutine and
 * comes back through showCheck, which stores the outcome and calls redraw. Error, focus, title and
 * colours reach the frame, the caption and the face through redraw. A changed record goes the
 * other way, through updateFrom into the field. The callbacks hold a QPointer, because the form or
 * a running check can still call after the renderer is gone.
 */
#include "ui/simple_form_generator/gen/ui/control_widget/date_time_picker.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "base/services/translation_service.h"
#include "screens/simple_form_generator/app_text_style.h"
#include "screens/simple_form_generator/date_field.h"
#include "screens/simple_form_generator/field_rules.h"
#include "ui/simple_form_generator/gen/ui/control_widget/field_support.h"
#include "ui/simple_form_generator/gen/ui/shared/app_text.h"
#include "ui/simple_form_generator/gen/ui/shared/date_time_field.h"
#include "ui/simple_form_generator/gen/ui/shared/frames.h"
#include "ui/simple_form_generator/gen/ui/shared/widget_page.h"

namespace neska {

namespace {

// The error under the field starts this far right of the label column.
constexpr int kDateTimePickerErrorIndent = 15;

// The inner corners of a control in its frame: the frame's, 2 pixels smaller.
BorderRadius dateTimePickerInnerRadius(const BorderRadius& r) {
    // A radius of 8 becomes 6, while one of 1 stops at 0 instead of turning negative.
    const auto less = [](double v) { return std::max(0.0, v - 2); };
    return {less(r.topLeft), less(r.topRight), less(r.bottomLeft), less(r.bottomRight)};
}

}  // namespace

// The field's background inside the frame, with the label column at its left when there is one.
class DateTimePickerFace : public QWidget {
public:
    explicit DateTimePickerFace(QWidget* parent) : QWidget(parent) { setObjectName("dateTimePickerFace"); }

    void setLook(ArgbColor background, BorderRadius radius, int fieldLeft) {
        background_ = background;
        radius_ = radius;
        fieldLeft_ = fieldLeft;
        update();
    }
    ArgbColor background() const { return background_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Only the part right of the label column is filled: with fieldLeft_ 120 on a face 400
        // wide the fill runs from 120 to 400.
        const QRectF area = QRectF(rect()).adjusted(fieldLeft_, 0, 0, 0);
        BorderRadius r = radius_;
        // Beside a label column the field's left corners are square.
        if (fieldLeft_ > 0) r.topLeft = r.bottomLeft = 0;
        p.fillPath(roundedPath({toLookRect(area), r}), QColor::fromRgba(background_));
    }

private:
    ArgbColor background_ = 0xFFFFFFFF;
    BorderRadius radius_;
    int fieldLeft_ = 0;
};

// The error check's run: drawn when it ends, unless the renderer went meanwhile.
struct DateTimePickerChecks {
    // Both parameters are taken by value, so they live in the coroutine's own frame while the
    // check is awaited. The struct is a friend of DateTimePicker because showCheck is private.
    static Task<void> run(QPointer<DateTimePicker> self, FieldCheckInput input) {
        const FieldCheck check = co_await ControlValidation::dateTimePicker(std::move(input));
        if (!self) co_return;
        self->showCheck(check);
    }
};

namespace {

// Used at construction and again at every update. The callbacks are left out, so the caller has to
// set onChanged and onFocusChanged before handing the options to the field.
FormBuilderDateTimePickerCustom::Options dateTimePickerFieldOptions(const GenControl& c) {
    FormBuilderDateTimePickerCustom::Options o;
    o.name = c.fieldName;
    o.enabled = !c.isReadOnly;
    o.inputType = DateField::inputTypeOf(c);
    // The pattern is derived from the input type, which therefore has to be set first.
    o.format = DateField::patternOf(o.inputType);
    o.initialValue = DateField::valueOf(c.value);
    o.iosStyle = c.iosStyle;
    o.cancelText = TS::l("4^Cancel");
    o.confirmText = TS::l("2724^Done");
    o.style = c.textStyle;
    // A date that is not required can be emptied again.
    o.clearable = !c.isNotEmpty;
    return o;
}

}  // namespace

DateTimePicker::DateTimePicker(const RendererInput& input, QWidget* parent)
    : ControlRenderer(input.slot.control, input.state, parent), stick_(input.slot.stick) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    face_ = new DateTimePickerFace(nullptr);
    auto* row = new QHBoxLayout(face_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* fieldColumn = new QVBoxLayout();
    fieldColumn->setContentsMargins(0, 0, 0, 0);
    fieldColumn->setSpacing(0);
    row->addLayout(fieldColumn, 1);

    QPointer<DateTimePicker> self(this);
    FormBuilderDateTimePickerCustom::Options options = dateTimePickerFieldOptions(*control_);
    options.onChanged = [self](std::optional<DateTime> value) {
        if (self) self->onPicked(std::move(value));
    };
    options.onFocusChanged = [self](bool focused) {
        if (self) self->onFocusChanged(focused);
    };
    field_ = new FormBuilderDateTimePickerCustom(std::move(options), face_);
    fieldColumn->addWidget(field_);
    errorLine_ = new AppText(TextType::primary, "",
                             AppText::Options{.style = TextStyle{.color = DefaultTemplateTheme::errorRed, .fontSize = 12},
                                              .isCompact = true},
                             face_);
    errorLine_->setObjectName("dateTimePickerError");
    errorLine_->setContentsMargins(kDateTimePickerErrorIndent, 0, 8, 4);
    errorLine_->hide();
    fieldColumn->addWidget(errorLine_);

    frame_ = new BorderDecorator(face_, BorderDecorator::Options{.stick = stick_}, this);
    column->addWidget(frame_);
    setFocusProxy(field_);

    // Without a form or a field name nothing is registered, and the form then has no validate,
    // save or focus callback for this control.
    if (std::shared_ptr<GenFormFields> form = FieldSupport::formOf(*state_); form && !fieldName_.empty()) {
        GenFormField entry;
        // Looks at the date field itself, not at the record. An optional date passes whatever the
        // field holds.
        entry.validate = [self]() -> std::optional<std::string> {
            if (!self || !self->control_->isNotEmpty) return std::nullopt;
            return FieldRules::requiredValue(self->field_->value().has_value());
        };
        // There is no value to store here, since onPicked has already written it to the record;
        // the save pass only runs the check again.
        entry.onSaved = [self] {
            if (self) self->setError();
        };
        entry.focus = [self] {
            if (self) self->field_->setFocus(Qt::OtherFocusReason);
        };
        // Held in a member, so the registration handle lives as long as the renderer.
        registration_ = form->registerField(fieldName_, std::move(entry));
    }
    // Has to come before redraw, which looks at captionBox_ to decide between the frame's title
    // and the error line.
    rebuildCaptionBox();
    FieldSupport::applyHidden(this, !control_->isVisible);
    redraw();
}

DateTimePicker::~DateTimePicker() = default;

QWidget* DateTimePicker::focusTarget() const { return field_; }

std::string DateTimePicker::getLabel() const { return FieldRules::labelText(control_->label, hasError_, errorText_); }

ArgbColor DateTimePicker::getBackgroundColor() const {
    return FieldSupport::backgroundOf(*control_, hasFocus_);
}

void DateTimePicker::updateFrom(const GenControl& c) {
    FormBuilderDateTimePickerCustom::Options options = dateTimePickerFieldOptions(c);
    // The new options come without callbacks, so the ones the field has now are carried over;
    // otherwise picks and focus changes would no longer reach this renderer.
    options.onChanged = field_->options().onChanged;
    options.onFocusChanged = field_->options().onFocusChanged;
    field_->setOptions(std::move(options));
    // An unchanged date leaves the field alone. Both sides are optionals, so empty against empty
    // counts as equal.
    if (const std::optional<DateTime> value = DateField::valueOf(c.value); value != field_->value())
        field_->setValue(value);
    rebuildCaptionBox();
    FieldSupport::applyHidden(this, !c.isVisible);
    redraw();
}

void DateTimePicker::rebuildCaptionBox() {
    const double width = control_->labelWidth;
    // The box is kept while width and label are the same. With a width of 0 there is no box, so
    // the code below runs on each call and just sets the margins.
    if (captionBox_ && width == captionWidth_ && control_->label == captionLabel_) return;
    // Deleting a widget also takes it out of its layout, so the new box can go in at index 0, left
    // of the field column.
    delete captionBox_;
    captionBox_ = nullptr;
    captionWidth_ = width;
    captionLabel_ = control_->label;
    if (width != 0) {
        captionBox_ = new CaptionBoxWidget(
            LabelWidth{control_->label, width, hasFocus_, dateTimePickerInnerRadius(stick_.borderRadius)}, face_);
        static_cast<QHBoxLayout*>(face_->layout())->insertWidget(0, captionBox_);
    }
    // Under the frame's title the text sits lower; beside a label column it is centred.
    if (captionBox_)
        field_->setTextMargins(10, 9, 10, 9);
    else
        field_->setTextMargins(10, 14, 10, 2);
}

// With a label column the caption shows the label and the error goes to the line under the field.
// Without one the frame's title carries both through getLabel, and the error line stays hidden.
void DateTimePicker::redraw() {
    const bool column = captionBox_ != nullptr;
    // A tap on the frame around the box opens the pickers as a tap on the box does.
    frame_->setOptions(BorderDecorator::Options{.hasError = hasError_,
                                                .label = column ? std::string() : getLabel(),
                                                .stick = stick_,
                                                .onTap =
                                                    [self = QPointer<DateTimePicker>(this)] {
                                                        if (!self || !self->field_->isEnabled()) return;
                                                        self->field_->setFocus(Qt::MouseFocusReason);
                                                        self->field_->showPicker();
                                                    },
                                                .hasFocus = hasFocus_});
    if (captionBox_) captionBox_->setHasFocus(hasFocus_);
    const bool showError = column && hasError_ && !errorText_.empty();
    errorLine_->setAppText(showError ? errorText_ : std::string());
    errorLine_->setVisible(showError);
    face_->setLook(getBackgroundColor(), dateTimePickerInnerRadius(stick_.borderRadius),
                   captionBox_ ? captionBox_->width() : 0);
}

void DateTimePicker::setError() {
    FieldCheckInput input = FieldSupport::checkInputOf(this, state_);
    // Copied out first, because input is moved away in the call below and the order in which its
    // arguments are evaluated is not fixed.
    const PageRef page = input.page;
    spawn(DateTimePickerChecks::run(QPointer<DateTimePicker>(this), std::move(input)),
          reportWidgetFailure(page, "The check of the date field failed"));
}

void DateTimePicker::showCheck(const FieldCheck& check) {
    hasError_ = check.hasError;
    // The text is emptied when there is no error, so an old message cannot come back with a later
    // redraw.
    errorText_ = check.hasError ? check.errorText : std::string();
    redraw();
}

void DateTimePicker::onPicked(std::optional<DateTime> value) {
    // Its own check runs its callbacks and their commands (a list header's change notice would run
    // them a second time).
    control_->value = value ? GenValue(*value) : GenValue();
    setError();
}

void DateTimePicker::onFocusChanged(bool focused) {
    // A hidden field hands incoming focus on and stops here, without a redraw or a check.
    if (focused && FieldSupport::passFocusWhenHidden(this, field_)) return;
    // A repeated notice of the same state ends here, so one real change of focus starts one check.
    if (hasFocus_ == focused) return;
    hasFocus_ = focused;
    redraw();
    setError();
}

void registerDateTimePickerControl() {
    RendererRegistry::instance().set(GenControlType::dateTimePicker,
                                     [](const RendererInput& input, QWidget* parent) -> ControlRenderer* {
                                         return new DateTimePicker(input, parent);
                                     });
}

}  // namespace neska
