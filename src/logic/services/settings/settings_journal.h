#pragma once

#include <optional>
#include <string>

#include "logic/services/settings/setting.h"

namespace neska {

// The languages of journals.
class SettingsJournal {
public:
    const std::string prefixKeyLanguage = "JNL_LANG";

    std::optional<Setting> getSetting(const std::string& key) const;
};

}  // namespace neska
