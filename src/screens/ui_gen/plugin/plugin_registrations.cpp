/*
 * Reads and writes the list of plug-in registrations kept as JSON text in a memo, and gives typed
 * access to the fields of one entry. parse returns only objects, which lets the field readers look
 * up keys without testing the entry first. Wrong or missing fields give a default and do not
 * throw.
 */
#include "screens/ui_gen/plugin/plugin_registrations.h"

#include <nlohmann/json.hpp>

#include "base/services/log_service.h"
#include "base/tools/json_depth.h"

namespace neska {

using nlohmann::json;

std::vector<json> PluginRegistrations::parse(const std::string& memo) {
    if (memo.empty()) return {};
    std::string refused;
    json parsed = parseJson<json>(memo, "the memo", refused);
    if (!refused.empty()) {
        LogService::error("Error parsing registerCode as JSON: " + refused);
        return {};
    }
    // Text that is no JSON is reported this way, apart from a refusal, so both must be tested
    // before the value is used.
    if (parsed.is_discarded()) {
        LogService::error("Error parsing registerCode as JSON: the memo is no JSON text");
        return {};
    }
    // A single object counts as a list of one, so {"event":"validate"} gives one entry.
    if (parsed.is_object()) return {std::move(parsed)};
    if (!parsed.is_array()) return {};
    std::vector<json> entries;
    for (json& e : parsed) {
        if (!e.is_object()) {
            LogService::error("Error parsing registerCode as JSON: an element is no object");
            // One bad element drops the whole list, including the entries already collected.
            return {};
        }
        entries.push_back(std::move(e));
    }
    return entries;
}

std::string PluginRegistrations::dump(const std::vector<json>& entries) {
    json array = json::array();
    for (const json& e : entries) array.push_back(e);
    return array.dump();
}

bool PluginRegistrations::sameIdentity(const json& a, const json& b) {
    for (const char* key : {"event", "tableName", "uiType", "fieldName", "methodName"}) {
        // A missing key is compared as null, so an entry without "fieldName" equals one where it
        // is null, but not one where it is "".
        const json va = a.contains(key) ? a.at(key) : json();
        const json vb = b.contains(key) ? b.at(key) : json();
        if (va != vb) return false;
    }
    return true;
}

std::string PluginRegistrations::text(const json& entry, const char* key) {
    const auto it = entry.find(key);
    return it != entry.end() && it->is_string() ? it->get<std::string>() : std::string();
}

bool PluginRegistrations::flag(const json& entry, const char* key, bool missing) {
    const auto it = entry.find(key);
    // Only a real boolean counts; the text "true" or the number 1 gives the default.
    return it != entry.end() && it->is_boolean() ? it->get<bool>() : missing;
}

double PluginRegistrations::number(const json& entry, const char* key, double missing) {
    const auto it = entry.find(key);
    return it != entry.end() && it->is_number() ? it->get<double>() : missing;
}

std::string PluginRegistrations::colours(const json& entry) {
    json list;
    std::string refused;  // a list too deep to read is no list: the default colours are shown
    if (const auto it = entry.find("backgroundColors"); it != entry.end()) {
        if (it->is_array()) list = *it;
        else if (it->is_string()) list = parseJson<json>(it->get_ref<const std::string&>(), "the colours", refused);
    }
    // The defaults replace only what is no array. An empty array is kept and gives an empty text.
    if (!list.is_array()) list = json::array({"#ffffff", "#f5f5f5", "#e3f2fd"});
    std::string out;
    for (const json& c : list) {
        if (!out.empty()) out += ", ";
        // Strings go out without quotes; other elements appear as their JSON text, so ["#fff", 5]
        // becomes "#fff, 5".
        out += c.is_string() ? c.get<std::string>() : c.dump();
    }
    return out;
}

}  // namespace neska
