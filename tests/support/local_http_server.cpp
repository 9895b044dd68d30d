/*
 * Provides loopback addresses for two kinds of failed connection: a port whose socket has been
 * closed again, and a listener whose full queue leaves a new connection attempt without an answer.
 * Both let the system choose the port and read it back with getsockname.
 */
#include "support/local_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace neska::test {

std::string unusedPortUrl() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) throw std::runtime_error("unusedPortUrl: no socket");
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 asks the system for a free port; getsockname then writes the chosen one into addr.
    addr.sin_port = 0;
    socklen_t len = sizeof(addr);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ::close(fd);
        throw std::runtime_error("unusedPortUrl: cannot bind");
    }
    int port = ntohs(addr.sin_port);
    ::close(fd);
    return "http://127.0.0.1:" + std::to_string(port) + "/";
}

StalledListener::StalledListener() {
    // A constructor that throws does not get its destructor run, so the sockets opened so far are
    // closed here; a negative descriptor marks one that is not open.
    auto fail = [this](const char* what) {
        if (filler_ >= 0) ::close(filler_);
        if (listener_ >= 0) ::close(listener_);
        throw std::runtime_error(std::string("StalledListener: ") + what);
    };
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (listener_ < 0) fail("no socket");
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t len = sizeof(addr);
    // A backlog of 0 holds one connection; while it waits unaccepted, the system drops the
    // opening of any other.
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 || ::listen(listener_, 0) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
        fail("cannot listen");
    port_ = ntohs(addr.sin_port);
    filler_ = ::socket(AF_INET, SOCK_STREAM, 0);
    // connect succeeds without an accept, because the system completes the handshake itself.
    if (filler_ < 0 || ::connect(filler_, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0)
        fail("cannot fill the queue");
    // The listener reads as ready once the filler waits in its queue.
    pollfd ready{listener_, POLLIN, 0};
    // Waits up to 10 seconds; a result of 0 is a timeout.
    if (::poll(&ready, 1, 10000) != 1) fail("the queue did not fill");
}

StalledListener::~StalledListener() {
    ::close(filler_);
    ::close(listener_);
}

std::string StalledListener::baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

}  // namespace neska::test
