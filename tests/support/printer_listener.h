#pragma once

#include <string>
#include <thread>

namespace neska::test {

// A receipt printer on 127.0.0.1: takes one connection and keeps every byte until the other side
// closes; with resetOnData it breaks the connection off when the first bytes come. Port 0 asks the
// system for a free port. Its waits are bounded only so that a failing test cannot hang.
class PrinterListener {
public:
    explicit PrinterListener(int wantedPort = 0, bool resetOnData = false);
    ~PrinterListener();
    PrinterListener(const PrinterListener&) = delete;
    PrinterListener& operator=(const PrinterListener&) = delete;

    // False when the port could not be taken (a wanted port in use, or not allowed here).
    bool ok() const { return fd_ >= 0; }
    int port() const { return port_; }
    // Wait for the reader to have the whole connection.
    const std::string& received();
    int connections();

    // A port on 127.0.0.1 where nobody listens: bound once to learn it, then let go.
    static int closedPort();

private:
    int fd_ = -1;
    int port_ = 0;
    std::thread reader_;
    std::string received_;
    int connections_ = 0;
};

}  // namespace neska::test
