/*
 * Describes the reseller's contact details from a table of key, length and label, all of them
 * texts without a preset value.
 */
#include "logic/services/settings/settings_reseller.h"

#include "base/services/translation_service.h"

namespace neska {

std::optional<Setting> SettingsReseller::getSetting(const std::string& key) const {
    struct Row {
        const char* key;
        int64_t length;
        const char* label;
    };
    // Adding a field takes only another row. Labels stay untranslated here and just the matching
    // one is translated, on each call.
    static constexpr Row kRows[] = {
        {"DEALER_NAME", 40, "311^Company name"}, {"DEALER_ADDRESS", 40, "1225^Address"},
        {"DEALER_ZIP", 10, "2424^Zip code"},     {"DEALER_CITY", 40, "320^City"},
        {"DEALER_COUNTRY", 40, "318^Country"},   {"DEALER_EMAIL", 40, "120^Email"},
        {"DEALER_WEB", 40, "2425^Website"},      {"DEALER_TEL", 40, "313^Phone"},
    };
    for (const Row& r : kRows)
        if (key == r.key) return Setting::of("", TS::l(r.label), r.length);
    return std::nullopt;
}

}  // namespace neska
