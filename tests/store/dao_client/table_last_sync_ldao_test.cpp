/*
 * Runs the two requests of TableLastSyncLDAO, the GET that reads the change tracking version and
 * the POST that exchanges the list of table states, against the REST server of the fixture. A test
 * first sets what the server will answer, then makes the call and checks three sides: the result,
 * the request the server recorded, and the lines added to the log. Failures come back as a text in
 * the result, and the log must gain one line for each failed request. The log only grows within a
 * test, so markLog() has to come before the calls whose lines are counted.
 */
#include <gtest/gtest.h>

#include "base/services/translation_service.h"
#include "store/dao_client/table_last_sync_ldao.h"
#include "support/must.h"
#include "support/rest_server.h"

namespace neska {
namespace {

using Fault = test::RestServer::Fault;

// Holds the position in the log from which failures are counted. A test that never calls markLog()
// counts from the start of the log, as the position begins at 0.
class TableLastSyncLDAOTest : public test::RestFolderTest {
protected:
    static const ApiParam& api() { return SessionService::apiParam(); }
    // Gives the body of the newest request, or an empty string when the server has received none,
    // so a call that sent nothing shows up as a failed comparison and not as a read past the end.
    std::string lastBody() const {
        auto requests = rest.requests();
        return requests.empty() ? std::string() : requests.back().body;
    }
    void markLog() { logSeen_ = logText().size(); }
    // The exception lines naming the address since markLog().
    size_t failureLines(const std::string& path) const {
        // The leading slash and the arrow tie the match to the address in an exception line, so
        // other mentions of the same name in the log are not counted.
        return countOf(logText().substr(logSeen_), "/" + path + " => ");
    }
    size_t logSeen_ = 0;
};

TEST_F(TableLastSyncLDAOTest, ChangeTrackingBodyIsTheVersion) {
    // The body is bare text and not a JSON object. Blanks around the number are accepted, so "
    // 42\n" gives 42, and 0 is a valid version, not a sign of failure.
    const std::vector<std::pair<std::string, int64_t>> good = {{"12345", 12345}, {"0", 0}, {" 42\n", 42}};
    for (const auto& [body, version] : good) {
        rest.setChangeTrackingBody(body);
        EXPECT_EQ(test::must(TableLastSyncLDAO::getChangeTrackingCurrentVersion(api())), version) << body;
    }
    EXPECT_EQ(failureLines("changetracking"), 0u);
    // A copy of the recorded request, so it stays valid whatever happens to the list it came from.
    auto sent = rest.requests().back();
    EXPECT_EQ(sent.method, "GET");
    EXPECT_EQ(sent.path, "/changetracking");
    EXPECT_EQ(sent.headers.find("Accept")->second, "application/json");
    EXPECT_EQ(sent.headers.find("logLevel")->second, "5");

    // The whole body must be one integer that fits: "12345abc" is not cut to 12345, "12.5" is not
    // rounded, and the twenty nines exceed the int64_t maximum of 9223372036854775807. A number in
    // quotes is refused too.
    for (const std::string body : {"abc", "", "12.5", "12345abc", "99999999999999999999", "\"7\""}) {
        rest.setChangeTrackingBody(body);
        markLog();
        auto r = TableLastSyncLDAO::getChangeTrackingCurrentVersion(api());
        ASSERT_FALSE(r.ok()) << body;
        EXPECT_NE(r.error(), "unknown error") << body;
        EXPECT_EQ(failureLines("changetracking"), 1u) << body;
    }
}

// Every way a request can fail answers a text of its own and leaves one exception line in the log.
TEST_F(TableLastSyncLDAOTest, FailuresAnswerTheirTextAndAreLoggedOnce) {
    struct Case {
        const char* label;
        Fault fault;
        std::string expected;  // empty: any non-empty text
    };
    const std::vector<Case> cases = {
        {"400", Fault::BadRequest, TS::lArgs("2776^Bad request:\n{0}", {"Bad filter"})},
        {"401", Fault::Unauthorized, TS::lArgs("2777^Unauthorized:\n{0}", {"Invalid token"})},
        {"403", Fault::Forbidden, TS::l("2778^Server is not responding. Try again later.")},
        {"500", Fault::ServerError, TS::lArgs("2779^Server error:\n{0} ({1})", {"Database locked", 500})},
        {"dropped", Fault::CloseConnection, ""},
    };
    // Both requests must turn the same fault into the same text, so one table of cases serves the
    // two paths.
    for (const std::string path : {"changetracking", "tablelastsync"}) {
        for (const auto& c : cases) {
            // The fault is set per path, and the mark is moved for each case, so the count of 1
            // below belongs to this single call.
            rest.setFault(path, c.fault);
            markLog();
            std::string error = path == "changetracking"
                                    ? TableLastSyncLDAO::getChangeTrackingCurrentVersion(api()).error()
                                    : TableLastSyncLDAO::getList({TableLastSync("art", false)}, api()).error();
            EXPECT_FALSE(error.empty()) << path << " " << c.label;
            if (!c.expected.empty()) {
                EXPECT_EQ(error, c.expected) << path << " " << c.label;
            }
            EXPECT_EQ(failureLines(path), 1u) << path << " " << c.label;
        }
        // Without this the path would keep dropping connections, the last case, and the token
        // check below would never see the refusal it expects.
        rest.setFault(path, Fault::None);
    }

    // A token the server does not know is refused by the server itself.
    rest.setExpectedAccess("another-token", "acme");
    // This one mark covers the rest of the test. Each path then fails twice, once for the token
    // and once for the missing server, which gives the two counts of 2 at the end.
    markLog();
    EXPECT_EQ(TableLastSyncLDAO::getChangeTrackingCurrentVersion(api()).error(),
              TS::lArgs("2777^Unauthorized:\n{0}", {"Invalid token"}));
    EXPECT_EQ(TableLastSyncLDAO::getList({TableLastSync("art", false)}, api()).error(),
              TS::lArgs("2777^Unauthorized:\n{0}", {"Invalid token"}));

    // No server at all.
    ApiParam away = api();
    // Only the copy is pointed at the unused port; the session's own parameters stay as they are.
    away.baseUrl = test::unusedPortUrl();
    EXPECT_EQ(TableLastSyncLDAO::getChangeTrackingCurrentVersion(away).error(),
              TS::l("2780^Cannot connect to server.\nCheck your internet connection."));
    EXPECT_FALSE(TableLastSyncLDAO::getList({TableLastSync("art", false)}, away).ok());
    EXPECT_EQ(failureLines("changetracking"), 2u);
    EXPECT_EQ(failureLines("tablelastsync"), 2u);
}

TEST_F(TableLastSyncLDAOTest, OneEntryBodyAndTheAnswerInTheServersOrder) {
    rest.setTableAnswer("art", 120, 9876);
    auto answer = test::must(TableLastSyncLDAO::getList({TableLastSync("art", false)}, api()));
    // The text is compared exactly, with the blank after the opening bracket and none before the
    // closing one. An unset lastUpdate is sent as null and an unset filter as an empty string.
    EXPECT_EQ(lastBody(),
              R"([ {"tableName":"art","isUpdatedOnly":false,"changeTrackingVersion":0,"lastUpdate":null,"filter":"","count":0,"maxSqlId":0}])");
    ASSERT_EQ(answer.size(), 1u);
    EXPECT_EQ(answer[0].tableName, "art");
    EXPECT_FALSE(answer[0].isUpdatedOnly);
    EXPECT_EQ(answer[0].count, 120);
    EXPECT_EQ(answer[0].maxSqlId, 9876);

    TableLastSync byChanges("cust", true, DateTime::utc(2026, 3, 1, 10, 0, 0));
    byChanges.changeTrackingVersion = 17;
    byChanges.filter = "type = 'C'";
    TableLastSync whole("art", false);
    answer = test::must(TableLastSyncLDAO::getList({byChanges, whole}, api()));
    // Entries go out in the order of the list, joined by a comma and a blank.
    EXPECT_EQ(lastBody(), "[ " + byChanges.toJsonText() + ", " + whole.toJsonText() + "]");
    ASSERT_EQ(answer.size(), 2u);
    EXPECT_EQ(answer[0].tableName, "cust");
    EXPECT_TRUE(answer[0].isUpdatedOnly);
    EXPECT_EQ(answer[0].changeTrackingVersion, 17);
    EXPECT_EQ(answer[0].lastUpdate, byChanges.lastUpdate);
    EXPECT_EQ(answer[0].filter, "type = 'C'");
    // Only "art" was given an answer above, so "cust" comes back with its own fields and a count
    // of 0, while "art" still has 120.
    EXPECT_EQ(answer[0].count, 0);
    EXPECT_EQ(answer[1].count, 120);
}

TEST_F(TableLastSyncLDAOTest, AnswerObjectsAreReadLeniently) {
    std::string answer;
    // The handler holds a reference to answer, so assigning the string before a call changes what
    // the server sends without adding the route again.
    rest.addTableRoute("POST", "tablelastsync",
                       [&answer](const httplib::Request&, httplib::Response& res) { res.set_content(answer, "application/json"); });

    // Null or absent values fall back to false, 0 or no date, and a whole number written as 3.0 is
    // read as 3.
    answer = R"([{"tableName":"art","filter":"","count":null,"maxSqlId":7,"changeTrackingVersion":null,"lastUpdate":null},
                 {"tableName":"cust","isUpdatedOnly":null,"filter":"x","count":3.0,"maxSqlId":12,"lastUpdate":"2026-03-01T10:00:00"}])";
    auto list = test::must(TableLastSyncLDAO::getList({TableLastSync("art"), TableLastSync("cust")}, api()));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_FALSE(list[0].isUpdatedOnly);
    EXPECT_EQ(list[0].count, 0);
    EXPECT_EQ(list[0].maxSqlId, 7);
    EXPECT_EQ(list[0].changeTrackingVersion, 0);
    EXPECT_FALSE(list[0].lastUpdate);
    EXPECT_FALSE(list[1].isUpdatedOnly);
    EXPECT_EQ(list[1].count, 3);
    EXPECT_EQ(list[1].maxSqlId, 12);
    EXPECT_TRUE(list[1].lastUpdate);

