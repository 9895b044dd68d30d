#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/tools/result.h"

namespace neska {

namespace plugin_vm {
class Runtime;
struct Limits;
}  // namespace plugin_vm

// Compiling plug-in sources and loading what was compiled. The file of a plug-in with code C is
// "<folder's PLUGINS directory>/C.evc"; its SHA-256 is kept in this device's setting
// "plugin_evc_sha256_C", which the loader compares.
class PluginCompilation {
public:
    // A plug-in code that may name a file: 1 to 20 letters, digits, "_" or "-".
    static bool isPlainCode(const std::string& code);
    // "OK" when the joined texts compile; otherwise the error's text. Writes nothing.
    static std::string compileSourceCode(const std::vector<std::string>& lines);
    // "OK" once the compiled file is written (through a temporary file and a rename, its digest
    // recorded); otherwise the error's text, and the file of an earlier compile stays as it was.
    static std::string compileAndSaveSourceCodes(const std::string& code, const std::vector<std::string>& lines);
    // The path of the plug-in's file in the open folder; the error for a code that is no plain name.
    static Result<std::string> evcPath(const std::string& code);
    // A runtime of the compiled file of the code, its host functions bound; the text of why the file
    // is refused (missing, cut, altered, not the one this device compiled, of another version).
    static Result<std::shared_ptr<plugin_vm::Runtime>> loadRuntime(const std::string& code);
    // The limits of a runtime, from the settings "plugin_step_limit", "plugin_recursion_limit" and
    // "plugin_memory_limit_mb".
    static plugin_vm::Limits limits();
    static std::string digestSettingKey(const std::string& code) { return "plugin_evc_sha256_" + code; }
};

}  // namespace neska
