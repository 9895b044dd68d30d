#pragma once

// The writers' shared piece; included only by this folder's units (it brings the JSON library).

#include <utility>

#include <nlohmann/json.hpp>

#include "screens/simple_form_generator/plugin_json/plugin_json.h"

namespace neska {

// Appends a key to an object: the writers write each key once, in their order, and the ordered
// map's search before every insert would cost more than the writing itself.
inline void put(PluginJson& object, const char* key, PluginJson value) {
    auto& fields = static_cast<PluginJson::object_t::Container&>(object.get_ref<PluginJson::object_t&>());
    fields.emplace_back(key, std::move(value));
}

}  // namespace neska
