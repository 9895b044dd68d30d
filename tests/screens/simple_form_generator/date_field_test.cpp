/*
 * Checks how a date field combines, shows, picks and parses its value. The first tests cover the
 * small conversions, which the picking run then uses to join a day from the calendar with a time
 * from the clock. That run is driven by fake pickers that answer at once and can mark the field as
 * gone while they are open. The range 1900-01-01 to 2100-01-01, both ends included, holds for the
 * calendar's start, for picked days and for typed dates.
 */
#include "screens/simple_form_generator/date_field.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/answer_of.h"

namespace neska {
namespace {

using DateField::DatePick;

// Leaves seconds and milliseconds at zero, so a comparison with it also shows that those parts
// were dropped.
DateTime dateFieldTestAt(int y, int mo, int d, int h = 0, int mi = 0) { return DateTime::local(y, mo, d, h, mi); }

TEST(DateFieldTest, CombineTakesTheDayOfTheDateAndTheHourAndMinuteOfTheTime) {
    // The day carries a time of its own, 23:59:41.250, to show that none of it survives: with
    // 14:30 the result is 14:30:00, and without a time it is midnight.
    const DateTime day = DateTime::local(2024, 3, 5, 23, 59, 41, 250);
    EXPECT_EQ(DateField::combine(day, TimeOfDay{14, 30}), dateFieldTestAt(2024, 3, 5, 14, 30));
    EXPECT_EQ(DateField::combine(day, std::nullopt), dateFieldTestAt(2024, 3, 5));
    EXPECT_FALSE(DateField::combine(day, TimeOfDay{7, 5}).isUtc());
    EXPECT_EQ(DateField::combine(day, TimeOfDay{7, 5}).second(), 0);

    EXPECT_EQ(DateField::convert(std::nullopt), std::nullopt);
    // A time alone is held as a date-time on 0001-01-01, and timeOf reads it back. The assertion
    // below guards the dereferences that follow.
    const std::optional<DateTime> time = DateField::convert(TimeOfDay{8, 0});
    ASSERT_TRUE(time);
    EXPECT_EQ(time->year(), 1);
    EXPECT_EQ(time->month(), 1);
    EXPECT_EQ(time->day(), 1);
    EXPECT_EQ(time->hour(), 8);
    EXPECT_EQ(time->minute(), 0);
    EXPECT_EQ(DateField::timeOf(time), (TimeOfDay{8, 0}));
    EXPECT_EQ(DateField::timeOf(std::nullopt), std::nullopt);
}

TEST(DateFieldTest, TheDisplayAndTheModeFollowTheControlsFormat) {
    struct Case {
        std::string format;
        InputTypeT type;
        std::string shown;
    };
    const DateTime value = dateFieldTestAt(2024, 3, 5, 7, 4);
    // Only the exact text "dd/MM/yyyy" selects the date mode; an empty format, another order or
    // one trailing space gives both. The text shown follows the mode and not the control's format,
    // so "yyyy-MM-dd" still shows 05/03/2024 07:04.
    for (const Case& c : {Case{"dd/MM/yyyy", InputTypeT::date, "05/03/2024"},
                          Case{"", InputTypeT::both, "05/03/2024 07:04"},
                          Case{"dd/MM/yyyy HH:mm", InputTypeT::both, "05/03/2024 07:04"},
                          Case{"yyyy-MM-dd", InputTypeT::both, "05/03/2024 07:04"},
                          Case{"dd/MM/yyyy ", InputTypeT::both, "05/03/2024 07:04"}}) {
        // The quotes make the trailing space of the last format visible in a failure message.
        SCOPED_TRACE("'" + c.format + "'");
        GenControl control(GenControlType::dateTimePicker);
        control.format = c.format;
        EXPECT_EQ(DateField::inputTypeOf(control), c.type);
        EXPECT_EQ(DateField::displayText(value, DateField::patternOf(c.type)), c.shown);
        EXPECT_EQ(DateField::displayText(std::nullopt, DateField::patternOf(c.type)), "");
    }
    // Hours run 0 to 23.
    EXPECT_EQ(DateField::displayText(dateFieldTestAt(2024, 12, 31, 23, 5), DateField::kDateTimePattern),
              "31/12/2024 23:05");
    EXPECT_EQ(DateField::patternOf(InputTypeT::time), "HH:mm");

    // Only a date-time is a value; anything else is none.
    EXPECT_EQ(DateField::valueOf(GenValue(value)), value);
    EXPECT_EQ(DateField::valueOf(GenValue()), std::nullopt);
    // A text that looks like a date is not parsed here; parseTypedDate does that for typed input.
    EXPECT_EQ(DateField::valueOf(GenValue(std::string("05/03/2024"))), std::nullopt);
}

TEST(DateFieldTest, ThePickersStartAtTheValueOrNowInsideTheirRange) {
    // The current time is passed in, which keeps the expected starts fixed whatever day the test
    // runs.
    const DateTime now = dateFieldTestAt(2025, 6, 1, 10, 0);
    EXPECT_EQ(DateField::dateStart(std::nullopt, now), now);
    EXPECT_EQ(DateField::dateStart(dateFieldTestAt(2024, 3, 5), now), dateFieldTestAt(2024, 3, 5));
    // Out-of-range values move to the nearest end: 1899-12-31 becomes 1900-01-01, and 2100-01-02
    // becomes 2100-01-01.
    EXPECT_EQ(DateField::dateStart(dateFieldTestAt(1899, 12, 31), now), dateFieldTestAt(1900, 1, 1));
    EXPECT_EQ(DateField::dateStart(dateFieldTestAt(2100, 1, 1), now), dateFieldTestAt(2100, 1, 1));
    EXPECT_EQ(DateField::dateStart(dateFieldTestAt(2100, 1, 2), now), dateFieldTestAt(2100, 1, 1));
    // An empty field's clock starts at 08:00.
    EXPECT_EQ(DateField::timeStart(std::nullopt), (TimeOfDay{8, 0}));
    EXPECT_EQ(DateField::timeStart(TimeOfDay{14, 30}), (TimeOfDay{14, 30}));
}

// Pickers that answer at once from the case, record where they started, and can let the field go
// while one of them is open.
enum class DateFieldTestGone { never, before, inDate, inTime };

class DateFieldTestPickers : public DatePickers {
public:
    std::optional<DateTime> dateAnswer;
    std::optional<TimeOfDay> timeAnswer;
    // The pickers act on inDate and inTime only; for before, the test itself clears alive ahead of
    // the run.
    DateFieldTestGone gone = DateFieldTestGone::never;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
    // The lengths of these two lists tell how often each picker was opened, which is how a case
    // proves that the clock was not asked for.
    std::vector<DateTime> dateStarts;
    std::vector<std::optional<TimeOfDay>> timeStarts;

