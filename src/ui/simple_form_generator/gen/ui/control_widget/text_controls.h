#pragma once

#include <QWidget>
#include <memory>
#include <optional>
#include <string>

#include "ui/simple_form_generator/gen/layout/control_renderer.h"

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace neska {

class AppText;
class BorderDecorator;
class Button;
class OverlayButton;

// Qt's alignment of a control's textAlign, centred vertically.
Qt::Alignment qtAlignmentOf(GenTextAlign align);

// Keeps a wrapping text at least as high as its lines at its current width (up to its maximum
// height), so that a layout that sizes it by its hint alone never cuts its last lines.
void keepWrappedHeight(QLabel* text);

// A coloured pill as wide as its text: a tag.
class TagPill : public QWidget {
    Q_OBJECT
public:
    explicit TagPill(QWidget* parent = nullptr);
    // None: no fill.
    void setFill(std::optional<ArgbColor> fill);
    std::optional<ArgbColor> fill() const { return fill_; }
    AppText* text() const { return text_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<ArgbColor> fill_;
    AppText* text_;
};

// The `text` control: a text, or a tag at the end of its row; a tap runs its validate callback
// (when it has one) and shows what the answer leaves in a pop-up.
class TextControl : public ControlRenderer {
    Q_OBJECT
public:
    TextControl(const RendererInput& input, QWidget* parent);
    // The plain text, or the tag's text.
    AppText* text() const { return text_; }
    // The pill of a tag; null for a plain text.
    TagPill* tag() const { return tag_; }
    BorderDecorator* decorator() const { return decorator_; }
    bool isTappable() const;
    // What a tap does; ignored while the previous tap's answer is awaited.
    void tap();
    QWidget* focusTarget() const override { return isTappable() ? const_cast<TextControl*>(this) : nullptr; }

protected:
    void updateFrom(const GenControl& control) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void build(const GenControl& control);

    Stick stick_;
    bool isTag_ = false;
    QVBoxLayout* box_ = nullptr;
    BorderDecorator* decorator_ = nullptr;
    AppText* text_ = nullptr;
    TagPill* tag_ = nullptr;
    bool pressed_ = false;
    std::shared_ptr<bool> busy_ = std::make_shared<bool>(false);
};

// The rule of a separator, with the caption chip over it when the label is not empty.
class SeparatorRule : public QWidget {
    Q_OBJECT
public:
    explicit SeparatorRule(QWidget* parent = nullptr);
    void setLabel(const std::string& label);
    // The chip's caption; hidden for an empty label.
    AppText* caption() const { return caption_; }
    QRect chipRect() const { return chip_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();

    std::string label_;
    AppText* caption_;
    QRect chip_;
};

// The `separator` control.
class SeparatorControl : public ControlRenderer {
    Q_OBJECT
public:
    SeparatorControl(const RendererInput& input, QWidget* parent);
    SeparatorRule* rule() const { return rule_; }

protected:
    void updateFrom(const GenControl& control) override;

private:
    SeparatorRule* rule_;
};

// The `horizontalSpace` control: an empty gap in a row.
class HorizontalSpaceControl : public ControlRenderer {
    Q_OBJECT
public:
    HorizontalSpaceControl(const RendererInput& input, QWidget* parent);
    // initialValue when it is a number, else 8.
    static int widthOf(const GenControl& control);

protected:
    void updateFrom(const GenControl& control) override;
};

// The `button` control: the push button, or the expandable button when `expand` is set.
class ButtonControl : public ControlRenderer {
    Q_OBJECT
public:
    ButtonControl(const RendererInput& input, QWidget* parent);
    // One of the two is set.
    Button* button() const { return button_; }
    OverlayButton* overlay() const { return overlay_; }
    QWidget* focusTarget() const override;

protected:
    void updateFrom(const GenControl& control) override;

private:
    void build(const GenControl& control);
    void buildOverlay(const GenControl& control);

    int focusOrder_ = 0;
    bool autofocus_ = false;
    QHBoxLayout* box_;
    Button* button_ = nullptr;
    OverlayButton* overlay_ = nullptr;
};

// Installs the renderers of text, separator, horizontalSpace and button in the renderer registry.
void registerTextControls();

}  // namespace neska
