/*
 * These tests save a few rows through the SQLite stores and check what the stores' own queries
 * return: lists, searches, single lookups, counts and deletes. A save answers with an empty text
 * on success, while reads return a `Result` that `must` unwraps. Expected lists are compared in
 * order, so they check sorting as well as filtering. The last test reads settings through
 * `BaseSDAOCore`, which finds them among the lookup codes. Tests that close the database do so at
 * their end, as nothing can be read afterwards.
 */
#include <gtest/gtest.h>

#include "logic/services/settings_service.h"
#include "sdao_fixture.h"
#include "store/dao_sqlite/admin_log_sdao.h"
#include "store/dao_sqlite/lookup_code_sdao.h"
#include "store/dao_sqlite/lookup_table_sdao.h"
#include "store/dao_sqlite/process_data_sdao.h"
#include "store/dao_sqlite/user_sdao.h"
#include "support/must.h"

namespace neska {
namespace {

using test::must;

// Keeps the order of the list, so that a comparison also fails on wrong sorting.
std::vector<std::string> codesOf(const Result<std::vector<LookupCode>>& list) {
    std::vector<std::string> out;
    for (const LookupCode& c : must(list)) out.push_back(c.code);
    return out;
}

// Holds the lookup code store and a helper that fills it. The test framework builds a new fixture
// for each test, so the numbering starts again at `lc-1`.
class TableQueriesTest : public test::SdaoTest {
protected:
    // A code of a lookup table, its text values the code and then the given ones.
    LookupCode saveCode(int64_t table, const std::string& code, std::vector<std::string> alphas = {},
                        std::optional<std::string> comment = std::nullopt, bool deleted = false) {
        LookupCode c;
        c.lookupTableId = table;
        // The running number keeps ids distinct even where the same code is saved in two tables,
        // as "RED" is.
        c.lookupCodeId = "lc-" + std::to_string(++serial);
        c.code = code;
        // The code takes position 0, so the first given text is at position 1. A code saved
        // without texts has one value only, which the settings test relies on.
        c.valueAlphas = {code};
        c.valueAlphas.insert(c.valueAlphas.end(), alphas.begin(), alphas.end());
        c.valueComment = comment;
        c.deleted = deleted;
        c.sysUId = c.lookupCodeId;
        EXPECT_EQ(codes.justSaveSync(c), "");
        return c;
    }
    int serial = 0;
    LookupCodeSDAO codes;
};

TEST_F(TableQueriesTest, LookupCodesOfATable) {
    saveCode(5, "RED", {"Rouge vif"});
    saveCode(5, "BLUE", {"Bleu"});
    saveCode(5, "BROWN", {"Brun"});
    saveCode(5, "", {"no code"});
    saveCode(5, "GREY", {"Gris"}, std::nullopt, true);
    saveCode(6, "RED", {"other table"});

    // A limit of 0 means no limit. The row with the empty code is listed, and sorts first.
    EXPECT_EQ(codesOf(codes.getListByTableIdSync(0, "", false, 0, 5)),
              (std::vector<std::string>{"", "BLUE", "BROWN", "RED"}));
    // The flag switches between the two kinds: true lists the deleted codes alone, not all of
    // them.
    EXPECT_EQ(codesOf(codes.getListByTableIdSync(0, "", true, 0, 5)), (std::vector<std::string>{"GREY"}));
    EXPECT_EQ(codesOf(codes.getListByTableIdSync(0, "", false, 0, 5, "BR")), (std::vector<std::string>{"BROWN"}));
    // The search text is found inside a value, here "Rouge vif"; the code itself does not contain
    // it.
    EXPECT_EQ(codesOf(codes.getListByTableIdSync(0, "vif", false, 0, 5)), (std::vector<std::string>{"RED"}));
    // Limit 2 from offset 1: of "", BLUE, BROWN, RED the first is skipped and the next two are
    // returned.
    EXPECT_EQ(codesOf(codes.getListByTableIdSync(2, "", false, 1, 5)), (std::vector<std::string>{"BLUE", "BROWN"}));

    // "RED" exists in tables 5 and 6, so the table number has to decide which row is found.
    auto red = must(codes.getByTableIdCodeSync(6, "RED"));
    ASSERT_TRUE(red);
    EXPECT_EQ(red->valueAlphas.at(1), "other table");
    EXPECT_FALSE(must(codes.getByTableIdCodeSync(5, "GREY")));
    EXPECT_EQ(must(codes.countByTableId(5)), 3);  // neither the deleted code nor the empty one
}

TEST_F(TableQueriesTest, LookupTables) {
    LookupTableSDAO tables;
    EXPECT_EQ(must(tables.getLastLookupTableIdSync()), 1);  // none yet: a new table then gets 2

    auto save = [&](int64_t id, const std::string& name, bool deleted = false) {
        LookupTable t;
        t.lookupTableId = id;
        t.name = name;
        t.names = {name + " fr"};
        t.deleted = deleted;
        t.sysUId = "t-" + std::to_string(id);
        EXPECT_EQ(tables.justSaveSync(t), "");
    };
    save(1, "PARAM");
    save(3, "FAMILY");
    save(9, "OLD", true);

    // The deleted table 9 still counts, so its number is not given out again: the next new table
    // gets 10.
    EXPECT_EQ(must(tables.getLastLookupTableIdSync()), 9);
    EXPECT_EQ(must(tables.getByNameSync("FAMILY"))->lookupTableId, 3);
    // Looking up by name or by number skips deleted tables, although the list further down shows
    // them.
    EXPECT_FALSE(must(tables.getByNameSync("OLD")));
    EXPECT_EQ(must(tables.getNameByLookupTableIdSync(1)), "PARAM");
    EXPECT_FALSE(must(tables.getNameByLookupTableIdSync(9)));

    auto names = [](const Result<std::vector<LookupTable>>& list) {
        std::vector<std::string> out;
        for (const LookupTable& t : must(list)) out.push_back(t.name);
        return out;
    };
    // Sorted by name and not by number, which would give PARAM, FAMILY, OLD. There is no deleted
    // flag here, so "OLD" is included.
    EXPECT_EQ(names(tables.getListSync(0, "", 0)), (std::vector<std::string>{"FAMILY", "OLD", "PARAM"}));
    // The search ignores case and runs across the space: "ld f" is part of "OLD fr", while the
    // name "OLD" alone does not contain it.
    EXPECT_EQ(names(tables.getListSync(0, "ld f", 0)), (std::vector<std::string>{"OLD"}));  // in names
    EXPECT_EQ(names(tables.getListSync(1, "", 1)), (std::vector<std::string>{"OLD"}));
}

TEST_F(TableQueriesTest, UsersBySearchAndDeletedFlag) {
    UserSDAO users;
    // All entries must deduce the same tuple type, because a braced list in a range `for` has a
    // single element type. A missing mail is therefore written as "".
    for (auto [id, name, mail, deleted] : {std::tuple{"zoe", "Zoe Martin", "zoe@shop.test", false},
                                           std::tuple{"adam", "Adam Peeters", "boss@shop.test", false},
                                           std::tuple{"old", "Old Account", "", true}}) {
        User u;
        u.userId = id;
        u.name = name;
        u.email = mail;
        u.deleted = deleted;
        u.sysUId = id;
        ASSERT_EQ(users.justSaveSync(u), "");
    }
    auto ids = [](const Result<std::vector<User>>& list) {
        std::vector<std::string> out;
        for (const User& u : must(list)) out.push_back(u.userId);
        return out;
    };
    EXPECT_EQ(ids(users.getList(0, "", false, 0)), (std::vector<std::string>{"adam", "zoe"}));
    // Only Adam's mail address contains this text, so the search covers the mail and ignores case.
    EXPECT_EQ(ids(users.getList(0, "BOSS", false, 0)), (std::vector<std::string>{"adam"}));
    EXPECT_EQ(ids(users.getList(0, "", true, 0)), (std::vector<std::string>{"old"}));
    // One row from offset 1: the second of "adam", "zoe".
    EXPECT_EQ(ids(users.getList(1, "", false, 1)), (std::vector<std::string>{"zoe"}));
}

TEST_F(TableQueriesTest, FirstLogEntryFromADateSkipsDeletedOnes) {
    AdminLogSDAO log;
    std::vector<int64_t> ids;
    for (int day : {1, 10, 11, 20}) {
        AdminLog entry;
        entry.message = "day " + std::to_string(day);
        entry.created = DateTime::utc(2024, 3, day);
        ASSERT_EQ(log.justSaveSync(entry), "");
        // The save fills in `id` on the entry passed to it. The positions 0 to 3 stand for days 1,
        // 10, 11 and 20.
        ids.push_back(entry.id);
    }
    // The administration set never writes `deleted`; another device's delete does.
    ASSERT_EQ(SqliteService::tryExecuteSqlSync("UPDATE [AdminLog] SET [deleted] = 1 WHERE [id] = ?", {ids[1]}), "");

    // Day 10 would be the first entry from 5 March, but it is marked deleted, so day 11 is the
    // answer.
    EXPECT_EQ(must(log.getFirstIdFromDateSync(DateTime::utc(2024, 3, 5))), ids[2]);
    // The date itself is included: the entry was created exactly at the moment asked for.
    EXPECT_EQ(must(log.getFirstIdFromDateSync(DateTime::utc(2024, 3, 1))), ids[0]);
    // With no entry from that date on, the answer is 0 and not an error.
    EXPECT_EQ(must(log.getFirstIdFromDateSync(DateTime::utc(2024, 4, 1))), 0);
    auto back = must(log.getSync(ids[0]));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->message, "day 1");
}

TEST_F(TableQueriesTest, ProcessDataOfOneRunIsRemovedAlone) {
    ProcessDataSDAO data;
    // The ids SQLite counts up start at 1, so this lowest value cannot be taken for that of a
    // stored row.
    EXPECT_EQ(data.newObject().id, std::numeric_limits<int64_t>::min());
    for (int64_t run : {1, 1, 2}) {
        ProcessData row = data.newObject();
        row.processId = run;
        row.columns = {"a", "b"};
        ASSERT_EQ(data.justSaveSync(row), "");
    }
    // Two of the three rows belong to run 1, so exactly one must remain, the one of run 2.
    data.deleteAllProcessDataSync(1);
    auto left = must(data.getListFilterSync({}));
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left.front().processId, 2);

