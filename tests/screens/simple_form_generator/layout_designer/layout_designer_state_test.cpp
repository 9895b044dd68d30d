/*
 * Drives the layout designer's state object directly, without any user interface, and checks what
 * each edit leaves in the element tree and in the undo history. Most tests load a template as JSON
 * text, name nodes by paths such as root[1][0], call a state method and compare the tree as JSON
 * or as a list of texts. Paths are positional, so a path taken before an edit may name another
 * node afterwards. Tests that follow the change callback install it before the edits they watch,
 * and two install it before setUp to show that opening reports nothing.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "screens/simple_form_generator/layout_designer/layout_designer_state.h"

namespace neska {
namespace {

// Gathers the elements into one JSON array, so a test can index into the layout or compare all of
// it through dump().
Json tree(const LayoutDesignerState& s) {
    Json out = Json::array();
    for (auto& e : s.elementsAsJson()) out.push_back(std::move(e));
    return out;
}

// The define lines must come before the element array in the template text. No change listener is
// set here, so a test that needs one during setUp has to build the state itself.
LayoutDesignerState opened(const std::string& elements, const std::string& defines = "") {
    LayoutDesignerState s;
    s.setUp(defines + elements);
    return s;
}

// Reads the top level alone: nested texts are not visited, and an element with no text, such as a
// row, contributes an empty string. Each top-level item has to be a map, since the result of map()
// is used unchecked.
std::vector<std::string> texts(const LayoutDesignerState& s) {
    std::vector<std::string> out;
    for (const auto& item : s.invoiceData->items) out.push_back(item.map()->text("text"));
    return out;
}

// Three siblings are the smallest list with a first, a middle and a last element, which the move
// tests need.
const char* kABC = R"([{"type":"text","text":"A"},{"type":"text","text":"B"},{"type":"text","text":"C"}])";

TEST(LayoutDesignerPaths, Resolve) {
    const auto s = opened(R"([{"type":"text","text":"t"},{"type":"row","children":[{"type":"text","text":"in"}]},
        {"type":"datagrid","columnWidths":[10],"rows":[{"columns":[{"type":"text","text":"cell","children":[{"type":"text","text":"deep"}]}]}]}])");
    // Each index descends one level: in root[2][0][0][0] they pick the grid, its row, the cell and
    // the cell's child. The paths with an empty expected text are out of range (root[5] of three
    // elements), enter a leaf that has no children (root[0][0]), are not numeric, or name the root
    // itself, which is no element.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"root", ""}, {"root[5]", ""}, {"root[0][0]", ""}, {"root[x]", ""}, {"root[1][0]", "in"},
        {"root[2][0][0]", "cell"}, {"root[2][0][0][0]", "deep"}, {"root[0]", "t"},
    };
    for (const auto& [path, text] : cases) {
        const MapRef m = s.findElementByPath(path);
        // A path that resolves to nothing and an element with no text both read as an empty string
        // here, which is why the grid row is checked separately below.
        EXPECT_EQ(m ? m->text("text") : std::string(), text) << path;
        // The lookup must also work backwards: the path computed from the found node is the path
        // that found it.
        if (m) EXPECT_EQ(s.pathOf(m.get()), path);
    }
    // A grid row carries no type of its own, yet it has a path and must be recognisable by its
    // shape.
    EXPECT_TRUE(s.findElementByPath("root[2][0]") && LayoutDesignerState::isDataGridRow(*s.findElementByPath("root[2][0]")));
}

// One state serves all the cases because the drop queries are only asked for an answer and no move
// is carried out, so the paths stay valid throughout.
TEST(LayoutDesignerDrops, OntoAndBetween) {
    auto s = opened(R"([{"type":"text","text":"top","width":10},{"type":"row","children":[{"type":"text","text":"in","height":5}]},
        {"type":"datagrid","columnWidths":[10,10],"rows":[{"columns":[{"type":"text","text":"a"},{"type":"text","text":"b"}]}]},
        {"type":"text","text":"other"}])");
    struct Case {
        const char* dragged;
        const char* target;  // a node, or "gap:PARENT"
        bool allowed;
    };
    const std::vector<Case> cases = {
        {"root[0]", "root[3]", true},          // top-level leaf onto top-level leaf
        {"root[1][0]", "root[3]", false},      // nested leaf onto a top-level leaf
        {"root[1][0]", "gap:root", true},
        {"root[1]", "root[1]", false},         // onto itself
        {"root[1]", "root[1][0]", false},      // onto its child
        {"root[1]", "gap:root[1]", false},     // into its own children
        {"root[0]", "root[2]", false},         // a text onto a grid
        {"root[1]", "root[2]", true},          // a row onto a grid
        {"root[2][0]", "gap:root[2]", true},   // a grid row between grid rows
        {"root[0]", "gap:root[2][0]", false},  // nothing between cells
        {"root[2][0][0]", "root[2][0][1]", true},
    };
    for (const auto& c : cases) {
        // The path and the element must describe the same node, so both are replaced together
        // before each query.
        s.draggedPath = c.dragged;
        s.draggedElement = s.findElementByPath(c.dragged);
        const std::string target = c.target;
        // rfind with position 0 is a prefix test. For "gap:root[2]" the remaining text, root[2],
        // is the parent whose children the drop would fall between.
        const bool allowed = target.rfind("gap:", 0) == 0 ? s.canDropBetween(target.substr(4))
                                                          : s.canDropOn(target, *s.findElementByPath(target));
        EXPECT_EQ(allowed, c.allowed) << c.dragged << " -> " << c.target;
    }
}

TEST(LayoutDesignerDrops, SizeCheckIntoRows) {
    const auto s = opened(R"([{"type":"row","children":[{"type":"text","text":"in"}]}])");
    // For a row as target, a text needs a width or a height above zero, and one of them is enough,
    // as with height 12. An image is measured by its child, so a child width of 40 passes and an
    // empty child does not. A column passes without any size.
    const std::vector<std::pair<std::string, bool>> cases = {
        {R"({"type":"text"})", false}, {R"({"type":"text","width":0,"height":0})", false},
        {R"({"type":"text","height":12})", true}, {R"({"type":"image","child":{"width":40}})", true},
        {R"({"type":"image","child":{}})", false}, {R"({"type":"column"})", true},
    };
    for (const auto& [element, ok] : cases) {
        const MapRef e = layoutFromJson(Json::parse(element)).map();
        EXPECT_EQ(s.validateElementDimensions(*e, "root[0]"), ok) << element;
        // The size rule belongs to the row as a target: the same elements all pass when the target
        // is the text inside it.
        EXPECT_TRUE(s.validateElementDimensions(*e, "root[0][0]")) << element;  // onto a text in the row
    }
}

TEST(LayoutDesignerMoves, ThreeSiblings) {
    struct Case {
        const char* from;
        // A gap index counts positions in the list before the move, so with three siblings it runs
        // up to 3, the place after the last.
        const char* to;  // node, or "gap:INDEX"
        std::vector<std::string> result;
    };
    // Dropping onto a node places the element right after it. For a gap, removing the element
    // first shifts the later positions down: A to gap 3 is inserted at 2 of the remaining B, C and
    // gives B, C, A, while C to gap 1 needs no shift. B to gap 1 or gap 2 surrounds its own place,
    // so nothing changes, and the move still succeeds.
    const std::vector<Case> cases = {
        {"root[0]", "root[1]", {"B", "A", "C"}}, {"root[0]", "gap:2", {"B", "A", "C"}},
        {"root[2]", "gap:1", {"A", "C", "B"}},   {"root[0]", "gap:3", {"B", "C", "A"}},
        {"root[1]", "gap:1", {"A", "B", "C"}},   {"root[1]", "gap:2", {"A", "B", "C"}},
    };
    for (const auto& c : cases) {
        // A fresh state for each case, because a move reorders the list and would invalidate the
        // paths of the next one.
        auto s = opened(kABC);
        const MapRef e = s.findElementByPath(c.from);
        const std::string to = c.to;
        const bool ok = to.rfind("gap:", 0) == 0 ? s.moveElementToIndex(e, c.from, "root", std::stoi(to.substr(4)))
                                                 : s.moveElement(e, c.from, to);
        EXPECT_TRUE(ok);
        EXPECT_EQ(texts(s), c.result) << c.from << " -> " << c.to;
    }
    // Into a container that follows it: the container's index moves down with the removal.
    auto s = opened(R"([{"type":"text","text":"A"},{"type":"row","children":[{"type":"text","text":"x"}]}])");
    // The target path is read as it stood before the move. Once A is taken out, the row slides
    // from root[1] to root[0], so A ends up at root[0][0].
    ASSERT_TRUE(s.moveElementToIndex(s.findElementByPath("root[0]"), "root[0]", "root[1]", 0));
    EXPECT_EQ(s.invoiceData->items.size(), 1u);
    EXPECT_EQ(s.findElementByPath("root[0][0]")->text("text"), "A");
}

TEST(LayoutDesignerMoves, ACellOntoAnotherCellOfItsRow) {
    // A cell dropped on a cell of its own row lands right after it, in that row alone.
    const char* layout = R"([{"type":"datagrid","columnWidths":[10,20,30],"rowHeights":[5,6],"rows":[
        {"columns":[{"text":"a0"},{"text":"a1"},{"text":"a2"}]},{"columns":[{"text":"b0"},{"text":"b1"},{"text":"b2"}]}]}])";
    struct Case {
        const char* from;
        const char* onto;
        std::vector<std::string> row;
    };
    // The target is found by what it was, not by its old index. Moving a0 onto a2 first leaves a1,
    // a2, and inserting after a2 gives a1, a2, a0. Moving a2 onto a0 shifts nothing before it and
    // gives a0, a2, a1.
    const std::vector<Case> cases = {
        {"root[0][0][0]", "root[0][0][1]", {"a1", "a0", "a2"}},
        {"root[0][0][0]", "root[0][0][2]", {"a1", "a2", "a0"}},
        {"root[0][0][2]", "root[0][0][0]", {"a0", "a2", "a1"}},
    };
    for (const auto& c : cases) {
        auto s = opened(layout);
        ASSERT_TRUE(s.moveElement(s.findElementByPath(c.from), c.from, c.onto)) << c.from << " -> " << c.onto;
        const Json g = tree(s)[0];
        std::vector<std::string> row;
        for (const auto& cell : g["rows"][0]["columns"]) row.push_back(cell["text"]);
        EXPECT_EQ(row, c.row) << c.from << " -> " << c.onto;
        // Reordering cells in one row neither adds nor removes a column, so the other row and the
        // size lists must stay exactly as they were.
        EXPECT_EQ(g["rows"][1], Json::parse(R"({"columns":[{"text":"b0"},{"text":"b1"},{"text":"b2"}]})"));
        EXPECT_EQ(g["columnWidths"], Json::parse("[10,20,30]"));
        EXPECT_EQ(g["rowHeights"], Json::parse("[5,6]"));
    }
}

TEST(LayoutDesignerMoves, AFailedMovePutsTheElementBack) {
    auto s = opened(kABC);
    // The serialized text covers order and content together, so an element put back in the wrong
    // place or with a lost field would show up as a difference.
    const std::string before = tree(s).dump();
    // The target holds no list and has no index to insert after.
    EXPECT_FALSE(s.moveElementToIndex(s.findElementByPath("root[1]"), "root[1]", "root[0]", 0));
    EXPECT_EQ(tree(s).dump(), before);
    // A path that resolves to no node must fail in the same way as a target without a list: false
    // is returned and B is back between A and C.
    EXPECT_FALSE(s.moveElement(s.findElementByPath("root[1]"), "root[1]", "nowhere"));
    EXPECT_EQ(tree(s).dump(), before);
}

TEST(LayoutDesignerDelete, CellsRowsAndDeepElements) {
    const std::string grid = R"({"type":"datagrid","columnWidths":[10,20,30],"rowHeights":[1,2,3,4],"rows":[
        {"header":true,"columns":[{"text":"h0"},{"text":"h1"},{"text":"h2"}]},{"columns":[{"text":"a0"},{"text":"a1"},{"text":"a2"}]},
        {"columns":[{"text":"b0"},{"text":"b1"},{"text":"b2"}]},{"columns":[{"text":"c0"},{"text":"c1"},{"text":"c2"}]}]})";
    struct Case {
        std::string layout;
        const char* gridPath;
        const char* selected;
        Json columnWidths;
        Json rowHeights;
        size_t rows;
    };
    // Deleting a cell deletes its column in the whole grid: root[0][2][1] is column 1, so the
    // width 20 goes and 10, 30 remain. Deleting a row, root[0][2], drops that row and the third
    // height, leaving 1, 2, 4. The middle case repeats the cell deletion with the grid nested two
    // containers deep.
    const std::vector<Case> cases = {
        {"[" + grid + "]", "root[0]", "root[0][2][1]", {10, 30}, {1, 2, 3, 4}, 4},
        {R"([{"type":"column","children":[{"type":"row","children":[)" + grid + "]}]}]", "root[0][0][0]",
         "root[0][0][0][1][1]", {10, 30}, {1, 2, 3, 4}, 4},
        {"[" + grid + "]", "root[0]", "root[0][2]", {10, 20, 30}, {1, 2, 4}, 3},
    };
    for (const auto& c : cases) {
        auto s = opened(c.layout);
        s.selectedElement = s.findElementByPath(c.selected);
        s.deleteSelectedElement();
        // Opening accounts for one entry, so a deletion adds two.
        EXPECT_EQ(s.history.size(), 3u) << c.selected;
        EXPECT_FALSE(s.selectedElement);
        const Json g = *jsonAtPath(s.elementsAsJson(), c.gridPath);
        EXPECT_EQ(g["columnWidths"], c.columnWidths) << c.selected;
        EXPECT_EQ(g["rowHeights"], c.rowHeights) << c.selected;
        ASSERT_EQ(g["rows"].size(), c.rows);
        // The invariant of a grid: every row, the header included, has as many cells as there are
        // column widths.
        for (const auto& row : g["rows"]) EXPECT_EQ(row["columns"].size(), c.columnWidths.size()) << c.selected;
    }
    // An element inside a grid cell's children, deeper than one level.
    auto s = opened(R"([{"type":"datagrid","columnWidths":[10],"rows":[{"columns":[{"type":"text","children":[
        {"type":"column","children":[{"type":"text","text":"deep"}]}]}]}]}])");
    s.selectedElement = s.findElementByPath("root[0][0][0][0][0]");
    // Without this stop, a path that failed to resolve would leave nothing selected, and the check
    // after the deletion would pass without testing anything.
    ASSERT_TRUE(s.selectedElement);
    s.deleteSelectedElement();
    EXPECT_FALSE(s.findElementByPath("root[0][0][0][0][0]"));
    // Nothing selected: nothing recorded.
    s.deleteSelectedElement();
    // The first deletion cleared the selection, so the second call finds nothing to do and the
    // count stays at 3.
    EXPECT_EQ(s.history.size(), 3u);
}

TEST(LayoutDesignerMoves, UpAndDownAreRecorded) {
    auto s = opened(R"([{"type":"text","text":"A"},{"type":"text","text":"B"},{"type":"row","children":[{"type":"text","text":"x"}]}])");
    std::string reported;
    s.onTemplateChanged = [&](const std::string& t) { reported = t; };
    s.selectedElement = s.findElementByPath("root[0]");
    // A move that cannot happen must leave no entry, or undo would have a step with no visible
    // effect.
    s.moveSelectedElementUp();  // already first
    EXPECT_EQ(s.history.size(), 1u);
    s.moveSelectedElementDown();
    // The empty third text is the row, which has no text of its own.
    EXPECT_EQ((std::vector<std::string>{"B", "A", ""}), texts(s));
    EXPECT_EQ(s.history.size(), 2u);
    EXPECT_EQ(reported, s.getCurrentTemplateData());
    s.selectedElement = s.findElementByPath("root[2][0]");  // nested: left alone
    s.moveSelectedElementUp();
    EXPECT_EQ(s.history.size(), 2u);
    // The recorded move can be taken back and replayed, ending in the same order as before the
    // undo.
    s.undo();
    s.redo();
    EXPECT_EQ((std::vector<std::string>{"B", "A", ""}), texts(s));
}

TEST(LayoutDesignerGridCounts, ColumnsAndRows) {
    auto row = layoutFromJson(Json::parse(R"({"columns":[{"type":"text","text":"a"},{"type":"text","text":"b"},
        {"type":"text","text":"Total","textStyle":{"bold":true}}]})")).map();
    LayoutDesignerState::setRowColumnCount(*row, 5);
    Json r = layoutToJson(row);
    ASSERT_EQ(r["columns"].size(), 5u);
    // Added cells take their type and style from the last cell, here the bold Total, but start
    // with an empty text.
    EXPECT_EQ(r["columns"][3], Json::parse(R"({"type":"text","text":"","textStyle":{"bold":true}})"));
    // Each new cell must be an object of its own; if two shared one map, editing one would change
    // the other.
    EXPECT_NE(row->list("columns")->items[3].map(), row->list("columns")->items[4].map());
    LayoutDesignerState::setRowColumnCount(*row, 2);
    EXPECT_EQ(layoutToJson(row)["columns"].size(), 2u);

    struct Case {
        const char* grid;
        int count;
        const char* rows;  // expected rows, compact
        const char* heights;
    };
    // The count covers data rows and leaves headers out. Going from 1 to 3 repeats the last data
    // row, marks the copies with a rowGroup and adds heights of 30, the first entry's value, not
    // 18. A count of 0 removes data rows on both sides of the header. A grid with no row to copy
    // gets a default row of two cells and a height of 20.
    const std::vector<Case> cases = {
        {R"({"type":"datagrid","columnWidths":[10],"rowHeights":[30,18],"rows":[{"header":true,"columns":[{"text":"h"}]},
            {"data":"plain","columns":[{"text":"d"}]}]})", 3,
         R"([{"header":true,"columns":[{"text":"h"}]},{"data":"plain","columns":[{"text":"d"}]},
            {"data":"plain","columns":[{"text":"d"}],"rowGroup":"item"},{"data":"plain","columns":[{"text":"d"}],"rowGroup":"item"}])",
         "[30,18,30,30]"},
        {R"({"type":"datagrid","columnWidths":[10],"rowHeights":[30,18,18],"rows":[{"data":"R","columns":[]},
            {"header":true,"columns":[]},{"data":"R","columns":[]}]})", 0, R"([{"header":true,"columns":[]}])", "[30]"},
        {R"({"type":"datagrid","rows":[]})", 1,
         R"([{"data":"R","rowGroup":"item","borders":{"bottom":{"color":"#cecece","width":1}},"columns":[
            {"type":"text","text":"","textStyle":{"font":"helvetica","size":10,"bold":false,"color":"#000000","textAlign":"left","verticalAlign":"top"},"padding":{"top":4}},
            {"type":"text","text":"","textStyle":{"font":"helvetica","size":10,"bold":false,"color":"#000000","textAlign":"left","verticalAlign":"top"},"padding":{"top":4}}]}])",
         "[20]"},
    };
    for (const auto& c : cases) {
        auto grid = layoutFromJson(Json::parse(c.grid)).map();
        LayoutDesignerState::setDataRowCount(*grid, c.count);
        const Json g = layoutToJson(grid);
        EXPECT_EQ(g["rows"], Json::parse(c.rows)) << c.grid;
        EXPECT_EQ(g["rowHeights"], Json::parse(c.heights)) << c.grid;
    }
}

TEST(LayoutDesignerHistory, EntriesAndLimits) {
    auto s = opened(kABC);
    std::vector<std::string> reports;
    s.onTemplateChanged = [&](const std::string& t) { reports.push_back(t); };
    EXPECT_EQ(s.history.size(), 1u);
    EXPECT_EQ(s.historyIndex, 0);
    EXPECT_FALSE(s.canUndo());
    EXPECT_FALSE(s.canRedo());
    // The opening entry and 60 updates make 61, so the limit of 50 drops the oldest 11: the
    // opening state and the texts 0 to 9. That is why 49 undos stop at 10.
    for (int i = 0; i < 60; ++i) s.updateState([&] { s.invoiceData->items[0].map()->set("text", Json(std::to_string(i))); });
    EXPECT_EQ(s.history.size(), 50u);
    EXPECT_EQ(s.historyIndex, 49);
    for (int i = 0; i < 49; ++i) s.undo();
    EXPECT_EQ(texts(s)[0], "10");
    EXPECT_FALSE(s.canUndo());
    // Undo twice from the end, then change: the undone entries are gone.
    for (int i = 0; i < 49; ++i) s.redo();
    s.undo();
    s.undo();
    s.updateState([&] { s.invoiceData->items[1].map()->set("text", Json("new")); });
    EXPECT_FALSE(s.canRedo());
    // Two undos from index 49 lead to index 47, which keeps 48 entries, and the new change makes
    // 49.
    EXPECT_EQ(s.history.size(), 49u);
    EXPECT_EQ(texts(s), (std::vector<std::string>{"57", "new", "C"}));

    // Edits of one field merge into one entry.
    const size_t before = s.history.size();
    // The second argument is the merge key. The first keyed edit opens an entry and the next two
    // replace its content, so a single undo goes from nex straight back to C.
    for (const char* t : {"n", "ne", "nex"}) s.updateState([&] { s.invoiceData->items[2].map()->set("text", Json(t)); }, "text");
    EXPECT_EQ(s.history.size(), before + 1);
    s.undo();
    EXPECT_EQ(texts(s)[2], "C");
}

TEST(LayoutDesignerHistory, UndoRestoresVariablesSelectionAndTellsTheHost) {
    // Told from the start: opening tells the host nothing.
    LayoutDesignerState s;
    std::string host;
    int told = 0;
    s.onTemplateChanged = [&](const std::string& t) {
        host = t;
        ++told;
    };
    s.setUp(std::string("define Red = {\"color\": \"#ff0000\"}\n") +
            R"([{"type":"text","text":"Total"},{"type":"text","text":"Total"},{"type":"image","child":{"path":"a.png"}}])");
    EXPECT_EQ(told, 0);
    EXPECT_TRUE(host.empty());
    // Both lists are changed inside one update so that they are recorded, and later undone,
    // together.
    s.updateState([&] { s.variables.emplace_back("Blue", Json::parse(R"({"color":"#0000ff"})")); s.variableNames.push_back("Blue"); });
    s.updateState([&] { s.invoiceData->items[2].map()->map("child")->set("path", Json("b.png")); });
    s.selectedElement = s.findElementByPath("root[1]");
    // Takes back the image path; the next undo takes back the variable.
    s.undo();
    // The counterpart of a text is the first one of the same text.
    EXPECT_EQ(s.selectedElement, s.findElementByPath("root[0]"));
    EXPECT_EQ(host, s.getCurrentTemplateData());
    s.undo();
    EXPECT_EQ(s.variables.size(), 1u);
    EXPECT_EQ(s.variableNames, std::vector<std::string>{"Red"});
    EXPECT_EQ(s.styleVariables.size(), 1u);
    EXPECT_EQ(host, s.getCurrentTemplateData());
    s.redo();
    s.redo();
    // An image whose path changed has no counterpart.
    s.selectedElement = s.findElementByPath("root[2]");
    s.undo();
    EXPECT_FALSE(s.selectedElement);
}

TEST(LayoutDesignerHistory, LogoPathAndKeys) {
    LayoutDesignerState s;
    std::vector<std::string> told;
    s.onTemplateChanged = [&](const std::string& t) { told.push_back(t); };
    // The logo path goes into the child where the image has one and onto the image itself where it
    // has none, as in the grid cell. An image not marked as logo keeps its own path.
    s.setUp(R"([{"type":"image","isLogo":true,"child":{"path":""}},{"type":"datagrid","columnWidths":[10],"rows":[
        {"columns":[{"type":"image","isLogo":true}]}]},{"type":"image","child":{"path":"x.png"}}])", "/logo.png");
    const Json t = tree(s);
    EXPECT_EQ(t[0]["child"]["path"], "/logo.png");
    EXPECT_EQ(t[1]["rows"][0]["columns"][0]["path"], "/logo.png");
    EXPECT_EQ(t[2]["child"]["path"], "x.png");
    // The first entry holds the layout as it was read, and the host has not been told.
    EXPECT_EQ(Json::parse(s.history[0])["invoiceData"][0]["child"]["path"], "");
    EXPECT_TRUE(told.empty());
    // It learns of the logo with the first recorded change.
    s.updateState([&] { s.invoiceData->items[2].map()->map("child")->set("path", Json("y.png")); });
    ASSERT_EQ(told.size(), 1u);
    // Parsing the reported text shows that the host gets a complete template it could open again,
    // not just the changed element.
    const std::vector<Json> reported = InvoiceCanvasBuilder::parseInvoiceTemplate(told[0]);
    ASSERT_EQ(reported.size(), 3u);
    EXPECT_EQ(reported[0]["child"]["path"], "/logo.png");
    EXPECT_EQ(reported[1]["rows"][0]["columns"][0]["path"], "/logo.png");
    EXPECT_EQ(reported[2]["child"]["path"], "y.png");

    // The same key gives undo or redo depending on shift, and nothing without ctrl.
    const std::vector<std::tuple<int, bool, bool, DesignerKeyAction>> keys = {
        {122, true, false, DesignerKeyAction::undo}, {122, true, true, DesignerKeyAction::redo},
        {122, false, false, DesignerKeyAction::none}, {121, true, false, DesignerKeyAction::none},
    };
    for (const auto& [key, ctrl, shift, action] : keys) EXPECT_EQ(designerKeyAction(key, ctrl, shift, true, true), action);
    // With the fourth argument false the undo combination yields no action, although the key and
    // ctrl match.
    EXPECT_EQ(designerKeyAction(122, true, false, false, true), DesignerKeyAction::none);
}

}  // namespace
}  // namespace neska
