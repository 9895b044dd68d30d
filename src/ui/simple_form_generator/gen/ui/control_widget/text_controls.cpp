/*
 * Draws the form controls that take no typed entry: a text or tag, a separator, a gap and a
 * button, each as a ControlRenderer built from a RendererInput. Each constructor lays out its
 * widgets and then fills them through the same code that updateFrom uses, so a first build and a
 * later record end in the same state. Taps and clicks run as coroutines that own what they need,
 * because the renderer may be gone before an awaited answer arrives. A text shares a busy flag
 * with its running flow, which keeps a second tap from starting before the first has ended.
 */
#include "ui/simple_form_generator/gen/ui/control_widget/text_controls.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "screens/simple_form_generator/page_operations.h"
#include "ui/simple_form_generator/gen/ui/control_widget/field_support.h"
#include "ui/simple_form_generator/gen/ui/shared/app_text.h"
#include "ui/simple_form_generator/gen/ui/shared/buttons.h"
#include "ui/simple_form_generator/gen/ui/shared/frames.h"
#include "ui/simple_form_generator/gen/ui/shared/overlay_button.h"

namespace neska {

// Maps each case to a horizontal flag plus vertical centring; left, and a value outside the enum,
// fall through to the last return. In Qt AlignLeading and AlignTrailing have the same values as
// AlignLeft and AlignRight, so start gives the same flags as left, and end the same as right.
Qt::Alignment qtAlignmentOf(GenTextAlign align) {
    switch (align) {
        case GenTextAlign::right: return Qt::AlignRight | Qt::AlignVCenter;
        case GenTextAlign::center: return Qt::AlignHCenter | Qt::AlignVCenter;
        case GenTextAlign::justify: return Qt::AlignJustify | Qt::AlignVCenter;
        case GenTextAlign::start: return Qt::AlignLeading | Qt::AlignVCenter;
        case GenTextAlign::end: return Qt::AlignTrailing | Qt::AlignVCenter;
        case GenTextAlign::left: break;
    }
    return Qt::AlignLeft | Qt::AlignVCenter;
}

namespace {

// An event filter that is also a child of the label it watches, so Qt deletes it with the label
// and nobody else has to own it.
class WrappedHeightKeeper : public QObject {
public:
    explicit WrappedHeightKeeper(QLabel* text) : QObject(text) { text->installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        // The filter is installed on the label alone, which is what makes the static cast valid.
        // The event is passed on afterwards, so the label still handles its own resize.
        if (event->type() == QEvent::Resize) fit(static_cast<QLabel*>(watched));
        return QObject::eventFilter(watched, event);
    }

