#pragma once

#include <QPointer>
#include <memory>
#include <optional>

#include "screens/simple_form_generator/card_logic.h"
#include "ui/simple_form_generator/gen/layout/card_painter.h"
#include "ui/simple_form_generator/gen/layout/control_renderer.h"

namespace neska {

class CardSlidePane;

// A card control drawn by the shared card painter: its columns' texts side by
// side at the card's widths, its colours, its top line and, when last of its run, its bottom
// line. A click or Space taps it; Enter as the card's key flow says. A card with actions opens
// its slide band by a drag towards its start side, a right click, the Menu key or Shift+F10.
class CardBand : public ControlRenderer {
    Q_OBJECT
public:
    CardBand(const RendererInput& input, QWidget* parent);
    QWidget* focusTarget() const override { return const_cast<CardBand*>(this); }
    const std::shared_ptr<CardLogic>& logic() const { return logic_; }
    QSize sizeHint() const override;
    // Opens the slide band; focus: its first button takes the keyboard focus. False when the card
    // has no actions.
    bool openActions(bool focus);
    // The open slide band, else null.
    CardSlidePane* slidePane() const;
    // Its columns share the slot's new width.
    void takeSlotWidth(const LayoutSlot& slot) override;

protected:
    void updateFrom(const GenControl& control) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    std::shared_ptr<CardLogic> logic_;
    // What the band last showed.
    std::optional<CardPicture> picture_;
    bool hover_ = false;
    QPointer<CardSlidePane> slide_;
    QPoint pressAt_;
    bool pressing_ = false;
    // The press's drag opened the band: its release taps nothing.
    bool slid_ = false;
    bool focusBack_ = false;
};

ControlRenderer* makeCardBand(const RendererInput& input, QWidget* parent);

}  // namespace neska
