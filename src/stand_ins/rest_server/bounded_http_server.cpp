#include "stand_ins/rest_server/bounded_http_server.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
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
// What the keeper reads of a request before a thread takes it: its line and headers, and a body
// announced up to this size. Past it (a larger body, a chunked one, endless headers) a thread
// reads the rest, within the request's deadline.
constexpr size_t kKeptBody = size_t{64} << 10;
constexpr size_t kKeptHead = size_t{64} << 10;
// An answer held back for a slow reader, past which its thread waits for the reader (within the
// answer's deadline) before it gives more.
constexpr size_t kHeldAnswer = size_t{16} << 20;

const std::string kBusy = [] {
    const std::string text = "The server is busy: try again later";
    return "HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/plain\r\nContent-Length: " +
           std::to_string(text.size()) + "\r\nConnection: close\r\n\r\n" + text;
}();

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

void closeSocket(int sock) {
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
}

// Ends the connection at once, with what it still holds to send: for a client that does not take
// its answer in time.
void resetSocket(int sock) {
    const linger now{1, 0};
    ::setsockopt(sock, SOL_SOCKET, SO_LINGER, &now, sizeof(now));
    ::close(sock);
}

bool sameWord(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Whether `in` begins with a request that a thread can take: its headers are in and its body is
// in or is one the keeper leaves to the thread (a large or a chunked one).
bool requestReady(std::string_view in) {
    const size_t end = in.find("\r\n\r\n");
    if (end == std::string_view::npos) return in.size() >= kKeptHead;
    const size_t headLength = end + 4;
    std::optional<size_t> announced;
    for (size_t at = in.find("\r\n"); at != std::string_view::npos && at < end;) {
        const size_t from = at + 2;
        const size_t to = in.find("\r\n", from);
        const std::string_view line = in.substr(from, to - from);
        at = to;
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        const std::string_view name = line.substr(0, colon);
        std::string_view value = line.substr(colon + 1);
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
        while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
        if (sameWord(name, "Transfer-Encoding")) return true;
        if (sameWord(name, "Content-Length")) {
            // A length that is no small number is the thread's to refuse or to read.
            if (value.empty() || value.size() > 18 ||
                !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; }))
                return true;
            announced = static_cast<size_t>(std::stoull(std::string(value)));
        }
    }
    if (!announced || *announced > kKeptBody) return true;
    return in.size() >= headLength + *announced;
}

}  // namespace

// One client connection, owned in turn by the keeper (while its request comes, its answer goes
// out, or it waits for its next request), the queue for a thread, and the thread serving it.
struct BoundedHttpServer::Connection {
    int sock = -1;
    // Read and not yet taken by a request (the beginning of the next request, a pipelined one).
    std::string in;
    // The answer's bytes not yet sent.
    std::string out;
    // The request under way must be whole by then; absent until its first byte comes (the first
    // request's counts from the acceptance).
    std::optional<Clock::time_point> requestDeadline;
    // Without a byte of the next request by then, the connection ends.
    Clock::time_point idleUntil;
    // The answer under way must be sent whole by then; absent before its first byte.
    std::optional<Clock::time_point> answerDeadline;
    // Since when it waits for its next request after an answer (absent while a request comes or
    // before the first one).
    std::optional<Clock::time_point> idleSince;
    size_t served = 0;
    bool closeAfterAnswer = false;
};

namespace {

using Connection = BoundedHttpServer::Connection;
using ConnectionPtr = std::unique_ptr<Connection>;

// The socket of one connection, served by a thread, read within the current request's deadline
// and byte budget; the answer's bytes the client does not take at once are held for the keeper.
class BoundedStream final : public httplib::Stream {
public:
    BoundedStream(Connection& c, const std::atomic<socket_t>& listener, Clock::time_point deadline, size_t budget,
                  std::chrono::milliseconds answerSending)
        : c_(c), listener_(listener), deadline_(deadline), budget_(budget), answerSending_(answerSending) {}
    // What the request did not read stays for the next one.
    ~BoundedStream() override { c_.in.erase(0, offset_); }

    // The connection ends after this answer (its request's body was refused unread).
    void endAfterAnswer() { endAfterAnswer_ = true; }
    bool endsAfterAnswer() const { return endAfterAnswer_; }

    bool is_readable() const override { return offset_ < c_.in.size() || waitFor(POLLIN, deadline_); }
    bool is_writable() const override {
        startAnswer();
        return c_.out.size() < kHeldAnswer || waitFor(POLLOUT, *c_.answerDeadline);
    }

