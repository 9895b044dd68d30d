#pragma once

#include <string>
#include <vector>

namespace neska {

// Loads the open folder's plug-ins: the registrations of the active plug-in records into the hook
// registry and, for ListForm entries, plug-in list screens into the screen registry (replacing a
// folder screen of that name; the start's screens and those of plug-ins, users and groups are
// refused); the compiled-in plug-ins; and one runtime per active record. Window thread only.
namespace PluginLoader {

// Starts from empty, then loads; the texts of what was skipped, each naming its plug-in and place
// (the rest loads). No active record, or an empty PLUGINS folder, registers nothing.
std::vector<std::string> load();
// Empties the hook registry and the runtimes, and takes the plug-in list screens out of the screen
// registry, putting back a screen one replaced unless another was registered over it since (a
// logout, a login to another folder).
void unload();
// Installs load() as the login's loader (loadPluginRuntimes).
void install();

}  // namespace PluginLoader

}  // namespace neska