    answer = "[]";
    EXPECT_TRUE(test::must(TableLastSyncLDAO::getList({TableLastSync("art")}, api())).empty());

    // Leniency ends here: the answer must be an array of objects, tableName must be a string,
    // filter must be present, and a count in quotes is refused although 3.0 is accepted. One bad
    // entry fails the whole call.
    for (const std::string bad : {"not json", R"({"tableName":"art"})", R"([{"tableName":5,"filter":""}])",
                                  R"([{"tableName":"art"}])", R"([17])", R"([{"tableName":"a","filter":"","count":"3"}])"}) {
        answer = bad;
        markLog();
        auto r = TableLastSyncLDAO::getList({TableLastSync("art")}, api());
        EXPECT_FALSE(r.ok()) << bad;
        EXPECT_EQ(failureLines("tablelastsync"), 1u) << bad;
    }
}

// An empty list succeeds with an empty answer, but leaves a line in the log so that the pointless
// call can be noticed.
TEST_F(TableLastSyncLDAOTest, EmptyListAsksNothing) {
    auto list = test::must(TableLastSyncLDAO::getList({}, api()));
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(rest.requestsTo("POST", "tablelastsync"), 0);
    EXPECT_EQ(countOf(logText(), "TableLastSyncDAO.getList called with an empty list"), 1u);
}

}  // namespace
}  // namespace neska
