#pragma once

#include <QObject>
#include <functional>
#include <string>

#include "screens/simple_form_generator/page_host.h"
#include "screens/simple_form_generator/task.h"

namespace neska {

// How a shared widget finds the page that holds it: the page stack installs its finder when it is
// made (the shared widgets sit below the pages and cannot ask them directly).
using WidgetPageFinder = PageHost* (*)(const QObject* widget);
void installWidgetPageFinder(WidgetPageFinder finder);
// The page holding the widget, or null (no page stack, or a window of its own such as a pop-up).
PageHost* widgetPage(const QObject* widget);
// Whether the widget is shown on the top page of its page stack; the stack installs the test.
// Without one (no page stack, or a window of its own) every visible widget counts as on top.
using WidgetTopTest = bool (*)(const QWidget* widget);
void installWidgetTopTest(WidgetTopTest test);
bool widgetOnTopPage(const QWidget* widget);

// The one way a page's slot starts a flow: when the page is free, takes its action gate, starts
// the flow made by makeFlow with the page, and holds the gate until the flow ends or throws;
// what the flow throws is shown as a pop-up of the page. False (nothing started) while another
// action of the page runs or when the page is gone.
bool startAction(PageRef page, std::function<Task<void>(PageRef)> makeFlow);
// The same for the page that holds this widget.
bool startAction(const QObject* widget, std::function<Task<void>(PageRef)> makeFlow);

// A shared widget's flow that threw: logged, and shown with OK on its page while that page lives.
FlowError reportWidgetFailure(PageRef page, std::string what);

}  // namespace neska
