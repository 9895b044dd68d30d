#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/page_commands.h"
#include "screens/simple_form_generator/page_host.h"
#include "screens/simple_form_generator/shared_look.h"

class QGraphicsOpacityEffect;
class QHBoxLayout;
class QLabel;
class QVariantAnimation;

namespace neska {

class AppText;
class Rotate;

// The round icon button of the expandable button's row: white, grey at 30 % while hovered,
// pressed or focused; Space and Enter press it too.
class HoverIconButton : public QWidget {
    Q_OBJECT
public:
    HoverIconButton(const GenIcon& icon, std::function<void()> onPressed, QWidget* parent = nullptr);
    bool isHighlighted() const { return hovered_ || pressed_ || hasFocus(); }
    QSize sizeHint() const override { return {40, 40}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

private:
    std::function<void()> onPressed_;
    bool hovered_ = false;
    bool pressed_ = false;
    QLabel* glyph_;
};

// The face of the expandable button: caption, optional icon, and a chevron while open. Its keys
// are the owning button's.
class TriggerWidget : public QWidget {
    Q_OBJECT
public:
    struct Options {
        std::string name;
        std::string label;
        std::function<void()> onPressed;
        bool isSmall = false;
        ButtonValue value;
        std::shared_ptr<const ButtonStyles> buttonStyles;
        std::optional<GenIcon> icon;
        Qt::Alignment textAlign = Qt::AlignLeft | Qt::AlignVCenter;
    };

    explicit TriggerWidget(Options options, QWidget* parent = nullptr);
    void setExpanded(bool expanded);
    void setHighlighted(bool highlighted);
    TriggerLook currentLook() const;
    bool chevronShown() const;
    AppText* caption() const { return caption_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void refresh();

    Options options_;
    std::shared_ptr<const ButtonStyles> styles_;
    bool expanded_ = false;
    bool highlighted_ = false;
    bool hovered_ = false;
    bool pressed_ = false;
    QHBoxLayout* row_;
    QLabel* icon_ = nullptr;
    AppText* caption_;
    QLabel* chevronGlyph_;
    Rotate* chevron_;
};

// The expandable button: a 200-pixel panel whose face opens a row of icon buttons below it (or
// the "NO ICONS" cell). Space and Enter open and close it; pressing an icon closes it first and
// then runs the icon's callback, whose answer is a command text; what is left of it is shown in a
// pop-up. The icon's run takes the page's one-action guard.
class OverlayButton : public QWidget {
    Q_OBJECT
public:
    struct Options {
        std::string name;
        std::string label;
        bool isVisible = true;
        bool isSmall = false;
        ButtonValue value;
        std::shared_ptr<const ButtonStyles> buttonStyles;
        std::optional<GenIcon> icon;
        Qt::Alignment textAlign = Qt::AlignLeft | Qt::AlignVCenter;
        std::vector<GenExpandIcon> expandIcons;
        GenControlPtr control;
        GenControls controls;
        GenCommandHandler onCommand;
        bool autofocus = false;
        // The page the icons' callbacks run on; none: the page that holds the button.
        std::optional<PageRef> page;
    };

    explicit OverlayButton(Options options, QWidget* parent = nullptr);

    bool isExpanded() const { return expanded_; }
    void toggleExpansion();
    // Jumps the opening or closing to its end (pictures).
    void finishAnimation();
    OverlayPanelLook currentLook() const;
    TriggerWidget* trigger() const { return trigger_; }
    // The icon buttons shown (empty while collapsed); the "NO ICONS" cell's one without icons.
    std::vector<HoverIconButton*> iconButtons() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void buildExpandedContent();
    QWidget* iconCell(const GenExpandIcon& icon);
    QWidget* defaultCell();
    void runIcon(const GenExpandIcon& icon);
    void animateTo(int height);
    void dropOpacityLayer();

    Options options_;
    std::shared_ptr<const ButtonStyles> styles_;
    bool expanded_ = false;
    TriggerWidget* trigger_;
    QWidget* region_;
    QWidget* content_ = nullptr;
    QGraphicsOpacityEffect* opacity_ = nullptr;
    QVariantAnimation* animation_;
    // The room the open row takes.
    int openHeight_ = 0;
};

}  // namespace neska
