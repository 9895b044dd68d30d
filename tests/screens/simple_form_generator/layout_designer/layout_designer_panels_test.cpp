/*
 * Drives the designer's side panels without a window: the hierarchy tree, the palette, the style
 * variables and the property fields. A test opens a layout text into a LayoutDesignerState,
 * selects an element by its path, calls a panel function and compares the element's JSON. The
 * state is shared by the panels, so the tests also count its history entries, which undo steps
 * through. Property rows describe the element as it was when the panel was built, so a panel is
 * built again to see the effect of a change.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "screens/simple_form_generator/layout_designer/layout_designer_panels.h"
#include "screens/simple_form_generator/layout_designer/layout_properties.h"
#include "support/temp_dir.h"

namespace neska {
namespace {

MapRef elementOf(const std::string& json) { return layoutFromJson(Json::parse(json)).map(); }

// Any "define" lines in the text come before the layout's JSON list. Tests that watch
// onTemplateChanged set it on the returned state, after the layout has been opened, so their
// counts start with the first edit.
LayoutDesignerState openedPanels(const std::string& text) {
    LayoutDesignerState s;
    s.setUp(text);
    return s;
}

Json mapJson(const MapRef& m) { return layoutToJson(LayoutValue(m)); }

// Returns the first row with this label in section order, or nullptr when the panel has no such
// field. The pointer leads into the panel passed in. With a panel built inside the call expression
// it is valid until the end of that statement, so a row that is kept needs a named panel.
const PropertyRow* propertyRow(const PropertiesPanel& p, const std::string& label) {
    for (const auto& s : p.sections)
        for (const auto& r : s.rows)
            if (r.label == label) return &r;
    return nullptr;
}

TEST(LayoutHierarchy, NodeLabels) {
    // A map with "columns" and no type is a grid row, marked as header, by its data name, or
    // plainly as row. Texts are cut after 20 characters: the 21 digits lose their last one to the
    // ellipsis, the 20 stay whole. An image shows what follows the last forward slash, so a path
    // with backslashes is shown in full. Missing lists count as 0.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"({"columns":[{},{},{}],"header":true})", "row (3) - header"},
        {R"({"columns":[{}],"data":"R"})", "row (1) - data: R"},
        {R"({"columns":[]})", "row (0) - row"},
        {R"({"type":"text","text":"123456789012345678901"})", "text: 12345678901234567890…"},
        {R"({"type":"text","text":"12345678901234567890"})", "text: 12345678901234567890"},
        {R"({"type":"text","text":""})", "text"},
        {R"({"type":"image","child":{"path":"a/b/logo.png"}})", "image: logo.png"},
        {R"({"type":"image","child":{"path":"C:\\pics\\logo.png"}})", "image: C:\\pics\\logo.png"},
        {R"({"type":"image","child":{"path":""}})", "image"},
        {R"({"type":"datagrid","rows":[{},{}],"columnWidths":[1,2,3]})", "datagrid (2 x 3)"},
        {R"({"type":"datagrid"})", "datagrid (0 x 0)"},
        {R"({"type":"row","children":[{},{}]})", "row (2)"},
        {R"({"type":"column"})", "column (0)"},
        {R"({"type":"emptySpace","height":20})", "emptySpace (h: 20)"},
        {R"({"type":"emptySpace"})", "emptySpace"},
        {R"({"type":"other"})", "other"},
        {R"({})", "element"},
    };
    for (const auto& [json, label] : cases) EXPECT_EQ(labelForNode(*elementOf(json)), label) << json;
}

TEST(LayoutHierarchy, RowsGapsAndGridPaths) {
    // A list of n elements has n + 1 gaps to drop into, so even an empty layout has one row.
    EXPECT_EQ(hierarchyRows(std::make_shared<LayoutList>(), {}).size(), 1u);
    const auto s = openedPanels(R"([{"type":"datagrid","columnWidths":[1,1,1],"rows":[
        {"header":true,"columns":[{"type":"text","text":"a"},{"type":"text","text":"b"},{"type":"text","text":"c"}]},
        {"data":"R","columns":[{"type":"text","text":"d"},{"type":"text","text":"e"},{"type":"text","text":"f"}]}]},
        {"type":"row","children":[]}])");
    // With nothing expanded, two elements give five rows: gap, node, gap, node, gap. The nodes are
    // therefore at the odd indexes 1 and 3 checked below.
    const auto collapsed = hierarchyRows(s.invoiceData, {});
    std::vector<std::string> lines;
    for (const auto& r : collapsed) lines.push_back(r.kind == HierarchyRow::Kind::gap ? r.gapKey : r.path + " " + r.label);
    EXPECT_EQ(lines, (std::vector<std::string>{"root_insert_0", "root[0] datagrid (2 x 3)", "root_insert_1",
                                                "root[1] row (0)", "root_insert_2"}));
    EXPECT_TRUE(collapsed[1].expandable);
    EXPECT_FALSE(collapsed[3].expandable);  // an empty container is a leaf
    // A node shows its children only when its own path is in the expanded set, so the grid and
    // both of its rows are listed here. In a grid path the second index is the row and the third
    // the column: root[0][1][2] is the last cell of the data row.
    const auto open = hierarchyRows(s.invoiceData, {"root[0]", "root[0][0]", "root[0][1]"});
    std::vector<std::string> nodes;
    for (const auto& r : open)
        if (r.kind == HierarchyRow::Kind::node) nodes.push_back(r.path + " " + r.label);
    EXPECT_EQ(nodes, (std::vector<std::string>{
                         "root[0] datagrid (2 x 3)", "root[0][0] row (3) - header", "root[0][0][0] text: a",
                         "root[0][0][1] text: b", "root[0][0][2] text: c", "root[0][1] row (3) - data: R",
                         "root[0][1][0] text: d", "root[0][1][1] text: e", "root[0][1][2] text: f", "root[1] row (0)"}));
    // Index 0 is the top gap and 1 the grid itself, so 2 is the first gap inside the grid and 3 is
    // its header row. Gap keys are built from the parent's path, which keeps them distinct between
    // levels.
    EXPECT_EQ(open[2].gapKey, "root[0]_insert_0");
    EXPECT_EQ(open[3].icon, LayoutIcon::tableRows);
}

TEST(LayoutHierarchy, ParentPathsFollowTheElement) {
    const auto s = openedPanels(R"([{"type":"text","text":"x"},{"type":"row","children":[{"type":"column","children":[
        {"type":"text","text":"deep"}]}]}])");
    const MapRef deep = s.findElementByPath("root[1][0][0]");
    // The element is found by its address, not by its content, and its own path is not part of the
    // result. A top-level element has no parents, and a new element that is not in the layout
    // gives an empty set too.
    EXPECT_EQ(collectAllParentPaths(deep.get(), s.invoiceData), (std::set<std::string>{"root[1]", "root[1][0]"}));
    EXPECT_TRUE(collectAllParentPaths(s.findElementByPath("root[0]").get(), s.invoiceData).empty());
    EXPECT_TRUE(collectAllParentPaths(createElementFromTemplate("text").get(), s.invoiceData).empty());
    std::set<std::string> paths;
    // This one works on the path text alone: the last index is dropped and the remaining prefixes
    // are collected, without the bare "root".
    addAllIntermediatePaths("root[0][2][1]", paths);
    EXPECT_EQ(paths, (std::set<std::string>{"root[0]", "root[0][2]"}));
}

TEST(LayoutHierarchy, DropsRecordTwoEntriesOrNone) {
    auto s = openedPanels(R"([{"type":"text","text":"a"},{"type":"row","children":[]},{"type":"text","text":"b","width":50}])");
    std::vector<std::string> told;
    // Counts the notifications: the two successful moves below send four, one for each history
    // entry, and the refused drop sends none.
    s.onTemplateChanged = [&](const std::string& t) { told.push_back(t); };
    EXPECT_FALSE(HierarchyDrag::canStart(s, true));
    // A text without size into a row: refused, nothing recorded, the drag ends.
    HierarchyDrag::start(s, s.findElementByPath("root[0]"), "root[0]");
    // The row takes a child only with a size, and text "a" has neither width nor height. The
    // history still holds just the entry made on opening, and draggedElement is cleared so that
    // the next drag starts fresh.
    EXPECT_EQ(HierarchyDrag::dropOn(s, "root[1]"), DropOutcome::refusedSize);
    EXPECT_EQ(s.history.size(), 1u);
    EXPECT_FALSE(s.draggedElement);
    // A sized text into the row: moved, selected, two entries.
    const MapRef b = s.findElementByPath("root[2]");
    HierarchyDrag::start(s, b, "root[2]");
    // A move takes the same map out of one list and puts it into another. The pointer b therefore
    // stays valid, is what gets selected, and can be used to ask for the new path.
    EXPECT_EQ(HierarchyDrag::dropOn(s, "root[1]"), DropOutcome::moved);
    EXPECT_EQ(s.history.size(), 3u);
    EXPECT_EQ(s.selectedElement, b);
    EXPECT_EQ(s.pathOf(b.get()), "root[1][0]");
    // Into a gap at the top.
    HierarchyDrag::start(s, b, "root[1][0]");
    // The target is given as the parent's path and a gap index, so gap 0 of "root" makes the
    // element the first of the layout. This second move takes the history from 3 entries to 5.
    EXPECT_EQ(HierarchyDrag::dropBetween(s, "root", 0), DropOutcome::moved);
    EXPECT_EQ(s.pathOf(b.get()), "root[0]");
    EXPECT_EQ(s.history.size(), 5u);
    EXPECT_EQ(told.size(), 4u);
}

TEST(LayoutDesignerScreen, Sizes) {
    struct Case {
        double window;
        bool full, imageOnly;
        const char* selected;
        double w, left, right, canvas, height;
    };
    // The side panels are shares of the width and the canvas gets the rest: 982 x 0.22 = 216.04 on
    // the left, 982 x 0.18 = 176.76 on the right, leaving 589.2. In full size the right share is
    // 0.25, so 1600 gives 352, 400 and 848. The height is the canvas times 1.41. In image-only
    // mode the right panel has width 0 unless an image is selected, and the canvas takes over that
    // space.
    const std::vector<Case> cases = {
        {1400, false, false, nullptr, 982, 216.04, 176.76, 589.2, 830.772},
        {1602, true, false, nullptr, 1600, 352, 400, 848, 1195.68},
        {1400, false, true, R"({"type":"text"})", 982, 216.04, 0, 765.96, 1080.0036},
        {1400, false, true, nullptr, 982, 216.04, 0, 765.96, 1080.0036},
        {1400, false, true, R"({"type":"image"})", 982, 216.04, 176.76, 589.2, 830.772},
    };
    for (const auto& c : cases) {
        // designerSizes gets a raw pointer, so sel has to hold the parsed element for as long as
        // the call runs.
        const MapRef sel = c.selected ? elementOf(c.selected) : nullptr;
        const DesignerSizes s = designerSizes(c.window, c.full, 1000, c.imageOnly, sel.get());
        EXPECT_NEAR(s.width, c.w, 1e-9);
        EXPECT_NEAR(s.left, c.left, 1e-9);
        EXPECT_NEAR(s.right, c.right, 1e-9);
        EXPECT_NEAR(s.canvas, c.canvas, 1e-9);
        EXPECT_NEAR(s.height, c.height, 1e-6);
    }
}

TEST(LayoutDesignerScreen, PaletteCarriesPropertiesAndDoneInsertsADeepCopy) {
    auto s = openedPanels(R"([{"type":"row","width":200,"color":"#EEEEEE","children":[]},
        {"type":"text","text":"t","textStyle":{"size":9},"padding":{"top":3}}])");
    DesignerPalette palette;
    palette.show(s);
    // Nothing has been chosen yet, so there is nothing to add.
    EXPECT_FALSE(palette.canAdd());
    s.selectedElement = s.findElementByPath("root[0]");
    // Choosing makes a new element from a template and selects it without putting it into the
    // layout. It carries over the colour and width of the row selected before; the row's children
    // are left behind.
    palette.choose(s, 2);  // Text
    EXPECT_EQ(mapJson(s.selectedElement), Json::parse(R"({"type":"text","text":"New Text","textStyle":{"size":14,
        "color":"#000000","textAlign":"left","verticalAlign":"top","bold":false},"color":"#EEEEEE","width":200})"));
    palette.choose(s, 3);  // then Image: takes the unattached text's colour and width
    EXPECT_EQ(mapJson(s.selectedElement)["color"], "#EEEEEE");
    EXPECT_EQ(mapJson(s.selectedElement)["width"], 200);
    EXPECT_EQ(mapJson(s.selectedElement)["type"], "image");
    // Adding puts the chosen element itself at the front of the layout, not a copy, and closes the
    // palette. The first round chooses twice and the second once, yet each ends two history
    // entries higher, so choosing records nothing.
    palette.add(s);
    EXPECT_EQ(s.history.size(), 3u);
    EXPECT_EQ(s.invoiceData->items.front().map(), s.selectedElement);
    EXPECT_FALSE(palette.showing);
    // Done with a layout element selected: a copy that shares nothing with it.
    palette.show(s);
    palette.choose(s, 2);
    // The image added at the front has moved the row to root[1] and the text to root[2].
    const MapRef text = s.findElementByPath("root[2]");
    s.selectedElement = text;
    // The selected element is already in the layout, so a copy is added and becomes the selection.
    // The nested maps have to be copied as well: with a shared textStyle or padding, the two edits
    // below would change the original's 9 and 3 to 30.
    palette.add(s);
    s.selectedElement->map("textStyle")->set("size", Json(30));
    s.selectedElement->map("padding")->set("top", Json(30));
    EXPECT_EQ(text->map("textStyle")->scalar("size"), 9);
    EXPECT_EQ(text->map("padding")->scalar("top"), 3);
    EXPECT_EQ(historyBadge(s), "5/5");
}

TEST(LayoutStyleVariables, Colours) {
    // Surrounding spaces and a leading "#", "0x" or both are dropped. Six digits then get full
    // opacity, and eight digits bring their own alpha first. Anything else, including the
    // three-digit short form, a colour name and no value, becomes opaque black.
    const std::vector<std::pair<std::optional<std::string>, uint32_t>> cases = {
        {"#cecece", 0xFFCECECE}, {"cecece", 0xFFCECECE}, {"0xcecece", 0xFFCECECE}, {"#0XCECECE", 0xFFCECECE},
        {"80FF0000", 0x80FF0000}, {"#fff", 0xFF000000}, {"red", 0xFF000000}, {"", 0xFF000000},
        {std::nullopt, 0xFF000000}, {" #00ff00 ", 0xFF00FF00}, {"#zzzzzz", 0xFF000000},
    };
    for (const auto& [text, colour] : cases) EXPECT_EQ(parseColorOrBlack(text), colour) << text.value_or("none");
    // The alpha byte is dropped on the way back, so a half transparent white and a fully
    // transparent one both give "#FFFFFF".
    EXPECT_EQ(colorToHex6(0x00FFFFFF), "#FFFFFF");
    EXPECT_EQ(colorToHex6(0x80FFFFFF), "#FFFFFF");
    EXPECT_EQ(colorToHex6(0xFF0A0B0C), "#0A0B0C");
}

TEST(LayoutStyleVariables, ParseApplyAndRows) {
    // A define may be written without its outer braces; the parser adds them. A number, or a text
    // that is no JSON even then, gives no map.
    EXPECT_EQ(parseVariableToMap(Json(R"( "color": "#cecece" )")), Json::parse(R"({"color":"#cecece"})"));
    EXPECT_FALSE(parseVariableToMap(Json(12)));
    EXPECT_FALSE(parseVariableToMap(Json("not json")));
    auto s = openedPanels("define grey = \"color\": \"#cecece\"\ndefine big = {\"font\":\"x\",\"size\":20,\"color\":\"#111111\"}\n"
                    "define edge = {\"top\":{\"color\":\"#000000\"}}\n"
                    R"([{"type":"text","text":"a"}])");
    const auto rows = variableRows(s);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].displayName, "grey (Color)");
    EXPECT_EQ(rows[1].displayName, "big (Color)");  // a text style holding a colour is a colour variable
    EXPECT_EQ(rows[2].displayName, "");             // no style variable: Edit and Delete, no Apply
    // Apply needs two things: a selected element and a variable of a known style kind. After the
    // selection "grey" can be applied, but "edge" still cannot, because its bare "top" key belongs
    // to no kind.
    EXPECT_FALSE(rows[0].canApply);
    s.selectedElement = s.findElementByPath("root[0]");
    EXPECT_TRUE(variableRows(s)[0].canApply);
    EXPECT_FALSE(variableRows(s)[2].canApply);
    EXPECT_FALSE(applyVariable(s, "edge"));
    // The kind decides what is copied. As a colour variable, "big" gives the element its colour
    // and the link, while its font and size are not taken over.
    EXPECT_TRUE(applyVariable(s, "big"));
    EXPECT_EQ(mapJson(s.selectedElement), Json::parse(R"({"type":"text","text":"a","color":"#111111","variable":"big"})"));
    // Applying a second variable replaces both the colour and the link of the first.
    EXPECT_TRUE(applyVariable(s, "grey"));
    EXPECT_EQ(mapJson(s.selectedElement)["color"], "#cecece");
    EXPECT_EQ(mapJson(s.selectedElement)["variable"], "grey");
}

TEST(LayoutStyleVariables, AddSaveAndDelete) {
    auto s = openedPanels("define grey = {\"color\":\"#cecece\"}\ndefine pad = {\"padding\":{\"top\":1}}\n"
                    R"([{"type":"text","text":"a","variable":"grey","color":"#cecece"},{"type":"text","text":"b","variable":"B"}])");
    VariableDialogValues add;
    add.name = "title";
    // The returned text is the reason for a refusal, empty when there is none. With the dialog's
    // initial values the text style group alone is on, so the new variable holds just that group,
    // and it goes to the front of the list.
    EXPECT_EQ(addVariable(s, add), "");
    EXPECT_EQ(s.variables.front().first, "title");
    EXPECT_EQ(s.variables.front().second, Json::parse(R"({"textStyle":{"font":"helvetica","size":8,"bold":false,
        "color":"#000000","textAlign":"left","verticalAlign":"top"}})"));
    EXPECT_EQ(variableRows(s)[0].displayName, "title (Text Style)");
    const size_t entries = s.history.size();
    add.name = "grey";  // known name: refused
    EXPECT_NE(addVariable(s, add), "");
    add.name = "  ";
    // A blank name is not reported as an error, but nothing is added either, as the unchanged
    // history shows.
    EXPECT_EQ(addVariable(s, add), "");
    EXPECT_EQ(s.history.size(), entries);
    // The image type hides the text style group.
    VariableDialogValues image;
    image.name = "img";
    image.setElementType("image");
    image.bordersOn = true;
    image.borderTop = "#FF0000";
    EXPECT_EQ(image.variableMap(), Json::parse(R"({"borders":{"top":{"color":"#FF0000"}}})"));
    // An empty colour leaves out that side. The group is still switched on, so an empty "borders"
    // map remains.
    image.borderTop.clear();
    EXPECT_EQ(image.variableMap(), Json::parse(R"({"borders":{}})"));
    // Edit grey as B: both linked elements follow, the row stays, the define goes last.
    VariableDialogValues edit = VariableDialogValues::forEdit("grey", s.variables[1].second);
    EXPECT_TRUE(edit.colorOn);
    EXPECT_FALSE(edit.textStyleOn);
    edit.name = "pad";
    EXPECT_NE(saveVariable(s, "grey", edit), "");  // onto another variable: refused
    edit.name = "B";
    edit.color = "#123456";
    // Renaming looks for elements linked to the old name and to the new one. The second element
    // was already linked to "B" before a variable of that name existed, so it takes the new colour
    // as well.
    EXPECT_EQ(saveVariable(s, "grey", edit), "");
    // Two orders are kept: variableNames holds the rows as shown, where "B" keeps the place of
    // "grey", while the variables list has it moved to the end.
    EXPECT_EQ(s.variableNames, (std::vector<std::string>{"title", "B", "pad"}));
    EXPECT_EQ(s.variables.back().first, "B");
    EXPECT_EQ(mapJson(s.findElementByPath("root[0]"))["variable"], "B");
    EXPECT_EQ(mapJson(s.findElementByPath("root[0]"))["color"], "#123456");
    EXPECT_EQ(mapJson(s.findElementByPath("root[1]"))["color"], "#123456");
    deleteVariable(s, "B");
    EXPECT_EQ(s.variableNames, (std::vector<std::string>{"title", "pad"}));
    EXPECT_EQ(mapJson(s.findElementByPath("root[0]"))["variable"], "B");  // the link stays
    // A copied value is the element's own.
    s.findElementByPath("root[0]")->set("color", Json("#000000"));
    EXPECT_EQ(s.variables.size(), 2u);
}

TEST(LayoutProperties, CommonTextAndMergedTyping) {
    auto s = openedPanels(R"([{"type":"text","text":"Total","width":10,"textStyle":{"size":9}}])");
    std::vector<std::string> told;
    s.onTemplateChanged = [&](const std::string& t) { told.push_back(t); };
    s.selectedElement = s.findElementByPath("root[0]");
    auto panel = buildPropertiesPanel(s, false, "");
    ASSERT_TRUE(propertyRow(panel, "Width"));
    EXPECT_EQ(propertyRow(panel, "Width")->shown, "10");
    // The element has no "color" key; the field shows white as the default without writing it.
    EXPECT_EQ(propertyRow(panel, "Background Color")->shown, "#FFFFFF");
    EXPECT_TRUE(propertyRow(panel, "Text Content")->editButton);
    // The key joins the label with the element's identity, so the same field of another element
    // has another key.
    EXPECT_EQ(propertyRow(panel, "Text Content")->fieldKey, "Text Content_" + elementIdentity(s.selectedElement.get()));
    // Three keystrokes in one field are one entry; another field starts another.
    for (const char* typed : {"Total!", "Total!!", "Total!!!"})
        applyPropertyChange(s, *propertyRow(buildPropertiesPanel(s, false, ""), "Text Content"), typed);
    // The entry made on opening plus one for the three keystrokes. Listeners are still told about
    // each keystroke.
    EXPECT_EQ(s.history.size(), 2u);
    EXPECT_EQ(told.size(), 3u);
    // The typed text is stored as a number, so "007" reads 7 afterwards. Clearing the field
    // removes the key instead of storing 0 or an empty text.
    applyPropertyChange(s, *propertyRow(buildPropertiesPanel(s, false, ""), "Width"), "007");
    EXPECT_EQ(s.history.size(), 3u);
    EXPECT_EQ(propertyRow(buildPropertiesPanel(s, false, ""), "Width")->shown, "7");
    applyPropertyChange(s, *propertyRow(buildPropertiesPanel(s, false, ""), "Width"), "");
    EXPECT_FALSE(s.selectedElement->has("width"));
    EXPECT_EQ(s.history.size(), 3u);  // both edits of Width are one entry
    // One undo takes back both Width edits at once, giving the width 10 again while the merged
    // text stays. The second undo returns to the text the layout was opened with.
    s.undo();
    EXPECT_EQ(s.selectedElement->text("text"), "Total!!!");
    EXPECT_EQ(s.selectedElement->scalar("width"), 10);
    s.undo();
    EXPECT_EQ(s.findElementByPath("root[0]")->text("text"), "Total");
    s.selectedElement = s.findElementByPath("root[0]");
    // The two switches store "off" differently: Bold writes an explicit false into textStyle,
    // while Page Footer removes its key.
    applyPropertyChange(s, *propertyRow(buildPropertiesPanel(s, false, ""), "Bold"), "false");
    EXPECT_EQ(s.selectedElement->map("textStyle")->scalar("bold"), false);
    applyPropertyChange(s, *propertyRow(buildPropertiesPanel(s, false, ""), "Page Footer"), "true");
    applyPropertyChange(s, *propertyRow(buildPropertiesPanel(s, false, ""), "Page Footer"), "false");
    EXPECT_FALSE(s.selectedElement->has("pageFooter"));
}

TEST(LayoutProperties, GridsCellsRowsAndBorders) {
    auto s = openedPanels(R"([{"type":"datagrid","columnWidths":[300,300],"rows":[{"columns":[{"type":"text","text":"c"}]}]}])");
    s.selectedElement = s.findElementByPath("root[0]");
    auto panel = buildPropertiesPanel(s, false, "");
    // A grid gets its width from its columns, so it has no Width field. Data Binding is missing
    // because this grid has a single row; the grid of three rows in EdgeCasesOfOneChange has the
    // field.
    EXPECT_FALSE(propertyRow(panel, "Width"));
    EXPECT_FALSE(propertyRow(panel, "Data Binding"));
    const PropertyRow* message = nullptr;
    for (const auto& r : panel.sections[2].rows)
        if (r.kind == PropertyRow::Kind::message) message = &r;
    ASSERT_TRUE(message);
    EXPECT_EQ(message->messageColor, 0xFFF44336u);
    // No row heights are stored yet, so the field reads 0. Typing 25 creates the "rowHeights" list
    // with that one value.
    EXPECT_EQ(propertyRow(panel, "Row 1:")->shown, "0");
    applyPropertyChange(s, *propertyRow(panel, "Row 1:"), "25");
    EXPECT_EQ(layoutToJson(LayoutValue(s.selectedElement->list("rowHeights"))), Json::array({25}));
    // A cell: Colspan instead of the size; 0 removes it and reads 1 again.
    s.selectedElement = s.findElementByPath("root[0][0][0]");
    panel = buildPropertiesPanel(s, false, "");
    EXPECT_FALSE(propertyRow(panel, "Width"));
    EXPECT_EQ(propertyRow(panel, "Colspan")->shown, "1");
    applyPropertyChange(s, *propertyRow(panel, "Colspan"), "2");
    EXPECT_EQ(s.selectedElement->scalar("colspan"), 2);
    applyPropertyChange(s, *propertyRow(buildPropertiesPanel(s, false, ""), "Colspan"), "0");
    EXPECT_FALSE(s.selectedElement->has("colspan"));
    // The row: its own section; Number of Columns ignores 0.
    s.selectedElement = s.findElementByPath("root[0][0]");
    panel = buildPropertiesPanel(s, false, "");
    EXPECT_EQ(panel.headerText, "Element");
    const size_t entries = s.history.size();
    // A change that is ignored returns false and records no entry, so undo does not gain an empty
    // step.
    EXPECT_FALSE(applyPropertyChange(s, *propertyRow(panel, "Number of Columns"), "0"));
    EXPECT_EQ(s.history.size(), entries);
    // Borders: two coloured sides take the width; the unified field stays empty.
    s.selectedElement = s.findElementByPath("root[0][0][0]");
    applyPropertyChange(s, *propertyRow(buildPropertiesPanel(s, false, ""), "Top Border Color"), "#FF0000");
    applyPropertyChange(s, *propertyRow(buildPropertiesPanel(s, false, ""), "Left Border Color"), "#FF0000");
    // The width goes to the sides that exist, here top and left; it does not create the missing
    // two.
    applyPropertyChange(s, *propertyRow(buildPropertiesPanel(s, false, ""), "Border Width"), "2");
    EXPECT_EQ(mapJson(s.selectedElement)["borders"],
              Json::parse(R"({"top":{"color":"#FF0000","width":2},"left":{"color":"#FF0000","width":2}})"));
    // The unified field shows a value when the four sides agree. Here two sides have the width 2
    // and two are missing, so it is empty. Once All Borders Color has created the four sides and
    // the width is set again, it reads 2.
    EXPECT_EQ(propertyRow(buildPropertiesPanel(s, false, ""), "Border Width")->shown, "");
    applyPropertyChange(s, *propertyRow(buildPropertiesPanel(s, false, ""), "All Borders Color"), "#00FF00");
    applyPropertyChange(s, *propertyRow(buildPropertiesPanel(s, false, ""), "Border Width"), "2");
    EXPECT_EQ(propertyRow(buildPropertiesPanel(s, false, ""), "Border Width")->shown, "2");
    EXPECT_EQ(propertyRow(buildPropertiesPanel(s, false, ""), "All Borders Color")->shown, "#00FF00");
    // A blank colour removes the whole side, including its width.
    applyPropertyChange(s, *propertyRow(buildPropertiesPanel(s, false, ""), "Top Border Color"), " ");
    EXPECT_FALSE(s.selectedElement->map("borders")->has("top"));
}

TEST(LayoutProperties, ImagesVariablesAndTheImageOnlyMode) {
    auto s = openedPanels("define grey = {\"color\":\"#cecece\",\"padding\":{\"top\":2}}\n"
                    R"([{"type":"image","horizontalAlign":"left","child":{"path":"p.png"}},
                        {"type":"text","text":"t","color":"#cecece","padding":{"top":2}}])");
    s.selectedElement = s.findElementByPath("root[1]");
    // The element has no link of its own; "grey" is shown because both its colour and its padding
    // match.
    EXPECT_EQ(propertyRow(buildPropertiesPanel(s, false, ""), "Select Variable")->shown, "grey");
    EXPECT_EQ(buildPropertiesPanel(s, true, "").hint, "Select an image to edit");
    // None gives up the variable but leaves the copied colour in the element.
    applyPropertyChange(s, *propertyRow(buildPropertiesPanel(s, false, ""), "Select Variable"), "None");
    EXPECT_EQ(mapJson(s.selectedElement)["color"], "#cecece");
    s.selectedElement = s.findElementByPath("root[0]");
    auto panel = buildPropertiesPanel(s, false, "logo.png");
    // The alignment is read from the element when it is stored there, but a change is written into
    // the "child" map.
    EXPECT_EQ(propertyRow(panel, "Horizontal Align")->shown, "left");
    applyPropertyChange(s, *propertyRow(panel, "Horizontal Align"), "right");
    EXPECT_EQ(s.selectedElement->map("child")->text("horizontalAlign"), "right");
    const size_t entries = s.history.size();
    applyPropertyChange(s, *propertyRow(buildPropertiesPanel(s, false, "logo.png"), "Company Logo"), "true");
    // With a logo path given, switching the logo on makes two changes, the flag and the picture's
    // path, each with its own entry.
    EXPECT_EQ(s.history.size(), entries + 2);
    EXPECT_EQ(s.selectedElement->map("child")->text("path"), "logo.png");
    // In image-only mode a selected image gets a single section of four fields. A selected text
    // gets the hint checked above instead.
    const auto reduced = buildPropertiesPanel(s, true, "");
    ASSERT_EQ(reduced.sections.size(), 1u);
    EXPECT_EQ(reduced.sections[0].rows.size(), 4u);
}

// One change of the panel each: what the selected element holds after it, how many entries it
// recorded, and what the field reads once the panel is built again.
TEST(LayoutProperties, EdgeCasesOfOneChange) {
    struct Case {
        const char* what;
        const char* layout;
        const char* path;
        const char* logoPath;  // "" in a cloud folder
        const char* label;
        const char* typed;
        const char* after;  // the selected element afterwards
        size_t entries;
        const char* shownAfter;  // nullptr: the field is gone or not read
    };
    // The header row is not counted, so Number of Rows reads 2 for these three rows, and taking 0
    // removes both data rows but leaves the header. Data Binding belongs to the second row, the
    // first one after the header.
    const char* grid = R"([{"type":"datagrid","columnWidths":[100],"rows":[
        {"header":true,"columns":[{"type":"text","text":"H"}]},
        {"data":"R","columns":[{"type":"text","text":"d"}]},
        {"data":"R","columns":[{"type":"text","text":"e"}]}]}])";
    // The sides differ in two ways: one has a width, and one has spaces around its colour. They
    // still count as the same colour, so All Borders Color reads "#FF0000".
    const char* boxed = R"([{"type":"text","text":"t","borders":{"left":{"color":"#FF0000","width":1},
        "right":{"color":"#FF0000"},"top":{"color":" #FF0000 "},"bottom":{"color":"#FF0000"}}}])";
    // A null "after" means that the element must stay as it was. The number of entries is given
    // separately, because a blank All Borders Color leaves the element unchanged and still records
    // one.
    const Case cases[] = {
        {"Data Binding edits the second row only", grid, "root[0]", "", "Data Binding", "lines",
         R"({"type":"datagrid","columnWidths":[100],"rows":[{"header":true,"columns":[{"type":"text","text":"H"}]},
             {"data":"lines","columns":[{"type":"text","text":"d"}]},{"data":"R","columns":[{"type":"text","text":"e"}]}]})",
         1, "lines"},
        {"Number of Rows takes 0: the header stays", grid, "root[0]", "", "Number of Rows", "0",
         R"({"type":"datagrid","columnWidths":[100],"rows":[{"header":true,"columns":[{"type":"text","text":"H"}]}],
             "rowHeights":[20]})",
         1, "0"},
        {"Number of Rows without a number: nothing", grid, "root[0]", "", "Number of Rows", "", nullptr, 0, "2"},
        {"a blank All Borders Color writes nothing but is an entry", boxed, "root[0]", "", "All Borders Color", "  ",
         nullptr, 1, "#FF0000"},
        {"All Borders Color keeps each side's width", boxed, "root[0]", "", "All Borders Color", "#00FF00",
         R"({"type":"text","text":"t","borders":{"left":{"color":"#00FF00","width":1},"right":{"color":"#00FF00"},
             "top":{"color":"#00FF00"},"bottom":{"color":"#00FF00"}}})",
         1, "#00FF00"},
        {"Company Logo in a cloud folder: the flag alone", R"([{"type":"image","child":{"path":"own.png"}}])", "root[0]",
         "", "Company Logo", "true", R"({"type":"image","child":{"path":"own.png"},"isLogo":true})", 1, "true"},
        {"Company Logo with a logo file: the path too, a second entry", R"([{"type":"image","child":{"path":"own.png"}}])",
         "root[0]", "/pictures/logo.png", "Company Logo", "true",
         R"({"type":"image","child":{"path":"/pictures/logo.png"},"isLogo":true})", 2, "true"},
        {"Company Logo off removes the flag, the path stays",
         R"([{"type":"image","isLogo":true,"child":{"path":"/pictures/logo.png"}}])", "root[0]", "/pictures/logo.png",
         "Company Logo", "false", R"({"type":"image","child":{"path":"/pictures/logo.png"}})", 1, "false"},
        {"Print When blank removes it", R"([{"type":"datagrid","rows":[{"printWhen":"x","columns":[]}]}])", "root[0][0]",
         "", "Print When", " ", R"({"columns":[]})", 1, ""},
        {"a text saved from its editor replaces it", R"([{"type":"text","text":"old"}])", "root[0]", "", "Text Content",
         "new\nlines", R"({"type":"text","text":"new\nlines"})", 1, "new\nlines"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto s = openedPanels(c.layout);
        s.selectedElement = s.findElementByPath(c.path);
        ASSERT_TRUE(s.selectedElement);
        // This has to be taken before the change, since the JSON is compared with the same element
        // afterwards.
        const Json expected = c.after ? Json::parse(c.after) : mapJson(s.selectedElement);
        const size_t before = s.history.size();
        const PropertiesPanel panel = buildPropertiesPanel(s, false, c.logoPath);
        const PropertyRow* row = propertyRow(panel, c.label);
        ASSERT_TRUE(row);
        applyPropertyChange(s, *row, c.typed);
        EXPECT_EQ(mapJson(s.selectedElement), expected);
        EXPECT_EQ(s.history.size(), before + c.entries);
        // The old row still holds the text from before the change, so the field is read from a
        // newly built panel.
        const PropertiesPanel rebuilt = buildPropertiesPanel(s, false, c.logoPath);
        const PropertyRow* again = propertyRow(rebuilt, c.label);
        ASSERT_TRUE(again);
        EXPECT_EQ(again->shown, c.shownAfter);
    }
}

TEST(LayoutProperties, NoSelectionGivesAnEmptyPanel) {
    auto s = openedPanels(R"([{"type":"text","text":"t"}])");
    for (bool imageOnly : {false, true}) {
        const PropertiesPanel panel = buildPropertiesPanel(s, imageOnly, "/pictures/logo.png");
        // Without a selection even the image-only mode gives no hint; "Select an image to edit"
        // appears when something other than an image is selected.
        EXPECT_TRUE(panel.empty);
        EXPECT_TRUE(panel.sections.empty());
        EXPECT_EQ(panel.hint, "");
    }
}

// The variable a panel shows for an element without its own link: the first of the defines whose
// keys (all but "type") the element carries with equal values.
TEST(LayoutProperties, TheFirstMatchingVariableIsShown) {
    // An element's own link wins over an earlier match. Numbers compare by value, so 12.0 matches
    // 12, and further keys in the element do not matter. Texts compare exactly, so "#CECECE" is
    // not "#cecece". A define holding nothing but a type has no key left to compare and matches.
    // Equal columnWidths lists do not count as a match, and a define that cannot be parsed is
    // passed over.
    const struct {
        const char* defines;
        const char* element;
        const char* shown;
    } cases[] = {
        {"define grey = {\"color\":\"#cecece\"}\ndefine alsoGrey = \"color\": \"#cecece\"\n", R"({"type":"text","color":"#cecece"})",
         "grey"},
        {"define alsoGrey = \"color\": \"#cecece\"\ndefine grey = {\"color\":\"#cecece\"}\n", R"({"type":"text","color":"#cecece"})",
         "alsoGrey"},
        {"define grey = {\"color\":\"#cecece\"}\ndefine alsoGrey = {\"color\":\"#cecece\"}\n",
         R"({"type":"text","color":"#cecece","variable":"alsoGrey"})", "alsoGrey"},
        {"define wide = {\"color\":\"#cecece\",\"padding\":{\"top\":2}}\ndefine grey = {\"color\":\"#cecece\"}\n",
         R"({"type":"text","color":"#cecece"})", "grey"},
        {"define pad = {\"padding\":{\"top\":12.0}}\n", R"({"type":"text","padding":{"top":12,"left":1}})", "pad"},
        {"define kind = {\"type\":\"image\"}\ndefine grey = {\"color\":\"#cecece\"}\n", R"({"type":"text","color":"#cecece"})",
         "kind"},
        {"define widths = {\"columnWidths\":[1]}\n", R"({"type":"datagrid","columnWidths":[1]})", "None"},
        {"define broken = {not json\ndefine grey = {\"color\":\"#cecece\"}\n", R"({"type":"text","color":"#cecece"})", "grey"},
        {"define grey = {\"color\":\"#cecece\"}\n", R"({"type":"text","color":"#CECECE"})", "None"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.defines);
        auto s = openedPanels(std::string(c.defines) + "[" + c.element + "]");
        s.selectedElement = s.findElementByPath("root[0]");
        const PropertiesPanel panel = buildPropertiesPanel(s, false, "");
        const PropertyRow* row = propertyRow(panel, "Select Variable");
        ASSERT_TRUE(row);
        EXPECT_EQ(row->shown, c.shown);
    }
}

// A text-style define that holds a colour is a colour variable: its edit dialog opens with only
// the colour group on, and Save keeps only the colour.
TEST(LayoutStyleVariables, ATextStyleDefineWithAColourEditsAsAColour) {
    auto s = openedPanels("define big = {\"font\":\"arial\",\"size\":20,\"bold\":true,\"color\":\"#111111\","
                          "\"textAlign\":\"center\",\"verticalAlign\":\"bottom\"}\n"
                          R"([{"type":"text","text":"a","variable":"big","color":"#111111"}])");
    const VariableDialogValues edit = VariableDialogValues::forEdit("big", s.variables[0].second);
    EXPECT_EQ(edit.elementType, "text");
    EXPECT_FALSE(edit.textStyleOn);
    EXPECT_TRUE(edit.colorOn);
    EXPECT_FALSE(edit.paddingOn);
    EXPECT_FALSE(edit.bordersOn);
    EXPECT_EQ(edit.color, "#111111");
    // Saving under the variable's own name is no clash with a known name. The map is rebuilt from
    // the groups that are on, so font, size, bold and both alignments are gone from the define
    // afterwards.
    EXPECT_EQ(saveVariable(s, "big", edit), "");
    EXPECT_EQ(s.variables[0].second, Json::parse(R"({"color":"#111111"})"));
    EXPECT_EQ(variableRows(s)[0].displayName, "big (Color)");
    EXPECT_EQ(mapJson(s.findElementByPath("root[0]")),
              Json::parse(R"({"type":"text","text":"a","variable":"big","color":"#111111"})"));
}

// Apply of a "type" variable changes the element's type and its link, nothing else; a define
// that also holds a colour is a colour variable (colour comes first in the order of kinds).
TEST(LayoutStyleVariables, ApplyingATypeVariableChangesTheTypeAlone) {
    // Written with or without braces, the first two defines act alike. In the third the colour
    // decides the kind, so the element takes "#123456" and stays an image although the define also
    // names a type.
    const struct {
        const char* define;
        const char* displayName;
        const char* after;
    } cases[] = {
        {"define kind = \"type\": \"text\"", "kind (Type)",
         R"({"type":"text","color":"#FFFFFF","child":{"path":"p.png","width":40},"padding":{"top":1},"variable":"kind"})"},
        {"define kind = {\"type\":\"text\"}", "kind (Type)",
         R"({"type":"text","color":"#FFFFFF","child":{"path":"p.png","width":40},"padding":{"top":1},"variable":"kind"})"},
        {"define kind = {\"type\":\"text\",\"color\":\"#123456\"}", "kind (Color)",
         R"({"type":"image","color":"#123456","child":{"path":"p.png","width":40},"padding":{"top":1},"variable":"kind"})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.define);
        auto s = openedPanels(std::string(c.define) + "\n" +
                              R"([{"type":"image","color":"#FFFFFF","child":{"path":"p.png","width":40},"padding":{"top":1}}])");
        const auto rows = variableRows(s);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].displayName, c.displayName);
        s.selectedElement = s.findElementByPath("root[0]");
        const size_t before = s.history.size();
        ASSERT_TRUE(applyVariable(s, "kind"));
        // The changed value and the link are recorded together, so a single undo takes back the
        // whole Apply.
        EXPECT_EQ(s.history.size(), before + 1);
        EXPECT_EQ(mapJson(s.selectedElement), Json::parse(c.after));
    }
}

// The picture screen's answer is taken only when it names a file inside the attachment folder.
TEST(LayoutProperties, APictureChoiceTakesOnlyAFileOfTheAttachmentFolder) {
    test::TempDir dir;
    const auto attach = dir.path() / "attach";
    std::filesystem::create_directories(attach / "logos");
    // Both files really exist, so outside.png is refused for where it is and not because it is
    // missing.
    std::ofstream(attach / "logos" / "ours.png") << "png";
    std::ofstream(dir.path() / "outside.png") << "png";
    const std::string inside = (attach / "logos" / "ours.png").string();
    const auto answer = [](const std::string& path) { return Json{{"path", path}, {"sub_path", "x.png"}}.dump(); };
    // An empty "taken" means refused. Besides paths outside the folder, also by way of "..", these
    // are a missing file, a folder, an empty or missing path, a path that is no text, and an
    // answer that is no JSON.
    const struct {
        std::string answer;
        std::string taken;
    } cases[] = {
        {answer(inside), inside},
        {answer((dir.path() / "outside.png").string()), ""},
        {answer((attach / ".." / "outside.png").string()), ""},
        {answer((attach / "logos" / "missing.png").string()), ""},
        {answer((attach / "logos").string()), ""},
        {answer(""), ""},
        {R"({"sub_path": "ours.png"})", ""},
        {R"({"path": 12})", ""},
        {"not json", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(chosenPicturePath(c.answer, attach.string()), c.taken) << c.answer;
    // Without an attachment folder nothing can be inside it, so even the path accepted above is
    // refused.
    EXPECT_EQ(chosenPicturePath(answer(inside), ""), "");

    // Taken: into the image target of the element selected then, one entry.
    auto s = openedPanels(R"([{"type":"image","child":{"path":"old.png"}},{"type":"image","path":"flat.png"}])");
    const size_t entries = s.history.size();
    // With no selection or an empty path the call returns false and records nothing, so a refused
    // answer from chosenPicturePath can be passed straight on.
    EXPECT_FALSE(applyChosenPicture(s, inside));  // nothing selected
    s.selectedElement = s.findElementByPath("root[0]");
    EXPECT_FALSE(applyChosenPicture(s, ""));
    EXPECT_EQ(s.history.size(), entries);
    // The path goes where the element keeps its picture: into "child" when it has that map,
    // otherwise onto the element itself, as for the second image.
    EXPECT_TRUE(applyChosenPicture(s, inside));
    EXPECT_EQ(s.selectedElement->map("child")->text("path"), inside);
    EXPECT_EQ(s.history.size(), entries + 1);
    s.selectedElement = s.findElementByPath("root[1]");
    EXPECT_TRUE(applyChosenPicture(s, inside));
    EXPECT_EQ(s.selectedElement->text("path"), inside);
}

}  // namespace
}  // namespace neska
