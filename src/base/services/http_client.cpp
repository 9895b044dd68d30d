#include "base/services/http_client.h"

#include "base/services/network_guard.h"
#include "base/tools/string_tools.h"

#include <curl/curl.h>

#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>

#include <chrono>
#include <memory>
#include <mutex>

namespace neska {

namespace {

char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (asciiLower(a[i]) != asciiLower(b[i])) return false;
    return true;
}

std::string_view trimView(std::string_view s) {
    const char* blanks = " \t\r\n";
    auto first = s.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    auto last = s.find_last_not_of(blanks);
    return s.substr(first, last - first + 1);
}

thread_local int64_t defaultConnectTimeoutMs = 0;
thread_local int64_t defaultStallTimeoutMs = 0;
thread_local const std::atomic<bool>* scopeCancel = nullptr;

int64_t orDefault(int64_t value, int64_t testDefault, int64_t constant) {
    if (value > 0) return value;
    return testDefault > 0 ? testDefault : constant;
}

void ensureGlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct CurlDeleter {
    void operator()(CURL* h) const { curl_easy_cleanup(h); }
};
struct SlistDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

using Clock = std::chrono::steady_clock;

// What the callbacks of one request share: where the answer goes, and what the progress check
// watches (the cancel flag, and the last moment a byte moved either way).
struct Transfer {
    CURL* handle = nullptr;
    HttpResponse* response = nullptr;
    const std::atomic<bool>* cancel = nullptr;
    Clock::duration stallLimit{};
    bool sent = false;  // the connection is up and the request went out
    Clock::time_point lastMove{};
    curl_off_t down = 0;
    curl_off_t up = 0;
    bool cancelled = false;
    bool stalled = false;
    int64_t maxBody = 0;  // 0: no limit
    bool tooLarge = false;

    void moved() { lastMove = Clock::now(); }
};

size_t writeBody(char* data, size_t size, size_t count, void* target) {
    auto* transfer = static_cast<Transfer*>(target);
    transfer->moved();
    if (transfer->maxBody > 0 &&
        transfer->response->body.size() + size * count > static_cast<uint64_t>(transfer->maxBody)) {
        transfer->tooLarge = true;
        return 0;  // curl ends the transfer with a write error
    }
    transfer->response->body.append(data, size * count);
    return size * count;
}

// Called by curl at least about once a second, also while nothing moves; non-zero aborts.
int checkProgress(void* target, curl_off_t, curl_off_t downNow, curl_off_t, curl_off_t upNow) {
    auto* t = static_cast<Transfer*>(target);
    if (t->cancel && t->cancel->load()) {
        t->cancelled = true;
        return 1;
    }
    const Clock::time_point now = Clock::now();
    if (!t->sent) {
        // Until then the connect limit is the one that counts.
        curl_off_t sentAt = 0;
        if (curl_easy_getinfo(t->handle, CURLINFO_PRETRANSFER_TIME_T, &sentAt) != CURLE_OK || sentAt == 0) return 0;
        t->sent = true;
        t->lastMove = now;
    }
    if (downNow != t->down || upNow != t->up) {
        t->down = downNow;
        t->up = upNow;
        t->lastMove = now;
    }
    if (now - t->lastMove >= t->stallLimit) {
        t->stalled = true;
        return 1;
    }
    return 0;
}

std::string durationText(int64_t ms) {
    return ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
}

size_t readHeader(char* data, size_t size, size_t count, void* target) {
    auto* transfer = static_cast<Transfer*>(target);
    transfer->moved();
    auto* headers = &transfer->response->headers;
    std::string_view line(data, size * count);
    // A new status line starts a new response (after "100 Continue" or a redirect).
    if (line.substr(0, 5) == "HTTP/") {
        headers->clear();
    } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
        headers->emplace_back(std::string(trimView(line.substr(0, colon))),
                              std::string(trimView(line.substr(colon + 1))));
    }
    return size * count;
}

bool hasLineBreakOrNul(std::string_view s) { return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos; }

bool isToken(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
              std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos))
            return false;
    return true;
}

}  // namespace

std::optional<std::string> HttpResponse::header(std::string_view name) const {
    for (const auto& [key, value] : headers)
        if (equalsIgnoreCase(key, name)) return value;
    return std::nullopt;
}

std::string HttpResponse::charset() const {
    std::string_view rest(contentType);
    auto semi = rest.find(';');
    while (semi != std::string_view::npos) {
        rest = rest.substr(semi + 1);
        semi = rest.find(';');
        auto param = trimView(rest.substr(0, semi));
        auto eq = param.find('=');
        if (eq == std::string_view::npos || !equalsIgnoreCase(trimView(param.substr(0, eq)), "charset")) continue;
        auto value = trimView(param.substr(eq + 1));
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        std::string result(trimView(value));
        for (char& c : result) c = asciiLower(c);
        return result;
    }
    return {};
}

std::string HttpResponse::bodyText() const { return HttpClient::decodeText(body, charset()); }

