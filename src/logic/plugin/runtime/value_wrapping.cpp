/*
 * Converts between host trees and interpreter values, leaving single values to the interpreter's
 * own wrapping. Toward the plug-in, toPlugin builds a list through wrapMapForPlugin; on the way
 * back, fromPlugin checks the list and its items before it hands out the maps.
 */
#include "logic/plugin/runtime/value_wrapping.h"

#include <string>
#include <utility>
#include <vector>

namespace neska {

using plugin_vm::HostValue;
using plugin_vm::Value;

Value wrapValueForPlugin(const HostValue& value) { return plugin_vm::wrapHostValue(value); }

HostValue unwrapValue(const Value& value) { return plugin_vm::unwrapValue(value); }

Value wrapMapForPlugin(const HostMap& map) {
    Value m = plugin_vm::makeMap();
    plugin_vm::MapObj& mo = plugin_vm::map(m);
    mo.entries.reserve(map.size());
    for (const auto& [k, v] : map) mo.set(plugin_vm::makeString8(k), plugin_vm::wrapHostValue(v));
    return m;
}

Value toPlugin(const std::vector<HostMap>& maps) {
    std::vector<Value> items;
    items.reserve(maps.size());
    for (const HostMap& m : maps) items.push_back(wrapMapForPlugin(m));
    return plugin_vm::makeList(std::move(items));
}

Result<std::vector<HostMap>> fromPlugin(const Value& list) {
    if (list.kind != plugin_vm::Kind::List) return failure("type error: the plug-in answered '" + plugin_vm::kindName(list) + "' where a list of maps is expected");
    std::vector<HostMap> out;
    out.reserve(plugin_vm::list(list).items.size());
    size_t k = 0;
    for (const Value& item : plugin_vm::list(list).items) {
        // The checked form answers a Result, so one refused item ends the conversion as a failure
        // and the maps already read are dropped.
        auto read = plugin_vm::unwrapChecked(item);
        if (!read.ok()) return failure(read.error());
        HostValue h = std::move(read).value();
        // k counts from 0: an answer holding a map and then a number fails naming item 1.
        if (h.type != HostValue::Type::Map)
            return failure("type error: item " + std::to_string(k) + " of the plug-in's answer is '" + plugin_vm::kindName(item) + "', not a map");
        HostMap m;
        m.reserve(h.keys.size());
        // Keys and values lie in parallel arrays, so index j gives both halves of a pair and the
        // order is kept.
        for (size_t j = 0; j < h.keys.size(); ++j) m.emplace_back(std::move(h.keys[j]), std::move(h.values[j]));
        out.push_back(std::move(m));
        ++k;
    }
    return out;
}

}  // namespace neska
