#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/services/file_tools.h"
#include "base/tools/dyn_value.h"
#include "base/tools/string_tools.h"
#include "sdao_fixture.h"
#include "store/dao_sqlite/sqlite_schema.h"
#include "store/dao_sqlite/third_party_sdao.h"
#include "support/must.h"

namespace neska::test {
namespace {

class ThirdPartyPageTest : public SdaoTest {};

std::vector<int64_t> thirdPartyPageIds(const std::vector<ThirdParty>& parties) {
    std::vector<int64_t> ids;
    for (const ThirdParty& t : parties) ids.push_back(t.id);
    return ids;
}

// The page that SQL gives for the role's condition (with its " AND"), searched column by column
// and ordered by (name, id).
std::vector<int64_t> plainPage(const std::string& role, const std::string& text, int64_t count, int64_t offset) {
    std::vector<std::string> likes;
    for (const std::string& c : ThirdPartySDAO::searchProperties()) likes.push_back("[" + c + "] LIKE ?");
    SqlValues values(likes.size(), DynValue("%" + text + "%"));
    values.emplace_back(count);
    values.emplace_back(offset);
    std::vector<int64_t> ids;
    for (const SqlRow& r : must(SqliteService::trySelectSqlSync(
             "SELECT [id] FROM [ThirdParty] WHERE " + role + " [deleted] = 0 AND [isHidden] = 0 AND (" +
                 StringTools::join(likes, " OR ") + ") ORDER BY [name], [id] LIMIT ? OFFSET ?",
             values)))
        ids.push_back(r.integer("id"));
    return ids;
}

// A text that thousands of third parties hold, met only far down the names (beyond the first
// walk and across several statements of the index walk), names repeated so that the id decides
// at chunk edges, and a non-ASCII case that the text index folds and the search itself does not:
// every page equals the plain pass's, which a folder without the index (dropped here) gives.
TEST_F(ThirdPartyPageTest, CommonTextsMetFarDownTheNamesPageAsThePlainPass) {
    ASSERT_EQ(SqliteService::tryExecuteSqlSync(R"(
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 11000)
INSERT INTO [ThirdParty] ([thirdPartyId], [thirdPartyCode], [name], [isCustomer], [isSupplier], [isHidden], [deleted],
                          [sysUId])
SELECT 'T' || i, 'T' || i,
       CASE WHEN i <= 6000 THEN 'Alpha ' || printf('%05d', i)
            WHEN i % 2 = 0 THEN 'Garage ' || printf('%04d', i % 2500)
            WHEN i % 3 = 0 THEN 'école ' || printf('%04d', i % 2500)
            ELSE 'École ' || printf('%04d', i % 2500) END,
       CASE WHEN i % 5 = 0 THEN 0 ELSE 1 END, CASE WHEN i % 5 = 0 THEN 1 ELSE 0 END,
       CASE WHEN i % 50 = 4 THEN 1 ELSE 0 END, CASE WHEN i % 100 = 2 THEN 1 ELSE 0 END, 'uid-p-' || i
FROM n)"),
              "");
    struct Case {
        ThirdPartyType type;
        std::string search;
        bool isHidden;
    };
    const std::vector<Case> cases = {
        {ThirdPartyType::all, "Garage", false},      {ThirdPartyType::customer, "garage", false},
        {ThirdPartyType::supplier, "GARAGE", false}, {ThirdPartyType::customerPos, "école", false},
        {ThirdPartyType::all, "École", false},       {ThirdPartyType::customer, "Garage", true},
        {ThirdPartyType::all, "arage 01", false},
    };
    const ThirdPartySDAO store;
    auto pages = [&](const Case& c) {
        std::vector<int64_t> out;
        for (int64_t count : {7, 20}) {
            std::optional<ThirdPartyListCursor> after;
            for (int64_t offset : {int64_t{0}, count, 2 * count, int64_t{2000}}) {
                ThirdPartyListQuery q{.type = c.type, .isHidden = c.isHidden, .search = c.search, .offset = offset, .count = count};
                const std::vector<int64_t> byOffset = thirdPartyPageIds(must(store.getListPageSync(q)));
                if (offset < 2000) {
                    q.after = after;
                    const std::vector<ThirdParty> keyed = must(store.getListPageSync(q));
                    EXPECT_EQ(thirdPartyPageIds(keyed), byOffset) << c.search << " count " << count << " at " << offset;
                    if (!keyed.empty()) after = ThirdPartyListCursor{keyed.back().name, keyed.back().id};
                }
                out.insert(out.end(), byOffset.begin(), byOffset.end());
            }
        }
        return out;
    };
    std::vector<std::vector<int64_t>> indexed;
    for (const Case& c : cases) indexed.push_back(pages(c));
    EXPECT_EQ(indexed[0].size(), 4u * 7 + 4u * 20) << "a full page at every place";

