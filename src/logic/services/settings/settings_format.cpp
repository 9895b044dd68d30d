/*
 * Describes the date, time and number formats from a constant table. The whole key must match a
 * row; the descriptor then takes its default, length and translated texts from that row, and
 * another key gives std::nullopt.
 */
#include "logic/services/settings/settings_format.h"

#include "base/services/translation_service.h"

namespace neska {

std::optional<Setting> SettingsFormat::getSetting(const std::string& key) const {
    struct Row {
        const char* key;
        const char* value;
        int64_t length;
        const char* label;
        const char* explanation;
    };
    static constexpr Row kRows[] = {
        {"FORMAT_DATE", TS::kFormatDateDefault, 40, "2388^Date format",
         "2389^dd = day, MM = month numeric, MMM = month abbreviate, MMMM = month full, yy or yyyy = year, "
         "E or EEE = day of week abbreviate, EEEE = day of week full"},
        {"FORMAT_TIME", "HH:mm", 40, "2390^Time format",
         "2391^HH = hour 24, hh = hour 12, mm = minute, ss = second, a = AM/PM"},
        {"FORMAT_DATETIME", "dd/MM/yyyy HH:mm", 40, "2392^Date and time format", ""},
        {"FORMAT_DECIMAL_SEPARATOR", ".", 1, "2393^Decimal separator", ""},
        {"FORMAT_THOUSAND_SEPARATOR", ",", 1, "2394^Thousand separator", ""},
    };
    for (const Row& r : kRows) {
        if (key != r.key) continue;
        Setting s = Setting::of(r.value, TS::l(r.label), r.length);
        // Tests the first character, so a row with "" keeps the descriptor's own explanation and
        // no empty text is sent for translation. "FORMAT_DATETIME" is such a row.
        if (*r.explanation) s.explanation = TS::l(r.explanation);
        return s;
    }
    return std::nullopt;
}

}  // namespace neska
