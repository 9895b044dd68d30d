/*
 * Feeds rows to NeskaSheet::addData and checks what the sheet makes of them: column widths that
 * follow the cell texts, and rows that are appended, inserted in key order or merged with the row
 * of the same key. The number of key columns, the last constructor argument, decides between
 * appending and merging. The column type names are checked as a round trip.
 */
#include <gtest/gtest.h>

#include "sheet/neska_sheet.h"

using namespace neska;

namespace {

// Text keys are taken as they are and others through cellText, so the integer key 9 reads "9". A
// row without cells would break the access to r[0].
std::vector<std::string> keysOf(const NeskaSheet& s) {
    std::vector<std::string> keys;
    for (const SheetRow& r : s.rows) keys.push_back(r[0].isString() ? r[0].asString() : NeskaSheet::cellText(r[0]));
    return keys;
}

}  // namespace

TEST(NeskaSheetTest, ColumnsWidenToTheTextOfEachCell) {
    NeskaSheet s;
    s.addData({DynValue("é"), DynValue(1234.5), DynValue(true)});
    EXPECT_EQ(s.columnWidths, (std::vector<int>{1, 7, 4}));  // "1234.50", "true"; é is one character
    // A longer row adds columns: "ab" widens the first from 1 to 2, "false" the third from 4 to 5,
    // and two new widths follow.
    s.addData({DynValue("ab"), DynValue(1), DynValue(false), DynValue(DateTime::local(2024, 3, 5, 9, 7)), DynValue()});
    EXPECT_EQ(s.columnWidths, (std::vector<int>{2, 7, 5, 16, 4}));  // "05/03/2024 09:07", "null"
    s.addData({DynValue("x")});
    EXPECT_EQ(s.columnWidths.size(), 5u);  // never narrowed or shortened
    EXPECT_EQ(s.rows.size(), 3u);          // without key columns every row is appended
}

TEST(NeskaSheetTest, KeyedRowsAreMergedOrInsertedInKeyOrder) {
    NeskaSheet s({"code", "colour", "qty", "amount", "note"},
                 {SheetColumnType::String, SheetColumnType::String, SheetColumnType::Int, SheetColumnType::Double,
                  SheetColumnType::String},
                 2);
    s.addData({DynValue("B"), DynValue("red"), DynValue(1), DynValue(10.0), DynValue("first")});
    s.addData({DynValue("D"), DynValue("red"), DynValue(1), DynValue(1.0), DynValue("")});
    s.addData({DynValue("A"), DynValue("red"), DynValue(1), DynValue(1.0), DynValue("")});
    s.addData({DynValue("B"), DynValue("blue"), DynValue(1), DynValue(1.0), DynValue("")});
    // Both key cells match the first row, so its figures are added up: 1 + 2 = 3 and 10.0 + 0.5 =
    // 10.5. The "blue" row shares just the first key and stays apart.
    s.addData({DynValue("B"), DynValue("red"), DynValue(2), DynValue(0.5), DynValue("second")});
    EXPECT_EQ(keysOf(s), (std::vector<std::string>{"A", "B", "B", "D"}));
    EXPECT_EQ(s.rows[1][1].asString(), "blue");
    const SheetRow& merged = s.rows[2];
    EXPECT_EQ(merged[2].asInt(), 3);  // integers stay integers
    EXPECT_EQ(merged[3].asDouble(), 10.5);
    EXPECT_EQ(merged[4].asString(), "first");  // texts are not added

    // Numbers as keys compare by value, not by text.
    NeskaSheet n({"n", "qty"}, {SheetColumnType::Int, SheetColumnType::Double}, 1);
    // As texts the order would be "10", "100", "9". The second 9 finds its row again and brings
    // the quantity to 1.0 + 1.0 = 2.0.
    for (int k : {10, 9, 100, 9}) n.addData({DynValue(k), DynValue(1.0)});
    EXPECT_EQ(keysOf(n), (std::vector<std::string>{"9", "10", "100"}));
    EXPECT_EQ(n.rows[0][1].asDouble(), 2.0);
}

TEST(NeskaSheetTest, MergedTotalsFillEmptyCellsAndWidenTheirColumn) {
    NeskaSheet s({"k", "qty"}, {SheetColumnType::String, SheetColumnType::Double}, 1);
    s.addData({DynValue("A"), DynValue()});
    s.addData({DynValue("A"), DynValue(99.0)});
    // 99.0 has gone into the empty cell; adding 1.0 makes "100.00", one character wider than
    // "99.00", so the width has to follow the total and not the added cells.
    s.addData({DynValue("A"), DynValue(1.0)});
    ASSERT_EQ(s.rows.size(), 1u);
    EXPECT_EQ(s.rows[0][1].asDouble(), 100.0);
    EXPECT_EQ(s.columnWidths[1], 6);  // "100.00"

    // A shorter row still compares on its missing keys (as nothing) and is merged cell by cell.
    NeskaSheet two({"a", "b", "qty"}, {}, 2);
    two.addData({DynValue("A")});
    // The empty second key equals the missing one of the stored row, which then grows from one
    // cell to three.
    two.addData({DynValue("A"), DynValue(), DynValue(2)});
    ASSERT_EQ(two.rows.size(), 1u);
    ASSERT_EQ(two.rows[0].size(), 3u);
    EXPECT_EQ(two.rows[0][2].asInt(), 2);
}

TEST(NeskaSheetTest, TypeNamesReadBack) {
    NeskaSheet s({}, {SheetColumnType::String, SheetColumnType::Int, SheetColumnType::Double, SheetColumnType::Bool,
                      SheetColumnType::DateTime});
    EXPECT_EQ(s.typeNames(), (std::vector<std::string>{"String", "int", "double", "bool", "DateTime"}));
    for (const std::string& name : s.typeNames()) EXPECT_TRUE(sheetColumnTypeFromName(name)) << name;
    EXPECT_FALSE(sheetColumnTypeFromName("string"));
}
