#pragma once

#include <optional>
#include <string>

#include "services/settings/setting.h"

namespace neska {

// Orders and back orders.
class SettingsOrder {
public:
    std::optional<Setting> getSetting(const std::string& key) const;
};

}  // namespace neska
