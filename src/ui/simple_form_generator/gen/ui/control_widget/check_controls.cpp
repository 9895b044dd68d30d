/*
 * Draws and runs the two yes-or-no form controls, a check box and a sliding switch, on a shared
 * base that keeps the toggle, the label and the form registration in step with the control's
 * value. A derived constructor builds its own widgets and ends with setUp, which wires the click,
 * registers the field and does the first refresh. A user's click then writes the value and starts
 * an asynchronous check, whose answer returns through showCheck and is drawn by refresh. A shared
 * busy flag lets one such check run at a time, and clicks made meanwhile are undone.
 */
#include "ui/simple_form_generator/gen/ui/control_widget/check_controls.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

#include "screens/simple_form_generator/field_rules.h"
#include "ui/simple_form_generator/gen/ui/control_widget/field_support.h"
#include "ui/simple_form_generator/gen/ui/control_widget/text_controls.h"
#include "ui/simple_form_generator/gen/ui/shared/app_text.h"
#include "ui/simple_form_generator/gen/ui/shared/frames.h"

namespace neska {

namespace {

constexpr ArgbColor kCheckGreen = 0xFF4CAF50;
constexpr ArgbColor kSwitchOffGrey = 0xFFBDBDBD;
constexpr ArgbColor kCheckBorderGrey = 0xFF757575;
// The top byte is alpha: 0x33 is 51 of 255, so the halo is about 20% opaque.
constexpr ArgbColor kCheckFocusHalo = 0x331967D2;

constexpr int kCheckBoxSide = 18;
// The widget is larger than the drawn box: 32 leaves (32 - 18) / 2 = 7 pixels on each side for the
// focus halo and a bigger click area.
constexpr int kCheckBoxRoom = 32;
constexpr int kSwitchWidth = 40;
constexpr int kSwitchHeight = 22;
// Room around the track. The focus halo reaches 3 pixels past the track, so less than 3 here would
// cut it off.
constexpr int kSwitchRoomH = 4;
constexpr int kSwitchRoomV = 4;

// The switch's row inside its frame.
constexpr int kSwitchPadLeft = 10;
constexpr int kSwitchPadRight = 13;
constexpr int kSwitchPadV = 2;

// Label and error text are one string, so they share these two lines.
constexpr int kYesNoMaxLines = 2;

// Goes through fromRgba because QColor's plain QRgb constructor ignores alpha, which would make
// the halo opaque.
QColor checkControlColor(ArgbColor argb) { return QColor::fromRgba(argb); }

// The check's busy state, held by the check's flow until it ends, however it ends.
class YesNoBusy {
public:
    // The flag is shared, not a reference into the control, because the check may outlive the
    // control and still has to clear it.
    explicit YesNoBusy(std::shared_ptr<bool> flag) : flag_(std::move(flag)) { *flag_ = true; }
    // The moved-from guard ends up with a null flag, so its destructor does nothing and only the
    // last holder clears the busy state.
    YesNoBusy(YesNoBusy&& other) noexcept : flag_(std::move(other.flag_)) {}
    YesNoBusy(const YesNoBusy&) = delete;
    YesNoBusy& operator=(const YesNoBusy&) = delete;
    YesNoBusy& operator=(YesNoBusy&&) = delete;
    ~YesNoBusy() {
        if (flag_) *flag_ = false;
    }

private:
    std::shared_ptr<bool> flag_;
};

// The parameters live in the coroutine's frame, so the guard stays alive across the wait and
// clears the flag when the frame is destroyed, also after an exception. The control is held
// weakly, since it may be deleted while the check is pending.
Task<void> yesNoCheckFlow(QPointer<YesNoControl> self, Task<FieldCheck> pending, YesNoBusy busy) {
    (void)busy;
    const FieldCheck check = co_await std::move(pending);
    // A control that left the page drops the answer.
    if (!self) co_return;
    self->showCheck(check);
}

// The control's own style replaces the default as a whole; the two are not merged, so fields it
// leaves unset don't fall back to black or size 16.
TextStyle yesNoStyleOf(const GenControl& c) {
    if (c.textStyle) return *c.textStyle;
    TextStyle style;
    style.color = 0xFF000000;
    style.fontSize = 16;
    return style;
}

// Null or a value of another type reads as false, so an unanswered field looks the same as a "no".
bool yesNoValueOf(const GenControl& c) { return c.value.is<bool>() && c.value.get<bool>(); }

}  // namespace

// ---- GreenCheckBox

GreenCheckBox::GreenCheckBox(QWidget* parent) : QCheckBox(parent) {
    setObjectName("checkBoxToggle");
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize GreenCheckBox::sizeHint() const { return {kCheckBoxRoom, kCheckBoxRoom}; }

// The whole widget takes the click; QCheckBox by itself would go by the style's indicator and
// label areas, which don't match what is painted here.
bool GreenCheckBox::hitButton(const QPoint& pos) const { return rect().contains(pos); }

void GreenCheckBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) p.setOpacity(0.45);
    const QRectF box(QPointF((width() - kCheckBoxSide) / 2.0, (height() - kCheckBoxSide) / 2.0),
                     QSizeF(kCheckBoxSide, kCheckBoxSide));
    if (hasFocus()) {
        p.setPen(Qt::NoPen);
        p.setBrush(checkControlColor(kCheckFocusHalo));
        p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
    QPainterPath square;
    // Inset by 1 so that the 2-pixel border, centred on the path, fills the 18-pixel box exactly
    // without spilling over.
    square.addRoundedRect(box.adjusted(1, 1, -1, -1), 2, 2);
    if (isChecked()) {
        p.fillPath(square, checkControlColor(kCheckGreen));
        QPen tick(Qt::white, 2.2);
        tick.setCapStyle(Qt::RoundCap);
        tick.setJoinStyle(Qt::RoundJoin);
        p.setPen(tick);
        p.setBrush(Qt::NoBrush);
        const double x = box.left();
        const double y = box.top();
        const QPointF points[] = {{x + 4.5, y + 9.5}, {x + 7.5, y + 12.5}, {x + 13.5, y + 5.5}};
        p.drawPolyline(points, 3);
    } else {
        p.setPen(QPen(checkControlColor(kCheckBorderGrey), 2));
        p.setBrush(Qt::white);
        p.drawPath(square);
    }
}

// ---- SlideSwitch

SlideSwitch::SlideSwitch(QWidget* parent) : QAbstractButton(parent) {
    setObjectName("switchToggle");
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize SlideSwitch::sizeHint() const { return {kSwitchWidth + 2 * kSwitchRoomH, kSwitchHeight + 2 * kSwitchRoomV}; }

bool SlideSwitch::hitButton(const QPoint& pos) const { return rect().contains(pos); }

ArgbColor SlideSwitch::trackColor() const { return isChecked() ? kCheckGreen : kSwitchOffGrey; }

void SlideSwitch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) p.setOpacity(0.45);
    const QRectF track(QPointF((width() - kSwitchWidth) / 2.0, (height() - kSwitchHeight) / 2.0),
                       QSizeF(kSwitchWidth, kSwitchHeight));
    const double radius = kSwitchHeight / 2.0;
    if (hasFocus()) {
        p.setPen(Qt::NoPen);
        p.setBrush(checkControlColor(kCheckFocusHalo));
        p.drawRoundedRect(track.adjusted(-3, -3, 3, 3), radius + 3, radius + 3);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(checkControlColor(trackColor()));
    p.drawRoundedRect(track, radius, radius);
    const double knob = kSwitchHeight - 4;
    // The knob keeps 2 pixels from the track's edge at either end. At the hinted width of 48 the
    // track runs from 4 to 44 and the knob is 18 wide, so it starts at 6 when off and at 44 - 2 -
    // 18 = 24 when on.
    const double left = isChecked() ? track.right() - 2 - knob : track.left() + 2;
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(left, track.top() + 2, knob, knob));
}

