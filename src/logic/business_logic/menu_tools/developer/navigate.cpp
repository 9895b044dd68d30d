/*
 * Packs a request to open a page into one PluginNavigation and passes it to a process-wide hook,
 * whose answer goes back to the caller unchanged. The three navigateTo functions differ in the
 * route and the fields they fill; the others keep their defaults. One mutex guards the stored hook
 * while it is replaced or copied, not while it runs.
 */
#include "logic/business_logic/menu_tools/developer/navigate.h"

#include <mutex>
#include <utility>

namespace neska {

namespace {

std::mutex& navigationHookMutex() {
    static std::mutex m;
    return m;
}

// Built on the first call, so it exists even when another static's constructor installs a hook.
// Hold the mutex for as long as the returned reference is used.
NavigationHook& navigationHook() {
    static NavigationHook h;
    return h;
}

std::string navigateThroughHook(const PluginNavigation& request) {
    NavigationHook h;
    {
        std::lock_guard<std::mutex> lock(navigationHookMutex());
        // The copy keeps this call's target alive when setNavigationHook replaces the stored one
        // meanwhile.
        h = navigationHook();
    }
    // Outside the lock: the hook may wait for the window thread, which may install another.
    return h ? h(request) : std::string();
}

}  // namespace

// An empty function uninstalls the hook.
void setNavigationHook(NavigationHook h) {
    std::lock_guard<std::mutex> lock(navigationHookMutex());
    navigationHook() = std::move(h);
}

std::string navigateToMenu(const std::string& title, const std::string& childTableName) {
    PluginNavigation n;
    n.route = "/gen_menu";
    n.title = title;
    n.childTableName = childTableName;
    return navigateThroughHook(n);
}

std::string navigateToForm(int64_t objectId, const std::string& tableName, const std::string& parentTableName,
                           int64_t parentId, const std::string& title, const std::string& subForm,
                           const std::string& controlJson, const std::string& argsJson, bool isSelect) {
    PluginNavigation n;
    n.route = "/gen_form";
    n.objectId = objectId;
    n.tableName = tableName;
    n.parentTableName = parentTableName;
    n.parentId = parentId;
    n.title = title;
    n.subForm = subForm;
    n.controlJson = controlJson;
    n.argsJson = argsJson;
    n.isSelect = isSelect;
    return navigateThroughHook(n);
}

std::string navigateToList(const std::string& tableName, const std::string& parentTableName, int64_t parentId,
                           bool isSelect, bool hideMenu, const std::string& controlJson, const std::string& argsJson) {
    PluginNavigation n;
    n.route = "/gen_list";
    n.tableName = tableName;
    n.parentTableName = parentTableName;
    n.parentId = parentId;
    n.isSelect = isSelect;
    n.hideMenu = hideMenu;
    n.controlJson = controlJson;
    n.argsJson = argsJson;
    return navigateThroughHook(n);
}

}  // namespace neska
