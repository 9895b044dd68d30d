/*
 * Shows one order form with the small controls and drives it into its refused, busy and focused
 * looks. The form gives two of its controls a validator that refuses them once they are on, and
 * one button a check that stays pending. The opener registers the form and routes a main window to
 * it; the step then clicks the controls by their field names and waits until the looks are there.
 * The pending check hangs on an object that the step makes as a child of the window, so it ends
 * when the window is destroyed.
 */
#include <QPointer>
#include <QTest>
#include <memory>
#include <stdexcept>
#include <string>

#include <qcoro/qcorosignal.h>

#include "app/main/app_start.h"
#include "app/main/main_page.h"
#include "screen_state.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "ui/simple_form_generator/gen/layout/form_layout_widget.h"
#include "ui/simple_form_generator/gen/pages/gen_form_page.h"
#include "ui/simple_form_generator/gen/ui/control_widget/check_controls.h"
#include "ui/simple_form_generator/gen/ui/control_widget/text_controls.h"
#include "ui/simple_form_generator/gen/ui/shared/buttons.h"

namespace neska {
namespace {

// What the busy button's check waits for: it goes with the window, after the page.
QPointer<QObject> smallControlsGate;

Task<std::string> smallControlsWaitForGate() {
    // Awaits through a copy of its own, since the shared pointer may be set to another window's
    // object while this task is still waiting. With no gate set, the check ends at once with an
    // empty text and the button would not stay busy.
    QPointer<QObject> gate = smallControlsGate;
    if (gate) co_await qCoro(gate.data(), &QObject::destroyed);
    co_return std::string();
}

// The message when the control of that name is on.
Task<std::string> smallControlsRefuseWhenOn(GenControls controls, std::string fieldName, std::string message) {
    // The type is tested before the value is read, because the list also holds controls whose
    // value is not a bool, such as the selected button. Null entries are skipped. When the control
    // is off or absent, the empty text below means no objection.
    for (const GenControlPtr& c : controls)
        if (c && c->fieldName == fieldName && c->value.is<bool>() && c->value.get<bool>()) co_return message;
    co_return std::string();
}

GenValidate smallControlsRefusal(std::string fieldName, std::string message) {
    // A plain lambda that hands copies to the coroutine, whose parameters then live as long as the
    // task does. Were the lambda itself the coroutine, it would read its captures through an
    // object that may be gone by the time it resumes.
    return [fieldName, message](GenControls controls, PageRef) {
        return smallControlsRefuseWhenOn(std::move(controls), fieldName, message);
    };
}

Task<std::string> smallControlsNothing(GenControls, PageRef) { co_return std::string(); }

// An order form with the small controls: texts and tags, separators, check boxes, switches and
// buttons.
class SmallControlsScreen : public GenListForm {
public:
    SmallControlsScreen() : GenListForm("ScreenSmallControls") { formMaxWidth = 720; }

