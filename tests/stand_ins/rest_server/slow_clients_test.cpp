// Slow and silent clients on real sockets: they cannot shut the other clients out of the REST
// server stand-in (see ClientLimits).

#include <gtest/gtest.h>
#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <string_view>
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
    explicit RawClient(int port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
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
    const std::string& received() const { return received_; }

private:
    int fd_;
    bool connected_ = false;
    std::string received_;
};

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

}  // namespace
}  // namespace neska::test
