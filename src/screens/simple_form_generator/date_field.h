#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/tools/date_time.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/task.h"

namespace neska {

// An hour (0 to 23) and a minute, as a time picker answers them.
struct TimeOfDay {
    int hour = 0;
    int minute = 0;

    bool operator==(const TimeOfDay&) const = default;
};

// What the date field asks of its pickers. Each answers the user's choice, or none when the user
// cancelled (or the picker could not be shown).
class DatePickers {
public:
    virtual ~DatePickers() = default;
    // A calendar starting at start.
    virtual Task<std::optional<DateTime>> pickDate(DateTime start) = 0;
    // A clock starting at start, or at DateField::kInitialTime when none.
    virtual Task<std::optional<TimeOfDay>> pickTime(std::optional<TimeOfDay> start) = 0;
};

// The rules of the date and time field, without any drawing. Values are local date-times with
// seconds 0; a time without a date lies on 0001-01-01.
namespace DateField {

inline constexpr const char* kDatePattern = "dd/MM/yyyy";
inline constexpr const char* kDateTimePattern = "dd/MM/yyyy HH:mm";
inline constexpr const char* kTimePattern = "HH:mm";
// Where the clock of an empty field starts.
inline constexpr TimeOfDay kInitialTime{8, 0};

// The range the calendar offers: 1900-01-01 to 2100-01-01.
DateTime firstDate();
DateTime lastDate();

// Whether the day of date lies in the calendar's range.
bool inRange(const DateTime& date);

// A date typed in the calendar, day first: "d/M/yyyy" (with "/", "." or "-" between the parts)
// or the eight digits "ddMMyyyy". None for anything that is not a day of the calendar's range
// (31/02/2026, 00/01/2026, 01/01/1899, a two-digit year): such a text is refused where it was
// typed and the day shown before stays.
std::optional<DateTime> parseTypedDate(std::string_view typed);
// What the calendar says of a refused typed text.
inline constexpr const char* kTypedDateRefused = "3431^{0} is not a date between {1} and {2}.";
std::string typedDateRefused(std::string_view typed);

// The day of date at the hour and minute of time (00:00 when none).
DateTime combine(const DateTime& date, std::optional<TimeOfDay> time);
// 0001-01-01 at the time; none for none.
std::optional<DateTime> convert(std::optional<TimeOfDay> time);
// The hour and minute of a value.
std::optional<TimeOfDay> timeOf(const std::optional<DateTime>& value);

// The value in the pattern; "" for none.
std::string displayText(const std::optional<DateTime>& value, const std::string& pattern);

// A control whose format is exactly "dd/MM/yyyy" picks a date; any other picks a date and a time.
InputTypeT inputTypeOf(const GenControl& control);
// The display pattern of a mode.
std::string patternOf(InputTypeT type);
// A control's value as the field holds it: its date-time, none for anything else.
std::optional<DateTime> valueOf(const GenValue& value);

// Where the calendar starts: the value, else now; kept inside the calendar's range.
DateTime dateStart(const std::optional<DateTime>& current, const DateTime& now);
// Where the clock starts: the given time, else kInitialTime.
TimeOfDay timeStart(const std::optional<TimeOfDay>& start);

// What a finished picking run sets: the field's value from now on (possibly the same as before;
// the field reports it as a change all the same).
struct DatePick {
    std::optional<DateTime> value;

    bool operator==(const DatePick&) const = default;
};

// One picking run for the mode, from the field's current value: the pickers it needs in turn,
// each opened only while alive() holds. None when the field went meanwhile: nothing is to change
// then. A cancelled calendar keeps the value; a cancelled clock gives the current value's hour
// and minute (none when empty), which in time mode lie on 0001-01-01 and in both modes are
// combined with the chosen day (00:00 for an empty field).
Task<std::optional<DatePick>> onShowPicker(InputTypeT type, std::optional<DateTime> current,
                                           std::shared_ptr<DatePickers> pickers, std::function<bool()> alive);

}  // namespace DateField

}  // namespace neska
