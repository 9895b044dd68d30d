#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "model/om_api/item.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_sqlite/item_sdao.h"
#include "store/dao_sqlite/sqlite_schema.h"
#include "store/services/sqlite_service.h"
#include "support/folder_test.h"
#include "support/must.h"

namespace neska {
namespace {

using test::must;

// The items' search after saves in batches (an import's pages, which fill the text index once per
// page) and after the same saves one record at a time (the triggers, row by row).
class ItemTextIndexTest : public test::FolderTest {
protected:
    struct Answers {
        std::vector<std::vector<int64_t>> searches;
        std::vector<std::vector<std::string>> indexRows;   // the text index's, by row id
        std::vector<std::vector<std::string>> storedRows;  // the items' own, by id
        std::vector<std::string> triggers;                 // the items' table's
        int64_t automerge = 0;                             // the text index's merge setting
    };

    static Item item(int n, const std::string& name, const std::string& family,
                     std::vector<std::string> analytics = {}) {
        Item i;
        i.itemId = "IT" + std::to_string(1000 + n);
        i.names = {name, "Nom " + std::to_string(n)};
        i.familyCode = family;
        i.analyticsIds = std::move(analytics);
        i.salePrice = n;
        i.sysUId = "uid-text-" + std::to_string(n);
        return i;
    }
    static Item stored(int n) {
        std::optional<Item> found = must(ItemLDAO::getBySysUIdSync("uid-text-" + std::to_string(n)));
        EXPECT_TRUE(found) << n;
        return found.value_or(Item());
    }

    // The same writes, in batches or one by one.
    static void save(std::vector<Item> page, bool inBatches) {
        if (inBatches) {
            ASSERT_EQ(ItemLDAO::justSaveAllSync(page), "");
            return;
        }
        for (Item& i : page) ASSERT_EQ(ItemLDAO::justSaveSync(i), "") << i.itemId;
    }
    void fill(bool inBatches) {
        // New items: accents, capitals, a bar, an empty name, analytic codes.
        std::vector<Item> first;
        for (int n = 0; n < 40; ++n) {
            const char* colours[] = {"Blue", "rouge", "Crème brûlée", "BLUE|navy", ""};
            first.push_back(item(n, "Shirt " + std::string(colours[n % 5]) + " " + std::to_string(n),
                                 "FAM" + std::to_string(n % 4), n % 3 ? std::vector<std::string>{} :
                                                                        std::vector<std::string>{"SUMMER", "SALE"}));
        }
        save(first, inBatches);
        // A page that changes stored items (searched texts, or a price only) beside new ones.
        std::vector<Item> second;
        for (int n = 10; n < 20; ++n) {
            Item i = stored(n);
            if (n % 2) i.names = {"Trousers green " + std::to_string(n)};
            else i.salePrice += 100;
            if (n == 12) i.familyCode = "NEWFAM";
            second.push_back(i);
        }
        for (int n = 40; n < 50; ++n) second.push_back(item(n, "Coat grey " + std::to_string(n), "FAM9"));
        save(second, inBatches);
        // One record at a time, on both sides: an update, a deletion mark, a removal.
        Item renamed = stored(3);
        renamed.names = {"Pullover blue"};
        renamed.analyticsIds = {"WINTER"};
        ASSERT_EQ(ItemLDAO::justSaveSync(renamed), "");
        Item marked = stored(4);
        marked.deleted = true;
        ASSERT_EQ(ItemLDAO::justSaveSync(marked), "");
        if (!onObjectDb()) ItemSDAO().deleteSync(stored(5).id);
        // A batch after those: the triggers held back by the first ones run again in between.
        std::vector<Item> third;
        for (int n = 50; n < 55; ++n) third.push_back(item(n, "Shirt blue late " + std::to_string(n), "FAM1"));
        save(third, inBatches);
        // A run of small pages, more than the index gathers of one size before it merges them.
        for (int at = 60; at < 120; at += 3) {
            std::vector<Item> page;
            for (int n = at; n < at + 3; ++n) page.push_back(item(n, "Jacket teal " + std::to_string(n), "FAM7"));
            save(page, inBatches);
        }
    }

    Answers answers() const {
        Answers out;
        for (const char* search : {"shirt", "BLUE", "blue|navy", "crème", "BRÛ", "green 1", "FAM1", "newfam", "summer",
                                   "it10", "Nom 4", "zzz", "bl", "", "jacket", "teal 11", "Nom 6", "fam7"}) {
            std::vector<int64_t> ids;
            // A page larger than any answer: the list asks its text index for the rows.
            for (const Item& i : must(ItemLDAO::getList({.search = search, .count = 100}))) ids.push_back(i.id);
            out.searches.push_back(ids);
        }
        if (onObjectDb()) return out;
        // Each row as its id and searched texts; a NULL reads as the empty text on both sides.
        auto rows = [](const std::string& sql) {
            std::vector<std::vector<std::string>> all;
            for (const SqlRow& r : must(SqliteService::trySelectSqlSync(sql)))
                all.push_back({std::to_string(r.integer("id")), r.text("itemId"), r.text("names"),
                               r.text("analyticsIds"), r.text("familyCode")});
            return all;
        };
        out.indexRows = rows("SELECT rowid AS [id], [itemId], [names], [analyticsIds], [familyCode] FROM [fts_item] "
                             "ORDER BY rowid");
        out.storedRows = rows("SELECT [id], [itemId], [names], [analyticsIds], [familyCode] FROM [Item] ORDER BY [id]");
        // The triggers, put back by every batch as they were.
        for (const SqlRow& r : must(SqliteService::trySelectSqlSync(
                 "SELECT [name], [sql] FROM sqlite_master WHERE [type] = 'trigger' AND [tbl_name] = 'Item' ORDER BY [name]")))
            out.triggers.push_back(r.text("name") + ": " + r.text("sql"));
        out.automerge = automerge();
        return out;
    }

    // The merge setting in force: the stored one, else the engine's default.
    static int64_t automerge() {
        const SqlRows set = must(SqliteService::trySelectSqlSync("SELECT [v] FROM [fts_item_config] WHERE [k] = 'automerge'"));
        return set.empty() ? SqliteSchema::kTextIndexAutomerge : set.front().integer("v");
    }
};

// A folder filled in batches answers every search as the same folder filled one record at a
// time, and its text index holds exactly the stored rows' texts.
TEST_F(ItemTextIndexTest, BatchesAndSingleSavesGiveTheSameSearchesAndTheSameIndex) {
    fill(true);
    const Answers batched = answers();
    openFolder("other", "OT");
    fill(false);
    const Answers single = answers();

    ASSERT_EQ(batched.searches.size(), single.searches.size());
    for (size_t i = 0; i < batched.searches.size(); ++i) EXPECT_EQ(batched.searches[i], single.searches[i]) << i;
    EXPECT_FALSE(batched.searches[0].empty());
    if (onObjectDb()) return;
    EXPECT_EQ(batched.indexRows, single.indexRows);
    EXPECT_EQ(batched.indexRows, batched.storedRows);
    EXPECT_EQ(single.indexRows, single.storedRows);
    EXPECT_EQ(batched.triggers, single.triggers);
    EXPECT_GE(batched.triggers.size(), 3u);
    EXPECT_EQ(batched.automerge, SqliteSchema::kTextIndexAutomerge);
    EXPECT_EQ(single.automerge, SqliteSchema::kTextIndexAutomerge);
}

}  // namespace
}  // namespace neska
