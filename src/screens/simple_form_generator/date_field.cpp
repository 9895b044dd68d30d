/*
 * Runs the pickers of a date and time field and turns their answers, or a typed text, into local
 * date-times. onShowPicker drives a run: it opens the calendar from dateStart, then the clock from
 * timeOf, and merges the answers through combine or convert. parseTypedDate needs no picker but
 * ends at the same range test, inRange. Nothing is kept between calls: the caller passes in the
 * current value and the alive test that is asked around the waits.
 */
#include "screens/simple_form_generator/date_field.h"

#include <cctype>
#include <string_view>
#include <vector>

#include "base/services/translation_service.h"

namespace neska::DateField {

DateTime firstDate() { return DateTime::local(1900, 1, 1); }

DateTime lastDate() { return DateTime::local(2100, 1, 1); }

DateTime combine(const DateTime& date, std::optional<TimeOfDay> time) {
    return DateTime::local(date.year(), date.month(), date.day(), time ? time->hour : 0, time ? time->minute : 0);
}

std::optional<DateTime> convert(std::optional<TimeOfDay> time) {
    if (!time) return std::nullopt;
    return DateTime::local(1, 1, 1, time->hour, time->minute);
}

std::optional<TimeOfDay> timeOf(const std::optional<DateTime>& value) {
    if (!value) return std::nullopt;
    return TimeOfDay{value->hour(), value->minute()};
}

std::string displayText(const std::optional<DateTime>& value, const std::string& pattern) {
    return value ? value->format(pattern) : std::string();
}

// The format alone never leads to the time mode; a caller that wants only a clock passes that mode
// itself.
InputTypeT inputTypeOf(const GenControl& control) {
    return control.format == kDatePattern ? InputTypeT::date : InputTypeT::both;
}

std::string patternOf(InputTypeT type) {
    switch (type) {
        case InputTypeT::date: return kDatePattern;
        case InputTypeT::time: return kTimePattern;
        case InputTypeT::both: break;
    }
    return kDateTimePattern;
}

std::optional<DateTime> valueOf(const GenValue& value) {
    if (value.is<DateTime>()) return value.get<DateTime>();
    return std::nullopt;
}

DateTime dateStart(const std::optional<DateTime>& current, const DateTime& now) {
    const DateTime start = current.value_or(now);
    // A value outside the calendar's range opens the calendar at the nearest end of it.
    if (start < firstDate()) return firstDate();
    // The last day counts from its midnight, so a value of 01/01/2100 10:00 also opens the
    // calendar at 00:00 of that day.
    if (start > lastDate()) return lastDate();
    return start;
}

TimeOfDay timeStart(const std::optional<TimeOfDay>& start) { return start.value_or(kInitialTime); }

namespace {

bool dateFieldLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// month must be 1 to 12, since it indexes the table. February has 29 days in 2000 and 2024, but 28
// in 2100.
int dateFieldDaysIn(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && dateFieldLeap(year) ? 29 : kDays[month - 1];
}

// The digits of a part as a number; none when it is empty, too long or holds anything else.
std::optional<int> dateFieldNumber(std::string_view part, std::size_t minDigits, std::size_t maxDigits) {
    // The upper bound also keeps n within an int: the longest part asked for has 8 digits.
    if (part.size() < minDigits || part.size() > maxDigits) return std::nullopt;
    int n = 0;
    for (const char c : part) {
        // The cast matters for bytes from 0x80 up: as a negative char they would be undefined
        // input to isdigit.
        if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
        n = n * 10 + (c - '0');
    }
    return n;
}

bool dateFieldSeparator(char c) { return c == '/' || c == '.' || c == '-'; }

// The clock's answer; a cancelled clock gives the current value's hour and minute.
Task<std::optional<TimeOfDay>> dateFieldPickTime(std::optional<DateTime> current, std::shared_ptr<DatePickers> pickers) {
    const std::optional<TimeOfDay> picked = co_await pickers->pickTime(timeOf(current));
    co_return picked ? picked : timeOf(current);
}

}  // namespace

std::optional<DateTime> parseTypedDate(std::string_view typed) {
    std::vector<std::string_view> parts;
    // The length alone does not decide: "1/1/2026" has eight characters too, fails the digit test
    // and is split at its separators instead.
    if (typed.size() == 8 && dateFieldNumber(typed, 8, 8)) {
        parts = {typed.substr(0, 2), typed.substr(2, 2), typed.substr(4, 4)};
    } else {
        std::size_t from = 0;
        // Runs one step past the end so that the last part is closed as well: "5/3/2026" is cut at
        // 1, 3 and 8 into "5", "3" and "2026". Two separators in a row leave an empty part, which
        // the digit count below refuses.
        for (std::size_t i = 0; i <= typed.size(); ++i) {
            if (i < typed.size() && !dateFieldSeparator(typed[i])) continue;
            parts.push_back(typed.substr(from, i - from));
            from = i + 1;
        }
        if (parts.size() != 3) return std::nullopt;
    }
    const std::optional<int> day = dateFieldNumber(parts[0], 1, 2);
    const std::optional<int> month = dateFieldNumber(parts[1], 1, 2);
    const std::optional<int> year = dateFieldNumber(parts[2], 4, 4);
    // The order counts: the parts must exist before they are read, and the month must be bounded
    // before dateFieldDaysIn uses it as an index.
    if (!day || !month || !year || *month < 1 || *month > 12 || *day < 1 || *day > dateFieldDaysIn(*year, *month))
        return std::nullopt;
    const DateTime date = DateTime::local(*year, *month, *day);
    if (!inRange(date)) return std::nullopt;
    return date;
}

bool inRange(const DateTime& date) {
    // Only the day is compared, so 01/01/2100 18:30 is in range although it lies after lastDate().
    const DateTime day = DateTime::local(date.year(), date.month(), date.day());
    return day >= firstDate() && day <= lastDate();
}

std::string typedDateRefused(std::string_view typed) {
    return TS::lArgs(kTypedDateRefused, {DynValue(std::string(typed)), DynValue(displayText(firstDate(), kDatePattern)),
                                         DynValue(displayText(lastDate(), kDatePattern))});
}

Task<std::optional<DatePick>> onShowPicker(InputTypeT type, std::optional<DateTime> current,
                                           std::shared_ptr<DatePickers> pickers, std::function<bool()> alive) {
    const auto stillThere = [&alive] { return !alive || alive(); };
    std::optional<DateTime> result;
    switch (type) {
        case InputTypeT::date:
            if (!stillThere()) break;
            // The calendar answers a day: its start, 00:00.
            // A day outside the calendar's range is never taken: the value stays.
            if (const std::optional<DateTime> date = co_await pickers->pickDate(dateStart(current, DateTime::now()));
                date && inRange(*date))
                result = combine(*date, std::nullopt);
            break;
        case InputTypeT::time:
            // A cancelled clock still passes through convert: a current value of 03/05/2024 10:30
            // becomes 01/01/0001 10:30.
            if (stillThere()) result = convert(co_await dateFieldPickTime(current, pickers));
            break;
        case InputTypeT::both: {
            if (!stillThere()) break;
            const std::optional<DateTime> date = co_await pickers->pickDate(dateStart(current, DateTime::now()));
            // Leaves before the clock opens; result is still empty, so a cancelled calendar keeps
            // the current value.
            if (!date || !inRange(*date) || !stillThere()) break;
            result = combine(*date, co_await dateFieldPickTime(current, pickers));
            break;
        }
    }
    if (!stillThere()) co_return std::nullopt;
    // The outer optional is set even when the value inside is none, which tells a finished run on
    // an empty field from one whose field went away.
    co_return DatePick{result ? result : current};
}

}  // namespace neska::DateField