    // Measured by the font: QLabel::heightForWidth never answers below the minimum set here.
    static void fit(QLabel* text) {
        // Zero is the answer for a text that does not wrap, is empty or has no width yet; it takes
        // back a minimum set for an earlier text.
        int needed = 0;
        const QMargins m = text->contentsMargins();
        const int room = text->width() - m.left() - m.right();
        if (text->wordWrap() && room > 0 && !text->text().isEmpty()) {
            const QRect lines = QFontMetrics(text->font()).boundingRect(QRect(0, 0, room, QWIDGETSIZE_MAX),
                                                                        Qt::TextWordWrap | text->alignment(), text->text());
            needed = std::clamp(lines.height() + m.top() + m.bottom(), 0, text->maximumHeight());
        }
        // Setting the minimum makes the layout run again, and the resize that follows comes back
        // here. Setting it only on a change lets that circle end.
        if (text->minimumHeight() != needed) text->setMinimumHeight(needed);
    }
};

}  // namespace

void keepWrappedHeight(QLabel* text) {
    if (!text) return;
    if (!text->findChild<WrappedHeightKeeper*>(QString(), Qt::FindDirectChildrenOnly)) new WrappedHeightKeeper(text);
    // Fits at once, because the filter answers resizes only. Whoever changes the text or font at
    // the same width must call this function again.
    WrappedHeightKeeper::fit(text);
}

namespace {

// A text's line limit when it has none.
constexpr int kTextNoLineLimit = 100000;
// Room around a text inside a frame.
constexpr int kTextFrameTop = 13;
constexpr int kTextFrameBottom = 4;
// Room below a tag's text (1.5 pixels, rounded up), and beside it, off the pill's rounded ends.
constexpr int kTagTextBottom = 2;
constexpr int kTagTextSide = 6;
constexpr double kTagRadius = 100;
// Read by QColor::fromRgba, so the top byte is the alpha: 0x26 is 38 of 255, about 15 percent
// cover.
constexpr ArgbColor kTextFocusShade = 0x261967D2;

constexpr ArgbColor kSeparatorGrey = 0xFFDEE1E6;
constexpr int kSeparatorRuleHeight = 2;
constexpr int kSeparatorChipStart = 16;
constexpr double kSeparatorChipRadius = 11;
constexpr int kSeparatorChipPadH = 8;
constexpr int kSeparatorChipPadV = 3;

constexpr int kHorizontalSpaceDefault = 8;

// A control without a style of its own: black 16-point text.
TextStyle textControlStyleOf(const GenControl& c) {
    // The control's own style is taken whole and not merged with the defaults below: a style that
    // sets only a colour does not get the 16 from here.
    if (c.textStyle) return *c.textStyle;
    TextStyle style;
    style.color = 0xFF000000;
    style.fontSize = 16;
    return style;
}

// A state without a plan counts as not compact.
bool textControlCompact(const FormLayoutState& state) { return state.plan && state.plan->options.inCard; }

// Ends the busy state of a tap when the tap's flow ends, however it ends.
class TextTapBusy {
public:
    // The flag goes up as soon as the object is made, which is before the flow has run its first
    // line.
    explicit TextTapBusy(std::shared_ptr<bool> flag) : flag_(std::move(flag)) { *flag_ = true; }
    // Moving leaves the source with a null pointer, so its destructor does not lower the flag.
    // Without that, handing the object into the coroutine would end the busy state at the start of
    // the flow.
    TextTapBusy(TextTapBusy&& other) noexcept : flag_(std::move(other.flag_)) {}
    TextTapBusy(const TextTapBusy&) = delete;
    TextTapBusy& operator=(const TextTapBusy&) = delete;
    TextTapBusy& operator=(TextTapBusy&&) = delete;
    ~TextTapBusy() {
        // The flag is shared with the control, so it can still be written when the control was
        // destroyed during the flow.
        if (flag_) *flag_ = false;
    }

private:
    std::shared_ptr<bool> flag_;
};

// Runs one tap. The arguments are taken by value and so live in the coroutine until it ends, among
// them busy, whose destructor then lowers the flag. The control must have a validate callback; tap
// checks that before it starts the flow.
Task<void> textControlTapFlow(QPointer<TextControl> self, PageRef page, GenControlPtr control, GenControls controls,
                              GenCommandHandler onCommand, std::int64_t objectId, TextTapBusy busy) {
    (void)busy;
    const std::string answer = co_await control->validate(controls, page);
    // The commands are obeyed whatever became of the text; its message only while it is shown.
    const std::string rest = PageOperations::parseValidateText(answer, onCommand, control, objectId);
    // The control may have been destroyed during the await, which the QPointer shows as null. An
    // empty rest means that the commands used up the whole answer.
    if (rest.empty() || !self) co_return;
    // Awaited, not just started: busy lives on until this call has finished, and taps are ignored
    // that long.
    co_await FieldSupport::showMessage(page, rest, "OK");
}

Task<void> buttonControlClick(PageRef page, FormLayoutStatePtr state, GenControlPtr button) {
    // Holds its own share of the plan, so the plan's arguments stay valid across the await even if
    // the state is given another plan meanwhile.
    const std::shared_ptr<const LayoutPlan> plan = state->plan;
    if (!plan) co_return;
    const FormLayoutContext context = state->context;
    co_await PageOperations::onClickButton(page, context.translation, context.controller, plan->callbackControls(),
                                           button, plan->options.arguments, context.onCommand, context.formKey,
                                           plan->options.previewShown, plan->options.arguments.objectId);
}

// Gives a click handler a task to return when its control is gone.
Task<void> buttonControlNothing() { co_return; }

// A button without a field name is known by its label.
std::string buttonControlId(const GenControl& c) { return c.fieldName.empty() ? c.label : c.fieldName; }

ButtonValue buttonControlValue(const GenControl& c) {
    // A value of another type, or none, gives a default ButtonValue instead of a failed get.
    return c.value.is<ButtonValue>() ? c.value.get<ButtonValue>() : ButtonValue{};
}

}  // namespace

// ---- TagPill

TagPill::TagPill(QWidget* parent) : QWidget(parent) {
    setObjectName("tagPill");
    auto* box = new QHBoxLayout(this);
    box->setContentsMargins(kTagTextSide, 0, kTagTextSide, kTagTextBottom);
    box->setSpacing(0);
    text_ = new AppText(TextType::primary, "", this);
    text_->setObjectName("tagText");
    box->addWidget(text_);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
}

void TagPill::setFill(std::optional<ArgbColor> fill) {
    fill_ = fill;
    update();
}

void TagPill::paintEvent(QPaintEvent*) {
    if (!fill_) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    // The radius is capped at half of each side: a pill 60 wide and 24 high gets min(100, 12, 30)
    // = 12, which makes its ends half circles.
    const double radius = std::min({kTagRadius, r.height() / 2, r.width() / 2});
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    p.fillPath(path, QColor::fromRgba(*fill_));
}

// ---- TextControl

TextControl::TextControl(const RendererInput& input, QWidget* parent)
    : ControlRenderer(input.slot.control, input.state, parent), stick_(input.slot.stick) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    QWidget* content = this;
    if (stick_.inStick) {
        // Made only inside a stick, where the frame needs a widget of its own to surround;
        // otherwise the text sits directly in this control.
        content = new QWidget();
        content->setObjectName("textFrameContent");
        decorator_ = new BorderDecorator(content, BorderDecorator::Options{.stick = stick_}, this);
        outer->addWidget(decorator_);
    }
    box_ = new QVBoxLayout();
    box_->setSpacing(0);
    box_->setContentsMargins(0, stick_.inStick ? kTextFrameTop : 0, 0, stick_.inStick ? kTextFrameBottom : 0);
    if (stick_.inStick) {
        // box_ is installed on the content here and nested in the outer layout in the other case.
        // build relies on either being done, as it asks box_ for its parent widget.
        content->setLayout(box_);
    } else {
        outer->addLayout(box_);
    }
    build(*control_);
}

