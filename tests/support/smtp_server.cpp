/*
 * Plays the server side of an SMTP conversation so that a test can send real mail to the loopback
 * address and then inspect what arrived. The constructor prepares TLS and the listening socket
 * before it starts a thread. That thread accepts one client at a time in serve() and hands it to
 * talk(), which reads a command line, answers it and fills in the message being built. The results
 * are shared with the test's thread under one mutex, and the getters return copies. The two
 * functions at the end take a recorded message apart, for a header or a decoded body part.
 */
#include "support/smtp_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "base/tools/string_tools.h"

namespace neska::test {

namespace {

std::string smtpUpper(std::string s) {
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a plain char above 127 can be.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The address between "<" and ">" of "MAIL FROM:<a@b> SIZE=1".
std::string smtpAngle(const std::string& line) {
    const size_t open = line.find('<');
    // The search for ">" starts at "<", so a stray ">" before it is ignored. In "MAIL FROM:<a@b>
    // SIZE=1" open is 10 and close is 14, which gives the 3 characters from 11, "a@b". The empty
    // sender "<>" gives "", the same as a line without brackets.
    const size_t close = line.find('>', open == std::string::npos ? 0 : open);
    if (open == std::string::npos || close == std::string::npos) return {};
    return line.substr(open + 1, close - open - 1);
}

// Binds a loopback socket and stores its port in port, but does not listen yet: the constructor
// calls listen itself, while closedPort() closes the socket at once. The caller owns the returned
// descriptor.
int smtpListen(int& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) throw std::runtime_error("SmtpTestServer: no socket");
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free one, so that servers running side by side do not collide.
    // The number is known only after bind, which is why getsockname reads it back below.
    addr.sin_port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        throw std::runtime_error("SmtpTestServer: cannot bind");
    }
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    port = ntohs(addr.sin_port);
    return fd;
}

// Base64 to bytes, binary ones included.
std::string smtpDecodeBytes(const std::string& b64) {
    // Padded base64 comes in groups of four characters, so another length is answered with an
    // empty string, as are characters that the decoder refuses.
    if (b64.empty() || b64.size() % 4 != 0) return {};
    std::string out(b64.size() / 4 * 3, '\0');
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(b64.data()), static_cast<int>(b64.size()));
    if (n < 0) return {};
    // EVP_DecodeBlock counts the padding as zero bytes, which have to be cut off. "AGEAYg==" has 8
    // characters and decodes to 6 bytes; its two "=" leave 4: NUL, "a", NUL, "b".
    size_t pad = 0;
    for (size_t i = b64.size(); i > 0 && b64[i - 1] == '='; --i) ++pad;
    out.resize(static_cast<size_t>(n) - pad);
    return out;
}

}  // namespace

// One client connection, in the clear or over TLS.
struct SmtpTestServer::Conn {
    int fd = -1;
    SSL* ssl = nullptr;
    // Bytes received but not yet handed out as lines. It can hold part of a line or several
    // commands at once.
    std::string buffer;
    bool closed = false;

    // Conn owns both handles. TLS has to be shut down first, because its closing message still
    // travels over the descriptor that is closed last.
    ~Conn() {
        if (ssl) {
            SSL_shutdown(ssl);
            SSL_free(ssl);
        }
        if (fd >= 0) ::close(fd);
    }

    // Reads more bytes into the buffer; false at the end or on an error.
    bool fill(std::string* clearText, std::mutex& mutex) {
        char chunk[4096];
        const int n = ssl ? SSL_read(ssl, chunk, sizeof chunk) : static_cast<int>(::recv(fd, chunk, sizeof chunk, 0));
        // Zero is an orderly close and a negative value an error, the receive timeout set in
        // serve() included. All of them end the conversation.
        if (n <= 0) {
            closed = true;
            return false;
        }
        buffer.append(chunk, static_cast<size_t>(n));
        // Only what recv delivers here enters the clear-text log; decrypted data never does. The
        // lock is needed because the test may call clearText() while the client is still sending.
        if (!ssl) {
            std::lock_guard lock(mutex);
            clearText->append(chunk, static_cast<size_t>(n));
        }
        return true;
    }

