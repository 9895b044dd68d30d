/*
 * Checks the helpers that read values out of a control list and those that turn rows of texts into
 * something to show. Rows take one of three forms: a block of padded text, a single text control
 * for one row, or a sheet for several. An optional icon and a chevron for the validate callback
 * are added around the result. Everything is built in memory, so the tests need no folder and
 * share no state. Many are tables of cases, where an empty optional stands for an absent value or
 * result.
 */
#include "screens/ui_gen/ui_tools.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "model/sheet/neska_sheet.h"
#include "screens/simple_form_generator/gen_control_sheet_cell.h"
#include "support/answer_of.h"

namespace neska {
namespace ui_tools_test {

using Rows = UiTools::Rows;

// ARGB with the alpha byte first, so FF makes it opaque.
constexpr ArgbColor kBlack = 0xFF000000;

// Builds a validate callback that ignores its arguments and answers the given text. The text is
// captured by value, so the callback can outlive the call that made it.
GenValidate answering(std::string text) {
    return [text](GenControls, PageRef) { return ready(text); };
}

// The controls of one sheet row, as the viewer gets them back.
std::vector<GenControlPtr> rowControls(const NeskaSheet& sheet, size_t row) {
    // The row index is not checked here, so callers assert the sheet's row count first, and they
    // test a returned pointer before using it.
    std::vector<GenControlPtr> out;
    for (const SheetCell& cell : sheet.data()[row]) out.push_back(genControlOf(cell));
    return out;
}

// Lists the control types in order, so a whole layout can be compared at once. A row shows up
// twice in such a list, as its opening and its closing control.
std::vector<GenControlType> kindsOf(const GenControls& controls) {
    std::vector<GenControlType> kinds;
    for (const GenControlPtr& c : controls) kinds.push_back(c->controlType);
    return kinds;
}

TEST(UiToolsTest, ControlValueAsDoubleReadsTextsAndDecimalsOnlyAndWritesTheNormalisedTextBack) {
    struct Case {
        const char* name;
        std::optional<GenValue> value;  // none: no such control
        double expected;
        std::optional<GenValue> after;  // none: unchanged
    };
    // In "1.234,56" the dot groups thousands and the comma marks decimals, giving 1234.56. The
    // integer 3 reads as 0 because it is neither a text nor a decimal, and it stays as it was.
    const std::vector<Case> cases = {
        {"missing", std::nullopt, 0, std::nullopt},
        {"null text", GenValue("null"), 0, std::nullopt},
        {"empty text", GenValue(""), 0, std::nullopt},
        {"no value", GenValue(), 0, std::nullopt},
        {"decimal comma", GenValue("12,5"), 12.5, GenValue("12.5")},
        {"grouped with a comma mark", GenValue("1.234,56"), 1234.56, GenValue("1234.56")},
        {"no number", GenValue("abc"), 0, GenValue("abc")},
        {"a decimal", GenValue(2.25), 2.25, std::nullopt},
        {"an integer is not converted", GenValue(3), 0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto amount = GenControl::textField("amount", "Amount");
        // A text in front shows that the lookup goes by field name and not by position.
        GenControls controls{GenControl::text("before"), amount};
        if (c.value) amount->value = *c.value;
        else amount->fieldName = "other";
        EXPECT_EQ(UiTools::getControlValueDouble(controls, "amount"), c.expected);
        // The expectation falls back in steps: the rewritten value if there is one, else the value
        // put in, else the empty value of a new control. For "decimal comma" that is the text
        // 12.5, for "missing" the empty value.
        EXPECT_EQ(amount->value, c.after.value_or(c.value.value_or(GenValue())));
    }
}

TEST(UiToolsTest, GetControlFindsTheFirstOfItsNameAndAMissingOneReadsAsEmptyText) {
    auto first = GenControl::textField("code", "Code");
    first->value = "A";
    auto second = GenControl::textField("code", "Code again");
    second->value = "B";
    const GenControls controls{GenControl::text("title"), first, second};
    // Comparing the pointers proves that it is the very control from the list and not a copy, so a
    // change made through it reaches the list.
    EXPECT_EQ(UiTools::getControl(controls, "code"), first);
    EXPECT_EQ(UiTools::getControlValue(controls, "code"), GenValue("A"));
    EXPECT_EQ(UiTools::getControl(controls, "name"), nullptr);
    // A missing control reads as an empty text, not as an empty value, so callers can treat the
    // result as a text.
    EXPECT_EQ(UiTools::getControlValue(controls, "name"), GenValue(""));
}

TEST(UiToolsTest, AnErrorCardHoldsOneRedTextInOneFullColumn) {
    const GenCards cards = UiTools::genListCardError("no journal");
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_EQ(cards[0]->objectId, 0);
    ASSERT_EQ(cards[0]->columns.size(), 1u);
    EXPECT_EQ(cards[0]->columns[0].width, 100);
    EXPECT_EQ(cards[0]->columns[0].widthType, WidthType::variablePercentage);
    const GenControls& texts = cards[0]->columns[0].controls;
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0]->controlType, GenControlType::text);
    EXPECT_EQ(texts[0]->label, "no journal");
    // Red at full opacity, with no other style set.
    EXPECT_EQ(texts[0]->textStyle, (TextStyle{.color = 0xFFFF0000}));
}

// Rows longer than the first widen the table, short rows and flag lists are padded (missing
// flags left-align): no cell or flag is read past its list.
TEST(UiToolsTest, ArrayOneStringPadsEveryCellToItsColumn) {
    struct Case {
        const char* name;
        Rows rows;
        std::vector<bool> flags;
        std::vector<int> widths;
        std::optional<std::string> text;  // none: no control
    };
    // Cells are joined by one space. In the first case the widths are 2 and 3, so "ab", a space
    // and "  1" give "ab   1". In the last, été counts as 3 characters although it takes 5 bytes,
    // and is padded to the 5 of hiver. An empty first row yields no table, even when a later row
    // has cells.
    const std::vector<Case> cases = {
        {"left then right", {{"ab", "1"}, {"c", "123"}}, {true, false}, {2, 3}, "ab   1\nc  123"},
        {"no rows", {}, {}, {}, std::nullopt},
        {"empty first row", {{}, {"x"}}, {true}, {}, std::nullopt},
        {"short row and short flags", {{"a", "b"}, {"cc"}}, {false}, {2, 1}, " a b\ncc  "},
        {"row longer than the first", {{"a"}, {"b", "long"}}, {}, {1, 4}, "a     \nb long"},
        {"characters, not bytes", {{"\xC3\xA9t\xC3\xA9", "1"}, {"hiver", "22"}}, {true, false}, {5, 2},
         "\xC3\xA9t\xC3\xA9    1\nhiver 22"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(UiTools::getColumnWidths(c.rows), c.widths);
        const GenControls out = UiTools::arrayOneString(c.rows, c.flags);
        // With no control to look at, the checks on the first element below must be skipped.
        if (!c.text) {
            EXPECT_TRUE(out.empty());
            continue;
        }
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0]->label, *c.text);
        EXPECT_TRUE(out[0]->isSmall);
        EXPECT_EQ(out[0]->textStyle, (TextStyle{.color = kBlack, .fontSize = 16}));
    }
}