    for (const auto& [type, name] : SqliteSchema::textIndexObjects("ThirdParty"))
        ASSERT_EQ(SqliteService::tryExecuteSqlSync((type == "table" ? "DROP TABLE " : "DROP TRIGGER ") +
                                                   SqliteSchema::quote(name)),
                  "")
            << name;
    for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(pages(cases[i]), indexed[i]) << cases[i].search;
}

// A text met among the first names of the role fills the page from them (the walk stops at the
// page's end), one met beyond them or nowhere comes from the other passes, and names left NULL
// (sorted first) keep their place: every page equals the one SQL gives, searched column by column.
TEST_F(ThirdPartyPageTest, TextsMetAmongTheFirstNamesPageAsTheWholeOrder) {
    ASSERT_EQ(SqliteService::tryExecuteSqlSync(R"(
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1500)
INSERT INTO [ThirdParty] ([thirdPartyId], [thirdPartyCode], [name], [email], [addrCity], [isCustomer], [isSupplier],
                          [isHidden], [deleted], [sysUId])
SELECT 'T' || i, 'T' || i, 'Name ' || printf('%04d', (i * 7919) % 1511), CASE WHEN i % 3 = 0 THEN 'x@garage.be' ELSE '' END,
       CASE WHEN i = 1400 THEN 'Far' ELSE 'Near' END, CASE WHEN i % 5 = 0 THEN 0 ELSE 1 END,
       CASE WHEN i % 5 = 0 THEN 1 ELSE 0 END, CASE WHEN i % 50 = 4 THEN 1 ELSE 0 END,
       CASE WHEN i % 100 = 2 THEN 1 ELSE 0 END, 'uid-p-' || i
FROM n)"),
              "");
    const ThirdPartySDAO store;
    const auto expected = plainPage;
    auto check = [&](const char* what) {
        for (const auto& [type, role] : {std::pair{ThirdPartyType::all, ""}, std::pair{ThirdPartyType::customer, "[isCustomer] = 1 AND"}})
            for (const std::string text : {"garage", "name 000", "Far", "absent"})
                for (int64_t count : {7, 20}) {
                    std::optional<ThirdPartyListCursor> after;
                    for (int64_t offset : {int64_t{0}, count, 2 * count}) {
                        ThirdPartyListQuery q{.type = type, .search = text, .offset = offset, .count = count};
                        const std::vector<int64_t> want = expected(role, text, count, offset);
                        EXPECT_EQ(thirdPartyPageIds(must(store.getListPageSync(q))), want)
                            << what << " " << text << " count " << count << " at " << offset;
                        q.after = after;
                        const std::vector<ThirdParty> keyed = must(store.getListPageSync(q));
                        EXPECT_EQ(thirdPartyPageIds(keyed), want) << what << " " << text << " after, count " << count;
                        if (!keyed.empty()) after = ThirdPartyListCursor{keyed.back().name, keyed.back().id};
                    }
                }
    };
    check("named");
    ASSERT_EQ(SqliteService::tryExecuteSqlSync("UPDATE [ThirdParty] SET [name] = NULL WHERE [id] % 97 = 3"), "");
    check("some without a name");
}