    // One line without its CRLF; false when the client went.
    bool readLine(std::string& line, std::string* clearText, std::mutex& mutex) {
        for (;;) {
            const size_t at = buffer.find("\r\n");
            if (at != std::string::npos) {
                line = buffer.substr(0, at);
                // Removes the line with its two end characters and keeps what follows, so commands
                // sent in one packet are answered one after the other. A CRLF split over two reads
                // is found on the next round, since the search covers the whole buffer again.
                buffer.erase(0, at + 2);
                return true;
            }
            if (!fill(clearText, mutex)) return false;
        }
    }

    // Sends a reply the way the connection currently stands, encrypted once ssl is set.
    // MSG_NOSIGNAL keeps a vanished client from killing the test program with SIGPIPE; the next
    // readLine then notices that it has gone.
    void write(const std::string& text) {
        if (ssl)
            SSL_write(ssl, text.data(), static_cast<int>(text.size()));
        else
            ::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
    }
};

SmtpTestServer::SmtpTestServer(const TestCa& ca, Options options)
    : options_(std::move(options)), cert_(ca.issueServer()) {
    SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
    if (!ctx || SSL_CTX_use_certificate(ctx, cert_.certificate.get()) != 1 ||
        SSL_CTX_use_PrivateKey(ctx, cert_.key.get()) != 1)
        throw std::runtime_error("SmtpTestServer: cannot set up TLS");
    sslCtx_ = ctx;
    listenFd_ = smtpListen(port_);
    if (::listen(listenFd_, 8) != 0) throw std::runtime_error("SmtpTestServer: cannot listen");
    // The thread starts last because serve() uses the context, the socket and the options right
    // away. Since listen has already been called, a client may connect as soon as the constructor
    // returns, even before the thread's first poll.
    thread_ = std::thread([this] { serve(); });
}

SmtpTestServer::~SmtpTestServer() {
    // The flag goes up before the socket is shut down, so that the woken thread sees it and leaves
    // its loop. The join comes before the socket and the TLS context are released, because the
    // thread uses both. A conversation still running is waited for, until its client leaves or
    // falls silent for the receive timeout.
    stopping_ = true;
    ::shutdown(listenFd_, SHUT_RDWR);
    if (thread_.joinable()) thread_.join();
    ::close(listenFd_);
    SSL_CTX_free(static_cast<SSL_CTX*>(sslCtx_));
}

std::vector<SmtpTestServer::Message> SmtpTestServer::messages() const {
    // The copy is made under the lock, since the server's thread may append while the test reads.
    // The other getters do the same.
    std::lock_guard lock(mutex_);
    return messages_;
}

std::string SmtpTestServer::clearText() const {
    std::lock_guard lock(mutex_);
    return clearText_;
}

int SmtpTestServer::loginAttempts() const {
    std::lock_guard lock(mutex_);
    return loginAttempts_;
}

std::vector<std::string> SmtpTestServer::xoauth2Offered() const {
    std::lock_guard lock(mutex_);
    return xoauth2Offered_;
}

int SmtpTestServer::closedPort() {
    int port = 0;
    // The socket never listens, so no client can connect to it even in the moment before it is
    // closed.
    const int fd = smtpListen(port);
    ::close(fd);
    return port;
}

