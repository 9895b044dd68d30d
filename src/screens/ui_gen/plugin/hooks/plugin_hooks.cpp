/*
 * Runs the plug-in hooks of the screens and turns their answers back into host types. Each call
 * looks up its entry in the register, prefers a compiled-in callback where the event has one, and
 * otherwise converts its arguments to host values and awaits run, which takes runNow to a worker.
 * The answer comes back as text or as JSON for controls or menu entries. Failures travel as Result
 * values up to the hook, which decides whether they block, are passed over or are thrown.
 */
#include "screens/ui_gen/plugin/hooks/plugin_hooks.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "base/services/log_service.h"
#include "logic/plugin/interpreter/plugin_vm.h"
#include "logic/plugin/runtime/plugin_runtimes.h"
#include "screens/simple_form_generator/plugin_json/gen_control_from_json.h"
#include "screens/simple_form_generator/plugin_validation.h"
#include "screens/simple_form_generator/plugin_json/gen_control_to_json.h"
#include "screens/simple_form_generator/plugin_json/gen_menu_from_json.h"
#include "screens/simple_form_generator/plugin_json/gen_menu_to_json.h"
#include "screens/simple_form_generator/plugin_json/re_add_functions.h"
#include "screens/simple_form_generator/plugin_json/update_controls_map.h"

