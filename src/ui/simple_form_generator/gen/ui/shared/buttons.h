#pragma once

#include <QPointer>
#include <QPushButton>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/page_host.h"
#include "screens/simple_form_generator/shared_look.h"
#include "screens/simple_form_generator/task.h"

class QHBoxLayout;
class QLabel;

namespace neska {

class AppText;

// The small white spinner a busy button shows: 16 by 16, stroke 2.
class BusyIndicator : public QWidget {
    Q_OBJECT
public:
    explicit BusyIndicator(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    int angle_ = 0;
    int timer_ = 0;
};

// The general button. Every press (pointer, Space, Enter) goes through the one-action guard of the
// page holding it (of the given page, else its own when it is on no page, as in a pop-up): a press
// while another action of that page runs is ignored. The busy look, with showLoadingForValidate,
// lasts exactly as long as the action, however it ends.
class Button : public QPushButton {
    Q_OBJECT
public:
    // The action, handed the page it runs on (unmounted for a button on no page).
    using Action = std::function<Task<void>(PageRef page)>;

    struct Options {
        ButtonType type = ButtonType::main;
        std::string name;
        std::string label;
        Action onPressed;
        std::optional<double> fontSize;
        std::optional<EdgeInsets> padding;
        bool enabled = true;
        // False: the button hands the keyboard focus on as soon as it gets it.
        bool isVisible = true;
        bool isSmall = false;
        ButtonValue value;
        int order = 0;
        bool isCompact = false;
        bool showLoadingForValidate = false;
        std::shared_ptr<const ButtonStyles> buttonStyles;
        std::optional<GenIcon> icon;
        std::optional<Qt::Alignment> textAlign;
        bool autofocus = false;
        // The page whose guard the presses take; none: the page that holds the button.
        std::optional<PageRef> page;
        // The action takes that page's guard itself (a page operation's click does), so the press
        // leaves it to the action.
        bool actionTakesTheGuard = false;
    };

    explicit Button(Options options, QWidget* parent = nullptr);

    // The one way in of every press; false when it was ignored (disabled, busy, page gone).
    bool press();
    // The form field's value; its isSelected draws the selected look.
    void setValue(ButtonValue value);
    // A newer configuration, taken in place (focus and hover kept).
    void setOptions(Options options);
    const ButtonValue& value() const { return options_.value; }
    const Options& options() const { return options_; }
    const ButtonStyles& styles() const { return *styles_; }
    ButtonLookState lookState() const;
    bool isLoading() const { return loading_; }
    bool isHovered() const { return hovered_; }
    bool isPressedLook() const { return pressed_; }
    AppText* caption() const { return caption_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // For the action's frame: marks the button busy and clears it when dropped (if the button lives).
    class Loading {
    public:
        explicit Loading(QPointer<Button> button);
        Loading(Loading&& other) noexcept : button_(std::move(other.button_)) { other.button_.clear(); }
        Loading(const Loading&) = delete;
        Loading& operator=(const Loading&) = delete;
        Loading& operator=(Loading&&) = delete;
        ~Loading();

    private:
        QPointer<Button> button_;
    };

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool event(QEvent* event) override;

private:
    void setLoading(bool loading);
    void refresh();
    void applyOptions();

    Options options_;
    std::shared_ptr<const ButtonStyles> styles_;
    bool hovered_ = false;
    bool pressed_ = false;
    bool loading_ = false;
    bool focused_ = false;
    // The guard of a button on no page.
    ActionGate ownGate_;
    QHBoxLayout* row_ = nullptr;
    QLabel* icon_ = nullptr;
    AppText* caption_ = nullptr;
    BusyIndicator* busy_ = nullptr;
};

// A clickable surface around any content, with hover and press colours; a tap at most 500 ms after
// the one before is a double tap. Tab reaches it (shown as hovered while focused); Enter, Return or
// Space taps it.
class ClickableItem : public QWidget {
    Q_OBJECT
public:
    struct Options {
        std::function<void()> onTap;
        std::function<void()> onDoubleTap;
        ArgbColor color = 0xFFFFFFFF;
        std::optional<ArgbColor> colorPressed;
        std::optional<ArgbColor> colorOver;
        // Microseconds; the steady clock when empty.
        DoubleTapWindow::Clock clock;
    };

    ClickableItem(QWidget* child, Options options, QWidget* parent = nullptr);
    ArgbColor currentColor() const;
    bool isHovered() const { return hovered_; }
    bool isPressedLook() const { return pressed_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

private:
    void handleTap();

    Options options_;
    DoubleTapWindow taps_;
    bool hovered_ = false;
    bool pressed_ = false;
};

// The small choice button of a drop-down shown as a row of buttons; the chosen one is highlighted.
class TinyButton : public QPushButton {
    Q_OBJECT
public:
    struct Options {
        std::string name;
        std::string label;
        std::function<void()> onPressed;
        bool isSelected = false;
        ButtonValue value;
        std::vector<ArgbColor> colors{0xFF146EA1, 0xFF262F63};
        int order = 0;
        Qt::Alignment textAlign = Qt::AlignCenter;
        TinyButtonType type = TinyButtonType::fill;
    };

    explicit TinyButton(Options options, QWidget* parent = nullptr);
    void setSelected(bool selected);
    TinyButtonLook currentLook() const;
    AppText* caption() const { return caption_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool event(QEvent* event) override;

private:
    void refresh();

    Options options_;
    bool hovered_ = false;
    bool pressed_ = false;
    bool focused_ = false;
    QHBoxLayout* row_ = nullptr;
    AppText* caption_ = nullptr;
};

// Space, Enter and Return (the keypad's too): the keys that press a button.
bool isPressKey(int key);

}  // namespace neska
