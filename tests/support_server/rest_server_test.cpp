#include "support/rest_server.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <future>

namespace neska::test {
namespace {

using RJson = nlohmann::ordered_json;

// A server with the folder "acme" and a client that sends the folder headers.
class RestServerStore : public ::testing::Test {
protected:
    void SetUp() override {
        server.start();
        // The server has to be running first, because its port is read here.
        client = std::make_unique<httplib::Client>("127.0.0.1", server.http().port());
        client->set_read_timeout(std::chrono::seconds(30));
    }
    void TearDown() override { server.stop(); }

    static httplib::Headers folderHeaders() {
        // Table reads need all three headers, except that of "user", which does with the first
        // two; the last test checks this.
        return {{"dbToken", "tok-acme-0123456789"}, {"dbName", "acme"}, {"logLevel", "2"}};
    }
    httplib::Result get(const std::string& path, const httplib::Params& params = {}) {
        return client->Get("/" + path, params, folderHeaders());
    }
    RJson getList(const std::string& path, const httplib::Params& params = {}) {
        auto r = get(path, params);
        EXPECT_TRUE(r) << path;
        // Gives null when there was no answer at all, so that the caller's comparison fails rather
        // than the program crashing.
        if (!r) return RJson();
        EXPECT_EQ(r->status, 200) << r->body;
        // Parsing without exceptions turns a broken body into a discarded value, which fails the
        // comparison as well.
        return RJson::parse(r->body, nullptr, false);
    }
    httplib::Result post(const std::string& path, const std::string& body) {
        return client->Post("/" + path, folderHeaders(), body, "application/json");
    }
    httplib::Result del(const std::string& path) { return client->Delete("/" + path, folderHeaders()); }

    static std::vector<int64_t> ids(const RJson& list) {
        std::vector<int64_t> out;
        // A record without an id shows up as -1, which no expected list contains.
        for (const auto& o : list) out.push_back(o.value("sqlid", int64_t{-1}));
        return out;
    }

    RestServer server;
    std::unique_ptr<httplib::Client> client;
};

TEST_F(RestServerStore, ReadsByFilterAndOrderAndRefusesBadOnes) {
    // The first two records get the ids 1 and 2 and the third keeps its own 10. The gap shows that
    // ids are not just positions.
    server.seed("jnl", {{{"journalId", "VEN"}, {"s_moduid", "AC:1"}},
                        {{"journalId", "ACH"}, {"s_moduid", "BE:2"}},
                        {{"sqlid", 10}, {"journalId", "CAI"}, {"s_moduid", nullptr}}});
    struct Case {
        std::string where, order;
        std::vector<int64_t> expected;
    };
    // By journal the order is ACH, CAI, VEN, hence 2, 10, 1. The field names are written in
    // another case than the stored ones and partly with a "T." in front, and still have to match.
    // Record 10 has no modifier, so NOT LIKE leaves it out, as SQL does with null, and only 2
    // remains.
    const Case cases[] = {
        {"", "", {1, 2, 10}},
        {"", "[JOURNALID]", {2, 10, 1}},
        {"", "T.[SQLID] DESC", {10, 2, 1}},
        {"T.[S_MODUID] NOT LIKE 'AC%'", "", {2}},
        {"[SQLID] BETWEEN 2 AND 50001", "sqlid desc", {10, 2}},
        {"[S_MODUID] IS NULL OR [JOURNALID] = 'VEN'", "", {1, 10}},
        {"[SQLID] BETWEEN 1 AND 50000 AND ([JOURNALID] <> 'VEN')", "", {2, 10}},
    };
    for (const auto& c : cases) {
        httplib::Params params;
        if (!c.where.empty()) params.emplace("where", c.where);
        if (!c.order.empty()) params.emplace("order", c.order);
        EXPECT_EQ(ids(getList("jnl", params)), c.expected) << c.where << " / " << c.order;
    }
    // A stored record carries the server's id and dates.
    RJson one = getList("jnl", {{"where", "[SQLID] = 10"}});
    ASSERT_EQ(one.size(), 1u);
    EXPECT_TRUE(one[0]["s_moddate"].is_string());
    EXPECT_TRUE(one[0]["s_credate"].is_string());

    // Both conditions break off before they are complete. Such a filter has to be refused rather
    // than ignored, or a client would get the whole table.
    for (const char* bad : {"[SQLID] =", "[SQLID] BETWEEN 1"}) {
        auto r = get("jnl", {{"where", bad}});
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 400) << bad;
        EXPECT_EQ(r->body.rfind("Exception: ", 0), 0u) << r->body;
    }
    auto badOrder = get("jnl", {{"order", "sqlid sideways"}});
    ASSERT_TRUE(badOrder);
    EXPECT_EQ(badOrder->status, 400);
    auto badVersion = get("jnl", {{"ctversion", "x"}});
    ASSERT_TRUE(badVersion);
    EXPECT_EQ(badVersion->status, 400);
    // Tables that were not made known stay unknown to the server, headers or not.
    auto unknown = client->Get("/art");
    // Sent without any headers, yet the answer is 404 and not a complaint about them: the table is
    // looked up first.
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->status, 404);
}

