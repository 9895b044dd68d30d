#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "base/services/log_service.h"
#include "base/services/session_service.h"
#include "store/dao/analytics_dao.h"
#include "store/dao/analytics_structure_dao.h"
#include "store/dao/custom_field_dao.h"
#include "store/dao/custom_table_dao.h"
#include "store/dao/status_dao.h"
#include "store/dao_client/analytics_ldao.h"
#include "store/dao_client/analytics_structure_ldao.h"
#include "store/dao_client/custom_field_ldao.h"
#include "store/dao_client/custom_table_ldao.h"
#include "store/dao_client/status_ldao.h"
#include "store/dao_client/synchronization_ldao.h"
#include "support/must.h"
#include "support/rest_import_test.h"
#include "support/rest_server.h"

namespace neska {
namespace {

using CustomJson = test::RestServer::Json;

// One changed-rows import of a table against the local server, on the folder's real database.
class CustomImportTest : public test::RestImportTest {
protected:
    void SetUp() override {
        RestImportTest::SetUp();
        for (const char* code : {"status", "table", "field", "anacode", "anastru"}) rest.addTable(code);
    }
    template <typename DAO>
    void importChanged() {
        LastModification last(1, DateTime::local(2026, 1, 1));
        ImportArgs a = importArgs(0, &last);
        DAO::importInStore(a);
    }
    // What the server answers every read of the table.
    void serve(const std::string& code, const std::vector<CustomJson>& records) {
        rest.answerGet(code, CustomJson(records).dump());
    }
    template <typename R>
    static R localOf(R r, int64_t sqlid, const std::string& uuid, bool deleted = false) {
        r.externalIntId = sqlid;
        r.sysUId = uuid;
        r.deleted = deleted;
        return r;
    }
    static CustomJson serverOf(CustomJson j, int64_t sqlid, const std::string& uuid, bool deleted = false) {
        j["sqlid"] = sqlid;
        j["uuid"] = uuid;
        j["deleted"] = deleted;
        return j;
    }
};

// The record with that server id, and how many are stored.
template <typename R>
std::optional<R> withServerId(const std::vector<R>& all, int64_t sqlid) {
    for (const R& r : all)
        if (r.externalIntId == sqlid) return r;
    return std::nullopt;
}

TEST_F(CustomImportTest, CustomTablesAndFieldsMatchByServerNames) {
    CustomTable t;
    t.apiTableId = "art";
    t.name = "local";
    CustomTable mine = localOf(t, 0, "t-local");
    ASSERT_EQ(CustomTableLDAO::justSaveSync(mine), "");
    CustomTable other = t;
    other.apiTableId = "cli";
    other = localOf(other, 0, "t-cli");
    ASSERT_EQ(CustomTableLDAO::justSaveSync(other), "");

    // Same server name, unknown server id: the local table takes the server's values.
    // Deleted on the server with an unknown id: nothing changes, even with the same server name.
    serve("table", {serverOf({{"tableid", "art"}, {"name", "server"}}, 70, "t-server"),
                        serverOf({{"tableid", "cli"}}, 71, "t-gone", true)});
    importChanged<CustomTableDAO>();
    auto tables = test::must(CustomTableLDAO::getListFilter(0, {}));
    ASSERT_EQ(tables.size(), 2u);
    auto art = withServerId(tables, 70);
    ASSERT_TRUE(art);
    EXPECT_EQ(art->id, mine.id);
    EXPECT_EQ(art->sysUId, "t-server");
    auto cli = withServerId(tables, 0);
    ASSERT_TRUE(cli);
    EXPECT_EQ(cli->apiTableId, "cli");
    EXPECT_FALSE(cli->deleted);
    EXPECT_NE(logText().find("[STORE] customTable deleted in cloud DB but not found locally -> do nothing (sqlid=71)"),
              std::string::npos);

    struct Case {
        const char* name;
        std::string table, field;
        bool matches;
    };
    CustomField f;
    f.apiTableId = "art";
    f.apiFieldName = "colour";
    CustomField field = localOf(f, 0, "f-local");
    ASSERT_EQ(CustomFieldLDAO::justSaveSync(field), "");
    CustomField gone = f;
    gone.apiFieldName = "old";
    gone = localOf(gone, 0, "f-old", true);
    ASSERT_EQ(CustomFieldLDAO::justSaveSync(gone), "");
    const Case cases[] = {
        {"both names", "art", "colour", true},
        {"same field of another table", "cli", "colour", false},
        {"only a deleted local field", "art", "old", false},
    };
    int64_t sqlid = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++sqlid;
        const size_t before = test::must(CustomFieldLDAO::getListFilter(0, {})).size();
        serve("field", {serverOf({{"tableid", c.table}, {"field_name", c.field}}, sqlid, "f-" + std::to_string(sqlid))});
        importChanged<CustomFieldDAO>();
        auto fields = test::must(CustomFieldLDAO::getListFilter(0, {}));
        auto got = withServerId(fields, sqlid);
        ASSERT_TRUE(got);
        EXPECT_EQ(fields.size(), before + (c.matches ? 0 : 1));
        EXPECT_EQ(got->id == field.id, c.matches);
    }
}

TEST_F(CustomImportTest, StatusesAndLevelsMatchByKeyNeverADeletedOne) {
    Status s;
    s.entity = "D";
    s.journalType = "SO";
    s.status = "OPEN";
    Status open = localOf(s, 0, "s-open");
    ASSERT_EQ(StatusLDAO::justSaveSync(open), "");
    Status closed = s;
    closed.status = "CLOSED";
    closed = localOf(closed, 0, "s-closed", true);
    ASSERT_EQ(StatusLDAO::justSaveSync(closed), "");
    serve("status", {serverOf({{"file", "D"}, {"type", "SO"}, {"status", "OPEN"}}, 20, "s-20"),
                         serverOf({{"file", "D"}, {"type", "SO"}, {"status", "CLOSED"}}, 21, "s-21"),
                         serverOf({{"file", "D"}, {"type", "CO"}, {"status", "OPEN"}}, 22, "s-22")});
    importChanged<StatusDAO>();
    auto statuses = test::must(StatusLDAO::getListFilter(0, {}));
    EXPECT_EQ(statuses.size(), 4u);
    ASSERT_TRUE(withServerId(statuses, 20));
    EXPECT_EQ(withServerId(statuses, 20)->id, open.id);
    ASSERT_TRUE(withServerId(statuses, 21));
    EXPECT_NE(withServerId(statuses, 21)->id, closed.id);
    ASSERT_TRUE(withServerId(statuses, 22));
    EXPECT_NE(withServerId(statuses, 22)->id, open.id);

    AnalyticsStructure level = test::must(AnalyticsStructureLDAO::create());
    level.entity = "A";
    level.level = "2";
    level.deleted = true;
    ASSERT_EQ(AnalyticsStructureLDAO::justSaveSync(level), "");
    AnalyticsStructure first = test::must(AnalyticsStructureLDAO::create());
    first.entity = "A";
    first.level = "1";
    ASSERT_EQ(AnalyticsStructureLDAO::justSaveSync(first), "");
    serve("anastru", {serverOf({{"file", "A"}, {"number", "2"}}, 30, "l-30"),
                          serverOf({{"file", "A"}, {"number", "1"}}, 31, "l-31")});
    importChanged<AnalyticsStructureDAO>();
    auto levels = test::must(AnalyticsStructureLDAO::getListFilter({}));
    EXPECT_EQ(levels.size(), 3u);
    ASSERT_TRUE(withServerId(levels, 30));
    EXPECT_NE(withServerId(levels, 30)->id, level.id) << "a deleted level is not a match";
    ASSERT_TRUE(withServerId(levels, 31));
    EXPECT_EQ(withServerId(levels, 31)->id, first.id);
}

TEST_F(CustomImportTest, AnalyticCodesMatchBySysUIdAfterAConflictingServerId) {
    Analytics a;
    a.entity = "A";
    a.level = "1";
    a.analyticsId = "X";
    Analytics held = localOf(a, 40, "a-held");
    ASSERT_EQ(AnalyticsLDAO::justSaveSync(held), "");
    Analytics deletedTwin = localOf(a, 0, "a-twin", true);
    ASSERT_EQ(AnalyticsLDAO::justSaveSync(deletedTwin), "");

    // Server id 40 under another uuid: the error line, then the uuid decides (a deleted code
    // included); server id 41 with an unknown uuid is a new code.
    serve("anacode", {serverOf({{"file", "A"}, {"number", "1"}, {"code", "X"}}, 40, "a-twin"),
                          serverOf({{"file", "A"}, {"number", "1"}, {"code", "Y"}}, 41, "a-new")});
    importChanged<AnalyticsDAO>();
    auto codes = test::must(AnalyticsLDAO::getListFilter(0, {}));
    EXPECT_NE(logText().find("already exists with a different sysUId:"), std::string::npos);
    ASSERT_EQ(codes.size(), 3u);
    int64_t with40 = 0;
    for (const Analytics& c : codes) {
        if (c.externalIntId == 40) ++with40;
        if (c.sysUId == "a-twin") {
            EXPECT_EQ(c.id, deletedTwin.id);
        }
        if (c.sysUId == "a-held") {
            EXPECT_EQ(c.id, held.id);
        }
    }
    EXPECT_EQ(with40, 2) << "the held code keeps its id; the twin takes the server's";
    ASSERT_TRUE(withServerId(codes, 41));

    // The closing count line is never a plural form.
    AnalyticsDAO::getList(apiParam, std::string());
    EXPECT_NE(logText().find("-> 2 analytics in "), std::string::npos) << logText();
}

}  // namespace
}  // namespace neska
