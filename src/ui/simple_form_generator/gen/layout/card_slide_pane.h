#pragma once

#include <QAbstractButton>
#include <QRect>
#include <QWidget>
#include <cstddef>
#include <vector>

#include "screens/simple_form_generator/card_logic.h"

class QVariantAnimation;

namespace neska {

// One button of a card's slide band: its colour, its icon over its label (at most 3 lines, cut
// with an ellipsis), centred. Space, Enter or a click press it.
class CardSlideButton : public QAbstractButton {
    Q_OBJECT
public:
    CardSlideButton(CardActionLook look, QWidget* parent);
    const CardActionLook& look() const { return look_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    CardActionLook look_;
};

// The band of a card's slide actions, revealed at the card's end side over a share of its width
// (0.4 for up to 2 actions, 0.7 for more), sliding in as the card's content moves aside. The card's
// view draws its content moved by revealed(). A pressed button closes the band before its action
// runs; Escape, a press on the card, a scroll of its list or the focus going elsewhere close it too.
// Left and Right (and Tab) go from button to button while it is open.
class CardSlidePane : public QWidget {
    Q_OBJECT
public:
    // host: the widget the card is drawn in; the band is its child.
    CardSlidePane(CardSlideLook look, QWidget* host);
    ~CardSlidePane() override;

    // The band's width over a card of that width.
    static int extentFor(const CardSlideLook& look, int cardWidth);
    // Slides open over the card's rectangle (host coordinates); focusFirst: the first button
    // takes the keyboard focus.
    void open(const QRect& card, bool focusFirst);
    // The card moved or took another size: the band follows it, at the same stage of its motion.
    void follow(const QRect& card);
    // Closes at once; the owner hands the focus back to the card when the band held it.
    void dismiss();
    // The width shown now, growing to extent() as the band slides in.
    int revealed() const { return revealed_; }
    int extent() const { return extent_; }
    const QRect& card() const { return card_; }
    bool isDismissed() const { return dismissed_; }
    const std::vector<CardSlideButton*>& buttons() const { return buttons_; }
    // The open band of the window, if any: opening one closes the other.
    static CardSlidePane* current();

    static constexpr int kSlideMs = 150;

signals:
    // After the band closed: the action at that index runs.
    void actionPressed(std::size_t index);
    // The card redraws its content moved aside by that many pixels.
    void revealedChanged(int revealed);
    // The band closed; hadFocus: the focus goes back to the card.
    void dismissed(bool hadFocus);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void place(int revealed);
    void layOut(const QRect& card);
    void moveFocus(int step);
    bool holdsFocus() const;

    CardSlideLook look_;
    std::vector<CardSlideButton*> buttons_;
    QVariantAnimation* motion_ = nullptr;
    QRect card_;
    int extent_ = 0;
    int revealed_ = 0;
    bool dismissed_ = false;
};

}  // namespace neska