TEST_F(RestServerStore, ChangeVersionsReportWritesAndKeptDeletions) {
    server.seed("jnl", {{{"journalId", "VEN"}}, {{"journalId", "ACH"}}, {{"journalId", "CAI"}}});
    server.addTable("pay");
    // Three seeded records have moved the counter to 3. Adding the empty table "pay" does not move
    // it.
    EXPECT_EQ(get("changetracking")->body, "3");
    // A post (update of 2, insert) and a delete move the one counter of every table.
    auto posted = post("jnl/list?safe=false", R"([ {"sqlid":2,"journalId":"ACH2"}, {"sqlid":0,"journalId":"NEW"}])");
    ASSERT_TRUE(posted);
    ASSERT_EQ(posted->status, 200);
    // The update of 2 was change 4, the insert, which got id 4, was change 5, and this delete is
    // change 6.
    ASSERT_EQ(del("jnl/1")->status, 200);
    EXPECT_EQ(get("changetracking")->body, "6");

    struct Case {
        std::string version, where;
        RJson expected;  // sqlid and, for deletions, the marker
    };
    // A version asks for what changed after it. After 3 these are record 2 (change 4), record 4
    // (change 5) and the deletion of 1 (change 6), listed by id; after 5 only the deletion is
    // left, and after 6 nothing. The last case shows that a filter applies to deletions too:
    // record 1 was "VEN", so its marker is left out.
    const Case cases[] = {
        {"0", "", RJson::parse(R"([{"sqlid":1,"deleted":true},{"sqlid":2},{"sqlid":3},{"sqlid":4}])")},
        {"3", "", RJson::parse(R"([{"sqlid":1,"deleted":true},{"sqlid":2},{"sqlid":4}])")},
        {"5", "", RJson::parse(R"([{"sqlid":1,"deleted":true}])")},
        {"6", "", RJson::array()},
        {"3", "[JOURNALID] = 'NEW'", RJson::parse(R"([{"sqlid":4}])")},
    };
    for (const auto& c : cases) {
        httplib::Params params{{"ctversion", c.version}};
        if (!c.where.empty()) params.emplace("where", c.where);
        RJson got = getList("jnl", params);
        // Reduced to the id and the mark, because the full records carry dates that differ from
        // run to run.
        RJson reduced = RJson::array();
        for (const auto& o : got) {
            RJson r{{"sqlid", o["sqlid"]}};
            if (o.contains("deleted") && o["deleted"] == true) {
                EXPECT_EQ(o.size(), 2u) << "a marker holds the id and the mark only";
                r["deleted"] = true;
            }
            reduced.push_back(r);
        }
        EXPECT_EQ(reduced, c.expected) << "ctversion=" << c.version << " where=" << c.where;
    }
    // A read without version lists live records only; the deleted one is still held.
    EXPECT_EQ(ids(getList("jnl")), (std::vector<int64_t>{2, 3, 4}));
    // A deleted record keeps its data and takes the number of the change that deleted it. That is
    // what lets later reads filter and report it.
    auto kept = server.tables().find("jnl", 1);
    ASSERT_TRUE(kept);
    EXPECT_TRUE(kept->deleted);
    EXPECT_EQ(kept->data.value("journalId", ""), "VEN");
    EXPECT_EQ(kept->version, 6);

    // Bookmarks counted from the held tables; a test's own answer still wins.
    server.setTableAnswer("pay", 7, 70);
    auto r = post("tablelastsync", R"([{"tableName":"jnl","changeTrackingVersion":3,"filter":""},
        {"tableName":"jnl","changeTrackingVersion":0,"filter":"[JOURNALID] LIKE 'N%'"},
        {"tableName":"pay","changeTrackingVersion":0},{"tableName":"art","changeTrackingVersion":0}])");
    ASSERT_TRUE(r);
    ASSERT_EQ(r->status, 200) << r->body;
    RJson marks = RJson::parse(r->body);
    // The first pair counts every live record, 2, 3 and 4, although the request named version 3:
    // the version does not narrow the count. The filter leaves only "NEW" with id 4. The fixed
    // answer for "pay" replaces its empty table, and the unknown "art" gives zeros instead of an
    // error.
    const std::pair<int64_t, int64_t> expected[] = {{3, 4}, {1, 4}, {7, 70}, {0, 0}};
    ASSERT_EQ(marks.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(marks[i]["count"], expected[i].first) << i;
        EXPECT_EQ(marks[i]["maxSqlId"], expected[i].second) << i;
    }
    // The test's fixed change-tracking answer wins over the counter.
    server.setChangeTrackingBody("oops");
    EXPECT_EQ(get("changetracking")->body, "oops");
}

