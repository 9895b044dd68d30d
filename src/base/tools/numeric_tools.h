#pragma once

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace neska {

// Rounding and parsing of decimals.
// Every rounding here is half away from zero on the EXACT binary value of the double:
// 2.675 (just below the half in binary) gives 2.67, 0.125 (an exact tie) gives 0.13.
class NumericTools {
public:
    // The value with exactly `decimals` digits after a point (no point for 0 decimals), rounded as
    // above. The sign of a negative value (and of -0.0) is kept: -0.004 gives "-0.00".
    // Not finite: "NaN", "Infinity", "-Infinity". A negative `decimals` counts as 0.
    // Every two-decimal text of the system (amounts in rows, cells, PDFs) goes through this.
    static std::string formatFixed(double value, int decimals);

    // A decimal rounded to `decimals` digits (formatFixed read back); an integer becomes the
    // same value as a decimal, unrounded. Not finite values come back unchanged.
    static double toDouble(double value, int decimals);
    template <std::integral I>
    static double toDouble(I value, int /*decimals*/ = 0) {
        return static_cast<double>(value);
    }
    static double round2(double value) { return toDouble(value, 2); }

    // An integer stays; a decimal is truncated toward zero (NaN gives 0, beyond the 64-bit
    // range it saturates).
    static int64_t toInt(double value);
    template <std::integral I>
    static int64_t toInt(I value) {
        return static_cast<int64_t>(value);
    }

    // formatFixed, then trailing zeros removed, and the point when nothing is left after it:
    // 1.50 gives "1.5", 2.00 gives "2". A text without a point comes back unchanged.
    static std::string removeZeroDecimals(double value, int decimals = 2);

    // A quantity as shown and printed: never fewer decimals than it holds. At least
    // `minDecimals` digits (those of its unit), more where the value holds them, up to
    // kQtyHeldDecimals after rounding as above: 1.5 with 0 gives "1.5", 1.25 with 1 gives "1.25",
    // 2 with 1 gives "2.0". Beyond kQtyHeldDecimals a value is rounded there.
    static constexpr int kQtyHeldDecimals = 6;
    static std::string formatQty(double value, int minDecimals);

    // Stored and exchanged numbers, read and written with "." as decimal mark whatever the
    // process locale says (the user's may use a comma). A text is read whole: an optional "+"
    // or "-", then digits (and for a decimal a fraction and an exponent); no blanks, nothing
    // after. None for anything else, for a value out of range and, for a decimal, not finite.
    static std::optional<double> parseDouble(std::string_view text);
    static std::optional<int64_t> parseInt(std::string_view text);
    // The shortest text that reads back as the same double ("0.1", "2", "1e+300"); "NaN",
    // "Infinity", "-Infinity" when not finite.
    static std::string formatShortest(double value);

    // What a user typed made parsable with a point as decimal mark ("1.234,56" -> "1234.56").
    // The result is not checked to be a number.
    static std::string formatToDouble(std::string_view text);
};

}  // namespace neska
