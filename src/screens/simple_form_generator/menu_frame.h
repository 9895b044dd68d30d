#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "screens/simple_form_generator/gen_menu_item.h"
#include "screens/simple_form_generator/page_host.h"
#include "screens/simple_form_generator/task.h"

namespace neska {

using MenuItems = std::vector<GenMenuItem>;

// One tile of a menu page's card; the last of its card draws no divider.
struct MenuTile {
    GenMenuItem item;
    bool isLast = false;
};
using MenuGroups = std::vector<std::vector<MenuTile>>;

// The cards of a menu page: separators split the entries, and never leave an empty card (at the
// start, at the end or side by side).
MenuGroups createGroups(const MenuItems& items);

// The route an entry opens: none for an empty childTableName, a function or a separator.
std::optional<RouteSettings> menuItemRoute(const GenMenuItem& item);
// Pushes the entry's route on the page, above it, without waiting for what it answers.
void onMenuItemClicked(const GenMenuItem& item, PageRef page);
// The same as a page's action (for startAction): ends at once, the pushed page left to run.
Task<void> openMenuEntry(PageRef page, GenMenuItem item);
// What a menu page's developer button opens: a new plug-in code record of that menu.
RouteSettings menuPluginCodeRoute(const std::string& title, const std::string& menuName);

// Where the entries of a named menu come from: the screens above install it at start-up.
using MenuItemsLoader = std::function<Task<MenuItems>(std::string name)>;
void installMenuItemsLoader(MenuItemsLoader loader);
// The entries of that menu; throws when no loader is installed.
Task<MenuItems> loadMenuItems(std::string name);

// One load of a menu's entries, pending or finished, shared by every view that shows it.
// Window thread only.
class MenuLoad {
public:
    enum class State { pending, loaded, failed };

    State state() const { return state_; }
    const MenuItems& items() const { return items_; }
    const std::string& error() const { return error_; }
    // Runs done once the load has finished (at once when it has).
    void whenDone(std::function<void()> done);

    void finish(MenuItems items);
    void fail(std::string error);

private:
    void settle();

    State state_ = State::pending;
    MenuItems items_;
    std::string error_;
    std::vector<std::function<void()>> waiting_;
};

// The process's one load of the menu "Main", shared by every side menu so that a new page does
// not fetch it again. A retry replaces it; every login and sign-out drops it, so one folder's
// menu never shows in another.
class MainMenuCache {
public:
    static inline const std::string kMenuName = "Main";

    // The cached load, or a new one started and cached. Window thread.
    static std::shared_ptr<MenuLoad> get();
    // Drops the cached load and starts and caches a new one at once. Window thread.
    static std::shared_ptr<MenuLoad> retry();
    // Empties the cache; from any thread (a login may run on a worker).
    static void drop();
    // The cached load, or null; starts nothing.
    static std::shared_ptr<MenuLoad> cached();
};

// The header texts of the side menu for the session now open: the product, its version with
// the engine on a second line, the company, the folder and the user.
struct SideMenuHeader {
    std::string product;
    std::string version;
    std::string company;
    std::string folder;
    std::string user;
};
SideMenuHeader sideMenuHeader();

// The side menu's sign-out: the window replaces every page with the login form (the old pages
// unmounted first) and then closes the folder. The window installs it.
using SignOutHandler = std::function<void()>;
void installSignOut(SignOutHandler handler);
// False when no window installed a handler.
bool signOut();
// The login form that sign-out leaves as the only page.
RouteSettings signOutRoute();

}  // namespace neska
