#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace neska {

// A page that code without a page of its own (a plug-in) asks to open: the route ("/gen_list",
// "/gen_form" or "/gen_menu") and what its arguments hold. The control and the arguments travel as
// texts, since the records of the pages lie above this layer: a control's JSON object text, and the
// argument map's JSON object text ("" when none).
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

// What the main window installs to open such a page: it reads the request on its own thread and
// pushes the route through the screen router, which answers a screen the user may not open as the
// access-denied form. It answers "" once the route is pushed, else the text of why nothing opened.
using NavigationHook = std::function<std::string(const PluginNavigation& request)>;
void setNavigationHook(NavigationHook hook);

// The largest control or arguments text a navigation takes.
inline constexpr std::size_t kMaxNavigationArgs = std::size_t{1} << 20;

// The three entry points. Each builds its request and hands it to the hook; the push is not
// awaited and what the page hands back is dropped. Without a hook (no main window yet) nothing
// happens and "" is answered; otherwise the hook's answer: "" or why nothing opened.
// controlJson: "" for no calling control, else its JSON object text; argsJson: "" for no argument
// map, else its JSON object text (the host functions decode the plug-in's twice-encoded text once).
std::string navigateToMenu(const std::string& title, const std::string& childTableName);
std::string navigateToForm(int64_t objectId, const std::string& tableName, const std::string& parentTableName,
                           int64_t parentId, const std::string& title, const std::string& subForm,
                           const std::string& controlJson, const std::string& argsJson, bool isSelect);
std::string navigateToList(const std::string& tableName, const std::string& parentTableName, int64_t parentId,
                           bool isSelect, bool hideMenu, const std::string& controlJson, const std::string& argsJson);

}  // namespace neska
