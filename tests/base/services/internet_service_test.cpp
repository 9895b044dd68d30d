/*
 * Checks the API availability and latency probes of InternetService and the texts it makes from
 * failed answers and exceptions. Requests go to a local HTTP server or to a port where nothing
 * listens, with the session's base URL pointed at it. The handlers advance the clock on which
 * InternetService times requests, so durations can be compared exactly. Much of the outcome is
 * visible only in the daily log, which the tests read back from the root folder.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <ctime>
#include <fstream>
#include <sstream>

#include "base/services/file_tools.h"
#include "base/services/http_client.h"
#include "base/services/internet_service.h"
#include "base/services/session_service.h"
#include "support/local_http_server.h"
#include "support/temp_dir.h"

using namespace neska;
using neska::test::LocalHttpServer;

namespace {

class InternetServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Settles the root folder first, because logText() looks for the log there.
        FileTools::getRootDir();
        oldBaseUrl = SessionService::baseUrl();
        // Requests are timed on a clock of the test's, which the handlers move on.
        InternetService::setClockForTest([this] { return clockMs.load(); });
        server.start();
        SessionService::setBaseUrl(server.baseUrl());
    }
    void TearDown() override {
        // The gate opens before the server stops, so that a handler still waiting at it can
        // return.
        gate.open();
        server.stop();
        // The clock function reads a member of this fixture, so it is taken out before the fixture
        // is destroyed.
        InternetService::setClockForTest(nullptr);
        SessionService::setBaseUrl(oldBaseUrl);
    }

    // Today's log of the root folder (no folder is open).
    static std::string logText() {
        std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        char name[32];
        // Builds the name of the log from the local date, as in 2026-03-31.log. The file is opened
        // anew at each call, so entries written since the last call are seen.
        std::strftime(name, sizeof name, "%Y-%m-%d.log", &local);
        std::ifstream in(FileTools::getRootDir() / name, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    test::SandboxHome home;
    test::ReleaseGate gate;
    LocalHttpServer server;
    std::string oldBaseUrl;
    // Atomic because the handlers advance it on the server's side while the test's own thread
    // reads it.
    std::atomic<int64_t> clockMs{1'000'000};
};

TEST_F(InternetServiceTest, AvailableOnlyWith200) {
    server.get("/version", [](const httplib::Request&, httplib::Response& res) { res.set_content("3.1", "text/plain"); });
    EXPECT_TRUE(InternetService::isApiAvailable());
    EXPECT_NE(logText().find("isApiAvailable -> 200 (3.1) in "), std::string::npos) << logText();
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].path, "/version");
}

TEST_F(InternetServiceTest, ServiceUnavailableAfter100MsGivesFalseAndLogsStatusAndBody) {
    server.get("/version", [this](const httplib::Request&, httplib::Response& res) {
        // The clock moves only here, so the logged duration is exactly 100 ms however long the
        // request really takes.
        clockMs += 100;
        res.status = 503;
        res.set_content("Service down", "text/plain");
    });
    EXPECT_FALSE(InternetService::isApiAvailable());
    EXPECT_NE(logText().find("isApiAvailable -> 503 (Service down) in 100 ms"), std::string::npos) << logText();
}

// The handler answers only once the gate opens, after the request: it can only end by its time-out.
TEST_F(InternetServiceTest, NoAnswerWithinTheTimeOutGivesFalseAnd408) {
    server.get("/version", [this](const httplib::Request&, httplib::Response& res) {
        gate.wait();
        res.set_content("too late", "text/plain");
    });
    EXPECT_FALSE(InternetService::isApiAvailable(200));

    std::string log = logText();
    // The test's clock stands still in this test, so the 200 in the warning is the limit that was
    // passed and not a measured time. The time-out is then logged like an answer with status 408.
    EXPECT_NE(log.find("WRN:API not available: timeout after 200 ms"), std::string::npos) << log;
    EXPECT_NE(log.find("isApiAvailable -> 408 (Error) in "), std::string::npos) << log;
    EXPECT_EQ(InternetService::kAvailabilityTimeoutMs, 4000);  // the limit when none is given
}

TEST_F(InternetServiceTest, RefusedConnectionGivesFalseAndLogsTheException) {
    const std::string url = test::unusedPortUrl();
    SessionService::setBaseUrl(url);
    EXPECT_FALSE(InternetService::isApiAvailable());
    std::string log = logText();
    EXPECT_NE(log.find("EXC:isApiAvailable('" + url + "'):\nSocketException: "), std::string::npos) << log;
    // Without an answer there is no status, so the line that reports one must be missing.
    EXPECT_EQ(log.find("isApiAvailable ->"), std::string::npos) << log;
}

TEST_F(InternetServiceTest, LatencyIsMeasuredAlsoWhenTheRequestFails) {
    server.get("/", [this](const httplib::Request&, httplib::Response& res) {
        clockMs += 50;
        res.status = 204;
    });
    // Any answer will do for the latency: 204 still gives a time, although the availability check
    // wants 200.
    EXPECT_EQ(InternetService::apiLatencyMilliseconds(), 50);
    EXPECT_NE(logText().find("apiLatencyMilliseconds -> 50 ms (204)"), std::string::npos) << logText();

    // A clock that moves on 15 ms at each reading: the start, then the refusal.
    int64_t moved = 0;
    // The first reading gives 15 and the second 30, so the latency is 15. One more reading between
    // the two would make it 30.
    InternetService::setClockForTest([&] { return moved += 15; });
    SessionService::setBaseUrl(test::unusedPortUrl());
    EXPECT_EQ(InternetService::apiLatencyMilliseconds(), 15);
    EXPECT_NE(logText().find("EXC:apiLatencyMilliseconds -> 15 ms (SocketException: "), std::string::npos)
        << logText();
}

TEST_F(InternetServiceTest, ResponseErrorMessageByStatus) {
    struct Case {
        int status;
        std::string body;
        std::string text;
    };
    // With 400 the leading Exception: is dropped, the two characters /n become a line break, and
    // the text is cut where at neska_api begins, which leaves the space before it. With 403 the
    // body is ignored. The statuses without a text of their own get the body without its quotes
    // and the status in brackets, also when the body is empty.
    const Case cases[] = {
        {400, "Exception: Unknown item/nCheck the code at neska_api.Items.Get\"", "Bad request:\nUnknown item\nCheck the code "},
        {401, "Exception: bad token", "Unauthorized:\nbad token"},
        {403, "anything at all", "Server is not responding. Try again later."},
        {402, "Payment required", "Server error:\nPayment required (402)"},
        {500, "\"boom\"", "Server error:\nboom (500)"},
        {404, "", "Server error:\n (404)"},
    };
    for (const auto& c : cases) {
        HttpResponse r;
        r.statusCode = c.status;
        r.body = c.body;
        EXPECT_EQ(InternetService::responseErrorMessage(r), c.text) << c.status;
    }
}

TEST_F(InternetServiceTest, ResponseErrorMessageDecodesTheBody) {
    server.get("/latin", [](const httplib::Request&, httplib::Response& res) {
        res.status = 400;
        // The header names no charset, so the single byte E9 is read as Latin-1 and comes out as
        // the two UTF-8 bytes C3 A9.
        res.set_content("Article inconnu: caf\xE9", "text/plain");
    });
    server.get("/utf8", [](const httplib::Request&, httplib::Response& res) {
        res.status = 500;
        // Here the charset is named, and the three bytes of the euro sign come through unchanged.
        res.set_content("Exception: Prix \xE2\x82\xAC", "application/json; charset=utf-8");
    });
    EXPECT_EQ(InternetService::responseErrorMessage(HttpClient::get(server.baseUrl() + "latin")),
              "Bad request:\nArticle inconnu: caf\xC3\xA9");
    EXPECT_EQ(InternetService::responseErrorMessage(HttpClient::get(server.baseUrl() + "utf8")),
              "Server error:\nPrix \xE2\x82\xAC (500)");
}

TEST_F(InternetServiceTest, EmptyTextPassesUnloggedAndNoTextIsAMarker) {
    EXPECT_EQ(InternetService::exceptionErrorMessage(std::string(), "http://h/items", 12), "");
    // The URL is passed only to be searched for: its absence shows that an empty text leaves no
    // entry.
    EXPECT_EQ(logText().find("http://h/items"), std::string::npos);
    // A text that looks like an old layer mark is a text like any other: logged and returned.
    const std::string marked = "[rethrow]Unknown item MARKER-1";
    EXPECT_EQ(InternetService::exceptionErrorMessage(marked, "http://h/items", 12), marked);
    EXPECT_NE(logText().find("MARKER-1"), std::string::npos);

    // Any other text is logged and returned as it is, even one that speaks of sockets.
    const std::string text = "SocketException: said by MARKER-2";
    // A plain text is not examined for its kind. The same words in an HttpException would give the
    // connect text, as the next test shows.
    EXPECT_EQ(InternetService::exceptionErrorMessage(text), text);
    EXPECT_NE(logText().find("EXC:" + text), std::string::npos) << logText();
}

TEST_F(InternetServiceTest, ConnectionFailureGivesTheConnectText) {
    const std::string base = test::unusedPortUrl();
    std::string error;
    try {
        HttpClient::get(base + "items");
    } catch (const HttpException& e) {
        error = e.what();
        // The URL as a caller may hold it: with an account and a token in the query.
        std::string url = "http://admin:PASSWORD9@" + base.substr(7) + "items?dbToken=TOKEN9";
        EXPECT_EQ(InternetService::exceptionErrorMessage(e, url, 1234),
                  "Cannot connect to server.\nCheck your internet connection.");
    }
    // Also catches the case where get() did not throw: error would still be empty.
    ASSERT_EQ(error.rfind("SocketException: ", 0), 0u);

    std::string log = logText();
    // The logged URL ends at items: account and query are cut off, while the full error and the
    // duration stay.
    EXPECT_NE(log.find("EXC:" + base + "items => " + error + " in 1234 ms"), std::string::npos) << log;
    EXPECT_EQ(log.find("PASSWORD9"), std::string::npos) << log;
    EXPECT_EQ(log.find("TOKEN9"), std::string::npos) << log;
}

TEST_F(InternetServiceTest, OtherExceptionsGiveTheirText) {
    HttpTimeoutException timeout("TimeoutException: Operation timed out MARKER-3");
    EXPECT_EQ(InternetService::exceptionErrorMessage(timeout, "", std::nullopt), timeout.what());
    std::runtime_error plain("[rethrow] not a text MARKER-4");
    EXPECT_EQ(InternetService::exceptionErrorMessage(plain), plain.what());

    std::string log = logText();
    // With an empty URL and no duration the entry is the bare text, directly followed by the line
    // break.
    EXPECT_NE(log.find("EXC:TimeoutException: Operation timed out MARKER-3\n"), std::string::npos) << log;
    EXPECT_NE(log.find("MARKER-4"), std::string::npos) << log;
}

}  // namespace
