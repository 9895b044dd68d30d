/*
 * Turns date-times into fixed texts, day bounds and translated "ago" texts. The plain formats
 * share one helper that answers an absent value with "". The forms without a current moment pass
 * DateTime::now() to the form that takes one, so the logic can be run against a fixed time.
 */
#include "base/services/date_tools.h"

#include <string_view>

#include "base/services/translation_service.h"

namespace neska {

namespace {

std::string fmt(const std::optional<DateTime>& d, std::string_view pattern) {
    return d ? d->format(pattern) : std::string();
}

}  // namespace

std::string DateTools::ddMMyy(const std::optional<DateTime>& d) { return fmt(d, "dd/MM/yy"); }
std::string DateTools::ddMMyyyy(const std::optional<DateTime>& d) { return fmt(d, "dd/MM/yyyy"); }
std::string DateTools::ddMMyyHH(const std::optional<DateTime>& d) {
    return d ? d->format("dd/MM/yy HH") + TS::l("9^h\u00A8hour") : std::string();
}
std::string DateTools::ddMMyyHHmm(const std::optional<DateTime>& d) { return fmt(d, "dd/MM/yy HH:mm"); }
std::string DateTools::ddMMyyHHmmss(const std::optional<DateTime>& d) { return fmt(d, "dd/MM/yy HH:mm:ss"); }
std::string DateTools::ddMMyyyyHHmm(const std::optional<DateTime>& d) { return fmt(d, "dd/MM/yyyy HH:mm"); }
std::string DateTools::HHmm(const std::optional<DateTime>& d) { return fmt(d, "HH:mm"); }
std::string DateTools::HHmmss(const std::optional<DateTime>& d) { return fmt(d, "HH:mm:ss"); }
std::string DateTools::msSQL(const std::optional<DateTime>& d) { return fmt(d, "yyyy-MM-dd HH:mm:ss"); }
std::string DateTools::ublDate(const DateTime& d) { return d.format("yyyy-MM-dd"); }

std::string DateTools::shortDateTime(const std::optional<DateTime>& d) { return shortDateTime(d, DateTime::now()); }

// The day test comes first, so midnight of the current day reads "00:00", while midnight of
// another day loses its time: "31/12/24 00:00" is cut to its first 8 characters, "31/12/24".
std::string DateTools::shortDateTime(const std::optional<DateTime>& d, const DateTime& now) {
    if (!d) return {};
    if (ddMMyy(d) == ddMMyy(now)) return HHmm(d);
    std::string full = ddMMyyHHmm(d);
    // "dd/MM/yy HH:mm" is ASCII: bytes are characters.
    if (full.size() >= 5 && full.compare(full.size() - 5, 5, "00:00") == 0) return full.substr(0, 8);
    return full;
}

// Year, month and day are copied as they stand, with no conversion between time zones: a UTC value
// gives the local midnight of its UTC date.
DateTime DateTools::from(const DateTime& d) { return DateTime::local(d.year(), d.month(), d.day()); }
DateTime DateTools::to(const DateTime& d) { return DateTime::local(d.year(), d.month(), d.day(), 23, 59, 59); }
DateTime DateTools::fromToday() { return from(DateTime::now()); }

std::string DateTools::elapsedTime(const std::optional<DateTime>& d) { return elapsedTime(d, DateTime::now()); }

std::string DateTools::elapsedTime(const std::optional<DateTime>& d, const DateTime& now) {
    if (!d) return {};
    // Whole units truncated toward zero, as a duration's inDays/inHours/... are.
    const int64_t micros = now.microsSince(*d);
    // Each unit is the whole total and not a remainder: 7265 seconds give 121 minutes and 2 hours.
    const int64_t seconds = micros / 1000000;
    const int64_t minutes = seconds / 60;
    const int64_t hours = minutes / 60;
    // The limit is 24 elapsed hours, not a change of date: 23 hours and 59 minutes still give an
    // "ago" text even when the day before is meant.
    if (hours / 24 >= 1) return d->format("dd/MM/yy hh:mm");
    std::string text;
    if (hours < 1 && minutes < 1) {
        text = std::to_string(seconds) + " " + TS::l(seconds < 2 ? "17^second" : "16^seconds");
    } else if (hours < 1) {
        text = std::to_string(minutes) + " " + TS::l(minutes < 2 ? "15^minute" : "14^minutes");
    } else {
        // Only the minutes beyond the full hours are shown: 121 minutes are 2 hours and a rest of
        // 1. The singular word serves 0 as well as 1.
        const int64_t rest = minutes % 60;
        text = std::to_string(hours) + " " + TS::l(hours < 2 ? "13^hour" : "12^hours") + " " + TS::l("11^and") +
               " " + std::to_string(rest) + " " + TS::l(rest < 2 ? "15^minute" : "14^minutes");
    }
    return TS::lArgs("10^{0} ago", {DynValue(text)});
}

}  // namespace neska