// build and updateFrom call each other. The guard ends that: by the time updateFrom calls back,
// text_ is set and isTag_ matches the record, so the second call returns at once.
void TextControl::build(const GenControl& c) {
    // A text that becomes a tag (or back) takes a new element; anything else is taken in place.
    if (text_ && isTag_ == c.isTag) return;
    while (QLayoutItem* item = box_->takeAt(0)) {
        delete item->widget();
        delete item->layout();
        delete item;
    }
    text_ = nullptr;
    tag_ = nullptr;
    // Must be set before updateFrom is called below, which picks the tag or plain branch by it and
    // whose nested build compares it.
    isTag_ = c.isTag;
    // The widget that box_ lays out: the frame's content inside a stick, else this control.
    QWidget* host = box_->parentWidget();
    if (isTag_) {
        auto* row = new QHBoxLayout();
        row->setContentsMargins(0, 0, 0, 0);
        // The stretch takes the free width and pushes the pill to the end of the row.
        row->addStretch(1);
        tag_ = new TagPill(host);
        text_ = tag_->text();
        row->addWidget(tag_);
        box_->addLayout(row);
    } else {
        text_ = new AppText(TextType::primary, "", host);
        text_->setObjectName("textControlText");
        box_->addWidget(text_);
    }
    updateFrom(c);
}

