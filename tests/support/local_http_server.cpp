#include "support/local_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace neska::test {

namespace {
const char* const kAnyPath = R"(.*)";
}

LocalHttpServer::LocalHttpServer() : LocalHttpServer(std::make_unique<httplib::Server>(), false) {}

LocalHttpServer::LocalHttpServer(std::unique_ptr<httplib::Server> server, bool https)
    : server_(std::move(server)), https_(https) {
    auto route = [this](const std::string& method) {
        return [this, method](const httplib::Request& req, httplib::Response& res) { dispatch(method, req, res); };
    };
    server_->Get(kAnyPath, route("GET"));
    server_->Post(kAnyPath, route("POST"));
    server_->Put(kAnyPath, route("PUT"));
    server_->Patch(kAnyPath, route("PATCH"));
    server_->Delete(kAnyPath, route("DELETE"));
    server_->Options(kAnyPath, route("OPTIONS"));
}

LocalHttpServer::~LocalHttpServer() { stop(); }

LocalHttpServer& LocalHttpServer::on(const std::string& method, const std::string& pathPattern, Handler handler) {
    std::lock_guard lock(mutex_);
    routes_.push_back({method, std::regex(pathPattern), std::move(handler)});
    return *this;
}

void LocalHttpServer::dispatch(const std::string& method, const httplib::Request& req, httplib::Response& res) {
    Handler handler;
    std::smatch matches;
    {
        std::lock_guard lock(mutex_);
        requests_.push_back({req.method, req.path, req.headers, req.params, req.body});
        for (auto it = routes_.rbegin(); it != routes_.rend(); ++it) {
            if (it->method == method && std::regex_match(req.path, matches, it->pattern)) {
                handler = it->handler;
                break;
            }
        }
    }
    if (!handler) {
        res.status = 404;
        res.set_content("Not found", "text/plain");
        return;
    }
    // The request object is the server's own (not a constant); its matches belong to our routing.
    const_cast<httplib::Request&>(req).matches = matches;
    handler(req, res);
}

void LocalHttpServer::start() {
    if (thread_.joinable()) return;
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("LocalHttpServer: cannot bind to 127.0.0.1");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!server_->is_running()) {
        if (std::chrono::steady_clock::now() > deadline) {
            stop();
            throw std::runtime_error("LocalHttpServer: did not start");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

void LocalHttpServer::stop() {
    if (!thread_.joinable()) return;
    server_->stop();
    thread_.join();
}

bool LocalHttpServer::isRunning() const { return server_->is_running(); }

std::string LocalHttpServer::baseUrl() const { return std::string(https_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + "/"; }

std::vector<ReceivedRequest> LocalHttpServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

void LocalHttpServer::clearRequests() {
    std::lock_guard lock(mutex_);
    requests_.clear();
}

std::string unusedPortUrl() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) throw std::runtime_error("unusedPortUrl: no socket");
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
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
    if (filler_ < 0 || ::connect(filler_, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0)
        fail("cannot fill the queue");
    // The listener reads as ready once the filler waits in its queue.
    pollfd ready{listener_, POLLIN, 0};
    if (::poll(&ready, 1, 10000) != 1) fail("the queue did not fill");
}

StalledListener::~StalledListener() {
    ::close(filler_);
    ::close(listener_);
}

std::string StalledListener::baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

}  // namespace neska::test
