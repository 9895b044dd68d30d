#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "base/services/folder_hooks.h"
#include "base/services/log_service.h"
#include "base/services/open_records.h"
#include "base/services/session_service.h"
#include "model/dictionary/tables/dic_journal.h"
#include "store/dao/base_dao.h"
#include "store/dao/journal_dao.h"
#include "store/dao/server_table_import.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/synchronization_ldao.h"
#include "store/services/sqlite_service.h"
#include "store/services/store_faults.h"
#include "support/must.h"
#include "support/rest_import_test.h"
#include "support/rest_server.h"

namespace neska {
namespace {

using ServerJson = test::RestServer::Json;

class JournalImportTest : public test::RestImportTest {
protected:
    void SetUp() override {
        RestImportTest::SetUp();
        rest.addTable("jnl");
    }
    void TearDown() override {
        JournalDAO::descriptor().beforeSave = nullptr;
        RestImportTest::TearDown();
    }

    static ServerJson server(const std::string& code, int64_t sqlid, const std::string& uuid = "") {
        ServerJson j = {{"sqlid", sqlid}, {"jnl", code}, {"type", "CI"}, {"name", "server " + code}};
        j["uuid"] = uuid.empty() ? "uuid-" + code : uuid;
        return j;
    }
    static Journal local(const std::string& code, int64_t sqlid, const std::string& uuid = "", bool deleted = false,
                         bool toSync = false) {
        Journal j = test::must(JournalLDAO::create());
        j.journalId = code;
        j.type = "CI";
        j.name = "local " + code;
        j.externalIntId = sqlid;
        j.sysUId = uuid.empty() ? "uuid-" + code : uuid;
        j.deleted = deleted;
        j.isToSynchronize = toSync;
        EXPECT_EQ(JournalLDAO::justSaveSync(j), "");
        return j;
    }
    static std::optional<Journal> byCode(const std::string& code) {
        for (const Journal& j : test::must(JournalLDAO::getListFilter(0, {})))
            if (j.journalId == code) return j;
        return std::nullopt;
    }
    // The import's text, "" when it did not throw.
    std::string importFails(ImportArgs a) {
        try {
            JournalDAO::importInStore(a);
        } catch (const std::exception& e) {
            return e.what();
        }
        return "";
    }
    // The where texts (decoded) of the reads of "jnl", in order; "-" for a read without one.
    std::vector<std::string> reads() const {
        std::vector<std::string> out;
        for (const auto& r : rest.recorded()) {
            if (r.method != "GET" || r.path != "jnl") continue;
            out.push_back(r.query.empty() ? "-" : httplib::detail::decode_url(r.query, true));
        }
        return out;
    }
    // The store refuses to write a journal whose code is "REFUSED".
    // The journal "REFUSED" is refused by its store, inserted or updated, on either engine.
    static void refuseCode(bool on) {
        if (!on) {
            StoreFaults::clear();
            return;
        }
        StoreFaults::failPuts(DicJournal().name, "refused", StoreFaults::Put::any, [](const BaseConvert& r) {
            return static_cast<const Journal&>(r).journalId == "REFUSED";
        });
    }
};

// What a changed-rows import asks the server, by change version, local count and date.
TEST_F(JournalImportTest, ChangedImportAsksOnlyForWhatChanged) {
    const DateTime date = DateTime::local(2026, 2, 3, 10, 20, 30, 400);
    struct Case {
        const char* name;
        int64_t ct;
        bool localRows;
        std::optional<DateTime> date;
        std::string filter;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"version with filter", 5, true, date, "[TYPE] = 'CI'", "ctversion=5&where=[TYPE] = 'CI'"},
        {"version without filter", 5, true, date, "", "ctversion=5"},
        {"empty table with filter", 0, false, date, "[TYPE] = 'CI'", "where=([TYPE] = 'CI')"},
        {"empty table, no filter", 0, false, date, "", "-"},
        {"no date", 0, true, std::nullopt, "", "where= [S_MODDATE] IS NOT NULL "},
        {"with date", 0, true, date, "[TYPE] = 'CI'",
         "where=" + BaseDAO::filterAnd(BaseDAO::filterModDateGT(date), "([TYPE] = 'CI')")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JournalLDAO::deleteAllSync();
        if (c.localRows) local("L", 900);
        const size_t before = reads().size();
        LastModification last(c.ct, c.date);
        ImportArgs a = importArgs(0, &last, c.filter);
        EXPECT_EQ(JournalDAO::importInStore(a), c.date) << "nothing read: the date stays";
        const auto all = reads();
        ASSERT_EQ(all.size(), before + 1);
        EXPECT_EQ(all.back(), c.expected);
    }
    EXPECT_EQ(countOf(logText(), "with date"), 0u);
    EXPECT_TRUE(settingOf("last_mod_date_jnl", DynValue()).isDateTime());
}

// Windows of 50,000 ids start above the highest local id and end past maxSqlId; the flag is cleared.
TEST_F(JournalImportTest, FullImportReadsWindowsAboveTheLocalHighestId) {
    local("HIGH", 120000);
    rest.seed("jnl", {server("W1", 150000), server("W2", 170001), server("NO", 230000)});
    setSetting("is_initial_import_jnl", true);

    const DateTime given = DateTime::local(2025, 1, 1);
    LastModification last(0, given);
    ImportArgs a = importArgs(170001, &last, "[TYPE] = 'CI'");
    EXPECT_EQ(JournalDAO::importInStore(a), given) << "a full import leaves the given date alone";
    EXPECT_EQ(reads(), (std::vector<std::string>{"where=[SQLID] BETWEEN 120001 AND 170000 AND ([TYPE] = 'CI')",
                                                 "where=[SQLID] BETWEEN 170001 AND 220000 AND ([TYPE] = 'CI')"}));
    ASSERT_TRUE(byCode("W1"));
    EXPECT_EQ(byCode("W1")->externalIntId, 150000);
    ASSERT_TRUE(byCode("W2"));
    EXPECT_FALSE(byCode("NO"));
    EXPECT_FALSE(settingOf("is_initial_import_jnl", true).asBool());
    EXPECT_EQ(settingOf("import_next_sqlid_jnl", DynValue(int64_t{7})).asInt(), 0);
    EXPECT_TRUE(settingOf("last_mod_date_jnl", DynValue()).isDateTime());
    ASSERT_EQ(run.tables.size(), 1u);
    EXPECT_EQ(run.tables[0].countSynced, 2);
    EXPECT_TRUE(run.tables[0].done);
    EXPECT_EQ(run.tables[0].errorMessage, "");

    // Nothing above the local highest id: no read, the flag still cleared; no date: returns none.
    setSetting("is_initial_import_jnl", true);
    JournalLDAO::deleteAllSync();
    local("HIGH", 120000);
    const size_t before = reads().size();
    ImportArgs b = importArgs(120000);
    EXPECT_EQ(JournalDAO::importInStore(b), std::nullopt);
    EXPECT_EQ(reads().size(), before);
    EXPECT_FALSE(settingOf("is_initial_import_jnl", true).asBool());
}

// A bulk page into a table that is not empty replaces the local record instead of adding a copy.
TEST_F(JournalImportTest, BulkIntoAFilledTableMatchesByKey) {
    const Journal mine = local("SAME", 0);
    rest.seed("jnl", {server("SAME", 10, mine.sysUId), server("NEW", 11)});
    ImportArgs a = importArgs(11);
    JournalDAO::importInStore(a);
    const auto all = test::must(JournalLDAO::getListFilter(0, {}));
    ASSERT_EQ(all.size(), 2u);
    ASSERT_TRUE(byCode("SAME"));
    EXPECT_EQ(byCode("SAME")->id, mine.id);
    EXPECT_EQ(byCode("SAME")->externalIntId, 10);
    EXPECT_EQ(byCode("SAME")->name, "server SAME");
}

// A failed local write keeps the table's bookmark and the window reached; the next import goes on from there.
TEST_F(JournalImportTest, FailedWriteKeepsBookmarkAndWindow) {
    rest.seed("jnl", {server("A", 10), server("REFUSED", 50010), server("C", 50020)});
    setSetting("is_initial_import_jnl", true);
    refuseCode(true);
    const std::string thrown = importFails(importArgs(100000));
    EXPECT_EQ(thrown.find("[rethrow]"), std::string::npos) << thrown;
    EXPECT_NE(thrown.find("refused"), std::string::npos) << thrown;
    EXPECT_TRUE(byCode("A"));
    EXPECT_FALSE(byCode("C")) << "nothing of the failed page stays";
    EXPECT_TRUE(settingOf("is_initial_import_jnl", false).asBool());
    EXPECT_EQ(settingOf("import_next_sqlid_jnl", DynValue(int64_t{0})).asInt(), 50001);
    const DynValue dateAfterFirst = settingOf("last_mod_date_jnl", DynValue());
    ASSERT_TRUE(dateAfterFirst.isDateTime());
    ASSERT_EQ(run.tables.size(), 1u);
    EXPECT_NE(run.tables[0].errorMessage.find("refused"), std::string::npos);

    // Meanwhile a new local record got a high server id: the window reached is read, not skipped.
    local("MEANWHILE", 90000);
    refuseCode(false);
    const size_t before = reads().size();
    ImportArgs again = importArgs(100000);
    JournalDAO::importInStore(again);
    const auto all = reads();
    ASSERT_EQ(all.size(), before + 1);
    EXPECT_EQ(all.back(), "where=[SQLID] BETWEEN 50001 AND 100000");
    EXPECT_TRUE(byCode("REFUSED"));
    EXPECT_TRUE(byCode("C"));
    EXPECT_FALSE(settingOf("is_initial_import_jnl", true).asBool());
    EXPECT_GT(settingOf("last_mod_date_jnl", DynValue()).asDateTime(), dateAfterFirst.asDateTime());

    // A changed-rows import whose write fails: nothing of the page, date and setting unchanged.
    refuseCode(true);
    const DateTime start = DateTime::local(2020, 1, 1);
    setSetting("last_mod_date_jnl", start);
    rest.answerGet("jnl", "[" + server("D", 60000).dump() + "," + server("REFUSED", 50010).dump() + "]");
    LastModification last(7, start);
    EXPECT_NE(importFails(importArgs(0, &last)), "");
    EXPECT_EQ(last.lastUpdate, start);
    EXPECT_EQ(settingOf("last_mod_date_jnl", DynValue()).asDateTime(), start);
    EXPECT_FALSE(byCode("D"));
}

// Record by record: the three deletion cases, insert, update by server id and by key, the sysUId error line.
TEST_F(JournalImportTest, ChangedRowsInsertUpdateDelete) {
    local("A", 1);
    local("B", 2, "", true);
    Journal c = local("C", 3);
    local("D", 0, "uuid-D-here");
    local("E", 5, "uuid-E-here");
    ServerJson a = server("A", 1);
    a["number"] = 42;
    a["s_moddate"] = "2026-03-01T10:00:00.000002Z";
    ServerJson f = server("F", 7);
    f["s_moddate"] = "2026-03-01T10:00:00.000001Z";  // older: does not replace
    const std::vector<ServerJson> body = {a,
                                          {{"sqlid", 2}, {"deleted", true}},
                                          {{"sqlid", 3}, {"deleted", true}},
                                          {{"sqlid", 9}, {"deleted", true}},
                                          server("D", 4, "uuid-D-there"),
                                          server("E", 6, "uuid-E-there"),
                                          f};
    rest.answerGet("jnl", ServerJson(body).dump());
    LastModification last(3, std::nullopt);
    ImportArgs args_ = importArgs(0, &last);
    JournalDAO::importInStore(args_);

    const std::string log = logText();
    EXPECT_EQ(byCode("A")->name, "server A");
    EXPECT_EQ(byCode("A")->number, 42) << "the server's version replaces the local one";
    EXPECT_TRUE(byCode("B")->deleted);
    EXPECT_EQ(countOf(log, "journal deleted in cloud DB and already deleted locally"), 1u);
    ASSERT_TRUE(byCode("C"));
    EXPECT_TRUE(byCode("C")->deleted);
    EXPECT_EQ(byCode("C")->name, c.name) << "a deletion keeps the local data";
    EXPECT_EQ(countOf(log, "[STORE] DELETE journal "), 1u);
    EXPECT_EQ(countOf(log, "journal deleted in cloud DB but not found locally -> do nothing (sqlid=9)"), 1u);
    EXPECT_EQ(byCode("D")->externalIntId, 4);
    EXPECT_EQ(byCode("D")->sysUId, "uuid-D-there");
    EXPECT_EQ(byCode("E")->externalIntId, 6);
    EXPECT_EQ(countOf(log, "[STORE] UPDATE journal ERROR (API version was saved)"), 1u)
        << "only E: D had no server id yet";
    EXPECT_EQ(countOf(log, "[STORE] INSERT journal "), 1u);
    EXPECT_EQ(countOf(log, "(sqlid=7)"), 1u);
    EXPECT_EQ(test::must(JournalLDAO::getListFilter(0, {})).size(), 6u);
    EXPECT_EQ(run.tables[0].countSynced, 7);
    EXPECT_EQ(run.tables[0].errorMessage, "");
    ASSERT_TRUE(last.lastUpdate.has_value());
    EXPECT_EQ(last.lastUpdate->toUtc().toIso8601(), "2026-03-01T10:00:00.000002Z") << "the newest date, to the microsecond";
}

// An unsent local edit or an open record keeps its edit and its mark; the conflict is recorded.
TEST_F(JournalImportTest, UnsentEditIsKept) {
    local("SENDME", 10, "", false, true);
    local("KEEPDEL", 11, "", false, true);
    Journal open = local("OPEN", 12);
    auto handle = OpenRecords::open("Journal", open.id);
    rest.answerGet("jnl", ServerJson({server("SENDME", 10), {{"sqlid", 11}, {"deleted", true}}, server("OPEN", 12), server("OK", 13)})
                  .dump());
    LastModification last(3, std::nullopt);
    ImportArgs a = importArgs(0, &last);
    JournalDAO::importInStore(a);

    EXPECT_EQ(byCode("SENDME")->name, "local SENDME");
    EXPECT_TRUE(byCode("SENDME")->isToSynchronize);
    EXPECT_FALSE(byCode("KEEPDEL")->deleted);
    EXPECT_EQ(byCode("OPEN")->name, "local OPEN");
    EXPECT_TRUE(byCode("OK"));
    const std::string& message = run.tables[0].errorMessage;
    for (const char* code : {"SENDME", "KEEPDEL", "OPEN"}) {
        EXPECT_EQ(countOf(message, std::string("journalId = ") + code), 1u) << code << ": " << message;
        EXPECT_EQ(countOf(logText(), std::string("'journalId = ") + code), 1u) << code;
    }
    EXPECT_NE(message.find("changed here and on the server"), std::string::npos);
}

// A journal deleted here is still found by its server id: the server's live version of it
// overwrites it (live again, with the server's code and name) instead of coming in as a twin.
TEST_F(JournalImportTest, TheServerIdOfADeletedJournalIsUpdatedNotTwinned) {
    local("KEEP", 19);
    const Journal deleted = local("OLD", 20, "uuid-OLD", /*deleted=*/true);
    rest.answerGet("jnl", ServerJson(std::vector<ServerJson>{server("OLD-NEW", 20, "uuid-OLD")}).dump());
    LastModification last(3, std::nullopt);
    ImportArgs a = importArgs(0, &last);
    JournalDAO::importInStore(a);

    EXPECT_EQ(test::must(JournalLDAO::countAll()), 2) << "no twin";
    const std::optional<Journal> back = test::must(JournalLDAO::get(deleted.id));
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->deleted);
    EXPECT_EQ(back->journalId, "OLD-NEW");
    EXPECT_EQ(back->name, "server OLD-NEW");
    EXPECT_EQ(countOf(logText(), "[STORE] INSERT journal "), 0u);
}

// A cancelled import stops before the next window or record and keeps nothing of the page.
TEST_F(JournalImportTest, CancelledImportKeepsNothingOfThePage) {
    rest.seed("jnl", {server("A", 1), server("B", 2), server("C", 3)});
    int seen = 0;
    JournalDAO::descriptor().beforeSave = [&](Journal&, const std::optional<Journal>&) {
        if (++seen == 2) cancelled = true;
    };
    EXPECT_EQ(importFails(importArgs(10)), std::string(DaoException(kImportCancelled).what()));
    EXPECT_TRUE(test::must(JournalLDAO::getListFilter(0, {})).empty());
    EXPECT_EQ(run.tables[0].errorMessage, kImportCancelled);
    EXPECT_EQ(settingOf("import_next_sqlid_jnl", DynValue(int64_t{0})).asInt(), 0);

    // Set before the start: not even a read.
    const size_t before = reads().size();
    EXPECT_EQ(importFails(importArgs(10)), std::string(DaoException(kImportCancelled).what()));
    EXPECT_EQ(reads().size(), before);
}

// The newest date of a page: equal dates and missing dates never replace a date once set.
TEST(JournalImportDates, NewestDateRule) {
    const DateTime d1 = DateTime::local(2026, 1, 1, 10, 0, 0, 0, 1);
    const DateTime d2 = d1.addMicros(1);
    auto of = [](std::vector<std::optional<DateTime>> dates) {
        std::vector<Journal> list;
        for (auto& d : dates) {
            Journal j;
            j.sysModificationDateTime = d;
            list.push_back(j);
        }
        return list;
    };
    struct Case {
        std::optional<DateTime> start;
        std::vector<std::optional<DateTime>> dates;
        std::optional<DateTime> expected;
    };
    const std::vector<Case> cases = {
        {std::nullopt, {std::nullopt}, std::nullopt},
        {std::nullopt, {std::nullopt, d1}, d1},
        {std::nullopt, {std::nullopt, d1, d2}, d2},
        {d2, {d1}, d2},
        {d1, {d1, std::nullopt}, d1},
        {d1, {d2, std::nullopt, d1}, d2},
        {d1.toUtc(), {d1}, d1.toUtc()},  // the same instant in another frame is not newer
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const auto got = server_import::newestDate(of(cases[i].dates), cases[i].start);
        EXPECT_EQ(got.has_value(), cases[i].expected.has_value()) << i;
        if (got && cases[i].expected) {
            EXPECT_EQ(got->toIso8601(), cases[i].expected->toIso8601()) << i;
        }
    }
}

}  // namespace
}  // namespace neska
