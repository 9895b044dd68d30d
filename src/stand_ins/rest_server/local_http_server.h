#pragma once

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "stand_ins/rest_server/bounded_http_server.h"

namespace neska::stand_in {

// A request as the server received it, kept for a test to check.
struct ReceivedRequest {
    std::string method;
    std::string path;
    httplib::Headers headers;
    httplib::Params params;
    std::string body;
};

// An HTTP server on 127.0.0.1 (a port chosen by the system unless given), serving from its own thread.
// Handlers may be added before or while it runs; the most recently added handler whose
// method and path pattern (a regular expression over the whole path) match serves the
// request, with the pattern's groups in req.matches. Requests that match nothing get 404.
class LocalHttpServer {
public:
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

    // A plain HTTP server that keeps its clients within the limits (BoundedHttpServer).
    explicit LocalHttpServer(ClientLimits limits = {});
    // Serving through that server (an httplib::SSLServer for HTTPS); the base address says "https".
    LocalHttpServer(std::unique_ptr<httplib::Server> server, bool https);
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    // method: "GET" (also serves HEAD), "POST", "PUT", "PATCH", "DELETE", "OPTIONS".
    LocalHttpServer& on(const std::string& method, const std::string& pathPattern, Handler handler);
    LocalHttpServer& get(const std::string& pathPattern, Handler handler) { return on("GET", pathPattern, std::move(handler)); }
    LocalHttpServer& post(const std::string& pathPattern, Handler handler) { return on("POST", pathPattern, std::move(handler)); }
    LocalHttpServer& put(const std::string& pathPattern, Handler handler) { return on("PUT", pathPattern, std::move(handler)); }
    LocalHttpServer& del(const std::string& pathPattern, Handler handler) { return on("DELETE", pathPattern, std::move(handler)); }

    // Binds and starts serving; returns when the server accepts connections. Throws on failure.
    // Port 0: one the system chooses.
    void start(int port = 0);
    // Stops and waits for the serving thread (and for running handlers). Safe to call twice.
    void stop();
    bool isRunning() const;

    int port() const { return port_; }
    // "http://127.0.0.1:<port>/" ("https" for an HTTPS server)
    std::string baseUrl() const;

    std::vector<ReceivedRequest> requests() const;
    void clearRequests();
    // Whether requests() keeps what comes in (on by default; a server that runs for days keeps none).
    void keepRequests(bool keep);

    // For settings of the underlying server before start(); a plain one waits for its clients as
    // its ClientLimits say, not as its own read and keep-alive time-outs would.
    httplib::Server& server() { return *server_; }

private:
    struct Route {
        std::string method;
        std::regex pattern;
        Handler handler;
    };

    void dispatch(const std::string& method, const httplib::Request& req, httplib::Response& res);

    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    bool https_ = false;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::vector<Route> routes_;
    std::vector<ReceivedRequest> requests_;
    bool keepRequests_ = true;
};

// Holds handlers back until the test opens it, so that a slow server costs no more time
// than a test needs: open it before stopping the server. A waiter shares the gate's state, so
// a gate opened and destroyed at once (a test's local gate at its end) is never waited on freed.
class ReleaseGate {
public:
    ReleaseGate() = default;
    ~ReleaseGate() { open(); }
    ReleaseGate(const ReleaseGate&) = delete;
    ReleaseGate& operator=(const ReleaseGate&) = delete;

    // Returns true when opened, false after maxWait.
    bool wait(std::chrono::milliseconds maxWait = std::chrono::seconds(30)) {
        const std::shared_ptr<State> state = state_;
        std::unique_lock lock(state->mutex);
        return state->cv.wait_for(lock, maxWait, [&state] { return state->open; });
    }
    void open() {
        {
            std::lock_guard lock(state_->mutex);
            state_->open = true;
        }
        state_->cv.notify_all();
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable cv;
        bool open = false;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace neska::stand_in
