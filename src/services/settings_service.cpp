#include "services/settings_service.h"

namespace neska {

// No store is attached yet: every key reads its default.
std::string SettingsService::getStringSync(const std::string& /*key*/, const std::string& defaultValue) {
    return defaultValue;
}

}  // namespace neska
