/*
 * Keeps one map of hooks per event, shared by the whole program, from a text key to a Callback.
 * Compiled-in hooks enter through put and plug-in functions through registerPlugin; both write to
 * the same maps, so under one key the later registration wins, whichever kind it is. The questions
 * and find build or take the same keys, and clear empties the maps between loads.
 */
#include "logic/plugin/plugin_register.h"

#include <array>
#include <map>

namespace neska {

namespace {

using Map = std::map<std::string, PluginRegister::Callback>;

// The maps are made on the first call, so a registration that runs during static start-up already
// finds them. The event's number is the index: a seventh event needs a larger array here and a
// higher bound in clear.
Map& mapOf(PluginEvent event) {
    static std::array<Map, 6> maps;
    return maps[static_cast<std::size_t>(event)];
}

// The member pointer picks which hook field of a fresh Callback is filled, so the other fields
// stay empty.
template <typename Hook>
void put(PluginEvent event, const std::string& key, Hook hook, Hook PluginRegister::Callback::*field) {
    // An empty hook erases whatever stands under the key, a plug-in function included.
    if (!hook) {
        mapOf(event).erase(key);
        return;
    }
    PluginRegister::Callback c;
    c.*field = std::move(hook);
    mapOf(event)[key] = std::move(c);
}

}  // namespace

std::string PluginRegister::validateKey(const std::string& tableName, const std::string& fieldName, bool isBefore) {
    return tableName + "." + fieldName + "." + (isBefore ? "b" : "a");
}

std::string PluginRegister::getAfterBuildUIKey(const std::string& tableName, PluginUiType uiType) {
    // Indexed by the enum's number, so both orders must match: table "T" with preview, number 2,
    // gives "T.p".
    static const char letters[] = {'l', 'f', 'p', 'm'};
    return tableName + "." + letters[static_cast<int>(uiType)];
}

void PluginRegister::registerValidate(const std::string& tableName, const std::string& fieldName, bool isBefore,
                                      Validate hook) {
    put(PluginEvent::validate, validateKey(tableName, fieldName, isBefore), std::move(hook), &Callback::validate);
}

void PluginRegister::registerMenu(const std::string& name, BuildMenu hook) {
    put(PluginEvent::buildMenu, name, std::move(hook), &Callback::buildMenu);
}

void PluginRegister::registerCanSave(const std::string& tableName, CanSave hook) {
    put(PluginEvent::canSave, tableName, std::move(hook), &Callback::canSave);
}

void PluginRegister::registerBeforeSave(const std::string& tableName, BeforeSave hook) {
    put(PluginEvent::beforeSave, tableName, std::move(hook), &Callback::beforeSave);
}

void PluginRegister::registerPlugin(PluginEvent event, const std::string& key, std::string methodName,
                                    std::string pluginCode) {
    // No hook field is set, so isCompiled() answers false and a runner can tell this entry from a
    // callback.
    Callback c;
    c.methodName = std::move(methodName);
    c.pluginCode = std::move(pluginCode);
    mapOf(event)[key] = std::move(c);
}

bool PluginRegister::isRegisteredValidate(const std::string& tableName, const std::string& fieldName, bool isBefore) {
    return mapOf(PluginEvent::validate).count(validateKey(tableName, fieldName, isBefore)) > 0;
}

bool PluginRegister::isRegisteredAfterBuildUI(const std::string& tableName, PluginUiType uiType) {
    return mapOf(PluginEvent::afterBuildUI).count(getAfterBuildUIKey(tableName, uiType)) > 0;
}

bool PluginRegister::isRegisteredMenu(const std::string& name) { return mapOf(PluginEvent::buildMenu).count(name) > 0; }

std::optional<PluginRegister::Callback> PluginRegister::find(PluginEvent event, const std::string& key) {
    const Map& m = mapOf(event);
    auto it = m.find(key);
    if (it == m.end()) return std::nullopt;
    return it->second;
}

std::size_t PluginRegister::count(PluginEvent event) { return mapOf(event).size(); }

void PluginRegister::clear() {
    for (int e = 0; e < 6; ++e) mapOf(static_cast<PluginEvent>(e)).clear();
}

}  // namespace neska
