#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "base/services/http_client.h"
#include "support/local_http_server.h"

using namespace neska;
using neska::test::LocalHttpServer;

namespace {

class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        server.get("/hold", [this](const httplib::Request&, httplib::Response& res) {
            gate.wait();
            res.set_content("late", "text/plain");
        });
        server.start();
    }
    void TearDown() override {
        HttpClient::setDefaultTimeoutsForTest(0, 0);
        gate.open();
        server.stop();
    }
    std::string url(const std::string& path) const { return server.baseUrl() + path; }

    test::ReleaseGate gate;
    LocalHttpServer server;
};

TEST_F(HttpClientTest, GetSendsHeadersInOrderAndReadsTheAnswer) {
    server.get("/items/(\\d+)", [](const httplib::Request& req, httplib::Response& res) {
        res.status = 201;
        res.set_header("X-Item", req.matches[1].str());
        res.set_content("{\"id\":" + req.matches[1].str() + "}", "application/json; charset=utf-8");
    });
    HttpResponse r = HttpClient::get(url("items/42?x=1"), {{"dbToken", "secret"}, {"dbName", "Shop1"}});

    EXPECT_EQ(r.statusCode, 201);
    EXPECT_TRUE(r.isSuccess());
    EXPECT_EQ(r.body, "{\"id\":42}");
    EXPECT_EQ(r.contentType, "application/json; charset=utf-8");
    EXPECT_EQ(r.charset(), "utf-8");
    EXPECT_EQ(r.header("x-item"), "42");
    EXPECT_EQ(r.header("Missing"), std::nullopt);

    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, "/items/42");
    EXPECT_EQ(requests[0].params.find("x")->second, "1");
    EXPECT_EQ(requests[0].headers.find("dbToken")->second, "secret");
    EXPECT_EQ(requests[0].headers.find("dbName")->second, "Shop1");
    EXPECT_EQ(requests[0].headers.count("Expect"), 0u);
}

TEST_F(HttpClientTest, MethodsCarryTheirBodies) {
    auto echo = [](const httplib::Request& req, httplib::Response& res) {
        res.set_content(req.method + ":" + req.body, "text/plain");
    };
    server.post("/echo", echo).put("/echo", echo).del("/echo", echo).on("PATCH", "/echo", echo);
    // Larger than curl's threshold for "Expect: 100-continue".
    const std::string big(2 * 1024 * 1024, 'x');

    EXPECT_EQ(HttpClient::post(url("echo"), "{\"a\":1}", {{"Content-Type", "application/json"}}).body, "POST:{\"a\":1}");
    EXPECT_EQ(HttpClient::post(url("echo"), "").body, "POST:");
    EXPECT_EQ(HttpClient::put(url("echo"), std::string("b\0c", 3)).body, std::string("PUT:b\0c", 7));
    EXPECT_EQ(HttpClient::del(url("echo")).body, "DELETE:");
    // No content type unless the caller names one.
    for (const auto& r : server.requests()) {
        if (r.body != "{\"a\":1}") {
            EXPECT_EQ(r.headers.count("Content-Type"), 0u) << r.method << " " << r.body;
        }
    }
    EXPECT_EQ(HttpClient::post(url("echo"), big).body.size(), big.size() + 5);

    HttpRequest patch;
    patch.method = "PATCH";
    patch.url = url("echo");
    patch.body = "p";
    EXPECT_EQ(HttpClient::send(patch).body, "PATCH:p");

    HttpRequest head;
    head.method = "HEAD";
    head.url = url("echo");
    server.get("/echo", echo);
    HttpResponse h = HttpClient::send(head);
    EXPECT_EQ(h.statusCode, 200);
    EXPECT_EQ(h.body, "");
}

TEST_F(HttpClientTest, AnyStatusIsAnAnswer) {
    server.get("/fail", [](const httplib::Request&, httplib::Response& res) {
        res.status = 503;
        res.set_content("down", "text/plain");
    });
    HttpResponse r = HttpClient::get(url("fail"));
    EXPECT_EQ(r.statusCode, 503);
    EXPECT_FALSE(r.isSuccess());
    EXPECT_EQ(r.body, "down");
    EXPECT_EQ(HttpClient::get(url("nothing-here")).statusCode, 404);
}

