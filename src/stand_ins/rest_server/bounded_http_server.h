#pragma once

#include <httplib.h>

#include <chrono>
#include <cstddef>

namespace neska::stand_in {

// What one client may hold of a server, so that slow or silent clients cannot shut the others out.
struct ClientLimits {
    // A request must arrive whole (its line, headers and body) within this time of its first byte:
    // a client that sends a byte now and then is cut off all the same. Its handler's time does not
    // count.
    std::chrono::milliseconds requestArrival{10000};
    // How long a connection waits for its first request, and for the next one after an answer.
    std::chrono::milliseconds idleWait{5000};
    // The largest body taken: a request that announces more is answered 413 before a byte of it is
    // read, and the connection ends; a chunked body is cut at that size.
    size_t maxBody = size_t{64} << 20;
    // Connections served at once, each on a thread of its own (made when needed); more wait for
    // one of them to end, which the two time limits above bound.
    size_t maxConnections = 256;
};

// An HTTP server (plain, no TLS) that keeps its clients within ClientLimits. Its own read
// time-out and keep-alive time-out settings give way to the limits.
class BoundedHttpServer : public httplib::Server {
public:
    explicit BoundedHttpServer(ClientLimits limits = {});

    // After a bind: the listening socket's queue of connections not yet accepted made as long as
    // the system allows (the library's holds 5, and a client beyond them waits a second or more
    // before it tries again), so that a burst of clients does not delay the next one.
    void widenListenQueue();

private:
    bool process_and_close_socket(socket_t sock) override;

    ClientLimits limits_;
};

}  // namespace neska::stand_in
