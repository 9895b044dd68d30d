#include "screens/ui_gen/ui_gen_menu.h"

#include <map>

#include "base/services/translation_service.h"
#include "logic/plugin/plugin_register.h"
#include "screens/ui_gen/plugin/hooks/plugin_hooks.h"
#include "screens/ui_gen/menu_rights.h"

namespace neska {

namespace {

std::map<std::string, UiGenMenu::Builder>& builders() {
    static std::map<std::string, UiGenMenu::Builder> all;
    return all;
}

}  // namespace

void UiGenMenu::registerMenu(const std::string& name, Builder builder) {
    if (builder) builders()[name] = std::move(builder);
    else builders().erase(name);
}

bool UiGenMenu::isRegistered(const std::string& name) { return builders().count(name) > 0; }

Task<std::vector<GenMenuItem>> UiGenMenu::getItems(std::string name) {
    if (!MenuRights::canOpen(name).empty())
        co_return std::vector<GenMenuItem>{GenMenuItem::function(TS::l("399^Access denied"))};
    std::vector<GenMenuItem> items{GenMenuItem::function("getItems: " + name + " is invalid")};
    if (auto it = builders().find(name); it != builders().end()) {
        // A copy: the builder may be replaced while it runs.
        Builder builder = it->second;
        items = co_await builder();
    }
    if (PluginRegister::isRegisteredMenu(name)) items = co_await PluginHooks::callBuildMenu(name, std::move(items));
    // After the hook: an entry a plug-in adds or rewrites is held to the same rights.
    co_return MenuRights::visible(std::move(items));
}

}  // namespace neska