    ssize_t read(char* ptr, size_t size) override {
        if (offset_ >= c_.in.size()) {
            c_.in.clear();
            offset_ = 0;
            for (;;) {
                if (budget_ == 0 || !waitFor(POLLIN, deadline_)) return -1;
                char buffer[16384];
                const ssize_t n = recv(c_.sock, buffer, std::min(sizeof(buffer), budget_), MSG_DONTWAIT);
                if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) continue;
                if (n <= 0) return n;
                budget_ -= static_cast<size_t>(n);
                c_.in.append(buffer, static_cast<size_t>(n));
                break;
            }
        }
        const size_t n = std::min(size, c_.in.size() - offset_);
        std::memcpy(ptr, c_.in.data() + offset_, n);
        offset_ += n;
        return static_cast<ssize_t>(n);
    }
    ssize_t write(const char* ptr, size_t size) override {
        startAnswer();
        // Too much already held: the reader must take some of it first, within the deadline.
        while (!c_.out.empty() && c_.out.size() + size > kHeldAnswer) {
            if (!waitFor(POLLOUT, *c_.answerDeadline) || !sendHeld()) return -1;
        }
        c_.out.append(ptr, size);
        if (!sendHeld()) return -1;
        return static_cast<ssize_t>(size);
    }
    void get_remote_ip_and_port(std::string& ip, int& port) const override { addressOf(c_.sock, true, ip, port); }
    void get_local_ip_and_port(std::string& ip, int& port) const override { addressOf(c_.sock, false, ip, port); }
    socket_t socket() const override { return c_.sock; }

private:
    void startAnswer() const {
        if (!c_.answerDeadline) c_.answerDeadline = Clock::now() + answerSending_;
    }
    // Sends what the socket takes now of the held answer; false when the client is gone.
    bool sendHeld() {
        while (!c_.out.empty()) {
            const ssize_t n = send(c_.sock, c_.out.data(), c_.out.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            c_.out.erase(0, static_cast<size_t>(n));
        }
        return true;
    }
    // Waits for the socket to be ready for `events` before `until`; false on time-out, on an
    // error or hang-up without data, and when the server stops.
    bool waitFor(short events, Clock::time_point until) const {
        for (;;) {
            if (listener_ == INVALID_SOCKET) return false;
            const auto now = Clock::now();
            if (now >= until) return false;
            const auto slice = std::min<Clock::duration>(until - now, kStopCheck);
            pollfd p{c_.sock, events, 0};
            const int ms = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(slice).count());
            const int rc = poll(&p, 1, ms);
            if (rc < 0 && errno != EINTR) return false;
            if (rc <= 0) continue;
            // A hang-up may still leave data to read (the end of the stream then reads as 0).
            if (p.revents & events) return true;
            return false;
        }
    }

    Connection& c_;
    const std::atomic<socket_t>& listener_;
    Clock::time_point deadline_;
    size_t budget_;
    std::chrono::milliseconds answerSending_;
    size_t offset_ = 0;
    bool endAfterAnswer_ = false;
};

// The stream of the connection this thread serves, for the check of a request's announced body.
thread_local BoundedStream* servedStream = nullptr;

class Connections;
// The keeper of the listener now accepting on this thread, for the connection it hands over.
thread_local Connections* admitting = nullptr;

// Every connection of a running server. One thread (the keeper) watches the connections whose
// request is still coming, whose answer is still going out, or which wait for their next request;
// a connection whose request is in goes in turn to a worker thread (made when no idle one is left,
// up to `maxConnections`, kept until the server stops).
class Connections final : public httplib::TaskQueue {
public:
    Connections(const ClientLimits& limits, std::function<void(Connection&)> serve)
        : limits_(limits), serve_(std::move(serve)) {
        if (::pipe2(wake_, O_NONBLOCK | O_CLOEXEC) != 0) wake_[0] = wake_[1] = -1;
        keeper_ = std::thread([this] { keep(); });
    }
    ~Connections() override {
        shutdown();
        for (int fd : wake_)
            if (fd >= 0) ::close(fd);
    }

    // The listener's call for each accepted socket: the task asks the server to take it, which
    // it does through admit() on this thread.
    void enqueue(std::function<void()> fn) override {
        admitting = this;
        fn();
        admitting = nullptr;
    }

