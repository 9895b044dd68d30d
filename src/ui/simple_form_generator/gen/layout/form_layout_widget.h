#pragma once

#include <QLayout>
#include <QPointer>
#include <QSize>
#include <QWidget>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "screens/simple_form_generator/layout_plan.h"
#include "ui/simple_form_generator/gen/layout/control_renderer.h"

namespace neska {

// Children left to right, wrapping onto the next line when the width runs out; each line's
// children are centred on its vertical middle.
class FlowLayout : public QLayout {
public:
    explicit FlowLayout(QWidget* parent = nullptr);
    ~FlowLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override { return static_cast<int>(items_.size()); }
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    int doLayout(const QRect& rect, bool apply) const;
    std::vector<QLayoutItem*> items_;
};

// Draws a control's piece of a frame: the sides of its Stick (outline or inner line) and its
// rounded corners, so that the pieces of a group join into one rounded box.
void paintStick(QPainter& painter, const QRectF& rect, const Stick& stick);

// One control on the page: its renderer inside the slot's insets, its piece of the frame drawn
// around the renderer, its tooltip, and its box (fixed width, or natural width in steps).
class SlotFrame : public QWidget {
    Q_OBJECT
public:
    SlotFrame(const LayoutSlot& slot, ControlRenderer* renderer, QWidget* parent = nullptr);
    ControlRenderer* renderer() const { return renderer_; }
    const Stick& stick() const { return stick_; }
    // The tooltip's background; 0 for the standard one.
    ArgbColor tooltipBackground() const { return tooltipBackground_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    // Applies a box rule: W wide, or the natural width rounded up to a multiple of the step; never
    // wider than room when room is above 0.
    void applyBox(const LayoutBox& box, int room = 0);
    // The width the box rule gives, whatever the room.
    int boxWidth(const LayoutBox& box) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    ControlRenderer* renderer_;
    Stick stick_;
    ArgbColor tooltipBackground_ = 0;
};

class DragNDropWidget;

// The widgets of a laid-out control list, top to bottom: single elements, wrapping rows and
// reorderable columns of cards. New controls of the same structure are taken in place by the
// renderers (focus, caret and scroll kept), and so are the elements around the lines put in or
// taken out of a card list at one place; any other change builds the page again.
class FormLayoutWidget : public QWidget {
    Q_OBJECT
public:
    FormLayoutWidget(FormLayoutContext context, LayoutOptions options, QWidget* parent = nullptr);
    ~FormLayoutWidget() override;

    // Lays out the controls; allControls (may be empty) is what the renderers hand to callbacks.
    void setControls(GenControls controls, GenControls allControls = {});
    void setOptions(LayoutOptions options);
    // New options and controls at once: the plan is made once, from both.
    void setControls(GenControls controls, GenControls allControls, LayoutOptions options);
    // Laid out for another screen: when only the widths change, the widgets stay and take their
    // new widths; else as setOptions.
    void setScreen(ScreenMetrics screen);
    const LayoutOptions& options() const { return options_; }
    const LayoutPlan& plan() const { return *state_->plan; }
    const FormLayoutContext& context() const { return state_->context; }

    ControlRenderer* renderer(const std::string& fieldName) const;
    SlotFrame* slotFrame(const std::string& fieldName) const;
    std::vector<ControlRenderer*> renderers() const;
    // The focus targets in tab order.
    std::vector<QWidget*> tabOrder() const { return tabOrder_; }
    // How many times the widgets were built (not taken in place).
    int buildCount() const { return builds_; }
    // How many times the boxes were fitted to a new width.
    int fitCount() const { return fits_; }
    // As wide as the boxes' rules make it; it can be narrower, and its boxes then narrow with it.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void build();
    void clear();
    // Hands each renderer its control of the new plan.
    void updateInPlace();
    // Takes a plan that differs only by card lines put in or taken out at one place: the widgets
    // around them stay. False (nothing changed) when the plans differ otherwise.
    bool spliceInPlace(const FormLayoutStatePtr& fresh);
    void applyTabOrder();
    SlotFrame* makeSlot(int slotIndex, QWidget* parent);
    QWidget* makeItem(const LayoutItem& item, QWidget* parent);
    void applyFirstFocus();
    // Sets the boxes' widths for the width the widget has: a control's share of the page becomes
    // its share of that width, and no box is wider than it.
    void fitBoxes();
    // Fits one element (its frame, or a drag group and its cards); answers the width its rule gives.
    int fitItem(const LayoutItem& item, QWidget* element);

    LayoutOptions options_;
    FormLayoutStatePtr state_;
    std::vector<SlotFrame*> frames_;  // by slot index
    std::vector<QWidget*> tabOrder_;
    QWidget* content_ = nullptr;
    bool focusPending_ = false;
    int builds_ = 0;
    // Fits the boxes to the widget's width, unless that width is a widening back to a width
    // already fitted for the same frame and content (see the opening comment of the .cpp).
    void fitToWidth();
    // The content is new: every width may be fitted again.
    void newContent();
    // What the widths are fitted in: the scroll area the widget lies in (its outer size does not
    // change with its bars), else the window.
    QWidget* fitFrame() const;

    // The width the boxes were fitted to; 0 before the widget was first laid out.
    int fittedTo_ = 0;
    int fits_ = 0;
    // What the widths fitted last were fitted for: the content (counted up at every new content),
    // the frame and the frame's size.
    std::uint64_t contentGeneration_ = 0;
    struct FitGround {
        std::uint64_t content = 0;
        QPointer<QWidget> frame;
        QSize frameSize;
        bool operator==(const FitGround& other) const {
            return content == other.content && frame == other.frame && frameSize == other.frameSize;
        }
    };
    FitGround ground_;
    FitGround currentGround() const;
    // The widths fitted on that ground.
    std::vector<int> fittedWidths_;
    // The widest the boxes' rules make the content.
    int ruleWidth_ = 0;
};

}  // namespace neska
