/*
 * Describes a single yes/no setting, off by default, and answers std::nullopt for every other key.
 */
#include "logic/services/settings/settings_peppol.h"

#include "base/services/translation_service.h"

namespace neska {

std::optional<Setting> SettingsPeppol::getSetting(const std::string& key) const {
    if (key != "UBL_USEALWAYS_REFDOCHEAD") return std::nullopt;
    return Setting::of(false, TS::l("2319^Only use the reference of the document as order reference"));
}

}  // namespace neska
