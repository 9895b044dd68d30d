#include "screens/ui_gen/plugin/ui_gen_method_lookup.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "base/services/translation_service.h"
#include "base/tools/dyn_value.h"
#include "base/tools/string_tools.h"
#include "model/om_client/neska_plugin.h"
#include "model/om_client/neska_plugin_source.h"
#include "screens/simple_form_generator/gen_card.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "screens/ui_gen/plugin/plugin_card_id.h"
#include "store/dao_client/lookup_codes/neska_plugin_ldao.h"
#include "store/dao_client/lookup_codes/neska_plugin_source_ldao.h"

namespace neska {

namespace {

constexpr ArgbColor kMethodGrey = 0xFF757575;

struct Methods {
    Result<std::vector<MethodInfo>> list = std::vector<MethodInfo>{};
    std::string code;
    bool hasSource = false;
};

// The plug-in's active sources read here; the parse runs off the window thread when a page asks.
Task<Methods> methodsOf(PageRef context, std::int64_t pluginId) {
    Methods m;
    Result<NeskaPlugin> plugin = NeskaPluginLDAO::get(pluginId);
    if (!plugin.ok()) {
        m.list = failure(plugin.error());
        co_return m;
    }
    m.code = plugin->code;
    Result<std::vector<NeskaPluginSource>> sources = NeskaPluginSourceLDAO::getList(m.code, 99999, "", 0);
    if (!sources.ok()) {
        m.list = failure(sources.error());
        co_return m;
    }
    std::string joined;
    for (const NeskaPluginSource& s : sources.value()) {
        if (!s.isActive) continue;
        if (m.hasSource) joined += "\n\n";
        joined += s.memo;
        m.hasSource = true;
    }
    if (!m.hasSource) co_return m;
    if (context.mounted())
        m.list = co_await context.background<Result<std::vector<MethodInfo>>>(
            [joined] { return PluginMethodParser::extractMethods(joined); });
    else
        m.list = PluginMethodParser::extractMethods(joined);
    co_return m;
}

std::optional<size_t> placeOf(const std::vector<MethodInfo>& methods, std::int64_t id) {
    for (size_t i = 0; i < methods.size(); ++i)
        if (UiGenMethodLookup::cardId(methods[i], i) == id) return i;
    return std::nullopt;
}

std::string kindText(const MethodInfo& m) { return toString(m.type); }

GenCardPtr cardOf(const MethodInfo& m, size_t position) {
    std::string signature = m.sourceText;
    if (StringTools::length(signature) > 80) signature = StringTools::substring(signature, 0, 77) + "...";
    GenControls column;
    column.push_back(Field::textControl(m.name, {.textStyle = TextStyle{.color = 0xFF000000, .fontSize = 16, .fontWeight = 700}}));
    column.push_back(Field::textControl(kindText(m) + (m.isStatic ? " (static)" : ""),
                                        {.textStyle = TextStyle{.color = kMethodGrey, .fontSize = 14}}));
    column.push_back(Field::textControl("Line: " + std::to_string(m.line), {.textStyle = TextStyle{.color = kMethodGrey, .fontSize = 14}}));
    column.push_back(Field::textControl(signature, {.textStyle = TextStyle{.color = kMethodGrey, .fontSize = 12}}));
    return GenCard::make({GenCardColumn::variableWidth(std::move(column), 100)}, UiGenMethodLookup::cardId(m, position));
}

std::int64_t pluginIdOf(const GenRequest& r) {
    if (r.args) {
        if (auto it = r.args->find("pluginId"); it != r.args->end() && it->second.isInt()) return it->second.asInt();
    }
    return 0;
}

}  // namespace

UiGenMethodLookup::UiGenMethodLookup() : GenListForm(GenListForms::methodLookup) {
    listSearch = true;
    listPreview = false;
}

std::int64_t UiGenMethodLookup::cardId(const MethodInfo& method, size_t position) {
    return PluginCardId::ofName(method.name + "\n" + std::to_string(position));
}

Task<std::string> UiGenMethodLookup::genListGetTitle(GenRequest r) {
    if (r.parentId < 1) co_return TS::l("907^Available Methods");
    Result<NeskaPlugin> plugin = NeskaPluginLDAO::get(r.parentId);
    if (!plugin.ok()) co_return plugin.error();
    co_return TS::lArgs("906^Methods in Plugin '{0}'", {DynValue(plugin->code)});
}

Task<GenCards> UiGenMethodLookup::genListGetCards(GenRequest r) {
    if (r.parentId == 0) co_return getErrorCards(tableName + ".genListGetCards: Plugin ID is required");
    const Methods m = co_await methodsOf(r.context, r.parentId);
    if (!m.list.ok()) co_return getErrorCards(m.list.error());
    if (!m.hasSource) co_return getErrorCards(tableName + ".genListGetCards: No active source codes found for plugin " + m.code);
    const std::string filter = StringTools::toLower(r.filter);
    std::vector<size_t> kept;
    for (size_t i = 0; i < m.list.value().size(); ++i) {
        const MethodInfo& method = m.list.value()[i];
        if (filter.empty() || StringTools::toLower(method.name).find(filter) != std::string::npos ||
            StringTools::toLower(kindText(method)).find(filter) != std::string::npos)
            kept.push_back(i);
    }
    size_t from = 0;
    size_t to = kept.size();
    if (r.offset > 0 || r.count > 0) {
        from = static_cast<size_t>(std::max(r.offset, 0));
        if (from >= kept.size()) co_return GenCards{};
        if (r.count >= 1) to = std::min(to, from + static_cast<size_t>(r.count));
    }
    GenCards cards;
    for (size_t k = from; k < to; ++k) cards.push_back(cardOf(m.list.value()[kept[k]], kept[k]));
    co_return cards;
}

Task<GenCardPtr> UiGenMethodLookup::genListGetCard(GenRequest r) {
    if (r.parentId == 0) co_return getErrorCard(tableName + ".genListGetCard: Plugin ID is required");
    const Methods m = co_await methodsOf(r.context, r.parentId);
    if (!m.list.ok()) co_return getErrorCard(m.list.error());
    if (const std::optional<size_t> at = placeOf(m.list.value(), r.objectId)) co_return cardOf(m.list.value()[*at], *at);
    co_return getErrorCard(tableName + ".genListGetCard: Method with objectId " + std::to_string(r.objectId) + " not found");
}

Task<std::string> UiGenMethodLookup::genFormGetTitle(GenRequest r) {
    co_return r.objectId != 0 ? TS::l("909^Method Details") : TS::l("908^Select Method");
}

Task<GenControls> UiGenMethodLookup::genFormGetControls(GenRequest r) {
    if (r.objectId == 0 || r.parentId == 0) co_return GenControls{};
    const Methods m = co_await methodsOf(r.context, r.parentId);
    if (!m.list.ok()) co_return getErrorControls(m.list.error());
    const std::optional<size_t> at = placeOf(m.list.value(), r.objectId);
    if (!at) co_return GenControls{};
    const MethodInfo& method = m.list.value()[*at];
    const auto field = [](const char* name, std::string label, std::string value) {
        GenControlPtr c = Field::stringControl(name, std::move(label), 0, std::move(value));
        c->isReadOnly = true;
        return c;
    };
    const auto yesNo = [](bool b) { return b ? TS::l("913^Yes") : TS::l("914^No"); };
    GenControls controls;
    controls.push_back(field("methodName", TS::l("836^Method Name"), method.name));
    controls.push_back(field("methodType", TS::l("910^Method Type"), kindText(method)));
    controls.push_back(field("lineNumber", TS::l("911^Line Number"), std::to_string(method.line)));
    controls.push_back(field("isStatic", TS::l("912^Static"), yesNo(method.isStatic)));
    controls.push_back(field("isAsync", TS::l("915^Async"), yesNo(method.isAsync)));
    GenControlPtr signature = field("signature", TS::l("916^Signature"), method.sourceText);
    signature->isMultiline = true;
    signature->maxLines = 3;
    controls.push_back(std::move(signature));
    co_return controls;
}

Task<std::int64_t> UiGenMethodLookup::genFormSave(GenRequest) {
    lastError = "This form is read-only";
    co_return 0;
}

Task<std::int64_t> UiGenMethodLookup::genFormDelete(GenRequest) {
    lastError = TS::l("917^Deletion not supported for this form");
    co_return 0;
}

Task<std::string> UiGenMethodLookup::genGetDropdownDisplay(GenRequest r) {
    if (r.objectId == 0) co_return std::string();
    const std::int64_t pluginId = pluginIdOf(r);
    if (pluginId == 0) co_return "method " + std::to_string(r.objectId) + " (no plugin context)";
    const Methods m = co_await methodsOf(r.context, pluginId);
    if (m.list.ok())
        if (const std::optional<size_t> at = placeOf(m.list.value(), r.objectId)) co_return m.list.value()[*at].name;
    co_return "method " + std::to_string(r.objectId) + " not found";
}

}  // namespace neska
