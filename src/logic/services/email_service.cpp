#include "logic/services/email_service.h"

#include <string>

#include "base/services/log_service.h"

namespace neska {

bool EmailService::isBodyHtml() { return false; }

std::string EmailService::sendEmail(const std::string& /*body*/, const std::vector<std::string>& recipients,
                                    const std::string& /*subject*/) {
    const std::string error = "No e-mail provider is set up";
    // Counts only: an address or a subject typed by a user never goes into the log.
    LogService::error("EmailService.sendEmail(" + std::to_string(recipients.size()) + " recipient(s)): " + error);
    return error;
}

}  // namespace neska
