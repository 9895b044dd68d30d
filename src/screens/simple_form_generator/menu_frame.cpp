/*
 * Arranges menu items into groups, turns a clicked item into a route, and keeps one shared load of
 * the main menu. A load starts pending and settles once, as loaded or failed; callers register
 * with whenDone() and are called either way. The menu source and the sign-out action are installed
 * from outside, so the source has to be in place before the first load.
 */
#include "screens/simple_form_generator/menu_frame.h"

#include <mutex>
#include <stdexcept>
#include <utility>

#include "base/services/log_service.h"
#include "base/services/session_service.h"
#include "base/services/translation_service.h"
#include "model/om_api/user.h"

namespace neska {

// Leading, trailing and repeated separators yield no empty group: A, B, separator, separator, C
// becomes {A, B} and {C}, with B and C marked as last.
MenuGroups createGroups(const MenuItems& items) {
    MenuGroups groups;
    std::vector<MenuTile> open;
    for (size_t i = 0; i < items.size(); ++i) {
        const GenMenuItem& item = items[i];
        if (item.type == GenMenuItemType::separator) {
            // std::exchange leaves the vector empty and ready for the next group, which a plain
            // move would not promise.
            if (!open.empty()) groups.push_back(std::exchange(open, {}));
            continue;
        }
        const bool last = i + 1 == items.size() || items[i + 1].type == GenMenuItemType::separator;
        open.push_back(MenuTile{item, last});
    }
    if (!open.empty()) groups.push_back(std::move(open));
    return groups;
}

std::optional<RouteSettings> menuItemRoute(const GenMenuItem& item) {
    // Checked before the type, so an item of any type without a child table leads nowhere.
    if (item.childTableName.empty()) return std::nullopt;
    switch (item.type) {
        case GenMenuItemType::form:
            return newRecordFormRoute(item.childTableName, item.title, item.argument);
        case GenMenuItemType::list: {
            GenListArguments a;
            a.tableName = item.childTableName;
            // The item's argument becomes the parent table here, with 0 as the parent id; for a
            // form it is passed on to the new record's route instead.
            a.parentTableName = item.argument;
            a.parentId = 0;
            a.isSelect = false;
            a.hideMenu = false;
            return RouteSettings{"/gen_list", a};
        }
        case GenMenuItemType::menu:
            return RouteSettings{"/gen_menu", GenMenuArguments{item.title, item.childTableName}};
        case GenMenuItemType::function:
        case GenMenuItemType::separator:
            break;
    }
    return std::nullopt;
}

namespace {

// The opened page's answer is of no use to a menu.
Task<void> pushAndLetGo(PageRef page, RouteSettings route) { co_await page.push(std::move(route)); }

}  // namespace

void onMenuItemClicked(const GenMenuItem& item, PageRef page) {
    std::optional<RouteSettings> route = menuItemRoute(item);
    if (!route || !page.mounted()) return;
    // The coroutine owns its page and route by value, because this function returns without
    // waiting and the caller's item may be gone by then.
    spawn(pushAndLetGo(page, std::move(*route)), {});
}

// Completes once the push has been started, not when the opened page closes.
Task<void> openMenuEntry(PageRef page, GenMenuItem item) {
    onMenuItemClicked(item, page);
    co_return;
}

RouteSettings menuPluginCodeRoute(const std::string& title, const std::string& menuName) {
    return newRecordFormRoute("plugin_code", title, menuName);
}

namespace {

// A function-local static exists from its first use, so a loader can be installed even during the
// start-up of another source file.
MenuItemsLoader& menuLoader() {
    static MenuItemsLoader loader;
    return loader;
}

// Guards the cachedMain pointer only. A MenuLoad has no lock of its own, so its waiters and its
// result need to be handled on one thread.
std::mutex cacheMutex;
std::shared_ptr<MenuLoad> cachedMain;

Task<void> fillLoad(std::shared_ptr<MenuLoad> load) {
    MenuItems items = co_await loadMenuItems(MainMenuCache::kMenuName);
    load->finish(std::move(items));
}

std::shared_ptr<MenuLoad> startMainLoad() {
    auto load = std::make_shared<MenuLoad>();
    {
        // Stored before loading begins, so a get() made meanwhile shares this pending load. The
        // lock ends with the block because a loader calling get() from inside spawn() would
        // otherwise lock the same mutex again.
        std::lock_guard lock(cacheMutex);
        cachedMain = load;
    }
    // A loader that answers at once finishes the load here; its waiters come later and run at once.
    spawn(fillLoad(load), [load](const std::string& error) {
        LogService::warning("The menu " + MainMenuCache::kMenuName + " did not load: " + error);
        // Settles the load as failed, so its waiters are called too. It stays cached, and get()
        // keeps returning it until retry() or drop().
        load->fail(error);
    });
    return load;
}

SignOutHandler& signOutHandler() {
    static SignOutHandler handler;
    return handler;
}

}  // namespace

void installMenuItemsLoader(MenuItemsLoader loader) { menuLoader() = std::move(loader); }

Task<MenuItems> loadMenuItems(std::string name) {
    // An absent source is an error, not an empty menu, which callers could not tell from a real
    // one.
    if (!menuLoader()) throw std::runtime_error("No menu source for " + name);
    co_return co_await menuLoader()(name);
}

void MenuLoad::whenDone(std::function<void()> done) {
    // A settled load calls back before whenDone() returns, so callers must have their own state
    // ready first.
    if (state_ != State::pending) {
        done();
        return;
    }
    waiting_.push_back(std::move(done));
}

void MenuLoad::finish(MenuItems items) {
    // The first outcome wins; a later finish() or fail() changes nothing and calls nobody.
    if (state_ != State::pending) return;
    items_ = std::move(items);
    state_ = State::loaded;
    settle();
}

void MenuLoad::fail(std::string error) {
    if (state_ != State::pending) return;
    error_ = std::move(error);
    state_ = State::failed;
    settle();
}

void MenuLoad::settle() {
    // The state is already settled here, so a callback that calls whenDone() again runs at once
    // and does not add to this list. Emptying waiting_ first means each waiter is called a single
    // time.
    std::vector<std::function<void()>> waiting = std::exchange(waiting_, {});
    for (auto& done : waiting) done();
}

std::shared_ptr<MenuLoad> MainMenuCache::get() {
    if (std::shared_ptr<MenuLoad> load = cached()) return load;
    return startMainLoad();
}

// A load still pending is not cancelled: it settles for those already waiting on it, while new
// callers get the fresh one.
std::shared_ptr<MenuLoad> MainMenuCache::retry() {
    drop();
    return startMainLoad();
}

void MainMenuCache::drop() {
    std::lock_guard lock(cacheMutex);
    cachedMain.reset();
}

std::shared_ptr<MenuLoad> MainMenuCache::cached() {
    std::lock_guard lock(cacheMutex);
    return cachedMain;
}

SideMenuHeader sideMenuHeader() {
    SideMenuHeader h;
    h.product = "Neska";
    h.version = TS::lArgs("7^version {0} build {1}", {DynValue(SessionService::version()), DynValue(SessionService::build())}) +
                "\n" + (SessionService::isSqlite() ? "SQLite" : "Object database");
    h.company = SessionService::companyName();
    h.folder = SessionService::dbName();
    const auto& user = SessionService::user();
    // With nobody signed in, the user line is empty.
    h.user = user ? user->userId : std::string();
    return h;
}

void installSignOut(SignOutHandler handler) { signOutHandler() = std::move(handler); }

bool signOut() {
    // Works on a copy, so a handler that installs another one does not destroy the function it is
    // running in. False tells the caller that no handler was there to run.
    SignOutHandler handler = signOutHandler();
    if (!handler) return false;
    handler();
    return true;
}

// Only builds the route to the login form; signOut() has to be called separately.
RouteSettings signOutRoute() { return newRecordFormRoute("Login", "Login"); }

}  // namespace neska
