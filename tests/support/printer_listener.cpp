/*
 * Listens on a loopback port while one background thread takes a single connection and gathers its
 * bytes. The thread writes its results without a lock, and received and connections join it before
 * they read. Ask them after the client has closed, or the call waits until the line has been idle
 * for 20 seconds.
 */
#include "support/printer_listener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace neska::test {

PrinterListener::PrinterListener(int wantedPort, bool resetOnData) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    const int yes = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(wantedPort));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd_, 4) != 0) {
        ::close(fd_);
        fd_ = -1;
        return;
    }
    // With port 0 the system chose the number, so it is read back from the socket.
    socklen_t length = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &length);
    port_ = ntohs(a.sin_port);
    // Started after listen, so a client can connect as soon as the constructor returns, even
    // before accept runs.
    reader_ = std::thread([this, resetOnData] {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, 20000) <= 0) return;
        const int c = ::accept(fd_, nullptr, nullptr);
        if (c < 0) return;
        ++connections_;
        if (resetOnData) {
            // Once the first bytes came: a reset before then could beat the connect's own check.
            char first[256];
            pollfd q{c, POLLIN, 0};
            if (::poll(&q, 1, 20000) > 0) (void)::recv(c, first, sizeof first, 0);
            // Linger on with time 0 makes close send a reset instead of the normal end of the
            // stream.
            const linger hard{1, 0};
            ::setsockopt(c, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
            ::close(c);
            return;
        }
        char buffer[4096];
        for (;;) {
            pollfd q{c, POLLIN, 0};
            if (::poll(&q, 1, 20000) <= 0) break;
            const ssize_t n = ::recv(c, buffer, sizeof buffer, 0);
            // 0 is the other side's close, below 0 an error; what came before is kept.
            if (n <= 0) break;
            received_.append(buffer, static_cast<size_t>(n));
        }
        ::close(c);
    });
}

PrinterListener::~PrinterListener() {
    // The reader may still use the listening socket, so it must end before that is closed.
    if (reader_.joinable()) reader_.join();
    if (fd_ >= 0) ::close(fd_);
}

const std::string& PrinterListener::received() {
    if (reader_.joinable()) reader_.join();
    return received_;
}

int PrinterListener::connections() {
    if (reader_.joinable()) reader_.join();
    return connections_;
}

int PrinterListener::closedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t length = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length);
    ::close(fd);
    return ntohs(a.sin_port);
}

}  // namespace neska::test