// A delete is a change: the record's last modifier and date are the delete's, so that a device
// that reads only what others changed sees a deletion of what it changed itself.
TEST_F(RestServerStore, ADeleteStampsTheRecordAsItsLastChange) {
    server.seed("art", {{{"code", "A"}, {"s_moduid", "BD JO"}, {"s_moddate", nullptr}}});
    // Date and counter are taken before the delete, to compare with afterwards.
    const std::string changed = server.tables().find("art", 1)->modDate;
    const std::string version = get("changetracking")->body;
    ASSERT_EQ(del("art/1")->status, 200);
    const auto held = server.tables().find("art", 1);
    ASSERT_TRUE(held);
    EXPECT_EQ(held->data["s_moduid"], ServerTablesStore::kServerUser);
    EXPECT_EQ(held->data["s_moddate"], held->modDate);
    // Has to be strictly later, even though the delete follows the seeding almost at once.
    EXPECT_GT(held->modDate, changed);
    // The filter asks for changes by others than "BD". The seeded modifier was "BD JO", so the
    // marker appears only because the delete put the server's user in its place.
    EXPECT_EQ(getList("art", {{"ctversion", version}, {"where", "T.[S_MODUID] NOT LIKE 'BD%'"}}),
              RJson::parse(R"([{"sqlid":1,"deleted":true}])"));
}

TEST_F(RestServerStore, PostAnswersOneRecordPerSentRecordInOrder) {
    server.seed("jnl", {{{"journalId", "OLD"}, {"s_moduid", "AC:1"}}});
    // Each rule picks posted records by a condition, so one request can mix accepted and refused
    // ones.
    server.rejectPosted("jnl", "[JOURNALID] = 'BAD'", RestServer::PostReject::Error, "journal code taken");
    server.rejectPosted("jnl", "[JOURNALID] = 'ZERO'", RestServer::PostReject::NotInserted);
    server.rejectPosted("jnl", "[JOURNALID] = 'STALE'", RestServer::PostReject::NotUpdated);
    // Six cases in one list: an insert, a refusal with a message, an update, an insert and an
    // update turned down without a message, and an update of an id that does not exist. An sqlid
    // of 0 asks for an insert.
    const std::string body = R"([ {"sqlid":0,"journalId":"NEW","uuid":"u-new","s_moduid":"AC:7"},)"
                             R"( {"sqlid":0,"journalId":"BAD","uuid":"u-bad"},)"
                             R"( {"sqlid":1,"journalId":"OLD2","uuid":"u-old","s_moddate":null},)"
                             R"( {"sqlid":0,"journalId":"ZERO"},)"
                             R"( {"sqlid":1,"journalId":"STALE"},)"
                             R"( {"sqlid":99,"journalId":"GONE"}])";
    auto r = post("jnl/list?safe=true", body);
    ASSERT_TRUE(r);
    ASSERT_EQ(r->status, 200) << r->body;
    RJson reply = RJson::parse(r->body);
    ASSERT_EQ(reply.size(), 6u);
    // insert: a new id, a server date, the sent fields kept
    EXPECT_EQ(reply[0]["sqlid"], 2);
    EXPECT_EQ(reply[0]["uuid"], "u-new");
    EXPECT_EQ(reply[0]["s_moduid"], "AC:7");
    EXPECT_TRUE(reply[0]["s_moddate"].is_string());
    // per-record error
    EXPECT_EQ(reply[1]["s_moduid"], "@error:journal code taken");
    // A refused insert keeps the 0 it was sent with, so no id was used up for it.
    EXPECT_EQ(reply[1]["sqlid"], 0);
    // update: the id kept, a new date
    EXPECT_EQ(reply[2]["sqlid"], 1);
    // The record was sent with a null date, so this one must come from the server.
    EXPECT_TRUE(reply[2]["s_moddate"].is_string());
    // An insert turned down without a message is recognised by its id, which is still 0.
    EXPECT_EQ(reply[3]["sqlid"], 0);
    // An update turned down without a message has its id already, so the null date is the sign
    // here.
    EXPECT_TRUE(reply[4]["s_moddate"].is_null());
    EXPECT_EQ(reply[5]["s_moduid"].get<std::string>().rfind("@error:", 0), 0u);
    // Only the accepted records are held.
    EXPECT_EQ(ids(getList("jnl")), (std::vector<int64_t>{1, 2}));
    // Record 1 was posted twice, and the refused "STALE" must not have overwritten the accepted
    // "OLD2".
    EXPECT_EQ(server.tables().find("jnl", 1)->data["journalId"], "OLD2");
    // The request is recorded as sent.
    auto rec = server.recorded();
    ASSERT_FALSE(rec.empty());
    // The post is the last but one, since the list read above was recorded after it. Another
    // request in between would shift this index.
    EXPECT_EQ(rec[rec.size() - 2].method, "POST");
    EXPECT_EQ(rec[rec.size() - 2].path, "jnl/list");
    EXPECT_EQ(rec[rec.size() - 2].query, "safe=true");
    EXPECT_EQ(rec[rec.size() - 2].body, body);

    // An object, plain text and a list whose element is not a record: each is refused as a whole,
    // not record by record.
    for (const char* bad : {"{}", "not json", "[1]"}) {
        auto b = post("jnl/list?safe=false", bad);
        ASSERT_TRUE(b);
        EXPECT_EQ(b->status, 400) << bad;
    }
}

