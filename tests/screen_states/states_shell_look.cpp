/*
 * Builds windows that hold the shared widgets still in looks that normally pass: hovered, pressed,
 * busy, expanded, in error. No real pointer is involved, as made-up events go straight to the
 * widget and nothing follows to undo them. The busy look rests on a coroutine that waits for the
 * window's own destruction. Most of this is done while the window is being built, so several
 * states need no step afterwards.
 */
#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHoverEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <memory>
#include <string>
#include <vector>

#include <qcoro/qcorosignal.h>

#include "screen_state.h"
#include "screens/simple_form_generator/app_text_style.h"
#include "screens/simple_form_generator/layout_plan.h"
#include "ui/simple_form_generator/gen/ui/shared/app_text.h"
#include "ui/simple_form_generator/gen/ui/shared/buttons.h"
#include "ui/simple_form_generator/gen/ui/shared/frames.h"
#include "ui/simple_form_generator/gen/ui/shared/overlay_button.h"
#include "ui/simple_form_generator/gen/ui/shared/popups.h"

namespace neska {

namespace shell_look_states {

// A plain window on the page background.
std::unique_ptr<QWidget> pageWindow(int width, int height) {
    auto window = std::make_unique<QWidget>();
    window->setObjectName("lookWindow");
    window->resize(width, height);
    // The palette is changed in a copy and set back, because the widget hands out its own as
    // read-only.
    QPalette pal = window->palette();
    pal.setColor(QPalette::Window, QColor::fromRgba(DefaultTemplateTheme::pageBackground));
    window->setPalette(pal);
    window->setAutoFillBackground(true);
    return window;
}

AppText* heading(const std::string& text, QWidget* parent) {
    TextStyle style;
    style.color = 0xFF444444;
    style.fontSize = 12;
    return new AppText(TextType::primary, text, AppText::Options{.style = style}, parent);
}

// The old position (-1, -1) lies outside the widget, as for a pointer just coming in. sendEvent
// delivers at once and does not take the event over, so one on the stack will do. No leave event
// follows, and the hover look stays.
void hoverOver(QWidget* w) {
    QHoverEvent event(QEvent::HoverEnter, QPointF(2, 2), QPointF(2, 2), QPointF(-1, -1));
    QApplication::sendEvent(w, &event);
}

// A press with no release after it, which leaves the button held down.
void holdPressed(QWidget* w) {
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(4, 4), w->mapToGlobal(QPointF(4, 4)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
}

// An action that runs until the window goes: the busy look stays in the picture.
Task<void> untilGone(QPointer<QObject> window) {
    // The pointer is a parameter by value, so it lives in the coroutine and turns null when the
    // window goes. A window already gone ends the task here; otherwise it sleeps until destroyed
    // is emitted.
    if (!window) co_return;
    co_await qCoro(window.data(), &QObject::destroyed);
}

// One row of looks of a kind of button: normal, hover, pressed, focus, selected, disabled, busy.
void buttonRow(QGridLayout* grid, int row, ButtonType type, const char* name, QWidget* window, bool focusHere) {
    grid->addWidget(heading(name, window), row, 0);
    // Puts a button of the row's type in the given column, with the label "Save" unless the
    // options bring one. The options come by value, so each call starts from its own set.
    const auto make = [&](int column, Button::Options o) {
        o.type = type;
        o.label = o.label.empty() ? "Save" : o.label;
        auto* b = new Button(std::move(o), window);
        grid->addWidget(b, row, column, Qt::AlignLeft);
        return b;
    };
    make(1, {});
    hoverOver(make(2, {}));
    holdPressed(make(3, {}));
    Button* focused = make(4, {});
    // A window has one focus widget at a time, so only one row may take it. That is why the main
    // and the other kind each have a state of their own.
    if (focusHere) focused->setFocus(Qt::OtherFocusReason);
    make(5, {.value = ButtonValue{.isSelected = true}});
    make(6, {.enabled = false});
    // The lambda is a plain function that passes a copy of its pointer on to untilGone, so the
    // waiting task does not lean on the lambda's capture.
    Button* busy = make(7, {.onPressed = [w = QPointer<QObject>(window)](PageRef) { return untilGone(w); },
                            .showLoadingForValidate = true});
    busy->press();
}

std::function<std::unique_ptr<QWidget>()> openButtons(ButtonType focusedKind) {
    return [focusedKind]() -> std::unique_ptr<QWidget> {
        auto window = pageWindow(1000, 260);
        auto* grid = new QGridLayout(window.get());
        grid->setContentsMargins(20, 20, 20, 20);
        grid->setHorizontalSpacing(14);
        grid->setVerticalSpacing(16);
        const char* columns[] = {"normal", "hover", "pressed", "focus", "selected", "disabled", "busy"};
        // The captions start in column 1, as column 0 holds the name of the row. Their order has
        // to match the column numbers in buttonRow: "normal" is 1 and "busy" is 7.
        for (int i = 0; i < 7; ++i) grid->addWidget(heading(columns[i], window.get()), 0, i + 1);
        buttonRow(grid, 1, ButtonType::main, "main", window.get(), focusedKind == ButtonType::main);
        buttonRow(grid, 2, ButtonType::other, "other", window.get(), focusedKind == ButtonType::other);
        // A small "+", tiny buttons chosen and not.
        grid->addWidget(heading("small, tiny", window.get()), 3, 0);
        auto* small = new QWidget(window.get());
        auto* row = new QHBoxLayout(small);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        row->addWidget(new Button({.type = ButtonType::main, .label = "+", .isSmall = true}, small));
        row->addWidget(new Button({.type = ButtonType::other, .label = "OK", .isSmall = true}, small));
        row->addWidget(new TinyButton({.name = "S", .label = "S"}, small));
        row->addWidget(new TinyButton({.name = "M", .label = "M", .isSelected = true}, small));
        row->addWidget(new TinyButton({.name = "XL", .label = "XL"}, small));
        row->addStretch(1);
        // Spans columns 1 to 7, so these narrow buttons do not have to follow the widths of the
        // columns above.
        grid->addWidget(small, 3, 1, 1, 7);
        // Row 4 and column 8 are empty and take up the spare room, which keeps the buttons
        // together at the top left.
        grid->setRowStretch(4, 1);
        grid->setColumnStretch(8, 1);
        return window;
    };
}

std::unique_ptr<QWidget> openExpandable() {
    auto window = pageWindow(760, 260);
    auto* row = new QHBoxLayout(window.get());
    row->setContentsMargins(20, 20, 20, 20);
    row->setSpacing(30);
    // The icons need an action; this one gives back a finished task with an empty text.
    const auto none = [](GenControls, PageRef) { return ready(std::string()); };
    std::vector<GenExpandIcon> icons{GenExpandIcon(GenIcon{.name = "photo_camera"}, "camera", "Camera", none),
                                     GenExpandIcon(GenIcon{.name = "image"}, "photo", "Photo", none),
                                     GenExpandIcon(GenIcon{.name = "attach_file"}, "file", "File", none)};
    // Stacks a caption and the button in a column of its own and returns the button, so the caller
    // can still expand it after it is placed.
    const auto column = [&](const char* what, OverlayButton* button) {
        auto* box = new QVBoxLayout();
        box->setSpacing(8);
        box->addWidget(heading(what, window.get()));
        box->addWidget(button);
        box->addStretch(1);
        row->addLayout(box);
        return button;
    };
    column("collapsed", new OverlayButton({.name = "closed", .label = "Add a picture", .expandIcons = icons},
                                          window.get()));
    OverlayButton* open = column(
        "expanded", new OverlayButton({.name = "open", .label = "Add a picture", .expandIcons = icons}, window.get()));
    OverlayButton* empty =
        column("no icons", new OverlayButton({.name = "empty", .label = "Attach"}, window.get()));
    // The button without icons is toggled too, to show what it looks like then. Finishing the
    // animation by hand puts both in their end state at once, with no wait for a timer.
    for (OverlayButton* b : {open, empty}) {
        b->toggleExpansion();
        b->finishAnimation();
    }
    row->addStretch(1);
    return window;
}

// The framed group of three controls with the middle one in error, and a control on its own.
std::unique_ptr<QWidget> openFrames() {
    auto window = pageWindow(560, 300);
    auto* column = new QVBoxLayout(window.get());
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(0);
    // The sticks around the three fields make them one group, and the plan works out for each slot
    // how it joins its neighbours. The 1600 by 900 screen is an input to the plan, not the size of
    // this window.
    const LayoutPlan plan =
        layoutControls({GenControl::stick(), GenControl::textField("name", "Name"),
                        GenControl::textField("vat", "VAT number"), GenControl::textField("city", "City"),
                        GenControl::stick()},
                       {}, {.screen = {1600, 900}});
    const char* values[] = {"Garage Dupont", "BE01", "Liège"};
    int i = 0;
    for (const LayoutSlot& slot : plan.controlSlots) {
        // Slots with no control or with something other than a text field are passed over before i
        // counts on. So i stays within 0 to 2 and matches values, and i == 1 puts the error on the
        // VAT field with "BE01". A fourth text field in the plan would need a fourth value.
        if (!slot.control || slot.control->controlType != GenControlType::textField) continue;
        auto* edit = new QLineEdit(QString::fromUtf8(values[i]));
        // The edit's own frame is off, so that the decorator's is the only one. The margins of 14
        // above and 2 below push the text down in the box.
        edit->setFrame(false);
        edit->setTextMargins(10, 14, 10, 2);
        column->addWidget(new BorderDecorator(edit, {.hasError = i == 1, .label = slot.control->label,
                                                     .stick = slot.stick}, window.get()));
        ++i;
    }
    column->addSpacing(20);
    auto* alone = new QLineEdit("C1");
    alone->setFrame(false);
    alone->setTextMargins(10, 14, 10, 2);
    column->addWidget(new BorderDecorator(alone, {.label = "Code"}, window.get()));
    column->addStretch(1);
    return window;
}

std::string openSimplePopup(QWidget& window) {
    showSimplePopup(&window, "The item was saved.", "OK", GenIcon{"check_circle", 0xFF2E7D32});
    return "";
}

}  // namespace shell_look_states

std::vector<ScreenState> shellLookStates() {
    using namespace shell_look_states;
    return {
        {"look-buttons-main", "each button look, main and other, the main row's focused", openButtons(ButtonType::main),
         {}},
        {"look-buttons-other", "each button look, the other row's focused", openButtons(ButtonType::other), {}},
        {"look-expandable", "the expandable button collapsed, expanded, and with no icons", openExpandable,
         [](QWidget&) {
             // None of them focused: each shows its plain look.
             if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
             return std::string();
         }},
        {"look-frames", "a framed group with the middle piece in error, and a frame on its own", openFrames, {}},
        {"look-popup", "a simple pop-up with an icon and OK", [] { return pageWindow(600, 400); }, openSimplePopup},
    };
}

}  // namespace neska
