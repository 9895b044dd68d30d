/*
 * Turns the session's first form into a route and replaces all pages with it; without a navigator
 * or a route, the open pages stay.
 */
#include "screens/ui_gen/first_form.h"

#include <optional>

#include "base/services/session_service.h"
#include "screens/simple_form_generator/app_navigator.h"
#include "screens/simple_form_generator/gen_menu_item.h"
#include "screens/simple_form_generator/menu_frame.h"

namespace neska {

void navigateToFirstForm() {
    if (!AppNavigator::isInstalled()) return;
    std::optional<RouteSettings> route = menuItemRoute(SessionService::getFirstForm());
    if (route) AppNavigator::replaceAll(*route);
}

}  // namespace neska
