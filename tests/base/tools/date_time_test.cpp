#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "base/tools/date_time.h"

namespace neska {
namespace {

// The zone tests pin Europe/Brussels (UTC+1 in winter, UTC+2 in summer) themselves, so that they
// hold whatever the environment of the run.
class DateTimeZone : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (const char* tz = std::getenv("TZ")) saved_ = tz;
        setenv("TZ", "Europe/Brussels", 1);
        tzset();
    }
    static void TearDownTestSuite() {
        if (saved_) setenv("TZ", saved_->c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }
    static inline std::optional<std::string> saved_;
};

TEST(DateTimeIso, RoundTrips) {
    struct Case {
        const char* in;
        bool utc;
        const char* out;
    };
    const Case cases[] = {
        {"2024-03-05T10:00:00Z", true, "2024-03-05T10:00:00.000Z"},
        {"2024-03-05 10:00", false, "2024-03-05T10:00:00.000"},
        {"2024-03-05", false, "2024-03-05T00:00:00.000"},
        {"20240305T101530", false, "2024-03-05T10:15:30.000"},
        {"2024-03-05T10:00:00.123Z", true, "2024-03-05T10:00:00.123Z"},
        {"2024-03-05T10:00:00.123456", false, "2024-03-05T10:00:00.123456"},
        {"2024-03-05T10:00:00.1234569", false, "2024-03-05T10:00:00.123456"},  // cut, not rounded
        {"2024-03-05T10:00:00.123456789012", false, "2024-03-05T10:00:00.123456"},
        {"2024-03-05T10:00:00,5z", true, "2024-03-05T10:00:00.500Z"},
        {"2024-03-05T10:00:00 Z", true, "2024-03-05T10:00:00.000Z"},
        {"2024-03-05T10:00:00+01:00", true, "2024-03-05T09:00:00.000Z"},
        {"2024-03-05T00:30:00+0130", true, "2024-03-04T23:00:00.000Z"},
        {"2024-03-05T10:00:00-05:00", true, "2024-03-05T15:00:00.000Z"},
    };
    for (const auto& c : cases) {
        auto d = DateTime::parseIso8601(c.in);
        ASSERT_TRUE(d) << c.in;
        EXPECT_EQ(d->isUtc(), c.utc) << c.in;
        EXPECT_EQ(d->toIso8601(), c.out) << c.in;
        EXPECT_EQ(DateTime::parseIso8601(d->toIso8601()), d) << c.in;
    }
}

TEST(DateTimeIso, NotIsoReadsAsAbsent) {
    for (const char* text : {"", "05/03/2024", "2024-03-05T", "2024-3-5", "2024-03-05T10:00:00Zjunk", "yesterday",
                             "2024-03-05T10:00:00.", "2024-03-05T10:00:00.Z", "2024-03-05T10:00:0x", "2024-03-05t10:00:00"})
        EXPECT_FALSE(DateTime::parseIso8601(text)) << text;
}

TEST(DateTimeIso, MicrosecondsWrittenOnlyWhenNotZero) {
    EXPECT_EQ(DateTime::local(2024, 1, 2, 3, 4, 5, 6).toIso8601(), "2024-01-02T03:04:05.006");
    EXPECT_EQ(DateTime::local(2024, 1, 2, 3, 4, 5, 6, 7).toIso8601(), "2024-01-02T03:04:05.006007");
    EXPECT_EQ(DateTime::utc(2024, 1, 2, 3, 4, 5, 0, 7).toIso8601(), "2024-01-02T03:04:05.000007Z");
    // The first and last years of four digits, and those beyond.
    EXPECT_EQ(DateTime::utc(0, 1, 1).toIso8601(), "0000-01-01T00:00:00.000Z");
    EXPECT_EQ(DateTime::local(9999, 12, 31, 23, 59, 59, 999, 999).toIso8601(), "9999-12-31T23:59:59.999999");
    EXPECT_EQ(DateTime::local(10000, 1, 1).toIso8601(), "10000-01-01T00:00:00.000");
    EXPECT_EQ(DateTime::local(-1, 12, 31, 1, 2, 3, 4).toIso8601(), "-0001-12-31T01:02:03.004");
}

TEST(DateTimeFormat, Patterns) {
    const DateTime afternoon = DateTime::local(2024, 12, 31, 15, 4, 5, 678);
    EXPECT_EQ(afternoon.format("dd/MM/yy HH:mm:ss"), "31/12/24 15:04:05");
    EXPECT_EQ(afternoon.format("yyyy-MM-dd"), "2024-12-31");
    EXPECT_EQ(afternoon.format("d/M/yyyy H:m:s.SSS"), "31/12/2024 15:4:5.678");
    EXPECT_EQ(afternoon.format("hh:mm a"), "03:04 PM");
    EXPECT_EQ(afternoon.format("'at' HH'h'"), "at 15h");
    EXPECT_EQ(DateTime::local(2024, 1, 2, 0, 30).format("hh:mm"), "12:30");  // midnight hour is 12
    EXPECT_EQ(DateTime::local(2024, 1, 2, 12, 30).format("hh:mm"), "12:30");
    EXPECT_EQ(DateTime::local(2024, 1, 2, 9, 30).format("h:mm"), "9:30");
    EXPECT_EQ(DateTime::local(2005, 1, 2).format("yy"), "05");
}

TEST(DateTimeFormat, DoubledQuoteIsALiteralQuote) {
    const DateTime d = DateTime::local(2024, 1, 2, 5);
    EXPECT_EQ(d.format("HH 'o''clock'"), "05 o'clock");
    EXPECT_EQ(d.format("HH''mm"), "05'00");
}

TEST_F(DateTimeZone, LocalAndUtcMeetAtTheSameInstant) {
    const DateTime winter = DateTime::local(2024, 1, 15, 12);
    const DateTime summer = DateTime::local(2024, 7, 15, 12);
    EXPECT_EQ(winter.toUtc(), DateTime::utc(2024, 1, 15, 11));
    EXPECT_EQ(summer.toUtc(), DateTime::utc(2024, 7, 15, 10));
    EXPECT_EQ(DateTime::utc(2024, 7, 15, 10).toLocal(), summer);
    EXPECT_EQ(summer.microsSince(DateTime::utc(2024, 7, 15, 10)), 0);
    EXPECT_TRUE(DateTime::utc(2024, 7, 15, 10, 0, 1) > summer);
}

TEST_F(DateTimeZone, LocalArithmeticCrossesSummerTimeByTheInstant) {
    // 31 March 2024: 02:00 local becomes 03:00.
    const DateTime before = DateTime::local(2024, 3, 31, 1, 30);
    EXPECT_EQ(before.addSeconds(3600).toIso8601(), "2024-03-31T03:30:00.000");
    EXPECT_EQ(before.addDays(1).toIso8601(), "2024-04-01T02:30:00.000");
}

// The local wall clock of instants next to the zone's changes, as the C library's own conversion
// reads them: each instant read twice (the second read answered from the hours kept), a second
// before and after each change, in summer time's two changes, before 1970, and at the change of
// 1892 away from a shift of 17 minutes 30 seconds.
TEST_F(DateTimeZone, InstantsNextToClockChangesReadAsTheCLibraryReadsThem) {
    struct Case {
        DateTime utc;
        const char* local;
    };
    const std::vector<Case> cases{
        {DateTime::utc(2024, 3, 31, 0, 59, 59), "2024-03-31T01:59:59.000"},
        {DateTime::utc(2024, 3, 31, 1, 0, 0), "2024-03-31T03:00:00.000"},
        {DateTime::utc(2024, 10, 27, 0, 59, 59), "2024-10-27T02:59:59.000"},
        {DateTime::utc(2024, 10, 27, 1, 0, 0), "2024-10-27T02:00:00.000"},
        {DateTime::utc(2024, 10, 27, 1, 59, 59, 999, 999), "2024-10-27T02:59:59.999999"},
        {DateTime::utc(2026, 3, 29, 0, 30), "2026-03-29T01:30:00.000"},
        {DateTime::utc(2026, 3, 29, 1, 30), "2026-03-29T03:30:00.000"},
        {DateTime::utc(2026, 10, 25, 0, 30), "2026-10-25T02:30:00.000"},
        {DateTime::utc(2026, 10, 25, 1, 30), "2026-10-25T02:30:00.000"},
        {DateTime::utc(1969, 12, 31, 23, 59, 59, 500), "1970-01-01T00:59:59.500"},
        {DateTime::utc(1969, 7, 1, 12), "1969-07-01T13:00:00.000"},
        {DateTime::utc(1944, 9, 17, 0, 59, 59), "1944-09-17T02:59:59.000"},
        {DateTime::utc(1892, 4, 30, 23, 59, 59), "1892-05-01T00:17:29.000"},
        {DateTime::utc(1892, 5, 1, 0, 0, 0), "1892-05-01T00:00:00.000"},
    };
    for (int pass = 0; pass < 2; ++pass) {
        for (const Case& c : cases) {
            EXPECT_EQ(c.utc.toLocal().toIso8601(), c.local) << c.utc.toIso8601() << " pass " << pass;
            // Every second of the hour around it, against localtime_r.
            for (int64_t s = -3600; s <= 3600; s += 7) {
                const int64_t micros = c.utc.epochMicros() + s * 1'000'000;
                const std::time_t t = static_cast<std::time_t>(DateTime::floorDiv(micros, 1'000'000));
                std::tm tm{};
                localtime_r(&t, &tm);
                const DateTime local = DateTime::fromEpochMicros(micros);
                ASSERT_EQ(local.wallMicros() - micros, static_cast<int64_t>(tm.tm_gmtoff) * 1'000'000)
                    << c.utc.toIso8601() << " + " << s << " s, pass " << pass;
            }
        }
    }
}

// A change of zone is read at once, also for the hours read under the zone before.
TEST_F(DateTimeZone, AChangeOfZoneIsReadAtOnce) {
    const DateTime instant = DateTime::utc(2024, 7, 15, 10);
    EXPECT_EQ(instant.toLocal().toIso8601(), "2024-07-15T12:00:00.000");
    setenv("TZ", "America/New_York", 1);
    tzset();
    EXPECT_EQ(instant.toLocal().toIso8601(), "2024-07-15T06:00:00.000");
    EXPECT_EQ(DateTime::fromEpochMicros(instant.epochMicros() + 1'000'000).toIso8601(), "2024-07-15T06:00:01.000");
    setenv("TZ", "Europe/Brussels", 1);
    tzset();
    EXPECT_EQ(instant.toLocal().toIso8601(), "2024-07-15T12:00:00.000");
}

// A local wall time's instant is the C library's mktime's, in zones with summer time, with shifts
// of a quarter or half an hour, across the day skipped in 2011 and the day read twice in 1969, and
// around the two changes of 1939 that lie closest together in the zone database (four days apart):
// wall times every 37 min 13 s over stretches that hold such changes, each read twice.
TEST_F(DateTimeZone, LocalWallTimesHaveTheInstantsMktimeGivesThem) {
    struct Stretch {
        int fromYear, fromMonth, toYear, toMonth;
    };
    const std::vector<Stretch> stretches{{1900, 1, 1900, 3}, {1939, 6, 1939, 12}, {1944, 1, 1945, 1}, {1969, 1, 1970, 2},
                                         {1993, 6, 1993, 10}, {2011, 11, 2012, 2}, {2026, 1, 2027, 1},
                                         {2199, 10, 2200, 2}};
    for (const char* zone : {"Europe/Brussels", "Australia/Lord_Howe", "Asia/Kathmandu", "America/St_Johns",
                             "Pacific/Apia", "Pacific/Kwajalein", "Africa/Freetown", "UTC"}) {
        setenv("TZ", zone, 1);
        tzset();
        for (const Stretch& st : stretches) {
            const int64_t from = DateTime::local(st.fromYear, st.fromMonth, 1).wallMicros() / 1'000'000;
            const int64_t to = DateTime::local(st.toYear, st.toMonth, 1).wallMicros() / 1'000'000;
            for (int64_t wall = from; wall < to; wall += 37 * 60 + 13) {
                const DateTime local = DateTime::fromEpochMicros(wall * 1'000'000, true);  // its fields only
                const DateTime read = DateTime::local(local.year(), local.month(), local.day(), local.hour(),
                                                      local.minute(), local.second(), 250);
                std::tm tm{};
                tm.tm_year = local.year() - 1900;
                tm.tm_mon = local.month() - 1;
                tm.tm_mday = local.day();
                tm.tm_hour = local.hour();
                tm.tm_min = local.minute();
                tm.tm_sec = local.second();
                tm.tm_isdst = -1;
                const int64_t expected = static_cast<int64_t>(mktime(&tm)) * 1'000'000 + 250'000;
                for (int pass = 0; pass < 2; ++pass)
                    ASSERT_EQ(read.epochMicros(), expected) << zone << " " << read.toIso8601() << " pass " << pass;
            }
        }
    }
    setenv("TZ", "Europe/Brussels", 1);
    tzset();
}

TEST(DateTimeNow, UtcNowIsTheSameInstantAsLocalNow) {
    const DateTime utc = DateTime::nowUtc();
    const DateTime local = DateTime::now();
    EXPECT_TRUE(utc.isUtc());
    EXPECT_FALSE(local.isUtc());
    EXPECT_LT(std::abs(local.microsSince(utc)), 5'000'000);
}

TEST(DateTimeFields, ReadBackAndStartOfDay) {
    const DateTime d = DateTime::local(2024, 2, 29, 23, 59, 58, 123, 456);
    EXPECT_EQ(d.year(), 2024);
    EXPECT_EQ(d.month(), 2);
    EXPECT_EQ(d.day(), 29);
    EXPECT_EQ(d.hour(), 23);
    EXPECT_EQ(d.minute(), 59);
    EXPECT_EQ(d.second(), 58);
    EXPECT_EQ(d.millisecond(), 123);
    EXPECT_EQ(d.microsecond(), 456);
    EXPECT_EQ(d.weekday(), 4);  // Thursday
    EXPECT_EQ(d.startOfDay(), DateTime::local(2024, 2, 29));
    EXPECT_EQ(DateTime::local(1969, 12, 31, 23, 59, 59).startOfDay(), DateTime::local(1969, 12, 31));
}

TEST(DateTimeCalendarDays, KeepTheTimeOfDayAcrossClockChanges) {
    // Brussels leaves summer time on 2026-10-25 and enters it on 2026-03-29.
    struct Case {
        DateTime from;
        int64_t days;
        DateTime expected;
    };
    for (const Case& c : std::vector<Case>{
             {DateTime::local(2026, 10, 10), 30, DateTime::local(2026, 11, 9)},
             {DateTime::local(2026, 3, 28), 1, DateTime::local(2026, 3, 29)},
             {DateTime::local(2026, 3, 28, 14, 25), 2, DateTime::local(2026, 3, 30, 14, 25)},
             {DateTime::local(2026, 11, 9), -30, DateTime::local(2026, 10, 10)},
             {DateTime::utc(2026, 10, 10), 30, DateTime::utc(2026, 11, 9)},
         }) {
        EXPECT_EQ(c.from.addCalendarDays(c.days), c.expected) << c.from.toIso8601() << " + " << c.days;
    }
    // Days of 86,400 seconds do not keep it: the local midnight becomes 23:00 the day before.
    EXPECT_EQ(DateTime::local(2026, 10, 10).addDays(30).hour(), 23);
}

}  // namespace
}  // namespace neska
