#pragma once

#include <string>

#include "logic/business_logic/menu_tools/developer/navigate.h"

namespace neska {

namespace plugin_vm {
class Runtime;
}

class BridgeFunctions {
public:
    // Binds every declared host function but testBridgeLDAO (declared only) in the runtime.
    static void registerBridgeFunctions(plugin_vm::Runtime& runtime);

    // The navigation functions hand their requests to navigateToList, navigateToForm and
    // navigateToMenu (business_logic/menu_tools/developer/navigate), whose hook the window installs.
    static constexpr size_t kMaxNavigationArgs = neska::kMaxNavigationArgs;
};

}  // namespace neska