TEST_F(RestServerStore, DeleteAnswersByCase) {
    server.seed("art", {{{"code", "A"}}, {{"code", "B"}}, {{"code", "C"}}});
    server.setReferencedBy("art", 2, "docdet");
    server.seed("jnl", {{{"journalId", "VEN"}}});
    server.denyDeletes("jnl");
    struct Case {
        std::string path;
        int status;
        std::string body;  // empty: not checked
    };
    // The order counts: the second "art/1" finds the record gone because the first deleted it.
    // Record 2 is still referenced and so survives. An id that is not a positive number is a bad
    // request, while an unused one is merely not found.
    const Case cases[] = {
        {"art/1", 200, ""},
        {"art/1", 404, ""},  // already deleted
        {"art/77", 404, ""},
        {"art/2", 400, "REFERENCED BY:\"docdet\""},
        {"art/x", 400, ""},
        {"art/0", 400, ""},
        {"jnl/1", 405, ""},
    };
    for (const auto& c : cases) {
        auto r = del(c.path);
        ASSERT_TRUE(r) << c.path;
        EXPECT_EQ(r->status, c.status) << c.path << " " << r->body;
        if (!c.body.empty()) {
            EXPECT_EQ(r->body, c.body);
        }
    }
    // The referencing table's name as a client cuts it from the body: the text between its first two colons.
    std::string body = del("art/2")->body;
    std::string second = body.substr(body.find(':') + 1);
    // This body has just one colon, so find returns npos and the whole rest is kept, still in its
    // quotes.
    second = second.substr(0, second.find(':'));
    second.erase(std::remove(second.begin(), second.end(), '"'), second.end());
    EXPECT_EQ(second, "docdet");
    EXPECT_EQ(ids(getList("art")), (std::vector<int64_t>{2, 3}));
}