std::string HttpClient::decodeText(std::string_view bytes, std::string_view charset) {
    const auto size = static_cast<qsizetype>(bytes.size());
    if (!charset.empty()) {
        QStringDecoder decoder(std::string(charset).c_str());
        if (decoder.isValid()) {
            QString text = decoder.decode(QByteArrayView(bytes.data(), size));
            return text.toStdString();
        }
    }
    return QString::fromLatin1(bytes.data(), size).toStdString();
}

std::string HttpClient::urlForLog(std::string_view url) {
    std::string s(url.substr(0, url.find_first_of("?#")));
    auto scheme = s.find("://");
    size_t start = scheme == std::string::npos ? 0 : scheme + 3;
    size_t end = s.find('/', start);
    if (end == std::string::npos) end = s.size();
    auto at = s.substr(start, end - start).rfind('@');
    if (at != std::string::npos) s.erase(start, at + 1);
    return s;
}

HttpResponse HttpClient::send(const HttpRequest& request) {
    NetworkGuard::enter("HttpClient", "send");
    ensureGlobalInit();

    if (!isToken(request.method)) throw HttpException("Invalid request: bad method");
    std::unique_ptr<curl_slist, SlistDeleter> headerList;
    auto appendLine = [&headerList](const char* line) {
        curl_slist* next = curl_slist_append(headerList.get(), line);
        if (!next) throw HttpException("SocketException: out of memory");
        headerList.release();
        headerList.reset(next);
    };
    bool hasExpect = false;
    bool hasContentType = false;
    for (const auto& [name, value] : request.headers) {
        // A line break in a field would let a value add fields of its own.
        if (!isToken(name) || hasLineBreakOrNul(value))
            throw HttpException("Invalid request: bad header field '" + (isToken(name) ? name : std::string("?")) + "'");
        if (equalsIgnoreCase(name, "Expect")) hasExpect = true;
        if (equalsIgnoreCase(name, "Content-Type")) hasContentType = true;
        // "Name;" is curl's form for a field with an empty value ("Name:" would remove it).
        std::string line = value.empty() ? name + ";" : name + ": " + value;
        appendLine(line.c_str());
    }
    // No "Expect: 100-continue" wait before larger bodies.
    if (!hasExpect) appendLine("Expect:");
    // The body's type is the caller's to name; curl would call it a form.
    if (!hasContentType) appendLine("Content-Type:");

    std::unique_ptr<CURL, CurlDeleter> handle(curl_easy_init());
    if (!handle) throw HttpException("SocketException: cannot create a connection handle");
    CURL* h = handle.get();

    char errorBuffer[CURL_ERROR_SIZE] = {0};
    HttpResponse response;
    const int64_t stallMs = orDefault(request.stallTimeoutMs, defaultStallTimeoutMs, kDefaultStallTimeoutMs);
    Transfer transfer;
    transfer.handle = h;
    transfer.response = &response;
    transfer.cancel = request.cancel ? request.cancel : scopeCancel;
    transfer.stallLimit = std::chrono::milliseconds(stallMs);
    transfer.lastMove = Clock::now();
    transfer.maxBody = request.maxBodyBytes > 0 ? request.maxBodyBytes : 0;

    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(h, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headerList.get());
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, writeBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, readHeader);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, checkProgress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    // No limit of the whole request unless the caller asks for one: the stall check above ends
    // a request that no longer moves.
    if (request.timeoutMs > 0) curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeoutMs));
    curl_easy_setopt(
        h, CURLOPT_CONNECTTIMEOUT_MS,
        static_cast<long>(orDefault(request.connectTimeoutMs, defaultConnectTimeoutMs, kDefaultConnectTimeoutMs)));
    // curl would carry our own header fields (tokens) and the client certificate to wherever a
    // redirect points, another host or plain http included: such a request never follows one,
    // and the 3xx comes back as the answer.
    const bool carriesCredentials =
        !request.headers.empty() || !request.clientCertPath.empty() || !request.clientCertPem.empty();
    // An announced length over the limit is refused before any byte of the body comes.
    if (transfer.maxBody > 0) curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(transfer.maxBody));
    if (request.followRedirects && !carriesCredentials) {
        curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(h, CURLOPT_MAXREDIRS, 10L);
    }
    if (!request.clientCertPath.empty()) {
        curl_easy_setopt(h, CURLOPT_SSLCERT, request.clientCertPath.c_str());
        curl_easy_setopt(h, CURLOPT_SSLCERTTYPE, "PEM");
    }
    if (!request.clientKeyPath.empty()) {
        curl_easy_setopt(h, CURLOPT_SSLKEY, request.clientKeyPath.c_str());
        curl_easy_setopt(h, CURLOPT_SSLKEYTYPE, "PEM");
    }
    // curl copies the blobs at once, so they need live no longer than this call.
    if (!request.clientCertPem.empty()) {
        curl_blob blob{const_cast<char*>(request.clientCertPem.data()), request.clientCertPem.size(), CURL_BLOB_COPY};
        curl_easy_setopt(h, CURLOPT_SSLCERT_BLOB, &blob);
        curl_easy_setopt(h, CURLOPT_SSLCERTTYPE, "PEM");
    }
    if (!request.clientKeyPem.empty()) {
        curl_blob blob{const_cast<char*>(request.clientKeyPem.data()), request.clientKeyPem.size(), CURL_BLOB_COPY};
        curl_easy_setopt(h, CURLOPT_SSLKEY_BLOB, &blob);
        curl_easy_setopt(h, CURLOPT_SSLKEYTYPE, "PEM");
    }
    if (!request.clientKeyPassword.empty()) curl_easy_setopt(h, CURLOPT_KEYPASSWD, request.clientKeyPassword.c_str());
    if (!request.caCertPath.empty()) curl_easy_setopt(h, CURLOPT_CAINFO, request.caCertPath.c_str());

    const std::string& method = request.method;
    const bool withBody = method == "POST" || method == "PUT" || method == "PATCH" || !request.body.empty();
    if (method == "HEAD") {
        curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
    } else if (method == "GET" && !withBody) {
        curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    } else {
        if (method != "POST") curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, method.c_str());
        if (withBody) {
            curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
            curl_easy_setopt(h, CURLOPT_POSTFIELDS, request.body.data());
        }
    }

    CURLcode code = curl_easy_perform(h);
    if (code == CURLE_ABORTED_BY_CALLBACK && transfer.cancelled)
        throw HttpCancelledException("CancelledException: the request was cancelled");
    if (code == CURLE_ABORTED_BY_CALLBACK && transfer.stalled)
        throw HttpTimeoutException("TimeoutException: nothing received or sent for " + durationText(stallMs));
    if ((code == CURLE_WRITE_ERROR && transfer.tooLarge) || code == CURLE_FILESIZE_EXCEEDED)
        throw HttpBodyTooLargeException("SocketException: the answer is larger than " +
                                        std::to_string(transfer.maxBody) + " bytes");
    if (code != CURLE_OK) {
        std::string text = errorBuffer[0] ? std::string(errorBuffer) : std::string(curl_easy_strerror(code));
        if (code == CURLE_OPERATION_TIMEDOUT) {
            // Nothing was sent while the connection (with its TLS) was still being set up.
            curl_off_t sentAt = 0;
            const bool connecting =
                curl_easy_getinfo(h, CURLINFO_PRETRANSFER_TIME_T, &sentAt) == CURLE_OK && sentAt == 0;
            throw HttpTimeoutException("TimeoutException: " + text, connecting);
        }
        throw HttpException("SocketException: " + text);
    }

    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    response.statusCode = static_cast<int>(status);
    char* contentType = nullptr;
    if (curl_easy_getinfo(h, CURLINFO_CONTENT_TYPE, &contentType) == CURLE_OK && contentType)
        response.contentType = contentType;
    return response;
}

