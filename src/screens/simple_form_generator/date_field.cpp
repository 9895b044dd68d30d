#include "screens/simple_form_generator/date_field.h"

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
    if (start > lastDate()) return lastDate();
    return start;
}

TimeOfDay timeStart(const std::optional<TimeOfDay>& start) { return start.value_or(kInitialTime); }

namespace {

// The clock's answer; a cancelled clock gives the current value's hour and minute.
Task<std::optional<TimeOfDay>> dateFieldPickTime(std::optional<DateTime> current, std::shared_ptr<DatePickers> pickers) {
    const std::optional<TimeOfDay> picked = co_await pickers->pickTime(timeOf(current));
    co_return picked ? picked : timeOf(current);
}

}  // namespace

Task<std::optional<DatePick>> onShowPicker(InputTypeT type, std::optional<DateTime> current,
                                           std::shared_ptr<DatePickers> pickers, std::function<bool()> alive) {
    const auto stillThere = [&alive] { return !alive || alive(); };
    std::optional<DateTime> result;
    switch (type) {
        case InputTypeT::date:
            if (!stillThere()) break;
            // The calendar answers a day: its start, 00:00.
            if (const std::optional<DateTime> date = co_await pickers->pickDate(dateStart(current, DateTime::now())))
                result = combine(*date, std::nullopt);
            break;
        case InputTypeT::time:
            if (stillThere()) result = convert(co_await dateFieldPickTime(current, pickers));
            break;
        case InputTypeT::both: {
            if (!stillThere()) break;
            const std::optional<DateTime> date = co_await pickers->pickDate(dateStart(current, DateTime::now()));
            if (!date || !stillThere()) break;
            result = combine(*date, co_await dateFieldPickTime(current, pickers));
            break;
        }
    }
    if (!stillThere()) co_return std::nullopt;
    co_return DatePick{result ? result : current};
}

}  // namespace neska::DateField
