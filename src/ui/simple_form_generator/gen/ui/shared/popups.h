#pragma once

#include <QDialog>
#include <QPointer>
#include <QWidget>
#include <optional>
#include <string>

#include "screens/simple_form_generator/gen_style.h"

namespace neska {

class Button;

// A modal pop-up on a white background. Enter presses its enter button (the OK of a simple
// pop-up); Escape and the window's close button close it only when it is dismissible.
class LookPopup : public QDialog {
    Q_OBJECT
public:
    explicit LookPopup(QWidget* parent, bool dismissible = true);
    void setEnterButton(Button* button);
    Button* enterButton() const;
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool dismissible_;
    QPointer<Button> enterButton_;
};

// Opens a pop-up over parent's window with content and, when a title or an icon is given, a title
// row (the icon or an empty box, then the title, centred, up to 10 lines); returns at once. The
// pop-up deletes itself when closed.
LookPopup* showPopup(QWidget* parent, const std::optional<std::string>& title, QWidget* content,
                     const std::optional<GenIcon>& icon = std::nullopt, bool dismissible = true);

// A pop-up with the message as its title row and one button, "btnOk", captioned buttonText, that
// closes it; returns at once.
LookPopup* showSimplePopup(QWidget* parent, const std::string& message, const std::string& buttonText,
                           const std::optional<GenIcon>& icon = std::nullopt);

// Draws its child turned about its centre by angle degrees (90: a quarter turn clockwise). For
// drawn elements such as an icon: the child itself takes no input.
class Rotate : public QWidget {
    Q_OBJECT
public:
    Rotate(int angle, QWidget* child, QWidget* parent = nullptr);
    int angle() const { return angle_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int angle_;
    QWidget* child_;
};

}  // namespace neska