HttpResponse HttpClient::get(const std::string& url, const HttpHeaders& headers, int64_t timeoutMs) {
    HttpRequest r;
    r.url = url;
    r.headers = headers;
    r.timeoutMs = timeoutMs;
    return send(r);
}

HttpResponse HttpClient::post(const std::string& url, const std::string& body, const HttpHeaders& headers,
                              int64_t timeoutMs) {
    HttpRequest r;
    r.method = "POST";
    r.url = url;
    r.headers = headers;
    r.body = body;
    r.timeoutMs = timeoutMs;
    return send(r);
}

HttpResponse HttpClient::put(const std::string& url, const std::string& body, const HttpHeaders& headers,
                             int64_t timeoutMs) {
    HttpRequest r;
    r.method = "PUT";
    r.url = url;
    r.headers = headers;
    r.body = body;
    r.timeoutMs = timeoutMs;
    return send(r);
}

HttpResponse HttpClient::del(const std::string& url, const HttpHeaders& headers, int64_t timeoutMs) {
    HttpRequest r;
    r.method = "DELETE";
    r.url = url;
    r.headers = headers;
    r.timeoutMs = timeoutMs;
    return send(r);
}

std::string HttpClient::cleanServerMessage(std::string message) {
    constexpr std::string_view prefix = "Exception: ";
    size_t start = 0;
    while (std::string_view(message).substr(start, prefix.size()) == prefix) start += prefix.size();
    message.erase(0, start);
    // The prefix alone, its blank trimmed away by the server.
    if (message == "Exception:") message.clear();

    if (auto trace = message.find("at neska_api"); trace != std::string::npos) message.erase(trace);
    message = StringTools::replaceAll(message, "/n", "\n");

    if (!message.empty() && message.front() == '"') message.erase(0, 1);
    if (!message.empty() && message.back() == '"') message.pop_back();
    return message;
}

HttpClient::CancelScope::CancelScope(const std::atomic<bool>* cancel) : previous_(scopeCancel) { scopeCancel = cancel; }

HttpClient::CancelScope::~CancelScope() { scopeCancel = previous_; }

void HttpClient::setDefaultTimeoutsForTest(int64_t connectMs, int64_t stallMs) {
    defaultConnectTimeoutMs = connectMs;
    defaultStallTimeoutMs = stallMs;
}

}  // namespace neska
