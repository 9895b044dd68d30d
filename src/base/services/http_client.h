#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace neska {

// Header fields in the order they are sent or were received.
using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
    std::string method = "GET";
    std::string url;
    HttpHeaders headers;
    std::string body;  // bytes
    // Limits of the connection set-up (name, TCP, TLS) and of a stall: once the request goes out,
    // no byte sent or received for that long fails it; 0 or less: the client's defaults. A slow
    // answer that keeps moving may take as long as it needs, so no request waits for ever and
    // none is cut off while it still moves.
    int64_t connectTimeoutMs = 0;
    int64_t stallTimeoutMs = 0;
    // A limit of the whole request, for the few callers that want one; 0 or less: none.
    int64_t timeoutMs = 0;
    // Set from another thread: the request ends within about a second with HttpCancelledException.
    // When null, the flag of the thread's CancelScope, if any.
    const std::atomic<bool>* cancel = nullptr;
    // Only for a request without header fields of its own and without a client certificate;
    // any other request gets the 3xx answer as it is.
    bool followRedirects = false;
    // The most bytes of answer body taken; a longer answer fails with HttpBodyTooLargeException.
    // 0 or less: no limit.
    int64_t maxBodyBytes = 0;
    // Client certificate and its key (PEM files), for servers that ask for one.
    std::string clientCertPath;
    std::string clientKeyPath;
    std::string clientKeyPassword;
    // The same from memory (PEM text), so that no secret is written to a shared folder; these win
    // over the paths.
    std::string clientCertPem;
    std::string clientKeyPem;
    // A CA bundle (PEM) trusted in place of the system's store; the system's when empty.
    std::string caCertPath;
};

struct HttpResponse {
    int statusCode = 0;
    HttpHeaders headers;  // of the final response only
    std::string body;     // bytes as received
    std::string contentType;

    bool isSuccess() const { return statusCode >= 200 && statusCode < 300; }
    // First header of that name, compared without regard to case.
    std::optional<std::string> header(std::string_view name) const;
    // The charset parameter of the content type, lower case; empty when none is named.
    std::string charset() const;
    // The body decoded with the content type's charset (Latin-1 when none is named), as UTF-8.
    std::string bodyText() const;
};

// The request could not be carried out (cannot resolve, refused, reset, bad address).
// The message starts with "SocketException: ".
class HttpException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// No connection within the connect limit, a stall, or no complete answer within the limit of
// the whole request. The message starts with "TimeoutException: ".
class HttpTimeoutException : public HttpException {
public:
    explicit HttpTimeoutException(const std::string& message, bool whileConnecting = false)
        : HttpException(message), whileConnecting_(whileConnecting) {}
    // The connection was not set up in time: the request never reached the server.
    bool whileConnecting() const { return whileConnecting_; }

private:
    bool whileConnecting_ = false;
};

// The answer's body was longer than the request's maxBodyBytes. The message starts with
// "SocketException: ".
class HttpBodyTooLargeException : public HttpException {
public:
    using HttpException::HttpException;
};

// The request's cancel flag was set while it ran. The message starts with "CancelledException: ".
class HttpCancelledException : public HttpException {
public:
    using HttpException::HttpException;
};

// The program's one HTTP client. Every call uses its own connection handle, so calls may run
// in several threads at once. Certificate checks are always on. Only http and https are spoken.
// Nothing of a request (headers carry tokens) is logged here.
class HttpClient {
public:
    // The text of a server error as the user should see it: the "Exception: " prefixes, the
    // server's stack trace and the surrounding quotes removed, "/n" made a line break.
    static std::string cleanServerMessage(std::string message);

    // Default limits, fit for a business REST server: a server that cannot be reached within
    // 15 s is down, and one that sends nothing for a minute has stalled. A large read (a window of
    // 50,000 rows) may take longer than any fixed total as long as its bytes keep coming.
    static constexpr int64_t kDefaultConnectTimeoutMs = 15'000;
    static constexpr int64_t kDefaultStallTimeoutMs = 60'000;

    // Throws HttpException / HttpTimeoutException / HttpCancelledException; any status code is a
    // normal answer. A timeoutMs of 0 (the default) sets no limit of the whole request.
    // Network: may call the server; run it as a background job.
    static HttpResponse send(const HttpRequest& request);

    static HttpResponse get(const std::string& url, const HttpHeaders& headers = {}, int64_t timeoutMs = 0);
    static HttpResponse post(const std::string& url, const std::string& body, const HttpHeaders& headers = {},
                             int64_t timeoutMs = 0);
    static HttpResponse put(const std::string& url, const std::string& body, const HttpHeaders& headers = {},
                            int64_t timeoutMs = 0);
    static HttpResponse del(const std::string& url, const HttpHeaders& headers = {}, int64_t timeoutMs = 0);

    // The URL without user:password and without query or fragment, fit for a log line.
    static std::string urlForLog(std::string_view url);
    // Decodes bytes named by a charset label to UTF-8; Latin-1 for an empty or unknown label.
    static std::string decodeText(std::string_view bytes, std::string_view charset);

    // While it lives, the requests of this thread that name no cancel flag of their own watch
    // this one (a sync run's, so that a cancel or a logout ends the request in flight). Scopes
    // nest; a null flag watches nothing.
    class CancelScope {
    public:
        explicit CancelScope(const std::atomic<bool>* cancel);
        ~CancelScope();
        CancelScope(const CancelScope&) = delete;
        CancelScope& operator=(const CancelScope&) = delete;

    private:
        const std::atomic<bool>* previous_;
    };

    // Test seam: the defaults used on this thread in place of the constants above (0 or less
    // restores a constant).
    static void setDefaultTimeoutsForTest(int64_t connectMs, int64_t stallMs);
};

}  // namespace neska
