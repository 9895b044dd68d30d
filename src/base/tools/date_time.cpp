#include "base/tools/date_time.h"

#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <regex>
#include <string>

#include <unistd.h>

#include <date/date.h>

namespace neska {

namespace {

constexpr int64_t kMicrosPerSecond = 1000000;
constexpr int64_t kMicrosPerDay = 86400LL * kMicrosPerSecond;

int64_t daysFromCivil(int64_t y, int64_t m, int64_t d) {
    // Month overflow is folded into the year, as a lenient reader expects (13th month = January).
    int64_t m0 = m - 1;
    y += DateTime::floorDiv(m0, 12);
    m0 -= DateTime::floorDiv(m0, 12) * 12;
    auto ymd = date::year(static_cast<int>(y)) / date::month(static_cast<unsigned>(m0 + 1)) / date::day(1);
    return date::sys_days(ymd).time_since_epoch().count() + (d - 1);
}

struct Fields {
    int year, month, day, hour, minute, second, micro;
};

Fields fieldsOf(int64_t wall) {
    int64_t days = DateTime::floorDiv(wall, kMicrosPerDay);
    int64_t rest = wall - days * kMicrosPerDay;
    date::year_month_day ymd{date::sys_days{date::days{days}}};
    Fields f{};
    f.year = static_cast<int>(ymd.year());
    f.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
    f.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
    int64_t secs = rest / kMicrosPerSecond;
    f.micro = static_cast<int>(rest % kMicrosPerSecond);
    f.hour = static_cast<int>(secs / 3600);
    f.minute = static_cast<int>((secs / 60) % 60);
    f.second = static_cast<int>(secs % 60);
    return f;
}

// The shift of the local clock from UTC at an instant (seconds), as the C library's localtime_r
// gives it. The shifts of whole UTC hours are kept per thread: an hour whose first and last
// second have the same shift has it throughout (the zone's changes lie hours apart), and is then
// answered without the C library. The kept hours belong to the zone they were read in: they are
// dropped when the TZ value changes (a test's setenv, a zone given to the process), and each
// second, after a tzset, so that a zone file changed meanwhile is read (as mktime's tzset reads it).
// Whether TZ changed is seen in the environment's array itself (the array, the place and text
// pointer of its TZ entry, its end when it has none), which setenv, putenv and unsetenv change;
// only then is the value looked up and compared.
int64_t localShiftAt(int64_t secs) {
    auto shiftOf = [](int64_t s) {
        const std::time_t t = static_cast<std::time_t>(s);
        std::tm tm{};
        localtime_r(&t, &tm);
        return static_cast<int64_t>(tm.tm_gmtoff);
    };
    struct KeptHour {
        int64_t hour = 0;
        int32_t shift = 0;
        bool set = false;
    };
    // 1,024 hours (16 kB a thread): the dates of a list of records seldom share their hour.
    constexpr size_t kHours = 1024;
    struct Kept {
        bool marked = false;
        int64_t second = 0;  // of the monotonic clock, when the hours were last checked
        char** env = nullptr;
        ptrdiff_t tzAt = -1;  // the place of the TZ entry in env, -1: none
        char* tzEntry = nullptr;
        size_t entries = 0;
        bool zoneSet = false;
        std::string zone;  // the TZ value of the kept hours
        KeptHour hours[kHours];
    };
    thread_local Kept kept;
    std::timespec coarse{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &coarse);
    const int64_t second = static_cast<int64_t>(coarse.tv_sec);
    bool same = kept.marked && kept.second == second && environ == kept.env;
    if (same && environ)
        same = kept.tzAt >= 0 ? environ[kept.tzAt] == kept.tzEntry : environ[kept.entries] == nullptr;
    if (!same) {
        const char* tz = std::getenv("TZ");
        const bool newValue = (tz != nullptr) != kept.zoneSet || (tz && kept.zone != tz);
        if (newValue || !kept.marked || kept.second != second) {
            // The C library's localtime_r reads a new TZ, or a changed zone file, only after a tzset.
            tzset();
            for (KeptHour& h : kept.hours) h.set = false;
        }
        kept.zoneSet = tz != nullptr;
        kept.zone = tz ? tz : "";
        kept.second = second;
        kept.env = environ;
        kept.tzAt = -1;
        kept.tzEntry = nullptr;
        kept.entries = 0;
        if (environ) {
            for (; environ[kept.entries]; ++kept.entries) {
                char* e = environ[kept.entries];
                if (kept.tzAt < 0 && e[0] == 'T' && e[1] == 'Z' && e[2] == '=') {
                    kept.tzAt = static_cast<ptrdiff_t>(kept.entries);
                    kept.tzEntry = e;
                }
            }
        }
        kept.marked = true;
    }
    const int64_t hour = DateTime::floorDiv(secs, 3600);
    KeptHour& slot = kept.hours[static_cast<uint64_t>(hour) % kHours];
    if (slot.set && slot.hour == hour) return slot.shift;
    // The hour's first and last second: when they agree, that is the shift at secs too (as the kept
    // hour answers it from then on), and the C library, slow in a zone with summer time, is asked twice.
    const int64_t first = shiftOf(hour * 3600);
    if (shiftOf(hour * 3600 + 3599) == first) {
        slot = {hour, static_cast<int32_t>(first), true};
        return first;
    }
    return shiftOf(secs);
}

// The instant (seconds) whose local wall clock reads wallSecs, as mktime gives it, answered from
// the shifts kept above when the local clock has one shift at that instant and a day and two hours
// either side of it (the widest change of shift a zone can make): no zone changes its shift twice
// within 95 hours from 1900 to 2200 (the zone database's closest pair, Freetown in 1939), so the
// shift holds throughout, exactly one instant reads that wall time, and mktime finds that one. Near
// a change (a wall time read twice or never) and outside 1900-2200 there is no answer: mktime
// settles those itself.
std::optional<int64_t> steadyLocalInstant(int64_t wallSecs) {
    constexpr int64_t kFrom = -2'208'988'800;  // 1900-01-01
    constexpr int64_t kTo = 7'258'118'400;     // 2200-01-01
    constexpr int64_t kWidest = 26 * 3600;     // from UTC-12 to UTC+14
    if (wallSecs < kFrom || wallSecs > kTo) return std::nullopt;
    const int64_t shift = localShiftAt(wallSecs - localShiftAt(wallSecs));
    const int64_t instant = wallSecs - shift;
    if (localShiftAt(instant) != shift || localShiftAt(instant - kWidest) != shift ||
        localShiftAt(instant + kWidest) != shift)
        return std::nullopt;
    return instant;
}

std::string pad(int64_t v, int width) {
    bool neg = v < 0;
    std::string s = std::to_string(neg ? -v : v);
    if (static_cast<int>(s.size()) < width) s.insert(0, width - s.size(), '0');
    return neg ? "-" + s : s;
}

}  // namespace

int64_t DateTime::wallFromFields(int y, int mo, int d, int h, int mi, int s, int ms, int us) {
    return daysFromCivil(y, mo, d) * kMicrosPerDay + static_cast<int64_t>(h) * 3600 * kMicrosPerSecond +
           static_cast<int64_t>(mi) * 60 * kMicrosPerSecond + static_cast<int64_t>(s) * kMicrosPerSecond +
           static_cast<int64_t>(ms) * 1000 + us;
}

DateTime DateTime::local(int y, int mo, int d, int h, int mi, int s, int ms, int us) {
    return DateTime(wallFromFields(y, mo, d, h, mi, s, ms, us), false);
}

DateTime DateTime::utc(int y, int mo, int d, int h, int mi, int s, int ms, int us) {
    return DateTime(wallFromFields(y, mo, d, h, mi, s, ms, us), true);
}

DateTime DateTime::now() {
    return fromEpochMicros(std::chrono::duration_cast<std::chrono::microseconds>(
                               std::chrono::system_clock::now().time_since_epoch())
                               .count(),
                           false);
}

// Straight from the clock: going through the local wall clock would be ambiguous in the hour
// that is repeated when summer time ends.
DateTime DateTime::nowUtc() {
    return DateTime(std::chrono::duration_cast<std::chrono::microseconds>(
                        std::chrono::system_clock::now().time_since_epoch())
                        .count(),
                    true);
}

DateTime DateTime::fromEpochMicros(int64_t epochMicros, bool isUtc) {
    if (isUtc) return DateTime(epochMicros, true);
    int64_t secs = floorDiv(epochMicros, kMicrosPerSecond);
    int64_t micro = epochMicros - secs * kMicrosPerSecond;
    return DateTime((secs + localShiftAt(secs)) * kMicrosPerSecond + micro, false);
}

int64_t DateTime::epochMicros() const {
    if (utc_) return wall_;
    int64_t secs = floorDiv(wall_, kMicrosPerSecond);
    int64_t micro = wall_ - secs * kMicrosPerSecond;
    // mktime runs the C library's tzset, which without a TZ looks at the zone file again at every call.
    if (const std::optional<int64_t> instant = steadyLocalInstant(secs)) return *instant * kMicrosPerSecond + micro;
    Fields f = fieldsOf(secs * kMicrosPerSecond);
    std::tm tm{};
    tm.tm_year = f.year - 1900;
    tm.tm_mon = f.month - 1;
    tm.tm_mday = f.day;
    tm.tm_hour = f.hour;
    tm.tm_min = f.minute;
    tm.tm_sec = f.second;
    tm.tm_isdst = -1;
    std::time_t t = mktime(&tm);
    return static_cast<int64_t>(t) * kMicrosPerSecond + micro;
}

int DateTime::year() const { return fieldsOf(wall_).year; }
int DateTime::month() const { return fieldsOf(wall_).month; }
int DateTime::day() const { return fieldsOf(wall_).day; }
int DateTime::hour() const { return fieldsOf(wall_).hour; }
int DateTime::minute() const { return fieldsOf(wall_).minute; }
int DateTime::second() const { return fieldsOf(wall_).second; }
int DateTime::millisecond() const { return fieldsOf(wall_).micro / 1000; }
int DateTime::microsecond() const { return fieldsOf(wall_).micro % 1000; }

int DateTime::weekday() const {
    int64_t days = floorDiv(wall_, kMicrosPerDay);
    date::weekday wd{date::sys_days{date::days{days}}};
    unsigned iso = wd.iso_encoding();
    return static_cast<int>(iso);
}

DateTime DateTime::toLocal() const { return utc_ ? fromEpochMicros(wall_, false) : *this; }
DateTime DateTime::toUtc() const { return utc_ ? *this : DateTime(epochMicros(), true); }
DateTime DateTime::addMicros(int64_t micros) const {
    if (utc_) return DateTime(wall_ + micros, true);
    // Local arithmetic goes through the instant, so a change of summer time is respected.
    return fromEpochMicros(epochMicros() + micros, false);
}

DateTime DateTime::startOfDay() const {
    return DateTime(floorDiv(wall_, kMicrosPerDay) * kMicrosPerDay, utc_);
}

std::string DateTime::format(std::string_view pattern) const {
    Fields f = fieldsOf(wall_);
    std::string out;
    size_t i = 0;
    while (i < pattern.size()) {
        char c = pattern[i];
        if (c == '\'') {
            // '' is a literal quote, inside or outside a quoted section; a quoted section runs
            // to the next single quote (or to the end).
            if (i + 1 < pattern.size() && pattern[i + 1] == '\'') {
                out += '\'';
                i += 2;
                continue;
            }
            ++i;
            while (i < pattern.size()) {
                if (pattern[i] != '\'') {
                    out += pattern[i++];
                } else if (i + 1 < pattern.size() && pattern[i + 1] == '\'') {
                    out += '\'';
                    i += 2;
                } else {
                    ++i;
                    break;
                }
            }
            continue;
        }
        size_t n = 1;
        while (i + n < pattern.size() && pattern[i + n] == c) ++n;
        switch (c) {
            case 'y':
                if (n == 2) out += pad(f.year % 100, 2);
                else out += pad(f.year, static_cast<int>(n));
                break;
            case 'M': out += pad(f.month, static_cast<int>(n)); break;
            case 'd': out += pad(f.day, static_cast<int>(n)); break;
            case 'H': out += pad(f.hour, static_cast<int>(n)); break;
            case 'h': {
                int h12 = f.hour % 12;
                if (h12 == 0) h12 = 12;
                out += pad(h12, static_cast<int>(n));
                break;
            }
            case 'm': out += pad(f.minute, static_cast<int>(n)); break;
            case 's': out += pad(f.second, static_cast<int>(n)); break;
            case 'S': {
                std::string frac = pad(f.micro, 6);
                if (n <= 6) out += frac.substr(0, n);
                else out += frac + std::string(n - 6, '0');
                break;
            }
            case 'a': out += f.hour < 12 ? "AM" : "PM"; break;
            default: out.append(n, c); break;
        }
        i += n;
    }
    return out;
}

std::string DateTime::toIso8601() const {
    Fields f = fieldsOf(wall_);
    if (f.year >= 0 && f.year <= 9999) {
        // The common years written digit by digit into one buffer: the same text as below.
        char b[28];
        auto put = [&b](size_t at, int v, int width) {
            for (int i = width - 1; i >= 0; --i) {
                b[at + static_cast<size_t>(i)] = static_cast<char>('0' + v % 10);
                v /= 10;
            }
        };
        put(0, f.year, 4);
        b[4] = '-';
        put(5, f.month, 2);
        b[7] = '-';
        put(8, f.day, 2);
        b[10] = 'T';
        put(11, f.hour, 2);
        b[13] = ':';
        put(14, f.minute, 2);
        b[16] = ':';
        put(17, f.second, 2);
        b[19] = '.';
        put(20, f.micro / 1000, 3);
        size_t n = 23;
        if (f.micro % 1000 != 0) {
            put(23, f.micro % 1000, 3);
            n = 26;
        }
        if (utc_) b[n++] = 'Z';
        return std::string(b, n);
    }
    std::string s = pad(f.year, 4) + "-" + pad(f.month, 2) + "-" + pad(f.day, 2) + "T" + pad(f.hour, 2) + ":" +
                    pad(f.minute, 2) + ":" + pad(f.second, 2) + "." + pad(f.micro / 1000, 3);
    if (f.micro % 1000 != 0) s += pad(f.micro % 1000, 3);
    if (utc_) s += "Z";
    return s;
}

std::optional<DateTime> DateTime::parseIso8601(std::string_view text) {
    // The form the program writes, "yyyy-MM-ddTHH:mm:ss" with a fraction and a "Z" or neither,
    // read without the expression below (which reads it the same, at many times the cost).
    {
        auto digits = [&](size_t at, size_t n) {
            int v = 0;
            for (size_t i = at; i < at + n; ++i) {
                if (text[i] < '0' || text[i] > '9') return -1;
                v = v * 10 + (text[i] - '0');
            }
            return v;
        };
        size_t end = text.size();
        const bool utc = end > 19 && (text[end - 1] == 'Z' || text[end - 1] == 'z');
        if (utc) --end;
        if (end >= 19 && text[4] == '-' && text[7] == '-' && text[10] == 'T' && text[13] == ':' && text[16] == ':' &&
            (end == 19 || (end > 20 && (text[19] == '.' || text[19] == ','))) && digits(20, end > 20 ? end - 20 : 0) >= 0 &&
            (end - 20 <= 9 || end == 19)) {
            const int y = digits(0, 4), mo = digits(5, 2), d = digits(8, 2), h = digits(11, 2), mi = digits(14, 2),
                      s = digits(17, 2);
            if (y >= 0 && mo >= 0 && d >= 0 && h >= 0 && mi >= 0 && s >= 0) {
                int micro = 0;
                for (size_t i = 0; i < 6; ++i) micro = micro * 10 + (20 + i < end ? text[20 + i] - '0' : 0);
                return DateTime(wallFromFields(y, mo, d, h, mi, s, 0, micro), utc);
            }
        }
    }
    static const std::regex re(
        R"(^([+-]?\d{4,6})-?(\d\d)-?(\d\d)(?:[ T](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?( ?[zZ]| ?([-+])(\d\d)(?::?(\d\d))?)?)?$)");
    std::cmatch m;
    if (!std::regex_match(text.begin(), text.end(), m, re)) return std::nullopt;
    auto num = [&](int idx) -> int { return m[idx].matched ? std::stoi(m[idx].str()) : 0; };
    int y = num(1), mo = num(2), d = num(3), h = num(4), mi = num(5), s = num(6);
    int micro = 0;
    if (m[7].matched) {
        std::string frac = m[7].str().substr(0, 6);
        while (frac.size() < 6) frac += '0';
        micro = std::stoi(frac);
    }
    int64_t wall = wallFromFields(y, mo, d, h, mi, s, 0, micro);
    if (!m[8].matched) return DateTime(wall, false);
    if (m[9].matched) {
        int sign = m[9].str() == "-" ? -1 : 1;
        int64_t offset = (static_cast<int64_t>(num(10)) * 60 + num(11)) * 60 * kMicrosPerSecond;
        wall -= sign * offset;
    }
    return DateTime(wall, true);
}

DateTime DateTime::addCalendarDays(int64_t days) const {
    if (isUtc()) return addDays(days);
    // Count on a UTC copy of the wall clock, which has no clock changes, then read it back as local.
    const DateTime wall = utc(year(), month(), day(), hour(), minute(), second(), millisecond(), microsecond())
                              .addDays(days);
    return local(wall.year(), wall.month(), wall.day(), wall.hour(), wall.minute(), wall.second(), wall.millisecond(),
                 wall.microsecond());
}

}  // namespace neska
