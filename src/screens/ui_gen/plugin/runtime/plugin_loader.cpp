#include "screens/ui_gen/plugin/runtime/plugin_loader.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "base/services/log_service.h"
#include "base/tools/json_depth.h"
#include "logic/plugin/plugin_register.h"
#include "logic/plugin/runtime/compile_and_save_plugin_code.h"
#include "logic/plugin/runtime/plugin_runtimes.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "screens/ui_gen/plugin/hooks/compiled_plugins.h"
#include "screens/ui_gen/plugin/runtime/gen_list_form_plugin.h"
#include "screens/simple_form_generator/shared_look.h"
#include "screens/ui_gen/start/plugin_runtimes.h"
#include "store/dao_client/lookup_codes/neska_plugin_ldao.h"
#include "store/dao_client/lookup_codes/neska_plugin_source_ldao.h"

namespace neska {

namespace {

using Json = nlohmann::json;
namespace fs = std::filesystem;

// Why an entry is refused, thrown while it is read and caught by the entry's loop.
struct EntryError {
    std::string text;
};

const Json& required(const Json& entry, const char* key) {
    auto it = entry.find(key);
    if (it == entry.end() || it->is_null()) throw EntryError{std::string("\"") + key + "\" is missing"};
    return *it;
}

std::string text(const Json& entry, const char* key) {
    const Json& v = required(entry, key);
    if (!v.is_string()) throw EntryError{std::string("\"") + key + "\" is no text"};
    return v.get<std::string>();
}

bool flag(const Json& entry, const char* key) {
    const Json& v = required(entry, key);
    if (!v.is_boolean()) throw EntryError{std::string("\"") + key + "\" is no boolean"};
    return v.get<bool>();
}

// Widths are written as floating numbers (1000.0); an integer literal is refused.
double width(const Json& entry, const char* key) {
    const Json& v = required(entry, key);
    if (!v.is_number_float()) throw EntryError{std::string("\"") + key + "\" is no floating number"};
    return v.get<double>();
}

std::vector<ArgbColor> colours(const Json& entry) {
    auto it = entry.find("backgroundColors");
    if (it == entry.end() || it->is_null()) return {0xFFFFFFFF, 0xFFF5F5F5, 0xFFE3F2FD};
    Json list = *it;
    if (list.is_string()) {
        std::string refused;
        list = parseJson<Json>(it->get_ref<const std::string&>(), "\"backgroundColors\"", refused);
        if (!refused.empty()) throw EntryError{refused};
        if (list.is_discarded()) throw EntryError{"\"backgroundColors\" is no JSON list"};
    }
    if (!list.is_array()) throw EntryError{"\"backgroundColors\" is no list"};
    std::vector<ArgbColor> out;
    for (const Json& c : list) {
        const std::string t = c.is_string() ? c.get<std::string>() : c.dump();
        auto colour = toColor(t);
        if (!colour) throw EntryError{"\"backgroundColors\" holds \"" + t + "\", no colour"};
        out.push_back(*colour);
    }
    return out;
}

PluginUiType uiTypeOf(const std::string& t) {
    if (t == "form") return PluginUiType::form;
    if (t == "preview") return PluginUiType::preview;
    if (t == "menu") return PluginUiType::menu;
    return PluginUiType::list;
}

// The list screens the loading put into the screen registry, each with the screen it replaced
// (null when the name was free), so that the next loading or a logout puts the registry back.
struct PlacedScreen {
    std::shared_ptr<GenListFormPlugin> placed;
    std::shared_ptr<GenListForm> replaced;
};

std::vector<PlacedScreen>& placedScreens() {
    static std::vector<PlacedScreen> placed;
    return placed;
}

// Screens a plug-in may not take over: those of the start (registered before any login) and
// these, which a plug-in that went wrong would otherwise keep the user from putting right.
bool isProtectedScreen(const std::string& tableName, const std::shared_ptr<GenListForm>& held) {
    static const std::vector<std::string> names = {
        GenListForms::neskaPlugin,  "PluginFunction",          GenListForms::neskaPluginSource,
        GenListForms::methodLookup, GenListForms::fieldNameLookup, GenListForms::genListForms,
        "JsonView",                 GenListForms::user,        GenListForms::userGroup,
        GenListForms::login,        GenListForms::initialize,  GenListForms::accessDenied};
    if (std::find(names.begin(), names.end(), tableName) != names.end()) return true;
    return held && !held->isFolderSpecific && !std::dynamic_pointer_cast<GenListFormPlugin>(held);
}

void restoreScreens() {
    std::vector<PlacedScreen>& placed = placedScreens();
    for (auto it = placed.rbegin(); it != placed.rend(); ++it) {
        const std::string& name = it->placed->tableName;
        // A screen registered over it since (a login's fresh folder screens) stays.
        if (GenListForm::getRegistered(name) != it->placed) continue;
        if (it->replaced) GenListForm::registerForm(it->replaced, it->replaced->isFolderSpecific);
        else GenListForm::unregisterForm(name);
    }
    placed.clear();
}

// A ListForm entry becomes a plug-in list screen under its table name, replacing a folder screen
// of that name; a protected one is refused.
void readListForm(const Json& entry, const std::string& pluginCode) {
    const std::string tableName = text(entry, "tableName");
    auto form = std::make_shared<GenListFormPlugin>(tableName, text(entry, "className"), pluginCode);
    form->listSearch = flag(entry, "listSearch");
    form->listPreview = flag(entry, "listPreview");
    form->listAdd = flag(entry, "listAdd");
    form->listForm = flag(entry, "listForm");
    form->listMaxWidth = width(entry, "listMaxWidth");
    form->formDelete = flag(entry, "formDelete");
    form->formSave = flag(entry, "formSave");
    form->formMaxWidth = width(entry, "formMaxWidth");
    form->backgroundColors = colours(entry);
    form->lastError.clear();
    std::shared_ptr<GenListForm> held = GenListForm::getRegistered(tableName);
    if (isProtectedScreen(tableName, held)) throw EntryError{"the screen \"" + tableName + "\" may not be replaced"};
    std::vector<PlacedScreen>& placed = placedScreens();
    // A later record's screen of the same name replaces the earlier one; the screen to put back
    // stays the one registered before the loading.
    std::shared_ptr<GenListForm> replaced = held;
    for (const PlacedScreen& p : placed)
        if (p.placed == held) replaced = p.replaced;
    GenListForm::registerForm(form, false);
    placed.push_back({form, replaced});
}

void readHook(const Json& entry, const std::string& pluginCode) {
    const PluginUiType uiType = uiTypeOf(text(entry, "uiType"));
    const std::string tableName = text(entry, "tableName");
    const std::string event = text(entry, "event");
    const std::string methodName = text(entry, "methodName");
    const std::string fieldName = text(entry, "fieldName");
    if (event == "validate") {
        auto b = entry.find("isBefore");
        bool isBefore = true;
        if (b != entry.end() && !b->is_null()) {
            if (!b->is_boolean()) throw EntryError{"\"isBefore\" is no boolean"};
            isBefore = b->get<bool>();
        }
        PluginRegister::registerPlugin(PluginEvent::validate, PluginRegister::validateKey(tableName, fieldName, isBefore),
                                       methodName, pluginCode);
    } else if (event == "afterBuildUI") {
        PluginRegister::registerPlugin(PluginEvent::afterBuildUI, PluginRegister::getAfterBuildUIKey(tableName, uiType),
                                       methodName, pluginCode);
    } else if (event == "buildMenu") {
        PluginRegister::registerPlugin(PluginEvent::buildMenu, text(entry, "menuName"), methodName, pluginCode);
    } else if (event == "canSave") {
        PluginRegister::registerPlugin(PluginEvent::canSave, tableName, methodName, pluginCode);
    } else if (event == "beforeSave") {
        PluginRegister::registerPlugin(PluginEvent::beforeSave, tableName, methodName, pluginCode);
    } else if (event == "function") {
        PluginRegister::registerPlugin(PluginEvent::function, methodName, methodName, pluginCode);
    }
    // Any other event is skipped, as an entry of a later version.
}

void readRecord(const NeskaPlugin& plugin, std::vector<std::string>& problems) {
    if (plugin.memo.empty()) return;
    std::string refused;
    const Json list = parseJson<Json>(plugin.memo, "the registrations", refused);
    if (!refused.empty()) {
        problems.push_back("Plug-in " + plugin.code + ": " + refused);
        return;
    }
    if (list.is_discarded()) {
        problems.push_back("Plug-in " + plugin.code + ": the registrations are no JSON");
        return;
    }
    if (!list.is_array()) return;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const Json& entry = list[i];
        const std::string place = "Plug-in " + plugin.code + ", registration " + std::to_string(i + 1) + ": ";
        if (!entry.is_object()) {
            problems.push_back(place + "no object");
            continue;
        }
        if (auto a = entry.find("isActive"); a != entry.end() && a->is_boolean() && !a->get<bool>()) continue;
        try {
            if (text(entry, "event") == "ListForm") readListForm(entry, plugin.code);
            else readHook(entry, plugin.code);
        } catch (const EntryError& e) {
            problems.push_back(place + e.text);
        }
    }
}

// The sources of the plug-in joined in their order, compiled into its file again.
std::string recompile(const NeskaPlugin& plugin) {
    auto sources = NeskaPluginSourceLDAO::getList(plugin.code);
    if (!sources.ok()) return sources.error();
    std::vector<std::string> lines;
    for (const NeskaPluginSource& s : sources.value())
        if (s.isActive) lines.push_back(s.memo);
    if (lines.empty()) return "no active source";
    const std::string answer = PluginCompilation::compileAndSaveSourceCodes(plugin.code, lines);
    return answer == "OK" ? std::string() : answer;
}

void loadRuntime(const NeskaPlugin& plugin, std::vector<std::string>& problems) {
    auto runtime = PluginRuntimes::get(plugin.code);
    if (runtime.ok()) return;
    // An interpreted plug-in whose file is missing or is not the one this device compiled is
    // compiled again from its sources.
    std::string why = runtime.error();
    if (plugin.type == 2) {
        if (std::string e = recompile(plugin); !e.empty()) why += "; compiling again: " + e;
        else if (PluginRuntimes::get(plugin.code).ok()) return;
    }
    problems.push_back("Plug-in " + plugin.code + ": no runtime: " + why);
}

bool dirIsEmpty(const std::string& anyPluginCode) {
    auto path = PluginCompilation::evcPath(anyPluginCode);
    if (!path.ok()) return false;
    std::error_code ec;
    const fs::path dir = fs::path(path.value()).parent_path();
    return !fs::exists(dir, ec) || fs::is_empty(dir, ec);
}

}  // namespace

