#include "screens/simple_form_generator/plugin_json/gen_menu_from_json.h"

#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/plugin_json/gen_control_from_json.h"
#include "screens/simple_form_generator/plugin_json/plugin_json_read.h"

namespace neska {
namespace {

GenMenuItem readMenuItem(const PluginJson& o) {
    if (!o.is_object()) pj::typeError("menu item", "an object");
    GenMenuItem item;
    item.uniqueId = pj::text(o, "uniqueId", "");
    if (item.uniqueId.empty()) item.uniqueId = newUuidV4();
    const PluginJson* type = pj::field(o, "type");
    if (!type) throw pj::ReadError("type is required");
    if (!type->is_string()) pj::typeError("type", "a text");
    auto kind = genMenuItemTypeFromName(type->get<std::string>());
    if (!kind) throw pj::ReadError("No element: \"" + type->get<std::string>() + "\" is no name of type");
    item.type = *kind;
    if (const PluginJson* icon = pj::field(o, "icon")) {
        auto read = iconFromJson(*icon);
        if (!read.ok()) throw pj::ReadError(read.error());
        item.icon = read.value();
    }
    item.title = pj::requiredText(o, "title");
    item.childTableName = pj::requiredText(o, "childTableName");
    item.argument = pj::requiredText(o, "argument");
    item.rightCode = pj::requiredText(o, "rightCode");
    return item;
}

}  // namespace

Result<GenMenuItem> menuItemFromJson(const PluginJson& json) {
    return pj::guarded<GenMenuItem>(json, [&] { return readMenuItem(json); });
}

Result<std::vector<GenMenuItem>> menuItemsFromJson(const PluginJson& json) {
    return pj::guarded<std::vector<GenMenuItem>>(json, [&] {
        if (!json.is_array()) pj::typeError("menu items", "a list");
        std::vector<GenMenuItem> out;
        for (const auto& e : json) out.push_back(readMenuItem(e));
        return out;
    });
}

}  // namespace neska
