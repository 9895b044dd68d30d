#include "stand_ins/rest_server/bounded_http_server.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace neska::stand_in {

namespace {

using Clock = std::chrono::steady_clock;

// Room for a request's line and headers (and a chunked body's framing) beside its body.
constexpr size_t kHeadRoom = size_t{1} << 20;
// A wait on a socket looks at the listener this often, so that a stopping server does not wait
// for its slow clients.
constexpr auto kStopCheck = std::chrono::milliseconds(100);

void addressOf(int sock, bool peer, std::string& ip, int& port) {
    sockaddr_storage addr{};
    socklen_t len = sizeof(addr);
    const int rc = peer ? getpeername(sock, reinterpret_cast<sockaddr*>(&addr), &len)
                        : getsockname(sock, reinterpret_cast<sockaddr*>(&addr), &len);
    if (rc != 0) return;
    char host[NI_MAXHOST];
    char service[NI_MAXSERV];
    if (getnameinfo(reinterpret_cast<sockaddr*>(&addr), len, host, sizeof(host), service, sizeof(service),
                    NI_NUMERICHOST | NI_NUMERICSERV) != 0)
        return;
    ip = host;
    port = std::atoi(service);
}

// The socket of one connection, read within the current request's deadline and byte budget.
class BoundedStream final : public httplib::Stream {
public:
    BoundedStream(int sock, const std::atomic<socket_t>& listener, std::chrono::microseconds writeWait)
        : sock_(sock), listener_(listener), writeWait_(writeWait), buffer_(4096) {}

    // Waits up to `idle` for the first byte of the next request; false when none comes, the
    // client left or the server stops.
    bool awaitRequest(std::chrono::milliseconds idle) {
        if (offset_ < filled_) return true;
        return waitFor(POLLIN, Clock::now() + idle);
    }
    // The request that begins now must arrive whole, at most `budget` bytes, by `deadline`.
    void beginRequest(Clock::time_point deadline, size_t budget) {
        deadline_ = deadline;
        budget_ = budget;
    }
    // The connection ends after this answer (its request's body was refused unread).
    void endAfterAnswer() { endAfterAnswer_ = true; }
    bool endsAfterAnswer() const { return endAfterAnswer_; }

    bool is_readable() const override { return offset_ < filled_ || waitFor(POLLIN, deadline_); }
    bool is_writable() const override {
        return waitFor(POLLOUT, Clock::now() + std::chrono::duration_cast<Clock::duration>(writeWait_));
    }

    ssize_t read(char* ptr, size_t size) override {
        if (offset_ >= filled_) {
            offset_ = filled_ = 0;
            if (budget_ == 0 || !waitFor(POLLIN, deadline_)) return -1;
            const ssize_t n = recv(sock_, buffer_.data(), std::min(buffer_.size(), budget_), 0);
            if (n <= 0) return n;
            budget_ -= static_cast<size_t>(n);
            filled_ = static_cast<size_t>(n);
        }
        const size_t n = std::min(size, filled_ - offset_);
        std::memcpy(ptr, buffer_.data() + offset_, n);
        offset_ += n;
        return static_cast<ssize_t>(n);
    }
    ssize_t write(const char* ptr, size_t size) override {
        if (!is_writable()) return -1;
        return send(sock_, ptr, size, MSG_NOSIGNAL);
    }
    void get_remote_ip_and_port(std::string& ip, int& port) const override { addressOf(sock_, true, ip, port); }
    void get_local_ip_and_port(std::string& ip, int& port) const override { addressOf(sock_, false, ip, port); }
    socket_t socket() const override { return sock_; }

private:
    // Waits for the socket to be ready for `events` before `until`; false on time-out, on an
    // error or hang-up without data, and when the server stops.
    bool waitFor(short events, Clock::time_point until) const {
        for (;;) {
            if (listener_ == INVALID_SOCKET) return false;
            const auto now = Clock::now();
            if (now >= until) return false;
            const auto slice = std::min<Clock::duration>(until - now, kStopCheck);
            pollfd p{sock_, events, 0};
            const int ms = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(slice).count());
            const int rc = poll(&p, 1, ms);
            if (rc < 0 && errno != EINTR) return false;
            if (rc <= 0) continue;
            // A hang-up may still leave data to read (the end of the stream then reads as 0).
            if (p.revents & events) return true;
            return false;
        }
    }