void TextControl::updateFrom(const GenControl& c) {
    build(c);
    TextStyle style = textControlStyleOf(c);
    if (isTag_) {
        // The control's back colour wins over the background of its style. The style's background
        // is then cleared, so that the pill alone carries the colour and the text does not get it
        // a second time.
        std::optional<ArgbColor> fill = c.backColor ? c.backColor : style.backgroundColor;
        style.backgroundColor.reset();
        tag_->setFill(fill);
        text_->restyle(TextType::primary, AppText::Options{.textAlign = qtAlignmentOf(c.textAlign), .style = style});
    } else {
        text_->restyle(TextType::primary, AppText::Options{.textAlign = qtAlignmentOf(c.textAlign),
                                                            .style = style,
                                                            .maxLines = kTextNoLineLimit,
                                                            .isCompact = textControlCompact(*state_)});
    }
    text_->setAppText(c.label);
    // Comes after both restyle and setAppText, because the height is measured from the label's
    // current font and text.
    if (!isTag_) keepWrappedHeight(text_);
    const bool tappable = static_cast<bool>(c.validate);
    setCursor(tappable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // Without a callback the text takes no focus by Tab or click, in line with focusTarget, which
    // returns null then.
    setFocusPolicy(tappable ? Qt::StrongFocus : Qt::NoFocus);
    // The frame passes its taps on to the text.
    if (decorator_)
        decorator_->setOptions(BorderDecorator::Options{
            .stick = stick_, .onTap = tappable ? std::function<void()>([this] { tap(); }) : std::function<void()>()});
}

bool TextControl::isTappable() const { return control_ && static_cast<bool>(control_->validate); }

void TextControl::tap() {
    // A tap during a running flow is dropped, not queued.
    if (!isTappable() || *busy_) return;
    const PageRef page = pageOfWidget(this, state_->context);
    // The TextTapBusy argument raises the flag while the call is being put together, so a second
    // tap finds it raised however soon it comes.
    spawn(textControlTapFlow(QPointer<TextControl>(this), page, control_, FieldSupport::controlsOf(*state_),
                             state_->context.onCommand, FieldSupport::objectIdOf(*state_), TextTapBusy(busy_)),
          reportFlowFailure(page, "A text's validate callback failed"));
}

void TextControl::mousePressEvent(QMouseEvent* event) {
    // Other buttons, and clicks on a text without a callback, go to the base class as if this
    // override did not exist.
    if (event->button() != Qt::LeftButton || !isTappable()) return ControlRenderer::mousePressEvent(event);
    pressed_ = true;
    event->accept();
}

void TextControl::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !isTappable()) return ControlRenderer::mouseReleaseEvent(event);
    // Clears the press whether or not a tap follows, so a release outside the control leaves
    // nothing behind for the next one.
    const bool wasPressed = std::exchange(pressed_, false);
    event->accept();
    // A press dragged off the control and released there is no tap; nor is a release whose press
    // began elsewhere.
    if (wasPressed && rect().contains(event->position().toPoint())) tap();
}

void TextControl::keyPressEvent(QKeyEvent* event) {
    // Any modifier except the keypad's own mark sends the key to the base class, so a combination
    // such as Ctrl with a press key is not taken as a tap.
    if (isTappable() && isPressKey(event->key()) && !(event->modifiers() & ~Qt::KeypadModifier)) {
        event->accept();
        // Repeats of a held key are accepted but ignored: holding it down taps once.
        if (!event->isAutoRepeat()) tap();
        return;
    }
    ControlRenderer::keyPressEvent(event);
}

void TextControl::paintEvent(QPaintEvent*) {
    // A tappable text reached by the keyboard shows that it has the focus.
    if (!hasFocus() || !isTappable()) return;
    // Qt paints a parent before its children, so the shade lies behind the text.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shade;
    shade.addRoundedRect(QRectF(rect()), 4, 4);
    p.fillPath(shade, QColor::fromRgba(kTextFocusShade));
}

// ---- SeparatorRule

