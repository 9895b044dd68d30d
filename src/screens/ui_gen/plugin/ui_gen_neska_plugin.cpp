#include "screens/ui_gen/plugin/ui_gen_neska_plugin.h"

#include <charconv>
#include <exception>
#include <system_error>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/services/log_service.h"
#include "base/services/shared_pref.h"
#include "base/services/translation_service.h"
#include "base/tools/dyn_value.h"
#include "logic/plugin/runtime/compile_and_save_plugin_code.h"
#include "model/om_client/neska_plugin.h"
#include "model/om_client/neska_plugin_source.h"
#include "model/services/maps.h"
#include "model/sheet/neska_sheet.h"
#include "screens/simple_form_generator/gen_control_sheet_cell.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "screens/ui_gen/plugin/plugin_registrations.h"
#include "screens/ui_gen/start/plugin_runtimes.h"
#include "store/dao_client/lookup_codes/neska_plugin_ldao.h"
#include "store/dao_client/lookup_codes/neska_plugin_source_ldao.h"

namespace neska {

namespace {

using nlohmann::json;

constexpr const char* kPluginTable = "NeskaPlugin";
constexpr const char* kFunctionTable = "PluginFunction";

std::string typeLabel(int64_t type) {
    const std::string code = std::to_string(type);
    for (const auto& [key, label] : Maps::neskaPluginTypes())
        if (key == code) return label;
    return "unknown " + code;
}

// Compiles run one at a time, whichever page asked: each writes the plug-in directory.
std::mutex& compileMutex() {
    static std::mutex m;
    return m;
}

bool isReload(const PageResult& result) {
    const auto* text = std::get_if<std::string>(&result);
    return text && (*text == "REFRESH" || *text == "UPDATE_CONTROLS");
}

// The runtimes after a stored change: "" or why they could not be loaded.
std::string reloadRuntimes() {
    try {
        return loadPluginRuntimes();
    } catch (const std::exception& e) {
        return e.what();
    }
}

Task<std::string> afterRegistrationForm(PageRef context, int64_t pluginId, GenArgs args, GenControls controls) {
    const PageResult result = co_await GenListForm::openForm(
        context, kFunctionTable,
        {.args = std::move(args), .objectId = pluginId, .parentId = pluginId, .parentTableName = kPluginTable});
    if (!context.mounted() || !isReload(result)) co_return std::string();
    Result<NeskaPlugin> plugin = NeskaPluginLDAO::get(pluginId);
    if (!plugin.ok()) co_return plugin.error();
    UiGenNeskaPlugin::updateUIControls(plugin.value(), controls);
    co_return std::string("{CMD:UPDATE_CONTROLS}");
}

Task<std::string> addEvent(PageRef context, std::string event, int64_t pluginId, GenControls controls) {
    GenArgs args{{"functionType", DynValue(event)},
                 {"parentId", DynValue(pluginId)},
                 {"objectId", DynValue(pluginId)}};
    co_return co_await afterRegistrationForm(std::move(context), pluginId, std::move(args), std::move(controls));
}

Task<std::string> editRow(PageRef context, std::string registration, int64_t pluginId, GenControls controls) {
    const json entry = json::parse(registration, nullptr, false);
    std::string event = entry.is_object() ? PluginRegistrations::text(entry, "event") : std::string();
    if (event.empty()) event = "validate";
    GenArgs args{{"functionType", DynValue(event)},
                 {"parentId", DynValue(pluginId)},
                 {"editData", DynValue(registration)}};
    co_return co_await afterRegistrationForm(std::move(context), pluginId, std::move(args), std::move(controls));
}

Task<std::string> deleteRow(std::string registration, int64_t pluginId, GenControls controls) {
    const std::string error = UiGenNeskaPlugin::_deletePluginFunction(registration, pluginId);
    Result<NeskaPlugin> plugin = NeskaPluginLDAO::get(pluginId);
    if (!plugin.ok()) co_return plugin.error();
    UiGenNeskaPlugin::updateUIControls(plugin.value(), controls);
    // The sheets show the stored rows; a refused delete keeps its row and says why.
    co_return "{CMD:UPDATE_CONTROLS}" + error;
}

Task<std::string> openSources(PageRef context, int64_t pluginId) {
    co_await GenListForm::openList(context, GenListForms::neskaPluginSource, pluginId, kPluginTable);
    co_return std::string("{CMD:REFRESH}");
}

Task<std::string> viewJson(PageRef context, std::string code) {
    Result<std::optional<NeskaPlugin>> stored = NeskaPluginLDAO::getByCode(code);
    if (!stored.ok()) co_return stored.error();
    const std::string memo = stored.value() ? stored.value()->memo : std::string();
    co_await GenListForm::openForm(context, "JsonView",
                                   {.args = GenArgs{{"jsonContent", DynValue(memo)}}, .title = TS::l("79^Plugin JSON")});
    co_return std::string();
}

GenControlPtr rowButton(const char* label, const char* prefix, GenValidate validate) {
    return GenControl::buttonFunction(TS::l(label), std::move(validate),
                                      {.fieldName = std::string(prefix) + newUuidV4(), .isSmall = true});
}

std::shared_ptr<NeskaSheet> newSheet(std::vector<std::string> titles, std::vector<SheetColumnType> types) {
    for (std::string& t : titles) t = TS::l(t);
    Result<NeskaSheet> made = NeskaSheet::create({.titles = std::move(titles), .types = std::move(types), .rowHeight = 50});
    if (!made.ok()) throw std::logic_error(made.error());
    return std::make_shared<NeskaSheet>(std::move(made).value());
}

std::shared_ptr<NeskaSheet> functionsSheet() {
    using T = SheetColumnType;
    return newSheet({"53^Event", "54^Table Name", "55^UI Type", "56^Field Name", "57^Function Called", "58^Is Before",
                     "50^Active", "2^Edit", "6^Delete"},
                    {T::String, T::String, T::String, T::String, T::String, T::Bool, T::Bool, T::Control, T::Control});
}

std::shared_ptr<NeskaSheet> listFormSheet() {
    using T = SheetColumnType;
    return newSheet({"54^Table Name", "57^Function Called", "59^List Search", "60^List Preview", "61^List Add",
                     "62^List Form", "63^List Max Width", "64^Form Delete", "65^Form Save", "66^Form Max Width",
                     "67^Background Colors", "50^Active", "2^Edit", "6^Delete"},
                    {T::String, T::String, T::Bool, T::Bool, T::Bool, T::Bool, T::Double, T::Bool, T::Bool, T::Double,
                     T::String, T::Bool, T::Control, T::Control});
}

// The rows of both sheets from the plug-in's memo, their buttons acting on this plug-in.
void fillSheets(const NeskaPlugin& plugin, NeskaSheet& functions, NeskaSheet& listForms) {
    using R = PluginRegistrations;
    std::vector<SheetRow> functionRows;
    std::vector<SheetRow> listRows;
    const int64_t id = plugin.id;
    for (const json& e : R::parse(plugin.memo)) {
        const std::string text = e.dump();
        GenControlPtr edit = rowButton("2^Edit", "edit_", [text, id](GenControls controls, PageRef context) {
            return editRow(std::move(context), text, id, std::move(controls));
        });
        GenControlPtr remove = rowButton("6^Delete", "delete_", [text, id](GenControls controls, PageRef) {
            return deleteRow(text, id, std::move(controls));
        });
        if (R::text(e, "event") == "ListForm") {
            listRows.push_back({R::text(e, "tableName"), R::text(e, "className"), R::flag(e, "listSearch", false),
                                R::flag(e, "listPreview", false), R::flag(e, "listAdd", false),
                                R::flag(e, "listForm", false), R::number(e, "listMaxWidth", 1200.0),
                                R::flag(e, "formDelete", false), R::flag(e, "formSave", false),
                                R::number(e, "formMaxWidth", 800.0), R::colours(e), R::flag(e, "isActive", true),
                                sheetCellOf(std::move(edit)), sheetCellOf(std::move(remove))});
        } else {
            functionRows.push_back({R::text(e, "event"), R::text(e, "tableName"), R::text(e, "uiType"),
                                    R::text(e, "fieldName"), R::text(e, "methodName"), R::flag(e, "isBefore", false),
                                    R::flag(e, "isActive", true), sheetCellOf(std::move(edit)),
                                    sheetCellOf(std::move(remove))});
        }
    }
    for (auto [sheet, rows] : {std::pair{&functions, &functionRows}, std::pair{&listForms, &listRows}}) {
        if (std::string e = sheet->setData(std::move(*rows)); !e.empty()) LogService::error("UiGenNeskaPlugin: " + e);
        sheet->computeColumnsPixelWidths();
    }
}

}  // namespace

UiGenNeskaPlugin::UiGenNeskaPlugin() : GenListForm(GenListForms::neskaPlugin) {
    listSearch = false;
    listPreview = false;
    listMaxWidth = 1000;
    formMaxWidth = 3000;
}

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

void UiGenNeskaPlugin::updateUIControls(const NeskaPlugin& plugin, const GenControls& controls) {
    const GenControlPtr functions = Field::getControl(controls, kFunctionsSheet);
    const GenControlPtr listForms = Field::getControl(controls, kListFormSheet);
    if (!functions || !listForms || !functions->neskaSheet || !listForms->neskaSheet) return;
    fillSheets(plugin, *functions->neskaSheet, *listForms->neskaSheet);
    functions->isVisible = functions->neskaSheet->rowCount() > 0;
    listForms->isVisible = listForms->neskaSheet->rowCount() > 0;
}

Task<GenControls> UiGenNeskaPlugin::genFormGetControls(GenRequest r) {
    lastError.clear();
    Result<NeskaPlugin> read = r.objectId != 0 ? NeskaPluginLDAO::get(r.objectId) : NeskaPluginLDAO::create();
    if (!read.ok()) co_return getErrorControls(read.error());
    NeskaPlugin plugin = std::move(read).value();
    if (plugin.type != 1 && plugin.type != 2) plugin.type = 1;

    GenControls controls;
    Field::beginStick(controls);
    GenControlPtr code = Field::stringControl("code", TS::l("46^Code (ex: 'reseller_client' - max 20 chars)"), 20, plugin.code);
    code->isReadOnly = r.objectId != 0;
    controls.push_back(std::move(code));
    controls.push_back(Field::stringControl("description", TS::l("47^Description (max 40 chars)"), 40, plugin.description));
    controls.push_back(Field::stringControl("author", TS::l("48^Author (max 40 chars)"), 40, plugin.author));
    controls.push_back(Field::stringControl("version", TS::l("49^Version (max 10 chars)"), 10, plugin.version));
    controls.push_back(Field::booleanControl(plugin.isActive, "isActive", TS::l("50^Active")));
    Field::Items types;
    for (const auto& [key, label] : Maps::neskaPluginTypes()) types[key] = label;
    controls.push_back(Field::dropdownNameControl(std::to_string(plugin.type), "type", types, TS::l("51^Type")));
    Field::finishStick(controls);

    if (r.objectId == 0) {
        Field::beginRow(controls);
        controls.push_back(GenControl::buttonSave({.isIcon = false, .widthPercentage = 50}));
        Field::finishRow(controls, {.resizeWidthPc = false});
        co_return controls;
    }
    const int64_t id = plugin.id;
    controls.push_back(GenControl::buttonFunction(
        TS::l("76^Source code"), [id](GenControls, PageRef context) { return openSources(std::move(context), id); },
        {.fieldName = "btnSourceCode", .widthPercentage = 30}));
    controls.push_back(Field::separator("pluginFunctionsSection", TS::l("52^Plugin Functions")));

    auto functions = functionsSheet();
    auto listForms = listFormSheet();
    fillSheets(plugin, *functions, *listForms);
    GenControlPtr functionsViewer = GenControl::neskaSheetViewer(functions, TS::l("52^Plugin Functions"), kFunctionsSheet);
    functionsViewer->isVisible = functions->rowCount() > 0;
    GenControlPtr listViewer = GenControl::neskaSheetViewer(listForms, TS::l("52^Plugin Functions"), kListFormSheet);
    listViewer->isVisible = listForms->rowCount() > 0;
    controls.push_back(std::move(functionsViewer));
    controls.push_back(std::move(listViewer));

    Field::beginRow(controls);
    GenControlPtr add = GenControl::buttonFunction(
        TS::l("70^Add event"),
        [id](GenControls shown, PageRef context) { return addEvent(std::move(context), "validate", id, std::move(shown)); },
        {.fieldName = "btnValidateField", .widthPercentage = 30});
    add->expand = true;
    struct Kind {
        const char* label;
        const char* icon;
        const char* key;
        const char* event;
    };
    for (const Kind& k : {Kind{"71^Validate", "check", "validateField", "validate"},
                          Kind{"72^After Build", "edit_document", "afterBuildForm", "afterBuildUI"},
                          Kind{"73^Menu Item", "menu", "menuItem", "buildMenu"},
                          Kind{"2895^Can Save", "help", "canSave", "canSave"},
                          Kind{"2896^Before Save", "save_alt", "beforeSave", "beforeSave"},
                          Kind{"1219^Function", "functions", "function", "function"},
                          Kind{"74^List/Form", "list", "listForm", "ListForm"}}) {
        std::string event = k.event;
        add->expandIcons.emplace_back(GenIcon{k.icon, std::nullopt}, k.key, TS::l(k.label),
                                      [id, event](GenControls shown, PageRef context) {
                                          return addEvent(std::move(context), event, id, std::move(shown));
                                      },
                                      std::string("btnValidateField_") + k.key);
    }
    controls.push_back(std::move(add));
    controls.push_back(GenControl::buttonFunction(
        TS::l("68^View Json"),
        [code = plugin.code](GenControls, PageRef context) { return viewJson(std::move(context), code); },
        {.fieldName = "btnViewJson", .widthPercentage = 30}));
    Field::finishRow(controls, {.resizeWidthPc = false});

    if (!plugin.deleted) {
        controls.push_back(Field::separator("pluginFunctionsSection"));
        Field::beginRow(controls);
        controls.push_back(GenControl::buttonSave({.isIcon = false, .widthPercentage = 50}));
        controls.push_back(GenControl::buttonDelete({.isIcon = false, .widthPercentage = 50}));
        Field::finishRow(controls, {.resizeWidthPc = false});
    } else {
        GenControlPtr undelete = GenControl::buttonDelete({.isIcon = false});
        undelete->label = TS::l("75^Undelete");
        controls.push_back(std::move(undelete));
    }
    co_return controls;
}

Task<std::int64_t> UiGenNeskaPlugin::genFormSave(GenRequest r) {
    lastError.clear();
    Result<NeskaPlugin> read = r.objectId != 0 ? NeskaPluginLDAO::get(r.objectId) : NeskaPluginLDAO::create();
    if (!read.ok()) {
        lastError = read.error();
        co_return 0;
    }
    NeskaPlugin plugin = std::move(read).value();
    if (r.objectId == 0) plugin.code = Field::stringGet(r.controls, "code");
    plugin.description = Field::stringGet(r.controls, "description");
    plugin.author = Field::stringGet(r.controls, "author");
    plugin.version = Field::stringGet(r.controls, "version");
    plugin.isActive = Field::booleanGet(r.controls, "isActive");
    const std::string type = Field::dropdownGet(r.controls, "type");
    int64_t typeNumber = 1;
    const auto [end, ec] = std::from_chars(type.data(), type.data() + type.size(), typeNumber);
    plugin.type = ec == std::errc() && end == type.data() + type.size() ? typeNumber : 1;

    // The code names the plug-in's compiled file: a plain name, and never one another plug-in
    // holds, checked before a compile could overwrite that plug-in's file.
    if (!PluginCompilation::isPlainCode(plugin.code)) {
        lastError = TS::l("3301^A plug-in code takes 1 to 20 letters, digits, \"_\" or \"-\".");
        co_return 0;
    }
    Result<std::optional<NeskaPlugin>> stored = NeskaPluginLDAO::getByCode(plugin.code);
    if (!stored.ok()) {
        lastError = stored.error();
        co_return 0;
    }
    if (r.objectId == 0 && stored.value()) {
        lastError = TS::l("77^A plugin with the same code already exists");
        co_return 0;
    }
    plugin.memo = stored.value() ? stored.value()->memo : std::string();

    if (plugin.type == 2 && plugin.isActive) {
        Result<std::vector<NeskaPluginSource>> sources = NeskaPluginSourceLDAO::getList(plugin.code, 99999, "", 0);
        if (!sources.ok()) {
            lastError = sources.error();
            co_return 0;
        }
        std::vector<std::string> texts;
        for (const NeskaPluginSource& s : sources.value())
            if (s.isActive) texts.push_back(s.memo);
        const std::string code = plugin.code;
        const std::string answer = co_await r.context.background<std::string>([code, texts] {
            std::lock_guard lock(compileMutex());
            return PluginCompilation::compileAndSaveSourceCodes(code, texts);
        });
        if (answer != "OK") {
            lastError = "ERROR: " + answer;
            LogService::error(lastError);
            co_return 0;
        }
    }
    lastError = NeskaPluginLDAO::save(plugin);
    if (!lastError.empty()) co_return 0;
    // Stored: a runtime that fails to load is said, the record stays saved.
    if (std::string e = reloadRuntimes(); !e.empty()) r.context.toast(e);
    co_return plugin.id;
}

Task<std::int64_t> UiGenNeskaPlugin::genFormDelete(GenRequest r) {
    lastError.clear();
    if (r.objectId <= 0) {
        lastError = "ERROR: UiGenNeskaPlugin.genFormDelete requires objectId > 0";
        LogService::error(lastError);
        co_return 0;
    }
    Result<NeskaPlugin> read = NeskaPluginLDAO::get(r.objectId);
    if (!read.ok()) {
        lastError = read.error();
        co_return 0;
    }
    NeskaPlugin plugin = std::move(read).value();
    lastError = NeskaPluginLDAO::delete_(plugin);
    if (std::string e = reloadRuntimes(); !e.empty()) r.context.toast(e);
    co_return lastError.empty() ? plugin.id : 0;
}

std::string UiGenNeskaPlugin::_deletePluginFunction(const std::string& registration, std::int64_t pluginId) {
    if (pluginId <= 0) {
        const std::string e = "ERROR: Invalid plugin ID: " + std::to_string(pluginId);
        LogService::error(e);
        return e;
    }
    Result<NeskaPlugin> read = NeskaPluginLDAO::get(pluginId);
    if (!read.ok()) return read.error();
    NeskaPlugin plugin = std::move(read).value();
    const json target = json::parse(registration, nullptr, false);
    std::vector<json> entries = PluginRegistrations::parse(plugin.memo);
    std::erase_if(entries, [&](const json& e) { return PluginRegistrations::sameIdentity(e, target); });
    plugin.memo = PluginRegistrations::dump(entries);
    if (std::string e = NeskaPluginLDAO::save(plugin); !e.empty()) {
        LogService::error(e);
        return e;
    }
    if (std::string e = reloadRuntimes(); !e.empty()) return e;
    LogService::info("Successfully deleted plugin function: " + registration);
    return {};
}

}  // namespace neska
