/*
 * Opens a main window on a menu page and brings it into the look wanted: the side menu open, the
 * side menu after a failed load, or the page with its two cards. The menus come from coroutines
 * registered by name before the window is made, so the page and the side menu find them when they
 * load. The steps cast their way from the window to the page in front and return a text when it is
 * not the kind they need.
 */
#include <QTest>
#include <stdexcept>

#include "app/main/app_start.h"
#include "app/main/main_page.h"
#include "screen_state.h"
#include "screens/simple_form_generator/menu_frame.h"
#include "screens/ui_gen/ui_gen_menu.h"
#include "ui/simple_form_generator/gen/pages/gen_page.h"
#include "ui/simple_form_generator/gen/ui/shared/app_scaffold.h"

namespace neska {
namespace {

GenIcon icon(const char* name) { return GenIcon{name, std::nullopt}; }

Task<std::vector<GenMenuItem>> frameMainMenu() {
    co_return std::vector<GenMenuItem>{
        GenMenuItem::list("Pos", "Point of sale", icon("point_of_sale")),
        GenMenuItem::list("Item", "Items", icon("inventory")),
        GenMenuItem::list("ThirdParty", "Customers and suppliers", icon("people")),
        GenMenuItem::separator(),
        GenMenuItem::menu("Shop", icon("store"), "Shop"),
        GenMenuItem::list("Synchronization", "Synchronisation", icon("sync")),
        GenMenuItem::form("Settings", "Settings", "", icon("settings")),
    };
}

// The co_return after the throw is never reached, but it makes this a coroutine. The exception is
// therefore kept in the task and comes out where that is awaited; without it, the throw would
// leave the call itself.
Task<std::vector<GenMenuItem>> frameFailingMenu() {
    throw std::runtime_error("the server does not answer");
    co_return std::vector<GenMenuItem>{};
}

// The separator splits the entries into three and two, which gives the two groups that
// waitForCards counts.
Task<std::vector<GenMenuItem>> frameShopMenu() {
    co_return std::vector<GenMenuItem>{
        GenMenuItem::list("Doc", "Documents", icon("description")),
        GenMenuItem::form("Doc", "New invoice", "Sales", icon("receipt")),
        GenMenuItem::list("Journal", "Journals", icon("book")),
        GenMenuItem::separator(),
        GenMenuItem::list("Item", "Items", icon("inventory")),
        GenMenuItem::list("ItemPrice", "Prices", icon("sell")),
    };
}

// The window of the logged-in folder "demo" on the menu page "Shop" alone.
std::unique_ptr<QWidget> openShop(bool menuFails) {
    if (std::string e = openFirstFolder("demo"); !e.empty()) throw std::runtime_error("the folder demo: " + e);
    // Dropped before the new registration, so that a main menu kept from an earlier state, loaded
    // or failed, does not stand in for the one this state wants.
    MainMenuCache::drop();
    if (menuFails) UiGenMenu::registerMenu(MainMenuCache::kMenuName, [] { return frameFailingMenu(); });
    else UiGenMenu::registerMenu(MainMenuCache::kMenuName, [] { return frameMainMenu(); });
    UiGenMenu::registerMenu("Shop", [] { return frameShopMenu(); });
    auto window = std::make_unique<MainPage>(InitAppData{"/login"});
    window->resize(1000, 640);
    if (!window->pageStack()->replaceAll(RouteSettings{"/gen_menu", GenMenuArguments{"Shop", "Shop"}}))
        throw std::runtime_error("no menu page");
    return window;
}

std::string openDrawer(QWidget& window) {
    auto* main = qobject_cast<MainPage*>(&window);
    auto* page = main ? qobject_cast<GenPage*>(main->pageStack()->currentWidget()) : nullptr;
    if (!page) return "the window shows no generic page";
    page->scaffold()->openDrawer();
    QTest::qWait(50);
    return "";
}

// The page fills itself while the event loop runs, so the count is polled for up to the default
// five seconds. Another separator with entries in the Shop menu would change the expected 2.
std::string waitForCards(QWidget& window) {
    auto* main = qobject_cast<MainPage*>(&window);
    auto* page = main ? qobject_cast<GenMenuPage*>(main->pageStack()->currentWidget()) : nullptr;
    if (!page) return "the window shows no menu page";
    if (!QTest::qWaitFor([&] { return page->groupCount() == 2; })) return "the menu page shows no two cards";
    return "";
}

}  // namespace

std::vector<ScreenState> shellFrameStates() {
    return {
        {"shell-drawer", "the side menu open over a menu page", [] { return openShop(false); }, openDrawer},
        {"shell-drawer-error", "the side menu when the main menu did not load", [] { return openShop(true); },
         openDrawer},
        {"shell-menu-page", "a menu page of two cards", [] { return openShop(false); }, waitForCards},
    };
}

}  // namespace neska
