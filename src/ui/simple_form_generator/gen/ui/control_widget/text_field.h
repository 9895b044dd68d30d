#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>
#include <string>

#include "screens/simple_form_generator/control_validation.h"
#include "screens/simple_form_generator/page_commands.h"
#include "ui/simple_form_generator/gen/layout/control_renderer.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;

namespace neska {

class BorderDecorator;
class Button;
class CaptionBoxWidget;
class TextReplacementDriver;

// The text-field control: a one-line or multi-line editor with text replacements inside the
// control's frame (its label in the frame, or in a label column at the left), its input filter
// and fixed rules registered in the form, the validation sequence when it is left, "-" and "+"
// for numbers, an eye for an obscured text and an arrow that picks a record of a child table.
class TextFieldRenderer : public ControlRenderer {
    Q_OBJECT
public:
    TextFieldRenderer(const RendererInput& input, QWidget* parent = nullptr);
    ~TextFieldRenderer() override;

    QWidget* focusTarget() const override;
    std::vector<QWidget*> focusChain() const override;

    QLineEdit* lineEdit() const { return line_; }
    QPlainTextEdit* plainEdit() const { return plain_; }
    TextReplacementDriver* replacements() const { return driver_; }
    BorderDecorator* frame() const { return frame_; }
    // Null when the control has none.
    Button* minusButton() const { return minus_; }
    Button* plusButton() const { return plus_; }
    QToolButton* arrowButton() const { return arrow_; }
    QToolButton* eyeButton() const { return eye_; }
    QLabel* errorLine() const { return errorLine_; }
    const FieldCheck& check() const { return check_; }
    // The label as drawn (with ": " and the error while in error).
    std::string labelShown() const;
    bool hasFocus() const { return focused_; }
    // The editor's text.
    std::string text() const;

    // The fixed rules through the form, shown.
    void setError();
    // The validation sequence (started; it ends on its own).
    void validateText();
    // A message shown as the field's error ("" only sets the label's colour).
    void setErrorText(const std::string& text);
    // Picks a record of the child table (started).
    void goToCards();

    // What the flows hand back.
    void applyCheck(const FieldCheck& check, bool synchronise);
    void takeValueAsText(bool caretAtEnd);
    void changed(const std::string& text);
    // The length limit cut `cut` characters off an edit (0: the edit was taken whole).
    void lengthCut(int cut);
    static constexpr const char* kLengthCut =
        "3432^This field holds at most {0} characters: {1} of those typed or pasted were left out.";

protected:
    void updateFrom(const GenControl& control) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build(const LayoutSlot& slot);
    void redraw();
    QWidget* editor() const;
    void setEditorLook();

    Stick stick_;
    BorderDecorator* frame_ = nullptr;
    QWidget* body_ = nullptr;
    CaptionBoxWidget* caption_ = nullptr;
    QLineEdit* line_ = nullptr;
    QPlainTextEdit* plain_ = nullptr;
    TextReplacementDriver* driver_ = nullptr;
    Button* minus_ = nullptr;
    Button* plus_ = nullptr;
    QToolButton* arrow_ = nullptr;
    QToolButton* eye_ = nullptr;
    QLabel* errorLine_ = nullptr;
    FieldCheck check_;
    // The text that the last validation sequence judged.
    std::optional<std::string> checkedText_;
    double labelWidth_ = 0;
    bool obscured_ = false;
    bool focused_ = false;
    // What the length limit left out of the last edit, said until the next edit ("" when nothing).
    std::string cutMessage_;
    // Enter confirmed this text of a one-line field with a validate: leaving the field unchanged
    // afterwards confirms nothing more (a scan confirmed with Enter is one scan).
    std::optional<std::string> confirmedByEnter_;
    GenFormFields::Registration registration_;
};

// Installs the renderer of the `textField` kind.
void registerTextFieldControl();

}  // namespace neska