// ---- YesNoControl

YesNoControl::YesNoControl(const RendererInput& input, QWidget* parent)
    : ControlRenderer(input.slot.control, input.state, parent) {}

// Call it once, at the end of the derived constructor: registerField and refresh use the members
// set here, and a second call would connect the click twice.
void YesNoControl::setUp(QAbstractButton* toggle, AppText* text) {
    toggle_ = toggle;
    text_ = text;
    setFocusProxy(toggle_);
    // clicked comes from the user only (pointer or Space), never from setChecked.
    connect(toggle_, &QAbstractButton::clicked, this, [this](bool checked) { userToggled(checked); });
    registerField();
    refresh();
}

// Registers the field under its name, replacing an earlier registration. Without a form or a name
// the control stays unregistered.
void YesNoControl::registerField() {
    registration_.reset();
    // Stored before the early return, so updateFrom compares with the latest flag even when
    // nothing was registered.
    registeredRequired_ = control_->isNotEmpty;
    std::shared_ptr<GenFormFields> form = FieldSupport::formOf(*state_);
    if (!form || fieldName_.empty()) return;
    // The callbacks may be called after the control is gone, hence the weak pointer. They read
    // control_ when called, so they see the current value, not the one at registration.
    QPointer<YesNoControl> self(this);
    GenFormField field;
    // The required rule of a yes-or-no value fails only when there is none: false passes.
    if (control_->isNotEmpty)
        field.validate = [self]() -> std::optional<std::string> {
            return FieldRules::requiredValue(self && self->control_ && !self->control_->value.isNull());
        };
    field.focus = [self] {
        if (self && self->toggle_) self->toggle_->setFocus(Qt::OtherFocusReason);
    };
    registration_ = form->registerField(fieldName_, std::move(field));
}

void YesNoControl::updateFrom(const GenControl& c) {
    // The required rule is either installed or absent at registration, so a changed flag needs a
    // new registration; a changed value doesn't.
    if (c.isNotEmpty != registeredRequired_) registerField();
    refresh();
}

