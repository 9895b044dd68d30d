/*
 * Supplies the default number of reminder levels, and the header and footer texts, which are
 * matched by prefix so that each level can have its own key.
 */
#include "logic/services/settings/settings_payment.h"

#include "base/services/translation_service.h"
#include "base/tools/string_tools.h"

namespace neska {

std::optional<Setting> SettingsPayment::getSetting(const std::string& key) const {
    if (key == "REMINDER_LEVEL_COUNT") {
        Setting s = Setting::of(1, TS::l("2422^Number of reminder levels"));
        s.isInteger = true;
        return s;
    }
    // One header and one footer per reminder level.
    if (StringTools::startsWith(key, "REMINDER_HEADER")) return Setting::of("", TS::l("1880^Header"));
    // Whatever follows the prefix is accepted and ignored: the footers of all levels share one
    // label.
    if (StringTools::startsWith(key, "REMINDER_FOOTER")) return Setting::of("", TS::l("2423^Reminder footer"));
    return std::nullopt;
}

}  // namespace neska
