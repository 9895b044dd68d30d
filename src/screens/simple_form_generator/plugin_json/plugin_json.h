#pragma once

#include <nlohmann/json_fwd.hpp>

namespace neska {

// What controls, cards, sheets and menu entries become on their way to a plug-in: keys in the
// order they are written.
using PluginJson = nlohmann::ordered_json;

// The reader's limits on what a plug-in hands back.
inline constexpr int kPluginJsonMaxDepth = 32;
inline constexpr std::size_t kPluginJsonMaxTextSize = 10 * 1024 * 1024;

}  // namespace neska
