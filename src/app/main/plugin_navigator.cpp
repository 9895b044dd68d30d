#include "app/main/plugin_navigator.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <nlohmann/json.hpp>

#include <future>
#include <limits>
#include <memory>
#include <utility>

#include "base/services/log_service.h"
#include "base/services/translation_service.h"
#include "base/tools/json_depth.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/plugin_json/gen_control_from_json.h"
#include "screens/simple_form_generator/task.h"
#include "ui/simple_form_generator/gen/pages/page_stack.h"

namespace neska {

namespace {

// What a host function names in its refusals.
std::string functionOf(const std::string& route) {
    if (route == "/gen_list") return "navigateToList";
    if (route == "/gen_form") return "navigateToForm";
    return "navigateToMenu";
}

// The text of a control or of the arguments, once decoded: one JSON object of 1 MB at most.
Result<PluginJson> parsedObject(const std::string& text, const std::string& what, const std::string& fn) {
    if (text.size() > kMaxNavigationArgs)
        return failure(TS::lArgs("3339^{0}: the {1} text is longer than 1 MB", {fn, what}));
    std::string refused;
    PluginJson json = parseJson<PluginJson>(text, "the " + what + " text", refused);
    if (!refused.empty()) return failure(TS::lArgs("3340^{0}: {1}", {fn, refused}));
    if (json.is_discarded() || !json.is_object())
        return failure(TS::lArgs("3338^{0}: the {1} is not the JSON text of an object", {fn, what}));
    return json;
}

// A value the arguments map can hold: a list or an object stays its compact JSON text.
DynValue argValue(const PluginJson& v) {
    if (v.is_null()) return {};
    if (v.is_boolean()) return v.get<bool>();
    if (v.is_number_integer() && !v.is_number_unsigned()) return static_cast<long long>(v.get<int64_t>());
    if (v.is_number_unsigned()) {
        const uint64_t u = v.get<uint64_t>();
        if (u <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return static_cast<long long>(u);
        return static_cast<double>(u);
    }
    if (v.is_number_float()) return v.get<double>();
    if (v.is_string()) return v.get<std::string>();
    return v.dump();
}

// "" for none, else the control the JSON object describes.
Result<GenControlPtr> controlOf(const std::string& text, const std::string& fn) {
    if (text.empty()) return GenControlPtr();
    Result<PluginJson> json = parsedObject(text, "control", fn);
    if (!json.ok()) return failure(json.error());
    Result<GenControlPtr> control = controlFromJson(json.value());
    if (!control.ok()) return failure(TS::lArgs("3337^{0}: the control cannot be read: {1}", {fn, control.error()}));
    return control;
}

// "" for none, else the map of the JSON object.
Result<std::optional<GenArgs>> argsOf(const std::string& text, const std::string& fn) {
    if (text.empty()) return std::optional<GenArgs>();
    Result<PluginJson> json = parsedObject(text, "arguments", fn);
    if (!json.ok()) return failure(json.error());
    GenArgs args;
    for (const auto& [key, value] : json.value().items()) args[key] = argValue(value);
    return std::optional<GenArgs>(std::move(args));
}

// Pushes the route and drops what the page hands back.
Task<void> pushDropped(PageRef page, RouteSettings route) {
    co_await page.push(std::move(route));
}

}  // namespace

Result<RouteSettings> PluginNavigator::routeOf(const PluginNavigation& request) {
    const std::string fn = functionOf(request.route);
    if (request.route == "/gen_menu") return RouteSettings{request.route, GenMenuArguments{request.title, request.childTableName}};
    if (request.route != "/gen_list" && request.route != "/gen_form")
        return failure(TS::lArgs("3300^A plug-in cannot open the route {0}", {request.route}));
    Result<GenControlPtr> control = controlOf(request.controlJson, fn);
    if (!control.ok()) return failure(control.error());
    Result<std::optional<GenArgs>> args = argsOf(request.argsJson, fn);
    if (!args.ok()) return failure(args.error());
    if (request.route == "/gen_list") {
        GenListArguments a;
        a.tableName = request.tableName;
        a.parentTableName = request.parentTableName;
        a.parentId = request.parentId;
        a.isSelect = request.isSelect;
        a.hideMenu = request.hideMenu;
        a.searchText = "";
        a.control = std::move(control.value());
        a.getArgs = std::move(args.value());
        return RouteSettings{request.route, std::move(a)};
    }
    GenFormArguments a;
    a.objectId = request.objectId;
    a.title = request.title;
    a.tableName = request.tableName;
    a.parentTableName = request.parentTableName;
    a.parentId = request.parentId;
    a.subForm = request.subForm;
    a.subFormControl = std::move(control.value());
    a.isSelect = request.isSelect;
    a.hasTitleBar = true;
    a.getArgs = std::move(args.value());
    return RouteSettings{request.route, std::move(a)};
}

std::string PluginNavigator::open(PageStack& pages, const PluginNavigation& request) {
    Result<RouteSettings> route = routeOf(request);
    if (!route.ok()) return route.error();
    if (!pages.pushNamed(route.value().name, route.value().arguments))
        return TS::lArgs("3318^No page answers the route {0}", {request.route});
    return "";
}

std::string PluginNavigator::openOn(PageRef page, const PluginNavigation& request) {
    Result<RouteSettings> route = routeOf(request);
    if (!route.ok()) return route.error();
    if (!page.mounted()) return "";
    spawn(pushDropped(std::move(page), std::move(route.value())),
          [](const std::string& e) { LogService::warning("Plug-in navigation: " + e); });
    return "";
}

NavigationHook PluginNavigator::hookFor(QPointer<PageStack> pages) {
    return [pages](const PluginNavigation& request) -> std::string {
        QCoreApplication* app = QCoreApplication::instance();
        if (!app) return "";
        if (QThread::currentThread() == app->thread()) return pages ? open(*pages, request) : std::string();
        // The answer comes from the window thread. Only the queued call holds the promise: should
        // it never run there (the application went first), the promise goes with it and the wait
        // ends as for no window.
        auto answer = std::make_shared<std::promise<std::string>>();
        std::future<std::string> done = answer->get_future();
        QMetaObject::invokeMethod(
            app,
            [pages, request, answer = std::move(answer)] { answer->set_value(pages ? open(*pages, request) : std::string()); },
            Qt::QueuedConnection);
        try {
            return done.get();
        } catch (const std::future_error&) {
            return "";
        }
    };
}

}  // namespace neska