void PluginLoader::unload() {
    restoreScreens();
    PluginRegister::clear();
    PluginRuntimes::clear();
}

std::vector<std::string> PluginLoader::load() {
    unload();
    std::vector<std::string> problems;
    auto records = NeskaPluginLDAO::getList();
    if (!records.ok()) {
        problems.push_back("The plug-ins cannot be read: " + records.error());
        return problems;
    }
    std::vector<NeskaPlugin> active;
    for (const NeskaPlugin& p : records.value())
        if (p.isActive) active.push_back(p);
    if (active.empty() || dirIsEmpty(active.front().code)) return problems;
    for (const NeskaPlugin& p : active) {
        if (!PluginCompilation::isPlainCode(p.code)) {
            problems.push_back("Plug-in " + p.code + ": the code names no file");
            continue;
        }
        readRecord(p, problems);
    }
    CompiledPlugins::registerAll();
    for (const NeskaPlugin& p : active)
        if (PluginCompilation::isPlainCode(p.code)) loadRuntime(p, problems);
    for (const std::string& p : problems) LogService::warning(p);
    return problems;
}

void PluginLoader::install() {
    setPluginRuntimesLoader([] {
        std::string joined;
        for (const std::string& p : load()) joined += (joined.empty() ? "" : "\n") + p;
        return joined;
    });
}

}  // namespace neska
