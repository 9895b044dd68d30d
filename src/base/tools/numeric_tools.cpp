#include "base/tools/numeric_tools.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace neska {

namespace {

// Digits kept past the cut in the fast path. A correctly rounded expansion with this many extra
// digits decides the half-up rounding unless those digits read 500...0 (the value lies within
// half a unit of the last digit from the half) or 499...9 (kept as a margin).
constexpr int kGuardDigits = 20;

// Number of decimal digits after the point of the exact value of a finite double:
// m * 2^-n (m odd) has exactly n fraction digits. At most 1074.
int exactFractionDigits(double a) {
    const auto bits = std::bit_cast<uint64_t>(a);
    const int biased = static_cast<int>((bits >> 52) & 0x7FF);
    uint64_t mantissa = bits & ((uint64_t{1} << 52) - 1);
    int exp2 = -1074;
    if (biased != 0) {
        mantissa |= uint64_t{1} << 52;
        exp2 = biased - 1075;
    }
    if (mantissa == 0) return 0;
    exp2 += std::countr_zero(mantissa);
    return exp2 >= 0 ? 0 : -exp2;
}

// Fixed text of a non-negative finite double with `precision` fraction digits, correctly
// rounded by the library (exact when precision >= exactFractionDigits).
std::string fixedText(double a, int precision) {
    // A double's integer part has at most 309 digits.
    std::string buf(static_cast<size_t>(precision) + 320, '\0');
    auto res = std::to_chars(buf.data(), buf.data() + buf.size(), a, std::chars_format::fixed, precision);
    buf.resize(res.ec == std::errc() ? static_cast<size_t>(res.ptr - buf.data()) : 0);
    return buf;
}

// The digits right after the first `decimals` fraction digits of `s` (which has more).
std::string_view tailAfter(std::string_view s, int decimals) {
    return s.substr(s.find('.') + 1 + static_cast<size_t>(decimals));
}

bool isAmbiguous(std::string_view tail) {
    if (tail.empty()) return false;
    auto allAre = [](std::string_view t, char c) { return t.find_first_not_of(c) == std::string_view::npos; };
    return (tail[0] == '5' && allAre(tail.substr(1), '0')) || (tail[0] == '4' && allAre(tail.substr(1), '9'));
}

// Cuts the fixed text `s` (more than `decimals` fraction digits) to `decimals` digits, rounding
// half up on the digits of `s`.
std::string cutHalfUp(std::string_view s, int decimals) {
    const size_t point = s.find('.');
    const bool up = s[point + 1 + static_cast<size_t>(decimals)] >= '5';
    std::string kept(s.substr(0, decimals == 0 ? point : point + 1 + static_cast<size_t>(decimals)));
    if (!up) return kept;
    for (size_t i = kept.size(); i-- > 0;) {
        if (kept[i] == '.') continue;
        if (kept[i] != '9') {
            ++kept[i];
            return kept;
        }
        kept[i] = '0';
    }
    kept.insert(kept.begin(), '1');
    return kept;
}

// Powers of ten that are exact doubles.
constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The common case in one multiplication: y = a * 10^decimals carries a rounding error of at most
// half an ulp of y, so when the fraction of y is clearly away from one half, the rounded count
// of units of the last decimal is decided by y. Gives false (the caller takes the digit paths)
// when y is near the half, too large to hold whole units exactly, or decimals is beyond 22.
bool scaledUnits(double a, int decimals, uint64_t& units) {
    if (decimals > 22) return false;
    const double y = a * kPow10[decimals];
    if (!(y < 0x1p52)) return false;
    const double whole = std::floor(y);
    const double frac = y - whole;  // exact below 2^52
    if (std::fabs(frac - 0.5) <= y * 0x1p-50) return false;
    units = static_cast<uint64_t>(whole) + (frac > 0.5 ? 1 : 0);
    return true;
}

}  // namespace

