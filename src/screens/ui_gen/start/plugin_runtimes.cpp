/*
 * Keeps the one loader in a function-local static, created on first use, so it can be installed
 * even during static initialisation; a later loader replaces it.
 */
#include "screens/ui_gen/start/plugin_runtimes.h"

#include <utility>

namespace neska {

namespace {

std::function<std::string()>& loaderSlot() {
    static std::function<std::string()> loader;
    return loader;
}

}  // namespace

std::string loadPluginRuntimes() {
    const std::function<std::string()>& loader = loaderSlot();
    return loader ? loader() : std::string();
}

void setPluginRuntimesLoader(std::function<std::string()> loader) { loaderSlot() = std::move(loader); }

}  // namespace neska
