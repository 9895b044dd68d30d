#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>
#include <string>

#include "ui/simple_form_generator/gen/layout/control_renderer.h"
#include "screens/simple_form_generator/tap_targets.h"
#include "ui/simple_form_generator/gen/ui/shared/popups.h"
#include "screens/simple_form_generator/page_commands.h"

class QScrollArea;

namespace neska {

class AppText;
class BorderDecorator;
class Button;
class FormLayoutWidget;
class PopUpWidgetField;

// The pop-up of a pop-up form control: the validate message line, the gathered controls laid out
// as a form of their own, then OK and CANCEL. It answers once: when it closes, or, still open,
// when it is destroyed with its control.
class PopUpFormDialog : public LookPopup {
    Q_OBJECT
public:
    PopUpFormDialog(bool withButtons, QWidget* parent);
    ~PopUpFormDialog() override;

    AppText* messageLine() const { return message_; }
    FormLayoutWidget* form() const { return form_; }
    // Null when the control asked for no buttons.
    Button* okButton() const { return ok_; }
    Button* cancelButton() const { return cancel_; }
    // The message above the controls; empty hides the line.
    void setMessage(const std::string& message);
    std::string message() const;
    // As tall as its content, scrolled only beyond maxHeight; the buttons stay below the scrolled
    // part, always in sight.
    void fitHeight(int maxHeight);
    // As wide as it is made, narrower in a window that is narrower, with a margin on each side.
    void fitWidth(int windowWidth);

    void done(int result) override;
    // Escape and the window's close button: CANCEL when the pop-up has it (its check runs and may
    // keep it open), else it closes.
    void reject() override;

signals:
    void answered();

private:
    friend class PopUpWidget;
    void answer();

    QScrollArea* scroll_ = nullptr;
    int maxHeight_ = 600;
    int width_ = 0;
    QWidget* buttons_ = nullptr;
    AppText* message_ = nullptr;
    FormLayoutWidget* form_ = nullptr;
    Button* ok_ = nullptr;
    Button* cancel_ = nullptr;
    bool answered_ = false;
};

// What the pop-up answered, kept by the run that waits on it (the pop-up may be gone by then).
class PopUpFormAnswer : public QObject {
    Q_OBJECT
signals:
    void given();
};

// The renderer of a popupForm control: the control's value on one line with a drop-down arrow in
// its frame; a tap, Space or Enter opens the gathered controls in a pop-up of their own form.
class PopUpWidget : public ControlRenderer {
    Q_OBJECT
public:
    PopUpWidget(const RendererInput& input, QWidget* parent = nullptr);
    ~PopUpWidget() override;

    QWidget* focusTarget() const override;
    BorderDecorator* frame() const { return frame_; }
    // The one-line field inside the frame.
    QWidget* field() const;
    // The text shown in the field: the value's text, "" when it has none.
    std::string shownText() const;
    bool hasFocus() const { return hasFocus_; }
    // 0xFFE8F0FF while focused, else the control's backColor, else white.
    ArgbColor getBackgroundColor() const;
    // The pop-up while it is open.
    PopUpFormDialog* openDialog() const { return dialog_; }
    // The form the pop-up's fields register in (not the page's form).
    const std::shared_ptr<GenFormFields>& popupForm() const { return popupForm_; }

    // The gate, then the pop-up; ignored while one is open or a run is under way.
    void popupClicked();

protected:
    void updateFrom(const GenControl& control) override;

private:
    friend struct PopUpWidgetFlows;
    // Opens the pop-up over the window and answers it.
    PopUpFormDialog* showPop();
    // The controls the pop-up shows: those of the control's current slot.
    GenControls popupControls() const;
    void onFocusChanged(bool focused);
    void redraw();

    Stick stick_;
    GenControls popupControls_;
    std::string popupFocusFieldName_;
    BorderDecorator* frame_ = nullptr;
    PopUpWidgetField* field_ = nullptr;
    QPointer<PopUpFormDialog> dialog_;
    bool hasFocus_ = false;
    bool running_ = false;
    std::shared_ptr<GenFormFields> popupForm_ = std::make_shared<GenFormFields>();
    // A screen opens the pop-up from code through the control's key.
    TapTargets::Registration tapTarget_;
};

// Installs the renderer in the renderer registry.
void registerPopupFormControl();

}  // namespace neska
