#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/tools/dyn_value.h"
#include "base/tools/result.h"
#include "logic/services/settings/settings_email.h"

namespace neska {

// One attachment: a file path as text, a file, or anything else (a number, a map), which every
// route skips.
using EmailAttachment = std::variant<std::string, std::filesystem::path, DynValue>;

// Every e-mail of the program, whatever its route. Plain value.
struct EmailMessage {
    std::string from;  // bare address, no display name
    std::string replyTo;  // "" for none
    std::vector<std::string> to;
    std::vector<std::string> cc;
    std::vector<std::string> bcc;
    std::string subject;
    bool isHtml = false;
    std::string body;
    std::vector<EmailAttachment> attachments;

    // Only the sender can be replaced; the rest is copied.
    EmailMessage copyWith(std::string newFrom) const;
};

// Every route checks each address with it before a request: a bare address that can go in a
// header and an SMTP envelope as it is.
bool isEmailAddressValid(const std::string& address);
// A text of one header line: line breaks and other control characters become blanks.
std::string emailOneLine(const std::string& text);

// Where and how one SMTP sending goes. Holds a password: never print or log it.
struct SmtpServer {
    std::string host;
    int port = 587;
    bool implicitTls = false;
    bool acceptBadCertificates = false;
    bool allowUnencrypted = false;
    std::string userName;
    std::string password;
    std::optional<std::string> oauth2Token;
    // A CA (PEM) trusted in place of the system's store; the system's when empty.
    std::string trustedCaPem;
    // Limits of the connection set-up and of a stall, in milliseconds.
    long connectTimeoutMs = 15'000;
    long stallTimeoutMs = 60'000;
};

// What one SMTP sending came to: text as _sendEmailSmtpCommon answers it, and whether the server
// refused the login (a token route then tries once more with a fresh token).
struct SmtpOutcome {
    std::string text;
    bool loginDenied = false;
};

// The one entry through which the program sends e-mail. The setting "email_setting_sender"
// chooses the route: the Google account, the SMTP account, the mail-sending services the REST
// server names (the only route of a local-only or DBF-bridged folder), or the system's mail
// program. Blocking: it talks to a server, so run it as a background job.
class EmailSender {
public:
    // "" when the message was handed over, else the text for the user.
    [[nodiscard]] std::string sendEmail(const EmailMessage& message) const;

    // The service route with the given sender setting: the preferred service ("3" Mailgun, "4"
    // MailerSend; none in a light folder), then the services of the list in order, each posted
    // to once at most; "" at the first success, else their failures, one a line.
    [[nodiscard]] static std::string sendEmailWithProvider(const EmailMessage& message, const std::string& sender);
    // SMTP with the account stored in the e-mail settings.
    [[nodiscard]] static std::string _sendEmailWithSmtp(const EmailMessage& message);
    [[nodiscard]] static std::string _sendEmailWithGoogle(const EmailMessage& message);
    // The MIME message sent through the server: "" once the server took it, else
    // "Error sending email via SMTP: " and the reason.
    [[nodiscard]] static std::string _sendEmailSmtpCommon(const SmtpServer& server, const EmailMessage& message);
    // The same, telling a refused login apart. With an OAuth2 token the login is SASL XOAUTH2.
    [[nodiscard]] static SmtpOutcome _sendEmailSmtpOutcome(const SmtpServer& server, const EmailMessage& message);

    // The MIME text of a message as it goes out on the SMTP transport (no Bcc, no Reply-To
    // header), or the reason it cannot be built (a bad address, an unreadable attachment).
    static Result<std::string> _buildMime(const EmailMessage& message);
    // The server description of the stored account; the error when the port is not a number.
    static Result<SmtpServer> _serverOfAccount(const SmtpCredentials& account);

    // Test seam: a CA (PEM) that the stored account's sending trusts in place of the system's
    // store, for the local test server; "" restores the system's store. Never turns a check off.
    static void setTrustedCaForTest(std::string pem);

    static constexpr const char* kSmtpError = "Error sending email via SMTP: {0}";
};

}  // namespace neska