TEST(UiToolsTest, OneRowIsOneTextNeverASheetAndAnIconWrapsItInARowWithASpace) {
    const Rows rows{{"Stock", "12", "pcs"}};
    const GenControls plain = UiTools::arrayToNeskaSheet(rows);
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_EQ(plain[0]->controlType, GenControlType::text);
    EXPECT_EQ(plain[0]->label, "Stock 12 pcs");
    EXPECT_EQ(plain[0]->textStyle, (TextStyle{.color = kBlack, .fontSize = 13}));
    EXPECT_EQ(plain[0]->widthPercentage, 100);

    // The leading icon comes from the icon option and the chevron from validate; either can be
    // given without the other.
    const GenControls withIcon =
        UiTools::arrayToNeskaSheet(rows, {.color = 0xFF388E3C, .icon = "inventory", .validate = answering("open")});
    EXPECT_EQ(kindsOf(withIcon), (std::vector<GenControlType>{GenControlType::row, GenControlType::icon,
                                                                GenControlType::horizontalSpace, GenControlType::text,
                                                                GenControlType::icon, GenControlType::row}));
    EXPECT_EQ(withIcon[1]->value, GenValue(GenIcon{"inventory", 0xFF388E3C}));
    EXPECT_TRUE(withIcon[1]->isSmall);
    // A press belongs to the chevron: the leading icon must not carry the callback.
    EXPECT_FALSE(withIcon[1]->validate);
    EXPECT_EQ(withIcon[3]->label, "Stock 12 pcs");
    // Down from 100 when the text stands alone, as it now shares the row with two icons and a
    // space.
    EXPECT_EQ(withIcon[3]->widthPercentage, 80);
    const GenControlPtr& chevron = withIcon[4];
    EXPECT_EQ(chevron->value, GenValue(GenIcon{"chevron_right", 0xFF898989}));
    ASSERT_TRUE(chevron->validate);
    EXPECT_EQ(test::answerOf(chevron->validate({}, PageRef())), "open");

    // The chevron alone, without an icon, needs no row.
    EXPECT_EQ(kindsOf(UiTools::arrayToNeskaSheet(rows, {.validate = answering("")})),
              (std::vector<GenControlType>{GenControlType::text, GenControlType::icon}));
}

