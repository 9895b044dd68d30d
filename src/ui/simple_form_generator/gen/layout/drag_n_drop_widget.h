#pragma once

#include <QPoint>
#include <QWidget>
#include <vector>

#include "ui/simple_form_generator/gen/layout/control_renderer.h"

namespace neska {

// A vertical column of draggable cards. Moving the card at a onto position b (with the mouse, or
// Ctrl+Up / Ctrl+Down on the focused card) calls the card at b's drop callback with the moved
// card; its answer is read as a command text and a remaining message is shown with OK. The
// column itself reorders nothing: the screen changes its data and asks for the page again.
class DragNDropWidget : public QWidget {
    Q_OBJECT
public:
    DragNDropWidget(std::vector<QWidget*> children, GenControls controls, FormLayoutStatePtr state,
                    QWidget* parent = nullptr);

    int count() const { return static_cast<int>(children_.size()); }
    QWidget* child(int index) const { return children_.at(static_cast<size_t>(index)); }
    const GenControls& controls() const { return controls_; }
    // Takes newer records of the same cards.
    void setControls(GenControls controls) { controls_ = std::move(controls); }
    // The card at from was moved onto position to.
    void moveCard(int from, int to);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int indexAt(QPoint position) const;
    // Whether the card at index has slide actions.
    bool hasActions(int index) const;
    int indexHolding(const QWidget* widget) const;

    std::vector<QWidget*> children_;
    GenControls controls_;
    FormLayoutStatePtr state_;
    // The card under a press of the left button, and whether the pointer moved far enough to drag it.
    int pressed_ = -1;
    bool dragging_ = false;
    QPoint pressPosition_;
};

}  // namespace neska
