#pragma once

#include <QAbstractButton>
#include <QCheckBox>
#include <memory>
#include <optional>
#include <string>

#include "screens/simple_form_generator/control_validation.h"
#include "screens/simple_form_generator/page_commands.h"
#include "ui/simple_form_generator/gen/layout/control_renderer.h"

class QHBoxLayout;

namespace neska {

class AppText;
class BorderDecorator;

// The check box of the check-box control: a rounded square, green with a white tick when ticked.
class GreenCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit GreenCheckBox(QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
};

// The sliding switch of the switch control: a green track when on, grey when off, a white knob.
// Space toggles it, as a check box.
class SlideSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit SlideSwitch(QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    // The track's colour in the current state.
    ArgbColor trackColor() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
};

// What the yes-or-no controls share: the boolean form field, the change by the user, its check
// and the label with the error text after it.
class YesNoControl : public ControlRenderer {
    Q_OBJECT
public:
    YesNoControl(const RendererInput& input, QWidget* parent);

    // The label, a blank and the error text.
    AppText* text() const { return text_; }
    const std::string& errorText() const { return errorText_; }
    bool hasError() const { return hasError_; }
    // While the check after a change runs (a further change is ignored).
    bool isChecking() const { return *busy_; }
    QAbstractButton* toggle() const { return toggle_; }
    QWidget* focusTarget() const override { return toggle_; }
    // Draws the outcome of a check.
    virtual void showCheck(const FieldCheck& check);

protected:
    void updateFrom(const GenControl& control) override;
    // Takes the toggle and the text of the subclass's row; called once from its constructor.
    void setUp(QAbstractButton* toggle, AppText* text);
    // The check of the kind after a change.
    virtual Task<FieldCheck> check(FieldCheckInput input) = 0;
    // Draws the current record (value, label, read-only).
    virtual void refresh();

    QAbstractButton* toggle_ = nullptr;
    AppText* text_ = nullptr;
    std::string errorText_;
    bool hasError_ = false;

private:
    void registerField();
    void userToggled(bool checked);
    void syncToggle();

    bool registeredRequired_ = false;
    GenFormFields::Registration registration_;
    std::shared_ptr<bool> busy_ = std::make_shared<bool>(false);
};

// The `checkBox` control: the check box, then the label and the error text.
class CheckBoxControl : public YesNoControl {
    Q_OBJECT
public:
    CheckBoxControl(const RendererInput& input, QWidget* parent);

protected:
    Task<FieldCheck> check(FieldCheckInput input) override;
};

// The `switchBox` control: the label and the error text, then the switch, in a frame that turns
// red in error. A hidden switch takes no room and passes the focus on.
class SwitchBoxControl : public YesNoControl {
    Q_OBJECT
public:
    SwitchBoxControl(const RendererInput& input, QWidget* parent);
    BorderDecorator* decorator() const { return decorator_; }

protected:
    Task<FieldCheck> check(FieldCheckInput input) override;
    void refresh() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Stick stick_;
    BorderDecorator* decorator_ = nullptr;
};

// Installs the renderers of checkBox and switchBox in the renderer registry.
void registerCheckControls();

}  // namespace neska
