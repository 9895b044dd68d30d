#pragma once

#include <optional>
#include <string>

#include "logic/services/settings/setting.h"

namespace neska {

// Default VAT codes and ledger accounts of new items and documents.
class SettingsAccounting {
public:
    std::optional<Setting> getSetting(const std::string& key) const;
};

}  // namespace neska
