#include "store/dao_sqlite/item_sdao.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "base/services/log_service.h"
#include "store/dao_sqlite/sqlite_schema.h"
#include "store/services/sqlite_service.h"
#include "store/services/store_faults.h"
#include "support/folder_test.h"
#include "support/must.h"

namespace neska {
namespace {

using test::must;

class ItemSDAOTest : public test::FolderTest {
protected:
    static Item item(const std::string& itemId, std::vector<std::string> names, const std::string& family = "",
                     std::vector<std::string> analytics = {}) {
        Item i;
        i.itemId = itemId;
        i.names = std::move(names);
        i.familyCode = family;
        i.analyticsIds = std::move(analytics);
        i.sysUId = SessionService::sysUId();
        return i;
    }
    static std::vector<int64_t> ids(const std::vector<Item>& items) {
        std::vector<int64_t> out;
        for (const Item& i : items) out.push_back(i.id);
        return out;
    }
    // The rows the items' text index holds for the text, asked as one phrase.
    static std::vector<int64_t> indexed(const std::string& text) {
        std::string phrase = "\"";
        for (char c : text) phrase += c == '"' ? std::string(2, c) : std::string(1, c);
        std::vector<int64_t> out;
        for (const SqlRow& r : must(SqliteService::trySelectSqlSync(
                 "SELECT rowid AS [id] FROM [fts_item] WHERE [fts_item] MATCH ?", {phrase + "\""})))
            out.push_back(r.integer("id"));
        return out;
    }
    static bool holds(const std::vector<int64_t>& all, const std::vector<int64_t>& part) {
        for (int64_t id : part)
            if (std::find(all.begin(), all.end(), id) == all.end()) return false;
        return true;
    }
};

// The page of the list search, served by the text index, finds what the plain substring search
// of the generic list finds: the index only proposes rows.
TEST_F(ItemSDAOTest, TextIndexSearchFindsWhatTheSubstringSearchFinds) {
    ItemSDAO store;
    std::vector<Item> items = {
        item("CAF-1", {"Café crème", "Coffee"}, "DRINK", {"HOT"}),
        item("CAF-2", {"CAFÉ NOIR"}, "DRINK", {"HOT"}),
        item("SHIRT-1", {"Blue shirt 1", "Chemise bleue"}, "TOP", {"SPORT", "MEN"}),
        item("SHIRT-2", {"BLUE SHIRT"}, "TOP", {"CITY"}),
        item("SALE-1", {"50% off"}, "PROMO"),
        item("SALE-2", {"500 off"}, "PROMO"),
        item("AB-1", {"A_B"}, "MISC"),
        item("AB-2", {"AXB"}, "MISC"),
        item("Q-1", {"say \"hi\""}, "MISC"),
        item("BS-1", {"dir a\\b"}, "MISC"),
        item("HIDDEN-1", {"Blue hidden"}, "TOP"),
        item("GONE-1", {"Gone blue"}, "TOP"),
        item("OLD-1", {"Oldname"}, "TOP"),
        item("DEL-1", {"Removed blue"}, "TOP"),
    };
    items[10].isHidden = true;
    items[11].deleted = true;
    for (Item& i : items) ASSERT_EQ(store.justSaveSync(i), "");
    // Changed after the insert, and one row taken out of the table.
    Item changed = must(store.getSync(items[12].id)).value();
    changed.names = {"Newname"};
    changed.familyCode = "RENAMED";
    ASSERT_EQ(store.justSaveSync(changed), "");
    store.deleteSync(items[13].id);
    Item late = item("LATE-1", {"Added later"}, "LATE", {"BLUEISH"});
    ASSERT_EQ(store.justSaveSync(late), "");

    // Texts of one or two characters make no trigram: the index cannot serve them.
    const struct {
        std::string text;
        size_t found;
        bool indexed = true;
    } cases[] = {
        {"blue", 3},        // SHIRT-1, SHIRT-2 and the analytic code of LATE-1; not hidden, deleted, removed
        {"BLUE", 3},        // ASCII case ignored
        {"café", 1},        // a case the index folds but the search does not: CAFÉ stays out
        {"CAFÉ", 1},
        {"crème", 1},
        {"50%", 1},         // "%" is a character
        {"A_B", 1},         // "_" is a character
        {"%", 1, false},    // the whole table is searched
        {"_", 1, false},
        {"é", 1, false},    // one character in two bytes
        {"fé", 1, false},   // two characters in three bytes
        {"ab", 2, false},   // AB-1 and AB-2 by their codes
        {"drink", 2},       // the family
        {"sport", 1},       // an analytic code
        {"t 1|Ch", 1},      // across two names as stored
        {"\"hi\"", 1},      // quotes of the index's query syntax
        {"a\\b", 1},        // the escape character of the substring search
        {"Oldname", 0},     // changed after the insert
        {"Newname", 1},
        {"renamed", 1},
        {"Removed", 0},     // the row is gone
        {"later", 1},       // stored after the others
        {"zzz", 0},
    };
    for (const auto& c : cases) {
        const std::vector<Item> plain = must(store.getListFilterSync(
            {.filters = {{"deleted", false}, {"isHidden", false}},
             .listSearchProperties = {"itemId", "names", "analyticsIds", "familyCode"},
             .search = c.text,
             .sortProperties = {SqlSortProperty::asc("itemId"), SqlSortProperty::asc("id")}}));
        EXPECT_EQ(plain.size(), c.found) << c.text;
        EXPECT_EQ(ids(must(store.getListSync({.search = c.text, .count = 100}))), ids(plain)) << c.text;
        // The index, kept by the triggers, holds every row found.
        if (c.indexed) {
            EXPECT_TRUE(holds(indexed(c.text), ids(plain))) << c.text;
        }
    }
    // What the search leaves out is in the index all the same: its conditions decide.
    EXPECT_TRUE(holds(indexed("blue"), {items[10].id, items[11].id}));
    EXPECT_TRUE(indexed("Removed").empty());
    EXPECT_TRUE(indexed("Oldname").empty());
    // A page after the first, by offset and by key.
    const std::vector<Item> firstPage = must(store.getListSync({.search = "blue", .count = 1}));
    ASSERT_EQ(firstPage.size(), 1u);
    EXPECT_EQ(firstPage[0].itemId, "LATE-1");
    EXPECT_EQ(must(store.getListSync({.search = "blue", .offset = 1, .count = 1}))[0].itemId, "SHIRT-1");
    EXPECT_EQ(must(store.getListSync({.search = "blue",
                                      .count = 5,
                                      .after = ItemListCursor{firstPage[0].itemId, firstPage[0].id}}))
                  .size(),
              2u);
}

// A folder of the generation before the index gets it at its next open, filled with the items
// it already holds and kept in step from then on.
TEST_F(ItemSDAOTest, AFolderWithoutTheTextIndexGetsItAtOpen) {
    Item kept = item("KEPT-1", {"Stored before"}, "OLD");
    ASSERT_EQ(ItemSDAO().justSaveSync(kept), "");
    for (const char* drop : {"DROP TRIGGER [fts_item_insert]", "DROP TRIGGER [fts_item_update]",
                             "DROP TRIGGER [fts_item_delete]", "DROP TABLE [fts_item]"})
        ASSERT_EQ(SqliteService::tryExecuteSqlSync(drop), "") << drop;
    // Until the open builds it (as after a first import), the search answers without it, and
    // does not log its absence as an error at every search.
    EXPECT_EQ(ids(must(ItemSDAO().getListSync({.search = "before", .count = 10}))), std::vector<int64_t>{kept.id});
    {
        std::ifstream in(LogService::dailyLogFilePath(), std::ios::binary);
        std::stringstream log;
        log << in.rdbuf();
        EXPECT_EQ(log.str().find("fts_item"), std::string::npos);
    }
    setSetting("sqlite_schema_version", DynValue(int64_t{5}));
    SqliteService::close();
    ASSERT_TRUE(SqliteService::open("acme")) << SqliteService::lastError;

    EXPECT_EQ(indexed("before"), std::vector<int64_t>{kept.id});
    Item added = item("ADDED-1", {"Stored after"}, "NEW");
    ASSERT_EQ(ItemSDAO().justSaveSync(added), "");
    EXPECT_EQ(indexed("Stored"), (std::vector<int64_t>{kept.id, added.id}));
    EXPECT_EQ(ids(must(ItemSDAO().getListSync({.search = "stored", .count = 10}))),
              (std::vector<int64_t>{added.id, kept.id}));
}

// A batch whose save fails on a row fills the index for the rows it wrote before it, and puts the
// index's triggers and merge setting back as they were, whether its own transaction rolls back or
// an outer one commits those rows.
TEST_F(ItemSDAOTest, AFailedBatchLeavesTheIndexInStepWithTheRowsAndTheTriggersWorking) {
    auto rows = [](const std::string& sql) {
        std::vector<std::string> out;
        for (const SqlRow& r : must(SqliteService::trySelectSqlSync(sql)))
            out.push_back(std::to_string(r.integer("id")) + " " + r.text("itemId") + " " + r.text("names"));
        return out;
    };
    auto triggers = [] {
        std::vector<std::string> out;
        for (const SqlRow& r : must(SqliteService::trySelectSqlSync(
                 "SELECT [name], [sql] FROM sqlite_master WHERE [type] = 'trigger' AND [tbl_name] = 'Item' ORDER BY [name]")))
            out.push_back(r.text("name") + ": " + r.text("sql"));
        return out;
    };
    // The merge setting in force: the stored one, else the engine's default.
    auto automerge = [] {
        const SqlRows set =
            must(SqliteService::trySelectSqlSync("SELECT [v] FROM [fts_item_config] WHERE [k] = 'automerge'"));
        return set.empty() ? SqliteSchema::kTextIndexAutomerge : set.front().integer("v");
    };
    const std::vector<std::string> before = triggers();
    ASSERT_FALSE(before.empty());
    for (const bool outerCommits : {false, true}) {
        SCOPED_TRACE(outerCommits ? "inside a transaction that commits" : "in its own transaction");
        ItemSDAO().deleteAllSync();
        std::vector<Item> page;
        for (const char* code : {"GOOD-1", "GOOD-2", "GOOD-3", "BAD", "GOOD-4"}) page.push_back(item(code, {"Batch item"}));
        StoreFaults::failPuts("Item", "refused", StoreFaults::Put::insert,
                              [](const BaseConvert& r) { return static_cast<const Item&>(r).itemId == "BAD"; });
        if (outerCommits) {
            ASSERT_EQ(SqliteService::runInFolderTransaction([&]() -> std::string {
                          EXPECT_NE(ItemSDAO().justSaveAllSync(page), "");
                          return "";
                      }),
                      "");
        } else {
            EXPECT_NE(ItemSDAO().justSaveAllSync(page), "");
        }
        StoreFaults::clear();
        EXPECT_EQ(must(ItemSDAO().countAllSync()), outerCommits ? 3 : 0);
        EXPECT_EQ(rows("SELECT rowid AS [id], [itemId], [names] FROM [fts_item] ORDER BY rowid"),
                  rows("SELECT [id], [itemId], [names] FROM [Item] ORDER BY [id]"));
        EXPECT_EQ(triggers(), before);
        EXPECT_EQ(automerge(), SqliteSchema::kTextIndexAutomerge);
        // The next save, one record outside any batch, is indexed by its trigger.
        Item after = item("AFTER-1", {"Saved afterwards"});
        ASSERT_EQ(ItemSDAO().justSaveSync(after), "");
        EXPECT_EQ(indexed("afterwards"), std::vector<int64_t>{after.id});
    }
}

// More items than the first walk looks through: a text met among the first codes fills the page
// from them, one met further or rarely comes from the other passes, pages after a key included;
// items left without a code (sorted first) keep their place. Every page is its stretch of the
// plain substring search.
TEST_F(ItemSDAOTest, SearchedPagesAmongManyItemsAreStretchesOfThePlainSearch) {
    ASSERT_EQ(SqliteService::tryExecuteSqlSync(R"(
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1500)
INSERT INTO [Item] ([itemId], [names], [familyCode], [isHidden], [deleted], [sysUId])
SELECT 'I' || printf('%05d', (i * 7919) % 1511), CASE WHEN i % 3 = 0 THEN 'Blue ' || i ELSE 'Red ' || i END,
       CASE WHEN i = 1400 THEN 'FARAWAY' ELSE 'F' END, CASE WHEN i % 50 = 4 THEN 1 ELSE 0 END,
       CASE WHEN i % 100 = 2 THEN 1 ELSE 0 END, 'uid-i-' || i
FROM n)"),
              "");
    ItemSDAO store;
    auto check = [&](const char* what) {
        for (const std::string text : {"blue", "i000", "faraway", "absent"}) {
            const std::vector<int64_t> all = ids(must(store.getListFilterSync(
                {.filters = {{"deleted", false}, {"isHidden", false}},
                 .listSearchProperties = {"itemId", "names", "analyticsIds", "familyCode"},
                 .search = text,
                 .sortProperties = {SqlSortProperty::asc("itemId"), SqlSortProperty::asc("id")}})));
            for (int64_t count : {7, 20}) {
                std::optional<ItemListCursor> after;
                for (int64_t offset : {int64_t{0}, count, 2 * count}) {
                    std::vector<int64_t> want;
                    for (int64_t i = offset; i < offset + count && i < static_cast<int64_t>(all.size()); ++i)
                        want.push_back(all[static_cast<size_t>(i)]);
                    EXPECT_EQ(ids(must(store.getListSync({.search = text, .offset = offset, .count = count}))), want)
                        << what << " " << text << " count " << count << " at " << offset;
                    const std::vector<Item> keyed = must(store.getListSync({.search = text, .count = count, .after = after}));
                    EXPECT_EQ(ids(keyed), want) << what << " " << text << " after, count " << count << " at " << offset;
                    if (!keyed.empty()) after = ItemListCursor{keyed.back().itemId, keyed.back().id};
                }
            }
        }
    };
    check("coded");
    ASSERT_EQ(SqliteService::tryExecuteSqlSync("UPDATE [Item] SET [itemId] = NULL WHERE [id] % 97 = 3"), "");
    check("some without a code");
}

}  // namespace
}  // namespace neska
