/*
 * Shows what a plug-in does to a form, a list and the menu. Each state's open function gives
 * phOpen a callback that stores one compiled plug-in through phPlugin, with its registrations as
 * JSON text. phOpen opens the folder, runs the callback and loads the plug-ins, in that order, and
 * only afterwards is the window made and the page pushed. A failure while opening is thrown,
 * whereas phWaitForMenu returns it as text, with an empty string for success.
 */
#include <QTest>
#include <QWidget>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/main/app_start.h"
#include "app/main/main_page.h"
#include "logic/plugin/plugin_examples.h"
#include "logic/plugin/runtime/compile_and_save_plugin_code.h"
#include "model/om_client/neska_plugin.h"
#include "model/om_client/neska_plugin_source.h"
#include "screen_state.h"
#include "screens/simple_form_generator/gen_form_arguments.h"
#include "screens/simple_form_generator/menu_frame.h"
#include "screens/simple_form_generator/page_host.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "screens/ui_gen/menu/register_menus.h"
#include "screens/ui_gen/start/plugin_runtimes.h"
#include "screens/ui_gen/ui_gen_menu.h"
#include "store/dao_client/lookup_codes/neska_plugin_ldao.h"
#include "store/dao_client/lookup_codes/neska_plugin_source_ldao.h"
#include "ui/simple_form_generator/gen/pages/gen_page.h"
#include "ui/simple_form_generator/gen/pages/page_stack.h"

namespace neska {
namespace plugin_hook_states {

// A list screen of a test plug-in: a title and three cards of two lines.
const char* const kThreeCards = R"(Map<String, dynamic> shopCard(int id, String name, String city) {
  return {
    'objectId': id,
    'columns': [
      {'controls': [{'controlType': 'text', 'fieldName': 'name', 'label': name}, {'controlType': 'text', 'fieldName': 'city', 'label': city}], 'width': 70, 'widthType': 'variablePercentage'},
      {'controls': [{'controlType': 'text', 'fieldName': 'number', 'label': '#' + id.toString()}], 'width': 30, 'widthType': 'variablePercentage'}
    ]
  };
}

class ShopList {
  static Future<String> genListGetTitle(int parentId, String parentTableName, String args) async {
    return 'Shops from the plug-in';
  }

  static Future<List<dynamic>> genListGetCards(String filter, int offset, int count, int parentId, String parentTableName, List<dynamic> controls, String args) async {
    if (offset > 0) {
      return [];
    }
    return [shopCard(1, 'Atelier du centre', 'Liège'), shopCard(2, 'Comptoir du port', 'Antwerpen'), shopCard(3, 'Magasin de la gare', 'Namur')];
  }
}
)";

// Turns an error text into an exception and lets an empty one pass: "disk full" for "a source"
// throws "a source: disk full".
void phMust(const std::string& error, const char* what) {
    if (!error.empty()) throw std::runtime_error(std::string(what) + ": " + error);
}

// A plug-in of the folder with its one source compiled and its registrations (a JSON list).
void phPlugin(const std::string& code, const std::string& source, const std::string& memo) {
    // No lookup by code comes first, so each call makes a new plug-in record and a new source
    // record.
    Result<NeskaPlugin> made = NeskaPluginLDAO::create();
    if (!made.ok()) throw std::runtime_error(made.error());
    NeskaPlugin p = made.value();
    p.code = code;
    p.description = code;
    p.type = 2;
    p.isActive = true;
    p.memo = memo;
    phMust(NeskaPluginLDAO::save(p, false), "a plug-in");
    Result<NeskaPluginSource> src = NeskaPluginSourceLDAO::create();
    if (!src.ok()) throw std::runtime_error(src.error());
    NeskaPluginSource s = src.value();
    // The shared code is what ties the source to its plug-in; the same code is given to the
    // compilation below.
    s.code = code;
    s.name = "main";
    s.memo = source;
    s.isActive = true;
    phMust(NeskaPluginSourceLDAO::save(s), "a source");
    const std::string compiled = PluginCompilation::compileAndSaveSourceCodes(code, {source});
    // The compilation reports success as "OK", not as an empty text, so "OK" is turned into an
    // empty string before phMust sees it. Anything else is thrown as the error.
    phMust(compiled == "OK" ? std::string() : compiled, "the compiled plug-in");
}

// Builds a JSON list with a single registration. The arguments are pasted in without escaping, so
// a quote or backslash in one would break the JSON. The extra text goes in right after the
// isActive value and must therefore begin with its own comma, as the menuName of phMenu does.
std::string phHook(const std::string& event, const std::string& table, const std::string& uiType,
                   const std::string& method, const std::string& extra = "") {
    return R"([{"event":")" + event + R"(","tableName":")" + table + R"(","description":"","parentId":1,"uiType":")" +
           uiType + R"(","fieldName":"","methodName":")" + method + R"(","isActive":true)" + extra + "}]";
}

