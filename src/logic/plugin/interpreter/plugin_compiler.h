#pragma once

#include <string>
#include <vector>

#include "base/tools/plugin_lang/plugin_checker.h"
#include "base/tools/result.h"
#include "logic/plugin/interpreter/plugin_program.h"

namespace neska::plugin_vm {

// Checks the plug-in's sources (joined into one library, as the checker does) and compiles them to
// a program of the library "package:neska_plugin/<code>.dart". The text of the diagnostics, one a
// line, when they do not check or use what the interpreter does not have. Never throws.
Result<Program> compilePlugin(const std::string& code, const std::vector<plugin_lang::SourceText>& sources,
                              const std::vector<plugin_lang::HostFunction>& hosts);

}  // namespace neska::plugin_vm
