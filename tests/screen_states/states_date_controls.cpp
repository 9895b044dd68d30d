/*
 * Shows a form of date fields built in code, then its calendar, then a typed date that the
 * calendar refuses. The three states share openDateForm, which registers the screen and opens its
 * page, and their drivers build on one another: the refusal first opens the calendar, which first
 * brings the form to its shown state. A driver returns an empty string on success and otherwise
 * the step that failed. The order of focus changes matters, since the error on the required field
 * comes from leaving it empty.
 */
#include <QApplication>
#include <QCalendarWidget>
#include <QTest>
#include <memory>
#include <stdexcept>
#include <string>

#include "app/main/app_start.h"
#include "app/main/main_page.h"
#include "screen_state.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "ui/simple_form_generator/gen/layout/form_layout_widget.h"
#include "ui/simple_form_generator/gen/pages/gen_form_page.h"
#include "ui/simple_form_generator/gen/ui/control_widget/date_time_picker.h"
#include "ui/simple_form_generator/gen/ui/shared/date_time_field.h"

namespace neska {
namespace {

// An appointment form of a screen registered in code: a frame of two rows (a day and a start, a
// required deadline and an empty reminder), a delivery date beside a label column, and a
// read-only date.
class DateControlsScreen : public GenListForm {
public:
    DateControlsScreen() : GenListForm("ScreenDates") { formMaxWidth = 760; }

