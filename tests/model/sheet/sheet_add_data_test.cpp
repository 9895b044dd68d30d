#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

#include "model/sheet/neska_sheet.h"
#include "support/must.h"

namespace neska {
namespace sheet_add_data_test {

using test::must;

NeskaSheet keyedSheet(int keys, std::vector<std::string> titles = {"k", "v"}) {
    std::vector<SheetColumnType> types(titles.size(), SheetColumnType::String);
    return must(NeskaSheet::create({.titles = std::move(titles), .types = std::move(types), .keyColumnCount = keys}));
}

std::vector<SheetRow> rowsOf(const NeskaSheet& s) { return s.data().toVector(); }

TEST(SheetAddDataTest, WithoutKeysRowsAreAppendedAndWidenTheirColumns) {
    NeskaSheet s;
    EXPECT_EQ(s.addData({"é", 1234.5, true}), "");
    EXPECT_EQ(s.columnsWidths(), (std::vector<int>{1, 7, 4}));  // "1234.50", "true"; é is one character
    EXPECT_EQ(s.addData({"ab", 1, false, DateTime::local(2024, 3, 5, 9, 7), SheetCell()}), "");
    EXPECT_EQ(s.columnsWidths(), (std::vector<int>{2, 7, 5, 16, 4}));  // "05/03/2024 09:07", "null"
    EXPECT_EQ(s.addData({"x"}), "");
    EXPECT_EQ(s.columnsWidths().size(), 5u);  // never narrowed or shortened
    EXPECT_EQ(s.addData({"b", 1}), "");       // equal rows are not merged without keys
    ASSERT_EQ(s.rowCount(), 4u);
    EXPECT_EQ(s.data()[0][0], SheetCell("é"));
    EXPECT_EQ(s.data()[3], (SheetRow{"b", 1}));
}

TEST(SheetAddDataTest, KeyedRowsMergeTheirNumbersAndKeepKeyOrder) {
    // Keys B, A, B: two rows, A first; 2 + 3.5 is a decimal.
    NeskaSheet s = keyedSheet(1);
    for (const SheetRow& row : std::vector<SheetRow>{{"B", 2}, {"A", 5}, {"B", 3.5}}) ASSERT_EQ(s.addData(row), "");
    EXPECT_EQ(rowsOf(s), (std::vector<SheetRow>{{"A", 5}, {"B", 5.5}}));

    // Upper case before lower case.
    NeskaSheet cases = keyedSheet(1);
    ASSERT_EQ(cases.addData({"b", 1}), "");
    ASSERT_EQ(cases.addData({"B", 1}), "");
    EXPECT_EQ(rowsOf(cases), (std::vector<SheetRow>{{"B", 1}, {"b", 1}}));

    // Nothing before a date-time.
    NeskaSheet dates = keyedSheet(1);
    ASSERT_EQ(dates.addData({DateTime::local(2025, 1, 1), 1}), "");
    ASSERT_EQ(dates.addData({SheetCell(), 1}), "");
    EXPECT_EQ(rowsOf(dates), (std::vector<SheetRow>{{SheetCell(), 1}, {DateTime::local(2025, 1, 1), 1}}));

    // Two keys; integers stay integers, texts and other cells of the existing row stay.
    NeskaSheet two = keyedSheet(2, {"code", "colour", "qty", "amount", "note"});
    for (const SheetRow& row : std::vector<SheetRow>{{"B", "red", 1, 10.0, "first"},
                                                     {"D", "red", 1, 1.0, ""},
                                                     {"A", "red", 1, 1.0, ""},
                                                     {"B", "blue", 1, 1.0, ""},
                                                     {"B", "red", 2, 0.5, "second"}})
        ASSERT_EQ(two.addData(row), "");
    EXPECT_EQ(rowsOf(two), (std::vector<SheetRow>{{"A", "red", 1, 1.0, ""},
                                                   {"B", "blue", 1, 1.0, ""},
                                                   {"B", "red", 3, 10.5, "first"},
                                                   {"D", "red", 1, 1.0, ""}}));
    EXPECT_TRUE(two.data()[2][2].isInt());

    // Numbers as keys by value, integers and decimals together.
    NeskaSheet numbers = keyedSheet(1);
    for (const SheetRow& row : std::vector<SheetRow>{{10, 1.0}, {9, 1.0}, {100, 1.0}, {9.0, 1.0}, {9.5, 1}})
        ASSERT_EQ(numbers.addData(row), "");
    EXPECT_EQ(rowsOf(numbers), (std::vector<SheetRow>{{9, 2.0}, {9.5, 1}, {10, 1.0}, {100, 1.0}}));
}

TEST(SheetAddDataTest, MergedTotalsWidenTheirColumn) {
    NeskaSheet s = keyedSheet(1);
    ASSERT_EQ(s.addData({"A", 99.0}), "");
    ASSERT_EQ(s.addData({"A", 1.0}), "");
    ASSERT_EQ(s.rowCount(), 1u);
    EXPECT_EQ(s.data()[0][1], SheetCell(100.0));
    EXPECT_EQ(s.columnsWidths()[1], 6);  // "100.00"

    // Missing key cells count as nothing; a row without numbers to add merges into nothing.
    NeskaSheet short_ = keyedSheet(2, {"a", "b", "qty"});
    ASSERT_EQ(short_.addData({"A"}), "");
    ASSERT_EQ(short_.addData({"A", SheetCell(), "note"}), "");
    EXPECT_EQ(rowsOf(short_), (std::vector<SheetRow>{{"A"}}));
}

// A refused row leaves everything as it was: rows, their order, their cells, the widths.
TEST(SheetAddDataTest, RefusedRowsChangeNothing) {
    NeskaSheet s = keyedSheet(2, {"k1", "k2", "qty", "amount", "note"});
    ASSERT_EQ(s.addData({"A", 1, 5, 1.5, "x"}), "");
    ASSERT_EQ(s.addData({"B", "b", 7, 2.5, SheetCell()}), "");
    ASSERT_EQ(s.addData({"C", 3, std::numeric_limits<int64_t>::max(), 0.0, 1}), "");
    const std::vector<SheetRow> before = rowsOf(s);
    const std::vector<int> widths = s.columnsWidths();
    struct Case {
        SheetRow row;
        std::string error;
    };
    const std::vector<Case> cases = {
        // Keys that do not compare with the first key met.
        {{5, 1}, "can't compare 5 int with A String"},
        {{SheetCell(), 1}, "can't compare null Null with A String"},
        // At the second key, within the rows of the same first key.
        {{"A", "one", 1}, "can't compare one String with 1 int"},
        {{"B", 2, 1}, "can't compare 2 int with b String"},
        // A number meeting a text, nothing, a missing cell; the first cell is checked before any
        // is added.
        {{"A", 1, 1, 1.0, 2}, "can't add 2 int to x String in column 4"},
        {{"B", "b", 1, 1.0, 5.0}, "can't add 5.0 double to null Null in column 4"},
        {{"A", 1, 1, 1.0, "y", 3}, "can't add 3 int to a missing cell in column 5"},
        // A whole-number total beyond 64 bits.
        {{"C", 3, 1, 1.0, 1},
         "can't add 1 int to 9223372036854775807 int in column 2: the total is beyond 64 bits"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(s.addData(c.row), c.error);
        ASSERT_EQ(rowsOf(s), before) << c.error;
        ASSERT_EQ(s.columnsWidths(), widths) << c.error;
    }
    // A decimal total has no such bound.
    EXPECT_EQ(s.addData({"C", 3, 1.0, 0.0, 1}), "");
    EXPECT_EQ(s.data()[2][2], SheetCell(9223372036854775808.0));
}

// The walk of the rows from the first, as the keyed sheet is defined: compare, merge or insert.
std::string walkAdd(std::vector<SheetRow>& rows, const SheetRow& row, size_t keys) {
    static const SheetCell none;
    auto key = [&](const SheetRow& r, size_t k) -> const SheetCell& { return k < r.size() ? r[k] : none; };
    for (auto it = rows.begin(); it != rows.end(); ++it) {
        int c = 0;
        for (size_t k = 0; k < keys && c == 0; ++k) {
            Result<int> r = NeskaSheet::compareDynamic(key(row, k), key(*it, k));
            if (!r.ok()) return r.error();
            c = r.value();
        }
        if (c < 0) {
            rows.insert(it, row);
            return "";
        }
        if (c > 0) continue;
        SheetRow& target = *it;
        for (size_t j = keys; j < row.size(); ++j) {
            if (!row[j].isNumber()) continue;
            const std::string what = "can't add " + NeskaSheet::plainText(row[j]) + " " + row[j].typeName() + " to ";
            if (j >= target.size()) return what + "a missing cell in column " + std::to_string(j);
            if (!target[j].isNumber())
                return what + NeskaSheet::plainText(target[j]) + " " + target[j].typeName() + " in column " +
                       std::to_string(j);
        }
        for (size_t j = keys; j < row.size(); ++j) {
            if (!row[j].isNumber()) continue;
            SheetCell& into = target[j];
            if (into.isInt() && row[j].isInt()) into = SheetCell(into.asInt() + row[j].asInt());
            else
                into = SheetCell((into.isInt() ? double(into.asInt()) : into.asDouble()) +
                                 (row[j].isInt() ? double(row[j].asInt()) : row[j].asDouble()));
        }
        return "";
    }
    rows.push_back(row);
    return "";
}

// Rows as texts, kinds included, so that a NaN equals itself.
std::vector<std::string> shown(const std::vector<SheetRow>& rows) {
    std::vector<std::string> out;
    for (const SheetRow& row : rows) {
        std::string line;
        for (const SheetCell& cell : row) line += std::string(cell.typeName()) + ":" + NeskaSheet::plainText(cell) + "|";
        out.push_back(std::move(line));
    }
    return out;
}

// Random rows of few distinct keys, mostly of one kind per key column with now and then a kind
// that does not compare: every answer and the rows after each add are the walk's. Thousands of
// rows, so that the rows span many blocks and blocks split.
TEST(SheetAddDataTest, BinarySearchGivesTheWalksAnswerAndOrder) {
    const double nan = std::nan("");
    const std::vector<SheetCell> texts = {"a", "B", "b", "é", "\xf0\x9f\x98\x80", "", "ab", "z"};
    const std::vector<SheetCell> numbers = {-1, 0, 1, 2, 3, -0.0, 0.0, 1.0, 1.5, nan, 1e300};
    const std::vector<SheetCell> dates = {SheetCell(), DateTime::local(2025, 1, 1), DateTime::local(2025, 6, 1),
                                          DateTime::utc(2025, 1, 1)};
    const std::vector<SheetCell> bools = {true, false};
    const std::vector<const std::vector<SheetCell>*> kinds = {&texts, &numbers, &dates, &bools};
    for (unsigned seed = 1; seed <= 3; ++seed) {
        std::mt19937 random(seed);
        const size_t keys = 1 + seed % 3;
        std::vector<size_t> kindOf(keys);
        for (size_t k = 0; k < keys; ++k) kindOf[k] = random() % kinds.size();
        kindOf[0] = random() % 2;  // texts or numbers: many distinct first keys
        NeskaSheet sheet = keyedSheet(static_cast<int>(keys), {"k1", "k2", "k3", "v1", "v2"});
        std::vector<SheetRow> walked;
        size_t refused = 0;
        for (int i = 0; i < 1300; ++i) {
            SheetRow row;
            for (size_t k = 0; k < keys; ++k) {
                const bool odd = random() % 40 == 0;
                const auto& pool = *kinds[odd ? random() % kinds.size() : kindOf[k]];
                // A wide first key makes many groups; the later keys few values each.
                const size_t spread = k == 0 ? pool.size() : std::min<size_t>(pool.size(), 3);
                SheetCell cell = pool[random() % spread];
                if (k == 0 && pool[0].isString()) cell = SheetCell(cell.asString() + std::to_string(random() % 300));
                if (k == 0 && pool[0].isNumber() && !odd) cell = SheetCell(static_cast<int>(random() % 1500));
                row.push_back(std::move(cell));
            }
            if (random() % 5 != 0) row.resize(keys + 1 + random() % 2);  // some rows stop at their keys
            for (size_t j = keys; j < row.size(); ++j) {
                const unsigned r = random() % 20;
                row[j] = r == 0 ? SheetCell("t") : r == 1 ? SheetCell() : r < 10 ? SheetCell(int(r)) : SheetCell(r / 4.0);
            }
            if (random() % 50 == 0) row.resize(random() % (keys + 1));  // shorter than the keys
            const std::string expected = walkAdd(walked, row, keys);
            const std::string answer = sheet.addData(row);
            ASSERT_EQ(answer, expected) << "seed " << seed << " row " << i;
            if (!answer.empty()) ++refused;
            if (i % 250 == 0 || i == 1299) ASSERT_EQ(shown(rowsOf(sheet)), shown(walked)) << "seed " << seed << " row " << i;
        }
        EXPECT_GT(refused, 0u) << "seed " << seed;
        EXPECT_GT(sheet.rowCount(), SheetRows::kBlockRows) << "seed " << seed;
    }
}

TEST(SheetAddDataTest, RowsReadBackByIndexAndInOrderAcrossBlocks) {
    NeskaSheet s = keyedSheet(1);
    std::mt19937 random(3);
    std::vector<int> keys(5000);
    for (int i = 0; i < 5000; ++i) keys[i] = i;
    std::shuffle(keys.begin(), keys.end(), random);
    for (int k : keys) ASSERT_EQ(s.addData({k, 1}), "");
    for (int k : {0, 17, 4999}) ASSERT_EQ(s.addData({k, 1}), "");
    ASSERT_EQ(s.rowCount(), 5000u);
    size_t i = 0;
    for (const SheetRow& row : s.data()) {
        ASSERT_EQ(row[0], SheetCell(static_cast<int>(i)));
        ASSERT_EQ(&row, &s.data()[i]);
        ++i;
    }
    EXPECT_EQ(i, 5000u);
    EXPECT_EQ(s.data()[17][1], SheetCell(2));
    EXPECT_EQ(s.data().front()[1], SheetCell(2));
    EXPECT_EQ(s.data().back()[1], SheetCell(2));
}

}  // namespace sheet_add_data_test
}  // namespace neska
