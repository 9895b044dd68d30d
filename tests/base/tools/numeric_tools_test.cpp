/*
 * Pins down how doubles are rounded, written as text and read back, largely through tables of a
 * value and its expected text. Rounding goes by the exact binary value, with ties away from zero,
 * and a randomized test compares it with a slow reference that works on the decimal digits. The
 * generator has a fixed seed, so a failing value comes up again on the next run. Texts are
 * compared whole, so the sign of a zero and trailing zeros count.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <random>

#include "base/tools/numeric_tools.h"

namespace neska {
namespace {

using NT = NumericTools;

TEST(FormatFixed, RoundsHalfAwayFromZeroOnTheExactBinaryValue) {
    struct Case {
        double value;
        int decimals;
        const char* text;
    };
    // The minus sign outlives rounding to zero, so -0.004 gives "-0.00". A negative count of
    // decimals acts like zero: 2.675 at -1 gives "3".
    const Case cases[] = {
        {2.675, 2, "2.67"},    // binary value 2.67499999...
        {12.345, 2, "12.35"},  // binary value 12.3450000000000006...
        {1.005, 2, "1.00"},    // 1.00499999...
        {0.125, 2, "0.13"},    // exact tie
        {0.375, 2, "0.38"},
        {2.5, 0, "3"},
        {3.5, 0, "4"},         // not to even
        {-2.5, 0, "-3"},
        {-0.125, 2, "-0.13"},
        {-2.675, 2, "-2.67"},
        {1.5, 2, "1.50"},
        {0, 2, "0.00"},
        {-0.004, 2, "-0.00"},
        {-0.0, 2, "-0.00"},
        {0.005, 2, "0.01"},    // binary value 0.005000000000000000104...
        {0.015, 2, "0.01"},    // binary value 0.01499999999999999944...
        {9.995, 2, "9.99"},
        {9.9951, 2, "10.00"},  // carry through the point
        {99.5, 0, "100"},
        {0.9999999, 2, "1.00"},
        {123456789.125, 2, "123456789.13"},
        {1e21, 2, "1000000000000000000000.00"},
        {5e-324, 2, "0.00"},
        {1.0 / 3.0, 5, "0.33333"},
        {0.1, 20, "0.10000000000000000555"},
        {2.675, -1, "3"},
    };
    for (const auto& c : cases) EXPECT_EQ(NT::formatFixed(c.value, c.decimals), c.text) << c.value << " " << c.decimals;
}

TEST(FormatFixed, NotFinite) {
    EXPECT_EQ(NT::formatFixed(std::numeric_limits<double>::quiet_NaN(), 2), "NaN");
    EXPECT_EQ(NT::formatFixed(std::numeric_limits<double>::infinity(), 2), "Infinity");
    EXPECT_EQ(NT::formatFixed(-std::numeric_limits<double>::infinity(), 2), "-Infinity");
}

// The fast paths (one multiplication, a short expansion) must agree with rounding the full exact
// expansion, and toDouble with reading that text back.
TEST(FormatFixed, AgreesWithTheExactExpansionOnManyValues) {
    // Rounds on the written digits. The 1100 decimals hold any double in full, since the smallest
    // one ends at decimal 1074, so the first digit cut off decides alone: 0.125 at 2 keeps "0.12",
    // meets the 5 and becomes "0.13".
    auto reference = [](double v, int decimals) {
        // Room for the longest output: 309 digits before the point, the point itself and 1100
        // digits after it make 1410 characters.
        std::string buf(1500, '\0');
        auto r = std::to_chars(buf.data(), buf.data() + buf.size(), std::fabs(v), std::chars_format::fixed, 1100);
        buf.resize(static_cast<size_t>(r.ptr - buf.data()));
        const size_t point = buf.find('.');
        // At zero decimals the point is dropped as well, yet the digit that decides is still the
        // one right after it.
        std::string kept = buf.substr(0, decimals == 0 ? point : point + 1 + static_cast<size_t>(decimals));
        if (buf[point + 1 + static_cast<size_t>(decimals)] >= '5') {
            size_t i = kept.size();
            // Carries leftward over nines and across the point. For 9.9951 at 2 the kept "9.99"
            // turns into "0.00" and the loop runs off the front.
            while (i-- > 0) {
                if (kept[i] == '.') continue;
                if (kept[i] != '9') break;
                kept[i] = '0';
            }
            // The test that ends the loop still decrements, so when all digits were nines the
            // unsigned index has wrapped to its largest value. A leading 1 then makes "10.00" of
            // "0.00"; otherwise the index rests on the digit to raise.
            if (i == static_cast<size_t>(-1)) kept.insert(0, "1");
            else ++kept[i];
        }
        // The digits came from the absolute value, so the sign is put back here; signbit also sees
        // it on a negative zero, which a comparison with zero would miss.
        return (std::signbit(v) ? "-" : "") + kept;
    };
    std::mt19937_64 rng(42);
    // Whole cents up to 100,000.00 either way. A draw of 1234 gives 12.345 as a half of a cent and
    // 1.234 as thousandths.
    std::uniform_int_distribution<int64_t> cents(-10'000'000, 10'000'000);
    for (int i = 0; i < 20000; ++i) {
        // Values on and near the halves of cents and of thousandths, as sums of amounts are, and
        // values too large for whole cents in one double.
        const double half = (static_cast<double>(cents(rng)) + 0.5) / 100.0;
        const double third = static_cast<double>(cents(rng)) / 1000.0;
        // The very next double above the half on odd rounds and below it on even ones, the
        // smallest step that can change which way it rounds.
        const double near = std::nextafter(half, (i % 2) ? 1e300 : -1e300);
        const double huge = static_cast<double>(cents(rng)) * 1e9 / 7.0 + 0.5;
        for (double v : {half, third, near, half * 3.0, third / 7.0, huge, half * 1e-7})
            for (int d : {0, 2, 3, 7}) {
                const std::string ref = reference(v, d);
                ASSERT_EQ(NT::formatFixed(v, d), ref) << v << " " << d;
                double parsed = 0;
                std::from_chars(ref.data(), ref.data() + ref.size(), parsed);
                ASSERT_EQ(NT::toDouble(v, d), parsed) << v << " " << d;
            }
    }
}

TEST(NumericTools, ToDoubleAndRound2) {
    EXPECT_EQ(NT::round2(2.675), 2.67);
    EXPECT_EQ(NT::round2(12.345), 12.35);
    EXPECT_EQ(NT::round2(0.125), 0.13);
    EXPECT_EQ(NT::round2(-0.125), -0.13);
    EXPECT_EQ(NT::round2(1.0 / 3.0), 0.33);
    EXPECT_EQ(NT::toDouble(2.5, 0), 3.0);
    EXPECT_EQ(NT::toDouble(-2.5, 0), -3.0);
    EXPECT_EQ(NT::toDouble(1.23456, 3), 1.235);
    EXPECT_EQ(NT::toDouble(7, 2), 7.0);                    // an integer is not rounded
    // This is 2 to the power 60, past the range where a double holds every integer, but a power of
    // two is still held exactly.
    EXPECT_EQ(NT::toDouble(int64_t{1} << 60, 0), 1152921504606846976.0);
    // A negative zero equals a positive one under EXPECT_EQ, so the kept sign has to be read with
    // signbit.
    EXPECT_TRUE(std::signbit(NT::round2(-0.004)));
    EXPECT_TRUE(std::isnan(NT::round2(std::numeric_limits<double>::quiet_NaN())));
    // At this size neighbouring doubles lie far more than a cent apart, so there is nothing to
    // round and the value comes back unchanged.
    EXPECT_EQ(NT::round2(1e300), 1e300);
}

TEST(NumericTools, ToIntTruncatesTowardZero) {
    EXPECT_EQ(NT::toInt(2.9), 2);
    EXPECT_EQ(NT::toInt(-2.9), -2);
    EXPECT_EQ(NT::toInt(int64_t{-7}), -7);
    EXPECT_EQ(NT::toInt(42), 42);
    // Casting NaN or a number out of range to an integer is undefined in C++, so these results are
    // fixed: zero for NaN, and the nearer end of the 64-bit range for the others.
    EXPECT_EQ(NT::toInt(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(NT::toInt(1e300), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(NT::toInt(-1e300), std::numeric_limits<int64_t>::min());
}

TEST(NumericTools, RemoveZeroDecimals) {
    EXPECT_EQ(NT::removeZeroDecimals(1.5), "1.5");
    EXPECT_EQ(NT::removeZeroDecimals(2.0), "2");
    EXPECT_EQ(NT::removeZeroDecimals(0.0), "0");
    EXPECT_EQ(NT::removeZeroDecimals(10.0, 0), "10");  // no point: trailing zeros stay
    EXPECT_EQ(NT::removeZeroDecimals(100.0), "100");
    // Two decimals are the default, and zeros go as if after rounding: 1.2301 at 3 is "1.230" and
    // then "1.23".
    EXPECT_EQ(NT::removeZeroDecimals(2.675), "2.67");
    EXPECT_EQ(NT::removeZeroDecimals(1.2301, 3), "1.23");
    EXPECT_EQ(NT::removeZeroDecimals(-3.10), "-3.1");
}

// A quantity keeps every decimal it holds, and at least those of its unit; a binary double
// that lies next to a short decimal shows as that decimal.
TEST(NumericTools, FormatQtyKeepsHeldDecimals) {
    struct Case {
        double value;
        int unitDecimals;
        const char* text;
    };
    // Where the unit asks for fewer, six decimals are the limit: a third stops at 0.333333,
    // 0.0000015 rounds up to 0.000002 and 0.0000004 falls to 0. A unit with more decimals pads
    // beyond that, as 1.5 at 8 shows.
    const Case cases[] = {
        {1.5, 0, "1.5"},       {1.25, 1, "1.25"},     {2.0, 0, "2"},          {2.0, 1, "2.0"},
        {2.5, 0, "2.5"},       {1.125, 3, "1.125"},   {1.1, 3, "1.100"},      {0.1 + 0.2, 0, "0.3"},
        {2.675, 0, "2.675"},   {1.0 / 3.0, 0, "0.333333"}, {0.0000004, 0, "0"}, {0.0000015, 0, "0.000002"},
        {-1.5, 0, "-1.5"},     {-2.0, 2, "-2.00"},    {12.0, -1, "12"},       {1234567.125, 0, "1234567.125"},
        {1.5, 8, "1.50000000"}, {100.0, 0, "100"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NT::formatQty(c.value, c.unitDecimals), c.text) << c.value << " in " << c.unitDecimals;
    EXPECT_EQ(NT::formatQty(std::numeric_limits<double>::quiet_NaN(), 0), "NaN");
}

TEST(NumericTools, FormatToDouble) {
    struct Case {
        const char* typed;
        const char* text;
    };
    // The last mark, comma or point, becomes the decimal point and the earlier ones are dropped,
    // so "1,2,3" gives "12.3". Text without a mark passes through unchanged, even when it is no
    // number.
    const Case cases[] = {
        {"1.234,56", "1234.56"}, {"1,234.56", "1234.56"}, {"1,5", "1.5"},   {"1.234.567", "1234.567"},
        {"12", "12"},            {"", ""},                {"1,2,3", "12.3"}, {"1.234.567,8", "1234567.8"},
        {"-0,5", "-0.5"},        {"abc", "abc"},
    };
    for (const auto& c : cases) EXPECT_EQ(NT::formatToDouble(c.typed), c.text) << c.typed;
}

TEST(NumericTools, ParseReadsTheWholeTextWithAPoint) {
    struct Case {
        const char* text;
        // An empty optional means the text is refused. One leading plus is taken, but not a second
        // sign.
        std::optional<double> decimal;
        // An integer takes no point or exponent, so "1e3" has only a decimal reading. A double
        // cannot hold 2^63 - 1 and rounds it to 2^63, so the two longest texts share one decimal
        // value and only the integer tells them apart.
        std::optional<int64_t> integer;
    };
    const Case cases[] = {
        {"1.5", 1.5, std::nullopt},
        {"-0.125", -0.125, std::nullopt},
        {"+2.75", 2.75, std::nullopt},
        {"42", 42.0, 42},
        {"+42", 42.0, 42},
        {"-7", -7.0, -7},
        {"1e3", 1000.0, std::nullopt},
        {"9223372036854775807", 9223372036854775807.0, std::numeric_limits<int64_t>::max()},
        {"9223372036854775808", 9223372036854775808.0, std::nullopt},  // beyond 64 bits
        {"1,5", std::nullopt, std::nullopt},                             // the comma is no decimal mark
        {"", std::nullopt, std::nullopt},
        {"+", std::nullopt, std::nullopt},
        {"+-1", std::nullopt, std::nullopt},
        {" 1", std::nullopt, std::nullopt},
        {"1 ", std::nullopt, std::nullopt},
        {"1.5x", std::nullopt, std::nullopt},
        {"0x10", std::nullopt, std::nullopt},
        {"1e999", std::nullopt, std::nullopt},
        {"inf", std::nullopt, std::nullopt},
        {"nan", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NT::parseDouble(c.text), c.decimal) << c.text;
        EXPECT_EQ(NT::parseInt(c.text), c.integer) << c.text;
    }
}

TEST(NumericTools, FormatShortestReadsBackTheSameDouble) {
    EXPECT_EQ(NT::formatShortest(0.1), "0.1");
    EXPECT_EQ(NT::formatShortest(2.0), "2");
    EXPECT_EQ(NT::formatShortest(-1234.5678), "-1234.5678");
    EXPECT_EQ(NT::formatShortest(1e300), "1e+300");
    EXPECT_EQ(NT::formatShortest(std::nan("")), "NaN");
    EXPECT_EQ(NT::formatShortest(-std::numeric_limits<double>::infinity()), "-Infinity");
    // Few digits would not do for the way back: 0.1 + 0.2 is 0.30000000000000004, not 0.3. The
    // last two values are the smallest and the largest positive finite doubles.
    for (double d : {0.1 + 0.2, 1.0 / 3.0, 5e-324, std::numeric_limits<double>::max()})
        EXPECT_EQ(NT::parseDouble(NT::formatShortest(d)), d) << NT::formatShortest(d);
}

}  // namespace
}  // namespace neska
