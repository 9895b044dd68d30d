/*
 * Checks NeskaSheet::compareDynamic, which answers with a number whose sign is the order of two
 * cells, or with an error when their kinds do not compare. Two tables give pairs by hand; random
 * texts are then held against the order of their UTF-16 forms, and awkward numbers against the
 * laws of a total order. Keyed sheets place and merge rows by this order, so a change here moves
 * rows there too.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "base/tools/string_tools.h"
#include "model/sheet/neska_sheet.h"

namespace neska {
namespace sheet_compare_test {

// The label, not the field name, is the text that stands for the control in the error below.
struct NoControl : SheetControl {
    std::string label() const override { return "Go"; }
    std::string fieldName() const override { return "btnGo"; }
};

// Reduces a result to -1, 0 or 1, so that the random texts are checked for their order and not for
// the size of the number.
int sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

TEST(SheetCompareTest, PairsThatCompare) {
    const DateTime jan = DateTime::local(2025, 1, 1);
    const DateTime feb = DateTime::local(2025, 2, 1);
    const double nan = std::nan("");
    // 2^53 + 1 falls between two doubles and its cast gives 2^53, so a comparison through doubles
    // would call the two equal although the integer is one greater.
    const int64_t big = (int64_t{1} << 53) + 1;  // not a double
    struct Case {
        SheetCell a;
        SheetCell b;
        int expected;
    };
    // Rules the pairs fix: -0.0 comes before 0.0, and the integer 0 counts as 0.0; NaN comes after
    // the other numbers and equals itself; null compares with null and comes before a date-time.
    // The largest 64-bit integer is one below 9223372036854775808.0, though as a double it would
    // round up to it.
    const std::vector<Case> cases = {
        {"a", "b", -1},
        {"b", "a", 1},
        {"a", "a", 0},
        {"B", "b", -1},  // upper case first
        {"", "a", -1},
        {"ab", "a", 1},
        {"é", "z", 1},
        {"\xef\xbf\xbd", "\xf0\x9f\x98\x80", 1},  // U+FFFD after U+1F600 in UTF-16 (a surrogate first)
        {"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x81", -1},
        {1, 2, -1},
        {2, 1.5, 1},
        {1, 1.0, 0},
        {-0.0, 0.0, -1},
        {0.0, -0.0, 1},
        {0, -0.0, 1},
        {-0.0, -0.0, 0},
        {nan, 1e308, 1},
        {1, nan, -1},
        {nan, nan, 0},
        {-std::numeric_limits<double>::infinity(), std::numeric_limits<int64_t>::min(), -1},
        {big, static_cast<double>(big), 1},  // exactly, not through a double
        {std::numeric_limits<int64_t>::max(), 9223372036854775808.0, -1},
        {1, 1.0000000000000002, -1},
        {true, false, 1},
        {false, true, -1},
        {true, true, 0},
        {jan, feb, -1},
        {feb, jan, 1},
        {jan, DateTime::local(2025, 1, 1), 0},
        {jan.toUtc(), jan, 0},  // the same instant
        {SheetCell(), jan, -1},
        {jan, SheetCell(), 1},
        {SheetCell(), SheetCell(), 0},
    };
    // An index instead of a range loop, so that a failure names its case.
    for (size_t i = 0; i < cases.size(); ++i) {
        Result<int> c = NeskaSheet::compareDynamic(cases[i].a, cases[i].b);
        ASSERT_TRUE(c.ok()) << "case " << i << ": " << c.error();
        EXPECT_EQ(c.value(), cases[i].expected) << "case " << i;
    }
}

TEST(SheetCompareTest, PairsThatDoNotCompareSayWhatTheyAre) {
    const SheetCell control(SheetCell::Control(std::make_shared<const NoControl>()));
    struct Case {
        SheetCell a;
        SheetCell b;
        std::string error;
    };
    // The left cell is named first, each as its plain text and its type name. A control does not
    // compare even with itself, and null, which compares with date-times, is refused against
    // texts, numbers and bools.
    const std::vector<Case> cases = {
        {"abc", 5, "can't compare abc String with 5 int"},
        {2.5, "x", "can't compare 2.5 double with x String"},
        {3.0, true, "can't compare 3.0 double with true bool"},
        {SheetCell(), "x", "can't compare null Null with x String"},
        {"x", SheetCell(), "can't compare x String with null Null"},
        {SheetCell(), 0, "can't compare null Null with 0 int"},
        {DateTime::local(2025, 1, 1, 10, 5, 7, 3), "x",
         "can't compare 2025-01-01 10:05:07.003 DateTime with x String"},
        {control, control, "can't compare Go GenControl with Go GenControl"},
        {false, SheetCell(), "can't compare false bool with null Null"},
    };
    for (const Case& c : cases) {
        Result<int> r = NeskaSheet::compareDynamic(c.a, c.b);
        ASSERT_FALSE(r.ok()) << c.error;
        EXPECT_EQ(r.error(), c.error);
    }
}

// Texts compare as their UTF-16 code units, also where UTF-8's order differs (a character after
// U+FFFF against one from U+E000) and on malformed bytes.
TEST(SheetCompareTest, TextsInUtf16OrderWhateverTheirBytes) {
    // U+E000 and U+FFFD sort before the two four-byte characters in UTF-8 but after them in
    // UTF-16, where those start with a surrogate. "\xe2\x82" and "\xac" are malformed alone but
    // form one valid character when drawn in a row.
    const std::vector<std::string> pieces = {"a", "B", "é", "\xee\x80\x80", "\xef\xbf\xbd", "\xf0\x9f\x98\x80",
                                             "\xf0\x90\x80\x80", "\xe2\x82", "\xac", "\xff", "", "z"};
    // The fixed seed draws the same texts on each run, so a failure can be repeated.
    std::mt19937 random(7);
    auto text = [&] {
        std::string t;
        const int n = static_cast<int>(random() % 4);
        for (int i = 0; i < n; ++i) t += pieces[random() % pieces.size()];
        return t;
    };
    for (int i = 0; i < 5000; ++i) {
        const std::string a = text();
        const std::string b = text();
        const std::u16string ua = StringTools::toUtf16(a);
        const std::u16string ub = StringTools::toUtf16(b);
        const int expected = ua < ub ? -1 : (ub < ua ? 1 : 0);
        Result<int> c = NeskaSheet::compareDynamic(a, b);
        ASSERT_TRUE(c.ok());
        // Shown in hex because the texts may hold malformed bytes.
        ASSERT_EQ(sign(c.value()), expected) << StringTools::asciiToHex(a) << " / " << StringTools::asciiToHex(b);
    }
}

// The numbers' order is a total order (what keeps a keyed sheet's binary search right): checked
// on every triple of a set of awkward values.
TEST(SheetCompareTest, NumbersAreTotallyOrdered) {
    const double nan = std::nan("");
    const int64_t big = (int64_t{1} << 53) + 1;
    const std::vector<SheetCell> values = {0,    -0.0, 0.0,  1,   1.0,  big, static_cast<double>(big), big - 1,
                                           nan,  -nan, 1e300, -1e300, std::numeric_limits<int64_t>::max(),
                                           std::numeric_limits<int64_t>::min(), 9223372036854775808.0, 0.5, -1};
    // value() is read without asking ok(): the values are all numbers, so each pair compares.
    auto cmp = [](const SheetCell& a, const SheetCell& b) { return NeskaSheet::compareDynamic(a, b).value(); };
    for (const SheetCell& a : values)
        for (const SheetCell& b : values) {
            // Swapping the cells must flip the result exactly. For a value against itself only 0
            // passes.
            ASSERT_EQ(cmp(a, b), -cmp(b, a));
            for (const SheetCell& c : values) {
                if (cmp(a, b) <= 0 && cmp(b, c) <= 0) ASSERT_LE(cmp(a, c), 0);
                // Ties must carry over. If integers met decimals through doubles, big and big - 1
                // would both equal 2^53 as a double, yet differ from each other.
                if (cmp(a, b) == 0 && cmp(b, c) == 0) ASSERT_EQ(cmp(a, c), 0);
            }
        }
}

}  // namespace sheet_compare_test
}  // namespace neska
