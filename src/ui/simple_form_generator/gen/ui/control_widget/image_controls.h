#pragma once

#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>
#include <string>

#include "ui/simple_form_generator/gen/layout/control_renderer.h"

namespace neska {

// The platform's picture picker: lets the user choose one picture file over a window; answers its
// path, none when the user cancelled (or the window went).
class ImagePicker {
public:
    virtual ~ImagePicker() = default;
    virtual Task<std::optional<std::string>> pickImage(QPointer<QWidget> over) = 0;
};

// What the file dialog answered, kept by the run that waits on it (the dialog may be gone).
class ImagePickerAnswer : public QObject {
    Q_OBJECT
public:
    std::optional<std::string> path;
signals:
    void given();
};

// The picker of the program: a file dialog of pictures, opened and awaited.
class QtImagePicker : public ImagePicker {
public:
    Task<std::optional<std::string>> pickImage(QPointer<QWidget> over) override;
};

// The picker the image controls use (the file dialog unless replaced); null puts it back.
void setImagePicker(std::shared_ptr<ImagePicker> picker);
std::shared_ptr<ImagePicker> imagePicker();

// The picture file that a control's data names: a plain file name found in the open folder's
// pictures; none for anything else (a path, "..", a drive, a missing file).
std::optional<std::string> folderPictureOf(const GenValue& name);

// The built-in picture of the assetImage control.
inline constexpr const char* kAssetImagePath = "images/png/label_guidelines.png";

class ImageControlView;

// The image control: the picture its data names, or the one chosen on this screen; a click, Space
// or Enter chooses another through the picker, or hands the click to the screen's validate.
class ImageControl : public ControlRenderer {
    Q_OBJECT
public:
    ImageControl(const RendererInput& input, QWidget* parent = nullptr);
    ~ImageControl() override;

    QWidget* focusTarget() const override;
    QWidget* view() const;
    // The path named by the data, and the file chosen on this screen (none at first).
    const std::string& shownPath() const { return shownPath_; }
    const std::optional<std::string>& chosenPath() const { return chosenPath_; }
    // The file drawn: the chosen one, else the folder's picture or attachment that the data names
    // (imageControlPicture); none: the empty picture.
    std::optional<std::string> drawnFile() const;
    bool showsPicture() const;

    // Starts a choice (ignored while one runs).
    void pickImage();
    bool isPicking() const { return picking_; }

    // The choice: the before hook and validate with its message, then the picker; without the
    // hook, validate alone when there is one, else the picker.
    static Task<void> _pickImage(QPointer<ImageControl> self);
    // The control's validate and the after hook; the message of validate is shown.
    static Task<void> validate(QPointer<ImageControl> self);

protected:
    void updateFrom(const GenControl& control) override;

private:
    void redraw();

    ImageControlView* view_ = nullptr;
    std::string shownPath_;
    std::optional<std::string> chosenPath_;
    bool picking_ = false;
};

// The icon control: the control's icon aligned by textAlign, which runs validate when clicked.
// An icon with an action (validate or a plug-in check) is reached by Tab, in the place of the
// control before it, and Enter or Space act as a click; it never takes a page's first focus.
class IconControl : public ControlRenderer {
    Q_OBJECT
public:
    IconControl(const RendererInput& input, QWidget* parent = nullptr);

    // The icon drawn ("" when the control holds none).
    std::string iconName() const;
    QWidget* glyph() const { return glyph_; }
    Qt::Alignment alignment() const;
    bool hasAction() const;
    QWidget* focusTarget() const override;

    // The before hook and validate, or validate with the after hook; the text shown with "OK".
    static Task<void> validate(QPointer<IconControl> self);
    // Starts validate (ignored while one runs).
    void click();
    bool isRunning() const { return running_; }

protected:
    void updateFrom(const GenControl& control) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void redraw();
    QWidget* glyph_ = nullptr;
    bool running_ = false;
};

// Installs the renderers in the renderer registry.
void registerImageControls();

}  // namespace neska
