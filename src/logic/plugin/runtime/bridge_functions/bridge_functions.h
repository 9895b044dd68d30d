#pragma once

#include <functional>
#include <string>

namespace neska {

namespace plugin_vm {
class Runtime;
}

// A page that a plug-in asks to open: the route ("/gen_list", "/gen_form" or "/gen_menu") and what
// its arguments hold. The control and the arguments come as the plug-in gave them: a control's JSON
// text, and the map's JSON text once decoded ("" when none).
struct PluginNavigation {
    std::string route;
    std::string tableName;
    std::string parentTableName;
    int64_t parentId = 0;
    int64_t objectId = 0;
    std::string title;
    std::string subForm;
    std::string childTableName;
    bool isSelect = false;
    bool hideMenu = false;
    std::string controlJson;
    std::string argsJson;
};

class BridgeFunctions {
public:
    // Binds every declared host function but testBridgeLDAO (declared only) in the runtime.
    static void registerBridgeFunctions(plugin_vm::Runtime& runtime);

    // What the window installs to open a page for a plug-in: it reads the request on its own thread
    // and pushes the route, checking the user's rights; the plug-in's call waits for its answer,
    // "" or the text of why nothing opened. Without a hook a navigation does nothing.
    using NavigationHook = std::function<std::string(const PluginNavigation& request)>;
    static void setNavigationHook(NavigationHook hook);

    // The largest arguments text a navigation takes.
    static constexpr size_t kMaxNavigationArgs = 1 << 20;
};

}  // namespace neska
