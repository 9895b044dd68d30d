/*
 * Checks how cards, sheets and header layouts cross the plugin's JSON format in both directions.
 * The round-trip tests build a sample, write it, pin the key order, read it back and compare the
 * parts. The other tests feed hand-written JSON to the readers to fix their defaults, conversions
 * and refusals. Readers hand back a result that is either an error or a value, and that value may
 * itself be empty when the JSON holds no card, sheet or layout. Unreadable cells do not fail a
 * sheet: they leave a warning, which the tests look up in a WarningLines object declared before
 * the read.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/tools/date_time.h"
#include "model/sheet/neska_sheet.h"
#include "screens/simple_form_generator/gen_card.h"
#include "screens/simple_form_generator/gen_control_sheet_cell.h"
#include "screens/simple_form_generator/plugin_json/gen_control_from_json.h"
#include "screens/simple_form_generator/plugin_json/gen_control_to_json.h"
#include "screens/simple_form_generator/plugin_json/plugin_json_test_support.h"

namespace neska {
namespace {

using namespace plugin_json_test;

// Lists the keys in iteration order, so comparing with an expected list checks the order as well
// as the names. This relies on PluginJson keeping keys in the order they were inserted.
std::vector<std::string> keysOf(const PluginJson& o) {
    std::vector<std::string> keys;
    for (auto it = o.begin(); it != o.end(); ++it) keys.push_back(it.key());
    return keys;
}

// Gives the card one column of each width kind, fixed ids and a non-zero index, so that a value
// lost on the way cannot pass for a default.
GenCardPtr sampleCard() {
    // The callback slot stays null on purpose: a function cannot be written as JSON, so the action
    // carries the name "onDelete" for the plugin instead.
    GenCardAction del(0xFFFF0000, GenIcon{"delete", std::nullopt}, "Delete", nullptr,
                      {.pluginOnPressed = "onDelete", .uniqueId = "act-1"});
    return GenCard::make({GenCardColumn::variableWidth({GenControl::text("Left")}, 60),
                          GenCardColumn::fixedWidth({GenControl::text("Right")}, 80)},
                         42, {.actions = {del}, .index = 3, .isDraggable = true, .uniqueId = "card-1"});
}

// Returns null both for a failed read and for JSON that holds no card. The failure is recorded
// without stopping the test, so a caller has to check the pointer before relying on it.
GenCardPtr readCard(const PluginJson& j) {
    auto r = genCardFromJson(j);
    EXPECT_TRUE(r.ok()) << r.error();
    return r.ok() && r.value() ? *r.value() : nullptr;
}

TEST(CardJson, CardsRoundTrip) {
    auto card = sampleCard();
    PluginJson o = genCardToJson(card.get());
    // The expected order is uniqueId first and the rest alphabetical, in the card as well as in
    // its columns and actions.
    EXPECT_EQ(keysOf(o), (std::vector<std::string>{"uniqueId", "actions", "backColor", "backColorOver",
                                                   "backColorPressed", "columns", "index", "isDraggable", "objectId",
                                                   "select"}));
    EXPECT_EQ(keysOf(o["columns"][0]), (std::vector<std::string>{"uniqueId", "controls", "width", "widthType"}));
    EXPECT_EQ(keysOf(o["actions"][0]), (std::vector<std::string>{"uniqueId", "backColor", "icon", "label", "onPressed",
                                                                 "pluginOnPressed", "textStyle"}));
    auto back = readCard(o);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->uniqueId, "card-1");
    EXPECT_EQ(back->objectId, 42);
    EXPECT_EQ(back->index, 3);
    EXPECT_TRUE(back->isDraggable);
    // The built-in colours survive the trip.
    EXPECT_EQ(back->backColor, card->backColor);
    EXPECT_EQ(back->backColorOver, card->backColorOver);
    EXPECT_EQ(back->backColorPressed, card->backColorPressed);
    ASSERT_EQ(back->columns.size(), 2u);
    EXPECT_EQ(back->columns[0].uniqueId, card->columns[0].uniqueId);
    EXPECT_EQ(back->columns[1].widthType, WidthType::fixedPixels);
    EXPECT_EQ(back->columns[1].width, 80);
    EXPECT_EQ(back->columns[0].controls.at(0)->label, "Left");
    ASSERT_EQ(back->actions.size(), 1u);
    EXPECT_EQ(back->actions[0].uniqueId, "act-1");
    EXPECT_EQ(back->actions[0].label, "Delete");
    EXPECT_EQ(back->actions[0].backColor, 0xFFFF0000u);
    EXPECT_EQ(back->actions[0].icon, (GenIcon{"delete", std::nullopt}));
    EXPECT_EQ(back->actions[0].pluginOnPressed, "onDelete");
    // The white text comes back white; a style without a size reads as 16.
    EXPECT_EQ(back->actions[0].textStyle.color, card->actions[0].textStyle.color);
    EXPECT_EQ(back->actions[0].textStyle.fontSize, 16.0);
    EXPECT_FALSE(back->actions[0].onPressed);
    EXPECT_FALSE(back->select);

    // Inside a control too.
    auto control = GenControl::genCardControl(card, "card");
    // Sends the same card through the control's writer and reader, which shows that the genCard
    // property carries a whole card and not just a reference to one.
    auto readControl = controlFromJson(controlToJson(*control));
    ASSERT_TRUE(readControl.ok()) << readControl.error();
    ASSERT_TRUE(readControl.value()->genCard);
    EXPECT_EQ(readControl.value()->genCard->uniqueId, "card-1");
}

TEST(CardJson, MissingPartsTakeTheReadersDefaults) {
    // The second column is {} and the last two actions are {} and null. Such empty entries are
    // skipped rather than refused, so two columns become one and three actions become one.
    PluginJson j = {{"objectId", 7},
                    {"columns", {{{"controls", PluginJson::array()}, {"width", 33.9}, {"widthType", "variablePercentage"}},
                                 PluginJson::object()}},
                    {"actions", {{{"label", "Go"}}, PluginJson::object(), nullptr}}};
    auto card = readCard(j);
    ASSERT_TRUE(card);
    // No id was given, so the reader makes one of 36 characters. The column below gets its own in
    // the same way.
    EXPECT_EQ(card->uniqueId.size(), 36u);
    // Missing colour lists stay empty. The reader does not fill in the built-in colours that
    // GenCard::make gives a new card.
    EXPECT_TRUE(card->backColor.empty());
    EXPECT_TRUE(card->backColorOver.empty());
    EXPECT_TRUE(card->backColorPressed.empty());
    ASSERT_EQ(card->columns.size(), 1u);
    // A real width is cut to a whole number, 33.9 to 33, and not rounded.
    EXPECT_EQ(card->columns[0].width, 33);
    EXPECT_EQ(card->columns[0].uniqueId.size(), 36u);
    ASSERT_EQ(card->actions.size(), 1u);
    EXPECT_EQ(card->actions[0].backColor, 0u);
    // An action without a textStyle key keeps a style with nothing set; the size of 16 applies
    // only when a style was given without one.
    EXPECT_EQ(card->actions[0].textStyle, TextStyle{});
    EXPECT_FALSE(card->actions[0].icon);
    EXPECT_FALSE(card->actions[0].pluginOnPressed);
    // An unreadable colour entry is transparent.
    j["backColor"] = {"#FFFFFFFF", "white"};
    EXPECT_EQ(readCard(j)->backColor, (std::vector<ArgbColor>{0xFFFFFFFF, 0}));
    // {} and null are no card.
    EXPECT_FALSE(genCardFromJson(PluginJson::object()).value());
    EXPECT_FALSE(genCardFromJson(nullptr).value());
}

// One bad part refuses the whole card; nothing is dropped to save the rest. An entirely empty
// column or action is skipped, but as soon as it holds a key, its required keys must be there too.
TEST(CardJson, RequiredKeysFailTheWholeCard) {
    const PluginJson column = {{"controls", PluginJson::array()}, {"widthType", "fixedPixels"}};
    struct Case {
        const char* what;
        PluginJson card;
    };
    // Required are an integer objectId, the controls and widthType of a column, and the label of
    // an action. Width type names are matched exactly, so "Fixed" is unknown. The range rows lie
    // clearly outside 32 bits: -3e9 is below -2147483648, and 1 << 32 is 4294967296.
    const std::vector<Case> cases = {
        {"no objectId", {{"columns", {column}}}},
        {"real objectId", {{"objectId", 1.5}}},
        {"column without controls", {{"objectId", 1}, {"columns", {{{"widthType", "fixedPixels"}}}}}},
        {"column without width type", {{"objectId", 1}, {"columns", {{{"controls", PluginJson::array()}}}}}},
        {"unknown width type", {{"objectId", 1}, {"columns", {{{"controls", PluginJson::array()}, {"widthType", "Fixed"}}}}}},
        {"bad control in a column",
         {{"objectId", 1}, {"columns", {{{"controls", {{{"fieldName", "x"}}}}, {"widthType", "fixedPixels"}}}}}},
        {"action without label", {{"objectId", 1}, {"actions", {{{"uniqueId", "a"}}}}}},
        // Numbers an int cannot hold are refused, not cut.
        {"width beyond 32 bits", {{"objectId", 1}, {"columns", {{{"controls", PluginJson::array()}, {"widthType", "fixedPixels"}, {"width", 1e300}}}}}},
        {"width below 32 bits", {{"objectId", 1}, {"columns", {{{"controls", PluginJson::array()}, {"widthType", "fixedPixels"}, {"width", -3e9}}}}}},
        {"index beyond 32 bits", {{"objectId", 1}, {"index", std::int64_t{1} << 32}}},
    };
    for (const auto& c : cases) EXPECT_FALSE(genCardFromJson(c.card).ok()) << c.what;
    // The edges themselves are read.
    auto edge = readCard({{"objectId", 1},
                          {"index", 2147483647},
                          {"columns", {{{"controls", PluginJson::array()}, {"widthType", "fixedPixels"}, {"width", 2147483647.9}}}}});
    // 2147483647.9 passes because its whole part still fits an int. A range check that compared
    // the real with the largest int before cutting would refuse it.
    ASSERT_TRUE(edge);
    EXPECT_EQ(edge->index, 2147483647);
    EXPECT_EQ(edge->columns.at(0).width, 2147483647);
}

// Covers each column type the reader knows by name, with a second row that leaves the date and the
// control empty. Paddings, heights, title style and header visibility differ from the reader's
// defaults, for example a row height of 28 against 30, so a key that is not carried over shows up.
std::shared_ptr<NeskaSheet> sampleSheet() {
    auto cell = GenControl::textField("qty", "Quantity");
    HeaderLayout header;
    // The header mixes both item kinds: a row of two columns and a column standing alone. They are
    // written in different shapes, so both are needed.
    header.items.push_back(HeaderRow{{HeaderColumn{.fontSize = 9, .width = 120.0, .data = "Company"},
                                      HeaderColumn{.fontStyle = "bold", .textAlign = "right", .data = "Date"}},
                                     24.0, false});
    header.items.push_back(HeaderColumn{.padding = HeaderPadding::all(3), .data = "Note"});
    header.height = 50;
    header.autoHeight = false;
    // Designated initialisers must follow the order in which the members are declared, so a new
    // member has to be added here in its declared place.
    auto sheet = NeskaSheet::create({
        .titles = {"Code", "Count", "Price", "Done", "When", "Field"},
        .types = {SheetColumnType::String, SheetColumnType::Int, SheetColumnType::Double, SheetColumnType::Bool,
                  SheetColumnType::DateTime, SheetColumnType::Control},
        .keyColumnCount = 1,
        .data = {{"A", 1, 2.5, true, DateTime::local(2024, 5, 6, 7, 8, 9, 10), sheetCellOf(cell)},
                 {"B", 2, 0.25, false, SheetCell(), SheetCell()}},
        .formats = {"", "#", "#.##", "", "", ""},
        .titleTextStyle = {.fontSize = 14, .bold = false, .italic = true},
        .horizontalPadding = 8,
        .titleHeight = 44,
        .rowHeight = 28,
        .isHeaderVisible = false,
        .isHoverEnabled = false,
        .headerLayout = header,
        .uniqueId = "sheet-1",
    });
    EXPECT_TRUE(sheet.ok()) << sheet.error();
    return std::make_shared<NeskaSheet>(std::move(sheet).value());
}

// The sample has one key column, but the writer has no key for that count, so the sheet read back
// reports 0.
TEST(SheetJson, SheetsRoundTripButForTheKeyColumnCount) {
    auto sheet = sampleSheet();
    PluginJson o = neskaSheetToJson(sheet.get());
    EXPECT_EQ(keysOf(o), (std::vector<std::string>{"uniqueId", "data", "formats", "isHeaderVisible", "isHoverEnabled",
                                                   "horizontalPadding", "rowHeight", "titleHeight", "titleTextStyle",
                                                   "titles", "types", "headerLayout"}));
    // The written type names are not the enumerator names throughout: Int becomes "int" and
    // Control becomes "GenControl". The reader matches these texts, so changing one breaks JSON
    // already stored or sent.
    EXPECT_EQ(o["types"].dump(), R"(["String","int","double","bool","DateTime","GenControl"])");
    const PluginJson& header = o["headerLayout"];
    EXPECT_EQ(keysOf(header), (std::vector<std::string>{"items", "height", "autoHeight"}));
    // A row keeps its columns directly beside its type, while a lone column is wrapped in "data".
    // The cell inside has the same keys in both cases.
    EXPECT_EQ(keysOf(header["items"][0]), (std::vector<std::string>{"type", "columns", "height", "autoHeight"}));
    EXPECT_EQ(keysOf(header["items"][1]), (std::vector<std::string>{"type", "data"}));
    const std::vector<std::string> cellKeys = {"fontSize", "width", "fontStyle", "fontColor", "backgroundColor",
                                               "padding", "verticalAlignment", "textAlign", "data"};
    EXPECT_EQ(keysOf(header["items"][0]["columns"][0]), cellKeys);
    EXPECT_EQ(keysOf(header["items"][1]["data"]), cellKeys);
    EXPECT_EQ(keysOf(header["items"][1]["data"]["padding"]), (std::vector<std::string>{"top", "right", "bottom", "left"}));
    EXPECT_EQ(header["items"][0]["columns"][0]["width"], 120.0);
    // A width that was not set is still written, as null, so the cell's key list does not depend
    // on its content.
    EXPECT_TRUE(header["items"][0]["columns"][1]["width"].is_null());
    auto r = neskaSheetFromJson(o);
    ASSERT_TRUE(r.ok()) << r.error();
    const NeskaSheet& back = *r.value();
    EXPECT_EQ(back.uniqueId(), "sheet-1");
    EXPECT_EQ(back.titles(), sheet->titles());
    EXPECT_EQ(back.types(), sheet->types());
    EXPECT_EQ(back.formats, sheet->formats);
    EXPECT_EQ(back.horizontalPadding, 8);
    EXPECT_EQ(back.titleHeight, 44);
    EXPECT_EQ(back.rowHeight, 28);
    EXPECT_FALSE(back.isHeaderVisible);
    EXPECT_FALSE(back.isHoverEnabled);
    EXPECT_EQ(back.titleTextStyle, sheet->titleTextStyle);
    EXPECT_EQ(back.headerLayout, sheet->headerLayout);
    EXPECT_EQ(back.keyColumnCount(), 0);
    // The pixel widths are not among the written keys, so the reader has to work them out itself.
    EXPECT_FALSE(back.columnsPixelWidths.empty());
    ASSERT_EQ(back.rowCount(), 2u);
    // Compares the first five columns cell by cell. The sixth holds a control that the reader
    // builds anew, so it is checked below by its field name and label. The loop's r hides the
    // result r, but back still refers to the sheet inside that result.
    for (size_t r = 0; r < 2; ++r)
        for (size_t c = 0; c < 5; ++c) EXPECT_EQ(back.data()[r][c], sheet->data()[r][c]) << r << "," << c;
    GenControlPtr control = genControlOf(back.data()[0][5]);
    ASSERT_TRUE(control);
    EXPECT_EQ(control->fieldName, "qty");
    EXPECT_EQ(control->label, "Quantity");
    EXPECT_TRUE(back.data()[1][5].isNull());
}

TEST(SheetJson, CellsAreConvertedByTheirColumnType) {
    struct Case {
        const char* type;
        PluginJson cell;
        SheetCell expected;
    };
    // A real is cut towards zero for an int, so -2.7 gives -2, and a text must be a whole number
    // throughout, so "4.5" gives 0. For a bool a non-zero integer is true but the real 1.5 is not.
    // A date with a final Z is UTC and one without is local. An unreadable date becomes an empty
    // cell, whereas an unreadable number becomes 0. An unknown type name reads as text.
    const std::vector<Case> cases = {
        {"String", 12, "12"},
        {"String", 1.5, "1.5"},
        {"String", true, "true"},
        {"int", 7, 7},
        {"int", 33.9, 33},
        {"int", -2.7, -2},
        {"int", "41", 41},
        {"int", "forty", 0},
        {"int", "4.5", 0},
        {"int", true, 0},
        {"double", 2.5, 2.5},
        {"double", 3, 3.0},
        {"double", "2.25", 2.25},
        {"double", "2,25", 0.0},
        {"double", false, 0.0},
        {"bool", true, true},
        {"bool", "TRUE", true},
        {"bool", "yes", false},
        {"bool", 2, true},
        {"bool", 0, false},
        {"bool", 1.5, false},
        {"DateTime", "2024-05-06", DateTime::local(2024, 5, 6)},
        {"DateTime", "2024-05-06 07:08:09", DateTime::local(2024, 5, 6, 7, 8, 9)},
        {"DateTime", "2024-05-06T07:08:09.5Z", DateTime::utc(2024, 5, 6, 7, 8, 9, 500)},
        {"DateTime", "someday", SheetCell()},
        {"DateTime", 20240506, SheetCell()},
        {"GenControl", "plain", "plain"},
        {"unknown", 5, "5"},
        {"int", nullptr, SheetCell()},
    };
    for (const auto& k : cases) {
        // Wraps the cell in the smallest sheet that can hold it, one column by one row, so the
        // result is always at row 0, column 0.
        PluginJson j = {{"titles", {"a"}}, {"types", {k.type}}, {"data", {{k.cell}}}};
        auto r = neskaSheetFromJson(j);
        ASSERT_TRUE(r.ok()) << k.type << " " << k.cell.dump() << ": " << r.error();
        EXPECT_EQ(r.value()->data()[0][0], k.expected) << k.type << " " << k.cell.dump();
    }
}

TEST(SheetJson, EdgesOfRowsAndTypes) {
    // More cells than types: the surplus reads as text.
    auto r = neskaSheetFromJson(PluginJson{{"titles", {"n"}}, {"types", {"int"}}, {"data", {{"5", 6, true}}}});
    ASSERT_TRUE(r.ok()) << r.error();
    // Only the first cell has a type, so "5" becomes the number 5 while 6 and true turn into
    // texts.
    EXPECT_EQ(r.value()->data()[0], (SheetRow{5, "6", "true"}));

    auto mismatch = neskaSheetFromJson(PluginJson{{"titles", {"a", "b"}}, {"types", {"int"}}});
    ASSERT_FALSE(mismatch.ok());
    EXPECT_EQ(mismatch.error(), "titles and types must have the same length");

    // Each row must itself be a list; bare numbers in place of rows fail the sheet.
    EXPECT_FALSE(neskaSheetFromJson(PluginJson{{"data", {1, 2}}}).ok());
    // The key column count is read though never written.
    auto keyed = neskaSheetFromJson(PluginJson{{"titles", {"k"}}, {"types", {"String"}}, {"keyColumnCount", 1}});
    ASSERT_TRUE(keyed.ok()) << keyed.error();
    EXPECT_EQ(keyed.value()->keyColumnCount(), 1);
    // 1 << 40 does not fit 32 bits. The count is refused with an error rather than cut down to a
    // smaller number that might look valid.
    auto tooMany = neskaSheetFromJson(
        PluginJson{{"titles", {"k"}}, {"types", {"String"}}, {"keyColumnCount", std::int64_t{1} << 40}});
    ASSERT_FALSE(tooMany.ok());
    EXPECT_EQ(tooMany.error(), "\"keyColumnCount\" must be an integer of 32 bits");
    EXPECT_FALSE(neskaSheetFromJson(PluginJson::object()).value());

    // A control cell that cannot be read warns and keeps what came.
    WarningLines w;
    // The cell's object has a label but no fieldName, so no control can be built. The sheet is
    // still read and the cell keeps the object's JSON text.
    r = neskaSheetFromJson(PluginJson{{"titles", {"c"}}, {"types", {"GenControl"}}, {"data", {{{{"label", "x"}}}}}});
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(r.value()->data()[0][0], SheetCell(R"({"label":"x"})"));
    EXPECT_TRUE(w.any("Warning: Failed to parse value {\"label\":\"x\"} to type GenControl: fieldName is required"));

    // So does an int cell beyond 64 bits: the number stays the real it came as.
    for (double big : {1e19, -1e19}) {
        WarningLines wide;
        r = neskaSheetFromJson(PluginJson{{"titles", {"n"}}, {"types", {"int"}}, {"data", {{big}}}});
        ASSERT_TRUE(r.ok()) << r.error();
        EXPECT_EQ(r.value()->data()[0][0], SheetCell(big));
        EXPECT_TRUE(wide.any("Warning: Failed to parse value " + PluginJson(big).dump() + " to type int: not a finite number"))
            << (wide.lines.empty() ? "" : wide.lines[0]);
    }

    // No title style: 16 bold; no header layout: the default header.
    r = neskaSheetFromJson(PluginJson{{"titles", PluginJson::array()}});
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.value()->titleTextStyle.fontSize, 16);
    EXPECT_TRUE(r.value()->titleTextStyle.bold);
    EXPECT_EQ(r.value()->headerLayout.items.size(), HeaderLayout::defaultLayout().items.size());
    EXPECT_EQ(r.value()->horizontalPadding, 12);
    EXPECT_EQ(r.value()->rowHeight, 30);
    EXPECT_EQ(r.value()->titleHeight, 40);
    EXPECT_TRUE(r.value()->isHeaderVisible);
}

TEST(SheetJson, HeaderLayouts) {
    // Four items go in and two come out. The unknown type "image" and the column with empty data
    // are skipped, and so is the empty first column inside the row.
    PluginJson j = {{"items",
                     {{{"type", "image"}, {"data", {{"data", "logo"}}}},
                      {{"type", "column"}, {"data", {{"data", "Title"}, {"paddingVertical", 2}}}},
                      {{"type", "column"}, {"data", PluginJson::object()}},
                      {{"type", "row"}, {"columns", {PluginJson::object(), {{"padding", {{"top", 1}}}}}}}}}};
    auto r = headerLayoutFromJson(j);
    ASSERT_TRUE(r.ok()) << r.error();
    ASSERT_TRUE(r.value());
    const HeaderLayout& h = *r.value();
    ASSERT_EQ(h.items.size(), 2u);
    const auto& cell = std::get<HeaderColumn>(h.items[0]);
    EXPECT_EQ(cell.data, "Title");
    // Padding runs top, right, bottom, left. paddingVertical sets top and bottom to 2 and leaves
    // the sides at their default of 10.
    EXPECT_EQ(cell.padding, (HeaderPadding{2, 10, 2, 10}));
    EXPECT_EQ(cell.fontSize, 12);
    EXPECT_EQ(cell.fontColor, "#000000");
    EXPECT_EQ(cell.backgroundColor, "#ffffff");
    EXPECT_EQ(cell.fontStyle, "normal");
    EXPECT_EQ(cell.verticalAlignment, "top");
    EXPECT_EQ(cell.textAlign, "left");
    EXPECT_FALSE(cell.width);
    const auto& row = std::get<HeaderRow>(h.items[1]);
    ASSERT_EQ(row.columns.size(), 1u);
    // Only the top was given, so the other three sides show the defaults: 10 right, 5 bottom, 10
    // left.
    EXPECT_EQ(row.columns[0].padding, (HeaderPadding{1, 10, 5, 10}));
    EXPECT_TRUE(row.autoHeight);
    EXPECT_FALSE(row.height);
    EXPECT_TRUE(h.autoHeight);
    EXPECT_FALSE(h.height);
    EXPECT_FALSE(headerLayoutFromJson(PluginJson::object()).value());

    // A font size an int cannot hold fails the layout.
    auto huge = headerLayoutFromJson(
        PluginJson{{"items", {{{"type", "column"}, {"data", {{"data", "x"}, {"fontSize", std::int64_t{1} << 33}}}}}}});
    ASSERT_FALSE(huge.ok());
    EXPECT_EQ(huge.error(), "\"fontSize\" must be an integer of 32 bits");
}

}  // namespace
}  // namespace neska
