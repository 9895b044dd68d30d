/*
 * Registers two made-up forms and opens one of them in a real main window, so that the drop-down's
 * looks can be shown together. openDropdowns builds the window and throws when it cannot.
 * driveDropdowns then brings that window into its final look and returns an empty string, or a
 * message saying what did not appear. The two states share both functions and differ in one flag,
 * which opens the payment list.
 */
#include <QTest>
#include <stdexcept>

#include "app/main/app_start.h"
#include "app/main/main_page.h"
#include "screen_state.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "ui/simple_form_generator/gen/layout/form_layout_widget.h"
#include "ui/simple_form_generator/gen/pages/gen_form_page.h"
#include "ui/simple_form_generator/gen/ui/control_widget/dropdown_controls.h"

namespace neska {
namespace {

// The journals the child-table drop-down picks from: written by code and name.
class DropdownJournalScreen : public GenListForm {
public:
    DropdownJournalScreen() : GenListForm("ScreenDropdownJournal") {}
    // Id 5 gets a ready text because the order form's journal control starts on 5; another id, say
    // 7, gives "J7".
    Task<std::string> genGetDropdownDisplay(GenRequest r) override {
        co_return r.objectId == 5 ? std::string("VEN - Sales journal") : "J" + std::to_string(r.objectId);
    }
};

// An order form with every look of the drop-down: by code and name, required and empty, in a
// label column with a code that is not a choice, a row of buttons, and a journal of another table.
class DropdownFormScreen : public GenListForm {
public:
    // The name given here is the key that openDropdowns puts in args.tableName, so the two strings
    // must change together.
    DropdownFormScreen() : GenListForm("ScreenDropdowns") { formMaxWidth = 900; }

    Task<GenControls> genFormGetControls(GenRequest) override {
        const std::map<std::string, std::string> payments{{"01", "Cash"}, {"02", "Card"}, {"03", "Cheque"}};
        // Code "02" starts the control on Card. Its 50 percent and the 50 of the shipping method
        // fill the one row between startRow and endRow.
        GenControlArgs::Dropdown payment{.dropdownItems = payments, .initialValue = GenValue("02"), .widthPercentage = 50};
        // Designated initialisers must follow the order in which the struct declares its fields,
        // so a new field cannot be put just anywhere in these lists.
        GenControlArgs::Dropdown method{.dropdownDisplayControl = GenDropdownDisplay::name,
                                        .dropdownDisplayList = GenDropdownDisplay::name,
                                        .dropdownItems = std::map<std::string, std::string>{{"P", "Post"}, {"C", "Courier"}},
                                        .initialValue = GenValue(""),
                                        .widthPercentage = 50};
        GenControlArgs::Dropdown country{.dropdownItems = std::map<std::string, std::string>{{"BE", "Belgium"}, {"FR", "France"}},
                                         .initialValue = GenValue("LU"),
                                         .labelWidth = 120};
        GenControlArgs::Dropdown delivery{.dropdownDisplayControl = GenDropdownDisplay::name,
                                          .dropdownItems = std::map<std::string, std::string>{
                                              {"01", "Morning"}, {"02", "Afternoon"}, {"03", "Evening"}, {"04", "Weekend"}},
                                          .initialValue = GenValue("02"),
                                          .isButtons = true};
        // The child table name must equal the name DropdownJournalScreen registers, since that
        // form supplies the text for id 5.
        GenControlArgs::Dropdown journal{.childTableName = "ScreenDropdownJournal", .initialValue = GenValue(5)};
        GenControlPtr m = GenControl::dropdown("method", "Shipping", method);
        // Being required is a property of the control, not of the Dropdown arguments, so it is set
        // after the control is made.
        m->isNotEmpty = true;
        co_return GenControls{
            GenControl::startRow(),
            GenControl::dropdown("payment", "Payment", payment),
            m,
            GenControl::endRow(),
            GenControl::dropdown("country", "Country", country),
            GenControl::dropdown("delivery", "Delivery", delivery),
            GenControl::dropdown("journal", "Journal", journal),
        };
    }
};

// Both forms are registered before the page is asked for, because the page finds its form through
// the table name. A failure throws, and the unique_ptr then destroys a window already made.
std::unique_ptr<QWidget> openDropdowns() {
    if (std::string e = openFirstFolder("demo"); !e.empty()) throw std::runtime_error("the folder demo: " + e);
    GenListForm::registerForm(std::make_shared<DropdownJournalScreen>());
    GenListForm::registerForm(std::make_shared<DropdownFormScreen>());
    auto window = std::make_unique<MainPage>(InitAppData{"/login"});
    window->resize(1100, 700);
    GenFormArguments args;
    args.objectId = 3;
    args.title = "Order 3";
    args.tableName = "ScreenDropdowns";
    args.hasTitleBar = true;
    if (!window->pageStack()->replaceAll(RouteSettings{"/gen_form", args})) throw std::runtime_error("no form page");
    return window;
}

// Gives null both for a window of another class and for a current page that is not a form page;
// qobject_cast passes a null on.
GenFormPage* dropdownsPage(QWidget& window) {
    auto* main = qobject_cast<MainPage*>(&window);
    return main ? qobject_cast<GenFormPage*>(main->pageStack()->currentWidget()) : nullptr;
}

// The shipping method checked (required, nothing chosen), the focus on the payment; open: its list shows.
std::string driveDropdowns(QWidget& window, bool open) {
    GenFormPage* page = dropdownsPage(window);
    if (!page) return "the window shows no form page";
    const auto of = [&](const char* name) { return page->layoutWidget()->renderer(name); };
    // The journal is the last control in the form's list and is polled by name, as the controls
    // come from a coroutine and may not exist yet. A lookup made once, before this wait, could
    // stay null.
    if (!QTest::qWaitFor([&] { return of("journal") != nullptr; })) return "the form shows no drop-downs";
    auto* method = qobject_cast<SearchableDropdown*>(of("method"));
    auto* payment = qobject_cast<SearchableDropdown*>(of("payment"));
    auto* journal = qobject_cast<ChildTableDropdown*>(of("journal"));
    // A null here means either a missing renderer or one of another class.
    if (!method || !payment || !journal) return "a drop-down has the wrong renderer";
    method->setError();
    payment->comboBox()->setFocus(Qt::TabFocusReason);
    // The journal's text arrives separately from its control, so both it and the error are awaited
    // before the list opens.
    if (!QTest::qWaitFor([&] { return journal->displayText().has_value() && method->hasError(); }))
        return "the journal's text or the shipping's error did not come";
    if (open) payment->comboBox()->showPopup();
    // Runs the event loop for 80 ms so that pending layout and painting can finish.
    QTest::qWait(80);
    return "";
}

}  // namespace

std::vector<ScreenState> dropdownStates() {
    return {
        {"dropdowns", "drop-downs: closed and focused, required in error, a label column with \"???\", a button row, a child table",
         openDropdowns, [](QWidget& w) { return driveDropdowns(w, false); }},
        {"dropdown-open", "the payment drop-down's list open on Card", openDropdowns,
         [](QWidget& w) { return driveDropdowns(w, true); }},
    };
}

}  // namespace neska