    void admit(int sock) {
        const auto now = Clock::now();
        std::lock_guard<std::mutex> lock(mutex_);
        if (stopping_) {
            closeSocket(sock);
            return;
        }
        if (held() >= std::max<size_t>(limits_.maxConnections, 1) + limits_.maxWaiting && !dropLongestIdle()) {
            // Whatever the client has sent is taken first, so that the answer is not lost to a reset.
            char drain[4096];
            while (recv(sock, drain, sizeof(drain), MSG_DONTWAIT) > 0) {
            }
            (void)send(sock, kBusy.data(), kBusy.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            closeSocket(sock);
            return;
        }
        auto c = std::make_unique<Connection>();
        c->sock = sock;
        c->requestDeadline = now + limits_.requestArrival;
        c->idleUntil = now + limits_.idleWait;
        kept_.emplace(sock, std::move(c));
        wake();
    }

    void shutdown() override {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stopping_ && !keeper_.joinable()) return;
            stopping_ = true;
        }
        ready_.notify_all();
        wake();
        if (keeper_.joinable()) keeper_.join();
        for (std::thread& t : threads_) t.join();
        threads_.clear();
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto& [sock, c] : kept_) closeSocket(sock);
        kept_.clear();
        for (ConnectionPtr& c : queued_) closeSocket(c->sock);
        queued_.clear();
    }