    Task<GenControls> genFormGetControls(GenRequest) override {
        TextStyle title;
        title.color = 0xFF262F63;
        title.fontSize = 20;
        title.fontWeight = 700;
        TextStyle paid;
        paid.color = 0xFFFFFFFF;
        paid.fontSize = 14;
        TextStyle pending;
        pending.color = 0xFF8A4B00;
        pending.backgroundColor = 0xFFFFE0B2;
        pending.fontSize = 14;
        GenControlPtr paidTag = GenControl::tag("Paid", paid);
        // The tag is made without a name, so it is set here. Its 30 percent and the 70 of the
        // label beside it fill the row.
        paidTag->fieldName = "paidTag";
        paidTag->backColor = 0xFF2E7D32;
        paidTag->widthPercentage = 30;
        GenControlPtr pendingTag = GenControl::tag("Pending", pending);
        pendingTag->fieldName = "pendingTag";
        pendingTag->widthPercentage = 30;

        GenControlPtr sunday = GenControl::checkBox("sunday", false, "Deliver on Sunday");
        // The name given to the validator has to be the control's own field name, as the check
        // looks it up among all the controls. The box starts off, so the refusal shows only after
        // a click turns it on.
        sunday->validate = smallControlsRefusal("sunday", "No deliveries on Sunday.");
        GenControlPtr express = GenControl::switchBox("express", false, "Express delivery");
        express->validate = smallControlsRefusal("express", "Not available for this address.");

        GenControlPtr small = GenControl::buttonFunction("Print", smallControlsNothing, {.fieldName = "small", .isSmall = true});
        GenControlPtr selected = GenControl::buttonFunction("Monthly", smallControlsNothing, {.fieldName = "selected", .widthPercentage = 25});
        selected->value = ButtonValue{.isSelected = true};
        // The check waits for the gate, and showLoadingForValidate asks for the loading look
        // during it; driveSmallControls waits for the two together.
        GenControlPtr busy = GenControl::buttonFunction(
            "Sending", [](GenControls, PageRef) { return smallControlsWaitForGate(); },
            {.fieldName = "busy", .showLoadingForValidate = true, .widthPercentage = 25});
        GenControlPtr space = GenControl::horizontalSpace();
        space->fieldName = "gap";
        space->initialValue = 24.0;

        // The order of this list is the order on the form. Each row() needs its endRow(), and the
        // two stick() entries enclose the three switches as one group. The names "sunday",
        // "express", "paper" and "busy" are those that driveSmallControls asks for, so a renaming
        // has to be made in both places.
        co_return GenControls{
            GenControl::text("Order 2024-0117", {.fieldName = "title", .textStyle = title}),
            GenControl::text("Garage Dupont, Rue de la Station 12, 4000 Liège. Delivery between 8:00 and 12:00; "
                             "ring at the workshop door.",
                             {.fieldName = "note"}),
            GenControl::row(),
            GenControl::text("Payment", {.fieldName = "paymentLabel", .widthPercentage = 70}),
            paidTag,
            GenControl::endRow(),
            GenControl::row(),
            GenControl::text("Delivery", {.fieldName = "deliveryLabel", .widthPercentage = 70}),
            pendingTag,
            GenControl::endRow(),
            GenControl::separator("Delivery options", "optionsSeparator"),
            GenControl::checkBox("newsletter", true, "Send the newsletter"),
            GenControl::checkBox("paper", false, "Paper invoice"),
            sunday,
            GenControl::separator("", "plainSeparator"),
            GenControl::stick(),
            GenControl::switchBox("reminders", true, "Payment reminders"),
            GenControl::switchBox("sms", false, "Text messages"),
            express,
            GenControl::stick(),
            GenControl::separator("Actions", "actionsSeparator"),
            GenControl::row(),
            small,
            selected,
            space,
            busy,
            GenControl::endRow(),
        };
    }
};

std::unique_ptr<QWidget> openSmallControlsForm() {
    if (std::string e = openFirstFolder("demo"); !e.empty()) throw std::runtime_error("the folder demo: " + e);
    GenListForm::registerForm(std::make_shared<SmallControlsScreen>());
    auto window = std::make_unique<MainPage>(InitAppData{"/login"});
    window->resize(1000, 900);
    GenFormArguments args;
    args.objectId = 117;
    args.title = "Order 2024-0117";
    // Must be the name that the SmallControlsScreen constructor passes to GenListForm, since it is
    // what links the page to the form registered above.
    args.tableName = "ScreenSmallControls";
    args.hasTitleBar = true;
    if (!window->pageStack()->replaceAll(RouteSettings{"/gen_form", args})) throw std::runtime_error("no form page");
    return window;
}

// Ticks the Sunday box and the express switch (both refused), presses the busy button, and leaves
// the keyboard focus on the paper-invoice box.
std::string driveSmallControls(QWidget& window) {
    auto* main = qobject_cast<MainPage*>(&window);
    auto* page = main ? qobject_cast<GenFormPage*>(main->pageStack()->currentWidget()) : nullptr;
    if (!page) return "the window shows no form page";
    FormLayoutWidget* layout = page->layoutWidget();
    // The form loads its controls while the event loop runs, so the step waits for a renderer
    // first. The others are looked up right after and tested for null, which also catches a
    // renderer of another type.
    if (!QTest::qWaitFor([&] { return layout->renderer("busy") != nullptr; })) return "the form shows no controls";
    auto* sunday = qobject_cast<CheckBoxControl*>(layout->renderer("sunday"));
    auto* express = qobject_cast<SwitchBoxControl*>(layout->renderer("express"));
    auto* busy = qobject_cast<ButtonControl*>(layout->renderer("busy"));
    if (!sunday || !express || !busy || !busy->button()) return "the small controls have other renderers";
    // Made before the busy button is clicked: its check looks for the gate when it starts and
    // would end at once without one. The window owns the object and deletes it, which lets the
    // waiting check finish.
    smallControlsGate = new QObject(&window);
    QTest::mouseClick(sunday->toggle(), Qt::LeftButton);
    QTest::mouseClick(express->toggle(), Qt::LeftButton);
    QTest::mouseClick(busy->button(), Qt::LeftButton);
    // One wait covers both refusals and the loading look, so all three must hold at the same
    // moment. The focus is moved only after that, as the mouse clicks could have taken it
    // elsewhere.
    if (!QTest::qWaitFor([&] { return sunday->hasError() && express->hasError() && busy->button()->isLoading(); }))
        return "the refusals or the busy look did not show";
    // The keyboard focus on the paper-invoice box.
    if (auto* paper = qobject_cast<CheckBoxControl*>(layout->renderer("paper"))) paper->toggle()->setFocus(Qt::TabFocusReason);
    QTest::qWait(50);
    return "";
}

}  // namespace

std::vector<ScreenState> smallControlStates() {
    return {
        {"small-controls",
         "texts and tags, separators, check boxes and switches on, off and refused, small, selected and busy buttons",
         openSmallControlsForm, driveSmallControls},
    };
}

}  // namespace neska
