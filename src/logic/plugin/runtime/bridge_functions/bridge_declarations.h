#pragma once

#include <vector>

#include "base/tools/plugin_lang/plugin_checker.h"

namespace neska {

// The host functions of "package:neska_plugin/functions.dart", in their order: what the compiler
// is told (addBridgeFunctions) and what every runtime binds (registerBridgeFunctions).
const std::vector<plugin_lang::HostFunction>& addBridgeFunctions();

}  // namespace neska
