/*
 * Runs the media controls of a form: periodic callbacks, a painted progress bar, barcode input, a
 * PDF view and a list of files on the cloud share. The progress bar and the PDF view refresh from
 * their GenControl in updateFrom. The timer and the scanner start coroutines that call plugin
 * hooks or the validate callback and pass the commands in the answer to the form's handler. These
 * coroutines hold the control by QPointer and test it after a wait, because the form may delete it
 * meanwhile. The scanner dialog has to answer exactly once, as the scan waits for that signal.
 */
#include "ui/simple_form_generator/gen/ui/control_widget/media_controls.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QtPdf/QPdfDocument>
#include <QtPdf/QPdfPageRenderer>
#include <QtPdfWidgets/QPdfView>
#include <algorithm>
#include <cmath>
#include <utility>

// Must stand before the ZXing headers: with it Result::text() returns UTF-8 in a std::string,
// which decode passes on unchanged.
#define ZX_USE_UTF8 1
#include <ZXing/DecodeHints.h>
#include <ZXing/ImageView.h>
#include <ZXing/ReadBarcode.h>

#include "base/services/timer_host.h"
#include "base/services/translation_service.h"
#include "logic/plugin/plugin_register.h"
#include "screens/simple_form_generator/plugin_validation.h"
#include "base/services/session_service.h"
#include "logic/file_sync/azure_sync.h"
#include "screens/simple_form_generator/media_rules.h"
#include "screens/simple_form_generator/page_operations.h"
#include "screens/simple_form_generator/until_signal.h"
#include "ui/simple_form_generator/gen/ui/control_widget/azure_blob_list.h"
#include "ui/simple_form_generator/gen/ui/control_widget/field_support.h"
#include "ui/simple_form_generator/gen/ui/control_widget/text_controls.h"
#include "ui/simple_form_generator/gen/ui/shared/app_text.h"
#include "ui/simple_form_generator/gen/ui/shared/buttons.h"
#include "ui/simple_form_generator/gen/ui/shared/frames.h"