TEST(UiToolsTest, SeveralRowsMakeASheetWhoseTitleRowsAreBoldAndWhoseColumnsFollowTheFlags) {
    const Rows rows{{"Item", "Qty"}, {"Apple", "3"}, {"Pear", "12"}};
    // countTitle is left out, so the bold check below also fixes its default at one title row.
    const GenControls out = UiTools::arrayToNeskaSheet(rows, {.isLeftAligned = {true, false}});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0]->controlType, GenControlType::neskaSheetViewer);
    EXPECT_EQ(out[0]->widthPercentage, 100);
    ASSERT_TRUE(out[0]->neskaSheet);
    // The reference points into the control held by out, so out must stay alive while the sheet is
    // read.
    const NeskaSheet& sheet = *out[0]->neskaSheet;
    EXPECT_EQ(sheet.titles(), (std::vector<std::string>{"Item", "Qty"}));
    EXPECT_EQ(sheet.types(), (std::vector<SheetColumnType>{SheetColumnType::Control, SheetColumnType::Control}));
    EXPECT_FALSE(sheet.isHeaderVisible);
    EXPECT_FALSE(sheet.isHoverEnabled);
    EXPECT_FALSE(sheet.isScrollable);
    EXPECT_EQ(sheet.rowHeight, 33);
    EXPECT_EQ(sheet.keyColumnCount(), 0);
    EXPECT_EQ(sheet.columnsPixelWidths.size(), 2u);

    // The first row comes again as the first data row, in bold: the titles are hidden.
    ASSERT_EQ(sheet.rowCount(), 3u);
    // Row and column are both part of the field name: "Pear" in the third row is field_2_0 and its
    // quantity field_2_1. This keeps the names unique within the sheet.
    for (size_t r = 0; r < rows.size(); ++r) {
        const std::vector<GenControlPtr> cells = rowControls(sheet, r);
        ASSERT_EQ(cells.size(), 2u);
        for (size_t c = 0; c < 2; ++c) {
            SCOPED_TRACE(std::to_string(r) + "," + std::to_string(c));
            ASSERT_TRUE(cells[c]);
            EXPECT_EQ(cells[c]->controlType, GenControlType::text);
            EXPECT_EQ(cells[c]->fieldName, "field_" + std::to_string(r) + "_" + std::to_string(c));
            EXPECT_EQ(cells[c]->label, rows[r][c]);
            EXPECT_EQ(cells[c]->textAlign, c == 0 ? GenTextAlign::left : GenTextAlign::right);
            TextStyle style{.color = kBlack, .fontSize = 13};
            // Other rows must leave the weight unset, not set it to a normal weight, since the
            // whole style is compared.
            if (r == 0) style.fontWeight = 700;
            EXPECT_EQ(cells[c]->textStyle, style);
        }
    }

    // Before a sheet the icon needs no space.
    EXPECT_EQ(kindsOf(UiTools::arrayToNeskaSheet(rows, {.icon = "list"})),
              (std::vector<GenControlType>{GenControlType::row, GenControlType::icon, GenControlType::neskaSheetViewer,
                                           GenControlType::row}));
}

