#pragma once

#include <string>

#include "base/services/http_client.h"
#include "base/tools/result.h"
#include "logic/email/email_outgoing.h"

namespace neska {

// The Mailgun service's account as the REST server hands it out. Holds a key: never log it.
struct MailgunCredentials {
    std::string url;  // ends with the sending domain: "https://api.mailgun.net/v3/mg.example.com"
    std::string apiKey;
};

// The Mailgun mail-sending service, with the account that the company's list of services names.
class Mailgun {
public:
    // The account from the list (read first when needed), or the text for the user.
    // Network: may call the server; run it as a background job.
    static Result<MailgunCredentials> loadCredentials();
    // The sending domain: the URL's last path component; "" without an account or a "/".
    static std::string getDomain();

    // "Basic " and the Base64 of "api:" + key, a key stored with its "api:" giving the same.
    static std::string authHeader(const std::string& apiKey);
    // The request of a message: a form, or a multipart upload when files are attached (read into
    // it; an attachment that can no longer be read throws std::runtime_error).
    static HttpRequest request(const OutgoingEmail& mail, const MailgunCredentials& account);

    static constexpr const char* kStatusError = "3070^Mailgun API error: status {0}\n{1}";
    static constexpr const char* kError = "3071^Mailgun API error: {0}";
};

// "" once Mailgun took the message, else the text for the user.
// Network: may call the server; run it as a background job.
[[nodiscard]] std::string sendEmailWithMailgun(const EmailMessage& message);

}  // namespace neska
