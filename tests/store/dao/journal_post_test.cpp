/*
 * Drives JournalDAO::postList and deleteOne against a test REST server and checks three places
 * after each call: the local record, the server's rows and requests, and the run's table entry.
 * Most tests save marked journals with stored() or storedOnServer(), arrange how the server will
 * answer, send marked() through post(), then re-read with local(), held() and entry(). The
 * Synchronization run is shared by all posts of a test, so a test that posts twice and reads the
 * entry clears run.tables in between. Rules under test are that a mark goes away when the server
 * has taken the record as it now stands locally, and that a post whose answer was lost never
 * creates a second row.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/services/cache_service.h"
#include "base/services/folder_hooks.h"
#include "base/services/session_service.h"
#include "base/services/translation_service.h"
#include "logic/services/isolate_tools.h"
#include "model/om_api/record_json.h"
#include "store/dao/journal_dao.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/synchronization_ldao.h"
#include "store/services/sqlite_service.h"
#include "support/must.h"
#include "support/rest_server.h"

namespace neska {
namespace {

using test::must;
using Failure = test::RestServer::Failure;
using PostReject = test::RestServer::PostReject;
using ServerJson = test::RestServer::Json;

// A save of the journal by another connection of the folder (as another window or worker
// makes it), on a thread of its own.
void renameElsewhere(const IsolateArgs& env, int64_t id, const std::string& name) {
    // Joined at once, so the save is finished when the function returns and capturing the
    // parameters by reference holds. An ASSERT inside the lambda leaves the lambda, not the test.
    std::thread([&] {
        // The new thread takes its environment from args the test made on its own thread; this has
        // to come before the first LDAO call.
        ASSERT_EQ(IsolateTools::restoreEnvironmentFromArgs(env), "");
        // Read while the post is still unanswered, so the record comes with its export mark set
        // and the save below keeps it.
        Journal j = must(JournalLDAO::get(id)).value();
        j.name = name;
        SessionService::updateTimeStamp(j);
        EXPECT_EQ(JournalLDAO::justSaveSync(j), "");
        // Closes what this thread opened, before the thread ends.
        SqliteService::close();
    }).join();
}

// Fixture with one "jnl" table on the test server and one started synchronization run. A record's
// life here goes from stored() (marked, server id 0) through post() to local(), which shows what
// was written back.
class JournalPostTest : public test::RestFolderTest {
protected:
    void SetUp() override {
        RestFolderTest::SetUp();
        rest.addTable("jnl");
        run.type = 1;
        // A fatal failure in SetUp keeps the test body from running, so no test posts with a run
        // that was not started.
        ASSERT_EQ(SynchronizationLDAO::startSync(run), "");
    }

    // A journal saved here, marked for export.
    static Journal stored(const std::string& code, const std::string& name = "") {
        Journal j = must(JournalLDAO::create());
        j.journalId = code;
        j.type = "CI";
        // Without a name, code "G" gives "Journal G". A name with outer blanks passes save(); it
        // is the check in postList that objects to it.
        j.name = name.empty() ? "Journal " + code : name;
        EXPECT_EQ(JournalLDAO::save(j), "") << code;
        return j;
    }
    // A journal the server holds too: saved here with its server id, marked for export again.
    Journal storedOnServer(const std::string& code) {
        Journal j = stored(code);
        // The server's row is made from the journal's own JSON, so both sides share the sysUId and
        // differ in the server id, which is copied back next.
        auto held = rest.seed("jnl", {ServerJson::parse(j.toJsonText())});
        j.externalIntId = held[0]["sqlid"].get<int64_t>();
        // With a server id and the mark, the next post sends this record as an update instead of
        // an insert.
        j.isToSynchronize = true;
        EXPECT_EQ(JournalLDAO::justSaveSync(j), "");
        return j;
    }
    static Journal local(const Journal& j) {
        // Reads the stored row again, because the journals a test holds are copies from before the
        // post. A missing row is reported as a failure and yields a blank Journal, so the caller's
        // checks still run.
        auto found = must(JournalLDAO::get(j.id));
        EXPECT_TRUE(found.has_value());
        return found.value_or(Journal{});
    }
    // Tests compare the reply by index with the journals they created, so they rely on this list
    // coming in the order of creation.
    static std::vector<Journal> marked() { return must(JournalLDAO::getToSynchronize()); }

    // Returns nullopt when the table failed as a whole, otherwise the records as they stand after
    // the answer, each with its own synchronizeError. The list is taken by value, so the caller's
    // copy still shows what was sent.
    std::optional<std::vector<Journal>> post(std::vector<Journal> list, bool fix = false) {
        return JournalDAO::postList(SessionService::apiParam(), fix, std::move(list), run);
    }
    const SyncTable* entry() const {
        // Finds the first "jnl" entry, so an entry left from an earlier post would hide the new
        // one. The pointer goes into run.tables and is dead after run.tables.clear().
        for (const auto& t : run.tables)
            if (t.tableName == "jnl") return &t;
        return nullptr;
    }
    // Counts from the start of the test, not from the last post.
    int64_t posts() const { return rest.requestsTo("POST", "jnl/list"); }
    // The server's live journals.
    std::vector<ServerJson> held() {
        std::vector<ServerJson> out;
        for (const auto& s : rest.tables().live("jnl")) out.push_back(s.data);
        return out;
    }

    Synchronization run;
};

// An empty result is a success and differs from nullopt. Deleted records are not sent, yet the
// post still has to settle them locally.
TEST_F(JournalPostTest, NothingToSendEndsTheEntryWithoutARequest) {
    struct Case {
        const char* name;
        int deletedRecords;
    };
    for (const Case& c : {Case{"empty list", 0}, Case{"only deleted records", 2}}) {
        SCOPED_TRACE(c.name);
        run.tables.clear();
        std::vector<Journal> list;
        for (int i = 0; i < c.deletedRecords; ++i) {
            Journal j = stored(std::string(c.name).substr(0, 1) + std::to_string(i));
            // Set on the copy and not saved: the row is still live when the post starts, so
            // finding it deleted afterwards shows that the post wrote the deletion back.
            j.deleted = true;
            list.push_back(j);
        }
        auto result = post(list);
        ASSERT_TRUE(result.has_value());
        EXPECT_TRUE(result->empty());
        EXPECT_EQ(posts(), 0);
        ASSERT_NE(entry(), nullptr);
        EXPECT_TRUE(entry()->done);
        EXPECT_EQ(entry()->errorMessage, "");
        for (const Journal& j : list) {
            Journal now = local(j);
            EXPECT_FALSE(now.isToSynchronize);
            EXPECT_TRUE(now.deleted);
        }
    }
    EXPECT_TRUE(marked().empty());
}

TEST_F(JournalPostTest, SafeSettingIsTheQueryParameter) {
    struct Case {
        std::optional<bool> safe;
        const char* query;
    };
    int n = 0;
    for (const Case& c : {Case{std::nullopt, "safe=false"}, Case{true, "safe=true"}, Case{false, "safe=false"}}) {
        // The setting stays in force for the following cases, so the case without one has to come
        // first; it shows that the default is false.
        if (c.safe) setSetting("synchronize_safe", *c.safe, true);
        // Each case needs a fresh marked journal, as the post before cleared the last mark. With
        // nothing to send there would be no request, and recorded().back() would be the previous
        // case's.
        stored("S" + std::to_string(++n));
        ASSERT_TRUE(post(marked()).has_value());
        auto sent = rest.recorded().back();
        EXPECT_EQ(sent.method, "POST");
        EXPECT_EQ(sent.path, "jnl/list");
        EXPECT_EQ(sent.query, c.query);
    }
}

// One record that fails the check holds back the whole table; with the fix flag the repaired
// values are what the server gets.
TEST_F(JournalPostTest, CheckFailureStopsTheTableAndFixSendsRepairedValues) {
    // Nothing is wrong with this one; it is here to show that it stays unsent and marked because
    // of the other.
    Journal good = stored("G");
    Journal padded = stored("P", " padded ");

    auto result = post(marked(), false);
    EXPECT_FALSE(result.has_value());
    EXPECT_EQ(posts(), 0);
    ASSERT_NE(entry(), nullptr);
    EXPECT_NE(entry()->errorMessage.find("spaces"), std::string::npos) << entry()->errorMessage;
    // The default passed is false, so true means the post itself recorded that a repair could
    // help.
    EXPECT_TRUE(must(FolderHooks::readSettingIsolate("synchronization_are_fixable_issues", false)).asBool());
    EXPECT_TRUE(local(good).isToSynchronize);
    EXPECT_TRUE(local(padded).isToSynchronize);

    run.tables.clear();
    // The failed post cleared no mark, so marked() yields both journals again. The total of one
    // request below counts this post alone.
    result = post(marked(), true);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(posts(), 1);
    EXPECT_EQ(entry()->errorMessage, "");
    auto onServer = held();
    ASSERT_EQ(onServer.size(), 2u);
    // Looks through both rows, so the check does not depend on the order in which the server holds
    // them.
    bool trimmed = false;
    for (const auto& j : onServer) trimmed = trimmed || j["name"] == "padded";
    EXPECT_TRUE(trimmed);
    EXPECT_TRUE(marked().empty());
}

// Compares the exact text: one record gives "[ {...}]" and two give "[ {...}, {...}]", with a
// blank after the opening bracket and none before the closing one.
TEST_F(JournalPostTest, BodyIsBracketBlankObjectsCommaBlankBracket) {
    Journal a = stored("A");
    // Taken before the post, because the write-back changes the records and the expected body must
    // be built from what was sent.
    std::vector<Journal> one = marked();
    ASSERT_TRUE(post(one).has_value());
    EXPECT_EQ(rest.recorded().back().body, "[ " + recordToJson(one[0]).dump() + "]");

    stored("B");
    stored("C");
    std::vector<Journal> two = marked();
    // A lost its mark with the first post, so B and C remain.
    ASSERT_EQ(two.size(), 2u);
    ASSERT_TRUE(post(two).has_value());
    EXPECT_EQ(rest.recorded().back().body,
              "[ " + recordToJson(two[0]).dump() + ", " + recordToJson(two[1]).dump() + "]");
}

// Each record keeps its own error, while the table's entry ends with the result of the last
// record: failure then success leaves "", success then failure leaves the failure's text.
TEST_F(JournalPostTest, WriteBackOfEachKindOfAnswer) {
    const std::string e1024 = TS::l("1024^not inserted in the cloud database (sqlid = 0)");
    const std::string e1025 = TS::l("1025^not updated in the cloud database (sysModificationDateTime = null)");
    struct Rec {
        bool onServer;                      // an update: the server has it already
        std::optional<PostReject> reject;   // how the server answers it
        std::string error;                  // the record's error afterwards
    };
    struct Case {
        const char* name;
        std::vector<Rec> recs;
        std::string entryError;
    };
    const std::string err = "rejected by the server";
    const std::vector<Case> cases = {
        {"insert accepted", {{false, std::nullopt, ""}}, ""},
        {"update accepted", {{true, std::nullopt, ""}}, ""},
        {"@error on insert", {{false, PostReject::Error, err}}, err},
        {"@error on update", {{true, PostReject::Error, err}}, err},
        {"insert without sqlid", {{false, PostReject::NotInserted, e1024}}, e1024},
        {"update without date", {{true, PostReject::NotUpdated, e1025}}, e1025},
        {"first fails, last succeeds", {{false, PostReject::Error, err}, {false, std::nullopt, ""}}, ""},
        {"first succeeds, last fails", {{true, std::nullopt, ""}, {false, PostReject::NotInserted, e1024}}, e1024},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Journal> before;
        for (const Rec& r : c.recs) {
            const std::string code = "W" + std::to_string(++n);
            Journal j = r.onServer ? storedOnServer(code) : stored(code);
            // The rule matches one record by its sysUId and so leaves the other record of the case
            // alone.
            if (r.reject) rest.rejectPosted("jnl", "[UUID] = '" + j.sysUId + "'", *r.reject);
            before.push_back(j);
        }
        run.tables.clear();
        auto reply = post(marked());
        ASSERT_TRUE(reply.has_value());
        ASSERT_EQ(reply->size(), c.recs.size());
        ASSERT_NE(entry(), nullptr);
        EXPECT_EQ(entry()->errorMessage, c.entryError);
        for (size_t i = 0; i < c.recs.size(); ++i) {
            const Rec& r = c.recs[i];
            Journal now = local(before[i]);
            EXPECT_EQ(now.synchronizeError, r.error) << i;
            EXPECT_EQ((*reply)[i].synchronizeError, r.error) << i;
            EXPECT_EQ(now.isToSynchronize, !r.error.empty()) << i;
            // A refused or accepted update keeps the id it had, a refused insert stays at 0, and
            // -1 stands for an accepted insert, whose new id is not known beforehand and is
            // checked as greater than 0.
            const int64_t expected = r.onServer ? before[i].externalIntId : (r.error.empty() ? -1 : 0);
            if (expected < 0) {
                EXPECT_GT(now.externalIntId, 0) << i;
            } else {
                EXPECT_EQ(now.externalIntId, expected) << i;
            }
        }
        // Errors stay until the server takes the record: clear this case's rejections by
        // leaving them on records no later case sends.
        for (const Journal& j : marked()) {
            // A refused record stays marked. Left so, the one from "@error on insert" would go out
            // with "@error on update", and the reply would hold two records where one is expected.
            Journal done = j;
            done.isToSynchronize = false;
            ASSERT_EQ(JournalLDAO::justSaveSync(done), "");
        }
    }
}

// The answer is matched by position: one with more or fewer elements than sent, or with an
// element that is no record, fails the table; what was matched before stays written back.
TEST_F(JournalPostTest, ReplyOfAnotherLengthFailsTheTable) {
    struct Case {
        const char* name;
        std::function<ServerJson(const ServerJson& sent)> answer;
        // How many records, counted from the first, are settled before the answer is found
        // unusable.
        size_t writtenBack;
    };
    // Echoes up to count of the sent records with the two things an accepted record needs, a
    // server id and a modification date. The ids are 500 and 501, so a test can tell which
    // position was written back.
    auto accepted = [](const ServerJson& sent, size_t count) {
        ServerJson out = ServerJson::array();
        for (size_t i = 0; i < count && i < sent.size(); ++i) {
            ServerJson r = sent[i];
            r["sqlid"] = 500 + static_cast<int64_t>(i);
            r["s_moddate"] = "2026-01-02T03:04:05.000";
            out.push_back(r);
        }
        return out;
    };
    // With three answers for two records both are written back and the table still fails. Swapped
    // answers settle none, since the first element already belongs to the other record; a bare
    // object is refused even though it is a well-formed record.
    const std::vector<Case> cases = {
        {"one more", [&](const ServerJson& s) { auto a = accepted(s, 2); a.push_back(a[0]); return a; }, 2},
        {"one fewer", [&](const ServerJson& s) { return accepted(s, 1); }, 1},
        {"none", [&](const ServerJson& s) { return accepted(s, 0); }, 0},
        {"second is a number", [&](const ServerJson& s) { auto a = accepted(s, 1); a.push_back(7); return a; }, 1},
        {"an object, not a list", [&](const ServerJson& s) { return accepted(s, 2)[0]; }, 0},
        {"answers in another order",
         [&](const ServerJson& s) { auto a = accepted(s, 2); std::swap(a[0], a[1]); return a; }, 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Records the previous case did not settle are still marked and would be sent too,
        // shifting the positions that the answers are matched by.
        for (const Journal& j : marked()) {
            Journal done = j;
            done.isToSynchronize = false;
            ASSERT_EQ(JournalLDAO::justSaveSync(done), "");
        }
        Journal first = stored("L" + std::to_string(++n));
        Journal second = stored("L" + std::to_string(++n));
        auto answer = c.answer;
        // The handler owns its copy of the function, because it stays registered after this loop
        // pass and its local are gone.
        rest.addTableRoute("POST", "jnl/list", [answer](const httplib::Request& req, httplib::Response& res) {
            res.set_content(answer(ServerJson::parse(req.body)).dump(), "application/json");
        });
        run.tables.clear();
        EXPECT_FALSE(post(marked()).has_value());
        ASSERT_NE(entry(), nullptr);
        EXPECT_NE(entry()->errorMessage, "");
        const Journal now[2] = {local(first), local(second)};
        for (size_t i = 0; i < 2; ++i) {
            // For "one fewer" the value is 1: the first journal has id 500 and no mark, the second
            // still has id 0 and its mark.
            const bool back = i < c.writtenBack;
            EXPECT_EQ(now[i].isToSynchronize, !back) << i;
            EXPECT_EQ(now[i].externalIntId, back ? 500 + static_cast<int64_t>(i) : 0) << i;
        }
    }
}

TEST_F(JournalPostTest, FailedPostKeepsTheMarksAndLogsNoBody) {
    struct Case {
        const char* name;
        Failure failure;
        std::string inError;  // part of the entry's error
    };
    const std::vector<Case> cases = {
        {"status 500", Failure::withStatus(500, "disk full"), "disk full"},
        {"status 401", Failure::withStatus(401, "who are you"), ""},
        {"not JSON", Failure::notJson(), ""},
        {"dropped", Failure::drop(), ""},
    };
    // One journal serves all cases, since each failure must leave it marked and without a server
    // id.
    Journal j = stored("F", "Secret name");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Failure f = c.failure;
        // The failure is used up by one request, so each case arms its own.
        rest.failRoute("POST", "jnl", f.onlyFor(1));
        run.tables.clear();
        EXPECT_FALSE(post(marked()).has_value());
        ASSERT_NE(entry(), nullptr);
        EXPECT_NE(entry()->errorMessage, "");
        // Searching for an empty text succeeds at once, so for the cases without a given text the
        // line above is the real check.
        EXPECT_NE(entry()->errorMessage.find(c.inError), std::string::npos) << entry()->errorMessage;
        Journal now = local(j);
        EXPECT_TRUE(now.isToSynchronize);
        EXPECT_EQ(now.externalIntId, 0);
    }
    const std::string log = logText();
    EXPECT_EQ(log.find("maintenance"), std::string::npos);
    // The closing quote is what follows the id inside a JSON body; a log line that names the
    // sysUId in another way does not trip this.
    EXPECT_EQ(log.find(j.sysUId + "\""), std::string::npos) << "no record body in the log";
    EXPECT_TRUE(held().empty());
}

// A row deleted on the server and a row the server does not have both count as done and answer
// true; a refusal arrives as a DaoException carrying the reason.
TEST_F(JournalPostTest, DeleteAnswers) {
    struct Case {
        const char* name;
        // Runs after the journal exists, because the server id it needs is not known when the
        // table of cases is built.
        std::function<void(int64_t sqlid)> arrange;
        bool onServer;
        std::string thrown;  // "" : true is answered
        std::string logged;
    };
    rest.addTable("jnl");
    const std::vector<Case> cases = {
        {"200", [](int64_t) {}, true, "", ""},
        {"404", [](int64_t) {}, false, "", "not found on the server"},
        {"referenced", [&](int64_t id) { rest.setReferencedBy("jnl", id, "dochead"); }, true,
         "which is referenced in the table dochead", ""},
        {"405", [&](int64_t) { rest.denyDeletes("jnl"); }, true, TS::l("1023^Access to the cloud server denied"), ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Journal j = c.onServer ? storedOnServer("D" + std::to_string(++n)) : stored("D" + std::to_string(++n));
        // An id the server does not hold brings the 404. It must not stay 0, as deleteOne then
        // answers true without sending a request.
        if (!c.onServer) j.externalIntId = 9999;
        c.arrange(j.externalIntId);
        std::string error;
        bool answered = false;
        try {
            answered = JournalDAO::deleteOne(j);
        } catch (const DaoException& e) {
            error = e.what();
        }
        if (c.thrown.empty()) {
            EXPECT_TRUE(answered);
            EXPECT_EQ(error, "");
            if (c.onServer) {
                // The test server keeps a deleted row and flags it, so it can still be found by
                // its id.
                EXPECT_TRUE(rest.tables().find("jnl", j.externalIntId)->deleted);
            }
        } else {
            // The marker must not show up in the text that reaches the caller.
            EXPECT_EQ(error.find("[rethrow]"), std::string::npos) << error;
            EXPECT_NE(error.find(c.thrown), std::string::npos) << error;
            EXPECT_FALSE(rest.tables().find("jnl", j.externalIntId)->deleted);
        }
        if (!c.logged.empty()) {
            EXPECT_NE(logText().find(c.logged), std::string::npos);
        }
    }
    // No server id: nothing is sent.
    const auto before = rest.recorded().size();
    Journal fresh = stored("D0");
    EXPECT_TRUE(JournalDAO::deleteOne(fresh));
    EXPECT_EQ(rest.recorded().size(), before);
    // Any other answer fails with the server's text.
    Journal other = storedOnServer("D9");
    rest.failRoute("DELETE", "jnl", Failure::withStatus(500, "broken store").onlyFor(1));
    EXPECT_THROW(JournalDAO::deleteOne(other), DaoException);
}

// The server stored a post but its answer was lost: the next post asks the server first and
// sends what it found as updates, so nothing is inserted twice.
TEST_F(JournalPostTest, LostAnswerIsNotInsertedTwice) {
    Journal a = stored("X");
    Journal b = stored("Y");
    rest.failRoute("POST", "jnl", Failure::commitThenDrop().onlyFor(1));
    EXPECT_FALSE(post(marked()).has_value());
    ASSERT_EQ(held().size(), 2u);
    // Locally nothing tells these two from records that were never sent, although the server
    // already holds both.
    EXPECT_EQ(local(a).externalIntId, 0);
    EXPECT_TRUE(local(a).isToSynchronize);

    Journal c = stored("Z");  // not on the server yet
    run.tables.clear();
    auto reply = post(marked());
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(entry()->errorMessage, "");
    // One read asks for the unconfirmed records before the post.
    EXPECT_EQ(rest.requestsTo("GET", "jnl"), 1);
    auto onServer = held();
    // Three rows, not five: X and Y went out as updates of the rows from the lost post, and Z
    // alone was inserted.
    ASSERT_EQ(onServer.size(), 3u);
    for (const Journal& j : {a, b, c}) {
        Journal now = local(j);
        EXPECT_FALSE(now.isToSynchronize);
        int count = 0;
        for (const auto& s : onServer)
            if (s["uuid"] == j.sysUId) {
                ++count;
                EXPECT_EQ(s["sqlid"].get<int64_t>(), now.externalIntId);
            }
        EXPECT_EQ(count, 1) << j.journalId;
    }
    // Confirmed: the next post asks nothing first.
    stored("W");
    ASSERT_TRUE(post(marked()).has_value());
    EXPECT_EQ(rest.requestsTo("GET", "jnl"), 1);
}

// Many records whose post is not confirmed are asked for in several reads of the server's own
// grammar, none with an address above 8 KB, and each is then on the server once.
TEST_F(JournalPostTest, RecoveryOfManyRecordsIsCutIntoShortReads) {
    // Enough sysUIds that a single read naming them all would exceed the address limit checked
    // below.
    for (int i = 0; i < 250; ++i) stored("M" + std::to_string(i));
    rest.failRoute("POST", "jnl", Failure::commitThenDrop().onlyFor(1));
    EXPECT_FALSE(post(marked()).has_value());
    ASSERT_EQ(held().size(), 250u);

    run.tables.clear();
    ASSERT_TRUE(post(marked()).has_value());
    int reads = 0;
    for (const auto& r : rest.recorded()) {
        if (r.method != "GET" || r.path != "jnl") continue;
        ++reads;
        // Measures the whole address, base, path and query together, as it was sent.
        EXPECT_LE((rest.baseUrl() + r.path + "?" + r.query).size(), 8192u);
    }
    EXPECT_GT(reads, 1);
    // Sending them as inserts again would leave 500.
    EXPECT_EQ(held().size(), 250u);
    EXPECT_TRUE(marked().empty());
}

// A save made here while the post is on its way (the server makes it before it answers) is
// kept and stays marked; the next post sends it as an update of the record the server holds.
TEST_F(JournalPostTest, ASaveMadeWhileThePostIsOnItsWayIsKeptAndSentNext) {
    struct Case {
        const char* name;
        bool onServer;
    };
    int n = 0;
    for (const Case& c : {Case{"insert", false}, Case{"update", true}}) {
        SCOPED_TRACE(c.name);
        const Journal j = c.onServer ? storedOnServer("IF" + std::to_string(++n)) : stored("IF" + std::to_string(++n));
        const std::string renamed = std::string("Renamed in flight ") + c.name;
        // Made on the test's thread, which has the folder open, and handed to the thread that does
        // the rename.
        const IsolateArgs env = IsolateTools::createArgsFromEnvironment();
        const int64_t id = j.id;
        // The callback runs after the server has stored the post and before it answers, so the
        // rename falls between sending and write-back. It captures copies, as it is called from
        // the server's side.
        rest.failRoute("POST", "jnl",
                       Failure::commitThenAnswer([env, id, renamed] { renameElsewhere(env, id, renamed); }).onlyFor(1));
        run.tables.clear();
        ASSERT_TRUE(post(marked()).has_value());
        Journal now = local(j);
        EXPECT_EQ(now.name, renamed);
        // The write-back must notice that the row changed since it was sent: it takes over the
        // server id but leaves the newer name and the mark alone.
        EXPECT_TRUE(now.isToSynchronize);
        EXPECT_EQ(now.synchronizeError, "");
        const int64_t serverId = now.externalIntId;
        ASSERT_GT(serverId, 0);

        run.tables.clear();
        // The arranged failure was for one request, so this post is answered normally and the mark
        // can go.
        ASSERT_TRUE(post(marked()).has_value());
        now = local(j);
        EXPECT_FALSE(now.isToSynchronize);
        EXPECT_EQ(now.externalIntId, serverId);
        int copies = 0;
        for (const auto& h : held())
            if (h["uuid"] == j.sysUId) {
                ++copies;
                EXPECT_EQ(h["sqlid"].get<int64_t>(), serverId);
                // The server now has the later name under the same id, so the edit arrived as an
                // update and not as a second row.
                EXPECT_EQ(h["name"], renamed);
            }
        EXPECT_EQ(copies, 1);
    }
}

}  // namespace
}  // namespace neska