TEST(UiToolsTest, ASheetOfUnevenRowsAndShortFlagsIsPaddedAndCountTitleZeroKeepsTheTexts) {
    // The widest row sets the number of columns: 3 here, so the first row gets two empty cells and
    // the last row one.
    const Rows rows{{"A"}, {"b", "c", "d"}, {"e", "f"}};
    struct Case {
        int countTitle;
        std::vector<bool> flags;
    };
    // With two title rows the single flag right-aligns the first column, and the columns without a
    // flag are left-aligned. With none, the cells are plain texts.
    for (const Case& c : {Case{2, {false}}, Case{0, {}}}) {
        SCOPED_TRACE(c.countTitle);
        const GenControls out = UiTools::arrayToNeskaSheet(rows, {.countTitle = c.countTitle, .isLeftAligned = c.flags});
        ASSERT_EQ(out.size(), 1u);
        const NeskaSheet& sheet = *out[0]->neskaSheet;
        EXPECT_EQ(sheet.titles(), (std::vector<std::string>{"A", "", ""}));
        ASSERT_EQ(sheet.rowCount(), 3u);
        for (size_t r = 0; r < 3; ++r) {
            ASSERT_EQ(sheet.data()[r].size(), 3u) << r;
            for (size_t col = 0; col < 3; ++col) {
                // Past the end of its row a cell is expected to be empty: row 0 has "A" and then
                // two empty texts.
                const std::string label = col < rows[r].size() ? rows[r][col] : "";
                const SheetCell& cell = sheet.data()[r][col];
                // A plain text cell has no alignment or weight, so comparing the cell itself is
                // the whole check.
                if (c.countTitle == 0) {
                    EXPECT_EQ(cell, SheetCell(label));
                    continue;
                }
                const GenControlPtr control = genControlOf(cell);
                ASSERT_TRUE(control);
                EXPECT_EQ(control->label, label);
                EXPECT_EQ(control->textAlign, col == 0 ? GenTextAlign::right : GenTextAlign::left);
                EXPECT_EQ(control->textStyle->fontWeight, r < 2 ? std::optional<int>(700) : std::nullopt);
            }
        }
        // The column type has to follow what the cells hold: texts without title rows, controls
        // with them.
        EXPECT_EQ(sheet.types()[0], c.countTitle == 0 ? SheetColumnType::String : SheetColumnType::Control);
    }
}

TEST(UiToolsTest, MissingFieldNamesAreNumberedByPositionInTheWholeList) {
    GenControls controls;
    for (int i = 0; i < 9; ++i) controls.push_back(GenControl::text("t" + std::to_string(i)));
    // Names the first seven and leaves the last two without one; clearing number 3 afterwards adds
    // a gap in the middle.
    for (int i : {0, 1, 2, 3, 4, 5, 6}) controls[i]->fieldName = "name" + std::to_string(i);
    controls[3]->fieldName.clear();
    UiTools::addMissingFieldNames(controls);
    std::vector<std::string> names;
    for (const GenControlPtr& c : controls) names.push_back(c->fieldName);
    // The number is the index in the list, giving fn_3, fn_7 and fn_8; counting just the gaps
    // would give fn_0, fn_1 and fn_2. Names already set are kept.
    EXPECT_EQ(names, (std::vector<std::string>{"name0", "name1", "name2", "fn_3", "name4", "name5", "name6", "fn_7",
                                               "fn_8"}));
}

}  // namespace ui_tools_test
}  // namespace neska
