#include "screens/simple_form_generator/app_navigator.h"

#include <utility>

namespace neska {

namespace {

AppNavigator::ReplaceAll& installedNavigator() {
    static AppNavigator::ReplaceAll navigator;
    return navigator;
}

}  // namespace

void AppNavigator::install(ReplaceAll replaceAll) { installedNavigator() = std::move(replaceAll); }

bool AppNavigator::isInstalled() { return static_cast<bool>(installedNavigator()); }

bool AppNavigator::replaceAll(const RouteSettings& route) {
    // A copy: the navigator may be replaced by what the new route does.
    ReplaceAll navigator = installedNavigator();
    return navigator && navigator(route);
}

}  // namespace neska
