#pragma once

#include <QPointer>
#include <string>

#include "base/tools/result.h"
#include "logic/business_logic/menu_tools/developer/navigate.h"
#include "screens/simple_form_generator/page_host.h"

namespace neska {

class PageStack;

// The window's side of a plug-in's navigation: the route and arguments of the page it asks for,
// read and checked as the pages would, then pushed on the window's page stack.
class PluginNavigator {
public:
    // The route of the request, or why it cannot be one: a control that is not a control object,
    // arguments that are not one JSON object, either text over 1 MB, an unknown route. A list opens
    // with no search text; a form always with its title bar.
    static Result<RouteSettings> routeOf(const PluginNavigation& request);

    // Window thread. "" once the route is pushed (not awaited: what the page hands back is dropped),
    // else the text of why nothing opened. What the user may not open is the screen router's to
    // refuse: such a screen or menu opens as the access-denied form, as from a menu.
    static std::string open(PageStack& pages, const PluginNavigation& request);
    // The same through a page's host: the route is pushed on it, its result dropped. A page that is
    // gone opens nothing and answers "".
    static std::string openOn(PageRef page, const PluginNavigation& request);

    // The hook the main window installs. On the window thread it opens at once; from a plug-in call
    // on another thread it hands the request to the window thread and waits for the answer. A window
    // that is gone by then opens nothing and answers "", as with no window at all.
    static NavigationHook hookFor(QPointer<PageStack> pages);
};

}  // namespace neska
