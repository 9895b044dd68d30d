#pragma once

#include <optional>
#include <string>

#include "base/tools/date_time.h"

namespace neska {

// Fixed date-time formats, day bounds and "ago" texts. A date-time is formatted
// in its own frame (a UTC value shows its UTC fields). The formats give "" for an absent value.
class DateTools {
public:
    static std::string ddMMyy(const std::optional<DateTime>& d);        // 31/12/24
    static std::string ddMMyyyy(const std::optional<DateTime>& d);      // 31/12/2024
    static std::string ddMMyyHH(const std::optional<DateTime>& d);      // 31/12/24 15h (translated "h")
    static std::string ddMMyyHHmm(const std::optional<DateTime>& d);    // 31/12/24 15:04
    static std::string ddMMyyHHmmss(const std::optional<DateTime>& d);  // 31/12/24 15:04:05
    static std::string ddMMyyyyHHmm(const std::optional<DateTime>& d);  // 31/12/2024 15:04
    static std::string HHmm(const std::optional<DateTime>& d);          // 15:04
    static std::string HHmmss(const std::optional<DateTime>& d);        // 15:04:05
    static std::string msSQL(const std::optional<DateTime>& d);         // 2024-12-31 15:04:05
    static std::string ublDate(const DateTime& d);                      // 2024-12-31

    // "HH:mm" for a moment of today; otherwise "dd/MM/yy HH:mm", or "dd/MM/yy" at 00:00.
    static std::string shortDateTime(const std::optional<DateTime>& d);
    static std::string shortDateTime(const std::optional<DateTime>& d, const DateTime& now);

    // A new local date-time on the same year, month and day at 00:00:00.
    static DateTime from(const DateTime& d);
    // A new local date-time on the same day at 23:59:59 (no fraction of a second).
    static DateTime to(const DateTime& d);
    static DateTime fromToday();

    // "1 minute ago", "2 hours and 0 minute ago" (translated), or "dd/MM/yy hh:mm" from one
    // day on; "" for an absent value. The second form takes the current moment.
    static std::string elapsedTime(const std::optional<DateTime>& d);
    static std::string elapsedTime(const std::optional<DateTime>& d, const DateTime& now);
};

}  // namespace neska