private:
    size_t held() const { return kept_.size() + queued_.size() + serving_; }

    void wake() {
        if (wake_[1] >= 0) (void)::write(wake_[1], "w", 1);
    }

    // Closes the connection that has waited longest for its next request; false when none waits so.
    bool dropLongestIdle() {
        auto longest = kept_.end();
        for (auto it = kept_.begin(); it != kept_.end(); ++it)
            if (it->second->idleSince && (longest == kept_.end() || *it->second->idleSince < *longest->second->idleSince))
                longest = it;
        if (longest == kept_.end()) return false;
        closeSocket(longest->first);
        kept_.erase(longest);
        return true;
    }

    // Under the lock: the connection waits for a thread.
    void queue(ConnectionPtr c) {
        queued_.push_back(std::move(c));
        if (queued_.size() > idle_ && threads_.size() < std::max<size_t>(limits_.maxConnections, 1))
            threads_.emplace_back([this] { work(); });
        else ready_.notify_one();
    }

    // Under the lock: an answer is sent whole; the connection waits for its next request, or goes
    // on at once with one that is already in.
    void answered(ConnectionPtr c, Clock::time_point now) {
        c->answerDeadline.reset();
        c->idleSince.reset();
        c->requestDeadline.reset();
        if (!c->in.empty()) {
            c->requestDeadline = now + limits_.requestArrival;
            if (requestReady(c->in)) {
                queue(std::move(c));
                return;
            }
        } else {
            c->idleSince = now;
            c->idleUntil = now + limits_.idleWait;
        }
        const int sock = c->sock;
        kept_.emplace(sock, std::move(c));
    }

    // Under the lock: what the keeper does for one connection on what poll() said; false when it ends.
    bool look(Connection& c, short revents, Clock::time_point now) {
        if (!c.out.empty()) {
            if (revents & (POLLOUT | POLLERR | POLLHUP)) {
                while (!c.out.empty()) {
                    const ssize_t n = send(c.sock, c.out.data(), c.out.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
                    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
                    if (n < 0 && errno == EINTR) continue;
                    if (n <= 0) return false;
                    c.out.erase(0, static_cast<size_t>(n));
                }
            }
            if (c.out.empty()) return !c.closeAfterAnswer;
            return now < *c.answerDeadline;
        }
        if (revents & (POLLIN | POLLERR | POLLHUP)) {
            char buffer[16384];
            const ssize_t n = recv(c.sock, buffer, sizeof(buffer), MSG_DONTWAIT);
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) return false;
            if (n > 0) {
                c.in.append(buffer, static_cast<size_t>(n));
                c.idleSince.reset();
                if (!c.requestDeadline) c.requestDeadline = now + limits_.requestArrival;
            }
        }
        if (c.requestDeadline && now >= *c.requestDeadline) return false;
        if (c.in.empty() && now >= c.idleUntil) return false;
        return true;
    }

    void keep() {
        std::vector<pollfd> fds;
        std::unique_lock<std::mutex> lock(mutex_);
        while (!stopping_) {
            fds.clear();
            fds.push_back({wake_[0], POLLIN, 0});
            auto next = Clock::now() + std::chrono::seconds(1);
            for (const auto& [sock, c] : kept_) {
                fds.push_back({sock, static_cast<short>(c->out.empty() ? POLLIN : POLLOUT), 0});
                if (!c->out.empty()) next = std::min(next, *c->answerDeadline);
                else {
                    if (c->requestDeadline) next = std::min(next, *c->requestDeadline);
                    if (c->in.empty()) next = std::min(next, c->idleUntil);
                }
            }
            lock.unlock();
            const auto wait = std::chrono::ceil<std::chrono::milliseconds>(next - Clock::now());
            const int rc = ::poll(fds.data(), fds.size(), static_cast<int>(std::max<int64_t>(wait.count(), 0)));
            lock.lock();
            if (stopping_) break;
            if (rc < 0 && errno != EINTR) continue;
            if (fds[0].revents & POLLIN) {
                char drain[256];
                while (::read(wake_[0], drain, sizeof(drain)) > 0) {
                }
            }
            const auto now = Clock::now();
            for (size_t i = 1; i < fds.size(); ++i) {
                const auto it = kept_.find(fds[i].fd);
                // Dropped for a newcomer meanwhile.
                if (it == kept_.end()) continue;
                Connection& c = *it->second;
                const bool sending = !c.out.empty();
                if (!look(c, fds[i].revents, now)) {
                    if (!c.out.empty() && now >= *c.answerDeadline) resetSocket(c.sock);
                    else closeSocket(c.sock);
                    kept_.erase(it);
                    continue;
                }
                if (sending && c.out.empty()) {
                    ConnectionPtr done = std::move(it->second);
                    kept_.erase(it);
                    answered(std::move(done), now);
                } else if (!sending && requestReady(c.in)) {
                    ConnectionPtr whole = std::move(it->second);
                    kept_.erase(it);
                    queue(std::move(whole));
                }
            }
        }
    }

    void work() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            ++idle_;
            ready_.wait(lock, [this] { return !queued_.empty() || stopping_; });
            --idle_;
            if (stopping_) return;
            ConnectionPtr c = std::move(queued_.front());
            queued_.pop_front();
            // Its request's time ran out while it waited for a thread.
            if (Clock::now() >= *c->requestDeadline) {
                closeSocket(c->sock);
                continue;
            }
            ++serving_;
            lock.unlock();
            serve_(*c);
            lock.lock();
            --serving_;
            if (stopping_ || (c->closeAfterAnswer && c->out.empty())) {
                closeSocket(c->sock);
                continue;
            }
            if (!c->out.empty()) {
                const int sock = c->sock;
                kept_.emplace(sock, std::move(c));
                wake();
            } else {
                answered(std::move(c), Clock::now());
                wake();
            }
        }
    }

    const ClientLimits limits_;
    const std::function<void(Connection&)> serve_;
    std::mutex mutex_;
    std::condition_variable ready_;
    // Looked after by the keeper, by socket.
    std::map<int, ConnectionPtr> kept_;
    // Whole requests waiting for a thread.
    std::deque<ConnectionPtr> queued_;
    std::vector<std::thread> threads_;
    std::thread keeper_;
    int wake_[2] = {-1, -1};
    size_t idle_ = 0;
    size_t serving_ = 0;
    bool stopping_ = false;
};

}  // namespace

BoundedHttpServer::BoundedHttpServer(ClientLimits limits) : limits_(limits) {
    new_task_queue = [this] { return new Connections(limits_, [this](Connection& c) { serveOne(c); }); };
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
    if (admitting) admitting->admit(sock);
    else closeSocket(sock);
    return true;
}

void BoundedHttpServer::serveOne(Connection& c) {
    bool closed = false;
    bool ok = false;
    {
        // Bytes already read count against the request's budget.
        const size_t budget = limits_.maxBody + kHeadRoom;
        BoundedStream stream(c, svr_sock_, *c.requestDeadline, budget > c.in.size() ? budget - c.in.size() : 0,
                             limits_.answerSending);
        servedStream = &stream;
        ++c.served;
        ok = process_request(stream, c.served >= keep_alive_max_count_, closed, nullptr);
        servedStream = nullptr;
        if (stream.endsAfterAnswer()) closed = true;
    }
    if (!ok || closed) c.closeAfterAnswer = true;
}

}  // namespace neska::stand_in
