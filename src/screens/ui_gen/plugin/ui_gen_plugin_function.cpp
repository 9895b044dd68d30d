/*
 * Edits one registration of a plug-in, an entry in the list kept as text in the plug-in's memo.
 * The request's functionType selects which fields the form shows and which genFormSave checks, so
 * both must treat an event alike. The editData argument carries the entry as it was when editing
 * began; its presence, not objectId, makes a save replace instead of append. Saving builds the
 * entry, validates it, reads the plug-in again, compares identities, writes the whole list back
 * and then reloads the runtimes. A refusal before the write leaves the stored plug-in as it was.
 */
#include "screens/ui_gen/plugin/ui_gen_plugin_function.h"

#include <exception>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/services/log_service.h"
#include "base/services/shared_pref.h"
#include "base/services/translation_service.h"
#include "base/tools/dyn_value.h"
#include "base/tools/json_depth.h"
#include "base/tools/string_tools.h"
#include "model/om_client/neska_plugin.h"
#include "screens/simple_form_generator/gen_card.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "screens/ui_gen/plugin/plugin_registrations.h"
#include "screens/ui_gen/start/plugin_runtimes.h"
#include "store/dao_client/lookup_codes/neska_plugin_ldao.h"

namespace neska {

namespace {

using nlohmann::json;
using R = PluginRegistrations;

// Shown when an entry has no backgroundColors; it is itself a JSON list of texts, so an untouched
// field passes coloursOf on saving.
constexpr const char* kDefaultColours = R"(["#ffffff", "#f5f5f5", "#e3f2fd"])";

// A missing or non-text functionType counts as "validate". The form, its title and genFormSave all
// ask here, so they agree on the event for the same arguments.
std::string eventOf(const GenRequest& r) {
    if (r.args) {
        if (auto it = r.args->find("functionType"); it != r.args->end() && it->second.isString())
            return it->second.asString();
    }
    return "validate";
}

// No value means adding. A value, even an unreadable one, means editing, and genFormSave then
// refuses rather than appending a second entry.
std::optional<std::string> editDataOf(const GenRequest& r) {
    if (r.args) {
        if (auto it = r.args->find("editData"); it != r.args->end() && it->second.isString())
            return it->second.asString();
    }
    return std::nullopt;
}

// An event without a title of its own, such as "function", gets the general text at the end.
std::string titleOf(const std::string& event) {
    if (event == "validate") return TS::l("827^Validate Function");
    if (event == "afterBuildUI") return TS::l("828^After Build UI Function");
    if (event == "buildMenu") return TS::l("829^Menu Function");
    if (event == "canSave") return TS::l("3119^Can Save Function");
    if (event == "beforeSave") return TS::l("3120^Before Save Function");
    if (event == "ListForm") return TS::l("830^List/Form Function");
    return "Plugin Function";
}

// A picked screen: its name in the table name field.
Task<std::optional<std::string>> screenPicked(std::weak_ptr<GenControl> field, std::int64_t id) {
    // The control may be gone by the time the pick arrives, so it is locked first. Id 0 or a
    // vanished control ends with an empty text and no update command.
    std::shared_ptr<GenControl> target = field.lock();
    if (id == 0 || !target) co_return std::string();
    GenRequest q;
    q.objectId = id;
    const std::string name = co_await GenListForm::get(GenListForms::genListForms)->genGetDropdownDisplay(q);
    // Both values change together, so the control does not keep an older previousValue beside the
    // picked name.
    target->value = target->previousValue = GenValue(name);
    co_return std::string("{CMD:UPDATE_CONTROLS}");
}

// Builds the arguments both for opening the field lookup and for reading the pick back in
// fieldPicked. Sharing them matters, since the picked id is searched for in a list made from the
// same table and UI type. A missing control or a value that is no text becomes empty; " Orders "
// becomes "Orders" and "Form" becomes "form".
GenArgs fieldLookupArgs(const std::shared_ptr<GenControl>& table, const std::shared_ptr<GenControl>& uiType) {
    const std::string name = table && table->value.is<std::string>() ? StringTools::trim(table->value.get<std::string>()) : "";
    const std::string kind = uiType && uiType->value.is<std::string>() ? StringTools::toLower(uiType->value.get<std::string>()) : "";
    return GenArgs{{"targetTableName", DynValue(name)}, {"uiType", DynValue(kind)}};
}

// A picked field: the text of the picked card's first control, read again from the lookup.
Task<std::optional<std::string>> fieldPicked(std::weak_ptr<GenControl> field, std::weak_ptr<GenControl> table,
                                             std::weak_ptr<GenControl> uiType, std::int64_t id) {
    // Without a table name there is no list to search, so the pick is dropped before the lookup is
    // called.
    std::shared_ptr<GenControl> target = field.lock();
    if (id == 0 || !target) co_return std::string();
    GenRequest q;
    q.args = fieldLookupArgs(table.lock(), uiType.lock());
    if (q.args->at("targetTableName").asString().empty()) co_return std::string();
    // Asks for up to 100000 cards because the match is made here by objectId, and the picked card
    // may stand anywhere in the list.
    q.count = 100000;
    const GenCards cards = co_await GenListForm::get(GenListForms::fieldNameLookup)->genListGetCards(q);
    for (const GenCardPtr& card : cards) {
        // The emptiness checks come before the label is read below, as indexing an empty column or
        // control list would be undefined behaviour.
        if (card->objectId != id || card->columns.empty() || card->columns[0].controls.empty()) continue;
        target->value = target->previousValue = GenValue(card->columns[0].controls[0]->label);
        co_return std::string("{CMD:UPDATE_CONTROLS}");
    }
    // Reached when no usable card has the id. The field keeps its former value, and the only trace
    // is this log entry.
    LogService::error("Error refreshing field name: no field with id " + std::to_string(id));
    co_return std::string();
}

// A picked method: the method lookup's display of it.
Task<std::optional<std::string>> methodPicked(std::weak_ptr<GenControl> field, std::int64_t pluginId, std::int64_t id) {
    std::shared_ptr<GenControl> target = field.lock();
    if (id == 0 || !target) co_return std::string();
    GenRequest q;
    q.objectId = id;
    // The method lookup gets the same pluginId as in the control's getArgs, so the id is resolved
    // within the plug-in it was picked from.
    q.args = GenArgs{{"pluginId", DynValue(pluginId)}};
    const std::string name = co_await GenListForm::get(GenListForms::methodLookup)->genGetDropdownDisplay(q);
    target->value = target->previousValue = GenValue(name);
    co_return std::string("{CMD:UPDATE_CONTROLS}");
}

// Makes a text field tied to a lookup form by childTableName. The value stays plain text, which is
// why each caller adds a refresh handler that turns a picked id into a name.
GenControlPtr lookupField(const char* fieldName, std::string label, int maxLength, std::string value,
                          std::string childTable) {
    GenControlPtr c = Field::stringControl(fieldName, std::move(label), maxLength, std::move(value));
    c->childTableName = std::move(childTable);
    return c;
}

// A stored text is returned as it is, any other value as its JSON: the list ["#ffffff"] becomes
// the text ["#ffffff"]. Colours stored either way can thus be edited in one text field.
std::string jsonText(const json& entry, const char* key, const std::string& missing) {
    const auto it = entry.find(key);
    if (it == entry.end()) return missing;
    return it->is_string() ? it->get<std::string>() : it->dump();
}

// The colours as stored: a JSON list of texts; none when the text is no such list.
std::optional<json> coloursOf(const std::string& text) {
    // An empty list passes, since the loop finds nothing to object to. ["#ffffff", 3] is refused
    // because of the number, and a single text outside a list is refused as well.
    std::string refused;
    json list = parseJson<json>(text, "the colours", refused);
    if (!list.is_array()) return std::nullopt;
    for (const json& c : list)
        if (!c.is_string()) return std::nullopt;
    return list;
}

// The identity of a registration once stored: a "function" entry's fixed values put in.
void normalise(json& entry) {
    // A global function belongs to no screen or field, so whatever the hidden controls held is
    // replaced. This has to happen before identities are compared; otherwise leftover values could
    // make two equal functions look different.
    if (entry.value("event", "") == "function") {
        entry["tableName"] = "GlobalFunction";
        entry["uiType"] = "";
        entry["fieldName"] = "";
    }
}

}  // namespace

UiGenPluginFunction::UiGenPluginFunction() : GenListForm(kTableName) {
    listSearch = false;
    listPreview = false;
    // A registration is deleted from the plug-in's form; this form deletes nothing.
    formDelete = false;
}

Task<std::string> UiGenPluginFunction::genListGetTitle(GenRequest) { co_return TS::l("52^Plugin Functions"); }

Task<GenControls> UiGenPluginFunction::genListFirstControls(GenRequest) {
    GenControlPtr developer = Field::booleanControl(SharedPref::isDeveloperMode(), "isDeveloperMode", TS::l("39^Developer mode"));
    // The switch is stored as soon as it changes, without a save button. If storing fails, the
    // error text is returned instead of the update command.
    developer->validate = [](GenControls controls, PageRef) -> Task<std::string> {
        const bool on = Field::booleanGet(controls, "isDeveloperMode");
        if (std::string e = SharedPref::set("isDeveloperMode", on ? "true" : "false"); !e.empty()) co_return e;
        co_return std::string("{CMD:UPDATE_CONTROLS}");
    };
    co_return GenControls{std::move(developer)};
}

// Registrations live inside a plug-in's memo and have no record of their own to read by id, so
// this always answers with an error card.
Task<GenCardPtr> UiGenPluginFunction::genListGetCard(GenRequest r) {
    co_return getErrorCard(tableName + ".genListGetCard: plugin function id " + std::to_string(r.objectId) + " not found");
}

Task<std::string> UiGenPluginFunction::genFormGetTitle(GenRequest r) {
    co_return (r.objectId == 0 ? TS::l("114^Add") : TS::l("115^Modify")) + " " + titleOf(eventOf(r));
}

Task<GenControls> UiGenPluginFunction::genFormGetControls(GenRequest r) {
    lastError.clear();
    const std::string event = eventOf(r);
    json data = json::object();
    // Unreadable edit data is logged and the form opens with default values. Saving that form is
    // still refused, because genFormSave parses the same text again.
    if (const std::optional<std::string> edit = editDataOf(r)) {
        json parsed = json::parse(*edit, nullptr, false);
        if (parsed.is_object()) data = std::move(parsed);
        else LogService::error("Error parsing editData JSON: the text is no JSON object");
    }
    const auto text = [&](const char* key) { return R::text(data, key); };
    const auto flag = [&](const char* key, bool missing) { return R::flag(data, key, missing); };

    GenControls controls;
    Field::beginStick(controls);
    GenControlPtr table = lookupField("tableName", TS::l("54^Table Name"), 100, text("tableName"), GenListForms::genListForms);
    {
        // The handler is stored inside the control it refers to. A shared pointer there would make
        // the control own itself and never be freed, so it holds a weak one.
        std::weak_ptr<GenControl> weak = table;
        table->refresh = [weak](std::int64_t id) { return screenPicked(weak, id); };
    }
    // A list form registers a class with its list and form settings, so it has neither the UI
    // type, field and method controls nor the choice of when it is called.
    if (event == "ListForm") {
        controls.push_back(std::move(table));
        controls.push_back(Field::stringControl("className", TS::l("832^Class Name"), 100, text("className")));
        Field::finishStick(controls);
        controls.push_back(Field::separator("listConfigSection", TS::l("833^List Configuration")));
        Field::beginStick(controls);
        controls.push_back(Field::booleanControl(flag("listSearch", false), "listSearch", TS::l("59^List Search")));
        controls.push_back(Field::booleanControl(flag("listPreview", false), "listPreview", TS::l("60^List Preview")));
        controls.push_back(Field::booleanControl(flag("listAdd", false), "listAdd", TS::l("61^List Add")));
        controls.push_back(Field::booleanControl(flag("listForm", false), "listForm", TS::l("62^List Form")));
        controls.push_back(Field::floatControl("listMaxWidth", TS::l("63^List Max Width"), R::number(data, "listMaxWidth", 1200)));
        Field::finishStick(controls);
        controls.push_back(Field::separator("formConfigSection", TS::l("834^Form Configuration")));
        // This group stays open at the end of the branch; the finishStick after the Active switch
        // closes it, as it closes the first group in the other branch.
        Field::beginStick(controls);
        controls.push_back(Field::booleanControl(flag("formDelete", false), "formDelete", TS::l("64^Form Delete")));
        controls.push_back(Field::booleanControl(flag("formSave", false), "formSave", TS::l("65^Form Save")));
        controls.push_back(Field::floatControl("formMaxWidth", TS::l("66^Form Max Width"), R::number(data, "formMaxWidth", 800)));
        // Shown as editable JSON text; genFormSave turns it back into a real list.
        GenControlPtr colours = Field::stringControl("backgroundColors", TS::l("835^Background Colors (JSON)"), 500,
                                                     jsonText(data, "backgroundColors", kDefaultColours));
        colours->isMultiline = true;
        colours->maxLines = 3;
        controls.push_back(std::move(colours));
    } else {
        const bool isFunction = event == "function";
        // For a global function the table and UI type are hidden but still added to the form, so
        // genFormSave can read them by name; normalise then sets their fixed values.
        table->isVisible = !isFunction;
        GenControlPtr uiType = Field::dropdownNameControl(
            text("uiType").empty() ? "form" : text("uiType"), "uiType",
            {{"form", "Form"}, {"list", "List"}, {"preview", "Preview"}, {"menu", "Menu"}}, TS::l("55^UI Type"));
        uiType->isVisible = !isFunction;
        GenControlPtr field = lookupField("fieldName", TS::l("56^Field Name"), 50, text("fieldName"), GenListForms::fieldNameLookup);
        // Shown for two events but required only for "validate": a menu hook may be saved with an
        // empty field name.
        field->isVisible = event == "validate" || event == "buildMenu";
        {
            // The weak pointers are taken before the controls are moved into the list below, since
            // a moved-from pointer would give empty ones. Table and UI type are read when the
            // lookup opens, so it follows what the user has just changed.
            std::weak_ptr<GenControl> tableWeak = table;
            std::weak_ptr<GenControl> uiWeak = uiType;
            std::weak_ptr<GenControl> fieldWeak = field;
            field->getArgs = [tableWeak, uiWeak](const GenControls&) -> std::optional<GenArgs> {
                return fieldLookupArgs(tableWeak.lock(), uiWeak.lock());
            };
            field->refresh = [fieldWeak, tableWeak, uiWeak](std::int64_t id) {
                return fieldPicked(fieldWeak, tableWeak, uiWeak, id);
            };
        }
        GenControlPtr method = lookupField("methodName", TS::l("836^Method Name"), 50, text("methodName"), GenListForms::methodLookup);
        {
            // Copied into the handlers as a plain number because they outlive the request.
            const std::int64_t pluginId = r.parentId;
            std::weak_ptr<GenControl> weak = method;
            method->getArgs = [pluginId](const GenControls&) -> std::optional<GenArgs> {
                return GenArgs{{"pluginId", DynValue(pluginId)}};
            };
            method->refresh = [weak, pluginId](std::int64_t id) { return methodPicked(weak, pluginId, id); };
        }
        controls.push_back(std::move(table));
        controls.push_back(std::move(uiType));
        controls.push_back(std::move(field));
        controls.push_back(std::move(method));
        // isBefore is stored as true or false but offered as a choice of two texts. An entry
        // without it shows "after", and genFormSave maps "before" back to true.
        if (event == "validate")
            controls.push_back(Field::dropdownNameControl(
                flag("isBefore", false) ? "before" : "after", "isBefore",
                {{"before", TS::l("838^Before the standard processing")}, {"after", TS::l("839^After the standard processing")}},
                TS::l("837^When it is called")));
    }
    // An entry that has no isActive counts as active, unlike the list and form switches above,
    // which count as off.
    controls.push_back(Field::booleanControl(flag("isActive", true), "isActive", TS::l("50^Active")));
    Field::finishStick(controls);
    GenControlPtr description = Field::stringControl("description", TS::l("840^Description"), 200, text("description"));
    description->isMultiline = true;
    description->maxLines = 3;
    controls.push_back(std::move(description));
    Field::beginRow(controls);
    controls.push_back(GenControl::buttonSave({.isIcon = false}));
    controls.push_back(GenControl::buttonCancel({.isIcon = false}));
    Field::finishRow(controls);
    co_return controls;
}

Task<std::int64_t> UiGenPluginFunction::genFormSave(GenRequest r) {
    lastError.clear();
    const std::string event = eventOf(r);
    const GenControls& c = r.controls;
    // Only keys that belong to the event are written. The entry is built anew and later replaces
    // the old one whole, so a key not set in this method is lost when an entry is edited.
    json entry = {{"event", event},
                  {"tableName", Field::stringGet(c, "tableName")},
                  {"description", Field::stringGet(c, "description")},
                  {"parentId", r.parentId}};
    if (event == "ListForm") {
        entry["className"] = Field::stringGet(c, "className");
        for (const char* key : {"listSearch", "listPreview", "listAdd", "listForm"}) entry[key] = Field::booleanGet(c, key);
        entry["listMaxWidth"] = Field::floatGet(c, "listMaxWidth");
        entry["formDelete"] = Field::booleanGet(c, "formDelete");
        entry["formSave"] = Field::booleanGet(c, "formSave");
        entry["formMaxWidth"] = Field::floatGet(c, "formMaxWidth");
        entry["isActive"] = Field::booleanGet(c, "isActive");
    } else {
        entry["uiType"] = Field::dropdownGet(c, "uiType");
        entry["fieldName"] = Field::stringGet(c, "fieldName");
        entry["methodName"] = Field::stringGet(c, "methodName");
        entry["isActive"] = Field::booleanGet(c, "isActive");
        if (event == "validate") entry["isBefore"] = Field::dropdownGet(c, "isBefore") == "before";
    }

    // Keeps the two halves of a refusal together: the message in lastError and the id 0 that
    // signals failure.
    const auto refuse = [&](std::string message) {
        lastError = std::move(message);
        return std::int64_t{0};
    };
    // "function" is exempt here because normalise fills in its table name further down; at this
    // point the hidden field may still be empty.
    if (R::text(entry, "tableName").empty() && event != "function") co_return refuse(TS::l("841^Table name is required"));
    if (event == "ListForm" && R::text(entry, "className").empty())
        co_return refuse(TS::l("842^Class name is required for ListForm functions"));
    if (event != "ListForm") {
        if (event == "validate" && R::text(entry, "fieldName").empty()) co_return refuse(TS::l("843^Field name is required"));
        if (R::text(entry, "methodName").empty()) co_return refuse(TS::l("844^Method name is required"));
    }
    // The parent is the plug-in whose memo receives the entry, so without a positive id there is
    // nowhere to store it.
    if (r.parentId <= 0) {
        LogService::error("ERROR: Invalid parent plugin ID: " + std::to_string(r.parentId));
        co_return refuse("ERROR: Invalid parent plugin ID: " + std::to_string(r.parentId));
    }
    if (event == "ListForm") {
        // Stored as a list of colour texts, so that the loader reads it, added or changed.
        const std::optional<json> colours = coloursOf(Field::stringGet(c, "backgroundColors"));
        if (!colours) co_return refuse(TS::l("3326^The background colors must be a JSON list of colour texts."));
        entry["backgroundColors"] = *colours;
    }
    // Runs after the required-field checks and before every identity comparison, so the new entry
    // is compared in the same shape in which it will be stored.
    normalise(entry);
    // The loader keys a menu hook by the menu's name: the name typed as table name.
    if (event == "buildMenu") entry["menuName"] = entry["tableName"];

    // Read at this point, not when the form was opened, so registrations stored in the meantime
    // are kept when the whole list is written back.
    Result<NeskaPlugin> read = NeskaPluginLDAO::get(r.parentId);
    if (!read.ok()) co_return refuse(read.error());
    NeskaPlugin plugin = std::move(read).value();
    std::vector<json> entries = R::parse(plugin.memo);

    // Stays empty when adding. An index never equals an empty optional, so the duplicate check
    // below then covers every entry; when editing it skips just the entry being replaced.
    std::optional<size_t> place;
    if (const std::optional<std::string> edit = editDataOf(r)) {
        // The search uses the entry as it was before editing. The new values would not find it
        // once the user has changed a part of its identity, such as a renamed table.
        json original = json::parse(*edit, nullptr, false);
        if (!original.is_object()) {
            LogService::error("Error parsing editData JSON: the text is no JSON object");
            co_return refuse("Error parsing edit data");
        }
        for (size_t i = 0; i < entries.size() && !place; ++i)
            if (R::sameIdentity(entries[i], original)) place = i;
        // The entry may have been deleted or changed since the form opened. Refusing here keeps an
        // edit from bringing it back as a new entry.
        if (!place) {
            LogService::error("Original plugin function not found for editing");
            co_return refuse("Original plugin function not found for editing");
        }
    }
    // Checked as stored, and against every other entry: a change may not copy another one.
    for (size_t i = 0; i < entries.size(); ++i)
        if (i != place && R::sameIdentity(entries[i], entry))
            co_return refuse(TS::l("845^A plugin function with the same parameters already exists"));
    // Replacing in place keeps the order of the registrations; a new one goes to the end.
    if (place) entries[*place] = entry;
    else entries.push_back(entry);

    plugin.memo = R::dump(entries);
    if (std::string e = NeskaPluginLDAO::save(plugin); !e.empty()) {
        LogService::error(e);
        co_return refuse(std::move(e));
    }
    // Stored: a reload that fails is said, and the form closes as saved.
    std::string reload;
    // A failed reload can arrive as a returned text or as an exception, and both end up in the
    // same message. Letting the exception out would make a save that is already stored look
    // failed.
    try {
        reload = loadPluginRuntimes();
    } catch (const std::exception& e) {
        reload = e.what();
    }
    if (!reload.empty()) {
        LogService::error("Error loading plugin runtimes: " + reload);
        // The toast is the user's only notice of a failed reload, since lastError stays empty and
        // the save counts as done.
        r.context.toast(reload);
    }
    LogService::info("Successfully saved plugin function data: " + entry.dump());
    // The entry has no id of its own. A new registration therefore answers with the plug-in's id,
    // so that the caller does not get the 0 that means failure.
    co_return r.objectId != 0 ? r.objectId : plugin.id;
}

// Backs up formDelete = false: a delete request that still arrives is refused with the reason and
// changes nothing.
Task<std::int64_t> UiGenPluginFunction::genFormDelete(GenRequest) {
    lastError = TS::l("3302^A registration is deleted from the plug-in's form.");
    co_return 0;
}

}  // namespace neska
