#pragma once

#include <optional>
#include <string>

#include "logic/services/settings/setting.h"

namespace neska {

// How dates, times and numbers are shown.
class SettingsFormat {
public:
    std::optional<Setting> getSetting(const std::string& key) const;
};

}  // namespace neska
