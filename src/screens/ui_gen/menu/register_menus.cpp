/*
 * Ties the menu names of UiGenMenu to the functions that build their entries. Registration stores
 * only a closure: add wraps name and builder, and the builder runs when that closure is called, so
 * the items follow the state at that moment. The call goes through built, which turns a thrown
 * error into a log line and a one-entry list, so the caller gets a list either way.
 */
#include "screens/ui_gen/menu/register_menus.h"

#include <exception>
#include <string>
#include <vector>

#include "base/services/log_service.h"
#include "screens/ui_gen/menu/ui_gen_menu_main.h"
#include "screens/ui_gen/menu/ui_gen_menu_other_files.h"
#include "screens/ui_gen/menu/ui_gen_menu_process_report.h"
#include "screens/ui_gen/menu/ui_gen_menu_settings.h"
#include "screens/ui_gen/menu/ui_gen_menu_tools.h"
#include "screens/ui_gen/ui_gen_menu.h"

namespace neska {

namespace {

using Build = std::vector<GenMenuItem> (*)();

// The builders answer at once; what one throws becomes one plain entry with the text.
Task<std::vector<GenMenuItem>> built(std::string name, Build build) {
    // build() runs inside the coroutine's try, so what it throws ends in the handlers below
    // instead of passing through the Task. name is taken by value: the coroutine frame then owns
    // the text and the handlers can still read it.
    try {
        co_return build();
    } catch (const std::exception& e) {
        LogService::exception("UiGenMenu " + name + ": " + e.what());
        co_return std::vector<GenMenuItem>{GenMenuItem::function(name + ": " + e.what())};
    } catch (...) {
        LogService::exception("UiGenMenu " + name + ": unknown error");
        co_return std::vector<GenMenuItem>{GenMenuItem::function(name + ": unknown error")};
    }
}

// The closure keeps its own copy of name, so it may be called long after the caller's string is
// gone.
void add(const std::string& name, Build build) {
    UiGenMenu::registerMenu(name, [name, build] { return built(name, build); });
}

}  // namespace

void registerMenus() {
    add(UiGenMenu::main, &UiGenMenuMain::getItems);
    add(UiGenMenu::otherFiles, &UiGenMenuOtherFiles::getItems);
    add(UiGenMenu::process, &UiGenMenuProcess::getItems);
    add(UiGenMenu::report, &UiGenMenuReport::getItems);
    add(UiGenMenu::tools, &UiGenMenuTools::getItems);
    add(UiGenMenu::developer, &UiGenMenuDeveloper::getItems);
    add(UiGenMenu::settings, &UiGenMenuSettings::getItems);
    add(UiGenMenu::settingsOptions, &UiGenMenuSettingsOptions::getItems);
    add(UiGenMenu::settingsItems, &UiGenMenuSettingsItems::getItems);
    add(UiGenMenu::settingsPrices, &UiGenMenuSettingsPrices::getItems);
    add(UiGenMenu::settingsThirdParties, &UiGenMenuSettingsThirdParties::getItems);
    add(UiGenMenu::settingsDocuments, &UiGenMenuSettingsDocuments::getItems);
    add(UiGenMenu::settingsJournals, &UiGenMenuSettingsJournals::getItems);
}

}  // namespace neska
