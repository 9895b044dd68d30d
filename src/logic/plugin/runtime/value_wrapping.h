#pragma once

#include <string>
#include <utility>
#include <vector>

#include "base/tools/result.h"
#include "logic/plugin/interpreter/plugin_host_value.h"

namespace neska {

using HostMap = std::vector<std::pair<std::string, plugin_vm::HostValue>>;

// The conversions of the plug-in runners between host trees and interpreter values.
// A list of maps to a wrapped list of wrapped maps, in order.
plugin_vm::Value toPlugin(const std::vector<HostMap>& maps);
// One map to a wrapped map whose keys are wrapped texts, in the map's order.
plugin_vm::Value wrapMapForPlugin(const HostMap& map);
// A wrapped list to the host maps it holds; a type error when an item is no map, the unwrapping's
// refusal when one holds itself or passes its bounds (plugin_host_value.h).
Result<std::vector<HostMap>> fromPlugin(const plugin_vm::Value& list);
// A host value to an interpreter value; what has no interpreter kind becomes its text.
plugin_vm::Value wrapValueForPlugin(const plugin_vm::HostValue& value);
// An interpreter value to a host value; map keys become their text forms. Throws UnwrapError for
// a value that holds itself or passes the bounds of plugin_host_value.h.
plugin_vm::HostValue unwrapValue(const plugin_vm::Value& value);

}  // namespace neska