namespace neska {

namespace {

// Space around a progress bar inside a frame.
constexpr int kMediaFramedTop = 16;
constexpr int kMediaFramedBottom = 4;
constexpr double kMediaBarRadius = 15;
constexpr double kMediaFillRadius = 14;
constexpr int kMediaLabelPoints = 12;
constexpr int kMediaLabelLines = 2;
// Used when neither maxWidth nor the page plan gives a positive, finite width.
constexpr int kMediaPdfFallbackWidth = 600;

// A run's busy state, held by the run until it ends, however it ends.
class MediaBusy {
public:
    // The flag is shared between the control and the run, so it stays valid whichever of them goes
    // first.
    explicit MediaBusy(std::shared_ptr<bool> flag) : flag_(std::move(flag)) { *flag_ = true; }
    // Moving leaves the source without a pointer, so destroying the source does not clear the flag
    // while the run still holds it.
    MediaBusy(MediaBusy&& other) noexcept : flag_(std::move(other.flag_)) {}
    MediaBusy(const MediaBusy&) = delete;
    MediaBusy& operator=(const MediaBusy&) = delete;
    MediaBusy& operator=(MediaBusy&&) = delete;
    ~MediaBusy() {
        if (flag_) *flag_ = false;
    }

private:
    std::shared_ptr<bool> flag_;
};

// Hooks are looked up by table and field name; before tells the hook that runs first from the one
// that runs after validation.
bool mediaHasHook(const std::string& table, const GenControl& c, bool before) {
    return PluginRegister::isRegisteredValidate(table, c.fieldName, before);
}

Task<std::string> mediaCallHook(std::string table, GenControlPtr c, GenControls controls, std::int64_t objectId,
                                bool before) {
    return PluginValidation::call(std::move(table), c->fieldName, std::move(controls), objectId, before);
}

// One run of a timer: the before hook alone, else the validate callback (its answer replaced by
// the after hook's), else the after hook alone. Only the commands of the answer count.
Task<void> mediaTimerRun(QPointer<TimerControl> self, GenControlPtr control, FormLayoutStatePtr state, PageRef page,
                         MediaBusy busy) {
    (void)busy;
    // Table, object and controls are read once before the first wait, so the callback and the
    // after hook of one run get the same ones.
    const std::string table = FieldSupport::tableNameOf(*state);
    const std::int64_t objectId = FieldSupport::objectIdOf(*state);
    const GenControls controls = FieldSupport::controlsOf(*state);
    std::string answer;
    if (mediaHasHook(table, *control, true)) {
        answer = co_await mediaCallHook(table, control, controls, objectId, true);
        if (!self) co_return;
    } else if (!control->validate) {
        if (!mediaHasHook(table, *control, false)) co_return;
        answer = co_await mediaCallHook(table, control, controls, objectId, false);
        if (!self) co_return;
    } else {
        answer = co_await control->validate(controls, page);
        // A timer that left the screen obeys nothing more.
        if (!self) co_return;
        if (mediaHasHook(table, *control, false)) {
            answer = co_await mediaCallHook(table, control, controls, objectId, false);
            if (!self) co_return;
        }
    }
    // What remains after the commands is not shown.
    (void)PageOperations::parseValidateText(answer, state->context.onCommand, control, objectId);
}

QColor mediaColor(ArgbColor argb) { return QColor::fromRgba(argb); }

// A style set on the control is used whole, not merged with the default, which is black, bold and
// of size 14.
TextStyle mediaProgressTextStyle(const GenControl& c) {
    if (c.textStyle) return *c.textStyle;
    TextStyle style;
    style.color = 0xFF000000;
    style.fontSize = 14;
    style.fontWeight = 700;
    return style;
}

// A coroutine only because a button's onPressed returns a Task; it waits for nothing. If the
// dialog is already gone, nothing happens.
Task<void> mediaScannerClose(QPointer<BarcodeScannerDialog> dialog, bool accept) {
    if (dialog) {
        if (accept)
            dialog->accept();
        else
            dialog->reject();
    }
    co_return;
}

// The chooser opens without blocking and this coroutine ends at once, so the button's action is
// over while the chooser is still on screen. The chosen file arrives later through fileSelected.
Task<void> mediaScannerPickPicture(QPointer<BarcodeScannerDialog> dialog) {
    if (!dialog) co_return;
    auto* chooser = new QFileDialog(dialog, QString::fromStdString(TS::l("3321^Picture of a barcode")), QString(),
                                    "Images (*.png *.jpg *.jpeg *.bmp *.gif)");
    chooser->setAttribute(Qt::WA_DeleteOnClose);
    chooser->setFileMode(QFileDialog::ExistingFile);
    QObject::connect(chooser, &QFileDialog::fileSelected, dialog, [dialog](const QString& file) {
        if (dialog) dialog->readPicture(file.toStdString());
    });
    chooser->open();
    co_return;
}

}  // namespace

// ---- TimerControl

TimerControl::TimerControl(const RendererInput& input, QWidget* parent)
    : ControlRenderer(input.slot.control, input.state, parent),
      periodMs_(MediaRules::timerPeriodMs(input.slot.control->value)) {
    setObjectName("timerControl");
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Nothing of a timer is visible, so it takes no room in the layout.
    setFixedSize(0, 0);
    setTimer();
    // The first run comes once the control is on screen, not while the page is still being laid out.
    QMetaObject::invokeMethod(this, [this] { validate(); }, Qt::QueuedConnection);
}

TimerControl::~TimerControl() {
    // Without an installed host no timer was started, and there is nothing to cancel.
    if (host_ && timerId_ > 0) host_->cancel(timerId_);
}

// The period was taken from the value when the control was made; a later value does not change it
// and only decides in validate whether a run is skipped. Without a host there are no periodic
// runs, though the one queued by the constructor still comes.
void TimerControl::setTimer() {
    host_ = TimerHost::installed();
    if (!host_) return;
    QPointer<TimerControl> self(this);
    timerId_ = host_->startPeriodic(periodMs_, [self] {
        if (self) self->tick();
    });
}

void TimerControl::tick() { validate(); }

// Returns whether a run was started, not what came of it. A tick during a run is dropped, not
// queued: with a period of 1000 ms and a run lasting from 0 to 2500 ms, the ticks at 1000 and 2000
// do nothing and the one at 3000 starts the next run.
bool TimerControl::validate() {
    // The value is read anew each time: 0 pauses without stopping the timer.
    if (MediaRules::timerPaused(control_->value)) return false;
    if (*busy_) return false;
    ++runs_;
    const PageRef page = pageOfWidget(this, state_->context);
    // Sets the flag before the task is spawned and then moves into the coroutine. The flag is
    // cleared when the coroutine's parameter is destroyed, be it after a normal end, an early
    // co_return or an exception.
    MediaBusy busy(busy_);
    spawn(mediaTimerRun(QPointer<TimerControl>(this), control_, state_, page, std::move(busy)),
          reportFlowFailure(page, "The timer's validate callback failed"));
    return true;
}

// ---- ProgressBarWidget

ProgressBarWidget::ProgressBarWidget(QWidget* parent) : QWidget(parent) {
    setObjectName("progressBar");
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(MediaRules::kProgressBarHeight);
}

// Keeps copies of all that paintEvent needs, so painting does not read the control. A control
// without a back colour gets opaque white. The text follows the control's horizontal alignment but
// is always centred vertically.
void ProgressBarWidget::setControl(const GenControl& c) {
    percent_ = MediaRules::progressPercent(c.value);
    text_ = MediaRules::progressText(percent_);
    back_ = c.backColor.value_or(0xFFFFFFFF);
    style_ = mediaProgressTextStyle(c);
    align_ = (qtAlignmentOf(c.textAlign) & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter;
    QWidget::update();
}

// For a widget 200 wide at 25 percent this is 50.
double ProgressBarWidget::fillWidth() const { return width() * percent_ / 100.0; }

QSize ProgressBarWidget::sizeHint() const { return {200, MediaRules::kProgressBarHeight}; }

// Paints from back to front: background, fill, border, text. The border comes after the fill so
// that the fill does not cover it.
void ProgressBarWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Moved in by half a pixel on each side, so that the border, one pixel wide and centred on
    // this line, lies inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath outline;
    outline.addRoundedRect(box, kMediaBarRadius, kMediaBarRadius);
    p.fillPath(outline, mediaColor(back_));
    const double fill = fillWidth();
    if (fill > 0) {
        // Rounded on the left; on the right only once it reaches the bar's end.
        const QRectF part(box.left(), box.top(), std::min(fill, box.width()), box.height());
        QPainterPath shape;
        // A narrow fill gets a smaller horizontal radius: one 10 wide gets 5, since two corners of
        // 14 would not fit.
        const double r = std::min(kMediaFillRadius, part.width() / 2);
        if (MediaRules::progressRoundsRight(percent_)) {
            shape.addRoundedRect(part, r, kMediaFillRadius);
        } else {
            QPainterPath left;
            // Only the left corners are to stay round. This piece is just wide enough for its
            // corners, and the plain rectangle below starts at r and covers the round corners on
            // the right. A fill 100 wide gives r = 14, a left piece 29 wide and a rest that runs
            // from 14 to 100.
            left.addRoundedRect(QRectF(part.left(), part.top(), std::min(part.width(), 2 * r + 1), part.height()), r,
                                kMediaFillRadius);
            QPainterPath rest;
            if (part.width() > r) rest.addRect(QRectF(part.left() + r, part.top(), part.width() - r, part.height()));
            shape = left.united(rest);
        }
        // Cut to the outline, because the corners of the fill have another radius than those of
        // the bar and could stick out.
        p.fillPath(shape.intersected(outline), mediaColor(MediaRules::kProgressFillColor));
    }
    p.setPen(QPen(mediaColor(MediaRules::kProgressBorderColor), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(outline);
    const AppTextLook look = appTextLook(TextType::primary, style_);
    p.setFont(AppText::fontOf(look, font()));
    p.setPen(AppText::colorOf(look.color));
    p.drawText(QRectF(rect()).adjusted(kMediaBarRadius, 0, -kMediaBarRadius, 0), static_cast<int>(align_),
               QString::fromStdString(text_));
}

// ---- ProgressBarControl

ProgressBarControl::ProgressBarControl(const RendererInput& input, QWidget* parent)
    : ControlRenderer(input.slot.control, input.state, parent), stick_(input.slot.stick) {
    setObjectName("progressBarControl");
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // Made without a parent, since it goes either into the frame or straight into the outer layout
    // further down.
    auto* content = new QWidget();
    auto* column = new QVBoxLayout(content);
    column->setSpacing(2);
    if (stick_.inStick)
        column->setContentsMargins(0, kMediaFramedTop, 0, kMediaFramedBottom);
    else
        column->setContentsMargins(0, 0, 0, 0);
    TextStyle labelStyle;
    labelStyle.color = MediaRules::kProgressLabelColor;
    labelStyle.fontSize = kMediaLabelPoints;
    label_ = new AppText(TextType::primary, "",
                         AppText::Options{.textAlign = Qt::AlignCenter,
                                          .style = labelStyle,
                                          .maxLines = kMediaLabelLines,
                                          .isCompact = true},
                         content);
    label_->setObjectName("progressBarLabel");
    bar_ = new ProgressBarWidget(content);
    column->addWidget(label_);
    column->addWidget(bar_);
    if (stick_.inStick)
        outer->addWidget(new BorderDecorator(content, BorderDecorator::Options{.stick = stick_}, this));
    else
        outer->addWidget(content);
    refresh();
}

void ProgressBarControl::updateFrom(const GenControl&) { refresh(); }

// Serves both the constructor and updateFrom, and reads control_ in both cases. An empty label is
// hidden, so it leaves no gap above the bar.
void ProgressBarControl::refresh() {
    const GenControl& c = *control_;
    label_->setAppText(c.label);
    label_->setVisible(!c.label.empty());
    if (!c.label.empty()) keepWrappedHeight(label_);
    bar_->setControl(c);
    // The slot is already maxWidth (else its share of the page) wide, padding included: the bar
    // fills what the padding leaves, never more than maxWidth.
    bar_->setMinimumWidth(0);
    // Without a maxWidth the limit is set back to Qt's largest size, which lifts one left by an
    // earlier update. A maxWidth of 250.6 is rounded to 251.
    bar_->setMaximumWidth(c.maxWidth > 0 ? static_cast<int>(std::lround(c.maxWidth)) : QWIDGETSIZE_MAX);
}

// ---- BarcodeScannerDialog

BarcodeScannerDialog::BarcodeScannerDialog(QWidget* parent) : LookPopup(parent) {
    setObjectName("barcodeScannerDialog");
    // The dialog schedules its own deletion in done, after the answer has gone out, so closing
    // must not delete it as well.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setMinimumWidth(380);
    // Its buttons skip the page's one-action guard: the scan that opened it holds that guard.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 16);
    column->setSpacing(12);
    auto* title = new AppText(TextType::primary, TS::l("3324^Scan or type the code"),
                              AppText::Options{.textAlign = Qt::AlignCenter, .maxLines = 2}, this);
    column->addWidget(title);
    edit_ = new QLineEdit(this);
    edit_->setObjectName("barcodeCode");
    edit_->setMinimumHeight(36);
    column->addWidget(edit_);
    message_ = new AppText(TextType::primary, "", this);
    message_->setObjectName("barcodeMessage");
    message_->hide();
    column->addWidget(message_);
    // The button callbacks hold the dialog weakly, so a press handled after the dialog is gone
    // does nothing.
    QPointer<BarcodeScannerDialog> self(this);
    picture_ = new Button(Button::Options{.type = ButtonType::other,
                                          .name = "btnPicture",
                                          .label = TS::l("3322^Read a picture"),
                                          .onPressed = [self](PageRef) { return mediaScannerPickPicture(self); },
                                          .icon = GenIcon{"image", 0xFF1967D2},
                                          .actionTakesTheGuard = true},
                          this);
    column->addWidget(picture_);
    auto* row = new QHBoxLayout();
    row->setSpacing(12);
    cancel_ = new Button(Button::Options{.type = ButtonType::other,
                                         .name = "btnCancel",
                                         .label = TS::l("4^Cancel"),
                                         .onPressed = [self](PageRef) { return mediaScannerClose(self, false); },
                                         .actionTakesTheGuard = true},
                         this);
    ok_ = new Button(Button::Options{.type = ButtonType::main,
                                     .name = "btnOk",
                                     .label = TS::l("377^OK"),
                                     .onPressed = [self](PageRef) { return mediaScannerClose(self, true); },
                                     .actionTakesTheGuard = true},
                     this);
    cancel_->setObjectName("btnCancel");
    ok_->setObjectName("btnOk");
    picture_->setObjectName("btnPicture");
    row->addWidget(cancel_);
    row->addStretch(1);
    row->addWidget(ok_);
    column->addLayout(row);
    setEnterButton(ok_);
    edit_->setFocus(Qt::OtherFocusReason);
}

BarcodeScannerDialog::~BarcodeScannerDialog() {
    // Still open when its control went: the run waiting on it ends without a result.
    answer(std::nullopt);
}

// Returns the text of a barcode found in the image, or an empty string when the image is null or
// holds none.
std::string BarcodeScannerDialog::decode(const QImage& image) {
    if (image.isNull()) return {};
    // One byte per pixel, as ImageFormat::Lum expects. The view below points into these pixels
    // without copying them, so grey has to live until ReadBarcode returns.
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    ZXing::DecodeHints hints;
    hints.setTryHarder(true);
    hints.setTryRotate(true);
    // The row length is passed because QImage pads its rows to a multiple of four bytes: a picture
    // 101 pixels wide has rows of 104 bytes, and without the length each row would be read three
    // bytes further off.
    const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum,
                                static_cast<int>(grey.bytesPerLine()));
    const ZXing::Result result = ZXing::ReadBarcode(view, hints);
    if (!result.isValid()) return {};
    return result.text();
}

// Puts the code into the box, where it can still be changed before OK. A file that cannot be read
// gives a null image and so the same message as a picture without a barcode; in both cases the box
// keeps its text.
bool BarcodeScannerDialog::readPicture(const std::string& path) {
    QImageReader reader(QString::fromStdString(path));
    // Applies the orientation stored in the file, as cameras often save a turned photo with only a
    // note of how to turn it.
    reader.setAutoTransform(true);
    const std::string code = decode(reader.read());
    if (code.empty()) {
        message_->setAppText(TS::l("3316^No barcode was found in the picture."));
        message_->show();
        return false;
    }
    message_->hide();
    edit_->setText(QString::fromStdString(code));
    return true;
}

// Both accept and reject end here. The popup is closed first, then the answer is sent. Deletion is
// left to the event loop, because this runs inside the dialog's own code.
void BarcodeScannerDialog::done(int result) {
    if (answered_) return;
    LookPopup::done(result);
    // An accepted scanner answers what its box holds ("" when nothing was read).
    if (result == QDialog::Accepted)
        answer(edit_->text().trimmed().toStdString());
    else
        answer(std::nullopt);
    deleteLater();
}

// Lets the first call through and stops later ones: once done has answered, the call in the
// destructor sends nothing.
void BarcodeScannerDialog::answer(std::optional<std::string> code) {
    if (std::exchange(answered_, true)) return;
    emit answered(std::move(code));
}

// ---- BarcodeScannerControl

BarcodeScannerControl::BarcodeScannerControl(const RendererInput& input, QWidget* parent)
    : ControlRenderer(input.slot.control, input.state, parent) {
    setObjectName("barcodeControl");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QPointer<BarcodeScannerControl> self(this);
    const std::string caption = input.slot.control->label.empty() ? TS::l("3323^Scan") : input.slot.control->label;
    button_ = new Button(Button::Options{.type = ButtonType::other,
                                         .name = fieldName_,
                                         .label = caption,
                                         .onPressed = [self](PageRef) { return BarcodeScannerControl::scan(self); },
                                         .order = input.slot.focusOrder,
                                         .icon = GenIcon{"qr_code_scanner", std::nullopt},
                                         .autofocus = input.slot.autofocus,
                                         .page = input.state->context.page},
                         this);
    button_->setObjectName("barcodeButton");
    column->addWidget(button_);
    // Focus given to the control goes to its button, the only part that takes input.
    setFocusProxy(button_);
}

BarcodeScannerControl::~BarcodeScannerControl() = default;

QWidget* BarcodeScannerControl::focusTarget() const { return button_; }

void BarcodeScannerControl::updateFrom(const GenControl&) {}

// Opens the scanner and waits for its answer without blocking the form. Static with a QPointer,
// because the control, and the dialog as its child, may be deleted during the wait.
Task<void> BarcodeScannerControl::scan(QPointer<BarcodeScannerControl> self) {
    if (!self) co_return;
    auto* dialog = new BarcodeScannerDialog(self);
    self->scanner_ = dialog;
    BarcodeScanAnswer answer;
    // The answer object lives in the coroutine and is also the context of this connection, so the
    // connection ends with it. The code is stored before the signal is sent, since the coroutine
    // reads it on waking.
    QObject::connect(dialog, &BarcodeScannerDialog::answered, &answer, [&answer](std::optional<std::string> code) {
        answer.code = std::move(code);
        emit answer.given();
    });
    dialog->open();
    // The dialog also answers from its destructor, so this wait ends even when the dialog is
    // deleted while open.
    co_await untilSignal(&answer, &BarcodeScanAnswer::given);
    // A control that went, nothing read or a scanner closed without a result: nothing changes.
    if (!self || !answer.code || answer.code->empty()) co_return;
    co_await onValueChanged(self, *answer.code);
}

// The first case that fits wins. A before hook runs alone; without a validate callback an after
// hook runs alone; in neither case does this method store the code. Otherwise the code becomes the
// value, and if there is a validate callback it runs next, its answer being replaced by that of
// the after hook where one is registered.
Task<void> BarcodeScannerControl::onValueChanged(QPointer<BarcodeScannerControl> self, std::string code) {
    if (!self) co_return;
    const GenControlPtr control = self->control_;
    const FormLayoutStatePtr state = self->state_;
    const std::string table = FieldSupport::tableNameOf(*state);
    const std::int64_t objectId = FieldSupport::objectIdOf(*state);
    const GenControls controls = FieldSupport::controlsOf(*state);
    const GenCommandHandler onCommand = state->context.onCommand;
    if (mediaHasHook(table, *control, true)) {
        // The hook sees the controls as they were; the code is not taken.
        const std::string answer = co_await mediaCallHook(table, control, controls, objectId, true);
        if (!self) co_return;
        (void)PageOperations::parseValidateText(answer, onCommand, control, objectId);
        co_return;
    }
    if (!control->validate && mediaHasHook(table, *control, false)) {
        const std::string answer = co_await mediaCallHook(table, control, controls, objectId, false);
        if (!self) co_return;
        (void)PageOperations::parseValidateText(answer, onCommand, control, objectId);
        co_return;
    }
    // Stored before the validate callback runs, so that the control already holds the new code
    // then.
    control->value = GenValue(code);
    if (!control->validate) co_return;
    const PageRef page = pageOfWidget(self, state->context);
    std::string answer = co_await control->validate(controls, page);
    if (!self) co_return;
    if (mediaHasHook(table, *control, false)) {
        answer = co_await mediaCallHook(table, control, controls, objectId, false);
        if (!self) co_return;
    }
    (void)PageOperations::parseValidateText(answer, onCommand, control);
}

// ---- PdfControl

namespace {
// Deletes a PDF view. Qt stops the thread of a view's page renderer when the view goes but never
// frees it; a renderer made single-threaded first frees its thread itself.
void deletePdfView(QPdfView* view) {
    if (!view) return;
    for (QPdfPageRenderer* renderer : view->findChildren<QPdfPageRenderer*>())
        renderer->setRenderMode(QPdfPageRenderer::RenderMode::SingleThreaded);
    delete view;
}
}  // namespace

PdfControl::PdfControl(const RendererInput& input, QWidget* parent)
    : ControlRenderer(input.slot.control, input.state, parent) {
    setObjectName("pdfControl");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Must come before refresh, because applyHeight works out the height from it.
    width_ = slotWidth();
    setFixedSize(0, 0);
    refresh();
}

// The control's own maxWidth comes first, then the page width less its padding, then the fallback.
// A page 800 wide with 16 of padding on either side gives 768. The test written as !(w > 0) also
// catches a value that is not a number.
int PdfControl::slotWidth() const {
    double w = control_->maxWidth;
    if (!(w > 0) && state_ && state_->plan) {
        const LayoutOptions& o = state_->plan->options;
        const EdgeInsets pad = AppPadding{.maxWidth = o.maxWidth}.getPadding(o.screen);
        w = o.screen.width - pad.left - pad.right;
    }
    if (!(w > 0) || !std::isfinite(w)) w = kMediaPdfFallbackWidth;
    return static_cast<int>(std::lround(w));
}

// The width is worked out again from the control and the page plan, not from the slot passed in.
// Without a view it is only remembered, and the next document shown uses it.
void PdfControl::takeSlotWidth(const LayoutSlot&) {
    const int width = slotWidth();
    if (width == width_) return;
    width_ = width;
    if (view_) applyHeight();
}

void PdfControl::applyHeight() {
    // Its height is the width's; the width is at most what its slot leaves inside the padding.
    const int h = std::max(static_cast<int>(std::lround(MediaRules::pdfViewHeight(width_))), 0);
    // Equal minimum and maximum heights fix the height, while the width may shrink from width_
    // down to 0. This also replaces the zero size set while the box was empty.
    setMinimumSize(0, h);
    setMaximumSize(width_, h);
}

// The view goes here, before the document it shows: document_ is a child of this widget and is
// deleted by Qt afterwards.
PdfControl::~PdfControl() { deletePdfView(std::exchange(view_, nullptr)); }

void PdfControl::updateFrom(const GenControl&) { refresh(); }

// Brings the view in line with the control's file path: it tears down the old view, then loads the
// new document. The comparison is by path, so a file whose content changed under the same path is
// not loaded again while its view is open.
void PdfControl::refresh() {
    const std::optional<std::string> file = MediaRules::pdfFileOf(control_->pdfFilePath);
    const std::string wanted = file.value_or(std::string());
    if (wanted == shown_ && (view_ || wanted.empty())) return;
    // The view is deleted before its document, because it still refers to it.
    deletePdfView(std::exchange(view_, nullptr));
    delete document_;
    document_ = nullptr;
    shown_.clear();
    // The box takes no room from here on, unless a document loads and applyHeight gives it a size.
    setFixedSize(0, 0);
    if (wanted.empty()) return;
    auto* document = new QPdfDocument(this);
    // A missing or unreadable file leaves the box empty.
    if (document->load(QString::fromStdString(wanted)) != QPdfDocument::Error::None || document->pageCount() < 1) {
        delete document;
        return;
    }
    document_ = document;
    view_ = new QPdfView(this);
    view_->setObjectName("pdfView");
    view_->setDocument(document_);
    view_->setPageMode(QPdfView::PageMode::MultiPage);
    view_->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    layout()->addWidget(view_);
    // Set only after a successful load. After a failed one it stays empty, so the next update with
    // the same path tries the file again.
    shown_ = wanted;
    applyHeight();
}

// The maximum height is the one applyHeight has fixed.
QSize PdfControl::sizeHint() const { return view_ ? QSize(width_, maximumHeight()) : QSize(0, 0); }

// ---- FileSyncControl

FileSyncControl::FileSyncControl(const RendererInput& input, QWidget* parent)
    : ControlRenderer(input.slot.control, input.state, parent) {
    setObjectName("fileSyncControl");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 8);
    // The folder pair of the open folder on the share: its company code ("NESKA_01" without
    // one) and its database name, as the attachments lie there.
    const ApiParam& api = SessionService::apiParam();
    // Cleaning may also leave nothing of the code, so the test for empty comes after it.
    std::string company = api.cloudDbAccess ? AzureSync::cleanDirName(api.cloudDbAccess->companyCode) : std::string();
    if (company.empty()) company = "NESKA_01";
    const std::string db = AzureSync::cleanDirName(SessionService::dbName());
    QPointer<FileSyncControl> self(this);
    FormLayoutStatePtr state = input.state;
    // The list asks for its page through this function. It shares the form state but holds the
    // control weakly, and gives an empty PageRef once the control is gone.
    list_ = new AzureBlobList(
        company, db, [self, state]() -> PageRef { return self ? pageOfWidget(self, state->context) : PageRef{}; }, this);
    column->addWidget(list_);
}

QWidget* FileSyncControl::focusTarget() const { return list_ ? list_->tabChain().front() : nullptr; }

// Ties each control type to a function that makes its widget. The widget is created with the given
// parent, which owns it from then on in the usual Qt way.
void registerMediaControls() {
    RendererRegistry& registry = RendererRegistry::instance();
    registry.set(GenControlType::timer, [](const RendererInput& input, QWidget* parent) -> ControlRenderer* {
        return new TimerControl(input, parent);
    });
    registry.set(GenControlType::progressBar, [](const RendererInput& input, QWidget* parent) -> ControlRenderer* {
        return new ProgressBarControl(input, parent);
    });
    registry.set(GenControlType::barcode, [](const RendererInput& input, QWidget* parent) -> ControlRenderer* {
        return new BarcodeScannerControl(input, parent);
    });
    registry.set(GenControlType::pdf, [](const RendererInput& input, QWidget* parent) -> ControlRenderer* {
        return new PdfControl(input, parent);
    });
    registry.set(GenControlType::fileSync, [](const RendererInput& input, QWidget* parent) -> ControlRenderer* {
        return new FileSyncControl(input, parent);
    });
}

}  // namespace neska
