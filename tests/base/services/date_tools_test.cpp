#include <gtest/gtest.h>

#include "base/services/date_tools.h"

namespace neska {
namespace {

using DT = DateTools;

TEST(DateTools, Formats) {
    const DateTime d = DateTime::local(2024, 12, 31, 15, 4, 5, 678);
    EXPECT_EQ(DT::ddMMyy(d), "31/12/24");
    EXPECT_EQ(DT::ddMMyyyy(d), "31/12/2024");
    EXPECT_EQ(DT::ddMMyyHH(d), "31/12/24 15h");  // "9^h¨hour": the comment after ¨ is never shown
    EXPECT_EQ(DT::ddMMyyHHmm(d), "31/12/24 15:04");
    EXPECT_EQ(DT::ddMMyyHHmmss(d), "31/12/24 15:04:05");
    EXPECT_EQ(DT::ddMMyyyyHHmm(d), "31/12/2024 15:04");
    EXPECT_EQ(DT::HHmm(d), "15:04");
    EXPECT_EQ(DT::HHmmss(d), "15:04:05");
    EXPECT_EQ(DT::msSQL(d), "2024-12-31 15:04:05");
    EXPECT_EQ(DT::ublDate(d), "2024-12-31");
    EXPECT_EQ(DT::ddMMyy(DateTime::local(2009, 1, 2)), "02/01/09");
    // A UTC value shows its own fields.
    EXPECT_EQ(DT::ddMMyyHHmm(DateTime::utc(2024, 12, 31, 23, 30)), "31/12/24 23:30");
}

TEST(DateTools, AbsentGivesEmptyText) {
    const std::optional<DateTime> none;
    for (auto f : {&DT::ddMMyy, &DT::ddMMyyyy, &DT::ddMMyyHH, &DT::ddMMyyHHmm, &DT::ddMMyyHHmmss, &DT::ddMMyyyyHHmm,
                   &DT::HHmm, &DT::HHmmss, &DT::msSQL})
        EXPECT_EQ(f(none), "");
    EXPECT_EQ(DT::shortDateTime(none), "");
    EXPECT_EQ(DT::elapsedTime(none), "");
}

TEST(DateTools, ShortDateTime) {
    const DateTime now = DateTime::local(2024, 5, 10, 14, 0);
    EXPECT_EQ(DT::shortDateTime(DateTime::local(2024, 5, 10, 9, 5), now), "09:05");
    EXPECT_EQ(DT::shortDateTime(DateTime::local(2024, 5, 10), now), "00:00");  // today: time even at midnight
    EXPECT_EQ(DT::shortDateTime(DateTime::local(2024, 5, 9), now), "09/05/24");
    EXPECT_EQ(DT::shortDateTime(DateTime::local(2024, 5, 9, 0, 1), now), "09/05/24 00:01");
    EXPECT_EQ(DT::shortDateTime(DateTime::local(2023, 5, 10, 8, 0), now), "10/05/23 08:00");
    // The one-argument form compares with the real today.
    const DateTime today = DateTime::now();
    EXPECT_EQ(DT::shortDateTime(today), DT::HHmm(today));
}

TEST(DateTools, DayBounds) {
    const DateTime d = DateTime::local(2024, 3, 31, 15, 4, 5, 678, 9);
    EXPECT_EQ(DT::from(d), DateTime::local(2024, 3, 31));
    EXPECT_EQ(DT::to(d), DateTime::local(2024, 3, 31, 23, 59, 59));
    EXPECT_TRUE(DateTime::local(2024, 3, 31, 23, 59, 59, 500) > DT::to(d));
    // From a UTC value: a local value on the same calendar day.
    const DateTime u = DateTime::utc(2024, 6, 1, 23, 30);
    EXPECT_FALSE(DT::from(u).isUtc());
    EXPECT_EQ(DT::from(u), DateTime::local(2024, 6, 1));
    EXPECT_EQ(DT::to(u), DateTime::local(2024, 6, 1, 23, 59, 59));
    const DateTime today = DT::fromToday();
    const DateTime now = DateTime::now();
    EXPECT_EQ(today, DateTime::local(now.year(), now.month(), now.day()));
}

TEST(DateTools, ElapsedTime) {
    const DateTime now = DateTime::local(2024, 5, 10, 14, 0, 0);
    struct Case {
        int64_t secondsAgo;
        const char* text;
    };
    const Case cases[] = {
        {0, "0 second ago"},
        {1, "1 second ago"},
        {59, "59 seconds ago"},
        {90, "1 minute ago"},
        {150, "2 minutes ago"},
        {3599, "59 minutes ago"},
        {3600, "1 hour and 0 minute ago"},
        {2 * 3600 + 20, "2 hours and 0 minute ago"},
        {3600 + 61, "1 hour and 1 minute ago"},
        {5 * 3600 + 45 * 60, "5 hours and 45 minutes ago"},
        {24 * 3600 - 1, "23 hours and 59 minutes ago"},
        {-5, "-5 second ago"},       // the future: negative seconds, singular word
        {-7200, "-7200 second ago"},
    };
    for (const auto& c : cases) EXPECT_EQ(DT::elapsedTime(now.addSeconds(-c.secondsAgo), now), c.text) << c.secondsAgo;
    // From one whole day on: the date with the 12-hour clock and no AM/PM mark.
    EXPECT_EQ(DT::elapsedTime(now.addSeconds(-30 * 3600), now), "09/05/24 08:00");
    EXPECT_EQ(DT::elapsedTime(DateTime::local(2024, 5, 1, 0, 15), now), "01/05/24 12:15");
    EXPECT_EQ(DT::elapsedTime(DateTime::local(2024, 5, 9, 14, 0), now), "09/05/24 02:00");
    // With the real clock.
    EXPECT_EQ(DT::elapsedTime(DateTime::now().addSeconds(-2 * 3600 - 20)), "2 hours and 0 minute ago");
}

}  // namespace
}  // namespace neska