// A common text held mostly by names far down the order and by a few e-mail addresses and a city
// among the names before them (one of the rows without a name, which sort first), and a rare one:
// every first page, and the pages after it by key, are those of the plain ordered query; the walk
// that finds the common text's pages reads the role's index alone.
TEST_F(ThirdPartyPageTest, FirstPagesOfACommonAndARareTextAreThoseOfThePlainOrderedQuery) {
    ASSERT_EQ(SqliteService::tryExecuteSqlSync(R"(
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 9000)
INSERT INTO [ThirdParty] ([thirdPartyId], [thirdPartyCode], [name], [email], [addrCity], [isCustomer], [isSupplier],
                          [isHidden], [deleted], [sysUId])
SELECT 'T' || i, 'T' || i,
       CASE WHEN i % 211 = 5 THEN NULL WHEN i % 3 = 0 THEN 'Mill ' || printf('%05d', (i * 7919) % 9001)
            ELSE 'Bakery ' || printf('%05d', (i * 7919) % 9001) END,
       CASE WHEN i % 997 = 0 THEN 'shop@mill.be' ELSE 'info' || i || '@example.be' END,
       CASE WHEN i = 5 THEN 'Millau' ELSE 'Namur' END, CASE WHEN i % 5 = 0 THEN 0 ELSE 1 END,
       CASE WHEN i % 5 = 0 THEN 1 ELSE 0 END, CASE WHEN i % 50 = 4 THEN 1 ELSE 0 END,
       CASE WHEN i % 100 = 2 THEN 1 ELSE 0 END, 'uid-p-' || i
FROM n)"),
              "");
    const ThirdPartySDAO store;
    struct Case {
        ThirdPartyType type;
        const char* role;
    };
    for (const Case& c : {Case{ThirdPartyType::all, ""}, Case{ThirdPartyType::customer, "[isCustomer] = 1 AND"},
                          Case{ThirdPartyType::supplier, "[isSupplier] = 1 AND"}})
        for (const std::string text : {"mill", "info4711@"})
            for (int64_t count : {1, 20}) {
                std::optional<ThirdPartyListCursor> after;
                for (int64_t offset : {int64_t{0}, count, 2 * count}) {
                    const std::vector<int64_t> want = plainPage(c.role, text, count, offset);
                    ThirdPartyListQuery q{.type = c.type, .search = text, .offset = offset, .count = count};
                    EXPECT_EQ(thirdPartyPageIds(must(store.getListPageSync(q))), want)
                        << c.role << " " << text << " count " << count << " at " << offset;
                    q.after = after;
                    const std::vector<ThirdParty> keyed = must(store.getListPageSync(q));
                    EXPECT_EQ(thirdPartyPageIds(keyed), want) << c.role << " " << text << " after, count " << count;
                    if (!keyed.empty()) after = ThirdPartyListCursor{keyed.back().name, keyed.back().id};
                }
            }
    EXPECT_EQ(plainPage("", "mill", 20, 0).size(), 20u);
    EXPECT_EQ(plainPage("", "info4711@", 20, 0).size(), 1u);

    // The common text's walks read the role's index alone and sort nothing: the first page's
    // reads of the name order (made again once a row changed), and the walk after a key before
    // the text's names.
    for (ThirdPartyType type : {ThirdPartyType::all, ThirdPartyType::supplier}) {
        ASSERT_EQ(SqliteService::tryExecuteSqlSync("UPDATE [ThirdParty] SET [name] = [name] WHERE [id] = 1"), "");
        std::string order;
        std::string walk;
        SqliteService::setPlanRecorderForTest([&](const std::string& sql, const std::string& plan) {
            if (sql.ends_with(" ORDER BY [name] ASC, [id] ASC LIMIT ?") && sql.find(" LIKE ") == std::string::npos)
                order += plan;
            if (sql.find(SqliteService::IdSet::kFunction) != std::string::npos) walk += plan;
        });
        for (int search = 0; search < 2; ++search)  // the second reads the order
            must(store.getListPageSync({.type = type, .search = "mill", .count = 20}));
        must(store.getListPageSync(
            {.type = type, .search = "mill", .count = 20, .after = ThirdPartyListCursor{"Bakery", 0}}));
        SqliteService::setPlanRecorderForTest(nullptr);
        for (const std::string& plan : {order, walk}) {
            EXPECT_NE(plan.find("USING COVERING INDEX"), std::string::npos) << plan;
            EXPECT_EQ(plan.find("TEMP B-TREE"), std::string::npos) << plan;
        }
    }
}

