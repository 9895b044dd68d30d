// Slow and silent clients on real sockets: they cannot shut the other clients out of the REST
// server stand-in (see ClientLimits).

#include <gtest/gtest.h>
#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "stand_ins/rest_server/bounded_http_server.h"
#include "support/local_http_server.h"
#include "support/rest_server.h"

namespace neska::test {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// A raw client connection to 127.0.0.1.
class RawClient {
public:
    // receiveBuffer: the socket's receive buffer, made small for a client that reads slowly (0: the system's).
    explicit RawClient(int port, int receiveBuffer = 0) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
        if (fd_ >= 0 && receiveBuffer > 0)
            ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof(receiveBuffer));
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(port));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = fd_ >= 0 && ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0;
    }
    ~RawClient() {
        if (fd_ >= 0) ::close(fd_);
    }
    RawClient(RawClient&& o) noexcept : fd_(o.fd_), connected_(o.connected_), received_(std::move(o.received_)) { o.fd_ = -1; }
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    bool send(std::string_view bytes) {
        return connected_ && ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }
    // Reads what comes within `wait`: true once the server has closed the connection.
    bool endsWithin(std::chrono::milliseconds wait) {
        const auto until = Clock::now() + wait;
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
            if (left <= 0ms) return false;
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
            char buffer[4096];
            const ssize_t n = ::recv(fd_, buffer, sizeof(buffer), 0);
            if (n <= 0) return true;
            received_.append(buffer, static_cast<size_t>(n));
        }
    }
    // Reads at most `most` bytes of what has come, without waiting: false once the server has closed
    // the connection.
    bool readSome(size_t most) {
        while (most > 0) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 0) <= 0) return true;
            char buffer[4096];
            const ssize_t n = ::recv(fd_, buffer, std::min(sizeof(buffer), most), 0);
            if (n <= 0) return false;
            received_.append(buffer, static_cast<size_t>(n));
            most -= static_cast<size_t>(n);
        }
        return true;
    }
    // Reads until an answer with a body of `body` bytes has come whole, or `wait` has passed.
    bool readAnswer(size_t body, std::chrono::milliseconds wait) {
        const auto until = Clock::now() + wait;
        for (;;) {
            const size_t head = received_.find("\r\n\r\n");
            if (head != std::string::npos && received_.size() >= head + 4 + body) return true;
            if (Clock::now() >= until) return false;
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 50) < 0 || !readSome(size_t{1} << 20)) return false;
        }
    }
    const std::string& received() const { return received_; }

private:
    int fd_;
    bool connected_ = false;
    std::string received_;
};

// Lets this process hold `files` descriptors at least (a test's clients and the server's ends of them).
void allowFiles(rlim_t files) {
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    if (limit.rlim_cur >= files) return;
    limit.rlim_cur = std::min(files, limit.rlim_max);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limit), 0);
    ASSERT_GE(limit.rlim_cur, files) << "the system allows too few open files for this test";
}

// One valid request on a connection of its own: answered 200 with "1.0" within 3 s.
void expectAnsweredWithin3s(int port, const char* when) {
    httplib::Client client("127.0.0.1", port);
    client.set_connection_timeout(3s);
    client.set_read_timeout(3s);
    client.set_write_timeout(3s);
    const auto started = Clock::now();
    const httplib::Result answer = client.Get("/version");
    const auto took = Clock::now() - started;
    ASSERT_TRUE(answer) << when << ": " << httplib::to_string(answer.error());
    EXPECT_EQ(answer->status, 200) << when;
    EXPECT_EQ(answer->body, "1.0") << when;
    EXPECT_LT(took, 3s) << when;
}

const std::string kUnfinishedHeaders = "GET /version HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ";

