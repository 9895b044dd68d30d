/*
 * Declares the lookup that describes payment reminder settings by key.
 */
#pragma once

#include <optional>
#include <string>

#include "logic/services/settings/setting.h"

namespace neska {

// Payment reminders.
class SettingsPayment {
public:
    std::optional<Setting> getSetting(const std::string& key) const;
};

}  // namespace neska
