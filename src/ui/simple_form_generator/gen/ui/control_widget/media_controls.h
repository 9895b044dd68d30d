#pragma once

#include <QImage>
#include <QPointer>
#include <QSize>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "ui/simple_form_generator/gen/layout/control_renderer.h"
#include "ui/simple_form_generator/gen/ui/shared/popups.h"

class QLineEdit;
class QPdfDocument;
class QPdfView;

namespace neska {

class AppText;
class BorderDecorator;
class Button;
class TimerHost;

// The `timer` control: draws nothing and runs the screen's validate callback once when it is made
// and then at every tick of a periodic timer of the installed TimerHost (no host: no ticks). The
// period is fixed when it is made; a value of 0, read at each tick, pauses the calls. A tick
// while the previous run still waits is skipped, so that a slow callback never piles up runs.
class TimerControl : public ControlRenderer {
    Q_OBJECT
public:
    TimerControl(const RendererInput& input, QWidget* parent);
    ~TimerControl() override;

    std::int64_t periodMs() const { return periodMs_; }
    // Whether a run (the callback and the hooks) is under way.
    bool isRunning() const { return *busy_; }
    // The runs started so far (the first one included).
    int runCount() const { return runs_; }
    QSize sizeHint() const override { return {0, 0}; }

    // Starts the periodic timer on the installed host (once, when made).
    void setTimer();
    // One tick of the timer (what the host calls).
    void tick();

private:
    // Starts a run unless paused or busy; false when none started.
    bool validate();

    std::shared_ptr<TimerHost> host_;
    std::int64_t timerId_ = 0;
    std::int64_t periodMs_ = 0;
    int runs_ = 0;
    std::shared_ptr<bool> busy_ = std::make_shared<bool>(false);
};

// The `progressBar` control's bar: a rounded box with its fill and the percentage over it.
class ProgressBarWidget : public QWidget {
    Q_OBJECT
public:
    explicit ProgressBarWidget(QWidget* parent = nullptr);
    void setControl(const GenControl& control);
    double percent() const { return percent_; }
    const std::string& text() const { return text_; }
    // The width the fill takes in the current width.
    double fillWidth() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double percent_ = 0;
    std::string text_;
    ArgbColor back_ = 0xFFFFFFFF;
    TextStyle style_;
    Qt::Alignment align_ = Qt::AlignCenter;
};

// The `progressBar` control: an optional label above the bar; inside a frame, framed without
// label or error. It fills its slot, at most maxWidth wide.
class ProgressBarControl : public ControlRenderer {
    Q_OBJECT
public:
    ProgressBarControl(const RendererInput& input, QWidget* parent);
    ProgressBarWidget* bar() const { return bar_; }
    AppText* label() const { return label_; }

protected:
    void updateFrom(const GenControl& control) override;

private:
    void refresh();

    Stick stick_;
    AppText* label_ = nullptr;
    ProgressBarWidget* bar_ = nullptr;
};

// What the scanner dialog answered, kept by the run that waits on it: the dialog may be gone by
// the time the run resumes (the wait on a signal resumes from the event loop).
class BarcodeScanAnswer : public QObject {
    Q_OBJECT
public:
    // None: closed without a result.
    std::optional<std::string> code;

signals:
    void given();
};

// The barcode scanner: reads one code, typed (or sent by a keyboard-like hand scanner) or from a
// picture file, and answers it; Escape or "Cancel" closes it without a result. It answers exactly
// once: when it closes, or, still open, when it is destroyed (its control went).
class BarcodeScannerDialog : public LookPopup {
    Q_OBJECT
public:
    explicit BarcodeScannerDialog(QWidget* parent);
    ~BarcodeScannerDialog() override;

    QLineEdit* codeEdit() const { return edit_; }
    Button* pictureButton() const { return picture_; }
    Button* okButton() const { return ok_; }
    Button* cancelButton() const { return cancel_; }
    AppText* message() const { return message_; }
    // Reads the code of a picture file into the code box; false (and a message) when none was read.
    bool readPicture(const std::string& path);
    // The text of the barcode in a picture; "" when nothing was read.
    static std::string decode(const QImage& image);

    void done(int result) override;

signals:
    void answered(std::optional<std::string> code);

private:
    void answer(std::optional<std::string> code);

    QLineEdit* edit_ = nullptr;
    Button* picture_ = nullptr;
    Button* ok_ = nullptr;
    Button* cancel_ = nullptr;
    AppText* message_ = nullptr;
    bool answered_ = false;
};

// The `barcode` control: its scan button opens the scanner and hands what it read to
// onValueChanged; nothing read ("" or closed) leaves the control as it was.
class BarcodeScannerControl : public ControlRenderer {
    Q_OBJECT
public:
    BarcodeScannerControl(const RendererInput& input, QWidget* parent);
    ~BarcodeScannerControl() override;

    Button* button() const { return button_; }
    QWidget* focusTarget() const override;
    // The scanner while it is open.
    BarcodeScannerDialog* scanner() const { return scanner_; }
    // Opens the scanner (what the button's press does) and waits for its answer.
    static Task<void> scan(QPointer<BarcodeScannerControl> self);
    // Takes a code read by the scanner: the hooks and the validate callback, their commands obeyed.
    static Task<void> onValueChanged(QPointer<BarcodeScannerControl> self, std::string code);

protected:
    void updateFrom(const GenControl& control) override;

private:
    Button* button_ = nullptr;
    QPointer<BarcodeScannerDialog> scanner_;
};

// The `pdf` control: the PDF view of the file pdfFilePath names, in a box as wide as maxWidth (else
// the page's content width) and as high as an A4 page of that width; an empty box for a path that
// names no PDF file or a file that cannot be read.
class PdfControl : public ControlRenderer {
    Q_OBJECT
public:
    PdfControl(const RendererInput& input, QWidget* parent);
    ~PdfControl() override;
    // Null while the box is empty.
    QPdfView* view() const { return view_; }
    QPdfDocument* document() const { return document_; }
    // The file shown; "" while the box is empty.
    const std::string& shownFile() const { return shown_; }
    int boxWidth() const { return width_; }
    QSize sizeHint() const override;
    void takeSlotWidth(const LayoutSlot& slot) override;

protected:
    void updateFrom(const GenControl& control) override;

private:
    void refresh();
    // The width of the slot inside the padding of the page the plan was made for.
    int slotWidth() const;
    void applyHeight();

    int width_ = 0;
    std::string shown_;
    QPdfDocument* document_ = nullptr;
    QPdfView* view_ = nullptr;
};

class AzureBlobList;

// The `fileSync` control: the tree of the open folder's files on the cloud file share and in the
// documents folder (AzureBlobList).
class FileSyncControl : public ControlRenderer {
    Q_OBJECT
public:
    FileSyncControl(const RendererInput& input, QWidget* parent);
    AzureBlobList* list() const { return list_; }
    QWidget* focusTarget() const override;

private:
    AzureBlobList* list_ = nullptr;
};

// Installs the renderers of timer, progressBar, barcode, pdf and fileSync in the renderer registry.
void registerMediaControls();

}  // namespace neska
