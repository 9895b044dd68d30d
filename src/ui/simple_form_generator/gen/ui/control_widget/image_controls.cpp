/*
 * Draws the picture and icon controls of a form and runs what a click or key on them starts. Both
 * work as flag-guarded coroutines: a starter raises a busy flag and spawns a static run, which
 * awaits plug-in hooks, the control's own validate callback and message boxes. For pictures the
 * run may then await a picker, whose path is stored in the control's value and drawn at once. A
 * widget can be destroyed during any of these waits, so the runs hold it through a QPointer and
 * test it after each wait before touching it again. The picker sits in one replaceable slot that
 * all picture controls share.
 */
#include "ui/simple_form_generator/gen/ui/control_widget/image_controls.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "base/services/session_service.h"
#include "base/services/translation_service.h"
#include "logic/plugin/plugin_register.h"
#include "screens/simple_form_generator/plugin_validation.h"
#include "screens/simple_form_generator/page_operations.h"
#include "screens/simple_form_generator/shared_look.h"
#include "screens/simple_form_generator/until_signal.h"
#include "ui/simple_form_generator/gen/ui/control_widget/field_support.h"
#include "ui/simple_form_generator/gen/ui/shared/buttons.h"
#include "ui/simple_form_generator/gen/ui/shared/icon_font.h"
#include "ui/simple_form_generator/gen/ui/shared/widget_page.h"

namespace neska {

namespace {

constexpr int kImageControlSize = 160;
constexpr int kIconControlSize = 24;
constexpr ArgbColor kIconFocusRing = 0xFF1967D2;

// The static lives inside the function, so it exists from the first call on, whatever the order in
// which other statics are built. It starts null.
std::shared_ptr<ImagePicker>& imagePickerSlot() {
    static std::shared_ptr<ImagePicker> picker;
    return picker;
}

// Hands a hook's or validate's answer, with the form's command handler and record id, to the
// parser. The callers show the text that comes back as a message, and show nothing when it is
// empty.
std::string imageControlsRead(const std::string& answer, const FormLayoutState& state, const GenControlPtr& control) {
    return PageOperations::parseValidateText(answer, state.context.onCommand, control, FieldSupport::objectIdOf(state));
}

// With before true this runs the plug-in check that precedes the action, with false the one that
// follows it. Ask imageControlsHasHook with the same flag first, as the callers here do.
Task<std::string> imageControlsHook(FormLayoutStatePtr state, GenControlPtr control, bool before) {
    return PluginValidation::call(FieldSupport::tableNameOf(*state), control->fieldName,
                                     FieldSupport::controlsOf(*state), FieldSupport::objectIdOf(*state), before);
}

bool imageControlsHasHook(const FormLayoutState& state, const GenControl& control, bool before) {
    return PluginRegister::isRegisteredValidate(FieldSupport::tableNameOf(state), control.fieldName, before);
}

}  // namespace

Task<std::optional<std::string>> QtImagePicker::pickImage(QPointer<QWidget> over) {
    // The QPointer is null when the window went before the run got here; that counts as a
    // cancelled choice.
    if (!over) co_return std::nullopt;
    // As a child of the window the dialog is destroyed with it, which is why the destroyed signal
    // below must also end the wait.
    auto* dialog = new QFileDialog(over);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilter("Images (*.png *.jpg *.jpeg *.bmp *.gif *.webp)");
    // The answer lives in this coroutine's frame and is the context object of the connections
    // below. When the run ends, Qt drops them, so a late destroyed signal cannot reach a dead
    // object.
    ImagePickerAnswer answer;
    QObject::connect(dialog, &QFileDialog::fileSelected, &answer,
                     [&answer](const QString& file) { answer.path = file.toStdString(); });
    // Sent for a choice and for a cancel alike. After a cancel no file was selected, so path is
    // still empty and the run answers none.
    QObject::connect(dialog, &QDialog::finished, &answer, &ImagePickerAnswer::given);
    // A dialog destroyed still open (its window went) answers nothing.
    QObject::connect(dialog, &QObject::destroyed, &answer, &ImagePickerAnswer::given);
    // open() returns at once instead of blocking in a nested event loop. The connections are made
    // before it so that no answer can be missed.
    dialog->open();
    co_await untilSignal(&answer, &ImagePickerAnswer::given);
    co_return answer.path;
}

// Storing null only empties the slot; the next imagePicker() call fills it with a new file dialog
// picker. A choice already under way keeps the picker it took.
void setImagePicker(std::shared_ptr<ImagePicker> picker) { imagePickerSlot() = std::move(picker); }

std::shared_ptr<ImagePicker> imagePicker() {
    if (!imagePickerSlot()) imagePickerSlot() = std::make_shared<QtImagePicker>();
    return imagePickerSlot();
}

std::optional<std::string> folderPictureOf(const GenValue& name) {
    // The avatar's rule for the folder's pictures is the one rule: it reads the control's value.
    GenControl probe(GenControlType::circleAvatar);
    probe.value = name;
    return circleAvatarLook(probe, SessionService::dbName()).picture;
}

// The picture, or the empty picture: a grey box with an image sign. Space and Enter choose.
class ImageControlView : public QWidget {
public:
    explicit ImageControlView(QWidget* parent) : QWidget(parent) {
        setObjectName("imageControlView");
        setFixedSize(kImageControlSize, kImageControlSize);
        setCursor(Qt::PointingHandCursor);
    }
    // Set by ImageControl for the image kind alone. While it is empty, clicks and keys choose
    // nothing.
    std::function<void()> onPick;

