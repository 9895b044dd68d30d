/*
 * Builds the screen states of the main menu, seen as a side menu and as a page of its own, for
 * four kinds of folder. Opening a state changes the session to fit the kind before the window is
 * made, because the menu depends on that session; driving waits for the menu's cards and, for the
 * side menu, opens the drawer over them. The states share one session and one menu cache, so each
 * opening sets both up again.
 */
#include <QTest>
#include <memory>
#include <stdexcept>

#include "app/main/app_start.h"
#include "app/main/main_page.h"
#include "base/services/session_service.h"
#include "logic/services/use.h"
#include "model/om_api/journal.h"
#include "model/om_api/user.h"
#include "screen_state.h"
#include "screens/simple_form_generator/menu_frame.h"
#include "screens/ui_gen/menu/register_menus.h"
#include "screens/ui_gen/ui_gen_menu.h"
#include "ui/simple_form_generator/gen/pages/gen_page.h"
#include "ui/simple_form_generator/gen/ui/shared/app_scaffold.h"

namespace neska {
namespace {

// The folder "demo" logged in as the given kind of folder: cloud ("logistics", with payments and a
// point-of-sale journal), "local-only", DBF-bridged ("peppol"), or "pos" (a cloud folder whose user
// works at the point of sale).
void openFolderAs(const std::string& kind) {
    if (std::string e = openFirstFolder("demo"); !e.empty()) throw std::runtime_error("the folder demo: " + e);
    // Another state may have put a menu of its own under the main menu's name.
    registerMenus();
    // Dropped after registering, so that a menu cached for the previous kind of folder is not
    // shown for this one.
    MainMenuCache::drop();
    // "pos" is no database type of its own: it becomes "logistics" here and differs only by its
    // user, set at the end.
    const std::string dbType = kind == "pos" ? "logistics" : kind;
    // This is a copy; the new type takes effect only when setCloudDbAccess puts it back.
    std::optional<CloudDbAccess> access = SessionService::apiParam().cloudDbAccess;
    if (!access) throw std::runtime_error("no folder is open");
    access->dbType = dbType;
    SessionService::setCloudDbAccess(access);
    if (kind == "logistics" || kind == "pos") {
        if (std::string e = Use::saveSync("PAY", true); !e.empty()) throw std::runtime_error(e);
        // The journal is only handed to the session here, not saved as a record.
        auto journal = std::make_shared<Journal>();
        journal->journalId = "TK";
        journal->type = "CD";
        SessionService::setJournalPos(journal);
    }
    if (kind == "pos") {
        // Changes a copy of the logged-in user and hands it back, so a user must already be in the
        // session.
        User cashier = *SessionService::user();
        cashier.userId = "CASH";
        cashier.usePosUi = true;
        SessionService::setUser(cashier);
    }
}

// Returns a function so that the folder is set up when the state opens, not while the list of
// states is built; otherwise the last kind would win for all. The kind is captured by value
// because the caller's string is gone by then.
std::function<std::unique_ptr<QWidget>()> openMainMenuPage(const std::string& kind) {
    return [kind]() -> std::unique_ptr<QWidget> {
        openFolderAs(kind);
        auto window = std::make_unique<MainPage>(InitAppData{"/login"});
        // Tall enough for the cloud folder's side menu to show whole.
        window->resize(1000, kind == "logistics" ? 880 : 700);
        if (!window->pageStack()->replaceAll(RouteSettings{"/gen_menu", GenMenuArguments{"Neska", UiGenMenu::main}}))
            throw std::runtime_error("no menu page");
        return window;
    };
}

std::string waitForMenu(QWidget& window) {
    auto* main = qobject_cast<MainPage*>(&window);
    auto* page = main ? qobject_cast<GenMenuPage*>(main->pageStack()->currentWidget()) : nullptr;
    if (!page) return "the window shows no menu page";
    // An empty menu page does not count: at least one group must have arrived before the wait
    // ends.
    if (!QTest::qWaitFor([&] { return page->groupCount() > 0; })) return "the menu page shows no card";
    return "";
}

std::string openSideMenu(QWidget& window) {
    // Success here also proves that the window is a MainPage with a menu page on top, which the
    // casts below rely on.
    if (std::string e = waitForMenu(window); !e.empty()) return e;
    auto* main = qobject_cast<MainPage*>(&window);
    auto* page = qobject_cast<GenPage*>(main->pageStack()->currentWidget());
    page->scaffold()->openDrawer();
    // Gives the opened drawer some event time to show.
    QTest::qWait(50);
    return "";
}

}  // namespace

std::vector<ScreenState> menuStates() {
    std::vector<ScreenState> states;
    const struct {
        const char* name;
        const char* kind;
        const char* what;
    } folders[] = {
        {"cloud", "logistics", "a cloud folder with payments and a point-of-sale journal"},
        {"local", "local-only", "a local-only folder"},
        {"dbf", "peppol", "a DBF-bridged folder"},
        {"pos", "pos", "a point-of-sale user of a cloud folder"},
    };
    // Each folder yields two states over the same opening, eight in all; "cloud" gives
    // "menus-cloud-side" and "menus-cloud-page".
    for (const auto& f : folders) {
        states.push_back({std::string("menus-") + f.name + "-side", std::string("the main menu as side menu of ") + f.what,
                          openMainMenuPage(f.kind), openSideMenu});
        states.push_back({std::string("menus-") + f.name + "-page", std::string("the main menu as menu page of ") + f.what,
                          openMainMenuPage(f.kind), waitForMenu});
    }
    return states;
}

}  // namespace neska
