#pragma once

#include <QColor>
#include <QFont>
#include <QGradient>
#include <QPainterPath>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "screens/simple_form_generator/shared_look.h"

class QPainter;

namespace neska {

class AppText;

// Qt forms of the look's values.
QRectF toQRect(const LookRect& rect);
LookRect toLookRect(const QRectF& rect);
QPainterPath roundedPath(const RoundedRect& shape);
// A left-to-right gradient over rect through the colours (one colour: a plain brush).
QBrush gradientBrush(const std::vector<ArgbColor>& colors, const QRectF& rect);

// Strokes one piece of a joined frame into rect.
void paintFramePiece(QPainter& painter, const QRectF& rect, const CustomRoundedRectangleBorder& piece);
// Strokes a gradient outline (only a rounded rectangle has one).
void paintGradientBoxBorder(QPainter& painter, const QRectF& rect, const GradientBoxBorder& border,
                            const std::optional<BorderRadius>& radius, bool circle = false);

// The frame around an editable control: a grey (red in error) one-pixel outline on its own, or
// its piece of the group's frame inside a group; the caption over its top-left corner.
class BorderDecorator : public QWidget {
    Q_OBJECT
public:
    struct Options {
        bool hasError = false;
        std::string labelSuffix;
        std::string label;
        Stick stick;
        std::function<void()> onTap;
        bool hasFocus = false;
        bool isVisible = true;
    };

    BorderDecorator(QWidget* child, Options options, QWidget* parent = nullptr);
    void setOptions(Options options);
    const FrameLook& look() const { return look_; }
    QWidget* child() const { return child_; }
    AppText* caption() const { return caption_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void apply();

    QWidget* child_;
    Options options_;
    FrameLook look_;
    AppText* caption_ = nullptr;
    // Only redraw; nothing drawn depends on them.
    bool hovered_ = false;
    bool pressed_ = false;
};

// A white card with rounded corners and a soft shadow below it.
class DropShadow : public QWidget {
    Q_OBJECT
public:
    DropShadow(QWidget* child, EdgeInsets padding, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The 10-pixel gap between controls.
class Separator : public QWidget {
    Q_OBJECT
public:
    explicit Separator(QWidget* parent = nullptr);
};

// The circle-avatar control: a circle of the control's radius, its picture or its colour behind
// its caption.
class CircleAvatar : public QWidget {
    Q_OBJECT
public:
    CircleAvatar(const GenControl& control, const std::string& dbName, QWidget* parent = nullptr);
    const CircleAvatarLook& look() const { return look_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CircleAvatarLook look_;
    QPixmap picture_;
};
// The view of a circle-avatar control.
CircleAvatar* circleAvatar(const GenControl& control, const std::string& dbName, QWidget* parent = nullptr);

// The caption box at the left of a text field or drop-down.
class CaptionBoxWidget : public QWidget {
    Q_OBJECT
public:
    CaptionBoxWidget(const LabelWidth& label, QWidget* parent = nullptr);
    void setHasFocus(bool hasFocus);
    const CaptionBox& box() const { return box_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    LabelWidth label_;
    CaptionBox box_;
    AppText* text_;
};

}  // namespace neska
