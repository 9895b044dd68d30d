#pragma once

#include <optional>
#include <string>

#include "logic/services/settings/setting.h"

namespace neska {

// Stock management and stock valuation.
class SettingsInventory {
public:
    std::optional<Setting> getSetting(const std::string& key) const;
};

}  // namespace neska
