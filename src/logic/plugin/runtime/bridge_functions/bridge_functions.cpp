/*
 * Binds the host functions to a plug-in runtime, each as a small lambda that turns interpreter
 * values into plain C++ ones, calls the service and wraps the answer. Look-ups and web calls
 * answer a future of a text, while navigation and printing answer null. Arguments come by
 * position, in the order of the declarations, so a change there must be made here too. Bad
 * navigation texts and refused navigations are thrown as HostCallError, which fails the plug-in's
 * call.
 */
#include "logic/plugin/runtime/bridge_functions/bridge_functions.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cstdint>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "base/services/log_service.h"
#include "logic/business_logic/menu_tools/developer/navigate.h"
#include "logic/plugin/interpreter/plugin_host_value.h"
#include "logic/plugin/interpreter/plugin_vm.h"
#include "logic/plugin/runtime/bridge_functions/http_functions.h"
#include "logic/plugin/runtime/bridge_functions/ldao_functions.h"
#include "store/dao_client/bridge/bridge_ldao.h"

namespace neska {

using plugin_vm::HostCallError;
using plugin_vm::HostValue;
using plugin_vm::Kind;
using plugin_vm::Runtime;
using plugin_vm::Value;

namespace {

// These three readers never fail: a value of another kind, null included, reads as "", 0 or false.
// Where a missing argument needs another default, the caller tests isNull first.
std::string text(const Value& v) { return v.kind == Kind::String ? plugin_vm::toU8(plugin_vm::str(v)) : ""; }
int64_t integer(const Value& v) { return v.kind == Kind::Int ? v.i : 0; }
bool flag(const Value& v) { return v.kind == Kind::Bool && v.b; }
// The work is already done when the future is made, so the plug-in's await finds a finished value
// and the calling thread has waited for the answer.
Value pending(const std::string& answer) { return plugin_vm::makeFuture(plugin_vm::makeString8(answer)); }

// An interpreter map as the host reads it: keys as texts, values unwrapped.
HostValue mapToNative(const Value& m) { return plugin_vm::unwrapValue(m); }

// The texts of a list's items; all of them together within what one unwrapped value may be.
std::vector<std::string> listToStrings(const Value& l) {
    std::vector<std::string> out;
    // The budget is shared by the whole list: each item is unwrapped within what the earlier ones
    // left over.
    int64_t left = plugin_vm::kMaxUnwrapBytes;
    for (const Value& x : plugin_vm::list(l).items) {
        out.push_back(plugin_vm::unwrapValue(x, left).toText());
        // The fixed size of a HostValue is charged as well as the text, so a huge list of empty
        // texts also uses up the budget.
        left -= static_cast<int64_t>(sizeof(HostValue) + out.back().size());
        if (left <= 0) throw HostCallError("the list's texts are longer than " + std::to_string(plugin_vm::kMaxUnwrapBytes >> 20) + " MB");
    }
    return out;
}

// A control text: "" for none, else a JSON object.
std::string controlText(const std::string& name, const std::string& control) {
    if (control.empty()) return "";
    // The size is tested before parsing, so an oversized text costs no parse.
    if (control.size() > BridgeFunctions::kMaxNavigationArgs) throw HostCallError(name + ": the control text is longer than 1 MB");
    auto parsed = HostValue::fromJson(control);
    if (!parsed.ok() || parsed.value().type != HostValue::Type::Map) throw HostCallError(name + ": the control is not the JSON text of a control object");
    // The text goes on as the plug-in wrote it; the parse only proves that it is a JSON object.
    return control;
}

// An arguments text: "" for none, else JSON encoded twice that holds an object.
std::string argsText(const std::string& name, const std::string& args) {
    if (args.empty()) return "";
    if (args.size() > BridgeFunctions::kMaxNavigationArgs) throw HostCallError(name + ": the arguments text is longer than 1 MB");
    // The first decoding must give a text and the second an object. For example "{\"a\":1}" with
    // its outer quotes decodes to the text {"a":1}, which parses as a map; a plain {"a":1} is
    // already a map at the first step and is refused.
    auto once = HostValue::fromJson(args);
    if (!once.ok() || once.value().type != HostValue::Type::Text)
        throw HostCallError(name + ": getArgs must be JSON encoded twice (jsonEncode(jsonEncode(map)))");
    auto twice = HostValue::fromJson(once.value().text);
    if (!twice.ok() || twice.value().type != HostValue::Type::Map)
        throw HostCallError(name + ": getArgs must hold the JSON text of an object");
    // One layer of encoding is taken off, so the page receives the object's JSON text, not the
    // doubly encoded one.
    return once.value().text;
}

// What a navigation answered: "" once the page is pushed, else why nothing opened, which fails the call.
void navigated(const std::string& refused) {
    if (!refused.empty()) throw HostCallError(refused);
}

}  // namespace

void BridgeFunctions::registerBridgeFunctions(Runtime& runtime) {
    runtime.bind("httpRequest", [](Runtime&, const std::vector<Value>& v) {
        std::vector<std::pair<std::string, std::string>> headers;
        const HostValue h = mapToNative(v[3]);
        // Keys and values are parallel lists. A value that is not a text, such as the number 5, is
        // sent as its text form.
        for (size_t k = 0; k < h.keys.size(); ++k)
            headers.emplace_back(h.keys[k], h.values[k].type == HostValue::Type::Text ? h.values[k].text : h.values[k].toText());
        return pending(HttpFunctions::httpRequest(text(v[0]), text(v[1]), text(v[2]), std::move(headers)));
    });
    // testBridgeLDAO is declared only: a call fails when it runs.
    runtime.bind("getItemIdById", [](Runtime&, const std::vector<Value>& v) {
        const std::string id = text(v[0]);
        int64_t n = 0;
        const auto r = std::from_chars(id.data(), id.data() + id.size(), n);
        // The whole text must be a number. "12x" stops after 12 with no error code, so the end
        // pointer is tested too; "12x", "" and a number too large for 64 bits all look up id 0.
        if (r.ec != std::errc() || r.ptr != id.data() + id.size()) n = 0;
        return pending(LdaoFunctions::getItemIdById(n));
    });
    runtime.bind("getDocRowsByItemId", [](Runtime&, const std::vector<Value>& v) {
        return pending(LdaoFunctions::getDocRowsByItemId(text(v[0])));
    });
    runtime.bind("getListFilter", [](Runtime&, const std::vector<Value>& v) {
        // Left-out filters become an empty text and left-out sorting an empty list; without offset
        // and count the answer starts at row 0 and asks for 100 rows.
        const std::string filters = v[3].isNull() ? "" : mapToNative(v[3]).toJson();
        const std::vector<std::string> sorts = v[4].isNull() ? std::vector<std::string>{} : listToStrings(v[4]);
        const int64_t offset = v[5].isNull() ? 0 : integer(v[5]);
        const int64_t count = v[6].isNull() ? 100 : integer(v[6]);
        return pending(BridgeLDAO::getListFilterJson(filters, text(v[0]), sorts, offset, count));
    });
    // A missing optional flag reads false, a missing or empty control or arguments text as none.
    runtime.bind("navigateToList", [](Runtime&, const std::vector<Value>& v) {
        // Both texts are checked before the navigation is asked for, so a malformed one fails the
        // call with no page opened.
        const std::string control = controlText("navigateToList", text(v[5]));
        const std::string args = argsText("navigateToList", text(v[6]));
        navigated(navigateToList(text(v[0]), text(v[1]), integer(v[2]), flag(v[3]), flag(v[4]), control, args));
        return Value();
    });
    runtime.bind("navigateToForm", [](Runtime&, const std::vector<Value>& v) {
        const std::string control = controlText("navigateToForm", text(v[6]));
        const std::string args = argsText("navigateToForm", text(v[7]));
        // isSelect comes last here, as v[8], while navigateToList has it as v[3]; the two argument
        // orders are not interchangeable.
        navigated(navigateToForm(integer(v[0]), text(v[1]), text(v[2]), integer(v[3]), text(v[4]), text(v[5]), control,
                                 args, flag(v[8])));
        return Value();
    });
    runtime.bind("navigateToMenu", [](Runtime&, const std::vector<Value>& v) {
        navigated(navigateToMenu(text(v[0]), text(v[1])));
        return Value();
    });
    runtime.bind("pluginPrint", [](Runtime&, const std::vector<Value>& v) {
        // A null stack trace takes the one-argument form, so it is not passed on as an empty text.
        if (v[1].isNull()) LogService::pluginPrint(text(v[0]));
        else LogService::pluginPrint(text(v[0]), text(v[1]));
        return Value();
    });
}

}  // namespace neska
