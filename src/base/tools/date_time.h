#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace neska {

// A calendar date and time of day down to the microsecond, either local or UTC.
// The value is kept as wall-clock microseconds since 1970-01-01T00:00 in its own frame,
// so a local value reads back exactly the fields it was made from.
class DateTime {
public:
    DateTime() = default;

    static DateTime local(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                          int millisecond = 0, int microsecond = 0);
    static DateTime utc(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                        int millisecond = 0, int microsecond = 0);
    static DateTime now();     // local
    static DateTime nowUtc();
    // The local (or UTC) wall clock of an instant given in microseconds since the Unix epoch.
    static DateTime fromEpochMicros(int64_t epochMicros, bool isUtc = false);

    int year() const;
    int month() const;
    int day() const;
    int hour() const;
    int minute() const;
    int second() const;
    int millisecond() const;
    int microsecond() const;
    int weekday() const;  // 1 Monday .. 7 Sunday
    bool isUtc() const { return utc_; }

    int64_t wallMicros() const { return wall_; }
    // The instant: local values are converted with the machine's time zone.
    int64_t epochMicros() const;
    int64_t millisecondsSinceEpoch() const { return floorDiv(epochMicros(), 1000); }

    DateTime toLocal() const;
    DateTime toUtc() const;
    DateTime addMicros(int64_t micros) const;
    DateTime addMilliseconds(int64_t ms) const { return addMicros(ms * 1000); }
    DateTime addSeconds(int64_t s) const { return addMicros(s * 1000000); }
    // Days of 86,400 seconds on the time line.
    DateTime addDays(int64_t days) const { return addMicros(days * 86400LL * 1000000LL); }
    // Calendar days: the same time of day that many days later on the wall clock, also across a
    // daylight-saving change (a local 00:00 stays 00:00).
    DateTime addCalendarDays(int64_t days) const;
    // Same day at 00:00:00, in the same frame.
    DateTime startOfDay() const;

    // Difference in microseconds between two instants (this - other).
    int64_t microsSince(const DateTime& other) const { return epochMicros() - other.epochMicros(); }

    // Pattern letters: yyyy yy MM M dd d HH H hh h mm m ss s SSS; text between single quotes is literal.
    std::string format(std::string_view pattern) const;
    // 2024-03-05T14:30:00.000, microseconds only when not zero, "Z" for UTC.
    std::string toIso8601() const;
    // Lenient ISO-8601: date with or without hyphens, optional "T" or blank and time
    // (HH, HH:mm, HH:mm:ss, HH:mm:ss.fraction), optional "Z" or offset (which gives UTC).
    static std::optional<DateTime> parseIso8601(std::string_view text);

    // Same frame and same wall clock.
    bool operator==(const DateTime& o) const { return utc_ == o.utc_ && wall_ == o.wall_; }
    // Ordered by instant.
    std::strong_ordering operator<=>(const DateTime& o) const {
        if (utc_ == o.utc_) return wall_ <=> o.wall_;
        return epochMicros() <=> o.epochMicros();
    }

    static int64_t floorDiv(int64_t a, int64_t b) {
        int64_t q = a / b;
        if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
        return q;
    }

private:
    DateTime(int64_t wall, bool isUtc) : wall_(wall), utc_(isUtc) {}
    static int64_t wallFromFields(int y, int mo, int d, int h, int mi, int s, int ms, int us);

    int64_t wall_ = 0;
    bool utc_ = false;
};

}  // namespace neska
