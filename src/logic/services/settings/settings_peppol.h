/*
 * Declares the lookup for the UBL setting, empty for unknown keys.
 */
#pragma once

#include <optional>
#include <string>

#include "logic/services/settings/setting.h"

namespace neska {

// UBL options.
class SettingsPeppol {
public:
    std::optional<Setting> getSetting(const std::string& key) const;
};

}  // namespace neska
