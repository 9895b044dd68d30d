/*
 * Opens the plug-in screens in states that can be shown and checked. pluginStates pairs a factory,
 * which builds a window on demand, with a function that waits until the page is filled. Each
 * factory first hands psStore to openAs, then makes the system user current, and only then pushes
 * its page. psStore leaves the ids of the main plug-in and its validate source in two shared
 * variables, which the factories read when they run, so the storing has to be done before a page's
 * arguments are filled.
 */
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <QWidget>

#include "app/main/main_page.h"
#include "base/services/session_service.h"
#include "base/tools/dyn_value.h"
#include "logic/plugin/plugin_examples.h"
#include "model/om_api/user.h"
#include "model/om_client/neska_plugin.h"
#include "model/om_client/neska_plugin_source.h"
#include "screen_state.h"
#include "screens/simple_form_generator/gen_form_arguments.h"
#include "screens/simple_form_generator/page_host.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "store/dao_client/lookup_codes/neska_plugin_ldao.h"
#include "store/dao_client/lookup_codes/neska_plugin_source_ldao.h"
#include "ui/simple_form_generator/gen/pages/page_stack.h"

namespace neska {
namespace settings_states {
// Declared by hand instead of through a header: a changed parameter list at the definitions shows
// up only when linking.
void must(const std::string& error, const char* what);
void openAs(const std::string& dbType, const std::function<void()>& store);
}  // namespace settings_states

namespace plugin_states {

using settings_states::must;

// One JSON object without brackets or a trailing comma, because it is used in two ways: psStore
// joins it with kListForm into a list, and the function form gets it alone as editData.
const char* kValidate =
    R"({"event":"validate","tableName":"Item","uiType":"form","fieldName":"@unit","methodName":"validBeforeSave","isBefore":true,"isActive":true,"description":"The unit is required","parentId":1})";
const char* kListForm =
    R"({"event":"ListForm","tableName":"ShopList","className":"ExampleListForm","listSearch":true,"listAdd":true,"listForm":true,"listMaxWidth":1200,"formSave":true,"formMaxWidth":800,"backgroundColors":["#ffffff","#f5f5f5"],"isActive":true})";

// Both stay 0 until psStore has run, so they must not be read while pluginStates builds its list.
std::int64_t pluginId = 0;
std::int64_t sourceId = 0;

// Finds or makes a plug-in and returns its id. When the code is stored already, the other
// arguments are ignored: a second call for PRICES with a new description returns the first
// record's id and changes nothing.
std::int64_t psPlugin(const std::string& code, const std::string& description, std::int64_t type, bool active,
                      const std::string& memo) {
    // A failed lookup is treated like a missing record and goes on to create one.
    if (Result<std::optional<NeskaPlugin>> same = NeskaPluginLDAO::getByCode(code); same.ok() && same.value())
        return same.value()->id;
    Result<NeskaPlugin> made = NeskaPluginLDAO::create();
    if (!made.ok()) throw std::runtime_error(made.error());
    NeskaPlugin p = made.value();
    p.code = code;
    p.description = description;
    p.author = "Neska";
    p.version = "1.0";
    p.type = type;
    p.isActive = active;
    p.memo = memo;
    must(NeskaPluginLDAO::save(p, false), "a plug-in");
    return p.id;
}

// Finds or makes a source of SHOP_RULES. The lookup key joins code and name, while the record
// keeps them apart: "validate" is looked up as "SHOP_RULES/validate" and stored with code
// SHOP_RULES and name validate.
std::int64_t psSource(const std::string& name, const std::string& text, bool active) {
    if (Result<std::optional<NeskaPluginSource>> same = NeskaPluginSourceLDAO::getByCode("SHOP_RULES/" + name);
        same.ok() && same.value())
        return same.value()->id;
    Result<NeskaPluginSource> made = NeskaPluginSourceLDAO::create();
    if (!made.ok()) throw std::runtime_error(made.error());
    NeskaPluginSource s = made.value();
    s.code = "SHOP_RULES";
    s.name = name;
    s.memo = text;
    s.isActive = active;
    must(NeskaPluginSourceLDAO::save(s), "a source");
    return s.id;
}

// Stores three plug-ins and three sources, one of each inactive. The list states wait for 3 cards,
// so another record here means changing those counts too.
void psStore() {
    pluginId = psPlugin("SHOP_RULES", "Checks of the shop's items", 2, true,
                        std::string("[") + kValidate + "," + kListForm + "]");
    psPlugin("PRICES", "Regional prices", 1, true, "");
    psPlugin("OLD_EXPORT", "", 2, false, "");
    // The example is dereferenced at once, so its name has to be one that pluginExample knows.
    sourceId = psSource("validate", pluginExample("validate")->source, true);
    psSource("listform", pluginExample("ListForm")->source, true);
    psSource("draft", "// not finished\n", false);
}

// The plug-in screens need the plug-in right, which the system user holds.
void psAsSystem() {
    User system;
    system.userId = "SYSTEM";
    SessionService::setUser(system);
}

// Returns a factory and opens nothing yet. The arguments are copied into it, since it runs after
// this call has ended; pluginId is a global, so it is not copied and has its current value at that
// time.
std::function<std::unique_ptr<QWidget>()> psList(std::string tableName, bool withParent, int height) {
    return [=]() -> std::unique_ptr<QWidget> {
        settings_states::openAs("logistics", &psStore);
        psAsSystem();
        auto window = std::make_unique<MainPage>(InitAppData{"/login"});
        window->resize(1000, height);
        GenListArguments args;
        args.tableName = tableName;
        if (withParent) {
            args.parentTableName = "NeskaPlugin";
            args.parentId = pluginId;
        }
        if (!window->pageStack()->pushNamed("/gen_list", args)) throw std::runtime_error("no list page");
        return window;
    };
}

// Chooses the record a form opens and whether it names a parent table.
enum class Record { none, plugin, source };

std::function<std::unique_ptr<QWidget>()> psForm(std::string tableName, std::string title, Record record,
                                                 std::optional<GenArgs> args, int width, int height) {
    return [=]() -> std::unique_ptr<QWidget> {
        settings_states::openAs("logistics", &psStore);
        psAsSystem();
        auto window = std::make_unique<MainPage>(InitAppData{"/login"});
        window->resize(width, height);
        GenFormArguments form;
        // With Record::source the form gets sourceId as its object and pluginId as its parent;
        // with Record::plugin both ids are pluginId. Record::none gives object 0 and an empty
        // parent table, though parentId is still set.
        form.objectId = record == Record::plugin ? pluginId : (record == Record::source ? sourceId : 0);
        form.tableName = tableName;
        form.title = title;
        form.parentTableName = record == Record::none ? "" : "NeskaPlugin";
        form.parentId = pluginId;
        form.getArgs = args;
        form.hasTitleBar = true;
        if (!window->pageStack()->replaceAll(RouteSettings{"/gen_form", form})) throw std::runtime_error("no form page");
        return window;
    };
}

}  // namespace plugin_states

std::vector<ScreenState> pluginStates() {
    using namespace plugin_states;
    // Only psList and psForm run here, so asking for the states touches no folder. The two
    // function forms differ in functionType and in the registration passed as editData, which has
    // to be of that same type.
    return {
        {"plugin-list", "the plug-in list: the developer switch over three plug-ins, the inactive one grey",
         psList(GenListForms::neskaPlugin, false, 600), [](QWidget& w) { return waitForShownCards(w, 3); }},
        {"plugin-both-sheets", "a plug-in with a validate hook and a list form, each in its sheet",
         psForm(GenListForms::neskaPlugin, "NeskaPlugin", Record::plugin, std::nullopt, 1400, 950), waitForShownForm},
        {"plugin-function-validate", "the registration form of a validate hook being changed",
         psForm("PluginFunction", "Modify Validate Function", Record::plugin,
                GenArgs{{"functionType", DynValue(std::string("validate"))},
                        {"editData", DynValue(std::string(kValidate))}},
                900, 800),
         waitForShownForm},
        {"plugin-function-listform", "the registration form of a list form being changed",
         psForm("PluginFunction", "Modify List/Form Function", Record::plugin,
                GenArgs{{"functionType", DynValue(std::string("ListForm"))},
                        {"editData", DynValue(std::string(kListForm))}},
                900, 1000),
         waitForShownForm},
        {"plugin-source-example", "a source holding the validate example, with Verify, Save and Delete",
         psForm(GenListForms::neskaPluginSource, "modify plugin", Record::source, std::nullopt, 1200, 900),
         waitForShownForm},
        {"plugin-source-list", "the sources of a plug-in with the search and Compile, the inactive one grey",
         psList(GenListForms::neskaPluginSource, true, 600), [](QWidget& w) { return waitForShownCards(w, 3); }},
        {"plugin-method-lookup", "the methods of a plug-in's active sources, each with its kind, line and declaration",
         psList(GenListForms::methodLookup, true, 800), [](QWidget& w) { return waitForShownCards(w, 3); }},
    };
}

}  // namespace neska
