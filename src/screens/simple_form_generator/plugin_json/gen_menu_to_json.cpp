#include "screens/simple_form_generator/plugin_json/gen_menu_to_json.h"

#include <nlohmann/json.hpp>

#include "screens/simple_form_generator/plugin_json/gen_control_to_json.h"

namespace neska {

PluginJson menuItemToJson(const GenMenuItem& item) {
    PluginJson o = PluginJson::object();
    o["uniqueId"] = item.uniqueId;
    o["type"] = enumName(item.type);
    o["icon"] = iconToJson(item.icon);
    o["title"] = item.title;
    o["childTableName"] = item.childTableName;
    o["argument"] = item.argument;
    o["rightCode"] = item.rightCode;
    o["select"] = nullptr;
    return o;
}

PluginJson menuItemsToJson(const std::vector<GenMenuItem>& items) {
    PluginJson out = PluginJson::array();
    for (const auto& i : items) out.push_back(menuItemToJson(i));
    return out;
}

}  // namespace neska
