/*
 * Builds the tools menu and the developer menu that can be opened from it. Two independent facts
 * shape the tools: the version of the folder, which adds imports and backup, and whether it is a
 * cloud folder, which adds synchronization and attachment tasks. Browsing tables and the logs are
 * common to all folders. The developer menu is a fixed list, reached through an entry that the
 * tools menu adds in developer mode.
 */
#include "screens/ui_gen/menu/ui_gen_menu_tools.h"

#include "base/services/session_service.h"
#include "base/services/translation_service.h"
#include "logic/services/use.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "screens/ui_gen/menu/ui_menu_tools.h"
#include "screens/ui_gen/menu_rights.h"
#include "screens/ui_gen/ui_gen_menu.h"

namespace neska {

namespace {

GenIcon toolsIcon(const char* name) { return UiMenuTools::icon(name); }

// Keeps the tool's title and icon in the menu while the entry opens the access-denied page.
GenMenuItem toolsDenied(const char* title, const char* iconName) {
    return GenMenuItem::form(GenListForms::accessDenied, TS::l(title), {}, toolsIcon(iconName));
}

}  // namespace

// Version and folder type combine freely: a light folder has 3 entries when it is not in the cloud
// and 9 when it is, separators included.
std::vector<GenMenuItem> UiGenMenuTools::getItems() {
    const bool full = !Use::isLightVersion();
    const bool cloud = SessionService::isDbCloud();
    std::vector<GenMenuItem> items;
    if (full) {
        items.push_back(toolsDenied("989^Import sales, purchases, stock", "shopping_cart"));
        items.push_back(toolsDenied("990^Import items", "label"));
        items.push_back(toolsDenied("991^Import third parties", "group"));
        items.push_back(GenMenuItem::separator());
        // Tied to STOCK, the option that also brings the inventory entries into the process menu.
        if (UiMenuTools::isOn("STOCK")) items.push_back(toolsDenied("992^Recompute quantity in stock", "warehouse"));
        GenMenuItem backup =
            GenMenuItem::form(GenListForms::dbBackupRestore, TS::l("993^Backup & restore"), {}, toolsIcon("backup"));
        // Set before the move below, since backup must not be relied on once it has been moved
        // into items. The code is also in place when stamped receives the list.
        backup.rightCode = MenuRights::backup;
        items.push_back(std::move(backup));
        items.push_back(GenMenuItem::separator());
    }
    items.push_back(GenMenuItem::form(GenListForms::browseTable, TS::l("444^Browse tables"), {}, toolsIcon("table_chart")));
    items.push_back(GenMenuItem::list(GenListForms::adminLog, TS::l("25^LOG warnings, errors"), toolsIcon("history")));
    items.push_back(GenMenuItem::list(GenListForms::logFile, TS::l("117^LOG files"), toolsIcon("history")));
    // These entries deal with the cloud side, its synchronization, its server log and its
    // comparison with the local database, so a folder without a cloud database does not get them.
    if (cloud) {
        items.push_back(GenMenuItem::list(GenListForms::synchronization, TS::l("994^Synchronize"), toolsIcon("sync")));
        items.push_back(GenMenuItem::list(GenListForms::adminLogApi, TS::l("995^Log file API server"), toolsIcon("history")));
        // Unlike the other forms of this menu, which pass {}, this one hands the form an argument,
        // "tool.CompareData".
        items.push_back(GenMenuItem::form(GenListForms::baseBL, TS::l("996^Compare data between cloud and local database"),
                                          "tool.CompareData", toolsIcon("rotate_right")));
        items.push_back(GenMenuItem::separator());
        items.push_back(UiMenuTools::task(toolsIcon("image"), "tool.PictureItemToAttachment"));
        items.push_back(UiMenuTools::task(toolsIcon("sync"), "tool.SyncAttachment"));
    }
    if (full) {
        items.push_back(GenMenuItem::separator());
        // Asked on each build, so a change of mode shows the next time the menu is built. A light
        // folder does not get the entry even in developer mode.
        if (MenuRights::isDeveloperMode())
            items.push_back(GenMenuItem::menu(UiGenMenu::developer, toolsIcon("developer_mode"), "Developer"));
    }
    return MenuRights::stamped(std::move(items));
}

// Developer mode is tested where UiGenMenuTools adds the entry, not here. Apart from the example
// form, the titles are plain English and do not pass through TS::l, so they stay the same in all
// languages.
std::vector<GenMenuItem> UiGenMenuDeveloper::getItems() {
    return {
        GenMenuItem::form("TestForm", "Test form only", {}, toolsIcon("question_mark")),
        GenMenuItem::form("TestFormDevNeSka", "Test form only DevNeSka", {}, toolsIcon("question_mark")),
        GenMenuItem::form("ChartExamples", "Chart Examples", {}, toolsIcon("bar_chart")),
        GenMenuItem::form("FileSyncExample", "File Sync", {}, toolsIcon("folder")),
        GenMenuItem::form(GenListForms::example, TS::l("988^Example"), {}, toolsIcon("rotate_right")),
        GenMenuItem::list("SettingsLayout", "Layout Settings", toolsIcon("settings")),
        GenMenuItem::list(GenListForms::layoutDesignerForm, "Layout Designer", toolsIcon("design_services")),
    };
}

}  // namespace neska