std::string NumericTools::formatFixed(double value, int decimals) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
    decimals = std::max(decimals, 0);
    const std::string sign = std::signbit(value) ? "-" : "";
    const double a = std::fabs(value);
    const int exact = exactFractionDigits(a);
    if (exact <= decimals) return sign + fixedText(a, decimals);  // nothing to round
    if (uint64_t units = 0; scaledUnits(a, decimals, units)) {
        std::string digits = std::to_string(units);
        if (digits.size() <= static_cast<size_t>(decimals)) digits.insert(0, decimals + 1 - digits.size(), '0');
        if (decimals > 0) digits.insert(digits.size() - static_cast<size_t>(decimals), 1, '.');
        return sign + digits;
    }
    const int precision = decimals + kGuardDigits;
    if (precision < exact) {
        std::string near = fixedText(a, precision);
        if (!isAmbiguous(tailAfter(near, decimals))) return sign + cutHalfUp(near, decimals);
    }
    return sign + cutHalfUp(fixedText(a, exact), decimals);
}

double NumericTools::toDouble(double value, int decimals) {
    if (!std::isfinite(value)) return value;
    decimals = std::max(decimals, 0);
    if (exactFractionDigits(std::fabs(value)) <= decimals) return value;
    // units / 10^decimals, correctly rounded, is the double nearest to the decimal text, which is
    // what reading formatFixed back gives.
    if (uint64_t units = 0; scaledUnits(std::fabs(value), decimals, units))
        return std::copysign(static_cast<double>(units) / kPow10[decimals], value);
    const std::string text = formatFixed(value, decimals);
    double out = 0;
    std::from_chars(text.data(), text.data() + text.size(), out);
    return out;
}

int64_t NumericTools::toInt(double value) {
    if (std::isnan(value)) return 0;
    constexpr double kLimit = 9223372036854775808.0;  // 2^63
    if (value >= kLimit) return std::numeric_limits<int64_t>::max();
    if (value < -kLimit) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(value);
}

std::string NumericTools::removeZeroDecimals(double value, int decimals) {
    std::string s = formatFixed(value, decimals);
    if (s.find('.') == std::string::npos) return s;
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s;
}

std::string NumericTools::formatQty(double value, int minDecimals) {
    minDecimals = std::max(minDecimals, 0);
    std::string s = formatFixed(value, std::max(minDecimals, kQtyHeldDecimals));
    const size_t point = s.find('.');
    if (point == std::string::npos) return s;  // not finite
    const size_t keep = point + static_cast<size_t>(minDecimals);  // last character that stays
    while (s.size() - 1 > keep && s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s;
}

namespace {

// The text without a leading "+" (from_chars takes none); a sign after it makes it no number.
std::optional<std::string_view> withoutPlus(std::string_view text) {
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && (text.front() == '+' || text.front() == '-')) return std::nullopt;
    }
    if (text.empty()) return std::nullopt;
    return text;
}

}  // namespace

std::optional<double> NumericTools::parseDouble(std::string_view text) {
    const auto t = withoutPlus(text);
    if (!t) return std::nullopt;
    double value = 0.0;
    auto [end, ec] = std::from_chars(t->data(), t->data() + t->size(), value);
    if (ec != std::errc() || end != t->data() + t->size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<int64_t> NumericTools::parseInt(std::string_view text) {
    const auto t = withoutPlus(text);
    if (!t) return std::nullopt;
    int64_t value = 0;
    auto [end, ec] = std::from_chars(t->data(), t->data() + t->size(), value);
    if (ec != std::errc() || end != t->data() + t->size()) return std::nullopt;
    return value;
}

std::string NumericTools::formatShortest(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, res.ptr);
}

std::string NumericTools::formatToDouble(std::string_view text) {
    std::string s(text);
    auto removeAll = [](std::string& t, char c) { t.erase(std::remove(t.begin(), t.end(), c), t.end()); };
    const size_t dot = s.find('.');
    const size_t comma = s.find(',');
    if (dot != std::string::npos && comma != std::string::npos) {
        if (comma < dot) {
            removeAll(s, ',');
        } else {
            removeAll(s, '.');
            std::replace(s.begin(), s.end(), ',', '.');
        }
    } else {
        std::replace(s.begin(), s.end(), ',', '.');
    }
    const size_t last = s.rfind('.');
    if (last == std::string::npos) return s;
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i)
        if (s[i] != '.' || i == last) out += s[i];
    return out;
}

}  // namespace neska
