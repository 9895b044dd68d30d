#pragma once

#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace neska {

// The registration list kept as a JSON array in a plug-in's memo, shared by the plug-in screens.
class PluginRegistrations {
public:
    // An empty memo or one that is no array or object: none; one object: one entry. Text that is
    // no JSON, or an array element that is no object: none, and the error is logged.
    static std::vector<nlohmann::json> parse(const std::string& memo);
    static std::string dump(const std::vector<nlohmann::json>& entries);
    // The same "event", "tableName", "uiType", "fieldName" and "methodName" (missing = null).
    static bool sameIdentity(const nlohmann::json& a, const nlohmann::json& b);
    // The text of a key; "" when missing or no text.
    static std::string text(const nlohmann::json& entry, const char* key);
    static bool flag(const nlohmann::json& entry, const char* key, bool missing);
    static double number(const nlohmann::json& entry, const char* key, double missing);
    // The list form's colours as "#a, #b": an array, or a text holding one; the default three else.
    static std::string colours(const nlohmann::json& entry);
};

}  // namespace neska
