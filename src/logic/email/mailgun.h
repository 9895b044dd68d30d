#pragma once

#include <string>

#include "base/tools/result.h"

namespace neska {

// The Mailgun service's account as the REST server hands it out. Holds a key: never log it.
struct MailgunCredentials {
    std::string url;  // ends with the sending domain: "https://api.mailgun.net/v3/mg.example.com"
    std::string apiKey;
};

// The Mailgun mail-sending service. Only what the invoice e-mail asks of it exists so far: the
// loading of its account, which answers that the service is not available yet.
class Mailgun {
public:
    static Result<MailgunCredentials> loadCredentials();

    static constexpr const char* kNotAvailable = "The Mailgun mail service is not available yet.";
};

}  // namespace neska
