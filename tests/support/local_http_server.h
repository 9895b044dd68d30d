#pragma once

#include <string>

#include "stand_ins/rest_server/local_http_server.h"

namespace neska::test {

// The local HTTP server is the REST server stand-in's own; the tests name it here.
using stand_in::LocalHttpServer;
using stand_in::ReceivedRequest;
using stand_in::ReleaseGate;

// A URL on 127.0.0.1 whose port had a listener a moment ago and has none now:
// "http://127.0.0.1:<port>/".
std::string unusedPortUrl();

// A listener on 127.0.0.1 that never lets a new connection be set up: its queue is held full
// by a connection it does not accept, so the next one's opening goes unanswered, as with a
// server that is down behind a silent network. For tests of the connection time-out.
class StalledListener {
public:
    StalledListener();  // throws when the sockets cannot be made
    ~StalledListener();
    StalledListener(const StalledListener&) = delete;
    StalledListener& operator=(const StalledListener&) = delete;

    // "http://127.0.0.1:<port>/"
    std::string baseUrl() const;

private:
    int listener_ = -1;
    int filler_ = -1;
    int port_ = 0;
};

}  // namespace neska::test
