/*
 * Describes the one setting for managing opportunities, off by default and marked
 * isLogisticsReadOnly; other keys give std::nullopt.
 */
#include "logic/services/settings/settings_project.h"

#include "base/services/translation_service.h"

namespace neska {

std::optional<Setting> SettingsProject::getSetting(const std::string& key) const {
    if (key != "CRM_USE_OPPORTUNITY") return std::nullopt;
    Setting s = Setting::of(false, TS::l("2363^Manage opportunities"));
    s.isLogisticsReadOnly = true;
    return s;
}

}  // namespace neska
