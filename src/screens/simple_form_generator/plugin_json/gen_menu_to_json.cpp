#include "screens/simple_form_generator/plugin_json/gen_menu_to_json.h"

#include <nlohmann/json.hpp>

#include "screens/simple_form_generator/plugin_json/plugin_json_write.h"

#include "screens/simple_form_generator/plugin_json/gen_control_to_json.h"

namespace neska {

PluginJson menuItemToJson(const GenMenuItem& item) {
    PluginJson o = PluginJson::object();
    put(o, "uniqueId", item.uniqueId);
    put(o, "type", enumName(item.type));
    put(o, "icon", iconToJson(item.icon));
    put(o, "title", item.title);
    put(o, "childTableName", item.childTableName);
    put(o, "argument", item.argument);
    put(o, "rightCode", item.rightCode);
    put(o, "select", nullptr);
    return o;
}

PluginJson menuItemsToJson(const std::vector<GenMenuItem>& items) {
    PluginJson out = PluginJson::array();
    for (const auto& i : items) out.push_back(menuItemToJson(i));
    return out;
}

}  // namespace neska