// A body cap: the exact size passes, one byte more fails, whether the length is announced or
// the body comes in chunks.
TEST_F(HttpClientTest, BodyOverTheCapIsRefused) {
    server.get("/sized/(\\d+)", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content(std::string(std::stoul(req.matches[1].str()), 'x'), "text/plain");
    });
    server.get("/chunked/(\\d+)", [](const httplib::Request& req, httplib::Response& res) {
        const size_t total = std::stoul(req.matches[1].str());
        res.set_chunked_content_provider("text/plain", [total](size_t offset, httplib::DataSink& sink) {
            if (offset >= total) sink.done();
            else sink.write(std::string(std::min<size_t>(total - offset, 1000), 'x').data(), std::min<size_t>(total - offset, 1000));
            return true;
        });
    });
    for (const char* kind : {"sized", "chunked"}) {
        HttpRequest request;
        request.maxBodyBytes = 5000;
        request.url = url(std::string(kind) + "/5000");
        EXPECT_EQ(HttpClient::send(request).body.size(), 5000u) << kind;
        request.url = url(std::string(kind) + "/5001");
        EXPECT_THROW(HttpClient::send(request), HttpBodyTooLargeException) << kind;
    }
}

// A server that answers 302 to a second server on another port: our header fields (the
// folder's token) must never reach the second one.
TEST_F(HttpClientTest, RedirectElsewhereNeverCarriesOurHeaders) {
    LocalHttpServer other;
    other.get("/landing", [](const httplib::Request&, httplib::Response& res) { res.set_content("there", "text/plain"); });
    other.start();
    const std::string target = other.baseUrl() + "landing";
    server.get("/moved", [target](const httplib::Request&, httplib::Response& res) { res.set_redirect(target, 302); });

    struct Case {
        const char* name;
        bool follow;
        HttpHeaders headers;
        int status;
        size_t reachedOther;
    };
    const Case cases[] = {
        {"headers, redirects not asked for", false, {{"dbToken", "secret"}}, 302, 0},
        {"headers, redirects asked for", true, {{"dbToken", "secret"}, {"dbName", "Shop1"}}, 302, 0},
        {"no headers, redirects asked for", true, {}, 200, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        other.clearRequests();
        server.clearRequests();
        HttpRequest request;
        request.url = url("moved");
        request.headers = c.headers;
        request.followRedirects = c.follow;
        HttpResponse r = HttpClient::send(request);

        EXPECT_EQ(r.statusCode, c.status);
        ASSERT_EQ(server.requests().size(), 1u);
        EXPECT_EQ(server.requests()[0].headers.count("dbToken"), c.headers.empty() ? 0u : 1u);
        if (c.status == 302) EXPECT_EQ(r.header("Location"), target);
        else EXPECT_EQ(r.body, "there");
        const auto reached = other.requests();
        EXPECT_EQ(reached.size(), c.reachedOther);
        for (const auto& received : reached) EXPECT_EQ(received.headers.count("dbToken"), 0u);
    }
    other.stop();
}

TEST_F(HttpClientTest, RefusedConnectionIsASocketException) {
    try {
        HttpClient::get(test::unusedPortUrl() + "version");
        FAIL() << "no exception";
    } catch (const HttpTimeoutException& e) {
        FAIL() << "not a time-out: " << e.what();
    } catch (const HttpException& e) {
        EXPECT_EQ(std::string(e.what()).rfind("SocketException: ", 0), 0u) << e.what();
        EXPECT_GT(std::string(e.what()).size(), std::string("SocketException: ").size());
    }
}

// The "hold" handler answers only once the gate opens, which the test does after the request:
// the request can only have ended by its time-out.
TEST_F(HttpClientTest, TimeOutIsATimeoutException) {
    try {
        HttpClient::get(url("hold"), {}, 300);
        FAIL() << "no exception";
    } catch (const HttpTimeoutException& e) {
        EXPECT_EQ(std::string(e.what()).rfind("TimeoutException: ", 0), 0u) << e.what();
        EXPECT_FALSE(e.whileConnecting()) << e.what();
    }
    ASSERT_EQ(server.requests().size(), 1u);  // it did reach the server
    EXPECT_EQ(server.requests()[0].path, "/hold");
}

// A request that names no time-out still gets one: a stalled server never holds the thread.
TEST_F(HttpClientTest, EveryRequestHasATimeOutByDefault) {
    server.post("/hold", [this](const httplib::Request&, httplib::Response& res) {
        gate.wait();
        res.set_content("late", "text/plain");
    });
    HttpClient::setDefaultTimeoutsForTest(0, 300);
    HttpRequest request;
    request.url = url("hold");
    for (int64_t given : {int64_t{0}, int64_t{-1}}) {
        request.timeoutMs = given;
        try {
            HttpClient::send(request);
            FAIL() << "no exception for " << given;
        } catch (const HttpTimeoutException& e) {
            EXPECT_FALSE(e.whileConnecting()) << e.what();
        }
    }
    EXPECT_THROW(HttpClient::get(url("hold")), HttpTimeoutException);
    EXPECT_THROW(HttpClient::post(url("hold"), "x"), HttpTimeoutException);
    EXPECT_EQ(server.requests().size(), 4u);
    // A caller's own limit is taken in place of the default.
    HttpClient::setDefaultTimeoutsForTest(0, 60'000);
    EXPECT_THROW(HttpClient::get(url("hold"), {}, 300), HttpTimeoutException);
}

// A server whose connection is never set up: the connect limit ends the request, long before
// the whole request's own limit would (60 s here; none by default).
TEST_F(HttpClientTest, AConnectionThatIsNeverSetUpEndsByTheConnectTimeOut) {
    test::StalledListener stalled;
    HttpRequest request;
    request.url = stalled.baseUrl() + "version";
    request.timeoutMs = 60'000;
    request.connectTimeoutMs = 200;
    try {
        HttpClient::send(request);
        FAIL() << "no exception";
    } catch (const HttpTimeoutException& e) {
        EXPECT_EQ(std::string(e.what()).rfind("TimeoutException: ", 0), 0u) << e.what();
        EXPECT_TRUE(e.whileConnecting()) << e.what();
    }
    // The default connect limit applies when the request names none.
    HttpClient::setDefaultTimeoutsForTest(200, 0);
    try {
        HttpClient::get(stalled.baseUrl() + "version");
        FAIL() << "no exception";
    } catch (const HttpTimeoutException& e) {
        EXPECT_TRUE(e.whileConnecting()) << e.what();
    }
}

// Only a stall ends an answer: with a stall limit of 1 s, an answer that sends a few bytes every
// 150 ms for about 2 s is slow but moving and succeeds, whatever a total would have allowed; one
// whose server stops sending fails with a text that says so.
TEST_F(HttpClientTest, OnlyAStallEndsAnAnswer) {
    const std::string line = "row;1;2;3\n";
    constexpr int kLines = 13;
    // A type the test server does not compress: its compressor would hold the bytes back.
    static constexpr const char* kUncompressed = "application/octet-stream";
    server.get("/steady", [line](const httplib::Request&, httplib::Response& res) {
        auto sent = std::make_shared<int>(0);
        res.set_chunked_content_provider(kUncompressed, [line, sent](size_t, httplib::DataSink& sink) {
            if (*sent == kLines) {
                sink.done();
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            ++*sent;
            return sink.write(line.data(), line.size());
        });
    });
    server.get("/silent", [this, line](const httplib::Request&, httplib::Response& res) {
        auto sent = std::make_shared<bool>(false);
        res.set_chunked_content_provider(kUncompressed, [this, line, sent](size_t, httplib::DataSink& sink) {
            if (!*sent) {
                *sent = true;
                return sink.write(line.data(), line.size());
            }
            gate.wait();
            sink.done();
            return true;
        });
    });
    HttpClient::setDefaultTimeoutsForTest(0, 1000);

    HttpResponse steady = HttpClient::get(url("steady"));
    EXPECT_EQ(steady.statusCode, 200);
    std::string whole;
    for (int i = 0; i < kLines; ++i) whole += line;
    EXPECT_EQ(steady.body, whole);

    for (const char* path : {"silent", "hold"}) {
        try {
            HttpClient::get(url(path));
            FAIL() << "no exception for " << path;
        } catch (const HttpTimeoutException& e) {
            EXPECT_EQ(std::string(e.what()), "TimeoutException: nothing received or sent for 1 s") << path;
            EXPECT_FALSE(e.whileConnecting()) << path;
        }
    }
}

// A cancel from another thread ends a request to a server that stalls within about a second,
// long before the stall limit (60 s by default): through the request's own flag or through the
// flag of the thread's scope.
TEST_F(HttpClientTest, ACancelEndsTheRequestInFlight) {
    using Clock = std::chrono::steady_clock;
    for (bool scoped : {false, true}) {
        server.clearRequests();
        std::atomic<bool> cancel{false};
        Clock::time_point cancelledAt;
        std::thread canceller([&] {
            for (int i = 0; i < 2000 && server.requests().empty(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            cancelledAt = Clock::now();
            cancel = true;
        });
        HttpRequest request;
        request.url = url("hold");
        if (!scoped) request.cancel = &cancel;
        std::optional<HttpClient::CancelScope> scope;
        if (scoped) scope.emplace(&cancel);
        try {
            HttpClient::send(request);
            ADD_FAILURE() << "no exception, scoped " << scoped;
        } catch (const HttpCancelledException& e) {
            EXPECT_EQ(std::string(e.what()), "CancelledException: the request was cancelled");
        }
        const Clock::time_point ended = Clock::now();
        canceller.join();
        scope.reset();
        EXPECT_EQ(server.requests().size(), 1u);
        EXPECT_LT(ended - cancelledAt, std::chrono::seconds(3)) << "scoped " << scoped;
    }
    // Once its scope has ended, a set flag no longer touches the thread's requests.
    server.get("/quick", [](const httplib::Request&, httplib::Response& res) { res.set_content("ok", "text/plain"); });
    const std::atomic<bool> set{true};
    { const HttpClient::CancelScope ended(&set); }
    EXPECT_EQ(HttpClient::get(url("quick")).body, "ok");
}

TEST_F(HttpClientTest, RefusesWhatWouldChangeTheRequest) {
    // A line break in a value would add header fields of its own.
    EXPECT_THROW(HttpClient::get(url("x"), {{"dbToken", "abc\r\nX-Admin: 1"}}), HttpException);
    EXPECT_THROW(HttpClient::get(url("x"), {{"Bad Name", "v"}}), HttpException);
    HttpRequest r;
    r.method = "GET /other HTTP/1.1\r\n";
    r.url = url("x");
    EXPECT_THROW(HttpClient::send(r), HttpException);
    EXPECT_TRUE(server.requests().empty());
    // Only http and https.
    EXPECT_THROW(HttpClient::get("file:///etc/hostname"), HttpException);
    EXPECT_THROW(HttpClient::get("ftp://127.0.0.1/"), HttpException);
}

TEST_F(HttpClientTest, ExceptionTextNeverHoldsRequestSecrets) {
    try {
        HttpClient::get(test::unusedPortUrl() + "version?token=SECRET1", {{"dbToken", "SECRET2"}});
        FAIL() << "no exception";
    } catch (const HttpException& e) {
        EXPECT_EQ(std::string(e.what()).find("SECRET"), std::string::npos) << e.what();
    }
}

TEST_F(HttpClientTest, ParallelCallsFromSeveralThreads) {
    server.get("/n/(\\d+)", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content(req.matches[1].str(), "text/plain");
    });
    std::atomic<int> good{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 5; ++i) {
                std::string n = std::to_string(t * 100 + i);
                if (HttpClient::get(url("n/" + n)).body == n) ++good;
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(good.load(), 30);
}

TEST_F(HttpClientTest, BodyTextFollowsTheCharset) {
    struct Case {
        std::string contentType;
        std::string body;
        std::string text;
    };
    const Case cases[] = {
        {"text/plain", "caf\xE9", "caf\xC3\xA9"},                         // none named: Latin-1
        {"", "\xC3\xA9t\xC3\xA9", "\xC3\x83\xC2\xA9t\xC3\x83\xC2\xA9"},     // UTF-8 bytes read as Latin-1
        {"text/plain; charset=utf-8", "\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
        {"application/json;charset=\"UTF-8\"", "\xE2\x82\xAC", "\xE2\x82\xAC"},
        {"text/html; boundary=x; Charset=ISO-8859-1", "\xE9", "\xC3\xA9"},
        {"text/plain; charset=utf-16le", std::string("h\0i\0", 4), "hi"},
        {"text/plain; charset=no-such-set", "\xE9", "\xC3\xA9"},
    };
    for (const auto& c : cases) {
        HttpResponse r;
        r.contentType = c.contentType;
        r.body = c.body;
        EXPECT_EQ(r.bodyText(), c.text) << c.contentType;
    }
}

TEST_F(HttpClientTest, BodyTextOfARealAnswer) {
    server.get("/latin", [](const httplib::Request&, httplib::Response& res) { res.set_content("d\xE9j\xE0", "text/plain"); });
    server.get("/utf8", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("d\xC3\xA9j\xC3\xA0", "text/plain; charset=utf-8");
    });
    EXPECT_EQ(HttpClient::get(url("latin")).bodyText(), "d\xC3\xA9j\xC3\xA0");
    EXPECT_EQ(HttpClient::get(url("utf8")).bodyText(), "d\xC3\xA9j\xC3\xA0");
}

TEST(HttpClientUrlTest, UrlForLogDropsCredentialsAndQuery) {
    const std::pair<std::string, std::string> cases[] = {
        {"https://api.example.test/v1/items", "https://api.example.test/v1/items"},
        {"https://user:pa%40ss@api.example.test:8443/v1?token=abc", "https://api.example.test:8443/v1"},
        {"http://u@host/p#frag", "http://host/p"},
        {"http://host/path@x?y=1", "http://host/path@x"},
        {"user:pw@host/p", "host/p"},
        {"", ""},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(HttpClient::urlForLog(in), out) << in;
}

}  // namespace
