/*
 * Checks how color grids and their colors are saved, listed, deleted and restored, first in a
 * local folder and then with a cloud server. Deletion is a flag on the stored record, and calling
 * delete_ on a record already deleted restores it, provided its key is free. A grid can go only
 * after the items naming it and then its colors are deleted. Calls that change data return an
 * empty string on success and the refusal text otherwise, so most tests compare that text and then
 * read the record again to see that it did not change.
 */
#include "store/dao_client/color_ldao.h"

#include "logic/services/count.h"
#include "logic/services/sync_service_export.h"
#include "store/dao_client/color_grid_ldao.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_sqlite/table_sdaos.h"
#include "store/services/store_faults.h"
#include "support/cloud_folder_test.h"
#include "support/folder_test.h"
#include "support/must.h"

namespace neska {
namespace {

using test::must;

// The folder type is a parameter so that the same builders serve the local tests and the cloud
// ones. The helpers are static and work through the DAOs, hence on whichever folder the base class
// opened.
template <class Folder>
class ColorFixture : public Folder {
protected:
    static ColorGrid savedColorGrid(const std::string& code, const std::string& name = "") {
        ColorGrid g = must(ColorGridLDAO::create());
        g.colorGridId = code;
        // The number of names follows the configured languages, so the list may be empty, and
        // writing to names[0] would then be out of bounds.
        if (!g.names.empty()) g.names[0] = name;
        EXPECT_EQ(ColorGridLDAO::save(g), "");
        return g;
    }
    // Builds the color without storing it, for tests that need to save it another way or use it as
    // an import to be matched.
    static Color newColor(const std::string& grid, const std::string& code, const std::string& name = "") {
        Color c = must(ColorLDAO::create());
        c.colorGridId = grid;
        c.colorId = code;
        if (!c.names.empty()) c.names[0] = name;
        return c;
    }
    static Color savedColor(const std::string& grid, const std::string& code, const std::string& name = "") {
        Color c = newColor(grid, code, name);
        // EXPECT does not leave the function, so the color is returned even when the save fails.
        // The object returned is the one that was saved, and tests compare its id with that of the
        // stored record.
        EXPECT_EQ(ColorLDAO::save(c), "");
        return c;
    }
    // An item stored as it is, straight through its store (over the one of that code when there is one).
    static void storeColoredItem(const std::string& itemId, const std::string& colorGridId, bool deleted = false) {
        // Starting from the stored item keeps its identity, so a second call for A1 changes its
        // deleted flag and does not add a second A1.
        Item item = must(ItemLDAO::getByItemIdSync(itemId)).value_or(Item());
        item.itemId = itemId;
        item.colorGridId = colorGridId;
        item.deleted = deleted;
        // ASSERT needs a function returning void. It ends only this helper, not the test that
        // called it.
        ASSERT_EQ(ItemLDAO::justSaveSync(item), "");
    }
    static std::vector<std::string> colorKeys(const std::vector<Color>& colors) {
        std::vector<std::string> out;
        // Gives "BASIC-R*" for a deleted R in BASIC and "BASIC-R" otherwise, so one comparison
        // checks order, key and deleted flag.
        for (const Color& c : colors) out.push_back(ColorLDAO::keyText(c) + (c.deleted ? "*" : ""));
        return out;
    }
};
using ColorLDAOTest = ColorFixture<test::FolderTest>;

TEST_F(ColorLDAOTest, AGridIsDeletedOnlyOnceNoItemNamesItAndItsColoursAreDeleted) {
    ColorGrid grid = savedColorGrid("BASIC");
    storeColoredItem("A1", "BASIC");
    storeColoredItem("A2", "BASIC");
    storeColoredItem("A3", "BASIC");
    storeColoredItem("A4", "BASIC", true);  // deleted items do not count
    storeColoredItem("B1", "OTHER");
    Color white = savedColor("BASIC", "W", "White");
    Color black = savedColor("BASIC", "B", "Black");
    // A colour without a code is not one of the grid's colours.
    Color blank = newColor("BASIC", "");
    // justSaveSync skips the checks of save, which would refuse a color without a code.
    ASSERT_EQ(ColorLDAO::justSaveSync(blank), "");
    savedColor("OTHER", "R");
    // W and B are counted. The color with no code and the R of the other grid are not.
    EXPECT_EQ(must(ColorLDAO::countColorsOfColorGridId("BASIC")), 2);

    // The items are counted before the colours.
    EXPECT_EQ(ColorGridLDAO::delete_(grid), "There are 3 items using the color grid 'BASIC'");
    EXPECT_FALSE(must(ColorGridLDAO::get(grid.id))->deleted);

    // Marking the items as deleted is enough to lift the first refusal. With A1 to A3 gone, the
    // check moves on to the two colors.
    for (const char* code : {"A1", "A2", "A3"}) storeColoredItem(code, "BASIC", true);
    EXPECT_EQ(ColorGridLDAO::delete_(grid), "The color grid contains 2 colors and then cannot be deleted");
    EXPECT_FALSE(must(ColorGridLDAO::get(grid.id))->deleted);

    // Colours that cannot be counted are no proof that none is left.
    StoreFaults::failReads("Color", "no such table: Color");
    // Only a refusal of some kind is required here, since the wording belongs to the store.
    // Reading a failed count as 0 would let the grid be deleted while W and B still use it.
    EXPECT_NE(ColorGridLDAO::delete_(grid), "");
    StoreFaults::clear();
    EXPECT_FALSE(must(ColorGridLDAO::get(grid.id))->deleted);

    // Colours have no refusal of their own.
    ASSERT_EQ(ColorLDAO::delete_(white), "");
    EXPECT_EQ(ColorGridLDAO::delete_(grid), "The color grid contains 1 colors and then cannot be deleted");
    ASSERT_EQ(ColorLDAO::delete_(black), "");
    ASSERT_EQ(ColorGridLDAO::delete_(grid), "");
    const ColorGrid stored = *must(ColorGridLDAO::get(grid.id));
    EXPECT_TRUE(stored.deleted);
    EXPECT_FALSE(stored.isToSynchronize);
    // Looking up by code ignores deleted grids, but the two conversions between id and code below
    // still resolve them, so a record pointing at a deleted grid keeps a readable code. Id 0 gives
    // an empty code, not an error.
    EXPECT_FALSE(must(ColorGridLDAO::getByColorGridIdSync("BASIC")));
    EXPECT_EQ(must(ColorGridLDAO::get_idFromColorGridId("BASIC")), grid.id);
    EXPECT_EQ(must(ColorGridLDAO::getColorGridIdFrom_idSync(grid.id)), "BASIC");
    EXPECT_EQ(must(ColorGridLDAO::getColorGridIdFrom_idSync(0)), "");

    // Undeleting a grid needs its code to be free.
    ColorGrid again = savedColorGrid("BASIC");
    // The grid is deleted at this point, so this call is an attempt to restore it. It is refused
    // because a second BASIC, not deleted, now holds the code.
    EXPECT_EQ(ColorGridLDAO::delete_(grid), "Another colorGrid with the same key 'BASIC' already exists");
    EXPECT_TRUE(must(ColorGridLDAO::get(grid.id))->deleted);
}

TEST_F(ColorLDAOTest, AColourIsKnownByItsGridAndItsCode) {
    Color c = newColor("", "");
    // The grid is checked before the code: with both empty, the missing grid is reported first.
    // Neither refused save stores anything, as the count of 0 shows.
    EXPECT_EQ(ColorLDAO::save(c), "colorGridId is required");
    c.colorGridId = "BASIC";
    EXPECT_EQ(ColorLDAO::save(c), "The field 'Code' is required");
    EXPECT_EQ(must(ColorLDAO::countAll()), 0);

    Color white = savedColor("BASIC", "W", "White");
    savedColor("OTHER", "W", "Wit");
    // W exists in two grids, so the code alone does not identify a color. The ids prove that the
    // right one was found.
    EXPECT_EQ(must(ColorLDAO::getByColorGridIdAndColorIdSync("BASIC", "W"))->id, white.id);
    EXPECT_FALSE(must(ColorLDAO::getByColorGridIdAndColorIdSync("BASIC", "X")));
    Color imported = newColor("BASIC", "W");
    // An import that was never stored is matched to the local color by its key pair, so it can
    // take that record's place without creating a duplicate.
    EXPECT_EQ(must(ColorLDAO::getLocalObject(imported))->id, white.id);

    // Undeleting: only a not-deleted W of the same grid blocks it.
    ASSERT_EQ(ColorLDAO::delete_(white), "");
    EXPECT_FALSE(must(ColorLDAO::getByColorGridIdAndColorIdSync("BASIC", "W")));
    // White is deleted and is the only W of BASIC, so it must not be reported as a conflict with
    // itself. Once newWhite exists, the same call returns that one.
    EXPECT_FALSE(must(ColorLDAO::getSameKeyObject(white)));
    Color newWhite = savedColor("BASIC", "W", "New white");
    EXPECT_EQ(must(ColorLDAO::getSameKeyObject(white))->id, newWhite.id);
    EXPECT_EQ(ColorLDAO::delete_(white), "Another color with the same key 'BASIC-W' already exists");
    EXPECT_TRUE(must(ColorLDAO::get(white.id))->deleted);
    ASSERT_EQ(ColorLDAO::delete_(newWhite), "");
    // With newWhite deleted the key is free again, so the call refused a moment ago now restores
    // the first white.
    ASSERT_EQ(ColorLDAO::delete_(white), "");
    EXPECT_FALSE(must(ColorLDAO::get(white.id))->deleted);
    EXPECT_EQ(must(ColorLDAO::getByColorGridIdAndColorIdSync("BASIC", "W"))->id, white.id);
}

TEST_F(ColorLDAOTest, TheColoursOfAGridAreListedByCode) {
    savedColor("BASIC", "W", "White");
    savedColor("BASIC", "B", "Black");
    Color red = savedColor("BASIC", "R", "Red");
    ASSERT_EQ(ColorLDAO::delete_(red), "");
    savedColor("BASIC", "G", "Grey 50%");
    savedColor("OTHER", "A", "White sand");

    // They were saved as W, B, R, G and come back as B, G, W: sorted by code, without the deleted
    // R and without the other grid.
    EXPECT_EQ(colorKeys(must(ColorLDAO::getList("BASIC"))), (std::vector<std::string>{"BASIC-B", "BASIC-G", "BASIC-W"}));
    // With the deleted ones, every colour of the grid.
    EXPECT_EQ(colorKeys(must(ColorLDAO::getList("BASIC", {.isDeleted = true}))),
              (std::vector<std::string>{"BASIC-B", "BASIC-G", "BASIC-R*", "BASIC-W"}));
    // The filter ignores case and searches the names, but stays within the grid: "White sand"
    // belongs to OTHER.
    EXPECT_EQ(colorKeys(must(ColorLDAO::getList("BASIC", {.filter = "white"}))), (std::vector<std::string>{"BASIC-W"}));
    // Only B and Black contain a "b". The grid code is evidently not searched, since BASIC would
    // make every color match.
    EXPECT_EQ(colorKeys(must(ColorLDAO::getList("BASIC", {.filter = "b"}))), (std::vector<std::string>{"BASIC-B"}));
    // The percent sign is taken as a plain character. As an SQL wildcard it would match every
    // color, not just "Grey 50%".
    EXPECT_EQ(colorKeys(must(ColorLDAO::getList("BASIC", {.filter = "%"}))), (std::vector<std::string>{"BASIC-G"}));
    // Skips one of B, G, W and takes one, which leaves G.
    EXPECT_EQ(colorKeys(must(ColorLDAO::getList("BASIC", {.count = 1, .offset = 1}))),
              (std::vector<std::string>{"BASIC-G"}));
    EXPECT_TRUE(must(ColorLDAO::getList("NONE")).empty());
    // A limit of 0 means no limit, and this list is not bound to a grid, so OTHER-A follows the
    // colors of BASIC.
    EXPECT_EQ(colorKeys(must(ColorLDAO::getListFilter(0, {{"deleted", false}}))),
              (std::vector<std::string>{"BASIC-B", "BASIC-G", "BASIC-W", "OTHER-A"}));
}

TEST_F(ColorLDAOTest, GridsAreListedByCodeAndReadAsStored) {
    // Sets three user languages, which is where the three names of a new grid come from.
    ASSERT_EQ(Count::saveSync("USER_LANG", 3), "");
    ColorGrid made = must(ColorGridLDAO::create());
    EXPECT_EQ(made.names.size(), 3u);
    EXPECT_EQ(ColorGridLDAO::save(made), "The field 'Code' is required");

    made.colorGridId = "ONE";
    made.names = {"Single name"};
    // Goes around the checks of save in order to store a list shorter than the configured three
    // names.
    ASSERT_EQ(ColorGridLDAO::justSaveSync(made), "");
    // The grid is handed back as the store reads it (the SQLite store gives every list its
    // configured length itself).
    const std::optional<ColorGrid> read = must(ColorGridLDAO::get(made.id));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->names.front(), "Single name");
    // The colours are sized to the item languages.
    Color c = newColor("ONE", "W");
    c.names = {"White"};
    ASSERT_EQ(ColorLDAO::justSaveSync(c), "");
    // Two names come back although three user languages are set: the color follows the item
    // languages, and the missing name is filled with an empty text.
    EXPECT_EQ(must(ColorLDAO::get(c.id))->names, (std::vector<std::string>{"White", ""}));

