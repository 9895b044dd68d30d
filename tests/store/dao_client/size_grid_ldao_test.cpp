/*
 * Runs the size grid DAO against a local folder and against one linked to a stub server, with one
 * fixture template providing the helpers for both. The local tests cover how many sizes a grid
 * counts, prices per size, the refusal to delete a grid in use, and listing and lookup by code.
 * The cloud test follows one grid through delete and undelete and checks what is asked of the
 * server. SizeGridLDAO::delete_ is a toggle: it deletes a live grid and undeletes a deleted one,
 * changing the object passed in, so the order of calls on the same variable matters.
 */
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/size_grid_ldao.h"

#include "logic/services/count.h"
#include "logic/services/sync_service_export.h"
#include "logic/services/use.h"
#include "store/dao_sqlite/table_sdaos.h"
#include "store/services/sqlite_service.h"
#include "store/services/store_faults.h"
#include "support/cloud_folder_test.h"
#include "support/folder_test.h"
#include "support/must.h"

namespace neska {
namespace {

using test::must;

template <class Folder>
class SizeGridFixture : public Folder {
protected:
    // The base set-up runs first because the count is saved in the folder it prepares. The count
    // of 5 is what makes new and read grids carry lists of five sizes.
    void SetUp() override {
        Folder::SetUp();
        ASSERT_EQ(Count::saveSync("SIZE", 5), "");
    }
    static SizeGrid sizeGrid(const std::string& code, std::vector<std::string> sizes = {"S", "M", "L"},
                             const std::string& name = "") {
        SizeGrid g = must(SizeGridLDAO::create());
        g.sizeGridId = code;
        g.sizes = std::move(sizes);
        if (!g.names.empty()) g.names[0] = name;
        return g;
    }
    static SizeGrid savedGrid(const std::string& code, std::vector<std::string> sizes = {"S", "M", "L"},
                              const std::string& name = "") {
        SizeGrid g = sizeGrid(code, std::move(sizes), name);
        EXPECT_EQ(SizeGridLDAO::save(g), "");
        return g;
    }
    // An item stored as it is, straight through its store (over the one of that code when there is one).
    static void storeSizedItem(const std::string& itemId, const std::string& sizeGridId, bool deleted = false) {
        // Starting from the stored item keeps its id, so the save replaces that record; an unknown
        // code starts from a blank Item. This is how a test later marks an item as deleted.
        Item item = must(ItemLDAO::getByItemIdSync(itemId)).value_or(Item());
        item.itemId = itemId;
        item.sizeGridId = sizeGridId;
        item.deleted = deleted;
        ASSERT_EQ(ItemLDAO::justSaveSync(item), "");
    }
    static std::vector<std::string> gridCodes(const std::vector<SizeGrid>& grids) {
        std::vector<std::string> out;
        for (const SizeGrid& g : grids) out.push_back(g.sizeGridId);
        return out;
    }
};
using SizeGridLDAOTest = SizeGridFixture<test::FolderTest>;

TEST_F(SizeGridLDAOTest, TheSizeCountFollowsTheOptionAndTheLastUsedName) {
    // The cases differ in where blanks stand: trailing ones are not counted, one between used
    // names is, so GAP gives 3. BLANK and NONE have no used name and count as 1.
    savedGrid("SHOES", {"36", "37", "38", "", ""});
    savedGrid("GAP", {"S", "", "L", "", ""});
    savedGrid("BLANK", {"", "", "", "", ""});
    savedGrid("NONE", {});
    SizeGrid gone = savedGrid("GONE", {"1", "2", "3", "4"});
    // Set before the delete, so that the later "no" to prices per size can only come from the grid
    // being deleted.
    gone.isPurchasePricePerSize = true;
    ASSERT_EQ(SizeGridLDAO::save(gone), "");
    ASSERT_EQ(SizeGridLDAO::delete_(gone), "");

    // With the option off nothing has sizes, an existing grid neither.
    ASSERT_EQ(Use::save("SIZE", false), "");
    for (const char* code : {"", "NOPE", "SHOES", "GAP"}) EXPECT_EQ(must(SizeGridLDAO::countSizeSync(code)), 0) << code;

    // With the option on the count is at least 1, also for an empty, unknown or deleted code.
    ASSERT_EQ(Use::save("SIZE", true), "");
    const std::vector<std::pair<const char*, int64_t>> cases = {
        {"", 1}, {"NOPE", 1}, {"SHOES", 3}, {"GAP", 3}, {"BLANK", 1}, {"NONE", 1}, {"GONE", 1},
    };
    for (const auto& [code, sizes] : cases) {
        EXPECT_EQ(must(SizeGridLDAO::countSizeSync(code)), sizes) << code;
        EXPECT_EQ(must(SizeGridLDAO::countSize(code)), sizes) << code;
    }
    // A deleted grid is not found: no prices per size either.
    EXPECT_FALSE(must(SizeGridLDAO::getBySizeGridIdSync("GONE")));
    EXPECT_FALSE(must(SizeGridLDAO::isPricePerSize("GONE")));
    // Takes a grid at hand, not a stored code: the last used name of {"", "M", ""} is the second,
    // so 2.
    EXPECT_EQ(SizeGridLDAO::countSizeOf(sizeGrid("X", {"", "M", ""})), 2);

    // A grid that cannot be read is an error, not a grid with one size: on SQLite a stored row
    // spoiled, on the object database the reads of the table refused at the store seam.
    if (this->onObjectDb()) {
        StoreFaults::failReads("SizeGrid", "SizeGrid cannot be read");
    } else {
        ASSERT_EQ(SqliteService::tryExecuteSqlSync("UPDATE [SizeGrid] SET [isSalePricePerSize] = 'many' "
                                                   "WHERE [sizeGridId] = 'SHOES'"),
                  "");
    }
    EXPECT_FALSE(SizeGridLDAO::countSizeSync("SHOES").ok());
    EXPECT_FALSE(SizeGridLDAO::isPricePerSize("SHOES").ok());
}

TEST_F(SizeGridLDAOTest, PricesPerSizeByGridAndForTheFolder) {
    EXPECT_FALSE(must(SizeGridLDAO::isSizeGridWithPricePerSize()));
    savedGrid("PLAIN");
    // Either flag is enough: BUY has only purchase prices per size, SELL below only sale prices.
    SizeGrid buy = sizeGrid("BUY");
    buy.isPurchasePricePerSize = true;
    ASSERT_EQ(SizeGridLDAO::save(buy), "");
    EXPECT_TRUE(must(SizeGridLDAO::isSizeGridWithPricePerSize()));

    // The only grid with prices per size is deleted: none is left.
    ASSERT_EQ(SizeGridLDAO::delete_(buy), "");
    EXPECT_FALSE(must(SizeGridLDAO::isSizeGridWithPricePerSize()));

    SizeGrid sell = sizeGrid("SELL");
    sell.isSalePricePerSize = true;
    ASSERT_EQ(SizeGridLDAO::save(sell), "");
    EXPECT_TRUE(must(SizeGridLDAO::isSizeGridWithPricePerSize()));

    ASSERT_EQ(SizeGridLDAO::delete_(buy), "");  // undeleted
    const std::vector<std::pair<const char*, bool>> cases = {
        {"BUY", true}, {"SELL", true}, {"PLAIN", false}, {"NOPE", false}, {"", false},
    };
    for (const auto& [code, perSize] : cases) EXPECT_EQ(must(SizeGridLDAO::isPricePerSize(code)), perSize) << code;
}

TEST_F(SizeGridLDAOTest, AGridUsedByItemsIsNotDeleted) {
    SizeGrid grid = savedGrid("SHOES");
    savedGrid("OTHER");
    storeSizedItem("A1", "SHOES");
    storeSizedItem("A2", "SHOES");
    storeSizedItem("A3", "SHOES", true);  // deleted items do not count
    storeSizedItem("B1", "OTHER");

    EXPECT_EQ(SizeGridLDAO::delete_(grid), "There are 2 items using the sizeGrid 'SHOES'");
    // A refused delete leaves both the caller's object and the stored grid unchanged.
    EXPECT_FALSE(grid.deleted);
    EXPECT_FALSE(must(SizeGridLDAO::get(grid.id))->deleted);

    // Items that cannot be counted are no proof that none uses the grid.
    StoreFaults::failReads("Item", "no such table: Item");
    EXPECT_NE(SizeGridLDAO::delete_(grid), "");
    // The fault has to go before the items are stored again, since storeSizedItem reads Item
    // first.
    StoreFaults::clear();
    EXPECT_FALSE(must(SizeGridLDAO::get(grid.id))->deleted);

    for (const char* code : {"A1", "A2"}) storeSizedItem(code, "SHOES", true);
    ASSERT_EQ(SizeGridLDAO::delete_(grid), "");
    const SizeGrid stored = *must(SizeGridLDAO::get(grid.id));
    EXPECT_TRUE(stored.deleted);
    // A local folder leaves the deleted grid unmarked for synchronization; the cloud test expects
    // the mark after a save and an undelete.
    EXPECT_FALSE(stored.isToSynchronize);
    EXPECT_FALSE(must(SizeGridLDAO::getBySizeGridIdSync("SHOES")));

    // Undeleting needs the code to be free.
    SizeGrid again = savedGrid("SHOES", {"36"});
    // The deleted grid does not hold its code, so a second SHOES could be saved; now it blocks the
    // return of the first. Deleting it frees the code, and the id shows which of the two is found.
    EXPECT_EQ(SizeGridLDAO::delete_(grid), "Another sizeGrid with the same key 'SHOES' already exists");
    EXPECT_TRUE(must(SizeGridLDAO::get(grid.id))->deleted);
    ASSERT_EQ(SizeGridLDAO::delete_(again), "");
    ASSERT_EQ(SizeGridLDAO::delete_(grid), "");
    EXPECT_EQ(must(SizeGridLDAO::getBySizeGridIdSync("SHOES"))->id, grid.id);
}

TEST_F(SizeGridLDAOTest, NewGridsAreSizedAndListedByCode) {
    SizeGrid grid = must(SizeGridLDAO::create());
    EXPECT_FALSE(grid.sysUId.empty());
    EXPECT_EQ(grid.sizeGridId, "");
    EXPECT_EQ(grid.names.size(), 2u);  // user languages
    EXPECT_EQ(grid.sizes.size(), 5u);  // the configured sizes, not the sizes in use
    EXPECT_EQ(grid.isHiddens.size(), 5u);
    // save insists on a code and stores nothing without one; justSaveSync further down accepts a
    // blank code.
    EXPECT_EQ(SizeGridLDAO::save(grid), "The field 'Code' is required");
    EXPECT_EQ(must(SizeGridLDAO::countAll()), 0);

    // Stored with short lists, read back sized.
    grid.sizeGridId = "KIDS";
    grid.names = {"Kids wear"};
    grid.sizes = {"4Y", "6Y"};
    grid.copyPriceToIndexs.clear();
    ASSERT_EQ(SizeGridLDAO::justSaveSync(grid), "");
    const SizeGrid read = *must(SizeGridLDAO::get(grid.id));
    EXPECT_EQ(read.names, (std::vector<std::string>{"Kids wear", ""}));
    EXPECT_EQ(read.sizes, (std::vector<std::string>{"4Y", "6Y", "", "", ""}));
    EXPECT_EQ(read.copyPriceToIndexs.size(), 5u);

    savedGrid("ADULT", {"S"}, "Men and women");
    savedGrid("BABY", {"1M"}, "Newborn");
    SizeGrid old = savedGrid("OLD", {"X"}, "Former kids");
    ASSERT_EQ(SizeGridLDAO::delete_(old), "");
    EXPECT_EQ(gridCodes(must(SizeGridLDAO::getList())), (std::vector<std::string>{"ADULT", "BABY", "KIDS"}));
    // OLD also has "kids" in its name but is deleted, and the case of the search text does not
    // matter.
    EXPECT_EQ(gridCodes(must(SizeGridLDAO::getList(0, "kids"))), (std::vector<std::string>{"KIDS"}));
    EXPECT_EQ(gridCodes(must(SizeGridLDAO::getList(0, "ab"))), (std::vector<std::string>{"BABY"}));
    EXPECT_EQ(gridCodes(must(SizeGridLDAO::getList(1, "", 1))), (std::vector<std::string>{"BABY"}));
    // Unlike getList, the filtered list includes deleted grids unless the filter excludes them.
    EXPECT_EQ(gridCodes(must(SizeGridLDAO::getListFilter(0, {}))),
              (std::vector<std::string>{"ADULT", "BABY", "KIDS", "OLD"}));
    EXPECT_EQ(must(SizeGridLDAO::getCountFilter({{"deleted", true}})), 1);

    // Ids and codes both ways; deleted grids are found, the id 0 too.
    EXPECT_EQ(must(SizeGridLDAO::get_idFromSizeGridId("OLD")), old.id);
    // 0 means no such grid, and the id 0 gives back an empty code.
    EXPECT_EQ(must(SizeGridLDAO::get_idFromSizeGridId("NOPE")), 0);
    EXPECT_EQ(must(SizeGridLDAO::getSizeGridIdFrom_idSync(old.id)), "OLD");
    EXPECT_EQ(must(SizeGridLDAO::getSizeGridIdFrom_idSync(0)), "");
    // A grid imported without a code is found by it.
    SizeGrid blank = sizeGrid("");
    ASSERT_EQ(SizeGridLDAO::justSaveSync(blank), "");
    EXPECT_EQ(must(SizeGridLDAO::get_idFromSizeGridId("")), blank.id);

    // An import without server id is matched by its code.
    SizeGrid imported = sizeGrid("BABY");
    // The imported grid has a sysUId of its own from create, so only the code can lead to the
    // stored BABY.
    EXPECT_EQ(must(SizeGridLDAO::getLocalObject(imported))->sizeGridId, "BABY");
}

using SizeGridCloudTest = SizeGridFixture<test::CloudFolderTest>;

TEST_F(SizeGridCloudTest, TheServerIsAskedByCodeAndNamesItsGridByCode) {
    // The apostrophe tests the quoting of the code in the query sent to the server.
    SizeGrid grid = savedGrid("O'K", {"S"}, "Quoted");
    EXPECT_TRUE(grid.isToSynchronize);
    EXPECT_EQ(SyncServiceExport::lastStartApiName(), "category");

    grid.externalIntId = 12;
    ASSERT_EQ(SizeGridLDAO::justSaveSync(grid), "");
    server.del("/category/.*", [](const httplib::Request&, httplib::Response& res) { res.set_content("", "text/plain"); });
    ASSERT_EQ(SizeGridLDAO::delete_(grid), "");
    EXPECT_EQ(requestsTo("DELETE", "/category/12"), 1);
    EXPECT_TRUE(must(SizeGridLDAO::get(grid.id))->deleted);
    // The server took the delete at once, so the grid is not left waiting to be synchronized.
    EXPECT_EQ(must(SizeGridLDAO::countToSynchronize()), 0);

    // Found by its code alone: the grid is named by that code, not by its name.
    server.get("/category", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(R"([{"sqlid":40,"uuid":"elsewhere","category":"O'K","libs":["Server name"]}])",
                        "application/json");
    });
    // The server's grid differs in id (40, not 12) and uuid, so the code alone is the match, and
    // the undelete is refused.
    EXPECT_EQ(SizeGridLDAO::delete_(grid), "Another size grid with the same key already exists on the server.\n"
                                           "O'K has the same key:\n"
                                           "- sizeGridId/category = O'K");
    // The apostrophe is doubled as SQL requires, and the space at the end is part of the expected
    // text.
    EXPECT_EQ(server.requests().back().params.find("where")->second,
              "[sqlid] = 12 OR [uuid] = '" + grid.sysUId + "' OR [category] = 'O''K' ");
    EXPECT_TRUE(must(SizeGridLDAO::get(grid.id))->deleted);

    // An empty answer means no clash: the grid is undeleted and marked to be sent again.
    server.get("/category", [](const httplib::Request&, httplib::Response& res) { res.set_content("[]", "application/json"); });
    ASSERT_EQ(SizeGridLDAO::delete_(grid), "");
    EXPECT_FALSE(must(SizeGridLDAO::get(grid.id))->deleted);
    EXPECT_TRUE(must(SizeGridLDAO::get(grid.id))->isToSynchronize);
}

}  // namespace
}  // namespace neska