    void setFile(const std::optional<std::string>& file) {
        // Cleared first, so that no file, or a file that fails to load, gives the empty picture
        // rather than the previous one.
        picture_ = QPixmap();
        if (file) picture_.load(QString::fromStdString(*file));
        update();
    }
    bool hasPicture() const { return !picture_.isNull(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        if (!picture_.isNull()) {
            // Fits the picture into the square without distortion and centres it: a 320 by 200
            // picture becomes 160 by 100 and is drawn at x 0, y (160 - 100) / 2 = 30.
            const QPixmap scaled = picture_.scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
            p.drawPixmap((width() - scaled.width()) / 2, (height() - scaled.height()) / 2, scaled);
        } else {
            p.fillRect(rect(), QColor(0xF0, 0xF0, 0xF0));
            p.setPen(QColor(0xB0, 0xB0, 0xB0));
            p.setFont(iconFont(64));
            // The text is the sign's name in the icon font, not a word for the user, so it must
            // not be translated.
            p.drawText(rect(), Qt::AlignCenter, QStringLiteral("image"));
        }
        if (hasFocus()) {
            p.setPen(QPen(QColor(0xFF1967D2), 2));
            // The pen is 2 pixels wide and straddles the line; drawn 1 pixel in, the frame stays
            // inside the widget instead of being clipped.
            p.drawRect(rect().adjusted(1, 1, -1, -1));
        }
    }
    void keyPressEvent(QKeyEvent* event) override {
        const int key = event->key();
        if ((key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) && onPick) {
            // A held key repeats this call; ImageControl::pickImage ignores the repeats while a
            // choice runs.
            onPick();
            return;
        }
        // Other keys, and every key when onPick is empty, go to the base class, which lets them
        // travel on to the parent.
        QWidget::keyPressEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        // Qt sends the release to the widget that was pressed, even when the mouse has left it.
        // The rect test lets the user call off a click by dragging away.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onPick) onPick();
    }

private:
    QPixmap picture_;
};

// ---- The image control

ImageControl::ImageControl(const RendererInput& input, QWidget* parent)
    : ControlRenderer(input.slot.control, input.state, parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    view_ = new ImageControlView(this);
    // Only the image kind can be chosen, so only it takes the focus; an assetImage is a plain
    // picture with an arrow cursor and no onPick.
    view_->setFocusPolicy(control_->controlType == GenControlType::image ? Qt::StrongFocus : Qt::NoFocus);
    if (control_->controlType == GenControlType::image) {
        view_->onPick = [self = QPointer<ImageControl>(this)] {
            if (self) self->pickImage();
        };
    } else {
        view_->setCursor(Qt::ArrowCursor);
    }
    column->addWidget(view_, 0, Qt::AlignLeft);
    redraw();
}

ImageControl::~ImageControl() = default;

// Must agree with the focus policy set in the constructor: a widget without focus policy is not
// offered as a target.
QWidget* ImageControl::focusTarget() const {
    return control_->controlType == GenControlType::image ? view_ : nullptr;
}
QWidget* ImageControl::view() const { return view_; }
bool ImageControl::showsPicture() const { return view_->hasPicture(); }

// The order decides: an assetImage has its fixed resource, ":/images/png/label_guidelines.png";
// then a file chosen here wins over the data; only then is the path from the data looked up for
// the current database.
std::optional<std::string> ImageControl::drawnFile() const {
    if (control_->controlType == GenControlType::assetImage) return std::string(":/") + kAssetImagePath;
    if (chosenPath_) return chosenPath_;
    return imageControlPicture(shownPath_, SessionService::dbName());
}

// Reads control_ rather than the argument. chosenPath_ is not cleared, so a picture chosen on this
// screen stays drawn through updates.
void ImageControl::updateFrom(const GenControl&) { redraw(); }

void ImageControl::redraw() {
    // Reads initialValue, not value: a choice changes value only and is drawn through chosenPath_.
    // An initial value that is not a string counts as an empty path.
    shownPath_ = control_->initialValue.is<std::string>() ? control_->initialValue.get<std::string>() : std::string();
    view_->setFile(drawnFile());
}

void ImageControl::pickImage() {
    // The flag is raised before the run is spawned, so a second click cannot open a second picker.
    if (picking_) return;
    picking_ = true;
    // The page and the report are taken while the control surely exists; the callback below can
    // then report even after the control has gone.
    const PageRef page = pageOfWidget(this, state_->context);
    const FlowError report = reportWidgetFailure(page, "The choice of the picture failed");
    spawn(_pickImage(QPointer<ImageControl>(this)), [self = QPointer<ImageControl>(this), report](const std::string& text) {
        if (self) self->picking_ = false;
        report(text);
    });
}

// Static, with a QPointer, because the control may be destroyed at any co_await. There are three
// ways through: a before hook, then validate if there is one, then the picker; no before hook but
// a validate, which runs alone without the picker; or neither, straight to the picker.
Task<void> ImageControl::_pickImage(QPointer<ImageControl> self) {
    if (!self) co_return;
    // The run ends with the flag down, however it ends.
    struct Done {
        QPointer<ImageControl> self;
        ~Done() {
            if (self) self->picking_ = false;
        }
    } done{self};
    // Raised here too, for callers that start this coroutine directly and not through pickImage().
    self->picking_ = true;
    // Copies in the coroutine's frame, so that the steps after a wait need not read them through
    // self.
    const GenControlPtr control = self->control_;
    const FormLayoutStatePtr state = self->state_;
    const PageRef page = pageOfWidget(self, state->context);
    if (imageControlsHasHook(*state, *control, true)) {
        // The hook's answer is not used.
        (void)co_await imageControlsHook(state, control, true);
        if (!self) co_return;
        if (control->validate) {
            // The copy keeps the callback alive while its task is suspended, even if the control
            // is given another one meanwhile.
            const GenValidate callback = control->validate;
            const std::string answer = co_await callback(FieldSupport::controlsOf(*state), page);
            if (!self) co_return;
            const std::string rest = imageControlsRead(answer, *state, control);
            if (!rest.empty()) {
                // The message is awaited but does not end the run: the picker opens once it has
                // been answered.
                co_await FieldSupport::showMessage(page, rest, TS::l("377^OK"));
                if (!self) co_return;
            }
        }
    } else if (control->validate) {
        co_await validate(self);
        co_return;
    }
    // Held for the whole wait, so that setImagePicker() can replace the slot without destroying
    // the picker in use.
    const std::shared_ptr<ImagePicker> picker = imagePicker();
    const std::optional<std::string> path = co_await picker->pickImage(QPointer<QWidget>(self.data()));
    // A cancelled choice leaves the value and the drawn picture as they were.
    if (!self || !path) co_return;
    // The value is what the form reads; chosenPath_ is what drawnFile() prefers. Both must be set
    // before redraw(), or the old picture would be drawn again.
    control->value = *path;
    self->chosenPath_ = *path;
    self->redraw();
}

// Without a validate callback the after hook alone supplies the message; with one, the hook still
// runs but its text is dropped. With neither, nothing happens.
Task<void> ImageControl::validate(QPointer<ImageControl> self) {
    if (!self) co_return;
    const GenControlPtr control = self->control_;
    const FormLayoutStatePtr state = self->state_;
    const PageRef page = pageOfWidget(self, state->context);
    std::string text;
    if (!control->validate) {
        if (!imageControlsHasHook(*state, *control, false)) co_return;
        text = imageControlsRead(co_await imageControlsHook(state, control, false), *state, control);
        if (!self) co_return;
    } else {
        const GenValidate callback = control->validate;
        const std::string answer = co_await callback(FieldSupport::controlsOf(*state), page);
        if (!self) co_return;
        text = imageControlsRead(answer, *state, control);
        // Its commands are obeyed; the message stays that of validate.
        if (imageControlsHasHook(*state, *control, false)) {
            (void)imageControlsRead(co_await imageControlsHook(state, control, false), *state, control);
            if (!self) co_return;
        }
    }
    if (!self || text.empty()) co_return;
    co_await FieldSupport::showMessage(page, text, TS::l("377^OK"));
}

// ---- The icon control

IconControl::IconControl(const RendererInput& input, QWidget* parent)
    : ControlRenderer(input.slot.control, input.state, parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(this);
    label->setObjectName("iconControlGlyph");
    label->setFont(iconFont(kIconControlSize));
    // Lets clicks on the glyph pass through to the IconControl, whose mouse handler starts the
    // check.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    glyph_ = label;
    row->addWidget(label);
    redraw();
}

// Decides focus, cursor and keys together, so that an icon which does nothing is neither a Tab
// stop nor shown as clickable.
bool IconControl::hasAction() const {
    return static_cast<bool>(control_->validate) || imageControlsHasHook(*state_, *control_, true) ||
           imageControlsHasHook(*state_, *control_, false);
}

// The control is its own focus target; the cast is needed because this const method must return a
// non-const widget.
QWidget* IconControl::focusTarget() const { return hasAction() ? const_cast<IconControl*>(this) : nullptr; }

// An icon in value wins over the one in initialValue. When neither holds an icon the name is empty
// and the label is blank.
std::string IconControl::iconName() const {
    if (control_->value.is<GenIcon>()) return control_->value.get<GenIcon>().name;
    if (control_->initialValue.is<GenIcon>()) return control_->initialValue.get<GenIcon>().name;
    return {};
}

Qt::Alignment IconControl::alignment() const {
    switch (control_->textAlign) {
        case GenTextAlign::start:
        case GenTextAlign::left: return Qt::AlignLeft | Qt::AlignVCenter;
        case GenTextAlign::end:
        case GenTextAlign::right: return Qt::AlignRight | Qt::AlignVCenter;
        default: return Qt::AlignCenter;
    }
}

void IconControl::updateFrom(const GenControl&) { redraw(); }

void IconControl::redraw() {
    // The cast holds because the constructor stores a QLabel in glyph_, and nothing else assigns
    // it.
    auto* label = static_cast<QLabel*>(glyph_);
    label->setText(QString::fromStdString(iconName()));
    label->setAlignment(alignment());
    std::optional<ArgbColor> color;
    if (control_->value.is<GenIcon>()) color = control_->value.get<GenIcon>().color;
    QPalette pal = label->palette();
    // fromRgba keeps the alpha byte, so 0x801967D2 would draw half transparent; QColor's plain
    // constructor from a number would make it opaque.
    pal.setColor(QPalette::WindowText, QColor::fromRgba(color.value_or(0xFF1967D2)));
    label->setPalette(pal);
    // Worked out again at each redraw, since an update may bring or remove the validate callback.
    const bool acts = hasAction();
    setCursor(acts ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setFocusPolicy(acts ? Qt::StrongFocus : Qt::NoFocus);
}

void IconControl::mouseReleaseEvent(QMouseEvent* event) {
    // No test of hasAction() is needed: for an icon without validate or hooks the spawned run
    // returns without a message.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) click();
}

void IconControl::keyPressEvent(QKeyEvent* event) {
    // The keypad modifier is masked out so that the keypad's Enter counts; with Ctrl, Alt or Shift
    // held the key goes to the base class.
    if (hasAction() && isPressKey(event->key()) && !(event->modifiers() & ~Qt::KeypadModifier)) {
        event->accept();
        // Repeats of a held key are accepted but start nothing. Otherwise a check that ends
        // quickly would run again and again.
        if (!event->isAutoRepeat()) click();
        return;
    }
    ControlRenderer::keyPressEvent(event);
}

void IconControl::paintEvent(QPaintEvent*) {
    // Reached by the keyboard, the icon shows that it has the focus.
    if (!hasFocus()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor::fromRgba(kIconFocusRing), 2));
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4, 4);
}

// Raises the flag before spawning, so that a double click starts one check. The run's own guard
// and the callback both lower it.
void IconControl::click() {
    if (running_) return;
    running_ = true;
    const PageRef page = pageOfWidget(this, state_->context);
    const FlowError report = reportWidgetFailure(page, "The icon's check failed");
    spawn(validate(QPointer<IconControl>(this)), [self = QPointer<IconControl>(this), report](const std::string& text) {
        if (self) self->running_ = false;
        report(text);
    });
}

// The branches differ in which hooks run: with a before hook, validate follows and the after hook
// is not called; without one, validate is followed by the after hook, or the after hook runs
// alone.
Task<void> IconControl::validate(QPointer<IconControl> self) {
    if (!self) co_return;
    // One check at a time: the flag goes down however the check ends.
    struct Done {
        QPointer<IconControl> self;
        ~Done() {
            if (self) self->running_ = false;
        }
    } done{self};
    self->running_ = true;
    const GenControlPtr control = self->control_;
    const FormLayoutStatePtr state = self->state_;
    const PageRef page = pageOfWidget(self, state->context);
    std::string text;
    if (imageControlsHasHook(*state, *control, true)) {
        // The before hook's answer is not used.
        (void)co_await imageControlsHook(state, control, true);
        if (!self) co_return;
        // A before hook alone is a complete action; it ends here without a message.
        if (!control->validate) co_return;
        const GenValidate callback = control->validate;
        const std::string answer = co_await callback(FieldSupport::controlsOf(*state), page);
        if (!self) co_return;
        text = imageControlsRead(answer, *state, control);
    } else if (!control->validate) {
        if (!imageControlsHasHook(*state, *control, false)) co_return;
        text = imageControlsRead(co_await imageControlsHook(state, control, false), *state, control);
        if (!self) co_return;
    } else {
        const GenValidate callback = control->validate;
        const std::string answer = co_await callback(FieldSupport::controlsOf(*state), page);
        if (!self) co_return;
        text = imageControlsRead(answer, *state, control);
        // The after hook's text replaces that of validate.
        if (imageControlsHasHook(*state, *control, false)) {
            // Replaces even with an empty text: if validate gave "Check the date" and the hook
            // gives nothing, no message appears.
            text = imageControlsRead(co_await imageControlsHook(state, control, false), *state, control);
            if (!self) co_return;
        }
    }
    if (!self || text.empty()) co_return;
    co_await FieldSupport::showMessage(page, text, "OK");
}

void registerImageControls() {
    // One factory serves both picture kinds; ImageControl tells them apart by the control's type.
    // The new widget is handed its parent, which owns it by Qt's rules.
    const RendererFactory picture = [](const RendererInput& input, QWidget* parent) -> ControlRenderer* {
        return new ImageControl(input, parent);
    };
    RendererRegistry::instance().set(GenControlType::image, picture);
    RendererRegistry::instance().set(GenControlType::assetImage, picture);
    RendererRegistry::instance().set(GenControlType::icon,
                                     [](const RendererInput& input, QWidget* parent) -> ControlRenderer* {
                                         return new IconControl(input, parent);
                                     });
}

}  // namespace neska
