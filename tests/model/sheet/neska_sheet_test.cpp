/*
 * Tests how a NeskaSheet is built and what it holds: the shape checks, the defaults, the generated
 * id, the default header, type names, cells, and rows given at creation or through setData. create
 * answers with a Result, so refused input is read through error(), while must unwraps the cases
 * expected to succeed. setColumns and setData instead return a text that is empty on success. The
 * header test changes the company name held by SessionService, which other tests can see, so it
 * has to put it back.
 */
#include <gtest/gtest.h>

#include <set>

#include "base/services/date_tools.h"
#include "base/services/session_service.h"
#include "model/sheet/neska_sheet.h"
#include "support/must.h"

namespace neska {
namespace neska_sheet_test {

using test::must;

// A control cell of the tests: the sheet reads only these two.
struct TestControl : SheetControl {
    // label_ is what the sheet shows for the control and what toDynValue hands out; field_ plays
    // no part in telling two control cells apart.
    std::string label_;
    std::string field_;
    TestControl(std::string l, std::string f) : label_(std::move(l)), field_(std::move(f)) {}
    std::string label() const override { return label_; }
    std::string fieldName() const override { return field_; }
};

TEST(NeskaSheetTest, CreateChecksTheShapeAndKeepsTheDefaults) {
    // Two titles against one type: the refusal comes back as an error text, and there is no sheet
    // to read.
    Result<NeskaSheet> odd = NeskaSheet::create({.titles = {"a", "b"}, .types = {SheetColumnType::String}});
    ASSERT_FALSE(odd.ok());
    EXPECT_EQ(odd.error(), "titles and types must have the same length");
    Result<NeskaSheet> negative = NeskaSheet::create({.keyColumnCount = -1});
    ASSERT_FALSE(negative.ok());
    EXPECT_EQ(negative.error(), "keyColumnCount must not be negative");

    // The é takes two bytes in UTF-8, so "name é" is 7 bytes but 6 characters; a width counted in
    // bytes would give 7.
    NeskaSheet s = must(NeskaSheet::create(
        {.titles = {"code", "name é"}, .types = {SheetColumnType::String, SheetColumnType::String}}));
    EXPECT_EQ(s.columnsWidths(), (std::vector<int>{4, 6}));  // the titles' lengths in characters
    EXPECT_EQ(s.horizontalPadding, 12);
    EXPECT_EQ(s.titleHeight, 40);
    EXPECT_EQ(s.rowHeight, 30);
    EXPECT_EQ(s.titleTextStyle, (SheetTextStyle{16, true, false, ""}));
    EXPECT_TRUE(s.isHeaderVisible && s.isHoverEnabled && s.isScrollable && s.autoColumnsPixelWidths);
    EXPECT_TRUE(s.columnsPixelWidths.empty() && s.formats.empty());
    EXPECT_EQ(s.keyColumnCount(), 0);
    EXPECT_EQ(NeskaSheet::headerLayoutSpacing, 2);

    // Without titles: no character widths, and titles may come later.
    NeskaSheet bare;
    EXPECT_TRUE(bare.titles().empty());
    EXPECT_TRUE(bare.columnsWidths().empty());
    // One title and no types. The refused call must leave the titles empty, so the lengths have to
    // be checked before anything is stored.
    EXPECT_EQ(bare.setColumns({"x"}, {}), "titles and types must have the same length");
    EXPECT_TRUE(bare.titles().empty());
    EXPECT_EQ(bare.setColumns({"xyz"}, {SheetColumnType::Int}), "");
    EXPECT_EQ(bare.titles(), std::vector<std::string>{"xyz"});
    EXPECT_EQ(bare.columnsWidths(), std::vector<int>{3});
    EXPECT_EQ(bare.columnType(0), SheetColumnType::Int);
    EXPECT_EQ(bare.columnType(5), SheetColumnType::String);  // beyond the types: a text
}

TEST(NeskaSheetTest, IdentityIsARandomUuidUnlessGiven) {
    std::set<std::string> ids;
    for (int i = 0; i < 20; ++i) {
        // Each turn constructs a new sheet, which must draw its own id. The 36 characters are 32
        // hex digits and 4 dashes: index 14 opens the third group (8 + 1 + 4 + 1) and index 19 the
        // fourth (14 + 4 + 1).
        const std::string id = NeskaSheet().uniqueId();
        ASSERT_EQ(id.size(), 36u) << id;
        EXPECT_EQ(id[14], '4') << id;                                       // version 4
        EXPECT_NE(std::string("89ab").find(id[19]), std::string::npos) << id;  // the RFC variant
        ids.insert(id);
    }
    // The set drops duplicates, so a single repeated id would leave fewer than 20.
    EXPECT_EQ(ids.size(), 20u);
    EXPECT_EQ(must(NeskaSheet::create({.uniqueId = "given"})).uniqueId(), "given");
}

TEST(NeskaSheetTest, TheDefaultHeaderIsTheCompanyAndNow) {
    // The header takes the name while the sheet is constructed, so the name is set before and
    // restored straight after. Restoring it ahead of the checks matters: a failed ASSERT leaves
    // the test at once and would carry the changed name into later tests.
    const std::string before = SessionService::companyName();
    SessionService::setCompanyName("Acme & Co");
    const std::string now = DateTools::ddMMyyHHmm(DateTime::now());
    NeskaSheet s;
    SessionService::setCompanyName(before);

    // Must be an ASSERT, since the items are indexed next. std::get then throws if an item is not
    // a HeaderRow.
    ASSERT_EQ(s.headerLayout.items.size(), 2u);
    EXPECT_TRUE(s.headerLayout.autoHeight);
    EXPECT_FALSE(s.headerLayout.height);
    const auto& first = std::get<HeaderRow>(s.headerLayout.items[0]);
    const auto& second = std::get<HeaderRow>(s.headerLayout.items[1]);
    ASSERT_EQ(first.columns.size(), 2u);
    ASSERT_EQ(second.columns.size(), 1u);
    EXPECT_EQ(first.columns[0].data, "Acme & Co");
    EXPECT_EQ(first.columns[0].textAlign, "left");
    // The minute may have turned between the two readings.
    EXPECT_EQ(first.columns[1].data.size(), now.size());
    EXPECT_EQ(first.columns[1].textAlign, "right");
    EXPECT_EQ(second.columns[0].data, "");
    EXPECT_EQ(second.columns[0].textAlign, "center");
    for (const HeaderColumn* c : {&first.columns[0], &first.columns[1], &second.columns[0]}) {
        EXPECT_EQ(c->fontSize, 8);
        EXPECT_EQ(c->fontStyle, "bold");
        EXPECT_EQ(c->fontColor, "#000000");
        EXPECT_EQ(c->backgroundColor, "#d0ecf4");
        EXPECT_EQ(c->padding, HeaderPadding::all(4));
        EXPECT_EQ(c->verticalAlignment, "top");
        EXPECT_FALSE(c->width);
    }
    // 35.2 has no exact double, hence a tolerance instead of equality.
    EXPECT_NEAR(s.headerLayout.getEffectiveHeight(), 35.2, 1e-9);

    // A layout passed to create takes the place of the default one. Comparing the whole layout
    // also catches default values mixed into it.
    HeaderLayout own;
    own.height = 12;
    own.autoHeight = false;
    EXPECT_EQ(must(NeskaSheet::create({.headerLayout = own})).headerLayout, own);
}

TEST(NeskaSheetTest, TypeNamesReadBack) {
    NeskaSheet s = must(NeskaSheet::create(
        {.titles = {"a", "b", "c", "d", "e", "f"},
         .types = {SheetColumnType::String, SheetColumnType::Int, SheetColumnType::Double, SheetColumnType::Bool,
                   SheetColumnType::DateTime, SheetColumnType::Control}}));
    // The position in the list follows the order of the types above. The loop then maps each name
    // back, so a name changed in only one of the two directions fails here.
    EXPECT_EQ(s.typeNames(), (std::vector<std::string>{"String", "int", "double", "bool", "DateTime", "GenControl"}));
    for (size_t i = 0; i < s.types().size(); ++i)
        EXPECT_EQ(sheetColumnTypeFromName(s.typeNames()[i]), s.types()[i]) << s.typeNames()[i];
    // Case counts: "String" is a type name, "string" gives no type.
    EXPECT_FALSE(sheetColumnTypeFromName("string"));
}

TEST(NeskaSheetTest, CellsKeepTheirKindAndControlsTheirIdentity) {
    auto control = std::make_shared<const TestControl>("Edit", "btnEdit");
    const SheetCell cell{SheetCell::Control(control)};
    EXPECT_TRUE(cell.isControl());
    EXPECT_EQ(cell.typeName(), std::string("GenControl"));
    EXPECT_EQ(cell, SheetCell(SheetCell::Control(control)));
    // Control cells are equal by the object they point to, not by its texts: a second TestControl
    // with the same label and field name makes a different cell.
    EXPECT_NE(cell, SheetCell(SheetCell::Control(std::make_shared<const TestControl>("Edit", "btnEdit"))));
    EXPECT_EQ(cell.toDynValue(), DynValue("Edit"));  // what a store or an export gets
    // A Control without an object turns into the null cell.
    EXPECT_TRUE(SheetCell(SheetCell::Control()).isNull());

    // Every kind of DynValue comes through unchanged, and back.
    for (const DynValue& v : {DynValue(), DynValue(true), DynValue(7), DynValue(2.5), DynValue("t"),
                              DynValue(DateTime::local(2024, 1, 2, 3, 4))})
        EXPECT_EQ(SheetCell(v).toDynValue(), v);
    // An empty optional becomes the null cell, a filled one the cell of its value.
    EXPECT_EQ(SheetCell(std::optional<int>()), SheetCell());
    EXPECT_EQ(SheetCell(std::optional<int>(3)), SheetCell(3));
}

TEST(NeskaSheetTest, CreateWithRowsAddsThemAsAddDataDoes) {
    // "a" is inserted before "b", and the second "b" merges into the first: 1 + 3 = 4. Three rows
    // given, two kept.
    NeskaSheet keyed = must(NeskaSheet::create({.titles = {"k", "n"},
                                                .types = {SheetColumnType::String, SheetColumnType::Int},
                                                .keyColumnCount = 1,
                                                .data = {{"b", 1}, {"a", 2}, {"b", 3}}}));
    ASSERT_EQ(keyed.rowCount(), 2u);
    EXPECT_EQ(keyed.data()[0], (SheetRow{"a", 2}));
    EXPECT_EQ(keyed.data()[1], (SheetRow{"b", 4}));
    EXPECT_EQ(keyed.columnsWidths(), (std::vector<int>{1, 1}));

    // The first row goes in; the second has an integer where the key so far is a text. One bad row
    // refuses the whole creation, and the message names the new row's key first.
    Result<NeskaSheet> refused = NeskaSheet::create({.titles = {"k"},
                                                     .types = {SheetColumnType::String},
                                                     .keyColumnCount = 1,
                                                     .data = {{"b"}, {1}}});
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), "can't compare 1 int with b String");

    // setData replaces the rows whole, or not at all.
    EXPECT_EQ(keyed.setData({{"c", 1}, {true, 1}}), "can't compare true bool with c String");
    // {"c", 1} was acceptable by itself, yet the failure of the row after it keeps the old rows
    // and widths. The error names c rather than the old a, so new rows are compared among
    // themselves.
    EXPECT_EQ(keyed.rowCount(), 2u);
    EXPECT_EQ(keyed.data()[1], (SheetRow{"b", 4}));
    EXPECT_EQ(keyed.columnsWidths(), (std::vector<int>{1, 1}));
    EXPECT_EQ(keyed.setData({{"zz", 10}}), "");
    ASSERT_EQ(keyed.rowCount(), 1u);
    EXPECT_EQ(keyed.data()[0], (SheetRow{"zz", 10}));
    EXPECT_EQ(keyed.columnsWidths(), (std::vector<int>{2, 2}));
}

}  // namespace neska_sheet_test
}  // namespace neska
