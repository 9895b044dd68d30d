/*
 * Opens the same customer form at four window sizes, to show how its layout follows the width.
 * openCustomerForm returns a closure for one size, and waitForForm lets the page build its
 * controls before the state counts as ready.
 */
#include <QTest>
#include <stdexcept>

#include "app/main/app_start.h"
#include "app/main/main_page.h"
#include "screen_state.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "support/customer_form_screen.h"
#include "ui/simple_form_generator/gen/layout/form_layout_widget.h"
#include "ui/simple_form_generator/gen/pages/gen_form_page.h"

namespace neska {
namespace {

// Width and height are captured by value, since the closure runs long after the call. The folder,
// the form and the window are set up again at each opening.
std::function<std::unique_ptr<QWidget>()> openCustomerForm(int width, int height) {
    return [width, height]() -> std::unique_ptr<QWidget> {
        if (std::string e = openFirstFolder("demo"); !e.empty()) throw std::runtime_error("the folder demo: " + e);
        GenListForm::registerForm(std::make_shared<test::CustomerFormScreen>("ScreenCustomer", false));
        auto window = std::make_unique<MainPage>(InitAppData{"/login"});
        window->resize(width, height);
        GenFormArguments args;
        args.objectId = 1024;
        args.title = "Garage Dupont";
        args.tableName = "ScreenCustomer";
        args.hasTitleBar = true;
        if (!window->pageStack()->replaceAll(RouteSettings{"/gen_form", args})) throw std::runtime_error("no form page");
        return window;
    };
}

// A page can be current before its controls are made, so the wait is for a first renderer,
// followed by 50 ms for layout.
std::string waitForForm(QWidget& window) {
    auto* main = qobject_cast<MainPage*>(&window);
    auto* page = main ? qobject_cast<GenFormPage*>(main->pageStack()->currentWidget()) : nullptr;
    if (!page) return "the window shows no form page";
    if (!QTest::qWaitFor([&] { return !page->layoutWidget()->renderers().empty(); }))
        return "the form page shows no controls";
    QTest::qWait(50);
    return "";
}

}  // namespace

// The widths sit close to where the layout may change. At 1199 the form's 900 px leave 299 of the
// window's width; at 599 and 400 the window is narrower than that maximum, so the form cannot
// reach it.
std::vector<ScreenState> formPageStates() {
    return {
        {"form-page-1199", "a customer form 1199 wide, centred at its 900 px maximum", openCustomerForm(1199, 760),
         waitForForm},
        {"form-page-1200", "the same form 1200 wide", openCustomerForm(1200, 760), waitForForm},
        {"form-page-phone", "the same form on a phone", openCustomerForm(400, 780), waitForForm},
        {"form-page-599", "the same form on the widest phone, 599 wide", openCustomerForm(599, 780), waitForForm},
    };
}

}  // namespace neska
