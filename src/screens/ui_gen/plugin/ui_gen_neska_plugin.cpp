#include "screens/ui_gen/plugin/ui_gen_neska_plugin.h"

#include <optional>
#include <utility>
#include <vector>

#include "base/services/shared_pref.h"
#include "base/services/translation_service.h"
#include "model/om_client/neska_plugin.h"
#include "model/services/maps.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "store/dao_client/lookup_codes/neska_plugin_ldao.h"

namespace neska {

namespace {

std::string typeLabel(int64_t type) {
    const std::string code = std::to_string(type);
    for (const auto& [key, label] : Maps::neskaPluginTypes())
        if (key == code) return label;
    return "unknown " + code;
}

}  // namespace

UiGenNeskaPlugin::UiGenNeskaPlugin() : GenListForm(GenListForms::neskaPlugin) {}

Task<std::string> UiGenNeskaPlugin::genListGetTitle(GenRequest) { co_return TS::l("40^Plugins"); }

Task<GenControls> UiGenNeskaPlugin::genListFirstControls(GenRequest) {
    GenControlPtr developer =
        Field::booleanControl(SharedPref::isDeveloperMode(), kDeveloperMode, TS::l("39^Developer mode"));
    developer->validate = [](GenControls controls, PageRef) -> Task<std::string> {
        const bool on = Field::booleanGet(controls, kDeveloperMode);
        if (std::string e = SharedPref::set(kDeveloperMode, on ? "true" : "false"); !e.empty()) co_return e;
        // The title bars and the menus follow the preference.
        co_return std::string("{CMD:REFRESH_PAGE}");
    };
    co_return GenControls{std::move(developer)};
}

GenCardPtr UiGenNeskaPlugin::_getGenCard(const NeskaPlugin& plugin) {
    std::string body = plugin.description;
    const std::string type = typeLabel(plugin.type);
    if (!body.empty() && !type.empty()) body += "\n";
    body += type;
    TextStyle title{.color = plugin.isActive ? 0xFF000000 : 0xFF9E9E9E, .fontSize = 16, .fontWeight = 700};
    return Field::card(plugin, plugin.code, {.body = std::move(body), .titleStyle = title});
}

Task<GenCards> UiGenNeskaPlugin::genListGetCards(GenRequest r) {
    Result<std::vector<NeskaPlugin>> page = NeskaPluginLDAO::getList(r.count, r.filter, r.offset);
    if (!page.ok()) co_return getErrorCards(page.error());
    GenCards cards;
    cards.reserve(page->size());
    for (const NeskaPlugin& plugin : page.value()) cards.push_back(_getGenCard(plugin));
    co_return cards;
}

Task<GenCardPtr> UiGenNeskaPlugin::genListGetCard(GenRequest r) {
    Result<NeskaPlugin> found = NeskaPluginLDAO::get(r.objectId);
    if (!found.ok()) co_return getErrorCard(found.error());
    co_return _getGenCard(found.value());
}

}  // namespace neska
