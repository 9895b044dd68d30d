#pragma once

#include <string>
#include <vector>

#include "base/services/http_client.h"
#include "base/tools/result.h"
#include "logic/email/email_outgoing.h"

namespace neska {

// The MailerSend service's account as the REST server hands it out. Holds a token: never log it.
struct MailerSendCredentials {
    std::string url;  // the sending endpoint itself
    std::string token;
    std::string domain;
};

// The MailerSend mail-sending service, with the account that the company's list of services names.
class MailerSend {
public:
    // Network: may call the server; run it as a background job.
    static Result<MailerSendCredentials> loadCredentials();

    // The array elements of addresses: {"email": "..."} objects joined by ",".
    static std::string toCcBcc(const std::vector<std::string>& addresses);
    // The JSON body of a message, members in a fixed order, files in Base64 (read into it; an
    // attachment that can no longer be read throws std::runtime_error).
    static std::string body(const OutgoingEmail& mail);
    static HttpRequest request(const OutgoingEmail& mail, const MailerSendCredentials& account);

    static constexpr const char* kStatusError = "MailerSend API error: status {0}\n{1}";
    static constexpr const char* kError = "MailerSend API error: {0}";
};

// "" once MailerSend took the message (202), else the text for the user.
// Network: may call the server; run it as a background job.
[[nodiscard]] std::string sendEmailWithMailerSend(const EmailMessage& message);

}  // namespace neska