namespace neska {

using plugin_vm::HostValue;

namespace {

// Written by runNow and recognised by isRuntimeMissing; both must use this one text, or a missing
// runtime would pass for an ordinary plug-in error.
constexpr const char* kNoRuntime = "no runtime: ";

// The host's JSON as a value the runners pass, walked as it is (no text in between); its texts
// are moved out of the JSON, which the callers make for this alone.
HostValue hostOf(PluginJson&& json) {
    switch (json.type()) {
    case PluginJson::value_t::boolean: return HostValue::boolean(json.get<bool>());
    case PluginJson::value_t::number_integer: return HostValue::integer(json.get<std::int64_t>());
    case PluginJson::value_t::number_unsigned: {
        // The library keeps non-negative parsed numbers as unsigned, so this case also serves
        // ordinary values: 5 becomes the integer 5, while 9223372036854775808, one above
        // INT64_MAX, becomes a real and may lose its last digits.
        const auto u = json.get<std::uint64_t>();
        // Beyond 64 bits signed: the plug-in language's integers hold no such value.
        if (u > static_cast<std::uint64_t>(INT64_MAX)) return HostValue::real(static_cast<double>(u));
        return HostValue::integer(static_cast<std::int64_t>(u));
    }
    case PluginJson::value_t::number_float: return HostValue::real(json.get<double>());
    // get_ref gives access to the stored string itself, so the move takes its buffer; get would
    // make a copy first.
    case PluginJson::value_t::string: return HostValue::of(std::move(json.get_ref<std::string&>()));
    case PluginJson::value_t::array: {
        std::vector<HostValue> items;
        items.reserve(json.size());
        for (PluginJson& item : json) items.push_back(hostOf(std::move(item)));
        return HostValue::ofList(std::move(items));
    }
    case PluginJson::value_t::object: {
        std::vector<std::string> keys;
        std::vector<HostValue> values;
        keys.reserve(json.size());
        values.reserve(json.size());
        // Keys and values are filled in step, so the same index in both lists belongs to one
        // member.
        for (auto it = json.begin(); it != json.end(); ++it) {
            keys.push_back(it.key());
            values.push_back(hostOf(std::move(it.value())));
        }
        return HostValue::ofMap(std::move(keys), std::move(values));
    }
    // Null ends here, and so do binary and discarded values, which have no counterpart among the
    // cases above.
    default: return HostValue::null();
    }
}

// The one value of a call, moved in (a braced list would copy the whole tree).
std::vector<HostValue> oneValue(HostValue value) {
    std::vector<HostValue> values;
    values.push_back(std::move(value));
    return values;
}

// Takes the answer through JSON text, and turns an exception from writing or parsing it into a
// failure, so that the hooks handle it like any other plug-in error.
Result<PluginJson> jsonOf(const HostValue& value) {
    try {
        return PluginJson::parse(value.toJson());
    } catch (const std::exception& e) {
        return failure(std::string("the plug-in's answer cannot be read: ") + e.what());
    }
}

// An earlier failure keeps its own error text. An answer of another type, a number or null for
// instance, becomes a failure too and is not converted to text.
Result<std::string> textOf(const Result<HostValue>& answer) {
    if (!answer.ok()) return failure(answer.error());
    if (answer.value().type != HostValue::Type::Text)
        return failure("type error: the plug-in answered no text");
    return answer.value().text;
}

void console(const std::string& runner, const std::string& error) { LogService::pluginPrint(runner + " Error: " + error); }

// rfind with position 0 can match only at the start, so the same words further inside an error do
// not count.
bool isRuntimeMissing(const std::string& error) { return error.rfind(kNoRuntime, 0) == 0; }

// An empty text is no valid JSON, so a record that was not given is read as an object without
// members.
std::string recordOf(const std::string& recordJson) {
    return recordJson.empty() ? std::string("{}") : recordJson;
}

}  // namespace

// Until this has run, the form engine has no runner from here for its validate calls.
void PluginHooks::install() { PluginValidation::setRunner(&PluginHooks::callValidate); }

HostValue PluginHooks::controlsValue(const GenControls& controls) { return hostOf(controlsToJson(controls)); }

// Asks for the runtime the same way runNow does, so the check may itself load the runtime.
bool PluginHooks::hasRuntime(const std::string& pluginCode) { return PluginRuntimes::get(pluginCode).ok(); }

Result<HostValue> PluginHooks::runNow(const std::string& pluginCode, const std::string& function,
                                      const std::vector<HostValue>& values) {
    auto runtime = PluginRuntimes::get(pluginCode);
    // The prefix has to stay in front: callAfterBuildUI and callBuildMenu throw on it, while other
    // errors let them return what they were given.
    if (!runtime.ok()) return failure(kNoRuntime + pluginCode + ": " + runtime.error());
    // Wrapped, run, read back and freed under the runtime's lock: the list page's flows call the
    // same runtime from several workers at once.
    return runtime.value()->callForHost(function, values);
}

Task<Result<HostValue>> PluginHooks::run(std::string pluginCode, std::string function, std::vector<HostValue> values) {
    // The job owns its code, function name and values, so the worker does not depend on the
    // caller's variables.
    auto job = [code = std::move(pluginCode), fn = std::move(function), vs = std::move(values)]() {
        return runNow(code, fn, vs);
    };
    try {
        co_return co_await background(std::function<Result<HostValue>()>(std::move(job)));
    } catch (const std::exception& e) {
        // An exception thrown on the way becomes a failed Result, so the hooks have a single error
        // path to handle.
        co_return Result<HostValue>(failure(e.what()));
    }
}

Task<std::string> PluginHooks::callValidate(std::string tableName, std::string fieldName, GenControls controls,
                                            std::int64_t objectId, bool isBefore) {
    // The key includes isBefore, so one field can have separate hooks before and after its own
    // check.
    auto entry = PluginRegister::find(PluginEvent::validate, PluginRegister::validateKey(tableName, fieldName, isBefore));
    if (!entry) co_return std::string();
    // The compiled callback wins over a method name, and it gets the controls directly, without a
    // trip through JSON.
    if (entry->validate) co_return entry->validate(controls, objectId);
    if (entry->methodName.empty()) co_return std::string();
    // The context crosses as one JSON text, whereas the controls cross as a tree. The plug-in
    // function therefore receives two arguments: the controls, then this text.
    PluginJson context = PluginJson::object();
    context["objectId"] = objectId;
    context["tableName"] = tableName;
    context["fieldName"] = fieldName;
    // Moved in, not copied as a braced list would: the controls' value is a deep tree.
    std::vector<HostValue> values;
    values.reserve(2);
    values.push_back(controlsValue(controls));
    values.push_back(HostValue::of(context.dump()));
    auto text = textOf(co_await run(entry->pluginCode, entry->methodName, std::move(values)));
    if (!text.ok()) {
        console("runValidate", text.error());
        // Unlike in the save hooks, the error is the answer here, so a broken validator becomes
        // visible at the field.
        co_return text.error();
    }
    // A plain text goes back unchanged. One that contains the marker anywhere is first worked
    // through updateControls together with the controls, and the result of that is returned.
    if (text.value().find("UPDATE_CONTROLS_MAP") == std::string::npos) co_return text.value();
    auto updated = updateControls(text.value(), controls);
    co_return updated.ok() ? updated.value() : updated.error();
}

Task<std::string> PluginHooks::callCanSave(std::string tableName, GenControls controls, std::int64_t objectId) {
    auto entry = PluginRegister::find(PluginEvent::canSave, tableName);
    if (!entry) co_return std::string();
    if (entry->canSave) {
        // A compiled-in hook that throws never stops a save either.
        try {
            co_return entry->canSave(controls, objectId);
        } catch (const std::exception& e) {
            LogService::exception("PluginRegister.callCanSave(" + tableName + "): " + e.what() + "; the save goes on");
        }
        // Reached only after the exception above; the empty text means no refusal.
        co_return std::string();
    }
    if (entry->methodName.empty()) co_return std::string();
    std::vector<HostValue> values;
    values.reserve(3);
    // The order of the arguments is what the plug-in function sees: table name, controls, object
    // id. callBeforeSave hands over the controls first and then the table name, so the two lists
    // cannot be shared.
    values.push_back(HostValue::of(tableName));
    values.push_back(hostOf(controlsToJson(controls)));
    values.push_back(HostValue::integer(objectId));
    auto text = textOf(co_await run(entry->pluginCode, entry->methodName, std::move(values)));
    if (!text.ok()) {
        console("runCanSave", text.error() + "; the save goes on");
        // The error must not be returned, because a non-empty text would count as a refusal of the
        // save.
        co_return std::string();
    }
    if (text.value().find("UPDATE_CONTROLS_MAP") == std::string::npos) co_return text.value();
    auto updated = updateControls(text.value(), controls);
    // An update that fails gives "" here, while callValidate returns its error text.
    co_return updated.ok() ? updated.value() : std::string();
}

Task<std::string> PluginHooks::callBeforeSave(std::string tableName, GenControls controls, std::string recordJson) {
    auto entry = PluginRegister::find(PluginEvent::beforeSave, tableName);
    if (!entry) co_return std::string();
    if (entry->beforeSave) {
        try {
            co_return entry->beforeSave(controls, recordJson);
        } catch (const std::exception& e) {
            LogService::exception("PluginRegister.callBeforeSave(" + tableName + "): " + e.what() + "; the save goes on");
        }
        co_return std::string();
    }
    if (entry->methodName.empty()) co_return std::string();
    // A record text that cannot be parsed does not cancel the hook; the plug-in then gets an empty
    // map in its place.
    auto record = HostValue::fromJson(recordOf(recordJson));
    std::vector<HostValue> values;
    values.reserve(3);
    values.push_back(hostOf(controlsToJson(controls)));
    values.push_back(HostValue::of(tableName));
    values.push_back(record.ok() ? std::move(record).value() : HostValue::ofMap({}, {}));
    auto text = textOf(co_await run(entry->pluginCode, entry->methodName, std::move(values)));
    if (!text.ok()) {
        console("runBeforeSave", text.error() + "; the save goes on");
        co_return std::string();
    }
    // Returned as it is: this hook does not look for the update marker.
    co_return text.value();
}

Task<GenControls> PluginHooks::callAfterBuildUI(std::string tableName, PluginUiType uiType, GenControls controls) {
    auto entry = PluginRegister::find(PluginEvent::afterBuildUI, PluginRegister::getAfterBuildUIKey(tableName, uiType));
    // This event has no compiled-in branch here, so an entry without a method name leaves the
    // controls as they are.
    if (!entry || entry->methodName.empty()) co_return controls;
    LogService::pluginPrint("Running runAfterBuildUI method: " + entry->methodName + " objectCode: " + entry->pluginCode);
    auto answer = co_await run(entry->pluginCode, entry->methodName, oneValue(hostOf(controlsToJson(controls))));
    std::string error;
    if (answer.ok()) {
        auto json = jsonOf(answer.value());
        if (json.ok()) {
            auto rebuilt = controlsFromJson(json.value());
            // JSON carries data but no callbacks, so the rebuilt controls get theirs from the
            // originals. That is why the given controls must stay intact until the call has
            // returned.
            if (rebuilt.ok()) co_return reAddFunctions(rebuilt.value(), controls);
            error = rebuilt.error();
        } else {
            error = json.error();
        }
    } else {
        // One error text collects the three ways to fail: the call itself, reading its JSON, and
        // rebuilding the controls. Past this point the error is always set, for success has
        // already returned.
        error = answer.error();
    }
    console("runAfterBuildUI", error);
    // Thrown only after the console line is written. Any other error falls through to the controls
    // as they were given.
    if (isRuntimeMissing(error)) throw std::runtime_error(error);
    co_return controls;
}

Task<std::vector<GenMenuItem>> PluginHooks::callBuildMenu(std::string menuName, std::vector<GenMenuItem> items) {
    auto entry = PluginRegister::find(PluginEvent::buildMenu, menuName);
    if (!entry) co_return items;
    if (entry->buildMenu) {
        try {
            // The answer replaces the whole menu; it is not added to the given entries.
            co_return entry->buildMenu(items);
        } catch (const std::exception& e) {
            LogService::exception("PluginRegister.callBuildMenu: " + menuName + ": " + e.what() + "; the host's menu is shown");
        }
        co_return items;
    }
    if (entry->methodName.empty()) co_return items;
    // The entries are written to JSON, not moved away, because they are needed again to restore
    // callbacks and as the fallback.
    auto answer = co_await run(entry->pluginCode, entry->methodName, oneValue(hostOf(menuItemsToJson(items))));
    std::string error;
    if (answer.ok()) {
        auto json = jsonOf(answer.value());
        if (json.ok()) {
            auto rebuilt = menuItemsFromJson(json.value());
            // The plug-in's list decides which entries remain; the given ones are passed along to
            // put back what JSON cannot carry.
            if (rebuilt.ok()) co_return reAddFunctionsMenuItems(std::move(rebuilt).value(), items);
            error = rebuilt.error();
        } else {
            error = json.error();
        }
    } else {
        error = answer.error();
    }
    console("runMenuItems", error);
    if (isRuntimeMissing(error)) throw std::runtime_error(error);
    co_return items;
}

}  // namespace neska
