/*
 * Opens option pages through the same routes as their menu entries, on a demo folder shown as a
 * chosen database type. Settings are stored while the folder counts as local, then the type is
 * switched and the caches are emptied, and only then is the window built. The helpers outside the
 * unnamed namespace are also declared and called by the other settings states, so their signatures
 * are shared. The database type lives in SessionService and so applies to the whole process.
 */
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "app/main/app_start.h"
#include "app/main/main_page.h"
#include "base/services/cache_service.h"
#include "base/services/folder_hooks.h"
#include "base/services/session_service.h"
#include "base/services/translation_service.h"
#include "base/tools/dyn_value.h"
#include "base/tools/result.h"
#include "logic/services/count.h"
#include "logic/services/use.h"
#include "model/om_api/journal.h"
#include "screen_state.h"
#include "screens/simple_form_generator/gen_menu_item.h"
#include "screens/simple_form_generator/menu_frame.h"
#include "screens/ui_gen/menu/ui_menu_tools.h"
#include "store/dao_client/journal_ldao.h"
#include "ui/simple_form_generator/gen/layout/control_renderer.h"
#include "ui/simple_form_generator/gen/layout/form_layout_widget.h"
#include "ui/simple_form_generator/gen/pages/gen_form_page.h"

namespace neska {
namespace settings_states {

// An empty text is success; any other stops the setup with an exception that names what was being
// stored.
void must(const std::string& error, const char* what) {
    if (!error.empty()) throw std::runtime_error(std::string(what) + ": " + error);
}

void storeJournal(const char* code, const char* type, const char* name) {
    // A journal that already has this code is left as it is, even if its type or name differ. A
    // lookup that fails counts as not found, and creation goes on.
    if (Result<std::optional<Journal>> same = JournalLDAO::getByJournalIdSync(code); same.ok() && same.value()) return;
    Result<Journal> made = JournalLDAO::create();
    if (!made.ok()) throw std::runtime_error(made.error());
    Journal j = std::move(made).value();
    j.journalId = code;
    j.type = type;
    // The same name fills two positions of the list, so either one reads the same.
    j.names = {name, name};
    j.name = name;
    must(JournalLDAO::justSaveSync(j), "a journal");
}

// The demo folder, its settings stored as a local folder keeps them, then shown as that kind.
void openAs(const std::string& dbType, const std::function<void()>& store) {
    if (std::string e = openFirstFolder("demo"); !e.empty()) throw std::runtime_error("the folder demo: " + e);
    // This is a copy of the session's access: changing its dbType has no effect until
    // setCloudDbAccess hands it back, which is why that call appears twice.
    std::optional<CloudDbAccess> access = SessionService::apiParam().cloudDbAccess;
    if (!access) throw std::runtime_error("no folder is open");
    access->dbType = "local-only";
    SessionService::setCloudDbAccess(access);
    must(FolderHooks::saveSettingIsolate("synchronize_export_automatic", DynValue(std::int64_t{1})), "no export");
    // May be an empty function, as for the page that needs no settings of its own; calling it
    // untested would throw.
    if (store) store();
    access->dbType = dbType;
    SessionService::setCloudDbAccess(access);
    // The caches are emptied after the type has changed, so that nothing read while the folder was
    // local is shown under the new type. Emptying them earlier would let the store step fill them
    // again.
    CacheService::clear();
    Use::clearCache();
    Count::clearCache();
}

namespace {

// The menu entry comes as a function and not as a ready item, because it must be built after
// openAs: its text and route can then depend on the opened folder and its language.
std::function<std::unique_ptr<QWidget>()> openEntry(std::string dbType, std::function<GenMenuItem()> entry, int height,
                                                    std::function<void()> store) {
    return [=]() -> std::unique_ptr<QWidget> {
        openAs(dbType, store);
        auto window = std::make_unique<MainPage>(InitAppData{"/login"});
        window->resize(820, height);
        // The route its entry in the settings menu opens, title included.
        const std::optional<RouteSettings> route = menuItemRoute(entry());
        // An entry without a route is treated like a page that could not be opened.
        if (!route || !window->pageStack()->replaceAll(*route)) throw std::runtime_error("no form page");
        return window;
    };
}

}  // namespace

// For option pages reached by an option key, where the same form can serve several options;
// openSettingsForm is for forms that need only a name and a title.
std::function<std::unique_ptr<QWidget>()> openSettings(std::string dbType, std::string formName, std::string optionKey,
                                                       std::string argument, int height, std::function<void()> store) {
    return openEntry(
        std::move(dbType), [=] { return UiMenuTools::use(formName, optionKey, argument); }, height, std::move(store));
}

std::function<std::unique_ptr<QWidget>()> openSettingsForm(std::string dbType, std::string formName, std::string title,
                                                           int height, std::function<void()> store) {
    return openEntry(
        std::move(dbType), [=] { return GenMenuItem::form(formName, TS::l(title)); }, height, std::move(store));
}

// Waits for the form, scrolled to show the control of that name near its top.
std::function<std::string(QWidget&)> waitForSettings(std::string scrollTo) {
    return [scrollTo](QWidget& window) { return waitForFormScrolledTo(window, scrollTo); };
}

// The main option is switched on before the one that builds on it, and the journals are stored
// before the setting that names them.
void stockInDays() {
    must(Use::saveSync("STOCK", true), "the stock option");
    must(Use::saveSync("STOCKINDAY", true), "the stock in days");
    storeJournal("VL", "CD", "Deliveries");
    storeJournal("VF", "CI", "Invoices");
    storeJournal("NC", "CC", "Credit notes");
    // The codes are joined by a carriage return, so "VL\rVF" chooses two journals. NC is stored as
    // well but stays out of the list, which leaves one journal that is not chosen.
    must(FolderHooks::saveSettingIsolate("STOCKINDAY_JNLLIST", DynValue(std::string("VL\rVF"))), "the journals");
    must(FolderHooks::saveSettingIsolate("ART_DEFAULTROTATION", DynValue(std::int64_t{90})), "the rotation");
}

// Runs while the folder is still local; the state then shows these values under the other type.
void ordersOn() {
    must(Use::saveSync("ORDER", true), "the order option");
    must(Use::saveSync("PRIORITY", true), "the priorities");
}

}  // namespace settings_states

std::vector<ScreenState> settingsStates() {
    using namespace settings_states;
    return {
        {"settings-toggle-kept-in-step",
         "the option page of UBL in a folder kept in step with the back office: the switch read-only and marked "
         "(1), its explanation and the red note",
         openSettings("logistics", "SettingsToggle", "UBL", "UBL", 420, {}), waitForSettings("")},
        {"settings-inventory",
         "the inventory options with the stock in days on, scrolled to it: the chosen journals VL and VF, "
         "the rotation, their explanations and the valuation methods",
         openSettings("local-only", "SettingsOptionsInventory", "STOCK", "", 1000, &stockInDays),
         waitForSettings("@USE_STOCKINDAY")},
        {"settings-orders-kept-in-step",
         "the order options in a folder kept in step: the switches the back office owns read-only with (*), and "
         "the closing note",
         openSettings("logistics", "SettingsOptionsOrder", "ORDER", "", 900, &ordersOn), waitForSettings("")},
    };
}

}  // namespace neska
