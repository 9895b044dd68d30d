#pragma once

#include <functional>
#include <string>

namespace neska {

// Starts the plug-in runtimes of the open folder, after a login: "" or why they could not be
// started (a loader may also throw). Until a plug-in runtime installs its loader there is nothing
// to start, and the answer is "". Window thread only.
std::string loadPluginRuntimes();

// Installs the loader that loadPluginRuntimes runs; an empty one starts nothing.
void setPluginRuntimesLoader(std::function<std::string()> loader);

}  // namespace neska
