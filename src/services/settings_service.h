#pragma once

#include <string>

namespace neska {

// The settings store: named values kept as lookup codes of the folder's database.
class SettingsService {
public:
    // The stored text of the key, or defaultValue when nothing is stored.
    static std::string getStringSync(const std::string& key, const std::string& defaultValue);
};

}  // namespace neska