    savedColorGrid("SPRING", "Spring colours");
    ColorGrid old = savedColorGrid("AUTUMN", "Old colours");
    ASSERT_EQ(ColorGridLDAO::delete_(old), "");
    auto codes = [](const std::vector<ColorGrid>& grids) {
        std::vector<std::string> out;
        for (const ColorGrid& g : grids) out.push_back(g.colorGridId);
        return out;
    };
    EXPECT_EQ(codes(must(ColorGridLDAO::getList())), (std::vector<std::string>{"ONE", "SPRING"}));
    // For grids this option lists the deleted ones alone, whereas for colors it adds them to the
    // others. Code that moves from one DAO to the other must not assume the same meaning.
    EXPECT_EQ(codes(must(ColorGridLDAO::getList({.isDeleted = true}))), (std::vector<std::string>{"AUTUMN"}));
    EXPECT_EQ(codes(must(ColorGridLDAO::getList({.filter = "colours"}))), (std::vector<std::string>{"SPRING"}));
    // Without conditions both deleted and current grids are returned, still in the order of their
    // codes.
    EXPECT_EQ(codes(must(ColorGridLDAO::getListFilter(0, {}))), (std::vector<std::string>{"AUTUMN", "ONE", "SPRING"}));
}

using ColorCloudTest = ColorFixture<test::CloudFolderTest>;

TEST_F(ColorCloudTest, AGridTheServerHasIsDeletedThereFirst) {
    ColorGrid grid = savedColorGrid("BASIC", "Basics");
    EXPECT_EQ(SyncServiceExport::lastStartApiName(), "colrange");
    // Gives the grid a server id by hand, as if it had been exported. That id is what makes
    // delete_ contact the server, and it appears in the path as /colrange/31.
    grid.externalIntId = 31;
    ASSERT_EQ(ColorGridLDAO::justSaveSync(grid), "");

    // The server refuses first. The local grid must then stay undeleted, or the two sides would
    // disagree.
    server.del("/colrange/.*", [](const httplib::Request&, httplib::Response& res) {
        res.status = 405;
        res.set_content("", "text/plain");
    });
    EXPECT_EQ(ColorGridLDAO::delete_(grid), "Access to the cloud server denied");
    EXPECT_FALSE(must(ColorGridLDAO::get(grid.id))->deleted);

    server.del("/colrange/.*", [](const httplib::Request&, httplib::Response& res) { res.set_content("", "text/plain"); });
    ASSERT_EQ(ColorGridLDAO::delete_(grid), "");
    // Two requests: the one refused with 405 and the one accepted after the handler was replaced.
    EXPECT_EQ(requestsTo("DELETE", "/colrange/31"), 2);
    EXPECT_TRUE(must(ColorGridLDAO::get(grid.id))->deleted);

    // The server grid is named by its first name.
    server.get("/colrange", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(R"([{"sqlid":31,"uuid":"elsewhere","colrange":"BASIC","libs":["Server basics"]}])",
                        "application/json");
    });
    // The server's row has id 31 and code BASIC like the local grid, but its uuid is "elsewhere".
    // Only the two keys that agree are listed.
    EXPECT_EQ(ColorGridLDAO::delete_(grid), "Another colorGrid with the same key already exists on the server.\n"
                                            "Server basics has the same key:\n"
                                            "- externalIntId/sqlid = 31\n"
                                            "- colorGridId/colrange = BASIC");
    EXPECT_EQ(server.requests().back().params.find("where")->second,
              "[sqlid] = 31 OR [uuid] = '" + grid.sysUId + "' OR [colrange] = 'BASIC' ");
    EXPECT_TRUE(must(ColorGridLDAO::get(grid.id))->deleted);
}

