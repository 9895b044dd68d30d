/*
 * Declares the lookup for the opportunity setting, empty for unknown keys.
 */
#pragma once

#include <optional>
#include <string>

#include "logic/services/settings/setting.h"

namespace neska {

// Follow-up options.
class SettingsProject {
public:
    std::optional<Setting> getSetting(const std::string& key) const;
};

}  // namespace neska
