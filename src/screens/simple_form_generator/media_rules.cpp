/*
 * Turns loosely typed control values into numbers, texts and paths that can be used directly.
 * Integers, decimals and texts are accepted, and unusable input falls back to 0 or to no file
 * instead of raising an error. The timer's period and pause test both go through the same
 * conversion, so they read a value alike.
 */
#include "screens/simple_form_generator/media_rules.h"

#include <algorithm>
#include <cmath>

#include "base/tools/numeric_tools.h"
#include "base/tools/string_tools.h"

namespace neska::MediaRules {

namespace {

double mediaRulesClampPercent(double p) {
    // std::clamp would let NaN through, and converting that to an integer in progressText() is
    // undefined. Infinities need no such case: they end at 0 or 100.
    if (std::isnan(p)) return 0;
    return std::clamp(p, 0.0, 100.0);
}

bool mediaRulesIsAsciiLetter(char ch) { return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z'); }

}  // namespace

double progressPercent(const GenValue& value) {
    if (value.is<std::int64_t>()) return mediaRulesClampPercent(static_cast<double>(value.get<std::int64_t>()));
    if (value.is<double>()) return mediaRulesClampPercent(value.get<double>());
    if (value.is<std::string>())
        return mediaRulesClampPercent(
            NumericTools::parseDouble(StringTools::trim(value.get<std::string>())).value_or(0.0));
    return 0;
}

std::string progressText(double percent) {
    const auto whole = static_cast<std::int64_t>(std::round(mediaRulesClampPercent(percent)));
    return std::to_string(whole) + "%";
}

// Tests the unrounded percentage: 98.6 is shown as "99%" but still returns false.
bool progressRoundsRight(double percent) { return percent >= 99; }

std::int64_t timerValueMs(const GenValue& value) {
    if (value.is<std::int64_t>()) return value.get<std::int64_t>();
    if (value.is<double>()) {
        const double d = value.get<double>();
        // Casting a double outside the 64-bit range is undefined, so huge and non-finite values
        // become 0, which timerPaused() reads as paused. The cast below cuts toward zero, so 0.9
        // pauses as well.
        if (!std::isfinite(d) || std::fabs(d) > 9.0e15) return 0;
        return static_cast<std::int64_t>(d);
    }
    if (value.is<std::string>()) return NumericTools::parseInt(StringTools::trim(value.get<std::string>())).value_or(0);
    return 0;
}

// 200 gives 500 and 2000 stays 2000; a negative value also runs at 500 and does not count as
// paused.
std::int64_t timerPeriodMs(const GenValue& value) { return std::max(timerValueMs(value), kMinTimerPeriodMs); }

bool timerPaused(const GenValue& value) { return timerValueMs(value) == 0; }

std::optional<std::string> pdfFileOf(const std::string& pdfFilePath) {
    // The suffix test is case-sensitive, so "a.PDF" gives no file.
    if (pdfFilePath.empty() || !pdfFilePath.ends_with(".pdf")) return std::nullopt;
    // "/C:/..." is how a Windows path comes through a URI-style text.
    if (pdfFilePath.size() >= 3 && pdfFilePath[0] == '/' && mediaRulesIsAsciiLetter(pdfFilePath[1]) &&
        pdfFilePath[2] == ':')
        return pdfFilePath.substr(1);
    return pdfFilePath;
}

// A width of 700 gives 990.01 - 50 = 940.01.
double pdfViewHeight(double width) { return width * 1.4143 - 50; }

}  // namespace neska::MediaRules
