/*
 * Opens developer sample forms by table name in a fresh main window and waits until they can be
 * seen. The demo folder and the developer flag are set before the window is built, so the form
 * starts in that mode. Setup failures are thrown, while the waiting step returns its failure as
 * text.
 */
#include <QTest>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/main/app_start.h"
#include "app/main/main_page.h"
#include "base/services/shared_pref.h"
#include "screen_state.h"
#include "screens/simple_form_generator/gen_form_arguments.h"
#include "ui/simple_form_generator/gen/pages/page_stack.h"

namespace neska {
namespace samples_states {

// The developer sample of that table name opened as a form, as the Developer menu opens it, in
// developer mode on the demo folder.
std::function<std::unique_ptr<QWidget>()> openSample(const char* table, const char* title, int height) {
    // Captures the table and title as bare pointers, so both must outlive the returned function;
    // the string literals used below do.
    return [table, title, height]() -> std::unique_ptr<QWidget> {
        if (std::string e = openFirstFolder("demo"); !e.empty()) throw std::runtime_error("the folder demo: " + e);
        if (std::string e = SharedPref::set("isDeveloperMode", "true"); !e.empty()) throw std::runtime_error(e);
        auto window = std::make_unique<MainPage>(InitAppData{"/login"});
        window->resize(1000, height);
        GenFormArguments args;
        args.tableName = table;
        args.title = title;
        args.hasTitleBar = true;
        // Replaces the whole page stack, leaving the sample as its only page.
        if (!window->pageStack()->replaceAll(RouteSettings{"/gen_form", args})) throw std::runtime_error("no form page");
        return window;
    };
}

// The extra wait comes after the form is in place, for content that changes with time. With the
// default 0 it is skipped; the charts pass 2300, so their timer runs for 2.3 seconds more.
std::function<std::string(QWidget&)> shownAt(std::string fieldName, int waitMs = 0) {
    return [fieldName, waitMs](QWidget& window) -> std::string {
        if (std::string e = waitForFormScrolledTo(window, fieldName); !e.empty()) return e;
        if (waitMs > 0) QTest::qWait(waitMs);
        return "";
    };
}

}  // namespace samples_states

std::vector<ScreenState> samplesStates() {
    using namespace samples_states;
    return {
        {"sample-quantity", "the quantity sample: two rows without sizes and the sized item's S, M and L rows",
         openSample("TestForm", "Test form only", 900), shownAt("")},
        {"sample-controls", "the controls sample: one control of each common kind and its button",
         openSample("TestFormDevNeSka", "Test form only DevNeSka", 900), shownAt("")},
        // The timer has ticked twice by the grab: the upload bar has left 0.
        {"sample-charts", "the chart sample: the text and date sheet, the progress bars and the first line chart",
         openSample("ChartExamples", "Chart Examples", 1000), shownAt("", 2300)},
    };
}

}  // namespace neska