// The folder demo with the plug-in stored, loaded as a login loads it.
void phOpen(const std::function<void()>& store) {
    if (std::string e = openFirstFolder("demo"); !e.empty()) throw std::runtime_error("the folder demo: " + e);
    // The callback needs the folder open, because it writes into it, and has to finish before the
    // plug-ins are loaded, or the new one would not be among them.
    store();
    phMust(loadPluginRuntimes(), "the plug-ins loaded");
}

std::unique_ptr<QWidget> phItemForm() {
    phOpen([] {
        // The method is registered by its name as text, so it has to match a method in the
        // example's source.
        phPlugin("ABU", pluginExample("afterBuildUI")->source, phHook("afterBuildUI", "Item", "form", "exampleAfterBuildUI"));
    });
    auto window = std::make_unique<MainPage>(InitAppData{"/login"});
    window->resize(900, 760);
    GenFormArguments args;
    args.tableName = GenListForms::item;
    // Id 0 stands for a new item, not a stored one.
    args.objectId = 0;
    args.title = "add";
    args.hasTitleBar = true;
    if (!window->pageStack()->replaceAll(RouteSettings{"/gen_form", args})) throw std::runtime_error("no form page");
    return window;
}

// Three texts have to agree here: className with the class ShopList in kThreeCards, and the
// registered tableName with the one the list is opened by. The plug-in answers an offset above 0
// with an empty list, so asking for more adds nothing to the three cards.
std::unique_ptr<QWidget> phThreeCards() {
    phOpen([] {
        phPlugin("SHOPS", kThreeCards,
                 R"([{"event":"ListForm","tableName":"PluginShops","description":"","parentId":1,"className":"ShopList",)"
                 R"("listSearch":true,"listPreview":false,"listAdd":false,"listForm":false,"listMaxWidth":900.0,)"
                 R"("formDelete":false,"formSave":false,"formMaxWidth":800.0,"backgroundColors":["#ffffff","#e3f2fd"],"isActive":true}])");
    });
    auto window = std::make_unique<MainPage>(InitAppData{"/login"});
    window->resize(900, 520);
    GenListArguments args;
    args.tableName = "PluginShops";
    if (!window->pageStack()->pushNamed("/gen_list", args)) throw std::runtime_error("no list page");
    return window;
}

std::unique_ptr<QWidget> phMenu() {
    phOpen([] {
        // Another state may have put a menu of its own under the main menu's name.
        registerMenus();
        // Dropped after the menus are registered again and before the page opens, so that a main
        // menu kept from an earlier state is not shown in place of the one the plug-in changes.
        MainMenuCache::drop();
        // The main menu is named twice, as tableName and, through the extra text, as menuName.
        phPlugin("MENU", pluginExample("buildMenu")->source,
                 phHook("buildMenu", UiGenMenu::main, "menu", "exampleBuildMenu", R"(,"menuName":")" + UiGenMenu::main + "\""));
    });
    auto window = std::make_unique<MainPage>(InitAppData{"/login"});
    window->resize(1000, 700);
    if (!window->pageStack()->replaceAll(RouteSettings{"/gen_menu", GenMenuArguments{"Neska", UiGenMenu::main}}))
        throw std::runtime_error("no menu page");
    return window;
}

// Returns an empty string once the menu has a group, otherwise the reason it has not.
std::string phWaitForMenu(QWidget& window) {
    auto* main = qobject_cast<MainPage*>(&window);
    // A window of another type and a current page of another type both end as a null page, and so
    // give the same message.
    auto* page = main ? qobject_cast<GenMenuPage*>(main->pageStack()->currentWidget()) : nullptr;
    if (!page) return "the window shows no menu page";
    // qWaitFor keeps handling events while it polls, so the page can go on building; without a
    // time given it stops after five seconds.
    if (!QTest::qWaitFor([&] { return page->groupCount() > 0; })) return "the menu page shows no card";
    return "";
}

}  // namespace plugin_hook_states

std::vector<ScreenState> pluginHookStates() {
    using namespace plugin_hook_states;
    // The 3 is the number of shopCard calls in kThreeCards.
    return {
        {"plugin-hook-item-form", "a new item's form with the afterBuildUI example's field after the item code",
         phItemForm, waitForShownForm},
        {"plugin-hook-list", "a list screen of a test plug-in: its title and three cards", phThreeCards,
         [](QWidget& w) { return waitForShownCards(w, 3); }},
        {"plugin-hook-menu", "the main menu after the buildMenu example retitled its first entry", phMenu,
         phWaitForMenu},
    };
}

}  // namespace neska