    // The row markers must balance. The empty inner startRow and endRow stand between Start and
    // Deadline, where the frame's first row ends and its second begins. The widths fill each row:
    // 40 + 60 and 50 + 50.
    Task<GenControls> genFormGetControls(GenRequest) override {
        GenControlPtr day = GenControl::dateTimePicker("day", DateTime::local(2024, 3, 5), "Day", 40);
        // A format without a time, which is also the shape of the text typed by
        // dateControlsRefuseTyped.
        day->format = "dd/MM/yyyy";
        GenControlPtr start = GenControl::dateTimePicker("start", DateTime::local(2024, 3, 5, 14, 30), "Start", 60);
        // No value and, below, a required one: together they let the driver provoke the error. The
        // reminder is just as empty but not required, so it shows the contrast.
        GenControlPtr deadline = GenControl::dateTimePicker("deadline", std::nullopt, "Deadline", 50);
        deadline->isNotEmpty = true;
        GenControlPtr reminder = GenControl::dateTimePicker("reminder", std::nullopt, "Reminder", 50);
        GenControlPtr delivery = GenControl::dateTimePicker("delivery", DateTime::local(2024, 3, 12), "Delivery");
        delivery->format = "dd/MM/yyyy";
        delivery->labelWidth = 120;
        GenControlPtr created = GenControl::dateTimePicker("created", DateTime::local(2024, 2, 28, 9, 5), "Created");
        created->isReadOnly = true;
        co_return GenControls{GenControl::text("Appointment", {.fieldName = "title"}),
                              GenControl::stick(),
                              GenControl::startRow(),
                              day,
                              start,
                              GenControl::startRow(),
                              GenControl::endRow(),
                              deadline,
                              reminder,
                              GenControl::endRow(),
                              GenControl::stick(),
                              delivery,
                              created};
    }
};

std::unique_ptr<QWidget> openDateForm() {
    if (std::string e = openFirstFolder("demo"); !e.empty()) throw std::runtime_error("the folder demo: " + e);
    // Registered under the name ScreenDates before the page is opened with the same table name,
    // which is how the page finds the screen.
    GenListForm::registerForm(std::make_shared<DateControlsScreen>());
    auto window = std::make_unique<MainPage>(InitAppData{"/login"});
    window->resize(900, 620);
    GenFormArguments args;
    args.objectId = 7;
    args.title = "Appointment";
    args.tableName = "ScreenDates";
    args.hasTitleBar = true;
    if (!window->pageStack()->replaceAll(RouteSettings{"/gen_form", args})) throw std::runtime_error("no form page");
    return window;
}

FormBuilderDateTimePickerCustom* dateControlsField(GenFormPage* page, const std::string& name) {
    // qobject_cast gives null for a null renderer as well as for one of another class, so a field
    // not yet built and a wrong control both yield null here.
    auto* picker = qobject_cast<DateTimePicker*>(page->layoutWidget()->renderer(name));
    return picker ? picker->field() : nullptr;
}

// The form shown, the required deadline left empty (in error), the delivery date focused.
std::string dateControlsShowForm(QWidget& window, GenFormPage** shown) {
    auto* main = qobject_cast<MainPage*>(&window);
    auto* page = main ? qobject_cast<GenFormPage*>(main->pageStack()->currentWidget()) : nullptr;
    if (!page) return "the window shows no form page";
    // Polls for delivery, which comes after deadline and day in the form; the fields used later
    // are then taken as present and are not checked for null.
    if (!QTest::qWaitFor([&] { return dateControlsField(page, "delivery") != nullptr; }))
        return "the form page shows no date fields";
    FormBuilderDateTimePickerCustom* deadline = dateControlsField(page, "deadline");
    FormBuilderDateTimePickerCustom* delivery = dateControlsField(page, "delivery");
    // The deadline gets the focus and loses it at once to delivery. Leaving it empty triggers the
    // check, and delivery is left as the focused field for the picture.
    deadline->setFocus(Qt::TabFocusReason);
    delivery->setFocus(Qt::TabFocusReason);
    QTest::qWait(50);
    // The error is read from the surrounding picker, not from the inner field that took the focus.
    auto* picker = qobject_cast<DateTimePicker*>(page->layoutWidget()->renderer("deadline"));
    if (!picker || !picker->hasError()) return "the required deadline shows no error";
    // Set on success alone; callers that do not need the page pass null.
    if (shown) *shown = page;
    return "";
}

// Fits the shared steps to the one-argument form that a state's driver has.
std::string dateControlsDriveForm(QWidget& window) { return dateControlsShowForm(window, nullptr); }

std::string dateControlsOpenCalendar(QWidget& window) {
    GenFormPage* page = nullptr;
    if (std::string e = dateControlsShowForm(window, &page); !e.empty()) return e;
    FormBuilderDateTimePickerCustom* day = dateControlsField(page, "day");
    day->setFocus(Qt::MouseFocusReason);
    // showPicker has to return while the dialog is still open, because the dialog is fetched right
    // after it.
    if (!day->showPicker() || !day->openDialog()) return "the day's calendar did not open";
    // An existing dialog is not yet a visible one, so this waits up to 5 seconds for its window to
    // be exposed. The dialog stays open on success, as it is part of the picture.
    if (!QTest::qWaitForWindowExposed(day->openDialog(), 5000)) return "the calendar was never shown";
    return "";
}

// A date that is no date typed in the open calendar and confirmed by Enter: refused there.
std::string dateControlsRefuseTyped(QWidget& window) {
    if (std::string e = dateControlsOpenCalendar(window); !e.empty()) return e;
    // Fetched again, because dateControlsOpenCalendar reports a message and not the page.
    GenFormPage* page = shownFormPage(window);
    FormBuilderDateTimePickerCustom* day = page ? dateControlsField(page, "day") : nullptr;
    DateFieldDialog* dialog = day ? day->openDialog() : nullptr;
    if (!dialog) return "no calendar";
    // Keys go to the widget with the focus inside the dialog, or to the calendar itself if none
    // has it. Enter is sent to the same widget, so that it confirms the text just typed.
    QWidget* keys = dialog->focusWidget() ? dialog->focusWidget() : static_cast<QWidget*>(dialog->calendar());
    // Well formed for dd/MM/yyyy, but February 2026 has 28 days, so it is the date that is refused
    // and not its notation.
    QTest::keyClicks(keys, "31/02/2026");
    QTest::keyClick(keys, Qt::Key_Return);
    QTest::qWait(50);
    // The refusal text is the proof. Without it the state would pass even if the dialog had
    // quietly ignored the entry.
    if (dialog->refusal().isEmpty()) return "the typed date was not refused";
    return "";
}

}  // namespace

std::vector<ScreenState> dateControlStates() {
    return {
        {"date-field", "date fields: a day and a start in a frame, a required one in error, one beside a label column",
         openDateForm, dateControlsDriveForm},
        {"date-calendar-open", "the calendar of the day open over the same form", openDateForm,
         dateControlsOpenCalendar},
        {"date-calendar-refused", "31/02/2026 typed in that calendar and Enter: refused there, the day before kept",
         openDateForm, dateControlsRefuseTyped},
    };
}

}  // namespace neska
