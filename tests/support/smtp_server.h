#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/test_ca.h"

namespace neska::test {

// What an SmtpTestServer accepts and refuses.
struct SmtpTestOptions {
    // The only account accepted; AUTH is required before MAIL when a user is set.
    std::string user = "shop@acme.test";
    std::string password = "Sm7p-Pa55";
    bool offerStartTls = true;
    // TLS from the first byte (the submission port 465), no STARTTLS.
    bool implicitTls = false;
    // AUTH is offered and accepted only on an encrypted connection.
    bool authOnlyAfterTls = true;
    // Every login is answered 535.
    bool refuseLogin = false;
    // SASL XOAUTH2 is offered when set: these bearer tokens are accepted, for whichever user they
    // name; any other is refused as that server does, a 334 with an error, then 535 after the
    // client's answer.
    std::vector<std::string> xoauth2Tokens;
    // RCPT TO of these addresses is answered 550.
    std::vector<std::string> refusedRecipients;
};

// An SMTP server on 127.0.0.1 with a port chosen by the system, speaking the real dialogue from a
// thread of its own: EHLO, STARTTLS (with a certificate of the test CA), AUTH PLAIN and LOGIN,
// MAIL, RCPT, DATA, RSET, NOOP, QUIT. It records what it received and can be told to fail.
//
//   TestCa ca;
//   SmtpTestServer smtp(ca, {.user = "shop@acme.test", .password = "pw"});
//   ... send to 127.0.0.1:smtp.port(), trusting ca.certificatePem() ...
//   smtp.messages()[0].data
class SmtpTestServer {
public:
    using Options = SmtpTestOptions;

    struct Message {
        std::string mailFrom;             // the address of MAIL FROM, without "<>"
        std::vector<std::string> rcptTo;  // the accepted envelope recipients, in order
        std::string data;                 // the message as received, dot-stuffing undone
        std::string authUser;             // "" when the client did not log in
        bool encrypted = false;           // DATA came over TLS
    };

    explicit SmtpTestServer(const TestCa& ca, Options options = {});
    ~SmtpTestServer();
    SmtpTestServer(const SmtpTestServer&) = delete;
    SmtpTestServer& operator=(const SmtpTestServer&) = delete;

    int port() const { return port_; }
    std::vector<Message> messages() const;
    // Every byte that the clients sent before their connection was encrypted.
    std::string clearText() const;
    // The number of logins attempted (accepted or not).
    int loginAttempts() const;
    // The tokens offered with XOAUTH2, in order, accepted or not.
    std::vector<std::string> xoauth2Offered() const;

    // A port of 127.0.0.1 on which nothing listens (bound, then closed).
    static int closedPort();

private:
    struct Conn;
    void serve();
    void talk(Conn& conn);

    Options options_;
    TestCa::Issued cert_;
    void* sslCtx_ = nullptr;
    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<Message> messages_;
    std::string clearText_;
    int loginAttempts_ = 0;
    std::vector<std::string> xoauth2Offered_;
};

// The text of the message's part whose headers contain marker (a "Content-Type: text/plain" or a
// file name), its base64 decoded; "" when there is none.
std::string smtpPartText(const std::string& mime, const std::string& marker);
// The value of the first header of that name (unfolded), "" when there is none.
std::string smtpHeader(const std::string& mime, const std::string& name);

}  // namespace neska::test
