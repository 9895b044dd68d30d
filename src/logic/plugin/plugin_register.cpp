#include "logic/plugin/plugin_register.h"

#include <exception>
#include <map>

#include "base/services/log_service.h"

namespace neska {

namespace {

std::map<std::string, PluginRegister::Validate>& hooks() {
    static std::map<std::string, PluginRegister::Validate> h;
    return h;
}

std::map<std::string, PluginRegister::BuildMenu>& menuHooks() {
    static std::map<std::string, PluginRegister::BuildMenu> h;
    return h;
}

std::map<std::string, PluginRegister::CanSave>& pluginCanSaveHooks() {
    static std::map<std::string, PluginRegister::CanSave> h;
    return h;
}

std::map<std::string, PluginRegister::BeforeSave>& pluginBeforeSaveHooks() {
    static std::map<std::string, PluginRegister::BeforeSave> h;
    return h;
}

// Runs a save hook; what it throws is logged and allows the save.
template <typename Hook, typename... Args>
std::string pluginCallSaveHook(const char* what, const std::string& tableName, const std::map<std::string, Hook>& hooks,
                         const Args&... args) {
    auto it = hooks.find(tableName);
    if (it == hooks.end()) return {};
    // A copy: the hook may register or remove hooks.
    Hook hook = it->second;
    try {
        return hook(args...);
    } catch (const std::exception& e) {
        LogService::exception(std::string("PluginRegister.") + what + "(" + tableName + "): " + e.what() +
                              "; the save goes on");
    } catch (...) {
        LogService::exception(std::string("PluginRegister.") + what + "(" + tableName +
                              "): unknown error; the save goes on");
    }
    return {};
}

}  // namespace

void PluginRegister::registerCanSave(const std::string& tableName, CanSave hook) {
    if (hook) pluginCanSaveHooks()[tableName] = std::move(hook);
    else pluginCanSaveHooks().erase(tableName);
}

void PluginRegister::registerBeforeSave(const std::string& tableName, BeforeSave hook) {
    if (hook) pluginBeforeSaveHooks()[tableName] = std::move(hook);
    else pluginBeforeSaveHooks().erase(tableName);
}

std::string PluginRegister::callCanSave(const std::string& tableName, const Controls& controls,
                                        std::int64_t objectId) {
    return pluginCallSaveHook("callCanSave", tableName, pluginCanSaveHooks(), controls, objectId);
}

std::string PluginRegister::callBeforeSave(const std::string& tableName, const Controls& controls,
                                           const std::string& recordJson) {
    return pluginCallSaveHook("callBeforeSave", tableName, pluginBeforeSaveHooks(), controls, recordJson);
}

std::string PluginRegister::validateKey(const std::string& tableName, const std::string& fieldName, bool isBefore) {
    return tableName + "." + fieldName + "." + (isBefore ? "b" : "a");
}

void PluginRegister::registerValidate(const std::string& tableName, const std::string& fieldName, bool isBefore,
                                      Validate hook) {
    const std::string key = validateKey(tableName, fieldName, isBefore);
    if (hook) hooks()[key] = std::move(hook);
    else hooks().erase(key);
}

bool PluginRegister::isRegisteredValidate(const std::string& tableName, const std::string& fieldName, bool isBefore) {
    return hooks().count(validateKey(tableName, fieldName, isBefore)) > 0;
}

std::string PluginRegister::callValidate(const std::string& tableName, const std::string& fieldName,
                                         const Controls& controls, std::int64_t objectId, bool isBefore) {
    auto it = hooks().find(validateKey(tableName, fieldName, isBefore));
    if (it == hooks().end()) return {};
    // A copy: the hook may register or remove hooks.
    Validate hook = it->second;
    return hook(controls, objectId);
}

void PluginRegister::registerMenu(const std::string& name, BuildMenu hook) {
    if (hook) menuHooks()[name] = std::move(hook);
    else menuHooks().erase(name);
}

bool PluginRegister::isRegisteredMenu(const std::string& name) { return menuHooks().count(name) > 0; }

PluginRegister::BuildMenu PluginRegister::menuHook(const std::string& name) {
    auto it = menuHooks().find(name);
    return it == menuHooks().end() ? BuildMenu() : it->second;
}

void PluginRegister::logMenuFailure(const std::string& name, const std::string& what) {
    LogService::exception("PluginRegister.callBuildMenu: " + name + ": " + what + "; the host's menu is shown");
}

void PluginRegister::clear() {
    hooks().clear();
    menuHooks().clear();
    pluginCanSaveHooks().clear();
    pluginBeforeSaveHooks().clear();
}

}  // namespace neska
