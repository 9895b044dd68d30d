#pragma once

#include <string>
#include <vector>

namespace neska {

// Sends the program's plain-text messages (no attachments) through the configured provider.
class EmailService {
public:
    // Bodies always go out as plain text.
    static bool isBodyHtml();
    // "" or the error. The tree has no mail client yet: every message answers that no provider
    // is set up, so that nobody believes a ticket left.
    [[nodiscard]] static std::string sendEmail(const std::string& body, const std::vector<std::string>& recipients,
                                 const std::string& subject);
};

}  // namespace neska