// 100 connections that never finish their headers, and 100 that announce a body of 10^8 bytes
// and send none: while they are held, a valid request is answered within 3 s. Each refused body
// is answered 413 at once, and its connection ended.
TEST(RestServerSlowClients, HeldConnectionsAndBodiesThatNeverComeLeaveRoomForAValidRequest) {
    RestServer rest;
    rest.start();
    const int port = rest.http().port();
    std::vector<RawClient> stalled, bodiless;
    for (int i = 0; i < 100; ++i) {
        stalled.emplace_back(port);
        ASSERT_TRUE(stalled.back().send(kUnfinishedHeaders)) << i;
    }
    for (int i = 0; i < 100; ++i) {
        bodiless.emplace_back(port);
        ASSERT_TRUE(bodiless.back().send("POST /jnl/list HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                         "Content-Type: application/json\r\nContent-Length: 100000000\r\n\r\n"))
            << i;
    }

    httplib::Client client("127.0.0.1", port);
    client.set_connection_timeout(3s);
    client.set_read_timeout(3s);
    client.set_write_timeout(3s);
    const auto started = Clock::now();
    const httplib::Result answer = client.Get("/version");
    const auto took = Clock::now() - started;
    ASSERT_TRUE(answer) << httplib::to_string(answer.error());
    EXPECT_EQ(answer->status, 200);
    EXPECT_EQ(answer->body, "1.0");
    EXPECT_LT(took, 3s);

    for (RawClient& c : bodiless) {
        EXPECT_TRUE(c.endsWithin(30s));
        EXPECT_EQ(c.received().substr(0, 12), "HTTP/1.1 413") << c.received();
    }
    EXPECT_EQ(rest.requestsTo("POST", "jnl/list"), 0) << "a refused body reaches no route";
}

// A client that sends one header byte after another, each well within any time-out of a single
// read, is cut off once its request has taken longer than the request's deadline.
TEST(RestServerSlowClients, AClientThatTricklesItsHeadersIsCutOffAtTheRequestDeadline) {
    stand_in::ClientLimits limits;
    limits.requestArrival = 500ms;
    LocalHttpServer server(limits);
    server.get("/version", [](const httplib::Request&, httplib::Response& res) { res.set_content("1.0", "text/plain"); });
    server.start();
    RawClient slow(server.port());
    ASSERT_TRUE(slow.send(kUnfinishedHeaders));
    bool ended = false;
    for (const auto giveUp = Clock::now() + 30s; !ended && Clock::now() < giveUp;)
        ended = slow.endsWithin(50ms) || !slow.send("a");
    EXPECT_TRUE(ended) << "the server still reads a request that never ends";
    EXPECT_EQ(server.requests().size(), 0u);
}

// More clients than the server has threads: 300 that send their headers a byte a second, then,
// while those are still held, 260 that ask for an answer larger than their socket takes and keep
// their connection (half read it a little every second, half read it whole and then wait with the
// connection open). Each time, a valid request is answered within 3 s.
TEST(RestServerSlowClients, SlowSendersAndSlowReadersThatKeepTheirConnectionLeaveRoomForAValidRequest) {
    allowFiles(4096);
    LocalHttpServer server;
    server.keepRequests(false);
    server.get("/version", [](const httplib::Request&, httplib::Response& res) { res.set_content("1.0", "text/plain"); });
    const std::string large(256 << 10, 'x');
    server.get("/large", [&large](const httplib::Request&, httplib::Response& res) { res.set_content(large, "text/plain"); });
    server.start();
    const int port = server.port();

    std::vector<RawClient> senders;
    for (int i = 0; i < 300; ++i) {
        senders.emplace_back(port);
        ASSERT_TRUE(senders.back().send(kUnfinishedHeaders)) << i;
    }
    std::vector<RawClient> readers;
    std::atomic<bool> readersIn{false};
    std::atomic<bool> done{false};
    // A byte a second for each sender, and a little for each slow reader.
    std::thread trickle;
    struct Joined {
        std::atomic<bool>& done;
        std::thread& thread;
        ~Joined() {
            done = true;
            if (thread.joinable()) thread.join();
        }
    } joined{done, trickle};
    trickle = std::thread([&] {
        while (!done) {
            for (RawClient& c : senders) c.send("a");
            if (readersIn)
                for (size_t i = 0; i < readers.size() / 2; ++i) readers[i].readSome(1024);
            for (int i = 0; i < 10 && !done; ++i) std::this_thread::sleep_for(100ms);
        }
    });

    for (int round = 0; round < 3; ++round) {
        std::this_thread::sleep_for(1s);
        expectAnsweredWithin3s(port, "while 300 senders trickle their headers");
    }

    for (int i = 0; i < 260; ++i) {
        readers.emplace_back(port, 4096);
        ASSERT_TRUE(readers.back().send("GET /large HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n")) << i;
    }
    // The second half reads its answer whole and keeps the connection for a next request.
    for (size_t i = readers.size() / 2; i < readers.size(); ++i)
        ASSERT_TRUE(readers[i].readAnswer(large.size(), 30s)) << "reader " << i << " got its answer whole";
    readersIn = true;

    for (int round = 0; round < 3; ++round) {
        std::this_thread::sleep_for(1s);
        expectAnsweredWithin3s(port, "while 260 readers hold their answers and connections");
    }
    done = true;
    trickle.join();
    // The slow readers are still being served: each has had a part of its answer, none all of it.
    for (size_t i = 0; i < readers.size() / 2; ++i) {
        EXPECT_GT(readers[i].received().size(), 0u) << i;
        EXPECT_LT(readers[i].received().size(), large.size()) << i;
    }
}

// An answer the client reads a little now and then is cut off once its sending has taken longer
// than the answer's limit; one read at once comes whole.
TEST(RestServerSlowClients, AnAnswerReadALittleNowAndThenIsCutOffAtItsDeadline) {
    stand_in::ClientLimits limits;
    limits.answerSending = 1s;
    LocalHttpServer server(limits);
    const std::string large(8 << 20, 'x');
    server.get("/large", [&large](const httplib::Request&, httplib::Response& res) { res.set_content(large, "text/plain"); });
    server.start();

    RawClient slow(server.port(), 4096);
    ASSERT_TRUE(slow.send("GET /large HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
    const auto started = Clock::now();
    bool ended = false;
    while (!ended && Clock::now() - started < 30s) {
        ended = !slow.readSome(512);
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_TRUE(ended) << "the server still sends an answer read a little now and then";
    EXPECT_LT(Clock::now() - started, 10s);
    EXPECT_LT(slow.received().size(), large.size());

    httplib::Client client("127.0.0.1", server.port());
    const httplib::Result whole = client.Get("/large");
    ASSERT_TRUE(whole) << httplib::to_string(whole.error());
    EXPECT_EQ(whole->body.size(), large.size());
}

// The first request's time counts from the connection's acceptance: a client that waits before it
// begins, then trickles its headers, is cut off by then, not that long after its first byte.
TEST(RestServerSlowClients, TheFirstRequestsDeadlineCountsFromTheAcceptance) {
    stand_in::ClientLimits limits;
    limits.requestArrival = 2s;
    LocalHttpServer server(limits);
    server.get("/version", [](const httplib::Request&, httplib::Response& res) { res.set_content("1.0", "text/plain"); });
    server.start();
    const auto connected = Clock::now();
    RawClient slow(server.port());
    std::this_thread::sleep_for(1500ms);
    ASSERT_TRUE(slow.send(kUnfinishedHeaders));
    bool ended = false;
    while (!ended && Clock::now() - connected < 30s) ended = slow.endsWithin(100ms) || !slow.send("a");
    EXPECT_TRUE(ended);
    EXPECT_LT(Clock::now() - connected, 3s) << "cut off later than its time from the acceptance";
    EXPECT_GE(Clock::now() - connected, 1500ms);
    EXPECT_EQ(server.requests().size(), 0u);
}

// Past the connections it may hold, a newcomer takes the place of the connection that has waited
// longest for its next request; when none waits so, the newcomer is answered 503 and closed.
TEST(RestServerSlowClients, PastTheHeldConnectionsTheLongestIdleMakesRoomElseANewcomerIsAnswered503) {
    stand_in::ClientLimits limits;
    limits.maxConnections = 2;
    limits.maxWaiting = 3;
    LocalHttpServer server(limits);
    server.get("/version", [](const httplib::Request&, httplib::Response& res) { res.set_content("1.0", "text/plain"); });
    server.start();
    const std::string ask = "GET /version HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";

    // Five connections, each answered once and kept for its next request, one after the other.
    std::vector<RawClient> idle;
    for (int i = 0; i < 5; ++i) {
        idle.emplace_back(server.port());
        ASSERT_TRUE(idle.back().send(ask));
        idle.back().readAnswer(3, 5s);
        std::this_thread::sleep_for(50ms);
        ASSERT_EQ(idle.back().received().substr(0, 12), "HTTP/1.1 200") << i;
    }
    RawClient newcomer(server.port());
    ASSERT_TRUE(newcomer.send(ask));
    newcomer.readAnswer(3, 5s);
    EXPECT_EQ(newcomer.received().substr(0, 12), "HTTP/1.1 200") << newcomer.received();
    const size_t firstAnswer = idle.front().received().size();
    EXPECT_TRUE(idle.front().endsWithin(5s)) << "the longest idle connection still held";
    EXPECT_EQ(idle.front().received().size(), firstAnswer);
    for (size_t i = 1; i < idle.size(); ++i) EXPECT_FALSE(idle[i].endsWithin(10ms)) << i;

    // Five connections whose request has not come (on a server of the same limits): none waits
    // for a next one.
    LocalHttpServer full(limits);
    full.start();
    std::vector<RawClient> silent;
    for (int i = 0; i < 5; ++i) silent.emplace_back(full.port());
    std::this_thread::sleep_for(300ms);
    RawClient refused(full.port());
    EXPECT_TRUE(refused.endsWithin(5s));
    EXPECT_EQ(refused.received().substr(0, 12), "HTTP/1.1 503") << refused.received();
    for (RawClient& c : silent) EXPECT_FALSE(c.endsWithin(10ms)) << "a held connection was dropped";
}

}  // namespace
}  // namespace neska::test