    SqliteService::close();
    // This delete reports a failure by throwing, unlike the saves, which return a text.
    EXPECT_THROW(data.deleteAllProcessDataSync(2), SqlStoreError);
}

// --- Settings, stored as codes of lookup table 1 ---

TEST_F(TableQueriesTest, SettingsReadAsStored) {
    saveCode(1, "NAME", {"Shop"});
    saveCode(1, "LONG", {"ignored"}, "  a long value  ");
    saveCode(1, "BAR", {"a|b"});
    saveCode(1, "BARE");
    saveCode(1, "GONE", {"x"}, std::nullopt, true);
    saveCode(2, "OTHER", {"x"});
    saveCode(1, "USE_STOCK", {".T."});
    saveCode(1, "CRM_USE_OPPORTUNITY", {".F."});
    saveCode(1, "USE_ONE", {"1"});
    saveCode(1, "COUNT_SIZES", {"12.7"});
    saveCode(1, "COUNT_NEG", {"-3"});
    saveCode(1, "COUNT_BAD", {"abc"});

    // What each of the three readers must return for one code. An empty optional means the reader
    // finds no value of its kind, which is different from `false` or 0.
    struct Case {
        std::string code;
        std::optional<std::string> text;
        std::optional<bool> use;
        std::optional<int64_t> count;
    };
    // Yes or no is read from ".T." and ".F." alone, so "1" is a count but no flag. Counts drop
    // their decimals, 12.7 giving 12, and "abc" gives none. The last code contains quotes: it must
    // be looked up as a plain value that matches no row, and must not change the condition of the
    // query.
    const std::vector<Case> cases = {
        {"NAME", "Shop", std::nullopt, std::nullopt},
        {"LONG", "a long value", std::nullopt, std::nullopt},  // the comment wins, trimmed
        {"BAR", "a|b", std::nullopt, std::nullopt},
        {"BARE", std::nullopt, std::nullopt, std::nullopt},  // one text value only
        {"GONE", std::nullopt, std::nullopt, std::nullopt},
        {"OTHER", std::nullopt, std::nullopt, std::nullopt},  // not a setting
        {"MISSING", std::nullopt, std::nullopt, std::nullopt},
        {"USE_STOCK", ".T.", true, std::nullopt},
        {"CRM_USE_OPPORTUNITY", ".F.", false, std::nullopt},
        {"USE_ONE", "1", std::nullopt, 1},
        {"COUNT_SIZES", "12.7", std::nullopt, 12},
        {"COUNT_NEG", "-3", std::nullopt, -3},
        {"COUNT_BAD", "abc", std::nullopt, std::nullopt},
        {"x' OR '1'='1", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        // Every code goes through all three readers, so a value of one kind is also checked not to
        // pass for another.
        EXPECT_EQ(must(BaseSDAOCore::getSettingsString(c.code)), c.text) << c.code;
        EXPECT_EQ(must(BaseSDAOCore::getSettingsUse(c.code)), c.use) << c.code;
        EXPECT_EQ(must(BaseSDAOCore::getSettingsCount(c.code)), c.count) << c.code;
    }

    // What the settings service stores reads back the same way.
    ASSERT_EQ(SettingsService::saveSettingIsolateSync("USE_PROD", DynValue(true)), "");
    // Checks that the service's way of writing `true` is one that the flag reader understands.
    EXPECT_EQ(must(BaseSDAOCore::getSettingsUse("USE_PROD")), true);

    // A closed database is no setting "not stored".
    SqliteService::close();
    EXPECT_EQ(BaseSDAOCore::getSettingsString("NAME").error(), "Database is not open");
    EXPECT_EQ(BaseSDAOCore::getSettingsUse("USE_STOCK").error(), "Database is not open");
    EXPECT_EQ(BaseSDAOCore::getSettingsCount("COUNT_SIZES").error(), "Database is not open");
}

}  // namespace
}  // namespace neska
