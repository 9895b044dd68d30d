#pragma once

#include <httplib.h>

#include <chrono>
#include <cstddef>

namespace neska::stand_in {

// What one client may hold of a server, so that slow or silent clients cannot shut the others out.
struct ClientLimits {
    // A request must arrive whole (its line, headers and body) within this time: the first from
    // when its connection was accepted, each later one from its first byte. A client that sends a
    // byte now and then is cut off all the same. Its handler's time does not count.
    std::chrono::milliseconds requestArrival{10000};
    // How long a connection waits for its first request (from its acceptance), and for the next
    // one after an answer.
    std::chrono::milliseconds idleWait{5000};
    // A whole answer must be sent within this time of its first byte: a client that reads it a
    // little now and then is cut off all the same.
    std::chrono::milliseconds answerSending{10000};
    // The largest body taken: a request that announces more is answered 413 before a byte of it is
    // read, and the connection ends; a chunked body is cut at that size.
    size_t maxBody = size_t{64} << 20;
    // Requests handled at once, each on a thread of its own (made when needed). A connection holds
    // a thread only while its request, already in whole (or its large body), is read, handled and
    // answered: a request that is still coming, an answer that is still going out and a kept-alive
    // connection waiting for its next request are looked after by one thread for them all.
    size_t maxConnections = 256;
    // Connections held besides those on a thread. A new connection past them takes the place of
    // the one that has waited longest for its next request, or, when none waits so, is answered
    // 503 and closed.
    size_t maxWaiting = 1024;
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

    struct Connection;

private:
    // Called by the listener with each accepted connection: hands it to the connections' keeper.
    bool process_and_close_socket(socket_t sock) override;
    // On a worker thread: reads the rest of the connection's next request, handles and answers it.
    void serveOne(Connection& c);

    ClientLimits limits_;
};

}  // namespace neska::stand_in
