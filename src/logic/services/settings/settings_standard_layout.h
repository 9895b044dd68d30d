#pragma once

#include <optional>
#include <string>

#include "logic/services/settings/setting.h"

namespace neska {

// The built-in invoice layout and what it prints.
class SettingsStandardLayout {
public:
    std::optional<Setting> getSetting(const std::string& key) const;
};

}  // namespace neska
