#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "screens/simple_form_generator/gen_value.h"

namespace neska {

// The fixed rules of the timer, progress-bar and PDF controls, apart from their widgets.
namespace MediaRules {

// ---- Progress bar

// The fill under the progress text.
inline constexpr std::uint32_t kProgressFillColor = 0xFFE8F0FE;
inline constexpr std::uint32_t kProgressBorderColor = 0xFFDCDCDC;
inline constexpr std::uint32_t kProgressLabelColor = 0xFF898989;
inline constexpr int kProgressBarHeight = 42;

// The percentage of a progress value, 0 to 100: a number as it is, a text read as a decimal
// number (with "." whatever the locale; 0 when it is not one), anything else 0.
double progressPercent(const GenValue& value);
// The percentage rounded to a whole number (half away from zero), then "%": 42.6 gives "43%".
std::string progressText(double percent);
// The fill is rounded on its right too once it reaches the bar's rounded end.
bool progressRoundsRight(double percent);

// ---- Timer

inline constexpr std::int64_t kMinTimerPeriodMs = 500;

// The milliseconds of a timer value: an integer, a decimal cut to a whole number, a text read as
// an integer; 0 (paused) for anything else.
std::int64_t timerValueMs(const GenValue& value);
// The period the timer is started with: the value, but at least 500 (a paused timer still ticks
// at 500 so that it can resume).
std::int64_t timerPeriodMs(const GenValue& value);
// A value of 0 pauses the calls; it is read anew at every tick.
bool timerPaused(const GenValue& value);

// ---- PDF view

// The file a pdfFilePath names, none (the empty box) when it does not end with ".pdf". The
// leading "/" of a Windows path ("/C:/docs/a.pdf") is dropped; any other path stays as it is.
std::optional<std::string> pdfFileOf(const std::string& pdfFilePath);
// The height of the view for its width (an A4 page less the view's margin).
double pdfViewHeight(double width);

}  // namespace MediaRules

}  // namespace neska
