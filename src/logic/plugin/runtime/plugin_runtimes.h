#pragma once

#include <memory>
#include <string>

#include "base/tools/result.h"

namespace neska {

namespace plugin_vm {
class Runtime;
}

// The runtimes of the open folder's compiled plug-ins, each loaded once and shared by the threads
// that call it (each runtime runs one call at a time). Guarded: any thread may ask.
class PluginRuntimes {
public:
    // The runtime of the code in the open folder; the text of why its file cannot be loaded (a
    // failed load is not kept, so that a compile puts it right).
    static Result<std::shared_ptr<plugin_vm::Runtime>> get(const std::string& code);
    // Forgets every runtime (plug-ins reloaded, a folder closed); a call that runs keeps its own.
    static void clear();
    static size_t size();
};

}  // namespace neska
