#pragma once

#include <QObject>
#include <string>

#include "simple_form_generator/page_host.h"
#include "simple_form_generator/task.h"

namespace neska {

// How a shared widget finds the page that holds it: the page stack installs its finder when it is
// made (the shared widgets sit below the pages and cannot ask them directly).
using WidgetPageFinder = PageHost* (*)(const QObject* widget);
void installWidgetPageFinder(WidgetPageFinder finder);
// The page holding the widget, or null (no page stack, or a window of its own such as a pop-up).
PageHost* widgetPage(const QObject* widget);

// A shared widget's flow that threw: logged, and shown with OK on its page while that page lives.
FlowError reportWidgetFailure(PageRef page, std::string what);

}  // namespace neska
