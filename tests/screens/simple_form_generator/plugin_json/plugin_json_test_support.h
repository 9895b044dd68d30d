#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/plugin_json/gen_control_from_json.h"
#include "screens/simple_form_generator/plugin_json/plugin_json.h"

namespace neska::plugin_json_test {

// Collects the readers' warning lines while alive.
struct WarningLines {
    std::vector<std::string> lines;
    WarningLines() {
        setPluginJsonWarningListener([this](const std::string& line) { lines.push_back(line); });
    }
    ~WarningLines() { setPluginJsonWarningListener(nullptr); }
    bool any(const std::string& start) const {
        for (const auto& l : lines)
            if (l.rfind(start, 0) == 0) return true;
        return false;
    }
};

inline PluginJson minimalControl(const std::string& fieldName = "f", const std::string& type = "text") {
    return PluginJson{{"fieldName", fieldName}, {"controlType", type}};
}

inline Task<std::string> validateA(GenControls, PageRef) { co_return "A"; }
inline Task<std::string> validateB(GenControls, PageRef) { co_return "B"; }
using ValidateFn = Task<std::string> (*)(GenControls, PageRef);

// The free function a callback holds, or null.
inline ValidateFn validateOf(const GenValidate& v) {
    auto* p = v.target<ValidateFn>();
    return p ? *p : nullptr;
}

}  // namespace neska::plugin_json_test
