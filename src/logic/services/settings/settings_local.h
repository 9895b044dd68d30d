#pragma once

#include <optional>
#include <string>

#include "logic/services/settings/setting.h"

namespace neska {

// Settings of this device alone (lower-case keys, never exported).
class SettingsLocal {
public:
    std::optional<Setting> getSetting(const std::string& key) const;
};

}  // namespace neska