void YesNoControl::syncToggle() {
    // Copying the value to the button is no user action, so toggled is kept from any listener.
    const QSignalBlocker quiet(toggle_);
    toggle_->setChecked(yesNoValueOf(*control_));
}

void YesNoControl::refresh() {
    syncToggle();
    toggle_->setEnabled(!control_->isReadOnly);
    text_->restyle(TextType::primary, AppText::Options{.textAlign = qtAlignmentOf(control_->textAlign),
                                                        .style = yesNoStyleOf(*control_),
                                                        .maxLines = kYesNoMaxLines});
    text_->setAppText(control_->label + " " + errorText_);
    // Comes after the style and the text, because both decide how the label wraps.
    keepWrappedHeight(text_);
}

// The button has already flipped when this runs. With the value true and a check running, a click
// shows "off" until syncToggle puts "on" back; the value itself is untouched.
void YesNoControl::userToggled(bool checked) {
    // A change while the previous change's check runs is ignored.
    if (*busy_ || control_->isReadOnly) {
        syncToggle();
        return;
    }
    // Its own check runs its callbacks (a list header's change notice would run them twice).
    control_->value = checked;
    // Taken now, while the control surely exists, since a failure may be reported after it is
    // deleted.
    const PageRef page = pageOfWidget(this, state_->context);
    YesNoBusy busy(busy_);
    spawn(yesNoCheckFlow(QPointer<YesNoControl>(this), check(FieldSupport::checkInputOf(this, state_)), std::move(busy)),
          reportFlowFailure(page, "The check of a yes-or-no field failed"));
}

void YesNoControl::showCheck(const FieldCheck& check) {
    hasError_ = check.hasError;
    // The text is emptied when the check passes, so an old error doesn't stay behind the label.
    errorText_ = check.hasError ? check.errorText : std::string();
    refresh();
}

// ---- CheckBoxControl

CheckBoxControl::CheckBoxControl(const RendererInput& input, QWidget* parent) : YesNoControl(input, parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    auto* toggle = new GreenCheckBox(this);
    auto* text = new AppText(TextType::primary, "", this);
    text->setObjectName("checkBoxText");
    row->addWidget(toggle, 0, Qt::AlignVCenter);
    row->addWidget(text, 1);
    setUp(toggle, text);
}

Task<FieldCheck> CheckBoxControl::check(FieldCheckInput input) { return ControlValidation::checkBox(std::move(input)); }

// ---- SwitchBoxControl

SwitchBoxControl::SwitchBoxControl(const RendererInput& input, QWidget* parent)
    : YesNoControl(input, parent), stick_(input.slot.stick) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* content = new QWidget();
    content->setObjectName("switchRow");
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(kSwitchPadLeft, kSwitchPadV, kSwitchPadRight, kSwitchPadV);
    row->setSpacing(4);
    auto* text = new AppText(TextType::primary, "", content);
    text->setObjectName("switchText");
    auto* toggle = new SlideSwitch(content);
    row->addWidget(text, 1);
    row->addWidget(toggle, 0, Qt::AlignVCenter);
    // Made before setUp, whose first refresh already uses the decorator.
    decorator_ = new BorderDecorator(content, BorderDecorator::Options{.stick = stick_}, this);
    outer->addWidget(decorator_);
    // Focus lands on the inner toggle, not on this widget, so the toggle's events have to be
    // watched.
    toggle->installEventFilter(this);
    setUp(toggle, text);
}

Task<FieldCheck> SwitchBoxControl::check(FieldCheckInput input) { return ControlValidation::switchBox(std::move(input)); }

// Adds to the shared refresh what only the switch has: its hidden state and a frame that shows the
// error.
void SwitchBoxControl::refresh() {
    YesNoControl::refresh();
    FieldSupport::applyHidden(this, !control_->isVisible);
    // The options are handed over as a whole, so stick_ is repeated each time or it would fall
    // back to its default.
    decorator_->setOptions(BorderDecorator::Options{.hasError = hasError_, .stick = stick_});
}

bool SwitchBoxControl::eventFilter(QObject* watched, QEvent* event) {
    if (watched == toggle_ && event->type() == QEvent::FocusIn) FieldSupport::passFocusWhenHidden(this, toggle_);
    return YesNoControl::eventFilter(watched, event);
}

// The factories capture nothing; each call builds a new control from the input and parent it is
// given.
void registerCheckControls() {
    RendererRegistry& registry = RendererRegistry::instance();
    registry.set(GenControlType::checkBox, [](const RendererInput& input, QWidget* parent) -> ControlRenderer* {
        return new CheckBoxControl(input, parent);
    });
    registry.set(GenControlType::switchBox, [](const RendererInput& input, QWidget* parent) -> ControlRenderer* {
        return new SwitchBoxControl(input, parent);
    });
}

}  // namespace neska