// The name order that a common text's first pages walk is read once the rows have stayed as they
// were from one search to the next, and kept while they stay so: a row renamed, added or removed
// on this connection, a change rolled back and another connection's commit each show on the next
// search, and on those after it. The order is read in parts (names left NULL, then one name
// repeated across a part's end, then the text's names).
TEST_F(ThirdPartyPageTest, TheKeptNameOrderFollowsEveryChange) {
    ASSERT_EQ(SqliteService::tryExecuteSqlSync(R"(
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 14000)
INSERT INTO [ThirdParty] ([thirdPartyId], [thirdPartyCode], [name], [isCustomer], [isHidden], [deleted], [sysUId])
SELECT 'T' || i, 'T' || i,
       CASE WHEN i <= 4500 THEN NULL WHEN i <= 9000 THEN 'Alpha' ELSE 'Garage ' || printf('%04d', i % 1500) END,
       CASE WHEN i % 5 = 0 THEN 0 ELSE 1 END, CASE WHEN i % 50 = 4 THEN 1 ELSE 0 END,
       CASE WHEN i % 100 = 2 THEN 1 ELSE 0 END, 'uid-p-' || i
FROM n)"),
              "");
    const ThirdPartySDAO store;
    auto check = [&](const std::string& what) {
        for (int round = 0; round < 2; ++round)
            for (const auto& [type, role] :
                 {std::pair{ThirdPartyType::all, ""}, std::pair{ThirdPartyType::customer, "[isCustomer] = 1 AND"}})
                for (int64_t offset : {int64_t{0}, int64_t{20}, int64_t{3000}}) {
                    const ThirdPartyListQuery q{.type = type, .search = "garage", .offset = offset, .count = 20};
                    EXPECT_EQ(thirdPartyPageIds(must(store.getListPageSync(q))), plainPage(role, "garage", 20, offset))
                        << what << " " << role << " at " << offset << ", round " << round;
                }
    };
    check("first");
    check("again");
    ASSERT_EQ(plainPage("", "garage", 20, 0).size(), 20u);
    auto run = [](const std::string& sql) { ASSERT_EQ(SqliteService::tryExecuteSqlSync(sql), "") << sql; };
    run("UPDATE [ThirdParty] SET [name] = 'Garage 0000' WHERE [id] = 9999");
    check("renamed");
    run("UPDATE [ThirdParty] SET [name] = 'Aardvark Garage' WHERE [id] = 100");
    check("moved before the names");
    run("INSERT INTO [ThirdParty] ([thirdPartyId], [thirdPartyCode], [name], [isCustomer], [sysUId]) "
        "VALUES ('N1', 'N1', 'Garage 0000', 1, 'uid-n1')");
    check("added");
    run("DELETE FROM [ThirdParty] WHERE [id] = 100");
    check("removed");
    EXPECT_NE(SqliteService::runInTransaction([&] {
        const std::string e =
            SqliteService::tryExecuteSqlSync("UPDATE [ThirdParty] SET [name] = 'Aa Garage' WHERE [id] = 200");
        if (!e.empty()) return e;
        check("inside a transaction");
        return std::string("given up");
    }),
              "");
    check("rolled back");
    {
        SQLite::Database other((FileTools::getDbDir("acme") / "acme.db").string(), SQLite::OPEN_READWRITE);
        other.exec("UPDATE [ThirdParty] SET [name] = 'Ab Garage' WHERE [id] = 300");
    }
    check("changed by another connection");
    EXPECT_EQ(plainPage("", "garage", 1, 0), std::vector<int64_t>{300});
}

}  // namespace
}  // namespace neska::test