TEST_F(ColorCloudTest, TheServerColourIsAskedByTheKeyPairAndOnlyAgreeingKeysAreListed) {
    // The quote in the grid code is deliberate: it must appear doubled, as 'B''X', in the
    // condition sent to the server, or it would end the text there.
    Color color = savedColor("B'X", "W", "White");
    EXPECT_EQ(SyncServiceExport::lastStartApiName(), "color");
    ASSERT_EQ(ColorLDAO::delete_(color), "");
    EXPECT_EQ(requestsTo("DELETE"), 0);  // never exported: the server is not asked

    // Same sysUId, another key: the sysUId line only.
    const std::string uuid = color.sysUId;
    // The uuid is captured by copy, so the handler owns its text whenever the server calls it.
    server.get("/color", [uuid](const httplib::Request&, httplib::Response& res) {
        res.set_content(R"([{"sqlid":7,"uuid":")" + uuid + R"(","colrange":"B'X","color":"Y","libs":["Yellow"]}])",
                        "application/json");
    });
    // The grid agrees but the color is Y, not W, so the pair as a whole differs and is left out.
    // The server id 7 differs from the local 0 as well, leaving the uuid line.
    EXPECT_EQ(ColorLDAO::undelete(color), "Another color with the same key already exists on the server.\n"
                                          "Yellow has the same key:\n"
                                          "- sysUID/uuid = " + uuid);
    EXPECT_EQ(server.requests().back().params.find("where")->second,
              "[sqlid] = 0 OR [uuid] = '" + uuid + "' OR ([colrange] = 'B''X' AND [color] = 'W') ");
    EXPECT_TRUE(must(ColorLDAO::get(color.id))->deleted);

    server.get("/color", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(R"([{"sqlid":8,"uuid":"elsewhere","colrange":"B'X","color":"W"}])", "application/json");
    });
    // This row has no libs, so the name is blank and the line begins with a space. Now both halves
    // of the pair agree and they are reported as one key.
    EXPECT_EQ(ColorLDAO::undelete(color), "Another color with the same key already exists on the server.\n"
                                          " has the same key:\n"
                                          "- colorGridId-colorId/colrange-color = B'X-W");

    server.get("/color", [](const httplib::Request&, httplib::Response& res) { res.set_content("[]", "application/json"); });
    ASSERT_EQ(ColorLDAO::undelete(color), "");
    EXPECT_FALSE(must(ColorLDAO::get(color.id))->deleted);
    // A restored color is marked for synchronizing, since the server has to learn that it exists
    // again.
    EXPECT_TRUE(must(ColorLDAO::get(color.id))->isToSynchronize);
}

}  // namespace
}  // namespace neska
