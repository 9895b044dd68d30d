#pragma once

#include <optional>
#include <string>

#include "logic/services/settings/setting.h"

namespace neska {

// How deliveries are grouped into invoices.
class SettingsInvoicing {
public:
    std::optional<Setting> getSetting(const std::string& key) const;
};

}  // namespace neska
