#pragma once

#include <functional>
#include <string>
#include <vector>

#include "screens/simple_form_generator/gen_menu_item.h"
#include "screens/simple_form_generator/task.h"

namespace neska {

// The menus of the menu pages and the side menu, by name. Menu builders register here; a name
// nobody serves answers one plain entry that names the fault. A plug-in's menu hook of the name
// then rewrites the list, and what the user may not open is left out.
class UiGenMenu {
public:
    static inline const std::string main = "Main";
    static inline const std::string otherFiles = "OtherFiles";
    static inline const std::string process = "Process";
    static inline const std::string report = "Report";
    static inline const std::string tools = "Tools";
    static inline const std::string developer = "Developer";
    static inline const std::string settings = "Settings";
    static inline const std::string settingsOptions = "SettingsOptions";
    static inline const std::string settingsItems = "SettingsItems";
    static inline const std::string settingsPrices = "SettingsPrices";
    static inline const std::string settingsThirdParties = "SettingsThirdParties";
    static inline const std::string settingsDocuments = "SettingsDocuments";
    static inline const std::string settingsJournals = "SettingsJournals";

    using Builder = std::function<Task<std::vector<GenMenuItem>>()>;

    // Replaces the builder of that name (an empty builder removes it).
    static void registerMenu(const std::string& name, Builder builder);
    static bool isRegistered(const std::string& name);
    // A menu the user may not open (a guarded menu, the developer menu outside developer mode)
    // answers one plain entry saying so.
    static Task<std::vector<GenMenuItem>> getItems(std::string name);
};

}  // namespace neska