TEST_F(RestServerStore, FailsRoutesOnDemand) {
    server.seed("jnl", {{{"journalId", "VEN"}}});
    // A status with an "Exception: " body, only for the next request.
    server.failRoute("GET", "jnl", RestServer::Failure::withStatus(500, "Database locked").onlyFor(1));
    auto r = get("jnl");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 500);
    EXPECT_EQ(r->body, "Exception: Database locked");
    // The failure was limited to one request, so the next one is answered normally again.
    EXPECT_EQ(get("jnl")->status, 200);

    // A body that is not JSON.
    server.failRoute("GET", "changetracking", RestServer::Failure::notJson());
    r = get("changetracking");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    EXPECT_TRUE(RJson::parse(r->body, nullptr, false).is_discarded());
    // This failure was set without a limit, so it has to be removed before the route answers
    // again.
    server.clearFailures();
    EXPECT_EQ(get("changetracking")->body, "1");

    // A dropped connection: nothing is stored.
    server.failRoute("POST", "jnl", RestServer::Failure::drop().onlyFor(1));
    auto dropped = post("jnl/list?safe=false", R"([ {"sqlid":0,"journalId":"ACH"}])");
    // A dropped connection may reach the client as no result or as an empty answer, and both are
    // accepted.
    EXPECT_TRUE(!dropped || dropped->body.empty());
    // Only the seeded record is there, so the drop came before anything was stored.
    EXPECT_EQ(ids(getList("jnl")), (std::vector<int64_t>{1}));

    // Commit-then-drop: the server stores, the client never hears of it.
    server.failRoute("POST", "jnl", RestServer::Failure::commitThenDrop().onlyFor(1));
    auto lost = post("jnl/list?safe=false", R"([ {"sqlid":0,"journalId":"ACH"}])");
    EXPECT_TRUE(!lost || lost->body.empty());
    // The same post was stored this time, as id 2, though the client saw the same failure. A
    // client that simply repeats it would create a second record.
    EXPECT_EQ(ids(getList("jnl")), (std::vector<int64_t>{1, 2}));
    server.failRoute("DELETE", "jnl", RestServer::Failure::commitThenDrop().onlyFor(1));
    auto lostDelete = del("jnl/2");
    EXPECT_TRUE(!lostDelete || lostDelete->body.empty());
    // Asked of the held tables directly, since a plain list would not show the deleted record.
    EXPECT_TRUE(server.tables().find("jnl", 2)->deleted);

    // A delay held by a gate: the answer comes only once the test opens it.
    ReleaseGate gate;
    server.failRoute("GET", "jnl", RestServer::Failure::heldBy(gate).onlyFor(1));
    // The request blocks until the gate opens, so it runs on another thread with a client of its
    // own. No answer at all becomes -1, which cannot be mistaken for a status.
    auto pending = std::async(std::launch::async, [this] {
        httplib::Client other("127.0.0.1", server.http().port());
        auto res = other.Get("/jnl", folderHeaders());
        return res ? res->status : -1;
    });
    // Still waiting after 50 ms shows that the gate holds the answer back. It has to be opened
    // before get(), which would otherwise wait with it.
    EXPECT_EQ(pending.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    gate.open();
    EXPECT_EQ(pending.get(), 200);

    // Old switches keep working beside the new ones.
    server.setFault("jnl", RestServer::Fault::Unauthorized);
    EXPECT_EQ(get("jnl")->status, 401);
}

TEST_F(RestServerStore, FolderHeadersAreCheckedAndTheUserReadNeedsTwo) {
    server.seed("user", {{{"userid", "jdoe"}}});
    struct Case {
        std::string path;
        httplib::Headers headers;
        int status;
    };
    // A wrong token is 401 but a missing one is 400. The last case sends two headers to a table
    // that is not known and gets 404, so the table is checked before the third header.
    const Case cases[] = {
        {"user", {{"dbToken", "tok-acme-0123456789"}, {"dbName", "acme"}}, 200},
        {"user", {{"dbToken", "wrong"}, {"dbName", "acme"}}, 401},
        {"user", {{"dbName", "acme"}}, 400},
        {"jnl", {{"dbToken", "tok-acme-0123456789"}, {"dbName", "acme"}}, 404},  // unknown table
    };
    // Makes "pay" known, so that the missing log level is the only thing left to refuse in the
    // request further down.
    server.addTable("pay");
    for (const auto& c : cases) {
        auto r = client->Get("/" + c.path, c.headers);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, c.status) << c.path;
    }
    auto noLevel = client->Get("/pay", httplib::Headers{{"dbToken", "tok-acme-0123456789"}, {"dbName", "acme"}});
    ASSERT_TRUE(noLevel);
    EXPECT_EQ(noLevel->status, 400);
    // The third header is not required for "user", but sending it does no harm.
    EXPECT_EQ(ids(RJson::parse(client->Get("/user", folderHeaders())->body)), (std::vector<int64_t>{1}));
    // The raw query is recorded as sent.
    get("user", {{"where", "[USERID] = 'jdoe'"}});
    auto rec = server.recorded();
    ASSERT_FALSE(rec.empty());
    EXPECT_EQ(rec.back().path, "user");
    // Only the parameter's name is looked for, because its value is percent-encoded in the raw
    // query.
    EXPECT_NE(rec.back().query.find("where="), std::string::npos);
    EXPECT_EQ(rec.back().headers.find("dbName")->second, "acme");
}

}  // namespace
}  // namespace neska::test
