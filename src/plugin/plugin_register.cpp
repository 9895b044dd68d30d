#include "plugin/plugin_register.h"

#include <map>

#include "services/base/log_service.h"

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

}  // namespace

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
}

}  // namespace neska
