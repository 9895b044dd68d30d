#pragma once

#include <optional>
#include <string>

#include "logic/services/settings/setting.h"

namespace neska {

// Contact data of the reseller of the installation.
class SettingsReseller {
public:
    std::optional<Setting> getSetting(const std::string& key) const;
};

}  // namespace neska
