#pragma once

#include <functional>

#include "screens/simple_form_generator/page_host.h"

namespace neska {

// The window's navigator, for the flows that open a screen as the new root (the first screen
// after a login, the initialise screen again): the main window installs it, tests install their
// own. Window thread only.
class AppNavigator {
public:
    // Every route goes and that one is the only one; false when it could not be shown.
    using ReplaceAll = std::function<bool(const RouteSettings& route)>;

    static void install(ReplaceAll replaceAll);
    static bool isInstalled();
    // False (and nothing happens) while no navigator is installed.
    static bool replaceAll(const RouteSettings& route);
};

}  // namespace neska
