/*
 * Checks the texts a sheet produces: toString for the whole table, cellText for the short form of
 * a cell and plainText for the fuller one. The character widths come from the short form, and
 * toString pads its columns to them, so a change in cellText also moves the layout of the dump.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "model/sheet/neska_sheet.h"
#include "support/must.h"

namespace neska {
namespace sheet_dump_test {

using test::must;

struct Button : SheetControl {
    std::string label() const override { return "Open"; }
    std::string fieldName() const override { return "btnOpen"; }
};

TEST(SheetDumpTest, TitlesDashesAndRowsPaddedToTheirColumns) {
    NeskaSheet s = must(NeskaSheet::create(
        {.titles = {"code", "qty", "amount", "when", "btn"},
         .types = {SheetColumnType::String, SheetColumnType::Int, SheetColumnType::Double, SheetColumnType::DateTime,
                   SheetColumnType::Control}}));
    const SheetCell button(SheetCell::Control(std::make_shared<const Button>()));
    ASSERT_EQ(s.addData({"é", 3, 3.0, DateTime::local(2024, 3, 5, 9, 7), button}), "");
    ASSERT_EQ(s.addData({"abcdef", 12345, -0.004, SheetCell(), true}), "");
    // The widest text wins, title included: "abcdef" 6, "12345" 5, the title "amount" 6 over
    // "3.00" and "-0.00", the date-time 16, and "Open" or "true" 4.
    EXPECT_EQ(s.columnsWidths(), (std::vector<int>{6, 5, 6, 16, 4}));
    // Numbers are padded on the left, the rest on the right. A control is sized by its label but
    // written as field name, dash and label, so it runs past its 4 characters.
    EXPECT_EQ(s.toString(),
              "code   qty   amount when             btn  \n"
              "------ ----- ------ ---------------- ---- \n"
              "é          3   3.00 05/03/2024 09:07 btnOpen-Open\n"
              "abcdef 12345  -0.00 null             true \n");

    // No titles, no rows: two empty lines.
    EXPECT_EQ(NeskaSheet().toString(), "\n\n");
}

// The text of a cell sizes its column: the decimal 3 counts as "3.00", the integer 3 as "3".
TEST(SheetDumpTest, CharacterWidthsOfEveryKind) {
    const SheetCell button(SheetCell::Control(std::make_shared<const Button>()));
    struct Case {
        SheetCell cell;
        std::string text;
        std::string plain;
    };
    // The short form rounds to two decimals (0.125 gives 0.13) and turns to an exponent from 1e21;
    // the plain form keeps the digits, and ".0" on whole decimals. Microseconds are cut, not
    // rounded: 999 ms and 999 µs stay .999.
    const std::vector<Case> cases = {
        {3, "3", "3"},
        {-42, "-42", "-42"},
        {3.0, "3.00", "3.0"},
        {0.125, "0.13", "0.125"},
        {1234.5, "1234.50", "1234.5"},
        {std::nan(""), "NaN", "NaN"},
        {INFINITY, "Infinity", "Infinity"},
        {9.99e20, "999000000000000000000.00", "999000000000000000000.0"},
        {1e21, "1e+21", "1e+21"},
        {-2.5e22, "-2.5e+22", "-2.5e+22"},
        {1.5e-7, "0.00", "1.5e-7"},
        {0.000001, "0.00", "0.000001"},
        {-0.0, "-0.00", "-0.0"},
        {true, "true", "true"},
        {SheetCell(), "null", "null"},
        {DateTime::local(2024, 12, 31, 23, 59, 58, 7), "31/12/2024 23:59", "2024-12-31 23:59:58.007"},
        {DateTime::local(1969, 12, 31, 23, 59, 59, 999, 999), "31/12/1969 23:59", "1969-12-31 23:59:59.999"},
        {DateTime::utc(1, 1, 1), "01/01/0001 00:00", "0001-01-01 00:00:00.000"},
        {button, "Open", "Open"},
        {"naïve", "naïve", "naïve"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NeskaSheet::cellText(c.cell), c.text) << c.text;
        EXPECT_EQ(NeskaSheet::plainText(c.cell), c.plain) << c.plain;
    }

    // An empty first row gives no widths even if a later row has cells, whereas a later row longer
    // than a filled first one adds its column: "longer" gives the 6.
    EXPECT_EQ(NeskaSheet::_getColumnsWidths({}), std::vector<int>{});
    EXPECT_EQ(NeskaSheet::_getColumnsWidths({{}, {"abc"}}), std::vector<int>{});
    EXPECT_EQ(NeskaSheet::_getColumnsWidths({{"ab", 3.0}, {"a", 12, "longer"}}), (std::vector<int>{2, 4, 6}));
}

}  // namespace sheet_dump_test
}  // namespace neska
