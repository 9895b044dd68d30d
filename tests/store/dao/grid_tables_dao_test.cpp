/*
 * Runs one set of import, export and delete checks over several grid tables, then adds checks
 * special to discounts and agents. A kit per table supplies the record type, its DAOs, the key
 * fields and a marker, a value that shows which side last wrote a record. The fixture stores
 * records locally and on a test REST server, the test calls the table's DAO, and the outcome is
 * read back through the local DAO, the server's tables, the recorded requests and the log. Imports
 * and posts also report into a Synchronization, whose table entry is checked at the end. The typed
 * tests rely on the kits offering the same member names.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "base/services/folder_hooks.h"
#include "base/services/log_service.h"
#include "base/services/session_service.h"
#include "base/services/translation_service.h"
#include "model/om_api/table_last_sync.h"
#include "store/dao/action_type_dao.h"
#include "store/dao/agent_pos_dao.h"
#include "store/dao/base_dao.h"
#include "store/dao/color_dao.h"
#include "store/dao/color_grid_dao.h"
#include "store/dao/discount_dao.h"
#include "store/dao/size_grid_dao.h"
#include "store/dao_client/action_type_ldao.h"
#include "store/dao_client/agent_pos_ldao.h"
#include "store/dao_client/color_grid_ldao.h"
#include "store/dao_client/color_ldao.h"
#include "store/dao_client/discount_ldao.h"
#include "store/dao_client/size_grid_ldao.h"
#include "store/dao_client/synchronization_ldao.h"
#include "support/must.h"
#include "support/rest_import_test.h"
#include "support/rest_server.h"

namespace neska {
namespace {

using test::must;
using GridJson = test::RestServer::Json;
using GridFailure = test::RestServer::Failure;

// What the tests need of each table: how a record is keyed and marked, in both forms.
struct ColorKit {
    using R = Color;
    using DAO = ColorDAO;
    using LDAO = ColorLDAO;
    // Serves as table name, route and name of the sync entry, and as the ending of the
    // is_initial_import_ setting.
    static constexpr const char* code = "color";
    // The word used for a record in log lines and delete errors; it can differ from the code, as
    // with "colorGrid" and "colrange".
    static constexpr const char* noun = "color";
    static void fill(R& r, const std::string& key, const std::string& marker) {
        // The colors share one grid, so colorId alone tells the test records apart.
        r.colorGridId = "G";
        r.colorId = key;
        r.names = {marker};
    }
    static GridJson json(const std::string& key, const std::string& marker) {
        return {{"colrange", "G"}, {"color", key}, {"libs", {marker}}};
    }
    // A record without names gives an empty marker, which makes a comparison fail instead of
    // reading past the list.
    static std::string markerOf(const R& r) { return r.names.empty() ? "" : r.names[0]; }
    static Result<std::optional<R>> byServerId(int64_t id) { return LDAO::getByExternalIdSync(id); }
};
// Keyed by the grid itself: "colrange" carries the key here, whereas ColorKit fixes it to "G" and
// puts the key in "color".
struct ColorGridKit {
    using R = ColorGrid;
    using DAO = ColorGridDAO;
    using LDAO = ColorGridLDAO;
    static constexpr const char* code = "colrange";
    static constexpr const char* noun = "colorGrid";
    static void fill(R& r, const std::string& key, const std::string& marker) {
        r.colorGridId = key;
        r.names = {marker};
    }
    static GridJson json(const std::string& key, const std::string& marker) {
        return {{"colrange", key}, {"libs", {marker}}};
    }
    static std::string markerOf(const R& r) { return r.names.empty() ? "" : r.names[0]; }
    static Result<std::optional<R>> byServerId(int64_t id) { return LDAO::getByExternalIdSync(id); }
};
// Has no text field for the marker, so the marker travels as a number in evaluationOrder, "order"
// on the server, and is translated back on reading.
struct DiscountKit {
    using R = Discount;
    using DAO = DiscountDAO;
    using LDAO = DiscountLDAO;
    static constexpr const char* code = "discount";
    static constexpr const char* noun = "discount";
    static void fill(R& r, const std::string& key, const std::string& marker) {
        r.discountId = key;
        r.evaluationOrder = orderOf(marker);
    }
    static GridJson json(const std::string& key, const std::string& marker) {
        return {{"discountid", key}, {"order", orderOf(marker)}};
    }
    // The value lists are sized to the configured criteria when read: the marker is the order.
    static int64_t orderOf(const std::string& marker) {
        // The number is the position plus one: "local" becomes 1 and "srvA" becomes 3. That keeps
        // 0 free for an unknown marker.
        for (size_t i = 0; i < markers().size(); ++i)
            if (markers()[i] == marker) return static_cast<int64_t>(i) + 1;
        // Marks the test as failed without stopping it; the 0 returned next is read back as an
        // empty marker.
        ADD_FAILURE() << "unknown marker " << marker;
        return 0;
    }
    static std::string markerOf(const R& r) {
        // A negative order turns into a very large size_t, so the range check below rejects it
        // along with 0 and numbers past the end.
        const auto i = static_cast<size_t>(r.evaluationOrder);
        return i >= 1 && i <= markers().size() ? markers()[i - 1] : "";
    }
    // A marker used by a typed test must be listed here, or the discount run fails in orderOf.
    // Entries may change places, since both directions use the same list, but they must stay
    // distinct.
    static const std::vector<std::string>& markers() {
        static const std::vector<std::string> all = {"local", "new", "srvA", "srvB", "srvD", "one", "two", "srv"};
        return all;
    }
    static Result<std::optional<R>> byServerId(int64_t id) { return LDAO::getByExternalIdSync(id); }
};
// The key fills both actionTypeId and code, locally and in the JSON. This table takes part in the
// import and post tests but not in the delete tests.
struct ActionTypeKit {
    using R = ActionType;
    using DAO = ActionTypeDAO;
    using LDAO = ActionTypeLDAO;
    static constexpr const char* code = "histtype";
    static constexpr const char* noun = "actionType";
    static void fill(R& r, const std::string& key, const std::string& marker) {
        r.actionTypeId = key;
        r.code = key;
        r.names = {marker};
    }
    static GridJson json(const std::string& key, const std::string& marker) {
        return {{"histtypeid", key}, {"code", key}, {"libs", {marker}}};
    }
    static std::string markerOf(const R& r) { return r.names.empty() ? "" : r.names[0]; }
    static Result<std::optional<R>> byServerId(int64_t id) { return LDAO::getByExternalIdSync(id); }
};
// Known to the server as "category", both as the table and as the name of its key field.
struct SizeGridKit {
    using R = SizeGrid;
    using DAO = SizeGridDAO;
    using LDAO = SizeGridLDAO;
    static constexpr const char* code = "category";
    static constexpr const char* noun = "sizeGrid";
    static void fill(R& r, const std::string& key, const std::string& marker) {
        r.sizeGridId = key;
        r.names = {marker};
    }
    static GridJson json(const std::string& key, const std::string& marker) {
        return {{"category", key}, {"libs", {marker}}};
    }
    static std::string markerOf(const R& r) { return r.names.empty() ? "" : r.names[0]; }
    static Result<std::optional<R>> byServerId(int64_t id) { return LDAO::getByExternalIdSync(id); }
};
// The marker lives in the comment, which the server calls "note". The key is used for the agent
// code as well as the id.
struct AgentPosKit {
    using R = AgentPos;
    using DAO = AgentPosDAO;
    using LDAO = AgentPosLDAO;
    static constexpr const char* code = "agentpos";
    static constexpr const char* noun = "agentPos";
    static void fill(R& r, const std::string& key, const std::string& marker) {
        r.agentPosId = key;
        r.agentCode = key;
        // The name is set only on locally built records; the JSON form does not send one.
        r.name = "Agent " + key;
        r.comment = marker;
    }
    static GridJson json(const std::string& key, const std::string& marker) {
        return {{"agentposid", key}, {"agent", key}, {"note", marker}};
    }
    // The comment is optional, so an absent one counts as an empty marker.
    static std::string markerOf(const R& r) { return r.comment.value_or(""); }
    // The lookup has a different name here, without the Sync ending; this wrapper lets the typed
    // tests call byServerId for each kit.
    static Result<std::optional<R>> byServerId(int64_t id) { return LDAO::getByExternalId(id); }
};

// Shared fixture for one table: it puts records on either side and reads them back. Being a
// template, it makes derived members dependent names, which is why the typed tests write this->
// before them.
template <typename Kit>
class GridTablesTest : public test::RestImportTest {
protected:
    using R = typename Kit::R;

    void SetUp() override {
        RestImportTest::SetUp();
        // The table is registered after the base set-up, on the server that the base class
        // provides.
        rest.addTable(Kit::code);
    }

    // A record stored here as it is.
    static R stored(const std::string& key, int64_t sqlid, const std::string& uuid, bool deleted = false,
                    bool toSync = false, const std::string& marker = "local") {
        // A sqlid of 0 stands for a record never sent. The id of the returned record is what
        // local() later uses to find the stored state.
        R r;
        Kit::fill(r, key, marker);
        r.externalIntId = sqlid;
        r.sysUId = uuid;
        r.deleted = deleted;
        r.isToSynchronize = toSync;
        // A non-fatal check is needed because the function returns a value, and the fatal
        // assertions of the framework work only in void functions.
        EXPECT_EQ(Kit::LDAO::justSaveSync(r), "") << key;
        return r;
    }
    // A record the server holds and this folder too, marked for export again.
    R storedOnServer(const std::string& key, const std::string& uuid, const std::string& marker = "local") {
        GridJson j = Kit::json(key, marker);
        j["uuid"] = uuid;
        // The server id is taken from the seeded row instead of being chosen here, so both sides
        // agree on it.
        auto held = rest.seed(Kit::code, {j});
        return stored(key, held[0]["sqlid"].template get<int64_t>(), uuid, false, true, marker);
    }
    // Reads the stored state again by local id, since the caller's copy does not change when an
    // import or a post writes. A missing record fails the test and gives a default one, so the
    // remaining checks can still run.
    static R local(const R& r) {
        auto found = must(Kit::LDAO::get(r.id));
        EXPECT_TRUE(found.has_value());
        return found.value_or(R{});
    }
    static GridJson server(const std::string& key, int64_t sqlid, const std::string& uuid, const std::string& marker) {
        GridJson j = Kit::json(key, marker);
        j["sqlid"] = sqlid;
        j["uuid"] = uuid;
        // Later than the 2026-01-01 that the change imports start from, so the date an import
        // returns can move forward.
        j["s_moddate"] = "2026-03-01T10:00:00.000000Z";
        return j;
    }
    // Null when the run has no entry for this table, so callers check that first. The pointer
    // refers into run.tables and is valid only while that list is left alone.
    const SyncTable* entry(const Synchronization& run) const {
        for (const auto& t : run.tables)
            if (t.tableName == Kit::code) return &t;
        return nullptr;
    }
};

using GridKits = ::testing::Types<ColorKit, ColorGridKit, DiscountKit, ActionTypeKit, SizeGridKit, AgentPosKit>;
TYPED_TEST_SUITE(GridTablesTest, GridKits);

// A change import row by row: by server id, else by key among the live records; deletion
// notices mark the local record or only leave a line.
TYPED_TEST(GridTablesTest, ChangedRowsMatchByServerIdThenKey) {
    using Kit = TypeParam;
    // A has no server id and can match only by key; B matches by id 5; D shares its key with an
    // incoming row but is deleted here; E is to be deleted by a notice for id 7.
    const auto neverSent = this->stored("A", 0, "ua");
    const auto exported = this->stored("B", 5, "ub");
    const auto deletedHere = this->stored("D", 0, "ud", true);
    const auto goneOnServer = this->stored("E", 7, "ue");
    // Five rows: three full records and two notices that carry just an id and the deleted flag. Id
    // 99 belongs to no local record.
    this->rest.answerGet(Kit::code, "[" + this->server("A", 21, "ua-server", "srvA").dump() + "," +
                    this->server("B", 5, "ub", "srvB").dump() + "," + this->server("D", 22, "ud2", "srvD").dump() +
                    "," + R"({"sqlid":7,"deleted":true},{"sqlid":99,"deleted":true}])");

    Synchronization run = SynchronizationLDAO::newImportSync(true);
    // The version 3 reappears in the request as ctversion=3. The arguments take the address of
    // this object, so it has to outlive the import.
    LastModification last(3, DateTime::local(2026, 1, 1));
    ImportArgs a = this->importArgs(run, 0, &last);
    const auto date = Kit::DAO::importInStore(a);
    ASSERT_TRUE(date.has_value());
    EXPECT_GT(*date, DateTime::local(2026, 1, 1));

    const auto rows = this->rest.recorded();
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.back().method, "GET");
    EXPECT_EQ(rows.back().path, Kit::code);
    EXPECT_EQ(rows.back().query, "ctversion=3");

    // Neither the server id 21 nor the uuid "ua-server" is known locally, so the shared key is
    // what ties the row to this record.
    auto a1 = this->local(neverSent);
    EXPECT_EQ(a1.externalIntId, 21) << "updated in place, not duplicated";
    EXPECT_EQ(Kit::markerOf(a1), "srvA");
    // Finding the same local id under 21 shows that no second record was created for the row.
    EXPECT_EQ(must(Kit::byServerId(21))->id, neverSent.id);
    auto b1 = this->local(exported);
    EXPECT_EQ(Kit::markerOf(b1), "srvB");
    // Row D must become a new record although its key exists here, leaving the deleted one as it
    // was.
    auto fresh = must(Kit::byServerId(22));
    ASSERT_TRUE(fresh.has_value());
    EXPECT_NE(fresh->id, deletedHere.id) << "deleted records never match by key";
    EXPECT_TRUE(this->local(deletedHere).deleted);
    auto e1 = this->local(goneOnServer);
    EXPECT_TRUE(e1.deleted);
    // The notice brings no data, so the record is marked deleted and keeps its local content.
    EXPECT_EQ(Kit::markerOf(e1), "local");
    EXPECT_NE(this->logText().find(std::string("[STORE] ") + Kit::noun +
                                   " deleted in cloud DB but not found locally -> do nothing (sqlid=99)"),
              std::string::npos)
        << this->logText();

    const SyncTable* t = this->entry(run);
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->done);
    // Every row received counts, including the two notices and the one that changed nothing.
    EXPECT_EQ(t->countSynced, 5);
    EXPECT_EQ(t->errorMessage, "");
}

// A first import reads windows of server ids in bulk, then clears the table's initial flag.
TYPED_TEST(GridTablesTest, FullImportStoresTheWindowAndClearsTheFlag) {
    using Kit = TypeParam;
    // The flag is kept per table, so its name is built from the table code, for example
    // is_initial_import_color.
    const std::string flag = std::string("is_initial_import_") + Kit::code;
    ASSERT_EQ(FolderHooks::saveSettingIsolate(flag, true), "");
    auto held = this->rest.seed(Kit::code, {this->server("F1", 0, "uf1", "one"), this->server("F2", 0, "uf2", "two")});
    // The higher of the two seeded ids is handed to the import as its upper end.
    const int64_t top = held[1]["sqlid"].template get<int64_t>();

    Synchronization run = SynchronizationLDAO::newImportSync(true);
    // Version 0 and no date: nothing has been imported before.
    LastModification last(0, std::nullopt);
    ImportArgs a = this->importArgs(run, top, &last);
    Kit::DAO::importInStore(a);

    const auto rows = this->rest.recorded();
    ASSERT_FALSE(rows.empty());
    // The query is decoded before comparing, so the check does not depend on how the blanks and
    // brackets are escaped. As this is the last request, no window after the first was read.
    EXPECT_EQ(httplib::detail::decode_url(rows.back().query, true), "where=[SQLID] BETWEEN 1 AND 50000");
    for (int i = 0; i < 2; ++i) {
        auto got = must(Kit::byServerId(held[i]["sqlid"].template get<int64_t>()));
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(Kit::markerOf(*got), i == 0 ? "one" : "two");
    }
    EXPECT_FALSE(must(FolderHooks::readSettingIsolate(flag, true)).asBool());
    ASSERT_NE(this->entry(run), nullptr);
    EXPECT_EQ(this->entry(run)->errorMessage, "");
}

// A post answers every record: new ones take their server id, refused ones keep their mark
// and the server's text.
TYPED_TEST(GridTablesTest, PostWritesTheAnswersBack) {
    using Kit = TypeParam;
    // The four records cover the outcomes of a post: N is new, S is already on the server, X will
    // be refused, and Z is deleted and must not be sent.
    const auto fresh = this->stored("N", 0, "un", false, true, "new");
    const auto onServer = this->storedOnServer("S", "us");
    const auto refused = this->stored("X", 0, "ux", false, true);
    const auto gone = this->stored("Z", 0, "uz", true, true);
    // The refusal is tied to the uuid, so it hits X alone while the other records in the same post
    // are accepted.
    this->rest.rejectPosted(Kit::code, "[UUID] = 'ux'", test::RestServer::PostReject::Error, "no room");

    Synchronization run;
    run.type = 1;
    // The run is started before the post, which then adds its table entry to it.
    ASSERT_EQ(SynchronizationLDAO::startSync(run), "");
    // Deleted records are not collected for export; one handed over is only unmarked.
    std::vector<typename Kit::R> list = must(Kit::LDAO::getToSynchronize());
    // N, S and X. Z is missing although it is marked, because it is deleted.
    ASSERT_EQ(list.size(), 3u);
    list.push_back(this->local(gone));
    auto reply = Kit::DAO::postList(this->apiParam, false, list, run);
    ASSERT_TRUE(reply.has_value()) << this->logText();
    ASSERT_EQ(reply->size(), 3u) << "the deleted record is not sent";
    // The three records travel together in one request to the list route.
    EXPECT_EQ(this->rest.requestsTo("POST", std::string(Kit::code) + "/list"), 1);

    auto n = this->local(fresh);
    EXPECT_GT(n.externalIntId, 0);
    EXPECT_FALSE(n.isToSynchronize);
    EXPECT_EQ(n.synchronizeError, "");
    // Looks the record up on the server under the id written back locally; the matching uuid shows
    // that the id belongs to this record and not to a neighbour.
    ASSERT_TRUE(this->rest.tables().find(Kit::code, n.externalIntId).has_value());
    EXPECT_EQ(this->rest.tables().find(Kit::code, n.externalIntId)->data["uuid"], "un");
    EXPECT_FALSE(this->local(onServer).isToSynchronize);
    EXPECT_EQ(this->local(onServer).externalIntId, onServer.externalIntId);
    auto x = this->local(refused);
    // The mark stays, so the record is still waiting for export, and an id of 0 below shows that
    // it was never given a server id.
    EXPECT_TRUE(x.isToSynchronize);
    EXPECT_EQ(x.synchronizeError, "no room");
    EXPECT_EQ(x.externalIntId, 0);
    auto z = this->local(gone);
    // The mark is cleared although nothing was sent; without that the deleted record would stay
    // marked.
    EXPECT_FALSE(z.isToSynchronize);
    EXPECT_TRUE(z.deleted);
    ASSERT_NE(this->entry(run), nullptr);
    // A refused record does not keep the table from being reported as done.
    EXPECT_TRUE(this->entry(run)->done);
}

// The server delete of the tables that have one: statuses and their texts, by the server access
// and by the local data access that shows them.
template <typename Kit>
class GridDeleteTest : public GridTablesTest<Kit> {};
using GridDeleteKits = ::testing::Types<ColorKit, ColorGridKit, DiscountKit, SizeGridKit, AgentPosKit>;
TYPED_TEST_SUITE(GridDeleteTest, GridDeleteKits);

// Each case deletes the same record twice, first through the server DAO, which throws, then
// through the local DAO, which returns the text. Both must tell the same story.
TYPED_TEST(GridDeleteTest, DeleteStatusesAndReferences) {
    using Kit = TypeParam;
    struct Case {
        const char* name;
        int kind;  // 0 plain, 1 not on the server, 2 referenced, 3 denied, 4 server error
        std::string error;  // "" : deleted
    };
    const std::vector<Case> cases = {
        {"200", 0, ""},
        {"404", 1, ""},
        {"referenced", 2, "which is referenced in the table art"},
        {"405", 3, TS::l("1023^Access to the cloud server denied")},
        {"500", 4, "broken store"},
    };
    // Numbers the records K1, K2 and so on, because rows left on the server by earlier cases would
    // otherwise share their key and uuid.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string tag = std::to_string(++n);
        auto record = this->storedOnServer("K" + tag, "uk" + tag);
        // Removed on the server only: the local record keeps its server id, so a delete is still
        // sent and finds nothing.
        if (c.kind == 1) {
            ASSERT_TRUE(this->rest.tables().remove(Kit::code, record.externalIntId));
        }
        if (c.kind == 2) this->rest.setReferencedBy(Kit::code, record.externalIntId, "art");
        if (c.kind == 3) this->rest.denyDeletes(Kit::code);
        // Two failures are needed because this case sends two deletes, one from deleteOne and one
        // from cloudDelete.
        if (c.kind == 4)
            this->rest.failRoute("DELETE", Kit::code, GridFailure::withStatus(500, "broken store").onlyFor(2));

        // Starts empty so that "no exception" and "exception with this text" can be checked with
        // the same variable.
        std::string thrown;
        bool answered = false;
        try {
            answered = Kit::DAO::deleteOne(record);
        } catch (const DaoException& e) {
            thrown = e.what();
        }
        // In the plain case the record is already deleted by the call above, and a repeated delete
        // must still count as success.
        const std::string shown = Kit::LDAO::cloudDelete(record);
        if (c.error.empty()) {
            EXPECT_TRUE(answered);
            EXPECT_EQ(thrown, "");
            EXPECT_EQ(shown, "");
            if (c.kind == 1) {
                // A record the server does not know counts as deleted; the log line is the trace
                // that remains of it.
                EXPECT_NE(this->logText().find(std::string("Delete ") + Kit::noun + " '"), std::string::npos);
            } else {
                // The server keeps a deleted row and flags it, so it can still be found here.
                EXPECT_TRUE(this->rest.tables().find(Kit::code, record.externalIntId)->deleted);
            }
        } else {
            // The [rethrow] tag must not show up in a text that reaches the user.
            EXPECT_EQ(thrown.find("[rethrow]"), std::string::npos) << thrown;
            EXPECT_NE(thrown.find(c.error), std::string::npos) << thrown;
            EXPECT_EQ(shown, thrown);
            if (c.kind == 2) {
                EXPECT_NE(shown.find(std::string("Cannot delete ") + Kit::noun + " '"), std::string::npos) << shown;
            }
            // After a refused delete the row must still be live on the server.
            EXPECT_FALSE(this->rest.tables().find(Kit::code, record.externalIntId)->deleted);
        }
    }
    // Never sent: nothing goes out.
    const auto before = this->rest.recorded().size();
    // With a server id of 0 there is nothing to delete remotely: the call answers true, and the
    // number of recorded requests stays the same.
    EXPECT_TRUE(Kit::DAO::deleteOne(this->stored("K0", 0, "uk0")));
    EXPECT_EQ(this->rest.recorded().size(), before);
}

using DiscountExportTest = GridTablesTest<DiscountKit>;

// The export may hand over copies whose custom fields were emptied: the server gets the copy,
// the local discounts keep their own through every write-back (accepted, refused, deleted).
TEST_F(DiscountExportTest, ExportKeepsTheLocalCustomFields) {
    // Takes a copy, adds two custom fields and saves it again. The returned copy keeps its local
    // id for the later lookups.
    auto withCustoms = [](Discount d) {
        d.setCustomFieldString("shop", "north");
        d.setCustomFieldInt("level", 3);
        EXPECT_EQ(DiscountLDAO::justSaveSync(d), "");
        return d;
    };
    const Discount fresh = withCustoms(stored("N", 0, "un", false, true));
    const Discount onServer = withCustoms(storedOnServer("S", "us"));
    const Discount refused = withCustoms(stored("X", 0, "ux", false, true));
    const Discount gone = withCustoms(stored("Z", 0, "uz", true, true));
    rest.rejectPosted("discount", "[UUID] = 'ux'", test::RestServer::PostReject::Error, "no room");

    std::vector<Discount> list = must(DiscountLDAO::getToSynchronize());
    ASSERT_EQ(list.size(), 3u);
    list.push_back(local(gone));
    for (Discount& d : list) {
        // Makes sure the stored fields were really loaded; clearing an already empty value would
        // prove nothing.
        ASSERT_NE(d.customs, "");
        // Changes just the copies in the list. Had a write-back saved the whole copy, the local
        // fields would be lost.
        d.customs.clear();
    }
    Synchronization run;
    run.type = 1;
    ASSERT_EQ(SynchronizationLDAO::startSync(run), "");
    auto reply = DiscountDAO::postList(apiParam, false, list, run);
    ASSERT_TRUE(reply.has_value()) << logText();

    // One record for each way back: accepted as new, accepted with a known id, refused, and
    // deleted without being sent.
    for (const Discount* d : {&fresh, &onServer, &refused, &gone}) {
        SCOPED_TRACE(d->discountId);
        const Discount now = local(*d);
        EXPECT_EQ(now.getCustomFieldString("shop"), "north");
        EXPECT_EQ(now.getCustomFieldInt("level"), 3);
    }
    EXPECT_GT(local(fresh).externalIntId, 0);
    EXPECT_FALSE(local(fresh).isToSynchronize);
    EXPECT_EQ(local(refused).synchronizeError, "no room");
    // What the server got is the copy handed over.
    for (const auto& s : rest.tables().all("discount")) {
        SCOPED_TRACE(s.data.dump());
        // Either form means that no custom field reached the server: the entry is missing or it is
        // empty.
        EXPECT_TRUE(!s.data.contains("customs") || s.data["customs"] == "");
    }
}

using AgentPosSecretTest = GridTablesTest<AgentPosKit>;

// The agent's password travels in the body of a post and of an import, never in a log line,
// whatever the log level.
TEST_F(AgentPosSecretTest, PasswordStaysOutOfTheLog) {
    const std::string secret = "pw-9f3c-secret";
    for (int level : {1, 3}) {
        SCOPED_TRACE(level);
        LogService::logLevel = level;
        // The level is part of the key and the uuid, giving P1 and P3, so the second pass does not
        // meet the records of the first.
        AgentPos a = stored("P" + std::to_string(level), 0, "up" + std::to_string(level), false, true);
        a.password = secret;
        // stored() saved the record before it had a password, so it is saved a second time for the
        // export to pick it up.
        ASSERT_EQ(AgentPosLDAO::justSaveSync(a), "");
        Synchronization run;
        run.type = 1;
        ASSERT_EQ(SynchronizationLDAO::startSync(run), "");
        auto reply = AgentPosDAO::postList(apiParam, false, must(AgentPosLDAO::getToSynchronize()), run);
        ASSERT_TRUE(reply.has_value());
        const int64_t sqlid = local(a).externalIntId;
        ASSERT_GT(sqlid, 0);
        // The password has to arrive; otherwise a log without it would say nothing about the
        // logging.
        EXPECT_EQ(rest.tables().find("agentpos", sqlid)->data["password"], secret);

        // The imported agents get the ids 501 and 503 and keys starting with Q, apart from the
        // posted ones.
        GridJson back = server("Q" + std::to_string(level), 500 + level, "uq" + std::to_string(level), "srv");
        back["password"] = secret;
        rest.answerGet(AgentPosKit::code, "[" + back.dump() + "]");
        Synchronization importRun = SynchronizationLDAO::newImportSync(true);
        LastModification last(1, DateTime::local(2026, 1, 1));
        ImportArgs args = this->importArgs(importRun, 0, &last);
        AgentPosDAO::importInStore(args);
        auto imported = must(AgentPosLDAO::getByExternalId(500 + level));
        ASSERT_TRUE(imported.has_value());
        // The import must store the password too, so keeping it out of the log cannot be achieved
        // by dropping it.
        EXPECT_EQ(imported->password, secret);
    }
    // Checked once after the loop, so it covers the posts and imports of both levels.
    EXPECT_EQ(logText().find(secret), std::string::npos) << logText();
}

}  // namespace
}  // namespace neska
