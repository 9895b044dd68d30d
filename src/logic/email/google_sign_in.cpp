/*
 * Signs the user in to a Google account through the browser and sends mail with the resulting
 * token. DesktopLoginManager runs a small HTTP listener on the loopback address that waits for the
 * browser's answer; DesktopOAuthManager builds the address to open, trades the returned code for
 * tokens and asks for the account's e-mail address. GoogleSignIn decides between the stored token,
 * a refresh and a new browser sign-in, and repeats a sending once when the mail server refuses the
 * login. Listener ownership, window hooks and test settings are shared across the process, each
 * group under its own mutex. The listener has to be open before the browser starts, because its
 * port is part of the address.
 */
#include "logic/email/google_sign_in.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QCryptographicHash>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <exception>
#include <memory>
#include <mutex>
#include <random>
#include <string_view>
#include <utility>
#include <vector>

#include "base/services/http_client.h"
#include "base/services/log_service.h"
#include "base/services/network_guard.h"
#include "base/services/translation_service.h"
#include "base/tools/dyn_value.h"
#include "base/tools/json_depth.h"
#include "base/tools/string_tools.h"
#include "logic/email/email_outgoing.h"
#include "logic/services/settings/saved_google_sign_in.h"

namespace neska {

namespace google_sign_in_impl {
namespace {

using SignInJson = nlohmann::ordered_json;
using SignInClock = std::chrono::steady_clock;

constexpr std::chrono::minutes kSignInTimeLimit{5};
// A browser may open a connection and send nothing on it (a preconnect); it is dropped after this.
constexpr std::chrono::seconds kSignInClientLimit{10};
// Limits on what a local connection can make the listener hold: the number of open connections and
// the bytes kept for each request.
constexpr size_t kSignInMaxClients = 16;
constexpr size_t kSignInMaxRequestBytes = 16 * 1024;
// Largest reply accepted from the token and user information addresses; signInBaseRequest sets it
// on both requests.
constexpr int64_t kSignInMaxReplyBytes = 1024 * 1024;

std::mutex& signInHooksMutex() {
    static std::mutex m;
    return m;
}
SignInWindowHooks& signInHooks() {
    static SignInWindowHooks h;
    return h;
}

// Guards both the test addresses and the test time limit below.
std::mutex& signInTestMutex() {
    static std::mutex m;
    return m;
}
std::optional<GoogleApiConfig>& signInTestAddresses() {
    static std::optional<GoogleApiConfig> c;
    return c;
}
std::optional<std::chrono::milliseconds>& signInTestLimit() {
    static std::optional<std::chrono::milliseconds> l;
    return l;
}

// The one listener of the program; a new sign-in shuts the earlier one down, its owner closes it.
std::mutex& signInListenerMutex() {
    static std::mutex m;
    return m;
}
// Descriptor of the newest listener, or -1 when there is none. It is a borrowed number: the
// manager that opened it is the one that closes it. Read and written under signInListenerMutex().
int gSignInActiveFd = -1;
// Goes up by one with each opened listener. Managers compare it with the number they got, which
// works even when the system gives a new listener the descriptor number of a closed one.
uint64_t gSignInGeneration = 0;

bool signInIsUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

// Encodes byte by byte, so it fits any query value: "a b/c" becomes "a%20b%2Fc". A blank becomes
// %20, not "+".
std::string signInPercentEncode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (signInIsUnreserved(c)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

// The value 0 to 15, or -1 for a character that is no hex digit; the decoder tests for that before
// it calculates.
int signInHexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string signInPercentDecode(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            // In a query "+" stands for a blank; a real plus arrives as "%2B".
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() && signInHexValue(text[i + 1]) >= 0 && signInHexValue(text[i + 2]) >= 0) {
            // "%2F" gives 2 * 16 + 15 = 47, which is "/". A "%" without two hex digits after it is
            // kept as it stands, so broken input loses nothing and raises no error.
            out += static_cast<char>(signInHexValue(text[i + 1]) * 16 + signInHexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

DesktopLoginManager::Params signInQueryParams(std::string_view query) {
    DesktopLoginManager::Params params;
    size_t at = 0;
    // Runs once even for an empty query and ends because at becomes size + 1 after the last pair.
    // Pairs are split before decoding, so "code=a%26b&state=x" gives the code "a&b" and not an
    // extra pair.
    while (at <= query.size()) {
        size_t end = query.find('&', at);
        if (end == std::string_view::npos) end = query.size();
        const std::string_view pair = query.substr(at, end - at);
        if (!pair.empty()) {
            const size_t eq = pair.find('=');
            const std::string key = signInPercentDecode(pair.substr(0, eq));
            // The first value of a key counts; a repeated one cannot replace it.
            if (!params.count(key))
                params[key] = eq == std::string_view::npos ? std::string() : signInPercentDecode(pair.substr(eq + 1));
        }
        at = end + 1;
    }
    return params;
}

// The URL alphabet without padding needs no percent-encoding, which is why the verifier, the
// challenge and the state go into addresses and forms as they are.
std::string signInBase64Url(const QByteArray& bytes) {
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals).toStdString();
}

// bytes counts the random bytes, not the characters: 32 give a text of 43 characters, 24 give 32.
std::string signInRandomBase64Url(size_t bytes) {
    std::random_device rd;
    QByteArray raw;
    raw.reserve(static_cast<qsizetype>(bytes));
    for (size_t i = 0; i < bytes; ++i) raw.append(static_cast<char>(rd() & 0xFF));
    return signInBase64Url(raw);
}

// Hashes the verifier's text as it is later sent, not the random bytes behind it; the token
// service repeats this calculation and compares.
std::string signInS256(const std::string& verifier) {
    return signInBase64Url(QCryptographicHash::hash(QByteArray::fromStdString(verifier), QCryptographicHash::Sha256));
}

bool signInIsHttpsAddress(const std::string& url) {
    if (!StringTools::startsWith(url, "https://")) return false;
    const size_t hostEnd = url.find_first_of("/?#", 8);
    return (hostEnd == std::string::npos ? url.size() : hostEnd) > 8;
}

// A token as OAuth defines it: nothing that could end a header line or an SMTP command.
bool signInIsBearerToken(std::string_view token) {
    size_t i = 0;
    for (; i < token.size(); ++i) {
        const auto c = static_cast<unsigned char>(token[i]);
        if (!(signInIsUnreserved(c) || c == '+' || c == '/')) break;
    }
    // At least one character must come before the padding. "abc==" passes, while "==", an empty
    // text and "a=b" fail.
    if (i == 0) return false;
    for (; i < token.size(); ++i)
        if (token[i] != '=') return false;
    return true;
}

// A short machine word of an answer ("access_denied", "invalid_grant") for a failure text; never
// anything else the other side sent.
std::string signInSafeWord(const std::string& word) {
    if (word.empty() || word.size() > 64) return "";
    for (char c : word)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-'))
            return "";
    return word;
}

std::optional<SignInJson> signInParseJson(const HttpResponse& response) {
    try {
        // A body that does not parse is an expected case here: it becomes an empty optional, so
        // callers treat it like an answer of the wrong shape.
        return parseJson<SignInJson>(response.body, "the answer");
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Gives "HTTP 400 invalid_grant" when the body holds a usable error word, else just "HTTP 400".
std::string signInStatusText(const HttpResponse& response) {
    std::string word;
    if (const std::optional<SignInJson> j = signInParseJson(response); j && j->is_object() && j->contains("error") &&
                                                          (*j)["error"].is_string())
        word = signInSafeWord((*j)["error"].get<std::string>());
    return "HTTP " + std::to_string(response.statusCode) + (word.empty() ? "" : " " + word);
}

// Shared by the token and user information requests, so both keep the same limits and CA file. The
// caller adds address, headers and body.
HttpRequest signInBaseRequest(const GoogleApiConfig& config) {
    HttpRequest request;
    request.connectTimeoutMs = config.connectTimeoutMs;
    request.stallTimeoutMs = config.requestTimeoutMs;
    request.timeoutMs = config.requestTimeoutMs;
    request.maxBodyBytes = kSignInMaxReplyBytes;
    request.caCertPath = config.caCertPath;
    return request;
}

// A missing sign-in shows in two ways, as an empty token or as the kUnauthorized marker.
bool signInNoSignIn(const std::string& token) { return token.empty() || token == GoogleSignIn::kUnauthorized; }

void signInSendAll(int fd, const std::string& text) {
    size_t at = 0;
    while (at < text.size()) {
        // send may take only part of the text, hence the loop. MSG_NOSIGNAL matters when the
        // browser has already closed the connection: the call then fails instead of ending the
        // program with SIGPIPE. The rest of the answer is dropped, since the sign-in does not
        // depend on it.
        const ssize_t n = ::send(fd, text.data() + at, text.size() - at, MSG_NOSIGNAL);
        if (n <= 0) return;
        at += static_cast<size_t>(n);
    }
}

// Each connection gets one answer. The length and "connection: close" tell the browser where it
// ends and that no second request will be served.
void signInAnswer(int fd, const char* status, const std::string& body) {
    signInSendAll(fd, std::string("HTTP/1.1 ") + status + "\r\ncontent-type: text/plain\r\ncontent-length: " +
                    std::to_string(body.size()) + "\r\nconnection: close\r\n\r\n" + body);
}

// One browser connection. The struct does not close fd itself, so entries leave the list through
// drop or dropAll in listen(). until is the time at which an unfinished connection is dropped, and
// request gathers the bytes read so far.
struct SignInClient {
    int fd = -1;
    SignInClock::time_point until;
    std::string request;
};

}  // namespace
}  // namespace google_sign_in_impl


std::string toString(LoginProvider provider) {
    using namespace google_sign_in_impl;
    switch (provider) {
    case LoginProvider::google:
        return "LoginProvider.google";
    }
    return "LoginProvider.google";
}

// ---- the listener ----

DesktopLoginManager::~DesktopLoginManager() { closeListener(); }

Result<int> DesktopLoginManager::openListener() {
    using namespace google_sign_in_impl;
    closeListener();
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return failure("the Google sign-in cannot open its listener");
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    // Loopback only: no other machine can hand this program a code.
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port; getsockname below reads the choice back into addr,
    // and the caller puts it into the redirect address.
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 8) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ::close(fd);
        return failure("the Google sign-in cannot open its listener");
    }
    {
        std::lock_guard lock(signInListenerMutex());
        // Shut down, not closed: the owner may be waiting in poll on this descriptor. The shutdown
        // wakes it, it finds the generation changed and closes the descriptor itself. Closing it
        // here would free the number for reuse while the owner still holds it.
        if (gSignInActiveFd >= 0) ::shutdown(gSignInActiveFd, SHUT_RDWR);
        gSignInActiveFd = fd;
        generation_ = ++gSignInGeneration;
    }
    fd_ = fd;
    return static_cast<int>(ntohs(addr.sin_port));
}

void DesktopLoginManager::closeListener() {
    using namespace google_sign_in_impl;
    // Makes repeated calls harmless, which login(), listen() and the destructor rely on.
    if (fd_ < 0) return;
    {
        std::lock_guard lock(signInListenerMutex());
        // Only the manager's own entry is cleared, as a newer sign-in may have put its listener
        // there. This comes before the close, so another thread cannot shut down a number that the
        // system has already given to something else.
        if (gSignInActiveFd == fd_) gSignInActiveFd = -1;
    }
    ::close(fd_);
    fd_ = -1;
}

std::string DesktopLoginManager::redirect(const std::string& address) const {
    using namespace google_sign_in_impl;
    const SignInWindowHooks h = GoogleSignIn::windowHooks();
    // Without an installed hook, or when the hook returns false, the sign-in ends here, before any
    // waiting starts.
    if (h.openBrowser && h.openBrowser(address)) return "";
    return "Could not launch " + address;
}

// Waits in a single poll loop until a request to /auth carries the expected state, then returns
// its parameters, whether they hold a code or an error. Other requests get an error answer and the
// waiting goes on. On each way out the connections and the listener are closed.
Result<DesktopLoginManager::Params> DesktopLoginManager::listen(const std::string& state) {
    using namespace google_sign_in_impl;
    if (fd_ < 0) return failure("the Google sign-in has no listener");
    // Fixed once at the start, so neither wrong requests nor interrupted waits extend it.
    const SignInClock::time_point deadline = SignInClock::now() + GoogleSignIn::timeLimit();
    std::vector<SignInClient> clients;
    // Erasing moves the later entries down by one, so loops that call this run from the last index
    // to the first.
    const auto drop = [&clients](size_t i) {
        ::close(clients[i].fd);
        clients.erase(clients.begin() + static_cast<std::ptrdiff_t>(i));
    };
    const auto dropAll = [&clients]() {
        for (const SignInClient& c : clients) ::close(c.fd);
        clients.clear();
    };
    // True once any manager has opened a listener after this one.
    const auto replaced = [this] {
        std::lock_guard lock(signInListenerMutex());
        return gSignInGeneration != generation_;
    };

    for (;;) {
        const SignInClock::time_point now = SignInClock::now();
        if (now >= deadline) {
            dropAll();
            closeListener();
            return failure("the Google sign-in got no answer from the browser in time; nothing was signed in");
        }
        for (size_t i = clients.size(); i-- > 0;)
            if (clients[i].until <= now) drop(i);

        // Rebuilt in every round with the listener at index 0, so clients[i] always matches fds[i
        // + 1].
        std::vector<pollfd> fds{{fd_, POLLIN, 0}};
        for (const SignInClient& c : clients) fds.push_back({c.fd, POLLIN, 0});
        SignInClock::time_point wake = deadline;
        for (const SignInClient& c : clients) wake = std::min(wake, c.until);
        // The cast cuts off fractions, so 0.4 ms would become 0 and poll would return at once over
        // and over; adding 1 rounds up.
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(wake - now).count() + 1;
        // Waits one second at most, so a replacement or a passed deadline is noticed even when
        // nothing arrives.
        const int ready = ::poll(fds.data(), fds.size(), static_cast<int>(std::min<int64_t>(wait, 1000)));
        if (ready < 0 && errno != EINTR) break;
        // Checked before the results of poll, because the shutdown by a newer sign-in also makes
        // the listener ready and would otherwise be reported as a stopped listener.
        if (replaced()) {
            dropAll();
            closeListener();
            return failure("the Google sign-in was replaced by a new one");
        }
        if (ready <= 0) continue;

        // Requests first: the listener's new connections join the list after.
        for (size_t i = clients.size(); i-- > 0;) {
            // Going downwards keeps i + 1 right after a drop, since only entries already handled
            // have moved.
            if (!(fds[i + 1].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char chunk[4096];
            const ssize_t n = ::recv(clients[i].fd, chunk, sizeof chunk, 0);
            // 0 means the browser closed the connection, a negative value is an error; neither
            // leaves anyone to answer.
            if (n <= 0) {
                drop(i);
                continue;
            }
            SignInClient& c = clients[i];
            c.request.append(chunk, static_cast<size_t>(n));
            if (c.request.size() > kSignInMaxRequestBytes) {
                signInAnswer(c.fd, "431 Request Header Fields Too Large", "");
                drop(i);
                continue;
            }
            // A request may come in several pieces, so it is kept until the blank line that ends
            // its headers has arrived.
            if (c.request.find("\r\n\r\n") == std::string::npos) continue;

            // "GET /auth?code=x&state=y HTTP/1.1" splits into three words, and the middle one is
            // cut at "?" into the path and the query.
            const std::string line = c.request.substr(0, c.request.find("\r\n"));
            const std::vector<std::string> words = StringTools::split(line, " ");
            const std::string target = words.size() == 3 ? words[1] : std::string();
            const size_t question = target.find('?');
            const std::string path = target.substr(0, question);
            // Browsers also ask for things such as an icon; those requests get a 404 without
            // ending the sign-in.
            if (words.size() != 3 || words[0] != "GET" || path != "/auth") {
                signInAnswer(c.fd, "404 Not Found", "Not found.");
                drop(i);
                continue;
            }
            Params params = signInQueryParams(question == std::string::npos ? std::string_view() :
                                                                        std::string_view(target).substr(question + 1));
            // Only the browser that this sign-in sent may answer it.
            const auto got = params.find("state");
            if (got == params.end() || got->second != state) {
                signInAnswer(c.fd, "400 Bad Request", "This answer does not belong to the sign-in in progress.");
                drop(i);
                continue;
            }
            if (const SignInWindowHooks h = GoogleSignIn::windowHooks(); h.bringToFront) h.bringToFront();
            // A refusal comes with the right state too, but with an error in place of the code. It
            // ends the waiting as well, and _getOAuth2Client turns it into a failure.
            signInAnswer(c.fd, "200 OK", params.count("code") ? GoogleSignIn::kReplyPage :
                                                          "The sign-in was not completed. You can close this tab.");
            // The answer has been written by now, so closing this connection along with the others
            // does not cut it off.
            dropAll();
            closeListener();
            return params;
        }

        if (fds[0].revents & POLLIN) {
            const int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client >= 0) {
                // Even above the limit the connection is accepted and then closed. Left in the
                // queue, it would keep the listener ready and make poll return at once in each
                // round.
                if (clients.size() >= kSignInMaxClients) {
                    ::close(client);
                } else {
                    clients.push_back({client, std::min(deadline, SignInClock::now() + kSignInClientLimit), {}});
                }
            }
        } else if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
            break;
        }
    }
    // Reached when poll fails or the listener reports an error. The generation is read once more
    // because a newer sign-in may have shut the listener down after the check inside the loop.
    dropAll();
    const bool wasReplaced = replaced();
    closeListener();
    return failure(wasReplaced ? "the Google sign-in was replaced by a new one"
                               : "the Google sign-in's listener stopped; nothing was signed in");
}

// ---- the grant ----

DesktopOAuthManager::DesktopOAuthManager(LoginProvider provider, GoogleApiConfig config)
    : provider_(provider), config_(std::move(config)) {}

std::string DesktopOAuthManager::scopes() {
    using namespace google_sign_in_impl;
    // The mail scope is what the SMTP login with a token needs, and "email" lets the user
    // information address answer with the account's address. The caller encodes the blanks between
    // the scopes.
    return "https://mail.google.com/ email openid profile https://www.googleapis.com/auth/drive";
}

Result<GoogleAuth> DesktopOAuthManager::login() {
    using namespace google_sign_in_impl;
    NetworkGuard::enter("DesktopOAuthManager", "login");
    if (config_.clientId.empty())
        return failure(GoogleSignIn::kNoClient);
    // The code, the tokens and the client secret travel to these addresses, so all three are
    // checked before a port is opened or a browser started.
    for (const auto& [name, url] : {std::pair<const char*, const std::string&>{"sign-in", config_.authUrl},
                                    {"token", config_.tokenUrl},
                                    {"user information", config_.userInfoUrl}}) {
        if (!signInIsHttpsAddress(url)) return failure(std::string("the Google ") + name + " address is not an https address");
    }
    Result<int> port = openListener();
    if (!port.ok()) return failure(port.error());
    // Has to be the same text in the browser address and in the code exchange, since the token
    // service compares the two. That is why it is built once and passed on.
    const std::string redirectAddress = "http://127.0.0.1:" + std::to_string(port.value()) + "/auth";
    LogService::info("Google sign-in (" + toString(provider_) + "): waiting for the browser on 127.0.0.1:" +
                     std::to_string(port.value()));
    Result<Credentials> client = _getOAuth2Client(redirectAddress);
    // listen() closes the listener on its own; this covers the case where the browser did not
    // start and listen() was never reached.
    closeListener();
    if (!client.ok()) return failure(client.error());
    Result<std::string> email = _getUserEmail(client.value());
    if (!email.ok()) return failure(email.error());
    // Without a refresh token each expired access token would need the browser again, so such a
    // sign-in is refused as a whole.
    if (client.value().refreshToken.empty()) return failure("the Google sign-in brought no refresh token");
    GoogleAuth auth;
    auth.accessToken = client.value().accessToken;
    auth.email = email.value();
    auth.refreshToken = client.value().refreshToken;
    return auth;
}

Result<DesktopOAuthManager::Credentials> DesktopOAuthManager::_getOAuth2Client(const std::string& redirectAddress) {
    using namespace google_sign_in_impl;
    // The browser address carries only the hash of the verifier; the verifier itself goes straight
    // to the token service. A code picked up on its way through the browser cannot be exchanged
    // without it.
    const std::string verifier = signInRandomBase64Url(32);
    const std::string state = signInRandomBase64Url(24);
    const std::string address = config_.authUrl + (config_.authUrl.find('?') == std::string::npos ? "?" : "&") +
                                "response_type=code&client_id=" + signInPercentEncode(config_.clientId) +
                                "&redirect_uri=" + signInPercentEncode(redirectAddress) +
                                "&code_challenge=" + signInS256(verifier) + "&code_challenge_method=S256" +
                                "&scope=" + signInPercentEncode(scopes()) + "&state=" + state + "&access_type=offline";
    if (std::string e = redirect(address); !e.empty()) return failure(e);
    Result<Params> params = listen(state);
    if (!params.ok()) return failure(params.error());
    // Looked at before the code, so a refusal is reported with its own word, such as
    // "access_denied", and not as a missing code.
    if (const auto error = params.value().find("error"); error != params.value().end()) {
        const std::string word = signInSafeWord(error->second);
        return failure("the Google sign-in was not granted" + (word.empty() ? std::string() : ": " + word));
    }
    const auto code = params.value().find("code");
    if (code == params.value().end() || code->second.empty())
        return failure("the Google sign-in brought no authorization code");

    HttpRequest request = signInBaseRequest(config_);
    request.method = "POST";
    request.url = config_.tokenUrl;
    request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}, {"Accept", "application/json"}};
    // Values that may hold reserved characters are encoded; the verifier is Base64url text and
    // goes in unchanged.
    request.body = "grant_type=authorization_code&code=" + signInPercentEncode(code->second) +
                   "&redirect_uri=" + signInPercentEncode(redirectAddress) + "&client_id=" + signInPercentEncode(config_.clientId) +
                   "&code_verifier=" + verifier;
    // Left out altogether for a client without a secret, instead of sending an empty one.
    if (!config_.clientSecret.empty()) request.body += "&client_secret=" + signInPercentEncode(config_.clientSecret);
    HttpResponse response;
    // No answer at all arrives as an exception, while an HTTP error arrives as a status code; both
    // become a failure text here.
    try {
        response = HttpClient::send(request);
    } catch (const std::exception& e) {
        return failure(std::string("the Google token service: ") + e.what());
    }
    LogService::info("Google sign-in: code exchange: POST " + HttpClient::urlForLog(config_.tokenUrl) + " -> " +
                     std::to_string(response.statusCode));
    if (response.statusCode != 200) return failure("the Google token service refused the sign-in: " + signInStatusText(response));
    const std::optional<SignInJson> reply = signInParseJson(response);
    // The token later goes into an Authorization header and the SMTP login, so its characters are
    // checked here and not just its presence.
    if (!reply || !reply->is_object() || !reply->contains("access_token") || !(*reply)["access_token"].is_string() ||
        !signInIsBearerToken((*reply)["access_token"].get<std::string>()))
        return failure("the Google token service gave no usable access token");
    Credentials c;
    c.accessToken = (*reply)["access_token"].get<std::string>();
    // May be missing without an error at this point; login() decides what that means.
    if (reply->contains("refresh_token") && (*reply)["refresh_token"].is_string())
        c.refreshToken = (*reply)["refresh_token"].get<std::string>();
    return c;
}

// The address found here becomes both the SMTP user name and the sender of the mail, so an empty
// one counts as a failure.
Result<std::string> DesktopOAuthManager::_getUserEmail(const Credentials& client) const {
    using namespace google_sign_in_impl;
    HttpRequest request = signInBaseRequest(config_);
    request.url = config_.userInfoUrl;
    request.headers = {{"Authorization", "Bearer " + client.accessToken}, {"Accept", "application/json"}};
    HttpResponse response;
    try {
        response = HttpClient::send(request);
    } catch (const std::exception& e) {
        return failure(std::string("Failed to retrieve user email: ") + e.what());
    }
    LogService::info("Google sign-in: user information: GET " + HttpClient::urlForLog(config_.userInfoUrl) + " -> " +
                     std::to_string(response.statusCode));
    if (response.statusCode != 200) return failure("Failed to retrieve user email");
    const std::optional<SignInJson> reply = signInParseJson(response);
    if (!reply || !reply->is_object() || !reply->contains("email") || !(*reply)["email"].is_string() ||
        (*reply)["email"].get<std::string>().empty())
        return failure("Failed to retrieve user email");
    return (*reply)["email"].get<std::string>();
}

// ---- the account ----

void GoogleSignIn::setWindowHooks(SignInWindowHooks h) {
    using namespace google_sign_in_impl;
    std::lock_guard lock(signInHooksMutex());
    signInHooks() = std::move(h);
}

SignInWindowHooks GoogleSignIn::windowHooks() {
    using namespace google_sign_in_impl;
    // Returns a copy, so callers run the hooks after the lock is released and a hook may itself
    // reach the hooks again.
    std::lock_guard lock(signInHooksMutex());
    return signInHooks();
}

GoogleApiConfig GoogleSignIn::config() {
    using namespace google_sign_in_impl;
    GoogleApiConfig c;
    {
        std::lock_guard lock(signInTestMutex());
        // Test addresses replace those of the environment as a whole; the two are not mixed.
        c = signInTestAddresses() ? *signInTestAddresses() : GoogleApiConfig::fromEnvironment();
    }
    return SavedGoogleSignIn::withClient(std::move(c));
}

void GoogleSignIn::setAddressesForTest(std::optional<GoogleApiConfig> c) {
    using namespace google_sign_in_impl;
    std::lock_guard lock(signInTestMutex());
    signInTestAddresses() = std::move(c);
}

std::chrono::milliseconds GoogleSignIn::timeLimit() {
    using namespace google_sign_in_impl;
    std::lock_guard lock(signInTestMutex());
    return signInTestLimit() ? *signInTestLimit() : std::chrono::milliseconds(kSignInTimeLimit);
}

void GoogleSignIn::setTimeLimitForTest(std::optional<std::chrono::milliseconds> limit) {
    using namespace google_sign_in_impl;
    std::lock_guard lock(signInTestMutex());
    signInTestLimit() = limit;
}

// Has three results: a new token, an error when the service could not be reached, and an empty
// optional when the refresh was refused. The last is a success on purpose, as it tells the caller
// to sign in through the browser.
Result<std::optional<std::string>> GoogleSignIn::refreshAccessToken() {
    using namespace google_sign_in_impl;
    NetworkGuard::enter("GoogleSignIn", "refreshAccessToken");
    Result<std::string> fresh = SavedGoogleSignIn::provider(config())->refreshedToken(nullptr);
    if (fresh.ok()) return std::optional<std::string>(fresh.value());
    // Not reaching the service is no refusal: the browser would not get further.
    if (StringTools::startsWith(fresh.error(), GoogleRefreshTokenProvider::kUnreachable)) return failure(fresh.error());
    // The reason stays in the log (it names no token); the caller signs in instead.
    LogService::info("Google sign-in: no refresh: " + fresh.error());
    return std::optional<std::string>();
}

Result<GoogleAuth> GoogleSignIn::getGoogleToken(bool forceSignIn, bool retry) {
    using namespace google_sign_in_impl;
    const GoogleAuth stored = SettingsEmail::getGoogleAuth();
    // The stored token is returned as it is, without asking whether it has expired. That shows
    // when the mail server refuses it, and sendEmail then calls again with retry set.
    if (!retry && !stored.accessToken.empty()) return stored;
    // A retry tries the refresh token first, unless forceSignIn asks for the browser. A refused
    // refresh falls through to the browser sign-in below, while an unreachable service ends the
    // call.
    if (retry && !forceSignIn && !stored.refreshToken.empty()) {
        Result<std::optional<std::string>> fresh = refreshAccessToken();
        if (!fresh.ok()) return failure(fresh.error());
        if (fresh.value()) {
            // The refresh kept the new token beside the unchanged account.
            GoogleAuth renewed = SettingsEmail::getGoogleAuth();
            renewed.accessToken = *fresh.value();
            renewed.email = stored.email;
            return renewed;
        }
    }
    // Blocks until the browser has answered or the time limit has passed.
    DesktopOAuthManager manager(LoginProvider::google, config());
    Result<GoogleAuth> signedIn = manager.login();
    if (!signedIn.ok()) return failure(signedIn.error());
    if (signedIn.value().accessToken == kUnauthorized) return stored;
    return signedIn.value();
}

std::string GoogleSignIn::sendEmail(const EmailMessage& message, const SmtpSend& smtp) {
    using namespace google_sign_in_impl;
    const auto serverFor = [](const GoogleAuth& auth) {
        const GoogleApiConfig c = config();
        SmtpServer server;
        server.host = c.smtpHost;
        server.port = c.smtpPort;
        // _sendEmailSmtpOutcome refuses a token without TLS from the first byte, so this has to be
        // true. The password stays empty, because the token takes its place.
        server.implicitTls = true;
        server.acceptBadCertificates = false;
        server.allowUnencrypted = false;
        server.userName = auth.email;
        server.oauth2Token = auth.accessToken;
        return server;
    };
    // A message that cannot go opens no browser and renews no token; the sender is the account's.
    if (std::string bad = checkSmtpRecipientsAndFiles(message); !bad.empty())
        return TS::lArgs(EmailSender::kSmtpError, {DynValue(bad)});
    Result<GoogleAuth> auth = getGoogleToken();
    if (!auth.ok()) return auth.error();
    if (signInNoSignIn(auth.value().accessToken)) return TS::l(kNotAuthenticated);
    if (!signInIsBearerToken(auth.value().accessToken)) return TS::l(kNotAuthenticated);
    // The sender is replaced by the account's address whatever the message held.
    const SmtpOutcome first = smtp(serverFor(auth.value()), message.copyWith(auth.value().email));
    // Success and all other failures end here. A refused login comes before any message data is
    // transferred, so trying again cannot deliver the message twice.
    if (!first.loginDenied) return first.text;

    LogService::info("Google sign-in: the mail server refused the token; trying once with a fresh one");
    // Tries the refresh and, if that is refused, the browser.
    Result<GoogleAuth> again = getGoogleToken(false, true);
    if (!again.ok()) return again.error();
    if (signInNoSignIn(again.value().accessToken) || !signInIsBearerToken(again.value().accessToken))
        return TS::l(kNotAuthenticated);
    // This result is final: a second refusal is returned as text, so there is never a third try.
    return smtp(serverFor(again.value()), message.copyWith(again.value().email)).text;
}

}  // namespace neska
