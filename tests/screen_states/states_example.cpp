/*
 * Opens the example form in the main window, picks test 21 with the keyboard, tabs to the Run
 * button, presses it and waits for the result message. exampleOpen must set the developer mode and
 * the database type before the window is made, and throws on failure. exampleRun works through key
 * presses and reports the first step that fails as text.
 */
#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "app/main/app_start.h"
#include "app/main/main_page.h"
#include "base/services/cloud_db_access.h"
#include "base/services/session_service.h"
#include "base/services/shared_pref.h"
#include "screen_state.h"
#include "screens/simple_form_generator/gen_form_arguments.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "ui/simple_form_generator/gen/pages/gen_form_page.h"
#include "ui/simple_form_generator/gen/pages/page_stack.h"
#include "ui/simple_form_generator/gen/ui/control_widget/dropdown_controls.h"

namespace neska {
namespace example_states {

// The demo folder taken for a server's one, in developer mode: where the runner is offered.
std::unique_ptr<QWidget> exampleOpen() {
    // A first failure is taken to mean that the preferences are not loaded yet: they are
    // initialised and the value is set once more. Only a second failure throws.
    if (!SharedPref::set("isDeveloperMode", "true").empty()) {
        if (std::string e = SharedPref::init(); !e.empty()) throw std::runtime_error("the preferences: " + e);
        if (std::string e = SharedPref::set("isDeveloperMode", "true"); !e.empty())
            throw std::runtime_error("the developer mode: " + e);
    }
    if (std::string e = openFirstFolder("demo"); !e.empty()) throw std::runtime_error("the folder demo: " + e);
    // This is a copy, so the changed type takes effect only when it is handed back through
    // setCloudDbAccess. The folder has to be open first, or there is no access to copy.
    std::optional<CloudDbAccess> access = SessionService::apiParam().cloudDbAccess;
    if (!access) throw std::runtime_error("no folder is open");
    access->dbType = "logistics";
    SessionService::setCloudDbAccess(access);
    auto window = std::make_unique<MainPage>(InitAppData{"/login"});
    window->resize(900, 560);
    GenFormArguments args;
    args.tableName = GenListForms::example;
    args.title = "Examples";
    if (!static_cast<MainPage*>(window.get())->pageStack()->pushNamed("/gen_form", args))
        throw std::runtime_error("no page pushed");
    return window;
}

// Test 21 chosen by keyboard and run: its result in the page's message.
std::string exampleRun(QWidget& w) {
    if (std::string e = waitForShownForm(w); !e.empty()) return e;
    GenFormPage* form = shownFormPage(w);
    auto* combo = form ? form->findChild<DropdownCombo*>() : nullptr;
    if (!combo) return "no test list";
    combo->setFocus(Qt::TabFocusReason);
    // The text is tested before each press, so a list already on test 21 gets none, and 12 presses
    // are the limit. The " - " in the prefix keeps an entry such as "210 - x" from matching.
    for (int i = 0; i < 12 && !combo->closedText().startsWith("21 - "); ++i) QTest::keyClick(combo, Qt::Key_2);
    combo->hidePopup();
    if (!combo->closedText().startsWith("21 - ")) return "test 21 not chosen";
    QWidget* run = nullptr;
    // Tab moves the focus, so the focused widget is read again after each press. The button is
    // known by its "text" property, which needs no particular class; a widget without one gives an
    // empty text and is passed over.
    for (int i = 0; i < 20 && !run; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* f = QApplication::focusWidget();
        if (f && f->property("text").toString() == "Run") run = f;
    }
    if (!run) return "no Run button in the tab order";
    QTest::keyClick(run, Qt::Key_Return);
    // Up to 100 rounds with a 100 ms pause make about ten seconds. The search covers the widgets
    // of the whole application, since a message need not be a child of this window, and skips
    // hidden labels.
    for (int i = 0; i < 100; ++i) {
        for (QWidget* widget : QApplication::allWidgets()) {
            auto* label = qobject_cast<QLabel*>(widget);
            if (label && label->objectName() == "popupMessage" && label->isVisible() &&
                label->text().contains("Done in")) {
                QTest::qWait(300);
                return "";
            }
        }
        QTest::qWait(100);
    }
    return "no result shown";
}

}  // namespace example_states

std::vector<ScreenState> exampleStates() {
    using namespace example_states;
    return {
        {"example-runner-run", "the example runner after a run: test 21's commands and display text, done in so many "
                               "milliseconds",
         exampleOpen, exampleRun},
    };
}

}  // namespace neska