// Serves clients strictly one after the other: a second one waits in the listen queue until talk()
// returns for the first.
void SmtpTestServer::serve() {
    while (!stopping_) {
        pollfd p{listenFd_, POLLIN, 0};
        // The 100 ms limit makes the loop look at stopping_ regularly even when no client comes. A
        // timeout and a poll error are both simply tried again.
        if (::poll(&p, 1, 100) <= 0) continue;
        const int fd = ::accept(listenFd_, nullptr, nullptr);
        if (fd < 0) continue;
        // A client that stops talking does not hold the server for ever.
        timeval tv{10, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        // Created anew for each client, so whichever way talk() returns, the destructor closes
        // that connection at the end of the round.
        Conn conn;
        conn.fd = fd;
        talk(conn);
    }
}

void SmtpTestServer::talk(Conn& conn) {
    if (options_.implicitTls) {
        SSL* ssl = SSL_new(static_cast<SSL_CTX*>(sslCtx_));
        SSL_set_fd(ssl, conn.fd);
        // The handshake comes before the greeting here. Conn gets the SSL object only after a
        // successful handshake, so a failed one is freed on the spot and the destructor closes
        // just the socket.
        if (SSL_accept(ssl) != 1) {
            SSL_free(ssl);
            return;
        }
        conn.ssl = ssl;
    }
    conn.write("220 127.0.0.1 ESMTP test server\r\n");
    // Empty means not logged in. It lives outside current, so one login serves several messages on
    // the same connection.
    std::string authUser;
    Message current;
    std::string line;
    while (conn.readLine(line, &clearText_, mutex_)) {
        // Commands are compared in upper case, but addresses and credentials are taken from the
        // untouched line because their case matters.
        const std::string upper = smtpUpper(line);
        const bool tls = conn.ssl != nullptr;
        // Worked out again for every command, since STARTTLS can change the answer in the middle
        // of a conversation.
        const bool authOffered = tls || !options_.authOnlyAfterTls;
        if (upper.rfind("EHLO", 0) == 0) {
            std::string answer = "250-127.0.0.1 greets you\r\n";
            if (!tls && options_.offerStartTls && !options_.implicitTls) answer += "250-STARTTLS\r\n";
            if (authOffered) answer += options_.xoauth2Tokens.empty() ? "250-AUTH PLAIN LOGIN\r\n" : "250-AUTH PLAIN LOGIN XOAUTH2\r\n";
            // The last line has a space after the code where the earlier ones have a hyphen; that
            // is how the client knows the answer is complete, so new capabilities belong above it.
            answer += "250 8BITMIME\r\n";
            conn.write(answer);
        } else if (upper.rfind("HELO", 0) == 0) {
            conn.write("250 127.0.0.1\r\n");
        } else if (upper == "STARTTLS") {
            if (tls || !options_.offerStartTls) {
                conn.write("502 5.5.1 STARTTLS not available\r\n");
                continue;
            }
            conn.write("220 2.0.0 Ready to start TLS\r\n");
            conn.buffer.clear();  // nothing sent before the handshake counts after it
            SSL* ssl = SSL_new(static_cast<SSL_CTX*>(sslCtx_));
            SSL_set_fd(ssl, conn.fd);
            if (SSL_accept(ssl) != 1) {
                SSL_free(ssl);
                return;
            }
            conn.ssl = ssl;
            // A login made in the clear does not carry over into the encrypted session; the client
            // has to log in again.
            authUser.clear();
        } else if (upper.rfind("AUTH ", 0) == 0) {
            if (!authOffered) {
                conn.write("538 5.7.11 Encryption required\r\n");
                continue;
            }
            {
                std::lock_guard lock(mutex_);
                // Counts each AUTH command that gets this far, unknown mechanisms included. One
                // refused above for lack of encryption is not counted.
                ++loginAttempts_;
            }
            std::string user;
            std::string password;
            const std::vector<std::string> words = StringTools::split(line, " ");
            const std::string mechanism = words.size() > 1 ? smtpUpper(words[1]) : "";
            if (mechanism == "PLAIN") {
                std::string initial = words.size() > 2 ? words[2] : "";
                // The credentials may follow on the AUTH line itself or come after an empty
                // challenge. Both ways lead to the same decoding.
                if (initial.empty()) {
                    conn.write("334 \r\n");
                    if (!conn.readLine(initial, &clearText_, mutex_)) return;
                }
                const std::string decoded = smtpDecodeBytes(initial);
                // The decoded text is an identity, NUL, user, NUL, password, and the identity is
                // ignored. For NUL "a" NUL "b", a is 0 and b is 2, which gives user "a" and
                // password "b". Without two NULs both stay empty.
                const size_t a = decoded.find('\0');
                const size_t b = a == std::string::npos ? a : decoded.find('\0', a + 1);
                if (b != std::string::npos) {
                    user = decoded.substr(a + 1, b - a - 1);
                    password = decoded.substr(b + 1);
                }
            } else if (mechanism == "LOGIN") {
                // The user name may come with the command, but the password is always asked for on
                // its own.
                std::string u = words.size() > 2 ? words[2] : "";
                if (u.empty()) {
                    conn.write("334 VXNlcm5hbWU6\r\n");
                    if (!conn.readLine(u, &clearText_, mutex_)) return;
                }
                conn.write("334 UGFzc3dvcmQ6\r\n");
                std::string p;
                if (!conn.readLine(p, &clearText_, mutex_)) return;
                user = smtpDecodeBytes(u);
                password = smtpDecodeBytes(p);
            } else if (mechanism == "XOAUTH2" && !options_.xoauth2Tokens.empty()) {
                std::string initial = words.size() > 2 ? words[2] : "";
                if (initial.empty()) {
                    conn.write("334 \r\n");
                    if (!conn.readLine(initial, &clearText_, mutex_)) return;
                }
                // "user=" U ^A "auth=Bearer " T ^A ^A
                const std::string decoded = smtpDecodeBytes(initial);
                const std::vector<std::string> fields = StringTools::split(decoded, "\x01");
                std::string token;
                for (const std::string& f : fields) {
                    // The prefixes are 5 and 12 characters long, and what follows them is the
                    // value. A missing field leaves its string empty.
                    if (f.rfind("user=", 0) == 0) user = f.substr(5);
                    if (f.rfind("auth=Bearer ", 0) == 0) token = f.substr(12);
                }
                {
                    std::lock_guard lock(mutex_);
                    xoauth2Offered_.push_back(token);
                }
                const auto& ok = options_.xoauth2Tokens;
                // The token names the account: any user whose token is good is signed in.
                if (!options_.refuseLogin && !user.empty() && std::find(ok.begin(), ok.end(), token) != ok.end()) {
                    authUser = user;
                    conn.write("235 2.7.0 Accepted\r\n");
                } else {
                    // {"status":"400","schemes":"Bearer","scope":"https://mail.google.com/"}
                    conn.write("334 eyJzdGF0dXMiOiI0MDAiLCJzY2hlbWVzIjoiQmVhcmVyIiwic2NvcGUiOiJodHRwczovL21haWwuZ29vZ2xlLmNvbS8ifQ==\r\n");
                    std::string ack;
                    // The client has to answer the error challenge before it gets its 535. If that
                    // line were not read here, the main loop would take it for a command.
                    if (!conn.readLine(ack, &clearText_, mutex_)) return;
                    conn.write("535 5.7.8 Username and Password not accepted\r\n");
                }
                // Skips the comparison below, which checks a password and serves PLAIN and LOGIN
                // only.
                continue;
            } else {
                conn.write("504 5.5.4 Unrecognized authentication type\r\n");
                continue;
            }
            if (!options_.refuseLogin && user == options_.user && password == options_.password) {
                authUser = user;
                conn.write("235 2.7.0 Authentication successful\r\n");
            } else {
                conn.write("535 5.7.8 Authentication credentials invalid\r\n");
            }
        } else if (upper.rfind("MAIL FROM:", 0) == 0) {
            // With no user configured, mail is accepted without a login.
            if (!options_.user.empty() && authUser.empty()) {
                conn.write("530 5.7.0 Authentication required\r\n");
                continue;
            }
            // A new MAIL starts from scratch, so recipients of an unfinished message do not leak
            // into this one.
            current = Message{};
            current.mailFrom = smtpAngle(line);
            current.authUser = authUser;
            conn.write("250 2.1.0 OK\r\n");
        } else if (upper.rfind("RCPT TO:", 0) == 0) {
            const std::string to = smtpAngle(line);
            const auto& refused = options_.refusedRecipients;
            // The comparison is exact, case included. A refused address is not added to rcptTo, so
            // the message can still go to the others.
            if (std::find(refused.begin(), refused.end(), to) != refused.end()) {
                conn.write("550 5.1.1 Mailbox unavailable\r\n");
                continue;
            }
            current.rcptTo.push_back(to);
            conn.write("250 2.1.5 OK\r\n");
        } else if (upper == "DATA") {
            if (current.rcptTo.empty()) {
                conn.write("554 5.5.1 No valid recipients\r\n");
                continue;
            }
            conn.write("354 End data with <CR><LF>.<CR><LF>\r\n");
            std::string data;
            for (;;) {
                if (!conn.readLine(line, &clearText_, mutex_)) return;
                // The end mark is tested before the dot is removed. A text line "." travels as
                // "..", so it passes this test and is then cut back to ".".
                if (line == ".") break;
                if (!line.empty() && line[0] == '.') line.erase(0, 1);
                // readLine took the CRLF off, so it is put back. A client that leaves before the
                // end mark records no message at all.
                data += line + "\r\n";
            }
            current.data = std::move(data);
            current.encrypted = conn.ssl != nullptr;
            {
                std::lock_guard lock(mutex_);
                // Stored before the 250 is sent, so a test whose client has received that answer
                // finds the message in messages().
                messages_.push_back(current);
            }
            current = Message{};
            conn.write("250 2.0.0 OK queued\r\n");
        } else if (upper == "RSET") {
            // Drops the sender and recipients but keeps the login.
            current = Message{};
            conn.write("250 2.0.0 OK\r\n");
        } else if (upper == "NOOP") {
            conn.write("250 2.0.0 OK\r\n");
        } else if (upper == "QUIT") {
            conn.write("221 2.0.0 Bye\r\n");
            return;
        } else {
            conn.write("500 5.5.2 Command not recognized\r\n");
        }
    }
}

std::string smtpHeader(const std::string& mime, const std::string& name) {
    const std::string head = mime.substr(0, mime.find("\r\n\r\n"));
    // The colon is part of the comparison, so that "To" does not match a longer name that begins
    // with it.
    const std::string wanted = smtpUpper(name) + ":";
    size_t at = 0;
    while (at < head.size()) {
        size_t end = head.find("\r\n", at);
        if (end == std::string::npos) end = head.size();
        std::string lineText = head.substr(at, end - at);
        // Continuation lines belong to the header above.
        while (end + 2 < head.size() && (head[end + 2] == ' ' || head[end + 2] == '\t')) {
            const size_t next = std::min(head.find("\r\n", end + 2), head.size());
            lineText += head.substr(end + 2, next - end - 2);
            end = next;
        }
        if (smtpUpper(lineText.substr(0, wanted.size())) == wanted) return StringTools::trim(lineText.substr(wanted.size()));
        at = end + 2;
    }
    return {};
}

std::string smtpPartText(const std::string& mime, const std::string& marker) {
    size_t at = mime.find(marker);
    if (at == std::string::npos) return {};
    const size_t bodyStart = mime.find("\r\n\r\n", at);
    if (bodyStart == std::string::npos) return {};
    // A boundary line starts with two hyphens, which base64 does not use, so this cannot cut the
    // body short. Without a boundary the body runs to the end of the message.
    size_t bodyEnd = mime.find("\r\n--", bodyStart + 4);
    if (bodyEnd == std::string::npos) bodyEnd = mime.size();
    std::string b64;
    // Line breaks are taken out first, since the decoder needs whole groups of four characters.
    for (char c : mime.substr(bodyStart + 4, bodyEnd - bodyStart - 4))
        if (c != '\r' && c != '\n') b64 += c;
    return smtpDecodeBytes(b64);
}

}  // namespace neska::test