SeparatorRule::SeparatorRule(QWidget* parent) : QWidget(parent) {
    setObjectName("separatorRule");
    TextStyle style;
    style.color = 0xFF000000;
    style.fontSize = 16;
    caption_ = new AppText(TextType::primary, "", AppText::Options{.style = style, .maxLines = 1, .isCompact = true},
                           this);
    caption_->setObjectName("separatorCaption");
    caption_->hide();
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// The caption's visibility and text are set before place, which reads both. updateGeometry then
// tells the layout that the height may have changed between a bare rule and a captioned one.
void SeparatorRule::setLabel(const std::string& label) {
    label_ = label;
    caption_->setVisible(!label.empty());
    caption_->setAppText(label);
    place();
    updateGeometry();
    update();
}

QSize SeparatorRule::sizeHint() const {
    // isHidden tells whether the caption itself was hidden. isVisible would not do, since it is
    // also false while the window has not been shown yet.
    if (caption_->isHidden()) return {0, kSeparatorRuleHeight};
    // A caption 20 pixels high gives 20 + 2 * 3 = 26. The width is 0 because the Expanding policy
    // takes what the row offers.
    return {0, caption_->sizeHint().height() + 2 * kSeparatorChipPadV};
}

QSize SeparatorRule::minimumSizeHint() const { return sizeHint(); }

void SeparatorRule::resizeEvent(QResizeEvent*) { place(); }

// Computes the chip and caption positions from the current size; it runs on a new label and on
// each resize. With a width of 200, side margins of 2 and text 50 wide, the paddings are 6, the
// caption is 55 wide and the chip runs from x = 16 with a width of 67.
void SeparatorRule::place() {
    if (caption_->isHidden()) {
        chip_ = QRect();
        return;
    }
    // The caption's own side room counts in the chip's inner space.
    const QMargins own = caption_->contentsMargins();
    // The caption's margin is taken off the padding: 8 - 2 = 6. A margin wider than 8 leaves a
    // padding of 0, never a negative one.
    const int padLeft = std::max(0, kSeparatorChipPadH - own.left());
    const int padRight = std::max(0, kSeparatorChipPadH - own.right());
    const QString full = QString::fromStdString(withNonBreakingTrailingSpaces(label_));
    const int natural = QFontMetrics(caption_->font()).horizontalAdvance(full) + own.left() + own.right() + 1;
    const int room = std::max(0, width() - kSeparatorChipStart);
    // A caption too long for the rule is narrowed, not moved: at a width of 40 there is room for
    // 24, which leaves 12 for the text after paddings of 6 each.
    const int textWidth = std::min(natural, std::max(0, room - padLeft - padRight));
    const int textHeight = caption_->sizeHint().height();
    const int chipHeight = textHeight + 2 * kSeparatorChipPadV;
    const int top = (height() - chipHeight) / 2;
    chip_ = QRect(kSeparatorChipStart, top, textWidth + padLeft + padRight, chipHeight);
    caption_->setGeometry(chip_.left() + padLeft, top + kSeparatorChipPadV, textWidth, textHeight);
}

void SeparatorRule::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor grey = QColor::fromRgba(kSeparatorGrey);
    p.fillRect(QRect(0, (height() - kSeparatorRuleHeight) / 2, width(), kSeparatorRuleHeight), grey);
    // place leaves a null rectangle when there is no caption, and then the rule is all that is
    // drawn.
    if (chip_.isNull()) return;
    QPainterPath chip;
    const double radius = std::min(kSeparatorChipRadius, chip_.height() / 2.0);
    // Half a pixel inward on each side keeps the one-pixel outline within chip_, where the
    // widget's edge does not clip it.
    chip.addRoundedRect(QRectF(chip_).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    p.setPen(QPen(grey, 1));
    p.setBrush(grey);
    p.drawPath(chip);
}

// ---- SeparatorControl

SeparatorControl::SeparatorControl(const RendererInput& input, QWidget* parent)
    : ControlRenderer(input.slot.control, input.state, parent) {
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    rule_ = new SeparatorRule(this);
    box->addWidget(rule_);
    updateFrom(*control_);
}

void SeparatorControl::updateFrom(const GenControl& c) { rule_->setLabel(c.label); }

// ---- HorizontalSpaceControl

HorizontalSpaceControl::HorizontalSpaceControl(const RendererInput& input, QWidget* parent)
    : ControlRenderer(input.slot.control, input.state, parent) {
    updateFrom(*control_);
}

int HorizontalSpaceControl::widthOf(const GenControl& c) {
    const GenValue& v = c.initialValue;
    double width = kHorizontalSpaceDefault;
    if (v.is<std::int64_t>()) width = static_cast<double>(v.get<std::int64_t>());
    else if (v.is<double>()) width = v.get<double>();
    // NaN, infinity and negative numbers give a gap of 0, not the default of 8, which stands only
    // for a value that is no number.
    if (!std::isfinite(width) || width < 0) width = 0;
    // Capped before the cast to int, at the largest size Qt gives a widget. lround rounds halves
    // away from zero: 12.5 becomes 13.
    return static_cast<int>(std::lround(std::min(width, 16777215.0)));
}

void HorizontalSpaceControl::updateFrom(const GenControl& c) { setFixedSize(widthOf(c), 1); }

// ---- ButtonControl

ButtonControl::ButtonControl(const RendererInput& input, QWidget* parent)
    : ControlRenderer(input.slot.control, input.state, parent),
      focusOrder_(input.slot.focusOrder),
      autofocus_(input.slot.autofocus) {
    box_ = new QHBoxLayout(this);
    box_->setContentsMargins(0, 0, 0, 0);
    box_->setSpacing(0);
    build(*control_);
}

QWidget* ButtonControl::focusTarget() const {
    if (button_) return button_;
    return overlay_;
}

// Leaves one of button_ and overlay_ set and the other null: the kind not wanted is deleted first,
// and Qt takes a deleted widget out of its layout by itself.
void ButtonControl::build(const GenControl& c) {
    FieldSupport::applyHidden(this, !c.isVisible);
    if (c.expand) {
        if (button_) {
            delete button_;
            button_ = nullptr;
        }
        buildOverlay(c);
        return;
    }
    if (overlay_) {
        delete overlay_;
        overlay_ = nullptr;
    }
    Button::Options o{.type = ButtonType::other,
                      .name = buttonControlId(c),
                      .label = c.label,
                      .onPressed = [self = QPointer<ButtonControl>(this)](PageRef page) -> Task<void> {
                          // The lambda is no coroutine; it returns a task from a function that
                          // takes its arguments by value. So the task does not depend on the
                          // lambda's captures once the call has returned.
                          if (!self || !self->control_) return buttonControlNothing();
                          return buttonControlClick(std::move(page), self->state_, self->control_);
                      },
                      .enabled = !c.isReadOnly,
                      .isVisible = c.isVisible,
                      .isSmall = c.isSmall,
                      .value = buttonControlValue(c),
                      .order = focusOrder_,
                      .showLoadingForValidate = c.showLoadingForValidate,
                      .buttonStyles = c.buttonStyle,
                      .icon = c.icon,
                      .textAlign = qtAlignmentOf(c.textAlign),
                      .autofocus = false,
                      .page = state_->context.page,
                      // The page operation's click takes the page's one-action guard itself.
                      .actionTakesTheGuard = true};
    if (button_) {
        // An existing button is updated in place, with autofocus false, so a new record does not
        // pull the focus to it.
        button_->setOptions(std::move(o));
        return;
    }
    // Autofocus is passed on only when a Button is created.
    o.autofocus = autofocus_;
    button_ = new Button(std::move(o), this);
    box_->addWidget(button_);
    setFocusProxy(button_);
}

void ButtonControl::buildOverlay(const GenControl& c) {
    // The open fan stays as it is; a closed button takes the newer record whole.
    if (overlay_ && overlay_->isExpanded()) return;
    // Read before the old button is deleted below; the focus is given to its replacement at the
    // end.
    const bool hadFocus = overlay_ && overlay_->hasFocus();
    OverlayButton::Options o{.name = buttonControlId(c),
                             .label = c.label,
                             .isVisible = c.isVisible,
                             .isSmall = c.isSmall,
                             .value = buttonControlValue(c),
                             .buttonStyles = c.buttonStyle,
                             .icon = c.icon,
                             .textAlign = qtAlignmentOf(c.textAlign),
                             .expandIcons = c.expandIcons,
                             .control = control_,
                             .controls = FieldSupport::controlsOf(*state_),
                             .onCommand = state_->context.onCommand,
                             .autofocus = !overlay_ && autofocus_,
                             .page = state_->context.page};
    // Deleted only after the options are complete, as they test overlay_ to grant autofocus to the
    // first overlay alone. Deleting a null pointer on the first build does nothing.
    delete overlay_;
    overlay_ = new OverlayButton(std::move(o), this);
    overlay_->setProperty("order", focusOrder_);
    box_->addWidget(overlay_, 0, Qt::AlignLeft | Qt::AlignTop);
    setFocusProxy(overlay_);
    if (hadFocus) overlay_->setFocus(Qt::OtherFocusReason);
}

void ButtonControl::updateFrom(const GenControl& c) { build(c); }

void registerTextControls() {
    RendererRegistry& registry = RendererRegistry::instance();
    registry.set(GenControlType::text, [](const RendererInput& input, QWidget* parent) -> ControlRenderer* {
        return new TextControl(input, parent);
    });
    registry.set(GenControlType::separator, [](const RendererInput& input, QWidget* parent) -> ControlRenderer* {
        return new SeparatorControl(input, parent);
    });
    registry.set(GenControlType::horizontalSpace, [](const RendererInput& input, QWidget* parent) -> ControlRenderer* {
        return new HorizontalSpaceControl(input, parent);
    });
    registry.set(GenControlType::button, [](const RendererInput& input, QWidget* parent) -> ControlRenderer* {
        return new ButtonControl(input, parent);
    });
}

}  // namespace neska