    int sock_;
    const std::atomic<socket_t>& listener_;
    std::chrono::microseconds writeWait_;
    std::vector<char> buffer_;
    size_t offset_ = 0;
    size_t filled_ = 0;
    Clock::time_point deadline_ = Clock::now();
    size_t budget_ = 0;
    bool endAfterAnswer_ = false;
};

// The stream of the connection this thread serves, for the check of a request's announced body.
thread_local BoundedStream* servedStream = nullptr;

// Each connection on a thread of its own, up to `most` at once (threads made when no idle one is
// left, kept until the server stops); more wait in turn.
class ConnectionThreads final : public httplib::TaskQueue {
public:
    explicit ConnectionThreads(size_t most) : most_(std::max<size_t>(most, 1)) {}

    void enqueue(std::function<void()> fn) override {
        std::lock_guard<std::mutex> lock(mutex_);
        jobs_.push_back(std::move(fn));
        if (jobs_.size() > idle_ && threads_.size() < most_) threads_.emplace_back([this] { work(); });
        else ready_.notify_one();
    }
    void shutdown() override {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        ready_.notify_all();
        for (std::thread& t : threads_) t.join();
    }

private:
    void work() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            ++idle_;
            ready_.wait(lock, [this] { return !jobs_.empty() || stopping_; });
            --idle_;
            // Connections accepted before the stop are still taken (and closed) before the end.
            if (jobs_.empty()) return;
            std::function<void()> fn = std::move(jobs_.front());
            jobs_.pop_front();
            lock.unlock();
            fn();
            lock.lock();
        }
    }

    const size_t most_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> jobs_;
    std::vector<std::thread> threads_;
    size_t idle_ = 0;
    bool stopping_ = false;
};

}  // namespace

BoundedHttpServer::BoundedHttpServer(ClientLimits limits) : limits_(limits) {
    const size_t most = limits_.maxConnections;
    new_task_queue = [most] { return new ConnectionThreads(most); };
    set_payload_max_length(limits_.maxBody);
    // Runs once the headers are in, before the body is read: a body announced larger than the
    // limit is refused unread, and the connection ends with the answer.
    const size_t maxBody = limits_.maxBody;
    set_pre_routing_handler([maxBody](const httplib::Request& req, httplib::Response& res) {
        if (!req.has_header("Content-Length")) return HandlerResponse::Unhandled;
        const std::string announced = req.get_header_value("Content-Length");
        // A length that is no number is the library's to refuse.
        if (announced.empty() ||
            !std::all_of(announced.begin(), announced.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return HandlerResponse::Unhandled;
        if (announced.size() <= 18 && std::stoull(announced) <= maxBody) return HandlerResponse::Unhandled;
        if (servedStream) servedStream->endAfterAnswer();
        res.status = 413;
        res.set_header("Connection", "close");
        res.set_content("Exception: the body is larger than " + std::to_string(maxBody) + " bytes", "text/plain");
        return HandlerResponse::Handled;
    });
}

void BoundedHttpServer::widenListenQueue() {
    // Listening again on a listening socket changes only its queue's length.
    if (const socket_t listener = svr_sock_; listener != INVALID_SOCKET) ::listen(listener, SOMAXCONN);
}

bool BoundedHttpServer::process_and_close_socket(socket_t sock) {
    bool ret = false;
    {
        BoundedStream stream(sock, svr_sock_,
                             std::chrono::seconds(write_timeout_sec_) + std::chrono::microseconds(write_timeout_usec_));
        servedStream = &stream;
        for (size_t left = keep_alive_max_count_; left > 0 && svr_sock_ != INVALID_SOCKET; --left) {
            if (!stream.awaitRequest(limits_.idleWait)) break;
            stream.beginRequest(Clock::now() + limits_.requestArrival, limits_.maxBody + kHeadRoom);
            bool closed = false;
            ret = process_request(stream, left == 1, closed, nullptr);
            if (!ret || closed || stream.endsAfterAnswer()) break;
        }
        servedStream = nullptr;
    }
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return ret;
}

}  // namespace neska::stand_in
