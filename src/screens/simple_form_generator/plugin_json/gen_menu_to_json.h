#pragma once

#include <vector>

#include "screens/simple_form_generator/gen_menu_item.h"
#include "screens/simple_form_generator/plugin_json/plugin_json.h"

namespace neska {

// The eight keys of a menu entry; "select" is always null.
PluginJson menuItemToJson(const GenMenuItem& item);
PluginJson menuItemsToJson(const std::vector<GenMenuItem>& items);

}  // namespace neska
