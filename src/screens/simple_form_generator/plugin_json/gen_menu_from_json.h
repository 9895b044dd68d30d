#pragma once

#include <vector>

#include "base/tools/result.h"
#include "screens/simple_form_generator/gen_menu_item.h"
#include "screens/simple_form_generator/plugin_json/plugin_json.h"

namespace neska {

// Fails on a missing "type", "title", "childTableName", "argument" or "rightCode", a kind name
// that is none of the five, or a value of the wrong kind; no "uniqueId": a new one.
Result<GenMenuItem> menuItemFromJson(const PluginJson& json);
// Fails on the first bad entry.
Result<std::vector<GenMenuItem>> menuItemsFromJson(const PluginJson& json);

}  // namespace neska
