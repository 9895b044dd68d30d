#include "stand_ins/rest_server/local_http_server.h"

#include <chrono>
#include <exception>
#include <stdexcept>
#include <string>

namespace neska::stand_in {

namespace {
const char* const kAnyPath = R"(.*)";
}

LocalHttpServer::LocalHttpServer(ClientLimits limits)
    : LocalHttpServer(std::make_unique<BoundedHttpServer>(limits), false) {}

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
        if (keepRequests_) requests_.push_back({req.method, req.path, req.headers, req.params, req.body});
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
    try {
        handler(req, res);
    } catch (const std::exception& e) {
        // A request the handler could not serve (out of memory among others) answers why.
        res.status = 500;
        res.set_content(std::string("Exception: the request could not be served: ") + e.what(), "text/plain");
    }
}

void LocalHttpServer::start(int port) {
    if (thread_.joinable()) return;
    if (port > 0) port_ = server_->bind_to_port("127.0.0.1", port) ? port : 0;
    else port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0)
        throw std::runtime_error("LocalHttpServer: cannot bind to 127.0.0.1" +
                                 (port > 0 ? ":" + std::to_string(port) : std::string()));
    if (auto* bounded = dynamic_cast<BoundedHttpServer*>(server_.get())) bounded->widenListenQueue();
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

void LocalHttpServer::keepRequests(bool keep) {
    std::lock_guard lock(mutex_);
    keepRequests_ = keep;
    if (!keep) requests_.clear();
}

void LocalHttpServer::clearRequests() {
    std::lock_guard lock(mutex_);
    requests_.clear();
}

}  // namespace neska::stand_in
