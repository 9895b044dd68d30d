#include "screens/ui_gen/plugin/runtime/gen_list_form_plugin.h"

#include <nlohmann/json.hpp>

#include <exception>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "base/services/log_service.h"
#include "base/tools/dyn_value.h"
#include "base/tools/result.h"
#include "logic/plugin/interpreter/plugin_host_value.h"
#include "screens/simple_form_generator/gen_form_arguments.h"
#include "screens/simple_form_generator/plugin_json/gen_control_from_json.h"
#include "screens/simple_form_generator/plugin_json/plugin_json.h"
#include "screens/ui_gen/plugin/hooks/plugin_hooks.h"

namespace neska {

using plugin_vm::HostValue;

namespace {

// The screen's arguments as JSON text, "" when there are none.
HostValue listFormArgsValue(const std::optional<GenArgs>& args) {
    if (!args) return HostValue::of("");
    PluginJson json = PluginJson::object();
    for (const auto& [key, value] : *args) {
        if (value.isBool()) json[key] = value.asBool();
        else if (value.isInt()) json[key] = value.asInt();
        else if (value.isDouble()) json[key] = value.asDouble();
        else if (value.isString()) json[key] = value.asString();
        else if (value.isDateTime()) json[key] = value.asDateTime().toIso8601();
        else json[key] = nullptr;
    }
    return HostValue::of(json.dump());
}

Result<PluginJson> listFormJsonOf(const HostValue& value) {
    try {
        return PluginJson::parse(value.toJson());
    } catch (const std::exception& e) {
        return failure(std::string("the plug-in's answer cannot be read: ") + e.what());
    }
}

Result<std::string> listFormText(const Result<HostValue>& answer) {
    if (!answer.ok()) return failure(answer.error());
    if (answer.value().type != HostValue::Type::Text) return failure("type error: the plug-in answered no text");
    return answer.value().text;
}

Result<std::int64_t> listFormInteger(const Result<HostValue>& answer) {
    if (!answer.ok()) return failure(answer.error());
    if (answer.value().type != HostValue::Type::Int) return failure("type error: the plug-in answered no integer");
    return answer.value().i;
}

Result<PluginJson> listFormList(const Result<HostValue>& answer) {
    if (!answer.ok()) return failure(answer.error());
    if (answer.value().type != HostValue::Type::List) return failure("type error: the plug-in answered no list");
    return listFormJsonOf(answer.value());
}

Result<GenControls> listFormControls(const Result<HostValue>& answer) {
    auto list = listFormList(answer);
    if (!list.ok()) return failure(list.error());
    return controlsFromJson(list.value());
}

// Every map that gives a card; a map that gives none (an empty one) is dropped, anything that is
// no card map fails the whole answer.
Result<GenCards> listFormCards(const Result<HostValue>& answer) {
    auto list = listFormList(answer);
    if (!list.ok()) return failure(list.error());
    GenCards cards;
    for (const PluginJson& element : list.value()) {
        auto card = genCardFromJson(element);
        if (!card.ok()) return failure(card.error());
        if (card.value()) cards.push_back(*card.value());
    }
    return cards;
}

// An answer from which no card can be built gives an empty card of id 0.
Result<GenCardPtr> listFormCard(const Result<HostValue>& answer) {
    if (!answer.ok()) return failure(answer.error());
    if (answer.value().type != HostValue::Type::Map) return failure("type error: the plug-in answered no map");
    auto json = listFormJsonOf(answer.value());
    if (!json.ok()) return failure(json.error());
    auto card = genCardFromJson(json.value());
    if (!card.ok()) return failure(card.error());
    return card.value() ? *card.value() : GenCard::make({}, 0);
}

void listFormFailed(const std::string& operation, const std::string& error, bool toConsole = true) {
    LogService::debugPrint(operation + " error: " + error);
    if (toConsole) LogService::pluginPrint(error);
}

Task<Result<HostValue>> listFormRun(const GenListFormPlugin& form, const char* operation,
                                    std::vector<HostValue> values) {
    return PluginHooks::run(form.pluginCode, form.className + "." + operation, std::move(values));
}

}  // namespace

GenListFormPlugin::GenListFormPlugin(std::string tableName, std::string className, std::string pluginCode)
    : GenListForm(std::move(tableName)), className(std::move(className)), pluginCode(std::move(pluginCode)) {
    isFolderSpecific = false;
}

Task<std::string> GenListFormPlugin::genListGetTitle(GenRequest r) {
    // The screen may be dropped from the registry while the plug-in runs.
    std::shared_ptr<GenListForm> self = weak_from_this().lock();
    auto answer = listFormText(co_await listFormRun(
        *this, "genListGetTitle",
        {HostValue::integer(r.parentId), HostValue::of(r.parentTableName), listFormArgsValue(r.args)}));
    if (answer.ok()) co_return answer.value();
    listFormFailed("genListGetTitle", answer.error(), false);
    co_return co_await GenListForm::genListGetTitle(std::move(r));
}

Task<GenControls> GenListFormPlugin::genListFirstControls(GenRequest r) {
    std::shared_ptr<GenListForm> self = weak_from_this().lock();
    auto answer = listFormControls(co_await listFormRun(
        *this, "genListFirstControls",
        {HostValue::integer(r.parentId), HostValue::of(r.parentTableName), listFormArgsValue(r.args)}));
    if (answer.ok()) co_return answer.value();
    listFormFailed("genListFirstControls", answer.error());
    co_return co_await GenListForm::genListFirstControls(std::move(r));
}

Task<GenCards> GenListFormPlugin::genListGetCards(GenRequest r) {
    std::shared_ptr<GenListForm> self = weak_from_this().lock();
    auto answer = listFormCards(co_await listFormRun(
        *this, "genListGetCards",
        {HostValue::of(r.filter), HostValue::integer(r.offset), HostValue::integer(r.count),
         HostValue::integer(r.parentId), HostValue::of(r.parentTableName), PluginHooks::controlsValue(r.controls),
         listFormArgsValue(r.args)}));
    if (answer.ok()) co_return answer.value();
    listFormFailed("genListGetCards", answer.error());
    co_return co_await GenListForm::genListGetCards(std::move(r));
}

Task<GenCardPtr> GenListFormPlugin::genListGetCard(GenRequest r) {
    std::shared_ptr<GenListForm> self = weak_from_this().lock();
    auto answer = listFormCard(co_await listFormRun(
        *this, "genListGetCard",
        {HostValue::integer(r.objectId), HostValue::of(r.parentTableName), HostValue::integer(r.parentId),
         PluginHooks::controlsValue(r.controls), listFormArgsValue(r.args)}));
    if (answer.ok()) co_return answer.value();
    listFormFailed("genListGetCard", answer.error());
    co_return co_await GenListForm::genListGetCard(std::move(r));
}

Task<std::string> GenListFormPlugin::genListNavigateBack(GenRequest r) {
    std::shared_ptr<GenListForm> self = weak_from_this().lock();
    auto answer = listFormText(co_await listFormRun(*this, "genListNavigateBack", {PluginHooks::controlsValue(r.controls)}));
    if (answer.ok()) co_return answer.value();
    listFormFailed("genListNavigateBack", answer.error());
    co_return co_await GenListForm::genListNavigateBack(std::move(r));
}

Task<GenControls> GenListFormPlugin::genPreviewGetControls(GenRequest r) {
    std::shared_ptr<GenListForm> self = weak_from_this().lock();
    auto answer = listFormControls(co_await listFormRun(
        *this, "genPreviewGetControls",
        {HostValue::integer(r.objectId), HostValue::boolean(r.isSelect), listFormArgsValue(r.args)}));
    if (answer.ok()) co_return answer.value();
    listFormFailed("genPreviewGetControls", answer.error());
    co_return co_await GenListForm::genPreviewGetControls(std::move(r));
}

Task<std::string> GenListFormPlugin::genGetDropdownDisplay(GenRequest r) {
    std::shared_ptr<GenListForm> self = weak_from_this().lock();
    auto answer = listFormText(co_await listFormRun(*this, "genGetDropdownDisplay",
                                                    {HostValue::integer(r.objectId), listFormArgsValue(r.args)}));
    if (answer.ok()) co_return answer.value();
    listFormFailed("genGetDropdownDisplay", answer.error());
    co_return co_await GenListForm::genGetDropdownDisplay(std::move(r));
}

Task<std::string> GenListFormPlugin::genGetSearchCode(GenRequest r) {
    std::shared_ptr<GenListForm> self = weak_from_this().lock();
    auto answer = listFormText(
        co_await listFormRun(*this, "genGetSearchCode", {HostValue::integer(r.objectId), listFormArgsValue(r.args)}));
    if (answer.ok()) co_return answer.value();
    listFormFailed("genGetSearchCode", answer.error());
    // The base asks this screen's drop-down display, so the plug-in again.
    co_return co_await GenListForm::genGetSearchCode(std::move(r));
}

Task<std::string> GenListFormPlugin::genFormGetTitle(GenRequest r) {
    std::shared_ptr<GenListForm> self = weak_from_this().lock();
    // The empty text stands for the sub-form name the host does not have.
    auto answer = listFormText(co_await listFormRun(
        *this, "genFormGetTitle",
        {HostValue::integer(r.objectId), HostValue::integer(r.parentId), HostValue::of(r.parentTableName),
         HostValue::of(""), listFormArgsValue(r.args)}));
    if (answer.ok()) co_return answer.value();
    listFormFailed("genFormGetTitle", answer.error());
    co_return co_await GenListForm::genFormGetTitle(std::move(r));
}

Task<GenControls> GenListFormPlugin::genFormGetControls(GenRequest r) {
    std::shared_ptr<GenListForm> self = weak_from_this().lock();
    // The empty text stands for the source object the host does not have.
    auto answer = listFormControls(co_await listFormRun(
        *this, "genFormGetControls",
        {HostValue::integer(r.objectId), HostValue::integer(r.parentId), HostValue::of(r.parentTableName),
         HostValue::of(r.subForm), HostValue::of(""), PluginHooks::controlsValue(r.searchControls.value_or(GenControls{})),
         listFormArgsValue(r.args)}));
    if (answer.ok()) co_return answer.value();
    listFormFailed("genFormGetControls", answer.error());
    co_return co_await GenListForm::genFormGetControls(std::move(r));
}

Task<std::int64_t> GenListFormPlugin::genFormSave(GenRequest r) {
    std::shared_ptr<GenListForm> self = weak_from_this().lock();
    auto answer = listFormInteger(co_await listFormRun(
        *this, "genFormSave",
        {PluginHooks::controlsValue(r.controls), HostValue::integer(r.objectId), HostValue::integer(r.parentId),
         HostValue::of(r.parentTableName), HostValue::boolean(r.fromSaveButton), HostValue::of(r.subForm),
         listFormArgsValue(r.args)}));
    // An answer of 0 leaves the last error as it was.
    if (answer.ok()) co_return answer.value();
    listFormFailed("genFormSave", answer.error());
    co_return co_await GenListForm::genFormSave(std::move(r));
}

Task<std::int64_t> GenListFormPlugin::genFormDelete(GenRequest r) {
    std::shared_ptr<GenListForm> self = weak_from_this().lock();
    auto answer = listFormInteger(
        co_await listFormRun(*this, "genFormDelete", {HostValue::integer(r.objectId), listFormArgsValue(r.args)}));
    if (answer.ok()) co_return answer.value();
    listFormFailed("genFormDelete", answer.error());
    co_return co_await GenListForm::genFormDelete(std::move(r));
}

Task<std::string> GenListFormPlugin::genFormNavigateBack(GenRequest r) {
    std::shared_ptr<GenListForm> self = weak_from_this().lock();
    auto answer = listFormText(co_await listFormRun(
        *this, "genFormNavigateBack", {PluginHooks::controlsValue(r.controls), HostValue::integer(r.objectId)}));
    if (answer.ok()) co_return answer.value();
    listFormFailed("genFormNavigateBack", answer.error());
    co_return co_await GenListForm::genFormNavigateBack(std::move(r));
}

}  // namespace neska
