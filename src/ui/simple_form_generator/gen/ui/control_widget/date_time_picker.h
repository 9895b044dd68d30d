#pragma once

#include <QPointer>
#include <cstdint>
#include <optional>
#include <string>

#include "screens/simple_form_generator/control_validation.h"
#include "screens/simple_form_generator/page_commands.h"
#include "ui/simple_form_generator/gen/layout/control_renderer.h"

namespace neska {

class AppText;
class BorderDecorator;
class CaptionBoxWidget;
class FormBuilderDateTimePickerCustom;
class DateTimePickerFace;

// The renderer of a dateTimePicker control: the date field in the control's frame, the value kept
// in the control, the field registered in the form, and the error check after every change, in
// the form's save pass and at every focus change.
class DateTimePicker : public ControlRenderer {
    Q_OBJECT
public:
    DateTimePicker(const RendererInput& input, QWidget* parent = nullptr);
    ~DateTimePicker() override;

    QWidget* focusTarget() const override;
    FormBuilderDateTimePickerCustom* field() const { return field_; }
    BorderDecorator* frame() const { return frame_; }
    // The label column; null when the control has no label width.
    CaptionBoxWidget* captionBox() const { return captionBox_; }
    // The error under the field beside a label column.
    AppText* errorLine() const { return errorLine_; }

    bool hasError() const { return hasError_; }
    const std::string& errorText() const { return errorText_; }
    bool hasFocus() const { return hasFocus_; }
    // The frame's title: the label, and in error ": " and the error.
    std::string getLabel() const;
    // 0xFFE8F0FF while focused, else the control's backColor, else white.
    ArgbColor getBackgroundColor() const;

    // The error check; its answer is drawn when it comes (dropped when the renderer went).
    void setError();

protected:
    void updateFrom(const GenControl& control) override;

private:
    void onPicked(std::optional<DateTime> value);
    void onFocusChanged(bool hasFocus);
    void showCheck(const FieldCheck& check);
    void rebuildCaptionBox();
    void redraw();

    friend struct DateTimePickerChecks;

    Stick stick_;
    BorderDecorator* frame_ = nullptr;
    DateTimePickerFace* face_ = nullptr;
    CaptionBoxWidget* captionBox_ = nullptr;
    FormBuilderDateTimePickerCustom* field_ = nullptr;
    AppText* errorLine_ = nullptr;
    std::string captionLabel_;
    double captionWidth_ = 0;
    bool hasError_ = false;
    std::string errorText_;
    bool hasFocus_ = false;
    GenFormFields::Registration registration_;
};

// Installs the renderer in the renderer registry.
void registerDateTimePickerControl();

}  // namespace neska