    Task<std::optional<DateTime>> pickDate(DateTime start) override {
        dateStarts.push_back(start);
        // The field goes while the picker is open, yet an answer is still returned. The run
        // therefore has to check alive again after each wait, or it would write to a field that no
        // longer exists.
        if (gone == DateFieldTestGone::inDate) *alive = false;
        return ready(dateAnswer);
    }
    Task<std::optional<TimeOfDay>> pickTime(std::optional<TimeOfDay> start) override {
        timeStarts.push_back(start);
        if (gone == DateFieldTestGone::inTime) *alive = false;
        return ready(timeAnswer);
    }
};

TEST(DateFieldTest, APickingRunFollowsTheCancelRulesOfItsMode) {
    const std::optional<DateTime> empty;
    const std::optional<DateTime> filled = dateFieldTestAt(2023, 7, 10, 9, 45);
    const std::optional<DateTime> march5 = dateFieldTestAt(2024, 3, 5);
    const std::optional<TimeOfDay> at1430 = TimeOfDay{14, 30};
    const std::optional<TimeOfDay> cancelled;
    // Two levels of none: this one means the run reports nothing to write, while set(empty) is a
    // finished pick whose value is empty. A cancelled calendar gives back the current value, but a
    // field that is gone gives noChange.
    const std::optional<DatePick> noChange;
    const auto set = [](std::optional<DateTime> v) { return std::optional<DatePick>(DatePick{v}); };
    using G = DateFieldTestGone;
    struct Case {
        const char* what;
        InputTypeT type;
        std::optional<DateTime> current;
        std::optional<DateTime> date;
        std::optional<TimeOfDay> time;
        G gone;
        std::optional<DatePick> expected;
        size_t dates, times;
    };
    // In both mode, cancelling the clock keeps the old time on the new day: 2023-07-10 09:45 with
    // 5 March 2024 picked gives 2024-03-05 09:45. Time mode drops the old day and stores
    // 0001-01-01. A day such as 1800-01-01 ends the run before the clock opens, so its count of
    // times is 0 although an answer stands ready.
    const Case cases[] = {
        {"date: a day at 00:00", InputTypeT::date, empty, dateFieldTestAt(2024, 3, 5, 16, 20), cancelled, G::never,
         set(march5), 1, 0},
        {"date: cancelled keeps the value", InputTypeT::date, filled, std::nullopt, cancelled, G::never, set(filled), 1,
         0},
        {"date: cancelled on an empty field", InputTypeT::date, empty, std::nullopt, cancelled, G::never, set(empty), 1,
         0},
        {"both: day and time", InputTypeT::both, empty, march5, at1430, G::never,
         set(dateFieldTestAt(2024, 3, 5, 14, 30)), 1, 1},
        {"both: cancelled time keeps the old hour", InputTypeT::both, filled, march5, cancelled, G::never,
         set(dateFieldTestAt(2024, 3, 5, 9, 45)), 1, 1},
        {"both: cancelled time on an empty field is 00:00", InputTypeT::both, empty, march5, cancelled, G::never,
         set(march5), 1, 1},
        {"both: cancelled date asks no time", InputTypeT::both, filled, std::nullopt, at1430, G::never, set(filled), 1,
         0},
        {"time: on 0001-01-01", InputTypeT::time, filled, std::nullopt, at1430, G::never,
         set(dateFieldTestAt(1, 1, 1, 14, 30)), 0, 1},
        {"time: cancelled keeps the hour on 0001-01-01", InputTypeT::time, filled, std::nullopt, cancelled, G::never,
         set(dateFieldTestAt(1, 1, 1, 9, 45)), 0, 1},
        {"time: cancelled on an empty field", InputTypeT::time, empty, std::nullopt, cancelled, G::never, set(empty), 0,
         1},
        {"date: gone while the calendar is open", InputTypeT::date, filled, march5, cancelled, G::inDate, noChange, 1,
         0},
        {"both: gone while the calendar is open", InputTypeT::both, filled, march5, at1430, G::inDate, noChange, 1, 0},
        {"both: gone while the clock is open", InputTypeT::both, filled, march5, at1430, G::inTime, noChange, 1, 1},
        {"time: gone before", InputTypeT::time, filled, std::nullopt, at1430, G::before, noChange, 0, 0},
        {"both: gone before", InputTypeT::both, filled, march5, at1430, G::before, noChange, 0, 0},
        // A day outside 1900-01-01 .. 2100-01-01 is never stored, whoever answered it.
        {"date: a day before the range keeps the value", InputTypeT::date, filled, dateFieldTestAt(1899, 12, 31),
         cancelled, G::never, set(filled), 1, 0},
        {"date: a day after the range keeps the value", InputTypeT::date, filled, dateFieldTestAt(2100, 1, 2),
         cancelled, G::never, set(filled), 1, 0},
        {"date: the last day of the range is taken", InputTypeT::date, filled, dateFieldTestAt(2100, 1, 1),
         cancelled, G::never, set(dateFieldTestAt(2100, 1, 1)), 1, 0},
        {"both: a day outside the range asks no time", InputTypeT::both, filled, dateFieldTestAt(1800, 1, 1), at1430,
         G::never, set(filled), 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto pickers = std::make_shared<DateFieldTestPickers>();
        pickers->dateAnswer = c.date;
        pickers->timeAnswer = c.time;
        pickers->gone = c.gone;
        if (c.gone == G::before) *pickers->alive = false;
        // The run's check captures the flag alone, so it does not depend on the pickers object.
        std::shared_ptr<bool> alive = pickers->alive;
        test::SharedAnswer<std::optional<DatePick>> out;
        // Nothing spawns or waits for this run: the pickers answer at once, so out must be filled
        // when the statement ends.
        Task<void> run = test::keepAnswer(DateField::onShowPicker(c.type, c.current, pickers, [alive] { return *alive; }), out);
        ASSERT_TRUE(out.has_value()) << "the run did not end";
        EXPECT_EQ(*out, c.expected);
        EXPECT_EQ(pickers->dateStarts.size(), c.dates);
        EXPECT_EQ(pickers->timeStarts.size(), c.times);
        // The calendar starts at the value (today when empty); the clock at the value's time.
        if (!pickers->dateStarts.empty()) {
            const DateTime start = pickers->dateStarts.front();
            // Only the day is compared, because this now() is read later than the one inside the
            // run.
            const DateTime expectedStart = c.current.value_or(DateTime::now());
            EXPECT_EQ(start.format("yyyy-MM-dd"), expectedStart.format("yyyy-MM-dd"));
        }
        // For an empty field the clock receives none; the run does not replace it with the 08:00
        // of timeStart.
        if (!pickers->timeStarts.empty()) EXPECT_EQ(pickers->timeStarts.front(), DateField::timeOf(c.current));
    }
}

TEST(DateFieldTest, ATypedDateIsADayOfTheRangeOrNothing) {
    struct Case {
        const char* typed;
        std::optional<DateTime> day;
    };
    // Day and month may have one digit, but the year needs four. Without separators the text must
    // be exactly eight digits, which refuses "3102202". "150/6/1985" also holds eight digits, so
    // dropping the separators first would wrongly read it as 15/06/1985. Impossible days are
    // refused and not rolled over, and 1900 has no 29 February because it is divisible by 100 but
    // not by 400.
    const Case cases[] = {
        {"15/06/1985", dateFieldTestAt(1985, 6, 15)},
        {"5/6/1985", dateFieldTestAt(1985, 6, 5)},
        {"15.06.1985", dateFieldTestAt(1985, 6, 15)},
        {"15-06-1985", dateFieldTestAt(1985, 6, 15)},
        {"15061985", dateFieldTestAt(1985, 6, 15)},
        {"29/02/2024", dateFieldTestAt(2024, 2, 29)},
        {"01/01/1900", dateFieldTestAt(1900, 1, 1)},
        {"01/01/2100", dateFieldTestAt(2100, 1, 1)},
        {"31/02/2026", std::nullopt},
        {"29/02/2026", std::nullopt},
        {"29/02/1900", std::nullopt},
        {"31/04/2026", std::nullopt},
        {"00/01/2026", std::nullopt},
        {"01/00/2026", std::nullopt},
        {"01/13/2026", std::nullopt},
        {"31/12/1899", std::nullopt},
        {"02/01/2100", std::nullopt},
        {"15/06/85", std::nullopt},
        {"15/06", std::nullopt},
        {"15/06/1985/1", std::nullopt},
        {"//1985", std::nullopt},
        {"150/6/1985", std::nullopt},
        {"3102202", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(DateField::parseTypedDate(c.typed), c.day);
    }
    // The message repeats the text as typed and names the same two ends that the cases above
    // accept.
    EXPECT_EQ(DateField::typedDateRefused("31/02/2026"), "31/02/2026 is not a date between 01/01/1900 and 01/01/2100.");
}

}  // namespace
}  // namespace neska
